#pragma once
// The program's message routing: debug and info lines (the library's and
// the program's tracing) go to the log file "Halvex.log" of the application
// directory; warnings, errors and fatal messages go to the terminal as well.

#include <QString>

constexpr char kProgramLogName[] = "Halvex.log";
// A log file larger than this at start is kept as "Halvex.log.1" and a new one begun.
constexpr qint64 kProgramLogKeepBytes = 16LL << 20;

// Routes every later message of the process to `path` (appended, mode
// 0600). False when the file does not open: messages stay as they were.
bool InstallProgramLog(const QString& path);
// Qt's own handler again; the file is closed.
void RemoveProgramLog();
