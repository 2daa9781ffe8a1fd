// A long piece of work in the window's thread: the window's controls
// disabled meanwhile, the user's input dropped (but in a dialog the work
// shows), the windows painting when the work asks.
#include "platform/ui/long_work.h"
#include "testwindow.h"
#include "ui_test.h"

#include <QDialog>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QThread>
#include <QTimer>

namespace {

class LongWorkTest : public UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        start = new QPushButton(QStringLiteral("Iniciar"), &window);
        box = new QLineEdit(&window);
        status = new QLabel(QStringLiteral("estado"), &window);
        off = new QPushButton(QStringLiteral("Apagado"), &window);
        off->setEnabled(false);
        QObject::connect(start, &QPushButton::clicked, [this] { ++clicks; });
        QObject::connect(&otherButton, &QPushButton::clicked, [this] { ++clicks; });
        window.show();
        otherButton.show();
    }

    QWidget window;
    QPushButton *start = nullptr;
    QLineEdit *box = nullptr;
    QLabel *status = nullptr;
    QPushButton *off = nullptr;
    QPushButton otherButton{QStringLiteral("Otra ventana")};
    int clicks = 0;
};

TEST_F(LongWorkTest, TheWindowsControlsAreDisabledMeanwhile)
{
    {
        const ui::LongWork work(&window);
        EXPECT_FALSE(start->isEnabled());
        EXPECT_FALSE(box->isEnabled());
        EXPECT_FALSE(off->isEnabled());
        EXPECT_TRUE(status->isEnabled());   // a label takes no input: it stays as it is
        EXPECT_TRUE(ui::busyPointerShown());
    }
    EXPECT_TRUE(start->isEnabled());
    EXPECT_TRUE(box->isEnabled());
    EXPECT_FALSE(off->isEnabled());         // disabled before, disabled after
    EXPECT_FALSE(ui::busyPointerShown());
}

TEST_F(LongWorkTest, WhatTheUserDoesMeanwhileIsDroppedNotKeptForLater)
{
    {
        ui::LongWork work(&window);
        QTest::mouseClick(&otherButton, Qt::LeftButton);
        QTest::keyClick(&otherButton, Qt::Key_Space);
        QTest::keyClicks(box, QStringLiteral("12"));
        QThread::msleep(ui::LongWork::kPaintEveryMs + 10);
        work.keepPainting();
        EXPECT_EQ(clicks, 0);
    }
    settle();
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(box->text(), QString());

    // Afterwards the windows answer again.
    QTest::mouseClick(&otherButton, Qt::LeftButton);
    QTest::mouseClick(start, Qt::LeftButton);
    EXPECT_EQ(clicks, 2);
}

// A message the work shows meanwhile takes the user's answer.
TEST_F(LongWorkTest, ADialogTheWorkShowsTakesTheUsersInput)
{
    const ui::LongWork work(&window);
    QDialog dialog;
    dialog.setModal(true);
    QPushButton ok(QStringLiteral("Aceptar"), &dialog);
    QObject::connect(&ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    QTimer::singleShot(0, [&] { QTest::mouseClick(&ok, Qt::LeftButton); });
    QTimer::singleShot(60000, &dialog, &QDialog::reject);   // never blocks the test, however slow the click
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
}

// Another program window activated while the work runs does not do its
// activation work (which may write, and would wait behind the work's own
// write), and text typed through an input method is dropped as keys are:
// neither is kept for later.
TEST_F(LongWorkTest, ActivationWorkAndInputMethodTextAreDroppedToo)
{
    ftest *f = nullptr;
    fotra *o = nullptr;
    ASSERT_TRUE(showBothWithTheFirstActive(&f, &o));
    auto typeThroughAnInputMethod = [o] {
        QInputMethodEvent event;
        event.setCommitString(QStringLiteral("ñu"));
        QCoreApplication::sendEvent(o->Text1, &event);
    };
    {
        ui::LongWork work(f);
        o->activateWindow();
        (void)QTest::qWaitForWindowActive(o);
        QThread::msleep(ui::LongWork::kPaintEveryMs + 10);
        work.keepPainting();
        settle();
        typeThroughAnInputMethod();
        EXPECT_EQ(testLog(), QStringList());
        EXPECT_EQ(o->Text1->text(), QString());
    }
    settle();
    EXPECT_EQ(testLog(), QStringList());
    EXPECT_EQ(ui::currentForm(), f);

    // Afterwards both reach the window again.
    typeThroughAnInputMethod();
    EXPECT_EQ(o->Text1->text(), QStringLiteral("ñu"));
    ASSERT_TRUE(activate(f));
    ASSERT_TRUE(activate(o));
    settle();
    EXPECT_EQ(testLog(), QStringList{QStringLiteral("activate fotra")});
}

TEST_F(LongWorkTest, KeepPaintingProcessesThePendingEventsAtMostEvery50Ms)
{
    ui::LongWork::keepPaintingCurrent();   // none running: nothing happens
    ui::LongWork work(&window);
    int ran = 0;
    QTimer::singleShot(0, [&ran] { ++ran; });
    work.keepPainting();   // at once: too soon
    EXPECT_EQ(ran, 0);
    QThread::msleep(ui::LongWork::kPaintEveryMs + 10);
    ui::LongWork::keepPaintingCurrent();
    EXPECT_EQ(ran, 1);
}

} // namespace
