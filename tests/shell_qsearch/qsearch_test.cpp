/*
 * Builds the small database and the callers' queries for the quick-search tests, and plays the
 * user's input on the dialog. SetUp fills a new base and resets the Module1 results and the sort
 * direction; TearDown empties the dialog's static query fields. In between, a test hands a query
 * to run, which passes it on through those static fields and performs the test's steps while the
 * modal dialog is open. The keyboard helpers send to whatever widget has the focus, so they need
 * an active dialog.
 */
#include "qsearch_test.h"

#include "database/schema_steps.h"
#include "database/shipped_tables.h"
#include "shell/fBusqRapida_filtro.h"

#include <QDate>
#include <QMouseEvent>

CallerQuery allStudents()
{
    return {0, QStringLiteral("select codalu, apellido, nombres from maealu"), {}};
}

CallerQuery studentsOfCourse(int nrocur)
{
    // Both tables have a codalu, so it must be qualified here. The bound date has to equal the
    // feccla SetUp stores, or the course comes out empty.
    return {0,
            QStringLiteral("select maealu.codalu, apellido, nombres from maealu, basasi"
                           " where basasi.codalu = maealu.codalu and basasi.nrocur = ?"
                           " and basasi.feccla = ?"),
            {nrocur, QDate(1900, 1, 1)}};
}

CallerQuery openCourses()
{
    return {1,
            QStringLiteral("select nrocur ,descri from bascur bc, maecur mc, maepro mp "
                           "where bc.codcur = mc.codcur and bc.codpro = mp.codigo and bc.estado = ?"),
            {QStringLiteral("A")}};
}

CallerQuery workshops()
{
    return {2, QStringLiteral("select CERT_COD, CERT_DESCRI from maecerti where CERT_TIPO = ?"),
            {QStringLiteral("T")}};
}

void QsearchTest::SetUp()
{
    ProgramTest::SetUp();
    // Tests that play another workstation open this same file again with base1() and kKey.
    Module1::baseDatos = db::Database::create(base1(), kKey);
    db::Database &d = *Module1::baseDatos;
    for (const db::TableDef &t : {datamodel::maealu(), datamodel::basasi(), datamodel::bascur(),
                                  datamodel::maecur(), datamodel::maepro(), datamodel::maecerti()})
        d.createTable(t);

    // Rows chosen for their edge cases: DEL_VALLE and DELAVALLE both match if "_" acts as a
    // wildcard, and the blank after GARCIA shows whether a result was trimmed. Codes 12 and 120
    // share a prefix.
    const QList<std::tuple<int, QString, QString>> students{
        {3, QStringLiteral("O'GARA"), QStringLiteral("MAIRA")},
        {1, QStringLiteral("GARCIA "), QStringLiteral("ANA MARIA")},
        {2, QStringLiteral("PEREZ"), QStringLiteral("JOSE LUIS")},
        {12, QStringLiteral("MUÑOZ"), QStringLiteral("LUCIA")},
        {45, QStringLiteral("DEL_VALLE"), QStringLiteral("SOFIA")},
        {46, QStringLiteral("DELAVALLE"), QStringLiteral("JUANA")},
        {120, QStringLiteral("LOPEZ"), QStringLiteral("MARGARITA")},
    };
    // Bound values let the quote in O'GARA through without escaping.
    for (const auto &[code, surname, names] : students)
        d.execute(QStringLiteral("insert into maealu (codalu, apellido, nombres) values (?, ?, ?)"),
                  {code, surname, names});
    for (const auto &[course, student] : QList<std::pair<int, int>>{{1001, 1}, {1001, 3}, {1001, 12}, {1502, 2}})
        d.execute(QStringLiteral("insert into basasi (nrocur, codalu, feccla) values (?, ?, ?)"),
                  {course, student, QDate(1900, 1, 1)});

    // Every course below has codpro 1, and openCourses joins on it: without this teacher the
    // course list would be empty.
    d.execute(QStringLiteral("insert into maepro (codigo, nombre) values (1, 'GOMEZ MARIA')"));
    // Typing "50%" must find 103 alone; with an unescaped "%" it would find 104 too.
    const QList<std::tuple<int, QString>> catalogue{
        {101, QStringLiteral("PEINADO")},
        {102, QStringLiteral("COLORIMETRIA")},
        {103, QStringLiteral("DESCUENTO 50% CORTE")},
        {104, QStringLiteral("DESCUENTO 50 CORTE")},
        {105, QStringLiteral("PEINADO 15 AÑOS")},
    };
    for (const auto &[code, descri] : catalogue)
        d.execute(QStringLiteral("insert into maecur (codcur, descri) values (?, ?)"), {code, descri});
    // 1001 and 1003 share catalogue entry 101, so only estado keeps 1003 out of openCourses.
    const QList<std::tuple<int, int, QString>> courses{
        {1001, 101, QStringLiteral("A")}, {1502, 102, QStringLiteral("A")}, {1503, 103, QStringLiteral("A")},
        {2001, 104, QStringLiteral("A")}, {2002, 105, QStringLiteral("A")}, {1003, 101, QStringLiteral("T")},
    };
    for (const auto &[nrocur, codcur, estado] : courses)
        d.execute(QStringLiteral("insert into bascur (nrocur, codcur, codpro, estado) values (?, ?, 1, ?)"),
                  {nrocur, codcur, estado});

    const QList<std::tuple<int, QString, QString>> certificates{
        {1, QStringLiteral("T"), QStringLiteral("PEINADO")},
        {2, QStringLiteral("T"), QStringLiteral("CORTE 1\\2")},
        {12, QStringLiteral("T"), QStringLiteral("MAQUILLAJE")},
        {123, QStringLiteral("T"), QStringLiteral("BARBERIA")},
        {5, QStringLiteral("A"), QStringLiteral("PEINADO ATELIER")},
    };
    // Without a column list the values must follow the table's own order: code, type, description.
    for (const auto &[code, tipo, descri] : certificates)
        d.execute(QStringLiteral("insert into maecerti values (?, ?, ?)"), {code, tipo, descri});

    Module1::datosFilial = QStringLiteral("012") + QStringLiteral("CENTRO").leftJustified(40);
    // A marker that tells a result left untouched ("antes") from one the dialog emptied on cancel.
    Module1::busqCodigo = QStringLiteral("antes");
    Module1::busqDescripcion = QStringLiteral("antes");
    Module1::busqNombre = QStringLiteral("antes");
    // The direction is static and outlives each dialog. Left at 1 by an earlier test, it would
    // make the first header click sort descending.
    fBusqRapida::setDireccionOrden(0);
}

