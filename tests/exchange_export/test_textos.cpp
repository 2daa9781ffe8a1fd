// The four text files: their bytes for a small fixture, the records the
// layouts cannot carry, and the students whose photos go with them.
#include "fexp_test.h"

#include "database/schema_steps.h"
#include "platform/dates.h"
#include "support/locale_guard.h"
#include "support/param_name.h"

#include <QElapsedTimer>
#include <QFileInfo>

#include <chrono>
#include <future>

using namespace fexp_test;

namespace {

// Rows of basasi with this class date are the enrolments, and only those are exported; rows with a
// real date record classes.
const QString kEnrolment = QStringLiteral("1900-01-01 00:00:00");

QByteArray blanks(int n) { return QByteArray(n, ' '); }
// Each record ends in CR LF, so a file measures its number of records times the width plus two.
QByteArray crlf(const QByteArray &line) { return line + "\r\n"; }

// A line of `width` blanks with `fields` at their 1-based positions.
QByteArray line(int width, const QList<QPair<int, QByteArray>> &fields)
{
    QByteArray l(width, ' ');
    // Position 7 is index 6. As many bytes are replaced as are put in, so the width stays the same
    // provided a field ends within the line.
    for (const auto &[position, bytes] : fields)
        l.replace(position - 1, bytes.size(), bytes);
    return l;
}

// Calls the writing of the text files directly, without converter or archiver, and records the
// status texts and the students whose photos are asked for. No photo is copied.
class TextFiles : public ExportTest
{
protected:
    // The default day is fixed, so what the tests expect does not depend on when they are run.
    void write(const QDate &hoy = QDate(2024, 3, 20))
    {
        QDir().mkpath(ocen());
        fexp_textos::Avisos avisos;
        avisos.estado = [this](const QString &t) { status << t; };
        avisos.copiaFoto = [this](qint32 codalu) { photos << codalu; };
        fexp_textos::generaArchivosTexto(base(), ocen(), hoy, avisos);
    }
    QStringList status;
    QList<qint32> photos;
};

} // namespace

TEST_F(TextFiles, Basasi)
{
    const QString insert = QStringLiteral(
        "insert into basasi (nrocur, codalu, feccla, cuopag, imppag, asiste, ini, fin) values (?, ?, ?, ?, ?, ?, ?, ?)");
    // Amounts go out in hundredths without a separator, with at least six digits and then blanks
    // up to seven: 2403.15 becomes 240315 and a blank, and 0 becomes six zeros and a blank.
    sql(insert, {123, 456, kEnrolment, 0, 2403.15, 1, QStringLiteral("240301"), QVariant()});
    // 12345.67 becomes 1234567 and fills the seven positions.
    sql(insert, {124, 457, kEnrolment, 3, 12345.67, 0, QVariant(), QStringLiteral("240505")});
    // 2403.1 must give 240310 and not 24031, and the short text 2403 is filled with blanks to its
    // six positions.
    sql(insert, {125, 458, kEnrolment, 12, 2403.1, 2, QStringLiteral("2403"), QVariant()});
    sql(insert, {126, 459, kEnrolment, 0, 0, 0, QVariant(), QVariant()});
    // Same course and student as the first row, but with a real class date, so it must not add a
    // fifth line.
    sql(insert, {123, 456, QStringLiteral("2024-03-05 00:00:00"), 1, 99, 0, QVariant(), QVariant()});   // a class date
    const QByteArray expected =
        crlf("000123" "000456" "19000101" "00" "240315 " "1" "240301" "      " + blanks(22))
        + crlf("000124" "000457" "19000101" "03" "1234567" "0" "      " "240505" + blanks(22))
        + crlf("000125" "000458" "19000101" "12" "240310 " "2" "2403  " "      " + blanks(22))
        + crlf("000126" "000459" "19000101" "00" "000000 " "0" "      " "      " + blanks(22));
    // The head office's programs read the amounts: the same bytes whatever
    // separators the program's locale shows amounts with.
    for (const QLocale &l : {commaLocale(), pointLocale()}) {
        const LocaleGuard locale(l);
        write();
        EXPECT_EQ(read(ocen(), QStringLiteral("BASASI.TXT")), expected) << l.name().toStdString();
    }
    // The fields take 6, 6, 8, 2, 7, 1, 6, 6 and 22 positions, 64 in all, and CR LF makes 66.
    EXPECT_EQ(expected.size(), 4 * 66);
}

