#include "platform/ui/datagrid_model.h"

#include <sqlite3.h>

#include <limits>

namespace ui::detail {

namespace {

[[noreturn]] void fail(const QString &message, int code = SQLITE_ERROR)
{
    throw db::Error(db::Error::Origin::Engine, code, message);
}

// Keyed rows are read this many at a time, and at most this many blocks are
// kept (about as many rows as a screen shows a hundred times over).
constexpr int kBlockRows = 256;
constexpr int kMaxBlocks = 64;

// A key as the lookup of read rows holds it.
QString keyText(const QVariant &key)
{
    return QString::number(key.typeId()) + QLatin1Char(':') + key.toString();
}

// The query as the subquery of a keyed read.
QString wrapped(const QString &sql)
{
    return QStringLiteral("select * from (") + sql + QStringLiteral("\n)");
}

// The result's column names, and each case-folded name's first position.
void readNames(const db::Snapshot &result, std::vector<QString> &names, QHash<QString, int> &folded)
{
    const int n = result.fieldCount();
    names.reserve(std::size_t(n));
    for (int i = 0; i < n; ++i) {
        names.push_back(result.fieldName(i));
        const QString key = names.back().toCaseFolded();
        if (!folded.contains(key))
            folded.insert(key, i);
    }
}

// A whole number as the database layer reads an integer.
QVariant wholeKeyValue(qint64 v)
{
    if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max())
        return QVariant(int(v));
    return QVariant(qlonglong(v));
}

// The key is kept as a whole number: it comes back as the same value.
bool wholeKey(const QVariant &key, qint64 *v)
{
    if (key.typeId() == QMetaType::Int) {
        *v = key.toInt();
        return true;
    }
    if (key.typeId() == QMetaType::LongLong) {
        *v = key.toLongLong();
        return *v < std::numeric_limits<int>::min() || *v > std::numeric_limits<int>::max();
    }
    return false;
}

} // namespace

// ---------------------------------------------------------------- keys

void KeyList::clear()
{
    whole_.clear();
    values_.clear();
    asValues_ = false;
    size_ = 0;
}

void KeyList::push_back(const QVariant &key)
{
    if (!asValues_) {
        qint64 v = 0;
        if (wholeKey(key, &v)) {
            if (size_ % kBlock == 0) {
                whole_.emplace_back();
                whole_.back().reserve(kBlock);
            }
            whole_.back().push_back(v);
            ++size_;
            return;
        }
        // From now on every key as its value.
        values_.reserve(size_ + 1);
        for (std::size_t i = 0; i < size_; ++i)
            values_.push_back((*this)[i]);
        whole_.clear();
        asValues_ = true;
    }
    values_.push_back(key);
    ++size_;
}

QVariant KeyList::operator[](std::size_t i) const
{
    if (asValues_)
        return values_[i];
    return wholeKeyValue(whole_[i / kBlock][i % kBlock]);
}

// ---------------------------------------------------------------- rows

void GridModel::load(db::Database &db, const QString &sql, const QVariantList &params)
{
    db::Snapshot snapshot = db.snapshot(sql, params);   // throws: nothing changed yet
    std::vector<QString> names;
    QHash<QString, int> folded;
    readNames(snapshot, names, folded);
    snapshot_ = std::move(snapshot);
    names_ = std::move(names);
    folded_ = std::move(folded);
    const int count = snapshot_.recordCount();
    rows_.resize(std::size_t(count));
    for (int i = 0; i < count; ++i)
        rows_[std::size_t(i)] = i;
    saved_.clear();
    keyCol_ = -1;
    keyName_.clear();
    keyedSql_.clear();
    keyedParams_.clear();
    source_ = nullptr;
    keys_.clear();
    keysComplete_ = true;
    rowsSql_.clear();
    rowsParams_.clear();
    blocks_.clear();
    discardLine();
}