void QsearchTest::TearDown()
{
    ProgramTest::TearDown();
    fBusqRapida::sql.clear();
    fBusqRapida::parametros.clear();
    fBusqRapida::titulo.clear();
}

void QsearchTest::run(const CallerQuery &query, const std::function<void(fBusqRapida &)> &drive)
{
    fBusqRapida::titulo = QStringLiteral("Alumnos");
    fBusqRapida::sql = query.sql;
    fBusqRapida::parametros = query.params;
    Module1::modoBusqueda = query.modo;
    // Registered before showModal, which returns only once the dialog has closed.
    script().modal(QStringLiteral("fBusqRapida"), [&](ui::Form &f) {
        auto &d = static_cast<fBusqRapida &>(f);
        f.activateWindow();
        // Keys go to QApplication::focusWidget(), which is null until a window of the program is
        // active.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&f));
        settle();
        drive(d);
        settle();
    });
    ui::form<fBusqRapida>()->showModal();
    EXPECT_EQ(ui::findForm(QStringLiteral("fBusqRapida")), nullptr) << "the dialog stayed loaded";
    // Destroys objects waiting in deleteLater now, so that nothing of this dialog lingers into a
    // second run of the same test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QStringList QsearchTest::codes(const fBusqRapida &d)
{
    QStringList out;
    // Takes the stored value, not the text drawn: student 1 is listed as "1", though the grid
    // shows 00001.
    for (int r = 0; r < d.Dg->recordCount(); ++r)
        out << fBusqRapida_filtro::codigoComoTexto(d.Dg->value(r, 0));
    return out;
}

QString QsearchTest::focusName()
{
    QWidget *f = QApplication::focusWidget();
    return f ? f->objectName() : QString();
}

void QsearchTest::type(const QString &text)
{
    QTest::keyClicks(QApplication::focusWidget(), text);
    settle();
}

void QsearchTest::key(int k)
{
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(k));
    settle();
}

void QsearchTest::clickHeader(fBusqRapida &d, int col)
{
    // The header is clicked through the viewport, in whose coordinates headerRect answers.
    QTest::mouseClick(d.Dg->viewport(), Qt::LeftButton, {}, d.Dg->headerRect(col).center());
    settle();
}

void QsearchTest::click(QWidget *control)
{
    QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(control->width() / 2, control->height() / 2));
    settle();
}
