#pragma once
// What an import keeps in memory (db::setImportInMemoryKiB) set for a scope
// of a test, and put back at its end however the test leaves it, so that
// the next test's imports keep their own bounds.
#include "platform/db/database.h"

class ImportBoundFor
{
public:
    explicit ImportBoundFor(int kib) : previous_(db::setImportInMemoryKiB(kib)) {}
    ~ImportBoundFor() { db::setImportInMemoryKiB(previous_); }
    ImportBoundFor(const ImportBoundFor &) = delete;
    ImportBoundFor &operator=(const ImportBoundFor &) = delete;

private:
    int previous_;
};
