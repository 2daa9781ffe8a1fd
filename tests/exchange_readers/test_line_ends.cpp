// Every reader reads every record of its file whatever ends its lines: CR LF,
// a lone CR or a lone LF (a file converted on another system), the last line
// with or without its end, or followed by an empty line. A lone CR or LF
// inside a field of a file whose lines end otherwise is the field's: it ends
// no line, and the field keeps it as read, however many of them a field
// typed over several lines holds. A file of whole records whose lines end
// with a lone LF or CR but for one CR LF is read whole too, and a lone LF or
// CR after a CR LF file's last line end is its empty last line.
#include "readers_test.h"

#include "exchange/fimp_bascur.h"
#include "exchange/fimp_inicial.h"
#include "exchange/fimp_maealu.h"
#include "exchange/fimp_maestros.h"
#include "exchange/fimp_secuencia.h"
#include "support/param_name.h"
#include "support/record_files.h"

#include <QFile>

#include <algorithm>
#include <map>
#include <vector>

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
    int width;                        // the positions of its record
};

const Reader kReaders[] = {
    {"importaTanumero", "TANUMERO.TXT",
     [] { return QList<Line>{Line(0).put(1, QStringLiteral("A99000100")), Line(0).put(1, QStringLiteral("B01000007")), Line(0).put(1, QStringLiteral("C02000003"))}; },
     "tanumero", 3, false, 10, nullptr, 9},
    {"importaTatitulo", "TATITULO.TXT",
     [] { return QList<Line>{Line(0).put(1, QStringLiteral("TITULO")), Line(0).put(1, QStringLiteral("SEGUNDA")), Line(0).put(1, QStringLiteral("TERCERA"))}; },
     "tatitulomaefil", 1, false, 10, "tatitulo", 128},
    {"importaBasasi", "BASASI.TXT",
     [] {
         return QList<Line>{attendance("000123", "000456", "20090315", "03", "0001250", "P"),
                            attendance("000123", "000456", "20090316", "03", "0001250", "P"),
                            attendance("000123", "000457", "20090315", "03", "0001250", "A")};
     },
     "basasi", 3, false, 31, nullptr, 30},
    {"importaIntcur", "INTCUR.TXT",
     [] { return QList<Line>{prospect(12, 30111222), prospect(12, 30111223), prospect(12, 30111224)}; },
     "intcur", 3, false, 40, "memo", 275},
    {"importaMaefil", "MAEFIL.TXT",
     [] { return QList<Line>{Line(0).put(1, QStringLiteral("012CENTRO")), Line(0).put(1, QStringLiteral("013OTRA")), Line(0).put(1, QStringLiteral("014OTRA"))}; },
     "tatitulomaefil", 1, false, 20, "maefil1", 468},
    {"importaMaealu", "MAEALU.TXT",
     [] { return QList<Line>{studentLine(345), studentLine(346), studentLine(347)}; }, "maealu", 3, true, 30, "nombres",
     684},
    {"importaBascur", "BASCUR.TXT", [] { return QList<Line>{course(901), course(902), course(903)}; }, "bascur", 3,
     true, 40, "observ", 3825},
    {"importaMaecur", "MAECUR.TXT", [] { return QList<Line>{courseLine(7), courseLine(8), courseLine(9)}; },
     "maecur", 3, true, 25, "descri", 740},
    {"importaMaepro", "MAEPRO.TXT", [] { return QList<Line>{teacherLine(4), teacherLine(5), teacherLine(6)}; },
     "maepro", 3, true, 20, "nombre", 465},
    {"importaMaeact", "MAEACT.TXT", [] { return QList<Line>{activityLine(1), activityLine(2), activityLine(3)}; },
     "maeact", 3, true, 20, "descri", 781},
    {"importaProcur", "PROCUR.TXT",
     [] { return QList<Line>{Line(0).put(1, QStringLiteral("004120")), Line(0).put(1, QStringLiteral("004121")), Line(0).put(1, QStringLiteral("005120"))}; },
     "procur", 3, true, 10, "observ", 66},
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
    bool whole = false;         // every record written whole, to its last position
    int crLfAt = -1;            // a record whose line ends with CR LF, whatever the others' end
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
    // A file of whole records whose lines end with a lone LF or CR, but for
    // one CR LF: a record's line end right after its last position ends it.
    {"lone_lf_the_last_line_ending_in_crlf", "\n", "\r\n", 3, 0, 3, 1, 0, true},
    {"lone_cr_the_last_line_ending_in_crlf", "\r", "\r\n", 3, 0, 3, 1, 0, true},
    {"lone_lf_the_second_line_ending_in_crlf", "\n", "\n", 3, 0, 3, 1, 0, true, 1},
    {"lone_lf_last_without_end_the_first_line_ending_in_crlf", "\n", "", 3, 0, 3, 1, 0, true, 0},
    // A lone LF or CR after a CR LF file's last line end: its empty last line.
    {"crlf_then_a_lone_lf", "\r\n", "\r\n\n"},
    {"crlf_then_a_lone_cr", "\r\n", "\r\n\r"},
    {"crlf_3_records_6_lone_lfs_inside_a_field_then_a_lone_lf", "\r\n", "\r\n\n", 3, '\n', 3, 6},
};

