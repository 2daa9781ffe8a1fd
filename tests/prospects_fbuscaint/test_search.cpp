// The prospect search dialog: "Comienza con" and "Contiene", the walk to the
// next match, the end of the matches, and its keys.
#include "prospects_fintcur/fintcur_test.h"

#include "prospects/fbuscaint.h"
#include "prospects/fbuscaint_busqueda.h"

#include "support/layout_check.h"

#include <QRadioButton>

// Drives the prospect search dialog from the prospects window and checks where the window's list
// ends up. Four names are added to the sample data; search opens the dialog and runs a test's
// steps inside it, and find fills in the text and the match option and presses a button. Dialog
// and window share the list: a match moves its current row, and the window's name box follows.
// Some checks therefore run inside the dialog, others after it has closed. The matching rule is
// also tested directly, without any window.
class SearchTest : public FintcurTest
{
protected:
    // After the sample's three prospects, in the table's order: ABC UNO,
    // XX ABC DOS, abc minúsculas (stored in lower case) and AB.
    void addData(db::Database &database) override
    {
        FintcurTest::addData(database);
        // Numbers run upward in the order of the names, so ABC UNO is 60000001 and AB is 60000004.
        // A test identifies the match by that number.
        int number = 60000001;
        for (const char *name : {"ABC UNO", "XX ABC DOS", "abc minúsculas", "AB"})
            database.execute(QStringLiteral("insert into intcur (codfil, tipdni, nrodni, codcur1, nomint, estado) "
                                            "values (?, 3, ?, 101, ?, 'A')"),
                             {kBranch, number++, QString::fromUtf8(name)});
    }

    // Opens the search from the prospects window and runs `drive` in it.
    void search(const std::function<void(fbuscaint &)> &drive)
    {
        // Registered before the click below, because the dialog opens during that click and the
        // steps must already be waiting for it.
        script().modal(QStringLiteral("fbuscaint"), [drive](ui::Form &f) {
            auto *dialog = qobject_cast<fbuscaint *>(&f);
            ASSERT_NE(dialog, nullptr);
            drive(*dialog);
            // A test may have closed the dialog itself, as the Esc test does. Otherwise Cancel is
            // pressed here so that the modal dialog ends and the click that opened it can return.
            if (dialog->isLoaded())
                QTest::mouseClick(dialog->command1[1], Qt::LeftButton);
        });
        click(w->command1[5]);
    }
    // Button 0 is "&Buscar", which starts from the first row; button 2 is "&Buscar siguiente",
    // which goes on from the last match. Text and option are set again on each call, and repeating
    // the same values must not lose the place of the walk.
    void find(fbuscaint &d, const QString &text, bool contains, int button = 0)
    {
        d.Text1->setText(text);
        d.Option1[contains ? 1 : 0]->setChecked(true);
        QTest::mouseClick(d.command1[button], Qt::LeftButton);
        settle();
    }
    QString current() const { return w->text1[0]->text(); }
    // Column 3 of the list is the name. This reads the list's row, while current() reads the name
    // box of the window, so a test can tell whether the two agree.
    QString currentListed() const { return w->DBGrid1->value(w->DBGrid1->currentRow(), 3).toString(); }
};

TEST_F(SearchTest, OpensWithItsTexts)
{
    open();
    search([&](fbuscaint &d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Búsqueda de interesados - CENTRO"));
        EXPECT_EQ(d.Label1->text(), QStringLiteral("Ingrese el apellido a buscar"));
        EXPECT_EQ(d.command1[0]->text(), QStringLiteral("&Buscar"));
        EXPECT_EQ(d.command1[1]->text(), QStringLiteral("&Cancelar"));
        EXPECT_EQ(d.command1[2]->text(), QStringLiteral("busc"));
        EXPECT_FALSE(d.command1[2]->isEnabled());
        EXPECT_TRUE(d.Option1[0]->isChecked());
        EXPECT_EQ(d.Option1[1]->text(), QStringLiteral("Contiene"));
        EXPECT_EQ(d.Text1->maxLength(), 20);
        EXPECT_EQ(d.continuar(), 0);
    });
    EXPECT_EQ(ui::findForm(QStringLiteral("fbuscaint")), nullptr);
}

