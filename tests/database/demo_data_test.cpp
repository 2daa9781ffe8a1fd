// The demo installation's data: a shipped file filled as a first import
// would leave it, so the main window lists courses at once.
#include "database/demo_data.h"
#include "database/makedb.h"
#include "platform/db/database.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

namespace {

TEST(DemoData, FillsAShippedFileAsAFirstImportWould)
{
    TestDir dir;
    const QString path = dir.file(QStringLiteral("base1.mdb"));
    datamodel::makeShippedDatabase(path, QStringLiteral("clave vieja"), {{QStringLiteral("ADMIN"), 123, 1}});
    auto database = db::Database::open(path, QStringLiteral("clave vieja"));
    datamodel::addDemoData(*database);

    EXPECT_EQ(database->scalar(QStringLiteral("select maefil1 from tatitulomaefil")).toString().left(14),
              QStringLiteral("001FILIAL DEMO"));
    // Every course instance joins its course and its teacher, as the main
    // window's grid reads them; five of them are open.
    EXPECT_EQ(database->scalar(QStringLiteral("select count(*) from bascur bc join maecur mc on bc.codcur = mc.codcur "
                                              "join maepro mp on bc.codpro = mp.codigo")).toInt(), 10);
    EXPECT_EQ(database->scalar(QStringLiteral("select count(*) from bascur where estado = 'A'")).toInt(), 5);
    // The numbering continues after the last demo student.
    const int students = database->scalar(QStringLiteral("select count(*) from maealu")).toInt();
    EXPECT_EQ(students, 20);
    EXPECT_EQ(database->scalar(QStringLiteral("select numero from tanumero where codcom = 'A' and period = 99")).toInt(),
              students);
    // Every enrolment row belongs to a student and a course instance.
    EXPECT_EQ(database->scalar(QStringLiteral("select count(*) from basasi b where not exists "
                                              "(select 1 from maealu a where a.codalu = b.codalu) or not exists "
                                              "(select 1 from bascur c where c.nrocur = b.nrocur)")).toInt(), 0);
    EXPECT_GT(database->scalar(QStringLiteral("select count(*) from clases")).toInt(), 0);
}

} // namespace
