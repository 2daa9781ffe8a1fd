#include "platform/print/printer_canvas.h"

#include <QDir>
#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinterInfo>
#include <QRegularExpression>

namespace print {

namespace {

constexpr double kMmPerInch = 25.4;
// Rules and box outlines: a thin line that still shows on any printer.
constexpr double kPenWidthMm = 0.1;

QPageSize::PageSizeId pageSizeId(Paper paper)
{
    switch (paper) {
    case Paper::Letter:
        return QPageSize::Letter;
    case Paper::Legal:
        return QPageSize::Legal;
    case Paper::A4:
        break;
    }
    return QPageSize::A4;
}

} // namespace

std::unique_ptr<QPrinter> makePdfPrinter()
{
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setFullPage(true);
    return printer;
}

void applyPageSetup(QPrinter &printer, Paper paper, Orientation orientation)
{
    QPageLayout layout = printer.pageLayout();
    layout.setUnits(QPageLayout::Millimeter);
    layout.setPageSize(QPageSize(pageSizeId(paper)));
    layout.setOrientation(orientation == Orientation::Landscape ? QPageLayout::Landscape
                                                               : QPageLayout::Portrait);
    layout.setMargins(layout.minimumMargins()); // unused in full-page mode
    printer.setPageLayout(layout);
    printer.setFullPage(true);
}

QMarginsF minimumMarginsMm(const QPrinter &printer)
{
    QPageLayout layout = printer.pageLayout();
    layout.setUnits(QPageLayout::Millimeter);
    return layout.minimumMargins();
}

QString reserveNextPdfFile(const QString &folder, QString *error)
{
    const QDir dir(folder);
    if (folder.isEmpty() || !dir.exists()) {
        if (error)
            *error = QStringLiteral("No existe la carpeta de la impresora PDF: %1").arg(folder);
        return {};
    }
    static const QRegularExpression numbered(QStringLiteral("^([0-9]+)\\.pdf$"),
                                             QRegularExpression::CaseInsensitiveOption);
    qulonglong highest = 0;
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        const QRegularExpressionMatch m = numbered.match(name);
        if (!m.hasMatch())
            continue;
        bool ok = false;
        const qulonglong n = m.captured(1).toULongLong(&ok);
        if (ok && n > highest)
            highest = n;
    }
    // Another program may take a number between the listing and the creation:
    // then the next one is tried.
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const QString name = QStringLiteral("%1.pdf").arg(highest + 1 + attempt, 4, 10, QLatin1Char('0'));
        QFile file(dir.filePath(name));
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return file.fileName();
        if (!file.exists()) {
            if (error)
                *error = QStringLiteral("No se puede crear el archivo %1: %2").arg(file.fileName(), file.errorString());
            return {};
        }
    }
    if (error)
        *error = QStringLiteral("No queda ningún número de archivo libre en la carpeta de la impresora PDF: %1").arg(folder);
    return {};
}

PrinterCanvas::PrinterCanvas(const QString &printerName, std::unique_ptr<QPrinter> printer,
                             const QString &pdfFolder)
    : PageCanvas(printerName)
    , printer_(std::move(printer))
    , pdfFolder_(pdfFolder)
{
    printer_->setFullPage(true);
    applyPageSetup(*printer_, paper(), orientation());
}

std::unique_ptr<PrinterCanvas> PrinterCanvas::forInstalledPrinter(const QString &deviceName)
{
    auto printer = std::make_unique<QPrinter>(QPrinterInfo::printerInfo(deviceName),
                                              QPrinter::HighResolution);
    return std::unique_ptr<PrinterCanvas>(new PrinterCanvas(deviceName, std::move(printer), {}));
}

std::unique_ptr<PrinterCanvas> PrinterCanvas::forPdfFolder(const QString &printerName,
                                                           const QString &folder)
{
    return std::unique_ptr<PrinterCanvas>(new PrinterCanvas(printerName, makePdfPrinter(), folder));
}

PrinterCanvas::~PrinterCanvas()
{
    if (painter_.isActive()) {
        // An unfinished document is not sent.
        printer_->abort();
        painter_.end();
        if (!pdfFile_.isEmpty())
            QFile::remove(pdfFile_);
    }
}

QPaintDevice *PrinterCanvas::measureDevice() const
{
    return printer_.get();
}

QMarginsF PrinterCanvas::minimumMargins() const
{
    return minimumMarginsMm(*printer_);
}

void PrinterCanvas::pageSetupChanged()
{
    // While a page is being painted this takes effect at the next page.
    applyPageSetup(*printer_, paper(), orientation());
}

bool PrinterCanvas::doBegin()
{
    if (!pdfFolder_.isEmpty()) {
        QString error;
        pdfFile_ = reserveNextPdfFile(pdfFolder_, &error);
        if (pdfFile_.isEmpty()) {
            setError(error);
            return false;
        }
        printer_->setOutputFileName(pdfFile_);
    }
    if (!painter_.begin(printer_.get())) {
        setError(QStringLiteral("No se puede comenzar a imprimir en %1").arg(printerName()));
        if (!pdfFile_.isEmpty())
            QFile::remove(pdfFile_);
        return false;
    }
    painter_.setRenderHint(QPainter::SmoothPixmapTransform);
    return true;
}

QPointF PrinterCanvas::toDevice(double x, double y) const
{
    return {x * printer_->logicalDpiX() / kMmPerInch, y * printer_->logicalDpiY() / kMmPerInch};
}

QPen PrinterCanvas::pen() const
{
    QPen p(Qt::black);
    p.setWidthF(kPenWidthMm * printer_->logicalDpiX() / kMmPerInch);
    p.setCapStyle(Qt::FlatCap);
    return p;
}

void PrinterCanvas::doText(double x, double y, const QString &text, double, double ascent)
{
    painter_.setFont(font());
    painter_.setPen(Qt::black);
    // One baseline per line, one line advance apart, as the position moves.
    const QStringList lines = text.split(QLatin1Char('\n'));
    const double advance = textHeight();
    for (qsizetype i = 0; i < lines.size(); ++i)
        painter_.drawText(toDevice(x, y + i * advance + ascent), lines[i]);
}

void PrinterCanvas::doLine(double x1, double y1, double x2, double y2)
{
    painter_.setPen(pen());
    painter_.drawLine(toDevice(x1, y1), toDevice(x2, y2));
}

void PrinterCanvas::doBox(double x1, double y1, double x2, double y2, bool filled)
{
    const QRectF rect = QRectF(toDevice(x1, y1), toDevice(x2, y2)).normalized();
    if (filled) {
        painter_.fillRect(rect, Qt::black);
        return;
    }
    painter_.setPen(pen());
    painter_.setBrush(Qt::NoBrush);
    painter_.drawRect(rect);
}

void PrinterCanvas::doPicture(const QImage &picture, const QString &, double x, double y,
                              double width, double height)
{
    painter_.drawImage(QRectF(toDevice(x, y), toDevice(x + width, y + height)), picture);
}

void PrinterCanvas::doNewPage()
{
    if (!printer_->newPage())
        setError(QStringLiteral("No se puede comenzar una página nueva en %1").arg(printerName()));
}

bool PrinterCanvas::doEndDoc()
{
    if (!painter_.end()) {
        setError(QStringLiteral("La impresión en %1 no terminó").arg(printerName()));
        return false;
    }
    if (printer_->printerState() == QPrinter::Error) {
        setError(QStringLiteral("Falló la impresión en %1").arg(printerName()));
        return false;
    }
    return true;
}

} // namespace print
