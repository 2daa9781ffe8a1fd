// The list page frame: page count, the header's places, the row loop with its
// page break, the footer, the landscape and two-copy variants; shown with the
// course list of a source made of plain rows.
#include "printing_test.h"

#include "printing/impresion.h"
#include "printing/marco_lista.h"
#include "program/Module1.h"
#include "resources/strings.h"
#include "support/param_name.h"
#include "support/program_fixture.h"

#include <gtest/gtest.h>

using namespace printing_test;
using print::RecordedOp;

namespace {

// Each case pins both steps of the page count: the quotient as a text with two decimals, and the
// whole number of pages worked out from that text.
struct PageCountCase
{
    std::string name;
    int rows;
    int perPage;
    const char *quotient;
    int pages;
};

class PageCount : public ::testing::TestWithParam<PageCountCase> {};

TEST_P(PageCount, IsTheRowsOverTheRowsAPageRoundedUp)
{
    const PageCountCase &c = GetParam();
    const QString quotient = printing::cocientePaginas(c.rows, c.perPage);
    EXPECT_EQ(quotient, QString::fromLatin1(c.quotient));
    // The total comes from the text, not from the row count, so the decimals have to show a
    // remainder: 44 rows over 43 give "01.02" and round up to 2, while 43 over 43 give "01.00" and
    // stay at 1.
    EXPECT_EQ(printing::totalPaginas(quotient), c.pages);
}

const PageCountCase kPageCounts[] = {
    {"one_row", 1, 43, "00.02", 1},
    {"a_full_page", 43, 43, "01.00", 1},
    {"one_more", 44, 43, "01.02", 2},
    {"two_full_pages", 86, 43, "02.00", 2},
    {"over_99_pages", 4301, 43, "100.02", 101},
    {"prospects_13", 13, 13, "01.00", 1},
    {"prospects_14", 14, 13, "01.08", 2},
    {"prospects_27", 27, 13, "02.08", 3},
    {"duplicate_15", 15, 15, "01.00", 1},
    {"duplicate_16", 16, 15, "01.07", 2},
    {"duplicate_31", 31, 15, "02.07", 3},
};
INSTANTIATE_TEST_SUITE_P(Frame, PageCount, ::testing::ValuesIn(kPageCounts), ParamName{});

// A number that is not negative starts with a blank where the minus would stand, so 3 and -3 take
// the same number of characters. Digits are neither grouped nor cut.
TEST(Frame, ANumberOnItsOwnKeepsThePlaceOfItsSign)
{
    EXPECT_EQ(printing::numeroSolo(7), QStringLiteral(" 7"));
    EXPECT_EQ(printing::numeroSolo(0), QStringLiteral(" 0"));
    EXPECT_EQ(printing::numeroSolo(123456), QStringLiteral(" 123456"));
    EXPECT_EQ(printing::numeroSolo(-3), QStringLiteral("-3"));
}

// Reports printed on recording printers, with the sample installation's branch.
class ReportTest : public ProgramTest
{
protected:
    ReportTest() : ProgramTest(Base::None) {}

    void SetUp() override
    {
        ProgramTest::SetUp();
        // The branch identity is a three-character code followed by the name in a field of 40. The
        // name has two blanks in front and is padded behind, yet the header tests expect plain
        // "CENTRO", so neither padding may reach the paper.
        Module1::datosFilial = QStringLiteral("012") + QStringLiteral("  CENTRO").leftJustified(40);
        printers = std::make_shared<print::RecordingPrinters>(
            QStringList{QStringLiteral("Laser"), QStringLiteral("Matricial")}, QStringLiteral("Laser"));
    }

    // Prints the course list of `source` on the second printer.
    const print::Recording *printCourses(const printing::FuenteCursos &source)
    {
        // Index 1 picks "Matricial" while "Laser" is the name passed apart from the list, so a
        // report that ignored the chosen index would show up in the printer checks.
        SharedPrinters list(printers);
        printing::Impresion impresion(list, 1);
        printing::imprimeCursos(impresion, source);
        // A report that prints nothing leaves no recording, and the null result tells the test so.
        // Callers assert on it before reading.
        return printers->recordings().empty() ? nullptr : printers->recordings().back().get();
    }

