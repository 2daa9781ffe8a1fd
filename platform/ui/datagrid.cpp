/*
 * Shows a query's rows in a scrolling grid and lets the user edit, add and delete lines. The model
 * holds the rows and the one line being changed, while row_ and col_ mark the current cell. A
 * query is loaded into the model first, and queried() then resets the view. Typed text goes from
 * the editor to the model's line in commitCell(), and saveLine() writes that line; moveTo() runs
 * both steps before it leaves a row, and a failure keeps the current cell. Lists read by key fetch
 * their rows as they come on screen, after the paint that found them missing.
 */
#include "platform/ui/datagrid.h"

#include "platform/dates.h"
#include "platform/ui/application.h"
#include "platform/db/database.h"
#include "platform/ui/controls.h"
#include "platform/ui/datagrid_format.h"
#include "platform/ui/datagrid_model.h"
#include "platform/ui/dbwait.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/program_context.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionFocusRect>
#include <QTimer>
#include <sqlite3.h>

namespace ui {

namespace {

// Takes numbers and texts that read as numbers: " 12 " gives 12, while "1,5" fails because the
// conversion uses the C locale's point. `out` is written only on success.
bool numberOf(const QVariant &v, double *out)
{
    if (isNumeric(v)) {
        *out = v.toDouble();
        return true;
    }
    if (v.typeId() != QMetaType::QString)
        return false;
    bool ok = false;
    const double d = v.toString().trimmed().toDouble(&ok);
    if (ok)
        *out = d;
    return ok;
}

// Whether a cell value equals a key a caller looks for.
bool sameValue(const QVariant &cell, const QVariant &key)
{
    const bool cellNull = !cell.isValid() || cell.isNull();
    const bool keyNull = !key.isValid() || key.isNull();
    // An empty cell matches an empty key and nothing else, so a search for 0 does not stop on a
    // null cell.
    if (cellNull || keyNull)
        return cellNull && keyNull;
    // A key that is a bare date matches any time of that day; a date-time or a text must agree in
    // the time too. A text that gives no valid date matches nothing.
    if (cell.typeId() == QMetaType::QDateTime) {
        QDateTime k;
        if (key.typeId() == QMetaType::QDateTime)
            k = key.toDateTime();
        else if (key.typeId() == QMetaType::QDate)
            return cell.toDateTime().date() == key.toDate();
        else
            k = dates::parseDayFirst(key.toString());
        return k.isValid() && k.date() == cell.toDateTime().date()
               && k.time() == cell.toDateTime().time();
    }
    // Numbers are compared before texts, so the cell "007" matches the key 7. Where either side is
    // not a number, the texts are compared ignoring case.
    double a = 0, b = 0;
    if (numberOf(cell, &a) && numberOf(key, &b))
        return a == b;
    return cell.toString().compare(key.toString(), Qt::CaseInsensitive) == 0;
}

// Raised while it lives, lowered also when a handler it guards fails, so a
// failed change handler does not leave the grid thinking it is inside one.
struct RaisedFlag
{
    // The end sets the flag to false instead of its earlier value, so an inner guard on the same
    // flag would lower it for the outer one. The flag is held by reference and must outlive the
    // guard.
    explicit RaisedFlag(bool &flag) : flag_(flag) { flag_ = true; }
    ~RaisedFlag() { flag_ = false; }
    RaisedFlag(const RaisedFlag &) = delete;
    RaisedFlag &operator=(const RaisedFlag &) = delete;
    bool &flag_;
};

// What a row of a long list read by key shows where another workstation
// deleted it after its key was read.
const char kGoneRow[] = "(eliminado)";

} // namespace

// ---------------------------------------------------------------- set-up

DataGrid::DataGrid(QWidget *parent)
    : QAbstractScrollArea(parent), model_(std::make_unique<detail::GridModel>())
{
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // 240 twips are 16 pixels; a font 14 pixels high needs 18 with its margin, and the larger
    // number wins.
    rowHeight_ = qMax(twips(240), fontMetrics().height() + 4);
    fore_ = palette().color(QPalette::Active, QPalette::Text);
    back_ = palette().color(QPalette::Active, QPalette::Base);

    editor_ = new QLineEdit(viewport());
    editor_->setObjectName(QStringLiteral("DataGridEditor"));
    editor_->setFrame(false);
    editor_->hide();
    editor_->installEventFilter(this);
    // QLineEdit sends textEdited for the user's typing and not for setText(), so a text set by the
    // program does not come through here. While a change handler runs, a further edit is noted but
    // does not call the handler again.
    connect(editor_, &QLineEdit::textEdited, this, guarded([this] {
        editChanged_ = true;
        if (inChange_)
            return;
        const RaisedFlag inChange(inChange_);
        emit change(editCol_);
    }));
    updateScrollBars();
}

DataGrid::~DataGrid() = default;

// The grid's own database comes first, then the program's default; null when there is neither. The
// keyed loads hand the model a function that asks here again, so a later change of database is
// followed.
db::Database *DataGrid::database() const
{
    if (database_)
        return database_;
    const auto &byDefault = programContext().defaultDatabase;
    return byDefault ? byDefault() : nullptr;
}

// ---------------------------------------------------------------- source

void DataGrid::setSql(const QString &sql, const QVariantList &params)
{
    model_->load(requireDatabase(), sql, params);   // throws and keeps the rows shown so far
    // These fields change only once the load has succeeded. After a load that throws, they still
    // describe the rows on screen, and refresh() repeats the right query.
    keyField_.clear();
    hiddenKey_ = false;
    asShown_ = false;
    rowsSql_.clear();
    rowsParams_.clear();
    queried(sql, params);
}

void DataGrid::setKeyedSql(const QString &sql, const QString &keyField, const QVariantList &params,
                           const std::vector<QVariant> *keys, const QString &rowsSql,
                           const QVariantList &rowsParams)
{
    // throws and keeps the rows shown so far
    model_->loadKeyed(requireDatabase(), sql, params, keyField, [this] { return database(); }, false, keys,
                      rowsSql, rowsParams);
    keyField_ = keyField;
    hiddenKey_ = false;
    asShown_ = false;
    rowsSql_ = rowsSql;
    rowsParams_ = rowsParams;
    queried(sql, params);
}

// Loads a long list a piece at a time. With 20 lines on screen the model is asked for 21 rows, and
// readShownRows() reads further keys as the user scrolls on.
void DataGrid::setKeyedSqlAsShown(const QString &sql, const QString &keyField, const QVariantList &params,
                                  const QString &rowsSql, const QVariantList &rowsParams, const QString &countSql)
{
    // The rows that fill the grid, and one more: whether others follow, and
    // then how many.
    // throws and keeps the rows shown so far
    model_->loadShown(requireDatabase(), sql, params, keyField, [this] { return database(); },
                      visibleRowCount() + 1, rowsSql, rowsParams, countSql);
    keyField_ = keyField;
    hiddenKey_ = false;
    asShown_ = true;
    rowsSql_ = rowsSql;
    rowsParams_ = rowsParams;
    countSql_ = countSql;
    queried(sql, params);
}

void DataGrid::setHiddenKeyedSql(const QString &sql, const QString &keyField, const QVariantList &params,
                                 const std::vector<QVariant> *keys)
{
    // throws and keeps the rows shown so far
    model_->loadKeyed(requireDatabase(), sql, params, keyField, [this] { return database(); }, true, keys);
    keyField_ = keyField;
    hiddenKey_ = true;
    asShown_ = false;
    rowsSql_.clear();
    rowsParams_.clear();
    queried(sql, params);
}

// The common end of every query setter, run once the model holds the new rows. It goes to the
// first line (the empty new line where there are no records, -1 where there is no line at all) and
// keeps the column if the new query has it.
void DataGrid::queried(const QString &sql, const QVariantList &params)
{
    // An open editor belongs to the rows just replaced: it closes and its text is not committed.
    closeEditor();
    sql_ = sql;
    params_ = params;
    hasQuery_ = true;
    shownRefused_ = false;
    const int previousRow = row_;
    const int previousCol = col_;
    lineSelected_ = false;
    forgetShownValues();
    row_ = displayRows() > 0 ? 0 : -1;
    if (col_ >= fieldCount())
        col_ = 0;
    verticalScrollBar()->setValue(0);
    fitColumns();
    viewport()->update();
    // Sent after the grid's state is settled, since handlers may ask for the current row. They go
    // out even when the numbers are the same as before, because the row behind them is another.
    emit rowColChanged(previousRow, previousCol);
    emit currentRowChanged(row_);
    emit rowsRead();
}

// Repeats the last query through the setter that made it: keyField_ empty means a plain query, and
// the two flags tell the keyed kinds apart. The arguments are references to the grid's own fields,
// so a setter must not clear one that refresh() passes to it. A key list the caller once supplied
// is not kept, so none is passed.
void DataGrid::refresh()
{
    if (!hasQuery_)
        return;
    if (keyField_.isEmpty())
        setSql(sql_, params_);
    else if (asShown_)
        setKeyedSqlAsShown(sql_, keyField_, params_, rowsSql_, rowsParams_, countSql_);
    else if (hiddenKey_)
        setHiddenKeyedSql(sql_, keyField_, params_);
    else
        setKeyedSql(sql_, keyField_, params_, nullptr, rowsSql_, rowsParams_);
}

void DataGrid::clear()
{
    closeEditor();
    model_->clear();
    sql_.clear();
    params_.clear();
    keyField_.clear();
    hiddenKey_ = false;
    asShown_ = false;
    rowsSql_.clear();
    rowsParams_.clear();
    countSql_.clear();
    // Lowered before displayRows() is asked below, so that the empty new line no longer counts as
    // a row.
    hasQuery_ = false;
    forgetShownValues();
    const int previousRow = row_;
    const int previousCol = col_;
    row_ = displayRows() > 0 ? 0 : -1;
    col_ = 0;
    lineSelected_ = false;
    fitColumns();
    viewport()->update();
    // Unlike a new query, clearing signals only a real change of the current cell, and it does not
    // send rowsRead.
    if (previousRow != row_ || previousCol != col_) {
        emit rowColChanged(previousRow, previousCol);
        emit currentRowChanged(row_);
    }
}

// ---------------------------------------------------------------- rows

int DataGrid::recordCount() const
{
    // The exact count needs every key, so on a list read as shown this call may be slow and may
    // throw. rowsKnown() and rowsListed() give what is at hand without reading.
    if (!model_->allKeysRead()) {
        model_->readKeys(-1);   // throws, and the rows read so far stay
        // The scroll bar spans the rows as read now.
        const_cast<DataGrid *>(this)->updateScrollBars();
    }
    return model_->recordCount();
}

bool DataGrid::hasRows() const { return model_->recordCount() > 0; }
// The keys read so far. rowsListed() may be higher, since a list read as shown counts its rows
// before it has their keys.
int DataGrid::rowsKnown() const { return model_->recordCount(); }
int DataGrid::rowsListed() const { return model_->listedCount(); }

// Reads one record afresh and tells how it went: Read, Gone when its record was deleted, NotListed
// when the list ends before it, NotRead for a negative row or a read that was refused and
// reported. Being past the end is told as NotRead in a grid without a key field.
DataGrid::RowRead DataGrid::readRow(int row)
{
    if (row < 0)
        return RowRead::NotRead;
    // The list ends before the row: it turned out shorter than it was
    // counted, here or where its keys were read again meanwhile.
    const auto pastTheEnd = [this] {
        // A current row left beyond the end moves to the last line, or to -1 when none is left,
        // and the move is signalled.
        if (row_ >= displayRows()) {
            const int previousRow = row_;
            row_ = displayRows() - 1;
            viewport()->update();
            emitMoved(previousRow, col_);
        }
        return RowRead::NotListed;
    };
    if (row >= displayRows())
        return keyField_.isEmpty() ? RowRead::NotRead : pastTheEnd();
    // A plain query's row, a new line and the line under edit answer Read without touching the
    // database; reading the edited line again would work against what the user has typed into it.
    if (keyField_.isEmpty() || !isRecordRow(row)
        || (model_->line() == detail::GridModel::Line::Edited && model_->lineRecord() == row))
        return RowRead::Read;
    if (row >= rowsKnown()) {
        // The argument is a count, not an index: row 40 needs 41 keys. The test is made again
        // afterwards because the list may end sooner than it was counted.
        if (!readKeysUpTo(row + 1))
            return RowRead::NotRead;   // refused and told
        if (row >= rowsKnown())
            return pastTheEnd();
    }
    detail::GridModel::RowState state = detail::GridModel::RowState::NotRead;
    try {
        state = model_->readAgain(row);
    } catch (const db::Error &ex) {
        reportRead(ex);
        return RowRead::NotRead;
    }
    // The file is free again: the rows on screen are read at the next paint.
    shownRefused_ = false;
    fitShownValues(row);
    viewport()->update();
    switch (state) {
    case detail::GridModel::RowState::Read:
        return RowRead::Read;
    case detail::GridModel::RowState::Gone:
        return RowRead::Gone;
    case detail::GridModel::RowState::NotRead:
        break;
    }
    return RowRead::NotRead;
}

// Makes sure that `count` keys are known, or all of them when it is negative. False means that the
// read failed and has been reported, so callers just stop; true does not promise that the list is
// that long.
bool DataGrid::readKeysUpTo(int count)
{
    if (model_->allKeysRead() || (count >= 0 && rowsKnown() >= count))
        return true;
    try {
        model_->readKeys(count);
    } catch (const db::Error &ex) {
        reportRead(ex);
        return false;
    }
    // Another workstation's change may have moved the rows read before.
    if (row_ >= displayRows()) {
        const int previousRow = row_;
        row_ = displayRows() - 1;
        emitMoved(previousRow, col_);
    }
    updateScrollBars();
    viewport()->update();
    return true;
}

// Reads what the lines on screen need, first keys and then rows. Nothing is read for a plain
// query, for a hidden grid or while another call is at it. A failure is reported once for each
// scroll position.
void DataGrid::readShownRows(bool fromPaint)
{
    if (keyField_.isEmpty() || readingShown_ || !isVisible())
        return;
    const int first = firstVisibleRow();
    // The failure below asks for a repaint, and a paint that finds unread rows queues this read
    // again. Without this test the same message would come back without end.
    if (shownRefused_ && first == refusedFirst_)
        return;   // told already; read again once other rows are shown
    if (databaseWaitUnderWay() || insidePaint()) {
        // A read begun inside another wait would be refused at once, and one
        // inside a paint could show nothing while it waits: after them.
        if (!shownReadQueued_) {
            shownReadQueued_ = true;
            QTimer::singleShot(50, this, [this] {
                shownReadQueued_ = false;
                readShownRows(true);
            });
        }
        return;
    }
    shownRefused_ = false;
    const RaisedFlag reading(readingShown_);
    const int lines = visibleRowCount();
    try {
        // With row 100 on top and 20 lines on screen, 121 keys are needed; when fewer are known,
        // the read goes on to 141.
        if (asShown_ && !model_->allKeysRead() && first + lines + 1 > rowsKnown()) {
            // The keys of the rows on screen and of a screen further, so
            // that scrolling on reads seldom. Where the list turns out
            // shorter than it was counted (another workstation deleted rows
            // meanwhile), the scroll bar ends at its last row.
            model_->readKeys(first + 2 * lines + 1);
            if (row_ >= displayRows()) {
                const int previousRow = row_;
                row_ = displayRows() - 1;
                emitMoved(previousRow, col_);
            }
            updateScrollBars();
        }
        // One row more than fits whole, for the line cut off at the bottom edge.
        model_->readRows(first, first + lines + 1);
    } catch (const db::Error &ex) {
        shownRefused_ = true;
        refusedFirst_ = first;
        viewport()->update();
        reportRead(ex);
        return;
    }
    // A read started by a timer has no caller to repaint after it, so it asks for the paint
    // itself.
    if (fromPaint)
        viewport()->update();
}
int DataGrid::fieldCount() const { return model_->fieldCount(); }
QString DataGrid::fieldName(int col) const { return model_->fieldName(col); }
int DataGrid::fieldIndex(const QString &name) const { return model_->fieldIndex(name); }

// The empty line at the bottom needs all three: permission to add, a table to write to and a query
// on show. It stays while a line is being added.
bool DataGrid::showsNewRow() const
{
    return allowAddNew_ && model_->hasTarget() && hasQuery_;
}

// The order of lines is records, then the line being added, then the empty new line. With 10
// records and a line under way that makes 12: records at 0 to 9, the added line at 10, the empty
// one at 11.
int DataGrid::displayRows() const
{
    return rowsListed() + (isAddingNew() ? 1 : 0) + (showsNewRow() ? 1 : 0);
}

bool DataGrid::isRecordRow(int row) const
{
    return row >= 0 && row < rowsListed();
}

bool DataGrid::isPendingRow(int row) const
{
    return isAddingNew() && row == rowsListed();
}

bool DataGrid::isEmptyNewRow(int row) const
{
    return showsNewRow() && row == displayRows() - 1;
}

// The line under way answers with its unsaved values, whether added or edited. Any other row comes
// from the model, which may first have to read keys, so this const call can reach the database; a
// column that does not exist gives an empty value.
QVariant DataGrid::value(int row, int col) const
{
    if (col < 0 || col >= fieldCount())
        return QVariant();
    if (isPendingRow(row))
        return model_->lineValue(col);
    if (model_->line() == detail::GridModel::Line::Edited && model_->lineRecord() == row)
        return model_->lineValue(col);
    // A failed read gives an empty value here without a message; the caller cannot tell it from a
    // null cell.
    if (row >= rowsKnown() && !model_->allKeysRead()) {
        try {
            model_->readKeys(row + 1);
        } catch (const db::Error &) {
            return QVariant();   // read again at the next call
        }
        const_cast<DataGrid *>(this)->updateScrollBars();
    }
    return model_->value(row, col);
}

// What the paint shows. Where displayValue() may go to the database, this leaves a keyed row that
// has not been read empty, and a later paint shows it once readShownRows() has fetched it.
QVariant DataGrid::shownValue(int row, int col) const
{
    if (keyField_.isEmpty() || !isRecordRow(row)
        || (model_->line() == detail::GridModel::Line::Edited && model_->lineRecord() == row))
        return displayValue(row, col);
    if (row >= rowsKnown())
        return QVariant();   // a row counted whose key has not been read yet
    QVariant v;
    if (!model_->readValue(row, col, &v))
        return QVariant();
    return model_->rowState(row) == detail::GridModel::RowState::Gone && col == goneColumn()
               ? QVariant(QString::fromUtf8(kGoneRow))
               : v;
}

// The column that carries the mark of a deleted row: the first one shown that is not the key, so
// the key stays readable beside it. If the key is column 0, the mark goes to column 1; -1 when no
// such column is shown.
int DataGrid::goneColumn() const
{
    const int key = hiddenKey_ ? -1 : fieldIndex(keyField_);
    for (int c = 0; c < fieldCount(); ++c)
        if (c != key && shown(c))
            return c;
    return -1;
}

QVariant DataGrid::value(int row, const QString &field) const
{
    return value(row, fieldIndex(field));
}

// The mark of a deleted row is put in here and not in value(), so searches and handlers that read
// values do not meet the words. A line under edit shows its own values instead.
QVariant DataGrid::displayValue(int row, int col) const
{
    const QVariant v = value(row, col);
    if (!keyField_.isEmpty() && isRecordRow(row) && col == goneColumn()
        && model_->rowState(row) == detail::GridModel::RowState::Gone
        && !(model_->line() == detail::GridModel::Line::Edited && model_->lineRecord() == row))
        return QString::fromUtf8(kGoneRow);
    return v;
}

QString DataGrid::displayText(int row, int col) const
{
    const Column *c = columnAt(col);
    return formatValue(displayValue(row, col), c ? c->format : QString());
}

QString DataGrid::text(int row, int col) const
{
    return displayText(row, col);
}

int DataGrid::findRow(const QString &field, const QVariant &key, int from) const
{
    return findRow(field, [&key](const QVariant &v) { return sameValue(v, key); }, from);
}

int DataGrid::findRow(const QString &field, const std::function<bool(const QVariant &)> &match, int from) const
{
    const int col = fieldIndex(field);
    if (col < 0)
        return -1;
    // This can throw on a failed read. A plain query or a list whose keys are all known needs no
    // reading here.
    recordCount();   // every key, where the list is read as shown
    std::vector<QVariant> column;
    // One read of the whole column spares a read for each row. Where the model cannot give it, the
    // loop below falls back on value().
    const bool whole = qMax(0, from) < rowsKnown() && model_->readColumn(col, &column);
    const bool editing = model_->line() == detail::GridModel::Line::Edited;
    // The line under edit is compared by what the user typed, not by what is stored. A line being
    // added lies after the records and is not searched.
    for (int r = qMax(0, from); r < rowsKnown(); ++r) {
        const bool stored = whole && !(editing && model_->lineRecord() == r);
        if (match(stored ? column[std::size_t(r)] : value(r, col)))
            return r;
    }
    return -1;
}

// False has two meanings: no row matches, or the current line could not be saved and the grid
// stayed on it.
bool DataGrid::positionOn(const QString &field, const QVariant &key)
{
    const int r = findRow(field, key);
    return r >= 0 && setCurrentRow(r);
}

// ---------------------------------------------------------------- geometry

void DataGrid::setRowHeight(int pixels)
{
    // The lower limit also keeps the height from being zero, by which visibleRowCount() and
    // hitTest() divide.
    rowHeight_ = qMax(4, pixels);
    updateScrollBars();
    placeEditor();
    fitShownValues();
    viewport()->update();
}

void DataGrid::setRecordSelectors(bool shown)
{
    recordSelectors_ = shown;
    updateScrollBars();
    placeEditor();
    viewport()->update();
}

void DataGrid::setRowHighlight(bool on)
{
    rowHighlight_ = on;
    viewport()->update();
}

void DataGrid::setForeColor(const QColor &color)
{
    fore_ = color;
    QPalette p = editor_->palette();
    p.setColor(QPalette::Text, color);
    editor_->setPalette(p);
    viewport()->update();
}

void DataGrid::setBackColor(const QColor &color)
{
    back_ = color;
    QPalette p = editor_->palette();
    p.setColor(QPalette::Base, color);
    editor_->setPalette(p);
    viewport()->update();
}

// Whole lines only: a viewport 340 pixels high with a header of 20 and rows of 16 gives 20, and so
// does one of 350. It is at least 1, so page steps and reads have a size even in a tiny grid.
int DataGrid::visibleRowCount() const
{
    return qMax(1, (viewport()->height() - headerHeight()) / rowHeight_);
}

int DataGrid::firstVisibleRow() const
{
    return verticalScrollBar()->value();
}

void DataGrid::setFirstVisibleRow(int row)
{
    verticalScrollBar()->setValue(qBound(0, row, verticalScrollBar()->maximum()));
}

void DataGrid::scrollRows(int rows)
{
    setFirstVisibleRow(firstVisibleRow() + rows);
}

// The line on screen, from 0, that the current row takes, or -1 when there is none or it has been
// scrolled out of sight.
int DataGrid::visibleRow() const
{
    if (row_ < 0)
        return -1;
    const int line = row_ - firstVisibleRow();
    return line >= 0 && line < visibleRowCount() ? line : -1;
}

bool DataGrid::setVisibleRow(int line)
{
    if (line < 0 || line >= visibleRowCount())
        return false;
    return setCurrentRow(firstVisibleRow() + line);
}

// Viewport coordinates with the scrolling applied: with row 10 on top, a header of 20 and rows of
// 16, row 12 starts at 52. A row scrolled away still gets a rectangle, outside the visible part,
// so painting must clip or test it; a row or column that is not there gives an empty one.
QRect DataGrid::cellRect(int row, int col) const
{
    if (row < 0 || row >= displayRows() || !shown(col))
        return {};
    const int line = row - firstVisibleRow();
    return QRect(selectorWidth() + columnX(col) - horizontalScrollBar()->value(),
                 headerHeight() + line * rowHeight_, columnPixels(col), rowHeight_);
}

QRect DataGrid::headerRect(int col) const
{
    if (!shown(col))
        return {};
    return QRect(selectorWidth() + columnX(col) - horizontalScrollBar()->value(), 0,
                 columnPixels(col), headerHeight());
}

QRect DataGrid::selectorRect(int row) const
{
    if (!recordSelectors_ || row < 0 || row >= displayRows())
        return {};
    return QRect(0, headerHeight() + (row - firstVisibleRow()) * rowHeight_, selectorWidth(),
                 rowHeight_);
}

QRect DataGrid::buttonRect(int row, int col) const
{
    const QRect cell = cellRect(row, col);
    if (cell.isEmpty())
        return {};
    // A square as high as the row, or as wide as the cell where that is narrower. The 1 is added
    // because QRect::right() is the last pixel inside the rectangle.
    const int w = qMin(cell.width(), rowHeight_);
    return QRect(cell.right() - w + 1, cell.top(), w, cell.height() - 1);
}

// Finds what lies under a point. A header hit sets only `col` and a selector hit only `row`, so
// callers start both at -1 and use them by the kind of hit returned.
DataGrid::Hit DataGrid::hitTest(const QPoint &pos, int *row, int *col) const
{
    if (pos.x() < 0 || pos.y() < 0)
        return Hit::None;
    const int selW = selectorWidth();
    int c = -1;
    if (pos.x() >= selW) {
        // Column positions count from the start of the first column, so the horizontal scrolling
        // is added back before the search.
        const int x = pos.x() - selW + horizontalScrollBar()->value();
        int cx = 0;
        for (int i = 0; i < fieldCount(); ++i) {
            if (!shown(i))
                continue;
            if (x < cx + columnPixels(i)) {
                c = i;
                break;
            }
            cx += columnPixels(i);
        }
    }
    if (pos.y() < headerHeight()) {
        *col = c;
        return c >= 0 ? Hit::Header : Hit::None;
    }
    const int r = firstVisibleRow() + (pos.y() - headerHeight()) / rowHeight_;
    if (r >= displayRows())
        return Hit::None;
    *row = r;
    if (pos.x() < selW)
        return Hit::Selector;
    if (c < 0)
        return Hit::None;
    *col = c;
    const Column *cc = columnAt(c);
    // The button is drawn in the current cell alone, so it can be hit only there: a first press on
    // another cell makes it current, and the next one can press the button.
    if (cc && cc->button && r == row_ && c == col_ && buttonRect(r, c).contains(pos))
        return Hit::Button;
    return Hit::Cell;
}

void DataGrid::updateScrollBars()
{
    const int vis = visibleRowCount();
    // The vertical bar counts rows and the horizontal one pixels. With 50 rows and 20 on screen
    // the range is 0 to 30, so the last position still fills the screen.
    verticalScrollBar()->setRange(0, qMax(0, displayRows() - vis));
    verticalScrollBar()->setPageStep(vis);
    verticalScrollBar()->setSingleStep(1);
    const int area = qMax(1, viewport()->width() - selectorWidth());
    horizontalScrollBar()->setRange(0, qMax(0, totalWidth() - area));
    horizontalScrollBar()->setPageStep(area);
    horizontalScrollBar()->setSingleStep(twips(240));
}

void DataGrid::ensureVisible(int row, int col)
{
    if (row >= 0) {
        const int first = firstVisibleRow();
        const int vis = visibleRowCount();
        // Scrolls no further than needed: with rows 10 to 29 on screen, going to row 35 puts row
        // 16 on top and 35 on the last line.
        if (row < first)
            setFirstVisibleRow(row);
        else if (row >= first + vis)
            setFirstVisibleRow(row - vis + 1);
    }
    if (shown(col)) {
        const int x = columnX(col);
        const int w = columnPixels(col);
        const int area = viewport()->width() - selectorWidth();
        const int h = horizontalScrollBar()->value();
        // A column wider than the area is shown from its left edge: at 100 with a width of 300 in
        // an area of 200, the bar goes to 100 and not to 200.
        if (x < h)
            horizontalScrollBar()->setValue(x);
        else if (x + w > h + area)
            horizontalScrollBar()->setValue(qMin(x, x + w - area));
    }
}

QSize DataGrid::sizeHint() const
{
    const int f = 2 * frameWidth();
    return QSize(selectorWidth() + totalWidth() + f + verticalScrollBar()->sizeHint().width(),
                 headerHeight() + 10 * rowHeight_ + f);
}

// ---------------------------------------------------------------- current cell

void DataGrid::emitMoved(int previousRow, int previousCol)
{
    // This signal carries the cell that was left, the next one the row arrived at. Both are sent
    // after row_ and col_ have changed.
    emit rowColChanged(previousRow, previousCol);
    if (previousRow != row_)
        emit currentRowChanged(row_);
}

// The one gate for changing the current cell. It commits the open editor, saves the line if the
// row changes, and only then moves; a failure in either step returns false and leaves the current
// cell where it was.
bool DataGrid::moveTo(int row, int col)
{
    if (asShown_ && row >= rowsKnown() && !readKeysUpTo(row + 1))
        return false;   // told
    if (row < 0 || row >= displayRows() || col < 0 || (fieldCount() > 0 && col >= fieldCount()))
        return false;
    if (row == row_ && col == col_) {
        ensureVisible(row_, col_);
        return true;
    }
    // This comes before the test for unsaved changes, because a line whose first cell is still in
    // the editor becomes dirty only when that cell is committed.
    if (editing_ && !commitCell())
        return false;
    if (row != row_ && isLineDirty()) {
        // An added line with nothing in it is dropped by the save. With 10 records, going from the
        // added line at 10 to the empty line at 11 leaves 11 rows, so the target becomes 10, where
        // the empty line now is.
        if (!saveLine())
            return false;
        // What the save's handlers did may have changed the rows.
        if (row >= displayRows())
            row = displayRows() - 1;
        if (row < 0)
            return false;
    }
    const int previousRow = row_;
    const int previousCol = col_;
    row_ = row;
    col_ = col;
    lineSelected_ = false;
    ensureVisible(row_, col_);
    viewport()->update();
    if (previousRow != row_ || previousCol != col_)
        emitMoved(previousRow, previousCol);
    return true;
}

bool DataGrid::setCurrentRow(int row)
{
    return moveTo(row, col_);
}

// Without any row the column is just remembered, with no signal; column 0 is accepted even before
// there are fields.
bool DataGrid::setCurrentColumn(int col)
{
    if (row_ < 0) {
        if (col < 0 || col >= qMax(1, fieldCount()))
            return false;
        col_ = col;
        return true;
    }
    return moveTo(row_, col);
}

bool DataGrid::setCurrentCell(int row, int col)
{
    return moveTo(row, col);
}

// Skips hidden columns in the direction of `step`. Where none is left it returns the starting
// column, so a move past the edge stays in place.
int DataGrid::nextShownColumn(int from, int step) const
{
    for (int c = from + step; c >= 0 && c < fieldCount(); c += step)
        if (shown(c))
            return c;
    return from;
}

// Moves by any number of rows, held within the list, but by one shown column at most: of `cols`
// only the sign counts.
void DataGrid::moveBy(int rows, int cols)
{
    if (row_ < 0)
        return;
    // The keys are read before the limit is worked out, since reading them may show that the list
    // is shorter than it was counted.
    if (asShown_ && row_ + rows >= rowsKnown() && !readKeysUpTo(row_ + rows + 1))
        return;   // told
    const int r = qBound(0, row_ + rows, displayRows() - 1);
    const int c = cols ? nextShownColumn(col_, cols > 0 ? 1 : -1) : col_;
    moveTo(r, c);
}

// ---------------------------------------------------------------- editing

void DataGrid::setWriteTarget(const QString &table, const QStringList &keyColumns)
{
    model_->setTarget(table, keyColumns);
    // The empty new line may have appeared in a grid that had no rows; it becomes current without
    // a signal.
    if (row_ < 0 && displayRows() > 0)
        row_ = 0;
    updateScrollBars();
    viewport()->update();
}

void DataGrid::setAllowAddNew(bool on)
{
    allowAddNew_ = on;
    if (row_ < 0 && displayRows() > 0)
        row_ = 0;
    updateScrollBars();
    viewport()->update();
}

bool DataGrid::isLineDirty() const
{
    return model_->line() != detail::GridModel::Line::Clean;
}

bool DataGrid::isAddingNew() const
{
    return model_->line() == detail::GridModel::Line::Added;
}

bool DataGrid::isOnNewLine() const
{
    return row_ >= 0 && (isPendingRow(row_) || isEmptyNewRow(row_));
}

QString DataGrid::editText() const
{
    return editing_ ? editor_->text() : QString();
}

void DataGrid::setEditText(const QString &text)
{
    // Setting the text does not call the change handler. The text is marked as changed all the
    // same, so commitCell() stores it; the caret keeps its place or goes to the end of a shorter
    // text.
    if (!editing_)
        return;
    const int caret = editor_->cursorPosition();
    editor_->setText(text);
    editor_->setCursorPosition(qMin(caret, int(text.size())));
    editChanged_ = true;
}

QVariant DataGrid::cellValue(int col) const
{
    return value(row_, col);
}

QString DataGrid::cellText(int col) const
{
    return text(row_, col);
}

// Tells whether the user may type here. On a record allowUpdate_ decides, on a new line
// allowAddNew_; the column must also be shown, not locked and one that the model can write.
bool DataGrid::cellEditable(int row, int col)
{
    if (!isEnabled() || row < 0 || row >= displayRows() || !shown(col) || isColumnLocked(col))
        return false;
    if (!model_->writable(database(), col))
        return false;
    return isRecordRow(row) ? allowUpdate_ : allowAddNew_;
}

// A value that is not text is taken as it is. Text is parsed by the type and size of the table's
// column, and `error` is what the user is told when that fails.
bool DataGrid::toValue(int col, const QVariant &input, QVariant *value, QString *error)
{
    if (input.typeId() != QMetaType::QString) {
        *value = input;
        return true;
    }
    const db::Field f = model_->targetField(database(), col);
    return parseTyped(input.toString(), f.type, f.size, value, error);
}

// The same conversion as toValue(), but a failure is reported as a bad value for this column.
bool DataGrid::readValue(int col, const QVariant &input, QVariant *value)
{
    QString error;
    if (toValue(col, input, value, &error))
        return true;
    Error e;
    e.operation = Error::Operation::CellValue;
    e.cause = Error::Cause::BadValue;
    e.message = error;
    e.column = col;
    report(e);
    return false;
}

// Puts a value into the current line for the program. Locks, allowUpdate_ and the hook before a
// cell's update are not consulted here, and afterColUpdate is not sent. The line is left unsaved
// until saveLine().
bool DataGrid::setCellValue(int col, const QVariant &input)
{
    if (row_ < 0 || col < 0 || col >= fieldCount())
        return false;
    if (!model_->writable(database(), col)) {
        reportUnresolved(col);
        return false;
    }
    QVariant v;
    if (!readValue(col, input, &v))
        return false;
    // The new line is begun after the value has been read, so a value that cannot be used does not
    // leave an added line behind.
    if (isEmptyNewRow(row_) && !startNewLine())
        return false;
    if (model_->line() == detail::GridModel::Line::Clean) {
        if (!isRecordRow(row_))
            return false;
        model_->beginEdit(row_);
    }
    model_->setLineValue(col, v);
    // An editor open on this cell takes the new value and counts as unchanged, so closing it does
    // not store the text over the value just set.
    if (editing_ && col == editCol_) {
        editor_->setText(formatValue(v, columnFormat(col)));
        editChanged_ = false;
    }
    fitShownValues(row_);
    viewport()->update();
    return true;
}

// Turns the empty line into one being added. With 10 records the current row 10 stays 10: it is
// now the added line, and a new empty one appears at 11. The handler of onAddNew runs before the
// caller puts anything in.
bool DataGrid::startNewLine()
{
    if (!isEmptyNewRow(row_) || isAddingNew())
        return false;
    model_->beginAdd();   // the pending line takes the empty line's place
    updateScrollBars();
    viewport()->update();
    emit onAddNew();
    return true;
}

// Where a line is already being added, this just goes to it. Otherwise moving to the last row
// first saves the line being left, and a failed save stops the adding.
bool DataGrid::addNew()
{
    if (!showsNewRow())
        return false;
    if (isAddingNew())
        return moveTo(rowsListed(), qMax(0, col_));
    if (!moveTo(displayRows() - 1, qMax(0, col_)))
        return false;
    return startNewLine();
}

// Opens the editor on the current cell. With `typed`, the text is what the user has just typed: it
// counts as a change and the caret goes after it. Without it, the old text is selected, and
// closing the editor untouched stores nothing.
bool DataGrid::openEditor(const QString &text, bool typed)
{
    if (editing_)
        return false;
    if (!cellEditable(row_, col_)) {
        if (typed)
            reportUnresolved(col_);   // what the user typed would go nowhere
        return false;
    }
    if (isEmptyNewRow(row_) && !startNewLine())
        return false;
    // Asked again because startNewLine() ran the onAddNew handler, which may have locked the
    // column or moved the current cell.
    if (!cellEditable(row_, col_))
        return false;
    editing_ = true;
    editCol_ = col_;
    editChanged_ = typed;
    editor_->setText(text);
    if (typed)
        editor_->setCursorPosition(int(text.size()));
    else
        editor_->selectAll();
    const Column *c = columnAt(col_);
    editor_->setAlignment((c && c->alignment) ? c->alignment : Qt::AlignLeft | Qt::AlignVCenter);
    placeEditor();
    editor_->show();
    editor_->setFocus(Qt::OtherFocusReason);
    viewport()->update();
    emit colEdit(editCol_);
    // The first character came in by setText(), which sends no textEdited, so the change is
    // announced here. The handler of colEdit may have closed the editor already, hence the second
    // test.
    if (typed && editing_) {
        const RaisedFlag inChange(inChange_);
        emit change(editCol_);
    }
    return true;
}

// Keeps the editor over its cell after scrolling or a change of size. Where the cell has no
// rectangle the editor is parked outside the viewport instead of hidden, so it keeps the keyboard
// and its text.
void DataGrid::placeEditor()
{
    if (!editing_)
        return;
    const QRect r = cellRect(row_, editCol_);
    if (r.isEmpty()) {
        editor_->setGeometry(QRect(-1000, -1000, 10, 10));
        return;
    }
    editor_->setGeometry(r.adjusted(1, 1, -1, -1));
}

void DataGrid::closeEditor()
{
    if (!editing_)
        return;
    const bool hadFocus = editor_->hasFocus();
    // Lowered before the focus comes back, because onFocusInEvent() hands the focus on to the
    // editor while editing_ is set.
    editing_ = false;
    editChanged_ = false;
    editCol_ = -1;
    // The grid takes the keyboard back first: hiding a focused editor would
    // send the focus on to the next control.
    if (hadFocus)
        setFocus(Qt::OtherFocusReason);
    editor_->hide();
    viewport()->update();
}

// Moves the editor's text into the model's line; nothing reaches the database yet. An unchanged
// text just closes the editor. When the hook refuses, the editor closes and the old value shows
// again; a text that cannot be read is reported and the editor stays open with it.
bool DataGrid::commitCell()
{
    if (!editing_)
        return true;
    const int col = editCol_;
    if (!editChanged_) {
        closeEditor();
        return true;
    }
    QString typed = editor_->text();
    if (beforeColUpdate_) {
        const bool ok = beforeColUpdate_(col, value(row_, col), typed);
        // The hook may have closed the editor itself, for instance by running a new query; then
        // there is no cell left to store into.
        if (!editing_)
            return false;
        if (!ok) {
            // The new value is not taken: the cell shows its old value again.
            closeEditor();
            return false;
        }
    }
    QVariant v;
    if (!readValue(col, typed, &v))
        return false;
    // The first changed cell opens the record as the model's line. An added line is open already
    // and is not begun again.
    if (model_->line() == detail::GridModel::Line::Clean)
        model_->beginEdit(row_);
    model_->setLineValue(col, v);
    closeEditor();
    fitShownValues(row_);
    emit afterColUpdate(col);
    return true;
}

bool DataGrid::saveLine()
{
    using Line = detail::GridModel::Line;
    // An editor still open on a clean line is not looked at here: its text reaches the line
    // through commitCell(), which callers run first.
    if (model_->line() == Line::Clean)
        return true;
    if (editing_ && !commitCell())
        return false;
    if (model_->line() == Line::Added) {
        bool any = false;
        // A cell counts once something has been put into it, by the user or by the program.
        for (int c = 0; c < fieldCount(); ++c)
            any = any || model_->touched(c);
        if (!any) {   // nothing was put into the new line: it just goes
            cancelLine();
            return true;
        }
    }
    if (beforeUpdate_) {
        const Verdict verdict = beforeUpdate_();
        // The hook may have saved or cancelled the line itself; with nothing left to write, that
        // counts as done.
        if (model_->line() == Line::Clean)
            return true;
        if (verdict.refused()) {
            reportCancelled(Error::Operation::Save, verdict,
                            QStringLiteral("No se grabó la línea: la operación fue cancelada."));
            return false;
        }
    }
    if (!writeThrough(Error::Operation::Save, [this](db::Database &d) { model_->saveLine(d); })) {
        fitShownValues(row_);   // a line read again after another user changed it
        viewport()->update();
        return false;
    }
    // The grid is brought up to date before afterUpdate is sent, so its handlers see the line as
    // saved.
    updateScrollBars();
    fitShownValues(row_);
    viewport()->update();
    emit afterUpdate();
    return true;
}

bool DataGrid::commitLine()
{
    // Committing first matters: it is what turns a line with a single edited cell from clean to
    // dirty, and saveLine() leaves a clean line alone.
    return commitCell() && saveLine();
}

// A new line is complete once its last cell that takes typing holds what the
// user (or the window) put there: a line half typed is no movement yet.
bool DataGrid::newLineComplete() const
{
    // Looks for the last column that takes typing. With columns 0 to 3 and the last one locked,
    // column 2 decides; where no column takes typing, the line counts as complete.
    for (int c = fieldCount() - 1; c >= 0; --c)
        if (typable(c))
            return model_->touched(c);
    return true;
}

bool DataGrid::saveOnLeaving()
{
    // The answer says whether the focus may go. A cell that cannot be committed holds it, and so
    // does a line that fails to save.
    if (!commitCell())
        return false;
    // The focus leaving alone never stores a new line the user has not typed
    // to its end: it stays in the grid as typed, to be finished, or dropped
    // with Esc.
    if (isAddingNew() && !newLineComplete())
        return true;
    return saveLine();
}

// Drops the editor's text and the unsaved line. Dropping an added line at row 10 of 10 records
// leaves row_ on the empty new line, which takes that place; where no such line is shown, the last
// row becomes current.
void DataGrid::cancelLine()
{
    closeEditor();
    model_->discardLine();
    if (row_ >= displayRows())
        row_ = displayRows() - 1;
    updateScrollBars();
    fitShownValues(row_);
    viewport()->update();
}

// Deletes the current line. A line not yet stored is dropped without asking the hook or the
// database, and the empty new line cannot be deleted.
bool DataGrid::deleteLine()
{
    if (row_ < 0)
        return false;
    if (isPendingRow(row_)) {
        cancelLine();
        return true;
    }
    if (!isRecordRow(row_))
        return false;
    // Unsaved changes to the record are given up before the hook is asked, and its refusal does
    // not bring them back.
    closeEditor();
    if (model_->line() != detail::GridModel::Line::Clean)
        model_->discardLine();
    if (beforeDelete_) {
        const Verdict verdict = beforeDelete_();
        if (verdict.refused()) {
            reportCancelled(Error::Operation::Delete, verdict,
                            QStringLiteral("No se eliminó la línea: la operación fue cancelada."));
            return false;
        }
    }
    const int removed = row_;
    if (!writeThrough(Error::Operation::Delete,
                      [this, removed](db::Database &d) { model_->removeRecord(d, removed); }))
        return false;
    const int previousRow = row_;
    const int previousCol = col_;
    lineSelected_ = false;
    // The next record moves up into the same row number. Deleting the last one, row 9 of 10, makes
    // row 8 current; deleting the only one gives -1.
    if (row_ >= displayRows())
        row_ = displayRows() - 1;
    updateScrollBars();
    ensureVisible(row_, col_);
    fitShownValues();
    viewport()->update();
    // Another line is current now, even where the row number stays.
    emit rowColChanged(previousRow, previousCol);
    emit currentRowChanged(row_);
    emit afterDelete();
    return true;
}

// For work that cannot go on without a database. It throws the same error type as a failed
// statement, so writeThrough() reports it like any other.
db::Database &DataGrid::requireDatabase() const
{
    db::Database *d = database();
    if (!d)
        throw db::Error(db::Error::Origin::Engine, SQLITE_MISUSE,
                        QStringLiteral("the grid has no database"));
    return *d;
}

// Runs a write and turns a database error into a report and false. Other exceptions pass through
// to the caller.
bool DataGrid::writeThrough(Error::Operation op, const std::function<void(db::Database &)> &work)
{
    try {
        work(requireDatabase());
        return true;
    } catch (const db::Error &ex) {
        Error e;
        e.operation = op;
        e.cause = Error::Cause::Database;
        e.code = ex.code();
        e.message = ex.message();
        report(e);
        return false;
    }
}

void DataGrid::reportUnresolved(int col)
{
    const db::Error *why = model_->resolveError();
    if (!why)
        return;   // the column is simply not one the grid writes
    Error e;
    e.operation = Error::Operation::CellValue;
    e.cause = Error::Cause::Database;
    e.code = why->code();
    e.message = why->message();
    e.column = col;
    report(e);
}

void DataGrid::reportCancelled(Error::Operation op, const Verdict &verdict, const QString &byDefault)
{
    Error e;
    e.operation = op;
    e.cause = Error::Cause::Cancelled;
    // The hook's own words come first; the default text serves when it refused without giving a
    // reason.
    e.message = verdict.refusal().isEmpty() ? byDefault : verdict.refusal();
    report(e);
}

void DataGrid::reportRead(const db::Error &ex)
{
    Error e;
    e.operation = Error::Operation::Read;
    e.code = ex.code();
    e.message = ex.message();
    report(e);
}

void DataGrid::report(const Error &error)
{
    // A handler set by the window takes over completely: once it has been called, the grid shows
    // no message of its own.
    if (errorHandler_) {
        errorHandler_(error);
        return;
    }
    // A refused write (a busy file, a file or folder that cannot be written)
    // is told as every window tells one: the change may be made again.
    if (error.cause == Error::Cause::Database && db::isRefusedWriteCode(error.code)) {
        tellRefusedWrite(error.message);
        return;
    }
    QString text = error.message;
    if (error.cause == Error::Cause::Database)
        text = QStringLiteral("%1 (%2)").arg(error.message).arg(error.code);
    msgBox(text, Buttons::Ok, Icon::Critical);
}

bool DataGrid::onEventFilter(QObject *watched, QEvent *event)
{
    if (watched == editor_) {
        switch (event->type()) {
        case QEvent::KeyPress:
            // The grid sees each key before the editor does. A key it takes does not reach the
            // line edit; the others are typed as usual.
            if (handleKey(static_cast<QKeyEvent *>(event), true))
                return true;
            break;
        case QEvent::FocusIn:
            // The grid and its editor count as one place for the focus, so gotFocus is sent once,
            // whichever of them receives it first.
            if (!hasFocusWithin_) {
                hasFocusWithin_ = true;
                emit gotFocus();
            }
            break;
        case QEvent::FocusOut: {
            QWidget *now = QApplication::focusWidget();
            if (now != this && now != editor_)
                focusLeft(static_cast<QFocusEvent *>(event)->reason());
            break;
        }
        default:
            break;
        }
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}

// ---------------------------------------------------------------- focus

void DataGrid::showEvent(QShowEvent *event)
{
    QAbstractScrollArea::showEvent(event);
    registerCheck();
    updateScrollBars();
    fitShownValues();
}

// In a program window the line is saved through the window's field check, so
// that a failed save keeps the focus in the grid and stops the click that was
// taking it away (unless the window checks the leaving itself); elsewhere the
// focus leaving the grid saves it.
void DataGrid::registerCheck()
{
    auto *form = qobject_cast<Form *>(window());
    // The grid is registered once for each form: showing it again changes nothing, while a grid
    // moved to another form registers there.
    if (!form || form == checkedBy_)
        return;
    // The form may still hold the check after the grid has been destroyed. The guarded pointer is
    // null then, and the check lets the focus go.
    QPointer<DataGrid> self(this);
    form->setCheck(this, [self] {
        if (!self)
            return true;
        return self->leavingCheck_ ? self->leavingCheck_() : self->saveOnLeaving();
    });
    checkedBy_ = form;
}

void DataGrid::onFocusInEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusInEvent(event);
    // While a cell is being edited the keyboard belongs to the editor, so the grid passes the
    // focus on.
    if (editing_)
        editor_->setFocus(Qt::OtherFocusReason);
    if (!hasFocusWithin_) {
        hasFocusWithin_ = true;
        emit gotFocus();
    }
    viewport()->update();
}

void DataGrid::onFocusOutEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusOutEvent(event);
    QWidget *now = QApplication::focusWidget();
    // Focus that goes from the grid to its own editor has not left; no save is started and
    // lostFocus is not sent.
    if (now != this && now != editor_)
        focusLeft(event->reason());
    viewport()->update();
}

