/*
 * Implements the recordsets over two kinds of cursor: a read-only one that loads a whole query
 * into memory, and one on a single table that works by row id. The public classes at the end only
 * forward to the cursor they own, and the moves drop a pending edit first. Shared cursor code
 * resolves field names and collects edited values in a buffer with a touched flag for each column.
 * The table cursor keeps one row, and loads the ordered list of row ids when a move, a position or
 * a removal needs it. Saving and deleting run as separate statements by row id, after which the
 * cursor decides whether that list still holds.
 */
#include "platform/db/recordset.h"

#include "platform/db/cursor_p.h"
#include "platform/db/database.h"
#include "platform/db/schema.h"

#include <optional>
#include <unordered_map>

namespace db {
namespace detail {

// Reports the layer's own checks with Origin::Engine as well, so the code passed here is read as
// an SQLite result code.
void layerError(const QString &message, int code)
{
    throw Error(Error::Origin::Engine, code, message);
}

namespace {

[[noreturn]] void noCurrentRecord()
{
    layerError(QStringLiteral("no hay registro actual"));
}

// Row ids in cursor order; a deleted row stays as a tombstone so positions of
// the other rows do not move.
struct KeyList
{
    // ids and dead run in parallel, one entry per row, and live counts the zeros in dead; push()
    // and kill() keep the three in step.
    std::vector<qint64> ids;
    std::vector<char> dead;
    int live = 0;

