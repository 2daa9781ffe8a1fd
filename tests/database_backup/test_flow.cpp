// The backup as the user starts it from the main window: the destination
// dialog, the progress window and its timers, the messages, the counting of
// open windows and the connection reopened afterwards.
#include "backup_test.h"

#include "database/fbac.h"
#include "platform/ui/application.h"
#include "platform/ui/dbwait.h"
#include "resources/strings.h"
#include "shell/forms.h"
#include "support/other_workstation.h"
#include "support/param_name.h"
#include "support/window_manager.h"
#include "support/wait_limits.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QTextLayout>
#include <QTimer>
#include <cerrno>
#include <cstring>
#include <sqlite3.h>

using namespace backup_test;

namespace {

struct SeenInWindow
{
    int ventanasAbiertas = -1;
    bool baseCerrada = false;
    int reabrirBase = -1;
    QString texto;
    int intervalo1 = 0;
    int intervalo2 = 0;
    bool timersActivos = false;
    bool titilo = false;       // the label was seen greyed at some moment
    qint64 msHastaElFin = 0;   // from the window shown to its unload
    int ticks = 0;             // of Timer2, from the window shown to its unload
};

class BackupFlowTest : public BackupTest
{
protected:
    void SetUp() override
    {
        BackupTest::SetUp();
        host.script = &script();
    }

    // Runs the job in the shown window, with short timers unless `realTimers`.
    std::function<void(ui::Form &)> drive(bool realTimers = false)
    {
        return [this, realTimers](ui::Form &form) {
            auto *w = qobject_cast<fbac *>(&form);
            ASSERT_NE(w, nullptr);
            seen.ventanasAbiertas = Module1::ventanasAbiertas;
            seen.baseCerrada = !Module1::baseDatos;
            seen.reabrirBase = Module1::reabrirBase;
            seen.texto = w->Label1->text();
            seen.intervalo1 = w->Timer1->interval();
            seen.intervalo2 = w->Timer2->interval();
            seen.timersActivos = w->Timer1->isActive() && w->Timer2->isActive();
            if (!realTimers) {
                w->Timer1->setInterval(5);
                w->Timer2->setInterval(20);
            }
            QObject::connect(w->Timer2, &QTimer::timeout, w, [this] { ++seen.ticks; });
            QPointer<ui::Form> p(w);
            QElapsedTimer clock;
            clock.start();
            // Until the job has run and the window gone: a bound that only a
            // hang reaches.
            while (p && p->isLoaded() && clock.elapsed() < 60000) {
                if (!p->findChild<QLabel *>(QStringLiteral("Label1"))->isEnabled())
                    seen.titilo = true;
                QTest::qWait(5);
            }
            seen.msHastaElFin = clock.elapsed();
        };
    }

    void start()
    {
        today_ = QDate::currentDate();
        iniciaBackup(host);
        tomorrow_ = QDate::currentDate();
    }

    // The name the job gave the file: the weekday of the day it ran.
    bool isTodaysName(const QString &name) const
    {
        return name == backup::backupFileName(QStringLiteral("012"), today_)
               || name == backup::backupFileName(QStringLiteral("012"), tomorrow_);
    }

    FakeMainWindow host;
    SeenInWindow seen;

private:
    QDate today_, tomorrow_;
};

} // namespace

