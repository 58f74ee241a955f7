/*
 * Finds the total and free bytes of the file system behind a path. QueryDiskSpace copies the
 * installed query under the mutex and calls it after unlocking, so a query may itself call
 * SetDiskSpaceQuery. With none installed, statvfs is asked about the nearest existing ancestor.
 */
#include "DiskSpace.h"

#include <sys/stat.h>
#include <sys/statvfs.h>

#include <mutex>

namespace platform {

namespace {

std::mutex g_queryMutex;
DiskSpaceQuery g_query;

bool RealQuery(const std::string& path, DiskSpace* out)
{
    struct statvfs fs {};
    if (::statvfs(NearestExistingFolder(path).c_str(), &fs) != 0)
        return false;
    out->totalBytes = uint64_t(fs.f_blocks) * fs.f_frsize;
    out->freeBytes = uint64_t(fs.f_bfree) * fs.f_frsize;
    return true;
}

}  // namespace

std::string NearestExistingFolder(const std::string& path)
{
    std::string p = path.empty() ? std::string(".") : path;
    struct stat st {};
    // Each pass cuts the last component: with only /data present, "/data/new/x" becomes
    // "/data/new", then "/data".
    while (::stat(p.c_str(), &st) != 0) {
        const auto slash = p.find_last_of('/');
        if (slash == std::string::npos)
            return ".";
        if (slash == 0)
            return "/";
        p.resize(slash);
    }
    return p;
}

bool QueryDiskSpace(const std::string& path, DiskSpace* out)
{
    *out = DiskSpace{};
    DiskSpaceQuery query;
    {
        std::lock_guard<std::mutex> lock(g_queryMutex);
        query = g_query;
    }
    return query ? query(path, out) : RealQuery(path, out);
}

void SetDiskSpaceQuery(DiskSpaceQuery query)
{
    std::lock_guard<std::mutex> lock(g_queryMutex);
    g_query = std::move(query);
}

}  // namespace platform
