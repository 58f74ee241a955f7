#pragma once
// Both autostart folders of the desktop session (the user's and all users')
// in a temporary place of the test's own while it lives, never the real ones.

#include <QFile>
#include <QTemporaryDir>

class PrivateAutostartFolders {
public:
    PrivateAutostartFolders()
    {
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.filePath(QStringLiteral("home"))));
        qputenv("XDG_CONFIG_DIRS", QFile::encodeName(m_dir.filePath(QStringLiteral("system"))));
    }
    ~PrivateAutostartFolders()
    {
        qunsetenv("XDG_CONFIG_HOME");
        qunsetenv("XDG_CONFIG_DIRS");
    }
    // The user's configuration folder ($XDG_CONFIG_HOME).
    QString userConfig() const { return m_dir.filePath(QStringLiteral("home")); }

private:
    QTemporaryDir m_dir;
};
