// The class-day window's month and course collections and its per-line totals
// are summed on the movements themselves; they must give what the grouped
// views Consulta5 and Consulta6 (which stay in the file for other programs)
// give, Nulls included, on movements of several months, years, courses and
// students.
#include "attendance/fasist_pagos.h"
#include "pagos_test.h"

using namespace pagos_test;

namespace {

class SumsAgainstViewsTest : public PagosTest
{
protected:
    void SetUp() override
    {
        PagosTest::SetUp();
        // Course 1001: students 1, 2 and 3 over February to April 2024 and
        // March 2025 (the same month of another year), amounts with cents, a
        // bonus, a Null amount beside others, a movement on the month's
        // last second and one whose date is no date at all.
        pay(QStringLiteral("2024-02-01 10:00:00"), 1001, 1, 1, 100.10);
        pay(QStringLiteral("2024-02-29 23:59:59"), 1001, 1, 2, 50.20);
        pay(QStringLiteral("2024-03-01 00:00:00"), 1001, 1, 3, 0.30);
        pay(QStringLiteral("2024-03-15 09:30:00"), 1001, 1, 80, -20.05);
        pay(QStringLiteral("2024-03-20 18:00:00"), 1001, 2, 1, 70.70);
        payNull(QStringLiteral("2024-03-21 18:00:00"), 1001, 2, 2);
        pay(QStringLiteral("2025-03-02 10:00:00"), 1001, 2, 1, 33.33);
        pay(QStringLiteral("2024-04-30 12:00:00"), 1001, 3, 1, 1500);
        pay(QStringLiteral("sin fecha"), 1001, 3, 2, 7);
        // Student 4 has only a Null amount in March 2024.
        payNull(QStringLiteral("2024-03-05 10:00:00"), 1001, 4, 1);
        // Course 1002: students 1 and 5; course 1003: Null amounts only.
        pay(QStringLiteral("2024-03-04 10:00:00"), 1002, 1, 1, 999.99);
        pay(QStringLiteral("2024-03-04 11:00:00"), 1002, 5, 1, 0.01);
        payNull(QStringLiteral("2024-03-04 12:00:00"), 1003, 6, 1);
    }

    void payNull(const QString &when, int curso, int alu, int codpag)
    {
        Module1::baseDatos->execute(
            QStringLiteral("insert into pagos (fechahora, curso, alu, descrip, codpag, importe, aux1, aux2) "
                           "values (?, ?, ?, '', ?, null, 'OTRO', 0)"),
            {when, curso, alu, codpag});
    }

    // Every row's first column of `sql`.
    static QVariantList rows(const QString &sql, const QVariantList &params = {})
    {
        QVariantList r;
        for (db::Snapshot s = Module1::baseDatos->snapshot(sql, params); !s.eof(); s.moveNext())
            r << s.value(0);
        return r;
    }

