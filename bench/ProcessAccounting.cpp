/*
 * Reads CPU time, load and memory from getrusage and /proc, and runs a Qt event loop for a set
 * time. Nothing is cached, so the CPU use of a span is the difference between two readings. A
 * /proc file that cannot be opened gives -1, or 0 for the resident size.
 */
#include "ProcessAccounting.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <QEventLoop>
#include <QTimer>

namespace {

double CpuSeconds(int who)
{
    rusage u{};
    getrusage(who, &u);
    auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(u.ru_utime) + seconds(u.ru_stime);
}

}  // namespace

double SelfCpuSeconds() { return CpuSeconds(RUSAGE_SELF); }

double ChildrenCpuSeconds() { return CpuSeconds(RUSAGE_CHILDREN); }

double ProcessCpuSeconds(int pid)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/stat", pid);
    FILE* f = std::fopen(path, "r");
    if (!f)
        return -1;
    char text[1024];
    // One byte stays free for the terminating zero, which fread does not write.
    const size_t n = std::fread(text, 1, sizeof text - 1, f);
    std::fclose(f);
    text[n] = 0;
    // The name may hold spaces and parentheses: the fields start after the last ')'.
    const char* fields = std::strrchr(text, ')');
    if (!fields)
        return -1;
    char state = 0;
    // The ten fields between state and utime all go into skip. One of them, tpgid, can be -1,
    // which %llu accepts by wrapping round.
    unsigned long long skip = 0, utime = 0, stime = 0;
    // state ppid pgrp session tty_nr tpgid flags minflt cminflt majflt cmajflt utime stime
    if (std::sscanf(fields + 1, " %c %llu %llu %llu %llu %llu %llu %llu %llu %llu %llu %llu %llu", &state, &skip,
                    &skip, &skip, &skip, &skip, &skip, &skip, &skip, &skip, &skip, &utime, &stime) != 13)
        return -1;
    // The kernel counts in clock ticks: at 100 ticks a second, 250 ticks are 2.5 seconds.
    return double(utime + stime) / double(sysconf(_SC_CLK_TCK));
}

double LeadingNumberOf(const char* path)
{
    FILE* f = std::fopen(path, "r");
    if (!f)
        return -1;
    double value = -1;
    if (std::fscanf(f, " %lf", &value) != 1)
        value = -1;
    std::fclose(f);
    return value;
}

double LoadAverage() { return LeadingNumberOf("/proc/loadavg"); }

double ResidentBytes()
{
    FILE* f = std::fopen("/proc/self/status", "r");
    if (!f)
        return 0;
    char line[256];
    double kb = 0;
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, "VmRSS:", 6) == 0)
            kb = std::atof(line + 6);
    std::fclose(f);
    return kb * 1024;
}

void RunEventLoopFor(int ms)
{
    QEventLoop loop;
    // The timer can fire just while the loop runs, so even with 0 ms the quit cannot come before
    // exec.
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}
