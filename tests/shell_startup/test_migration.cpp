// A newly shipped BASEN.MDB in the program folder at start.
#include "database/migration.h"
#include "startup_test.h"
#include "support/file_size_limit.h"
#include "support/full_disk.h"
#include "support/param_name.h"

#include <QRegularExpression>
#include <sqlite3.h>

namespace {

using namespace startup_test;

// The working database already has the newer layout: nothing is migrated, the
// start goes on, and BASEN.MDB stays for the next start.
TEST_F(Startup, BesideANewerLayoutBasenStaysAndTheStartGoesOn)
{
    creaBase();
    fixtures::createNewLayoutFile(dir.file(QStringLiteral("basen.mdb")), kAnterior);
    QFile::remove(dir.file(QStringLiteral("basen.lck")));   // left by the test's own open
    const QByteArray shipped = readFile(dir.file(QStringLiteral("basen.mdb")));

    ASSERT_NE(arranca(), nullptr);
    EXPECT_EQ(count(*Module1::baseDatos, QStringLiteral("select count(*) from maealu")), fixtures::kSampleStudents);
    EXPECT_EQ(readFile(dir.file(QStringLiteral("basen.mdb"))), shipped);
    EXPECT_TRUE(fileNames(dir.path()).filter(QStringLiteral("baseant")).isEmpty());
}

// An earlier working database is carried into the shipped file, which becomes
// base1.mdb under the current password; the earlier file is kept.
TEST_F(Startup, AnEarlierLayoutIsMigratedIntoBasenAndStartsOnIt)
{
    {
        auto d = fixtures::createEarlierDatabase(base(), kClave, fixtures::EarlierLayout::Upgraded200);
        fixtures::addSampleData(*d);
        d->execute(QStringLiteral("update tatitulomaefil set maefil1 = ?, maefil2 = ''"), {kFilial});
    }
    fixtures::createNewLayoutFile(dir.file(QStringLiteral("BASEN.MDB")), kAnterior);

    flogo *w = arranca();
    ASSERT_NE(w, nullptr);
    db::Database &d = *Module1::baseDatos;
    EXPECT_TRUE(datamodel::hasNewerLayout(d));
    EXPECT_EQ(Module1::datosFilial, kFilial);
    EXPECT_EQ(count(d, QStringLiteral("select count(*) from maealu")), fixtures::kSampleStudents);
    EXPECT_TRUE(d.tables().contains(QStringLiteral("usuarios_1")));
    EXPECT_EQ(count(d, QStringLiteral("select contrasena from usuarios_1 where usuario = 'ZUL001'")),
              datamodel::kVersion200);
    const QStringList files = fileNames(dir.path());
    EXPECT_FALSE(files.contains(QStringLiteral("BASEN.MDB")));
    EXPECT_TRUE(files.contains(QStringLiteral("baseant0.mdb"))) << files.join(' ').toStdString();

    // The branch's accounts log in on the new file.
    w->show();
    QTest::keyClicks(w->Text1[0], QStringLiteral("admin"));
    QTest::keyClick(w->Text1[0], Qt::Key_Return);
    QTest::keyClicks(w->Text1[1], QStringLiteral("123"));
    QTest::keyClick(w->Text1[1], Qt::Key_Return);
    EXPECT_EQ(Module1::usuarioActual, QStringLiteral("ADMIN     "));
}

// A migration that cannot be done is told once it has ended, in a plain
// message box, and the start goes on with the working database as it was; a
// shipped file that cannot be used is told by its name with what to do, and
// set aside as it came.
TEST_F(Startup, AMigrationThatCannotBeDoneIsToldAndTheStartGoesOn)
{
    struct Case
    {
        const char *what;
        bool heldByAnotherProgram;           // a connection of the test stays open on base1.mdb
        std::optional<QByteArray> shipped;   // BASEN.MDB's content; none: a real new-layout file
        QString messageStart;
        QString messageEnd;
        QString basenAfter;                  // the name BASEN.MDB has afterwards
    };
    TestDir shippedFolder;
    fixtures::createNewLayoutFile(shippedFolder.file(QStringLiteral("BASEN.MDB")), kAnterior);
    const QByteArray whole = readFile(shippedFolder.file(QStringLiteral("BASEN.MDB")));
    // Damaged past the pages its open reads: found before the file is taken in.
    addProcurRows(shippedFolder.file(QStringLiteral("BASEN.MDB")), kAnterior);
    damagePastItsSchema(shippedFolder.file(QStringLiteral("BASEN.MDB")), kAnterior);
    const QByteArray pastItsSchema = readFile(shippedFolder.file(QStringLiteral("BASEN.MDB")));
    const QString setAside = QStringLiteral("La base nueva quedó con el nombre BASEN.MDB.failed.");
    const Case cases[] = {
        {"working database in use", true, {}, datamodel::migrationInUseText(),
         datamodel::migrationInUseText(), QStringLiteral("BASEN.MDB")},
        {"new file not a database", false, QByteArray("not a database file"),
         QStringLiteral("No se pudo incorporar la base nueva BASEN.MDB.\n"), setAside,
         QStringLiteral("BASEN.MDB.failed")},
        {"new file of no bytes", false, QByteArray(),
         QStringLiteral("No se pudo incorporar la base nueva BASEN.MDB.\nError %1: el archivo BASEN.MDB está vacío; "
                        "pida a casa central una nueva BASEN.MDB\n")
             .arg(SQLITE_EMPTY),
         setAside, QStringLiteral("BASEN.MDB.failed")},
        {"new file cut short", false, whole.left(whole.size() / 2),
         QStringLiteral("No se pudo incorporar la base nueva BASEN.MDB.\nError %1: el archivo BASEN.MDB está dañado; "
                        "pida a casa central una nueva BASEN.MDB\n")
             .arg(SQLITE_CORRUPT),
         setAside, QStringLiteral("BASEN.MDB.failed")},
        {"new file damaged past its schema", false, pastItsSchema,
         QStringLiteral("No se pudo incorporar la base nueva BASEN.MDB.\nError %1: el archivo BASEN.MDB está dañado; "
                        "pida a casa central una nueva BASEN.MDB\n")
             .arg(SQLITE_CORRUPT),
         setAside, QStringLiteral("BASEN.MDB.failed")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TestDir folder;
        settings::setProgramFolder(folder.path());
        const QString working = folder.file(QStringLiteral("base1.mdb"));
        auto other = fixtures::createEarlierDatabase(working, kClave, fixtures::EarlierLayout::Upgraded200);
        fixtures::addSampleData(*other);
        other->execute(QStringLiteral("update tatitulomaefil set maefil1 = ?, maefil2 = ''"), {kFilial});
        if (!c.heldByAnotherProgram)
            other.reset();
        if (!c.shipped)
            fixtures::createNewLayoutFile(folder.file(QStringLiteral("BASEN.MDB")), kAnterior);
        else
            writeFile(folder.file(QStringLiteral("BASEN.MDB")), *c.shipped);

        ui::DialogScript script;
        script.answer(ui::Answer::Ok);
        ASSERT_NE(arranca(), nullptr);

        ASSERT_EQ(script.shown().size(), 1);
        const ui::ShownDialog &shown = script.shown()[0];
        EXPECT_TRUE(shown.text.startsWith(c.messageStart)) << qPrintable(shown.text);
        EXPECT_TRUE(shown.text.endsWith(c.messageEnd)) << qPrintable(shown.text);
        EXPECT_EQ(shown.buttons, ui::Buttons::Ok);
        EXPECT_EQ(shown.icon, ui::Icon::None);
        EXPECT_TRUE(shown.title.isEmpty());
        EXPECT_FALSE(datamodel::hasNewerLayout(*Module1::baseDatos));
        EXPECT_EQ(Module1::datosFilial, kFilial);
        EXPECT_TRUE(fileNames(folder.path()).contains(c.basenAfter)) << qPrintable(fileNames(folder.path()).join(' '));
        if (c.shipped) {
            EXPECT_EQ(readFile(folder.file(c.basenAfter)), *c.shipped);
        }
        EXPECT_TRUE(fileNames(folder.path()).filter(QStringLiteral("baseant")).isEmpty());
        unloadProgram();
    }
}

// How a disk without room meets the start's change of the password.
struct NoRoomCase
{
    const char *name;
    // Runs the start in the program folder `folder` without room (false:
    // not possible here, the reason in *why).
    std::function<bool(const QString &folder, const std::function<void()> &start, QString *why)> around;
};

class APasswordChangeWithoutRoomOnTheDisk : public Startup, public ::testing::WithParamInterface<NoRoomCase>
{
};

// The start cannot change the working file's password for want of room on
// the disk: with a newly shipped BASEN.MDB beside it as without one, the
// start ends saying so, in the one message of the start's change of
// password, never that the file is damaged or no database of the program,
// nor in the engine's words; the file stays as it was, whole under the older
// password, and nothing is migrated.
TEST_P(APasswordChangeWithoutRoomOnTheDisk, IsToldAsSuchBesideANewBasen)
{
    const NoRoomCase &c = GetParam();
    for (const bool basen : {false, true}) {
        SCOPED_TRACE(basen ? "BASEN.MDB beside it" : "no BASEN.MDB");
        TestDir folder;
        settings::setProgramFolder(folder.path());
        const QString working = QFileInfo(folder.file(QStringLiteral("base1.mdb"))).absoluteFilePath();
        creaBase(working, kAnterior);
        {
            // Pages enough that the change of password needs a journal of
            // many times the one of a single page.
            auto d = db::Database::open(working, kAnterior);
            d->execute(QStringLiteral("create table relleno (x)"));
            d->execute(QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < 100) "
                                      "insert into relleno select hex(randomblob(1000)) from n"));
        }
        if (basen)
            fixtures::createNewLayoutFile(folder.file(QStringLiteral("BASEN.MDB")), kAnterior);
        const QByteArray before = readFile(working);
        // Lock files left out: each open makes its own.
        const auto databaseFiles = [&] {
            return fileNames(folder.path()).filter(QRegularExpression(QStringLiteral("\\.(mdb|MDB)$")));
        };
        const QStringList names = databaseFiles();

        QStringList told;
        const auto start = [&] {
            ui::DialogScript script;
            script.answer(ui::Answer::Ok);
            EXPECT_EQ(arranca(), nullptr);
            told = script.messageTexts();
        };
        QString why;
        if (!c.around(folder.path(), start, &why))
            GTEST_SKIP() << why.toStdString();

        EXPECT_EQ(told.join(QLatin1Char('\n')).toStdString(),
                  QStringLiteral("Error %1: No se pudo cambiar la contraseña de la base de datos (%2); el archivo "
                                 "sigue como estaba, con la contraseña anterior. Compruebe que haya espacio libre en "
                                 "el disco y vuelva a abrir el programa.")
                      .arg(SQLITE_IOERR)
                      .arg(working)
                      .toStdString());
        EXPECT_EQ(ends, QList<int>{1});
        EXPECT_FALSE(Module1::baseDatos);
        EXPECT_EQ(readFile(working), before);
        EXPECT_EQ(databaseFiles(), names);
        {
            auto d = db::Database::open(working, kAnterior);
            EXPECT_EQ(d->integrityCheck(), QStringLiteral("ok"));
            EXPECT_EQ(count(*d, QStringLiteral("select count(*) from relleno")), 100);
        }
        unloadProgram();
        ends.clear();
    }
}

const NoRoomCase kNoRoom[] = {
    // More than the journal of one page, less than the one of the whole file.
    {"room_for_one_pages_journal",
     [](const QString &, const std::function<void()> &start, QString *) {
         withFilesUpTo(32 * 1024, start);
         return true;
     }},
    // The engine's own words would be "disk I/O error".
    {"no_room_at_all",
     [](const QString &, const std::function<void()> &start, QString *) {
         withFilesUpTo(0, start);
         return true;
     }},
    // A file system with no byte left, where the machine lets the test make
    // one: the engine's own words would be "database or disk is full".
    {"full_disk",
     [](const QString &folder, const std::function<void()> &start, QString *why) {
         FullDisk disk;
         if (!disk.fill(folder, why))
             return false;
         start();
         return true;
     }},
};
INSTANTIATE_TEST_SUITE_P(Startup, APasswordChangeWithoutRoomOnTheDisk, ::testing::ValuesIn(kNoRoom), ParamName{});

} // namespace
