// The folder guard that the test programs run under (scripts/folder-guard),
// on a home, a temporary folder and a checkout of the test's own: a clean
// command passes while another program writes beside it, each bad write of
// the command is named, and the command runs as its user in folders of its
// own. Each case runs with the guard this machine allows (a namespace where
// one can be made) and again without any namespace (unshare failing), where
// only the checkout and the command's own folders are watched (run as root,
// the first is the guard's namespace of root; as any other user, its user
// namespace). The machine's
// temporary folder the guard watches is a folder of the test's own too.
#include "support/param_name.h"
#include "support/tempdir.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <unistd.h>

namespace {

const QString kFolderGuard = QStringLiteral(FILIAL_SOURCE_DIR "/scripts/folder-guard");

QByteArray contentsOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

bool writeText(const QString &path, const QByteArray &text)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(text) == text.size();
}

struct GuardResult
{
    int status = -1;
    QString report;
    QString output;
};

// A user's folders in the test's own: a home with a file, a temporary folder,
// the machine's temporary folder, a checkout with a file, its history and its
// build folder.
class GuardedFolders
{
public:
    GuardedFolders()
    {
        for (const QString &d : {home(), tmp(), systemTmp(), checkout() + QStringLiteral("/build"),
                                 checkout() + QStringLiteral("/.git"), stubs()})
            QDir().mkpath(d);
        writeText(home() + QStringLiteral("/.profile"), "perfil");
        writeText(checkout() + QStringLiteral("/README"), "original");
        // An unshare that cannot make any namespace.
        const QString unshare = stubs() + QStringLiteral("/unshare");
        writeText(unshare, "#!/bin/sh\necho 'unshare: no namespaces here' >&2\nexit 1\n");
        QFile::setPermissions(unshare, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QString home() const { return dir_.file(QStringLiteral("home")); }
    QString tmp() const { return dir_.file(QStringLiteral("tmp")); }
    QString systemTmp() const { return dir_.file(QStringLiteral("systmp")); }
    QString checkout() const { return dir_.file(QStringLiteral("checkout")); }
    QString build() const { return checkout() + QStringLiteral("/build"); }
    QString stubs() const { return dir_.file(QStringLiteral("stubs")); }

    QProcessEnvironment environment(bool withoutNamespace) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home());
        env.insert(QStringLiteral("TMPDIR"), tmp());
        env.insert(QStringLiteral("FILIAL_GUARD_SYSTEM_TMP"), systemTmp());
        if (withoutNamespace)
            env.insert(QStringLiteral("PATH"), stubs() + QLatin1Char(':') + env.value(QStringLiteral("PATH")));
        return env;
    }

    // The guard's mode here: "root namespace", "user namespace" or "none".
    QString mode(bool withoutNamespace) const
    {
        QProcess p;
        p.setProcessEnvironment(environment(withoutNamespace));
        p.start(QStringLiteral("/bin/bash"), {kFolderGuard, QStringLiteral("--mode")});
        if (!p.waitForFinished(60000)) {
            p.kill();
            p.waitForFinished();
            return QStringLiteral("(no answer)");
        }
        return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
    }

    // `script` (sh) under the guard, watching the checkout, its build folder
    // allowed; its arguments: the checkout, the home, the temporary folder and
    // the machine's.
    GuardResult run(const QString &script, bool withoutNamespace) const
    {
        const QString report = dir_.file(QStringLiteral("report.txt"));
        QProcess p;
        p.setProcessEnvironment(environment(withoutNamespace));
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral("/bin/bash"),
                {kFolderGuard, QStringLiteral("--watch"), checkout(), QStringLiteral("--allow"), build(),
                 QStringLiteral("--report"), report, QStringLiteral("--"), QStringLiteral("/bin/sh"),
                 QStringLiteral("-c"), script, QStringLiteral("_"), checkout(), home(), tmp(), systemTmp()});
        GuardResult r;
        if (!p.waitForFinished(120000)) {
            p.kill();
            p.waitForFinished();
            r.output = QStringLiteral("(the guard did not end within 120 s)");
            return r;
        }
        r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.output = QString::fromLocal8Bit(p.readAll());
        r.report = QString::fromLocal8Bit(contentsOf(report));
        return r;
    }

