// The certificates: one landscape page per line with the size rules of the
// name and the subtitle, and the issue log of every certificate printed.
#include "printing_test.h"

#include "database/schema_steps.h"
#include "lists/flistacertificado_datos.h"
#include "platform/dates.h"
#include "printing/impresion.h"
#include "printing/registro_certificados.h"
#include "printing/reporte_certificados.h"
#include "program/Module1.h"
#include "support/param_name.h"
#include "support/program_fixture.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <thread>

#include <sys/mount.h>

using namespace printing_test;
using print::RecordedOp;
namespace datos = flistacertificado_datos;

namespace {

// The certificate list as the window shows it: the work table's lines.
class TableSource : public printing::FuenteCertificados
{
public:
    // Keeps a reference to the database, which must outlive the source, and only the name of the
    // table. Nothing is cached: the count and each cell query the table again.
    TableSource(db::Database &base, QString tabla) : base_(base), tabla_(std::move(tabla)) {}
    int cantidadCertificados() const override { return int(rows().size()); }
    QVariant valorCertificado(int fila, int columna) const override
    {
        // Row and column count from 0, the columns in the order of consultaLista(). A row past the
        // end throws.
        return rows().at(std::size_t(fila)).at(columna);
    }
    QString fechaCertificados() const override { return fecha; }
    QString profesorCertificados() const override { return profesor; }
    QString tablaCertificados() const override { return tabla_; }

    // Day first: the log must hold this as 15 March 2004. The blanks around the teacher's name
    // below are there to be trimmed.
    QString fecha = QStringLiteral("15/03/2004");
    QString profesor = QStringLiteral("  GOMEZ MARIA ");

private:
    std::vector<QVariantList> rows() const
    {
        std::vector<QVariantList> out;
        for (db::Snapshot s = base_.snapshot(datos::consultaLista(tabla_)); !s.eof(); s.moveNext()) {
            QVariantList r;
            for (int i = 0; i < s.fieldCount(); ++i)
                r << s.value(i);
            out.push_back(r);
        }
        return out;
    }
    db::Database &base_;
    QString tabla_;
};

// Prints from a work table like a workstation's and reads the log of issued certificates back.
// Pages are checked against positions worked out anew from measured text widths.
class CertificatesReportTest : public ProgramTest
{
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        printers = std::make_shared<print::RecordingPrinters>(QStringList{QStringLiteral("Laser")},
                                                               QStringLiteral("Laser"));
        // The name of the table comes from the workstation, so that CAJA1 and CAJA2 keep separate
        // lists in one database. It needs ProgramTest::SetUp() first, which leaves the database
        // open for base().
        tabla = datos::nombreTabla(QStringLiteral("CAJA1"));
        datos::creaTablaTemporal(base(), tabla);
    }
    void addData(db::Database &d) override { d.createTable(datamodel::certiemitidos()); }

