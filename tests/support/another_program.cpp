/*
 * Writes rows through the bare SQLite C interface, so that none of the program's own database
 * layer takes part. One call opens the file, keys it, prepares a single statement, runs it for
 * each row and closes the connection; an error on the way closes it too and becomes an exception.
 * The teachers' helper only pairs names with codes and hands them to that call.
 */
#include "support/another_program.h"

#include <QFile>
#include <sqlite3.h>

#include <stdexcept>
#include <string>

namespace fixtures {

namespace {

[[noreturn]] void fail(sqlite3 *db, const char *what)
{
    // The message is copied before closing, because its memory belongs to the connection.
    const std::string message = std::string(what) + ": " + sqlite3_errmsg(db);
    sqlite3_close_v2(db);
    throw std::runtime_error(message);
}

} // namespace

void writeAsAnotherProgram(const QString &path, const QString &key, const QString &sql,
                           const QList<QVariantList> &rows)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr)
        != SQLITE_OK)
        fail(db, "open");
    const QByteArray k = key.toUtf8();
    // The key must be given before anything reads the file. A wrong one usually passes here and
    // shows up at the first read.
    if (sqlite3_key(db, k.constData(), int(k.size())) != SQLITE_OK)
        fail(db, "key");
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db, text.constData(), int(text.size()), &stmt, nullptr) != SQLITE_OK)
        fail(db, "prepare");
    // A list holding one empty row makes the loop below run once with nothing bound.
    const QList<QVariantList> runs = rows.isEmpty() ? QList<QVariantList>{{}} : rows;
    // Without a surrounding transaction each run commits by itself, so an error at the third row
    // leaves the first two written.
    for (const QVariantList &values : runs) {
        sqlite3_reset(stmt);
        // A reset keeps the old bindings; without this, a shorter row would reuse values of the
        // row before it.
        sqlite3_clear_bindings(stmt);
        for (int i = 0; i < values.size(); ++i) {
            const QVariant &v = values[i];
            if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong) {
                sqlite3_bind_int64(stmt, i + 1, v.toLongLong());
            } else {
                const QByteArray utf8 = v.toString().toUtf8();
                // SQLite must take its own copy, since utf8 is gone before the statement is
                // stepped. Parameters count from 1, hence i + 1.
                sqlite3_bind_text(stmt, i + 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
            }
        }
        while (true) {
            const int rc = sqlite3_step(stmt);
            if (rc == SQLITE_DONE)
                break;
            if (rc != SQLITE_ROW) {
                sqlite3_finalize(stmt);
                fail(db, "step");
            }
        }
    }
    sqlite3_finalize(stmt);
    sqlite3_close_v2(db);
}

QStringList namesOutOfSpanishOrder()
{
    return QStringList{QStringLiteral("nube"),   QStringLiteral("ZETA"),   QStringLiteral("Ñandu"),
                       QStringLiteral("ábaco"),  QStringLiteral("oso"),    QStringLiteral("élite"),
                       QStringLiteral("mesa"),   QStringLiteral("índigo"), QStringLiteral("ñoqui"),
                       QStringLiteral("óleo"),   QStringLiteral("úlcera")};
}

void addTeachersAsAnotherProgram(const QString &path, const QString &key)
{
    QList<QVariantList> rows;
    int code = 200;
    for (const QString &name : namesOutOfSpanishOrder())
        rows << QVariantList{code++, name};
    writeAsAnotherProgram(path, key, QStringLiteral("insert into maepro (codigo, nombre) values (?, ?)"), rows);
}

} // namespace fixtures
