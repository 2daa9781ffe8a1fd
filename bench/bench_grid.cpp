// Showing 100 000 rows in the data-bound grid against reading them with raw
// SQLCipher statements, side by side on the same keyed file.
//
// raw:  a connection of its own (same key and page cache as the program's),
//       one statement stepped over every row, every column read by its type.
// grid: ui::DataGrid::setSql() on the program's connection (the rows read in
//       one pass) and the first paint of the grid.
// Both run in turns after a warm-up that fills each page cache, fifteen
// rounds or more (bench/interleaved.h); the fastest run of each is compared,
// and the median of the rounds' ratios (judgeRatio()). Prints both and their
// ratios, and exits with 1 when the grid takes more than 1.5 times the raw
// reading, or more than that in most rounds.
#include "interleaved.h"
#include "raw_read.h"
#include "platform/db/database.h"
#include "platform/ui/datagrid.h"

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kRows = 100000;
constexpr bench::Rounds kRounds{15, 60};
constexpr double kLimit = 1.5;
const QString kKey = QStringLiteral("clave de prueba");
const char *const kSql =
    "select codalu, apellido, nombres, fechanac, telefono, importe, estado"
    " from alumnos order by codalu";

void fill(db::Database &db)
{
    db.createTable(db::TableDef(
        QStringLiteral("alumnos"),
        {db::Field(QStringLiteral("codalu"), db::FieldType::Long),
         db::Field(QStringLiteral("apellido"), db::FieldType::Text, 30),
         db::Field(QStringLiteral("nombres"), db::FieldType::Text, 30),
         db::Field(QStringLiteral("fechanac"), db::FieldType::Date),
         db::Field(QStringLiteral("telefono"), db::FieldType::Text, 20),
         db::Field(QStringLiteral("importe"), db::FieldType::Double),
         db::Field(QStringLiteral("estado"), db::FieldType::Text, 1)},
        {db::Index(QStringLiteral("PrimaryKey"), {QStringLiteral("codalu")}, true)}));
    static const char *const surnames[] = {"GARCIA", "FERNANDEZ", "GONZALEZ", "RODRIGUEZ", "LOPEZ",
                                           "MARTINEZ", "SANCHEZ", "PEREZ", "GOMEZ", "MUÑOZ"};
    static const char *const names[] = {"MARIA LAURA", "ANA", "JUAN CARLOS", "LUCIA", "SOFIA BELEN",
                                        "VALENTINA", "CAMILA", "MARTINA", "JULIETA", "FLORENCIA"};
    db.begin();
    for (int i = 1; i <= kRows; ++i)
        db.execute(QStringLiteral("INSERT INTO alumnos VALUES (?, ?, ?, ?, ?, ?, ?)"),
                   {i, QString::fromUtf8(surnames[i % 10]) + QLatin1Char(' ') + QString::number(i % 977),
                    QString::fromUtf8(names[(i / 10) % 10]), QDate(1970 + i % 40, 1 + i % 12, 1 + i % 28),
                    QStringLiteral("011-4%1").arg(i, 7, 10, QLatin1Char('0')), 100.0 + (i % 5000) * 0.25,
                    i % 3 ? QStringLiteral("A") : QStringLiteral("I")});
    db.commit();
}

qint64 showGrid(db::Database &db)
{
    ui::DataGrid grid;
    grid.setDatabase(&db);
    grid.resize(900, 400);
    grid.setColumnFormat(0, QStringLiteral("000000"));
    grid.setColumnFormat(5, QStringLiteral("0.00"));
    grid.setSql(QString::fromLatin1(kSql));
    QImage image(grid.size(), QImage::Format_ARGB32_Premultiplied);
    grid.render(&image);
    return grid.recordCount() + image.pixel(10, 10);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("base1.mdb"));

    auto db = db::Database::create(path, kKey);
    fill(*db);

    sqlite3 *raw = bench::openRaw(path, kKey);

    qint64 check = 0;
    const bench::Times t = bench::interleaved(
        {bench::timed([&] { check += bench::readChecksum(raw, QString::fromUtf8(kSql), {}); }),
         bench::timed([&] { check += showGrid(*db); })},
        kRounds);
    sqlite3_close(raw);

    const bench::RatioVerdict v = bench::judgeRatio(t, 1, 0, kLimit);
    std::printf("rows: %d (checksum %lld)\n", kRows, static_cast<long long>(check));
    std::printf("raw statements: %8.1f ms (fastest of %d; median %.1f)\n", t.fastest(0), t.rounds(), t.median(0));
    std::printf("data grid:      %8.1f ms (fastest of %d; median %.1f)\n", t.fastest(1), t.rounds(), t.median(1));
    std::printf("ratio grid/raw: %8.2f (limit %.2f); median of the rounds' %.2f (limit %.2f) %s\n", v.fastest,
                v.limit, v.median, v.medianLimit, v.word());
    return v.ok() ? 0 : 1;
}
