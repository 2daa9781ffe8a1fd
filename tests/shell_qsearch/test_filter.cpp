// The query logic without widgets: the filter for each mode, with and without
// a where clause in the caller's query, the typed text only ever a bound value.
#include "shell/fBusqRapida_filtro.h"

#include <QDate>
#include <gtest/gtest.h>

using namespace fBusqRapida_filtro;

namespace {

// One call of armaFiltro: the mode, the typed text and whether the caller's query has a where
// clause, followed by the clause and values expected.
struct FilterCase
{
    const char *what;
    Modo modo;
    // Decides the clause's first word: "and" extends the caller's where, "where" starts one.
    bool conWhere;
    QString texto;
    // Compared character by character, so the doubled and trailing blanks in some expected clauses
    // count.
    QString clausula;
    QVariantList parametros;
};

} // namespace

TEST(QsearchFilter, ClauseAndValuesForEachCase)
{
    // In the SQL this reads escape '\', a single backslash. Each column compared carries it,
    // because the typed text is escaped with that character.
    const QString L = QStringLiteral(" like ? escape '\\'");
    const QList<FilterCase> cases{
        {"student text, no where", Modo::Alumnos, false, QStringLiteral("GAR"),
         "where (apellido" + L + " or nombres" + L + ")", {"%GAR%", "%GAR%"}},
        {"student number, no where", Modo::Alumnos, false, QStringLiteral("12"),
         "where (codalu" + L + " or apellido" + L + ")", {"12%", "%12%"}},
        {"student number, where: qualified", Modo::Alumnos, true, QStringLiteral("12"),
         "and (maealu.codalu" + L + " or  maealu.apellido" + L + " )", {"12%", "%12%"}},
        {"student text, where", Modo::Alumnos, true, QStringLiteral("GAR"),
         "and (apellido" + L + " or nombres" + L + ")", {"%GAR%", "%GAR%"}},
        {"course number, where", Modo::Cursos, true, QStringLiteral("15"),
         "and (nrocur" + L + " or descri" + L + " )", {"15%", "%15%"}},
        {"course text, where", Modo::Cursos, true, QStringLiteral("COL"),
         "and (descri" + L + ")", {"%COL%"}},
        {"catalogue text, where", Modo::Certificados, true, QStringLiteral("PEIN"),
         "and (CERT_DESCRI" + L + ")", {"%PEIN%"}},
        {"catalogue number, no where", Modo::Certificados, false, QStringLiteral("12"),
         "where (CERT_COD" + L + " or CERT_DESCRI" + L + ")", {"12%", "%12%"}},
        // Without a third column the text is looked for in the description alone.
        {"catalogue text, no where", Modo::Certificados, false, QStringLiteral("PEIN"),
         "where (CERT_DESCRI" + L + ")", {"%PEIN%"}},
        {"a quote stays as typed", Modo::Alumnos, false, QStringLiteral("L'ATELIER"),
         "where (apellido" + L + " or nombres" + L + ")", {"%L'ATELIER%", "%L'ATELIER%"}},
        {"wildcards and the escape escaped", Modo::Cursos, true, QStringLiteral("50%_\\"),
         "and (descri" + L + ")", {"%50\\%\\_\\\\%"}},
        {"blanks kept around a text", Modo::Cursos, true, QStringLiteral(" COL "),
         "and (descri" + L + ")", {"% COL %"}},
        {"blanks around a number", Modo::Cursos, true, QStringLiteral("15 "),
         "and (nrocur" + L + " or descri" + L + " )", {"15 %", "%15 %"}},
        {"blank text: no filter", Modo::Alumnos, true, QStringLiteral("   "), QString(), {}},
        {"empty text: no filter", Modo::Cursos, false, QString(), QString(), {}},
    };
    for (const FilterCase &c : cases) {
        SCOPED_TRACE(c.what);
        const Filtro f = armaFiltro(c.modo, c.texto, c.conWhere);
        EXPECT_EQ(f.clausula, c.clausula);
        EXPECT_EQ(f.parametros, c.parametros);
        // Values are bound by position, so a placeholder too many or too few would shift or break
        // the binding. A blank text gives none of either.
        EXPECT_EQ(f.clausula.count(QLatin1Char('?')), f.parametros.size());
    }
}

