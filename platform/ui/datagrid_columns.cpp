// The data-bound grid's columns: their settings, and the width each takes on
// screen. Widths are worked out when the rows are read and when the layout
// changes (settings, font, size, the rows scrolled into sight or their values
// changed), so that drawing the grid and its keys only read them.
#include "platform/ui/datagrid.h"

#include "platform/ui/controls.h"
#include "platform/ui/datagrid_format.h"
#include "platform/ui/numbers.h"

#include <QFontMetrics>

#include <algorithm>

namespace ui {

DataGrid::Column &DataGrid::column(int col)
{
    if (col >= columns_.size())
        columns_.resize(col + 1);
    return columns_[col];
}

const DataGrid::Column *DataGrid::columnAt(int col) const
{
    return col >= 0 && col < columns_.size() ? &columns_.at(col) : nullptr;
}

void DataGrid::setColumnCaption(int col, const QString &caption)
{
    if (col < 0)
        return;
    column(col).caption = caption;
    column(col).captionSet = true;
    fitColumns();
    viewport()->update();
}

QString DataGrid::columnCaption(int col) const
{
    const Column *c = columnAt(col);
    return c && c->captionSet ? c->caption : fieldName(col);
}

void DataGrid::setColumnWidth(int col, int twipsWidth)
{
    if (col < 0)
        return;
    column(col).widthTwips = qMax(0, twipsWidth);
    fitColumns();
    viewport()->update();
}

int DataGrid::columnWidth(int col) const
{
    const Column *c = columnAt(col);
    if (c && c->widthTwips >= 0)
        return c->widthTwips;
    if (col >= 0 && std::size_t(col) < widths_.size())
        return widths_[std::size_t(col)] * 15;
    return fittedPixels(col, fontMetrics()) * 15;   // a column the rows do not have
}

void DataGrid::setColumnVisible(int col, bool visible)
{
    if (col < 0)
        return;
    column(col).visible = visible;
    fitColumns();
    viewport()->update();
}

bool DataGrid::isColumnVisible(int col) const
{
    const Column *c = columnAt(col);
    return !c || c->visible;
}

void DataGrid::setColumnFormat(int col, const QString &format)
{
    if (col < 0)
        return;
    if (column(col).format != format) {
        column(col).format = format;
        column(col).number = isNumberPattern(format);
        column(col).valuesPixels = 0;
        fitColumns();
    }
    viewport()->update();
}

QString DataGrid::columnFormat(int col) const
{
    const Column *c = columnAt(col);
    return c ? c->format : QString();
}

void DataGrid::setColumnAlignment(int col, Qt::Alignment alignment)
{
    if (col < 0)
        return;
    column(col).alignment = alignment;
    viewport()->update();
}

void DataGrid::setColumnLocked(int col, bool locked)
{
    if (col < 0)
        return;
    column(col).locked = locked;
}

bool DataGrid::isColumnLocked(int col) const
{
    const Column *c = columnAt(col);
    return c && c->locked;
}

void DataGrid::setColumnButton(int col, bool button)
{
    if (col < 0)
        return;
    column(col).button = button;
    viewport()->update();
}

int DataGrid::columnPixels(int col) const
{
    return col >= 0 && std::size_t(col) < widths_.size() ? widths_[std::size_t(col)] : 0;
}

int DataGrid::fittedPixels(int col, const QFontMetrics &metrics) const
{
    const Column *c = columnAt(col);
    if (c && !c->visible)
        return 0;
    int pixels = 0;
    if (c && c->widthTwips >= 0) {
        pixels = twips(c->widthTwips);
        if (pixels == 0)
            return 0;
    } else {
        pixels = qMax(metrics.horizontalAdvance(columnCaption(col)) + 10, twips(960));
    }
    // An amount cut to "8000…" reads as another amount, a student code cut
    // to "299…" as another code: a number column takes the room its caption
    // and its widest value shown need, a column of plain numbers (a code)
    // the room of its widest value, and the grid scrolls sideways when the
    // columns no longer fit.
    if (c && c->number)
        pixels = std::max({pixels, captionFit(col, metrics), c->valuesPixels});
    else if (captionsFit_)
        pixels = std::max(pixels, captionFit(col, metrics));
    if (c)
        pixels = std::max(pixels, c->valuesPixels);
    return pixels;
}

void DataGrid::setColumnsFitCaptions(bool fit)
{
    captionsFit_ = fit;
    fitColumns();
    viewport()->update();
}

int DataGrid::captionFit(int col, const QFontMetrics &metrics) const
{
    // The caption is drawn 2 pixels in from each side of its header.
    return metrics.horizontalAdvance(columnCaption(col)) + 5;
}

void DataGrid::forgetShownValues()
{
    for (Column &c : columns_)
        c.valuesPixels = 0;
}

void DataGrid::measureColumns()
{
    const QFontMetrics metrics = fontMetrics();
    widths_.assign(std::size_t(fieldCount()), 0);
    for (int c = 0; c < fieldCount(); ++c)
        widths_[std::size_t(c)] = fittedPixels(c, metrics);
}

void DataGrid::fitColumns()
{
    if (isVisible()) {
        readShownRows();
        growNumberColumns();
    }
    measureColumns();
    updateScrollBars();
    placeEditor();
}

void DataGrid::fitShownValues(int row)
{
    // A grid never shown has shown no value yet.
    if (!isVisible())
        return;
    readShownRows();
    if (!growNumberColumns(row))
        return;
    measureColumns();
    updateScrollBars();
    placeEditor();
}

bool DataGrid::growNumberColumns(int row)
{
    int first = firstVisibleRow();
    int last = qMin(displayRows(), first + visibleRowCount() + 1);
    if (row >= 0) {
        if (row < first || row >= last)
            return false;
        first = row;
        last = row + 1;
    }
    const QFontMetrics metrics = fontMetrics();
    bool grown = false;
    for (int c = 0; c < qMin(fieldCount(), int(columns_.size())); ++c) {
        Column &col = columns_[c];
        if (!col.visible || col.widthTwips == 0 || !(col.number || col.format.isEmpty()))
            continue;
        for (int r = first; r < last; ++r) {
            const QVariant value = shownValue(r, c);
            if (!col.number && !isNumeric(value))
                continue;
            const QString t = formatValue(value, col.format);
            if (t.isEmpty())
                continue;
            // A cell's text keeps 2 pixels from its left side and 5 from its
            // right one as the grid draws it, and the grid line takes one.
            const int need = metrics.horizontalAdvance(t) + 8;
            if (need > col.valuesPixels) {
                col.valuesPixels = need;
                grown = true;
            }
        }
    }
    return grown;
}

bool DataGrid::shown(int col) const
{
    return col >= 0 && col < fieldCount() && columnPixels(col) > 0;
}

int DataGrid::columnX(int col) const
{
    int x = 0;
    for (int c = 0; c < col && c < fieldCount(); ++c)
        x += shown(c) ? columnPixels(c) : 0;
    return x;
}

int DataGrid::totalWidth() const
{
    return columnX(fieldCount());
}

int DataGrid::selectorWidth() const
{
    return recordSelectors_ ? twips(255) : 0;
}

} // namespace ui
