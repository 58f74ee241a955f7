/*
 * Lists mounted volumes, from an installed lister or from QStorageInfo. MountedVolumes copies the
 * lister under the mutex and calls it unlocked. RealVolumes keeps a mount only if it is valid,
 * ready, writable, of a listed disk type and mounted on a folder.
 */
#include "Volumes.h"

#include <QFileInfo>
#include <QSet>
#include <QStorageInfo>

#include <mutex>

namespace platform {

namespace {

std::mutex g_listerMutex;
VolumeLister g_lister;

// An exact, case-sensitive match, so types not listed, such as tmpfs or nfs, are left out.
bool IsDiskFileSystem(const QByteArray& type)
{
    static const QSet<QByteArray> kTypes = {"ext2", "ext3", "ext4", "xfs", "btrfs", "f2fs", "jfs",
                                            "reiserfs", "zfs", "vfat", "msdos", "exfat", "ntfs",
                                            "ntfs3", "fuseblk", "hfsplus"};
    return kTypes.contains(type);
}

// With the slash, a prefix test cannot take /media/disk2 for /media/disk. "/" stays as it is.
QString WithSlash(QString path)
{
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path;
}

QList<MountedVolume> RealVolumes()
{
    const QStorageInfo rootVolume = QStorageInfo::root();
    QList<MountedVolume> out;
    for (const QStorageInfo& v : QStorageInfo::mountedVolumes()) {
        if (!v.isValid() || !v.isReady() || v.isReadOnly() || !IsDiskFileSystem(v.fileSystemType()))
            continue;
        // Bind mounts of single files (containers mount /etc/hosts so) are no volumes.
        if (!QFileInfo(v.rootPath()).isDir())
            continue;
        MountedVolume volume;
        volume.root = WithSlash(v.rootPath());
        // A second mount of the root device (a bind mount) is the system volume too.
        volume.system = v.rootPath() == rootVolume.rootPath() || v.device() == rootVolume.device();
        // Two mounts of one device give two entries.
        out.append(volume);
    }
    return out;
}

}  // namespace

QList<MountedVolume> MountedVolumes()
{
    VolumeLister lister;
    {
        std::lock_guard<std::mutex> lock(g_listerMutex);
        lister = g_lister;
    }
    return lister ? lister() : RealVolumes();
}

void SetVolumeLister(VolumeLister lister)
{
    std::lock_guard<std::mutex> lock(g_listerMutex);
    g_lister = std::move(lister);
}

}  // namespace platform
