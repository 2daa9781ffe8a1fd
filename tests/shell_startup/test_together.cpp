// Workstations switched on together on one program folder: one start may hold
// the working database to itself a moment (its password rotation, a
// migration) while another wants to open it.
#include "platform/ui/dbwait.h"
#include "shell/flogo_arranque.h"
#include "startup_test.h"
#include "support/layout_check.h"
#include "support/other_station.h"
#include "support/other_workstation.h"
#include "support/param_name.h"
#include "support/wait_limits.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <QTimer>

#include <cerrno>
#include <memory>
#include <utility>

namespace {

using namespace startup_test;

// Another program holding base1.mdb to itself ("flock" on its lock file) for
// `seconds`, or until let go; started and holding when the constructor
// returns.
class ExclusiveHolder
{
public:
    ExclusiveHolder(const QString &base, const QString &key, double seconds)
    {
        process_.start(QStringLiteral("/usr/bin/flock"),
                       {QStringLiteral("--exclusive"), QStringLiteral("--no-fork"), db::lockFilePath(base),
                        QStringLiteral("sleep"), QString::number(seconds)});
        if (!process_.waitForStarted())
            return;
        // However long it takes to start: a bound only a hang reaches.
        QElapsedTimer starting;
        starting.start();
        while (!holding_ && starting.elapsed() < 60000) {
            try {
                db::Database::open(base, key);
                QThread::msleep(10);
            } catch (const db::Error &e) {
                holding_ = e.code() == EWOULDBLOCK;
            }
        }
    }
    ~ExclusiveHolder() { letGo(); }
    bool holding() const { return holding_; }
    void letGo()
    {
        process_.kill();
        process_.waitForFinished();
    }

private:
    QProcess process_;
    bool holding_ = false;
};

// The other start lets go once this one shows that it waits (however long
// that takes to come), and this one then reaches the log-in.
TEST_F(Startup, AStartWaitsWhileAnotherHoldsTheDatabaseToItself)
{
    creaBase();
    ExclusiveHolder other(base(), kClave, 600);
    ASSERT_TRUE(other.holding());

    QString shownWhileWaiting;
    bool windowShown = false;
    QTimer mira;
    mira.setInterval(50);
    QObject::connect(&mira, &QTimer::timeout, [&] {
        flogo *w = ui::loadedForm<flogo>();
        if (!w || !w->isVisible() || !w->Label3->isVisible())
            return;
        windowShown = true;
        shownWhileWaiting = w->Label3->text();
        expectTidyLayout(w, QStringLiteral("flogo_esperando.png"));
        mira.stop();
        other.letGo();
    });
    mira.start();
    flogo *w = arranca();
    mira.stop();

    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->esperaIngreso());
    EXPECT_TRUE(windowShown);
    EXPECT_EQ(shownWhileWaiting, QStringLiteral("Esperando a que otro puesto libere la base de datos..."));
    EXPECT_FALSE(w->Label3->isVisible());
    EXPECT_EQ(Module1::datosFilial, kFilial);
    EXPECT_TRUE(ends.isEmpty());
}

// Held longer than the start waits: the "in use" error, and the program ends.
TEST_F(Startup, ADatabaseHeldLongerThanTheWaitIsTheInUseMessage)
{
    creaBase();
    ExclusiveHolder other(base(), kClave, 60);
    ASSERT_TRUE(other.holding());
    const int previous = flogo::setEsperaBase(600);
    ui::DialogScript script;
    script.answer(ui::Answer::Ok);

    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(arranca(), nullptr);
    flogo::setEsperaBase(previous);

    EXPECT_GE(clock.elapsed(), 600);
    ASSERT_EQ(script.messageTexts().size(), 1);
    const QString message = script.messageTexts().first();
    EXPECT_TRUE(message.contains(QStringLiteral("está siendo usado por otro programa"))) << qPrintable(message);
    EXPECT_TRUE(message.contains(QString::number(EWOULDBLOCK))) << qPrintable(message);
    EXPECT_EQ(ends, QList<int>{1});
    EXPECT_FALSE(Module1::baseDatos);
}

