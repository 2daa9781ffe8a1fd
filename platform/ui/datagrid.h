#pragma once
// User-interface layer: the data-bound grid, a grid over the rows of a query
// of the database layer, read-only or editable.
//
// Rows. setSql() runs a query on the grid's database (the default database of
// the program context, program_context.h, unless setDatabase() names another)
// and reads all its rows in one pass (setKeyedSql() reads its keys in one
// pass and the rows when they are shown; setKeyedSqlAsShown() the rows that
// fill the grid and the count of the rest, and further keys as the user
// scrolls on); no statement stays open while the grid shows them, so they
// block neither a DROP TABLE on the connection nor another workstation's
// commit. refresh() runs the same query again. The grid's
// columns are the query's columns in their order; each keeps its caption,
// width (in twips; 0 hides the column), format (see datagrid_format.h:
// "000000", "0.00", "dd/mm/yyyy", "Yes/No"), alignment and lock across
// requeries. Rows and columns count from 0;
// value() and text() read any cell, recordCount() counts the rows. A paint
// never reads: the rows to show are read when they come into sight, where a
// wait for another workstation shows its notice and a read refused past the
// wait is told (Error::Operation::Read); rows the grid finds not read when
// it paints are read right after.
//
// Current cell and display. After each (re)query the first row is current and
// rowColChanged() is raised; so it is for every change of the current row or
// column, by the user or by the program. The display scrolls by whole rows:
// firstVisibleRow() is the row at the top, visibleRow() the line of the
// current row on screen (0 at the top; -1 when it is scrolled out of sight),
// scrollRows() scrolls without moving the current row. findRow() and
// positionOn() find a row by the value of one of its columns. A click on a
// column header raises headClick(); the grid does not sort by itself.
//
// Editing. With setWriteTarget() (a table, or a view with INSTEAD OF triggers,
// and the columns that identify a line: by default the table's "PrimaryKey"
// index; a view needs them named, and they must be columns of the query,
// hidden ones serve) the grid writes what the user changes, if allowed
// (setAllowUpdate, setAllowAddNew, setAllowDelete). Only columns that are
// fields of the target can be edited. The user edits a cell by typing into it
// (or F2, or a double click); leaving the cell runs the beforeColUpdate hook,
// which may refuse the text (the cell goes back to its old value and the move
// does not happen) or rewrite it; the text is then read as a value of the
// field's type. The line is saved as a whole when the user leaves it (another
// row, or the focus leaving the grid for a control that causes the window's
// field checks: the grid sets its window's Form::setCheck() for itself, so a
// line that cannot be saved keeps the focus in the grid): the beforeUpdate
// hook may refuse, with the words the user is to read (a Verdict), then the
// line is written and afterUpdate() raised. With
// adding allowed the last row of the grid is an empty new line: typing into
// it starts a pending line (onAddNew() lets the window fill its cells), saved
// the same way, except that the focus leaving the grid saves it only once
// its last cell that takes typing was filled (a line typed half-way stays
// pending in the grid, as typed); Esc discards a pending new line
// (and undoes the changes of an edited line, or of the cell being edited).
// The Delete key deletes the line selected with its record selector (the
// button at the left of the row), after the beforeDelete hook. Every refused
// or failed save and delete goes to the error handler (a message box when the
// window sets none; a write the database refused is told there as every
// window tells one, ui::tellRefusedWrite()), a refusal with the hook's words
// as its message, once per refusal; the line stays in the grid as typed, and the current row
// does not move. So does a cell that cannot take a value because the write
// target could not be read (another workstation holding the file past the
// wait): typed into, or set by the window (setCellValue()). A line is written only while the columns it changes still
// hold what the grid read: when another user changed them meanwhile, nothing
// is written, the error says so (db::writeConflictError()) and the line shows
// what is stored now instead of what was typed.
//
// Keys. setKeepsEnter() keeps Enter in the grid (the window does not move the
// focus with it); Esc is the grid's while a cell or line is being edited. In
// a grid whose cells take typing, Tab ends the cell being edited and goes to
// the next shown cell, from a line's last cell to the next line's first
// (saving the line left, as any move to another row does); Shift+Tab goes
// back the same way; only from the grid's last cell (first cell) does the
// window move the focus on. setEnterMovesLikeTab() sends Enter down the same
// route as Tab (forward), also in a grid whose cells take no typing; from the
// grid's last cell Enter does what it does without it: it is the window's
// unless the grid keeps it, and in a cell being edited it ends the edit. The
// key hook sees every key before the grid acts on it and may take it.
//
// Widths. A column's width on screen is worked out when the rows are read and
// when the layout changes (settings of the columns, the font, the grid's size,
// the rows scrolled into sight or their values changed), not while the grid is
// drawn nor on a key.
#include "platform/ui/form.h"

