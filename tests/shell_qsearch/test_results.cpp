// What the caller reads after the dialog: the chosen code (and description,
// and for students the name), blanks after a cancel, nothing changed after a
// close from the title bar.
#include "qsearch_test.h"

namespace {

struct AcceptCase
{
    const char *what;
    CallerQuery query;
    QString typed;
    QString codigo, descripcion, nombre;
};

} // namespace

TEST_F(QsearchTest, AcceptReturnsTheCurrentRow)
{
    const QList<AcceptCase> cases{
        // The name trimmed, the description as stored.
        {"student", allStudents(), QStringLiteral("ana m"), "1", "GARCIA ", "GARCIA ANA MARIA"},
        {"student with a quote", allStudents(), QStringLiteral("O'G"), "3", "O'GARA", "O'GARA MAIRA"},
        {"student of a course", studentsOfCourse(1001), QStringLiteral("12"), "12", "MUÑOZ", "MUÑOZ LUCIA"},
        // Courses and the catalogue leave the name as it was.
        {"course", openCourses(), QStringLiteral("colo"), "1502", "COLORIMETRIA", "antes"},
        {"catalogue code stored as a double", workshops(), QStringLiteral("barb"), "123", "BARBERIA", "antes"},
    };
    for (const AcceptCase &c : cases) {
        SCOPED_TRACE(c.what);
        Module1::busqNombre = QStringLiteral("antes");
        run(c.query, [&](fBusqRapida &d) {
            type(c.typed);
            ASSERT_EQ(d.Dg->recordCount(), 1);
            click(d.Command1[2]);
        });
        EXPECT_EQ(Module1::busqCodigo, c.codigo);
        EXPECT_EQ(Module1::busqDescripcion, c.descripcion);
        EXPECT_EQ(Module1::busqNombre, c.nombre);
    }
}

TEST_F(QsearchTest, AcceptTakesTheRowTheUserMovedTo)
{
    run(openCourses(), [&](fBusqRapida &d) {
        type(QStringLiteral("15"));
        ASSERT_EQ(codes(d), (QStringList{"1502", "1503", "2002"}));
        QTest::mouseClick(d.Dg->viewport(), Qt::LeftButton, {}, d.Dg->cellRect(2, 1).center());
        settle();
        click(d.Command1[2]);
    });
    EXPECT_EQ(Module1::busqCodigo, QStringLiteral("2002"));
    EXPECT_EQ(Module1::busqDescripcion, QStringLiteral("PEINADO 15 AÑOS"));
}

TEST_F(QsearchTest, CancelClearsTheResults)
{
    // By the button, and by Esc from the search box and from the grid.
    for (int way = 0; way < 3; ++way) {
        SCOPED_TRACE(way);
        Module1::busqCodigo = Module1::busqDescripcion = Module1::busqNombre = QStringLiteral("antes");
        run(allStudents(), [&](fBusqRapida &d) {
            type(QStringLiteral("gar"));
            if (way == 0) {
                click(d.Command1[3]);
            } else {
                if (way == 2)
                    key(Qt::Key_Down);
                key(Qt::Key_Escape);
            }
        });
        EXPECT_EQ(Module1::busqCodigo, QString());
        EXPECT_EQ(Module1::busqDescripcion, QString());
        EXPECT_EQ(Module1::busqNombre, QString());
    }
}

TEST_F(QsearchTest, TitleBarCloseKeepsThePreviousResults)
{
    run(allStudents(), [&](fBusqRapida &d) {
        type(QStringLiteral("gar"));
        d.close();
    });
    EXPECT_EQ(Module1::busqCodigo, QStringLiteral("antes"));
    EXPECT_EQ(Module1::busqDescripcion, QStringLiteral("antes"));
    EXPECT_EQ(Module1::busqNombre, QStringLiteral("antes"));
}

TEST_F(QsearchTest, NoRowsNothingToAccept)
{
    run(allStudents(), [&](fBusqRapida &d) {
        type(QStringLiteral("zzz"));
        EXPECT_FALSE(d.Command1[2]->isEnabled());
        // Up and Down stay in the box; Enter moves on, past the disabled button.
        key(Qt::Key_Down);
        EXPECT_EQ(focusName(), QStringLiteral("TxBusqueda"));
        key(Qt::Key_Up);
        EXPECT_EQ(focusName(), QStringLiteral("TxBusqueda"));
        key(Qt::Key_Return);
        EXPECT_EQ(focusName(), QStringLiteral("Command1(3)"));
        EXPECT_EQ(Module1::busqCodigo, QStringLiteral("antes"));
        EXPECT_TRUE(d.isVisible());
        // Double click and Enter on the empty grid do nothing either.
        d.Dg->setFocus();
        settle();
        QTest::mouseDClick(d.Dg->viewport(), Qt::LeftButton, {}, QPoint(20, d.Dg->rowHeight() + 5));
        settle();
        EXPECT_TRUE(d.isVisible());
        click(d.Command1[3]);
    });
    EXPECT_EQ(Module1::busqCodigo, QString());
}

TEST_F(QsearchTest, CallerQueryWithoutRows)
{
    // A course without students: the grid is empty and nothing can be accepted.
    run(studentsOfCourse(9999), [&](fBusqRapida &d) {
        EXPECT_EQ(d.Dg->recordCount(), 0);
        EXPECT_FALSE(d.Command1[2]->isEnabled());
        key(Qt::Key_Return);
        EXPECT_TRUE(d.isVisible());
        key(Qt::Key_Escape);
    });
    EXPECT_EQ(Module1::busqCodigo, QString());
}

TEST_F(QsearchTest, CallerQueryTheEngineRefuses)
{
    // A query of the program that cannot run is the caller's fault: the error
    // reaches the caller and no half-loaded dialog stays behind.
    fBusqRapida::sql = QStringLiteral("select codalu, apellido, nombres from alumnos_inexistentes");
    fBusqRapida::parametros = {};
    Module1::modoBusqueda = 0;
    script().modal(QStringLiteral("fBusqRapida"), [](ui::Form &) { ADD_FAILURE() << "the dialog was shown"; });
    EXPECT_THROW(ui::form<fBusqRapida>()->showModal(), db::Error);
    EXPECT_EQ(ui::findForm(QStringLiteral("fBusqRapida")), nullptr);
    EXPECT_EQ(Module1::busqCodigo, QStringLiteral("antes"));
}
