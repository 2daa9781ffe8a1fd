/*
 * Draws a scrollable table of text cells whose leading rows and columns stay fixed, and turns
 * mouse and keyboard input into moves of one current cell, held in row_ and col_. cellRect() maps
 * a cell to viewport coordinates and cellAt() maps a point back, so the two must agree on
 * scrolling. Changes of size, width or height end in updateScrollBars(), which reads the stored
 * sizes and so must come after they are set. Mouse and key events pass through guarded() to the
 * on...Event methods, which emit the signals. User moves stay out of the fixed cells, whereas
 * setRow() and setCol() accept them.
 */
#include "platform/ui/flexgrid.h"

#include "platform/ui/application.h"
#include "platform/ui/controls.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionFocusRect>

namespace ui {

FlexGrid::FlexGrid(QWidget *parent) : QAbstractScrollArea(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // A new grid: two rows and two columns, one of each fixed.
    resizeCells(2, 2);
    // Set after resizeCells(), which can only lower the fixed counts and the current cell to fit
    // the size. Direct assignment also emits no currentCellChanged.
    fixedRows_ = 1;
    fixedCols_ = 1;
    row_ = 1;
    col_ = 1;
}

bool FlexGrid::valid(int row, int col) const
{
    return row >= 0 && row < rows_ && col >= 0 && col < cols_;
}

// Keeps the texts and colours of the cells that exist in both the old and the new size. The
// current cell is clamped into the new size without emitting currentCellChanged. With no rows or
// columns the index rests at 0, where no cell exists, which is why users of row_ and col_ check
// valid() first.
void FlexGrid::resizeCells(int rows, int cols)
{
    QList<Cell> cells(qsizetype(rows) * cols);
    // Cells lie row after row, so a new column count moves them: going from 2 to 3 columns, cell
    // (1, 0) moves from index 2 to 3. rows_ and cols_ must keep the old size until this copy is
    // done, since cell() reads the old layout.
    for (int r = 0; r < qMin(rows, rows_); ++r)
        for (int c = 0; c < qMin(cols, cols_); ++c)
            cells[r * cols + c] = cell(r, c);
    const int defaultHeight = qMax(twips(240), fontMetrics().height() + 4);
    const int defaultWidth = twips(960);
    // Existing columns and rows keep their sizes and alignment; the defaults go to added ones.
    colWidths_.resize(cols, defaultWidth);
    colAlign_.resize(cols, Qt::AlignLeft | Qt::AlignVCenter);
    rowHeights_.resize(rows, defaultHeight);
    cells_ = std::move(cells);
    rows_ = rows;
    cols_ = cols;
    fixedRows_ = qMin(fixedRows_, rows_);
    fixedCols_ = qMin(fixedCols_, cols_);
    row_ = qBound(0, row_, qMax(0, rows_ - 1));
    col_ = qBound(0, col_, qMax(0, cols_ - 1));
    updateScrollBars();
    viewport()->update();
}

void FlexGrid::setRows(int rows)
{
    resizeCells(qMax(0, rows), cols_);
}

void FlexGrid::setCols(int cols)
{
    resizeCells(rows_, qMax(0, cols));
}

void FlexGrid::setFixedRows(int n)
{
    // n may equal rows_, which leaves no row to scroll or to select by mouse or key. The current
    // cell is not moved, even if it now lies in a fixed row.
    fixedRows_ = qBound(0, n, rows_);
    updateScrollBars();
    viewport()->update();
}

void FlexGrid::setFixedCols(int n)
{
    fixedCols_ = qBound(0, n, cols_);
    updateScrollBars();
    viewport()->update();
}

void FlexGrid::setRow(int row)
{
    if (row < 0 || row >= rows_) {
        qWarning("FlexGrid %s: no row %d", qPrintable(objectName()), row);
        return;
    }
    // Setting the same row again emits nothing, so a handler that sets the row it was just told
    // about does not loop.
    if (row == row_)
        return;
    row_ = row;
    viewport()->update();
    emit currentCellChanged(row_, col_);
}

void FlexGrid::setCol(int col)
{
    if (col < 0 || col >= cols_) {
        qWarning("FlexGrid %s: no column %d", qPrintable(objectName()), col);
        return;
    }
    if (col == col_)
        return;
    col_ = col;
    viewport()->update();
    emit currentCellChanged(row_, col_);
}

QString FlexGrid::textMatrix(int row, int col) const
{
    return valid(row, col) ? cell(row, col).text : QString();
}

void FlexGrid::setTextMatrix(int row, int col, const QString &text)
{
    if (!valid(row, col))
        return;
    cell(row, col).text = text;
    viewport()->update(cellRect(row, col));
}

// Colours the current cell, so callers set row and column first. An invalid QColor takes the cell
// back to the palette colour, as backColorAt() tests isValid().
void FlexGrid::setCellBackColor(const QColor &color)
{
    if (!valid(row_, col_))
        return;
    cell(row_, col_).back = color;
    viewport()->update(cellRect(row_, col_));
}

void FlexGrid::setCellForeColor(const QColor &color)
{
    if (!valid(row_, col_))
        return;
    cell(row_, col_).fore = color;
    viewport()->update(cellRect(row_, col_));
}

QColor FlexGrid::backColorAt(int row, int col) const
{
    if (!valid(row, col))
        return {};
    if (cell(row, col).back.isValid())
        return cell(row, col).back;
    const bool fixed = row < fixedRows_ || col < fixedCols_;
    return palette().color(fixed ? QPalette::Button : QPalette::Base);
}

QColor FlexGrid::foreColorAt(int row, int col) const
{
    if (!valid(row, col))
        return {};
    if (cell(row, col).fore.isValid())
        return cell(row, col).fore;
    const bool fixed = row < fixedRows_ || col < fixedCols_;
    return palette().color(fixed ? QPalette::ButtonText : QPalette::Text);
}

int FlexGrid::colWidth(int col) const
{
    return col >= 0 && col < cols_ ? colWidths_.at(col) : 0;
}

void FlexGrid::setColWidth(int col, int pixels)
{
    if (col < 0 || col >= cols_)
        return;
    // Width 0 hides the column: drawCell() skips its empty rectangle and cellAt() can never stop
    // on it.
    colWidths_[col] = qMax(0, pixels);
    updateScrollBars();
    viewport()->update();
    // sizeHint() adds up the widths, so a layout has to ask for it again.
    updateGeometry();
}

int FlexGrid::rowHeight(int row) const
{
    return row >= 0 && row < rows_ ? rowHeights_.at(row) : 0;
}

void FlexGrid::setRowHeight(int row, int pixels)
{
    if (row < 0 || row >= rows_)
        return;
    rowHeights_[row] = qMax(0, pixels);
    updateScrollBars();
    viewport()->update();
    updateGeometry();
}

Qt::Alignment FlexGrid::colAlignment(int col) const
{
    return col >= 0 && col < cols_ ? colAlign_.at(col) : Qt::Alignment();
}

void FlexGrid::setColAlignment(int col, Qt::Alignment alignment)
{
    if (col < 0 || col >= cols_)
        return;
    // Without a vertical flag the text would be drawn at the top of the cell; plain AlignRight
    // becomes right and vertically centred.
    if (!(alignment & Qt::AlignVertical_Mask))
        alignment |= Qt::AlignVCenter;
    colAlign_[col] = alignment;
    viewport()->update();
}

int FlexGrid::fixedWidth() const
{
    int w = 0;
    for (int c = 0; c < fixedCols_; ++c)
        w += colWidths_.at(c);
    return w;
}

int FlexGrid::fixedHeight() const
{
    int h = 0;
    for (int r = 0; r < fixedRows_; ++r)
        h += rowHeights_.at(r);
    return h;
}

// Left edge of a column before scrolling. col may be cols_, which gives the total width;
// updateScrollBars() and sizeHint() use it so.
int FlexGrid::colX(int col) const
{
    int x = 0;
    for (int c = 0; c < col; ++c)
        x += colWidths_.at(c);
    return x;
}

int FlexGrid::rowY(int row) const
{
    int y = 0;
    for (int r = 0; r < row; ++r)
        y += rowHeights_.at(r);
    return y;
}

QRect FlexGrid::cellRect(int row, int col) const
{
    if (!valid(row, col))
        return {};
    int x = colX(col);
    int y = rowY(row);
    // Fixed columns ignore scrolling. With columns 60 wide, one of them fixed, and a scroll of 30,
    // column 2 starts at 120 - 30 = 90, while column 1 starts at 30, partly under the fixed
    // column.
    if (col >= fixedCols_)
        x -= horizontalScrollBar()->value();
    if (row >= fixedRows_)
        y -= verticalScrollBar()->value();
    return QRect(x, y, colWidths_.at(col), rowHeights_.at(row));
}

// Reverse of cellRect(): points over the fixed part are taken as they are, others get the scroll
// added. With 60 wide columns, one fixed, scrolled by 30, x = 90 becomes 120 and finds column 2,
// while x = 50 finds column 0. row and col are written only when true is returned.
bool FlexGrid::cellAt(const QPoint &pos, int *row, int *col) const
{
    const int fw = fixedWidth();
    const int fh = fixedHeight();
    const int x = pos.x() < fw ? pos.x() : pos.x() + horizontalScrollBar()->value();
    const int y = pos.y() < fh ? pos.y() : pos.y() + verticalScrollBar()->value();
    int c = 0, cx = 0;
    for (; c < cols_; ++c) {
        if (x < cx + colWidths_.at(c))
            break;
        cx += colWidths_.at(c);
    }
    int r = 0, ry = 0;
    for (; r < rows_; ++r) {
        if (y < ry + rowHeights_.at(r))
            break;
        ry += rowHeights_.at(r);
    }
    if (c >= cols_ || r >= rows_ || pos.x() < 0 || pos.y() < 0)
        return false;
    *row = r;
    *col = c;
    return true;
}

void FlexGrid::ensureVisible(int row, int col)
{
    if (!valid(row, col))
        return;
    // The part of the viewport not covered by fixed cells.
    const QRect area(fixedWidth(), fixedHeight(), viewport()->width() - fixedWidth(),
                     viewport()->height() - fixedHeight());
    const QRect r = cellRect(row, col);
    if (col >= fixedCols_) {
        // Scrolls by the smallest amount that shows the cell. If the cell is wider than the area,
        // qMin stops at its left edge: with an area from 60 to 159 and a cell from 80 to 279, the
        // scroll is min(120, 20) = 20, not 120.
        if (r.left() < area.left())
            horizontalScrollBar()->setValue(horizontalScrollBar()->value() - (area.left() - r.left()));
        else if (r.right() > area.right())
            horizontalScrollBar()->setValue(horizontalScrollBar()->value()
                                            + qMin(r.right() - area.right(), r.left() - area.left()));
    }
    if (row >= fixedRows_) {
        if (r.top() < area.top())
            verticalScrollBar()->setValue(verticalScrollBar()->value() - (area.top() - r.top()));
        else if (r.bottom() > area.bottom())
            verticalScrollBar()->setValue(verticalScrollBar()->value()
                                          + qMin(r.bottom() - area.bottom(), r.top() - area.top()));
    }
}

void FlexGrid::updateScrollBars()
{
    const int totalW = colX(cols_);
    const int totalH = rowY(rows_);
    // Without scroll bars when everything fits in the room the bars would leave.
    const QSize room = maximumViewportSize();
    int vw = viewport()->width();
    int vh = viewport()->height();
    // Visible bars shrink the viewport, and measuring against that could keep them up for no
    // reason: with room for 200 by 200, cells of 195 by 195 and bars 15 thick, the viewport is 185
    // and the range would stay 10.
    if (totalW <= room.width() && totalH <= room.height()) {
        vw = room.width();
        vh = room.height();
    }
    horizontalScrollBar()->setRange(0, qMax(0, totalW - vw));
    horizontalScrollBar()->setPageStep(qMax(1, vw - fixedWidth()));
    horizontalScrollBar()->setSingleStep(twips(240));
    verticalScrollBar()->setRange(0, qMax(0, totalH - vh));
    verticalScrollBar()->setPageStep(qMax(1, vh - fixedHeight()));
    verticalScrollBar()->setSingleStep(rows_ > 0 ? rowHeights_.constLast() : 1);
}

QSize FlexGrid::sizeHint() const
{
    const int f = 2 * frameWidth();
    return QSize(colX(cols_) + f, rowY(rows_) + f);
}

void FlexGrid::drawCell(QPainter &p, int row, int col) const
{
    const QRect r = cellRect(row, col);
    if (r.isEmpty())
        return;
    p.fillRect(r, backColorAt(row, col));
    p.setPen(gridLineColor);
    // Only the right and bottom edges are drawn, so neighbouring cells share one line.
    p.drawLine(r.topRight(), r.bottomRight());
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.setPen(foreColorAt(row, col));
    const QString &t = cell(row, col).text;
    if (!t.isEmpty())
        p.drawText(r.adjusted(3, 1, -3, -1), int(colAlign_.at(col)) | Qt::TextSingleLine, t);
}

void FlexGrid::paintEvent(QPaintEvent *)
{
    QPainter p(viewport());
    p.fillRect(viewport()->rect(), palette().color(QPalette::Window));
    const int fw = fixedWidth();
    const int fh = fixedHeight();
    const int vw = viewport()->width();
    const int vh = viewport()->height();

    // Scrolling cells first, then the fixed row and column over them, then the corner.
    p.setClipRect(QRect(fw, fh, vw - fw, vh - fh));
    for (int r = fixedRows_; r < rows_; ++r)
        for (int c = fixedCols_; c < cols_; ++c)
            drawCell(p, r, c);
    p.setClipRect(QRect(fw, 0, vw - fw, fh));
    for (int r = 0; r < fixedRows_; ++r)
        for (int c = fixedCols_; c < cols_; ++c)
            drawCell(p, r, c);
    p.setClipRect(QRect(0, fh, fw, vh - fh));
    for (int r = fixedRows_; r < rows_; ++r)
        for (int c = 0; c < fixedCols_; ++c)
            drawCell(p, r, c);
    p.setClipRect(QRect(0, 0, fw, fh));
    for (int r = 0; r < fixedRows_; ++r)
        for (int c = 0; c < fixedCols_; ++c)
            drawCell(p, r, c);
    p.setClipping(false);

    if (hasFocus() && valid(row_, col_)) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.rect = cellRect(row_, col_).adjusted(1, 1, -2, -2);
        option.backgroundColor = backColorAt(row_, col_);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &p, this);
    }
}