    int size() const { return int(ids.size()); }
    void clear()
    {
        ids.clear();
        dead.clear();
        live = 0;
    }
    void push(qint64 id)
    {
        ids.push_back(id);
        dead.push_back(0);
        ++live;
    }
    void kill(int i)
    {
        // The test makes a repeated kill harmless: without it live would drop twice for one row
        // and the shortcuts that compare live with size() would go wrong.
        if (!dead[std::size_t(i)]) {
            dead[std::size_t(i)] = 1;
            --live;
        }
    }
    bool alive(int i) const { return i >= 0 && i < size() && !dead[std::size_t(i)]; }
    // The search includes `from` itself, so callers pass pos_ + 1 to leave a live row. The result
    // size() means there is none, which goTo() turns into Eof.
    int nextLive(int from) const
    {
        for (int i = std::max(from, 0); i < size(); ++i)
            if (!dead[std::size_t(i)])
                return i;
        return size();
    }
    // Mirror of nextLive(): it includes `from`, and -1 stands for "before the first row", which
    // goTo() turns into Bof.
    int prevLive(int from) const
    {
        for (int i = std::min(from, size() - 1); i >= 0; --i)
            if (!dead[std::size_t(i)])
                return i;
        return -1;
    }
    // Turns a position as the caller counts it, without deleted rows, into an index of ids. With
    // three rows of which the middle one is dead, nth(1) passes index 0, skips index 1 and returns
    // 2. A negative n gives -1, and one past the end gives size().
    int nth(int n) const
    {
        if (n < 0)
            return -1;
        // With no tombstones position and index are the same, so the scan is needed only after a
        // deletion.
        if (live == size())
            return std::min(n, size());
        for (int i = 0; i < size(); ++i)
            if (!dead[std::size_t(i)] && n-- == 0)
                return i;
        return size();
    }
    // Inverse of nth() for a live row: counts the live rows ahead of it. With the middle of three
    // rows dead, rank(2) is 1.
    int rank(int index) const
    {
        if (live == size())
            return index;
        int r = 0;
        for (int i = 0; i < index; ++i)
            r += dead[std::size_t(i)] ? 0 : 1;
        return r;
    }
};

QString columnList(const std::vector<QString> &names)
{
    QString s;
    for (const QString &n : names) {
        if (!s.isEmpty())
            s += QLatin1String(", ");
        s += quoteIdentifier(n);
    }
    return s;
}

// INSERT texts for the fields a caller set, kept for the next row that sets
// the same fields (so a loop builds each text once).
class WriteSql
{
public:
    // Returns a reference to the cached text, which the next call with other fields replaces. The
    // cache is keyed by the touched flags alone, not by table or columns, so one WriteSql must
    // serve a single table.
    const QString &insert(const QString &table, const std::vector<QString> &columns,
                          const std::vector<bool> &touched)
    {
        // The empty-text test covers the first call for a table whose flags happen to equal the
        // initial empty mask.
        if (touched != insertMask_ || insertSql_.isEmpty()) {
            QString cols, marks;
            for (std::size_t i = 0; i < touched.size(); ++i) {
                if (!touched[i])
                    continue;
                if (!cols.isEmpty()) {
                    cols += QLatin1String(", ");
                    marks += QLatin1String(", ");
                }
                cols += quoteIdentifier(columns[i]);
                marks += QLatin1Char('?');
            }
            // A new record saved with no field set has no column list to write, so it takes the
            // DEFAULT VALUES form; fields left out of a list likewise get their defaults from the
            // engine.
            insertSql_ = cols.isEmpty()
                ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quoteIdentifier(table))
                : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(quoteIdentifier(table), cols, marks);
            insertMask_ = touched;
        }
        return insertSql_;
    }

private:
    std::vector<bool> insertMask_;
    QString insertSql_;
};

// Binds only the touched columns, in ascending column order, because WriteSql::insert() wrote its
// marks in that order from the same flags. Returns the row id the engine gave the new row.
qint64 insertRow(Connection &conn, const QString &sql, const std::vector<bool> &touched,
                 const ValueBuffer &values)
{
    Statement st(conn, sql);
    int n = 0;
    for (std::size_t i = 0; i < touched.size(); ++i)
        if (touched[i])
            st.bind(++n, values, int(i));
    st.step();
    // This value belongs to the connection, so it has to be read before another insert runs on it.
    return sqlite3_last_insert_rowid(conn.handle());
}

[[noreturn]] void deletedByAnotherUser()
{
    layerError(QStringLiteral("el registro fue eliminado por otro usuario"));
}

// Tells a row that was changed from one that is gone, after an UPDATE that matched nothing.
bool rowExists(Connection &conn, const QString &table, qint64 rowid)
{
    Statement st(conn, QStringLiteral("SELECT 1 FROM %1 WHERE rowid = ?").arg(quoteIdentifier(table)));
    st.bindInt64(1, rowid);
    return st.step();
}

// Written: the row was updated. Changed: the row is there but a touched column no longer holds the
// value read. Deleted: no row has that id any more.
enum class UpdateOutcome { Written, Changed, Deleted };

// Writes the touched columns of row `rowid`, only while each of them still
// holds the value this workstation read (`old`, by column), so that another
// user's change in between is never overwritten.
UpdateOutcome updateRow(Connection &conn, const QString &table, const std::vector<QString> &columns,
                        const std::vector<bool> &touched, const ValueBuffer &values,
                        const std::vector<QVariant> &old, qint64 rowid)
{
    // At least one column must be touched, otherwise the SET list would be empty;
    // TableCursor::update() checks this before calling.
    QString sets, where = QStringLiteral("rowid = ?");
    QVariantList oldParams;
    for (std::size_t i = 0; i < touched.size(); ++i) {
        if (!touched[i])
            continue;
        if (!sets.isEmpty())
            sets += QLatin1String(", ");
        sets += quoteIdentifier(columns[i]) + QLatin1String(" = ?");
        where += QLatin1String(" AND ") + unchangedCondition(columns[i], old[i], &oldParams);
    }
    {
        // Parameters are numbered in the order the text uses them: new values, row id, then old
        // values. With columns 0 and 2 touched, 1 and 2 are the new values, 3 is the row id and
        // the old values start at 4. The comparison and the write are one statement, so no other
        // user's change can slip in between them.
        Statement st(conn, QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(quoteIdentifier(table), sets, where));
        int n = 0;
        for (std::size_t i = 0; i < touched.size(); ++i)
            if (touched[i])
                st.bind(++n, values, int(i));
        st.bindInt64(++n, rowid);
        for (const QVariant &v : oldParams)
            st.bind(++n, v);
        st.step();
        // The row id limits the update to one row, so zero changes means the row is missing or
        // failed a comparison; rowExists() then decides which.
        if (sqlite3_changes(conn.handle()) > 0)
            return UpdateOutcome::Written;
    }
    return rowExists(conn, table, rowid) ? UpdateOutcome::Changed : UpdateOutcome::Deleted;
}

void deleteRow(Connection &conn, const QString &table, qint64 rowid)
{
    Statement st(conn, QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(quoteIdentifier(table)));
    st.bindInt64(1, rowid);
    st.step();
}

// --- Snapshot -------------------------------------------------------------------

class SnapshotCursor : public Cursor
{
public:
    // Runs the query to its end here and copies every row, so the connection is needed only during
    // construction and is not kept.
    SnapshotCursor(Connection &conn, const QString &sql, const QVariantList &params)
    {
        Statement st(conn, sql);
        st.bind(params);
        const int n = sqlite3_column_count(st.get());
        std::vector<QString> names;
        std::vector<ColumnKind> kinds;
        for (int i = 0; i < n; ++i) {
            names.push_back(QString::fromUtf8(sqlite3_column_name(st.get(), i)));
            kinds.push_back(kindOfDeclaredType(sqlite3_column_decltype(st.get(), i)));
        }
        setFields(std::move(names), std::move(kinds));
        rows_ = RowStore(n);
        while (st.step())
            rows_.append(st.get(), 0);
        pos_ = 0;
    }

