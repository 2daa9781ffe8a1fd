/*
 * Turns a report's output calls into drawing hooks and keeps the position and measurements that go
 * with them. Output passes through ensureStarted(), which opens the document on first use and,
 * once that has failed, drops the drawing while position and page number still move on. Text is
 * measured with font metrics that are built on demand and thrown away by each font setter.
 * endDoc() closes the document and puts page, position and start flags back, so the same canvas
 * can print again.
 */
#include "platform/print/canvas.h"

#include <QImageReader>
#include <QPaintDevice>
#include <QStringList>

#include <algorithm>

namespace print {

namespace {

// Why a picture could not be read, in the user's words (Qt's own texts are English).
QString pictureError(const QImageReader &reader)
{
    switch (reader.error()) {
    case QImageReader::FileNotFoundError:
        return QStringLiteral("el archivo no existe");
    case QImageReader::DeviceError:
        return QStringLiteral("el archivo no se puede abrir o leer");
    case QImageReader::UnsupportedFormatError:
        return QStringLiteral("no es una imagen en un formato conocido");
    case QImageReader::InvalidDataError:
        return QStringLiteral("la imagen está dañada");
    case QImageReader::UnknownError:
        break;
    }
    return QStringLiteral("error desconocido");
}

} // namespace

QSizeF paperSizeMm(Paper paper)
{
    switch (paper) {
    case Paper::Letter:
        return {215.9, 279.4};
    case Paper::Legal:
        return {215.9, 355.6};
    case Paper::A4:
        break;
    }
    return {210.0, 297.0};
}

PageCanvas::PageCanvas(const QString &printerName)
    : printerName_(printerName)
{
}

PageCanvas::~PageCanvas() = default;

void PageCanvas::setPaper(Paper paper)
{
    paper_ = paper;
    // Called after the field is set, because an override reads paper() to configure its device.
    pageSetupChanged();
}

void PageCanvas::setOrientation(Orientation orientation)
{
    orientation_ = orientation;
    pageSetupChanged();
}

QSizeF PageCanvas::pageSize() const
{
    const QSizeF portrait = paperSizeMm(paper_);
    return orientation_ == Orientation::Landscape ? portrait.transposed() : portrait;
}

double PageCanvas::printableWidth() const
{
    const QMarginsF m = minimumMargins();
    return pageSize().width() - m.left() - m.right();
}

void PageCanvas::setFontName(const QString &name)
{
    fontName_ = name;
    fontChanged();
}

void PageCanvas::setFontSize(double points)
{
    // NaN fails this test too, so the size handed to QFont::setPointSizeF is above zero, as that
    // call requires.
    if (points > 0)
        fontSize_ = points;
    fontChanged();
}

void PageCanvas::setBold(bool on)
{
    bold_ = on;
    fontChanged();
}

void PageCanvas::setItalic(bool on)
{
    italic_ = on;
    fontChanged();
}

void PageCanvas::setUnderline(bool on)
{
    underline_ = on;
    fontChanged();
}

QFont PageCanvas::font() const
{
    QFont f(fontName_);
    f.setPointSizeF(fontSize_);
    f.setBold(bold_);
    f.setItalic(italic_);
    f.setUnderline(underline_);
    return f;
}

// The returned reference lasts only until the next font setter, which empties metrics_.
const QFontMetricsF &PageCanvas::metrics() const
{
    if (!metrics_)
        metrics_.emplace(font(), measureDevice());
    return *metrics_;
}

double PageCanvas::deviceToMmX(double dots) const
{
    return dots * kMmPerInch / measureDevice()->logicalDpiX();
}

double PageCanvas::deviceToMmY(double dots) const
{
    return dots * kMmPerInch / measureDevice()->logicalDpiY();
}

double PageCanvas::textWidth(const QString &text) const
{
    double widest = 0;
    for (const QString &part : text.split(QLatin1Char('\n')))
        widest = std::max(widest, metrics().horizontalAdvance(part));
    return deviceToMmX(widest);
}

double PageCanvas::textHeight(const QString &text) const
{
    // A trailing line break counts: "a\n" is two lines high, and printText() moves down by both.
    const qsizetype lines = text.count(QLatin1Char('\n')) + 1;
    return lines * deviceToMmY(metrics().lineSpacing());
}

double PageCanvas::ascent() const
{
    return deviceToMmY(metrics().ascent());
}

bool PageCanvas::ensureStarted()
{
    if (failed_)
        return false;
    if (!started_) {
        // Set before doBegin() so that a failed start is tried only once and endDoc() still sees a
        // document to report as failed.
        started_ = true;
        error_.clear();
        if (!doBegin()) {
            failed_ = true;
            return false;
        }
    }
    return true;
}

void PageCanvas::printText(const QString &text)
{
    if (ensureStarted())
        doText(x_, y_, text, textWidth(text), ascent());
    x_ = 0;
    y_ += textHeight(text);
}

void PageCanvas::line(double x1, double y1, double x2, double y2)
{
    if (ensureStarted())
        doLine(x1, y1, x2, y2);
    x_ = x2;
    y_ = y2;
}

void PageCanvas::lineTo(double x, double y)
{
    line(x_, y_, x, y);
}

void PageCanvas::box(double x1, double y1, double x2, double y2, bool filled)
{
    if (ensureStarted())
        doBox(x1, y1, x2, y2, filled);
    x_ = x2;
    y_ = y2;
}

void PageCanvas::drawPicture(const QImage &picture, double x, double y, double width,
                             double height)
{
    if (ensureStarted())
        doPicture(picture, QString(), x, y, width, height);
}

bool PageCanvas::drawPictureFile(const QString &path, double x, double y, double width,
                                 double height)
{
    QImageReader reader(path);
    const QImage picture = reader.read();
    // The file is decoded before ensureStarted(), so an unreadable picture does not start a
    // document. The return value tells of the picture alone: it is true even if the document
    // failed to start.
    if (picture.isNull()) {
        error_ = QStringLiteral("No se puede leer la imagen %1: %2").arg(path, pictureError(reader));
        return false;
    }
    if (ensureStarted())
        doPicture(picture, path, x, y, width, height);
    return true;
}

void PageCanvas::newPage()
{
    // As a document's first output this leaves page 1 blank and goes on at page 2.
    if (ensureStarted())
        doNewPage();
    ++page_;
    x_ = 0;
    y_ = 0;
}

bool PageCanvas::endDoc()
{
    bool ok = true;
    // A failed start short-circuits, so doEndDoc() is not called for a document that never began.
    if (started_)
        ok = !failed_ && doEndDoc();
    // Leaves error_ alone, so the reason can still be read after the return.
    resetDocument();
    return ok;
}

void PageCanvas::resetDocument()
{
    started_ = false;
    failed_ = false;
    page_ = 1;
    x_ = 0;
    y_ = 0;
}

} // namespace print
