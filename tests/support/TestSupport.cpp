/*
 * Gives tests a temporary settings folder, a polling wait, and capture of printed output and of
 * Qt's messages. TempHome and the capture helpers change state of the whole process (an
 * environment variable, file descriptors, the message handler) and put it back afterwards, so two
 * of a kind must not overlap on different threads. EnterSessionWithoutSoundServer leaves its
 * changes in place.
 */
#include "TestSupport.h"

#include <QFileInfo>

#include <unistd.h>

#include <cstdio>
#include <initializer_list>
#include <mutex>
#include <utility>
#include <vector>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSettings>
#include <QThread>
#include <QTemporaryFile>

// The old value is read in the initializers, before the body overwrites it. The flag tells a
// variable that was set but empty from one that was not set, which the bytes alone can't.
TempHome::TempHome()
    : m_previous(qgetenv("HALVEX_HOME")), m_hadPrevious(qEnvironmentVariableIsSet("HALVEX_HOME"))
{
    qputenv("HALVEX_HOME", m_dir.path().toLocal8Bit());
    WriteLoopbackOnlyInstallSettings(m_dir.path());
}

TempHome::~TempHome()
{
    if (m_hadPrevious)
        qputenv("HALVEX_HOME", m_previous);
    else
        qunsetenv("HALVEX_HOME");
}

void WriteLoopbackOnlyInstallSettings(const QString& folder)
{
    // Tests never search by broadcast or multicast: only listed loopback
    // targets are asked.
    const QString path = folder + QStringLiteral("/install.ini");
    if (QFile::exists(path))
        return;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    // The rights are narrowed while the file is still empty.
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    file.write("[LanSearch]\nBroadcast=false\nMulticast=false\n");
}

void SetInitialAdminPassword(const QString& folder, const char* password)
{
    // Must come first: it leaves an existing file alone, so once QSettings had created install.ini
    // the search switches would be missing.
    WriteLoopbackOnlyInstallSettings(folder);
    QSettings ini(folder + QStringLiteral("/install.ini"), QSettings::IniFormat);
    ini.setValue(QStringLiteral("Security/InitialAdminPassword"), QString::fromLatin1(password));
}

bool WaitUntil(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    const bool onAppThread =
        QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
    // The condition is tested ahead of the clock, so it is asked at least once even with a timeout
    // of 0, and once more after the last sleep.
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        if (onAppThread)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return true;
}

namespace {

// Runs `work` with the given file descriptors (1, 2) sent to one file; what was written there.
QByteArray CaptureDescriptors(std::initializer_list<int> fds, const std::function<void()>& work)
{
    QTemporaryFile sink;
    if (!sink.open())
        return QByteArray();
    // Text buffered earlier belongs to the real output and has to leave before the descriptors are
    // switched.
    std::fflush(stdout);
    std::fflush(stderr);
    std::vector<std::pair<int, int>> saved;
    for (int fd : fds) {
        // The duplicate keeps the original target open, so that it can be put back after the work.
        saved.emplace_back(fd, ::dup(fd));
        ::dup2(sink.handle(), fd);
    }
    work();
    // What the work left in the buffers must go out while the descriptors still point at the sink.
    std::fflush(stdout);
    std::fflush(stderr);
    for (const auto& s : saved) {
        ::dup2(s.second, s.first);
        ::close(s.second);
    }
    // The duplicated descriptors share the sink's file offset, which now stands after the written
    // text.
    sink.seek(0);
    return sink.readAll();
}

}  // namespace

QByteArray CaptureStdout(const std::function<void()>& work)
{
    return CaptureDescriptors({1}, work);
}

QByteArray CaptureTerminal(const std::function<void()>& work)
{
    return CaptureDescriptors({1, 2}, work);
}

namespace {

std::mutex g_caughtMutex;
QtMsgType g_caughtType = QtDebugMsg;   // under g_caughtMutex
QStringList g_caught;                  // under g_caughtMutex

void CatchMessage(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    std::lock_guard<std::mutex> lock(g_caughtMutex);
    if (type == g_caughtType)
        g_caught << text;
}

}  // namespace

QStringList CaptureMessages(QtMsgType type, const std::function<void()>& work)
{
    {
        // The block lets go of the lock before the work runs: CatchMessage takes the same mutex,
        // and a message from the work would otherwise deadlock.
        std::lock_guard<std::mutex> lock(g_caughtMutex);
        g_caughtType = type;
        g_caught.clear();
    }
    const QtMessageHandler previous = qInstallMessageHandler(&CatchMessage);
    work();
    qInstallMessageHandler(previous);
    std::lock_guard<std::mutex> lock(g_caughtMutex);
    return g_caught;
}

bool ReplaceFileContent(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

bool EnterSessionWithoutSoundServer(const QTemporaryDir& runtime)
{
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    qunsetenv("PULSE_SERVER");
    return !QFileInfo::exists(QStringLiteral("/run/pulse/native"));
}
