// The three modes and the list: adding, modifying, cancelling, the sort, the
// row change, and a listed row that is no prospect of this branch.
#include "fintcur_test.h"

#include "prospects/fintcur_pantalla.h"

#include <QKeyEvent>
#include <QSignalSpy>

TEST_F(FintcurTest, AddEmptiesTheScreenAndKeepsTheDocumentType)
{
    setSlots(30111222, QString(72, QLatin1Char('1')));
    open();
    ASSERT_EQ(cells(), QString(72, QLatin1Char('1')));
    w->Combo1[2]->selectText(QStringLiteral("LC"));   // shown as the document type
    click(w->command1[3]);

    EXPECT_EQ(w->modo(), QLatin1Char('a'));
    EXPECT_EQ(w->Label1[3]->text(), QStringLiteral("Dando de alta"));
    EXPECT_EQ(cells(), QString(72, QLatin1Char('0')));
    EXPECT_EQ(cellColor(5, 3), QColor(0, 255, 255));
    EXPECT_EQ(w->Combo1[2]->currentText(), QStringLiteral("LC"));
    EXPECT_EQ(w->MaskEdBox1[0]->date(), QDate::currentDate());
    for (int i : {0, 1, 2, 3, 4}) {
        EXPECT_TRUE(w->text1[i]->text().isEmpty()) << i;
        EXPECT_FALSE(w->text1[i]->isReadOnly()) << i;
    }
    EXPECT_TRUE(w->text1_5->toPlainText().isEmpty());
    for (int i : {0, 1, 3, 4, 5, 6})
        EXPECT_TRUE(w->Combo1[i]->currentText().isEmpty()) << i;
    EXPECT_EQ(w->Combo1[7]->currentText(), QStringLiteral("Activo"));
    EXPECT_TRUE(w->command1[1]->isEnabled());
    for (int i : {2, 3, 4, 5, 6})
        EXPECT_FALSE(w->command1[i]->isEnabled()) << i;
    EXPECT_FALSE(w->DBGrid1->isEnabled());
    EXPECT_TRUE(w->MSFlexGrid1->isEnabled());
    EXPECT_TRUE(w->MaskEdBox1[0]->isEnabled());
    EXPECT_EQ(focusName(), QStringLiteral("Combo1(2)"));
}

TEST_F(FintcurTest, ModifyUnlocksAllButTheKey)
{
    open();
    click(w->command1[2]);
    EXPECT_EQ(w->modo(), QLatin1Char('m'));
    EXPECT_EQ(w->Label1[3]->text(), QStringLiteral("Modificando"));
    EXPECT_TRUE(w->text1[1]->isReadOnly());
    for (int i : {0, 2, 3, 4})
        EXPECT_FALSE(w->text1[i]->isReadOnly()) << i;
    EXPECT_EQ(w->text1[0]->text(), QStringLiteral("GARCIA ANA"));
    EXPECT_EQ(cells(), sampleSlots());
    EXPECT_TRUE(w->MSFlexGrid1->isEnabled());
    EXPECT_FALSE(w->DBGrid1->isEnabled());

    // The document type is locked: neither keys nor clicks change it.
    focusOn(w->Combo1[2]);
    key(Qt::Key_Down);
    EXPECT_EQ(w->Combo1[2]->currentText(), QStringLiteral("DNI"));
    // The courses are not.
    focusOn(w->Combo1[1]);
    key(Qt::Key_Down);
    EXPECT_EQ(w->Combo1[1]->listIndex(), 0);
}

TEST_F(FintcurTest, CancelInAddOrModifyReturnsToTheProspectShownBefore)
{
    open();
    for (int button : {3, 2}) {
        click(w->command1[button]);
        if (button == 2)
            type(QString());
        w->text1[0]->setText(QStringLiteral("OTRO"));
        clickCell(1, 1);
        key(Qt::Key_Escape);
        EXPECT_EQ(w->modo(), QLatin1Char('i')) << button;
        EXPECT_EQ(w->text1[0]->text(), QStringLiteral("GARCIA ANA")) << button;
        EXPECT_EQ(cells(), sampleSlots()) << button;
        EXPECT_EQ(w->Label1[3]->text(), QStringLiteral("Visualizando"));
        EXPECT_TRUE(w->isVisible());
    }
    // Nothing was written.
    EXPECT_EQ(stored(QStringLiteral("nomint"), 3, 30111222).toString(), QStringLiteral("GARCIA ANA"));
}