TEST_F(SearchTest, BeginsWithFindsOnlyNamesStartingWithTheText)
{
    open();
    search([&](fbuscaint &d) {
        // The blanks around the text are dropped and the letters raised, so "  abc " looks for ABC
        // and finds the fourth row, after the three sample prospects.
        find(d, QStringLiteral("  abc "), false);
        EXPECT_EQ(currentListed(), QStringLiteral("ABC UNO"));
        EXPECT_EQ(current(), QStringLiteral("ABC UNO"));   // the prospects window shows it
        EXPECT_EQ(d.command1[2]->text(), QStringLiteral("&Buscar siguiente"));
        EXPECT_TRUE(d.command1[2]->isEnabled());
        EXPECT_EQ(d.continuar(), 1);
        EXPECT_TRUE(d.Label2->text().isEmpty());
    });
    // Closing the dialog with Cancel leaves the window on the match; 60000001 is the number given
    // to ABC UNO.
    EXPECT_EQ(w->nroDocActual(), 60000001);
}

TEST_F(SearchTest, ContainsWalksEveryMatchThenStopsWithoutWrapping)
{
    open();
    search([&](fbuscaint &d) {
        find(d, QStringLiteral("abc"), true);
        EXPECT_EQ(currentListed(), QStringLiteral("ABC UNO"));
        find(d, QStringLiteral("abc"), true, 2);
        EXPECT_EQ(currentListed(), QStringLiteral("XX ABC DOS"));
        find(d, QStringLiteral("abc"), true, 2);
        EXPECT_EQ(currentListed(), QString::fromUtf8("abc minúsculas"));   // case ignored
        // Kept to show that a failed step forward stays on the last match instead of going back to
        // the first or on to AB.
        const int lastMatch = w->DBGrid1->currentRow();

        // The reply is queued before the search, since the message appears while find is still
        // running.
        script().answer(ui::Answer::Ok);
        find(d, QStringLiteral("abc"), true, 2);
        EXPECT_EQ(script().messageTexts(),
                  QStringList({QStringLiteral("No se han encontrado datos coincidentes a los solicitados")}));
        EXPECT_EQ(w->DBGrid1->currentRow(), lastMatch);
        // At the end of the matches the next button is locked, continuar is back to 0 and the
        // focus is in the text box, ready for another search.
        EXPECT_FALSE(d.command1[2]->isEnabled());
        EXPECT_EQ(d.continuar(), 0);
        EXPECT_EQ(QApplication::focusWidget(), d.Text1);
    });
}

TEST_F(SearchTest, BeginsWithComparesLetterCaseAndLength)
{
    open();
    search([&](fbuscaint &d) {
        // After ABC UNO nothing begins with ABC: not XX ABC DOS, not "abc
        // minúsculas" (stored in lower case), not the shorter AB.
        find(d, QStringLiteral("abc"), false);
        EXPECT_EQ(currentListed(), QStringLiteral("ABC UNO"));
        script().answer(ui::Answer::Ok);
        find(d, QStringLiteral("abc"), false, 2);
        EXPECT_EQ(script().messageTexts().size(), 1);
        EXPECT_EQ(currentListed(), QStringLiteral("ABC UNO"));
    });
    // The rule on its own, with the wanted text already in capitals. "Begins with" compares the
    // stored letters as they are, so abc does not match ABC; "contains" ignores case, so it does.
    // A null name matches nothing.
    EXPECT_TRUE(fbuscaint_busqueda::coincide(QStringLiteral("ABC UNO"), QStringLiteral("ABC"), false));
    EXPECT_FALSE(fbuscaint_busqueda::coincide(QStringLiteral("XX ABC"), QStringLiteral("ABC"), false));
    EXPECT_TRUE(fbuscaint_busqueda::coincide(QStringLiteral("XX ABC"), QStringLiteral("ABC"), true));
    EXPECT_FALSE(fbuscaint_busqueda::coincide(QStringLiteral("abc"), QStringLiteral("ABC"), false));
    EXPECT_TRUE(fbuscaint_busqueda::coincide(QStringLiteral("abc"), QStringLiteral("ABC"), true));
    EXPECT_FALSE(fbuscaint_busqueda::coincide(QStringLiteral("AB"), QStringLiteral("ABC"), false));   // shorter name
    EXPECT_FALSE(fbuscaint_busqueda::coincide(QVariant(), QStringLiteral("ABC"), true));
    EXPECT_EQ(fbuscaint_busqueda::textoBuscado(QStringLiteral("  abc ")), QStringLiteral("ABC"));
}

