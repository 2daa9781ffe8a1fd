// The generator of a newly shipped database file: its refusals, where it
// makes the file, and the command-line program filial-makedb.
#include "database/makedb.h"
#include "platform/db/database.h"
#include "support/param_name.h"
#include "support/tempdir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using datamodel::Account;

// The tests drive the generator in two ways: by calling datamodel::makeShippedDatabase directly,
// and by running filial-makedb as a child process fed through standard input. A success is judged
// by opening the new file with its key and reading usuarios, a refusal by the MakeDbError or the
// exit code and message, and by what is left on disk. The tests share constants and helpers but no
// changing state, since each works in a TestDir of its own or makes no file.
const QString kShippedKey = QStringLiteral("abc");

struct Refusal
{
    const char *what;
    QList<Account> accounts;
    // A piece of the expected message, so the wording around it may change freely.
    const char *messagePart;
};

class GeneratorRefuses : public ::testing::TestWithParam<Refusal>
{
};

TEST_P(GeneratorRefuses, WithAClearMessageAndWritesNothing)
{
    TestDir dir;
    const QString path = dir.file(QStringLiteral("base1.mdb"));
    try {
        // FAIL() leaves the test at once, so an accepted account skips the folder check below. An
        // exception of another type is not caught here and fails the test through GoogleTest.
        datamodel::makeShippedDatabase(path, kShippedKey, GetParam().accounts);
        FAIL() << "accepted " << GetParam().what;
    } catch (const datamodel::MakeDbError &e) {
        EXPECT_TRUE(e.message().contains(QString::fromUtf8(GetParam().messagePart)))
            << qPrintable(e.message());
    }
    // Hidden names are listed too, so a temporary file with a leading dot would also fail the
    // test.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

// Each row breaks one rule, just past its limit: -1 and 1000 around 0 to 999, 0 and 4 around 1 to
// 3, 11 characters against 10. "zul001" and "ana " show that names are compared without regard to
// case or outer spaces.
INSTANTIATE_TEST_SUITE_P(
    BadAccounts, GeneratorRefuses,
    ::testing::Values(
        Refusal{"password -1", {{QStringLiteral("ADMIN"), -1, 1}}, "0 to 999"},
        Refusal{"password 1000", {{QStringLiteral("ADMIN"), 1000, 1}}, "0 to 999"},
        Refusal{"level 0", {{QStringLiteral("ADMIN"), 123, 0}}, "1, 2 or 3"},
        Refusal{"level 4", {{QStringLiteral("ADMIN"), 123, 4}}, "1, 2 or 3"},
        Refusal{"empty name", {{QStringLiteral("   "), 123, 1}}, "no name"},
        Refusal{"name of 11", {{QStringLiteral("ABCDEFGHIJK"), 123, 1}}, "longer than 10"},
        Refusal{"marker name", {{QStringLiteral("zul001"), 123, 1}}, "reserved"},
        Refusal{"same name twice",
                {{QStringLiteral("ANA"), 1, 1}, {QStringLiteral("ana "), 2, 2}},
                "given twice"}));

TEST(Generator, AcceptsTheLimitsOfPasswordAndLevel)
{
    TestDir dir;
    const QString path = dir.file(QStringLiteral("base1.mdb"));
    // The counterpart of the refusals: 0 and 999, levels 1 and 3, and names of 1 and 10 characters
    // have to pass.
    datamodel::makeShippedDatabase(path, kShippedKey,
                                   {{QStringLiteral("A"), 0, 1},
                                    {QStringLiteral("ABCDEFGHIJ"), 999, 3}});
    auto database = db::Database::open(path, kShippedKey);
    EXPECT_EQ(database->scalar(QStringLiteral("select count(*) from usuarios")).toInt(), 2);
}

TEST(Generator, RefusesAnEmptyKeyAndAnExistingFile)
{
    TestDir dir;
    const QString path = dir.file(QStringLiteral("base1.mdb"));
    EXPECT_THROW(datamodel::makeShippedDatabase(path, QString(), {}), datamodel::MakeDbError);
    EXPECT_FALSE(QFile::exists(path));

    QFile existing(path);
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    // The content is no database, so the refusal has to rest on the file being there. Reading the
    // same bytes back shows that it was neither emptied nor replaced.
    existing.write("keep me");
    existing.close();
    EXPECT_THROW(datamodel::makeShippedDatabase(path, kShippedKey, {{QStringLiteral("A"), 1, 1}}),
                 datamodel::MakeDbError);
    ASSERT_TRUE(existing.open(QIODevice::ReadOnly));
    EXPECT_EQ(existing.readAll(), QByteArray("keep me"));
}

TEST(Generator, RefusesAMissingFolder)
{
    TestDir dir;
    // Nothing creates the folder "no", and the generator has to report that with its own error
    // type.
    EXPECT_THROW(datamodel::makeShippedDatabase(dir.file(QStringLiteral("no/base1.mdb")), kShippedKey,
                                                {{QStringLiteral("A"), 1, 1}}),
                 datamodel::MakeDbError);
}

// --- Where the file is made -------------------------------------------------

struct LinkedTarget
{
    const char *name;
    // Made in this order under the test's folder: each link and its text
    // ("%1" stands for the test's folder).
    std::vector<std::pair<const char *, const char *>> links;
    const char *path;   // the output path given
    const char *file;   // where the file is made
};

// In the chain, estacion/base1.mdb leads to ../paso/enlace.mdb, taken from the link's own folder,
// and that link leads by an absolute path to datos/real.mdb. Nothing makes real.mdb beforehand, so
// the links dangle when the generator starts.
const LinkedTarget kLinkedTargets[] = {
    {"the_file_itself", {}, "datos/base1.mdb", "datos/base1.mdb"},
    {"link_in_another_folder", {{"estacion/base1.mdb", "../datos/real.mdb"}}, "estacion/base1.mdb", "datos/real.mdb"},
    {"chain_of_links",
     {{"paso/enlace.mdb", "%1/datos/real.mdb"}, {"estacion/base1.mdb", "../paso/enlace.mdb"}},
     "estacion/base1.mdb",
     "datos/real.mdb"},
};

class GeneratorTarget : public ::testing::TestWithParam<LinkedTarget>
{
};

// Gives the link's text exactly as stored, relative or absolute, so a rewritten link shows.
// readlink adds no closing zero, hence the explicit length.
QByteArray linkText(const QString &link)
{
    char text[4096];
    const ssize_t length = ::readlink(QFile::encodeName(link).constData(), text, sizeof text);
    return length < 0 ? QByteArray("<no link>") : QByteArray(text, length);
}

// The assertion returns from this helper alone; the calling test goes on.
void writeText(const QString &path, const QByteArray &text)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << qPrintable(path);
    file.write(text);
}

