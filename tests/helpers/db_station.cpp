// Another workstation on a database file, for the tests of waiting: a
// process of its own that does one thing through the program's database
// layer and says how it went on standard output.
//
//   filial_db_station <base> <key> <wait ms> <import wait ms> <what> [ms]
//
// <wait ms> and <import wait ms> are its limits (db::setWaitLimits). <what>:
//   escribe <ms>  holds a write for <ms> (prints "dentro" once it holds the
//                 turn and the file), then commits;
//   importa <ms>  the same as an import's write;
//   congela       a write whose commit stops the process inside it (SIGSTOP,
//                 see frozen_commit.h); once continued the commit ends;
//   espera        a write as a user's: it waits for what holds the file
//                 (prints "esperando" when it starts to wait).
// Each write adds a line to a table `estacion` of its own (made when
// missing). At the end it prints "hecho <ms> <reports>": how long the write
// took and how many times it told its wait; or, refused, "rechazo <ms>
// <reports> <words>". It exits with 0 when it wrote.
#include "frozen_commit.h"
#include "platform/db/database.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 6) {
        std::fprintf(stderr, "usage: %s <base> <key> <wait ms> <import wait ms> <what> [ms]\n", argv[0]);
        return 2;
    }
    const QString base = QString::fromLocal8Bit(argv[1]);
    const QString key = QString::fromLocal8Bit(argv[2]);
    db::setWaitLimits({atoi(argv[3]), atoi(argv[4])});
    const QByteArray what = argv[5];
    const int holdMs = argc > 6 ? atoi(argv[6]) : 0;
    if (what == "congela" && !frozen_commit::install()) {
        std::fprintf(stderr, "the engine refused the file layer\n");
        return 2;
    }
    int reports = 0;
    db::setWaitObserver([&reports](const db::WaitState &s) {
        if (s.finished)
            return;
        if (reports++ == 0) {
            std::printf("esperando\n");
            std::fflush(stdout);
        }
    });
    QElapsedTimer clock;
    clock.start();
    try {
        auto d = db::Database::open(base, key);
        if (what == "importa")
            d->beginImport();
        else
            d->begin();
        d->execute(QStringLiteral("CREATE TABLE IF NOT EXISTS estacion (n LONG INTEGER)"));
        d->execute(QStringLiteral("INSERT INTO estacion VALUES (1)"));
        if (what == "escribe" || what == "importa") {
            std::printf("dentro\n");
            std::fflush(stdout);
            QThread::msleep(holdMs);
        }
        if (what == "congela")
            frozen_commit::arm();
        d->commit();
    } catch (const db::Error &e) {
        std::printf("rechazo %lld %d %s\n", clock.elapsed(), reports, e.message().toUtf8().constData());
        return 1;
    }
    std::printf("hecho %lld %d\n", clock.elapsed(), reports);
    return 0;
}