TEST_F(FintcurTest, ARowChangeShowsThatProspect)
{
    open();
    w->DBGrid1->setCurrentRow(1);
    settle();
    EXPECT_EQ(w->nroDocActual(), 40555666);
    EXPECT_EQ(w->text1[0]->text(), QStringLiteral("SOSA LAURA"));
    EXPECT_EQ(w->Combo1[0]->currentText(), QStringLiteral("0101 - PEINADO"));
    EXPECT_EQ(w->Combo1[1]->currentText(), QStringLiteral("0103 - MAQUILLAJE SOCIAL"));
}

TEST_F(FintcurTest, ARowOfAnotherBranchClearsTheScreenOnce)
{
    open();
    // A spy, not a lambda on the window: the window outlives this test's
    // locals and signals again while it is unloaded.
    QSignalSpy rowChanges(w->DBGrid1, &ui::DataGrid::currentRowChanged);
    w->DBGrid1->setCurrentRow(2);   // RIOS PEDRO, branch 7
    settle();
    EXPECT_EQ(rowChanges.count(), 1);
    EXPECT_EQ(w->DBGrid1->currentRow(), 2);
    EXPECT_EQ(w->nroDocActual(), 33444555);
    EXPECT_TRUE(w->text1[0]->text().isEmpty());
    EXPECT_TRUE(w->text1[1]->text().isEmpty());
    EXPECT_EQ(cells(), QString(72, QLatin1Char('0')));
    EXPECT_EQ(w->modo(), QLatin1Char('i'));
}

TEST_F(FintcurTest, AListWhoseFirstRowIsOfAnotherBranchOpensWithoutEndlessRefreshing)
{
    // The other branch's row first in the name order.
    Module1::baseDatos->execute(QStringLiteral("update intcur set nomint = 'AAA' where codfil = 7"));
    open();
    // A spy, not a lambda on the window: the window outlives this test's
    // locals and signals again while it is unloaded.
    QSignalSpy rowChanges(w->DBGrid1, &ui::DataGrid::currentRowChanged);
    w->DBGrid1->headClick(3);
    settle();
    EXPECT_EQ(rowChanges.count(), 1);
    EXPECT_EQ(w->DBGrid1->value(0, 3).toString(), QStringLiteral("AAA"));
    EXPECT_TRUE(w->text1[0]->text().isEmpty());
    // Cancelling an addition on it reads the list once more and stops.
    click(w->command1[3]);
    key(Qt::Key_Escape);
    EXPECT_LE(rowChanges.count(), 3);
    EXPECT_EQ(w->modo(), QLatin1Char('i'));
}

struct SortCase
{
    int column;
    QStringList names;   // first three names listed after the click
};

class SortTest : public FintcurTest, public ::testing::WithParamInterface<SortCase> {};