TEST_F(BackupFlowTest, SuccessfulBackup)
{
    host.cadena = QStringLiteral("anterior");
    script().saveFile(inDestination(QStringLiteral("BACKUP")))
        .modal(QStringLiteral("fbac"), drive())
        .answer(ui::Answer::Ok);
    start();

    // The destination dialog.
    ASSERT_GE(script().shown().size(), 1);
    const ui::ShownDialog &dialog = script().shown().at(0);
    EXPECT_EQ(dialog.kind, ui::ShownDialog::Kind::SaveFile);
    EXPECT_EQ(dialog.title, res(312));
    EXPECT_EQ(dialog.filterDescription, QStringLiteral("Archivos de backup (*.bck)"));
    EXPECT_EQ(dialog.filterPatterns, QStringList{"*.bck"});
    EXPECT_EQ(dialog.directory, dir.path());
    EXPECT_EQ(dialog.defaultText, QStringLiteral("BACKUP"));
    EXPECT_EQ(host.cadena, destination() + QLatin1Char('/'));

    // While the window was up: counted once, every connection closed.
    EXPECT_EQ(seen.ventanasAbiertas, 1);
    EXPECT_TRUE(seen.baseCerrada);
    EXPECT_EQ(host.cierres, 1);
    EXPECT_TRUE(host.baseAbiertaAlCerrar);
    EXPECT_EQ(seen.reabrirBase, 1);
    EXPECT_EQ(seen.texto, res(317));

    EXPECT_EQ(script().messageTexts(), QStringList{res(316)});

    // The file under the day's name, no file named BACKUP, nothing else.
    const QStringList entries = destinationEntries();
    ASSERT_EQ(entries.size(), 1) << entries.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(isTodaysName(entries.at(0))) << entries.at(0).toStdString();
    {
        auto copy = db::Database::open(inDestination(entries.at(0)), kKey, db::Sharing::Shared,
                                       db::Access::ReadOnly);
        EXPECT_EQ(dump(*copy), original());
    }
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("base2.mdb"))));

    // Back in the main window: counter at 0, reopened once, the progress
    // window gone by then, and then told that the user may go on.
    EXPECT_EQ(Module1::ventanasAbiertas, 0);
    EXPECT_EQ(host.aperturas, 1);
    EXPECT_FALSE(host.progresoAlAbrir);
    EXPECT_EQ(host.mensajesAntesDeAbrir, 0);
    EXPECT_EQ(host.filasDeLaGrilla, fixtures::kSampleCourseInstances);
    ASSERT_TRUE(Module1::baseDatos);
    EXPECT_FALSE(Module1::baseDatos->isExclusive());
    EXPECT_EQ(dump(*Module1::baseDatos), original());
    EXPECT_EQ(Module1::reabrirBase, 0);
    EXPECT_EQ(ui::findForm(QStringLiteral("fbac")), nullptr);
}

TEST_F(BackupFlowTest, ReadOnlyBackupFileShowsTheErrorAndReopens)
{
    QFile old(inDestination(backup::backupFileName(QStringLiteral("012"), QDate::currentDate())));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("protected");
    old.close();
    ASSERT_TRUE(old.setPermissions(QFileDevice::ReadOwner));
    const QByteArray before = bytes(base1());

    script().saveFile(inDestination(QStringLiteral("x")))
        .modal(QStringLiteral("fbac"), drive())
        .answer(ui::Answer::Ok);
    start();

    // Not a matter of open windows: the file, and whom to ask.
    EXPECT_EQ(script().messageTexts(),
              QStringList{QStringLiteral("Error al intentar hacer backup. No se puede escribir en el archivo de "
                                         "backup %1; pida al administrador permiso de escritura en ese archivo e "
                                         "intente nuevamente.")
                              .arg(old.fileName())});
    EXPECT_EQ(script().shown().last().icon, ui::Icon::Warning);
    EXPECT_EQ(bytes(base1()), before);
    EXPECT_EQ(bytes(old.fileName()), QByteArray("protected"));
    EXPECT_EQ(destinationEntries(), QStringList{QFileInfo(old.fileName()).fileName()});

    EXPECT_EQ(Module1::ventanasAbiertas, 0);
    EXPECT_EQ(host.aperturas, 1);
    EXPECT_FALSE(host.progresoAlAbrir);         // the progress window gone first
    EXPECT_EQ(host.mensajesAntesDeAbrir, 0);   // reopened before the message
    EXPECT_EQ(host.filasDeLaGrilla, fixtures::kSampleCourseInstances);
    ASSERT_TRUE(Module1::baseDatos);
    EXPECT_EQ(dump(*Module1::baseDatos), original());
    EXPECT_EQ(Module1::reabrirBase, 0);
}