void FlexGrid::onMousePressEvent(QMouseEvent *event)
{
    pressed_ = false;
    int r, c;
    // The order of the tests matters: r and c have values only once cellAt() has returned true.
    if (event->button() != Qt::LeftButton || !cellAt(event->position().toPoint(), &r, &c)
        || r < fixedRows_ || c < fixedCols_) {
        event->ignore();
        return;
    }
    pressed_ = true;
    if (r != row_ || c != col_) {
        row_ = r;
        col_ = c;
        viewport()->update();
        emit currentCellChanged(row_, col_);
    }
    // Reads row_ and col_ again, since a currentCellChanged handler may have moved the current
    // cell.
    ensureVisible(row_, col_);
}

void FlexGrid::onMouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !pressed_) {
        event->ignore();
        return;
    }
    // Cleared before the signal, so a handler that runs its own event loop finds the press
    // finished. The release position is not checked.
    pressed_ = false;
    emit clicked();
}

void FlexGrid::onMouseDoubleClickEvent(QMouseEvent *event)
{
    int r, c;
    // The cell must still be the current one, as a handler of the first click may have moved it.
    if (event->button() != Qt::LeftButton || !cellAt(event->position().toPoint(), &r, &c)
        || r < fixedRows_ || c < fixedCols_ || r != row_ || c != col_) {
        event->ignore();
        return;
    }
    emit doubleClicked();
}