TEST_F(TextFiles, IntcurOneLinePerDistinctCourse)
{
    // Courses 12, 5 and 12 again: the repeated one is written once, so this row gives two lines,
    // in the order of the columns.
    sql(QStringLiteral("insert into intcur (codfil, tipdni, nrodni, codcur1, codcur2, codcur3, fecfor, memo, defasi, "
                       "estado, nomint, domint, telint, emaint, lma, sn, mame, lme) "
                       "values (12, 1, 30111222, 12, 5, 12, null, 'Llamar', 'S', 'A', ?, 'Calle 1', '4444', "
                       "'a@b.c', '1', '1', '1', '0')"),
        {QStringLiteral("MUÑOZ ANA")});
    // No course at all: no line.
    sql(QStringLiteral("insert into intcur (codfil, tipdni, nrodni, codcur1, codcur2) values (12, 1, 5, 0, null)"));
    // The course is in the fourth column and the earlier ones are empty, which must not keep it
    // from being found.
    sql(QStringLiteral("insert into intcur (codfil, tipdni, nrodni, codcur4, fecfor) values (12, 2, 7, 7, ?)"),
        {QStringLiteral("2024-02-03 00:00:00")});
    write();

    // One position for each availability column. The block starts at position 273 of the
    // remainder, so index 23, for sn, is position 296; columns left null stay blank.
    QByteArray disponibilidad(24, ' ');
    disponibilidad[0] = '1';    // lma
    disponibilidad[1] = '0';    // lme
    disponibilidad[5] = '1';    // mame
    disponibilidad[23] = '1';   // sn
    // The record without its three positions of course code: 509 and 3 make 512, and CR LF makes
    // the 514 of the size check. The Ñ takes one byte, so the fields after it are not shifted.
    const QByteArray resto = line(509, {{1, "012" "1" "30111222"},
                                        {13, blanks(8)},
                                        {21, "Llamar"},
                                        {141, "S" "A" "MU\xD1OZ ANA"},
                                        {173, "Calle 1"},
                                        {213, "4444"},
                                        {243, "a@b.c"},
                                        {273, disponibilidad}});
    // The document number 7 is filled with zeros to eight digits, and of the stored date and time
    // only the day is written.
    const QByteArray tercero = line(509, {{1, "012" "2" "00000007" "20240203"}});
    // Course codes stand at the left with blanks after them, unlike the other numbers, and the
    // rest of the record is repeated for each course.
    const QByteArray expected = crlf("12 " + resto) + crlf("5  " + resto) + crlf("7  " + tercero);
    EXPECT_EQ(read(ocen(), QStringLiteral("INTCUR.TXT")), expected);
    EXPECT_EQ(expected.size(), 3 * 514);
}