    db::Database &base() { return *Module1::baseDatos; }
    // The second value, 7, ends up in column 2 of the log. A code of 0 stands for a person who is
    // not in the student table and is marked "N"; others get "-".
    void add(qint32 codalu, const QString &curso, const QString &nombre, const QString &tipo = QStringLiteral("T"))
    {
        datos::agrega(base(), tabla, {codalu, 7, tipo, curso, nombre, codalu ? QStringLiteral("-") : QStringLiteral("N")},
                      false);
    }
    // The database goes in beside the source because the report also writes the log once the pages
    // are printed.
    const print::Recording *print(TableSource &source)
    {
        SharedPrinters list(printers);
        printing::Impresion impresion(list, 0);
        printing::imprimeCertificados(impresion, source, base());
        return printers->recordings().empty() ? nullptr : printers->recordings().back().get();
    }
    const print::Recording *print()
    {
        TableSource source(base(), tabla);
        return print(source);
    }
    // The rows by code, which is the order of issue. Columns as the tests read them: 0 code, 1
    // student, 2 the 7 or 8 given to the line, 3 type, 4 certificate date, 5 moment of printing, 6
    // name.
    QList<QVariantList> log()
    {
        QList<QVariantList> out;
        for (db::Snapshot s = base().snapshot(QStringLiteral("select * from certiemitidos order by CERTEMI_COD"));
             !s.eof(); s.moveNext()) {
            QVariantList r;
            for (int i = 0; i < s.fieldCount(); ++i)
                r << s.value(i);
            out << r;
        }
        return out;
    }
    // A canvas as the report sets it up, for measuring.
    static std::unique_ptr<print::RecordingCanvas> landscape()
    {
        auto c = std::make_unique<print::RecordingCanvas>();
        c->setFontName(QStringLiteral("Arial"));
        c->setOrientation(print::Orientation::Landscape);
        c->setPaper(print::Paper::A4);
        return c;
    }
    static double widthAt(const QString &text, double size, bool bold = false)
    {
        auto c = landscape();
        c->setBold(bold);
        c->setFontSize(size);
        return c->textWidth(text);
    }
    // Where a text centred on a width of 356 starts. nearbyint() rounds halves to the even number,
    // so a plain round() would differ: a width of 103 gives 253 / 2 = 126.5 and then 126, while
    // 101 gives 127.5 and then 128.
    static double centred(const QString &text, double size, bool bold = false)
    {
        return std::nearbyint((356 - std::nearbyint(widthAt(text, size, bold))) / 2);
    }
    // Rounds what is left of the printable width first, then halves it and cuts the fraction: 297
    // - 60.3 = 236.7 becomes 237, and 118.5 becomes 118. Callers add the fixed offset of their
    // text.
    static double aligned(const QString &text, double size, double printable = 297)
    {
        return std::trunc(std::nearbyint(printable - widthAt(text, size)) / 2);
    }
    // The first text at that height on the page, or nullptr. The pointer looks into the recording
    // and is good only as long as that is.
    static const RecordedOp *at(const print::Recording &r, double y, int page = 1)
    {
        for (const RecordedOp &op : r.ops)
            if (op.kind == RecordedOp::Kind::Text && op.page == page && std::abs(op.y - y) < 1e-6)
                return &op;
        return nullptr;
    }

    std::shared_ptr<print::RecordingPrinters> printers;
    QString tabla;
};

} // namespace

TEST(CertificateTexts, TheCourseTextSplitsAtItsFirstSeparator)
{
    QString t, s;
    // Only the first " - " divides; the second stays in the subtitle. The title is put in
    // capitals, the subtitle keeps its own.
    printing::divideCurso(QStringLiteral("UÑAS ESCULPIDAS - Gel mono - fase y esmaltado semipermanente"), &t, &s);
    EXPECT_EQ(t, QStringLiteral("UÑAS ESCULPIDAS"));
    EXPECT_EQ(s, QStringLiteral("Gel mono - fase y esmaltado semipermanente"));
    printing::divideCurso(QStringLiteral("Campeonato de Peluquería"), &t, &s);
    EXPECT_EQ(t, QStringLiteral("CAMPEONATO DE PELUQUERÍA"));
    // The subtitle still held the text of the previous call, so this also proves that it is
    // cleared.
    EXPECT_EQ(s, QString());
    printing::divideCurso(QStringLiteral("peinado  -  Recogidos "), &t, &s);
    EXPECT_EQ(t, QStringLiteral("PEINADO"));
    EXPECT_EQ(s, QStringLiteral("Recogidos"));
    printing::divideCurso(QStringLiteral("A-B"), &t, &s);   // no blanks: no separator
    EXPECT_EQ(t, QStringLiteral("A-B"));
}

// A subtitle and the two lines it must give. The leading blanks in the expected lines belong to
// the result.
struct SplitCase
{
    const char *name;
    const char *subtitle;
    const char *first;
    const char *second;
};

class SubtitleSplit : public ::testing::TestWithParam<SplitCase>
{
};

TEST_P(SubtitleSplit, PutsOneMoreThanHalfOnTheFirstLine)
{
    const QStringList lines = printing::divideSubtitulo(QString::fromUtf8(GetParam().subtitle));
    // There are two lines even when the second is empty, as for three pieces.
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], QString::fromUtf8(GetParam().first));
    EXPECT_EQ(lines[1], QString::fromUtf8(GetParam().second));
}

// The first line takes half of the pieces, with halves rounded to the even number, plus one. Three
// pieces give 1.5, then 2, then 3; five give 2.5, then 2, then also 3; seven give 3.5, then 4,
// then 5. A double blank makes an empty piece, so "a  b c" counts as four and puts three of them
// on the first line.
const SplitCase kSplits[] = {
    {"three", "a b c", " a b c", ""},
    {"four", "a b c d", " a b c", " d"},
    {"five", "a b c d e", " a b c", " d e"},
    {"seven", "a b c d e f g", " a b c d e", " f g"},
    {"ten", "1 2 3 4 5 6 7 8 9 10", " 1 2 3 4 5 6", " 7 8 9 10"},
    {"double blank counts", "a  b c", " a  b", " c"},
};
INSTANTIATE_TEST_SUITE_P(Pieces, SubtitleSplit, ::testing::ValuesIn(kSplits), ParamName{});

