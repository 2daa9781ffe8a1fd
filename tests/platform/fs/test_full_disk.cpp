// The tests' full disk (tests/support/full_disk.h): once given back, the
// folder's files are on the disk again and the test's thread works in the
// folder it worked in, so that what the test does next with a relative path
// (a program it starts, a file it names) goes where it went before.
#include "support/full_disk.h"
#include "support/tempdir.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

TEST(FullDisk, GivenBackItLeavesTheThreadInTheFolderItWorkedIn)
{
    TestDir dir;
    const QString folder = dir.file(QStringLiteral("base"));
    ASSERT_TRUE(QDir().mkpath(folder));
    {
        QFile f(QDir(folder).filePath(QStringLiteral("base1.mdb")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("datos");
    }
    // A folder of the test's own, which no going back to a root could be.
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    {
        FullDisk disk;
        QString why;
        if (!disk.fill(folder, &why)) {
            QDir::setCurrent(before);
            GTEST_SKIP() << why.toStdString();
        }
        disk.giveBack();
        EXPECT_EQ(QDir::currentPath().toStdString(), dir.path().toStdString());
        EXPECT_EQ(readAll(QStringLiteral("base/base1.mdb")), QByteArray("datos"));
    }
    QDir::setCurrent(before);
}

} // namespace
