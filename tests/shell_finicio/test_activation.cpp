// The main window becoming active again: the reopening after a backup, the
// reload after an import, and a backup started from its button.
#include "finicio_test.h"

#include "platform/ui/dbwait.h"
#include "support/other_workstation.h"
#include "support/param_name.h"
#include "support/wait_limits.h"
#include "support/window_manager.h"

#include <QElapsedTimer>
#include <QScreen>
#include <QTimer>

#include <cerrno>

using namespace finicio_test;

namespace {

class FinicioActivationTest : public FinicioTest
{
protected:
    void SetUp() override
    {
        FinicioTest::SetUp();
        registerVisit(QStringLiteral("faltalum"));
    }

    // Another window over the main window, closed again: the main window
    // becomes the active one.
    void comeBack(const std::function<void()> &meanwhile)
    {
        QTest::mouseClick(w->command1[1], Qt::LeftButton);
        settle();
        meanwhile();
        ui::findForm(QStringLiteral("faltalum"))->unload();
        settle();
    }
};

} // namespace

TEST_F(FinicioActivationTest, AReopenRequestReopensTheConnectionFirst)
{
    open();
    std::optional<db::TableRecordset> onOldConnection;
    comeBack([&] {
        onOldConnection.emplace(Module1::baseDatos->table(QStringLiteral("maecur")));
        Module1::reabrirBase = 1;
        Module1::seleccion = QStringLiteral("otra");
    });
    EXPECT_EQ(Module1::reabrirBase, 0);
    ASSERT_NE(Module1::baseDatos, nullptr);
    EXPECT_TRUE(Module1::baseDatos->isOpen());
    // The previous connection was closed, not left beside the new one.
    EXPECT_ANY_THROW(onOldConnection->moveNext());
    EXPECT_EQ(listed(), (QList<int>{1002, 1009, 1001, 1008}));
    // With rows, the current course number is handed over again.
    EXPECT_EQ(Module1::seleccion, QStringLiteral("1002"));
}

TEST_F(FinicioActivationTest, WithoutRequestsOnlyTheSelectionIsSet)
{
    open();
    const db::Database *connection = Module1::baseDatos.get();
    comeBack([] { Module1::seleccion = QStringLiteral("otra"); });
    EXPECT_EQ(Module1::baseDatos.get(), connection);
    EXPECT_EQ(Module1::seleccion, QStringLiteral("1002"));
}

