/*
 * Paints canvas output on a QPrinter in device dots and, when a PDF folder is set, guards each
 * document with files. doBegin() reserves a numbered name as an empty file and directs the printer
 * to a temporary file beside it. doEndDoc() must end the painter first, since that completes the
 * PDF; keepPdf() then syncs it, reads it back, checks it and renames it over the reservation. If
 * painting cannot begin or the result is not whole, discardPdf() removes both names. Millimetres
 * become dots in toDevice(), at the resolution of the device the base class measures with.
 */
#include "platform/print/printer_canvas.h"

#include "platform/fs/files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinterInfo>
#include <QRegularExpression>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace print {

namespace {

// Rules and box outlines: a thin line that still shows on any printer.
constexpr double kPenWidthMm = 0.1;

// Must name the same sizes as paperSizeMm(): the base class lays out by those millimetres while
// the printer uses this identifier.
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

bool isBlank(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0';
}

qsizetype skipBlanks(const QByteArray &s, qsizetype i)
{
    while (i < s.size() && isBlank(s[i]))
        ++i;
    return i;
}

// The whole number written at i (digits only), and where it ends; -1 when none.
qlonglong readNumber(const QByteArray &s, qsizetype *i)
{
    const qsizetype start = *i;
    // Eighteen digits at most keep the value inside qlonglong, whose limit has nineteen; the rest
    // of a longer run is left unread at *i.
    while (*i < s.size() && s[*i] >= '0' && s[*i] <= '9' && *i - start < 18)
        ++*i;
    if (*i == start)
        return -1;
    return s.mid(start, *i - start).toLongLong();
}

// Whether object `number` begins at `offset`: "<number> <generation> obj".
bool objectStartsAt(const QByteArray &s, qlonglong offset, qlonglong number)
{
    qsizetype i = qsizetype(offset);
    // For object 12, "12 0 obj" passes, while "12 0 R" fails at the last test. Input that ends
    // early fails at the bound checks.
    if (readNumber(s, &i) != number || i >= s.size() || !isBlank(s[i]))
        return false;
    i = skipBlanks(s, i);
    if (readNumber(s, &i) < 0 || i >= s.size() || !isBlank(s[i]))
        return false;
    i = skipBlanks(s, i);
    return s.mid(i, 3) == "obj";
}

// Makes what was written to the file durable and returns the error the system
// reports for it (0 when none): a write that the file system could not keep
// (no space, an input/output error) is told here at the latest.
int syncFile(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    // errno is taken at once, since close() may overwrite it; the first error is the one returned.
    int error = ::fsync(fd) == 0 ? 0 : errno;
    if (::close(fd) != 0 && error == 0)
        error = errno;
    return error;
}

void syncFolder(const QString &folder)
{
    // Makes the rename durable where the file system allows it.
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A failure is ignored here: the PDF already has its final name, and the print stands.
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

// Works backwards from the end marker to the table offset, then forwards through the table. Only a
// plain "xref" table is accepted, so a PDF with a cross-reference stream yields false. Of each
// object in use only the opening words are compared, not the body.
bool isWholePdf(const QByteArray &content)
{
    if (!content.startsWith("%PDF-"))
        return false;
    qsizetype end = content.size();
    while (end > 0 && isBlank(content[end - 1]))
        --end;
    const QByteArray marker("%%EOF");
    if (end < marker.size() || content.mid(end - marker.size(), marker.size()) != marker)
        return false;
    const qsizetype startxref = content.lastIndexOf("startxref", end - marker.size());
    if (startxref < 0)
        return false;
    qsizetype i = skipBlanks(content, startxref + 9);
    const qlonglong table = readNumber(content, &i);
    if (table <= 0 || table >= startxref || content.mid(qsizetype(table), 4) != "xref")
        return false;

    // The table: subsections "<first> <count>", each of <count> entries of 20
    // bytes ("oooooooooo ggggg n" and its line end), up to the trailer.
    i = qsizetype(table) + 4;
    // Each turn consumes at least one digit or returns, so the loop ends; at the end of the
    // content readNumber() gives -1. A subsection "4 3" covers objects 4, 5 and 6.
    for (;;) {
        i = skipBlanks(content, i);
        if (content.mid(i, 7) == "trailer")
            return true;
        const qlonglong first = readNumber(content, &i);
        i = skipBlanks(content, i);
        const qlonglong count = readNumber(content, &i);
        if (first < 0 || count < 0)
            return false;
        i = skipBlanks(content, i);
        for (qlonglong k = 0; k < count; ++k, i += 20) {
            // Guarantees a full 20 bytes for the indexing below and stops an oversized count.
            if (i + 20 > startxref)
                return false;
            const QByteArray entry = content.mid(i, 20);
            // In "0000000015 00000 n" the ten digits are bytes 0 to 9 and the kind is byte 17. A
            // free entry holds the number of the next free object, not a position.
            if (entry[17] == 'f')
                continue;
            qsizetype at = 0;
            const qlonglong offset = readNumber(entry, &at);
            if (entry[17] != 'n' || at != 10 || offset <= 0 || offset >= table
                || !objectStartsAt(content, offset, first + k))
                return false;
        }
    }
}

// For out/0007.pdf this gives out/.0007.pdf.tmp. Sharing the folder matters, because rename()
// cannot cross file systems.
QString temporaryPdfFile(const QString &pdfFile)
{
    const QFileInfo info(pdfFile);
    return info.dir().filePath(QStringLiteral(".%1.tmp").arg(info.fileName()));
}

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
    // Keeps the origin at the paper's corner, which toDevice() assumes.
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
    // An empty path would make QDir mean the current directory, so it is refused explicitly.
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
        // A number too long for qulonglong gives ok = false and is passed over.
        if (ok && n > highest)
            highest = n;
    }
    // Another program may take a number between the listing and the creation:
    // then the next one is tried.
    for (int attempt = 0; attempt < 1000; ++attempt) {
        // Gaps are not filled: with 0001.pdf and 0005.pdf present the first try is 0006.pdf. Four
        // digits is a minimum, so 9999.pdf is followed by 10000.pdf.
        const QString name = QStringLiteral("%1.pdf").arg(highest + 1 + attempt, 4, 10, QLatin1Char('0'));
        QFile file(dir.filePath(name));
        // NewOnly fails on an existing name, so of two programs racing for a number only one gets
        // it. The file closes with the QFile and stays behind empty.
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return file.fileName();
        // A file that exists now means the number was taken; otherwise creation failed for another
        // reason and the search stops.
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
    // pageSetupChanged() runs only when a setter is called, so the base class defaults, A4
    // portrait, are applied here.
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
        // Ended before the files are removed and before printer_, its paint device, is destroyed.
        painter_.end();
        discardPdf();
    }
}

