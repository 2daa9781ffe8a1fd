// What the user sees while a write waits for another workstation: nothing
// for a moment, then a notice over the window saying why, the windows still
// painting; the notice goes when the write gets its turn. A write refused
// in the end is told and ends nothing.
#include "platform/db/database.h"
#include "platform/ui/application.h"
#include "platform/ui/dbwait.h"
#include "platform/ui/long_work.h"
#include "testwindow.h"
#include "ui_test.h"
#include "support/param_name.h"
#include "support/tempdir.h"
#include "support/wait_limits.h"
#include "support/window_manager.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <sqlite3.h>

#include <chrono>
#include <thread>
#include <utility>

namespace {

// A window that counts its paintings.
class Painted : public QWidget
{
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent *) override { ++paints; }
};

class DatabaseWaitTest : public UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        // The tests let go of the file at a report of the wait: a limit that
        // only a hang reaches.
        previous_ = db::setWaitLimits({30000, 30000});
        db::Database::create(dir.file(QStringLiteral("base1.mdb")), QStringLiteral("clave"))
            ->execute(QStringLiteral("CREATE TABLE t (n LONG INTEGER)"));
        holder = db::Database::open(dir.file(QStringLiteral("base1.mdb")), QStringLiteral("clave"));
        waiter = db::Database::open(dir.file(QStringLiteral("base1.mdb")), QStringLiteral("clave"));
        window.resize(300, 200);
        window.show();
        activate(&window);
    }
    void TearDown() override
    {
        db::setWaitLimits(previous_);
        UiTest::TearDown();
    }

    // Where the wait notice stands while the waiter's write waits for the
    // holder's commit (an invalid rectangle if none was shown).
    QRect noticeWhileAWriteWaits()
    {
        holder->begin();
        QRect notice;
        WaitsTold waits;
        waits.then = [&](const db::WaitState &s) {
            if (s.finished || s.waitedMs < 700 || holder->transactionDepth() == 0)
                return;
            if (QWidget *n = ui::databaseWaitNotice())
                notice = n->geometry();
            holder->commit();
        };
        waiter->begin();
        waiter->rollback();
        return notice;
    }

    TestDir dir;
    std::unique_ptr<db::Database> holder;
    std::unique_ptr<db::Database> waiter;
    Painted window;

private:
    db::WaitLimits previous_;
};

// The test acts at the reports of the wait, as long as the program counts
// it, so that what it sees does not hang on the machine's speed.
TEST_F(DatabaseWaitTest, ANoticeSaysWhyWhileAWriteWaitsAndTheWindowsPaint)
{
    holder->begin();
    bool quietAtFirst = true;   // at every report of the wait's first 300 ms
    bool shown = false;
    QString text;
    QString expected;
    int paintsAtFirst = -1;
    int paintsDuring = 0;
    bool stillActive = false;
    bool released = false;
    WaitsTold waits;
    waits.then = [&](const db::WaitState &s) {
        if (s.finished || released)
            return;
        if (s.waitedMs < 300)
            quietAtFirst = quietAtFirst && ui::databaseWaitNotice() == nullptr;
        if (paintsAtFirst < 0) {
            paintsAtFirst = window.paints;
            window.update();
        }
        if (s.waitedMs < 1000)
            return;
        QWidget *notice = ui::databaseWaitNotice();
        shown = notice && notice->isVisible();
        stillActive = QApplication::activeWindow() == &window;
        if (auto *label = qobject_cast<QLabel *>(notice)) {
            text = label->text();
            QDir().mkpath(QStringLiteral(FILIAL_BINARY_DIR "/screenshots"));
            label->grab().save(QStringLiteral(FILIAL_BINARY_DIR "/screenshots/espera_base.png"));
        }
        expected = QStringLiteral("Esperando la base de datos… (%1 s)").arg(s.waitedMs / 1000);
        paintsDuring = window.paints - paintsAtFirst;
        released = true;
        holder->commit();
    };
    waiter->begin();
    waiter->execute(QStringLiteral("INSERT INTO t VALUES (1)"));
    waiter->commit();
    EXPECT_TRUE(quietAtFirst);
    EXPECT_TRUE(shown);
    EXPECT_TRUE(stillActive) << "the notice took the activation from the user's window";
    EXPECT_EQ(text, expected);
    EXPECT_TRUE(expected.startsWith(QStringLiteral("Esperando la base de datos… (")));
    EXPECT_GE(paintsDuring, 1) << "the window did not paint while the write waited";
    EXPECT_EQ(ui::databaseWaitNotice(), nullptr);
    EXPECT_EQ(holder->scalar(QStringLiteral("SELECT count(*) FROM t")).toInt(), 1);
}

