// filial-demodata: fills a newly shipped database with the demo installation's
// data (branch record, courses, teachers, course instances, students). The
// database password is old_password of FOLDER/filial.ini, as for filial-makedb.
// With --bascur it writes instead the BASCUR file of the demo's sample
// archive: the same course instances and class calendar.
#include "database/demo_data.h"
#include "platform/db/database.h"
#include "platform/settings.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const bool fill = args.size() == 4 && args[1] == QLatin1String("--settings");
    const bool bascur = args.size() == 3 && args[1] == QLatin1String("--bascur");
    if (!fill && !bascur) {
        std::fprintf(stderr, "Usage: filial-demodata --settings FOLDER DATABASE\n"
                             "       filial-demodata --bascur FILE   (the sample archive's BASCUR file)\n");
        return 2;
    }
    try {
        if (bascur) {
            QFile file(args[2]);
            if (!file.open(QIODevice::WriteOnly) || file.write(datamodel::demoBascur()) < 0 || !file.flush())
                throw std::runtime_error(file.errorString().toStdString());
            return 0;
        }
        const settings::Settings s = settings::readFrom(args[2]);
        auto database = db::Database::open(args[3], s.oldPassword);
        datamodel::addDemoData(*database);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "filial-demodata: %s\n", error.what());
        return 1;
    }
    return 0;
}