TEST_F(BackupFlowTest, DatabaseHeldByAnotherProgram)
{
    auto otherProgram = db::Database::open(base1(), kKey);
    const QByteArray before = bytes(base1());
    script().saveFile(inDestination(QStringLiteral("BACKUP")))
        .modal(QStringLiteral("fbac"), drive())
        .answer(ui::Answer::Ok);
    start();

    const QStringList messages = script().messageTexts();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.at(0).startsWith(res(342) + QStringLiteral(" (Error %1: el archivo ").arg(EWOULDBLOCK)))
        << messages.at(0).toStdString();
    EXPECT_TRUE(messages.at(0).endsWith(QStringLiteral(").")));
    EXPECT_EQ(bytes(base1()), before);
    EXPECT_TRUE(destinationEntries().isEmpty());
    EXPECT_EQ(Module1::ventanasAbiertas, 0);
    EXPECT_EQ(host.aperturas, 1);
    ASSERT_TRUE(Module1::baseDatos);

    // The refusal has the look of every other refused write: its icon, its
    // button, its title.
    const ui::ShownDialog refusal = script().shown().last();
    script().answer(ui::Answer::Ok);
    ui::tellRefusedWrite(db::busyMessage());
    const ui::ShownDialog other = script().shown().last();
    EXPECT_EQ(refusal.kind, ui::ShownDialog::Kind::Message);
    EXPECT_EQ(refusal.icon, ui::Icon::Warning);
    EXPECT_EQ(refusal.icon, other.icon);
    EXPECT_EQ(refusal.buttons, other.buttons);
    EXPECT_EQ(refusal.title, other.title);
    EXPECT_EQ(refusal.defaultAnswer, other.defaultAnswer);
}

TEST_F(BackupFlowTest, CancelledDialogChangesNothing)
{
    host.cadena = QStringLiteral("anterior");
    db::Database *connection = Module1::baseDatos.get();
    script().cancelSaveFile();
    start();

    EXPECT_EQ(script().shown().size(), 1);   // the dialog, nothing after it
    EXPECT_EQ(Module1::ventanasAbiertas, 0);
    EXPECT_EQ(host.cadena, QStringLiteral("anterior"));
    EXPECT_EQ(host.cierres, 0);
    EXPECT_EQ(host.aperturas, 0);
    EXPECT_EQ(Module1::baseDatos.get(), connection);
    EXPECT_TRUE(connection->isOpen());
    EXPECT_EQ(Module1::reabrirBase, 0);
    EXPECT_TRUE(destinationEntries().isEmpty());
}

TEST_F(BackupFlowTest, WindowClosedBeforeTheJobDoesNothingButReopen)
{
    QPointer<ui::Form> window;
    script().saveFile(inDestination(QStringLiteral("BACKUP")))
        .modal(QStringLiteral("fbac"), [&window](ui::Form &w) {
            window = &w;
            w.close();
        });
    start();

    EXPECT_TRUE(script().messageTexts().isEmpty());
    EXPECT_TRUE(destinationEntries().isEmpty());
    EXPECT_EQ(Module1::ventanasAbiertas, 0);
    EXPECT_EQ(host.aperturas, 1);
    ASSERT_TRUE(Module1::baseDatos);
    // Gone with its timers: nothing runs the job later.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
}

TEST_F(BackupFlowTest, JobRunsOnTheSecondTickWhileTheLabelBlinks)
{
    script().saveFile(inDestination(QStringLiteral("BACKUP")))
        .modal(QStringLiteral("fbac"), drive(true))
        .answer(ui::Answer::Ok);
    start();

    EXPECT_EQ(seen.intervalo1, 400);
    EXPECT_EQ(seen.intervalo2, 1000);
    EXPECT_TRUE(seen.timersActivos);
    EXPECT_TRUE(seen.titilo);
    // Two ticks of 1000 ms (Qt may fire a coarse timer up to 5 % early): the
    // job ran on the second, however late a busy machine fired them.
    EXPECT_GE(seen.msHastaElFin, 1800);
    EXPECT_EQ(seen.ticks, 2);
    EXPECT_EQ(script().messageTexts(), QStringList{res(316)});
}

