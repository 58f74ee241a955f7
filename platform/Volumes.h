#pragma once
// The mounted volumes on which the program may write files.

#include <QList>
#include <QString>

#include <functional>

namespace platform {

struct MountedVolume {
    QString root;         // mount point, ending in '/' ("/", "/media/disk/")
    bool system = false;  // the volume that holds "/"
};

// Real, ready, writable file systems (block-device file systems such as ext4,
// xfs, btrfs, vfat, exfat, ntfs), in mount order, or what the installed
// lister returns.
QList<MountedVolume> MountedVolumes();

// Replaces the list, for tests (they must never probe real mount roots); an
// empty function restores the real one.
using VolumeLister = std::function<QList<MountedVolume>()>;
void SetVolumeLister(VolumeLister lister);

}  // namespace platform