    // Held by the fixture so that the recordings can still be read after the local printer list
    // and print job of printCourses are gone.
    std::shared_ptr<print::RecordingPrinters> printers;
};

// One full row with texts longer than their columns. The course name is cut to 22 characters and
// the teacher to 17, while the 43 characters of the timetable print whole. The course number is
// filled with zeros to four digits, the second number to three, and dates carry a two-digit year.
TEST_F(ReportTest, TheCourseListHeaderAndARowStandInTheirPlaces)
{
    RowsSource source;
    source.filter = QStringLiteral("007-PEINADO");
    source.rows.push_back({7, 5, QStringLiteral("PEINADO Y BRUSHING AVANZADO DE FIN DE SEMANA"),
                           QStringLiteral("A"), QDate(2026, 3, 2), QDate(2026, 11, 27),
                           QStringLiteral("LUNES Y MIERCOLES DE 18 A 20 HORAS, SALON 2"), 12,
                           QStringLiteral("FERNANDEZ DE LA TORRE MARIA JOSE")});
    const print::Recording *r = printCourses(source);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->printer, QStringLiteral("Matricial"));
    // Printing also records the chosen printer's name in the program's shared state. The
    // empty-source test checks the opposite, that the name stays as it was.
    EXPECT_EQ(Module1::impresoraEnUso, QStringLiteral("Matricial"));
    EXPECT_EQ(r->documents(), 1);
    EXPECT_EQ(pages(*r), 1);

    const QString today = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
    // The places run from the header (y 18 to 26) through the column headings (35) and the single
    // row (42) to the count in the footer (260). A heading need not share the x of its column: the
    // name's heading is at 42 and its values start at 32.
    const struct { double x, y; QString text; } expected[] = {
        {12, 18, QStringLiteral("CENTRO")},
        {170, 18, QStringLiteral("Página 1/1")},
        {85, 21, res(465)},
        {12, 26, QStringLiteral("Curso: 007-PEINADO")},
        {170, 26, today},
        {14, 35, res(122)}, {22, 35, res(389)}, {42, 35, res(282)}, {72, 35, res(283)},
        {85, 35, res(435)}, {100, 35, res(436)}, {123, 35, res(170)}, {153, 35, res(438)},
        {167, 35, res(175)},
        {12, 42, QStringLiteral("0007")},
        {22, 42, QStringLiteral("005")},
        {32, 42, QStringLiteral("PEINADO Y BRUSHING AVA")},
        {75, 42, QStringLiteral("A")},
        {85, 42, QStringLiteral("02/03/26")},
        {99, 42, QStringLiteral("27/11/26")},
        {113, 42, QStringLiteral("LUNES Y MIERCOLES DE 18 A 20 HORAS, SALON 2")},
        {154, 42, QStringLiteral("012")},
        {165, 42, QStringLiteral("FERNANDEZ DE LA T")},
        {22, 260, QStringLiteral("Cursos listados: 1")},
    };
    for (const auto &e : expected)
        EXPECT_EQ(textsAt(*r, e.x, e.y), QStringList{e.text}) << e.x << "," << e.y;
    // The loop above finds each expected text exactly once at its place; the equal count then
    // proves that nothing else was printed anywhere.
    EXPECT_EQ(r->ofKind(RecordedOp::Kind::Text).size(), std::size(expected));

    // Every text is Arial; the title alone is 12 points underlined.
    for (const RecordedOp &op : r->ofKind(RecordedOp::Kind::Text)) {
        EXPECT_EQ(op.fontName, QStringLiteral("Arial"));
        // The title is recognised by its text, so it must differ from the other texts on the page
        // for the size and underline checks to hold.
        const bool title = op.text == res(465);
        EXPECT_EQ(op.fontSize, title ? 12 : 8) << op.text.toStdString();
        EXPECT_EQ(op.underline, title) << op.text.toStdString();
        EXPECT_EQ(op.paper, print::Paper::A4);
        EXPECT_EQ(op.orientation, print::Orientation::Portrait);
    }