#include <QAbstractScrollArea>
#include <QColor>
#include <QList>
#include <QPointer>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

class QFontMetrics;
class QLineEdit;

namespace db { class Database; class Error; }

namespace ui {

namespace detail { class GridModel; }

// The text a cell shows in `width` pixels: the whole text when it fits, else
// its start followed by "…" (a text is never cut silently at the cell's edge).
QString fitCellText(const QFontMetrics &metrics, const QString &text, int width);

class DataGrid : public QAbstractScrollArea, public KeyClaimant
{
    Q_OBJECT
public:
    // What a before-hook decides: go on, or refuse with the words the user is
    // shown (the message of the error the refusal is reported as). A hook
    // that answers false refuses in the grid's own words; an empty refusal
    // goes on.
    class Verdict
    {
    public:
        Verdict(bool goesOn) : refused_(!goesOn) {}
        Verdict(const QString &refusal) : refused_(!refusal.isEmpty()), refusal_(refusal) {}
        // A bare literal would be taken for true: a refusal is a QString.
        Verdict(const char *) = delete;
        bool refused() const { return refused_; }
        const QString &refusal() const { return refusal_; }

    private:
        bool refused_ = false;
        QString refusal_;
    };

    // What went wrong with a save, a delete or a typed value.
    struct Error
    {
        // Read: the rows to show could not be read (another workstation
        // held the file past the wait); they show empty until they are.
        enum class Operation { Save, Delete, CellValue, Read };
        enum class Cause {
            Cancelled,   // a before-hook refused the operation
            Database,    // the engine failed: code() and message of db::Error
            BadValue,    // the typed text is no value of the column's field
        };
        Operation operation = Operation::Save;
        Cause cause = Cause::Database;
        int code = 0;        // the engine's error code for Cause::Database, else 0
        QString message;
        int column = -1;     // for Operation::CellValue
    };

    explicit DataGrid(QWidget *parent = nullptr);
    ~DataGrid() override;

    // ---- source
    // The database of the queries and writes (must outlive the grid); by
    // default the program context's default database as it is at each query.
    void setDatabase(db::Database *database) { database_ = database; }
    // Runs the query and shows its rows from the first. Throws db::Error when
    // the query fails; the grid then keeps what it showed. A pending line is
    // discarded.
    void setSql(const QString &sql, const QVariantList &params = {});
    // The same for a long list: reads in one pass only the column `keyField`
    // (a unique key of the rows, such as a table's primary key), in the
    // query's order, and the other columns of a row when it is first shown
    // or read, a block of rows at a time, by key. The rows then show what is
    // stored when they are read (a row deleted meanwhile shows its key and,
    // in its first other column shown, "(eliminado)"; its values are Null).
    // The query must be one the engine can read by key quickly (a query of
    // one table, or of tables joined on keys, without grouping or DISTINCT).
    // `keys`, when given, are the key column's values in the query's order,
    // as the caller has read them: the query is then not run for them (it
    // must hold those rows; refresh() reads the keys from it). `rowsSql`,
    // when given, is where a row is read by its key instead of the query:
    // the list without what narrows it (the same columns; `rowsParams` its
    // values), for a query that the engine cannot read by key quickly, as
    // for setKeyedSqlAsShown().
    void setKeyedSql(const QString &sql, const QString &keyField, const QVariantList &params = {},
                     const std::vector<QVariant> *keys = nullptr, const QString &rowsSql = {},
                     const QVariantList &rowsParams = {});
    // The same where the key is not one of the columns the grid shows (a
    // table's rowid, for a list whose shown columns hold no unique key): it
    // is the query's last column, read for the keys alone and left out of the
    // grid's fields (fieldCount(), fieldName(), value(), findRow() ...).
    // `keys` as for setKeyedSql().
    void setHiddenKeyedSql(const QString &sql, const QString &keyField, const QVariantList &params = {},
                           const std::vector<QVariant> *keys = nullptr);
    // The same for a long list that the user narrows at each keystroke and
    // picks one row from (the quick search): only the rows that fill the
    // grid are read at once, every column of them in the one pass that reads
    // their keys, and the following keys as the user scrolls on (or as
    // recordCount(), value() beyond them, findRow() or Ctrl+End need them).
    // The scroll bar spans the whole list from the start: its rows are
    // counted, none of them read, from `countSql` (the same rows without an
    // order clause, with `params`; empty: `sql` itself), and the rows the
    // user scrolls to are read then. A row read later is read by its key
    // alone from `rowsSql`, the list without what narrows it (the same
    // columns; `rowsParams` its values): a row another workstation changed
    // since the keys were read shows what is stored now, and one it deleted
    // shows its key and "(eliminado)".
    void setKeyedSqlAsShown(const QString &sql, const QString &keyField, const QVariantList &params,
                            const QString &rowsSql, const QVariantList &rowsParams = {},
                            const QString &countSql = QString());
    // The key column of the query of setKeyedSql(); empty after setSql().
    QString keyField() const { return keyField_; }
    QString sql() const { return sql_; }
    // Where a row is read by its key when not from sql(): the `rowsSql` of
    // setKeyedSql() or setKeyedSqlAsShown(); empty otherwise.
    QString rowsSql() const { return rowsSql_; }
    void refresh();
    // No query, no rows.
    void clear();