void GridModel::loadKeyed(db::Database &db, const QString &sql, const QVariantList &params,
                          const QString &keyField, std::function<db::Database *()> source, bool hiddenKey,
                          const std::vector<QVariant> *givenKeys, const QString &rowsSql,
                          const QVariantList &rowsParams)
{
    // The column names, from the query without rows; then the keys in the
    // query's order. The engine reads the keys alone where an index holds
    // them in that order.
    db::Snapshot columns = db.snapshot(wrapped(sql) + QStringLiteral(" where 0"), params);
    std::vector<QString> names;
    QHash<QString, int> folded;
    readNames(columns, names, folded);
    const int keyCol = folded.value(keyField.toCaseFolded(), -1);
    if (keyCol < 0)
        fail(QStringLiteral("the query has no column %1").arg(keyField));
    if (hiddenKey && keyCol != int(names.size()) - 1)
        fail(QStringLiteral("the hidden key %1 is not the query's last column").arg(keyField));
    const QString keyName = names[std::size_t(keyCol)];
    KeyList keys;
    if (givenKeys) {
        for (const QVariant &key : *givenKeys)
            keys.push_back(key);
    } else {
        // Kept as they are read, nothing copied: the memory a long list takes
        // at each reading is what it keeps.
        db.forEachRow(QStringLiteral("select %1 from (").arg(db::quoteIdentifier(keyName)) + sql
                          + QStringLiteral("\n)"),
                      params, [&keys](const db::Row &row) { keys.push_back(row.value(0)); });
    }

    if (hiddenKey) {
        names.pop_back();
        folded.remove(keyName.toCaseFolded());
    }

    snapshot_ = db::Snapshot();
    names_ = std::move(names);
    folded_ = std::move(folded);
    keyCol_ = keyCol;
    keyName_ = keyName;
    keyedSql_ = sql;
    keyedParams_ = params;
    source_ = std::move(source);
    keysComplete_ = true;
    rowsSql_ = rowsSql;
    rowsParams_ = rowsParams;
    blocks_.clear();
    setKeys(std::move(keys));
}

void GridModel::loadShown(db::Database &db, const QString &sql, const QVariantList &params,
                          const QString &keyField, std::function<db::Database *()> source, int firstRows,
                          const QString &rowsSql, const QVariantList &rowsParams, const QString &countSql)
{
    // The first rows whole, in the query's order, and with them the column
    // names (also of a query without rows) and the first keys: one pass that
    // stops where the rows that fill the grid end.
    const int wanted = qBound(1, firstRows, kBlockRows);
    QVariantList firstParams = params;
    firstParams << wanted;
    db::Snapshot first = db.snapshot(wrapped(sql) + QStringLiteral(" limit ?"), firstParams);
    std::vector<QString> names;
    QHash<QString, int> folded;
    readNames(first, names, folded);
    const int keyCol = folded.value(keyField.toCaseFolded(), -1);
    if (keyCol < 0)
        fail(QStringLiteral("the query has no column %1").arg(keyField));
    KeyList keys;
    Block block;
    for (int r = 0; !first.eof(); first.moveNext(), ++r) {
        keys.push_back(first.value(keyCol));
        block.rowOf.push_back(r);
    }
    block.covered = int(keys.size());
    block.rows = std::move(first);
    // Where more rows follow, the whole list's length for the scroll bar:
    // counted, none of its rows read (the engine counts the entries of an
    // index that holds the columns the condition tests).
    const bool complete = int(keys.size()) < wanted;
    qint64 listed = qint64(keys.size());
    if (!complete)
        listed = db.scalar(QStringLiteral("select count(*) from (") + (countSql.isEmpty() ? sql : countSql)
                               + QStringLiteral("\n)"),
                           params)
                     .toLongLong();

    snapshot_ = db::Snapshot();
    keyName_ = names[std::size_t(keyCol)];
    names_ = std::move(names);
    folded_ = std::move(folded);
    keyCol_ = keyCol;
    keyedSql_ = sql;
    keyedParams_ = params;
    source_ = std::move(source);
    keysComplete_ = complete;
    listed_ = int(std::min<qint64>(listed, std::numeric_limits<int>::max()));
    rowsSql_ = rowsSql;
    rowsParams_ = rowsParams;
    blocks_.clear();
    if (block.covered > 0)
        blocks_.emplace(0, std::move(block));
    setKeys(std::move(keys));
}