private:
    TestDir dir_;
};

class FolderGuard : public ::testing::TestWithParam<bool>
{
protected:
    bool withoutNamespace() const { return GetParam(); }
    bool namespaced() const { return folders.mode(withoutNamespace()) != QLatin1String("none"); }
    QString notWatched() const { return QStringLiteral("not the real ") + folders.systemTmp(); }
    GuardedFolders folders;
};

TEST_P(FolderGuard, SaysWhichGuardItUses)
{
    const QString mode = folders.mode(withoutNamespace());
    if (withoutNamespace())
        EXPECT_EQ(mode, QStringLiteral("none"));
    else if (::geteuid() == 0)
        EXPECT_TRUE(mode == QLatin1String("root namespace") || mode == QLatin1String("none")) << qPrintable(mode);
    else
        EXPECT_TRUE(mode == QLatin1String("user namespace") || mode == QLatin1String("none")) << qPrintable(mode);
}

// Another program writes in the home and the temporary folder while the
// command runs (the command waits for it): none of it is the command's.
TEST_P(FolderGuard, ACleanRunPassesWhileAnotherProgramWritesBesideIt)
{
    QProcess other;
    other.start(QStringLiteral("/bin/sh"),
                {QStringLiteral("-c"),
                 QStringLiteral("i=0; while [ ! -e \"$1/build/go\" ] && [ $i -lt 1200 ]; do sleep 0.05; i=$((i+1)); done\n"
                                "mkdir -p \"$2/.cache/navegador/a/b\" && echo cache > \"$2/.cache/navegador/a/b/c\"\n"
                                "echo otro > \"$2/.profile\"\n"
                                "echo registro > \"$3/agente.log\" && mkdir \"$3/sesion\"\n"
                                "touch \"$1/build/done\""),
                 QStringLiteral("_"), folders.checkout(), folders.home(), folders.tmp()});
    ASSERT_TRUE(other.waitForStarted());
    // The command writes only in its own folders and the build folder.
    const GuardResult r = folders.run(
        QStringLiteral("echo propio > \"$TMPDIR/propio\" && mkdir -p \"$HOME/.config/x\" && rm \"$TMPDIR/propio\"\n"
                       "rm -r \"$HOME/.config\"\n"
                       "echo log > \"$1/build/test.log\"\n"
                       "touch \"$1/build/go\"\n"
                       "i=0; while [ ! -e \"$1/build/done\" ] && [ $i -lt 1200 ]; do sleep 0.05; i=$((i+1)); done\n"
                       "[ -e \"$1/build/done\" ]"),
        withoutNamespace());
    ASSERT_TRUE(other.waitForFinished(90000));
    EXPECT_EQ(r.status, 0) << qPrintable(r.output);
    EXPECT_EQ(r.report, QString()) << qPrintable(r.output);
    // The other program's writes and the command's in build/ are there.
    EXPECT_EQ(contentsOf(folders.home() + QStringLiteral("/.profile")), "otro\n");
    EXPECT_EQ(contentsOf(folders.home() + QStringLiteral("/.cache/navegador/a/b/c")), "cache\n");
    EXPECT_EQ(contentsOf(folders.tmp() + QStringLiteral("/agente.log")), "registro\n");
    EXPECT_EQ(contentsOf(folders.build() + QStringLiteral("/test.log")), "log\n");
    if (withoutNamespace() || !namespaced()) {
        EXPECT_TRUE(r.output.contains(notWatched())) << qPrintable(r.output);
        EXPECT_EQ(r.output.count(notWatched()), 1) << qPrintable(r.output);
    } else {
        EXPECT_FALSE(r.output.contains(notWatched())) << qPrintable(r.output);
    }
}