// A file of whole records whose lines end with a lone LF or CR, the other
// character in a field of its first record: the line end right after that
// record tells how the file's lines end. (For the readers whose stray lies
// past their record, such a line is longer than its record and no rule can
// tell where it ends.)
const Ends kFirstRecordEnds[] = {
    {"lone_lf_lone_cr_inside_a_field_of_the_first", "\n", "\n", 3, '\r', 3, 1, 0, true},
    {"lone_cr_lone_lf_inside_a_field_of_the_first", "\r", "\r", 3, '\n', 3, 1, 0, true},
};

std::vector<Reader> readersWithAStrayField()
{
    std::vector<Reader> readers;
    for (const Reader &r : kReaders)
        if (r.strayColumn)
            readers.push_back(r);
    return readers;
}

void PrintTo(const Reader &r, std::ostream *os)
{
    *os << r.file;
}

// The layout its reader reads its file's records by.
const cp1252::RecordLayout &layoutOf(const Reader &r)
{
    const QString step = QString::fromLatin1(r.step);
    if (step == QLatin1String("importaTanumero"))
        return fimp_inicial::disenoTanumero();
    if (step == QLatin1String("importaTatitulo"))
        return fimp_inicial::disenoTatitulo();
    if (step == QLatin1String("importaBasasi"))
        return fimp_inicial::disenoBasasi();
    if (step == QLatin1String("importaIntcur"))
        return fimp_inicial::disenoIntcur();
    if (step == QLatin1String("importaMaefil"))
        return fimp_inicial::disenoMaefil();
    if (step == QLatin1String("importaMaealu"))
        return fimp_maealu::diseno();
    if (step == QLatin1String("importaBascur"))
        return fimp_bascur::diseno();
    if (step == QLatin1String("importaMaecur"))
        return fimp_maestros::tablaMaecur().diseno;
    if (step == QLatin1String("importaMaepro"))
        return fimp_maestros::tablaMaepro().diseno;
    if (step == QLatin1String("importaMaeact"))
        return fimp_maestros::tablaMaeact().diseno;
    return fimp_maestros::tablaProcur().diseno;
}

// A reader whose record begins with a key of whole numbers, which rules out
// a reading that would begin a record with a field's text.
bool keyed(const Reader &r)
{
    return !layoutOf(r).numbers.isEmpty();
}

void PrintTo(const Ends &e, std::ostream *os)
{
    *os << e.name;
}

