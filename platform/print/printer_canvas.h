#pragma once
// The page canvas on a real printer: a QPrinter painted with QPainter.
//
// The painter is kept unscaled (device dots) and every millimetre is converted
// here: a painter scaled to millimetres would resolve point sizes at the
// printer's resolution and scale them a second time. The origin is the
// physical corner of the paper (full-page mode). A text is drawn with its
// baseline one ascent below the position the report gives, since QPainter
// places the baseline.
//
// The printer is either an installed one (by its device name) or the PDF
// printer, which writes each document to the next free numbered file of its
// folder (0001.pdf, 0002.pdf, ...) and never overwrites a file. The PDF is
// written under a temporary name beside it and given its numbered name only
// once it was written whole (see isWholePdf): Qt's PDF writer does not report
// a write that failed, so a full disk would otherwise leave a cut file that
// counts as printed. A document that was not written whole is a failed print
// and leaves no file. The document starts with its first output; a canvas
// destroyed in the middle of a document discards it (the PDF printer removes
// its unfinished file).
#include "platform/print/canvas.h"

#include <QPainter>
#include <QPrinter>

#include <memory>

namespace print {

class PrinterCanvas : public PageCanvas
{
public:
    // An installed printer, by device name (the caller checks that it exists).
    static std::unique_ptr<PrinterCanvas> forInstalledPrinter(const QString &deviceName);
    // The PDF printer writing into folder.
    static std::unique_ptr<PrinterCanvas> forPdfFolder(const QString &printerName,
                                                       const QString &folder);
    ~PrinterCanvas() override;

    // The PDF file the last document started was written to (PDF printer only).
    QString lastPdfFile() const { return pdfFile_; }

protected:
    QPaintDevice *measureDevice() const override;
    QMarginsF minimumMargins() const override;
    bool doBegin() override;
    void doText(double x, double y, const QString &text, double width, double ascent) override;
    void doLine(double x1, double y1, double x2, double y2) override;
    void doBox(double x1, double y1, double x2, double y2, bool filled) override;
    void doPicture(const QImage &picture, const QString &path, double x, double y, double width,
                   double height) override;
    void doNewPage() override;
    bool doEndDoc() override;
    void pageSetupChanged() override;

private:
    PrinterCanvas(const QString &printerName, std::unique_ptr<QPrinter> printer,
                  const QString &pdfFolder);
    QPointF toDevice(double x, double y) const;
    QPen pen() const;

    bool keepPdf();
    void discardPdf();

    std::unique_ptr<QPrinter> printer_;
    QPainter painter_;
    QString pdfFolder_; // empty for an installed printer
    QString pdfFile_;   // the numbered name, reserved (empty) until the PDF is whole
    QString pdfTemporary_;
};

// The printer set-up shared by the PDF printer and the recording canvas (whose
// measurements must be the PDF printer's): 1200 dpi, origin at the paper's
// corner.
std::unique_ptr<QPrinter> makePdfPrinter();
void applyPageSetup(QPrinter &printer, Paper paper, Orientation orientation);
QMarginsF minimumMarginsMm(const QPrinter &printer);

// Reserves the next numbered PDF file of folder: one more than the highest
// number among the files named "<digits>.pdf" there, at least four digits
// (0001.pdf). The file is created empty so that no other document takes the
// same name. Returns an empty string and sets error when the folder cannot
// take a new file.
QString reserveNextPdfFile(const QString &folder, QString *error);

// The name under which the document of the numbered file `pdfFile` is
// written until it is whole: hidden, beside it, outside the numbering.
QString temporaryPdfFile(const QString &pdfFile);

// Whether `content` is a PDF file written to its end: it ends with the
// end-of-file marker, its last "startxref" points at its cross-reference
// table inside the file, and every object that table lists begins where the
// table says. A file cut short, or missing a piece in its middle, is not.
bool isWholePdf(const QByteArray &content);

} // namespace print