// Call it only for a document not yet kept: after a successful keepPdf() pdfFile_ still names the
// finished PDF, and this would delete it. Both names are empty for an installed printer, so
// nothing happens.
void PrinterCanvas::discardPdf()
{
    if (!pdfTemporary_.isEmpty())
        QFile::remove(pdfTemporary_);
    if (!pdfFile_.isEmpty())
        QFile::remove(pdfFile_);
    pdfTemporary_.clear();
}

bool PrinterCanvas::keepPdf()
{
    const QString temporary = pdfTemporary_;
    const auto failed = [&](const QString &why) {
        setError(QStringLiteral("El archivo %1 no se pudo escribir entero: %2").arg(pdfFile_, why));
        discardPdf();
        return false;
    };
    // Delayed write errors surface in fsync(), so it comes before reading back, which may be
    // answered from the system's cache.
    if (const int error = syncFile(temporary))
        return failed(QStringLiteral("%1 (error %2)").arg(files::systemErrorText(error)).arg(error));
    QFile written(temporary);
    if (!written.open(QIODevice::ReadOnly))
        return failed(written.errorString());
    const QByteArray content = written.readAll();
    if (written.error() != QFileDevice::NoError)
        return failed(written.errorString());
    written.close();
    if (content.size() != QFileInfo(temporary).size() || !isWholePdf(content))
        return failed(QStringLiteral("el documento quedó incompleto (el disco puede estar lleno)"));
    // Over the empty file that reserved the number.
    if (::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(pdfFile_).constData()) != 0) {
        const int error = errno;
        return failed(QStringLiteral("%1 (error %2)").arg(files::systemErrorText(error)).arg(error));
    }
    pdfTemporary_.clear();
    syncFolder(pdfFolder_);
    return true;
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
        pdfTemporary_ = temporaryPdfFile(pdfFile_);
        // Must precede begin(), which opens the output file.
        printer_->setOutputFileName(pdfTemporary_);
    }
    if (!painter_.begin(printer_.get())) {
        setError(QStringLiteral("No se puede comenzar a imprimir en %1").arg(printerName()));
        discardPdf();
        return false;
    }
    // Set after begin(), which resets the painter's settings.
    painter_.setRenderHint(QPainter::SmoothPixmapTransform);
    return true;
}

QPointF PrinterCanvas::toDevice(double x, double y) const
{
    // At 1200 dpi the 210 mm width of A4 comes to 210 * 1200 / 25.4, about 9921 dots.
    return {x * printer_->logicalDpiX() / kMmPerInch, y * printer_->logicalDpiY() / kMmPerInch};
}

QPen PrinterCanvas::pen() const
{
    QPen p(Qt::black);
    p.setWidthF(kPenWidthMm * printer_->logicalDpiX() / kMmPerInch);
    // A flat cap stops at the end point; Qt's default square cap would lengthen each line by half
    // the pen width at both ends.
    p.setCapStyle(Qt::FlatCap);
    return p;
}

void PrinterCanvas::doText(double x, double y, const QString &text, double, double ascent)
{
    painter_.setFont(font());
    painter_.setPen(Qt::black);
    // One baseline per line, one line advance apart, as the position moves.
    const QStringList lines = text.split(QLatin1Char('\n'));
    // The height of an empty text is one line advance, the same step printText() uses for the
    // position. With y 20, advance 4 and ascent 3, two lines get baselines 23 and 27.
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
    // The corners may come in any order; normalized() avoids a negative width or height.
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
        discardPdf();
        return false;
    }
    if (printer_->printerState() == QPrinter::Error) {
        setError(QStringLiteral("Falló la impresión en %1").arg(printerName()));
        discardPdf();
        return false;
    }
    // Empty for an installed printer, which has no file to check.
    if (!pdfTemporary_.isEmpty())
        return keepPdf();
    return true;
}

} // namespace print