void GridModel::setKeys(KeyList keys)
{
    keys_ = std::move(keys);
    rows_.resize(keys_.size());
    for (std::size_t i = 0; i < keys_.size(); ++i)
        rows_[i] = int(i);
    saved_.clear();
    discardLine();
}

void GridModel::readKeys(int count)
{
    if (keysComplete_ || (count >= 0 && keys_.size() >= std::size_t(count)))
        return;
    db::Database *db = source_ ? source_() : nullptr;
    if (!db)
        fail(QStringLiteral("the grid has no database"));
    // At least twice as many as are known: reading them all a screen at a
    // time would read the first ones again and again.
    const qint64 limit =
        count < 0 ? -1 : std::max<qint64>({qint64(count), 2 * qint64(keys_.size()), qint64(kBlockRows)});
    QString sql = QStringLiteral("select %1 from (").arg(db::quoteIdentifier(keyName_)) + keyedSql_
                  + QStringLiteral("\n)");
    QVariantList params = keyedParams_;
    if (limit >= 0) {
        sql += QStringLiteral(" limit ?");
        params << limit;
    }
    KeyList keys;
    db->forEachRow(sql, params, [&keys](const db::Row &row) { keys.push_back(row.value(0)); });
    keysComplete_ = limit < 0 || qint64(keys.size()) < limit;
    bool same = keys.size() >= keys_.size();
    for (std::size_t i = 0; same && i < keys_.size(); ++i)
        same = keyText(keys[i]) == keyText(keys_[i]);
    if (same) {
        // The records known stay as they are, with their rows read.
        const std::size_t known = keys_.size();
        keys_ = std::move(keys);
        rows_.resize(keys_.size());
        for (std::size_t i = known; i < keys_.size(); ++i)
            rows_[i] = int(i);
        // A block read while its last keys were not known yet is read again
        // as a whole when one of those is shown.
        return;
    }
    blocks_.clear();
    setKeys(std::move(keys));
}

void GridModel::readRows(int first, int last)
{
    first = qMax(0, first);
    last = qMin(last, recordCount());
    for (int record = first; record < last; ++record) {
        const int r = rows_[std::size_t(record)];
        if (r >= 0 && keyCol_ >= 0)
            blockOf(r);
    }
}

GridModel::RowState GridModel::rowState(int record) const
{
    if (record < 0 || record >= recordCount())
        return RowState::NotRead;
    const int r = rows_[std::size_t(record)];
    if (r < 0 || keyCol_ < 0)
        return RowState::Read;
    const Block *b = readBlockOf(r);
    if (!b)
        return RowState::NotRead;
    return b->rowOf[std::size_t(r % kBlockRows)] == kNotFound ? RowState::Gone : RowState::Read;
}

GridModel::RowState GridModel::readAgain(int record)
{
    if (record < 0 || record >= recordCount())
        return RowState::NotRead;
    const int r = rows_[std::size_t(record)];
    if (r < 0 || keyCol_ < 0)
        return RowState::Read;
    if (!readBlockOf(r)) {
        blockOf(r);   // read now, by key
        return rowState(record);
    }
    db::Database *db = source_ ? source_() : nullptr;
    if (!db)
        fail(QStringLiteral("the grid has no database"));
    // By its key alone, where blocks are read by key: from the list without
    // what narrows it where the grid was given one.
    QVariantList params = rowsSql_.isEmpty() ? keyedParams_ : rowsParams_;
    params << keys_[std::size_t(r)];
    db::Snapshot row = db->snapshot(wrapped(rowsSql_.isEmpty() ? keyedSql_ : rowsSql_)
                                        + QStringLiteral(" where %1 = ?").arg(db::quoteIdentifier(keyName_)),
                                    params);
    // The block as it is after the read: should it have been let go while
    // the read waited for the file, the row is read again with its block.
    const auto it = blocks_.find(r / kBlockRows);
    if (it == blocks_.end() || r % kBlockRows >= it->second.covered) {
        blockOf(r);
        return rowState(record);
    }
    Block &b = it->second;
    int &at = b.rowOf[std::size_t(r % kBlockRows)];
    if (row.eof()) {
        at = kNotFound;
        return RowState::Gone;
    }
    QVector<QVariant> values(row.fieldCount());
    for (int c = 0; c < row.fieldCount(); ++c)
        values[c] = row.value(c);
    if (at < kNotFound) {
        b.again[std::size_t(againIndex(at))] = std::move(values);
    } else {
        b.again.push_back(std::move(values));
        at = againAt(int(b.again.size()) - 1);
    }
    return RowState::Read;
}

