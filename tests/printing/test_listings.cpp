// The listings window's reports on fixture listings: attendance, collections
// and collections in duplicate.
#include "printing_test.h"

#include "printing/impresion.h"
#include "printing/reporte_listado.h"
#include "program/Module1.h"
#include "resources/strings.h"
#include "support/locale_guard.h"
#include "support/program_fixture.h"

#include <QHash>
#include <gtest/gtest.h>

using namespace printing_test;
using print::RecordedOp;

namespace {

// A listing held in memory. `first` and `rows` are parallel, one entry of each per row, and tests
// set the public fields to choose between attendance and collections, or detailed and summarised.
class ListingSource : public printing::FuenteListado
{
public:
    bool collections = true;
    bool detailed = true;
    int courseIndex = 0;
    QString courseText = QStringLiteral("Número - Descripción. (todos)");
    bool userVisible = false;
    std::vector<QVariant> first;
    std::vector<QHash<QString, QVariant>> rows;
    // The footer texts are fixed and not worked out from the rows, so "Total de registros: 2"
    // stays even when a test adds 16 rows. What the tests check is that each label reaches its
    // place unchanged.
    QHash<int, QString> labels{{5, QStringLiteral("Total de registros: 2")}, {9, QStringLiteral("Promedio por registro: 617.25")},
                               {8, QStringLiteral("Total: 1234.50")}, {22, QStringLiteral("Total Bonif.: -0.00")},
                               {6, QString()}, {25, QStringLiteral("Total Cobrado: 1234.50")}};

    bool modoCobranzas() const override { return collections; }
    bool listadoDetallado() const override { return detailed; }
    int filasListado() const override { return int(rows.size()); }
    QVariant primeraColumnaListado(int f) const override { return first.at(std::size_t(f)); }
    // The row index is checked by at(), but a field name the row lacks yields an invalid variant.
    // A misspelt name in a fixture therefore prints as a missing value and raises no error.
    QVariant campoListado(int f, const QString &c) const override { return rows.at(std::size_t(f)).value(c); }
    int indiceCursoListado() const override { return courseIndex; }
    QString textoCursoListado() const override { return courseText; }
    bool usuarioVisibleListado() const override { return userVisible; }
    QString etiquetaUsuarioListado() const override { return QStringLiteral("Usuario"); }
    QString textoUsuarioListado() const override { return QStringLiteral("Todos"); }
    // An index without a label gives an empty text.
    QString etiquetaListado(int i) const override { return labels.value(i); }