QByteArray readText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// The names in `folder` (dangling links included), each with what it holds
// or where it leads, one a line.
std::string entriesOf(const QString &folder)
{
    std::string entries;
    // QDir::System is what makes Qt list dangling links, and the sort by name makes two listings
    // comparable. A link is shown by its text, as in "base1.mdb -> ../datos/real.mdb", because
    // reading through it would show the target, which the generator changes.
    for (const QFileInfo &entry :
         QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name))
        entries += entry.fileName().toStdString() + ' '
                   + (entry.isSymLink() ? "-> " + linkText(entry.filePath()) : readText(entry.filePath())).toStdString()
                   + '\n';
    return entries;
}

// The file is made where the output path leads, through a chain of links
// too, and the links stay; a journal that an earlier file of that name left
// beside it is gone, since the engine would take it for the new file's own,
// and what lies beside a link (not the file's) is left as it was.
TEST_P(GeneratorTarget, IsTheFileThePathLeadsToWithoutAStaleJournal)
{
    const LinkedTarget &c = GetParam();
    TestDir dir;
    const auto at = [&dir](const char *relative) { return dir.file(QString::fromLatin1(relative)); };
    // Used both to create a link and to check it afterwards, so the two texts agree byte for byte.
    const auto textOf = [&dir](const char *text) {
        return QFile::encodeName(QString::fromLatin1(text).replace(QLatin1String("%1"), dir.path()));
    };
    for (const char *folder : {"datos", "estacion", "paso"})
        ASSERT_TRUE(QDir(dir.path()).mkpath(QString::fromLatin1(folder)));
    for (const auto &[link, text] : c.links) {
        ASSERT_EQ(::symlink(textOf(text).constData(), QFile::encodeName(at(link)).constData()), 0) << link;
        // A decoy: a generator that built the journal's name from the path given, not from the
        // file it leads to, would delete this one.
        writeText(at(link) + QStringLiteral("-journal"), "not the file's");
    }
    const QString file = at(c.file);
    writeText(file + QStringLiteral("-journal"), "a journal of an earlier file");
    std::string besideLinks;
    // Taken once the links and decoys are in place and before the generator runs; without links
    // both listings stay empty.
    for (const auto &[link, text] : c.links)
        besideLinks += entriesOf(QFileInfo(at(link)).absolutePath());

    datamodel::makeShippedDatabase(at(c.path), kShippedKey, {{QStringLiteral("A"), 1, 1}});

    EXPECT_FALSE(QFileInfo::exists(file + QStringLiteral("-journal")));
    std::string besideLinksAfter;
    for (const auto &[link, text] : c.links) {
        EXPECT_EQ(linkText(at(link)), textOf(text)) << link;
        besideLinksAfter += entriesOf(QFileInfo(at(link)).absolutePath());
    }
    EXPECT_EQ(besideLinksAfter, besideLinks);
    const QFileInfo made(file);
    // isFile() follows links, so isSymLink() is needed to tell a real file from a link to one.
    EXPECT_TRUE(made.isFile() && !made.isSymLink()) << qPrintable(file);
    auto database = db::Database::open(at(c.path), kShippedKey);
    EXPECT_EQ(database->scalar(QStringLiteral("select count(*) from usuarios")).toInt(), 1);
}

