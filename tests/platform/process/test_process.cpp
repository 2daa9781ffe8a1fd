#include "platform/process/process.h"

#include "platform/settings.h"
#include "support/children_cpu.h"
#include "support/tempdir.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <string>
#include <unistd.h>

namespace {

QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "<missing>";
    return file.readAll();
}

void writeScript(const QString &path, const QByteArray &body, bool executable = true)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\n" + body);
    file.close();
    QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner;
    if (executable)
        permissions |= QFile::ExeOwner;
    ASSERT_TRUE(QFile::setPermissions(path, permissions));
}

class ProcessTest : public ::testing::Test
{
protected:
    void SetUp() override { settings::setProgramFolder(programFolder.path()); }
    void TearDown() override { settings::setProgramFolder(QString()); }
    TestDir programFolder;
};

TEST_F(ProcessTest, ReportsHowTheProgramEnded)
{
    const struct
    {
        const char *program;
        QStringList arguments;
        bool crashed;
        int exitCode;
        bool succeeded;
    } cases[] = {
        {"/bin/true", {}, false, 0, true},
        {"/bin/false", {}, false, 1, false},
        {"/bin/sh", {"-c", "exit 3"}, false, 3, false},
        {"/bin/sh", {"-c", "exit 255"}, false, 255, false},
        {"/bin/sh", {"-c", "kill -9 $$"}, true, 0, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.program + (" " + c.arguments.join(' ')).toStdString());
        const process::Outcome outcome = process::run(QString::fromLatin1(c.program), c.arguments);
        EXPECT_EQ(outcome.crashed, c.crashed);
        if (!c.crashed) {
            EXPECT_EQ(outcome.exitCode, c.exitCode);
        }
        EXPECT_EQ(outcome.succeeded(), c.succeeded);
    }
}

TEST_F(ProcessTest, ArgumentsReachTheProgramUnchangedWithoutAShell)
{
    const QStringList tricky = {"a b", "$(touch injected)", "x;y", "\"q\"", "*", "ñ", ""};
    QStringList arguments = {"-c", "for a in \"$@\"; do printf '[%s]' \"$a\"; done > out.txt", "sh"};
    arguments += tricky;
    EXPECT_TRUE(process::run("/bin/sh", arguments).succeeded());
    QByteArray expected;
    for (const QString &argument : tricky)
        expected += "[" + argument.toUtf8() + "]";
    EXPECT_EQ(readFile(programFolder.file("out.txt")), expected);
    EXPECT_FALSE(QFile::exists(programFolder.file("injected")));
}

TEST_F(ProcessTest, RunsInTheProgramFolderOrTheFolderGiven)
{
    EXPECT_TRUE(process::run("/bin/sh", {"-c", "pwd > here.txt"}).succeeded());
    EXPECT_EQ(readFile(programFolder.file("here.txt")), programFolder.path().toUtf8() + "\n");

    TestDir other;
    EXPECT_TRUE(process::run("/bin/sh", {"-c", "pwd > here.txt"}, other.path()).succeeded());
    EXPECT_EQ(readFile(other.file("here.txt")), other.path().toUtf8() + "\n");
}

TEST_F(ProcessTest, FindsTheProgramWhateverTheLetterCase)
{
    writeScript(programFolder.file("RunCobol"), "echo ran > ran.txt\nexit 0\n");
    EXPECT_TRUE(process::run(programFolder.file("RUNCOBOL"), {}).succeeded());
    EXPECT_EQ(readFile(programFolder.file("ran.txt")), "ran\n");
}

TEST_F(ProcessTest, AProgramThatCannotStartIsAnError)
{
    writeScript(programFolder.file("plain.sh"), "exit 0\n", false);
    const struct
    {
        QString program;
        QString folder;
    } cases[] = {
        {programFolder.file("missing-program"), {}},
        {"true", {}},                                      // relative path refused
        {"bin/true", {}},
        {"", {}},
        {programFolder.file("plain.sh"), {}},              // not executable
        {programFolder.path(), {}},                        // a folder
        {"/bin/true", programFolder.file("no-such-folder")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.program.toStdString());
        try {
            process::run(c.program, {}, c.folder);
            FAIL() << "a program that cannot start was reported as run";
        } catch (const process::StartError &error) {
            EXPECT_EQ(error.program(), c.program);
            EXPECT_FALSE(error.message().isEmpty());
        }
    }
}

} // namespace

