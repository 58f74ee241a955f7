#include "AppDirs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

QString ProgramDir()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    // No application object yet: ask the kernel where the executable lives.
    return QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath();
}

QString ApplicationHomeDir()
{
    const QByteArray home = qgetenv("HALVEX_HOME");
    if (!home.isEmpty())
        return QDir::cleanPath(QDir(QString::fromLocal8Bit(home)).absolutePath());
    return ProgramDir();
}

void EnsurePrivateFile(const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (fd >= 0) {
        ::fchmod(fd, 0600);
        ::close(fd);
    }
}

bool IsUsableOperatorName(const QByteArray& name)
{
    if (name.isEmpty() || name.size() > kMaxOperatorNameBytes)
        return false;
    if (name.startsWith('.') || name.contains("..") || name.contains('/') || name.contains('\\'))
        return false;
    for (const char c : name) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f)
            return false;
    }
    return true;
}

QString OperatorFolderPath(const QString& name)
{
    if (!IsUsableOperatorName(name.toLocal8Bit()))
        return QString();
    return ApplicationHomeDir() + QStringLiteral("/User/") + name;
}
