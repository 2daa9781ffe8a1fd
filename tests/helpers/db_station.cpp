// Another workstation on a database file, for the tests of waiting: a
// process of its own that does one thing through the program's database
// layer and says how it went on standard output.
//
//   filial_db_station <base> <wait ms> <import wait ms> <what> [ms]
//
// The key comes as the first line of standard input, never on the command
// line. <wait ms> and <import wait ms> are its limits (db::setWaitLimits).
// <what> is either a write that ends by itself:
//   escribe <ms>  holds a write for <ms> (prints "dentro" once it holds the
//                 turn and the file), then commits;
//   importa <ms>  the same as an import's write;
//   congela       a write whose commit stops the process inside it (SIGSTOP,
//                 see frozen_commit.h); once continued the commit ends;
//   espera        a write as a user's: it waits for what holds the file
//                 (prints "esperando" when it starts to wait);
//   comprueba     writes nothing: asks whether a write can be made here
//                 (Database::checkWritable(), as the class day's load mode
//                 does).
// Each such write adds a line to a table `estacion` of its own (made when
// missing). At the end it prints "hecho <ms> <reports>": how long the write
// took and how many times it told its wait; or, refused, "rechazo <ms>
// <reports> <words>". It exits with 0 when it wrote.
//
// Or a hold that lasts until the test lets go:
//   lee           a read transaction that has read (the shared lock);
//   retiene       a write transaction (the writers' turn, the write lock);
//   retiene-importacion  an import's write transaction;
//   exclusiva     the file to itself, as a backup has it, tried again every
//                 moment until no other program has the file open;
// it prints "listo" once it holds, then holds until the next line arrives on
// standard input (or it closes), lets go and exits with 0. A failure is
// printed and exits with 1.
#include "frozen_commit.h"
#include "platform/db/database.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <cerrno>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

namespace {

std::unique_ptr<db::Database> openAlone(const QString &base, const QString &key)
{
    for (;;) {
        try {
            return db::Database::open(base, key, db::Sharing::Exclusive);
        } catch (const db::Error &e) {
            if (e.origin() != db::Error::Origin::System || e.code() != EWOULDBLOCK)
                throw;
            QThread::msleep(5);
        }
    }
}

int hold(const QString &base, const QString &key, const QByteArray &what)
{
    std::unique_ptr<db::Database> d;
    if (what == "exclusiva") {
        d = openAlone(base, key);
    } else {
        d = db::Database::open(base, key);
        if (what == "lee") {
            d->beginRead();
            d->scalar(QStringLiteral("select count(*) from sqlite_master"));
        } else if (what == "retiene") {
            d->begin();
        } else {
            d->beginImport();
        }
    }
    std::printf("listo\n");
    std::fflush(stdout);
    std::string line;
    std::getline(std::cin, line);
    if (d->transactionDepth() > 0)
        d->rollback();
    d->close();
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 5) {
        std::fprintf(stderr, "usage: %s <base> <wait ms> <import wait ms> <what> [ms]\n", argv[0]);
        return 2;
    }
    const QString base = QString::fromLocal8Bit(argv[1]);
    db::setWaitLimits({atoi(argv[2]), atoi(argv[3])});
    const QByteArray what = argv[4];
    const int holdMs = argc > 5 ? atoi(argv[5]) : 0;
    std::string keyLine;
    std::getline(std::cin, keyLine);
    const QString key = QString::fromStdString(keyLine);
    const bool holds = what == "lee" || what == "retiene" || what == "retiene-importacion" || what == "exclusiva";
    if (!holds && what != "escribe" && what != "importa" && what != "congela" && what != "espera"
        && what != "comprueba") {
        std::fprintf(stderr, "unknown what %s\n", what.constData());
        return 2;
    }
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
    if (holds) {
        try {
            return hold(base, key, what);
        } catch (const std::exception &e) {
            std::printf("%s\n", e.what());
            return 1;
        }
    }
    QElapsedTimer clock;
    clock.start();
    try {
        auto d = db::Database::open(base, key);
        if (what == "comprueba") {
            d->checkWritable();
            std::printf("hecho %lld %d\n", clock.elapsed(), reports);
            return 0;
        }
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
