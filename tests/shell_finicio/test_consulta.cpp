// The course list's query, its orders and the reading of the filter boxes,
// without the window.
#include "shell/finicio_consulta.h"

#include <gtest/gtest.h>

namespace {

// With no filter set, only the two joins are left in the where clause and nothing is bound. They
// are inner joins, so an instance whose course or teacher is missing from its table is not listed.
TEST(CourseQuery, WithoutConditionsIsTheJoinInItsOrder)
{
    const finicio_consulta::Consulta c = finicio_consulta::consultaCursos({}, finicio_consulta::ordenInicial());
    EXPECT_EQ(c.sql, QStringLiteral("select nrocur , bc.codcur, descri, bc.estado, fecini, fecfin, horario, "
                                    "bc.codpro, mp.nombre from bascur bc, maecur mc, maepro mp where "
                                    "bc.codcur = mc.codcur and bc.codpro = mp.codigo order by descri, nrocur"));
    EXPECT_TRUE(c.parametros.isEmpty());
}

// The SQL carries only question marks, so the values must come in the same order as the
// conditions: a swap of two dates would still run, but filter wrongly. The "is null" branches keep
// instances without a date in the list whatever the bound.
TEST(CourseQuery, EveryConditionIsABoundValueInTheOrderOfTheBoxes)
{
    finicio_consulta::Filtros f;
    f.codigo = 7;
    f.estado = QLatin1Char('A');
    f.profesor = 12;
    f.iniDesde = QDate(2026, 3, 1);
    f.iniHasta = QDate(2026, 4, 1);
    f.finDesde = QDate(2026, 5, 1);
    f.finHasta = QDate(2026, 6, 1);
    const finicio_consulta::Consulta c = finicio_consulta::consultaCursos(f, finicio_consulta::ordenPorColumna(7));
    EXPECT_TRUE(c.sql.endsWith(QStringLiteral(
        "and bc.codcur = ? and bc.estado = ? and bc.codpro = ? and (fecini >= ? or fecini is null) "
        "and (fecini <= ? or fecini is null) and (fecfin >= ? or fecfin is null) "
        "and (fecfin <= ? or fecfin is null) order by bc.codpro")))
        << c.sql.toStdString();
    EXPECT_EQ(c.parametros, (QVariantList{7, QStringLiteral("A"), 12, QDate(2026, 3, 1), QDate(2026, 4, 1),
                                          QDate(2026, 5, 1), QDate(2026, 6, 1)}));

    // The search query takes the same filters with the same bound values, but selects only number
    // and description and has no order of its own.
    const finicio_consulta::Consulta b = finicio_consulta::consultaBusqueda(f);
    EXPECT_TRUE(b.sql.startsWith(QStringLiteral("select nrocur ,descri from bascur bc")));
    EXPECT_FALSE(b.sql.contains(QStringLiteral("order by")));
    EXPECT_EQ(b.parametros, c.parametros);
}

// The index is the grid's column, counted from 0, in the order of the select list. Index 9 lies
// past the last column and falls back to the initial order.
TEST(CourseQuery, HeaderOrders)
{
    const char *const expected[] = {
        "order by nrocur",           "order by bc.codcur, nrocur", "order by descri, nrocur",
        "order by bc.estado, fecini", "order by fecini",            "order by fecfin",
        "order by horario",          "order by bc.codpro",         "order by mp.nombre"};
    for (int c = 0; c < 9; ++c)
        EXPECT_EQ(finicio_consulta::ordenPorColumna(c), QString::fromLatin1(expected[c])) << c;
    EXPECT_EQ(finicio_consulta::ordenPorColumna(9), finicio_consulta::ordenInicial());
}

TEST(FilterBoxes, CodesAndStatesOfTheEntries)
{
    // The code is the number before the dash, without its leading zeros. An entry with no number
    // gives no value, which is how "all" is told from a code.
    EXPECT_EQ(finicio_consulta::codigoDeEntrada(QStringLiteral("007-PEINADO")), 7);
    EXPECT_EQ(finicio_consulta::codigoDeEntrada(QStringLiteral("123-COLOR")), 123);
    EXPECT_EQ(finicio_consulta::codigoDeEntrada(QStringLiteral("Profesor (todos)")), std::nullopt);
    const char letters[] = {'A', 'T', 'C', 'R', 'N'};
    for (int i = 1; i <= 5; ++i)
        EXPECT_EQ(finicio_consulta::estadoDeEntrada(i), QLatin1Char(letters[i - 1]));
    // Entry 0 stands for every state and gives a null character, so that no state condition is
    // added.
    EXPECT_TRUE(finicio_consulta::estadoDeEntrada(0).isNull());
    EXPECT_EQ(finicio_consulta::mesesDelAnio(2026).first(), QStringLiteral("01/2026"));
    EXPECT_EQ(finicio_consulta::mesesDelAnio(2026).last(), QStringLiteral("12/2026"));
}

TEST(FilterBoxes, DatesAsTyped)
{
    const QString todas = QStringLiteral(" TODAS");
    struct Case
    {
        const char *text;
        bool valid;
        QDate date;   // null: no bound
    };
    // A text in two parts is read in two ways: "03/2026" is a month and gives its first day,
    // "15/03" is a day of the current year. Of the two-digit years, 26 becomes 2026 and 95 becomes
    // 1995.
    const Case cases[] = {
        {" TODAS", true, {}},
        {"", true, {}},
        {"   ", true, {}},
        {"15/03/2026", true, QDate(2026, 3, 15)},
        {"5/3/2026", true, QDate(2026, 3, 5)},
        {"05-03-26", true, QDate(2026, 3, 5)},
        {"05.03.95", true, QDate(1995, 3, 5)},
        {"03/2026", true, QDate(2026, 3, 1)},
        {" 12/2026 ", true, QDate(2026, 12, 1)},
        {"31/02/2024", false, {}},
        {"13/2026", false, {}},
        {"29/02/2023", false, {}},
        {"HOY", false, {}},
        {"15/03", true, QDate(QDate::currentDate().year(), 3, 15)},
        {"31/04", false, {}},
        {"1/1/1/1", false, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const finicio_consulta::LecturaFecha l = finicio_consulta::leeFecha(QString::fromLatin1(c.text), todas);
        EXPECT_EQ(l.valida, c.valid);
        // A blank text and a refused one both end up as a null date here, so only the check of
        // valida above tells them apart.
        EXPECT_EQ(l.fecha.value_or(QDate()), c.date);
    }
}

} // namespace
