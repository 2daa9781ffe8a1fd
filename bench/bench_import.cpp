// The student import against raw prepared SQLCipher statements, side by side
// in one run.
//
// import: a MAEALU.TXT of 50 000 students of the branch (684 positions a
//         line, Windows-1252, every field filled as the head office fills
//         it) is read from disk and merged into an empty maealu by the
//         import's student reader: the file read, each line read once and
//         checked, then one write transaction that reads the stored
//         students' dates once, decides each line on them and inserts it.
// raw:    the same 50 000 rows, converted beforehand (not timed), inserted
//         into an empty maealu of a file of the same layout through one
//         prepared INSERT in one transaction on a bare connection with the
//         same key, page cache and collation.
// Each side runs seven times, alternately, each time into a new file; the
// fastest run of each is compared. Prints both, their ratio, and exits with
// 1 when the import takes more than twice the raw inserts.
#include "database/shipped_tables.h"
#include "exchange/fimp_maealu.h"
#include "platform/db/collation.h"
#include "platform/db/database.h"
#include "platform/dates.h"
#include "platform/fs/cp1252.h"
#include "platform/fs/files.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kStudents = 50000;
constexpr int kRuns = 7;
constexpr double kLimit = 2.0;
constexpr int kBranch = 12;
const QString kKey = QStringLiteral("clave de prueba");

// As the head office's files write them, in Windows-1252 (\xD1 is "Ñ").
const char *const kSurnames[] = {"GARCIA", "FERNANDEZ", "GONZALEZ", "RODRIGUEZ", "LOPEZ", "MARTINEZ",
                                 "SANCHEZ", "PEREZ", "GOMEZ", "MU\xD1OZ", "DIAZ", "ALVAREZ", "ROMERO",
                                 "SOSA", "TORRES", "RUIZ", "BENITEZ", "ACOSTA", "NU\xD1" "EZ", "O'GARA"};
const char *const kNames[] = {"MARIA", "ANA", "LAURA", "SOFIA", "LUCIA", "VALENTINA", "CAMILA",
                              "MARTINA", "JUAN", "CARLOS", "JOSE", "LUIS", "MATIAS", "NICOLAS"};

template <std::size_t N>
QByteArray pick(const char *const (&list)[N], quint32 &seed)
{
    seed = seed * 1103515245u + 12345u;
    return QByteArray(list[(seed >> 16) % N]);
}

// The file's content: one student a line, every field at its position.
QByteArray makeFile()
{
    quint32 seed = 11;
    QList<QByteArray> lines;
    lines.reserve(kStudents);
    for (int i = 1; i <= kStudents; ++i) {
        QByteArray l(fimp_maealu::kLargoLinea, ' ');
        auto put = [&l](int position, const QByteArray &v) { l.replace(position - 1, v.size(), v); };
        auto num = [&put](int position, int width, qint64 v) {
            put(position, QByteArray::number(v).rightJustified(width, '0'));
        };
        num(1, 6, i);
        put(7, pick(kSurnames, seed));
        put(27, pick(kNames, seed) + ' ' + pick(kNames, seed));
        num(57, 4, 1000 + i % 800);
        put(65, "AV. RIVADAVIA");
        num(85, 5, i % 9000);
        put(95, "3");
        put(100, "B");
        put(105, "CABALLITO");
        put(120, "C");
        put(121, "BUENOS AIRES");
        put(141, "4555-" + QByteArray::number(1000 + i % 9000));
        put(161, "ACOYTE");
        put(181, "DOBLAS");
        put(201, "TARDE");
        num(231, 3, kBranch);
        num(234, 3, kBranch);
        put(237, "SSNN");
        num(241, 1, 1);
        num(242, 9, 20000000 + i);
        put(251, "ARGENTINA");
        put(271, "1990" + QByteArray::number(101 + i % 12).right(2) + QByteArray::number(110 + i % 28).right(2));
        put(279, "20240315");
        put(287, "20250210");
        put(295, "FSA010203040506");
        put(310, "SIN OBSERVACIONES");
        put(370, "CURSO DE PEINADO");
        put(490, "NNNNNNN");
        put(497, "NINGUNA");
        put(547, "S");
        put(548, "OBRA SOCIAL");
        num(578, 8, i);
        put(593, "4444-0000");
        num(613, 6, i % 1000);
        num(619, 6, i % 777);
        put(625, "X");
        put(655, "alumna" + QByteArray::number(i) + "@example.com");
        lines << l;
    }
    return cp1252::joinLines(lines);
}

QString newFile(const QTemporaryDir &dir, const QString &name)
{
    const QString path = dir.filePath(name);
    auto base = db::Database::create(path, kKey);
    base->createTable(datamodel::maealu());
    return path;
}

// The rows as raw code binds them: every value's type and integer, and its
// text in one shared buffer (so the rows made beforehand leave the heap as
// the program would find it).
struct RawRows
{
    enum Type { Null, Int, Text };
    struct Value
    {
        Type type = Null;
        qint64 i = 0;        // Int: the value; Text: offset into texts
        int size = 0;        // Text: length in bytes
    };
    int columns = 0;
    std::vector<Value> values;   // row after row
    QByteArray texts;
};