TEST_F(TextFiles, MaealuFieldsAtTheirPlaces)
{
    // The blanks around the note and the lower-case estado are there to show that texts are
    // written as stored, neither trimmed nor changed in case.
    student(42, {{QStringLiteral("apellido"), QStringLiteral("CASTAÑO")},
                 {QStringLiteral("nombres"), QStringLiteral("Ana")},
                 {QStringLiteral("filori"), 7},
                 {QStringLiteral("filact"), 12},
                 {QStringLiteral("tipodocumento"), 1},
                 {QStringLiteral("nrodocumento"), 30111222},
                 {QStringLiteral("fechaalta"), QStringLiteral("2024-01-02 00:00:00")},
                 {QStringLiteral("fechamodificacion"), QStringLiteral("2023-12-31 00:00:00")},
                 {QStringLiteral("estado"), QStringLiteral("a")},
                 {QStringLiteral("obs1"), QStringLiteral("  nota  ")},
                 {QStringLiteral("clave2"), 5},
                 {QStringLiteral("email"), QStringLiteral("x@y.z")}});
    write();

    // Numbers are filled with zeros to their width, so filori 7 becomes 007. The document number
    // has nine positions here, against eight in INTCUR.TXT.
    const QByteArray expected = line(1024, {{1, "000042"},
                                            {7, "CASTA\xD1O"},
                                            {27, "Ana"},
                                            {231, "007" "012"},
                                            {241, "1" "030111222"},
                                            {279, "20240102" "20231231"},
                                            {297, "a"},
                                            {310, "  nota  "},
                                            {613, "000000" "000005"},
                                            {655, "x@y.z"}});
    EXPECT_EQ(read(ocen(), QStringLiteral("MAEALU.TXT")), crlf(expected));
    // Index 270 is position 271, just after the ten positions of the document type and number.
    EXPECT_EQ(expected.mid(270, 8), blanks(8)) << "no birth date: blanks";
}

