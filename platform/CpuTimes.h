#pragma once
// Times the whole machine spent busy and idle since boot, from /proc/stat.

#include <cstdint>
#include <string>

namespace platform {

struct CpuTimes {
    uint64_t idle = 0;   // idle + iowait
    uint64_t total = 0;  // user nice system idle iowait irq softirq steal
};

// Reads the "cpu" line of a /proc/stat style file (the real one by default).
// False when the file cannot be read or holds no such line.
bool ReadCpuTimes(CpuTimes* out, const std::string& statFile = "/proc/stat");

// Load in percent between two readings: 100 - 100 * delta idle / delta total,
// truncated towards zero; 0 when no time passed between them.
int CpuLoadPercent(const CpuTimes& before, const CpuTimes& after);

}  // namespace platform
