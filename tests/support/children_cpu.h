#pragma once
// How long the programs this test started and has waited for ran, in their
// own processor time (user and system, in ms): the measure of "at most a few
// limits" for a program cut at a time limit. A busy machine only makes it
// smaller (the program runs less of each second), never larger, so a bound
// on it fails only when the program ran too long. A program measured so
// keeps the processor busy while it runs (a loop of the shell, not a sleep)
// and must be this test's own child, reaped by it; what it started and left
// behind is not counted.
#include <QtGlobal>

#include <sys/resource.h>

inline qint64 childrenCpuMs()
{
    struct rusage u = {};
    ::getrusage(RUSAGE_CHILDREN, &u);
    return qint64(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1000;
}
