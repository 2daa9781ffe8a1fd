// Every reader reads every record of its file whatever ends its lines: CR LF,
// a lone CR or a lone LF (a file converted on another system), the last line
// with or without its end, or followed by an empty line. A lone CR or LF
// inside a field of a file whose lines end otherwise is the field's: it ends
// no line, and the field keeps it as read, however many of them a field
// typed over several lines holds.
#include "readers_test.h"

#include "exchange/fimp_secuencia.h"
#include "support/param_name.h"

#include <QFile>

#include <algorithm>

namespace {

// A reader of the import and the three records of its fixture file.
struct Reader
{
    const char *step;                 // the import step that runs it
    const char *file;
    QList<Line> (*records)();
    const char *table;
    int rows;                         // what the three records make in the table
    bool countsRecords;               // whether it counts each record in leidos (the master files)
    int strayAt;                      // a position of the first record where a text field stores what is read
    const char *strayColumn;          // that field; nullptr: the position lies past the fields read
};

const Reader kReaders[] = {
    {"importaTanumero", "TANUMERO.TXT",
     [] { return QList<Line>{Line(0).put(1, QStringLiteral("A99000100")), Line(0).put(1, QStringLiteral("B01000007")), Line(0).put(1, QStringLiteral("C02000003"))}; },
     "tanumero", 3, false, 10, nullptr},
    {"importaTatitulo", "TATITULO.TXT",
     [] { return QList<Line>{Line(0).put(1, QStringLiteral("TITULO")), Line(0).put(1, QStringLiteral("SEGUNDA")), Line(0).put(1, QStringLiteral("TERCERA"))}; },
     "tatitulomaefil", 1, false, 10, "tatitulo"},
    {"importaBasasi", "BASASI.TXT",
     [] {
         return QList<Line>{attendance("000123", "000456", "20090315", "03", "0001250", "P"),
                            attendance("000123", "000456", "20090316", "03", "0001250", "P"),
                            attendance("000123", "000457", "20090315", "03", "0001250", "A")};
     },
     "basasi", 3, false, 31, nullptr},
    {"importaIntcur", "INTCUR.TXT",
     [] { return QList<Line>{prospect(12, 30111222), prospect(12, 30111223), prospect(12, 30111224)}; },
     "intcur", 3, false, 40, "memo"},
    {"importaMaefil", "MAEFIL.TXT",
     [] { return QList<Line>{Line(0).put(1, QStringLiteral("012CENTRO")), Line(0).put(1, QStringLiteral("013OTRA")), Line(0).put(1, QStringLiteral("014OTRA"))}; },
     "tatitulomaefil", 1, false, 20, "maefil1"},
    {"importaMaealu", "MAEALU.TXT",
     [] { return QList<Line>{studentLine(345), studentLine(346), studentLine(347)}; }, "maealu", 3, true, 30, "nombres"},
    {"importaBascur", "BASCUR.TXT", [] { return QList<Line>{course(901), course(902), course(903)}; }, "bascur", 3,
     true, 40, "observ"},
    {"importaMaecur", "MAECUR.TXT", [] { return QList<Line>{courseLine(7), courseLine(8), courseLine(9)}; },
     "maecur", 3, true, 25, "descri"},
    {"importaMaepro", "MAEPRO.TXT", [] { return QList<Line>{teacherLine(4), teacherLine(5), teacherLine(6)}; },
     "maepro", 3, true, 20, "nombre"},
    {"importaMaeact", "MAEACT.TXT", [] { return QList<Line>{activityLine(1), activityLine(2), activityLine(3)}; },
     "maeact", 3, true, 20, "descri"},
    {"importaProcur", "PROCUR.TXT",
     [] { return QList<Line>{Line(0).put(1, QStringLiteral("004120")), Line(0).put(1, QStringLiteral("004121")), Line(0).put(1, QStringLiteral("005120"))}; },
     "procur", 3, true, 10, "observ"},
};

// How a file's lines end.
struct Ends
{
    const char *name;
    const char *end;            // after each line
    const char *last;           // after the last line, in its place
    int lines = 3;              // the lines of the file, as the import counts them for its progress
    char stray = 0;             // a lone line-end character inside a field of a record; 0: none
    int records = 3;            // the reader's records the file holds, from its first
    int strays = 1;             // how many strays the field holds, side by side
    int strayRecord = 0;        // the record whose field holds them
};

const Ends kEnds[] = {
    {"crlf", "\r\n", "\r\n"},
    {"lone_cr", "\r", "\r"},
    {"lone_lf", "\n", "\n"},
    {"lone_lf_last_without_end", "\n", ""},
    {"crlf_last_without_end", "\r\n", ""},
    {"lone_lf_then_an_empty_line", "\n", "\n\n", 4},
    {"crlf_then_an_empty_line", "\r\n", "\r\n\r\n", 4},
    {"crlf_lone_lf_inside_a_field", "\r\n", "\r\n", 3, '\n'},
    {"crlf_lone_cr_inside_a_field", "\r\n", "\r\n", 3, '\r'},
    {"crlf_last_without_end_lone_lf_inside_a_field", "\r\n", "", 3, '\n'},
    // A file without CR LF ends its lines the way its first line ends: the
    // other character lies in a later record.
    {"lone_cr_lone_lf_inside_a_field", "\r", "\r", 3, '\n', 3, 1, 1},
    {"lone_lf_lone_cr_inside_a_field", "\n", "\n", 3, '\r', 3, 1, 1},
    // A field typed over several lines: more lone LFs or CRs in one field
    // than the CR LF file has records.
    {"crlf_1_record_2_lone_lfs_inside_a_field", "\r\n", "\r\n", 1, '\n', 1, 2},
    {"crlf_2_records_4_lone_lfs_inside_a_field", "\r\n", "\r\n", 2, '\n', 2, 4},
    {"crlf_3_records_6_lone_lfs_inside_a_field", "\r\n", "\r\n", 3, '\n', 3, 6},
    {"crlf_1_record_2_lone_crs_inside_a_field", "\r\n", "\r\n", 1, '\r', 1, 2},
    {"crlf_2_records_4_lone_crs_inside_a_field", "\r\n", "\r\n", 2, '\r', 2, 4},
    {"crlf_3_records_6_lone_crs_inside_a_field", "\r\n", "\r\n", 3, '\r', 3, 6},
    {"crlf_last_without_end_3_records_6_lone_lfs_inside_a_field", "\r\n", "", 3, '\n', 3, 6, 1},
};

void PrintTo(const Reader &r, std::ostream *os)
{
    *os << r.file;
}

void PrintTo(const Ends &e, std::ostream *os)
{
    *os << e.name;
}

class LineEnds : public ReadersTest,
                 public ::testing::WithParamInterface<std::tuple<Reader, Ends>>
{
protected:
    // The fixture file: the reader's records with these line ends.
    QByteArray fixture() const
    {
        const auto &[reader, ends] = GetParam();
        QList<Line> lines = reader.records().first(ends.records);
        if (ends.stray)
            lines[ends.strayRecord].put(reader.strayAt, strayText());
        QByteArray content;
        for (qsizetype i = 0; i < lines.size(); ++i)
            content += lines[i].bytes() + (i + 1 < lines.size() ? ends.end : ends.last);
        return content;
    }

    // Runs the import step of the reader on the file in the folder, and its writes.
    void run()
    {
        const Reader &reader = std::get<0>(GetParam());
        QFile f(dir.file(QString::fromLatin1(reader.file)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(fixture());
        f.close();
        fimp_secuencia::Contexto contexto{*base, dir.path(), kBranch, fimp_secuencia::kImportacionInicial, counts,
                                          teller(), [this](qint64 n) { counted += n; },
                                          [this](const QString &t) { told << t; }};
        for (const fimp_secuencia::Paso &paso : fimp_secuencia::pasos())
            if (paso.lector == QLatin1String(reader.step))
                lectura::escribeSola(*base, paso.lee(contexto, paso.archivo), counts, teller());
    }

    // What the test puts at the reader's strayAt: the strays between two letters.
    static QString strayText()
    {
        const Ends &ends = std::get<1>(GetParam());
        return QStringLiteral("A%1B").arg(QString(ends.strays, QLatin1Char(ends.stray)));
    }

    QStringList told;
    qint64 counted = 0;   // the lines the import counted in the file
};

} // namespace

TEST_P(LineEnds, EveryRecordIsReadAndOnlyItsOwnBytesAreStored)
{
    const Reader &reader = std::get<0>(GetParam());
    run();
    EXPECT_TRUE(bad.isEmpty());
    EXPECT_TRUE(told.isEmpty()) << told.join(' ').toStdString();
    EXPECT_EQ(counted, std::get<1>(GetParam()).lines);
    const Ends &ends = std::get<1>(GetParam());
    EXPECT_EQ(rows(QString::fromLatin1(reader.table)), std::min(reader.rows, ends.records));
    if (reader.countsRecords) {
        EXPECT_EQ(counts.leidos, ends.records);
        EXPECT_EQ(counts.altas, ends.records);
    }
    // No line end is stored with a record; a field stores the strays read in
    // it (a reader of one record reads only the first).
    const bool stored = ends.stray && reader.strayColumn && ends.strayRecord < reader.rows;
    if (stored) {
        EXPECT_EQ(value(QStringLiteral("select count(*) from %1 where %2 like ?")
                            .arg(QLatin1String(reader.table), QLatin1String(reader.strayColumn)),
                        {QStringLiteral("%") + strayText() + QStringLiteral("%")})
                      .toInt(),
                  1);
    }
    const QString sql = QStringLiteral("select count(*) from %1 where ").arg(QLatin1String(reader.table));
    QStringList texts;
    for (const db::Field &f : base->fields(QString::fromLatin1(reader.table)))
        if (f.type == db::FieldType::Text || f.type == db::FieldType::Memo)
            texts << QStringLiteral("instr(coalesce(%1, ''), char(10)) > 0 or instr(coalesce(%1, ''), char(13)) > 0")
                         .arg(f.name);
    EXPECT_EQ(value(sql + texts.join(QStringLiteral(" or "))).toInt(), stored ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Readers, LineEnds, ::testing::Combine(::testing::ValuesIn(kReaders), ::testing::ValuesIn(kEnds)),
                         [](const auto &info) {
                             return std::string(std::get<0>(info.param).step) + "_" + std::get<1>(info.param).name;
                         });
