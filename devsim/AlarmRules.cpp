/*
 * Decides from a device's raw configuration records whether a detection is armed at a given time
 * and whether a motion region touches a moving part of the picture. Fields are read by byte offset
 * through RecordInt, which gives 0 beyond the record, so a short record counts as switched off.
 */
#include "AlarmRules.h"

#include <algorithm>
#include <cstring>

#include "ClipEncoder.h"

namespace devsim {

namespace {
// A section is 7 int32 values, hence 28 bytes; a day's 6 sections lie together.
constexpr size_t kSectionBytes = 28, kSections = 6, kDays = 7;

int32_t Int(const std::vector<uint8_t>& record, size_t at)
{
    return RecordInt(record, at);
}
}  // namespace

int32_t RecordInt(const std::vector<uint8_t>& record, size_t at)
{
    int32_t v = 0;
    if (at + 4 <= record.size())
        std::memcpy(&v, record.data() + at, 4);
    return v;
}

bool RegionSeesMotion(const std::vector<uint8_t>& record, int width, int height)
{
    if (kMotionGridValidAt >= record.size() || record[kMotionGridValidAt] == 0 || width <= 0 || height <= 0)
        return false;
    const int rows = std::clamp(RecordInt(record, kMotionRowsAt), 0, 32);
    const int columns = std::clamp(RecordInt(record, kMotionColumnsAt), 0, 32);
    // The same layout the encoder draws, so the alarm agrees with the pictures sent.
    const std::vector<PictureRect> moving = MovingParts(width, height);
    for (int i = 0; i < rows; ++i) {
        const uint32_t mask = uint32_t(RecordInt(record, kMotionRegionAt + 4 * size_t(i)));
        for (int j = 0; j < columns; ++j) {
            if (!((mask >> j) & 1u))
                continue;
            // Width is the difference of two rounded edges, so cells leave no gaps: 100 pixels in
            // 3 columns give widths of 33, 33 and 34.
            const PictureRect cell{width * j / columns, height * i / rows,
                                   width * (j + 1) / columns - width * j / columns,
                                   height * (i + 1) / rows - height * i / rows};
            for (const PictureRect& part : moving)
                if (cell.Intersects(part))
                    return true;
        }
    }
    return false;
}

bool ScheduleCovers(const std::vector<uint8_t>& record, size_t at, const std::tm& when)
{
    if (when.tm_wday < 0 || size_t(when.tm_wday) >= kDays)
        return false;
    const int64_t now = when.tm_hour * 3600 + when.tm_min * 60 + when.tm_sec;
    for (size_t s = 0; s < kSections; ++s) {
        // For Wednesday (3) and section 2 this is at + (3 * 6 + 2) * 28 = at + 560.
        const size_t section = at + (size_t(when.tm_wday) * kSections + s) * kSectionBytes;
        if (Int(record, section) == 0)
            continue;
        // Any written values (a client's bytes) are summed without overflow.
        const int64_t start = int64_t(Int(record, section + 4)) * 3600 + int64_t(Int(record, section + 8)) * 60 +
                              Int(record, section + 12);
        const int64_t end = int64_t(Int(record, section + 16)) * 3600 + int64_t(Int(record, section + 20)) * 60 +
                            Int(record, section + 24);
        // A section from 08:30:00 to 17:00:00 runs from 30600 to 61200. One whose start lies after
        // its end covers nothing, so a night needs a section on each of two days.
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