bool GridModel::readValue(int record, int col, QVariant *out) const
{
    if (record >= 0 && record < recordCount() && col >= 0 && col < fieldCount() && keyCol_ >= 0) {
        const int r = rows_[std::size_t(record)];
        if (r >= 0 && col != keyCol_ && !readBlockOf(r))
            return false;
    }
    *out = value(record, col);
    return true;
}

const GridModel::Block *GridModel::readBlockOf(int k) const
{
    const auto it = blocks_.find(k / kBlockRows);
    if (it == blocks_.end() || k % kBlockRows >= it->second.covered)
        return nullptr;
    return &it->second;
}

GridModel::Block &GridModel::blockOf(int k) const
{
    const int block = k / kBlockRows;
    auto it = blocks_.find(block);
    if (it != blocks_.end() && k % kBlockRows < it->second.covered)
        return it->second;
    const int first = block * kBlockRows;
    const int last = qMin(int(keys_.size()), first + kBlockRows);
    db::Database *db = source_ ? source_() : nullptr;
    if (!db)
        fail(QStringLiteral("the grid has no database"));
    Block read;
    read.rowOf.assign(std::size_t(last - first), kNotFound);   // a row not found stays Null
    read.covered = last - first;
    // By key alone: from the list without what narrows it where the grid
    // was given one, so that a row changed since its key was read shows
    // what is stored.
    QVariantList params = rowsSql_.isEmpty() ? keyedParams_ : rowsParams_;
    QString marks;
    QHash<QString, int> where;   // key -> its place in the block
    for (int i = first; i < last; ++i) {
        marks += i == first ? QStringLiteral("?") : QStringLiteral(", ?");
        params << keys_[std::size_t(i)];
        where.insert(keyText(keys_[std::size_t(i)]), i - first);
    }
    read.rows = db->snapshot(wrapped(rowsSql_.isEmpty() ? keyedSql_ : rowsSql_)
                                 + QStringLiteral(" where %1 in (%2)").arg(db::quoteIdentifier(keyName_), marks),
                             params);
    // Only the key is read now; the other values when they are asked for.
    for (int r = 0; !read.rows.eof(); read.rows.moveNext(), ++r) {
        const auto at = where.constFind(keyText(read.rows.value(keyCol_)));
        if (at != where.constEnd())
            read.rowOf[std::size_t(*at)] = r;
    }
    if (blocks_.size() >= std::size_t(kMaxBlocks))
        blocks_.clear();
    blocks_.erase(block);
    return blocks_.emplace(block, std::move(read)).first->second;
}

QVariant GridModel::keyedValue(int k, int col) const
{
    Block *b = nullptr;
    try {
        b = &blockOf(k);
    } catch (const db::Error &) {
        return QVariant();   // Null this time, read again next time
    }
    const int r = b->rowOf[std::size_t(k % kBlockRows)];
    if (r == kNotFound)
        return QVariant();
    if (r < 0) {
        const QVector<QVariant> &again = b->again[std::size_t(againIndex(r))];
        return col < again.size() ? again[col] : QVariant();
    }
    if (col >= b->rows.fieldCount())
        return QVariant();
    b->rows.move(r);
    return b->rows.value(col);
}

