/*
 * Stores page output as a list of operations instead of drawing it, while a PDF printer object
 * supplies the text metrics and margins. Each do...() hook builds an entry with make(), fills in
 * its geometry and appends it to the Recording. The canvas and RecordingPrinters share that
 * Recording, so it outlives the canvas and shows operations added after open() returned.
 */
#include "platform/print/recording_canvas.h"

#include "platform/print/printer_canvas.h"

#include <QPrinter>

namespace print {

std::vector<RecordedOp> Recording::ofKind(RecordedOp::Kind kind) const
{
    std::vector<RecordedOp> result;
    for (const RecordedOp &op : ops)
        if (op.kind == kind)
            result.push_back(op);
    return result;
}

QStringList Recording::texts() const
{
    QStringList result;
    for (const RecordedOp &op : ops)
        if (op.kind == RecordedOp::Kind::Text)
            result.append(op.text);
    return result;
}

// The pointer leads into ops: it is valid only while the recording lives and no further operation
// is appended, since growth may move the entries.
const RecordedOp *Recording::findText(const QString &text) const
{
    for (const RecordedOp &op : ops)
        if (op.kind == RecordedOp::Kind::Text && op.text == text)
            return &op;
    return nullptr;
}

// Counts EndDoc entries, so a document still being printed is not included.
int Recording::documents() const
{
    int n = 0;
    for (const RecordedOp &op : ops)
        if (op.kind == RecordedOp::Kind::EndDoc)
            ++n;
    return n;
}

RecordingCanvas::RecordingCanvas(const QString &printerName)
    : PageCanvas(printerName)
    , metricsPrinter_(makePdfPrinter())
    , recording_(std::make_shared<Recording>())
{
    recording_->printer = printerName;
    applyPageSetup(*metricsPrinter_, paper(), orientation());
}

RecordingCanvas::~RecordingCanvas() = default;

QPaintDevice *RecordingCanvas::measureDevice() const
{
    return metricsPrinter_.get();
}

QMarginsF RecordingCanvas::minimumMargins() const
{
    // Margins set by a test win over the printer's and stay the same when paper or orientation
    // changes.
    if (margins_)
        return *margins_;
    return minimumMarginsMm(*metricsPrinter_);
}

void RecordingCanvas::pageSetupChanged()
{
    // The metrics printer must follow the new setup, or measurements and default margins would
    // still be those of the old paper.
    applyPageSetup(*metricsPrinter_, paper(), orientation());
}

// Copies the font and page state at the moment of the call, so later changes on the canvas leave
// earlier entries untouched.
RecordedOp RecordingCanvas::make(RecordedOp::Kind kind) const
{
    RecordedOp op;
    op.kind = kind;
    op.page = page();
    op.fontName = fontName();
    op.fontSize = fontSize();
    op.bold = bold();
    op.italic = italic();
    op.underline = underline();
    op.paper = paper();
    op.orientation = orientation();
    return op;
}

void RecordingCanvas::doText(double x, double y, const QString &text, double width, double)
{
    RecordedOp op = make(RecordedOp::Kind::Text);
    op.x = x;
    op.y = y;
    // The width becomes a right edge: x 20 with width 35 gives x2 55.
    op.x2 = x + width;
    op.y2 = y + textHeight(text);
    op.text = text;
    recording_->ops.push_back(op);
}

void RecordingCanvas::doLine(double x1, double y1, double x2, double y2)
{
    RecordedOp op = make(RecordedOp::Kind::Line);
    op.x = x1;
    op.y = y1;
    op.x2 = x2;
    op.y2 = y2;
    recording_->ops.push_back(op);
}

void RecordingCanvas::doBox(double x1, double y1, double x2, double y2, bool filled)
{
    RecordedOp op = make(RecordedOp::Kind::Box);
    op.x = x1;
    op.y = y1;
    op.x2 = x2;
    op.y2 = y2;
    op.filled = filled;
    recording_->ops.push_back(op);
}

void RecordingCanvas::doPicture(const QImage &picture, const QString &path, double x, double y,
                                double width, double height)
{
    RecordedOp op = make(RecordedOp::Kind::Picture);
    op.x = x;
    op.y = y;
    op.x2 = x + width;
    op.y2 = y + height;
    op.text = path;
    op.pictureSize = picture.size();
    recording_->ops.push_back(op);
}

void RecordingCanvas::doNewPage()
{
    RecordedOp op = make(RecordedOp::Kind::NewPage);
    // page() still gives the page being left, so leaving page 1 records 2.
    op.page = page() + 1;
    recording_->ops.push_back(op);
}

bool RecordingCanvas::doEndDoc()
{
    recording_->ops.push_back(make(RecordedOp::Kind::EndDoc));
    return true;
}

RecordingPrinters::RecordingPrinters(const QStringList &names, const QString &defaultName)
    : names_(names)
    , default_(defaultName)
{
}

std::unique_ptr<PageCanvas> RecordingPrinters::open(const QString &name)
{
    if (!names_.contains(name))
        return nullptr;
    auto canvas = std::make_unique<RecordingCanvas>(name);
    canvas->setMinimumMargins(margins_);
    // Shared before the canvas is handed over, so even a canvas that prints nothing has its entry,
    // with empty ops.
    recordings_.push_back(canvas->sharedRecording());
    return canvas;
}

} // namespace print