TEST_F(CertificatesReportTest, OnePageACertificateWithItsSixTexts)
{
    add(1, QStringLiteral("PEINADO - Recogidos"), QStringLiteral("GARCIA ANA"));
    add(0, QStringLiteral("CAMPEONATO DE ESTÉTICA"), QStringLiteral("O´BRIEN LUZ"), QStringLiteral("A"));
    add(2, QStringLiteral("color - Mechas"), QStringLiteral("PEREZ JOSE LUIS"));
    const print::Recording *r = print();
    ASSERT_NE(r, nullptr);
    // Three certificates need two page breaks: the first page is there from the start and none
    // follows the last.
    EXPECT_EQ(r->ofKind(RecordedOp::Kind::NewPage).size(), 2u);
    EXPECT_EQ(r->documents(), 1);
    EXPECT_TRUE(r->ofKind(RecordedOp::Kind::Line).empty());
    EXPECT_TRUE(r->ofKind(RecordedOp::Kind::Box).empty());

    const RecordedOp *name = at(*r, 75);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text, QStringLiteral("GARCIA ANA"));
    EXPECT_EQ(name->fontSize, 36);
    EXPECT_FALSE(name->bold);
    EXPECT_EQ(name->fontName, QStringLiteral("Arial"));
    EXPECT_EQ(name->orientation, print::Orientation::Landscape);
    EXPECT_EQ(name->paper, print::Paper::A4);
    // The name and title stand 10 to the right of the centred place. The title is measured in
    // bold, since bold changes its width.
    EXPECT_DOUBLE_EQ(name->x, centred(QStringLiteral("GARCIA ANA"), 36) + 10);

    const RecordedOp *title = at(*r, 108);
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text, QStringLiteral("PEINADO"));
    EXPECT_TRUE(title->bold);
    EXPECT_EQ(title->fontSize, 28);
    EXPECT_DOUBLE_EQ(title->x, centred(QStringLiteral("PEINADO"), 28, true) + 10);

    const RecordedOp *subtitle = at(*r, 120);
    ASSERT_NE(subtitle, nullptr);
    EXPECT_EQ(subtitle->text, QStringLiteral("Recogidos"));
    EXPECT_EQ(subtitle->fontSize, 30);
    EXPECT_FALSE(subtitle->bold);

    // The date, branch and teacher repeat on each page. The date has a fixed x, whereas the
    // teacher's name is placed by its width.
    for (int page = 1; page <= 3; ++page) {
        ASSERT_NE(at(*r, 164, page), nullptr);
        EXPECT_EQ(at(*r, 164, page)->text, QStringLiteral("15/03/2004"));
        EXPECT_DOUBLE_EQ(at(*r, 164, page)->x, 152);
        EXPECT_EQ(at(*r, 174, page)->text, QStringLiteral("CENTRO"));
        EXPECT_EQ(at(*r, 174, page)->fontSize, 15);
        const RecordedOp *teacher = at(*r, 183, page);
        EXPECT_EQ(teacher->text, QStringLiteral("GOMEZ MARIA"));
        EXPECT_EQ(teacher->fontSize, 8);
        EXPECT_DOUBLE_EQ(teacher->x, aligned(QStringLiteral("GOMEZ MARIA"), 8) + 120);
    }
    // The page without separator has no subtitle, after a page that had one.
    EXPECT_EQ(at(*r, 108, 2)->text, QStringLiteral("CAMPEONATO DE ESTÉTICA"));
    // An empty subtitle is still recorded as a text at 120, so at() finds an entry here and not
    // nullptr.
    EXPECT_EQ(at(*r, 120, 2)->text, QString());
    EXPECT_EQ(at(*r, 75, 2)->text, QStringLiteral("O´BRIEN LUZ"));
    EXPECT_EQ(at(*r, 108, 3)->text, QStringLiteral("COLOR"));
}