    // ---- rows
    // Every row of the query: where setKeyedSqlAsShown() has not read every
    // key yet, reads them (throws db::Error when the read fails).
    int recordCount() const;
    // Whether the query has a row, without reading further keys.
    bool hasRows() const;
    // For a window that takes a row as the user's choice: a row of a keyed
    // query is read again now by its key, whether it was read with the list,
    // when scrolled to or not yet, so that what the window hands on is what
    // is stored. Read: the row shows what is stored. Gone: another
    // workstation deleted it since its key was read (it shows "(eliminado)").
    // NotRead: another workstation held the file past the wait (its notice
    // shown while waiting, the refusal told as a read of the rows shown is);
    // the row shows what it showed. NotListed: the row lies past the list's
    // end, the list having turned out shorter than it was counted (another
    // workstation deleted rows meanwhile) when its keys were read, now or
    // before; a current row there moves to the list's last row. Rows of a
    // query read whole and lines of the grid's own are Read; a row past the
    // end of such a grid is NotRead.
    enum class RowRead { Read, Gone, NotRead, NotListed };
    RowRead readRow(int row);
    int fieldCount() const;
    QString fieldName(int col) const;
    int fieldIndex(const QString &name) const;   // without regard to case; -1 when none
    // The value of a cell (of the pending line while it is edited); Null
    // outside the rows.
    QVariant value(int row, int col) const;
    QVariant value(int row, const QString &field) const;
    // The cell as shown, through the column's format.
    QString text(int row, int col) const;
    // The first row from `from` on whose column `field` equals `key` (numbers
    // as numbers, dates as dates, texts without regard to case); -1 when none.
    int findRow(const QString &field, const QVariant &key, int from = 0) const;
    // The first row from `from` on whose column `field` satisfies `match`;
    // -1 when none. Over a keyed query it reads that column of every row at
    // once rather than row by row.
    int findRow(const QString &field, const std::function<bool(const QVariant &)> &match, int from = 0) const;
    // Makes that row current; false (and nothing moves) when there is none.
    bool positionOn(const QString &field, const QVariant &key);

    // ---- current cell
    int currentRow() const { return row_; }   // -1 without rows
    int currentColumn() const { return col_; }
    // Move the current cell (saving an edited line when the row changes);
    // false when the move could not be made (a save refused or failed, no such row).
    bool setCurrentRow(int row);
    bool setCurrentColumn(int col);
    bool setCurrentCell(int row, int col);
    // The current row's line on screen, 0 at the top; -1 when not shown.
    int visibleRow() const;
    bool setVisibleRow(int line);

    // ---- display
    int firstVisibleRow() const;
    void setFirstVisibleRow(int row);
    void scrollRows(int rows);           // down for positive counts
    int visibleRowCount() const;         // whole lines that fit under the header
    int rowHeight() const { return rowHeight_; }
    void setRowHeight(int pixels);
    void setRecordSelectors(bool shown);
    bool recordSelectors() const { return recordSelectors_; }
    int selectorWidth() const;           // the record selectors' column (0: none)
    // Highlight the whole current row instead of framing the current cell.
    void setRowHighlight(bool on);
    QColor foreColor() const { return fore_; }
    void setForeColor(const QColor &color);
    QColor backColor() const { return back_; }
    void setBackColor(const QColor &color);
    // Where a cell is drawn, in viewport coordinates (empty when out of range).
    QRect cellRect(int row, int col) const;
    QRect headerRect(int col) const;
    QRect selectorRect(int row) const;

