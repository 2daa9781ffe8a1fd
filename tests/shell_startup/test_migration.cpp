// A newly shipped BASEN.MDB in the program folder at start.
#include "database/migration.h"
#include "startup_test.h"

namespace {

using namespace startup_test;

// The working database already has the newer layout: nothing is migrated, the
// start goes on, and BASEN.MDB stays for the next start.
TEST_F(Startup, BesideANewerLayoutBasenStaysAndTheStartGoesOn)
{
    creaBase();
    fixtures::createNewLayoutFile(programa.file(QStringLiteral("basen.mdb")), kAnterior);
    QFile::remove(programa.file(QStringLiteral("basen.lck")));   // left by the test's own open
    const QByteArray shipped = readFile(programa.file(QStringLiteral("basen.mdb")));

    ASSERT_NE(arranca(), nullptr);
    EXPECT_EQ(count(*Module1::baseDatos, QStringLiteral("select count(*) from maealu")), fixtures::kSampleStudents);
    EXPECT_EQ(readFile(programa.file(QStringLiteral("basen.mdb"))), shipped);
    EXPECT_TRUE(fileNames(programa.path()).filter(QStringLiteral("baseant")).isEmpty());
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
    fixtures::createNewLayoutFile(programa.file(QStringLiteral("BASEN.MDB")), kAnterior);

    flogo *w = arranca();
    ASSERT_NE(w, nullptr);
    db::Database &d = *Module1::baseDatos;
    EXPECT_TRUE(datamodel::hasNewerLayout(d));
    EXPECT_EQ(Module1::datosFilial, kFilial);
    EXPECT_EQ(count(d, QStringLiteral("select count(*) from maealu")), fixtures::kSampleStudents);
    EXPECT_TRUE(d.tables().contains(QStringLiteral("usuarios_1")));
    EXPECT_EQ(count(d, QStringLiteral("select contrasena from usuarios_1 where usuario = 'ZUL001'")),
              datamodel::kVersion200);
    const QStringList files = fileNames(programa.path());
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

} // namespace