TEST_F(CertificatesReportTest, AnApostropheInTheListPrintsAsAnAccent)
{
    // Written with plain SQL instead of add(), so that the apostrophe is in the table no matter
    // how agrega() treats it.
    base().execute(QStringLiteral("insert into %1 values (1, 0, 7, 'T', 'A - B', ?, 'N')")
                       .arg(db::quoteIdentifier(tabla)),
                   {QStringLiteral("D'ANGELO ANA")});
    const print::Recording *r = print();
    EXPECT_EQ(at(*r, 75)->text, QStringLiteral("D´ANGELO ANA"));
    // value() on an empty list returns a default, so a missing log row fails the comparison and
    // does not crash.
    EXPECT_EQ(log().value(0).value(6).toString(), QStringLiteral("D´ANGELO ANA"));
}

TEST_F(CertificatesReportTest, ALongNameGoesDownToTwentyEightPoints)
{
    // The longest name the list lets through, in wide capitals, and a short one.
    const QString longName = QStringLiteral("WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW");
    // Makes sure the sample really passes the limit of 170 with the font measured here; otherwise
    // the test would be about the ordinary size.
    ASSERT_GT(widthAt(longName, 36), 170);
    add(1, QStringLiteral("A - B"), longName);
    const QString shortName = QStringLiteral("ANA");
    add(2, QStringLiteral("A - B"), shortName);
    const print::Recording *r = print();
    // The smaller name sits 2.5 lower than the usual 75, and its offset is 35 in place of 10.
    const RecordedOp *name = at(*r, 77.5);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->fontSize, 28);
    // Centred by its width at 36 points.
    EXPECT_DOUBLE_EQ(name->x, centred(longName, 36) + 35);
    // The reduction belongs to one page: the short name after it is back at 36 points and at 75.
    EXPECT_EQ(at(*r, 75, 2)->fontSize, 36);
}

struct SubtitleCase
{
    const char *name;
    int words;          // of "Peinado" repeated
    double size;        // expected size of the (first) line
    double y;
    bool twoLines;
};

// The fixture already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second Test base.
class SubtitleSizes : public CertificatesReportTest, public ::testing::WithParamInterface<SubtitleCase>
{
};

// The widths decide in steps: up to 170 at 30 points keeps that size, up to 215 at 21 points takes
// 21, less than kAnchoDivision at 21 points takes one line at 14, and from there on the text is
// split into two lines at 14.
TEST_P(SubtitleSizes, FollowTheWidthRules)
{
    const SubtitleCase &c = GetParam();
    QStringList words;
    for (int i = 0; i < c.words; ++i)
        words << QStringLiteral("Peinado%1").arg(i % 10);
    const QString subtitle = words.join(QLatin1Char(' '));
    // The fixture sits where its rule says.
    const double w30 = widthAt(subtitle, 30);
    const double w21 = widthAt(subtitle, 21);
    // Checks that the font in use puts the sample into the step it is meant for, so that a change
    // of font shows as a bad sample and not as a broken rule. Width at 30 is not checked for the
    // last two: a text over 215 at 21 points is wider still at 30.
    if (c.size == 30) {
        ASSERT_LE(w30, 170);
    } else if (c.size == 21) {
        ASSERT_GT(w30, 170);
        ASSERT_LE(w21, 215);
    } else if (!c.twoLines) {
        ASSERT_GT(w21, 215);
        ASSERT_LT(w21, printing::kAnchoDivision);
    } else {
        ASSERT_GE(w21, printing::kAnchoDivision);
    }

    add(1, QStringLiteral("PEINADO - ") + subtitle, QStringLiteral("ANA"));
    const print::Recording *r = print();
    const RecordedOp *line = at(*r, c.y);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->fontSize, c.size);
    EXPECT_FALSE(line->bold);
    // At 30 points the line is centred on the fixed 356; at the smaller sizes its place comes from
    // the printable width, with an offset of 40.
    if (c.size == 30) {
        EXPECT_EQ(line->text, subtitle);
        EXPECT_DOUBLE_EQ(line->x, centred(subtitle, 30) + 10);
    } else if (!c.twoLines) {
        EXPECT_EQ(line->text, subtitle);
        EXPECT_DOUBLE_EQ(line->x, aligned(subtitle, c.size) + 40);
    } else {
        // The split has its own test above, so its result can serve here. The blank at the start
        // of each part is printed and counts in its width.
        const QStringList parts = printing::divideSubtitulo(subtitle);
        EXPECT_EQ(line->text, parts[0]);
        EXPECT_DOUBLE_EQ(line->x, aligned(parts[0], 14) + 40);
        const RecordedOp *second = at(*r, 125);
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(second->text, parts[1]);
        EXPECT_EQ(second->fontSize, 14);
        EXPECT_DOUBLE_EQ(second->x, aligned(parts[1], 14) + 40);
    }
}