    // ---- columns (by position; the settings outlive requeries)
    void setColumnCaption(int col, const QString &caption);
    QString columnCaption(int col) const;   // the field name until one is set
    void setColumnWidth(int col, int twips);
    int columnWidth(int col) const;          // twips
    void setColumnVisible(int col, bool visible);
    bool isColumnVisible(int col) const;
    void setColumnFormat(int col, const QString &format);
    QString columnFormat(int col) const;
    void setColumnAlignment(int col, Qt::Alignment alignment);
    void setColumnLocked(int col, bool locked);
    bool isColumnLocked(int col) const;
    // A button in the column's current cell; a press, or the space bar on
    // the cell, raises buttonClicked().
    void setColumnButton(int col, bool button);
    // Every column at least as wide as its caption (number columns always
    // are): a width in twips measured in a narrower font than the program's
    // widens as little as its caption needs; columnWidth() keeps the twips set.
    void setColumnsFitCaptions(bool fit);

    // ---- editing
    void setWriteTarget(const QString &table, const QStringList &keyColumns = {});
    void setAllowUpdate(bool on) { allowUpdate_ = on; }
    void setAllowAddNew(bool on);
    void setAllowDelete(bool on) { allowDelete_ = on; }
    bool allowUpdate() const { return allowUpdate_; }
    bool allowAddNew() const { return allowAddNew_; }
    bool allowDelete() const { return allowDelete_; }

    bool isEditing() const { return editing_; }        // a cell editor is open
    int editColumn() const { return editing_ ? editCol_ : -1; }
    QString editText() const;
    void setEditText(const QString &text);             // the text in the open editor (the caret stays)
    bool isLineDirty() const;                          // the current line has unsaved changes
    bool isAddingNew() const;                          // a new line is pending
    bool isOnNewLine() const;                          // the current row is the new line

    // The current line, as the window's code sees it.
    QVariant cellValue(int col) const;
    QString cellText(int col) const;
    // Sets a cell of the current line (a text is read as a value of the
    // field's type); on the empty new line it starts a pending line. False
    // when the column is not a field of the write target, when the target
    // cannot be read now (another workstation holds the file) or the text is
    // no value: the last two are reported to the error handler
    // (Operation::CellValue), so the change is never dropped unsaid.
    bool setCellValue(int col, const QVariant &value);
    // Starts a pending new line and makes it current.
    bool addNew();
    // Ends the cell edit, then saves the line; false when refused or failed
    // (the error handler was told).
    bool commitCell();
    bool commitLine();
    // Drops the cell edit and the line's changes (a pending new line goes).
    void cancelLine();
    // Deletes the current line (after the beforeDelete hook).
    bool deleteLine();
    // What the focus leaving the grid does: ends the cell edit and saves the
    // line, except a new line whose last cell that takes typing was never
    // filled, which stays pending as typed (isAddingNew() tells). False when
    // the cell or the save was refused or failed (the error handler was
    // told). A window that is about to requery the grid, or to close, runs
    // it first and asks the user about a new line still pending: setSql(),
    // refresh() and clear() drop it.
    bool saveOnLeaving();

    // Hooks. The cell hook returns false to refuse (it tells the user itself);
    // the line hooks return their Verdict, which the grid reports.
    using ColUpdateHook = std::function<bool(int col, const QVariant &oldValue, QString &text)>;
    using LineHook = std::function<Verdict()>;
    void setBeforeColUpdate(ColUpdateHook hook) { beforeColUpdate_ = std::move(hook); }
    void setBeforeUpdate(LineHook hook) { beforeUpdate_ = std::move(hook); }
    void setBeforeDelete(LineHook hook) { beforeDelete_ = std::move(hook); }
    void setErrorHandler(std::function<void(const Error &)> handler) { errorHandler_ = std::move(handler); }
    // In a program window: what the focus leaving the grid for a control that
    // causes validation checks, in place of saveOnLeaving() (which the
    // window's check may run itself); false keeps the focus in the grid and
    // stops the move.
    void setLeavingCheck(std::function<bool()> check) { leavingCheck_ = std::move(check); }
    // Sees every key press (also while a cell is being edited) before the
    // grid; returns true when it took the key.
    void setKeyHook(std::function<bool(QKeyEvent *)> hook) { keyHook_ = std::move(hook); }

