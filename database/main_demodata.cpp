// filial-demodata: fills a newly shipped database with the demo installation's
// data (branch record, courses, teachers, course instances, students). The
// database password is old_password of FOLDER/filial.ini, as for filial-makedb.
#include "database/demo_data.h"
#include "platform/db/database.h"
#include "platform/settings.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4 || args[1] != QLatin1String("--settings")) {
        std::fprintf(stderr, "Usage: filial-demodata --settings FOLDER DATABASE\n");
        return 2;
    }
    try {
        const settings::Settings s = settings::readFrom(args[2]);
        auto database = db::Database::open(args[3], s.oldPassword);
        datamodel::addDemoData(*database);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "filial-demodata: %s\n", error.what());
        return 1;
    }
    return 0;
}