namespace {

// A program that keeps the processor busy until it has used `seconds` of it
// (then the system ends it): one that is not stopped still ends.
const QString kBusy = QStringLiteral("ulimit -t %1; while :; do :; done");

// The state letter of process `pid` (R, S, Z ...), or 0 when there is no
// such process, not even one ended and not yet reaped.
char processState(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray s = f.readAll();
    const qsizetype close = s.lastIndexOf(')');
    return close >= 0 && close + 2 < s.size() ? s.at(close + 2) : '?';
}

// Stopped at its limit: not before it (the clock), after at most a few
// limits of its own running (its processor time, which a busy machine only
// makes smaller), and gone by the time the run returns: neither running on
// nor ended and left unreaped (a zombie of this program, which the
// processor time of reaped children does not count either).
TEST(ProcessLimits, AProgramPastItsTimeLimitIsStopped)
{
    const TestDir folder;
    const QString pidFile = folder.file(QStringLiteral("pid"));
    process::Options options;
    options.workingFolder = folder.path();
    // The case needs the program's number told before the cut: a program
    // cut sooner (a busy machine) is run again with twice the limit.
    process::Outcome outcome;
    qint64 took = 0;
    qint64 ran = 0;
    qint64 pid = 0;
    for (options.timeLimitMs = 300;; options.timeLimitMs *= 2) {
        QFile::remove(pidFile);
        const qint64 cpuBefore = childrenCpuMs();
        QElapsedTimer clock;
        clock.start();
        outcome = process::run(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), "echo $$ > pid; " + kBusy.arg(20)},
                               options);
        took = clock.elapsed();
        ran = childrenCpuMs() - cpuBefore;
        pid = readFile(pidFile).trimmed().toLongLong();
        if (pid > 0 || options.timeLimitMs >= 300 * 64)
            break;
    }
    ASSERT_GT(pid, 0) << "the program never told its number within " << options.timeLimitMs << " ms";
    EXPECT_GE(took, options.timeLimitMs);
    EXPECT_LE(ran, 3 * options.timeLimitMs);
    EXPECT_TRUE(outcome.timedOut);
    EXPECT_FALSE(outcome.succeeded());
    // A process that runs, and a zombie, can still be signalled.
    errno = 0;
    const bool gone = ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
    const char state = processState(pid);
    const std::string how = state == 'Z' ? "ended, not reaped" : std::string("state ") + (state ? state : '?');
    EXPECT_TRUE(gone) << "the program (" << pid << ") is still there after its run: " << how;
}

TEST(ProcessLimits, OutputIsKeptWhenAskedFor)
{
    process::Options options;
    options.workingFolder = QStringLiteral("/");
    options.timeLimitMs = 10000;
    options.captureOutput = true;
    const process::Outcome outcome =
        process::run(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("echo uno; sleep 0.2; echo dos")}, options);
    EXPECT_TRUE(outcome.succeeded());
    EXPECT_EQ(outcome.output, QByteArray("uno\ndos\n"));
}

