// The run command's wait for the program's instances (scripts/run-program.sh):
// an instance that starts its successor and ends (exit 775, which the shell
// sees as 7) does not end the wait; the successor's end does. The instances
// here follow the program's pid-file rule (see "Halvex.pid" in Startup.h).

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// First run: writes its pid, starts its successor, exits 775. Successor:
// writes its pid, works a while, marks its end, removes the file, exits 0.
// With PLAIN_END set: writes its pid, removes it, exits 3.
const char kFakeProgram[] = R"(#!/usr/bin/env bash
pidfile="$HALVEX_HOME/Halvex.pid"
# Written whole or not at all, as the program does.
echo $$ > "$pidfile.new" && mv "$pidfile.new" "$pidfile"
if [ -n "${PLAIN_END:-}" ]; then rm -f "$pidfile"; exit 3; fi
if [ ! -f "$HALVEX_HOME/restarted" ]; then
  touch "$HALVEX_HOME/restarted"
  setsid "$0" >/dev/null 2>&1 </dev/null &
  exit 775
fi
sleep 2
touch "$HALVEX_HOME/successor-ended"
rm -f "$pidfile"
exit 0
)";

struct ScriptRun {
    int code = -1;
    bool successorEndedFirst = false;
};

ScriptRun RunScript(const QTemporaryDir& home, bool plainEnd)
{
    const QString fake = home.filePath(QStringLiteral("fake-program"));
    QFile file(fake);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(kFakeProgram);
    file.close();
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    QProcess script;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HALVEX_HOME"), home.path());
    if (plainEnd)
        env.insert(QStringLiteral("PLAIN_END"), QStringLiteral("1"));
    script.setProcessEnvironment(env);
    script.start(QStringLiteral("bash"),
                 {QStringLiteral(HALVEX_SOURCE_DIR "/scripts/run-program.sh"), fake});
    EXPECT_TRUE(script.waitForFinished(60000));
    ScriptRun run;
    run.code = script.exitCode();
    run.successorEndedFirst = QFile::exists(home.filePath(QStringLiteral("successor-ended")));
    return run;
}

TEST(RunProgramScript, WaitsForTheInstanceARestartStarted)
{
    QTemporaryDir home;
    const ScriptRun run = RunScript(home, false);
    EXPECT_TRUE(run.successorEndedFirst) << "the run command returned while the new instance ran";
    EXPECT_EQ(run.code, 0);
    EXPECT_FALSE(QFile::exists(home.filePath(QStringLiteral("Halvex.pid"))));
}

TEST(RunProgramScript, APlainEndReturnsTheProgramsCode)
{
    QTemporaryDir home;
    const ScriptRun run = RunScript(home, true);
    EXPECT_EQ(run.code, 3);
}

}  // namespace
