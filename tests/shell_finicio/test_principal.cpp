// What the other windows read of the main window (principal::ventana()): the
// loaded window's colour option, state filter and current course, and
// nothing once it is unloaded.
#include "finicio_test.h"

#include "program/principal.h"

using namespace finicio_test;

TEST_F(FinicioTest, TheLoadedWindowIsTheMainWindowOtherWindowsRead)
{
    EXPECT_EQ(principal::ventana(), nullptr);
    EXPECT_EQ(principal::colorListado(), QColor(0, 0, 255));
    open();
    ASSERT_EQ(principal::ventana(), static_cast<principal::Ventana *>(w));

    const QColor expected[] = {QColor(0, 0, 255), QColor(0, 0, 128), QColor(0, 0, 0)};
    for (int i : {2, 1, 0}) {
        QTest::mouseClick(w->Option1[i], Qt::LeftButton);
        settle();
        EXPECT_EQ(principal::colorListado(), expected[i]) << i;
    }

    EXPECT_TRUE(principal::ventana()->filtroEstadoAbierto());   // "A-Abierto" at load
    for (int entry : {0, 2, 1}) {
        w->Combo1[1]->setListIndex(entry);
        settle();
        EXPECT_EQ(principal::ventana()->filtroEstadoAbierto(), entry == 1) << entry;
    }

    w->unload();
    EXPECT_EQ(principal::ventana(), nullptr);
    EXPECT_EQ(principal::colorListado(), QColor(0, 0, 255));
}

TEST_F(FinicioTest, TheCurrentCourseIsReadThroughColumnsZeroAndOne)
{
    open();
    const int row = w->DBGrid1->findRow(QStringLiteral("nrocur"), 1002);
    ASSERT_GE(row, 0);
    w->DBGrid1->setCurrentRow(row);
    w->DBGrid1->setCurrentColumn(4);
    const std::optional<principal::CursoActual> curso = principal::ventana()->tomaCursoActual();
    ASSERT_TRUE(curso);
    EXPECT_EQ(curso->nrocur, 1002);
    EXPECT_EQ(curso->codcur, 102);
    EXPECT_EQ(curso->textoNumero, w->DBGrid1->text(row, 0));
    EXPECT_EQ(curso->textoNumero.trimmed(), QStringLiteral("1002"));
    EXPECT_EQ(curso->textoCodigo.trimmed(), QStringLiteral("102"));
    EXPECT_EQ(w->DBGrid1->currentColumn(), 1);

    // An empty list has no current course.
    w->Combo1[1]->setListIndex(5);   // "N-Res. Anul.": none
    settle();
    ASSERT_EQ(w->DBGrid1->currentRow(), -1);
    EXPECT_FALSE(principal::ventana()->tomaCursoActual());
}
