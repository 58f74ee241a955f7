/*
 * Reads the accumulated CPU times from a stat file and turns two readings into a load percentage.
 * One reading gives no current load: the caller takes two, some time apart, and passes the earlier
 * one first.
 */
#include "CpuTimes.h"

#include <cstdio>
#include <cstring>

namespace platform {

bool ReadCpuTimes(CpuTimes* out, const std::string& statFile)
{
    *out = CpuTimes{};
    FILE* file = std::fopen(statFile.c_str(), "re");
    if (!file)
        return false;
    char line[512];
    bool found = false;
    while (std::fgets(line, sizeof line, file)) {
        // The space after "cpu" picks the line for all processors and passes over "cpu0" and the
        // like.
        if (std::strncmp(line, "cpu ", 4) != 0)
            continue;
        // guest and guest_nice are already counted in user and nice.
        unsigned long long f[8] = {};
        const int n = std::sscanf(line + 4, "%llu %llu %llu %llu %llu %llu %llu %llu", &f[0], &f[1],
                                  &f[2], &f[3], &f[4], &f[5], &f[6], &f[7]);
        if (n >= 4) {
            for (int i = 0; i < n; ++i)
                out->total += f[i];
            // Waiting for I/O, the fifth field, counts as idle when the line has it.
            out->idle = f[3] + (n > 4 ? f[4] : 0);
            found = true;
        }
        break;
    }
    std::fclose(file);
    if (!found)
        *out = CpuTimes{};
    return found;
}

int CpuLoadPercent(const CpuTimes& before, const CpuTimes& after)
{
    // Also keeps the division from a zero total and the unsigned differences from wrapping.
    if (after.total <= before.total || after.idle < before.idle)
        return 0;
    const double idle = double(after.idle - before.idle);
    const double total = double(after.total - before.total);
    // With total up by 200 and idle up by 50 the load is 100 - 25 = 75.
    const int load = int(100.0 - idle / total * 100.0);
    return load < 0 ? 0 : load;
}

}  // namespace platform
