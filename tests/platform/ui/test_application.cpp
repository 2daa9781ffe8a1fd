// An error that escapes a handler is stopped where Qt calls the handler (or,
// the last net, at the application) and reported once with its text,
// instead of crossing Qt's own code.
#include "platform/db/database.h"
#include "platform/fs/files.h"
#include "platform/ui/application.h"
#include "platform/ui/combobox.h"
#include "platform/ui/form.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPushButton>
#include <QWidget>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cerrno>
#include <functional>
#include <stdexcept>

namespace {

class Thrower : public QWidget
{
public:
    std::function<void()> action;

protected:
    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::User)
            action();
        return QWidget::event(e);
    }
};

class UntrappedTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        previous_ = ui::setUntrappedHandler([this](const std::exception &error) {
            reported.append(ui::errorText(error));
        });
    }
    void TearDown() override { ui::setUntrappedHandler(previous_); }

    QStringList reported;

private:
    ui::UntrappedHandler previous_;
};

TEST_F(UntrappedTest, ErrorLeavingAnEventHandlerIsReportedOnceWithItsText)
{
    ASSERT_NE(dynamic_cast<ui::Application *>(QCoreApplication::instance()), nullptr);
    Thrower w;
    w.action = [] { throw db::Error(db::Error::Origin::Engine, 19, QStringLiteral("constraint failed")); };
    QEvent event(QEvent::User);
    EXPECT_TRUE(QCoreApplication::sendEvent(&w, &event));
    ASSERT_EQ(reported.size(), 1);
    EXPECT_EQ(reported[0], QStringLiteral("Error 19: constraint failed"));

    // The application goes on delivering events afterwards.
    w.action = [] {};
    QCoreApplication::sendEvent(&w, &event);
    EXPECT_EQ(reported.size(), 1);
}

TEST_F(UntrappedTest, ErrorOfAHandlerStopsWhereQtCallsIt)
{
    // Called from a signal the program raises itself: nothing may unwind
    // through the signal's code back to the caller.
    int chosen = -1;   // before the combo box, so that it outlives the handler
    ui::ComboBox combo;
    combo.addEntry(QStringLiteral("uno"));
    combo.addEntry(QStringLiteral("dos"));
    QObject::connect(&combo, &ui::ComboBox::clicked, &combo, ui::guarded([&chosen](int index) {
        chosen = index;
        throw db::Error(db::Error::Origin::Engine, 19, QStringLiteral("constraint failed"));
    }));
    // A handler may leave out the signal's arguments.
    QObject::connect(&combo, &ui::ComboBox::clicked, &combo, ui::guarded([] { throw 42; }));
    EXPECT_NO_THROW(combo.setListIndex(1));
    EXPECT_EQ(chosen, 1);
    EXPECT_EQ(reported, QStringList({QStringLiteral("Error 19: constraint failed"),
                                     QStringLiteral("error inesperado")}));

    // A window's button action, also when the program presses the button.
    reported.clear();
    ui::Form form;
    auto *button = new QPushButton(&form);
    int pressed = 0;
    form.onClick(button, [&pressed] {
        ++pressed;
        throw std::runtime_error("sin conexión");
    });
    EXPECT_NO_THROW(button->click());
    EXPECT_NO_THROW(button->click());
    EXPECT_EQ(pressed, 2);
    EXPECT_EQ(reported, QStringList({QStringLiteral("sin conexión"), QStringLiteral("sin conexión")}));
}

TEST(ErrorText, ShowsNumberAndText)
{
    EXPECT_EQ(ui::errorText(db::Error(db::Error::Origin::System, ENOENT, QStringLiteral("no such file"))),
              QStringLiteral("Error 2: no such file"));
    const files::FileError file(EACCES, QStringLiteral("rename"), QStringLiteral("/x/base1.mdb"));
    EXPECT_TRUE(ui::errorText(file).startsWith(QStringLiteral("Error 13: ")));
    EXPECT_TRUE(ui::errorText(file).endsWith(QStringLiteral("(rename /x/base1.mdb)")));
    EXPECT_EQ(ui::errorText(std::runtime_error("plain")), QStringLiteral("plain"));
}

// Another workstation held the file past the wait: the user reads words, not
// the engine's number.
TEST(ErrorText, ABusyRefusalIsItsWordsAlone)
{
    EXPECT_EQ(ui::errorText(db::Error(db::Error::Origin::Engine, SQLITE_BUSY, db::busyMessage())),
              db::busyMessage());
    EXPECT_EQ(ui::errorText(db::Error(db::Error::Origin::Engine, SQLITE_BUSY, db::busyMessage(true))),
              db::busyMessage(true));
}

} // namespace
