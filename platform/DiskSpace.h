#pragma once
// Capacity and free space of the file system that holds a folder.

#include <cstdint>
#include <functional>
#include <string>

namespace platform {

struct DiskSpace {
    uint64_t totalBytes = 0;
    uint64_t freeBytes = 0;  // free on the file system, not the caller's quota
};

// Queries the folder, or its nearest existing ancestor when it does not exist.
bool QueryDiskSpace(const std::string& path, DiskSpace* out);

// Replaces the query, for tests of rules that depend on free space; an empty
// function restores the real one.
using DiskSpaceQuery = std::function<bool(const std::string& path, DiskSpace* out)>;
void SetDiskSpaceQuery(DiskSpaceQuery query);

// The nearest existing ancestor of a path (the path itself when it exists).
std::string NearestExistingFolder(const std::string& path);

}  // namespace platform
