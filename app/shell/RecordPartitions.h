#pragma once
// The record-partition probe: the volumes on which recordings may be written.

#include <QString>
#include <QStringList>

// Appends the volumes on which recordings may be written to `partitions` (the
// caller clears it first): every mounted volume but the system volume on
// which the folder "halvextest/" can be created (it is removed again; a
// volume whose root already holds one is left out and the folder kept). When
// no volume qualifies, as on a machine whose only volume is the system
// volume, the application directory is offered as the one record disk, under
// the same creation test. Paths end in '/'.
void FindRecordPartitions(QStringList* partitions);

// The main window's capacity and margin figures of a record disk are
// GetDiskSpace and GetDiskFreeMargin (DiskUtils.h).