struct FrozenStartCase
{
    const char *name;
    bool continued;   // the other workstation goes on within the limit
};

class FrozenWorkstationAtStart : public Startup, public ::testing::WithParamInterface<FrozenStartCase>
{
};

// Another workstation frozen inside its commit (a hung network share) while
// this one starts: the start waits as a write does, with the wait's notice,
// and reaches the log-in once the other goes on; held past the limit, it
// says in words that the file is busy, with no engine number, and the
// program ends cleanly.
TEST_P(FrozenWorkstationAtStart, TheStartWaitsLikeAWrite)
{
    const FrozenStartCase &c = GetParam();
    creaBase();
    OtherStation frozen(base(), kClave, QStringLiteral("congela"));
    ASSERT_TRUE(frozen.waitUntilStopped()) << frozen.errors().constData();
    // The one that goes on has a limit that only a hang reaches, however long
    // the other's commit takes to end once continued.
    const int limite = c.continued ? 30000 : 1500;
    WaitLimitsFor limits({limite, 2 * limite});
    const int previousWait = flogo::setEsperaBase(limite);
    QString notice;
    // At the report of the start's wait past 700 ms, the notice long shown.
    bool visto = false;
    WaitsTold waits;
    waits.then = [&](const db::WaitState &s) {
        if (s.finished || s.waitedMs < 700 || std::exchange(visto, true))
            return;
        if (auto *label = qobject_cast<QLabel *>(ui::databaseWaitNotice()))
            notice = label->text();
        if (c.continued)
            frozen.resume();
    };
    ui::DialogScript script;
    if (!c.continued)
        script.answer(ui::Answer::Ok);
    QElapsedTimer clock;
    clock.start();
    flogo *w = arranca();
    const qint64 took = clock.elapsed();
    flogo::setEsperaBase(previousWait);
    limits.restore();

    EXPECT_TRUE(notice.startsWith(QStringLiteral("Esperando la base de datos"))) << qPrintable(notice);
    if (c.continued) {
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(w->esperaIngreso());
        EXPECT_TRUE(ends.isEmpty());
        EXPECT_TRUE(script.messageTexts().isEmpty()) << qPrintable(script.messageTexts().join('\n'));
    } else {
        EXPECT_EQ(w, nullptr);
        EXPECT_GE(took, 1500);
        EXPECT_EQ(script.messageTexts(), QStringList{db::busyMessage()});
        EXPECT_EQ(ends, QList<int>{1});
        EXPECT_FALSE(Module1::baseDatos);
        frozen.resume();
    }
    EXPECT_TRUE(frozen.finish().startsWith("hecho")) << frozen.errors().constData();
}

const FrozenStartCase kFrozenStarts[] = {
    {"goes_on_within_the_limit", true},
    {"frozen_past_the_limit", false},
};
INSTANTIATE_TEST_SUITE_P(Startup, FrozenWorkstationAtStart, ::testing::ValuesIn(kFrozenStarts), ParamName{});