    bool hasCurrent() const override { return pos_ >= 0 && pos_ < rows_.rows(); }
    // The position runs from -1 (before the first row) to rows() (after the last). An empty set
    // has to be tested separately, because there both eof() and bof() hold whatever pos_ is.
    bool eof() const override { return rows_.rows() == 0 || pos_ >= rows_.rows(); }
    bool bof() const override { return rows_.rows() == 0 || pos_ < 0; }
    int count() override { return rows_.rows(); }
    void first() override { pos_ = 0; }
    void last() override { pos_ = rows_.rows() - 1; }
    void next() override
    {
        // From before the first row this step is allowed and lands on row 0; only a position at or
        // past the end is refused, so pos_ never exceeds rows().
        if (eof())
            noCurrentRecord();
        ++pos_;
    }
    void previous() override
    {
        if (bof())
            noCurrentRecord();
        --pos_;
    }
    // With 5 rows, 9 becomes 5, which is eof(), and -3 becomes -1, which is bof().
    void absolute(int position) override { pos_ = std::clamp(position, -1, rows_.rows()); }
    int position() override { return hasCurrent() ? pos_ : -1; }

protected:
    QVariant currentValue(int col) const override { return rows_.value(pos_, col, kinds_[std::size_t(col)]); }

private:
    RowStore rows_;
    int pos_ = 0;
};

// --- Table ------------------------------------------------------------------------

class TableCursor : public Cursor
{
public:
    // The order of the steps matters: setFields() fills names_, which the column list and
    // setOrder() use, and select_ must exist before setOrder() builds the ordered queries from it.
    TableCursor(const std::shared_ptr<Connection> &conn, const QString &table)
        : conn_(conn), table_(table)
    {
        std::vector<QString> names, declared;
        std::vector<ColumnKind> kinds;
        {
            // Looks the name up among real tables first, without regard to case, so a view is
            // refused here although table_info would list its columns.
            Statement st(*conn, QStringLiteral(
                "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND lower(name) = lower(?)"));
            st.bind({table});
            if (!st.step() || sqlite3_column_int(st.get(), 0) == 0)
                layerError(QStringLiteral("no such table: %1").arg(table));
        }
        {
            Statement st(*conn, QStringLiteral("PRAGMA table_info(%1)").arg(quoteIdentifier(table)));
            while (st.step()) {
                names.push_back(QString::fromUtf8(
                    reinterpret_cast<const char *>(sqlite3_column_text(st.get(), 1))));
                kinds.push_back(kindOfDeclaredType(
                    reinterpret_cast<const char *>(sqlite3_column_text(st.get(), 2))));
                declared.push_back(QString::fromUtf8(
                    reinterpret_cast<const char *>(sqlite3_column_text(st.get(), 2))));
            }
        }
        if (names.empty())
            layerError(QStringLiteral("no such table: %1").arg(table));
        setFields(std::move(names), std::move(kinds));
        // Has to follow setFields(), which sizes the text limits and resets them to 0.
        setDeclaredTypes(declared);
        row_ = RowStore(fieldCount());
        const QString q = quoteIdentifier(table_);
        // The row id goes first in each row query, ahead of the fields; takeRow() relies on this
        // when it reads column 0 and stores the rest from column 1.
        select_ = QStringLiteral("SELECT rowid, %1 FROM %2").arg(columnList(names_), q);
        fetchSql_ = select_ + QLatin1String(" WHERE rowid = ?");
        countSql_ = QStringLiteral("SELECT count(*) FROM %1").arg(q);
        anySql_ = QStringLiteral("SELECT 1 FROM %1 LIMIT 1").arg(q);
        setOrder({});
        openAtFirst();
    }

    // --- index and seek
    void setIndex(const QString &name)
    {
        mode_ = UpdatableRecordset::EditMode::None;
        if (name.isEmpty()) {
            index_.clear();
            setOrder({});
        } else {
            Connection &c = *conn_;
            QString physical;
            {
                Statement st(c, QStringLiteral(
                    "SELECT name, tbl_name FROM sqlite_master WHERE type = 'index'"));
                // Indexes are stored under a longer name that ends in two underscores and the
                // caller's name: "usu" matches an index of this table whose name ends in "__usu",
                // in any case.
                const QString suffix = QLatin1String("__") + name;
                while (st.step()) {
                    const QString n = QString::fromUtf8(
                        reinterpret_cast<const char *>(sqlite3_column_text(st.get(), 0)));
                    const QString t = QString::fromUtf8(
                        reinterpret_cast<const char *>(sqlite3_column_text(st.get(), 1)));
                    if (t.compare(table_, Qt::CaseInsensitive) == 0
                        && n.endsWith(suffix, Qt::CaseInsensitive)) {
                        physical = n;
                        break;
                    }
                }
            }
            if (physical.isEmpty())
                layerError(QStringLiteral("table %1 has no index %2").arg(table_, name));
            std::vector<QString> cols;
            {
                Statement st(c, QStringLiteral("PRAGMA index_info(%1)").arg(quoteIdentifier(physical)));
                while (st.step())
                    cols.push_back(QString::fromUtf8(
                        reinterpret_cast<const char *>(sqlite3_column_text(st.get(), 2))));
            }
            index_ = name;
            setOrder(cols);
        }
        openAtFirst();
    }
    const QString &index() const { return index_; }