// What this program writes on its standard output and error (the terminal
// that started it) while `run` runs.
QByteArray terminalDuring(const QString &capture, const std::function<void()> &run)
{
    std::fflush(stdout);
    std::fflush(stderr);
    const int output = ::dup(1);
    const int error = ::dup(2);
    const int file = ::open(QFile::encodeName(capture).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (output < 0 || error < 0 || file < 0)
        return "<no capture>";
    ::dup2(file, 1);
    ::dup2(file, 2);
    ::close(file);
    run();
    std::fflush(stdout);
    std::fflush(stderr);
    ::dup2(output, 1);
    ::dup2(error, 2);
    ::close(output);
    ::close(error);
    return readFile(capture);
}

// An external program's own lines (an archiver's banner, "Adding …", its
// warnings) never reach the terminal that started this program: they are
// dropped, or kept in the outcome when asked for.
TEST_F(ProcessTest, WhatAProgramWritesNeverReachesTheTerminal)
{
    writeScript(programFolder.file("archiver"), "echo 'ARCHIVER 1.0 banner'\necho 'Adding FILE.TXT'\necho 'aviso' >&2\n");
    const TestDir scratch;
    for (const bool capture : {false, true}) {
        SCOPED_TRACE(capture ? "output kept" : "output dropped");
        process::Options options;
        options.captureOutput = capture;
        options.timeLimitMs = 10000;
        process::Outcome outcome;
        const QByteArray terminal = terminalDuring(scratch.file("terminal"), [&] {
            outcome = process::run(programFolder.file("archiver"), {}, options);
        });
        EXPECT_TRUE(outcome.succeeded());
        EXPECT_EQ(terminal, QByteArray());
        EXPECT_EQ(outcome.output, capture ? QByteArray("ARCHIVER 1.0 banner\nAdding FILE.TXT\n") : QByteArray());
    }
    process::Outcome plain;
    EXPECT_EQ(terminalDuring(scratch.file("terminal"), [&] { plain = process::run(programFolder.file("archiver"), {}); }),
              QByteArray());
    EXPECT_TRUE(plain.succeeded());
}

// Whether process `pid` has ended (gone, or a zombie not yet reaped).
bool ended(qint64 pid)
{
    const char state = processState(pid);
    return state == 0 || state == 'Z' || state == 'X';
}

// A stand-in converter that starts children of its own, which write into the
// folder once the converter is gone: cut at the time limit, the children go
// with it and write nothing after the run was reported as cut. The test waits
// for the children's end, not for a moment of the clock: a child still alive
// writes and ends.
TEST_F(ProcessTest, AProgramCutAtItsLimitIsCutWithWhatItStarted)
{
    writeScript(programFolder.file("converter"),
                "( while kill -0 $$ 2>/dev/null; do sleep 0.05; done; echo late > late.txt ) &\n"
                "echo $! > children\n"
                "( while kill -0 $$ 2>/dev/null; do sleep 0.05; done; echo late > late2.txt ) &\n"
                "echo $! >> children\n"
                + kBusy.arg(20).toUtf8() + "\n");
    process::Options options;
    for (const bool capture : {false, true}) {
        SCOPED_TRACE(capture ? "output kept" : "output forwarded");
        options.captureOutput = capture;
        // The case needs both children started, and told, before the cut: a
        // converter cut sooner (a busy machine) is run again with twice the
        // limit.
        process::Outcome outcome;
        QList<QByteArray> pids;
        qint64 took = 0;
        qint64 ran = 0;
        for (options.timeLimitMs = 300;; options.timeLimitMs *= 2) {
            for (const char *name : {"children", "late.txt", "late2.txt"})
                QFile::remove(programFolder.file(name));
            const qint64 cpuBefore = childrenCpuMs();
            QElapsedTimer clock;
            clock.start();
            outcome = process::run(programFolder.file("converter"), {}, options);
            took = clock.elapsed();
            ran = childrenCpuMs() - cpuBefore;
            QFile children(programFolder.file("children"));
            if (children.open(QIODevice::ReadOnly))
                pids = children.readAll().trimmed().split('\n');
            if (pids.size() == 2 || options.timeLimitMs >= 300 * 64)
                break;
        }
        ASSERT_EQ(pids.size(), 2) << "the converter never started its children within " << options.timeLimitMs << " ms";
        EXPECT_TRUE(outcome.timedOut);
        // Cut at its limit: not before it, and after at most a few limits of
        // its own running.
        EXPECT_GE(took, options.timeLimitMs);
        EXPECT_LE(ran, 3 * options.timeLimitMs);
        for (const QByteArray &pid : pids) {
            QElapsedTimer waited;
            waited.start();
            while (!ended(pid.toLongLong()) && waited.elapsed() < 60000)
                QThread::msleep(10);
            EXPECT_TRUE(ended(pid.toLongLong())) << "child " << pid.constData() << " still runs after 60 s";
        }
        EXPECT_FALSE(QFile::exists(programFolder.file("late.txt")));
        EXPECT_FALSE(QFile::exists(programFolder.file("late2.txt")));
    }
}

// While it waits for a program, the caller is called back now and then.
TEST_F(ProcessTest, WhileWaitingTheCallerIsCalledBack)
{
    process::Options options;
    options.waitingStepMs = 20;
    int calls = 0;
    options.whileWaiting = [&calls] { ++calls; };
    for (const bool capture : {false, true}) {
        calls = 0;
        options.captureOutput = capture;
        QElapsedTimer clock;
        clock.start();
        const process::Outcome outcome =
            process::run(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("sleep 0.5; exit 4")}, options);
        const qint64 took = clock.elapsed();
        EXPECT_EQ(outcome.exitCode, 4);
        // Now and then: one call a step at most, however long the run took
        // (a loaded machine makes it longer), and several in its half second.
        EXPECT_GE(calls, 5);
        EXPECT_LE(calls, took / 20 + 2) << calls << " calls in " << took << " ms";
    }
}

} // namespace
