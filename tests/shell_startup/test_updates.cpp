// The update files V001.ORV..V008.ORV of the program folder.
#include "platform/fs/files.h"
#include "shell/flogo_arranque.h"
#include "startup_test.h"

#include <exception>
#include <latch>
#include <sys/stat.h>
#include <thread>

namespace {

using namespace startup_test;

TEST(Updates, EightFilesWithTheirFixedTargets)
{
    QStringList pairs;
    for (const flogo_arranque::Actualizacion &a : flogo_arranque::actualizaciones())
        pairs << a.archivo + QStringLiteral(">") + a.destino;
    EXPECT_EQ(pairs, (QStringList{
                         "V001.ORV>base1.mdb", "V002.ORV>ARJ.EXE", "V003.ORV>asistenciaremota.exe",
                         "V004.ORV>ORV901.COB", "V005.ORV>ORV902.COB", "V006.ORV>ORV903.COB",
                         "V007.ORV>AYUDA.DOC", "V008.ORV>RUNCOBOL.EXE"}));
}

// Each update file on its own, with and without its target, in several
// spellings: afterwards no update file is left, and the target holds the
// update's content only when it was missing.
TEST(Updates, EachFileIsInstalledOrDroppedByItsTarget)
{
    enum class Target { None, Fixed, OtherCase };
    struct Variant
    {
        const char *name;
        bool lowerUpdate;   // the update file spelt in lower case
        Target target;
    };
    const Variant variants[] = {
        {"no target", false, Target::None},
        {"no target, update in lower case", true, Target::None},
        {"target present", false, Target::Fixed},
        {"target present in the other case", false, Target::OtherCase},
        {"both in other cases", true, Target::OtherCase},
    };
    for (const flogo_arranque::Actualizacion &a : flogo_arranque::actualizaciones()) {
        for (const Variant &v : variants) {
            SCOPED_TRACE((a.archivo + QStringLiteral(": ") + QString::fromLatin1(v.name)).toStdString());
            TestDir folder;
            const QString update = v.lowerUpdate ? a.archivo.toLower() : a.archivo;
            writeFile(folder.file(update), "new " + a.archivo.toLatin1());
            QString target = a.destino;
            if (v.target == Target::OtherCase)
                target = a.destino == a.destino.toUpper() ? a.destino.toLower() : a.destino.toUpper();
            if (v.target != Target::None)
                writeFile(folder.file(target), "old");

            flogo_arranque::instalaActualizaciones(folder.path());

            EXPECT_EQ(fileNames(folder.path()), QStringList{target});
            EXPECT_EQ(readFile(folder.file(target)),
                      v.target == Target::None ? "new " + a.archivo.toLatin1() : QByteArray("old"));
        }
    }
}

// Installed programs keep the permissions the update file had: nothing makes
// them executable.
TEST(Updates, InstalledProgramsAreNotMadeExecutable)
{
    TestDir folder;
    writeFile(folder.file(QStringLiteral("V002.ORV")), "MZ");
    ASSERT_TRUE(QFile::setPermissions(folder.file(QStringLiteral("V002.ORV")),
                                      QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    flogo_arranque::instalaActualizaciones(folder.path());
    EXPECT_FALSE(QFileInfo(folder.file(QStringLiteral("ARJ.EXE"))).isExecutable());
}

TEST(Updates, AFailedRenameIsThrown)
{
    TestDir folder;
    writeFile(folder.file(QStringLiteral("V007.ORV")), "doc");
    // A folder of the target's name is no target file, and refuses the rename.
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("ayuda.doc")));
    EXPECT_THROW(flogo_arranque::instalaActualizaciones(folder.path()), files::FileError);
    EXPECT_TRUE(QFile::exists(folder.file(QStringLiteral("V007.ORV"))));
}

// Two workstations switched on together install the same update files at the
// same moment: whichever comes second to a file finds it gone, installed by
// the other, and goes on. Many rounds, to meet the moments in between.
TEST(Updates, TwoInstallsAtOnceBothSucceed)
{
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        TestDir folder;
        for (const flogo_arranque::Actualizacion &a : flogo_arranque::actualizaciones())
            writeFile(folder.file(a.archivo), a.archivo.toLatin1());
        writeFile(folder.file(QStringLiteral("AYUDA.DOC")), "installed earlier");

        std::latch together(2);
        std::exception_ptr failures[2];
        const auto install = [&](int i) {
            together.arrive_and_wait();
            try {
                flogo_arranque::instalaActualizaciones(folder.path());
            } catch (...) {
                failures[i] = std::current_exception();
            }
        };
        std::thread first(install, 0);
        std::thread second(install, 1);
        first.join();
        second.join();

        for (const std::exception_ptr &failure : failures) {
            try {
                if (failure)
                    std::rethrow_exception(failure);
            } catch (const std::exception &e) {
                ADD_FAILURE() << e.what();
            }
        }
        QStringList targets;
        for (const flogo_arranque::Actualizacion &a : flogo_arranque::actualizaciones())
            targets << a.destino;
        targets.sort();
        ASSERT_EQ(fileNames(folder.path()), targets);
        EXPECT_EQ(readFile(folder.file(QStringLiteral("AYUDA.DOC"))), QByteArray("installed earlier"));
        EXPECT_EQ(readFile(folder.file(QStringLiteral("RUNCOBOL.EXE"))), QByteArray("V008.ORV"));
    }
}