// A single reduced line stands at 122.5, halfway between the 120 and 125 of the two lines.
const SubtitleCase kSubtitles[] = {
    {"one line at 30", 3, 30, 120, false},
    {"one line at 21", 6, 21, 122.5, false},
    {"one line at 14", 8, 14, 122.5, false},
    {"two lines", 13, 14, 120, true},
};
INSTANTIATE_TEST_SUITE_P(Widths, SubtitleSizes, ::testing::ValuesIn(kSubtitles), ParamName{});

TEST_F(CertificatesReportTest, CentringOnThePrintableWidthKeepsThePrintersMargins)
{
    // The left and right margins take 6 each, which leaves 297 - 12 = 285 to centre on. Set before
    // print(), since the canvas is opened there.
    printers->setMinimumMargins(QMarginsF(6, 4, 6, 4));
    add(1, QStringLiteral("A - B"), QStringLiteral("ANA"));
    const print::Recording *r = print();
    EXPECT_DOUBLE_EQ(at(*r, 183)->x, aligned(QStringLiteral("GOMEZ MARIA"), 8, 297 - 12) + 120);
}

TEST_F(CertificatesReportTest, EveryPrintedCertificateIsLoggedUnderTheNextCodes)
{
    add(1, QStringLiteral("PEINADO - Recogidos"), QStringLiteral("GARCIA ANA"));
    add(0, QStringLiteral("UÑAS - Gel"), QStringLiteral("O´BRIEN LUZ"), QStringLiteral("A"));
    add(3, QStringLiteral("COLOR - Mechas"), QStringLiteral("MUÑOZ MARIA"));
    // A second of slack, so that a stored moment without its fraction is not taken for an earlier
    // one.
    const QDateTime antes = QDateTime::currentDateTime().addSecs(-1);
    print();
    const QList<QVariantList> rows = log();
    ASSERT_EQ(rows.size(), 3);
    // Codes start at 1 in an empty log and are read as doubles, the type of the code column.
    EXPECT_EQ(rows[0].value(0).toDouble(), 1);
    EXPECT_EQ(rows[0].value(1).toInt(), 1);
    EXPECT_EQ(rows[0].value(2).toInt(), 7);
    EXPECT_EQ(rows[0].value(3).toString(), QStringLiteral("T"));
    EXPECT_EQ(dates::toDate(rows[0].value(4)), QDate(2004, 3, 15));
    EXPECT_GE(dates::toDateTime(rows[0].value(5)), antes);
    EXPECT_EQ(rows[0].value(6).toString(), QStringLiteral("GARCIA ANA"));
    EXPECT_EQ(rows[1].value(1).toInt(), 0);
    EXPECT_EQ(rows[1].value(3).toString(), QStringLiteral("A"));
    EXPECT_EQ(rows[1].value(6).toString(), QStringLiteral("O´BRIEN LUZ"));
    EXPECT_EQ(rows[2].value(0).toDouble(), 3);
    // Printing the same list again logs it again, after the first run.
    print();
    ASSERT_EQ(log().size(), 6);
    // The second run goes on after the highest code, 3, and so begins at 4.
    EXPECT_EQ(log()[3].value(0).toDouble(), 4);
    // The list is left as it was.
    EXPECT_EQ(base().scalar(QStringLiteral("select count(*) from %1").arg(db::quoteIdentifier(tabla))).toInt(), 3);
}

TEST_F(CertificatesReportTest, TheLogFollowsTheLineNumbersWithEachRowsOwnMoment)
{
    // Lines inserted out of their order.
    for (int nroreg : {3, 1, 2})
        base().execute(QStringLiteral("insert into %1 values (?, ?, 7, 'T', 'A - B', ?, '-')")
                           .arg(db::quoteIdentifier(tabla)),
                       {nroreg, nroreg, QStringLiteral("N%1").arg(nroreg)});
    int tick = 0;
    // The clock is passed in and moves one second a call. Seconds 0, 1 and 2 in the log thus prove
    // that it is asked once for each row and in the order of the line numbers.
    const printing::RegistroCertificados r = printing::registraCertificados(
        base(), tabla, QStringLiteral("01/02/2025"),
        [&tick] { return QDateTime(QDate(2025, 2, 3), QTime(10, 0, tick++)); });
    EXPECT_TRUE(r.registrado);
    EXPECT_EQ(r.filas, 3);
    const QList<QVariantList> rows = log();
    ASSERT_EQ(rows.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(rows[i].value(1).toInt(), i + 1);
        EXPECT_EQ(dates::toDate(rows[i].value(4)), QDate(2025, 2, 1));
        EXPECT_EQ(dates::toDateTime(rows[i].value(5)), QDateTime(QDate(2025, 2, 3), QTime(10, 0, i)));
    }
}