    // ---- keys
    void setKeepsEnter(bool keeps) { keepsEnter_ = keeps; }
    bool keepsEnter() const { return keepsEnter_; }
    void setEnterMovesLikeTab(bool moves) { enterMovesLikeTab_ = moves; }
    bool enterMovesLikeTab() const { return enterMovesLikeTab_; }
    bool claimsKey(const QKeyEvent &event) const override;

    QSize sizeHint() const override;

signals:
    void rowColChanged(int previousRow, int previousColumn);
    void currentRowChanged(int row);
    void headClick(int col);
    void clicked();
    void doubleClicked();
    void buttonClicked(int col);
    void gotFocus();
    void lostFocus();
    void onAddNew();             // a pending new line has started: fill its cells
    void colEdit(int col);       // the user started to edit a cell
    void change(int col);        // the user changed the text of the open editor
    void afterColUpdate(int col);
    void afterUpdate();
    void afterDelete();
    // The grid has read its rows from a query given or refreshed (setSql,
    // setKeyedSql, setHiddenKeyedSql, refresh): one per listing built.
    void rowsRead();

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The event handlers proper, run under guarded() by the overrides.
    void onMousePressEvent(QMouseEvent *event);
    void onMouseReleaseEvent(QMouseEvent *event);
    void onMouseDoubleClickEvent(QMouseEvent *event);
    void onKeyPressEvent(QKeyEvent *event);
    void onFocusInEvent(QFocusEvent *event);
    void onFocusOutEvent(QFocusEvent *event);
    bool onEventFilter(QObject *watched, QEvent *event);

    struct Column
    {
        QString caption;
        bool captionSet = false;
        int widthTwips = -1;   // -1: not set
        // A column formatted as a number is never narrower than its caption
        // nor than the widest value it has shown since its rows were read; a
        // column without a format, than the widest number it has shown.
        int valuesPixels = 0;
        QString format;
        bool number = false;   // the format is a number pattern
        Qt::Alignment alignment;
        bool visible = true;
        bool locked = false;
        bool button = false;
    };
    enum class Hit { None, Cell, Header, Selector, Button };

    db::Database *database() const;
    Column &column(int col);
    const Column *columnAt(int col) const;
    // A column's width on screen as last fitted (0: not shown).
    int columnPixels(int col) const;
    // The width it takes from its settings, caption and values shown.
    int fittedPixels(int col, const QFontMetrics &metrics) const;
    int captionFit(int col, const QFontMetrics &metrics) const;
    // The settings of the columns, the font or the grid's size changed, or
    // the rows were read: every width is worked out again.
    void fitColumns();
    // The rows on screen or their values changed (those of `row` alone, when
    // given): the number columns widen to what they show now.
    void fitShownValues(int row = -1);
    // Widens the number columns to the values of the rows on screen (of
    // `row` alone, when given and on screen); true when one grew.
    bool growNumberColumns(int row = -1);
    void measureColumns();
    void forgetShownValues();
    bool shown(int col) const;
    int columnX(int col) const;       // unscrolled x in the data area
    int totalWidth() const;
    int headerHeight() const { return rowHeight_; }
    int displayRows() const;          // records listed + pending line + empty new line
    int rowsKnown() const;            // the records whose keys have been read
    // The records of the list: those whose keys have been read, or as many
    // as the list was counted where it is read as shown.
    int rowsListed() const;
    // Reads the keys of records up to `count` (all: negative) where the list
    // is read as shown; a failed read is told (Operation::Read) and gives false.
    bool readKeysUpTo(int count);
    // Reads the rows on screen that are not read yet, and the keys of a
    // screen past them where the list is read as shown. A failed read is told
    // (Operation::Read) once: until the rows on screen change, a paint that
    // finds them missing does not try again (`fromPaint`).
    void readShownRows(bool fromPaint = false);
    // A cell's value as painted: what has been read, never a read.
    QVariant shownValue(int row, int col) const;
    // The column that says a row was deleted: the first shown one but the key.
    int goneColumn() const;
    bool isRecordRow(int row) const;
    bool isPendingRow(int row) const;
    bool isEmptyNewRow(int row) const;
    bool showsNewRow() const;
    QVariant displayValue(int row, int col) const;
    QString displayText(int row, int col) const;
    bool cellEditable(int row, int col);
    Hit hitTest(const QPoint &pos, int *row, int *col) const;
    QRect buttonRect(int row, int col) const;

