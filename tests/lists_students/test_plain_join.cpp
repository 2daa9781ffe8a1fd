// The student list's queries against the plain join they stand for: the
// students, joined with their enrolment rows and course instances where a
// course-related filter is set (the join condition given with the first
// filter that needs it) and grouped by the eight listed columns where each
// student comes once. On a file as the start-up leaves it (its indexes made),
// every combination of filters lists the same rows, every column, in the same
// order, in the list's own order and in every header order; the grid, which
// reads a list of students by code as it shows them, shows them too. The
// distinct-value lists read in one pass hold what one grouped query per
// column gives.
#include "lists_test.h"

#include "database/schema_steps.h"
#include "lists/flistalum.h"
#include "lists/flistalum_consulta.h"
#include "platform/db/recordset.h"
#include "support/param_name.h"

#include <QDate>
#include <gtest/gtest.h>

using namespace lists_test;
using flistalum_consulta::Filtros;
using flistalum_consulta::Situacion;

namespace {

using Filas = QList<QVariantList>;

// A query's text with the values for its question marks. The two must stay in step: parametros
// holds one value per mark, in the order the marks stand in sql.
struct Sencilla
{
    QString sql;
    QVariantList parametros;
};

// The plain join of the list's conditions, each condition in its fixed place.
Sencilla sencilla(const Filtros &f)
{
    // Only enrolment rows dated 1900-01-01 00:00:00 join, so a row of the same student and
    // instance with another feccla never lists anybody. The text has no question mark, so it can
    // be added to a piece without moving the bound values.
    const QString junta = QStringLiteral(
        "ba.codalu = ma.codalu and ba.feccla = '1900-01-01 00:00:00' and ba.nrocur = bc.nrocur");
    // A situation or course date filter gives each student once. A course code, instance or
    // teacher alone gives a row per matching enrolment, so a student enrolled twice in one course
    // code comes twice.
    const bool agrupa = f.situacion != Situacion::Todos || f.hayFechasCurso();
    QStringList piezas;
    Sencilla s;
    // Adds a condition and its values in one step, which keeps the question marks and parametros
    // in the same order whatever mix of filters is set.
    auto pieza = [&](const QString &sql, const QVariantList &valores = {}) {
        piezas << sql;
        s.parametros += valores;
    };
    // The join condition comes with the course code if there is one, else with the teacher. One of
    // the two is enough for the teacher's own condition at the end, which relies on the join being
    // there already.
    if (f.codigo) {
        QString codigos = QStringLiteral("(bc.codcur = ?");
        QVariantList valores{*f.codigo};
        // Code 102 with extras 101 and 103 becomes three alternatives bound to 102, 101, 103. The
        // brackets are needed: "and" binds tighter than "or", so without them the join would apply
        // to the last code only.
        for (int extra : f.codigosExtra) {
            codigos += QStringLiteral(" or bc.codcur = ?");
            valores << extra;
        }
        pieza(codigos + QStringLiteral(") and ") + junta, valores);
    } else if (f.profesor) {
        pieza(junta);
    }
    // An instance number brings the join itself only when no course code has done so and no
    // situation will. With a teacher as well, the join stands twice, which repeats a condition but
    // changes no row.
    if (f.nrocur)
        pieza(QStringLiteral("ba.nrocur = ?")
                  + (!f.codigo && f.situacion == Situacion::Todos ? QStringLiteral(" and ") + junta : QString()),
              {*f.nrocur});
    // An unset filter adds nothing, neither text nor value. The column name goes into the text as
    // it is, while the value is bound, so quotes within a value need no care.
    auto valor = [&](const char *columna, const std::optional<QString> &v) {
        if (v)
            pieza(QLatin1String(columna) + QStringLiteral(" = ?"), {*v});
    };
    valor("ma.estado", f.estado ? std::optional<QString>(QString(*f.estado)) : std::nullopt);
    valor("ma.sexo", f.sexo ? std::optional<QString>(QString(*f.sexo)) : std::nullopt);
    valor("ma.localidad", f.localidad);
    valor("ma.barriop", f.barrio);
    // The array counts from 0 and the columns from 1: codest[0] filters ma.codest1 and codest[5]
    // filters ma.codest6.
    for (int i = 0; i < 6; ++i)
        valor(qPrintable(QStringLiteral("ma.codest%1").arg(i + 1)), f.codest[std::size_t(i)]);
    // Month and day without the year: 1990-01-02 gives 0102, so text order is calendar order
    // within a year. A student with no birth date gives null, which meets neither bound.
    const QString cumple = QStringLiteral("substr(ma.fechanacimiento, 6, 2) || substr(ma.fechanacimiento, 9, 2)");
    if (f.cumpleDesde)
        pieza(cumple + QStringLiteral(" >= ?"), {*f.cumpleDesde});
    // Course dates are compared as text by their first six characters, year first. 990101 is
    // therefore later than 250101, and an empty start fails any lower bound.
    if (f.iniDesde)
        pieza(QStringLiteral("substr(ba.ini, 1, 6) >= ?"), {*f.iniDesde});
    if (f.iniHasta)
        pieza(QStringLiteral("substr(ba.ini, 1, 6) <= ?"), {*f.iniHasta});
    if (f.finDesde)
        pieza(QStringLiteral("substr(ba.fin, 1, 6) >= ?"), {*f.finDesde});
    // An empty end sorts before every date and so passes an upper bound that stands alone, while a
    // null end does not.
    if (f.finHasta)
        pieza(QStringLiteral("substr(ba.fin, 1, 6) <= ?"), {*f.finHasta});
    if (f.cumpleHasta)
        pieza(cumple + QStringLiteral(" <= ?"), {*f.cumpleHasta});
    // The stored state is the enum's number less one, written into the text instead of being
    // bound, so it takes no place in parametros. Course dates without a situation still need the
    // join, hence the second branch.
    if (f.situacion != Situacion::Todos)
        pieza(QStringLiteral("ba.asiste = %1 and ").arg(int(f.situacion) - 1) + junta);
    else if (f.hayFechasCurso())
        pieza(junta);
    if (f.profesor)
        pieza(QStringLiteral("bc.codpro = ?"), {*f.profesor});

    s.sql = QStringLiteral("select ma.codalu, ma.apellido, ma.nombres, ma.obs1, ma.telefono, ma.fechanacimiento, "
                           "ma.estado, ma.email from maealu ma");
    // The two course tables are named only when a filter needs them. Every filter that brings them
    // in also adds the join condition above; without it each student would be paired with every
    // enrolment and instance.
    if (f.codigo || f.nrocur || f.profesor || agrupa)
        s.sql += QStringLiteral(", basasi ba, bascur bc");
    if (!piezas.isEmpty())
        s.sql += QStringLiteral(" where ") + piezas.join(QStringLiteral(" and "));
    // No "order by" is written in either form. The order in which these rows arrive is itself what
    // the list is compared with, and a header order can be appended to the end of the text.
    if (agrupa)
        s.sql += QStringLiteral(" group by ma.codalu, ma.apellido, ma.nombres, ma.obs1, ma.telefono, "
                                "ma.fechanacimiento, ma.estado, ma.email");
    return s;
}

// Reads a whole result into memory, each row as a list of its values in column order. Comparing
// two such lists checks the number of rows, their order and every column at once.
Filas filas(const QString &sql, const QVariantList &parametros)
{
    Filas resultado;
    for (db::Snapshot r = Module1::baseDatos->snapshot(sql, parametros); !r.eof(); r.moveNext()) {
        QVariantList fila;
        for (int c = 0; c < r.fieldCount(); ++c)
            fila << r.value(c);
        resultado << fila;
    }
    return resultado;
}

// The same shape as filas gives, but taken through the grid cell by cell, so that rows the grid
// has yet to read are fetched on the way and checked as well.
Filas filasDe(const ui::DataGrid &grid)
{
    Filas resultado;
    for (int f = 0; f < grid.recordCount(); ++f) {
        QVariantList fila;
        for (int c = 0; c < grid.fieldCount(); ++c)
            fila << grid.value(f, c);
        resultado << fila;
    }
    return resultado;
}

// One combination of filters. The function is applied to a new Filtros, so a case sets just the
// fields it is about and the others stay unset.
struct Caso
{
    std::string name;
    std::function<void(Filtros &)> set;
};

// A condition added to the list's query needs a case here, alone and together with a filter that
// brings the join. GoogleTest wants the generated test names unique, so keep the names distinct
// and made of letters and digits.
const Caso kCasos[] = {
    {"NoFilter", [](Filtros &) {}},
    {"CourseCode", [](Filtros &f) { f.codigo = 101; }},
    {"CourseCodeWithExtraCodes",
     [](Filtros &f) {
         f.codigo = 102;
         f.codigosExtra = {101, 103};
     }},
    {"CourseNumber", [](Filtros &f) { f.nrocur = 1001; }},
    {"CourseCodeAndNumber",
     [](Filtros &f) {
         // The join comes with the course code here, and the instance number adds its bare
         // condition only.
         f.codigo = 101;
         f.nrocur = 1004;
     }},
    {"Studying", [](Filtros &f) { f.situacion = Situacion::Cursando; }},
    {"Abandoned", [](Filtros &f) { f.situacion = Situacion::Abandono; }},
    {"Finished", [](Filtros &f) { f.situacion = Situacion::Finalizo; }},
    {"StartFrom", [](Filtros &f) { f.iniDesde = QStringLiteral("240101"); }},
    {"StartRange",
     [](Filtros &f) {
         // Both bounds are inclusive and compared as text: the enrolment that starts on 990101
         // falls outside, above 250101, and so does the one with an empty start, below 230101.
         f.iniDesde = QStringLiteral("230101");
         f.iniHasta = QStringLiteral("250101");
     }},
    {"EndRange",
     [](Filtros &f) {
         f.finDesde = QStringLiteral("230101");
         f.finHasta = QStringLiteral("251231");
     }},
    {"EndUpTo", [](Filtros &f) { f.finHasta = QStringLiteral("251231"); }},
    {"Teacher", [](Filtros &f) { f.profesor = 1; }},
    {"TeacherAndSituation",
     [](Filtros &f) {
         f.profesor = 2;
         f.situacion = Situacion::Cursando;
     }},
    {"CourseCodeAndSituation",
     [](Filtros &f) {
         f.codigo = 101;
         f.situacion = Situacion::Abandono;
     }},
    {"CourseNumberAndSituation",
     [](Filtros &f) {
         // With a situation set, the instance number leaves the join to the situation's piece
         // further on in the text.
         f.nrocur = 1001;
         f.situacion = Situacion::Finalizo;
     }},
    {"CourseNumberAndTeacher",
     [](Filtros &f) {
         // Instance 1007 is teacher 1's, so the case has rows to compare: the enrolments of
         // students 35, 15 and 25.
         f.nrocur = 1007;
         f.profesor = 1;
     }},
    {"ValueFilters",
     [](Filtros &f) {
         f.estado = QLatin1Char('A');
         f.sexo = QLatin1Char('F');
         f.localidad = QStringLiteral("CENTRO");
     }},
    {"ValueFiltersAndBirthdays",
     [](Filtros &f) {
         // Student 35 has codest1 01 and a birthday, 0303, inside the range, but is left out
         // because of the leading blank in the stored " NORTE".
         f.barrio = QStringLiteral("NORTE");
         f.codest[0] = QStringLiteral("01");
         f.cumpleDesde = QStringLiteral("0101");
         f.cumpleHasta = QStringLiteral("0930");
     }},
    {"ValueFiltersAndCourseCode",
     [](Filtros &f) {
         f.codigo = 101;
         f.estado = QLatin1Char('A');
         // Lower case on purpose: the column compares without regard to case, so the other
         // spellings of this locality must be found too.
         f.localidad = QStringLiteral("centro");
     }},
    {"ValueFiltersAndStartRange",
     [](Filtros &f) {
         // The widest range of six digits. It lets every filled start through and drops the empty
         // and the missing ones, so it is not the same as having no date filter.
         f.sexo = QLatin1Char('F');
         f.iniDesde = QStringLiteral("000101");
         f.iniHasta = QStringLiteral("991231");
     }},
    {"EndRangeAndSituation",
     [](Filtros &f) {
         f.finDesde = QStringLiteral("230101");
         f.situacion = Situacion::Finalizo;
     }},
    {"EverythingAtOnce",
     [](Filtros &f) {
         // A course code, a start date and a situation each need the join, and the rows are
         // grouped too, so this case shows that the pieces combine with the values still in order.
         f.codigo = 101;
         f.codigosExtra = {102};
         f.estado = QLatin1Char('A');
         f.iniDesde = QStringLiteral("000101");
         f.situacion = Situacion::Cursando;
         f.profesor = 1;
     }},
};

// The list's fixture, and more: students added out of code order, two pairs
// of namesakes, localities that differ only in case or by a leading blank,
// two more course instances (added out of number order), students enrolled
// twice in one course code, enrolments with an empty or missing start and
// end, under way, abandoned and finished, and enrolments of a course
// instance or a student that is gone.
class PlainJoinTest : public ListsTest
{
protected:
    void addData(db::Database &d) override
    {
        // The base data goes in first: the enrolments below refer to its students and to its
        // instances, such as student 10 and instances 1001, 1002 and 1004.
        ListsTest::addData(d);
        auto alumno = [&d](int codalu, const QString &apellido, const QString &nombres, const QVariant &nacimiento,
                           const QString &sexo, const QString &estado, const QVariant &localidad,
                           const QVariant &barrio, const QVariant &codest1, const QVariant &codest2) {
            d.execute(QStringLiteral("insert into maealu (codalu, apellido, nombres, fechanacimiento, sexo, estado, "
                                     "localidad, barriop, codest1, codest2, email, telefono, obs1) "
                                     "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                      {codalu, apellido, nombres, nacimiento, sexo, estado, localidad, barrio, codest1, codest2,
                       QStringLiteral("a%1@mail.com").arg(codalu), QStringLiteral("55%1").arg(codalu),
                       codalu % 2 ? QStringLiteral("uno") : QString()});
        };
        alumno(35, QStringLiteral("ÁLVAREZ"), QStringLiteral("LUIS"), QDate(1992, 3, 3), QStringLiteral("M"),
               QStringLiteral("A"), QStringLiteral("centro"), QStringLiteral(" NORTE"), QStringLiteral("01"),
               QStringLiteral("b"));
        alumno(5, QStringLiteral("GARCIA"), QStringLiteral("ANA"), QDate(1990, 1, 2), QStringLiteral("F"),
               QStringLiteral("A"), QStringLiteral("Centro"), QStringLiteral("NORTE"), QStringLiteral("02"),
               QStringLiteral("B"));
        // Two blanks as barriop: the value is not empty as stored but is once trimmed, so it must
        // not reach the lists of distinct values.
        alumno(15, QStringLiteral("PEREZ"), QStringLiteral("JOSE"), QDate(1985, 12, 20), QStringLiteral("M"),
               QStringLiteral("I"), QStringLiteral("cEnTrO"), QStringLiteral("  "), QVariant(), QStringLiteral("B"));
        alumno(25, QStringLiteral("alvarez"), QStringLiteral("luis"), QVariant(), QStringLiteral("F"),
               QStringLiteral("A"), QVariant(), QStringLiteral("norte"), QStringLiteral(" "), QStringLiteral("b"));

        d.execute(QStringLiteral("insert into bascur (nrocur, codcur, codpro, codfil, estado) values (1007, 101, 1, 12, 'A')"));
        d.execute(QStringLiteral("insert into bascur (nrocur, codcur, codpro, codfil, estado) values (1006, 101, 3, 12, 'A')"));
        // Writes the feccla that the join asks for. An enrolment meant to be ignored for its date
        // has to be inserted by hand, as is done once below.
        auto inscripcion = [&d](int nrocur, int codalu, int asiste, const QVariant &ini, const QVariant &fin) {
            d.execute(QStringLiteral("insert into basasi (nrocur, codalu, feccla, asiste, ini, fin) "
                                     "values (?, ?, '1900-01-01 00:00:00', ?, ?, ?)"),
                      {nrocur, codalu, asiste, ini, fin});
        };
        inscripcion(1006, 5, 0, QStringLiteral(""), QVariant());
        inscripcion(1006, 10, 2, QStringLiteral("250101"), QStringLiteral("250601"));
        inscripcion(1007, 35, 1, QVariant(), QVariant());
        inscripcion(1007, 15, 0, QStringLiteral("260105"), QStringLiteral(""));
        // Student 5 is now in 1006 and 1001, both of course code 101: two rows when filtering by
        // that code, one row once a situation or date filter groups them.
        inscripcion(1001, 5, 2, QStringLiteral("240304"), QStringLiteral("240901"));
        inscripcion(1004, 35, 0, QStringLiteral("990101"), QVariant());
        inscripcion(1002, 25, 2, QStringLiteral("250303"), QStringLiteral("251001"));
        inscripcion(1007, 25, 1, QStringLiteral("260105"), QStringLiteral("260301"));
        // This is the only row that has student 5 with asiste 1. If a query forgot the condition
        // on feccla, the student would turn up among those who abandoned.
        d.execute(QStringLiteral("insert into basasi (nrocur, codalu, feccla, asiste) values (1006, 5, "
                                 "'2025-01-06 00:00:00', 1)"));
        // Enrolments that list nobody: of a course instance that is gone (by
        // number, and by a number stored as text), of a student who is gone.
        inscripcion(1999, 15, 2, QStringLiteral("250101"), QStringLiteral("250601"));
        inscripcion(1006, 99, 2, QStringLiteral("250101"), QStringLiteral("250601"));
        // Likewise the only row that has student 15 with asiste 1, so a query that fails to look
        // up the instance would list that student as having abandoned.
        d.execute(QStringLiteral("insert into basasi (nrocur, codalu, feccla, asiste, ini, fin) "
                                 "values ('x7', 15, '1900-01-01 00:00:00', 1, '250101', '250601')"));
        // As the start-up leaves the file.
        datamodel::creaIndices(d);
    }
};

class SameRows : public PlainJoinTest, public ::testing::WithParamInterface<Caso> {};

} // namespace

