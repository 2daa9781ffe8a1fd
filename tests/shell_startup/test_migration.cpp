// A newly shipped BASEN.MDB in the program folder at start.
#include "database/migration.h"
#include "startup_test.h"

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

} // namespace
