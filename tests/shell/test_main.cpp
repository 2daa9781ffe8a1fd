// The program started from an installation folder reads filial.ini beside
// its executable.
#include "support/tempdir.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

namespace {

TEST(Program, StartsWithTheSettingsBesideItsExecutable)
{
    TestDir installation;
    const QString program = installation.file("filial");
    ASSERT_TRUE(QFile::copy(QStringLiteral(FILIAL_BINARY_DIR "/filial"), program))
        << "the program is built before its tests";
    QFile ini(installation.file("filial.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[database]\npassword=p,w;\"x\\\nold_password=abc\n[courses]\nunlink_word=W\n"
              "[folders]\norv_root=/srv/orv\n[programs]\narchiver=/usr/bin/arj\ncobol_runtime=/opt/rc\n");
    // Closing flushes the text to disk before the program starts.
    ini.close();

    QProcess run;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Lets Qt start without a display.
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    run.setProcessEnvironment(environment);
    run.setWorkingDirectory(QStringLiteral("/"));  // not the installation folder
    run.start(program, {});
    // Also false when the program could not start; it has to end by itself within 60 seconds.
    ASSERT_TRUE(run.waitForFinished(60000));
    EXPECT_EQ(run.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(run.exitCode(), 0);
    // Searching for the first four characters also catches a password printed only in part.
    EXPECT_FALSE(run.readAllStandardOutput().contains("p,w;"));
    EXPECT_FALSE(run.readAllStandardError().contains("p,w;"));
}

} // namespace