// Three queries are held against one plain join: the one built from the filters alone, the one
// prepared with the database at hand, and the extended export derived from the latter.
TEST_P(SameRows, InTheListsOwnOrder)
{
    Filtros f;
    GetParam().set(f);
    const Sencilla s = sencilla(f);
    const Filas esperadas = filas(s.sql, s.parametros);
    const auto c = flistalum_consulta::consultaAlumnos(f);
    EXPECT_EQ(filas(c.sql, c.parametros), esperadas);
    const auto l = flistalum_consulta::consultaLista(*Module1::baseDatos, f);
    EXPECT_EQ(filas(l.sql, l.parametros), esperadas);
    // The extended export lists the same students in the same order.
    QList<QVariant> codigos;
    // The export has columns of its own, so only the first one, the student's code, is compared.
    // Repeated codes count: a student with two enrolments must come twice in both.
    for (const QVariantList &fila : esperadas)
        codigos << fila[0];
    QList<QVariant> ampliados;
    const auto a = flistalum_consulta::consultaAmpliada(l);
    for (const QVariantList &fila : filas(a.sql, a.parametros))
        ampliados << fila[0];
    EXPECT_EQ(ampliados, codigos);
}

// Eight columns in two directions make 16 orders per case. The list is prepared once and only its
// order changes, so its parameters serve all of them.
TEST_P(SameRows, InEveryHeaderOrder)
{
    Filtros f;
    GetParam().set(f);
    const Sencilla s = sencilla(f);
    const auto l = flistalum_consulta::consultaLista(*Module1::baseDatos, f);
    for (int columna = 0; columna < 8; ++columna)
        for (bool descendente : {false, true}) {
            // The same order clause ends both queries, so rows that tie on the column, such as
            // namesakes, must come out alike as well.
            const QString orden = flistalum_consulta::ordenPorColumna(columna, descendente);
            EXPECT_EQ(filas(flistalum_consulta::ordenada(l, columna, descendente), l.parametros),
                      filas(s.sql + orden, s.parametros))
                << "column " << columna << (descendente ? " descending" : " ascending");
        }
}

