#include "TestSupport.h"

#include <unistd.h>

#include <cstdio>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSettings>
#include <QThread>
#include <QTemporaryFile>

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
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    file.write("[LanSearch]\nBroadcast=false\nMulticast=false\n");
}

void SetInitialAdminPassword(const QString& folder, const char* password)
{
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
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        if (onAppThread)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return true;
}

QByteArray CaptureStdout(const std::function<void()>& work)
{
    QTemporaryFile sink;
    if (!sink.open())
        return QByteArray();
    std::fflush(stdout);
    const int saved = ::dup(1);
    ::dup2(sink.handle(), 1);
    work();
    std::fflush(stdout);
    ::dup2(saved, 1);
    ::close(saved);
    sink.seek(0);
    return sink.readAll();
}

bool ReplaceFileContent(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}