    // The same figure: both Null, or the same amount (summed in another
    // order, so equal to the last bits) and the same text on screen.
    static void expectSame(const QVariant &nuevo, const QVariant &vista, const QString &caso)
    {
        EXPECT_EQ(nuevo.isNull(), vista.isNull()) << qPrintable(caso);
        if (!nuevo.isNull() && !vista.isNull()) {
            EXPECT_DOUBLE_EQ(nuevo.toDouble(), vista.toDouble()) << qPrintable(caso);
        }
        EXPECT_EQ(fasist_pagos::textoImporte(nuevo), fasist_pagos::textoImporte(vista)) << qPrintable(caso);
    }
};

TEST_F(SumsAgainstViewsTest, MonthAndCourseCollectionsAsTheViewsGaveThem)
{
    const QList<QDate> dias{QDate(2024, 2, 10), QDate(2024, 3, 4), QDate(2024, 4, 1), QDate(2025, 3, 2),
                            QDate(2024, 5, 1)};
    for (const int curso : {1001, 1002, 1003, 1004}) {
        for (const QDate &dia : dias) {
            const QString caso = QStringLiteral("%1 %2").arg(curso).arg(dia.toString(Qt::ISODate));
            const fasist_pagos::Recaudacion r = fasist_pagos::recaudacion(*Module1::baseDatos, curso, dia);
            expectSame(r.mes,
                       Module1::baseDatos->scalar(
                           QStringLiteral("select sum(sump) from Consulta5 where mes = ? and curso = ?"),
                           {dia.toString(QStringLiteral("MM/yyyy")), curso}),
                       caso);
            expectSame(r.curso,
                       Module1::baseDatos->scalar(QStringLiteral("select sum(sump) from Consulta6 where curso = ?"),
                                                  {curso}),
                       caso);
        }
    }
    // A few of them by hand: what the user reads.
    const auto marzo = fasist_pagos::recaudacion(*Module1::baseDatos, 1001, QDate(2024, 3, 4));
    EXPECT_EQ(fasist_pagos::textoImporte(marzo.mes), QStringLiteral("50,95"));
    EXPECT_EQ(fasist_pagos::textoImporte(marzo.curso), QStringLiteral("1741,58"));
    const auto soloNulos = fasist_pagos::recaudacion(*Module1::baseDatos, 1003, QDate(2024, 3, 4));
    EXPECT_TRUE(soloNulos.mes.isNull());
    EXPECT_TRUE(soloNulos.curso.isNull());
}

TEST_F(SumsAgainstViewsTest, PerLineTotalsAsTheViewsGaveThem)
{
    const QString mesVista = QStringLiteral(
        "select Consulta5.sump as sump from temp.Tabla1Local t left join Consulta5 "
        "on Consulta5.alu = t.nro and Consulta5.curso = t.cursot and Consulta5.mes = t.mest order by t.pos");
    const QString cursoVista = QStringLiteral(
        "select Consulta6.sump as sump from temp.Tabla1Local t left join Consulta6 "
        "on Consulta6.alu = t.nro and Consulta6.curso = t.cursot order by t.pos");
    // Rolls in an order of their own: students with movements, one with a
    // Null amount only (4), one without any (7), one of another course (5).
    const struct
    {
        qint32 curso;
        QDate dia;
        QList<qint64> alumnos;
    } rolls[] = {
        {1001, QDate(2024, 3, 4), {3, 1, 7, 2, 4, 5}},
        {1001, QDate(2024, 2, 10), {1, 2, 3}},
        {1001, QDate(2025, 3, 2), {2, 1}},
        {1002, QDate(2024, 3, 4), {5, 1, 2}},
        {1003, QDate(2024, 3, 4), {6, 7}},
        {1001, QDate(2024, 3, 4), {}},
    };
    for (const auto &roll : rolls) {
        fasist_pagos::llenaTablaLocal(*Module1::baseDatos, roll.alumnos, roll.curso, roll.dia);
        for (const auto &[nueva, vista] : {std::pair{fasist_pagos::consultaTotalesMes(), mesVista},
                                           std::pair{fasist_pagos::consultaTotalesCurso(), cursoVista}}) {
            const QVariantList a = rows(nueva);
            const QVariantList b = rows(vista);
            ASSERT_EQ(a.size(), roll.alumnos.size());
            ASSERT_EQ(a.size(), b.size());
            for (int i = 0; i < a.size(); ++i)
                expectSame(a[i], b[i],
                           QStringLiteral("%1 %2 line %3").arg(roll.curso).arg(roll.dia.toString(Qt::ISODate)).arg(i));
        }
    }
    // The first roll by hand, as the two grids show it.
    fasist_pagos::llenaTablaLocal(*Module1::baseDatos, {3, 1, 7, 2, 4, 5}, 1001, QDate(2024, 3, 4));
    QStringList mes, curso;
    for (const QVariant &v : rows(fasist_pagos::consultaTotalesMes()))
        mes << fasist_pagos::textoImporte(v);
    for (const QVariant &v : rows(fasist_pagos::consultaTotalesCurso()))
        curso << fasist_pagos::textoImporte(v);
    EXPECT_EQ(mes, (QStringList{"", "-19,75", "", "70,70", "", ""}));
    EXPECT_EQ(curso, (QStringList{"1507,00", "130,55", "", "104,03", "", ""}));
}

} // namespace