TEST_P(SameRows, InTheGrid)
{
    Filtros f;
    GetParam().set(f);
    const Sencilla s = sencilla(f);
    // An instance number left here by an earlier test would be preselected when the window loads.
    Module1::seleccion.clear();
    flistalum *w = showLoggedIn<flistalum>(QStringLiteral("ADMIN"), 1);
    w->armaLista(f);
    EXPECT_EQ(filasDe(*w->DBGrid1), filas(s.sql, s.parametros));
    EXPECT_EQ(w->Label1[5]->text(), res(464) + QString::number(filas(s.sql, s.parametros).size()));
    // Column 1 comes twice to get both directions. The direction flag is shared by all columns and
    // turns with each click, so 5 is then sorted ascending and 6 descending.
    for (int columna : {1, 1, 5, 6}) {
        // Read the flag before the click: the click uses its present value and then turns it, so
        // asking afterwards would give the opposite order.
        const QString orden = flistalum_consulta::ordenPorColumna(columna, w->ordenDescendente());
        emit w->DBGrid1->headClick(columna);
        EXPECT_EQ(filasDe(*w->DBGrid1), filas(s.sql + orden, s.parametros)) << "column " << columna;
    }
}

INSTANTIATE_TEST_SUITE_P(Filters, SameRows, ::testing::ValuesIn(kCasos), ParamName{});

