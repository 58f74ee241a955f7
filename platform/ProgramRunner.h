#pragma once
// Starting programs detached from this one (the program's own restart), through
// a replaceable runner so that no test ever starts the real thing.

#include <QString>
#include <QStringList>

#include <functional>

namespace platform {

// Starts `program` with `arguments`, detached, without a shell. True when it started.
bool StartDetached(const QString& program, const QStringList& arguments);

// Starts a new instance of the running program, without arguments.
bool RestartProgram();

// Replaces what StartDetached does; an empty function restores the real start.
using ProgramRunner = std::function<bool(const QString& program, const QStringList& arguments)>;
void SetProgramRunner(ProgramRunner runner);

}  // namespace platform
