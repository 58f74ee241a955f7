#pragma once
// Folders and free space of record disks. A "drive" is a folder: the
// "Record/Disks" entry under which a path lies, else the path's mount point.

#include <cstdint>

#include <QString>
#include <QStringList>

// Creates every missing level of `path` ("/" or "\\" separated), outermost
// first. True when every level exists afterwards.
bool MakeDirPath(const char* path);

// Mode 0: capacity of the path's file system in GiB; mode 1: its free space
// in MiB; other modes 0. False (with 0) when the file system cannot be read.
bool GetDiskSpace(uint32_t* out, const char* path, int mode);

// Free MiB of the path's file system minus `reserveMb` (negative when short).
int64_t GetDiskFreeMargin(const QString& path, int reserveMb);

// The drive of a path: the longest entry of `disks` that contains it, else the
// mount point of the file system that holds it. Paths and entries are compared
// after cleaning ("/a/b/" and "/a/b" are one folder).
QString TextBeforeColon(const QString& path, const QStringList& disks);