TEST(QsearchFilter, NumbersAndModes)
{
    // Blanks around the number, a sign, leading zeros and either decimal separator are accepted.
    // The answer decides whether armaFiltro searches the code column as well.
    for (const char *number : {"12", " 12 ", "+5", "-5", "1.5", "1,5", ".5", "007"})
        EXPECT_TRUE(esNumero(QString::fromLatin1(number))) << number;
    // Blanks inside, a second separator or a sign alone make it text, so "1 2" fails where " 12 "
    // passes.
    for (const char *text : {"", " ", "GAR", "12A", "1 2", "1.2.3", "-", "12%", "1'2"})
        EXPECT_FALSE(esNumero(QString::fromLatin1(text))) << text;

    EXPECT_EQ(modoDe(0), Modo::Alumnos);
    EXPECT_EQ(modoDe(1), Modo::Cursos);
    EXPECT_EQ(modoDe(2), Modo::Certificados);
    // Values outside 0 to 2 fall back to the student mode, on either side of the range.
    EXPECT_EQ(modoDe(3), Modo::Alumnos);
    EXPECT_EQ(modoDe(-1), Modo::Alumnos);
}

TEST(QsearchFilter, CallerQueryWhereAndOrder)
{
    // The keyword is found in whatever case the caller wrote it.
    EXPECT_TRUE(tieneWhere(QStringLiteral("select a from t where b = ?")));
    EXPECT_TRUE(tieneWhere(QStringLiteral("select a from t Where b = ?")));
    EXPECT_TRUE(tieneWhere(QStringLiteral("select a from t WHERE b = ?")));
    EXPECT_FALSE(tieneWhere(QStringLiteral("select codalu, apellido, nombres from maealu")));

    // The cut begins at "order by" and leaves the blank before it. The caller's order has to go
    // because armaConsulta appends its own, and a select takes only one.
    EXPECT_EQ(sinOrden(QStringLiteral("select a from t where b = ? order by a")),
              QStringLiteral("select a from t where b = ? "));
    EXPECT_EQ(sinOrden(QStringLiteral("select a from t")), QStringLiteral("select a from t"));

    // The caller's values first, the filter's after them.
    const Filtro f = armaFiltro(Modo::Alumnos, QStringLiteral("12"), true);
    // The one value of the caller, 7, stands for the first placeholder, so it must precede the two
    // of the filter.
    const Consulta c = armaConsulta(QStringLiteral("select x from maealu where y = ?"), {7}, f, ordenInicial());
    // The initial order goes by column position, so one text serves every mode: column 2 is the
    // surname for students and the description for courses and certificates.
    EXPECT_EQ(c.sql, QStringLiteral("select x from maealu where y = ? ") + f.clausula + QStringLiteral(" order by 2 asc"));
    EXPECT_EQ(c.parametros, (QVariantList{7, QStringLiteral("12%"), QStringLiteral("%12%")}));
    // Without a filter: the base query, one space, the order.
    EXPECT_EQ(armaConsulta(QStringLiteral("select x from t"), {}, {}, ordenInicial()).sql,
              QStringLiteral("select x from t  order by 2 asc"));
}

TEST(QsearchFilter, HeaderOrderTogglesTheFlag)
{
    // The flag holds the direction of the next click, 0 for ascending, and each call flips it
    // through the reference.
    int flag = 0;
    EXPECT_EQ(ordenPorEncabezado(0, flag), QStringLiteral(" order by 1 asc"));
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(ordenPorEncabezado(0, flag), QStringLiteral(" order by 1 desc"));
    EXPECT_EQ(flag, 0);
    // Grid columns count from 0 and SQL positions from 1, so column 2 sorts by 3. The flag is
    // shared by all columns: this click is ascending only because the one before was descending.
    EXPECT_EQ(ordenPorEncabezado(2, flag), QStringLiteral(" order by 3 asc"));
    EXPECT_EQ(flag, 1);
}