void DataGrid::focusLeft(Qt::FocusReason reason)
{
    // A message box or another application taking the keyboard is no leaving.
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason || !hasFocusWithin_)
        return;
    hasFocusWithin_ = false;
    // A form that holds the grid's check does the saving itself. Without one the line is saved
    // here, but the focus has already gone, so the result cannot hold it back.
    if (!checkedBy_ && isLineDirty())
        saveOnLeaving();
    emit lostFocus();
}

// ---------------------------------------------------------------- mouse

void DataGrid::onMousePressEvent(QMouseEvent *event)
{
    // Press and release work as a pair: the press notes whether it fell on a header or on the
    // rows, and the release decides from that what to signal.
    pressedHeader_ = -1;
    pressedData_ = false;
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    int r = -1, c = -1;
    switch (hitTest(event->position().toPoint(), &r, &c)) {
    case Hit::Header:
        pressedHeader_ = c;
        return;
    case Hit::Selector:
        // The mark is set after the move, because moveTo() clears it. A refused move leaves the
        // selection as it was, and a new line is not marked.
        if (moveTo(r, col_)) {
            lineSelected_ = isRecordRow(r);
            viewport()->update();
        }
        pressedData_ = true;
        return;
    case Hit::Cell:
        // moveTo() returns early when the cell is current already and leaves the line's mark in
        // place, so it is cleared here.
        if (moveTo(r, c) && lineSelected_) {
            lineSelected_ = false;
            viewport()->update();
        }
        pressedData_ = true;
        return;
    case Hit::Button:
        pressedData_ = true;
        emit buttonClicked(c);
        return;
    case Hit::None:
        event->ignore();
        return;
    }
}

