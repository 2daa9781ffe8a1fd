// Another workstation holding a database file, in a process of its own:
//   filial_db_holder <database file> read|write|import|exclusive
// The key comes as the first line of standard input. It opens the file, and
//   read       begins a read transaction and reads (the shared lock),
//   write      begins a write transaction (the writers' turn, the write lock),
//   import     begins an import's write transaction,
//   exclusive  has the file to itself, as a backup does: it tries again every
//              moment until no other program has the file open;
// then prints "listo" and holds until the next line arrives on standard input
// (or it closes), lets go and exits with 0. A failure is printed and exits 1.
#include "platform/db/database.h"

#include <QString>
#include <QThread>

#include <cerrno>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <database file> read|write|import|exclusive\n", argv[0]);
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    const std::string kind = argv[2];
    std::string key;
    std::getline(std::cin, key);
    try {
        std::unique_ptr<db::Database> database;
        if (kind == "exclusive") {
            while (!database) {
                try {
                    database = db::Database::open(path, QString::fromStdString(key), db::Sharing::Exclusive);
                } catch (const db::Error &e) {
                    if (e.origin() != db::Error::Origin::System || e.code() != EWOULDBLOCK)
                        throw;
                    QThread::msleep(5);
                }
            }
        } else {
            database = db::Database::open(path, QString::fromStdString(key));
            if (kind == "read") {
                database->beginRead();
                database->scalar(QStringLiteral("select count(*) from sqlite_master"));
            } else if (kind == "write") {
                database->begin();
            } else if (kind == "import") {
                database->beginImport();
            } else {
                std::fprintf(stderr, "unknown kind %s\n", kind.c_str());
                return 2;
            }
        }
        std::printf("listo\n");
        std::fflush(stdout);
        std::string line;
        std::getline(std::cin, line);
        if (database->transactionDepth() > 0)
            database->rollback();
        database->close();
    } catch (const std::exception &e) {
        std::printf("%s\n", e.what());
        return 1;
    }
    return 0;
}
