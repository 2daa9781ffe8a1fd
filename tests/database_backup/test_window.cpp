// The progress window as it looks: frameless, out of the task bar, dark blue
// with its cyan frames and label, centred on the screen. The picture is
// written beside the build for a look.
#include "backup_test.h"

#include "database/fbac.h"
#include "resources/strings.h"

#include <QGuiApplication>
#include <QScreen>

using namespace backup_test;

TEST_F(BackupTest, ProgressWindowLayout)
{
    Module1::ventanasAbiertas = 1;   // as iniciaBackup leaves it
    int runs = 0;
    auto *w = new fbac([&runs] { ++runs; return backup::Outcome{}; }, [] { return true; });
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
