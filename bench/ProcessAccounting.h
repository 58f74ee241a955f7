#pragma once
// The operating system's accounting of this process, as every benchmark
// reads it, and the idle wait of an application between events.

// CPU seconds (user + system) of this process, and of its waited-for children.
double SelfCpuSeconds();
double ChildrenCpuSeconds();
// VmRSS of this process in bytes (0 when /proc cannot be read).
double ResidentBytes();

// Runs this thread's event loop for `ms`, as an application between events does.
void RunEventLoopFor(int ms);