TEST_F(CertificatesReportTest, TwoWorkstationsLoggingAtOnceGetDistinctCodes)
{
    const QString otra = datos::nombreTabla(QStringLiteral("CAJA2"));
    datos::creaTablaTemporal(base(), otra);
    for (int i = 1; i <= 4; ++i) {
        add(i, QStringLiteral("A - B"), QStringLiteral("UNO%1").arg(i));
        // The other list carries 8 where add() writes 7, which is how the rows of the two runs are
        // told apart below.
        datos::agrega(base(), otra, {i, 8, "A", "C - D", QStringLiteral("DOS%1").arg(i), "-"}, false);
    }
    auto logFrom = [this](const QString &table, printing::RegistroCertificados *result) {
        // Each thread opens its own connection to the same database, as two workstations would,
        // instead of sharing the fixture's.
        auto connection = db::Database::open(base1(), kKey);
        *result = printing::registraCertificados(*connection, table, QStringLiteral("02/03/2025"));
    };
    printing::RegistroCertificados a, b;
    // std::thread copies the table name but gets only the address of the result, so `a` and `b`
    // have to stay alive until both joins.
    std::thread first(logFrom, tabla, &a);
    std::thread second(logFrom, otra, &b);
    first.join();
    second.join();
    EXPECT_TRUE(a.registrado) << a.error.toStdString();
    EXPECT_TRUE(b.registrado) << b.error.toStdString();

    const QList<QVariantList> rows = log();
    ASSERT_EQ(rows.size(), 8);
    // Codes 1 to 8 with no gap and no repeat.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(rows[i].value(0).toDouble(), i + 1);
    // Each run's codes follow one another.
    for (int i = 1; i < 4; ++i) {
        EXPECT_EQ(rows[i].value(2), rows[0].value(2));
        EXPECT_EQ(rows[4 + i].value(2), rows[4].value(2));
    }
}

TEST_F(CertificatesReportTest, ALogThatCannotBeWrittenIsToldAndLeavesNoRow)
{
    add(1, QStringLiteral("A - B"), QStringLiteral("ANA"));
    // The table put in its place has the code column alone, so the next code can be worked out but
    // a full row cannot be inserted.
    base().execute(QStringLiteral("drop table certiemitidos"));
    base().createTable(db::TableDef(QStringLiteral("certiemitidos"),
                                    {db::Field(QStringLiteral("CERTEMI_COD"), db::FieldType::Double)}));
    script().answer(ui::Answer::Ok);
    const print::Recording *r = print();
    EXPECT_EQ(r->documents(), 1);   // the pages went to the printer
    ASSERT_EQ(script().shown().size(), 1);
    EXPECT_TRUE(script().shown()[0].text.startsWith(
        QStringLiteral("Los certificados se imprimieron, pero no se pudieron registrar como emitidos.")));
    // The failed run must leave nothing behind, even though its pages are already printed.
    EXPECT_EQ(base().scalar(QStringLiteral("select count(*) from certiemitidos")).toInt(), 0);
}

TEST_F(CertificatesReportTest, ARefusedRunIsTriedOnceMoreAndThenGivenUp)
{
    add(1, QStringLiteral("A - B"), QStringLiteral("ANA"));
    add(2, QStringLiteral("A - B"), QStringLiteral("LUZ"));
    // The engine refuses a row as it refuses a code another workstation took,
    // here for rows stamped in 1999.
    base().execute(QStringLiteral(
        "create trigger ocupado before insert on certiemitidos "
        "when new.CERTEMI_MOMENTODEIMPRESION like '1999%' begin select raise(abort, 'clave tomada'); end"));
    // The trigger compares the start of the stored moment with "1999", so the clock handed to the
    // run decides which rows are refused.
    const QDateTime refused(QDate(1999, 1, 1), QTime(0, 0));
    const QDateTime fine(QDate(2025, 1, 1), QTime(0, 0));

    // Refused once (on its second row): the run is logged whole at the second try.
    int calls = 0;
    // The first try asks the clock for rows 1 and 2 and is refused at the second; the next try
    // asks again for both, which makes 4 calls.
    printing::RegistroCertificados r = printing::registraCertificados(
        base(), tabla, QStringLiteral("01/01/2025"), [&] { return ++calls == 2 ? refused : fine; });
    EXPECT_TRUE(r.registrado);
    EXPECT_EQ(calls, 4);
    ASSERT_EQ(log().size(), 2);
    // Code 2 on the last row shows that the first try was undone whole: its accepted row neither
    // stayed nor used up a code.
    EXPECT_EQ(log()[1].value(0).toDouble(), 2);

    // Refused every time: tried twice, nothing of the run logged.
    calls = 0;
    r = printing::registraCertificados(base(), tabla, QStringLiteral("01/01/2025"),
                                       [&] { ++calls; return refused; });
    EXPECT_FALSE(r.registrado);
    // Refused at the first row of each try, so one call a try; the two rows already in the log are
    // those of the run before.
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(log().size(), 2);
}

