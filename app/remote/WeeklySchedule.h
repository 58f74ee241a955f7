#pragma once
// WeeklySchedule: the device's weekly schedule of time sections as the
// configuration records carry it: 7 days (Sunday first) x 6 sections x 7
// int32 (enable, start hour, minute, second, end hour, minute, second). The
// forms show sections 1-4 and carry 5-6 as they came. The editors of such a
// schedule (the alarm period editor, the record and snapshot schedule pages)
// take these numbers by deriving from it.

struct WeeklySchedule {
    static constexpr int kDays = 7;
    static constexpr int kSections = 6;
    static constexpr int kShownSections = 4;
    static constexpr int kSectionBytes = 28;
    static constexpr int kDayBytes = kSections * kSectionBytes;
    static constexpr int kScheduleBytes = kDays * kDayBytes;
    static constexpr int kAllDays = 7;  // the day lists' entry "All days", after the seven days
};