// Another workstation holds a write past the limit while this one starts:
// however many of the start's opens and statements meet it, the start waits
// one limit in all, with one notice whose seconds count on, and is then
// refused with the busy words; the program ends cleanly.
TEST_F(Startup, AStartBehindAHeldWriteWaitsOneLimitInAll)
{
    creaBase();
    OtherWorkstation other(base(), kClave, OtherWorkstation::Holds::Write);
    ASSERT_TRUE(other.holding()) << qPrintable(other.failure());
    // Long enough beside what the start itself takes, under the sanitizers
    // on a loaded machine too, that one limit and two are told apart.
    constexpr int kLimiteMs = 4000;
    WaitLimitsFor limits({kLimiteMs, 2 * kLimiteMs});
    const int previousWait = flogo::setEsperaBase(kLimiteMs);
    WaitsTold waits;
    // The seconds the notice shows, looked at every 100 ms while the start waits.
    QList<int> segundos;
    QTimer mira;
    mira.setInterval(100);
    QObject::connect(&mira, &QTimer::timeout, [&] {
        const auto *label = qobject_cast<QLabel *>(ui::databaseWaitNotice());
        if (!label)
            return;
        const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("\\((\\d+) s\\)")).match(label->text());
        segundos << (m.hasMatch() ? m.captured(1).toInt() : 0);
    });
    mira.start();
    ui::DialogScript script;
    script.answer(ui::Answer::Ok);
    QElapsedTimer clock;
    clock.start();
    flogo *w = arranca();
    const qint64 took = clock.elapsed();
    mira.stop();
    flogo::setEsperaBase(previousWait);
    limits.restore();

    EXPECT_EQ(w, nullptr);
    EXPECT_EQ(script.messageTexts(), QStringList{db::busyMessage()});
    EXPECT_EQ(ends, QList<int>{1});
    EXPECT_FALSE(Module1::baseDatos);
    EXPECT_GE(took, kLimiteMs);
    // Once a wait has used the limit up, every later wait of the start is
    // refused at its first look: no wait under way is told after it.
    bool usedUp = false;
    int waitsAfter = 0;
    for (const db::WaitState &s : waits.seen) {
        if (usedUp && !s.finished)
            ++waitsAfter;
        if (s.finished && s.waitedMs >= kLimiteMs)
            usedUp = true;
    }
    EXPECT_TRUE(usedUp);
    EXPECT_EQ(waitsAfter, 0) << "waited more than one limit";
    ASSERT_FALSE(segundos.isEmpty());
    for (qsizetype i = 1; i < segundos.size(); ++i)
        EXPECT_GE(segundos[i], segundos[i - 1]) << "the notice's seconds went back at " << i;
    EXPECT_GE(segundos.last(), kLimiteMs / 1000 - 1);
}

// Two whole starts, each a program of its own, let go at the same moment on
// one program folder that holds every update file, the database among them
// still under the older password: both reach the log-in, on one database
// under the current password. Several rounds, to meet the moments in between.
TEST_F(Startup, TwoStartsAtOnceBothReachTheLogIn)
{
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        TestDir folder;
        creaBase(folder.file(QStringLiteral("V001.ORV")), kAnterior);
        for (const flogo_arranque::Actualizacion &a : flogo_arranque::actualizaciones())
            if (a.archivo != QLatin1String("V001.ORV"))
                writeFile(folder.file(a.archivo), a.archivo.toLatin1());
        writeFile(folder.file(QStringLiteral("filial.ini")),
                  QStringLiteral("[database]\npassword=%1\nold_password=%2\n[courses]\nunlink_word=W\n"
                                 "[folders]\norv_root=%3\n[programs]\narchiver=/usr/bin/arj\n"
                                 "cobol_runtime=/opt/runcobol\n")
                      .arg(kClave, kAnterior, orv.path())
                      .toUtf8());

        std::unique_ptr<QProcess> starts[2];
        for (auto &start : starts) {
            start = std::make_unique<QProcess>();
            start->start(QStringLiteral(FILIAL_START_HELPER), {folder.path()});
            ASSERT_TRUE(start->waitForStarted());
        }
        for (auto &start : starts) {
            while (!start->canReadLine())
                ASSERT_TRUE(start->waitForReadyRead(60000)) << start->readAllStandardError().constData();
            ASSERT_EQ(start->readLine(), QByteArray("listo\n"));
        }
        for (auto &start : starts) {
            start->write("\n");
            ASSERT_TRUE(start->waitForBytesWritten());
        }
        for (auto &start : starts) {
            start->closeWriteChannel();
            ASSERT_TRUE(start->waitForFinished(120000));
            const QByteArray output = start->readAllStandardOutput();
            EXPECT_EQ(start->exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(output, QByteArray("ingreso\n")) << start->readAllStandardError().constData();
        }

        auto d = db::Database::open(folder.file(QStringLiteral("base1.mdb")), kClave);
        EXPECT_EQ(count(*d, QStringLiteral("select count(*) from maealu")), fixtures::kSampleStudents);
        const QStringList names = fileNames(folder.path()).filter(
            QRegularExpression(QStringLiteral("\\.ORV$"), QRegularExpression::CaseInsensitiveOption));
        EXPECT_TRUE(names.isEmpty()) << names.join(' ').toStdString();
    }
}

} // namespace