    // The frame, the two rules of the header band and no footer rule.
    std::vector<std::array<double, 4>> lines;
    for (const RecordedOp &op : r->ofKind(RecordedOp::Kind::Line))
        lines.push_back({op.x, op.y, op.x2, op.y2});
    // The vectors are compared in drawing order, so this also fixes the sequence: top, left and
    // right edges, the rules at 30 and 40, and the bottom edge last. Reordering the drawing calls
    // fails the test even if the page looks the same.
    const std::vector<std::array<double, 4>> frame = {
        {10, 15, 198, 15}, {10, 15, 10, 270}, {198, 15, 198, 270},
        {10, 30, 198, 30}, {10, 40, 198, 40}, {10, 270, 198, 270}};
    EXPECT_EQ(lines, frame);
}

// Covers both kinds of missing value, a null of string type and a variant with no type at all. The
// number 12345 is wider than the four digits a course number is filled to and must not be cut to
// fit.
TEST_F(ReportTest, MissingValuesPrintNothingAndLongNumbersPrintWhole)
{
    RowsSource source;
    source.rows.push_back({12345, 5, QVariant(QMetaType(QMetaType::QString)), QStringLiteral("C"),
                           QVariant(), QVariant(), QVariant(QMetaType(QMetaType::QString)), 3,
                           QVariant(QMetaType(QMetaType::QString))});
    const print::Recording *r = printCourses(source);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(textsAt(*r, 12, 42), QStringList{QStringLiteral("12345")});
    // These are the columns of the name, the two dates, the timetable and the teacher. An empty
    // text drawn there is accepted as well as no text, since both look the same on paper.
    for (double x : {32.0, 85.0, 99.0, 113.0, 165.0})
        for (const QString &t : textsAt(*r, x, 42))
            EXPECT_TRUE(t.isEmpty()) << x << " " << t.toStdString();
    EXPECT_EQ(textsAt(*r, 75, 42), QStringList{QStringLiteral("C")});
}

// The last page's row count is given apart from the page count, because a full last page and one
// with a single row are the two edges of the break.
struct PagingCase
{
    std::string name;
    int rows;
    int pages;
    int rowsOnLastPage;
};

// The parameter comes through WithParamInterface because ReportTest already derives from the test
// base class; TestWithParam would bring in that base a second time.
class CourseListPaging : public ReportTest, public ::testing::WithParamInterface<PagingCase> {};

TEST_P(CourseListPaging, BreaksAfter43RowsAndEndsWithTheCount)
{
    const PagingCase &c = GetParam();
    const print::Recording *r = printCourses(numberedRows(c.rows));
    ASSERT_NE(r, nullptr);
    // An assertion rather than an expectation: the loop below visits pages by number and would
    // report misleading failures if the count were wrong.
    ASSERT_EQ(pages(*r), c.pages);
    for (int page = 1; page <= c.pages; ++page) {
        EXPECT_EQ(textsAt(*r, 170, 18, page),
                  QStringList{QStringLiteral("Página %1/%2").arg(page).arg(c.pages)});
        EXPECT_EQ(textsAt(*r, 85, 21, page), QStringList{res(465)}) << page;
        std::vector<double> expected;
        const int rows = page == c.pages ? c.rowsOnLastPage : 43;
        // Row k stands at 37 + 5 * k and the count starts again on each page, so the first row is
        // at 42 and the 43rd at 252, above the footer text at 260.
        for (int k = 1; k <= rows; ++k)
            expected.push_back(37 + 5 * k);
        EXPECT_EQ(rowsAt(*r, 12, page), expected) << "page " << page;
        // The footer stands on the last page only.
        EXPECT_EQ(textsAt(*r, 22, 260, page).size(), page == c.pages ? 1u : 0u) << page;
    }
    EXPECT_EQ(textsAt(*r, 22, 260, c.pages),
              QStringList{QStringLiteral("Cursos listados: %1").arg(c.rows)});
}