    // Use this to add rows: it fills both vectors together, which keeps the row count, taken from
    // `rows`, valid for `first` too.
    void add(const QString &date, QHash<QString, QVariant> row)
    {
        first.push_back(date);
        rows.push_back(std::move(row));
    }
};

// Two payments chosen for their edges: the first has a code, a name and a description too long for
// their columns, the second a null description and a negative amount.
ListingSource payments()
{
    ListingSource s;
    s.add(QStringLiteral("04/03/24"), {{"codalu", 123456789}, {"nom", QStringLiteral("FERNANDEZ DE LA TORRE MARIA")},
                                       {"descrip", QStringLiteral("CUOTA 1 DEL CURSO DE PEINADO")}, {"codpag", 1},
                                       {"impo", 1234.5}});
    s.add(QStringLiteral("05/03/24"), {{"codalu", 12}, {"nom", QStringLiteral("GARCIA ANA")}, {"descrip", QVariant()},
                                       {"codpag", 80}, {"impo", -20.0}});
    return s;
}

class ListingReportTest : public ReportFixture {};

// Long values are cut: the student code to 7 characters, the description to 25 and the name to 22,
// where the cut falls after a blank that stays in the text.
TEST_F(ListingReportTest, DetailedCollectionsWithRightAlignedAmountsAndTheTotals)
{
    const ListingSource source = payments();
    const print::Recording *r = print([&](printing::Impresion &i) { printing::imprimeCobranzas(i, source); });
    ASSERT_NE(r, nullptr);
    // Amounts are aligned on the right by moving their start: "1234,50" has seven characters and
    // starts at 183.5, "-20,00" has six and starts at 185, that is 1.5 further for one character
    // less. The "5,00" of the duplicate test starts at 188 by the same step.
    const struct { double x, y; QString text; } expected[] = {
        {85, 21, QStringLiteral("Cobranzas")},
        {12, 26, QStringLiteral("Cod. - Curso: Número - Descripción. (todos) - ")},
        {15, 35, res(332)}, {100, 35, res(282)}, {35, 35, res(281)}, {55, 35, QStringLiteral("Apellido-Nombres")},
        {145, 35, res(281)}, {180, 35, res(474)},
        {13, 42, QStringLiteral("04/03/24")},
        {95, 42, QStringLiteral("CUOTA 1 DEL CURSO DE PEIN")},
        {35, 42, QStringLiteral("1234567")},
        {50, 42, QStringLiteral("FERNANDEZ DE LA TORRE ")},
        {148, 42, QStringLiteral("1")},
        {183.5, 42, QStringLiteral("1234,50")},
        {185, 47, QStringLiteral("-20,00")},
        {12, 260, QStringLiteral("Total de registros: 2")},
        {70, 260, QStringLiteral("Promedio por registro: 617.25")},
        {130, 260, QStringLiteral("Total: 1234.50")},
        {130, 265, QStringLiteral("Total Bonif.: -0.00")},
        {160, 265, QStringLiteral("Total Cobrado: 1234.50")},
    };
    for (const auto &e : expected)
        EXPECT_EQ(textsAt(*r, e.x, e.y), QStringList{e.text}) << e.x << "," << e.y;
    // The second payment's description is null; an empty text is as good as none.
    for (const QString &t : textsAt(*r, 95, 47))
        EXPECT_TRUE(t.isEmpty());
}

// A printed amount takes the separators of the program's locale, as the
// window shows it, and keeps its place.
TEST_F(ListingReportTest, PrintedAmountsTakeTheProgramsLocale)
{
    const ListingSource source = payments();
    for (const bool comma : {true, false}) {
        // The guard lives for one pass of the loop, so both reports of that pass are printed under
        // the same locale.
        const LocaleGuard locale(comma ? commaLocale() : pointLocale());
        const print::Recording *r = print([&](printing::Impresion &i) { printing::imprimeCobranzas(i, source); });
        ASSERT_NE(r, nullptr);
        // Comma and point count as one character each, so the start of the amount is the same
        // under both locales. The thousands are not grouped in either.
        EXPECT_EQ(textsAt(*r, 183.5, 42), QStringList{comma ? QStringLiteral("1234,50") : QStringLiteral("1234.50")});
        EXPECT_EQ(textsAt(*r, 185, 47), QStringList{comma ? QStringLiteral("-20,00") : QStringLiteral("-20.00")});
        r = print([&](printing::Impresion &i) { printing::imprimeCobranzasDuplicado(i, source); });
        ASSERT_NE(r, nullptr);
        EXPECT_TRUE(r->texts().contains(comma ? QStringLiteral("1234,50") : QStringLiteral("1234.50")));
        // The search compares whole texts. The footer's "Total: 1234.50" keeps its point under the
        // comma locale, because labels are printed as given, and it does not count as a match
        // here.
        EXPECT_FALSE(r->texts().contains(comma ? QStringLiteral("1234.50") : QStringLiteral("1234,50")));
    }
}

// Without detail the date and description columns vanish, headings and values alike, while the
// others keep their x. The visible user filter is added after the dash that otherwise ends the
// filter line.
TEST_F(ListingReportTest, SummarisedCollectionsShowTheUserFilterAndNoDates)
{
    ListingSource source = payments();
    source.detailed = false;
    source.userVisible = true;
    const print::Recording *r = print([&](printing::Impresion &i) { printing::imprimeCobranzas(i, source); });
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(textsAt(*r, 12, 26),
              QStringList{QStringLiteral("Cod. - Curso: Número - Descripción. (todos) - Usuario: Todos")});
    EXPECT_TRUE(textsAt(*r, 15, 35).isEmpty());
    EXPECT_TRUE(textsAt(*r, 100, 35).isEmpty());
    EXPECT_TRUE(textsAt(*r, 13, 42).isEmpty());
    EXPECT_TRUE(textsAt(*r, 95, 42).isEmpty());
    EXPECT_EQ(textsAt(*r, 50, 42), QStringList{QStringLiteral("FERNANDEZ DE LA TORRE ")});
}

// Prints a detailed and a summarised attendance listing in turn. Detail shows the date, Si or No
// and the course number; the summary drops the date and the course number and puts the sum of
// attendances in the place of Si or No.
TEST_F(ListingReportTest, TheAttendanceListingInBothLayouts)
{
    ListingSource detailed;
    detailed.collections = false;
    // 45 letters test the cut of the name to 40, and an attendance of 0 must print as "No". The
    // next row uses 3, not 1, to show that "Si" does not depend on the value being exactly 1.
    detailed.add(QStringLiteral("04/03/24"), {{"codalu", 5}, {"nom", QString(45, QLatin1Char('N'))}, {"asiste", 0}, {"nrocur", 1001}});
    detailed.add(QStringLiteral("06/03/24"), {{"codalu", 5}, {"nom", QStringLiteral("GARCIA ANA")}, {"asiste", 3}, {"nrocur", 1001}});
    const print::Recording *r = print([&](printing::Impresion &i) { printing::imprimeAsistenciaCurso(i, detailed); });
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(textsAt(*r, 85, 21), QStringList{res(413)});
    EXPECT_EQ(textsAt(*r, 12, 26), QStringList{res(479) + QStringLiteral("Número - Descripción. (todos)")});
    // The written-out pair gives the list its element type, so its x has to be a double like the
    // rest.
    for (const auto &[x, text] : {std::pair{15.0, res(332)}, {35.0, res(281)}, {75.0, QStringLiteral("Apellido-Nombres")},
                                  {140.0, res(329)}, {165.0, res(477)}})
        EXPECT_EQ(textsAt(*r, x, 35), QStringList{text}) << x;
    EXPECT_EQ(textsAt(*r, 13, 42), QStringList{QStringLiteral("04/03/24")});
    EXPECT_EQ(textsAt(*r, 35, 42), QStringList{QStringLiteral("5")});
    EXPECT_EQ(textsAt(*r, 55, 42), QStringList{QString(40, QLatin1Char('N'))});
    EXPECT_EQ(textsAt(*r, 145, 42), QStringList{QStringLiteral("No")});
    EXPECT_EQ(textsAt(*r, 145, 47), QStringList{QStringLiteral("Si")});
    // The course number keeps a blank for its sign, whereas the student code at 35 is printed
    // without one.
    EXPECT_EQ(textsAt(*r, 165, 42), QStringList{QStringLiteral(" 1001")});
    EXPECT_EQ(textsAt(*r, 70, 260), QStringList{QStringLiteral("Promedio por registro: 617.25")});

    ListingSource summary;
    summary.collections = false;
    summary.detailed = false;
    summary.courseIndex = 3;
    summary.courseText = QStringLiteral("01001-PEINADO");
    summary.add(QString(), {{"codalu", 5}, {"nom", QStringLiteral("GARCIA ANA")}, {"sumasist", 7}, {"nrocur", 1001}});
    r = print([&](printing::Impresion &i) { printing::imprimeAsistenciaCurso(i, summary); });
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(textsAt(*r, 15, 35).isEmpty());
    EXPECT_TRUE(textsAt(*r, 165, 35).isEmpty());
    EXPECT_EQ(textsAt(*r, 145, 42), QStringList{QStringLiteral(" 7")});
    EXPECT_TRUE(textsAt(*r, 165, 42).isEmpty());
    EXPECT_TRUE(textsAt(*r, 13, 42).isEmpty());
}

// The lower copy is not a plain shift of the upper one: the page number moves from 18 to 152 (134
// down), the totals from 125 to 260 (135) and the rows from 42 to 180 (138). Each part has its own
// place and must be checked on its own.
TEST_F(ListingReportTest, TheDuplicateHoldsFifteenRowsInBothHalvesWithTotalsOnEveryPage)
{
    ListingSource source;
    // Sixteen rows are one more than a page holds, so the last one opens page 2. The code equals
    // the row's number, which makes that row easy to find.
    for (int i = 1; i <= 16; ++i)
        source.add(QStringLiteral("01/03/24"), {{"codalu", i}, {"nom", QStringLiteral("ALUMNO")}, {"descrip", QStringLiteral("CUOTA")},
                                                {"codpag", 1}, {"impo", 5.0}});
    const print::Recording *r = print([&](printing::Impresion &i) { printing::imprimeCobranzasDuplicado(i, source); });
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(pages(*r), 2);
    for (int page = 1; page <= 2; ++page) {
        EXPECT_EQ(textsAt(*r, 170, 18, page), QStringList{QStringLiteral("Página %1/2").arg(page)});
        EXPECT_EQ(textsAt(*r, 170, 152, page), QStringList{QStringLiteral("Página %1/2").arg(page)});
        EXPECT_EQ(textsAt(*r, 170, 22, page), QStringList{QStringLiteral("ORIGINAL")});
        EXPECT_EQ(textsAt(*r, 170, 156, page), QStringList{QStringLiteral("DUPLICADO")});
        EXPECT_EQ(textsAt(*r, 85, 156, page), QStringList{QStringLiteral("Cobranzas")});
        EXPECT_EQ(textsAt(*r, 12, 161, page), QStringList{QStringLiteral("Cod. - Curso: Número - Descripción. (todos) - ")});
        for (double y : {125.0, 260.0}) {
            EXPECT_EQ(textsAt(*r, 12, y, page), QStringList{QStringLiteral("Total de registros: 2")}) << page;
            EXPECT_EQ(textsAt(*r, 130, y, page), QStringList{QStringLiteral("Total: 1234.50")}) << page;
        }
    }
    std::vector<double> upper, lower;
    // The amount "5,00" stands for its row. The limit of 140 lies between the upper totals at 125
    // and the lower page number at 152, so it parts the two copies cleanly.
    for (const RecordedOp &op : r->ofKind(RecordedOp::Kind::Text))
        if (op.page == 1 && op.x == 188 && op.text == QLatin1String("5,00"))
            (op.y < 140 ? upper : lower).push_back(op.y);
    ASSERT_EQ(upper.size(), 15u);
    ASSERT_EQ(lower.size(), 15u);
    EXPECT_EQ(upper.front(), 42);
    // The fifteenth row is 14 steps of 5 below the first: 42 + 70 = 112 above and 180 + 70 = 250
    // below, both clear of the totals at 125 and 260.
    EXPECT_EQ(upper.back(), 112);
    EXPECT_EQ(lower.front(), 180);
    EXPECT_EQ(lower.back(), 250);
    // Row 16 takes the first place of page 2 in both halves, so the heights start afresh there.
    EXPECT_EQ(textsAt(*r, 35, 42, 2), QStringList{QStringLiteral("16")});
    EXPECT_EQ(textsAt(*r, 35, 180, 2), QStringList{QStringLiteral("16")});
}

TEST_F(ListingReportTest, AnEmptyListingSaysSo)
{
    const ListingSource empty;
    // The cast names one signature for the last entry, so that the three functions share one
    // pointer type and can stand in the same list.
    for (auto report : {&printing::imprimeCobranzas, &printing::imprimeAsistenciaCurso,
                        static_cast<void (*)(printing::Impresion &, const printing::FuenteListado &)>(
                            &printing::imprimeCobranzasDuplicado)}) {
        // Each report shows its own message, so each needs an answer queued before it runs.
        script().answer(ui::Answer::Ok);
        print([&](printing::Impresion &i) { report(i, empty); });
    }
    EXPECT_EQ(script().messageTexts(), (QStringList{res(636), res(636), res(636)}));
    // The message comes instead of a document: no report may start one and leave a blank page.
    EXPECT_TRUE(printers->recordings().empty());
}

} // namespace