// A wait met by long work (an import, the backup's reopening), which drops
// what the user does meanwhile: the notice goes from the screen all the
// same when the wait ends.
TEST_F(DatabaseWaitTest, TheNoticeGoesWhenTheWaitEndsDuringLongWork)
{
    const auto noticesOnScreen = [] {
        int shown = 0;
        for (const QWidget *w : QApplication::topLevelWidgets())
            shown += w->objectName() == QLatin1String("esperaBase") && w->isVisible();
        return shown;
    };
    ui::LongWork work(&window);
    holder->begin();
    int duringTheWait = 0;
    WaitsTold waits;
    waits.then = [&](const db::WaitState &s) {
        if (s.finished || s.waitedMs < 700 || holder->transactionDepth() == 0)
            return;
        duringTheWait = noticesOnScreen();
        holder->commit();
    };
    waiter->begin();
    waiter->rollback();
    EXPECT_EQ(duringTheWait, 1);
    EXPECT_EQ(ui::databaseWaitNotice(), nullptr);
    EXPECT_EQ(noticesOnScreen(), 0);
}

TEST_F(DatabaseWaitTest, BehindAnImportTheNoticeSaysSoAtOnce)
{
    holder->beginImport();
    QString text;
    WaitsTold waits;
    // The wait's first report, however soon or late it comes.
    waits.then = [&](const db::WaitState &s) {
        if (s.finished || holder->transactionDepth() == 0)
            return;
        if (auto *label = qobject_cast<QLabel *>(ui::databaseWaitNotice()))
            text = label->text();
        holder->rollback();
    };
    waiter->begin();
    waiter->rollback();
    EXPECT_EQ(text, ui::databaseWaitText(0, true));
    EXPECT_TRUE(text.startsWith(QStringLiteral("Otra estación está importando")));
}

// A write that the events of another write's wait start (a window
// activated meanwhile, a timer) is refused at once with the busy words, and
// the first write is made as soon as the other workstation lets go: it does
// not wait its whole limit behind a turn nobody would use.
TEST_F(DatabaseWaitTest, AWriteStartedWhileTheProgramWaitsIsRefusedAtOnce)
{
    auto nested = db::Database::open(dir.file(QStringLiteral("base1.mdb")), QStringLiteral("clave"));
    holder->begin();
    WaitsTold waits;
    int nestedReports = -1;   // a wait of its own would be told
    QTimer::singleShot(100, ui::guarded([&] {
        const std::size_t before = waits.seen.size();
        struct Counted
        {
            WaitsTold &waits;
            std::size_t before;
            int &reports;
            ~Counted() { reports = int(waits.seen.size() - before); }
        } counted{waits, before, nestedReports};
        db::Transaction t(*nested);
        nested->execute(QStringLiteral("INSERT INTO t VALUES (2)"));
        t.commit();
    }));
    QTimer::singleShot(700, [&] { holder->commit(); });
    script().answer(ui::Answer::Ok);
    // The first write is made once the holder lets go: behind a turn taken
    // by the nested write it would wait to its limit and be refused.
    ASSERT_NO_THROW({
        waiter->begin();
        waiter->execute(QStringLiteral("INSERT INTO t VALUES (1)"));
        waiter->commit();
    });
    EXPECT_EQ(nestedReports, 0) << "the nested write waited";
    EXPECT_EQ(script().messageTexts(), QStringList{db::busyMessage()});
    EXPECT_EQ(holder->scalar(QStringLiteral("SELECT group_concat(n) FROM t")).toString(), QStringLiteral("1"));
}