// Texts longer than their field are cut by bytes, accented ones after
// encoding; a date is read from what is stored, and text that is no stored
// date leaves the field blank.
TEST_F(TextFiles, MaealuCutsTextsAndReadsDatesAsStored)
{
    // Twenty-five letters for a field of twenty, so the last five are lost.
    student(43, {{QStringLiteral("apellido"), QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXY")},
                 {QStringLiteral("nombres"), QStringLiteral("ÁÉÍÓÚ ÑANDÚ MARÍA JOSÉ DE LOS ÁNGELES")},
                 {QStringLiteral("fechanacimiento"), QStringLiteral("31/12/2000")},
                 {QStringLiteral("fechaalta"), QStringLiteral("2024-02-29 13:45:07")},
                 {QStringLiteral("fechamodificacion"), QString("")}});
    write();

    const QByteArray got = read(ocen(), QStringLiteral("MAEALU.TXT"));
    // One record: 1024 positions and CR LF.
    ASSERT_EQ(got.size(), 1026);
    EXPECT_EQ(got.mid(6, 20), QByteArray("ABCDEFGHIJKLMNOPQRST"));
    // Thirty characters give thirty bytes, as each accented letter takes one. The literal is split
    // after some escapes because an A following them would be read as another hexadecimal digit.
    EXPECT_EQ(got.mid(26, 30), QByteArray("\xC1\xC9\xCD\xD3\xDA \xD1" "AND\xDA MAR\xCD" "A JOS\xC9 DE LOS "));
    EXPECT_EQ(got.mid(270, 8), blanks(8)) << "31/12/2000 is no stored date";
    // The time of day is dropped, and 29 February of a leap year is a valid date.
    EXPECT_EQ(got.mid(278, 8), QByteArray("20240229"));
    EXPECT_EQ(got.mid(286, 8), blanks(8));
    // An empty modification date does not count as recent, so no photo is asked for.
    EXPECT_TRUE(photos.isEmpty());
}

TEST_F(TextFiles, PagosIsEmptyAndEmptyTablesGiveEmptyFiles)
{
    write();
    // An empty file must still be created, as the conversion goes through all four names.
    for (const char *name : {"BASASI.TXT", "INTCUR.TXT", "MAEALU.TXT", "PAGOS.TXT"}) {
        EXPECT_TRUE(there(ocen(), QString::fromLatin1(name))) << name;
        EXPECT_EQ(read(ocen(), QString::fromLatin1(name)), QByteArray()) << name;
    }
    EXPECT_EQ(status, (QStringList{res(509), res(510), res(511), res(621)}));
}

TEST_F(TextFiles, FilesAreReplacedAndReadableByTheOwnerOnly)
{
    QDir().mkpath(ocen());
    // The old file differs from the new one only in case. The listing below must not show both.
    files::writeAtomically(files::joinPath(ocen(), QStringLiteral("maealu.txt")), "viejo");
    student(1);
    write();
    EXPECT_EQ(names(ocen()), (QStringList{QStringLiteral("BASASI.TXT"), QStringLiteral("INTCUR.TXT"),
                                          QStringLiteral("MAEALU.TXT"), QStringLiteral("PAGOS.TXT")}));
    EXPECT_EQ(read(ocen(), QStringLiteral("MAEALU.TXT")).size(), 1026);
    for (const QString &n : names(ocen()))
        EXPECT_EQ(modeOf(files::joinPath(ocen(), n)), 0600) << n.toStdString();
}

TEST_F(TextFiles, PhotosOfTheStudentsModifiedInTheLastTenDays)
{
    const QDate hoy(2024, 3, 20);
    // Builds the extra column for student(), with the date in the form the database stores.
    const auto modified = [](const QDate &d) {
        return QList<QPair<QString, QVariant>>{{QStringLiteral("fechamodificacion"), dates::canonical(d)}};
    };
    student(1, modified(hoy));
    // Today counts as the first of the ten days, so nine days back, 11 March, is the last one
    // within and ten days back, 10 March, is out.
    student(2, modified(hoy.addDays(-9)));
    student(3, modified(hoy.addDays(-10)));
    student(4);
    // There is no upper limit: a date in the future, as from a workstation with a wrong clock,
    // still counts as recent.
    student(5, modified(hoy.addDays(3)));
    write(hoy);
    EXPECT_EQ(photos, (QList<qint32>{1, 2, 5}));
}

// ---- records the layouts cannot carry

namespace {

// sql takes a single parameter, and the type of value is part of the case: a whole number, a
// fraction or a text reaches the column as such.
struct Refused
{
    const char *name;
    const char *sql;
    QVariant value;
    const char *message;
};

// The limits come from the layout: 1234 does not fit in three positions, and 123456.78 is 12345678
// in hundredths, eight digits for seven. Each message names the record by its key, then the field
// and the value found.
const Refused kRefused[] = {
    {"NumberWiderThanItsField", "insert into maealu (codalu, filori) values (42, ?)", 1234,
     "No se puede exportar el alumno 42: el campo filori (1234) no cabe en 3 posiciones."},
    {"NegativeNumber", "insert into maealu (codalu, nrodocumento) values (42, ?)", -5,
     "No se puede exportar el alumno 42: el campo nrodocumento es negativo (-5)."},
    {"CharacterOutsideTheCodePage", "insert into maealu (codalu, apellido) values (42, ?)",
     QStringLiteral("PEREZ→"),
     "No se puede exportar el alumno 42: el campo apellido tiene el carácter «→» (U+2192), que el archivo "
     "para casa central no admite."},
    {"AmountWiderThanItsField",
     "insert into basasi (nrocur, codalu, feccla, imppag) values (123, 456, '1900-01-01 00:00:00', ?)", 123456.78,
     "No se puede exportar la inscripción del alumno 456 en el curso 123: el campo imppag (123456,78) no cabe en "
     "7 posiciones."},
    {"NegativeAmount",
     "insert into basasi (nrocur, codalu, feccla, imppag) values (123, 456, '1900-01-01 00:00:00', ?)", -1,
     "No se puede exportar la inscripción del alumno 456 en el curso 123: el campo imppag es negativo (-1,00)."},
    {"FractionWhereAWholeNumberBelongs", "insert into maealu (codalu, filori) values (42, ?)", 2.5,
     "No se puede exportar el alumno 42: el campo filori no es un número entero (2,5)."},
    {"TextWhereAWholeNumberBelongs", "insert into maealu (codalu, nrodocumento) values (42, ?)",
     QStringLiteral("x1"), "No se puede exportar el alumno 42: el campo nrodocumento no es un número entero (x1)."},
    {"TextWhereAnAmountBelongs",
     "insert into basasi (nrocur, codalu, feccla, imppag) values (123, 456, '1900-01-01 00:00:00', ?)",
     QStringLiteral("mucho"),
     "No se puede exportar la inscripción del alumno 456 en el curso 123: el campo imppag no es un número "
     "(mucho)."},
    {"CourseOfInterestAbove999", "insert into intcur (codfil, tipdni, nrodni, codcur2) values (12, 1, 30111222, ?)",
     1000,
     "No se puede exportar el interesado de documento 1 30111222 (filial 12): el campo codcur (1000) no cabe en 3 "
     "posiciones."},
};

class RefusedRecords : public TextFiles, public ::testing::WithParamInterface<Refused>
{
};

} // namespace

// The amounts in the messages as the program shows amounts (Spanish of Spain here).
TEST_P(RefusedRecords, StopTheExportWithAMessageNamingTheRecord)
{
    // Set for the messages alone: 123456.78 is expected as 123456,78 and -1 as -1,00.
    const LocaleGuard locale(commaLocale());
    sql(QString::fromUtf8(GetParam().sql), {GetParam().value});
    try {
        write();
        // Reached only when the bad record was written without complaint. An exception other than
        // Rechazo is not caught here and fails the test too.
        FAIL() << "written";
    } catch (const fexp_textos::Rechazo &r) {
        EXPECT_EQ(r.mensaje(), QString::fromUtf8(GetParam().message));
    }
}

INSTANTIATE_TEST_SUITE_P(Export, RefusedRecords, ::testing::ValuesIn(kRefused), ParamName{});

// A note typed on two lines (or holding a tab) is written on one: every
// line break and tab a blank, so each record keeps its 512 positions.
TEST_F(TextFiles, ControlCharactersInATextBecomeBlanks)
{
    // Two courses, so the same note has to come out right in two records. The CR LF pair becomes a
    // single blank, as do the tab, the lone LF and the lone CR.
    sql(QStringLiteral("insert into intcur (codfil, tipdni, nrodni, codcur1, codcur2, memo, nomint) "
                       "values (12, 1, 30111222, 101, 102, ?, ?)"),
        {QStringLiteral("PRIMERA LINEA\r\nSEGUNDA\tLINEA\nTERCERA\rFIN"), QStringLiteral("ANA\nPEREZ")});
    student(42, {{QStringLiteral("obs1"), QStringLiteral("UNO\r\nDOS")}, {QStringLiteral("apellido"), QStringLiteral("GIL\x01")}});
    write();

    const QByteArray intcur = read(ocen(), QStringLiteral("INTCUR.TXT"));
    const QList<QByteArray> lines = intcur.split('\n');
    ASSERT_EQ(lines.size(), 3);   // two records and the end
    for (int i = 0; i < 2; ++i) {
        // Splitting at LF leaves the CR on the line. Its position must be exactly the width, which
        // also shows that no other CR is left inside the record.
        ASSERT_EQ(lines[i].size(), fexp_textos::kAnchoIntcur + 1) << i;   // and its CR
        EXPECT_EQ(lines[i].indexOf('\r'), fexp_textos::kAnchoIntcur) << i;
        // Index 23 is the note's position 21 in the remainder, moved on by the three positions of
        // the course code.
        EXPECT_EQ(lines[i].mid(23, 40), QByteArray("PRIMERA LINEA SEGUNDA LINEA TERCERA FIN").leftJustified(40, ' '));
        EXPECT_EQ(lines[i].mid(145, 9), QByteArray("ANA PEREZ"));
    }
    const QByteArray maealu = read(ocen(), QStringLiteral("MAEALU.TXT"));
    ASSERT_EQ(maealu.size(), fexp_textos::kAnchoMaealu + 2);
    // The control character after GIL became a blank, which looks the same as the filling of the
    // field.
    EXPECT_EQ(maealu.mid(6, 4), QByteArray("GIL "));
    EXPECT_EQ(maealu.mid(309, 7), QByteArray("UNO DOS"));
}

namespace {

int linesOf(const QByteArray &file)
{
    return int(file.count("\r\n"));
}

} // namespace

// Another workstation registers a student and enrols him while BASASI.TXT is
// already written and MAEALU.TXT not yet: the files are one moment, so both
// or neither carry him. His commit waits for the reads to end, then goes in.
TEST_F(TextFiles, TheFilesAreOneMomentOfTheBranch)
{
    student(1, {{QStringLiteral("apellido"), QStringLiteral("UNO")}});
    sql(QStringLiteral("insert into basasi (nrocur, codalu, feccla, asiste) values (123, 1, ?, 0)"), {kEnrolment});
    // Only the path goes to the other thread, which opens its own connection as another
    // workstation would and does not share this one.
    const QString path = base().path();

    std::future<qint64> otherWorkstation;
    bool committedWhileExporting = false;
    QDir().mkpath(ocen());
    fexp_textos::Avisos avisos;
    avisos.estado = [&](const QString &t) {
        // The check on valid() makes sure that the other workstation is started only once, at the
        // status text told between the two files.
        if (t != res(510) || otherWorkstation.valid())
            return;
        otherWorkstation = std::async(std::launch::async, [path] {
            auto other = db::Database::open(path, kKey);
            QElapsedTimer clock;
            clock.start();
            db::Transaction tx(*other);
            other->execute(QStringLiteral("insert into maealu (codalu, apellido) values (2, 'DOS')"));
            other->execute(QStringLiteral("insert into basasi (nrocur, codalu, feccla, asiste) values (124, 2, ?, 0)"),
                           {kEnrolment});
            tx.commit();
            return clock.elapsed();
        });
        // Holds the export for up to a second in the middle of its reads. A commit that went in
        // during that time would show that the reads do not keep the branch still.
        committedWhileExporting = otherWorkstation.wait_for(std::chrono::milliseconds(1000)) == std::future_status::ready;
    };
    fexp_textos::generaArchivosTexto(base(), ocen(), QDate(2024, 3, 20), avisos);

    ASSERT_TRUE(otherWorkstation.valid());
    EXPECT_FALSE(committedWhileExporting);
    // get() waits for the thread and rethrows whatever it threw, so a commit that gave up waiting
    // fails the test here.
    EXPECT_LT(otherWorkstation.get(), db::waitLimits().ordinaryMs);   // it waited, and went in
    // One line in each file: the new student is in neither, although his rows were waiting before
    // MAEALU.TXT was written.
    EXPECT_EQ(linesOf(read(ocen(), QStringLiteral("BASASI.TXT"))), 1);
    EXPECT_EQ(linesOf(read(ocen(), QStringLiteral("MAEALU.TXT"))), 1);
    // The export must close what it opened to hold the moment; left open, it would go on blocking
    // other workstations.
    EXPECT_EQ(base().transactionDepth(), 0);

    // The second export starts after the commit, so it carries the new student in both files.
    write();
    EXPECT_EQ(linesOf(read(ocen(), QStringLiteral("BASASI.TXT"))), 2);
    EXPECT_EQ(linesOf(read(ocen(), QStringLiteral("MAEALU.TXT"))), 2);
}

// On a file as the start-up leaves it, the enrolment rows are read from the
// start-up's enrolment index alone, without a look-up of each row.
TEST_F(TextFiles, TheEnrolmentRowsAreReadFromTheirIndexAlone)
{
    datamodel::creaIndices(base());
    QStringList plan;
    db::Snapshot s = base().snapshot(QStringLiteral("explain query plan ") + fexp_textos::sqlInscripciones(),
                                     {kEnrolment});
    // The readable description of a step is the last column of SQLite's query plan.
    for (; !s.eof(); s.moveNext())
        plan << s.value(s.fieldCount() - 1).toString();
    // COVERING means that the index holds every column the query needs, so the table is not read.
    // The text is SQLite's own wording and can differ between its releases.
    EXPECT_EQ(plan.join(QLatin1Char('|')),
              QStringLiteral("SEARCH TABLE basasi USING COVERING INDEX basasi__feccla (feccla=?)"));
}