bool GridModel::readColumn(int col, std::vector<QVariant> *out) const
{
    if (keyCol_ < 0 || col == keyCol_ || col < 0 || col >= fieldCount())
        return false;
    db::Database *db = source_ ? source_() : nullptr;
    if (!db)
        return false;
    std::vector<QVariant> byKey(keys_.size());
    try {
        db::Snapshot rs = db->snapshot(QStringLiteral("select %1, %2 from (")
                                           .arg(db::quoteIdentifier(keyName_),
                                                db::quoteIdentifier(names_[std::size_t(col)]))
                                           + keyedSql_ + QStringLiteral("\n)"),
                                       keyedParams_);
        QHash<QString, int> position;
        position.reserve(qsizetype(keys_.size()));
        for (std::size_t i = 0; i < keys_.size(); ++i)
            position.insert(keyText(keys_[i]), int(i));
        for (; !rs.eof(); rs.moveNext()) {
            const auto at = position.constFind(keyText(rs.value(0)));
            if (at != position.constEnd())
                byKey[std::size_t(*at)] = rs.value(1);
        }
    } catch (const db::Error &) {
        return false;
    }
    out->assign(rows_.size(), QVariant());
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        const int r = rows_[i];
        (*out)[i] = r < 0 ? saved_[std::size_t(-1 - r)].value(col) : byKey[std::size_t(r)];
    }
    return true;
}

void GridModel::clear()
{
    snapshot_ = db::Snapshot();
    keyCol_ = -1;
    keyName_.clear();
    keyedSql_.clear();
    keyedParams_.clear();
    source_ = nullptr;
    keys_.clear();
    keysComplete_ = true;
    rowsSql_.clear();
    rowsParams_.clear();
    blocks_.clear();
    names_.clear();
    folded_.clear();
    rows_.clear();
    saved_.clear();
    discardLine();
}

QString GridModel::fieldName(int col) const
{
    return col >= 0 && col < fieldCount() ? names_[std::size_t(col)] : QString();
}

int GridModel::fieldIndex(const QString &name) const
{
    return folded_.value(name.toCaseFolded(), -1);
}

QVariant GridModel::value(int record, int col) const
{
    if (record < 0 || record >= recordCount() || col < 0 || col >= fieldCount())
        return QVariant();
    const int r = rows_[std::size_t(record)];
    if (r < 0)
        return saved_[std::size_t(-1 - r)].value(col);
    if (keyCol_ >= 0)
        return col == keyCol_ ? keys_[std::size_t(r)] : keyedValue(r, col);
    snapshot_.move(r);
    return snapshot_.value(col);
}

QVector<QVariant> GridModel::recordValues(int record) const
{
    QVector<QVariant> values(fieldCount());
    for (int c = 0; c < fieldCount(); ++c)
        values[c] = value(record, c);
    return values;
}

// ---------------------------------------------------------------- the line

void GridModel::beginEdit(int record)
{
    line_ = Line::Edited;
    lineRecord_ = record;
    buffer_ = QVector<QVariant>(fieldCount());
    touched_ = QVector<bool>(fieldCount(), false);
}

void GridModel::beginAdd()
{
    line_ = Line::Added;
    lineRecord_ = -1;
    buffer_ = QVector<QVariant>(fieldCount());
    touched_ = QVector<bool>(fieldCount(), false);
}

void GridModel::discardLine()
{
    line_ = Line::Clean;
    lineRecord_ = -1;
    buffer_.clear();
    touched_.clear();
}

bool GridModel::touched(int col) const
{
    return line_ != Line::Clean && col >= 0 && col < touched_.size() && touched_[col];
}

QVariant GridModel::lineValue(int col) const
{
    if (touched(col))
        return buffer_[col];
    if (line_ == Line::Edited)
        return value(lineRecord_, col);
    return QVariant();
}

void GridModel::setLineValue(int col, const QVariant &value)
{
    if (line_ == Line::Clean || col < 0 || col >= buffer_.size())
        return;
    buffer_[col] = value;
    touched_[col] = true;
}

// ---------------------------------------------------------------- writing

void GridModel::setTarget(const QString &table, const QStringList &keyColumns)
{
    target_ = table;
    keyNames_ = keyColumns;
    resolved_ = false;
    resolveError_.reset();
    targetFields_.clear();
    keyFields_.clear();
}

