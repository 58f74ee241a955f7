// halvex-devsim as a process: it prints where each device listens, takes
// control commands, and stops cleanly on SIGINT and SIGTERM.

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <random>

#include <QFile>
#include <QElapsedTimer>
#include <QProcess>

#include "TestSupport.h"

namespace {

// Runs the simulator binary as a child process and judges it from outside, by its output, exit
// code and exit status. Program starts a server and gathers its standard output in one growing
// buffer, so text that arrived while waiting for something else can still be checked later. The
// first test writes a site file, starts the server on it, sends commands through further runs of
// the same binary, then signals the server and reads its last words. Start has to come before
// WaitForOutput, which gives up once the process is not running.
struct Program {
    QProcess process;
    QByteArray output;

    bool Start(const QString& site, const QString& state, int controlPort)
    {
        process.start(QStringLiteral(HALVEX_DEVSIM_PROGRAM),
                      {"--site", site, "--state", state, "--control-port", QString::number(controlPort)});
        return process.waitForStarted(5000);
    }
    // Polls in slices of at most 100 ms. The buffer is searched before the process state is looked
    // at, so a program that prints the text and exits at once still counts as a success.
    bool WaitForOutput(const QByteArray& text, int ms = 20000)
    {
        QElapsedTimer timer;
        timer.start();
        while (!output.contains(text)) {
            if (timer.elapsed() > ms || process.state() == QProcess::NotRunning)
                return false;
            process.waitForReadyRead(100);
            output += process.readAllStandardOutput();
        }
        return true;
    }
};

QString WriteSite(const TempHome& home, const std::string& first)
{
    const QString path = home.file("test.site");
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    QByteArray text = "[site]\nclip_seconds = 1\n";
    for (int i = 0; i < 2; ++i)
        text += "[device]\naddress = " + QByteArray::fromStdString(first) + QByteArray::number(2 + i) + "\n";
    file.write(text);
    return path;
}

}  // namespace

TEST(DevsimProcess, ListsItsDevicesTakesCommandsAndStopsOnBothSignals)
{
    TempHome home;
    // Seeding with the process id makes test runs side by side likely to pick different addresses
    // and control ports.
    std::mt19937 random(unsigned(::getpid()));
    const std::string first = "127." + std::to_string(20 + random() % 200) + "." + std::to_string(random() % 256) + ".";
    const QString site = WriteSite(home, first);
    const int controlPort = 20000 + int(random() % 20000);

    // Both rounds use the same addresses and port, so the second start also shows that the first
    // server released them.
    for (int signal : {SIGTERM, SIGINT}) {
        Program program;
        ASSERT_TRUE(program.Start(site, home.file("state"), controlPort));
        // The checks below don't wait, so the device lines have to be printed before the control
        // line.
        ASSERT_TRUE(program.WaitForOutput("control: 127.0.0.1:")) << program.output.constData();
        EXPECT_TRUE(program.output.contains("halvex-devsim: 2 devices"));
        EXPECT_TRUE(program.output.contains(QByteArray::fromStdString("tcp " + first + "2:34567")))
            << program.output.constData();
        EXPECT_TRUE(program.output.contains(QByteArray::fromStdString("tcp " + first + "3:34567")));

        QProcess client;
        client.start(QStringLiteral(HALVEX_DEVSIM_PROGRAM),
                     {"--control-port", QString::number(controlPort), "--command", "power 2 off"});
        ASSERT_TRUE(client.waitForFinished(10000));
        EXPECT_EQ(client.exitCode(), 0);
        EXPECT_EQ(client.readAllStandardOutput(), QByteArray("ok\n"));
        client.start(QStringLiteral(HALVEX_DEVSIM_PROGRAM),
                     {"--control-port", QString::number(controlPort), "--command", "status 2"});
        ASSERT_TRUE(client.waitForFinished(10000));
        EXPECT_TRUE(client.readAllStandardOutput().contains("online 0"));
        client.start(QStringLiteral(HALVEX_DEVSIM_PROGRAM),
                     {"--control-port", QString::number(controlPort), "--command", "reboot 7"});
        ASSERT_TRUE(client.waitForFinished(10000));
        EXPECT_EQ(client.exitCode(), 1);

        ::kill(pid_t(program.process.processId()), signal);
        // The stop messages come last, so the rest of the output is read after the exit. A process
        // killed by an unhandled signal would report CrashExit instead of NormalExit.
        ASSERT_TRUE(program.process.waitForFinished(10000));
        program.output += program.process.readAllStandardOutput();
        EXPECT_EQ(program.process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.process.exitCode(), 0);
        EXPECT_TRUE(program.output.contains(signal == SIGTERM ? "SIGTERM, stopping" : "SIGINT, stopping"));
        EXPECT_TRUE(program.output.contains("halvex-devsim: stopped"));
    }
}

TEST(DevsimProcess, ABadSiteFileEndsWithAClearMessage)
{
    TempHome home;
    QFile file(home.file("bad.site"));
    file.open(QIODevice::WriteOnly);
    file.write("[device]\naddress = 192.168.1.10\n");
    // The QFile lives until the test ends, so without this close the child could find the text
    // still buffered.
    file.close();
    QProcess program;
    program.start(QStringLiteral(HALVEX_DEVSIM_PROGRAM), {"--site", home.file("bad.site"), "--control-port", "0"});
    ASSERT_TRUE(program.waitForFinished(10000));
    EXPECT_EQ(program.exitCode(), 1);
    EXPECT_TRUE(program.readAllStandardError().contains("not in 127.0.0.0/8"));
}
