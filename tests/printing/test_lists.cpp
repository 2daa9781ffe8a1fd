// The prospects list and the student list on fixture sources.
#include "printing_test.h"

#include "printing/impresion.h"
#include "printing/reporte_alumnos.h"
#include "printing/reporte_interesados.h"
#include "program/Module1.h"
#include "prospects/disponibilidad.h"
#include "resources/strings.h"
#include "support/program_fixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <gtest/gtest.h>

using namespace printing_test;
using print::RecordedOp;

namespace {

// Prospects held in memory, one hash per row keyed by field name. Keys have to be in lower case,
// because the lookup lowers the name it is asked for and a key with capitals would never be found.
class ProspectsSource : public printing::FuenteInteresados
{
public:
    std::vector<QHash<QString, QVariant>> rows;
    QStringList counts;
    int filterIndex = 0;
    QString filterText = QStringLiteral("Cant. - Descripción · Código (todos)");

    int cantidadInteresados() const override { return int(rows.size()); }
    QVariant campoInteresado(int fila, const QString &campo) const override
    {
        return rows.at(std::size_t(fila)).value(campo.toLower());
    }
    bool disponibleEn(int fila, int franja) const override
    {
        return campoInteresado(fila, disponibilidad::nombreListado(franja)) == QStringLiteral("I");
    }
    QStringList lineasConteo() const override { return counts; }
    int indiceFiltroInteresados() const override { return filterIndex; }
    QString textoFiltroInteresados() const override { return filterText; }