    // Looks up the first row for the key with one query and without loading the row ids; a later
    // move finds the row's place through resolve(). The key may be shorter than the index but not
    // longer.
    bool seek(const QVariantList &key)
    {
        mode_ = UpdatableRecordset::EditMode::None;
        if (index_.isEmpty())
            layerError(QStringLiteral("seek needs a current index"));
        if (key.isEmpty() || key.size() > int(indexColumns_.size()))
            layerError(QStringLiteral("index %1 has %2 fields, %3 values given")
                           .arg(index_).arg(indexColumns_.size()).arg(key.size()));
        // One text is kept per key length, in slot size - 1. For an index on two fields, a key of
        // one value uses slot 0, compares the first field only and still sorts by both, so the
        // first match in index order is taken. setOrder() empties the slots.
        QString &sql = seekSql_[std::size_t(key.size() - 1)];
        if (sql.isEmpty()) {
            QString where;
            for (int i = 0; i < key.size(); ++i) {
                if (i)
                    where += QLatin1String(" AND ");
                where += quoteIdentifier(indexColumns_[std::size_t(i)]) + QLatin1String(" = ?");
            }
            sql = QStringLiteral("%1 WHERE %2 ORDER BY %3 LIMIT 1").arg(select_, where, order_);
        }
        Statement st(*conn_, sql);
        st.bind(key);
        if (st.step()) {
            takeRow(st.get());
            noMatch_ = false;
        } else {
            // After a miss there is no place to move from: eof() is true and next() and previous()
            // throw, while first(), last(), absolute() or another seek still work.
            state_ = Lost;
            noMatch_ = true;
        }
        return !noMatch_;
    }
    bool noMatch() const { return noMatch_; }
    const QString &table() const { return table_; }

    // --- position
    bool hasCurrent() const override { return state_ == AtRow; }
    // Bof on an empty table also counts as eof(), and the reverse in bof(), so both are true on an
    // empty set. After remove() neither is true until the next move, even if that was the last
    // row.
    bool eof() const override
    {
        return state_ == Eof || state_ == Lost || (state_ == Bof && isEmpty());
    }
    bool bof() const override { return state_ == Bof || (state_ == Eof && isEmpty()); }
    // Once the row ids are loaded the count comes from them, so it agrees with the positions but
    // does not show rows other users have added since.
    int count() override
    {
        if (keysValid_)
            return keys_.live;
        Statement st(*conn_, countSql_);
        st.step();
        return sqlite3_column_int(st.get(), 0);
    }
    void first() override
    {
        ensureKeys();
        goTo(keys_.nextLive(0), +1);
    }
    void last() override
    {
        ensureKeys();
        goTo(keys_.prevLive(keys_.size() - 1), -1);
    }
    // What a step forward means depends on the state: from Bof it enters at the first row, from a
    // row it goes to the next live one, and from a deleted record to the neighbour that followed
    // it. noCurrentRecord() does not return, so the first cases do not run on into Bof.
    void next() override
    {
        switch (state_) {
        case Eof:
        case Lost:
            noCurrentRecord();
        case Bof:
            ensureKeys();
            goTo(keys_.nextLive(0), +1);
            break;
        case AtRow:
            resolve();
            goTo(keys_.nextLive(pos_ + 1), +1);
            break;
        case Deleted:
            goTo(afterDeleted(true), +1);
            break;
        }
    }
    // Mirror of next(): Eof enters at the last row, and Bof or a failed seek throws.
    void previous() override
    {
        switch (state_) {
        case Bof:
        case Lost:
            noCurrentRecord();
        case Eof:
            ensureKeys();
            goTo(keys_.prevLive(keys_.size() - 1), -1);
            break;
        case AtRow:
            resolve();
            goTo(keys_.prevLive(pos_ - 1), -1);
            break;
        case Deleted:
            goTo(afterDeleted(false), -1);
            break;
        }
    }
    // The position counts live rows. If the row there proves to be deleted in the table, goTo()
    // continues forward to the next one.
    void absolute(int position) override
    {
        ensureKeys();
        goTo(keys_.nth(position), +1);
    }
    int position() override
    {
        if (state_ != AtRow)
            return -1;
        resolve();
        return keys_.rank(pos_);
    }

