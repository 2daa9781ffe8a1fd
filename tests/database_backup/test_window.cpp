// The progress window as it looks: frameless, out of the task bar, dark blue
// with its cyan frames and label, centred on the screen. The picture is
// written beside the build for a look.
#include "backup_test.h"

#include "database/fbac.h"
#include "platform/ui/dbwait.h"
#include "resources/strings.h"
#include "support/wait_limits.h"
#include "support/window_manager.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTimer>

using namespace backup_test;

TEST_F(BackupTest, ProgressWindowLayout)
{
    Module1::ventanasAbiertas = 1;   // as iniciaBackup leaves it
    int runs = 0;
    auto *w = new fbac([&runs] { ++runs; return backup::Outcome{}; }, {});
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    w->Timer2->stop();   // only the look is tested here

    EXPECT_EQ(w->objectName(), QStringLiteral("fbac"));
    EXPECT_TRUE(w->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(w->windowFlags() & Qt::WindowType_Mask, Qt::Tool);
    EXPECT_EQ(w->palette().color(QPalette::Window), QColor(0, 0, 128));
    EXPECT_EQ(w->geometry().center(), QGuiApplication::primaryScreen()->availableGeometry().center());

    EXPECT_EQ(w->Label1->text(), res(317));
    EXPECT_TRUE(w->Label1->font().bold());
    EXPECT_DOUBLE_EQ(w->Label1->font().pointSizeF(), 9.75);
    EXPECT_LE(w->Label1->sizeHint().width(), w->Label1->width());
    EXPECT_LE(w->Label1->sizeHint().height(), w->Label1->height());
    ASSERT_EQ(w->Shape1.size(), 2);
    EXPECT_EQ(w->Shape1[0]->objectName(), QStringLiteral("Shape1(0)"));
    EXPECT_TRUE(w->rect().contains(w->Shape1[0]->geometry()));
    EXPECT_TRUE(w->Shape1[0]->geometry().contains(w->Shape1[1]->geometry()));
    EXPECT_TRUE(w->Shape1[1]->geometry().contains(w->Label1->geometry()));

    const QImage image = w->grab().toImage();
    EXPECT_EQ(image.pixelColor(2, 2), QColor(0, 0, 128));
    const QPoint onOuterFrame = w->Shape1[0]->geometry().topLeft() + QPoint(20, 0);
    EXPECT_EQ(image.pixelColor(onOuterFrame), QColor(0, 255, 255));
    EXPECT_EQ(image.pixelColor(w->Label1->geometry().topLeft() + QPoint(3, 3)), QColor(0, 255, 255));

    const QString folder = QStringLiteral(FILIAL_BINARY_DIR "/screenshots");
    QDir().mkpath(folder);
    EXPECT_TRUE(image.save(folder + QStringLiteral("/fbac.png")));
    w->Label1->setEnabled(false);
    EXPECT_TRUE(w->grab().save(folder + QStringLiteral("/fbac_greyed.png")));

    w->unload();
    EXPECT_EQ(Module1::ventanasAbiertas, 0);
    EXPECT_EQ(runs, 0);
}

// A wait for another workstation while the progress window shows tells of
// it beside the panel, a window too low to hold the notice: the blinking
// words stay in sight.
TEST_F(BackupTest, TheWaitNoticeLeavesTheProgressWordsInSight)
{
    Module1::ventanasAbiertas = 1;   // as iniciaBackup leaves it
    auto *w = new fbac([] { return backup::Outcome{}; }, {});
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    w->Timer2->stop();   // no job: only the notice over the panel
    window_manager::waitForFrame(w);
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));

    auto other = db::Database::open(base1(), kKey);
    other->begin();
    QRect notice;
    QImage picture;
    // At the wait's report past 900 ms (the notice long shown), however late
    // a busy machine brings it.
    WaitsTold waits;
    waits.then = [&](const db::WaitState &s) {
        if (s.finished || s.waitedMs < 900 || other->transactionDepth() == 0)
            return;
        if (QWidget *n = ui::databaseWaitNotice()) {
            notice = n->geometry();   // a tool tip's kind of window: no frame
            if (window_manager::onRealDisplay()) {
                window_manager::savePicture(w, QStringLiteral("fbac_espera.png"));
            } else {
                // The screen as the user sees it: the panel and the notice.
                picture = QImage(w->screen()->geometry().size(), QImage::Format_RGB32);
                picture.fill(QColor(0, 128, 128));
                QPainter painter(&picture);
                painter.drawPixmap(w->pos(), w->grab());
                painter.drawPixmap(n->pos(), n->grab());
            }
        }
        other->commit();
    };
    Module1::baseDatos->begin();
    Module1::baseDatos->rollback();
    ASSERT_TRUE(notice.isValid()) << "no notice while the write waited";
    const QRect words(w->Label1->mapToGlobal(QPoint(0, 0)), w->Label1->size());
    EXPECT_FALSE(notice.intersects(words));
    EXPECT_FALSE(notice.intersects(window_manager::frameOf(w)));
    EXPECT_TRUE(w->screen()->availableGeometry().contains(notice));
    if (!picture.isNull()) {
        const QString folder = QStringLiteral(FILIAL_BINARY_DIR "/screenshots");
        QDir().mkpath(folder);
        EXPECT_TRUE(picture.save(folder + QStringLiteral("/fbac_espera.png")));
    }
    w->unload();
}

TEST(ProgressWindowUnderAWindowManager, TheWaitNoticeLeavesTheWordsInSight)
{
    window_manager::runOnDisplay(QStringLiteral("BackupTest.TheWaitNoticeLeavesTheProgressWordsInSight"), 120000);
}
