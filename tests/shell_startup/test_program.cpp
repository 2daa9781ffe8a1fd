// The program started from an installation folder: what it does before and
// instead of the log-in, seen from outside.
#include "startup_test.h"

#include <QProcess>
#include <QProcessEnvironment>

namespace {

using namespace startup_test;

struct ProgramRun
{
    int exitCode = -1;
    QByteArray output;
};

// Copies the program into `folder` with `ini` as its filial.ini and runs it
// offscreen (every message box is answered at once and reported on the
// error output).
ProgramRun runProgram(const QString &folder, const QByteArray &ini)
{
    ProgramRun result;
    const QString program = QDir(folder).filePath(QStringLiteral("filial"));
    if (!QFile::copy(QStringLiteral(FILIAL_BINARY_DIR "/filial"), program)) {
        ADD_FAILURE() << "the program is built before its tests";
        return result;
    }
    writeFile(QDir(folder).filePath(QStringLiteral("filial.ini")), ini);
    QProcess run;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    run.setProcessEnvironment(environment);
    run.setWorkingDirectory(QStringLiteral("/"));
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(program, {});
    if (!run.waitForFinished(60000)) {
        run.kill();
        run.waitForFinished();
        ADD_FAILURE() << "the program did not end";
    }
    result.exitCode = run.exitStatus() == QProcess::NormalExit ? run.exitCode() : -1;
    result.output = run.readAll();
    return result;
}

QByteArray iniFor(const QString &orvRoot, bool withPassword = true)
{
    QByteArray ini = "[database]\n";
    if (withPassword)
        ini += "password=" + kClave.toUtf8() + "\n";
    ini += "old_password=" + kAnterior.toUtf8() + "\n[courses]\nunlink_word=W\n[folders]\norv_root="
           + orvRoot.toUtf8() + "\n[programs]\narchiver=/usr/bin/arj\ncobol_runtime=/opt/rc\n";
    return ini;
}

// A required setting missing: a message naming it, and the end before the
// database is touched.
TEST_F(Startup, ProgramWithoutARequiredSettingEndsBeforeTouchingTheDatabase)
{
    creaBase(kAnterior);
    writeFile(dir.file(QStringLiteral("V002.ORV")), "arj");
    const auto before = folderContents(dir.path());

    const ProgramRun run = runProgram(dir.path(), iniFor(orv.path(), false));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.output.contains("password")) << run.output.toStdString();
    auto after = folderContents(dir.path());
    after.remove(QStringLiteral("filial"));
    after.remove(QStringLiteral("filial.ini"));
    EXPECT_EQ(after, before);
}

// An empty or relative exchange root would make the exchange's folders at
// the filesystem root or under wherever the program was started (here "/"):
// the program names the key and the file and ends, touching nothing.
TEST_F(Startup, ProgramWithAnEmptyOrRelativeExchangeRootEndsNamingTheKeyAndTheFile)
{
    creaBase(kAnterior);
    for (const QString &root : {QString(), QStringLiteral("orv"), QStringLiteral("FOTOS/..")}) {
        SCOPED_TRACE(root.toStdString());
        QFile::remove(dir.file(QStringLiteral("filial")));
        QFile::remove(dir.file(QStringLiteral("filial.ini")));
        const auto before = folderContents(dir.path());
        const ProgramRun run = runProgram(dir.path(), iniFor(root));
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.output.contains("[folders] orv_root")) << run.output.toStdString();
        EXPECT_TRUE(run.output.contains(QFile::encodeName(dir.file(QStringLiteral("filial.ini")))))
            << run.output.toStdString();
        auto after = folderContents(dir.path());
        after.remove(QStringLiteral("filial"));
        after.remove(QStringLiteral("filial.ini"));
        EXPECT_EQ(after, before);
    }
}

TEST_F(Startup, ProgramWithoutADatabaseEndsWithAMessageAndCreatesNoFile)
{
    const ProgramRun run = runProgram(dir.path(), iniFor(orv.path()));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.output.contains("base1.mdb")) << run.output.toStdString();
    EXPECT_EQ(fileNames(dir.path()), (QStringList{"filial", "filial.ini"}));
    // No password reaches the output.
    EXPECT_FALSE(run.output.contains(kClave.toUtf8()));
}

TEST_F(Startup, ProgramWithoutTheSetUpFileEndsAfterItsMessage)
{
    creaBase(kAnterior);
    writeFile(dir.file(QStringLiteral("V002.ORV")), "arj");
    QFile::remove(habilitacion());
    const auto before = folderContents(dir.path());
    const ProgramRun run = runProgram(dir.path(), iniFor(orv.path()));
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.output.contains("Debe instalar la habilitaci")) << run.output.toStdString();
    auto after = folderContents(dir.path());
    after.remove(QStringLiteral("filial"));
    after.remove(QStringLiteral("filial.ini"));
    EXPECT_EQ(after, before);
}

// The demo installation that scripts/run starts: its log-in window, and its
// account logs in.
TEST_F(Startup, TheDemoInstallationShowsTheLogInAndItsAccountLogsIn)
{
    TestDir demo;
    ASSERT_NO_FATAL_FAILURE(makeDemo(demo.path()));

    settings::setProgramFolder(demo.path());
    settings::setCurrent(settings::readFrom(demo.path()));
    {
        ui::DialogScript script;
        script.answer(ui::Answer::Ok).answer(ui::Answer::Ok);   // the first start's upgrade
        flogo *w = arranca();
        ASSERT_NE(w, nullptr);
        w->show();
        EXPECT_TRUE(w->isVisible());
    }
    flogo *w = ui::loadedForm<flogo>();
    QTest::keyClicks(w->Text1[0], QStringLiteral("ADMIN"));
    QTest::keyClick(w->Text1[0], Qt::Key_Return);
    QTest::keyClicks(w->Text1[1], QStringLiteral("123"));
    QTest::keyClick(w->Text1[1], Qt::Key_Return);
    EXPECT_EQ(Module1::usuarioActual, QStringLiteral("ADMIN     "));
    EXPECT_EQ(Module1::nivelUsuario, 1);
}

} // namespace