    // --- editing
    void update() override
    {
        Connection &c = *conn_;
        c.checked();
        if (mode_ == UpdatableRecordset::EditMode::AddNew) {
            lastModified_ = insertRow(c, sql_.insert(table_, names_, touched_), touched_, buffer_);
            // The new row's place in the order is unknown, so the list of row ids is dropped and
            // the next move loads it again.
            keysValid_ = false;
            posValid_ = false;
        } else if (mode_ == UpdatableRecordset::EditMode::Edit) {
            UpdateOutcome outcome = UpdateOutcome::Written;
            // An edit that set no field counts as written without running an UPDATE, which would
            // have nothing to set. readValues() supplies the values as they were read, before the
            // row is fetched again below.
            if (std::find(touched_.begin(), touched_.end(), true) != touched_.end())
                outcome = updateRow(c, table_, names_, touched_, buffer_, readValues(), rowid_);
            if (outcome == UpdateOutcome::Deleted)
                deletedByAnotherUser();
            // A changed index field can move the row within the order, so the loaded list no
            // longer fits. Edits to other fields keep it and save a full reload.
            for (std::size_t i = 0; i < touched_.size(); ++i)
                if (touched_[i] && inIndex_[i]) {
                    keysValid_ = false;
                    posValid_ = false;
                }
            // Fetching the row again brings in the values as stored, including fields other users
            // changed. It must come before the conflict is thrown, so that the caller then sees
            // the other user's values.
            Statement st(c, fetchSql_);
            st.bindInt64(1, rowid_);
            if (st.step())
                takeRow(st.get());
            if (outcome == UpdateOutcome::Changed) {
                mode_ = UpdatableRecordset::EditMode::None;
                throw writeConflictError();
            }
            lastModified_ = rowid_;
        } else {
            layerError(QStringLiteral("update without addNew or edit"));
        }
        // Not reached when the insert fails or the edited row is gone: the mode and the buffered
        // values then remain until the caller saves again, cancels or moves.
        mode_ = UpdatableRecordset::EditMode::None;
    }

    void remove() override
    {
        requireCurrent();
        mode_ = UpdatableRecordset::EditMode::None;
        // The place must be found before the delete: a list loaded afterwards would no longer
        // contain the row, and its neighbours could not be told.
        resolve();
        deleteRow(*conn_, table_, rowid_);
        keys_.kill(pos_);
        // pos_ is dead by now, so both searches pass over it. With ids 4, 7 and 9 and 7 removed,
        // next_ becomes 9 and prev_ becomes 4. They are kept as ids, not positions, because a
        // later addNew() and update() can discard the list before the next move.
        const int after = keys_.nextLive(pos_);
        const int before = keys_.prevLive(pos_);
        next_ = after < keys_.size() ? std::optional<qint64>(keys_.ids[std::size_t(after)]) : std::nullopt;
        prev_ = before >= 0 ? std::optional<qint64>(keys_.ids[std::size_t(before)]) : std::nullopt;
        state_ = Deleted;
    }

protected:
    QVariant currentValue(int col) const override { return row_.value(0, col, kinds_[std::size_t(col)]); }

private:
    // Deleted follows remove() and still knows its neighbours; Lost follows a failed seek and has
    // no place in the order. Only AtRow has fields to read.
    enum State { AtRow, Deleted, Bof, Eof, Lost };

    // Rebuilds everything that depends on the order and discards the loaded ids. It does not move
    // the cursor, so openAtFirst() has to follow. With no columns the order is by row id.
    void setOrder(const std::vector<QString> &cols)
    {
        indexColumns_ = cols;
        inIndex_.assign(names_.size(), false);
        order_.clear();
        for (const QString &col : cols) {
            order_ += quoteIdentifier(col) + QLatin1String(", ");
            const int i = fieldIndex(col);
            if (i >= 0)
                inIndex_[std::size_t(i)] = true;
        }
        // The row id breaks ties between equal index values, so the id list, the first-row query
        // and seek() agree on one fixed order.
        order_ += QLatin1String("rowid");
        seekSql_.assign(cols.size(), QString());
        keysSql_ = QStringLiteral("SELECT rowid FROM %1 ORDER BY %2").arg(quoteIdentifier(table_), order_);
        firstSql_ = QStringLiteral("%1 ORDER BY %2 LIMIT 1").arg(select_, order_);
        keysValid_ = false;
        posValid_ = false;
    }

    // Fetches a single row instead of the id list, so opening a large table or changing its index
    // stays cheap.
    void openAtFirst()
    {
        noMatch_ = false;
        Statement st(*conn_, firstSql_);
        if (st.step()) {
            takeRow(st.get());
        } else {
            state_ = Eof;
        }
    }

    // Copies the row out of the statement, so nothing depends on the statement afterwards. It
    // clears posValid_, because a row found by key has no known place in the list; goTo() sets
    // pos_ again after calling this.
    void takeRow(sqlite3_stmt *stmt)
    {
        rowid_ = sqlite3_column_int64(stmt, 0);
        row_.clear();
        row_.append(stmt, 1);
        state_ = AtRow;
        posValid_ = false;
    }