// valoresDistintos gives its lists in the order of kColumnasDistintas, so one index serves both.
// The plain query leaves out null values and those that are blank once trimmed.
TEST_F(PlainJoinTest, TheListsOfStoredValuesHoldWhatAGroupedQueryPerColumnGives)
{
    // More variants of one locality, the last one read standing for them.
    Module1::baseDatos->execute(QStringLiteral("update maealu set localidad = 'CeNtRo' where codalu = 30"));
    const auto listas = flistalum_consulta::valoresDistintos(*Module1::baseDatos);
    for (std::size_t c = 0; c < listas.size(); ++c) {
        const QString columna = QLatin1String(flistalum_consulta::kColumnasDistintas[c]);
        QStringList esperados;
        for (db::Snapshot r = Module1::baseDatos->snapshot(
                 QStringLiteral("select %1 from maealu where trim(%1) <> '' group by %1 order by %1").arg(columna));
             !r.eof(); r.moveNext())
            esperados << r.value(0).toString();
        EXPECT_EQ(listas[c], esperados) << qPrintable(columna);
    }
    // Spellings that differ only in case make one entry. The one kept is student 15's, the last
    // student added with this locality; the update of student 30 does not move that row to the
    // end.
    EXPECT_EQ(listas[0], (QStringList{QStringLiteral("cEnTrO"), QStringLiteral("SAN \"JOSE\"")}));
    // A leading blank makes a value of its own and sorts first, while the value of two blanks is
    // absent.
    EXPECT_EQ(listas[1], (QStringList{QStringLiteral(" NORTE"), QStringLiteral("norte")}));
}

