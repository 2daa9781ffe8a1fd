// One database file reached by several paths (the file itself and a
// symbolic link to it: beside it under another name, in another folder,
// through a chain of links, through a linked folder): every path shares the
// one "in use" lock and the one writers' turn, both beside the file itself,
// so an exclusive open by one path sees a connection by another, and a
// write by one waits for an import by another, told so.
#include "dbtest.h"
#include "support/param_name.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <string>
#include <unistd.h>
#include <vector>

using namespace dbtest;
using db::Database;
using db::Sharing;

namespace {

struct Link
{
    const char *at;     // the link, under the test's folder
    const char *text;   // what it holds; "%1" stands for the test's folder
};

struct PathCase
{
    const char *name;
    std::vector<Link> links;   // made in this order, their folders with them
    const char *path;          // the path a workstation opens, under the test's folder
};

// The database lies at datos/base1.mdb.
const PathCase kPaths[] = {
    {"link_beside_it_under_another_name", {{"datos/otra.mdb", "base1.mdb"}}, "datos/otra.mdb"},
    {"link_in_another_folder", {{"estacion/base1.mdb", "%1/datos/base1.mdb"}}, "estacion/base1.mdb"},
    {"relative_link_in_another_folder", {{"estacion/base1.mdb", "../datos/base1.mdb"}}, "estacion/base1.mdb"},
    {"link_to_a_link_in_another_folder",
     {{"paso/enlace.mdb", "../datos/base1.mdb"}, {"estacion/base1.mdb", "../paso/enlace.mdb"}},
     "estacion/base1.mdb"},
    // Its text climbs from the folder the link really lies in (a/b), not
    // from the linked folder the path names (atajo).
    {"relative_link_reached_through_a_linked_folder",
     {{"a/b/base1.mdb", "../../datos/base1.mdb"}, {"atajo", "a/b"}},
     "atajo/base1.mdb"},
};

class OneFileByTwoPaths : public DbTest, public ::testing::WithParamInterface<PathCase>
{
protected:
    void SetUp() override
    {
        previousLimits_ = db::waitLimits();
        previousObserver_ = db::setWaitObserver([this](const db::WaitState &s) { seen.push_back(s); });
        ASSERT_TRUE(QDir(dir_.path()).mkpath(QStringLiteral("datos")));
        makeDb(QStringLiteral("datos/base1.mdb"))->close();
        for (const Link &l : GetParam().links) {
            const QString at = file(QString::fromLatin1(l.at));
            ASSERT_TRUE(QDir().mkpath(QFileInfo(at).absolutePath()));
            const QString text = QString::fromLatin1(l.text).replace(QLatin1String("%1"), dir_.path());
            ASSERT_EQ(::symlink(QFile::encodeName(text).constData(), QFile::encodeName(at).constData()), 0) << l.at;
        }
        real = file(QStringLiteral("datos/base1.mdb"));
        linked = file(QString::fromLatin1(GetParam().path));
        ASSERT_TRUE(QFileInfo::exists(linked));
    }
    void TearDown() override
    {
        db::setWaitLimits(previousLimits_);
        db::setWaitObserver(previousObserver_);
    }

    // The files ending in `suffix` anywhere under the test's folder (links
    // to folders not followed), relative to it, in order, one line each.
    std::string filesEndingIn(const QString &suffix) const
    {
        QStringList found;
        QDirIterator it(dir_.path(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString f = it.next();
            if (f.endsWith(suffix))
                found << QDir(dir_.path()).relativeFilePath(f);
        }
        found.sort();
        return found.join(QLatin1Char('\n')).toStdString();
    }

    QString real;
    QString linked;
    std::vector<db::WaitState> seen;

private:
    db::WaitLimits previousLimits_;
    db::WaitObserver previousObserver_;
};

TEST_P(OneFileByTwoPaths, AnExclusiveOpenByOnePathSeesAConnectionByTheOther)
{
    struct Order
    {
        const char *what;
        QString first;
        Sharing firstSharing;
        QString second;
        Sharing secondSharing;
    };
    const Order orders[] = {
        {"a backup by the file while one works by the link", linked, Sharing::Shared, real, Sharing::Exclusive},
        {"a backup by the link while one works by the file", real, Sharing::Shared, linked, Sharing::Exclusive},
        {"one by the file while a backup holds it by the link", linked, Sharing::Exclusive, real, Sharing::Shared},
        {"one by the link while a backup holds it by the file", real, Sharing::Exclusive, linked, Sharing::Shared},
    };
    for (const Order &o : orders) {
        SCOPED_TRACE(o.what);
        auto first = Database::open(o.first, kKey, o.firstSharing);
        const db::Error e = errorOf([&] { Database::open(o.second, kKey, o.secondSharing); });
        EXPECT_EQ(e.origin(), db::Error::Origin::System);
        EXPECT_EQ(e.code(), EWOULDBLOCK) << e.message().toStdString();
        first->close();
        EXPECT_NO_THROW(Database::open(o.second, kKey, Sharing::Exclusive));
    }
    // One lock, beside the file, named after it; none beside any link.
    EXPECT_EQ(filesEndingIn(QStringLiteral(".lck")), "datos/base1.lck");
}

TEST_P(OneFileByTwoPaths, AWriteByOnePathWaitsForAnImportByTheOtherAndSaysSo)
{
    struct Order
    {
        const char *what;
        QString importBy;
        QString writeBy;
    };
    for (const Order &o : {Order{"an import by the link", linked, real}, Order{"an import by the file", real, linked}}) {
        SCOPED_TRACE(o.what);
        seen.clear();
        auto importer = Database::open(o.importBy, kKey);
        auto writer = Database::open(o.writeBy, kKey);
        importer->beginImport();
        importer->execute("INSERT INTO t VALUES (4, 'cuatro')");
        // The refusal's words tell the import's limit from the ordinary
        // one, however long either took.
        db::setWaitLimits({100, 300});
        const db::Error e = errorOf([&] { writer->begin(); });
        EXPECT_EQ(e.message().toStdString(), db::busyMessage(true).toStdString());
        EXPECT_EQ(writer->transactionDepth(), 0);
        ASSERT_FALSE(seen.empty());
        EXPECT_TRUE(seen.back().importing);
        importer->rollback();
        // Made once the import is undone, under a limit only a hang reaches
        // (the request given up lets the turn go as soon as it gets it,
        // however busy the machine).
        db::setWaitLimits({30000, 30000});
        writer->begin();
        writer->execute("UPDATE t SET name = 'escrito' WHERE id = 1");
        writer->commit();
        EXPECT_EQ(importer->scalar("SELECT name FROM t WHERE id = 1").toString(), "escrito");
    }
    // One turn file, beside the file, named after it; none beside any link.
    EXPECT_EQ(filesEndingIn(QStringLiteral(".esc")), "datos/base1.esc");
}

INSTANTIATE_TEST_SUITE_P(Paths, OneFileByTwoPaths, ::testing::ValuesIn(kPaths), ParamName{});

} // namespace