// The main window's activation may still be pending when the progress window
// shows (it sets reabrirBase at once): the reopen it asks for waits for the
// job, which must find the file free, and happens once, after it.
TEST_F(BackupFlowTest, ActivationQueuedBeforeTheJobReopensOnlyAfterIt)
{
    int aperturasDuranteLaEspera = -1;
    script().saveFile(inDestination(QStringLiteral("BACKUP")))
        .modal(QStringLiteral("fbac"),
               [this, &aperturasDuranteLaEspera](ui::Form &form) {
                   backup::reabrePendiente(host);   // the main window's activation
                   aperturasDuranteLaEspera = host.aperturas;
                   drive()(form);
               })
        .answer(ui::Answer::Ok);
    start();

    EXPECT_EQ(aperturasDuranteLaEspera, 0);
    EXPECT_EQ(script().messageTexts(), QStringList{res(316)});
    EXPECT_EQ(destinationEntries().size(), 1);
    EXPECT_EQ(host.aperturas, 1);
    EXPECT_EQ(host.mensajesAntesDeAbrir, 0);
    ASSERT_TRUE(Module1::baseDatos);
    EXPECT_EQ(Module1::reabrirBase, 0);
}

namespace {

struct LostBackupAnswer
{
    const char *name;
    bool ends;   // "Sí" to the first question (else "No" twice)
};

class BackupLostTest : public BackupFlowTest, public ::testing::WithParamInterface<LostBackupAnswer>
{
protected:
    void SetUp() override
    {
        BackupFlowTest::SetUp();
        shell::registerAllForms();   // the end of the program as the shell makes it
    }
};

} // namespace