TEST_P(SortTest, HeaderClickOrdersTheList)
{
    Module1::baseDatos->execute(QStringLiteral("update intcur set estado = 'I', domint = 'ZZ' where nrodni = 30111222"));
    Module1::baseDatos->execute(QStringLiteral("update intcur set domint = 'ALEM 1' where nrodni = 33444555"));
    open();
    w->DBGrid1->headClick(GetParam().column);
    settle();
    QStringList names;
    for (int r = 0; r < w->DBGrid1->recordCount(); ++r)
        names << w->DBGrid1->value(r, 3).toString();
    EXPECT_EQ(names, GetParam().names);
    EXPECT_EQ(w->DBGrid1->currentRow(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Columns, SortTest,
    ::testing::Values(
        SortCase{0, {"GARCIA ANA", "SOSA LAURA", "RIOS PEDRO"}},   // tipdni: no change
        SortCase{1, {"GARCIA ANA", "SOSA LAURA", "RIOS PEDRO"}},   // codfil: no change
        SortCase{2, {"GARCIA ANA", "RIOS PEDRO", "SOSA LAURA"}},   // nrodni
        SortCase{3, {"GARCIA ANA", "RIOS PEDRO", "SOSA LAURA"}},   // nomint
        SortCase{4, {"RIOS PEDRO", "SOSA LAURA", "GARCIA ANA"}},   // domint
        SortCase{5, {"RIOS PEDRO", "SOSA LAURA", "GARCIA ANA"}}),  // estado, nomint
    [](const ::testing::TestParamInfo<SortCase> &info) { return "Column" + std::to_string(info.param.column); });

TEST_F(FintcurTest, AddingAndModifyingWaitForTheBranchIdentity)
{
    Module1::datosFilial.clear();
    open();
    for (int button : {3, 2}) {
        script().answer(ui::Answer::Ok);
        click(w->command1[button]);
        EXPECT_EQ(w->modo(), QLatin1Char('i')) << button;
    }
    ASSERT_EQ(script().shown().size(), 2);
    EXPECT_TRUE(script().shown()[0].text.contains(QStringLiteral("filial")));
}

TEST_F(FintcurTest, EnterInTheNoteMovesOn)
{
    open();
    click(w->command1[3]);
    focusOn(w->text1_5);
    type(QStringLiteral("uno"));
    key(Qt::Key_Return);
    EXPECT_EQ(w->text1_5->toPlainText(), QStringLiteral("uno"));
    EXPECT_NE(focusName(), QStringLiteral("text1(5)"));
}

TEST_F(FintcurTest, TextsKeepOnlyWhatTheExchangeFilesCanCarry)
{
    open();
    click(w->command1[3]);
    focusOn(w->text1[0]);
    // Typed one character at a time, as the keyboard sends them.
    const QString typed = QStringLiteral("PEÑA") + QChar(0x0100) + QStringLiteral(" €");   // Ā has no byte
    for (QChar c : typed) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w->text1[0], &press);
    }
    settle();
    EXPECT_EQ(w->text1[0]->text(), QStringLiteral("PEÑA €"));
    w->text1_5->setPlainText(QStringLiteral("nota ") + QChar(0x4E2D) + QString(130, QLatin1Char('x')));
    settle();
    EXPECT_EQ(w->text1_5->toPlainText(), (QStringLiteral("nota ") + QString(130, QLatin1Char('x'))).left(120));
}

// The note keeps to one line as the user types or pastes: a line break or a
// tab becomes a blank where it stands; letters are stored in capitals within
// the code page ("µ" and "ƒ" stay).
TEST_F(FintcurTest, TheNoteKeepsToOneLine)
{
    open();
    click(w->command1[3]);
    w->text1_5->setPlainText(QStringLiteral("uno\ndos\tTres\r\ncuatro"));
    settle();
    EXPECT_EQ(w->text1_5->toPlainText(), QStringLiteral("uno dos Tres cuatro"));
    QTextCursor c = w->text1_5->textCursor();
    c.setPosition(3);
    w->text1_5->setTextCursor(c);
    QKeyEvent shiftEnter(QEvent::KeyPress, Qt::Key_Return, Qt::ShiftModifier, QStringLiteral("\r"));
    QApplication::sendEvent(w->text1_5, &shiftEnter);
    settle();
    EXPECT_FALSE(w->text1_5->toPlainText().contains(QLatin1Char('\n')));
    EXPECT_EQ(fintcur_pantalla::unaLinea(QStringLiteral("a\r\nb\nc") + QChar(QChar::LineSeparator) + QStringLiteral("d\te")),
              QStringLiteral("a b c d e"));
    EXPECT_EQ(fintcur_pantalla::mayusculas(QStringLiteral(" µ ƒ ß é ")), QStringLiteral("µ ƒ ß É"));
    EXPECT_EQ(fintcur_pantalla::minusculas(QStringLiteral("ÉŸ")), QStringLiteral("éÿ"));
}
