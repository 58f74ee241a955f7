#pragma once
// The operating system's accounting of this process, as every benchmark
// reads it, and the idle wait of an application between events.

// CPU seconds (user + system) of this process, and of its waited-for children.
double SelfCpuSeconds();
double ChildrenCpuSeconds();
// CPU seconds (user + system) of another process from /proc/<pid>/stat; -1
// when it cannot be read.
double ProcessCpuSeconds(int pid);
// The machine's load average over the last minute (/proc/loadavg; -1 unread).
double LoadAverage();
// The number a text file starts with (after blanks), -1 when there is none.
double LeadingNumberOf(const char* path);
// VmRSS of this process in bytes (0 when /proc cannot be read).
double ResidentBytes();

// Runs this thread's event loop for `ms`, as an application between events does.
void RunEventLoopFor(int ms);
