#pragma once
// The page canvas: what a report sees of a printer.
//
// Coordinates are millimetres from the top left corner of the physical page
// (x to the right, y down); there is no other scale. A printed text has its
// top left corner at the current position; afterwards the current position is
// at the left edge of the page (x 0), one text line of the current font lower
// (one per line of a text holding '\n'). Lines and boxes leave the current
// position at their second point; a new page puts it at (0, 0). Nothing is
// sent anywhere until the first output of a document; endDoc() finishes the
// document, after which the next output starts a new one (page 1 again).
//
// All measurement (text widths, the line advance) is made with the metrics of
// the printer's own resolution, never with screen metrics, so a layout that a
// test checks on the recording canvas is the layout the printer gets.
//
// PageCanvas keeps the state every canvas shares (paper, orientation, font,
// position, page number) and does the measuring; the subclasses only draw:
// PrinterCanvas on a QPrinter, RecordingCanvas into a list for tests.
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QMarginsF>
#include <QSizeF>
#include <QString>

#include <memory>
#include <optional>

class QPaintDevice;

namespace print {

// Millimetres in an inch: devices give their resolution in dots an inch.
inline constexpr double kMmPerInch = 25.4;

// Paper sizes by their traditional printer codes.
enum class Paper { Letter = 1, Legal = 5, A4 = 9 };
enum class Orientation { Portrait = 1, Landscape = 2 };

// The size of a paper in millimetres, portrait (width < height).
QSizeF paperSizeMm(Paper paper);

class PageCanvas
{
public:
    virtual ~PageCanvas();
    PageCanvas(const PageCanvas &) = delete;
    PageCanvas &operator=(const PageCanvas &) = delete;

    // The device name of the printer this canvas prints on.
    QString printerName() const { return printerName_; }

    // Page set-up. Changed while a page is being printed, it takes effect from
    // the next page.
    void setPaper(Paper paper);
    Paper paper() const { return paper_; }
    void setOrientation(Orientation orientation);
    Orientation orientation() const { return orientation_; }
    // The page as oriented, in millimetres.
    QSizeF pageSize() const;
    // The page width less the printer's minimum left and right margins.
    double printableWidth() const;

    // Font. Starts as "Arial" 10 points, plain; a size of 0 or less is ignored.
    void setFontName(const QString &name);
    QString fontName() const { return fontName_; }
    void setFontSize(double points);
    double fontSize() const { return fontSize_; }
    void setBold(bool on);
    bool bold() const { return bold_; }
    void setItalic(bool on);
    bool italic() const { return italic_; }
    void setUnderline(bool on);
    bool underline() const { return underline_; }
    QFont font() const;

    // Current position.
    double currentX() const { return x_; }
    double currentY() const { return y_; }
    void setCurrentX(double x) { x_ = x; }
    void setCurrentY(double y) { y_ = y; }

    // Measurement at the current font, in millimetres. The width of a text of
    // several lines ('\n') is that of its widest line; its height is one line
    // advance per line (an empty text counts as one line).
    double textWidth(const QString &text) const;
    double textHeight(const QString &text = QString()) const;
    // The distance from a text line's top to its baseline.
    double ascent() const;

    // Output.
    void printText(const QString &text);
    void line(double x1, double y1, double x2, double y2);
    void lineTo(double x, double y); // from the current position
    // Lines and outlines are black, 0.1 mm wide; a filled box is solid black.
    void box(double x1, double y1, double x2, double y2, bool filled = false);
    // Paints the picture stretched to fill the rectangle (proportions not kept).
    void drawPicture(const QImage &picture, double x, double y, double width, double height);
    // Loads a picture file (JPEG) and paints it as drawPicture does. A file
    // that is missing or not a picture paints nothing and returns false, with
    // the reason in errorString(); the document goes on.
    bool drawPictureFile(const QString &path, double x, double y, double width, double height);

    void newPage();
    // Ends the document and sends it to the printer. False when the document
    // could not be printed (errorString() tells why). A document with no
    // output is not sent at all and counts as success.
    bool endDoc();
    // 1 on the first page of a document, one more after each newPage().
    int page() const { return page_; }

    // The last error, empty when none.
    QString errorString() const { return error_; }

protected:
    explicit PageCanvas(const QString &printerName);

    // The device whose resolution fonts are measured at.
    virtual QPaintDevice *measureDevice() const = 0;
    // The printer's minimum margins in millimetres (at the current paper and
    // orientation).
    virtual QMarginsF minimumMargins() const = 0;

    // Starts a document; called once before its first output. On failure the
    // subclass calls setError(); the rest of the document's output is then
    // dropped and endDoc() returns false.
    virtual bool doBegin() = 0;
    // Drawing hooks, all in millimetres, called only inside a started
    // document. doText gets the text's top left corner, its width and the
    // ascent at the canvas's current font().
    virtual void doText(double x, double y, const QString &text, double width, double ascent) = 0;
    virtual void doLine(double x1, double y1, double x2, double y2) = 0;
    virtual void doBox(double x1, double y1, double x2, double y2, bool filled) = 0;
    virtual void doPicture(const QImage &picture, const QString &path, double x, double y,
                           double width, double height) = 0;
    virtual void doNewPage() = 0;
    // Called by endDoc() only when the document had output.
    virtual bool doEndDoc() = 0;
    // Paper or orientation changed.
    virtual void pageSetupChanged() {}

    void setError(const QString &error) { error_ = error; }

    double deviceToMmX(double dots) const;
    double deviceToMmY(double dots) const;
    const QFontMetricsF &metrics() const;

private:
    void fontChanged() { metrics_.reset(); }
    bool ensureStarted();
    void resetDocument();

    QString printerName_;
    Paper paper_ = Paper::A4;
    Orientation orientation_ = Orientation::Portrait;
    QString fontName_ = QStringLiteral("Arial");
    double fontSize_ = 10;
    bool bold_ = false;
    bool italic_ = false;
    bool underline_ = false;
    double x_ = 0;
    double y_ = 0;
    int page_ = 1;
    bool started_ = false;
    bool failed_ = false;
    QString error_;
    mutable std::optional<QFontMetricsF> metrics_;
};

} // namespace print