    bool isEmpty() const
    {
        if (keysValid_)
            return keys_.live == 0;
        Statement st(*conn_, anySql_);
        return !st.step();
    }

    // Loads the ids in the current order if they were dropped or never read. The id map goes too,
    // as its positions belong to the old list. Rows that other users add later appear only after
    // the next reload.
    void ensureKeys()
    {
        if (keysValid_)
            return;
        keys_.clear();
        idMap_.clear();
        Statement st(*conn_, keysSql_);
        while (st.step())
            keys_.push(sqlite3_column_int64(st.get(), 0));
        keysValid_ = true;
        posValid_ = false;
    }

    int indexOf(qint64 id)
    {
        // The map is built on first need: stepping through rows keeps pos_ valid and does without
        // it, while a move after a seek or a saved edit needs the lookup.
        if (idMap_.empty()) {
            idMap_.reserve(std::size_t(keys_.size()));
            for (int i = 0; i < keys_.size(); ++i)
                idMap_.emplace(keys_.ids[std::size_t(i)], i);
        }
        const auto it = idMap_.find(id);
        return it == idMap_.end() ? -1 : it->second;
    }

    // Finds the position of the current row in the loaded row ids.
    void resolve()
    {
        ensureKeys();
        if (posValid_)
            return;
        const int i = indexOf(rowid_);
        // Removed rows stay in the map, so finding the id is not enough; the row must also be
        // alive in the list.
        if (i < 0 || !keys_.alive(i))
            deletedByAnotherUser();
        pos_ = i;
        posValid_ = true;
    }

    // Where a move from a deleted current record goes.
    int afterDeleted(bool forward)
    {
        // While the list from remove() is still loaded, pos_ marks the gap and the nearest live
        // row is searched from there. Otherwise the saved neighbour is looked up in the new list,
        // and if there is none or it has gone, the move ends at eof() or bof().
        if (keysValid_ && posValid_)
            return forward ? keys_.nextLive(pos_) : keys_.prevLive(pos_);
        ensureKeys();
        const std::optional<qint64> &to = forward ? next_ : prev_;
        if (!to)
            return forward ? keys_.size() : -1;
        const int i = indexOf(*to);
        if (i < 0)
            return forward ? keys_.size() : -1;
        return i;
    }

    // Makes row `i` current, skipping rows that another user has deleted.
    void goTo(int i, int direction)
    {
        for (;;) {
            if (i < 0) {
                state_ = Bof;
                return;
            }
            if (i >= keys_.size()) {
                state_ = Eof;
                return;
            }
            if (keys_.alive(i)) {
                // The list may be older than the table, so each row is fetched before it is
                // accepted. With ids 4, 7 and 9 and 7 deleted elsewhere, moving on from 4 finds
                // nothing for 7, marks it dead and stops at 9. Each failed fetch removes a row
                // from the live ones, so the loop ends.
                Statement st(*conn_, fetchSql_);
                st.bindInt64(1, keys_.ids[std::size_t(i)]);
                if (st.step()) {
                    takeRow(st.get());
                    pos_ = i;
                    posValid_ = true;
                    return;
                }
                keys_.kill(i);
            }
            i = direction > 0 ? keys_.nextLive(i + 1) : keys_.prevLive(i - 1);
        }
    }

    std::shared_ptr<Connection> conn_;
    QString table_;
    QString index_;
    // Columns of the current index in order, and by table column whether it belongs to that index;
    // update() uses the flags to decide if the id list survives.
    std::vector<QString> indexColumns_;
    std::vector<bool> inIndex_;
    QString select_, fetchSql_, countSql_, anySql_, keysSql_, firstSql_, order_;
    std::vector<QString> seekSql_;
    WriteSql sql_;

    State state_ = Eof;
    RowStore row_;
    qint64 rowid_ = 0;
    // Set by seek() and cleared by a successful one or by openAtFirst(); plain moves leave it as
    // it was.
    bool noMatch_ = false;