// Another workstation's backup wins the file and keeps it past the wait.
// The progress window goes at once: nothing is copied any more. The
// reopening's wait is told as every wait for another workstation is: the
// notice names the other workstation and counts the seconds waited, on from
// one wait to the next, and goes while the user is asked. After each wait
// the user is asked whether to end the program: "No" waits on, asked again
// after the next wait, until the other backup lets the file go; then the
// connection opens and this backup's failure is told. "Sí" ends the program
// as its exit button does: every window unloaded, the database closed,
// nothing more asked or reopened.
TEST_P(BackupLostTest, AfterEachWaitTheUserWaitsOnOrEndsTheProgram)
{
    const LostBackupAnswer &c = GetParam();
    WaitLimitsFor limits(db::WaitLimits{1000, 1000});
    OtherWorkstation other(base1(), kKey, OtherWorkstation::Holds::Exclusive);

    // What the wait told the window layer, and how many questions had been
    // asked by then; the notice itself goes on showing it.
    struct Told
    {
        db::WaitState state;
        qsizetype questions;
    };
    QList<Told> told;
    const auto questions = [this] { return script().messageTexts().count(backup::preguntaBaseOcupada()); };
    const db::WaitObserver notice = db::setWaitObserver({});
    struct PutBack
    {
        db::WaitObserver observer;
        ~PutBack() { db::setWaitObserver(observer); }
    } putBack{notice};
    db::setWaitObserver([&](const db::WaitState &s) {
        told.append({s, questions()});
        notice(s);
    });

    QStringList noticeTexts;   // each text the notice showed, in order
    bool progressWhileWaiting = false;
    QTimer watch;
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (auto *shown = qobject_cast<QLabel *>(ui::databaseWaitNotice()); shown && shown->isVisible()) {
            if (noticeTexts.isEmpty() || noticeTexts.last() != shown->text()) {
                noticeTexts << shown->text();
                if (noticeTexts.size() == 2) {
                    QDir().mkpath(QStringLiteral(FILIAL_BINARY_DIR "/screenshots"));
                    shown->grab().save(QStringLiteral(FILIAL_BINARY_DIR "/screenshots/backup_espera_reapertura.png"));
                }
            }
            progressWhileWaiting = progressWhileWaiting || ui::findForm(QStringLiteral("fbac"));
        }
        if (!c.ends && !other.released() && questions() == 2)
            other.release();
    });
    script().saveFile(inDestination(QStringLiteral("BACKUP")))
        .modal(QStringLiteral("fbac"), [&](ui::Form &form) {
            ASSERT_TRUE(other.holding()) << other.failure().toStdString();
            watch.start();
            drive()(form);
        });
    if (c.ends) {
        script().answer(ui::Answer::Yes);
    } else {
        script().answer(ui::Answer::No).answer(ui::Answer::No).answer(ui::Answer::Ok);
    }
    start();
    watch.stop();
    limits.restore();

    const QList<ui::ShownDialog> &shown = script().shown();
    ASSERT_GE(shown.size(), 3);
    const ui::ShownDialog &question = shown.at(2);
    EXPECT_EQ(question.text, backup::preguntaBaseOcupada());
    EXPECT_EQ(question.buttons, ui::Buttons::YesNo);
    EXPECT_EQ(question.defaultAnswer, ui::Answer::No);   // Enter waits on
    EXPECT_EQ(ui::findForm(QStringLiteral("fbac")), nullptr);
    EXPECT_EQ(Module1::ventanasAbiertas, 0);
    EXPECT_EQ(Module1::reabrirBase, 0);
    EXPECT_TRUE(destinationEntries().isEmpty());

    // The wait as the user saw it: the notice over the program, naming the
    // other workstation, the progress window gone; its seconds count on
    // after each "No"; it is gone while the user is asked, and at the end.
    ASSERT_FALSE(noticeTexts.isEmpty()) << "no notice while the reopening waited";
    EXPECT_EQ(noticeTexts.first(), QStringLiteral("Otra estación tiene la base de datos en uso exclusivo.\n"
                                                  "Esperando la base de datos…"));
    EXPECT_FALSE(progressWhileWaiting);
    ASSERT_FALSE(told.isEmpty());
    for (qsizetype i = 0; i < told.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(told.at(i).state.heldExclusively);
        if (i > 0 && told.at(i).questions != told.at(i - 1).questions) {
            EXPECT_TRUE(told.at(i - 1).state.finished) << "the notice stayed while the user was asked";
            EXPECT_GE(told.at(i).state.waitedMs, told.at(i - 1).state.waitedMs) << "the seconds began again";
        }
    }
    EXPECT_TRUE(told.last().state.finished);
    EXPECT_EQ(ui::databaseWaitNotice(), nullptr);
    for (const QWidget *window : QApplication::topLevelWidgets())
        EXPECT_FALSE(window->objectName() == QLatin1String("esperaBase") && window->isVisible())
            << "a notice stayed on the screen";

    if (c.ends) {
        EXPECT_EQ(script().messageTexts(), QStringList{backup::preguntaBaseOcupada()});
        EXPECT_EQ(ends, QList<int>{0});
        EXPECT_TRUE(ui::loadedForms().isEmpty());
        EXPECT_FALSE(Module1::baseDatos);
        return;
    }
    EXPECT_TRUE(noticeTexts.contains(QStringLiteral("Otra estación tiene la base de datos en uso exclusivo.\n"
                                                    "Esperando la base de datos… (1 s)")))
        << noticeTexts.join(QLatin1Char('|')).toStdString();
    const QStringList messages = script().messageTexts();
    ASSERT_EQ(messages.size(), 3) << messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(messages.at(1), backup::preguntaBaseOcupada());
    EXPECT_TRUE(messages.at(2).startsWith(res(342) + QStringLiteral(" (Error %1: ").arg(EWOULDBLOCK)))
        << messages.at(2).toStdString();
    EXPECT_TRUE(ends.isEmpty());
    EXPECT_EQ(host.filasDeLaGrilla, fixtures::kSampleCourseInstances);
    ASSERT_TRUE(Module1::baseDatos);
    EXPECT_FALSE(Module1::baseDatos->isExclusive());
    EXPECT_EQ(dump(*Module1::baseDatos), original());
}

INSTANTIATE_TEST_SUITE_P(Answers, BackupLostTest,
                         ::testing::Values(LostBackupAnswer{"WaitsOn", false}, LostBackupAnswer{"EndsTheProgram", true}),
                         ParamName{});