void GridModel::resolve(db::Database &db)
{
    if (resolved_)
        return;
    if (target_.isEmpty())
        fail(QStringLiteral("the grid has no table to write to"));
    QHash<QString, db::Field> fields;
    for (const db::Field &f : db.fields(target_))   // throws for a missing table
        fields.insert(f.name.toCaseFolded(), f);
    QStringList keys = keyNames_;
    if (keys.isEmpty()) {
        for (const db::Index &index : db.indexes(target_))
            if (index.name.compare(QLatin1String("PrimaryKey"), Qt::CaseInsensitive) == 0)
                keys = index.fields;
        if (keys.isEmpty())
            fail(QStringLiteral("%1 has no PrimaryKey index and the grid was given no key columns")
                     .arg(target_));
    }
    for (const QString &k : keys)
        if (!fields.contains(k.toCaseFolded()))
            fail(QStringLiteral("%1 has no field %2").arg(target_, k));
    targetFields_ = std::move(fields);
    keyFields_ = keys;
    resolved_ = true;
}

bool GridModel::writable(db::Database *db, int col)
{
    if (!db || target_.isEmpty() || col < 0 || col >= fieldCount())
        return false;
    if (!resolved_) {
        try {
            resolve(*db);
            resolveError_.reset();
        } catch (const db::Error &e) {
            resolveError_ = e;   // the grid tells the user when it was asked to write
            return false;
        }
    }
    return targetFields_.contains(names_[std::size_t(col)].toCaseFolded());
}

db::Field GridModel::targetField(db::Database *db, int col)
{
    if (!writable(db, col))
        return db::Field();
    return targetFields_.value(names_[std::size_t(col)].toCaseFolded());
}

QVector<QVariant> GridModel::keyValuesOf(int record) const
{
    QVector<QVariant> key;
    for (const QString &k : keyFields_) {
        const int col = fieldIndex(k);
        if (col < 0)
            fail(QStringLiteral("the key field %1 is not a column of the grid's query").arg(k));
        key << value(record, col);
    }
    return key;
}

QString GridModel::keyCondition(QVariantList *params, const QVector<QVariant> &keyValues) const
{
    QString where;
    for (int i = 0; i < keyFields_.size(); ++i) {
        if (i)
            where += QLatin1String(" AND ");
        const QVariant &v = keyValues[i];
        if (!v.isValid() || v.isNull()) {
            where += db::quoteIdentifier(keyFields_[i]) + QLatin1String(" IS NULL");
        } else {
            where += db::quoteIdentifier(keyFields_[i]) + QLatin1String(" = ?");
            *params << v;
        }
    }
    return where;
}

// Reads the line back from the target, so the grid shows what was stored
// (defaults, converted values, what a trigger made of it).
void GridModel::reread(db::Database &db, const QVector<QVariant> &keyValues,
                       QVector<QVariant> *values)
{
    QString cols;
    std::vector<int> which;
    for (int c = 0; c < fieldCount(); ++c) {
        const auto it = targetFields_.constFind(names_[std::size_t(c)].toCaseFolded());
        if (it == targetFields_.constEnd())
            continue;
        if (!cols.isEmpty())
            cols += QLatin1String(", ");
        cols += db::quoteIdentifier(it->name);
        which.push_back(c);
    }
    if (which.empty())
        return;
    QVariantList params;
    const QString where = keyCondition(&params, keyValues);
    db::Snapshot back = db.snapshot(
        QStringLiteral("SELECT %1 FROM %2 WHERE %3").arg(cols, db::quoteIdentifier(target_), where),
        params);
    if (back.recordCount() != 1)
        return;
    for (std::size_t i = 0; i < which.size(); ++i)
        (*values)[which[i]] = back.value(int(i));
}

