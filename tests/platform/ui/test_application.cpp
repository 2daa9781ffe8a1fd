// An error that escapes an event handler is stopped at the application and
// reported once with its text, instead of crossing Qt's event loop.
#include "platform/db/error.h"
#include "platform/fs/files.h"
#include "platform/ui/application.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>
#include <gtest/gtest.h>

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

TEST(ErrorText, ShowsNumberAndText)
{
    EXPECT_EQ(ui::errorText(db::Error(db::Error::Origin::System, ENOENT, QStringLiteral("no such file"))),
              QStringLiteral("Error 2: no such file"));
    const files::FileError file(EACCES, QStringLiteral("rename"), QStringLiteral("/x/base1.mdb"));
    EXPECT_TRUE(ui::errorText(file).startsWith(QStringLiteral("Error 13: ")));
    EXPECT_TRUE(ui::errorText(file).endsWith(QStringLiteral("(rename /x/base1.mdb)")));
    EXPECT_EQ(ui::errorText(std::runtime_error("plain")), QStringLiteral("plain"));
}

} // namespace
