#pragma once
// Another workstation that holds the database file past the wait: a
// connection of its own to the file with a write transaction open (so every
// other writer waits for its turn), and the program's waits shortened so that
// a test sees the refusal in a moment. release() lets the file go, as the
// other workstation's commit does; the destructor does too and puts the
// waits back.
#include "platform/db/database.h"
#include "support/wait_limits.h"

#include <memory>

class BusyFile
{
public:
    // `import`: the other workstation's write is an import.
    BusyFile(const QString &path, const QString &key, bool import = false, int waitMs = 300)
        : other_(db::Database::open(path, key)), limits_(db::WaitLimits{waitMs, waitMs * 2})
    {
        if (import)
            other_->beginImport();
        else
            other_->begin();
    }
    ~BusyFile() { release(); }
    BusyFile(const BusyFile &) = delete;
    BusyFile &operator=(const BusyFile &) = delete;

    void release()
    {
        if (other_->transactionDepth() > 0)
            other_->rollback();
    }
    db::Database &other() { return *other_; }

private:
    std::unique_ptr<db::Database> other_;
    WaitLimitsFor limits_;
};