// 43 and 86 rows must not open an empty extra page, and 44 and 87 must carry exactly one row over.
const PagingCase kPaging[] = {
    {"one", 1, 1, 1},
    {"one_full_page", 43, 1, 43},
    {"one_row_over", 44, 2, 1},
    {"two_full_pages", 86, 2, 43},
    {"three_pages", 87, 3, 1},
};
INSTANTIATE_TEST_SUITE_P(Frame, CourseListPaging, ::testing::ValuesIn(kPaging), ParamName{});

// 4301 is 100 full pages of 43 and one row more, so the total needs three digits in the header of
// the first page as well as the last.
TEST_F(ReportTest, AReportOfMoreThan99PagesCountsThemAll)
{
    const print::Recording *r = printCourses(numberedRows(4301));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(pages(*r), 101);
    EXPECT_EQ(textsAt(*r, 170, 18, 1), QStringList{QStringLiteral("Página 1/101")});
    EXPECT_EQ(textsAt(*r, 170, 18, 101), QStringList{QStringLiteral("Página 101/101")});
}

// An empty source ends in a message before the printer is taken up: printCourses asks for
// "Matricial", yet the name in use stays "Laser" and no recording exists.
TEST_F(ReportTest, AnEmptySourceSaysSoAndChoosesNoPrinter)
{
    Module1::impresoraEnUso = QStringLiteral("Laser");
    // The answer is queued before printing because the message is shown during the call.
    script().answer(ui::Answer::Ok);
    EXPECT_EQ(printCourses(RowsSource{}), nullptr);
    ASSERT_EQ(script().shown().size(), 1);
    EXPECT_EQ(script().shown()[0].text, res(473));
    EXPECT_EQ(script().shown()[0].buttons, ui::Buttons::Ok);
    EXPECT_TRUE(script().shown()[0].title.isEmpty());   // the application's title
    EXPECT_EQ(Module1::impresoraEnUso, QStringLiteral("Laser"));
}

TEST_F(ReportTest, AnEmptyBranchIdentityPrintsAnEmptyBranchName)
{
    Module1::datosFilial.clear();
    const print::Recording *r = printCourses(numberedRows(1));
    ASSERT_NE(r, nullptr);
    // A list holding one empty string means the name was still drawn, as an empty text. If the
    // header skipped it, the list would have no entries and the comparison would fail.
    EXPECT_EQ(textsAt(*r, 12, 18), QStringList{QString()});
}

// Draws the frame straight on a canvas, with no report or print job. The orientation and the page
// total, which a running report would supply, are therefore set by hand; the branch name still
// comes from the shared state filled in SetUp.
TEST_F(ReportTest, TheLandscapeFrameHasItsOwnPlaces)
{
    print::RecordingCanvas canvas;
    canvas.setOrientation(print::Orientation::Landscape);
    printing::Paginacion pag;
    pag.totalPaginas = 3;
    printing::encabezadoSuperior(canvas, printing::marcoApaisado(),
                                 {QStringLiteral("Titulo"), QStringLiteral("Filtro"),
                                  QStringLiteral("Fecha")},
                                 pag);
    printing::encabezadoInferior(canvas, printing::marcoApaisado());
    const print::Recording &r = canvas.recording();
    EXPECT_EQ(textsAt(r, 12, 18), QStringList{QStringLiteral("CENTRO")});
    EXPECT_EQ(textsAt(r, 255, 18), QStringList{QStringLiteral("Página 1/3")});
    EXPECT_EQ(textsAt(r, 115, 21), QStringList{QStringLiteral("Titulo")});
    EXPECT_EQ(textsAt(r, 12, 26), QStringList{QStringLiteral("Filtro")});
    EXPECT_EQ(textsAt(r, 255, 26), QStringList{QStringLiteral("Fecha")});
    std::vector<std::array<double, 4>> lines;
    for (const RecordedOp &op : r.ofKind(RecordedOp::Kind::Line))
        lines.push_back({op.x, op.y, op.x2, op.y2});
    // Same drawing order as the upright frame, with the right edge at 285 instead of 198 and the
    // bottom at 195 instead of 270. The header band keeps its rules at 30 and 40.
    const std::vector<std::array<double, 4>> frame = {
        {10, 15, 285, 15}, {10, 15, 10, 195}, {285, 15, 285, 195},
        {10, 30, 285, 30}, {10, 40, 285, 40}, {10, 195, 285, 195}};
    EXPECT_EQ(lines, frame);
    EXPECT_EQ(printing::marcoApaisado().umbral, 165);
    EXPECT_EQ(printing::marcoApaisado().orientacion, print::Orientation::Landscape);
}