// A reopening that fails otherwise while it waits (the file damaged once the
// other workstation let it go) takes its notice away and hands the error on
// as it came, for the user to be told.
TEST_F(BackupFlowTest, AReopeningThatFailsOtherwiseTakesItsNoticeAwayAndPassesTheErrorOn)
{
    struct Host : FakeMainWindow
    {
        QElapsedTimer clock;
        bool noticeSeen = false;
        void activa() override
        {
            if (!clock.isValid())
                clock.start();
            if (QWidget *shown = ui::databaseWaitNotice(); shown && shown->isVisible())
                noticeSeen = true;
            if (!noticeSeen && clock.elapsed() < 5000)
                throw db::Error(db::Error::Origin::System, EWOULDBLOCK, QStringLiteral("en uso"));
            throw db::Error(db::Error::Origin::Engine, SQLITE_CORRUPT, QStringLiteral("dañada"));
        }
    } failing;
    Module1::reabrirBase = 1;
    try {
        backup::reabrePendiente(failing);
        ADD_FAILURE() << "the reopening's error did not come out";
    } catch (const db::Error &e) {
        EXPECT_EQ(e.code(), SQLITE_CORRUPT);
        EXPECT_EQ(e.message(), QStringLiteral("dañada"));
    }
    EXPECT_TRUE(failing.noticeSeen);
    QWidget *shown = ui::databaseWaitNotice();
    EXPECT_TRUE(!shown || !shown->isVisible());
    EXPECT_TRUE(script().shown().isEmpty());
}

namespace {

// The lines in which a label lays out its text (word wrap, its width).
QStringList shownLines(const QLabel &label)
{
    QTextLayout layout(label.text(), label.font());
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine())
        line.setLineWidth(label.contentsRect().width());
    layout.endLayout();
    QStringList lines;
    for (int i = 0; i < layout.lineCount(); ++i)
        lines << label.text().mid(layout.lineAt(i).textStart(), layout.lineAt(i).textLength()).remove(QChar(0x2060));
    return lines;
}

} // namespace

// With a second program open on the file, the backup is refused; the box
// that says so, as the user reads it, names the file with its whole path on
// one line and ends its sentence with a period.
TEST_F(BackupFlowTest, OnScreenTheRefusalNamesTheFileOnOneLine)
{
    if (!window_manager::onRealDisplay())
        GTEST_SKIP() << "needs a window manager: BackupRefusalOnScreen runs it on one";
    Module1::baseDatos.reset();
    auto otherProgram = db::Database::open(base1(), kKey);
    const backup::Outcome outcome = backup::runBackup(request());
    ASSERT_FALSE(outcome.ok);
    const QString message = backup::failureMessage(outcome);
    ASSERT_TRUE(message.contains(base1()));

    script_.reset();   // the real box
    QStringList lines;
    QString text;
    // Shown as the backup shows it, with the warning icon beside the words.
    window_manager::answerRealBox([&] { ui::tellRefusedWrite(message); }, [&](QMessageBox *box) {
        if (const auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"))) {
            lines = shownLines(*label);
            text = label->text().remove(QChar(0x2060));
        }
        window_manager::savePicture(box, QStringLiteral("backup_rechazado.png"));
        box->button(QMessageBox::Ok) ? box->button(QMessageBox::Ok)->click() : box->buttons().constFirst()->click();
    });
    script_.emplace();

    EXPECT_EQ(text, message);
    EXPECT_TRUE(text.endsWith(QLatin1Char('.'))) << text.toStdString();
    const auto whole = std::find_if(lines.begin(), lines.end(),
                                    [this](const QString &line) { return line.contains(base1()); });
    EXPECT_NE(whole, lines.end()) << lines.join(QLatin1Char('|')).toStdString();
}

TEST(BackupRefusalOnScreen, NamesTheFileOnOneLine)
{
    window_manager::runOnDisplay(QStringLiteral("BackupFlowTest.OnScreenTheRefusalNamesTheFileOnOneLine"), 120000);
}
