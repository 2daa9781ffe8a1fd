#pragma once
// A page canvas that records instead of printing, for tests of report layouts.
//
// Every output operation is kept with its coordinates (millimetres), its text,
// the font and the page it went to; the measurements are those of the PDF
// printer (same resolution, same fonts), so a layout that centres or wraps by
// text width comes out here exactly as on paper. RecordingPrinters is a
// Printers list of made-up device names whose canvases record; it keeps every
// recording so that a test can read what a report printed after the report has
// dropped its canvas.
#include "platform/print/canvas.h"
#include "platform/print/printers.h"

#include <QSize>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

class QPrinter;

namespace print {

struct RecordedOp
{
    enum class Kind { Text, Line, Box, Picture, NewPage, EndDoc };
    Kind kind = Kind::Text;
    int page = 1;     // page the operation went to (NewPage: the page it starts)
    double x = 0;     // Text: top left corner; Line, Box: first point;
    double y = 0;     // Picture: top left corner
    double x2 = 0;    // Text: x + width, y + line height; Line, Box: second
    double y2 = 0;    // point; Picture: bottom right corner
    QString text;     // Text: the text; Picture: the file path (empty for an image)
    bool filled = false;  // Box
    QSize pictureSize;    // Picture: size of the picture in pixels
    QString fontName;
    double fontSize = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    Paper paper = Paper::A4;
    Orientation orientation = Orientation::Portrait;
};

struct Recording
{
    QString printer;
    std::vector<RecordedOp> ops;

    std::vector<RecordedOp> ofKind(RecordedOp::Kind kind) const;
    // The texts printed, in order.
    QStringList texts() const;
    // The first text operation whose text is exactly text; nullptr when none.
    const RecordedOp *findText(const QString &text) const;
    // Number of documents ended.
    int documents() const;
};

class RecordingCanvas : public PageCanvas
{
public:
    explicit RecordingCanvas(const QString &printerName = QStringLiteral("Recorder"));
    ~RecordingCanvas() override;

    // The printer's minimum margins in millimetres, for a test that lays out
    // for a printer that cannot print to the paper's edge (printableWidth()).
    // By default those of the PDF printer, at the current paper and orientation.
    void setMinimumMargins(const std::optional<QMarginsF> &margins) { margins_ = margins; }

    const Recording &recording() const { return *recording_; }
    std::shared_ptr<const Recording> sharedRecording() const { return recording_; }

protected:
    QPaintDevice *measureDevice() const override;
    QMarginsF minimumMargins() const override;
    bool doBegin() override { return true; }
    void doText(double x, double y, const QString &text, double width, double ascent) override;
    void doLine(double x1, double y1, double x2, double y2) override;
    void doBox(double x1, double y1, double x2, double y2, bool filled) override;
    void doPicture(const QImage &picture, const QString &path, double x, double y, double width,
                   double height) override;
    void doNewPage() override;
    bool doEndDoc() override;
    void pageSetupChanged() override;

private:
    RecordedOp make(RecordedOp::Kind kind) const;

    std::unique_ptr<QPrinter> metricsPrinter_;
    std::shared_ptr<Recording> recording_;
    std::optional<QMarginsF> margins_;
};

class RecordingPrinters : public Printers
{
public:
    RecordingPrinters(const QStringList &names, const QString &defaultName);

    QStringList names() const override { return names_; }
    QString defaultName() const override { return default_; }
    std::unique_ptr<PageCanvas> open(const QString &name) override;

    // The minimum margins of every canvas opened from now on (see
    // RecordingCanvas::setMinimumMargins).
    void setMinimumMargins(const std::optional<QMarginsF> &margins) { margins_ = margins; }

    // One recording per canvas opened, in the order they were opened.
    const std::vector<std::shared_ptr<const Recording>> &recordings() const { return recordings_; }

private:
    QStringList names_;
    QString default_;
    std::vector<std::shared_ptr<const Recording>> recordings_;
    std::optional<QMarginsF> margins_;
};

} // namespace print
