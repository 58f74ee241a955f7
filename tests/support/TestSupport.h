#pragma once
// Helpers shared by the tests.

#include <functional>

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <QTemporaryDir>

// A fresh application directory for one test: HALVEX_HOME points at a new
// temporary folder for the object's lifetime.
class TempHome {
public:
    TempHome();
    ~TempHome();
    QString path() const { return m_dir.path(); }
    QString file(const QString& name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
    QByteArray m_previous;
    bool m_hadPrevious;
};

// Writes the install.ini of a test home: LAN search and discovery by
// broadcast and multicast switched off. Leaves an existing file alone.
void WriteLoopbackOnlyInstallSettings(const QString& folder);

// Sets the built-in administrator's password of a new user store in the
// install.ini of a test home (written loopback-only first when missing).
void SetInitialAdminPassword(const QString& folder, const char* password);

// Polls `done` until it holds or `timeoutMs` pass; true when it held. On the
// application's thread it also delivers queued Qt events meanwhile.
bool WaitUntil(const std::function<bool()>& done, int timeoutMs = 5000);

// Runs `work` with the process's standard output (fd 1) sent to a file and
// returns what it wrote.
QByteArray CaptureStdout(const std::function<void()>& work);

// Runs `work` with standard output and standard error (fds 1 and 2) sent to
// one file and returns what it wrote there: what a terminal would show.
QByteArray CaptureTerminal(const std::function<void()>& work);

// Points this process's session at `runtime` (an empty folder, so no sound
// server's socket) and forgets PULSE_SERVER. False where a system-wide sound
// server listens all the same.
bool EnterSessionWithoutSoundServer(const QTemporaryDir& runtime);

// Runs `work` with Qt's messages caught (on every thread, none passed on)
// and returns the texts of those of `type` in the order they came.
QStringList CaptureMessages(QtMsgType type, const std::function<void()>& work);

// Replaces the whole content of a file (creating it); true when all was written.
bool ReplaceFileContent(const QString& path, const QByteArray& bytes);