TEST(QsearchFilter, ResultTexts)
{
    EXPECT_EQ(codigoComoTexto(QVariant(qlonglong(123))), QStringLiteral("123"));
    // A code may arrive as a floating-point number; a whole one must not gain decimals, while 12.5
    // keeps its own.
    EXPECT_EQ(codigoComoTexto(QVariant(123.0)), QStringLiteral("123"));
    EXPECT_EQ(codigoComoTexto(QVariant(7)), QStringLiteral("7"));
    EXPECT_EQ(codigoComoTexto(QVariant(12.5)), QStringLiteral("12.5"));
    EXPECT_EQ(codigoComoTexto(QVariant()), QString());
    // Text passes through unchanged, leading zeros included, and a null value gives an empty
    // string.
    EXPECT_EQ(codigoComoTexto(QVariant(QStringLiteral("00042"))), QStringLiteral("00042"));

    // Each part is trimmed before joining, but the blank inside ANA MARIA stays.
    EXPECT_EQ(nombreCompleto(QStringLiteral(" GARCIA  "), QStringLiteral("ANA MARIA ")),
              QStringLiteral("GARCIA ANA MARIA"));
    // The joining blank is added even when the names are null, hence the blank at the end.
    EXPECT_EQ(nombreCompleto(QStringLiteral("PEREZ"), QVariant()), QStringLiteral("PEREZ "));
}

TEST(QsearchFilter, ColumnSetUp)
{
    const QList<Columna> alumnos = columnas(Modo::Alumnos);
    // Stops the test here if a column is missing, as the indexing below would run past the list.
    ASSERT_EQ(alumnos.size(), 3);
    EXPECT_EQ(alumnos[0].campo, QStringLiteral("codalu"));
    // Pads the code to five digits, so student 45 shows as 00045.
    EXPECT_EQ(alumnos[0].formato, QStringLiteral("00000"));
    EXPECT_EQ(alumnos[0].titulo, QStringLiteral("Cód."));
    EXPECT_EQ(alumnos[0].ancho, 720);
    EXPECT_EQ(alumnos[1].titulo, QStringLiteral("Apellido"));
    EXPECT_EQ(alumnos[1].ancho, 1240);
    EXPECT_EQ(alumnos[2].titulo, QStringLiteral("Nombre"));
    EXPECT_EQ(alumnos[2].ancho, 2780);

    const QList<Columna> cursos = columnas(Modo::Cursos);
    EXPECT_EQ(cursos[0].campo, QStringLiteral("nrocur"));
    EXPECT_EQ(cursos[0].titulo, QStringLiteral("Nro. Cur."));
    EXPECT_EQ(cursos[0].formato, QStringLiteral("00000"));
    EXPECT_EQ(cursos[1].titulo, QStringLiteral("Descripción"));
    EXPECT_EQ(cursos[1].ancho, 4000);
    // The course and certificate queries select two columns; the third entry still exists, with
    // width 0.
    EXPECT_EQ(cursos[2].ancho, 0);

    const QList<Columna> certificados = columnas(Modo::Certificados);
    EXPECT_EQ(certificados[0].campo, QStringLiteral("CERT_COD"));
    EXPECT_EQ(certificados[0].titulo, QStringLiteral("Cod. Cur."));
    // Certificate codes use three digits where students and courses use five.
    EXPECT_EQ(certificados[0].formato, QStringLiteral("000"));
    EXPECT_EQ(certificados[1].campo, QStringLiteral("CERT_DESCRI"));
    EXPECT_EQ(certificados[2].ancho, 0);
}