void FlexGrid::moveTo(int row, int col)
{
    // qBound needs a lower limit no greater than the upper one, which this ensures.
    if (rows_ <= fixedRows_ || cols_ <= fixedCols_)
        return;
    row = qBound(fixedRows_, row, rows_ - 1);
    col = qBound(fixedCols_, col, cols_ - 1);
    if (row != row_ || col != col_) {
        row_ = row;
        col_ = col;
        viewport()->update();
        emit currentCellChanged(row_, col_);
    }
    // Runs even if the cell did not change, so pressing Up in the first scrolling row brings it
    // back into view.
    ensureVisible(row_, col_);
}

void FlexGrid::onKeyPressEvent(QKeyEvent *event)
{
    // Rows per page, judged by the first scrolling row: 200 pixels of room and 20 pixel rows give
    // 10. The inner qMax avoids dividing by a hidden row's height of 0, the outer one makes a page
    // at least one row.
    const int visibleRows = qMax(1, (viewport()->height() - fixedHeight())
                                         / qMax(1, rows_ > fixedRows_ ? rowHeights_.at(fixedRows_) : 1));
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    switch (event->key()) {
    case Qt::Key_Up: moveTo(row_ - 1, col_); return;
    case Qt::Key_Down: moveTo(row_ + 1, col_); return;
    case Qt::Key_Left: moveTo(row_, col_ - 1); return;
    case Qt::Key_Right: moveTo(row_, col_ + 1); return;
    case Qt::Key_Home: moveTo(ctrl ? fixedRows_ : row_, fixedCols_); return;
    case Qt::Key_End: moveTo(ctrl ? rows_ - 1 : row_, cols_ - 1); return;
    case Qt::Key_PageUp: moveTo(row_ - visibleRows, col_); return;
    case Qt::Key_PageDown: moveTo(row_ + visibleRows, col_); return;
    default: break;
    }
    // Enter, Escape and Backspace carry a control character as text, so they are emitted through
    // keyTyped as well.
    if (!event->text().isEmpty() && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        && event->key() != Qt::Key_Tab && event->key() != Qt::Key_Backtab
        && event->key() != Qt::Key_Delete) {
        emit keyTyped(event->text().at(0));
        return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

void FlexGrid::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    // The scroll ranges depend on the viewport size, which also changes when a bar appears or
    // goes.
    updateScrollBars();
}

void FlexGrid::scrollContentsBy(int, int)
{
    // Repaints everything rather than shifting pixels, which would drag the fixed cells along.
    viewport()->update();
}

void FlexGrid::focusInEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusInEvent(event);
    // The focus frame is painted only while the grid has focus, so gaining or losing it needs a
    // repaint.
    viewport()->update();
}

void FlexGrid::focusOutEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

// Qt calls these for the grid's events; what a window's handler or hook
// lets out stops here instead of unwinding into Qt's event dispatch.

void FlexGrid::mousePressEvent(QMouseEvent *event)
{
    // guarded() returns a callable that the final () runs at once, so capturing event by reference
    // is enough.
    guarded([&] { onMousePressEvent(event); })();
}

void FlexGrid::mouseReleaseEvent(QMouseEvent *event)
{
    guarded([&] { onMouseReleaseEvent(event); })();
}

void FlexGrid::mouseDoubleClickEvent(QMouseEvent *event)
{
    guarded([&] { onMouseDoubleClickEvent(event); })();
}

void FlexGrid::keyPressEvent(QKeyEvent *event)
{
    guarded([&] { onKeyPressEvent(event); })();
}

} // namespace ui