    KeyList keys_;
    bool keysValid_ = false;
    std::unordered_map<qint64, int> idMap_;
    // Index of the current row in keys_, or of the gap it left after remove(). It may be used only
    // while posValid_ is true.
    int pos_ = -1;
    bool posValid_ = false;
    std::optional<qint64> next_, prev_;   // neighbours of a deleted current record
};

} // namespace

// --- Cursor (common part) ------------------------------------------------------------

void Cursor::setDeclaredTypes(const std::vector<QString> &declared)
{
    textSizes_.assign(names_.size(), 0);
    for (std::size_t i = 0; i < declared.size() && i < names_.size(); ++i) {
        FieldType type;
        int size = 0;
        if (parseDeclaredType(declared[i], &type, &size) && type == FieldType::Text)
            textSizes_[i] = size;
    }
}

void Cursor::setFields(std::vector<QString> names, std::vector<ColumnKind> kinds)
{
    names_ = std::move(names);
    kinds_ = std::move(kinds);
    exact_.clear();
    folded_.clear();
    // With duplicate names the first column of that name is the one found.
    for (int i = int(names_.size()) - 1; i >= 0; --i) {
        exact_[names_[std::size_t(i)]] = i;
        folded_[names_[std::size_t(i)].toCaseFolded()] = i;
    }
    textSizes_.assign(names_.size(), 0);
    firstOfName_.assign(names_.size(), false);
    // Marks the columns a name lookup may return. With columns id, name, id the last one is false,
    // so the shortcut in fieldIndex() cannot return 2 where the hash gives 0.
    for (int i = 0; i < int(names_.size()); ++i)
        firstOfName_[std::size_t(i)] = exact_.value(names_[std::size_t(i)]) == i;
    hint_ = 0;
}

const QString &Cursor::fieldName(int col) const
{
    checkField(col);
    return names_[std::size_t(col)];
}

// Tries the exact spelling first and the case-folded one second, so two columns that differ only
// in case can both be reached. Returns -1 when neither is found.
int Cursor::fieldIndex(const QString &name) const
{
    // Callers mostly name the fields in column order: try the one after the
    // last found before hashing.
    int i = -1;
    if (hint_ < fieldCount() && firstOfName_[std::size_t(hint_)] && names_[std::size_t(hint_)] == name) {
        i = hint_;
    } else {
        const auto it = exact_.constFind(name);
        i = it != exact_.constEnd() ? it.value() : folded_.value(name.toCaseFolded(), -1);
    }
    if (i >= 0)
        hint_ = i + 1;
    return i;
}

int Cursor::checkedField(const QString &name) const
{
    const int i = fieldIndex(name);
    if (i < 0)
        layerError(QStringLiteral("no such field: %1").arg(name));
    return i;
}

void Cursor::checkField(int col) const
{
    if (col < 0 || col >= fieldCount())
        layerError(QStringLiteral("no field at position %1").arg(col), SQLITE_RANGE);
}

// Chooses the source of a field: a value set in the pending edit comes from the buffer, an unset
// field of a new record is an invalid QVariant, and the rest comes from the current record.
QVariant Cursor::value(int col) const
{
    checkField(col);
    if (mode_ != UpdatableRecordset::EditMode::None && touched_[std::size_t(col)])
        return buffer_.get(col, kinds_[std::size_t(col)]);
    if (mode_ == UpdatableRecordset::EditMode::AddNew)
        return QVariant();
    requireCurrent();
    return currentValue(col);
}

// Returns the stored values of the touched columns, by column number, for the comparison in
// updateRow(); the other entries stay empty. It skips the buffer on purpose, since value() would
// return the new values.
std::vector<QVariant> Cursor::readValues() const
{
    std::vector<QVariant> values(names_.size());
    for (std::size_t i = 0; i < names_.size(); ++i)
        if (touched_[i])
            values[i] = currentValue(int(i));
    return values;
}

void Cursor::requireCurrent() const
{
    if (!hasCurrent())
        noCurrentRecord();
}

// Clears the buffer and the flags, so starting an edit while another is pending discards the
// earlier values.
void Cursor::beginEdit(UpdatableRecordset::EditMode mode)
{
    mode_ = mode;
    buffer_.reset(fieldCount());
    touched_.assign(names_.size(), false);
}

void Cursor::addNew()
{
    beginEdit(UpdatableRecordset::EditMode::AddNew);
}

void Cursor::edit()
{
    requireCurrent();
    beginEdit(UpdatableRecordset::EditMode::Edit);
}

// Checks come before the buffer is touched, so a refused value leaves the field's earlier state
// intact. Only values that are already QStrings are measured; other types pass without a length
// check.
void Cursor::setValue(int col, const QVariant &value)
{
    checkField(col);
    if (mode_ == UpdatableRecordset::EditMode::None)
        layerError(QStringLiteral("setting a field without addNew or edit"));
    const int size = textSizes_[std::size_t(col)];
    if (size > 0 && value.typeId() == QMetaType::QString) {
        // The size counts characters, so a character outside the BMP (two
        // UTF-16 units) counts once.
        const QString &text = *static_cast<const QString *>(value.constData());
        // Starts from the UTF-16 length and takes one off for each low surrogate: a letter
        // followed by one character outside the BMP is 3 units and counts as 2.
        qsizetype characters = text.size();
        for (const QChar c : text)
            if (c.isLowSurrogate())
                --characters;
        if (characters > size)
            layerError(QStringLiteral("el campo %1 admite %2 caracteres y el texto tiene %3")
                           .arg(names_[std::size_t(col)])
                           .arg(size)
                           .arg(characters),
                       SQLITE_TOOBIG);
    }
    buffer_.set(col, value);
    touched_[std::size_t(col)] = true;
}

// Reached by cursors that do not override it, such as the snapshot, and so makes them read-only.
void Cursor::update()
{
    layerError(QStringLiteral("the recordset cannot be updated"));
}

void Cursor::remove()
{
    layerError(QStringLiteral("the recordset cannot be updated"));
}

std::unique_ptr<Cursor> openSnapshot(const std::shared_ptr<Connection> &conn, const QString &sql,
                                     const QVariantList &params)
{
    conn->checked();
    return std::make_unique<SnapshotCursor>(*conn, sql, params);
}

// The table cursor shares ownership of the connection, because it goes on running queries for as
// long as it lives.
std::unique_ptr<Cursor> openTable(const std::shared_ptr<Connection> &conn, const QString &table)
{
    conn->checked();
    return std::make_unique<TableCursor>(conn, table);
}

} // namespace detail

