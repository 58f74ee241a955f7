/*
 * Hands a user name to a later reader through a small file in the application directory. write
 * stores the name and the time as two lines; consume deletes the file whatever it holds and yields
 * the name only if the file was private to this account and its time is acceptable.
 */
#include "RestartToken.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <sys/stat.h>
#include <unistd.h>

#include "AppDirs.h"

namespace {

const char kFileName[] = "/restart.token";
const char kUserKey[] = "user=";
const char kWrittenKey[] = "written=";
// A token dated this far ahead of the clock is no token of this machine's past.
constexpr qint64 kClockSkewSecs = 60;

// True when the file is a regular file of this account that nobody else may read or write.
bool IsOwnPrivateFile(const QString& path)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    // lstat doesn't follow links, so a symbolic link fails S_ISREG. Mode 0600 passes; 0640 leaves
    // 040 under the mask and fails.
    return S_ISREG(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 077) == 0;
}

}  // namespace

QString RestartToken::filePath()
{
    return ApplicationHomeDir() + QLatin1String(kFileName);
}

bool RestartToken::write(const QString& user, const QDateTime& now)
{
    QSaveFile file(filePath());
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // Percent encoding turns a line break in the name into %0A, so a name can't forge a second
    // line.
    const QByteArray text = QByteArray(kUserKey) + user.toUtf8().toPercentEncoding() + '\n' +
                            QByteArray(kWrittenKey) + QByteArray::number(now.toSecsSinceEpoch()) + '\n';
    if (file.write(text) != text.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool RestartToken::consume(QString* user, const QDateTime& now)
{
    const QString path = filePath();
    // exists() follows links and is false for a dangling one; the second test lets that link reach
    // the removal below.
    if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink())
        return false;
    const bool privateFile = IsOwnPrivateFile(path);
    QByteArray text;
    if (privateFile) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            text = file.read(4096);
    }
    QFile::remove(path);   // one shot, valid or not
    if (!privateFile)
        return false;

    QByteArray name;
    qint64 written = 0;
    bool haveName = false, haveTime = false;
    for (const QByteArray& line : text.split('\n')) {
        if (line.startsWith(kUserKey)) {
            name = QByteArray::fromPercentEncoding(line.mid(int(sizeof kUserKey) - 1));
            haveName = true;
        } else if (line.startsWith(kWrittenKey)) {
            written = line.mid(int(sizeof kWrittenKey) - 1).toLongLong(&haveTime);
        }
    }
    const qint64 age = now.toSecsSinceEpoch() - written;
    // A time 30 seconds ahead gives age -30 and passes; 61 ahead gives -61 and fails. On failure
    // *user stays unchanged.
    if (!haveName || name.isEmpty() || !haveTime || age > kLifetimeSecs || age < -kClockSkewSecs)
        return false;
    *user = QString::fromUtf8(name);
    return true;
}