TEST_F(FinicioActivationTest, AfterAnImportTheBranchAndTheListsAreReloaded)
{
    for (int imported : {1, 2}) {
        SCOPED_TRACE(imported);
        Module1::datosFilial = fixtures::sampleBranchRecord();
        open();
        w->Combo1[1]->selectText(res(109));
        w->Combo1[0]->selectText(QStringLiteral("101-PEINADO"));
        w->Combo1[2]->selectText(QStringLiteral("03/") + QString::number(year()));
        std::optional<db::TableRecordset> onOldConnection;
        comeBack([&] {
            onOldConnection.emplace(Module1::baseDatos->table(QStringLiteral("maecur")));
            Module1::baseDatos->execute(QStringLiteral("update tatitulomaefil set maefil1 = ?"),
                                        {QStringLiteral("012") + QStringLiteral("NORTE").leftJustified(40)});
            Module1::baseDatos->execute(
                QStringLiteral("insert or ignore into maecur (codcur, descri) values (104, 'UÑAS')"));
            Module1::datosImportados = imported;
        });
        EXPECT_EQ(Module1::datosImportados, 0);
        EXPECT_TRUE(Module1::datosFilial.startsWith(QStringLiteral("012NORTE")));
        EXPECT_EQ(w->windowTitle(), res(101) + QStringLiteral(" - NORTE"));
        EXPECT_ANY_THROW(onOldConnection->moveNext());
        // Each entry once, the defaults chosen again, the list up to date.
        EXPECT_EQ(w->Combo1[0]->count(), 5);
        EXPECT_EQ(w->Combo1[0]->findText(QStringLiteral("104-UÑAS")), 4);
        EXPECT_EQ(w->Combo1[5]->count(), 4);
        EXPECT_EQ(w->Combo1[2]->count(), 13);
        EXPECT_EQ(w->Combo1[0]->listIndex(), 0);
        EXPECT_EQ(w->Combo1[1]->listIndex(), 1);
        EXPECT_EQ(w->Combo1[2]->currentText(), res(254));
        EXPECT_EQ(listed(), (QList<int>{1002, 1009, 1001, 1008}));
        EXPECT_EQ(w->Label4->text(), res(102) + QStringLiteral("4"));
        ui::unloadAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(FinicioActivationTest, ABackupFromTheMainWindowLeavesTheGridFilledAgain)
{
    QDir().mkpath(dir.file(QStringLiteral("copias")));
    open();
    bool closedMeanwhile = false;
    int rowsMeanwhile = -1;
    script()
        .saveFile(dir.file(QStringLiteral("copias/BACKUP")))
        .modal(QStringLiteral("fbac"),
               [&](ui::Form &form) {
                   closedMeanwhile = !Module1::baseDatos;
                   rowsMeanwhile = w->DBGrid1->recordCount();
                   letTheBackupRun(form);
               })
        .answer(ui::Answer::Ok);
    QTest::mouseClick(w->command1[0], Qt::LeftButton);
    settle();

    EXPECT_EQ(script().messageTexts(), QStringList{res(316)});
    EXPECT_TRUE(closedMeanwhile);
    EXPECT_EQ(rowsMeanwhile, 0);
    EXPECT_EQ(w->cadenafile, dir.file(QStringLiteral("copias")) + QLatin1Char('/'));
    EXPECT_EQ(QDir(dir.file(QStringLiteral("copias"))).entryList({QStringLiteral("*.bck")}, QDir::Files).size(), 1);
    EXPECT_EQ(Module1::ventanasAbiertas, 0);
    EXPECT_EQ(Module1::reabrirBase, 0);
    ASSERT_NE(Module1::baseDatos, nullptr);
    EXPECT_EQ(listed(), (QList<int>{1002, 1009, 1001, 1008}));
    EXPECT_EQ(w->Label4->text(), res(102) + QStringLiteral("4"));
}

namespace {

struct LostBackupCase
{
    const char *name;
    int waitMs;       // the ordinary wait (0: the program's own)
    bool busyTold;    // the other backup outlasts the wait: the busy words first
};

class FinicioLostBackupTest : public FinicioActivationTest, public ::testing::WithParamInterface<LostBackupCase>
{
};

} // namespace

// Two workstations press "Bac&kup" at the same moment and the other one wins
// the file: it has base1.mdb to itself from the moment this one lets go. This
// one's job is refused at once; its reopening waits for the other backup to
// end (asking whether to end the program when that takes longer than the
// wait, and waiting again on "No"), never ending the program unasked;
// message 342 tells the error, and the main window goes on with its data.
TEST_P(FinicioLostBackupTest, IsToldAndTheProgramGoesOn)
{
    const LostBackupCase &c = GetParam();
    WaitLimitsFor limits(c.waitMs ? db::WaitLimits{c.waitMs, c.waitMs} : db::waitLimits());
    QDir().mkpath(dir.file(QStringLiteral("copias")));
    open();
    // Out of the screen's middle, where the progress window stood: the
    // notice over the main window is told from one in the middle.
    window_manager::waitForFrame(w);
    w->move(w->pos() + QPoint(0, -40));
    (void)QTest::qWaitFor([this] {
        return window_manager::frameOf(w).center() != w->screen()->availableGeometry().center();
    }, 2000);
    window_manager::waitForFrame(w);
    ASSERT_GE((window_manager::frameOf(w).center() - w->screen()->availableGeometry().center()).manhattanLength(), 20);
    OtherWorkstation other(base1(), settings::current().password, OtherWorkstation::Holds::Exclusive);

    // The other backup ends once this one's reopening has met it (and, in
    // the long case, has told the busy words): its wait is told by the
    // notice over the main window, the progress window gone. The notice is
    // looked at once it has stood there a moment (painted on a real display).
    bool releasedWhileReopening = false;
    bool progressWhileReopening = false;
    QRect notice;
    QElapsedTimer noticeShown;
    QTimer watch;
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QWidget *shown = ui::databaseWaitNotice();
        const bool reopening = shown && shown->isVisible() && !Module1::baseDatos;
        const bool told = !c.busyTold || script().messageTexts().contains(backup::preguntaBaseOcupada());
        if (reopening && told && !noticeShown.isValid())
            noticeShown.start();
        if (reopening && told && noticeShown.elapsed() >= 500 && !other.released()) {
            notice = shown->geometry();   // a tool tip's kind of window: no frame
            progressWhileReopening = ui::findForm(QStringLiteral("fbac")) != nullptr;
            saveScreen({w, shown}, QStringLiteral("backup_reapertura_%1.png").arg(QString::fromLatin1(c.name)));
            other.release();
            releasedWhileReopening = true;
        }
    });
    script()
        .saveFile(dir.file(QStringLiteral("copias/BACKUP")))
        .modal(QStringLiteral("fbac"), [&](ui::Form &form) {
            ASSERT_TRUE(other.holding()) << other.failure().toStdString();
            watch.start();
            letTheBackupRun(form, 60000);
        });
    if (c.busyTold)
        script().answer(ui::Answer::No);
    script().answer(ui::Answer::Ok);
    QTest::mouseClick(w->command1[0], Qt::LeftButton);
    settle();
    watch.stop();
    limits.restore();

    EXPECT_TRUE(releasedWhileReopening);
    EXPECT_FALSE(progressWhileReopening);
    EXPECT_LE((notice.center() - window_manager::frameOf(w).center()).manhattanLength(), 2)
        << "the notice stood at " << notice.x() << "," << notice.y();
    const QStringList messages = script().messageTexts();
    ASSERT_EQ(messages.size(), c.busyTold ? 2 : 1) << messages.join(QLatin1Char('\n')).toStdString();
    if (c.busyTold) {
        EXPECT_EQ(messages.first(), backup::preguntaBaseOcupada());
    }
    EXPECT_TRUE(messages.last().startsWith(res(342) + QStringLiteral(" (Error ") + QString::number(EWOULDBLOCK)
                                           + QLatin1Char(':')))
        << messages.last().toStdString();
    EXPECT_TRUE(QDir(dir.file(QStringLiteral("copias"))).entryList({QStringLiteral("*.bck")}, QDir::Files).isEmpty());
    EXPECT_EQ(Module1::ventanasAbiertas, 0);
    EXPECT_EQ(Module1::reabrirBase, 0);
    ASSERT_NE(Module1::baseDatos, nullptr);
    EXPECT_FALSE(Module1::baseDatos->isExclusive());
    EXPECT_EQ(listed(), (QList<int>{1002, 1009, 1001, 1008}));
    EXPECT_EQ(w->Label4->text(), res(102) + QStringLiteral("4"));
}

const LostBackupCase kLostBackups[] = {
    {"ReopensOnceTheOtherEnds", 0, false},
    {"TellsTheBusyWordsAfterTheWait", 2000, true},
};
INSTANTIATE_TEST_SUITE_P(Backup, FinicioLostBackupTest, ::testing::ValuesIn(kLostBackups), ParamName{});

// The notice once more on a virtual display with a real window manager.
TEST(LostBackupUnderAWindowManager, TheWaitIsToldOverTheMainWindow)
{
    window_manager::runOnDisplay(QStringLiteral("Backup/FinicioLostBackupTest.IsToldAndTheProgramGoesOn/"
                                                "ReopensOnceTheOtherEnds"),
                                 120000);
}
