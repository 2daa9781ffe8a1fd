#pragma once
// A disk without room, as a test can have one: while `work` runs, the process
// may write no file past `bytes` (its file-size limit), and such a write is
// refused (EFBIG) rather than ending the process. The limit and the signal's
// handling are put back however `work` ends.
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <sys/resource.h>

inline void withFilesUpTo(rlim_t bytes, const std::function<void()> &work)
{
    struct rlimit before;
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    struct rlimit limited = before;
    limited.rlim_cur = bytes;
    // A write past the limit is refused, rather than ending the process.
    const sighandler_t previous = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    struct Restore
    {
        struct rlimit limit;
        sighandler_t handler;
        ~Restore()
        {
            ::setrlimit(RLIMIT_FSIZE, &limit);
            std::signal(SIGXFSZ, handler);
        }
    } restore{before, previous};
    work();
}
