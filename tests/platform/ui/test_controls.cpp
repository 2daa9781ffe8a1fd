// Controls: the masked date box, the combo box, key filters, control arrays
// and units.
#include "testwindow.h"
#include "ui_test.h"

#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "support/layout_check.h"
#include "support/tempdir.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>

#include <functional>
#include <utility>
#include <vector>

// Drives the date box, combo box, key filters and control arrays with calls and synthetic keys and
// clicks, then reads back their text, index or state. Handlers of the test window write to one
// shared log, testLog(), while free-standing boxes are watched with a QSignalSpy instead. The log
// outlives a single test, so the fixture empties it before each one. Tests that compare the log
// empty it again after showing the window or setting a starting choice, so that what remains comes
// from the step under test. The deferred-fill tests also count how often the fill ran.
class ControlsTest : public UiTest
{
protected:
    void SetUp() override
    {
        // The base set-up goes first, so that anything it logs is dropped as well.
        UiTest::SetUp();
        testLog().clear();
    }
};

// ---- date box

TEST_F(ControlsTest, DateBoxReadsEmptyDateOrNotADate)
{
    // Two kinds of "no date" are told apart: nullopt is the untouched mask, while a null QDate()
    // is text that is partly typed or names no real day.
    struct Case { QString masked; std::optional<QDate> expected; };
    // The two rows with years 0029 and 0030 pin both sides of the century rule: 29 gives 2029 and
    // 30 gives 1930. Such a year reaches read() with leading zeros because the mask has four
    // places for it.
    const Case cases[] = {
        {QStringLiteral("__/__/____"), std::nullopt},
        {QStringLiteral("05/03/2024"), QDate(2024, 3, 5)},
        {QStringLiteral("29/02/2024"), QDate(2024, 2, 29)},
        {QStringLiteral("29/02/2023"), QDate()},          // no such day
        {QStringLiteral("31/04/2024"), QDate()},
        {QStringLiteral("00/01/2024"), QDate()},
        {QStringLiteral("12/13/2024"), QDate()},          // day first: month 13
        {QStringLiteral("05/03/____"), QDate()},          // partly typed
        {QStringLiteral("05/03/20__"), QDate()},
        {QStringLiteral("_5/03/2024"), QDate()},
        {QStringLiteral("01/01/0029"), QDate(2029, 1, 1)},  // two-digit year rule
        {QStringLiteral("01/01/0030"), QDate(1930, 1, 1)},
        {QStringLiteral("31/12/9999"), QDate(9999, 12, 31)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ui::DateBox::read(c.masked), c.expected) << c.masked.toStdString();
}

TEST_F(ControlsTest, DateBoxIsTypedDayFirstIntoItsMask)
{
    ui::DateBox box;
    box.show();
    EXPECT_EQ(box.maskedText(), ui::DateBox::emptyMask());
    EXPECT_EQ(box.state(), ui::DateBox::State::Empty);
    EXPECT_TRUE(box.isEmpty());
    EXPECT_EQ(box.date(), QDate());

    box.setFocus();
    box.setCursorPosition(0);
    // The mask supplies the slashes, so the caret passes over them: 05 fills the day, "a" is
    // refused, 03 fills the month, "-" is refused and 2024 fills the year.
    QTest::keyClicks(&box, QStringLiteral("05a03-2024"));   // only digits enter the mask
    EXPECT_EQ(box.maskedText(), QStringLiteral("05/03/2024"));
    EXPECT_EQ(box.state(), ui::DateBox::State::Date);
    EXPECT_EQ(box.date(), QDate(2024, 3, 5));

    // In a masked box a deletion puts the blank back instead of shortening the text. The last
    // digit turns into "_", which makes the box NotADate and not Empty; date() is null in both
    // states, so only state() tells them apart.
    QTest::keyClick(&box, Qt::Key_Backspace);
    EXPECT_EQ(box.maskedText(), QStringLiteral("05/03/202_"));
    EXPECT_EQ(box.state(), ui::DateBox::State::NotADate);
    EXPECT_EQ(box.date(), QDate());

    box.setDate(QDate(2026, 12, 13));
    EXPECT_EQ(box.maskedText(), QStringLiteral("13/12/2026"));
    // Clearing must restore the bare mask and the Empty state, so that a cleared box cannot be
    // taken for one with a wrong date.
    box.clearDate();
    EXPECT_EQ(box.maskedText(), ui::DateBox::emptyMask());
    EXPECT_EQ(box.state(), ui::DateBox::State::Empty);
}

// A click places the caret, then the user types the digits of a date: in an
// empty box from its first place wherever the click fell, in a filled box
// where the click fell.
TEST_F(ControlsTest, AClickIntoADateBoxThenTypedDigits)
{
    ftest *w = ui::form<ftest>();
    w->Text1[0]->setText(QStringLiteral("PEREZ"));
    // The window is the parent and so deletes this box. It is an ordinary QLineEdit, to check that
    // caretAtStartWhenEmpty() gives any masked box the caret behaviour expected of DateBox.
    auto *plain = new QLineEdit(w);   // a box with a short date mask of its own
    // In a Qt input mask 9 stands for a required digit, and the part after the semicolon sets the
    // character shown in unfilled places.
    plain->setInputMask(QStringLiteral("99/99/99;_"));
    ui::caretAtStartWhenEmpty(plain);
    plain->setGeometry(0, 0, 120, 24);
    w->show();
    // QApplication::focusWidget() is compared below, and it reports focus only within an active
    // window, so the test stops here if activation fails.
    ASSERT_TRUE(activate(w));
    ui::DateBox *box = w->MaskEdBox1[0];

    // Where a click falls: a fraction of the box's width, or the place
    // before a character of its text.
    const auto placeX = [](QLineEdit *b, int place) {
        // Walks the pixels from the left until the box maps one to the wanted place, then returns
        // the next pixel to lie a little inside it. A miss uses ADD_FAILURE because the ASSERT
        // macros return void and cannot be used in a lambda that returns a value.
        for (int x = 0; x < b->width(); ++x)
            if (b->cursorPositionAt(QPoint(x, b->height() / 2)) == place)
                return x + 1;
        ADD_FAILURE() << "no place " << place;
        return 0;
    };
    // Each row either clicks at a fraction of the width, where the caret must end at 0 and place
    // is ignored, or has a negative fraction and clicks just before the character at place, where
    // the caret must stay.
    struct Case {
        const char *name;
        QLineEdit *box;
        QString before;      // empty: the empty mask
        double fraction;     // of the width; < 0: at `place`
        int place;
        bool doubleClick;
        QString typed;
        QString after;
    };
    // Typing overwrites the places of a filled mask. With 01/01/2024, place 6 is the first digit
    // of the year, so 2026 replaces it whole; at place 0 a single 3 replaces only the first digit
    // and gives 31/01/2024.
    const Case cases[] = {
        {"empty, left edge", box, {}, 0.05, 0, false, QStringLiteral("14122026"), QStringLiteral("14/12/2026")},
        {"empty, middle", box, {}, 0.5, 0, false, QStringLiteral("14122026"), QStringLiteral("14/12/2026")},
        {"empty, right end", box, {}, 0.95, 0, false, QStringLiteral("15032001"), QStringLiteral("15/03/2001")},
        {"empty, on the day", box, {}, 0.15, 0, false, QStringLiteral("15032001"), QStringLiteral("15/03/2001")},
        {"empty, double click", box, {}, 0.5, 0, true, QStringLiteral("14122026"), QStringLiteral("14/12/2026")},
        {"filled, on the year", box, QStringLiteral("01/01/2024"), -1, 6, false, QStringLiteral("2026"),
         QStringLiteral("01/01/2026")},
        {"filled, on the month", box, QStringLiteral("01/01/2024"), -1, 3, false, QStringLiteral("12"),
         QStringLiteral("01/12/2024")},
        {"filled, at the start", box, QStringLiteral("01/01/2024"), -1, 0, false, QStringLiteral("3"),
         QStringLiteral("31/01/2024")},
        {"short mask, empty, middle", plain, {}, 0.5, 0, false, QStringLiteral("141226"),
         QStringLiteral("14/12/26")},
        {"short mask, filled, on the year", plain, QStringLiteral("01/01/24"), -1, 6, false, QStringLiteral("26"),
         QStringLiteral("01/01/26")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Focus is taken elsewhere before each row, so that the click is the one that brings it
        // into the box. Consecutive rows use the same box, which would otherwise still have focus.
        w->Text1[1]->setFocus();
        settle();
        // An empty string in a masked box leaves just the blanks, which also wipes what the
        // previous row typed.
        c.box->setText(c.before);
        // With the short-mask box, 120 pixels wide, a fraction of 0.5 clicks at x = 60.
        const int x = c.fraction >= 0 ? int(c.box->width() * c.fraction) : placeX(c.box, c.place);
        const QPoint at(x, c.box->height() / 2);
        if (c.doubleClick) {   // press, release, double click, release
            QTest::mouseClick(c.box, Qt::LeftButton, {}, at);
            QTest::mouseDClick(c.box, Qt::LeftButton, {}, at);
            QTest::mouseRelease(c.box, Qt::LeftButton, {}, at);
        } else {
            QTest::mouseClick(c.box, Qt::LeftButton, {}, at);
        }
        settle();
        ASSERT_EQ(QApplication::focusWidget(), c.box);
        // This is checked before typing, since the digits move the caret.
        EXPECT_EQ(c.box->cursorPosition(), c.fraction >= 0 ? 0 : c.place);
        QTest::keyClicks(c.box, c.typed);
        // displayText() includes the blanks of the mask, so a digit that went missing would show
        // up as "_".
        EXPECT_EQ(c.box->displayText(), c.after);
    }
    // The last row to use this box is "filled, at the start"; the rows after it type into the
    // other one. Its text 31/01/2024 must also read back as a date.
    EXPECT_EQ(box->date(), QDate(2024, 1, 31));
    EXPECT_TRUE(script().shown().isEmpty());
}

// ---- combo box

TEST_F(ControlsTest, SortedListOrdersSpanishIgnoringCase)
{
    ui::ComboBox box;
    // Sorting is switched on before the first entry, so each addEntry() has to find the right
    // place itself.
    box.setSorted(true);
    for (const QString &t : {QStringLiteral("zeta"), QStringLiteral("Ñandú"), QStringLiteral("nube"),
                             QStringLiteral("Oso"), QStringLiteral("Álamo"), QStringLiteral("abeja"),
                             QStringLiteral("03/2025"), QStringLiteral(" TODAS"), QStringLiteral("01/2025"),
                             QStringLiteral("ABEJA")})
        box.addEntry(t);
    QStringList order;
    for (int i = 0; i < box.count(); ++i)
        order << box.itemText(i);
    // The leading space comes first, then digits, then letters. Ñ is a letter of its own between N
    // and O, whereas Á sorts with A. "abeja" and "ABEJA" compare equal and keep the order in which
    // they were added.
    EXPECT_EQ(order, QStringList({QStringLiteral(" TODAS"), QStringLiteral("01/2025"),
                                  QStringLiteral("03/2025"), QStringLiteral("abeja"),
                                  QStringLiteral("ABEJA"), QStringLiteral("Álamo"), QStringLiteral("nube"),
                                  QStringLiteral("Ñandú"), QStringLiteral("Oso"), QStringLiteral("zeta")}));
}

TEST_F(ControlsTest, SortedListOrdersAsTheDatabaseOrdersTheSameTexts)
{
    // Punctuation, digits, Ñ, accents and case, and texts equal but for case
    // (those keep their order of adding, as rows equal by the collation keep
    // their insertion order here).
    const QStringList texts = {
        QStringLiteral("zeta"),     QStringLiteral("_interno"), QStringLiteral("Ñandú"),
        QStringLiteral("nube"),     QStringLiteral("#12"),      QStringLiteral("O'Brien"),
        QStringLiteral("Oso"),      QStringLiteral("OBRA"),     QStringLiteral("(ninguno)"),
        QStringLiteral("Álamo"),    QStringLiteral("alamo"),    QStringLiteral("abeja"),
        QStringLiteral("ABEJA"),    QStringLiteral("a-b"),      QStringLiteral("ab"),
        QStringLiteral("a b"),      QStringLiteral("a.b"),      QStringLiteral("03/2025"),
        QStringLiteral(" TODAS"),   QStringLiteral("10"),       QStringLiteral("9"),
        QStringLiteral("cañón"),    QStringLiteral("canon"),    QStringLiteral("Canoa"),
        QStringLiteral("éxito"),    QStringLiteral("Eva"),      QStringLiteral("~fin"),
        QStringLiteral("ñoño"),     QStringLiteral("Muñoz"),    QStringLiteral("MUNOZ"),
    };
    // Declared before the database, so it is destroyed after it and the directory outlasts the
    // open file.
    TestDir dir;
    auto database = db::Database::create(dir.file(QStringLiteral("orden.mdb")), QStringLiteral("clave"));
    // The column's NOCASE must agree with the list on Ñ and accents. SQLite's built-in collation
    // of that name folds only the ASCII letters and would put Ñ after z, so this test also fails
    // if the connection falls back to it.
    database->execute(QStringLiteral("CREATE TABLE t (x TEXT(40) COLLATE NOCASE)"));
    ui::ComboBox box;
    box.setSorted(true);
    for (const QString &t : texts) {
        // Both sides get each text in the same order, which makes ties comparable. The text is
        // bound as a parameter, so the quote in O'Brien needs no escaping.
        database->execute(QStringLiteral("INSERT INTO t (x) VALUES (?)"), {t});
        box.addEntry(t);
    }
    QStringList byDatabase;
    // rowid settles ties by order of insertion, matching what the sorted list does with equal
    // texts; without it SQL would promise no order among them.
    for (db::Snapshot s = database->snapshot(QStringLiteral("SELECT x FROM t ORDER BY x COLLATE NOCASE, rowid"));
         !s.eof(); s.moveNext())
        byDatabase << s.value(0).toString();
    QStringList byList;
    for (int i = 0; i < box.count(); ++i)
        byList << box.itemText(i);
    EXPECT_EQ(byList, byDatabase);
}

// Inserting one by one into the right place used to take about 27 s for
// these 20 000 names, reading the entries one after another; by binary
// search it reads a few dozen per name. Judged by the entries read (the
// list's texts as its model gives them), which no machine's speed changes.
TEST_F(ControlsTest, SortedListTakesManyEntriesQuickly)
{
    // The model of the list, counting the texts read from it.
    class Counting : public QStandardItemModel
    {
    public:
        using QStandardItemModel::QStandardItemModel;
        // Mutable because data() is const yet has to count.
        mutable qint64 textsRead = 0;
        QVariant data(const QModelIndex &index, int role) const override
        {
            // Both roles count, since QStandardItemModel answers them with the same text and a
            // search may ask for either.
            if (role == Qt::DisplayRole || role == Qt::EditRole)
                ++textsRead;
            return QStandardItemModel::data(index, role);
        }
    };
    // At 60 reads per name the limit checked below is 1,200,000. Scanning the list from one end
    // would read about 5,000 entries per name on average, some 100 million in all.
    const int n = 20000;
    QStringList texts;
    texts.reserve(n);
    // 7919 shares no factor with 20000, so i * 7919 % n gives each number from 0 to 19999 exactly
    // once, in scattered order: 0, 7919, 15838, 3757. Padding to five digits makes the order of
    // the texts that of the numbers.
    for (int i = 0; i < n; ++i)   // every place of the list, not only its end
        texts << QStringLiteral("APELLIDO %1, NOMBRE").arg((i * 7919) % n, 5, 10, QLatin1Char('0'));
    ui::ComboBox box;
    // The counting model is installed while the list is still empty, so that reads from the first
    // entry on are counted. The box is its parent and deletes it.
    auto *model = new Counting(&box);
    box.setModel(model);
    box.setSorted(true);
    for (const QString &t : texts)
        box.addEntry(t);
    // log2(20 000) is about 15: a few times that per name, against the
    // thousands per name of reading the list through.
    EXPECT_LT(model->textsRead, qint64(n) * 60) << model->textsRead << " texts read";
    // The count is asserted because the line for the last entry depends on it. Together with the
    // first and last names it shows that the speed did not cost entries or their order.
    ASSERT_EQ(box.count(), n);
    EXPECT_EQ(box.itemText(0), QStringLiteral("APELLIDO 00000, NOMBRE"));
    EXPECT_EQ(box.itemText(n - 1), QStringLiteral("APELLIDO 19999, NOMBRE"));
}

TEST_F(ControlsTest, UnsortedListKeepsTheOrderOfAdding)
{
    ui::ComboBox box;
    for (const QString &t : {QStringLiteral("Estado (todos)"), QStringLiteral("A-Abierto"),
                             QStringLiteral("T-Terminado")})
        box.addEntry(t);
    EXPECT_EQ(box.itemText(0), QStringLiteral("Estado (todos)"));
    EXPECT_EQ(box.itemText(2), QStringLiteral("T-Terminado"));
}

TEST_F(ControlsTest, ListStartsWithNothingChosenAndAddingRunsNoHandler)
{
    ui::ComboBox box;
    QSignalSpy clicks(&box, &ui::ComboBox::clicked);
    box.setSorted(true);
    box.addEntry(QStringLiteral("DNI"), 3);
    box.addEntry(QStringLiteral("LC"), 2);
    // QComboBox by itself makes the first entry current when one is added to an empty list. Here
    // the index must stay at -1, otherwise filling a list would look like a choice.
    EXPECT_EQ(box.listIndex(), -1);
    EXPECT_EQ(box.currentText(), QString());
    box.clear();
    EXPECT_EQ(clicks.count(), 0);
}

TEST_F(ControlsTest, ProgrammaticSelectionRunsTheClickHandler)
{
    ftest *w = ui::form<ftest>();
    w->show();
    ASSERT_TRUE(activate(w));
    // Drops whatever the window logged while it was being shown and activated.
    testLog().clear();
    ui::ComboBox *box = w->Combo1[0];
    ASSERT_EQ(box->itemText(0), QStringLiteral("Buenos Aires"));

    box->setListIndex(1);
    EXPECT_EQ(testLog(), QStringList({QStringLiteral("Combo1(0) click Capital Federal")}));
    box->setListIndex(1);   // the same entry again runs it again, as a click would
    EXPECT_TRUE(box->selectText(QStringLiteral("Salta")));
    // A text that is not in the list returns false, keeps the current choice and logs nothing.
    // That is why the log ends with three lines for the five calls: index 1 twice and Salta once.
    EXPECT_FALSE(box->selectText(QStringLiteral("Chaco")));
    box->setListIndex(-1);  // nothing chosen: no handler
    EXPECT_EQ(box->listIndex(), -1);
    EXPECT_EQ(testLog(), QStringList({QStringLiteral("Combo1(0) click Capital Federal"),
                                      QStringLiteral("Combo1(0) click Capital Federal"),
                                      QStringLiteral("Combo1(0) click Salta")}));
}

TEST_F(ControlsTest, QuietSelectionRunsNoHandler)
{
    ftest *w = ui::form<ftest>();
    w->show();
    ASSERT_TRUE(activate(w));
    testLog().clear();
    ui::ComboBox *box = w->Combo1[0];
    // The quiet calls change the choice as setListIndex() does but leave the click handler out,
    // which the empty log confirms at the end.
    box->setListIndexQuietly(1);
    EXPECT_EQ(box->currentText(), QStringLiteral("Capital Federal"));
    box->setListIndexQuietly(-1);
    EXPECT_EQ(box->listIndex(), -1);
    box->setListIndexQuietly(box->count());   // no such entry: the choice stays
    EXPECT_EQ(box->listIndex(), -1);
    EXPECT_TRUE(testLog().isEmpty()) << qPrintable(testLog().join(QLatin1Char('\n')));

    ui::ComboBox keyed;
    QSignalSpy clicks(&keyed, &ui::ComboBox::clicked);
    keyed.addEntry(QStringLiteral("LE"), 1);
    // "DNI" exists only after this fill runs, so selectDataQuietly(3) has to trigger it and then
    // look again. The spy shows that neither the fill nor the quiet choice emits clicked.
    keyed.setDeferredFill([&keyed] { keyed.addEntry(QStringLiteral("DNI"), 3); });
    EXPECT_TRUE(keyed.selectDataQuietly(3));   // found once the deferred fill ran
    EXPECT_EQ(keyed.currentText(), QStringLiteral("DNI"));
    EXPECT_FALSE(keyed.selectDataQuietly(7));
    EXPECT_EQ(keyed.currentText(), QStringLiteral("DNI"));
    EXPECT_EQ(clicks.count(), 0);
}

TEST_F(ControlsTest, UserChoiceRunsTheSameClickHandler)
{
    ftest *w = ui::form<ftest>();
    w->show();
    ASSERT_TRUE(activate(w));
    w->Text1[0]->setText(QStringLiteral("PEREZ"));
    ui::ComboBox *box = w->Combo1[0];
    // Choosing a starting entry from code logs a click of its own, so the log is emptied only
    // afterwards. The one line left then belongs to the Down key.
    box->setListIndex(0);
    box->setFocus();
    testLog().clear();
    QTest::keyClick(box, Qt::Key_Down);
    EXPECT_EQ(box->listIndex(), 1);
    EXPECT_EQ(testLog(), QStringList({QStringLiteral("Combo1(0) click Capital Federal")}));
}

TEST_F(ControlsTest, SelectingByKeyData)
{
    ui::ComboBox box;
    QSignalSpy clicks(&box, &ui::ComboBox::clicked);
    box.setSorted(true);
    box.addEntry(QStringLiteral("LE"), 1);
    box.addEntry(QStringLiteral("DNI"), 3);
    EXPECT_TRUE(box.selectData(1));
    EXPECT_EQ(box.currentText(), QStringLiteral("LE"));
    // Key 4 belongs to no entry: the call reports false, the earlier choice stands and no click is
    // emitted, so the spy counts only the successful call.
    EXPECT_FALSE(box.selectData(4));
    EXPECT_EQ(box.currentText(), QStringLiteral("LE"));
    EXPECT_EQ(clicks.count(), 1);
}

// A list as wide as widthFor() gives an entry shows that entry whole once it
// is chosen, as wide as the list's own measure of its entries asks.
TEST_F(ControlsTest, AListAsWideAsAnEntryNeedsShowsItWhole)
{
    for (const QString &entry : {QStringLiteral("0101 - PEINADO"),
                                 QStringLiteral("9999 - MASAJE DESCONTRACTURANTE Y MODELADO"),
                                 QStringLiteral("0105 - ÑANDÚ, ÁGUILA Y ÜÑAS"), QStringLiteral("W")}) {
        SCOPED_TRACE(entry.toStdString());
        ui::ComboBox box;
        box.addEntry(entry);
        box.setListIndex(0);
        // The width comes from widthFor() and the height from the box's own hint, so a choice that
        // is cut off can only be due to the width.
        box.resize(box.widthFor(entry), box.sizeHint().height());
        EXPECT_TRUE(showsChoiceWhole(&box));
        EXPECT_LE(box.sizeHint().width(), box.width());
    }
}

// A list filled only when first needed: "(todos)" first, the rest later.
struct DeferredBox
{
    ui::ComboBox box;
    // Counts the runs of the fill, which must never exceed one per box.
    int fills = 0;
    DeferredBox()
    {
        box.addEntry(QStringLiteral("(todos)"), 0);
        // The first entry is chosen before the fill is set, so the constructor itself cannot set
        // it off.
        box.setListIndex(0);
        // The fill captures this, so the object must stay where it was built. The combo box is a
        // QObject and cannot be copied, which keeps the struct from being copied too.
        box.setDeferredFill([this] {
            ++fills;
            for (int i = 1; i <= 3; ++i)
                box.addEntry(QStringLiteral("ALUMNO %1").arg(i), i);
        });
    }
};

TEST_F(ControlsTest, ADeferredListIsFilledOnceWhenFirstNeededAndKeepsItsChoice)
{
    // Each way in which the entries are first needed fills the list once.
    const std::vector<std::pair<const char *, std::function<void(DeferredBox &)>>> ways = {
        {"opened", [](DeferredBox &d) { d.box.showPopup(); d.box.hidePopup(); }},
        {"typed into", [](DeferredBox &d) { d.box.setFocus(); QTest::keyClick(&d.box, Qt::Key_End); }},
        {"asked to fill", [](DeferredBox &d) { d.box.ensureFilled(); }},
        {"an entry not there yet chosen by data", [](DeferredBox &d) { EXPECT_TRUE(d.box.selectData(2)); }},
        {"an entry not there yet chosen by text",
         [](DeferredBox &d) { EXPECT_TRUE(d.box.selectText(QStringLiteral("ALUMNO 3"))); }},
        {"an entry not there yet chosen by index", [](DeferredBox &d) { d.box.setListIndex(1); }},
    };
    for (const auto &[name, way] : ways) {
        SCOPED_TRACE(name);
        // A new box for each way, since a fill that has run is no longer pending.
        DeferredBox d;
        d.box.show();
        EXPECT_EQ(d.box.count(), 1);
        EXPECT_TRUE(d.box.fillPending());
        way(d);
        EXPECT_EQ(d.fills, 1);
        // The first entry plus the three that the fill adds.
        EXPECT_EQ(d.box.count(), 4);
        EXPECT_FALSE(d.box.fillPending());
        // Asking again must not run the fill a second time, which would double the entries.
        d.box.ensureFilled();
        EXPECT_EQ(d.fills, 1);
    }

    DeferredBox d;
    // The spy is attached after the constructor made its choice, so a click counted here could
    // only come from the fill.
    QSignalSpy clicks(&d.box, &ui::ComboBox::clicked);
    d.box.ensureFilled();
    EXPECT_EQ(d.box.currentText(), QStringLiteral("(todos)"));
    EXPECT_EQ(clicks.count(), 0);
    EXPECT_EQ(d.box.itemText(3), QStringLiteral("ALUMNO 3"));
}

TEST_F(ControlsTest, ADeferredListStaysUnfilledWhileOnlyItsFirstEntriesAreChosen)
{
    DeferredBox d;
    QSignalSpy clicks(&d.box, &ui::ComboBox::clicked);
    d.box.setListIndex(0);
    EXPECT_TRUE(d.box.selectData(0));
    EXPECT_TRUE(d.box.selectText(QStringLiteral("(todos)")));
    EXPECT_EQ(d.fills, 0);
    // Each of the three successful selections emits clicked, even though entry 0 was already
    // chosen. None needs the fill, because the entry is found among those already present.
    EXPECT_EQ(clicks.count(), 3);
    // The search has to run the fill before it can say no, so fills becomes 1 even though the call
    // fails and the choice remains.
    EXPECT_FALSE(d.box.selectData(9));   // not in the filled list either
    EXPECT_EQ(d.fills, 1);
    EXPECT_EQ(d.box.currentText(), QStringLiteral("(todos)"));
}

// ---- key filters

TEST_F(ControlsTest, NumericKeyFilterKeepsOnlyTheKeysOfANumber)
{
    // The two flags let a dot and a minus sign through; digits pass in all rows.
    struct Case { bool dot; bool minus; QString typed; QString kept; };
    // Refused keys are dropped one at a time without stopping the rest: "12a.-3" keeps 12.3 with
    // the dot allowed, 12-3 with the minus allowed, and would keep only 123 with neither.
    const Case cases[] = {
        {false, false, QStringLiteral("12a.-3 x"), QStringLiteral("123")},
        {true, false, QStringLiteral("12a.-3"), QStringLiteral("12.3")},
        {false, true, QStringLiteral("12a.-3"), QStringLiteral("12-3")},
        {true, true, QStringLiteral("-1.5"), QStringLiteral("-1.5")},
    };
    for (const Case &c : cases) {
        QLineEdit box;
        ui::setKeyFilter(&box, ui::numericKeyFilter(c.dot, c.minus));
        QTest::keyClicks(&box, c.typed);
        EXPECT_EQ(box.text(), c.kept) << c.typed.toStdString();
    }
}

TEST_F(ControlsTest, NumericKeyFilterLetsEditingKeysThrough)
{
    QLineEdit box;
    ui::setKeyFilter(&box, ui::numericKeyFilter());
    QTest::keyClicks(&box, QStringLiteral("1234"));
    // Backspace leaves 123, then Home and Delete take away the 1, which leaves 23. A filter that
    // judged these keys as characters would block them.
    QTest::keyClick(&box, Qt::Key_Backspace);
    QTest::keyClick(&box, Qt::Key_Home);
    QTest::keyClick(&box, Qt::Key_Delete);
    EXPECT_EQ(box.text(), QStringLiteral("23"));
    // Enter is swallowed by the filter itself.
    QSignalSpy returns(&box, &QLineEdit::returnPressed);
    // returnPressed must not fire, so code connected to that signal does not run from a box with
    // this filter.
    QTest::keyClick(&box, Qt::Key_Return);
    EXPECT_EQ(returns.count(), 0);
}

TEST_F(ControlsTest, NumericBoxOfTheTestWindow)
{
    ftest *w = ui::form<ftest>();
    w->show();
    // The window attached the filter to this box itself; the test only types.
    QTest::keyClicks(w->Text1[1], QStringLiteral("4x5"));
    EXPECT_EQ(w->Text1[1]->text(), QStringLiteral("45"));
}

TEST_F(ControlsTest, KeyFilterMayReplaceACharacterOrBeRemoved)
{
    QLineEdit box;
    // The filter returns the character to insert, so a key can be changed as well as let through.
    // toUpper() leaves the 1 as it is.
    ui::setKeyFilter(&box, [](QChar c) { return c.toUpper(); });
    QTest::sendKeyEvent(QTest::Click, &box, Qt::Key_Ntilde, QStringLiteral("ñ"), Qt::NoModifier);
    QTest::keyClicks(&box, QStringLiteral("u1"));
    EXPECT_EQ(box.text(), QStringLiteral("ÑU1"));
    // An empty function takes the filter off, so the next "a" stays lower case.
    ui::setKeyFilter(&box, {});
    QTest::keyClicks(&box, QStringLiteral("a"));
    EXPECT_EQ(box.text(), QStringLiteral("ÑU1a"));
}

// ---- names and units

TEST_F(ControlsTest, ControlArraysAreNamedWithTheirIndex)
{
    // The controls become children of this widget, which owns and deletes them.
    QWidget parent;
    ui::ControlArray<QLineEdit> Text1(QStringLiteral("Text1"));
    Text1.create(0, &parent);
    Text1.create(1, &parent);
    // Index 2 is left out on purpose, to show that an array may have gaps.
    Text1.create(3, &parent);
    EXPECT_EQ(Text1[1]->objectName(), QStringLiteral("Text1(1)"));
    EXPECT_EQ(Text1[1]->parentWidget(), &parent);
    EXPECT_EQ(parent.findChild<QLineEdit *>(QStringLiteral("Text1(3)")), Text1[3]);
    EXPECT_TRUE(Text1.contains(3));
    EXPECT_FALSE(Text1.contains(2));
    // The result is the control's index in the array and not its position: the third control
    // created has index 3. A widget that is not in the array gives -1.
    EXPECT_EQ(Text1.indexOf(Text1[3]), 3);
    EXPECT_EQ(Text1.indexOf(&parent), -1);
    // The size counts the controls that exist, so the gap at 2 is not included and size() cannot
    // serve as an upper bound for indexes.
    EXPECT_EQ(Text1.size(), 3);
    QList<int> indexes;
    for (const auto &[index, control] : Text1)
        indexes << index;
    EXPECT_EQ(indexes, QList<int>({0, 1, 3}));
    EXPECT_EQ(ui::controlName(QStringLiteral("command1"), 12), QStringLiteral("command1(12)"));
}

TEST_F(ControlsTest, TwipsAndPointsInPixels)
{
    // An inch is 1440 twips and is drawn as 96 pixels, so 15 twips make a pixel. The result is a
    // whole number: 1100 / 15 = 73.3 gives 73 and 830 / 15 = 55.3 gives 55.
    EXPECT_EQ(ui::twips(1440), 96);
    EXPECT_EQ(ui::twips(1100), 73);
    EXPECT_EQ(ui::twips(830), 55);
    EXPECT_EQ(ui::points(72), 96);
    // An inch is 72 points, so 9.75 * 96 / 72 = 13 exactly.
    EXPECT_EQ(ui::points(9.75), 13);
}
