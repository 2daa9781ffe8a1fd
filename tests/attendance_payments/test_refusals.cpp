// A write the database refuses looks the same wherever the class-day window
// meets it: a mark on the roll, a payment line, a class date's roll made.
#include "pagos_test.h"

#include "support/busy_file.h"
#include "support/param_name.h"

#include <QFileInfo>
#include <functional>
#include <memory>

using namespace pagos_test;

namespace {

struct RefusalCase
{
    const char *name;
    // Makes every write refused until what it returns goes.
    std::function<std::shared_ptr<void>(const QString &base1, const QString &key)> refuse;
    std::function<QString(const QString &base1)> words;
};

const RefusalCase kRefusals[] = {
    {"BusyFile",
     [](const QString &base1, const QString &key) { return std::make_shared<BusyFile>(base1, key); },
     [](const QString &) { return db::busyMessage(); }},
    // The journal's name a link into a folder that does not exist: no user,
    // root included, can make the journal there.
    {"FolderThatCannotBeWritten",
     [](const QString &base1, const QString &) -> std::shared_ptr<void> {
         const QString journal = base1 + QStringLiteral("-journal");
         if (!QFile::link(QStringLiteral("/nonexistent-folder-of-filial/journal"), journal))
             return nullptr;
         return std::shared_ptr<void>(new QString(journal), [](void *made) {
             auto *link = static_cast<QString *>(made);
             QFile::remove(*link);
             delete link;
         });
     },
     [](const QString &base1) { return db::folderNotWritableMessage(QFileInfo(base1).absolutePath()); }},
};

class RefusalLookTest : public PagosTest, public ::testing::WithParamInterface<RefusalCase>
{
};

TEST_P(RefusalLookTest, IsOneForAMarkAPaymentLineAndAClassDatesRoll)
{
    const RefusalCase &c = GetParam();
    open(1);
    loadMode();
    detailView();
    const QString words = c.words(base1());
    {
        const std::shared_ptr<void> refused = c.refuse(base1(), values.password);
        ASSERT_TRUE(refused);
        script().answer(ui::Answer::Ok).answer(ui::Answer::Ok).answer(ui::Answer::Ok);

        // A mark on the roll (the roll grid reports it).
        QTest::mouseClick(w->DBGrid2->viewport(), Qt::LeftButton, {}, w->DBGrid2->cellRect(0, 1).center());
        settle();
        QTest::keyClick(w->DBGrid2, 'n');
        settle();
        // A payment line (the window's report of the payments grid); Esc
        // then drops it.
        typeCell(0, 1, QStringLiteral("1"));
        typeCell(0, 3, QStringLiteral("500"));
        QTest::keyClick(w->DBGrid4, Qt::Key_Escape);
        settle();
        // A class date without its roll chosen in load mode (the window's
        // action).
        w->Combo1[1]->setListIndex(2);
        settle();
    }
    EXPECT_TRUE(ends.isEmpty());
    const QList<ui::ShownDialog> &shown = script().shown();
    ASSERT_EQ(shown.size(), 3) << script().messageTexts().join(QLatin1Char('|')).toStdString();
    for (const ui::ShownDialog &d : shown) {
        EXPECT_EQ(d.kind, ui::ShownDialog::Kind::Message);
        EXPECT_EQ(d.text, words);
        EXPECT_EQ(d.icon, ui::Icon::Warning) << d.text.toStdString();
        EXPECT_EQ(d.buttons, ui::Buttons::Ok);
        EXPECT_EQ(d.title, shown.at(0).title);
        EXPECT_EQ(d.defaultAnswer, shown.at(0).defaultAnswer);
    }
    // Nothing was written.
    EXPECT_EQ(count(QStringLiteral("select count(*) from pagos")), 0);
    EXPECT_EQ(count(QStringLiteral("select asiste from basasi where nrocur = 1001 and codalu = 1 "
                                   "and feccla = '2024-03-04 00:00:00'")),
              1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from basasi where feccla = '2024-03-11 00:00:00'")), 0);
}

INSTANTIATE_TEST_SUITE_P(Payments, RefusalLookTest, ::testing::ValuesIn(kRefusals), ParamName{});

} // namespace
