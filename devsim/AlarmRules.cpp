#include "AlarmRules.h"

#include <cstring>

namespace devsim {

namespace {
constexpr size_t kSectionBytes = 28, kSections = 6, kDays = 7;

int32_t Int(const std::vector<uint8_t>& record, size_t at)
{
    int32_t v = 0;
    if (at + 4 <= record.size())
        std::memcpy(&v, record.data() + at, 4);
    return v;
}
}  // namespace

bool ScheduleCovers(const std::vector<uint8_t>& record, size_t at, const std::tm& when)
{
    if (when.tm_wday < 0 || size_t(when.tm_wday) >= kDays)
        return false;
    const int64_t now = when.tm_hour * 3600 + when.tm_min * 60 + when.tm_sec;
    for (size_t s = 0; s < kSections; ++s) {
        const size_t section = at + (size_t(when.tm_wday) * kSections + s) * kSectionBytes;
        if (Int(record, section) == 0)
            continue;
        const int64_t start = int64_t(Int(record, section + 4)) * 3600 + Int(record, section + 8) * 60 +
                              Int(record, section + 12);
        const int64_t end = int64_t(Int(record, section + 16)) * 3600 + Int(record, section + 20) * 60 +
                            Int(record, section + 24);
        if (start <= now && now <= end)
            return true;
    }
    return false;
}

bool DetectionArmed(const std::vector<uint8_t>& record, size_t enableAt, size_t scheduleAt, const std::tm& when)
{
    return enableAt < record.size() && record[enableAt] != 0 && ScheduleCovers(record, scheduleAt, when);
}

}  // namespace devsim