void DataGrid::onMouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    int r = -1, c = -1;
    const Hit hit = hitTest(event->position().toPoint(), &r, &c);
    // A header counts as clicked only when the button goes up over the column where it went down.
    // The note is cleared before the signal, whose handler may run a new query.
    if (pressedHeader_ >= 0 && hit == Hit::Header && c == pressedHeader_) {
        pressedHeader_ = -1;
        emit headClick(c);
        return;
    }
    pressedHeader_ = -1;
    // After a press on the rows the click is signalled wherever the button goes up.
    if (pressedData_) {
        pressedData_ = false;
        emit clicked();
    }
}

void DataGrid::onMouseDoubleClickEvent(QMouseEvent *event)
{
    int r = -1, c = -1;
    // The cell must also be the current one: when the first press could not move there, because
    // the line left behind was not saved, the double click does nothing.
    if (event->button() != Qt::LeftButton
        || hitTest(event->position().toPoint(), &r, &c) != Hit::Cell || r != row_ || c != col_) {
        event->ignore();
        return;
    }
    emit doubleClicked();
    // Tested again after the signal, since its handler may have moved the current cell or opened
    // the editor.
    if (r == row_ && c == col_ && !editing_)
        openEditor(text(row_, col_), false);
}

// ---------------------------------------------------------------- painting

