// F1 in the grid: the quick search over the listed courses.
#include "finicio_test.h"

#include "shell/fBusqRapida.h"

using namespace finicio_test;

namespace {

// Adds enough rows to make the grid scroll, and records what the search dialog was given. The
// copies are taken while the dialog is open, because modoBusqueda is back at 0 once it has closed.
class FinicioSearchTest : public FinicioTest
{
protected:
    // Twenty more open courses (2001-2020, COLORIMETRIA, teacher 2), listed
    // first by description.
    void SetUp() override
    {
        FinicioTest::SetUp();
        for (int n = 2001; n <= 2020; ++n)
            Module1::baseDatos->execute(
                QStringLiteral("insert into bascur (nrocur, codcur, codpro, codfil, estado) values (?, 102, 2, 12, 'A')"),
                {n});
    }

    // F1 in the grid with `typed` in the search box, then accepted or cancelled.
    void search(const QString &typed, bool accept)
    {
        // Scripted before F1 is pressed, since the dialog runs inside that key press. Command1[2]
        // accepts and Command1[3] cancels.
        script().modal(QStringLiteral("fBusqRapida"), [this, typed, accept](ui::Form &form) {
            auto &d = static_cast<fBusqRapida &>(form);
            seenMode = Module1::modoBusqueda;
            seenSql = fBusqRapida::sql;
            seenParams = fBusqRapida::parametros;
            seenTitle = fBusqRapida::titulo;
            QTest::keyClicks(d.TxBusqueda, typed);
            QTest::mouseClick(d.Command1[accept ? 2 : 3], Qt::LeftButton);
        });
        w->DBGrid1->setFocus();
        settle();
        key(w->DBGrid1, Qt::Key_F1);
    }

    int seenMode = -1;
    QString seenSql, seenTitle;
    QVariantList seenParams;
};

} // namespace

TEST_F(FinicioSearchTest, AChosenCourseBecomesTheCurrentRowAndIsScrolledIntoSight)
{
    open();
    // The added courses belong to teacher 2, so 2015 stays listed under this filter. The query
    // then takes two parameters in order, state "A" and teacher 2.
    w->Combo1[5]->selectText(QStringLiteral("002-PEREZ JUAN"));
    w->DBGrid1->setCurrentRow(1);
    search(QStringLiteral("2015"), true);

    EXPECT_EQ(seenMode, 1);
    EXPECT_EQ(seenTitle, QStringLiteral("Presentaciones"));
    const finicio_consulta::Consulta expected = finicio_consulta::consultaBusqueda(w->filtros());
    EXPECT_EQ(seenSql, expected.sql);
    EXPECT_EQ(seenParams, (QVariantList{QStringLiteral("A"), 2}));
    EXPECT_EQ(Module1::modoBusqueda, 0);

    const int row = w->DBGrid1->currentRow();
    EXPECT_EQ(w->DBGrid1->value(row, 0).toInt(), 2015);
    EXPECT_EQ(w->DBGrid1->currentColumn(), 0);
    // Rows 0 to 5 can be reached without scrolling. Course 2015 lies further down, so the first
    // visible row must have moved from 0.
    EXPECT_GT(row, 5);
    EXPECT_GT(w->DBGrid1->firstVisibleRow(), 0);
}

TEST_F(FinicioSearchTest, CancelledLeavesTheGridWhereItWas)
{
    open();
    w->DBGrid1->setCurrentRow(3);
    search(QStringLiteral("2015"), false);
    EXPECT_EQ(w->DBGrid1->currentRow(), 3);
    EXPECT_EQ(Module1::busqCodigo, QString());

    // A row among the first six: current, without scrolling.
    search(QStringLiteral("1002"), true);
    // Course 1002 has code 102 like the twenty added ones and is listed ahead of them, hence row
    // 0.
    EXPECT_EQ(w->DBGrid1->currentRow(), 0);
    EXPECT_EQ(w->DBGrid1->value(0, 0).toInt(), 1002);
    EXPECT_EQ(w->DBGrid1->firstVisibleRow(), 0);
}