    void add(const QString &name, const QString &memo = QString(), const QList<int> &marked = {})
    {
        QHash<QString, QVariant> row{{QStringLiteral("nomint"), name},
                                     {QStringLiteral("emaint"), QStringLiteral("a@b.com")},
                                     {QStringLiteral("telint"), QStringLiteral("4555123")},
                                     {QStringLiteral("memo"), memo}};
        // Fills in a field for each of the 72 slots, marked or not, so a row looks complete to the
        // report.
        for (int k = 1; k <= 72; ++k)
            row.insert(disponibilidad::nombreListado(k), marked.contains(k) ? QStringLiteral("I") : QString());
        rows.push_back(row);
    }
};

// Also supplies the 72 lines of the legend, whatever `n` is. Calling it with 0 gives a source with
// a full legend to which a test adds its own rows.
ProspectsSource prospects(int n)
{
    ProspectsSource s;
    for (int i = 1; i <= n; ++i)
        s.add(QStringLiteral("INTERESADO %1").arg(i));
    for (int k = 1; k <= 72; ++k)
        s.counts.append(QStringLiteral("LINEA %1").arg(k));
    return s;
}

class StudentsSource : public printing::FuenteAlumnos
{
public:
    // The columns are, in order: code, surname, first names, remarks, telephone, birth date, state
    // letter and mail. The printed order differs, with the mail ahead of the remarks.
    std::vector<std::array<QVariant, 8>> rows;
    int cantidadAlumnos() const override { return int(rows.size()); }
    QVariant valorAlumno(int fila, int columna) const override { return rows.at(std::size_t(fila))[std::size_t(columna)]; }
    QString textoFiltroAlumnos() const override { return QStringLiteral("Código - Descripción. (todos)"); }
    QString textoTotalAlumnos() const override
    {
        return QStringLiteral("Total de alumnos listados: %1").arg(rows.size());
    }
};

class ListReportTest : public ReportFixture {};

// Finds the entries of one page by their names. Header, notes and footer share x = 12, so the
// heights from 40 up to 171 and the name's first word are both needed to leave them out.
std::vector<double> entriesOn(const print::Recording &r, int page)
{
    std::vector<double> ys;
    for (const RecordedOp &op : r.ofKind(RecordedOp::Kind::Text))
        if (op.page == page && op.x == 12 && op.y >= 40 && op.y < 171 && op.text.startsWith(QStringLiteral("INTERESADO")))
            ys.push_back(op.y);
    return ys;
}

// Entry e stands at 32 + 10 * e, so the thirteenth is at 162 and a fourteenth would fall at 172,
// next to the total at 173. The page number is on each page, the total on the last alone.
TEST_F(ListReportTest, ProspectsPrintThirteenToALandscapePageWithTotalAndLegendAtTheEnd)
{
    const struct { int n, pages, onLast; } cases[] = {{13, 1, 13}, {14, 2, 1}, {27, 3, 1}};
    for (const auto &c : cases) {
        const ProspectsSource source = prospects(c.n);
        const print::Recording *r = print([&](printing::Impresion &i) { printing::imprimeInteresados(i, source); });
        ASSERT_NE(r, nullptr);
        ASSERT_EQ(pages(*r), c.pages) << c.n;
        for (int p = 1; p <= c.pages; ++p) {
            EXPECT_EQ(textsAt(*r, 255, 18, p), QStringList{QStringLiteral("Página %1/%2").arg(p).arg(c.pages)});
            std::vector<double> expected;
            for (int e = 1; e <= (p == c.pages ? c.onLast : 13); ++e)
                expected.push_back(32 + 10 * e);
            EXPECT_EQ(entriesOn(*r, p), expected) << c.n << " page " << p;
            EXPECT_EQ(textsAt(*r, 12, 173, p).size(), p == c.pages ? 1u : 0u);
        }
        EXPECT_EQ(textsAt(*r, 12, 173, c.pages), QStringList{QStringLiteral("Tot. Int.: %1").arg(c.n)});
        EXPECT_EQ(textsAt(*r, 35, 173, c.pages), QStringList{QStringLiteral("LINEA 1")});
        EXPECT_EQ(textsAt(*r, 55.7, 173, c.pages), QStringList{QStringLiteral("LINEA 7")});
        EXPECT_EQ(textsAt(*r, 35 + 20.7 * 11, 173 + 3.5 * 5, c.pages), QStringList{QStringLiteral("LINEA 72")});
        EXPECT_EQ(r->findText(QStringLiteral("LINEA 72"))->fontSize, 7);
        for (const RecordedOp &op : r->ofKind(RecordedOp::Kind::Text))
            EXPECT_EQ(op.orientation, print::Orientation::Landscape);
        // A new set of printers keeps the recordings of one case out of the next. Nothing may read
        // `r` past this point, as it belongs to the set being replaced.
        printers = std::make_shared<print::RecordingPrinters>(QStringList{QStringLiteral("Laser")},
                                                               QStringLiteral("Laser"));
    }
}

// An entry takes two lines, 42 and 47 for the first, with a rule at 51 before the next begins at
// 52. With a filter chosen, the header drops the code in front of the course: "004 - PEINADO"
// becomes "Curso: PEINADO".
TEST_F(ListReportTest, AProspectEntryHasItsMarksItsCutNoteAndItsRule)
{
    ProspectsSource source = prospects(0);
    QList<int> every;
    for (int k = 1; k <= 72; ++k)
        every.append(k);
    // Four outer blanks make this note 68 characters long, but it prints as 64 letters without
    // dots. The blanks must go before the length is measured.
    source.add(QStringLiteral("ANA"), QStringLiteral("  ") + QString(64, QLatin1Char('a')) + QStringLiteral("  "), every);
    // One letter over the limit: the note is cut to 64 and gets three dots.
    source.add(QStringLiteral("BETO"), QString(65, QLatin1Char('b')), {});
    source.filterIndex = 2;
    source.filterText = QStringLiteral("004 - PEINADO Y BRUSHING · 0101");
    const print::Recording *r = print([&](printing::Impresion &i) { printing::imprimeInteresados(i, source); });
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(textsAt(*r, 12, 26), QStringList{QStringLiteral("Curso: PEINADO Y BRUSHING · 0101")});
    EXPECT_EQ(textsAt(*r, 115, 21), QStringList{res(445)});
    EXPECT_EQ(textsAt(*r, 12, 42), QStringList{QStringLiteral("ANA")});
    EXPECT_EQ(textsAt(*r, 60, 42.5), QStringList{QStringLiteral("a@b.com")});
    EXPECT_EQ(r->findText(QStringLiteral("a@b.com"))->fontSize, 7);
    EXPECT_EQ(textsAt(*r, 102, 42), QStringList{QStringLiteral("4555123")});
    int marks42 = 0, marks52 = 0;
    for (const RecordedOp &op : r->ofKind(RecordedOp::Kind::Text))
        if (op.text == QLatin1String("x"))
            (op.y == 42 ? marks42 : marks52)++;
    EXPECT_EQ(marks42, 72);
    EXPECT_EQ(marks52, 0);
    // Slot columns start at 141 + 2 * j. The last one starts at 283 and the second at 143, and
    // these two marks stand just inside them.
    EXPECT_EQ(textsAt(*r, 283.434, 42), QStringList{QStringLiteral("x")});
    EXPECT_EQ(textsAt(*r, 143.267, 42), QStringList{QStringLiteral("x")});
    EXPECT_EQ(textsAt(*r, 12, 47), QStringList{QString(64, QLatin1Char('a'))});
    EXPECT_EQ(textsAt(*r, 12, 57), QStringList{QString(64, QLatin1Char('b')) + QStringLiteral("...")});
    bool rule = false;
    for (const RecordedOp &op : r->ofKind(RecordedOp::Kind::Line))
        rule = rule || (op.x == 10 && op.y == 51 && op.x2 == 285 && op.y2 == 51);
    EXPECT_TRUE(rule);
}

// With no filter chosen (index 0) the header prints a fixed text instead of the source's filter
// text. Above the grid stand six blocks of 24, so the first title at 148 and the last at 268 are
// five blocks apart.
TEST_F(ListReportTest, TheProspectsHeaderDrawsTheSlotGrid)
{
    ProspectsSource source = prospects(1);
    const print::Recording *r = print([&](printing::Impresion &i) { printing::imprimeInteresados(i, source); });
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(textsAt(*r, 12, 26), QStringList{res(419) + res(547)});
    EXPECT_EQ(textsAt(*r, 148, 32), QStringList{res(375).toUpper()});
    EXPECT_EQ(textsAt(*r, 268, 32), QStringList{res(380).toUpper()});
    // The sixth block starts at 261 and its fourth group of three slots at 279, where this short
    // heading sits.
    EXPECT_EQ(textsAt(*r, 159.5 + 24 * 5, 36.5), QStringList{QStringLiteral("NO")});
    QHash<double, double> tops;   // x -> top of the grid line down to 171
    // Keeps upright lines that end at 171. The right edge of the frame runs on to 195 and is left
    // out, as is anything left of 141.
    for (const RecordedOp &op : r->ofKind(RecordedOp::Kind::Line))
        if (op.x == op.x2 && op.y2 == 171 && op.x >= 141)
            tops.insert(op.x, op.y);
    // Every third line rises to 36 and every twelfth to 30, to part the groups and the blocks; the
    // rest stop at 40. The first line, j = 0, is the exception and stops at 40 too.
    const struct { int j; double top; } cases[] = {{0, 40}, {1, 40}, {3, 36}, {12, 30}, {13, 40}, {15, 36}, {60, 30}, {71, 40}};
    // A line that was not drawn gives 0, which matches none of the expected tops. The keys are
    // whole numbers, so looking them up as doubles is exact.
    for (const auto &c : cases)
        EXPECT_EQ(tops.value(141 + 2 * c.j), c.top) << c.j;
}

// The cuts are 12 characters for the surname, 15 for the first names and the telephone, 23 for the
// mail and the remarks. Birth dates carry four digits of year, unlike the two of the course list.
TEST_F(ListReportTest, TheStudentListPrintsEachStudentWithItsCuts)
{
    StudentsSource source;
    source.rows.push_back({1234, QStringLiteral("FERNANDEZ GARCIA PE"), QStringLiteral("MARIA DE LOS ANGELES"),
                           QStringLiteral("OBSERVACION MUY LARGA DEL ALUMNO"), QStringLiteral("0351-4223344-INT9"),
                           QDate(1990, 5, 17), QStringLiteral("I"), QStringLiteral("maria.fernandez@correo.com.ar")});
    // A student with hardly any data. The dash that joins surname and first names is printed even
    // without a surname, hence "-LUIS".
    source.rows.push_back({7, QVariant(), QStringLiteral("LUIS"), QVariant(), QVariant(), QVariant(),
                           QStringLiteral("A"), QVariant()});
    const print::Recording *r = print([&](printing::Impresion &i) { printing::imprimeAlumnos(i, source); });
    ASSERT_NE(r, nullptr);
    const struct { double x, y; QString text; } expected[] = {
        {85, 21, res(478)},
        {12, 26, res(479) + res(108)},
        {12, 35, res(281)}, {40, 35, QStringLiteral("Apellido-Nombres")}, {87, 35, res(127)},
        {107, 35, res(466)}, {134, 35, res(271)}, {171, 35, res(141)}, {195, 35, QStringLiteral("E.")},
        {12, 42, QStringLiteral(" 1234")},
        {25, 42, QStringLiteral("FERNANDEZ GA-MARIA DE LOS AN")},
        {82, 42, QStringLiteral("0351-4223344-IN")},
        {107, 42, QStringLiteral("17/05/1990")},
        {124, 42, QStringLiteral("maria.fernandez@correo.")},
        {155, 42, QStringLiteral("OBSERVACION MUY LARGA D")},
        {196, 42, QStringLiteral("I")},
        {12, 47, QStringLiteral(" 7")},
        {25, 47, QStringLiteral("-LUIS")},
        {12, 260, QStringLiteral("Total de alumnos listados: 2")},
    };
    for (const auto &e : expected)
        EXPECT_EQ(textsAt(*r, e.x, e.y), QStringList{e.text}) << e.x << "," << e.y;
    for (double x : {82.0, 107.0, 124.0, 155.0, 196.0})
        for (const QString &t : textsAt(*r, x, 47))
            EXPECT_TRUE(t.isEmpty()) << x;
    // Unlike the course list, this one has a rule above its total, at 258: below the last possible
    // row at 252 and above the text at 260.
    bool footerRule = false;
    for (const RecordedOp &op : r->ofKind(RecordedOp::Kind::Line))
        footerRule = footerRule || (op.y == 258 && op.y2 == 258);
    EXPECT_TRUE(footerRule);
}

// Same break as the course list: 43 rows, then the 44th at the top of page 2, with the total on
// the last page alone.
TEST_F(ListReportTest, TheStudentListBreaksAfter43AndSaysWhenEmpty)
{
    StudentsSource source;
    for (int i = 1; i <= 44; ++i)
        source.rows.push_back({i, QStringLiteral("A"), QStringLiteral("B"), QVariant(), QVariant(), QVariant(),
                               QStringLiteral("A"), QVariant()});
    const print::Recording *r = print([&](printing::Impresion &i) { printing::imprimeAlumnos(i, source); });
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(pages(*r), 2);
    EXPECT_EQ(textsAt(*r, 12, 42, 2), QStringList{QStringLiteral(" 44")});
    EXPECT_EQ(textsAt(*r, 12, 260, 1).size(), 0u);
    EXPECT_EQ(textsAt(*r, 12, 260, 2).size(), 1u);

    script().answer(ui::Answer::Ok);
    StudentsSource empty;
    SharedPrinters list(printers);
    printing::Impresion impresion(list, 0);
    printing::imprimeAlumnos(impresion, empty);
    EXPECT_EQ(script().messageTexts(), QStringList{res(480)});
    // The count still includes the first report, so 1 means that the empty one added no document.
    EXPECT_EQ(printers->recordings().size(), 1u);
}

} // namespace

