#pragma once
// What the benchmarks compare against: a query stepped over every row with
// the bare engine, every column read by its type, with text values bound.
#include "interleaved.h"
#include "platform/db/database.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace bench {

// Opens `path` read-only with the bare engine, keyed with `key` and with the
// page cache the program's layer sets, so both sides read from memory alike.
// Ends the benchmark when the file cannot be opened.
inline sqlite3 *openRaw(const QString &path, const QString &key)
{
    sqlite3 *h = nullptr;
    const QByteArray k = key.toUtf8();
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &h, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK
        || sqlite3_key(h, k.constData(), int(k.size())) != SQLITE_OK
        || sqlite3_exec(h, QByteArray("PRAGMA cache_size = -" + QByteArray::number(db::kPageCacheKiB)).constData(),
                        nullptr, nullptr, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "raw open: %s\n", sqlite3_errmsg(h));
        std::exit(2);
    }
    return h;
}

// Runs `sql` with `params` (bound as text) on `handle`; returns the row count
// and adds a checksum of the values read to `sum`, so nothing is optimised away.
inline int readAllRaw(sqlite3 *handle, const QString &sql, const QVariantList &params, qint64 &sum)
{
    sqlite3_stmt *stmt = nullptr;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(handle, text.constData(), int(text.size()), &stmt, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "prepare: %s\n", sqlite3_errmsg(handle));
        std::exit(2);
    }
    std::vector<QByteArray> bound;
    bound.reserve(std::size_t(params.size()));
    for (int i = 0; i < params.size(); ++i) {
        bound.push_back(params[i].toString().toUtf8());
        sqlite3_bind_text(stmt, i + 1, bound.back().constData(), int(bound.back().size()), SQLITE_STATIC);
    }
    int rows = 0;
    const int n = sqlite3_column_count(stmt);
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        ++rows;
        for (int c = 0; c < n; ++c) {
            switch (sqlite3_column_type(stmt, c)) {
            case SQLITE_INTEGER:
                sum += sqlite3_column_int64(stmt, c);
                break;
            case SQLITE_FLOAT:
                sum += qint64(sqlite3_column_double(stmt, c));
                break;
            case SQLITE_TEXT:
                sum += sqlite3_column_bytes(stmt, c) + sqlite3_column_text(stmt, c)[0];
                break;
            default:
                break;
            }
        }
    }
    sqlite3_finalize(stmt);
    return rows;
}

// The same, returning only the checksum.
inline qint64 readChecksum(sqlite3 *handle, const QString &sql, const QVariantList &params)
{
    qint64 sum = 0;
    readAllRaw(handle, sql, params, sum);
    return sum;
}

// The plan of a query, its steps joined by "; ", into `plan`; false (and the
// engine's message) when the query cannot be prepared on `handle`.
inline bool planOf(sqlite3 *handle, const QString &sql, QString *plan)
{
    plan->clear();
    sqlite3_stmt *stmt = nullptr;
    const QByteArray text = ("EXPLAIN QUERY PLAN " + sql).toUtf8();
    if (sqlite3_prepare_v2(handle, text.constData(), int(text.size()), &stmt, nullptr) != SQLITE_OK) {
        *plan = QString::fromUtf8(sqlite3_errmsg(handle));
        return false;
    }
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        if (!plan->isEmpty())
            *plan += QStringLiteral("; ");
        *plan += QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 3)));
    }
    sqlite3_finalize(stmt);
    return true;
}

inline QString queryPlan(sqlite3 *handle, const QString &sql)
{
    QString plan;
    planOf(handle, sql, &plan);
    return plan;
}

inline double median(std::vector<double> v)
{
    return medianOf(std::move(v));
}

inline double fastest(const std::vector<double> &v)
{
    return *std::min_element(v.begin(), v.end());
}

// The raw statement `sql` with `params` stepped over every row, and
// `window`, one action of the window, which returns a figure of what it
// shows, run in turns (interleaved()); the times of the raw side (side
// kRaw) and of the window (kWindow). Both add to `check`, so nothing is
// optimised away.
constexpr std::size_t kRaw = 0;
constexpr std::size_t kWindow = 1;
inline Times alternately(Rounds rounds, sqlite3 *handle, const QString &sql, const QVariantList &params,
                         const std::function<qint64()> &window, qint64 &check)
{
    return interleaved({timed([&] { check += readChecksum(handle, sql, params); }),
                        timed([&] { check += window(); })},
                       rounds);
}

// Whether the window and the raw statement list the same rows, and some:
// prints a FAILED line under `what` when not.
inline bool sameRows(const char *what, int window, int raw)
{
    if (window == raw && raw > 0)
        return true;
    std::printf("%-28s FAILED: the window lists %d rows, the raw statement %d\n", what, window, raw);
    return false;
}

// Whether the plan of `sql` on `handle` reads through each index of
// `indices` (their names in the file, "basasi__feccla") and holds none of
// `excluded` (a step such as "SCAN TABLE basasi"). Prints the plan under
// `what` and a FAILED line for each index it does not use and each step it
// should not take: a slow plan that came back, or a file without the index.
inline bool planReads(sqlite3 *handle, const QString &what, const QString &sql, const QStringList &indices,
                      const QStringList &excluded = {})
{
    const QString plan = queryPlan(handle, sql);
    std::printf("  plan of %s: %s\n", qPrintable(what), qPrintable(plan));
    bool ok = true;
    for (const QString &index : indices)
        if (!plan.contains(QRegularExpression(QStringLiteral("INDEX ") + QRegularExpression::escape(index)
                                              + QStringLiteral("(?!\\w)")))) {
            std::printf("  %s: FAILED: its plan does not read through %s\n", qPrintable(what), qPrintable(index));
            ok = false;
        }
    for (const QString &step : excluded)
        if (plan.contains(step)) {
            std::printf("  %s: FAILED: its plan holds \"%s\"\n", qPrintable(what), qPrintable(step));
            ok = false;
        }
    std::fflush(stdout);
    return ok;
}

} // namespace bench
