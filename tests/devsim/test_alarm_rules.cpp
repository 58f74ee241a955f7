// When a simulated device reports a detection alarm: the kept record's
// enable byte and its weekly schedule, to the second and by weekday; for
// motion also whether the record's region lies over a moving part of the
// channel's picture.

#include <gtest/gtest.h>

#include <cstring>

#include "AlarmRules.h"
#include "ClipEncoder.h"
#include "ConfigStore.h"
#include "SiteFile.h"
#include "setwerk_records.h"

namespace {

using namespace devsim;

void Put(std::vector<uint8_t>& r, size_t at, int32_t v) { std::memcpy(r.data() + at, &v, 4); }

std::tm At(int weekday, int hour, int minute, int second)
{
    std::tm t{};
    t.tm_wday = weekday;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    return t;
}

TEST(AlarmRules, ScheduleAndEnableDecide)
{
    std::vector<uint8_t> record(sizeof(SHELTER_ALARM_CONFIG_INFO), 0);
    record[kBlindEnableAt] = 1;
    // Monday, section 3: 08:00:00 - 17:00:30.
    const size_t s = kBlindScheduleAt + (1 * 6 + 2) * 28;
    Put(record, s, 1);
    Put(record, s + 4, 8);
    Put(record, s + 16, 17);
    Put(record, s + 24, 30);
    const struct {
        std::tm when;
        bool armed;
    } cases[] = {
        {At(1, 8, 0, 0), true},    {At(1, 7, 59, 59), false}, {At(1, 17, 0, 30), true},
        {At(1, 17, 0, 31), false}, {At(2, 12, 0, 0), false},  {At(7, 12, 0, 0), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.armed, DetectionArmed(record, kBlindEnableAt, kBlindScheduleAt, c.when))
            << c.when.tm_wday << " " << c.when.tm_hour << ":" << c.when.tm_min << ":" << c.when.tm_sec;
    record[kBlindEnableAt] = 0;
    EXPECT_FALSE(DetectionArmed(record, kBlindEnableAt, kBlindScheduleAt, At(1, 9, 0, 0)));
    record[kBlindEnableAt] = 1;
    Put(record, s, 0);
    EXPECT_FALSE(DetectionArmed(record, kBlindEnableAt, kBlindScheduleAt, At(1, 9, 0, 0))) << "section off";
    EXPECT_FALSE(DetectionArmed(std::vector<uint8_t>(10, 1), kBlindEnableAt, kBlindScheduleAt, At(1, 9, 0, 0)))
        << "a short record arms nothing";
}

TEST(AlarmRules, FactoryBlindRecordIsArmedAllWeekWithAPlausibleHead)
{
    DeviceSpec device;
    device.channels = 2;
    device.digitalChannels = 1;
    device.alarmOut = 40;
    const std::vector<uint8_t> record =
        ConfigStore::DefaultBlock(device, SETWERK_CMD_SHELTER_ALARM, 1, sizeof(SHELTER_ALARM_CONFIG_INFO));
    ASSERT_EQ(sizeof(SHELTER_ALARM_CONFIG_INFO), record.size());
    int32_t counts[3];
    std::memcpy(counts, record.data() + 8, sizeof counts);
    EXPECT_EQ(2, counts[0]);
    EXPECT_EQ(1, counts[1]);
    EXPECT_EQ(32, counts[2]) << "alarm outputs held to what the block's mask holds";
    for (int flag = 0; flag < 6; ++flag)
        EXPECT_EQ(1, record[flag]) << flag;
    EXPECT_EQ(3, record[24]) << "middle sensitivity";
    for (int day = 0; day < 7; ++day)
        EXPECT_TRUE(DetectionArmed(record, kBlindEnableAt, kBlindScheduleAt, At(day, 12, 0, 0))) << day;
}

// A motion record with an `rows` x `columns` grid and the given rows fully marked.
std::vector<uint8_t> MotionRecord(int32_t rows, int32_t columns, std::initializer_list<int> marked)
{
    std::vector<uint8_t> record(sizeof(MOTION_ALARM_CONFIG_INFO), 0);
    Put(record, kMotionRowsAt, rows);
    Put(record, kMotionColumnsAt, columns);
    record[kMotionGridValidAt] = 1;
    for (int row : marked)
        Put(record, kMotionRegionAt + 4 * size_t(row), -1);
    return record;
}

TEST(AlarmRules, MotionCountsOnlyWhereThePictureMoves)
{
    // The box runs along rows 3/4 .. 11/12 of the picture; the frame number
    // sits near the top left. A 22 x 18 grid on the main stream: rows 13-16
    // hold the box's band, rows 5-9 nothing that moves.
    for (auto [width, height] : {std::pair{kMainWidth, kMainHeight}, {kSubWidth, kSubHeight}, {1280, 720}}) {
        EXPECT_TRUE(RegionSeesMotion(MotionRecord(18, 22, {14}), width, height)) << width;
        EXPECT_FALSE(RegionSeesMotion(MotionRecord(18, 22, {5, 6, 7, 8, 9}), width, height)) << width;
        EXPECT_FALSE(RegionSeesMotion(MotionRecord(18, 22, {17}), width, height)) << "under the box, " << width;
    }
    // One cell over the band is enough; a cell beside it is not.
    std::vector<uint8_t> one = MotionRecord(18, 22, {});
    Put(one, kMotionRegionAt + 4 * 14, 1 << 21);
    EXPECT_TRUE(RegionSeesMotion(one, kMainWidth, kMainHeight));
    Put(one, kMotionRegionAt + 4 * 14, 0);
    Put(one, kMotionRegionAt + 4 * 8, 1 << 21);
    EXPECT_FALSE(RegionSeesMotion(one, kMainWidth, kMainHeight));
    // A grid the record calls invalid, or of no rows, sees nothing; counts
    // beyond what the region holds are kept to 32.
    std::vector<uint8_t> invalid = MotionRecord(18, 22, {14});
    invalid[kMotionGridValidAt] = 0;
    EXPECT_FALSE(RegionSeesMotion(invalid, kMainWidth, kMainHeight));
    EXPECT_FALSE(RegionSeesMotion(MotionRecord(0, 22, {14}), kMainWidth, kMainHeight));
    EXPECT_FALSE(RegionSeesMotion(MotionRecord(-5, 22, {14}), kMainWidth, kMainHeight));
    EXPECT_TRUE(RegionSeesMotion(MotionRecord(1000, 1000, {26}), kMainWidth, kMainHeight)) << "row 27 of 32";
    EXPECT_FALSE(RegionSeesMotion(MotionRecord(1000, 1000, {33, 40}), kMainWidth, kMainHeight)) << "beyond 32 rows";
    EXPECT_FALSE(RegionSeesMotion(std::vector<uint8_t>(100, 1), kMainWidth, kMainHeight)) << "a short record";
}

TEST(AlarmRules, FactoryMotionRecordWatchesTheWholePictureButIsOff)
{
    DeviceSpec device;
    const std::vector<uint8_t> record =
        ConfigStore::DefaultBlock(device, SETWERK_CMD_MOTION_ALARM, 0, sizeof(MOTION_ALARM_CONFIG_INFO));
    EXPECT_TRUE(RegionSeesMotion(record, kMainWidth, kMainHeight));
    EXPECT_EQ(0, record[kMotionEnableAt]);
    EXPECT_TRUE(DetectionArmed(
        ConfigStore::DefaultBlock(device, SETWERK_CMD_VIDEO_LOSS_ALARM, 0, sizeof(VIDEO_LOSS_ALARM_CONFIG_INFO)),
        kVideoLossEnableAt, kVideoLossScheduleAt, At(3, 12, 0, 0)));
}

}  // namespace
