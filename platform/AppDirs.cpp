/*
 * Works out where the program's files live and creates private files and folders. Paths start from
 * HALVEX_HOME or the executable's folder, and both operator path functions put the login name
 * through the same check before joining it. Building a path touches nothing on disk; only the two
 * Ensure functions do. No result is cached, so a changed environment shows in the next call.
 */
#include "AppDirs.h"

#include <errno.h>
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
    // An empty value counts as unset. A relative one is resolved against the working directory at
    // the time of the call.
    if (!home.isEmpty())
        return QDir::cleanPath(QDir(QString::fromLocal8Bit(home)).absolutePath());
    return ProgramDir();
}

namespace {

// Drops the rights of group and others from an existing file or folder.
void KeepOwnerRightsOnly(const QByteArray& path)
{
    struct stat st {};
    if (::stat(path.constData(), &st) == 0 && (st.st_mode & 077) != 0)
        ::chmod(path.constData(), st.st_mode & 0700);
}

}  // namespace

void EnsurePrivateFile(const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QByteArray local = QFile::encodeName(path);
    // O_EXCL makes the test and the creation one step, so an existing file is never opened here
    // and takes the branch that narrows its rights.
    const int fd = ::open(local.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd >= 0)
        ::close(fd);
    else
        KeepOwnerRightsOnly(local);
}

bool EnsurePrivateFolder(const QString& path)
{
    const QString folder = QDir::cleanPath(QDir(path).absolutePath());
    // Each missing level is made owner-only from the start.
    int from = 1;
    // For "/a/b" the first cut is 2 and makes "/a", the second is 4 and makes "/a/b"; from is then
    // 5 and the loop ends.
    while (from <= folder.size()) {
        int cut = folder.indexOf(QLatin1Char('/'), from);
        if (cut < 0)
            cut = folder.size();
        const QByteArray level = QFile::encodeName(folder.left(cut));
        // EEXIST also comes back when a plain file has that name, hence the isDir test at the end.
        if (::mkdir(level.constData(), 0700) != 0 && errno != EEXIST)
            return false;
        from = cut + 1;
    }
    KeepOwnerRightsOnly(QFile::encodeName(folder));
    return QFileInfo(folder).isDir();
}

bool IsUsableOperatorName(const QByteArray& name)
{
    if (name.isEmpty() || name.size() > kMaxOperatorNameBytes)
        return false;
    if (name.startsWith('.') || name.contains("..") || name.contains('/') || name.contains('\\'))
        return false;
    for (const char c : name) {
        // Where char is signed, bytes from 0x80 up are negative and would count as control
        // characters, refusing names with non-ASCII letters.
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

QString OperatorDataFolderPath(const QString& name)
{
    if (!IsUsableOperatorName(name.toLocal8Bit()))
        return QString();
    const QString users = QDir::cleanPath(ApplicationHomeDir() + QStringLiteral("/data/users"));
    const QString folder = QDir::cleanPath(users + QLatin1Char('/') + name);
    // The slash belongs to the comparison: without it a sibling such as "data/users2" would pass
    // as inside.
    return folder.startsWith(users + QLatin1Char('/')) ? folder : QString();
}