TEST_P(FolderGuard, TheCommandRunsAsItsUserInFoldersOfItsOwn)
{
    const GuardResult r = folders.run(QStringLiteral("echo \"user=$(id -u) home=$HOME tmp=$TMPDIR\"; exit 3"),
                                      withoutNamespace());
    EXPECT_EQ(r.status, 3) << qPrintable(r.output);
    EXPECT_TRUE(r.output.contains(QStringLiteral("user=%1 ").arg(::geteuid()))) << qPrintable(r.output);
    const QString scratch = folders.tmp() + QStringLiteral("/filial-guard.");
    EXPECT_TRUE(r.output.contains(QStringLiteral(" home=") + scratch)) << qPrintable(r.output);
    EXPECT_TRUE(r.output.contains(QStringLiteral(" tmp=") + scratch)) << qPrintable(r.output);
    EXPECT_EQ(r.report, QString());
    // Its folders are gone afterwards.
    EXPECT_EQ(QDir(folders.tmp()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
}

// What the command leaves in its own home, temporary or run-time folder is
// named whatever the guard's mode: one verdict on every machine.
TEST_P(FolderGuard, WhatTheCommandLeavesInItsOwnFoldersIsNamed)
{
    const GuardResult r = folders.run(QStringLiteral("mkdir \"$TMPDIR/quedo\"; touch \"$HOME/.historial\"\n"
                                                     "mkdir -p \"$HOME/.cache/a\" && touch \"$HOME/.cache/a/b\"\n"
                                                     "touch \"$XDG_RUNTIME_DIR/socket\""),
                                      withoutNamespace());
    EXPECT_EQ(r.status, 0) << qPrintable(r.output);
    for (const char *left : {"tmp/quedo/", "home/.historial", "home/.cache/", "home/.cache/a/", "home/.cache/a/b",
                             "runtime/socket"}) {
        EXPECT_TRUE(r.report.contains(QRegularExpression(
            QStringLiteral("made: +.*/scratch/%1\n").arg(QRegularExpression::escape(QString::fromLatin1(left))))))
            << left << "\n"
            << qPrintable(r.report) << qPrintable(r.output);
    }
    EXPECT_EQ(r.report.count(QLatin1Char('\n')), 6) << qPrintable(r.report);
}

// A folder the command left read-only, or closed, in its own folders is
// named like any other leftover, and the guard still removes its folders and
// gives the command's status: the same verdict for root, whom no rights
// stop, and for any other user.
TEST_P(FolderGuard, WhatTheCommandLeavesReadOnlyIsNamedAndRemoved)
{
    const GuardResult r = folders.run(
        QStringLiteral("mkdir -p \"$TMPDIR/solo/dentro\" && touch \"$TMPDIR/solo/dentro/archivo\"\n"
                       "chmod a-w \"$TMPDIR/solo/dentro\" \"$TMPDIR/solo\"\n"
                       "mkdir \"$HOME/cerrada\" && touch \"$HOME/cerrada/x\" && chmod 000 \"$HOME/cerrada\""),
        withoutNamespace());
    // Whatever became of it, nothing read-only stays in the test's folders.
    QProcess::execute(QStringLiteral("chmod"), {QStringLiteral("-R"), QStringLiteral("u+rwX"), folders.tmp()});
    EXPECT_EQ(r.status, 0) << qPrintable(r.output);
    for (const char *left : {"tmp/solo/", "tmp/solo/dentro/", "tmp/solo/dentro/archivo", "home/cerrada/",
                             "home/cerrada/x"}) {
        EXPECT_TRUE(r.report.contains(QRegularExpression(
            QStringLiteral("made: +.*/scratch/%1\n").arg(QRegularExpression::escape(QString::fromLatin1(left))))))
            << left << "\n"
            << qPrintable(r.report) << qPrintable(r.output);
    }
    EXPECT_EQ(r.report.count(QLatin1Char('\n')), 5) << qPrintable(r.report);
    EXPECT_FALSE(r.output.contains(QStringLiteral("could not"))) << qPrintable(r.output);
    EXPECT_EQ(QDir(folders.tmp()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Guard, FolderGuard, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &info) {
                             return std::string(info.param ? "WithoutNamespace" : "AsTheMachineAllows");
                         });

struct BadWrite
{
    const char *name;
    // $1 the checkout, $2 the home, $3 the temporary folder, $4 the machine's
    const char *script;
    // the line of the report that names it, the folders as {checkout} {home} {tmp} {systmp}
    const char *named;
    bool withoutNamespace;    // watched, and so named, where no namespace can be made
};

const BadWrite kBadWrites[] = {
    {"rewritten checkout file", "echo cambiado > \"$1/README\"", "{checkout}/README", true},
    {"new file in the checkout", "echo nuevo > \"$1/nuevo.txt\"", "made:      {checkout}/nuevo.txt", true},
    {"folder three levels down in the home", "mkdir -p \"$2/a/b/c\"", "made:      {home}/a/b/c/", false},
    {"removed file in the home", "rm \"$2/.profile\"", "removed:   {home}/.profile", false},
    {"file in the temporary folder", "echo x > \"$3/suelto\"", "made:      {tmp}/suelto", false},
    {"file in the real tmp", "echo x > \"$4/suelto\"", "made:      {systmp}/suelto", false},
};

class FolderGuardBadWrite : public ::testing::TestWithParam<BadWrite>
{
protected:
    QString named() const
    {
        return QString::fromUtf8(GetParam().named)
            .replace(QStringLiteral("{checkout}"), folders.checkout())
            .replace(QStringLiteral("{home}"), folders.home())
            .replace(QStringLiteral("{tmp}"), folders.tmp())
            .replace(QStringLiteral("{systmp}"), folders.systemTmp());
    }
    GuardedFolders folders;
};

// With a namespace, every bad write is named and the real folders stay as
// they were.
TEST_P(FolderGuardBadWrite, IsNamedWhereANamespaceCanBeMade)
{
    if (folders.mode(false) == QLatin1String("none"))
        GTEST_SKIP() << "no namespace can be made here";
    const GuardResult r = folders.run(QString::fromUtf8(GetParam().script), false);
    EXPECT_EQ(r.status, 0) << qPrintable(r.output);
    EXPECT_TRUE(r.report.contains(named())) << qPrintable(r.report) << qPrintable(r.output);
    EXPECT_EQ(contentsOf(folders.checkout() + QStringLiteral("/README")), "original");
    EXPECT_EQ(contentsOf(folders.home() + QStringLiteral("/.profile")), "perfil");
    EXPECT_FALSE(QFile::exists(folders.home() + QStringLiteral("/a")));
    EXPECT_FALSE(QFile::exists(folders.tmp() + QStringLiteral("/suelto")));
    EXPECT_FALSE(QFile::exists(folders.systemTmp() + QStringLiteral("/suelto")));
}

// Without one, a bad write in the checkout is named still; the home and the
// temporary folders are not watched, which the guard says.
TEST_P(FolderGuardBadWrite, WithoutANamespaceIsNamedInTheCheckoutOnly)
{
    const GuardResult r = folders.run(QString::fromUtf8(GetParam().script), true);
    EXPECT_EQ(r.status, 0) << qPrintable(r.output);
    if (GetParam().withoutNamespace) {
        const QString path = named().section(QLatin1Char(' '), -1);
        EXPECT_TRUE(r.report.contains(path)) << qPrintable(r.report) << qPrintable(r.output);
    } else {
        EXPECT_EQ(r.report, QString()) << qPrintable(r.output);
    }
    EXPECT_TRUE(r.output.contains(QStringLiteral("not the real ") + folders.systemTmp())) << qPrintable(r.output);
}

INSTANTIATE_TEST_SUITE_P(Guard, FolderGuardBadWrite, ::testing::ValuesIn(kBadWrites), ParamName{});

} // namespace
