// The summary of a unity build's clashes that scripts/build prints at its end
// (scripts/unity-clashes): every clash of the log read, however many, the
// paths made relative to a checkout whose path holds characters that mean
// something in a pattern, at most the limit of lines and how many more.
#include "support/tempdir.h"

#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

const QString kUnityClashes = QStringLiteral(FILIAL_SOURCE_DIR "/scripts/unity-clashes");

struct ClashSummary
{
    int status = -1;
    QStringList lines;
    QString errors;
};

ClashSummary summarise(const QString &root, const QString &log, const QStringList &limit = {})
{
    QProcess p;
    p.start(QStringLiteral("/bin/bash"), QStringList{kUnityClashes, root, log} + limit);
    ClashSummary s;
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        return s;
    }
    s.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    s.lines = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    s.errors = QString::fromUtf8(p.readAllStandardError());
    return s;
}

// A compiler's log of `pairs` clashes in the checkout `root`, each said
// twice (two batches), among lines that are not clashes.
QByteArray clashLog(const QString &root, int pairs)
{
    const QByteArray r = root.toUtf8();
    QByteArray log = "[1/3] Building CXX object CMakeFiles/filial_core.dir/Unity/unity_0_cxx.cxx.o\n"
                     "In file included from " + r + "/build/release/CMakeFiles/filial_core.dir/Unity/unity_0_cxx.cxx:3:\n";
    for (int copy = 0; copy < 2; ++copy) {
        for (int i = 1; i <= pairs; ++i) {
            const QByteArray n = QByteArray::number(i);
            log += r + "/platform/b" + QByteArray::number(i % 7) + ".cpp:" + QByteArray::number(i + 10)
                   + ":6: error: redefinition of 'int {anonymous}::kName" + n + "'\n";
            log += r + "/platform/a" + QByteArray::number(i % 7) + ".cpp:" + n + ":6: note: 'int {anonymous}::kName" + n
                   + "' previously defined here\n";
        }
    }
    // The compiler losing its way in a system header, and another checkout
    // whose path the root's would match as a pattern.
    log += "/usr/include/c++/12/bits/stl_vector.h:100:3: error: redefinition of 'x'\n";
    QString other = root;
    other.replace(QStringLiteral("co+1#x.y"), QStringLiteral("coo1#xzy"));
    log += other.toUtf8() + "/platform/z.cpp:5:1: error: redefinition of 'int kOther'\n";
    log += "ninja: build stopped: subcommand failed.\n";
    return log;
}

class UnityClashes : public ::testing::Test
{
protected:
    // A checkout path with a pattern's "+" and "." and the "#" that a sed
    // command would take for its delimiter.
    QString root() const { return dir.file(QStringLiteral("co+1#x.y")); }
    QString write(const QByteArray &text) const
    {
        const QString path = dir.file(QStringLiteral("build.log"));
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(text) != text.size())
            ADD_FAILURE() << "cannot write " << path.toStdString();
        return path;
    }
    TestDir dir;
};

TEST_F(UnityClashes, ManyClashesAreSummarisedWithTheirNumber)
{
    const ClashSummary s = summarise(root(), write(clashLog(root(), 250)));
    EXPECT_EQ(s.status, 0) << qPrintable(s.errors);
    EXPECT_EQ(s.errors, QString());
    ASSERT_EQ(s.lines.size(), 41) << qPrintable(s.lines.join(QLatin1Char('\n')));
    EXPECT_EQ(s.lines.at(0), QStringLiteral("  platform/b1.cpp:11: redefinition of 'int {anonymous}::kName1'"));
    EXPECT_EQ(s.lines.at(1),
              QStringLiteral("      platform/a1.cpp:1: 'int {anonymous}::kName1' previously defined here"));
    EXPECT_EQ(s.lines.at(39),
              QStringLiteral("      platform/a6.cpp:20: 'int {anonymous}::kName20' previously defined here"));
    // Each clash once, though the log says it twice.
    EXPECT_EQ(s.lines.at(40), QStringLiteral("  ... and 460 lines more like these"));
}

TEST_F(UnityClashes, EveryClashWithinTheLimitAndOnlyOurFiles)
{
    const ClashSummary s = summarise(root(), write(clashLog(root(), 150)), {QStringLiteral("1000")});
    EXPECT_EQ(s.status, 0) << qPrintable(s.errors);
    ASSERT_EQ(s.lines.size(), 300);
    EXPECT_EQ(s.lines.last(),
              QStringLiteral("      platform/a3.cpp:150: 'int {anonymous}::kName150' previously defined here"));
    for (const QString &l : s.lines)
        EXPECT_TRUE(l.startsWith(QLatin1String("  platform/")) || l.startsWith(QLatin1String("      platform/")))
            << qPrintable(l);
}

TEST_F(UnityClashes, ALogWithoutClashesSaysNothing)
{
    const ClashSummary s = summarise(
        root(), write("[1/2] Building CXX object x.o\n" + root().toUtf8()
                      + "/platform/a.cpp:3:1: error: 'x' was not declared in this scope\n"
                        "ninja: build stopped: subcommand failed.\n"));
    EXPECT_EQ(s.status, 0) << qPrintable(s.errors);
    EXPECT_EQ(s.lines, QStringList());
}

} // namespace