// --- Public classes ----------------------------------------------------------------------

Recordset::Recordset() = default;
Recordset::Recordset(std::unique_ptr<detail::Cursor> cursor) : d_(std::move(cursor)) {}
Recordset::Recordset(Recordset &&) noexcept = default;
Recordset &Recordset::operator=(Recordset &&) noexcept = default;
// Defined here, where Cursor is a complete type; the header only declares it, and unique_ptr needs
// the full type to delete it.
Recordset::~Recordset() = default;

// Every access goes through this check, so a recordset that was default-constructed, closed or
// moved from throws instead of using a null pointer.
detail::Cursor &Recordset::cursor() const
{
    if (!d_)
        detail::layerError(QStringLiteral("the recordset is closed"), SQLITE_MISUSE);
    return *d_;
}

bool Recordset::isOpen() const { return d_ != nullptr; }
void Recordset::close() { d_.reset(); }
int Recordset::fieldCount() const { return cursor().fieldCount(); }
QString Recordset::fieldName(int position) const { return cursor().fieldName(position); }
int Recordset::fieldIndex(const QString &name) const { return cursor().fieldIndex(name); }
QVariant Recordset::value(int position) const { return cursor().value(position); }
QVariant Recordset::value(const QString &name) const
{
    detail::Cursor &c = cursor();
    return c.value(c.checkedField(name));
}
bool Recordset::eof() const { return cursor().eof(); }
bool Recordset::bof() const { return cursor().bof(); }
int Recordset::recordCount() const { return cursor().count(); }

void Recordset::moveFirst()
{
    // cursor() has checked d_ by now, so the next line can use it directly. The edit is dropped
    // before the move, so it stays dropped even if the move throws.
    cursor().cancelUpdate();
    d_->first();
}
void Recordset::moveLast()
{
    cursor().cancelUpdate();
    d_->last();
}
void Recordset::moveNext()
{
    cursor().cancelUpdate();
    d_->next();
}
void Recordset::movePrevious()
{
    cursor().cancelUpdate();
    d_->previous();
}
void Recordset::move(int position)
{
    cursor().cancelUpdate();
    d_->absolute(position);
}
int Recordset::position() const { return cursor().position(); }

void UpdatableRecordset::addNew() { cursor().addNew(); }
void UpdatableRecordset::edit() { cursor().edit(); }
void UpdatableRecordset::setValue(int position, const QVariant &value) { cursor().setValue(position, value); }
void UpdatableRecordset::setValue(const QString &name, const QVariant &value)
{
    detail::Cursor &c = cursor();
    c.setValue(c.checkedField(name), value);
}
void UpdatableRecordset::update() { cursor().update(); }
void UpdatableRecordset::cancelUpdate() { cursor().cancelUpdate(); }
void UpdatableRecordset::remove() { cursor().remove(); }
UpdatableRecordset::EditMode UpdatableRecordset::editMode() const { return cursor().mode(); }
qint64 UpdatableRecordset::lastModified() const { return cursor().lastModified(); }

namespace {
// The cast is not checked at run time: a TableRecordset must hold a cursor made by openTable().
detail::TableCursor &tableCursor(detail::Cursor &c)
{
    return static_cast<detail::TableCursor &>(c);
}
} // namespace

void TableRecordset::setIndex(const QString &name) { tableCursor(cursor()).setIndex(name); }
QString TableRecordset::index() const { return tableCursor(cursor()).index(); }
bool TableRecordset::seek(const QVariantList &key) { return tableCursor(cursor()).seek(key); }
bool TableRecordset::noMatch() const { return tableCursor(cursor()).noMatch(); }
QString TableRecordset::tableName() const { return tableCursor(cursor()).table(); }

} // namespace db
