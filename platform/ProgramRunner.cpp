/*
 * Starts programs through an installed runner, or through QProcess when there is none.
 * StartDetached copies the runner under the mutex and calls it unlocked, so it may call
 * SetProgramRunner itself; RestartProgram takes the same path.
 */
#include "ProgramRunner.h"

#include <QCoreApplication>
#include <QProcess>

#include <mutex>

namespace platform {

namespace {
std::mutex g_runnerMutex;
ProgramRunner g_runner;
}  // namespace

bool StartDetached(const QString& program, const QStringList& arguments)
{
    ProgramRunner runner;
    {
        std::lock_guard<std::mutex> lock(g_runnerMutex);
        runner = g_runner;
    }
    if (runner)
        return runner(program, arguments);
    return QProcess::startDetached(program, arguments);
}

bool RestartProgram()
{
    return StartDetached(QCoreApplication::applicationFilePath(), QStringList());
}

void SetProgramRunner(ProgramRunner runner)
{
    std::lock_guard<std::mutex> lock(g_runnerMutex);
    g_runner = std::move(runner);
}

}  // namespace platform