QString fitCellText(const QFontMetrics &metrics, const QString &text, int width)
{
    if (metrics.horizontalAdvance(text) <= width)
        return text;
    return metrics.elidedText(text, Qt::ElideRight, std::max(width, 0));
}

void DataGrid::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
    placeEditor();
    fitShownValues();
}

void DataGrid::scrollContentsBy(int, int dy)
{
    // The base class's scrolling is not used: the whole viewport is painted again, and the editor
    // is moved along with its cell. Sideways scrolling brings no new rows, so the values are
    // fitted only when dy is not zero.
    placeEditor();
    if (dy != 0)
        fitShownValues();
    viewport()->update();
}

void DataGrid::changeEvent(QEvent *event)
{
    QAbstractScrollArea::changeEvent(event);
    // Widths measured with the old font no longer hold, so they are dropped and the columns
    // measured again.
    if (event->type() == QEvent::FontChange) {
        forgetShownValues();
        fitColumns();
    }
}

void DataGrid::paintEvent(QPaintEvent *)
{
    // Rows on screen not read yet (a read that waited and was refused, told
    // already, or rows the grid let go) are read after the paint, where a
    // wait shows its notice and a refusal is told: a paint never reads.
    if (!keyField_.isEmpty() && !shownReadQueued_) {
        const int first = firstVisibleRow();
        // One line more than fits whole, as in readShownRows(), so a row cut off at the bottom is
        // noticed too.
        const int last = qMin(rowsListed(), first + visibleRowCount() + 1);
        for (int r = first; r < last; ++r)
            if (model_->rowState(r) == detail::GridModel::RowState::NotRead) {
                // One queued read covers every row on screen, so the search stops at the first one
                // missing. The flag keeps further paints from queuing more until it has run.
                shownReadQueued_ = true;
                QTimer::singleShot(0, this, [this] {
                    shownReadQueued_ = false;
                    readShownRows(true);
                });
                break;
            }
    }
    QPainter p(viewport());
    const QRect area = viewport()->rect();
    p.fillRect(area, back_);
    const int selW = selectorWidth();
    const int hh = headerHeight();
    const int first = firstVisibleRow();
    const int rows = displayRows();
    const int fields = fieldCount();
    const QColor button = palette().color(QPalette::Active, QPalette::Button);
    const QColor buttonText = palette().color(QPalette::Active, QPalette::ButtonText);
    const QColor highlight = palette().color(QPalette::Active, QPalette::Highlight);
    const QColor highlightText = palette().color(QPalette::Active, QPalette::HighlightedText);

    for (int line = 0;; ++line) {
        const int r = first + line;
        const int y = hh + line * rowHeight_;
        // Ends after the last row or at the bottom edge, so the cost of a paint depends on the
        // lines on screen and not on the length of the list.
        if (r >= rows || y >= area.height())
            break;
        const bool current = r == row_;
        const bool marked = current && (rowHighlight_ || lineSelected_);
        // Cells scrolled to the left would otherwise be painted over the column of record
        // selectors.
        p.setClipRect(QRect(selW, hh, area.width() - selW, area.height() - hh));
        for (int c = 0; c < fields; ++c) {
            if (!shown(c))
                continue;
            const QRect cell = cellRect(r, c);
            if (cell.right() < selW || cell.left() > area.width())
                continue;
            p.fillRect(cell, marked ? highlight : back_);
            p.setPen(gridLineColor);
            p.drawLine(cell.topRight(), cell.bottomRight());
            p.drawLine(cell.bottomLeft(), cell.bottomRight());
            // The editor lies over this cell and draws its own text.
            if (editing_ && current && c == editCol_)
                continue;
            const QVariant v = shownValue(r, c);
            const Column *col = columnAt(c);
            Qt::Alignment align = col ? col->alignment : Qt::Alignment();
            // The horizontal and vertical parts are completed apart, so a column that sets just
            // one keeps it. By default numbers stand at the right and other values at the left.
            if (!(align & Qt::AlignHorizontal_Mask))
                align |= isNumeric(v) ? Qt::AlignRight : Qt::AlignLeft;
            if (!(align & Qt::AlignVertical_Mask))
                align |= Qt::AlignVCenter;
            const QString t = formatValue(v, col ? col->format : QString());
            if (!t.isEmpty()) {
                p.setPen(marked ? highlightText : fore_);
                // A right-aligned number keeps a few pixels from the next
                // column's text.
                const int right = (align & Qt::AlignRight) ? -5 : -2;
                const QRect box = cell.adjusted(2, 0, right, -1);
                // A text wider than its column ends in "…" instead of being
                // cut at the column's edge, so a long amount never reads as
                // a smaller one.
                p.drawText(box, int(align) | Qt::TextSingleLine, fitCellText(p.fontMetrics(), t, box.width()));
            }
            if (col && col->button && current && c == col_) {
                QStyleOptionButton option;
                option.initFrom(this);
                option.rect = buttonRect(r, c);
                option.state |= QStyle::State_Raised;
                style()->drawPrimitive(QStyle::PE_PanelButtonCommand, &option, &p, this);
                QStyleOption arrow;
                arrow.initFrom(this);
                arrow.rect = option.rect.adjusted(3, 3, -3, -3);
                style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &arrow, &p, this);
            }
        }
        p.setClipping(false);
        if (selW > 0) {
            const QRect s(0, y, selW, rowHeight_);
            // The selector is highlighted when the line was chosen by it, not merely for being
            // current. Row highlighting by itself colours just the cells.
            p.fillRect(s, lineSelected_ && current ? highlight : button);
            p.setPen(gridLineColor);
            p.drawLine(s.topRight(), s.bottomRight());
            p.drawLine(s.bottomLeft(), s.bottomRight());
            p.setPen(buttonText);
            const QPointF m = QRectF(s).center();
            if (current && isLineDirty()) {
                // A pencil: the line has unsaved changes.
                p.save();
                p.setRenderHint(QPainter::Antialiasing);
                p.setPen(QPen(buttonText, 2));
                p.drawLine(QPointF(m.x() - 3, m.y() + 3), QPointF(m.x() + 3, m.y() - 3));
                p.restore();
            } else if (current) {
                QPainterPath arrow;
                arrow.moveTo(m.x() - 2, m.y() - 4);
                arrow.lineTo(m.x() + 3, m.y());
                arrow.lineTo(m.x() - 2, m.y() + 4);
                arrow.closeSubpath();
                p.fillPath(arrow, buttonText);
            }
            if (isEmptyNewRow(r))
                p.drawText(s.adjusted(0, 0, 0, 3), Qt::AlignCenter, QStringLiteral("*"));
        }
    }

    // The current cell's frame while the grid has the keyboard.
    if (hasFocusWithin_ && !rowHighlight_ && !editing_ && row_ >= 0) {
        const QRect cell = cellRect(row_, col_);
        // A current row scrolled up under the header gets no frame.
        if (!cell.isEmpty() && cell.bottom() >= hh) {
            p.setClipRect(QRect(selW, hh, area.width() - selW, area.height() - hh));
            QStyleOptionFocusRect option;
            option.initFrom(this);
            option.rect = cell.adjusted(1, 1, -2, -2);
            option.backgroundColor = back_;
            // Shown whenever the grid has the keyboard, not only after a Tab
            // (the style draws focus frames only once keys moved the focus).
            option.state |= QStyle::State_KeyboardFocusChange | QStyle::State_HasFocus;
            style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &p, this);
            p.setClipping(false);
        }
    }

    // Header row over everything else.
    p.setClipRect(QRect(selW, 0, area.width() - selW, hh));
    for (int c = 0; c < fields; ++c) {
        const QRect h = headerRect(c);
        // A hidden column has an empty rectangle, and one scrolled out of view is skipped.
        if (h.isEmpty() || h.right() < selW || h.left() > area.width())
            continue;
        p.fillRect(h, button);
        p.setPen(gridLineColor);
        p.drawLine(h.topRight(), h.bottomRight());
        p.drawLine(h.bottomLeft(), h.bottomRight());
        p.setPen(buttonText);
        p.drawText(h.adjusted(2, 0, -2, -1), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                   columnCaption(c));
    }
    p.setClipping(false);
    if (selW > 0) {
        const QRect corner(0, 0, selW, hh);
        p.fillRect(corner, button);
        p.setPen(gridLineColor);
        p.drawLine(corner.topRight(), corner.bottomRight());
        p.drawLine(corner.bottomLeft(), corner.bottomRight());
    }
}

