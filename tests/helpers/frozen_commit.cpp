/*
 * Puts a SQLite VFS in front of the system's default one and makes it the new default. It is a
 * copy of the real VFS whose xOpen is replaced, so each file opened through it gets a method table
 * that forwards to the system's own file. Only the sync does more: arm() sets a flag that the next
 * sync of a main database file takes down as it stops the process. install() has to come before
 * the connections that are to be frozen, since files already open keep their own methods.
 */
#include "frozen_commit.h"

#include <sqlite3.h>

#include <atomic>
#include <csignal>
#include <cstring>

namespace frozen_commit {

namespace {

sqlite3_vfs *real = nullptr;
// Static because the engine keeps the pointer it is given on registering, not a copy.
sqlite3_vfs shim;
std::atomic<bool> armed{false};

// A file of the engine: the system's own file right behind this header.
struct File
{
    // Must stay the first member: the engine holds a pointer to it, and of() casts that back to
    // File.
    sqlite3_file base;
    bool database;
    sqlite3_file *inner() { return reinterpret_cast<sqlite3_file *>(this + 1); }
};

File *of(sqlite3_file *f)
{
    return reinterpret_cast<File *>(f);
}

int fClose(sqlite3_file *f)
{
    return of(f)->inner()->pMethods ? of(f)->inner()->pMethods->xClose(of(f)->inner()) : SQLITE_OK;
}
int fRead(sqlite3_file *f, void *b, int n, sqlite3_int64 o)
{
    return of(f)->inner()->pMethods->xRead(of(f)->inner(), b, n, o);
}
int fWrite(sqlite3_file *f, const void *b, int n, sqlite3_int64 o)
{
    return of(f)->inner()->pMethods->xWrite(of(f)->inner(), b, n, o);
}
int fTruncate(sqlite3_file *f, sqlite3_int64 s)
{
    return of(f)->inner()->pMethods->xTruncate(of(f)->inner(), s);
}
// Syncs of journals fail the first test and leave the flag up. The exchange lowers it before the
// signal, so one arm() gives one stop, and the real sync still runs after SIGCONT.
int fSync(sqlite3_file *f, int flags)
{
    // The pages are written and the file is held exclusively: the moment a
    // hung share would stop the commit.
    if (of(f)->database && armed.exchange(false))
        std::raise(SIGSTOP);
    return of(f)->inner()->pMethods->xSync(of(f)->inner(), flags);
}
int fFileSize(sqlite3_file *f, sqlite3_int64 *s)
{
    return of(f)->inner()->pMethods->xFileSize(of(f)->inner(), s);
}
int fLock(sqlite3_file *f, int l)
{
    return of(f)->inner()->pMethods->xLock(of(f)->inner(), l);
}
int fUnlock(sqlite3_file *f, int l)
{
    return of(f)->inner()->pMethods->xUnlock(of(f)->inner(), l);
}
int fCheckReservedLock(sqlite3_file *f, int *r)
{
    return of(f)->inner()->pMethods->xCheckReservedLock(of(f)->inner(), r);
}
int fFileControl(sqlite3_file *f, int op, void *a)
{
    return of(f)->inner()->pMethods->xFileControl(of(f)->inner(), op, a);
}
int fSectorSize(sqlite3_file *f)
{
    return of(f)->inner()->pMethods->xSectorSize(of(f)->inner());
}
int fDeviceCharacteristics(sqlite3_file *f)
{
    return of(f)->inner()->pMethods->xDeviceCharacteristics(of(f)->inner());
}
int fShmMap(sqlite3_file *f, int i, int s, int e, void volatile **p)
{
    return of(f)->inner()->pMethods->xShmMap(of(f)->inner(), i, s, e, p);
}
int fShmLock(sqlite3_file *f, int o, int n, int fl)
{
    return of(f)->inner()->pMethods->xShmLock(of(f)->inner(), o, n, fl);
}
void fShmBarrier(sqlite3_file *f)
{
    of(f)->inner()->pMethods->xShmBarrier(of(f)->inner());
}
int fShmUnmap(sqlite3_file *f, int d)
{
    return of(f)->inner()->pMethods->xShmUnmap(of(f)->inner(), d);
}
int fFetch(sqlite3_file *f, sqlite3_int64 o, int n, void **p)
{
    return of(f)->inner()->pMethods->xFetch(of(f)->inner(), o, n, p);
}
int fUnfetch(sqlite3_file *f, sqlite3_int64 o, void *p)
{
    return of(f)->inner()->pMethods->xUnfetch(of(f)->inner(), o, p);
}

const sqlite3_io_methods methods = {
    3,          fClose,      fRead,       fWrite,     fTruncate,  fSync,
    fFileSize,  fLock,       fUnlock,     fCheckReservedLock,     fFileControl,
    fSectorSize, fDeviceCharacteristics,  fShmMap,    fShmLock,   fShmBarrier,
    fShmUnmap,  fFetch,      fUnfetch,
};

// The real xOpen gets its own VFS, not the shim. Only the header is zeroed here; the inner file
// behind it is left to the real xOpen.
int vOpen(sqlite3_vfs *, const char *name, sqlite3_file *f, int flags, int *outFlags)
{
    File *file = of(f);
    std::memset(file, 0, sizeof(File));
    file->database = (flags & SQLITE_OPEN_MAIN_DB) != 0;
    const int rc = real->xOpen(real, name, file->inner(), flags, outFlags);
    // The engine closes a file it could not open only when it has methods.
    file->base.pMethods = file->inner()->pMethods ? &methods : nullptr;
    return rc;
}

} // namespace

bool install()
{
    if (real)
        return true;
    real = sqlite3_vfs_find(nullptr);
    if (!real)
        return false;
    shim = *real;
    shim.zName = "frozen_commit";
    // The engine allocates this many bytes per file: with a header of 16 and a system file of 120,
    // 136.
    shim.szOsFile = int(sizeof(File)) + real->szOsFile;
    shim.xOpen = vOpen;
    shim.pNext = nullptr;
    return sqlite3_vfs_register(&shim, 1) == SQLITE_OK;
}

void arm()
{
    armed = true;
}

// Turns false just before the signal is raised, and is false too when arm() was never called.
bool pending()
{
    return armed;
}

} // namespace frozen_commit