    bool moveTo(int row, int col);
    void moveBy(int rows, int cols);
    int nextShownColumn(int from, int step) const;
    void ensureVisible(int row, int col);
    void updateScrollBars();
    void emitMoved(int previousRow, int previousCol);

    bool openEditor(const QString &text, bool typed);
    void closeEditor();
    void placeEditor();
    bool startNewLine();
    bool saveLine();
    // The database the grid reads and writes; throws when it has none.
    db::Database &requireDatabase() const;
    // What setSql() and setKeyedSql() do once the rows are read.
    void queried(const QString &sql, const QVariantList &params);
    // Runs a write on the database; a database error is reported for `op`
    // and gives false.
    bool writeThrough(Error::Operation op, const std::function<void(db::Database &)> &work);
    // Reports a refusal in the hook's words, else in `byDefault`.
    void reportCancelled(Error::Operation op, const Verdict &verdict, const QString &byDefault);
    // Reports (Operation::CellValue) that column `col` could not be written
    // because the write target could not be read; nothing when it was read.
    void reportUnresolved(int col);
    bool toValue(int col, const QVariant &input, QVariant *value, QString *error);
    // toValue(), a text that is no value reported to the error handler.
    bool readValue(int col, const QVariant &input, QVariant *value);
    void report(const Error &error);
    // A read the file refused, told as report() tells it.
    void reportRead(const db::Error &ex);
    void registerCheck();
    void focusLeft(Qt::FocusReason reason);
    bool newLineComplete() const;
    bool handleKey(QKeyEvent *event, bool inEditor);
    static bool isTab(const QKeyEvent &event);
    static bool tabForward(const QKeyEvent &event);
    bool typable(int col) const;
    bool takesTyping() const;
    // The cursor's route through the cells, for Tab, Shift+Tab and Enter.
    bool nextCell(bool forward, int *row, int *col) const;
    bool stepCursor(bool forward);

    std::unique_ptr<detail::GridModel> model_;
    db::Database *database_ = nullptr;
    QString sql_;
    QVariantList params_;
    QString keyField_;   // the key column of a keyed query; empty for setSql()
    bool asShown_ = false;     // setKeyedSqlAsShown
    QString rowsSql_;          // the list its rows are read from by key (setKeyedSql(), setKeyedSqlAsShown())
    QVariantList rowsParams_;
    QString countSql_;         // and the list counted
    bool readingShown_ = false;     // readShownRows() under way
    bool shownRefused_ = false;     // its last read failed and was told
    int refusedFirst_ = -1;         // the first row on screen then
    bool shownReadQueued_ = false;  // a paint found rows not read
    bool hiddenKey_ = false;   // the key is not one of the grid's columns
    bool captionsFit_ = false;   // setColumnsFitCaptions
    bool hasQuery_ = false;

    QList<Column> columns_;
    std::vector<int> widths_;   // each field's width on screen, in pixels, as fitted
    int rowHeight_ = 0;
    bool recordSelectors_ = true;
    bool rowHighlight_ = false;
    QColor fore_, back_;

    int row_ = -1;
    int col_ = 0;
    bool lineSelected_ = false;

    bool allowUpdate_ = false;
    bool allowAddNew_ = false;
    bool allowDelete_ = false;
    bool keepsEnter_ = false;
    bool enterMovesLikeTab_ = false;

    QLineEdit *editor_ = nullptr;
    bool editing_ = false;
    bool editChanged_ = false;
    bool inChange_ = false;
    int editCol_ = -1;

    int pressedHeader_ = -1;
    bool pressedData_ = false;
    bool hasFocusWithin_ = false;
    QPointer<Form> checkedBy_;

    ColUpdateHook beforeColUpdate_;
    LineHook beforeUpdate_;
    LineHook beforeDelete_;
    std::function<void(const Error &)> errorHandler_;
    std::function<bool(QKeyEvent *)> keyHook_;
    std::function<bool()> leavingCheck_;
};

} // namespace ui
