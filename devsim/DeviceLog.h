#pragma once
// The log of one simulated device: entries of a type text ("LogIn",
// "Reboot", "MotionDetect", ...), a data text and a time. It starts with a
// few days of history and grows with what happens to the device.

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "DeviceProtocol.h"

namespace devsim {

class DeviceLog {
public:
    // `seedEntries` entries of history, one every `spacingSeconds` up to `now`.
    DeviceLog(time_t now, int seedEntries = 300, int spacingSeconds = 600);

    void Add(const std::string& type, const std::string& data, time_t when);

    // Entries of `kind` (0 all; 1 system, 2 configuration, 3 storage,
    // 4 alarm event, 5 record, 6 account, 7 file access) between start and
    // end (inclusive), oldest
    // first, after skipping `skip` of them; at most `max`.
    std::vector<devproto::WireLogEntry> Query(int kind, const devproto::WireTime& start,
                                              const devproto::WireTime& end, uint32_t skip,
                                              uint32_t max) const;
    size_t size() const { return m_entries.size(); }
    // The newest entry (an empty one while there is none).
    devproto::WireLogEntry Last() const { return m_entries.empty() ? devproto::WireLogEntry() : m_entries.back().entry; }

    static int KindOf(const std::string& type);
    // The configuration name a saved record of `command` is logged under
    // (its number for a record without one).
    static std::string SavedConfigName(uint32_t command);
    static devproto::WireTime LocalTime(time_t when);

private:
    struct Entry {
        devproto::WireLogEntry entry;
        int kind;
        int64_t key;  // yyyymmddhhmmss, for comparisons
    };
    std::vector<Entry> m_entries;
};

}  // namespace devsim
