#pragma once
// The crash report of the program: on a fatal signal (SIGSEGV, SIGBUS, SIGILL,
// SIGFPE, SIGABRT) the handler writes "Fatal Error", the signal and a
// backtrace of the faulting thread into the report file (owner-only), then
// lets the signal end the process as it would have without the handler. The
// report never holds memory contents, so no password can leak into it.

#include <QString>

// The report's file name in the application directory.
constexpr char kCrashReportName[] = "CrashDumpFileHalvex.dmp";

// Installs the handler for every thread of the process, on an alternate
// signal stack, writing to `reportPath`. A later call replaces the path.
// False when the handler could not be installed.
bool InstallCrashHandler(const QString& reportPath);