// A window that reads while it paints (a grid reading the rows it shows)
// and meets another workstation's commit waits as long, but quietly: no
// event is processed inside the paint (painting cannot start again there).
TEST_F(DatabaseWaitTest, AWaitMetWhilePaintingProcessesNoEvents)
{
    class Reading : public QWidget
    {
    public:
        std::function<void()> read;

    protected:
        void paintEvent(QPaintEvent *) override
        {
            if (read)
                std::exchange(read, nullptr)();
        }
    } reading;
    reading.resize(100, 50);
    reading.show();
    settle();
    int count = -1;
    qint64 waited = -1;
    reading.read = [&] {
        QElapsedTimer clock;
        clock.start();
        count = waiter->scalar(QStringLiteral("SELECT count(*) FROM t")).toInt();
        waited = clock.elapsed();
    };
    holder->execute(QStringLiteral("BEGIN EXCLUSIVE"));
    bool ranInsidePaint = false;
    QTimer::singleShot(50, [&] { ranInsidePaint = waited < 0; });
    std::thread release([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        holder->execute(QStringLiteral("ROLLBACK"));
    });
    reading.repaint();
    release.join();
    EXPECT_EQ(count, 0);
    EXPECT_GE(waited, 400);
    EXPECT_EQ(ui::databaseWaitNotice(), nullptr);
    settle();
    EXPECT_FALSE(ranInsidePaint);
}

// A program window the user activates while a write waits does its
// activation work (which may read, write or reopen the database) once the
// wait is over, not inside it.
TEST_F(DatabaseWaitTest, AWindowActivatedDuringAWaitDoesItsWorkAfterIt)
{
    ftest *f = nullptr;
    fotra *o = nullptr;
    ASSERT_TRUE(showBothWithTheFirstActive(&f, &o));
    holder->begin();
    QStringList duringTheWait;
    QTimer::singleShot(100, [o] { o->activateWindow(); });
    QTimer::singleShot(700, [&] {
        duringTheWait = testLog();
        holder->commit();
    });
    waiter->begin();
    waiter->rollback();
    EXPECT_EQ(duringTheWait, QStringList());
    QElapsedTimer clock;
    clock.start();
    while (testLog().isEmpty() && clock.elapsed() < 60000)
        QTest::qWait(20);
    EXPECT_EQ(testLog(), QStringList{QStringLiteral("activate fotra")});
    EXPECT_EQ(ui::currentForm(), o);
}

TEST_F(DatabaseWaitTest, ARefusalIsToldAndGoesNoFurther)
{
    db::setWaitLimits({200, 200});
    holder->begin();
    UntrappedRecorder untrapped;
    QPushButton button;
    QObject::connect(&button, &QPushButton::clicked, &button, ui::guarded([this] { waiter->begin(); }));
    script().answer(ui::Answer::Ok);
    button.click();
    EXPECT_TRUE(untrapped.texts.isEmpty());
    ASSERT_EQ(script().shown().size(), 1);
    EXPECT_EQ(script().shown().at(0).text, QStringLiteral("La base de datos está ocupada por otra estación; "
                                                           "intente nuevamente."));
    EXPECT_EQ(script().shown().at(0).icon, ui::Icon::Warning);
    EXPECT_EQ(waiter->transactionDepth(), 0);
    EXPECT_EQ(ui::databaseWaitNotice(), nullptr);
    holder->rollback();

    // Another error of the engine still goes to the untrapped handler.
    QObject::connect(&button, &QPushButton::pressed, &button, ui::guarded([] {
                         throw db::Error(db::Error::Origin::Engine, SQLITE_IOERR, QStringLiteral("disk I/O error"));
                     }));
    button.click();
    EXPECT_EQ(untrapped.texts, QStringList{QStringLiteral("Error 10: disk I/O error")});
}