INSTANTIATE_TEST_SUITE_P(Generator, GeneratorTarget, ::testing::ValuesIn(kLinkedTargets), ParamName{});

// --- filial-makedb ----------------------------------------------------------

struct ToolRun
{
    // Stays -1 if the program does not start, crashes or runs out of time, which none of the
    // expected codes 0, 1 and 2 can match.
    int exitCode = -1;
    QString out;
    QString err;
};

// Closing the write channel gives the program its end of input; without it, a program reading to
// the end would wait until the 30 seconds are over.
ToolRun makedb(const QStringList &args, const QByteArray &input)
{
    QProcess process;
    process.start(QStringLiteral(FILIAL_BINARY_DIR "/filial-makedb"), args);
    process.write(input);
    process.closeWriteChannel();
    ToolRun run;
    if (!process.waitForFinished(30000))
        return run;
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

TEST(MakedbProgram, WritesTheFileWithTheKeyAndAccountsFromStandardInput)
{
    TestDir dir;
    const QString path = dir.file(QStringLiteral("base1.mdb"));
    // The first line is the key, kept with its outer spaces, comma and semicolon. The blank line
    // and the # line are skipped, and in "MARIA JOSE 45 2" the last two words are password and
    // level, the rest the name.
    const ToolRun run = makedb({path}, " k,e;y \nadmin 123 1\n\n# a comment\nMARIA JOSE 45 2\n");
    ASSERT_EQ(run.exitCode, 0) << qPrintable(run.err);
    EXPECT_FALSE(run.out.contains(QStringLiteral("123")));   // no password echoed
    auto database = db::Database::open(path, QStringLiteral(" k,e;y "));
    db::Snapshot users = database->snapshot(
        QStringLiteral("select usuario, nivel from usuarios order by rowid"));
    ASSERT_EQ(users.recordCount(), 2);
    EXPECT_EQ(users.value(0).toString(), QStringLiteral("ADMIN"));
    users.moveNext();
    EXPECT_EQ(users.value(0).toString(), QStringLiteral("MARIA JOSE"));
    EXPECT_EQ(users.value(1).toInt(), 2);
}

TEST(MakedbProgram, TakesTheOlderPasswordOfAnInstallation)
{
    TestDir dir;
    QFile ini(dir.file(QStringLiteral("filial.ini")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[database]\npassword=new.one\nold_password=old,one#\n[courses]\nunlink_word=W\n"
              "[folders]\norv_root=/tmp\n[programs]\narchiver=/usr/bin/arj\n"
              "cobol_runtime=/usr/bin/true\n");
    ini.close();
    const QString path = dir.file(QStringLiteral("base1.mdb"));
    // With --settings the key comes from the ini file in that folder, so the first input line is
    // already an account.
    const ToolRun run = makedb({QStringLiteral("--settings"), dir.path(), path}, "ADMIN 123 1\n");
    ASSERT_EQ(run.exitCode, 0) << qPrintable(run.err);
    EXPECT_THROW(db::Database::open(path, QStringLiteral("new.one")), db::Error);
    EXPECT_NO_THROW(db::Database::open(path, QStringLiteral("old,one#")));
}

TEST(MakedbProgram, RefusesBadAccountsAndMissingInputWithAMessage)
{
    struct Case { const char *input; const char *messagePart; };
    for (const Case &c : {Case{"abc\nADMIN 1000 1\n", "line 2: the password"},
                          Case{"abc\nADMIN 12x 1\n", "0 to 999"},
                          Case{"abc\nADMIN 123 4\n", "1, 2 or 3"},
                          Case{"abc\nADMIN 123\n", "NAME PASSWORD LEVEL"},
                          Case{"abc\n", "no account"},
                          Case{"", "no database password"}}) {
        SCOPED_TRACE(c.input);
        TestDir dir;
        const QString path = dir.file(QStringLiteral("base1.mdb"));
        const ToolRun run = makedb({path}, c.input);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.err.contains(QString::fromLatin1(c.messagePart))) << qPrintable(run.err);
        EXPECT_FALSE(QFile::exists(path));
    }
}

TEST(MakedbProgram, UsageErrors)
{
    EXPECT_EQ(makedb({}, "").exitCode, 2);
    // An unknown option is a usage error (2) even with an output path given, unlike refused input
    // (1).
    EXPECT_EQ(makedb({QStringLiteral("--bogus"), QStringLiteral("x.mdb")}, "").exitCode, 2);
    EXPECT_EQ(makedb({QStringLiteral("--help")}, "").exitCode, 0);
}

} // namespace