// The whole start with every update file there: the installed ones are in
// place before the database is opened, and a failure ends the program.
TEST_F(Startup, InstallsTheUpdateFilesBeforeOpeningTheDatabase)
{
    creaBase(dir.file(QStringLiteral("v001.orv")), kAnterior);
    QFile::remove(dir.file(QStringLiteral("v001.lck")));   // left by the test's own open
    QFile::remove(dir.file(QStringLiteral("v001.esc")));   // and by its writes
    for (const flogo_arranque::Actualizacion &a : flogo_arranque::actualizaciones())
        if (a.archivo != QLatin1String("V001.ORV"))
            writeFile(dir.file(a.archivo), a.archivo.toLatin1());
    writeFile(dir.file(QStringLiteral("arj.exe")), "installed earlier");

    ASSERT_NE(arranca(), nullptr);
    // v001.lck and v001.esc: the lock and the writers' turn of the shipped
    // file's reindexing, which stay; base1.esc the turn of the start-up's
    // writes.
    EXPECT_EQ(fileNames(dir.path()),
              (QStringList{"AYUDA.DOC", "ORV901.COB", "ORV902.COB", "ORV903.COB", "RUNCOBOL.EXE", "arj.exe",
                           "asistenciaremota.exe", "base1.esc", "base1.lck", "base1.mdb", "v001.esc", "v001.lck"}));
    EXPECT_EQ(readFile(dir.file(QStringLiteral("arj.exe"))), QByteArray("installed earlier"));
    EXPECT_EQ(readFile(dir.file(QStringLiteral("RUNCOBOL.EXE"))), QByteArray("V008.ORV"));
}

TEST_F(Startup, AnUpdateThatCannotBeInstalledEndsTheProgram)
{
    creaBase();
    writeFile(dir.file(QStringLiteral("V004.ORV")), "cob");
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("ORV901.COB")));
    ui::DialogScript script;
    script.answer(ui::Answer::Ok);
    EXPECT_EQ(arranca(), nullptr);
    ASSERT_EQ(script.shown().size(), 1);
    EXPECT_TRUE(script.shown()[0].text.contains(QStringLiteral("ORV901.COB"))) << script.shown()[0].text.toStdString();
    EXPECT_EQ(ends, QList<int>{1});
    EXPECT_FALSE(Module1::baseDatos);
}

} // namespace