enum class Place { Over, Below, Above };

struct NoticePlaceCase
{
    const char *name;
    int height;           // of the window the user works in
    bool atScreenBottom;  // the window stands on the screen's bottom edge
    Place place;
};

class NoticePlace : public DatabaseWaitTest, public ::testing::WithParamInterface<NoticePlaceCase>
{
};

// The notice stands over the window the user works in, centred; beside a
// window too low to show it without hiding its own words: below it, or
// above it on the screen's bottom edge. Whole on the screen either way.
TEST_P(NoticePlace, KeepsAWindowsWordsInSight)
{
    const NoticePlaceCase &c = GetParam();
    const QRect screen = window.screen()->availableGeometry();
    window.resize(320, c.height);
    window.move(screen.center().x() - 160, c.atScreenBottom ? screen.bottom() - c.height - 30 : screen.top() + 150);
    ASSERT_TRUE(activate(&window));
    const QRect notice = noticeWhileAWriteWaits();
    ASSERT_TRUE(notice.isValid());
    const QRect frame = window.frameGeometry();
    EXPECT_TRUE(screen.contains(notice));
    EXPECT_LE(qAbs(notice.center().x() - frame.center().x()), 1);
    switch (c.place) {
    case Place::Over:
        EXPECT_LE(qAbs(notice.center().y() - frame.center().y()), 1);
        break;
    case Place::Below:
        EXPECT_GT(notice.top(), frame.bottom());
        EXPECT_LE(notice.top(), frame.bottom() + 10);
        break;
    case Place::Above:
        EXPECT_LT(notice.bottom(), frame.top());
        EXPECT_GE(notice.bottom(), frame.top() - 10);
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, NoticePlace,
                         ::testing::Values(NoticePlaceCase{"tall", 300, false, Place::Over},
                                           NoticePlaceCase{"low", 100, false, Place::Below},
                                           NoticePlaceCase{"low_at_the_bottom", 100, true, Place::Above}),
                         ParamName{});

// While a window manager makes the frame of a low frameless panel, the window
// system may report a frame smaller than the panel (the manager's frame
// window, made 1x1 and not yet sized round it): the notice still stands
// below the panel, whose words stay in sight. (The test plays the window
// manager's part on a display without one.)
TEST_F(DatabaseWaitTest, BesideAPanelBeingFramedTheNoticeLeavesItsWordsInSight)
{
    if (!window_manager::onRealDisplay() || window_manager::managerRunning())
        GTEST_SKIP() << "runs on a virtual display without a window manager, whose part the test plays";
    const QRect screen = window.screen()->availableGeometry();
    QWidget panel(nullptr, Qt::Tool | Qt::FramelessWindowHint);
    panel.setObjectName(QStringLiteral("panel"));
    panel.setFixedSize(320, 100);
    panel.show();
    ASSERT_TRUE(activate(&panel));
    QString why;
    ASSERT_TRUE(window_manager::beginFramingAsAManager(&panel, &why)) << why.toStdString();
    ASSERT_LT(panel.windowHandle()->frameMargins().bottom(), 0)
        << "the window system does not report the frame smaller than the panel";
    ASSERT_TRUE(activate(&panel));   // the window the user works in
    const QRect notice = noticeWhileAWriteWaits();
    ASSERT_TRUE(notice.isValid());
    EXPECT_FALSE(notice.intersects(panel.geometry()))
        << "at " << notice.x() << "," << notice.y() << ", the panel at " << panel.x() << "," << panel.y();
    EXPECT_GT(notice.top(), panel.geometry().bottom());
    EXPECT_TRUE(screen.contains(notice));
}

TEST(NoticeBesideAPanelBeingFramed, OnADisplay)
{
    window_manager::runOnDisplay(QStringLiteral("DatabaseWaitTest.BesideAPanelBeingFramed*"), 120000,
                                 window_manager::Manager::WhenAsked);
}

} // namespace
