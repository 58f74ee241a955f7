#pragma once
// The clock inside a general settings record (GENERAL_CONFIG_INFO): a device
// fills in its running clock on every read and refuses a record without a
// valid one, so tests that write made-up records give them a clock, and
// tests that compare reads leave the clock out.

#include <cstdint>
#include <cstring>

#include "setwerk_records.h"

// Writes the clock year-month-day hour:minute:second into the general record at `general`.
inline void SetGeneralClock(void* general, int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute,
                            int32_t second)
{
    const int32_t date[3] = {year, month, day}, time[3] = {hour, minute, second};
    std::memcpy(static_cast<char*>(general) + GEN_CLOCK_DATE, date, sizeof date);
    std::memcpy(static_cast<char*>(general) + GEN_CLOCK_TIME, time, sizeof time);
}

// Blanks the clock of the general record at `general` (for comparing two reads).
inline void BlankGeneralClock(void* general)
{
    std::memset(static_cast<char*>(general) + GEN_CLOCK_DATE, 0, GEN_CLOCK_END - GEN_CLOCK_DATE);
}

// `record` (QByteArray, std::vector) with the clock of the general record at `offset` blanked.
template <typename Bytes>
Bytes WithoutGeneralClock(Bytes record, size_t offset = 0)
{
    if (record.size() >= offset + GEN_CLOCK_END)
        BlankGeneralClock(reinterpret_cast<char*>(record.data()) + offset);
    return record;
}
