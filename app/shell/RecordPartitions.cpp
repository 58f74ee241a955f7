#include "RecordPartitions.h"

#include <QDir>

#include "AppDirs.h"
#include "Volumes.h"

namespace {

const char kProbeFolder[] = "halvextest/";

QString WithSlash(const QString& path)
{
    return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

// True when the probe folder could be made (and was removed again) in `root`.
bool CanCreateFolderIn(const QString& root)
{
    const QString probe = root + QLatin1String(kProbeFolder);
    // mkdir fails on an existing folder, which therefore stays untouched.
    if (!QDir().mkdir(probe))
        return false;
    QDir().rmdir(probe);
    return true;
}

}  // namespace

void FindRecordPartitions(QStringList* partitions)
{
    bool found = false;
    for (const platform::MountedVolume& volume : platform::MountedVolumes()) {
        if (volume.system)
            continue;   // the system volume is never used for recordings
        const QString root = WithSlash(volume.root);
        if (CanCreateFolderIn(root)) {
            partitions->append(root);
            found = true;
        }
    }
    if (!found) {
        const QString home = WithSlash(QDir::cleanPath(ApplicationHomeDir()));
        if (CanCreateFolderIn(home))
            partitions->append(home);
    }
}