void GridModel::saveLine(db::Database &db)
{
    if (line_ == Line::Clean)
        return;
    resolve(db);
    const QString table = db::quoteIdentifier(target_);

    QStringList cols;
    QVariantList params;
    std::vector<int> written;   // the columns of `cols`
    for (int c = 0; c < fieldCount(); ++c) {
        if (!touched_[c])
            continue;
        const auto it = targetFields_.constFind(names_[std::size_t(c)].toCaseFolded());
        if (it == targetFields_.constEnd())
            continue;
        cols << db::quoteIdentifier(it->name);
        params << buffer_[c];
        written.push_back(c);
    }

    QVector<QVariant> values = line_ == Line::Added ? buffer_ : recordValues(lineRecord_);
    for (int c = 0; c < fieldCount(); ++c)
        if (touched_[c])
            values[c] = buffer_[c];
    // The key after the save, to read the line back; missing when a key field
    // is not in the query (the line then shows what was typed).
    QVector<QVariant> newKey;
    bool keyKnown = true;
    for (const QString &k : keyFields_) {
        const int col = fieldIndex(k);
        if (col < 0) {
            keyKnown = false;
            break;
        }
        newKey << values[col];
    }

    db::Transaction tx(db);
    if (line_ == Line::Added) {
        if (cols.isEmpty()) {
            db.execute(QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table));
        } else {
            QString marks = QStringLiteral("?");
            for (int i = 1; i < cols.size(); ++i)
                marks += QLatin1String(", ?");
            db.execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                           .arg(table, cols.join(QLatin1String(", ")), marks),
                       params);
        }
    } else {
        if (cols.isEmpty()) {
            tx.rollback();
            discardLine();
            return;
        }
        QVariantList keyParams;
        const QVector<QVariant> oldKey = keyValuesOf(lineRecord_);
        QString where = keyCondition(&keyParams, oldKey);
        const int matches = db.scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE %2").arg(table, where),
                                      keyParams).toInt();
        if (matches == 0)
            fail(QStringLiteral("the line was deleted by another user"), SQLITE_NOTFOUND);
        if (matches > 1)
            fail(QStringLiteral("the key of the line matches %1 lines of %2").arg(matches).arg(target_),
                 SQLITE_CONSTRAINT);
        // The line is written only while the columns it changes still hold
        // what this grid read. The count says so (a view written by its
        // INSTEAD OF triggers reports no changed rows), and the UPDATE repeats
        // the test. Otherwise another user changed the line: nothing is
        // written and the grid shows the line as it is now.
        const QVector<QVariant> old = recordValues(lineRecord_);
        for (const int c : written)
            where += QLatin1String(" AND ")
                + db::unchangedCondition(targetFields_.value(names_[std::size_t(c)].toCaseFolded()).name,
                                         old[c], &keyParams);
        if (db.scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE %2").arg(table, where), keyParams).toInt()
            == 0) {
            QVector<QVariant> current = old;
            reread(db, oldKey, &current);
            tx.rollback();
            storeRecord(lineRecord_, current);
            discardLine();
            throw db::writeConflictError();
        }
        QString sets;
        for (const QString &c : cols) {
            if (!sets.isEmpty())
                sets += QLatin1String(", ");
            sets += c + QLatin1String(" = ?");
        }
        db.execute(QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(table, sets, where),
                   params + keyParams);
    }
    if (keyKnown)
        reread(db, newKey, &values);
    tx.commit();

    if (line_ == Line::Added) {
        saved_.push_back(values);
        rows_.push_back(-1 - int(saved_.size() - 1));
    } else {
        storeRecord(lineRecord_, values);
    }
    discardLine();
}

void GridModel::storeRecord(int record, const QVector<QVariant> &values)
{
    int &r = rows_[std::size_t(record)];
    if (r >= 0) {
        saved_.push_back(values);
        r = -1 - int(saved_.size() - 1);
    } else {
        saved_[std::size_t(-1 - r)] = values;
    }
}

void GridModel::removeRecord(db::Database &db, int record)
{
    if (record < 0 || record >= recordCount())
        fail(QStringLiteral("no line %1").arg(record), SQLITE_RANGE);
    resolve(db);
    const QString table = db::quoteIdentifier(target_);
    QVariantList params;
    const QString where = keyCondition(&params, keyValuesOf(record));
    db::Transaction tx(db);
    const int matches = db.scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE %2").arg(table, where),
                                  params).toInt();
    if (matches > 1)
        fail(QStringLiteral("the key of the line matches %1 lines of %2").arg(matches).arg(target_),
             SQLITE_CONSTRAINT);
    if (matches == 1)
        db.execute(QStringLiteral("DELETE FROM %1 WHERE %2").arg(table, where), params);
    tx.commit();
    // A line that another user deleted already goes from the grid as well.
    rows_.erase(rows_.begin() + record);
    if (line_ == Line::Edited) {
        if (lineRecord_ == record)
            discardLine();
        else if (lineRecord_ > record)
            --lineRecord_;
    }
}

} // namespace ui::detail
