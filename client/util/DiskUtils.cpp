/*
 * Creates folder chains, measures the space of the file system behind a path, and finds the record
 * disk or mount point a path belongs to. GetDiskFreeMargin builds on GetDiskSpace; TextBeforeColon
 * stands alone and compares cleaned path texts.
 */
#include "DiskUtils.h"

#include <sys/stat.h>

#include <cerrno>
#include <string>

#include <QDir>
#include <QStorageInfo>

#include "DiskSpace.h"

bool MakeDirPath(const char* path)
{
    if (!path || !*path)
        return false;
    std::string p(path);
    for (char& c : p)
        if (c == '\\')
            c = '/';
    // The closing slash makes the loop reach the last level too: "/a/b" becomes "/a/b/" and gives
    // "/a", then "/a/b". Starting at index 1 leaves out the root.
    if (p.back() != '/')
        p += '/';
    for (size_t i = 1; i < p.size(); ++i) {
        if (p[i] != '/')
            continue;
        const std::string level = p.substr(0, i);
        struct stat st {};
        if (::stat(level.c_str(), &st) == 0)
            continue;
        // EEXIST is accepted because another thread or process may create the level between stat
        // and mkdir.
        if (::mkdir(level.c_str(), 0777) != 0 && errno != EEXIST)
            return false;
    }
    return true;
}

bool GetDiskSpace(uint32_t* out, const char* path, int mode)
{
    *out = 0;
    if (!path)
        return false;
    platform::DiskSpace space;
    if (!platform::QueryDiskSpace(path, &space))
        return false;
    if (mode == 0)
        *out = uint32_t(space.totalBytes >> 30);
    else if (mode == 1)
        *out = uint32_t(space.freeBytes >> 20);
    return true;
}

int64_t GetDiskFreeMargin(const QString& path, int reserveMb)
{
    uint32_t freeMb = 0;
    // The result is not checked: on failure freeMb stays 0, so a reserve of 500 gives -500.
    GetDiskSpace(&freeMb, path.toLocal8Bit().constData(), 1);
    return int64_t(freeMb) - reserveMb;
}

QString TextBeforeColon(const QString& path, const QStringList& disks)
{
    const QString cleanPath = QDir::cleanPath(path);
    QString best;
    for (const QString& disk : disks) {
        const QString entry = QDir::cleanPath(disk);
        if (entry.isEmpty())
            continue;
        // The added slash keeps "/rec10" from counting as inside "/rec1"; the root entry already
        // ends with one.
        const bool inside = cleanPath == entry ||
                            cleanPath.startsWith(entry.endsWith('/') ? entry : entry + '/');
        if (inside && entry.size() > best.size())
            best = entry;
    }
    if (!best.isEmpty())
        return best;
    const std::string existing = platform::NearestExistingFolder(cleanPath.toStdString());
    return QStorageInfo(QString::fromStdString(existing)).rootPath();
}