namespace {

// The one test here that prints through the real printer list, so it writes an actual PDF. It
// asserts that the file exists; the layout is covered by the recorded tests above.
TEST_F(ListReportTest, TheProspectsListComesOutOnThePdfPrinter)
{
    ProspectsSource source = prospects(0);
    source.add(QStringLiteral("SOSA LAURA"), QStringLiteral("LLAMAR A LA TARDE"), {1, 2, 3, 13, 37, 72});
    source.add(QStringLiteral("GARCIA ANA"), QString(), {4, 5, 6});
    for (int k = 1; k <= 72; ++k)
        source.counts[k - 1] = QStringLiteral("%1 : %2").arg(disponibilidad::columna(k)).arg(k % 3);
    // The process number in the name keeps test programs running at the same time apart. The
    // folder is emptied first because that number may have been used before.
    const QString folder = QDir::tempPath() + QStringLiteral("/filial-pdf-test-%1").arg(QCoreApplication::applicationPid());
    QDir(folder).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(folder));
    print::SystemPrinters list(folder);
    printing::Impresion impresion(list, int(list.names().indexOf(QStringLiteral("PDF"))));
    printing::imprimeInteresados(impresion, source);
    const QString pdf = folder + QStringLiteral("/0001.pdf");
    ASSERT_TRUE(QFileInfo::exists(pdf));
    const QString kept = QStringLiteral(FILIAL_BINARY_DIR "/screenshots/listado-interesados.pdf");
    QDir().mkpath(QFileInfo(kept).path());
    // QFile::copy does not overwrite, so a PDF kept from an earlier run has to go first or it
    // would stay in place of the new one.
    QFile::remove(kept);
    QFile::copy(pdf, kept);
    // Comes last because the copy above still reads from this folder.
    QDir(folder).removeRecursively();
}

} // namespace
