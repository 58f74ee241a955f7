#pragma once
// When a simulated device reports a detection alarm: the detection is
// enabled in its kept record and the record's weekly schedule covers the
// moment (7 days from Sunday x 6 sections of 7 int32: enable, start hour,
// minute, second, end hour, minute, second).

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <vector>

namespace devsim {

// The blind-detection record: enable byte, and the schedule inside its linkage block.
constexpr size_t kBlindEnableAt = 20;
constexpr size_t kBlindScheduleAt = 28 + 288;
// The device's message type of a blind-detection alarm.
constexpr int kBlindAlarmType = 6;

// The motion-detection record: grid rows and columns, enable byte, the
// region's row masks (row i at 36 + 4 i, bit j = column j), the schedule and
// the alarm outputs inside its linkage block, and the byte that says the grid is valid.
constexpr size_t kMotionRowsAt = 20, kMotionColumnsAt = 24, kMotionEnableAt = 28, kMotionRegionAt = 36;
constexpr size_t kMotionLinkageAt = 164, kMotionScheduleAt = kMotionLinkageAt + 288, kMotionGridValidAt = 1716;
// The video-loss record: enable byte and its linkage block.
constexpr size_t kVideoLossEnableAt = 20, kVideoLossLinkageAt = 24, kVideoLossScheduleAt = kVideoLossLinkageAt + 288;
// The alarm outputs a linkage block drives (bit n: output n + 1).
constexpr size_t kLinkageAlarmOutMask = 16;
// The device's message types of a motion and a video-loss alarm.
constexpr int kMotionAlarmType = 4;
constexpr int kVideoLossAlarmType = 5;

// The device's own alarm input of a channel: the local entry of the alarm-input
// record (enable byte, sensor type 0 normally closed / 1 normally open, linkage).
constexpr size_t kLocalInputAt = 49948;
constexpr size_t kLocalInputEnableAt = kLocalInputAt, kLocalInputSensorAt = kLocalInputAt + 4;
constexpr size_t kLocalInputScheduleAt = kLocalInputAt + 8 + 288;
// The device's message type of an alarm of its own inputs.
constexpr int kLocalInputAlarmType = 1;

// The abnormal-event record: each event's section starts with its enable byte.
constexpr size_t kStorageFailureAt = 1572, kStorageLowAt = 3128, kNetworkAbortAt = 4704, kIpConflictAt = 6260;
// The device's message types of the storage events.
constexpr int kDiskErrorAlarmType = 11, kDiskFullAlarmType = 12;

// True when an enabled section of `schedule` (at `at` in `record`) holds the
// weekday and time of `when`; a section runs from its start to its end second, both included.
bool ScheduleCovers(const std::vector<uint8_t>& record, size_t at, const std::tm& when);

// True when the detection of `record` is on (`enableAt`) and its schedule covers `when`.
bool DetectionArmed(const std::vector<uint8_t>& record, size_t enableAt, size_t scheduleAt, const std::tm& when);

// True when a cell of the motion record's region lies on a moving part of a
// width x height picture (ClipEncoder's MovingParts). A grid the record says
// is not valid, or of no rows or columns, covers nothing; the region holds
// at most 32 x 32 cells.
bool RegionSeesMotion(const std::vector<uint8_t>& record, int width, int height);

// The int32 at `at` of `record` (0 outside it).
int32_t RecordInt(const std::vector<uint8_t>& record, size_t at);

}  // namespace devsim