TEST_F(PlainJoinTest, TheWindowsListsOfStoredValues)
{
    Module1::seleccion.clear();
    flistalum *w = showLoggedIn<flistalum>(QStringLiteral("ADMIN"), 1);
    const auto listas = flistalum_consulta::valoresDistintos(*Module1::baseDatos);
    // Starts at 1 because entry 0 is the one that means no filter and is not a stored value.
    auto entradas = [](const QComboBox *lista) {
        QStringList textos;
        for (int i = 1; i < lista->count(); ++i)
            textos << lista->itemText(i);
        return textos;
    };
    // The first two cross over: box 3 shows list 0 and box 2 shows list 1. From there on, box 4 +
    // i shows list 2 + i.
    EXPECT_EQ(entradas(w->Combo1[3]), listas[0]);
    EXPECT_EQ(entradas(w->Combo1[2]), listas[1]);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(entradas(w->Combo1[4 + i]), listas[std::size_t(2 + i)]);
    EXPECT_EQ(entradas(w->Combo1[5]), QStringList{QStringLiteral("b")});
}

TEST_F(PlainJoinTest, TheCourseListsHoldTheCataloguesAndInstancesInTheirOrder)
{
    Module1::seleccion = QStringLiteral("1006");
    flistalum *w = showLoggedIn<flistalum>(QStringLiteral("ADMIN"), 1);
    auto entradas = [](const QComboBox *lista) {
        QStringList textos;
        for (int i = 1; i < lista->count(); ++i)
            textos << lista->itemText(i);
        return textos;
    };
    // By description, then number (1007 was added before 1006).
    EXPECT_EQ(entradas(w->Combo1[1]),
              (QStringList{QStringLiteral("01002-COLORIMETRIA"), QStringLiteral("01003-MAQUILLAJE SOCIAL"),
                           QStringLiteral("01001-PEINADO"), QStringLiteral("01004-PEINADO"),
                           QStringLiteral("01006-PEINADO"), QStringLiteral("01007-PEINADO")}));
    EXPECT_EQ(w->Combo1[1]->currentText(), QStringLiteral("01006-PEINADO"));
    // Students 5 and 10. Instance 1006 has two more enrolment rows, but one is of student 99, who
    // does not exist, and the other has a different feccla.
    EXPECT_EQ(w->cantidadListada(), 2);
    const QStringList cursos{QStringLiteral("102-COLORIMETRIA"), QStringLiteral("103-MAQUILLAJE SOCIAL"),
                             QStringLiteral("101-PEINADO")};
    for (int lista : {0, 13, 14, 15, 16, 17, 18})
        EXPECT_EQ(entradas(w->Combo1[lista]), cursos) << lista;

    w->Combo1[0]->selectText(QStringLiteral("101-PEINADO"));
    EXPECT_EQ(entradas(w->Combo1[1]), (QStringList{QStringLiteral("01001-PEINADO"), QStringLiteral("01004-PEINADO"),
                                                  QStringLiteral("01006-PEINADO"), QStringLiteral("01007-PEINADO")}));
    EXPECT_EQ(w->Combo1[1]->listIndex(), 0);
    // Choosing a course code drops the preselected instance 1006, so the list must equal a filter
    // on code 101 alone.
    const Sencilla s = sencilla([] {
        Filtros f;
        f.codigo = 101;
        return f;
    }());
    EXPECT_EQ(filasDe(*w->DBGrid1), filas(s.sql, s.parametros));
}

