#pragma once
// The statements the program runs: every connection opened after
// recordStatements() is traced, and while a Recording lives the text of each
// statement started on any of them is kept, so that a benchmark can check
// the plans of what a window really ran (its layer's connection is not
// reachable otherwise).
#include <QSet>
#include <QString>

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>

namespace bench {

namespace detail {

inline QSet<QString> *&recorded()
{
    static QSet<QString> *set = nullptr;
    return set;
}

inline int traceStatement(unsigned, void *, void *statement, void *)
{
    if (QSet<QString> *set = recorded())
        if (const char *sql = sqlite3_sql(static_cast<sqlite3_stmt *>(statement)))
            set->insert(QString::fromUtf8(sql));
    return 0;
}

inline int traceConnection(sqlite3 *db, char **, const void *)
{
    return sqlite3_trace_v2(db, SQLITE_TRACE_STMT, traceStatement, nullptr);
}

} // namespace detail

// Traces every connection opened from now on (call it before the program
// opens its database).
inline void recordStatements()
{
    if (sqlite3_auto_extension(reinterpret_cast<void (*)()>(detail::traceConnection)) != SQLITE_OK) {
        std::fprintf(stderr, "cannot trace the program's statements\n");
        std::exit(2);
    }
}

// The statements started while it lives, each text once.
class Recording
{
public:
    Recording() { detail::recorded() = &statements_; }
    ~Recording() { detail::recorded() = nullptr; }
    Recording(const Recording &) = delete;
    Recording &operator=(const Recording &) = delete;

    const QSet<QString> &statements() const { return statements_; }

private:
    QSet<QString> statements_;
};

} // namespace bench