// The rows the import stores, converted beforehand for the raw side.
RawRows rawRows(const QByteArray &content)
{
    RawRows rows;
    for (const QByteArray &line : cp1252::splitLines(content)) {
        const lectura::Linea linea(line);
        const fimp_maealu::Alumno a = fimp_maealu::lee(linea, kBranch);
        QVariantList values;
        fimp_maealu::carga(a, values);
        rows.columns = int(values.size()) + 1;
        rows.values.push_back({RawRows::Int, a.codalu, 0});
        for (const QVariant &v : values) {
            RawRows::Value r;
            QByteArray text;
            if (!v.isValid()) {
                r.type = RawRows::Null;
            } else if (v.typeId() == QMetaType::QDate) {
                r.type = RawRows::Text;
                text = dates::canonical(v.toDate()).toUtf8();
            } else if (v.typeId() == QMetaType::QString) {
                r.type = RawRows::Text;
                text = v.toString().toUtf8();
            } else {
                r.type = RawRows::Int;
                r.i = v.toLongLong();
            }
            if (r.type == RawRows::Text) {
                r.i = rows.texts.size();
                r.size = int(text.size());
                rows.texts += text;
            }
            rows.values.push_back(r);
        }
    }
    rows.texts.squeeze();
    return rows;
}

void check(int rc, sqlite3 *h, const char *what)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE) {
        std::fprintf(stderr, "%s: %s\n", what, sqlite3_errmsg(h));
        std::exit(2);
    }
}

void rawInsert(const QString &path, const RawRows &rows)
{
    sqlite3 *h = nullptr;
    check(sqlite3_open_v2(QFile::encodeName(path).constData(), &h, SQLITE_OPEN_READWRITE, nullptr), h, "open");
    const QByteArray k = kKey.toUtf8();
    check(sqlite3_key(h, k.constData(), int(k.size())), h, "key");
    sqlite3_busy_timeout(h, 5000);   // the bare engine's own wait
    check(sqlite3_exec(h, ("PRAGMA cache_size = -" + std::to_string(db::kPageCacheKiB)).c_str(), nullptr,
                       nullptr, nullptr),
          h, "cache");
    check(db::detail::registerTextFunctions(h), h, "collation");
    std::string sql = "INSERT INTO maealu VALUES (?";
    for (int c = 1; c < rows.columns; ++c)
        sql += ", ?";
    sql += ")";
    sqlite3_stmt *st = nullptr;
    check(sqlite3_prepare_v2(h, sql.c_str(), -1, &st, nullptr), h, "prepare");
    check(sqlite3_exec(h, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), h, "begin");
    for (std::size_t start = 0; start < rows.values.size(); start += std::size_t(rows.columns)) {
        for (int c = 0; c < rows.columns; ++c) {
            const RawRows::Value &v = rows.values[start + std::size_t(c)];
            const int at = c + 1;
            switch (v.type) {
            case RawRows::Null: sqlite3_bind_null(st, at); break;
            case RawRows::Int: sqlite3_bind_int64(st, at, v.i); break;
            case RawRows::Text:
                sqlite3_bind_text(st, at, rows.texts.constData() + v.i, v.size, SQLITE_STATIC);
                break;
            }
        }
        check(sqlite3_step(st), h, "insert");
        sqlite3_reset(st);
    }
    check(sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr), h, "commit");
    sqlite3_finalize(st);
    sqlite3_close_v2(h);
}

qint64 importFile(const QString &dbPath, const QString &textPath)
{
    auto base = db::Database::open(dbPath, kKey);
    lectura::Cuentas cuentas;
    int bad = 0;
    fimp_maealu::importa(*base, files::readAll(textPath), kBranch, cuentas, [&bad](int) { ++bad; });
    if (bad != 0 || cuentas.altas != kStudents) {
        std::fprintf(stderr, "import: %d bad records, %lld added\n", bad, qint64(cuentas.altas));
        std::exit(2);
    }
    return cuentas.altas;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid())
        return 2;
    const QByteArray content = makeFile();
    const QString textPath = dir.filePath(QStringLiteral("MAEALU.TXT"));
    files::writeAtomically(textPath, content);
    const RawRows rows = rawRows(content);

    std::vector<double> importMs;
    std::vector<double> rawMs;
    for (int run = 0; run < kRuns; ++run) {
        {
            const QString path = newFile(dir, QStringLiteral("import%1.mdb").arg(run));
            QElapsedTimer t;
            t.start();
            importFile(path, textPath);
            importMs.push_back(double(t.nsecsElapsed()) / 1e6);
            QFile::remove(path);
        }
        {
            const QString path = newFile(dir, QStringLiteral("raw%1.mdb").arg(run));
            QElapsedTimer t;
            t.start();
            rawInsert(path, rows);
            rawMs.push_back(double(t.nsecsElapsed()) / 1e6);
            QFile::remove(path);
        }
        std::printf("run %d: import %.0f ms, raw %.0f ms\n", run + 1, importMs.back(), rawMs.back());
    }
    // For reference: how much of the import is reading and converting the lines.
    QElapsedTimer parse;
    parse.start();
    qint64 sum = 0;
    const QByteArray again = files::readAll(textPath);
    for (const QByteArray &line : lectura::registros(again)) {
        QVariantList values;
        fimp_maealu::carga(fimp_maealu::lee(lectura::Linea(line), kBranch), values);
        sum += values.size();
    }
    const double parseMs = double(parse.nsecsElapsed()) / 1e6;

    const double bestImport = *std::min_element(importMs.begin(), importMs.end());
    const double bestRaw = *std::min_element(rawMs.begin(), rawMs.end());
    const double ratio = bestImport / bestRaw;
    std::printf("\n%d students of MAEALU.TXT (fastest of %d runs each):\n", kStudents, kRuns);
    std::printf("  import (read, check, merge):   %8.0f ms\n", bestImport);
    std::printf("    of which reading the lines:  %8.0f ms (%lld fields)\n", parseMs, sum);
    std::printf("  raw prepared INSERTs:          %8.0f ms\n", bestRaw);
    std::printf("  ratio import/raw: %.2f (limit %.1f)\n", ratio, kLimit);
    return ratio <= kLimit ? 0 : 1;
}