TEST_F(CertificatesReportTest, AnEmptyListPrintsAndLogsNothing)
{
    const print::Recording *r = print();
    // nullptr: an empty list does not even leave a recording.
    EXPECT_EQ(r, nullptr);
    EXPECT_TRUE(log().isEmpty());
}

TEST_F(CertificatesReportTest, ACertificateComesOutOnThePdfPrinterInLandscape)
{
    const QString folder = dir.file(QStringLiteral("pdf"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // Module1::impresoras() builds its list from the current settings, so the folder must be set
    // before the call.
    settings::Settings s = settings::current();
    s.pdfPrinter = folder;
    settings::setCurrent(s);
    add(1, QStringLiteral("UÑAS ESCULPIDAS - Gel mono - fase y esmaltado semipermanente"),
        QStringLiteral("GARCIA ANA"));

    std::unique_ptr<print::Printers> list = Module1::impresoras();
    const int pdf = int(list->names().indexOf(QStringLiteral("PDF")));
    ASSERT_GE(pdf, 0);
    {
        // A canvas just for measuring, in a block of its own so that it is closed before the
        // report opens another. In landscape the PDF printer offers the full 297 of the sheet,
        // without margins.
        std::unique_ptr<print::PageCanvas> canvas = list->open(QStringLiteral("PDF"));
        canvas->setOrientation(print::Orientation::Landscape);
        canvas->setPaper(print::Paper::A4);
        EXPECT_NEAR(canvas->printableWidth(), 297, 1e-6);
    }
    printing::Impresion impresion(*list, pdf);
    TableSource source(base(), tabla);
    printing::imprimeCertificados(impresion, source, base());

    QStringList files = QDir(folder).entryList({QStringLiteral("*.pdf")});
    ASSERT_FALSE(files.isEmpty());
    // entryList() sorts by name, so the last one is the document with the highest number.
    const QString file = folder + QLatin1Char('/') + files.last();
    const QString kept = QStringLiteral(FILIAL_BINARY_DIR "/screenshots/certificado.pdf");
    QDir().mkpath(QFileInfo(kept).path());
    QFile::remove(kept);
    QFile::copy(file, kept);
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {file});
    ASSERT_TRUE(info.waitForFinished(30000));
    // A4 on its side in points of 1/72 inch: 297 / 25.4 * 72 is 842 and 210 / 25.4 * 72 is 595,
    // both rounded.
    EXPECT_TRUE(QString::fromUtf8(info.readAllStandardOutput()).contains(QStringLiteral("842 x 595")));
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {file, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(30000));
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    for (const QString &expected : {QStringLiteral("GARCIA ANA"), QStringLiteral("UÑAS ESCULPIDAS"),
                                    QStringLiteral("15/03/2004"), QStringLiteral("CENTRO"),
                                    QStringLiteral("GOMEZ MARIA")})
        EXPECT_TRUE(printed.contains(expected)) << expected.toStdString() << "\n" << printed.toStdString();
    EXPECT_EQ(log().size(), 1);
}

// The PDF folder on a disk too small for the certificate: a tmpfs of 8 KB
// mounted over the folder inside a mount namespace of this test's own, run
// again as a child process under unshare(1), so that no privilege of the
// machine is needed. Where the system allows no such namespace the test is
// skipped and says why.
TEST_F(CertificatesReportTest, ACertificateThatDoesNotFitOnTheDiskIsNotLoggedAndLeavesNoFile)
{
    // Tells the two runs of this test apart: unset, the test starts itself again as a child; set,
    // it does the real work.
    const char *const kChild = "FILIAL_TEST_SMALL_DISK";
    if (qEnvironmentVariableIsEmpty(kChild)) {
        const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kChild), QStringLiteral("1"));
        child.setProcessEnvironment(env);
        // Merged so that an error of unshare and the child's test report can both be searched in
        // one text.
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QStringLiteral("unshare"),
                    {QStringLiteral("--user"), QStringLiteral("--map-root-user"), QStringLiteral("--mount"),
                     QCoreApplication::applicationFilePath(),
                     QStringLiteral("--gtest_filter=%1.%2").arg(QString::fromLatin1(test->test_suite_name()),
                                                                QString::fromLatin1(test->name()))});
        if (!child.waitForStarted(10000))
            GTEST_SKIP() << "unshare(1) cannot be started";
        ASSERT_TRUE(child.waitForFinished(120000));
        const QString output = QString::fromUtf8(child.readAll());
        // This line is written when the child's test begins. Without it unshare gave up before
        // starting the program, which is a limit of the machine and so a skip, not a failure.
        if (!output.contains(QStringLiteral("[ RUN      ]")))
            GTEST_SKIP() << "no mount namespace for a small disk here: " << output.toStdString();
        EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
        // The exit code alone is not enough: googletest also ends with 0 when the filter matches
        // no test or the test is skipped.
        EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
        // The parent stops here; what follows must run only where the mount is private.
        return;
    }

    // In the child: the folder is a file system of 8 KB.
    const QString folder = dir.file(QStringLiteral("pdf"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QByteArray target = QFile::encodeName(folder);
    // Mounted before the first print, so that the program writes to the small disk from the start.
    // The mount lives in the child's namespace and is not seen outside.
    ASSERT_EQ(::mount("filial-pdf", target.constData(), "tmpfs", 0, "size=8k"), 0) << std::strerror(errno);
    settings::Settings s = settings::current();
    s.pdfPrinter = folder;
    settings::setCurrent(s);
    add(1, QStringLiteral("UÑAS ESCULPIDAS - Gel mono - fase y esmaltado semipermanente"),
        QStringLiteral("GARCIA ANA"));
    add(0, QStringLiteral("PEINADO - Recogidos"), QStringLiteral("PEREZ LUZ"));
    std::unique_ptr<print::Printers> list = Module1::impresoras();
    const int pdf = int(list->names().indexOf(QStringLiteral("PDF")));
    ASSERT_GE(pdf, 0);
    // Lists hidden entries and folders too, so that a half-written file under a temporary name
    // would also show.
    const auto everything = [&] {
        return QDir(folder).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden, QDir::Name);
    };

    script().answer(ui::Answer::Ok);
    {
        // The block ends the printing before the folder is looked at.
        printing::Impresion impresion(*list, pdf);
        TableSource source(base(), tabla);
        printing::imprimeCertificados(impresion, source, base());
    }
    const QStringList messages = script().messageTexts();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("No se pudo imprimir en la impresora \"PDF\"")))
        << messages[0].toStdString();
    EXPECT_TRUE(messages[0].contains(QStringLiteral("0001.pdf no se pudo escribir entero"))) << messages[0].toStdString();
    EXPECT_EQ(everything(), QStringList());
    // The log is written only for pages that came out, so a failed document leaves no row; compare
    // the opposite case, where the pages print and the log fails.
    EXPECT_TRUE(log().isEmpty());

    // With room on the disk the same run prints under the same number and is
    // logged; the document is larger than the small disk was.
    ASSERT_EQ(::mount("filial-pdf", target.constData(), "tmpfs", MS_REMOUNT, "size=8m"), 0)
        << std::strerror(errno);
    // Without this the message of the first run would be counted against the second.
    script().clearShown();
    {
        printing::Impresion impresion(*list, pdf);
        TableSource source(base(), tabla);
        printing::imprimeCertificados(impresion, source, base());
    }
    EXPECT_TRUE(script().messageTexts().isEmpty()) << script().messageTexts().join(QLatin1Char('\n')).toStdString();
    // The failed document did not use up its number.
    EXPECT_EQ(everything(), QStringList{QStringLiteral("0001.pdf")});
    EXPECT_GT(QFileInfo(folder + QStringLiteral("/0001.pdf")).size(), 8 * 1024);
    // Two rows, one for each certificate: only the second run was logged.
    EXPECT_EQ(log().size(), 2);
    ::umount(target.constData());
}