// A reader's import step run on a file of the folder, with its writes.
class ReaderRun : public ReadersTest
{
protected:
    void run(const Reader &reader, const QByteArray &content)
    {
        QFile f(dir.file(QString::fromLatin1(reader.file)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        f.close();
        fimp_secuencia::Contexto contexto{*base, dir.path(), kBranch, fimp_secuencia::kImportacionInicial, counts,
                                          teller(), [this](qint64 n) { counted += n; },
                                          [this](const QString &t) { told << t; }};
        for (const fimp_secuencia::Paso &paso : fimp_secuencia::pasos())
            if (paso.lector == QLatin1String(reader.step))
                lectura::escribeSola(*base, paso.lee(contexto, paso.archivo), counts, teller());
    }

    // The reader's records written to their last position.
    static QList<Line> wholeRecords(const Reader &reader)
    {
        QList<Line> lines = reader.records();
        for (Line &l : lines) {
            const int written = int(l.bytes().size());
            if (written < reader.width)
                l.put(written + 1, QString(reader.width - written, QLatin1Char(' ')));
        }
        return lines;
    }

    // The reader's records written to their last position. Records whose
    // fields end in the first half of their positions (text fields only,
    // past their key) get letters to half their width, so that three of
    // their lines left short never fit together inside one record's
    // positions: there no rule could tell three lines that end with lone LFs
    // and a last CR LF from one record of a CR LF file whose field was typed
    // over three lines.
    static QList<QByteArray> recordsWithText(const Reader &reader, qsizetype upTo = 0)
    {
        if (upTo == 0)
            upTo = reader.width / 2;
        QList<QByteArray> records;
        for (const Line &l : wholeRecords(reader))
            records << l.bytes();
        for (QByteArray &r : records) {
            qsizetype text = r.size();
            while (text > 0 && r[text - 1] == ' ')
                --text;
            for (qsizetype i = text; i < upTo; ++i)
                r[i] = char('A' + i % 26);
        }
        return records;
    }

    QStringList told;
    qint64 counted = 0;   // the lines the import counted in the file
};

class LineEnds : public ReaderRun,
                 public ::testing::WithParamInterface<std::tuple<Reader, Ends>>
{
protected:
    // The fixture file: the reader's records with these line ends.
    QByteArray fixture() const
    {
        const auto &[reader, ends] = GetParam();
        QList<Line> lines = (ends.whole ? wholeRecords(reader) : reader.records()).first(ends.records);
        if (ends.stray)
            lines[ends.strayRecord].put(reader.strayAt, strayText());
        QByteArray content;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            content += lines[i].bytes();
            content += i == ends.crLfAt ? "\r\n" : i + 1 < lines.size() ? ends.end : ends.last;
        }
        return content;
    }

    void run()
    {
        ReaderRun::run(std::get<0>(GetParam()), fixture());
    }

    // What the test puts at the reader's strayAt: the strays between two letters.
    static QString strayText()
    {
        const Ends &ends = std::get<1>(GetParam());
        return QStringLiteral("A%1B").arg(QString(ends.strays, QLatin1Char(ends.stray)));
    }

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

namespace {

// Every reader with every kind of ends; a line end typed in a field only
// where the reader has a field for it (not past its record, whose text holds
// none) and a key of whole numbers (where a line may begin with any byte, a
// field's text after a typed line end could begin a record: test further
// down).
std::vector<std::tuple<Reader, Ends>> readersAndEnds()
{
    std::vector<std::tuple<Reader, Ends>> all;
    for (const Reader &r : kReaders)
        for (const Ends &e : kEnds)
            if (!e.stray || (r.strayColumn && keyed(r)))
                all.emplace_back(r, e);
    return all;
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Readers, LineEnds, ::testing::ValuesIn(readersAndEnds()),
                         [](const auto &info) {
                             return std::string(std::get<0>(info.param).step) + "_" + std::get<1>(info.param).name;
                         });

INSTANTIATE_TEST_SUITE_P(WholeRecords, LineEnds,
                         ::testing::Combine(::testing::ValuesIn(readersWithAStrayField()),
                                            ::testing::ValuesIn(kFirstRecordEnds)),
                         [](const auto &info) {
                             return std::string(std::get<0>(info.param).step) + "_" + std::get<1>(info.param).name;
                         });

namespace {

// Every reader on files drawn at random (support/record_files.h) from its
// three records: stored is what the same lines store when the reading's
// records are written one a line, ended with CR LF; every line the reading
// tells is told, by its number as a record with errors in a master file, in
// words naming the file in the others, and none of it is stored.
class DrawnFiles : public ReaderRun, public ::testing::WithParamInterface<Reader>
{
protected:
    // What a reader's run left: its table's rows, its counts, what it told.
    struct Outcome
    {
        QStringList rows;
        lectura::Cuentas counts;
        QList<int> bad;
        QStringList told;
    };

    Outcome runOn(const QByteArray &content)
    {
        const Reader &reader = GetParam();
        QStringList tables{QString::fromLatin1(reader.table)};
        if (tables.first() == QLatin1String("bascur"))
            tables << QStringLiteral("clases");
        for (const QString &t : tables)
            base->execute(QStringLiteral("delete from ") + t);
        counts = {};
        bad.clear();
        told.clear();
        run(reader, content);
        Outcome o;
        for (const QString &t : tables)
            base->forEachRow(QStringLiteral("select * from ") + t, {}, [&](const db::Row &row) {
                QStringList values;
                for (int c = 0; c < row.columnCount(); ++c)
                    values << (row.isNull(c) ? QStringLiteral("<null>") : row.toString(c));
                o.rows << t + QLatin1Char(':') + values.join(QLatin1Char('|'));
            });
        o.rows.sort();
        o.counts = counts;
        o.bad = bad;
        o.told = told;
        return o;
    }
};

std::string readable(const QStringList &rows)
{
    QString all = rows.join(QStringLiteral("\n  "));
    all.replace(QLatin1Char('\r'), QStringLiteral("\\r"));
    all.replace(QLatin1String("\n  "), QStringLiteral("<row>"));
    all.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    all.replace(QStringLiteral("<row>"), QStringLiteral("\n  "));
    return all.toStdString();
}

} // namespace

TEST_P(DrawnFiles, StoreWhatTheReadingGivesAndTellTheRest)
{
    const Reader &reader = GetParam();
    const cp1252::RecordLayout &layout = layoutOf(reader);
    const QList<QByteArray> records = recordsWithText(reader);
    base->execute(QStringLiteral("PRAGMA synchronous = OFF"));   // many small imports
    // The line ends a field holds, in a text field the reader stores (none
    // where it has none).
    const qsizetype typedAt = reader.strayColumn ? reader.strayAt - 1 : -1;
    std::mt19937_64 random(20261216 + std::hash<std::string>{}(reader.step));
    int whole = 0;
    int withTold = 0;
    for (int k = 0; k < 150; ++k) {
        const record_files::Drawn drawn = record_files::draw(random, layout, records, typedAt);
        SCOPED_TRACE(drawn.shape + ": " + record_files::shown(drawn.content, 200));
        // The lines of the reading: given (their bytes) and told.
        QList<QByteArray> given;
        QList<int> toldLines;
        int number = 0;
        bool emptyBetween = false;   // an empty line the reading of a master file stops at
        bool empty = false;
        bool endsInFields = false;   // a line given holds a CR or LF (a field's, a stray)
        for (const record_files::Item &i : record_files::readByTheProgram(drawn.content, layout)) {
            if (i.repeat > 0) {
                // Told empty lines are lines told (by their numbers in a
                // master file, which may end there).
                if (i.told != cp1252::Told::No)
                    for (qint64 r = 0; r < i.repeat; ++r)
                        toldLines << ++number;
                empty = true;
                continue;
            }
            emptyBetween = emptyBetween || empty;
            ++number;
            const QByteArray bytes = drawn.content.mid(i.start, i.end - i.start);
            if (i.told == cp1252::Told::No) {
                given << bytes;
                endsInFields = endsInFields || bytes.contains('\r') || bytes.contains('\n');
            } else {
                toldLines << number;
                emptyBetween = emptyBetween || bytes.trimmed().isEmpty();
            }
        }
        // Told once, whole; read up to the empty line; lines whose CRs and
        // LFs a file of the given lines, one a line, would not read as they
        // were given: tests of their own.
        if (drawn.content.startsWith("\xEF\xBB\xBF") || emptyBetween || endsInFields)
            continue;
        // A file written so that another reading departs less from a plain
        // file than its own is read by that one (platform/fs/cp1252.h): its
        // lines are no records it was made of, as the judge of the reading
        // by what the file was made of finds.
        const record_files::Reader judged{reader.file, layout, reader.countsRecords};
        if (!record_files::judge(drawn, record_files::readByTheProgram(drawn.content, layout), judged).fault.empty())
            continue;
        if (reader.rows == 1 && toldLines.value(0) == 1)
            given.clear();   // the one line read is told
        toldLines.isEmpty() ? ++whole : ++withTold;
        const Outcome expected = runOn(cp1252::joinLines(given));
        ASSERT_TRUE(expected.bad.isEmpty());
        const Outcome got = runOn(drawn.content);
        EXPECT_EQ(got.rows, expected.rows) << "stored\n  " << readable(got.rows) << "\nwhere its records store\n  "
                                           << readable(expected.rows);
        if (reader.countsRecords) {
            // Each told line is a record with errors, told by its number.
            // (Two empty lists are not compared: Qt's comparison hands
            // memcmp the null data of an empty list.)
            if (toldLines.isEmpty())
                EXPECT_TRUE(got.bad.isEmpty());
            else
                EXPECT_EQ(got.bad, toldLines);
            EXPECT_EQ(got.counts.leidos, expected.counts.leidos + toldLines.size());
            EXPECT_EQ(got.counts.errores, toldLines.size());
            EXPECT_EQ(got.counts.altas, expected.counts.altas);
            EXPECT_TRUE(got.told.isEmpty()) << got.told.join(' ').toStdString();
        } else {
            EXPECT_TRUE(got.bad.isEmpty());
            // The first line alone is read by some: what the reading tells
            // among the others is told by those that read them.
            const bool firstOnly = reader.rows == 1;
            const bool toldRead = !toldLines.isEmpty() && (!firstOnly || toldLines.first() == 1);
            EXPECT_EQ(!got.told.isEmpty(), toldRead) << got.told.join(' ').toStdString();
        }
    }
    // The drawing reaches files read whole and files with lines told.
    EXPECT_GT(whole, 30);
    EXPECT_GT(withTold, 0);
}

INSTANTIATE_TEST_SUITE_P(Readers, DrawnFiles, ::testing::ValuesIn(kReaders),
                         [](const auto &info) { return std::string(info.param.step); });

namespace {

class LinesTwoReadingsReadApart : public ReaderRun, public ::testing::WithParamInterface<Reader>
{
};

} // namespace

// Two shorter lines (their trailing blanks left out), then a whole record,
// the first line's end a lone CR and the others' a lone LF: read by its CR
// and LFs, the file holds three records; read by its LFs alone, the first
// record's field holds the CR and the second record's first positions,
// and its text runs past the record. Both readings keep the layout, so the
// two lines they read apart are stored as no record and told: by a master
// file as records with errors, by the others in words naming the file. The
// record after them is stored.
TEST_P(LinesTwoReadingsReadApart, AreNoRecordAndAreTold)
{
    const Reader &reader = GetParam();
    const QList<QByteArray> records = recordsWithText(reader, reader.width);
    // Two positions short, and their blanks left out.
    const QByteArray first = records[0].left(reader.width - 2).trimmed();
    const QByteArray second = records[1].left(reader.width - 2).trimmed();
    const QByteArray content = first + '\r' + second + '\n' + records[2] + '\n';
    // Where the first two lines read as one would run past its record with
    // what begins a record (the short records), that reading is none the
    // layout keeps: the file is read whole.
    cp1252::LineReader lector(content, layoutOf(reader));
    QByteArrayView line;
    cp1252::Told dicho;
    lector.next(&line, &dicho);
    run(reader, content);
    if (dicho == cp1252::Told::No) {
        // As its three lines in a file of CR LFs.
        const int stored = rows(QString::fromLatin1(reader.table));
        const QList<int> badThen = bad;
        EXPECT_TRUE(told.isEmpty()) << told.join(' ').toStdString();
        base->execute(QStringLiteral("delete from ") + QString::fromLatin1(reader.table));
        bad.clear();
        run(reader, cp1252::joinLines({first, second, records[2]}));
        EXPECT_EQ(stored, rows(QString::fromLatin1(reader.table)));
        EXPECT_EQ(badThen, bad);
        return;
    }
    const bool firstLineOnly = reader.rows == 1;
    EXPECT_EQ(rows(QString::fromLatin1(reader.table)), firstLineOnly ? 0 : 1);
    if (reader.countsRecords) {
        EXPECT_EQ(bad, (QList<int>{1, 2}));
        EXPECT_EQ(counts.leidos, 3);
        EXPECT_EQ(counts.errores, 2);
        EXPECT_EQ(counts.altas, 1);
        EXPECT_TRUE(told.isEmpty()) << told.join(' ').toStdString();
    } else {
        EXPECT_TRUE(bad.isEmpty());
        const QString file = QString::fromLatin1(reader.file);
        EXPECT_EQ(told, QStringList{firstLineOnly ? fimp_secuencia::textoDudosas(file, 1, 1)
                                                  : fimp_secuencia::textoDudosas(file, 2, 1)});
    }
}

// Where a record may begin with any byte (a title), a line end typed in a
// field of a CR LF file's shorter lines: read by the file's CR LFs every
// record is whole, the field keeps its LF, and nothing is told.
TEST_P(LinesTwoReadingsReadApart, ALineEndTypedInAFieldOfAKeylessFileIsItsField)
{
    const Reader &reader = GetParam();
    if (keyed(reader) || !reader.strayColumn)
        GTEST_SKIP() << reader.file << " has a key of whole numbers, or no field to type in";
    QList<QByteArray> records = recordsWithText(reader);
    records[0].replace(reader.strayAt - 1, 3, "A\nB");
    for (QByteArray &r : records)
        r = r.trimmed();   // shorter lines: a line of the field's text after the LF would keep the layout
    run(reader, cp1252::joinLines(records));
    EXPECT_EQ(rows(QString::fromLatin1(reader.table)), reader.rows);
    EXPECT_TRUE(told.isEmpty()) << told.join(' ').toStdString();
    EXPECT_EQ(base->scalar(QStringLiteral("select count(*) from ") + QString::fromLatin1(reader.table) + " where "
                           + QString::fromLatin1(reader.strayColumn) + " like ?",
                           {QStringLiteral("%A\nB%")})
                  .toInt(),
              1);
}

// A file in UTF-8 (it begins with UTF-8's byte-order mark) is told once,
// naming the file and its lines, and nothing of it is stored; a master
// file counts its lines as read and with errors.
TEST_P(LinesTwoReadingsReadApart, AFileInUtf8IsToldOnceAndNothingOfItIsStored)
{
    const Reader &reader = GetParam();
    run(reader, "\xEF\xBB\xBF" + cp1252::joinLines(recordsWithText(reader)));
    EXPECT_EQ(rows(QString::fromLatin1(reader.table)), 0);
    EXPECT_TRUE(bad.isEmpty());
    EXPECT_EQ(told, QStringList{fimp_secuencia::textoUtf8(QString::fromLatin1(reader.file), 3)});
    if (reader.countsRecords) {
        EXPECT_EQ(counts.leidos, 3);
        EXPECT_EQ(counts.errores, 3);
    }
}

INSTANTIATE_TEST_SUITE_P(Readers, LinesTwoReadingsReadApart, ::testing::ValuesIn(kReaders),
                         [](const auto &info) { return std::string(info.param.step); });

namespace {

// A CR LF file whose first record's line end is followed by four lone
// LFs: empty lines of a file that changes kind there, or strays after the
// record; the two readings weigh within the margin, so the empty lines
// are told, and one of them may be the file's end.
QByteArray toldLineHoldingABlankLine()
{
    return courseLine(7).bytes() + "\r\n\n\n\n\n" + courseLine(8).bytes() + "\r\n" + courseLine(9).bytes() + "\r\n";
}

} // namespace

// A told line that may be a blank line (empty lines that another reading
// takes for strays): that blank line may be the master file's end, so the
// records after it are told, never stored.
TEST(MasterFiles, ARecordAfterAToldLineHoldingABlankLineIsTold)
{
    const cp1252::RecordLayout layout{740, {{1, 3}}};
    const QByteArray content = toldLineHoldingABlankLine();
    const QList<lectura::Renglon> lines = lectura::registros(content, layout);
    ASSERT_GE(lines.size(), 3);
    EXPECT_TRUE(lines[0].entero());
    EXPECT_FALSE(lines[1].entero()) << "the empty lines two readings read apart";
    for (qsizetype i = 2; i < lines.size(); ++i)
        EXPECT_FALSE(lines[i].entero()) << "line " << i + 1 << " given whole past a possible end: "
                                        << lines[i].bytes.left(8).toStdString();
    EXPECT_EQ(lectura::sinLeer(content, layout).lineaEnBlanco, 0);
}

// A CR file whose first record, without its code, has a stray LF among the
// blanks past it, then a line of blanks with a stray LF before its CR: read
// by its CRs, the line of blanks ends the master file, and the records after
// it are not stored but told as unread.
TEST(MasterFiles, ALineOfBlanksAmongStraysEndsTheFile)
{
    const cp1252::RecordLayout layout{740, {{1, 3}}};
    const QByteArray content = "ABC" + QByteArray(737, 'x') + QByteArray(160, ' ') + "\n" + QByteArray(223, ' ')
                               + "\r" + QByteArray(740, ' ') + "\n\r" + "340" + QByteArray(737, 'y')
                               + QByteArray(434, ' ') + "\n" + QByteArray(299, ' ') + "\r" + "851"
                               + QByteArray(737, 'z') + QByteArray(109, ' ') + "\n" + QByteArray(41, ' ') + "\r\n";
    const QList<lectura::Renglon> lines = lectura::registros(content, layout);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].bytes.startsWith("ABC"));
    const lectura::SinLeer unread = lectura::sinLeer(content, layout);
    EXPECT_EQ(unread.lineaEnBlanco, 2);
    EXPECT_EQ(unread.lineas, 2);
}

namespace {

// A master file's reading as every step of the import takes it: the lines
// the import counts, the records its reader reads, the blank line that ends
// them and what that line left unread.
struct OneReadingCase
{
    std::string name;
    QByteArray content;      // a MAECUR.TXT
    std::string lines;       // each line's verdict as the reading gives it: '.' whole, 'u' unclear,
                             // '8' not this code page
    std::string records;     // each record's verdict, the same way
    qsizetype blankLine;     // the blank line that ends the records (1 for the first); 0: none
    qsizetype unread;        // the lines after it that hold anything
};

void PrintTo(const OneReadingCase &c, std::ostream *os)
{
    *os << c.name;
}

std::string verdicts(const QList<lectura::Renglon> &lines)
{
    std::string v;
    for (const lectura::Renglon &l : lines)
        v += l.dicho == cp1252::Told::No                ? '.'
             : l.dicho == cp1252::Told::Unclear         ? 'u'
             : l.dicho == cp1252::Told::NotThisCodePage ? '8'
                                                        : 'r';
    return v;
}

std::vector<OneReadingCase> oneReadingCases()
{
    const QByteArray seven = courseLine(7).bytes();
    const QByteArray eight = courseLine(8).bytes();
    const QByteArray nine = courseLine(9).bytes();
    const QByteArray ten = courseLine(10).bytes();
    return {
        {"whole", cp1252::joinLines({seven, eight, nine}), "...", "...", 0, 0},
        {"blank_line_then_records", cp1252::joinLines({seven, eight, "   ", nine, "", ten}), "......", "..", 3, 2},
        {"blank_last_line", cp1252::joinLines({seven, eight, "  "}), "...", "..", 3, 0},
        {"told_line_that_may_hold_a_blank_line", toldLineHoldingABlankLine(), ".uuuu..", ".uuuuuu", 0, 0},
        {"utf8_mark", "\xEF\xBB\xBF" + cp1252::joinLines({seven, eight, "   ", nine}), "8888", "888u", 0, 0},
    };
}

class MasterFileOneReading : public ReaderRun, public ::testing::WithParamInterface<OneReadingCase>
{
};

} // namespace

// The records a master file's reader reads are the reading's own lines, up
// to the blank line that ends them; what that line leaves unread is what
// lies past it; and the import counts, reads and tells the file by that same
// reading: every line counted once, each record read or told, each unread
// line counted with errors and told.
TEST_P(MasterFileOneReading, RecordsUnreadLinesAndCountsAgree)
{
    const OneReadingCase &c = GetParam();
    const cp1252::RecordLayout &layout = fimp_maestros::tablaMaecur().diseno;
    const lectura::Archivo read(c.content, layout);
    const QList<lectura::Renglon> &lines = read.renglones();
    const lectura::Maestro master = lectura::comoMaestro(read);
    ASSERT_EQ(verdicts(lines), c.lines);
    EXPECT_EQ(verdicts(master.registros), c.records);
    EXPECT_EQ(master.sinLeer.lineaEnBlanco, c.blankLine);
    EXPECT_EQ(master.sinLeer.lineas, c.unread);
    ASSERT_EQ(master.registros.size(), c.blankLine > 0 ? c.blankLine - 1 : lines.size());
    for (qsizetype i = 0; i < master.registros.size(); ++i) {
        EXPECT_EQ(master.registros[i].bytes.constData(), lines[i].bytes.constData()) << "record " << i + 1;
        EXPECT_EQ(master.registros[i].bytes.size(), lines[i].bytes.size()) << "record " << i + 1;
    }
    // The lines are views of the content the reading holds, and stay so in
    // a copy of it once the reading and every other holder of the bytes are
    // gone.
    const auto views = [](const lectura::Archivo &a) {
        const char *from = a.contenido().constData();
        return std::all_of(a.renglones().begin(), a.renglones().end(), [&](const lectura::Renglon &l) {
            return l.bytes.constData() >= from && l.bytes.constData() + l.bytes.size() <= from + a.contenido().size();
        });
    };
    EXPECT_TRUE(views(read));
    lectura::Archivo kept;
    {
        const lectura::Archivo own(QByteArray(c.content.constData(), c.content.size()), layout);
        kept = own;
    }
    EXPECT_TRUE(views(kept));
    ASSERT_EQ(kept.renglones().size(), lines.size());
    for (qsizetype i = 0; i < lines.size(); ++i)
        EXPECT_EQ(kept.renglones()[i].bytes, lines[i].bytes) << "line " << i + 1;
    // Each view of the master file on its own, and on the bytes alone.
    EXPECT_EQ(verdicts(lectura::registros(read)), c.records);
    EXPECT_EQ(verdicts(lectura::registros(c.content, layout)), c.records);
    EXPECT_EQ(lectura::sinLeer(read).lineaEnBlanco, c.blankLine);
    EXPECT_EQ(lectura::sinLeer(c.content, layout).lineas, c.unread);

    const Reader &maecur = *std::find_if(std::begin(kReaders), std::end(kReaders), [](const Reader &r) {
        return std::string(r.step) == "importaMaecur";
    });
    run(maecur, c.content);
    EXPECT_EQ(counted, qsizetype(c.lines.size()));
    const QString file = QString::fromLatin1(maecur.file);
    if (c.records.find('8') != std::string::npos) {
        // Not read at all: every line counted as read and with errors, told once.
        EXPECT_TRUE(bad.isEmpty());
        EXPECT_EQ(counts.leidos, qsizetype(c.lines.size()));
        EXPECT_EQ(counts.errores, qsizetype(c.lines.size()));
        EXPECT_EQ(told, QStringList{fimp_secuencia::textoUtf8(file, c.lines.size())});
        EXPECT_EQ(rows(QStringLiteral("maecur")), 0);
        return;
    }
    QList<int> toldRecords;
    for (std::size_t i = 0; i < c.records.size(); ++i)
        if (c.records[i] != '.')
            toldRecords << int(i + 1);
    EXPECT_EQ(bad, toldRecords);
    EXPECT_EQ(counts.leidos, qsizetype(c.records.size()) + c.unread);
    EXPECT_EQ(counts.errores, toldRecords.size() + c.unread);
    EXPECT_EQ(rows(QStringLiteral("maecur")), qsizetype(c.records.size()) - toldRecords.size());
    EXPECT_EQ(told, c.unread > 0 ? QStringList{fimp_secuencia::textoSinLeer(file, {c.blankLine, c.unread})}
                                 : QStringList());
}

INSTANTIATE_TEST_SUITE_P(MasterFiles, MasterFileOneReading, ::testing::ValuesIn(oneReadingCases()), ParamName{});