struct TwoCopyCase
{
    std::string name;
    int rows;
    int pages;
};

class TwoCopies : public ReportTest, public ::testing::WithParamInterface<TwoCopyCase> {};

// Runs the two-copy loop with callbacks that note their arguments instead of drawing, so the test
// sees the order of the calls and the places handed out, apart from any real report.
TEST_P(TwoCopies, HoldFifteenRowsAPageInBothHalvesWithTotalsOnEveryPage)
{
    const TwoCopyCase &c = GetParam();
    std::vector<std::tuple<int, int, int, int>> rows;   // page, row, upper y, lower y
    std::vector<int> totalsOnPage;
    std::vector<int> headersOnPage;
    printing::ReporteDosCopias report;
    report.filas = c.rows;
    report.mensajeVacio = res(636);
    report.encabezado = [&](print::PageCanvas &canvas, printing::Paginacion &pag) {
        headersOnPage.push_back(canvas.page());
        // The total must be known before the first header is drawn, since each header may print
        // it.
        EXPECT_EQ(pag.totalPaginas, c.pages);
    };
    // The loop works out both heights and hands them over: `up` is for the upper copy and `down`
    // for the lower. One call serves both halves, so each row is reported once.
    report.fila = [&](print::PageCanvas &canvas, printing::Paginacion &, int row, int up, int down) {
        rows.emplace_back(canvas.page(), row, up, down);
    };
    // Totals are called for on each page, unlike the course list, whose footer stands on the last
    // page alone.
    report.totales = [&](print::PageCanvas &canvas, printing::Paginacion &) {
        totalsOnPage.push_back(canvas.page());
    };
    SharedPrinters list(printers);
    printing::Impresion impresion(list, 0);
    EXPECT_TRUE(printing::ejecutaDosCopias(impresion, report));

    std::vector<int> everyPage;
    for (int p = 1; p <= c.pages; ++p)
        everyPage.push_back(p);
    // Equal to the plain list of page numbers, so headers and totals come exactly once a page and
    // in order, with no extra call after a full last page.
    EXPECT_EQ(headersOnPage, everyPage);
    EXPECT_EQ(totalsOnPage, everyPage);
    // Guards the indexing in the loop below, which would run past the end if rows were missing.
    ASSERT_EQ(int(rows.size()), c.rows);
    for (int i = 0; i < c.rows; ++i) {
        // The place on the page runs from 1 to 15. Row index 15, the sixteenth, gives k = 1 on
        // page 2, at 42 in the upper half and 180 in the lower.
        const int k = i % 15 + 1;
        EXPECT_EQ(rows[std::size_t(i)], std::make_tuple(i / 15 + 1, i, 37 + 5 * k, 175 + 5 * k));
    }
}

const TwoCopyCase kTwoCopies[] = {{"one", 1, 1}, {"full", 15, 1}, {"one_over", 16, 2}, {"two_full", 30, 2},
                                  {"three", 31, 3}};
INSTANTIATE_TEST_SUITE_P(Frame, TwoCopies, ::testing::ValuesIn(kTwoCopies), ParamName{});

} // namespace