TEST_F(SearchTest, NothingFoundReturnsToThePositionTheSearchBeganAt)
{
    open();
    // Row 1 is SOSA LAURA. Starting away from row 0 tells a return to the starting place apart
    // from a jump to the top.
    w->DBGrid1->setCurrentRow(1);
    settle();
    search([&](fbuscaint &d) {
        script().answer(ui::Answer::Ok);
        find(d, QStringLiteral("ZZZ"), true);
        EXPECT_EQ(script().messageTexts().size(), 1);
        EXPECT_EQ(w->DBGrid1->currentRow(), 1);
        EXPECT_FALSE(d.command1[2]->isEnabled());
        // With no match at all, the button keeps the caption it had when the dialog opened.
        EXPECT_EQ(d.command1[2]->text(), QStringLiteral("busc"));
    });
    EXPECT_EQ(current(), QStringLiteral("SOSA LAURA"));
}

TEST_F(SearchTest, SearchAgainStartsFromTheFirstAndDropsTheOrder)
{
    open();
    w->DBGrid1->headClick(3);   // by name: AB first
    settle();
    ASSERT_EQ(currentListed(), QStringLiteral("AB"));
    search([&](fbuscaint &d) {
        find(d, QStringLiteral("ABC"), true);
        find(d, QStringLiteral("ABC"), true, 2);
        EXPECT_EQ(currentListed(), QStringLiteral("XX ABC DOS"));
        // The walk stood on XX ABC DOS. Going on from there would reach the lower-case name, so
        // ABC UNO shows that the search began again at the top.
        find(d, QStringLiteral("ABC"), true);   // "&Buscar" again: from the first
        EXPECT_EQ(currentListed(), QStringLiteral("ABC UNO"));
    });
    // The table's own order again.
    EXPECT_EQ(w->DBGrid1->value(0, 3).toString(), QStringLiteral("GARCIA ANA"));
    // The header click had changed the list's order; the search leaves the list on its own plain
    // query, even after the dialog has closed.
    EXPECT_EQ(w->DBGrid1->sql(), fbuscaint_busqueda::seleccion());
}

TEST_F(SearchTest, ABlankTextSearchesNothing)
{
    open();
    search([&](fbuscaint &d) {
        // Blanks alone trim to an empty text, which would be contained in every name. It must
        // count as no search: the row stays, and no message comes up.
        find(d, QStringLiteral("   "), true);
        EXPECT_EQ(d.continuar(), 0);
        EXPECT_EQ(w->DBGrid1->currentRow(), 0);
        EXPECT_FALSE(d.command1[2]->isEnabled());
    });
    EXPECT_TRUE(script().messageTexts().isEmpty());
}

TEST_F(SearchTest, EnterMovesOnAndEscCloses)
{
    open();
    search([&](fbuscaint &d) {
        d.Text1->setFocus();
        d.Text1->setText(QStringLiteral("ABC"));
        // Return in the text box passes the focus on and does not press "&Buscar".
        QTest::keyClick(d.Text1, Qt::Key_Return);
        settle();
        EXPECT_NE(QApplication::focusWidget(), d.Text1);
        EXPECT_EQ(d.continuar(), 0);   // no search ran
        // Sent to whichever control has the focus now, as Esc has to close the dialog from there
        // too.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        settle();
        EXPECT_FALSE(d.isLoaded());
    });
}

TEST_F(SearchTest, NoProspectsAtAll)
{
    // Emptied before the window opens, so its list loads with no rows and the search has no first
    // row to start from.
    Module1::baseDatos->execute(QStringLiteral("delete from intcur"));
    open();
    search([&](fbuscaint &d) {
        script().answer(ui::Answer::Ok);
        find(d, QStringLiteral("ABC"), true);
        EXPECT_EQ(script().messageTexts().size(), 1);
        EXPECT_EQ(w->DBGrid1->recordCount(), 0);
    });
}

TEST_F(SearchTest, Layout)
{
    open();
    search([&](fbuscaint &d) {
        // A match first, so that the layout is checked with the longer caption "&Buscar siguiente"
        // on the third button.
        find(d, QStringLiteral("ABC"), true);
        expectTidyLayout(&d, QStringLiteral("fbuscaint.png"));
    });
}