// Qt calls these for the grid's events; what a window's handler or hook
// lets out stops here instead of unwinding into Qt's event dispatch.

void DataGrid::mousePressEvent(QMouseEvent *event)
{
    // guarded() gives back a wrapped function, which is called at once; the event taken by
    // reference is therefore still alive while it runs.
    guarded([&] { onMousePressEvent(event); })();
}

void DataGrid::mouseReleaseEvent(QMouseEvent *event)
{
    guarded([&] { onMouseReleaseEvent(event); })();
}

void DataGrid::mouseDoubleClickEvent(QMouseEvent *event)
{
    guarded([&] { onMouseDoubleClickEvent(event); })();
}

void DataGrid::keyPressEvent(QKeyEvent *event)
{
    guarded([&] { onKeyPressEvent(event); })();
}

void DataGrid::focusInEvent(QFocusEvent *event)
{
    guarded([&] { onFocusInEvent(event); })();
}

void DataGrid::focusOutEvent(QFocusEvent *event)
{
    guarded([&] { onFocusOutEvent(event); })();
}

bool DataGrid::eventFilter(QObject *watched, QEvent *event)
{
    // If a handler throws, this stays false and the event goes on to the editor as if the grid had
    // not taken it.
    bool taken = false;
    guarded([&] { taken = onEventFilter(watched, event); })();
    return taken;
}

} // namespace ui
