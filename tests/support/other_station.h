#pragma once
// Another workstation on a database file: a process of filial_db_station
// (tests/helpers/db_station.cpp), optionally run as another user of the
// machine, which the test can watch, stop and continue. FILIAL_DB_STATION,
// the helper's path, comes with the tests' support library.
#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <QThread>

#include <csignal>
#include <sys/types.h>
#include <unistd.h>

// The other workstation's limits of waiting (db::setWaitLimits).
struct OtherStationLimits
{
    int waitMs = 30000;
    int importMs = 15 * 60 * 1000;
};

class OtherStation
{
public:
    using Limits = OtherStationLimits;

    // The uid and gid that "another user" runs as.
    static constexpr int kOtherUser = 65534;

    // `what` and `holdMs` as the helper takes them. `otherUser`: the process
    // runs as another user of the machine, who can read every folder (as a
    // user of a shared folder can) but write only what is writable by all.
    OtherStation(const QString &base, const QString &key, const QString &what, int holdMs = 0,
                 OtherStationLimits limits = OtherStationLimits(), bool otherUser = false)
    {
        QStringList args{base, QString::number(limits.waitMs), QString::number(limits.importMs), what,
                         QString::number(holdMs)};
        QString program = QStringLiteral(FILIAL_DB_STATION);
        if (otherUser) {
            // The file named from its folder: a check of existence (access())
            // goes by the real user alone, who may not reach the test's
            // private folders above it.
            const QFileInfo file(base);
            process_.setWorkingDirectory(file.absolutePath());
            args[0] = file.fileName();
            args = asOtherUser() + QStringList{program} + args;
            program = QStringLiteral("/usr/bin/setpriv");
        }
        process_.start(program, args);
        started_ = process_.waitForStarted();
        if (started_) {
            // The key on its standard input, never on its command line.
            process_.write(key.toUtf8() + '\n');
            process_.waitForBytesWritten();
        }
    }
    ~OtherStation()
    {
        if (process_.state() != QProcess::NotRunning) {
            resume();
            process_.kill();
            process_.waitForFinished();
        }
    }
    OtherStation(const OtherStation &) = delete;
    OtherStation &operator=(const OtherStation &) = delete;

    // Whether a process can be run as another user here: run as root (CI) with
    // setpriv at hand.
    static bool otherUserPossible(QString *why)
    {
        if (::geteuid() != 0) {
            *why = QStringLiteral("running as another user needs root");
            return false;
        }
        QProcess probe;
        probe.start(QStringLiteral("/usr/bin/setpriv"), asOtherUser() + QStringList{QStringLiteral("/bin/true")});
        if (!probe.waitForFinished(10000) || probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0) {
            *why = QStringLiteral("setpriv cannot run a process as another user here: ")
                   + QString::fromLocal8Bit(probe.readAllStandardError());
            return false;
        }
        return true;
    }

    bool started() const { return started_; }
    qint64 pid() const { return process_.processId(); }

    // Waits for the line `line` ("dentro") on the helper's output.
    bool waitForLine(const QByteArray &line, int ms = 60000)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < ms) {
            // Whether it is still running is asked before its lines are
            // read, so that a process that printed and ended is read whole.
            const bool ended = process_.state() == QProcess::NotRunning;
            while (process_.canReadLine()) {
                const QByteArray l = process_.readLine().trimmed();
                lines_ << l;
                if (l == line)
                    return true;
            }
            if (ended)
                return false;
            process_.waitForReadyRead(100);
        }
        return false;
    }

    // Waits until the process has stopped, every thread of it (stopped
    // itself inside its commit, or by the test): a thread that has not yet
    // stopped may still take a lock.
    bool waitUntilStopped(int ms = 60000)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < ms) {
            if (everyThreadStopped())
                return true;
            if (process_.state() == QProcess::NotRunning)
                return false;
            QThread::msleep(20);
        }
        return false;
    }

    // Lets a stopped process go on; may be called from any thread.
    void resume()
    {
        if (const qint64 p = pid(); p > 0)
            ::kill(pid_t(p), SIGCONT);
    }

    // Tells a hold ("lee", "retiene", ...) to let go, also from inside a
    // wait that runs no events.
    void letGo()
    {
        process_.write("\n");
        process_.waitForBytesWritten();
        process_.closeWriteChannel();
    }

    // What it printed so far, its lines joined.
    QByteArray printed() const { return lines_.join('\n'); }

    // Waits for the end; its last line ("hecho <ms> <reports>", "rechazo ...").
    QByteArray finish(int ms = 60000)
    {
        process_.closeWriteChannel();
        process_.waitForFinished(ms);
        for (const QByteArray &l : process_.readAllStandardOutput().split('\n'))
            if (!l.trimmed().isEmpty())
                lines_ << l.trimmed();
        return lines_.isEmpty() ? QByteArray() : lines_.last();
    }
    QByteArray errors() { return process_.readAllStandardError(); }

private:
    static QStringList asOtherUser()
    {
        const QString id = QString::number(kOtherUser);
        return {QStringLiteral("--reuid=") + id, QStringLiteral("--regid=") + id, QStringLiteral("--clear-groups"),
                QStringLiteral("--inh-caps=+dac_read_search"), QStringLiteral("--ambient-caps=+dac_read_search")};
    }

    // A state letter from a stat file of /proc ('T' when stopped).
    static char state(const QString &stat)
    {
        QFile f(stat);
        if (!f.open(QIODevice::ReadOnly))
            return 0;
        const QByteArray s = f.readAll();
        const qsizetype close = s.lastIndexOf(')');
        return close >= 0 && close + 2 < s.size() ? s.at(close + 2) : 0;
    }
    bool everyThreadStopped() const
    {
        const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid()));
        const QStringList threads = tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        if (threads.isEmpty())
            return false;
        for (const QString &thread : threads)
            if (state(tasks.filePath(thread + QStringLiteral("/stat"))) != 'T')
                return false;
        return true;
    }

    QProcess process_;
    bool started_ = false;
    QList<QByteArray> lines_;
};