// The plan of reading two rows of `sql` by code, on the program's connection.
QString planPorCodigo(const QString &sql, QVariantList parametros)
{
    // The two codes go last because their marks follow the wrapped query's own. The list is taken
    // by value, so the caller's parameters are left as they were.
    parametros << 10 << 11;
    QStringList pasos;
    for (db::Snapshot r = Module1::baseDatos->snapshot(QStringLiteral("explain query plan select * from (") + sql
                                                           + QStringLiteral("\n) where codalu in (?, ?)"),
                                                       parametros);
         !r.eof(); r.moveNext())
        pasos << r.value(3).toString();
    return pasos.join(QStringLiteral("; "));
}

TEST_F(PlainJoinTest, AScreenfulOfTheListIsReadByCodeThroughAKey)
{
    // The grid reads the rows it shows by their codes, through a key: or
    // every screenful reads the enrolments again.
    Module1::seleccion.clear();
    flistalum *w = showLoggedIn<flistalum>(QStringLiteral("ADMIN"), 1);
    // Only the first step has to be the search by key. The wording tested is that of SQLite's plan
    // text, which differs between its releases, so a library upgrade may fail this while the plan
    // is still good.
    auto tablaPorClave = [](const QString &plan) {
        return plan.startsWith(QStringLiteral("SEARCH TABLE flistalum_alumnos"))
               && plan.section(QLatin1Char(';'), 0, 0).contains(QStringLiteral("PRIMARY KEY"))
               && !plan.contains(QStringLiteral("basasi"));
    };
    Filtros f;
    f.situacion = flistalum_consulta::Situacion::Finalizo;
    // The codes came with the list: its rows are read from the students
    // alone.
    w->armaLista(f);
    // Within this test the name hides the function filas, so rows cannot be read with that
    // function further down.
    const QString filas = w->consultaLista().filasPorCodigo;
    ASSERT_FALSE(filas.isEmpty());
    EXPECT_EQ(w->DBGrid1->rowsSql(), filas);
    const QString plan = planPorCodigo(filas, {});
    EXPECT_TRUE(plan.contains(QStringLiteral("maealu__PrimaryKey")) && !plan.contains(QStringLiteral("basasi")))
        << qPrintable(plan);
    // A header order, through the table of the list's codes, filled then.
    emit w->DBGrid1->headClick(1);
    // An empty rowsSql means the grid has no separate query for its rows and reads them from its
    // main one, so from here on the plan is taken of that query with the list's parameters.
    EXPECT_EQ(w->DBGrid1->rowsSql(), QString());
    const QString ordenada = planPorCodigo(w->DBGrid1->sql(), w->consultaLista().parametros);
    EXPECT_TRUE(tablaPorClave(ordenada)) << qPrintable(ordenada);
    // With a condition on the student, through that table at once.
    f.estado = QLatin1Char('A');
    w->armaLista(f);
    EXPECT_EQ(w->DBGrid1->rowsSql(), QString());
    const auto &l = w->consultaLista();
    const QString conTabla = planPorCodigo(l.sql, l.parametros);
    EXPECT_TRUE(tablaPorClave(conTabla)) << qPrintable(conTabla);
}

