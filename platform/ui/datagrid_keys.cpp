// The data-bound grid's keys: which keys it takes from its window, the
// cursor's one route through the cells (Tab, Shift+Tab and, where the grid
// is told so, Enter), and what each key does.
#include "platform/ui/datagrid.h"

#include "platform/ui/application.h"
#include "platform/ui/datagrid_model.h"

#include <QKeyEvent>

namespace ui {

bool DataGrid::claimsKey(const QKeyEvent &event) const
{
    switch (event.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        int r = -1, c = -1;
        return keepsEnter_ || (enterMovesLikeTab_ && nextCell(true, &r, &c));
    }
    case Qt::Key_Escape:
        return editing_ || isLineDirty();
    case Qt::Key_Tab:
    case Qt::Key_Backtab: {
        int r = -1, c = -1;
        return isTab(event) && takesTyping() && nextCell(tabForward(event), &r, &c);
    }
    default:
        return false;
    }
}

bool DataGrid::isTab(const QKeyEvent &event)
{
    return (event.key() == Qt::Key_Tab || event.key() == Qt::Key_Backtab)
           && !(event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

bool DataGrid::tabForward(const QKeyEvent &event)
{
    return event.key() == Qt::Key_Tab && !(event.modifiers() & Qt::ShiftModifier);
}

bool DataGrid::typable(int col) const
{
    return shown(col) && !isColumnLocked(col) && model_->writable(database(), col);
}

bool DataGrid::takesTyping() const
{
    if (!isEnabled() || !hasQuery_ || !(allowUpdate_ || showsNewRow()))
        return false;
    for (int c = 0; c < fieldCount(); ++c)
        if (typable(c))
            return true;
    return false;
}

// The cursor's one route: the next shown cell of the line, from its last cell
// the first cell of the next line (the other way back); none past the grid's
// last cell (before its first), where the key is the window's again.
bool DataGrid::nextCell(bool forward, int *row, int *col) const
{
    if (row_ < 0)
        return false;
    const int step = forward ? 1 : -1;
    int c = shown(col_) ? nextShownColumn(col_, step) : col_;
    int r = row_;
    if (c == col_) {
        r += step;
        if (r < 0 || r >= displayRows())
            return false;
        c = forward ? nextShownColumn(-1, 1) : nextShownColumn(fieldCount(), -1);
    }
    if (!shown(c))
        return false;
    *row = r;
    *col = c;
    return true;
}

// Tab, Shift+Tab and Enter where it moves like Tab: the cell being edited
// ends first (a typed text that is refused keeps the cursor in its cell),
// then the cursor goes on, saving the line it leaves. False, with nothing
// done, where the route ends.
bool DataGrid::stepCursor(bool forward)
{
    int r = -1, c = -1;
    if (!nextCell(forward, &r, &c))
        return false;
    if (editing_ && !commitCell())
        return true;
    // What the cell's handlers did may have changed the rows.
    if (nextCell(forward, &r, &c))
        moveTo(r, c);
    return true;
}

bool DataGrid::handleKey(QKeyEvent *event, bool inEditor)
{
    if (keyHook_ && keyHook_(event))
        return true;
    const Qt::KeyboardModifiers mods = event->modifiers();
    const bool ctrl = mods & Qt::ControlModifier;
    const bool alt = mods & (Qt::AltModifier | Qt::MetaModifier);
    switch (event->key()) {
    case Qt::Key_Escape:
        if (isAddingNew()) {
            cancelLine();
            return true;
        }
        if (editing_) {
            closeEditor();
            return true;
        }
        if (isLineDirty()) {
            cancelLine();
            return true;
        }
        return false;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (enterMovesLikeTab_ && stepCursor(true))
            return true;
        if (editing_) {
            commitCell();
            return true;
        }
        return keepsEnter_;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return isTab(*event) && takesTyping() && stepCursor(tabForward(*event));
    case Qt::Key_Up:
        moveBy(-1, 0);
        return true;
    case Qt::Key_Down:
        moveBy(1, 0);
        return true;
    case Qt::Key_PageUp:
        moveBy(-visibleRowCount(), 0);
        return true;
    case Qt::Key_PageDown:
        moveBy(visibleRowCount(), 0);
        return true;
    default:
        break;
    }
    if (inEditor)
        return false;   // the editor's own keys: caret, text
    switch (event->key()) {
    case Qt::Key_Left:
        moveBy(0, -1);
        return true;
    case Qt::Key_Right:
        moveBy(0, 1);
        return true;
    case Qt::Key_Home:
        if (ctrl)
            moveTo(0, col_);
        else
            moveTo(row_, nextShownColumn(-1, 1));
        return true;
    case Qt::Key_End:
        if (ctrl) {
            // The last row of the whole list, where it is read as shown.
            if (readKeysUpTo(-1))
                moveTo(displayRows() - 1, col_);
        }
        else
            moveTo(row_, nextShownColumn(fieldCount(), -1));
        return true;
    case Qt::Key_F2:
        return openEditor(text(row_, col_), false);
    case Qt::Key_Delete:
        if (lineSelected_ && allowDelete_ && isEnabled()) {
            deleteLine();
            return true;
        }
        return false;
    case Qt::Key_Space:
        // The button of the current cell is pressed by the space bar, as a
        // check box is.
        if (!ctrl && !alt && row_ >= 0) {
            if (const Column *c = columnAt(col_); c && c->button && shown(col_)) {
                emit buttonClicked(col_);
                return true;
            }
        }
        break;
    default:
        break;
    }
    const QString typed = event->text();
    if (!typed.isEmpty() && !ctrl && !alt && typed.at(0).isPrint())
        return openEditor(typed, true);
    return false;
}

// Qt moves the focus on Tab before a key press reaches keyPressEvent(): the
// grid looks at Tab first, and lets it go on only where it does not take it.
bool DataGrid::event(QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (isTab(*key)) {
            bool taken = false;
            guarded([&] { taken = handleKey(key, false); })();
            if (taken) {
                key->accept();
                return true;
            }
        }
    }
    return QAbstractScrollArea::event(event);
}

void DataGrid::onKeyPressEvent(QKeyEvent *event)
{
    if (handleKey(event, false)) {
        event->accept();
        return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

} // namespace ui