// Students' codes and course numbers far apart (no branch has them, but a
// file may): the same rows as the plain join.
TEST_F(PlainJoinTest, CodesAndCourseNumbersFarApartListTheSameRows)
{
    // The rows go in after the fixture's indexes are made and before the window opens. 2000000000
    // still fits a signed 32-bit integer, whose limit is 2147483647.
    db::Database &d = *Module1::baseDatos;
    d.execute(QStringLiteral("insert into maealu (codalu, apellido, nombres, estado) values (2000000000, 'ZAPATA',"
                             " 'EVA', 'A')"));
    d.execute(QStringLiteral("insert into bascur (nrocur, codcur, codpro, codfil, estado) values (1500000000, 102, 2,"
                             " 12, 'A')"));
    auto inscripcion = [&d](qint64 nrocur, qint64 codalu, int asiste) {
        d.execute(QStringLiteral("insert into basasi (nrocur, codalu, feccla, asiste, ini) "
                                 "values (?, ?, '1900-01-01 00:00:00', ?, '250101')"),
                  {nrocur, codalu, asiste});
    };
    inscripcion(1006, 2000000000, 2);
    inscripcion(1500000000, 15, 2);
    inscripcion(1600000000, 30, 2);   // of a course instance that is gone
    inscripcion(1500000000, 1900000000, 2);   // of a student who is gone
    Module1::seleccion.clear();
    flistalum *w = showLoggedIn<flistalum>(QStringLiteral("ADMIN"), 1);
    for (const Situacion situacion : {Situacion::Finalizo, Situacion::Cursando}) {
        Filtros f;
        f.situacion = situacion;
        const Sencilla s = sencilla(f);
        const Filas esperadas = filas(s.sql, s.parametros);
        w->armaLista(f);
        EXPECT_EQ(filasDe(*w->DBGrid1), esperadas) << int(situacion);
    }
    // Checks the expected side itself, so that two lists lacking the same students cannot pass as
    // equal. Student 15's other enrolment with asiste 2 is of the missing instance 1999, so only
    // instance 1500000000 brings that student in.
    Filtros f;
    f.situacion = Situacion::Finalizo;
    const Filas finalizaron = filas(sencilla(f).sql, sencilla(f).parametros);
    QList<QVariant> codigos;
    for (const QVariantList &fila : finalizaron)
        codigos << fila[0];
    EXPECT_TRUE(codigos.contains(QVariant(2000000000)));
    EXPECT_TRUE(codigos.contains(QVariant(15)));
    EXPECT_FALSE(codigos.contains(QVariant(30)));
}
