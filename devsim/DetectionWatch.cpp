/*
 * Turns the state of a device's pictures into alarms. Tick polls the motion records and compares
 * the result with the set of channels already in alarm, so only a change is pushed. Loss of video
 * comes in through LoseVideo instead, and a channel without a signal counts as motionless at the
 * next poll. The output states are not stored but worked out from the alarm-output record on each
 * request.
 */
#include "DetectionWatch.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>
#include <memory>

#include "AlarmRules.h"
#include "DeviceFace.h"
#include "SimDevice.h"
#include "setwerk_records.h"

namespace devsim {

namespace {
constexpr std::chrono::milliseconds kWatchEvery(500);
// Each entry holds the mode, then the state, four bytes each: entry 2 starts at 16 + 2 * 8 = 32
// and its state is at 36.
constexpr size_t kOutputCountAt = 12, kOutputEntriesAt = 16, kOutputEntryBytes = 8;
// Outputs are bits of a 32-bit mask, so a larger limit would make the shift by k undefined.
constexpr int kMaxOutputs = 32;

std::tm LocalNow()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}
}  // namespace

void DetectionWatch::Tick(devproto::Clock::time_point now)
{
    if (now < m_next)
        return;
    // Counted from `now`, not from the previous due time, so a late tick is not followed by a
    // burst of catch-up checks.
    m_next = now + kWatchEvery;
    WatchMotion();
}

void DetectionWatch::WatchMotion()
{
    DeviceFace* face = m_device.face();
    if (!face)
        return;
    const std::tm local = LocalNow();
    const int channels = std::min(m_device.deviceSpec().totalChannels(), kMaxOutputs);
    for (int channel = 0; channel < channels; ++channel) {
        std::vector<uint8_t> record;
        // Stays false when the signal is lost, the record cannot be read or detection is not
        // armed, so each of these also ends a running alarm.
        bool seen = false;
        if (!videoLost(channel) &&
            m_device.config().Read(SETWERK_CMD_MOTION_ALARM, channel, sizeof(MOTION_ALARM_CONFIG_INFO), &record) ==
                devproto::kOk &&
            DetectionArmed(record, kMotionEnableAt, kMotionScheduleAt, local)) {
            // There may be no clip; the main stream's size then stands in for the picture's.
            const std::shared_ptr<const Clip> clip = m_device.host().clip(m_device.deviceSpec().index, channel, 0);
            seen = RegionSeesMotion(record, clip ? clip->width : kMainWidth, clip ? clip->height : kMainHeight);
        }
        if (seen == inMotion(channel))
            continue;
        if (seen)
            m_motion.insert(channel);
        else
            m_motion.erase(channel);
        // State 0 reports the start of an alarm and 1 its end.
        face->PushAlarm(channel, kMotionAlarmType, seen ? 0 : 1);
    }
}

// The streams and the lost set change whether or not an alarm goes out, so false means only that
// nothing was reported.
bool DetectionWatch::LoseVideo(int channel, bool lost)
{
    for (int stream : {0, 1}) {
        if (lost)
            m_device.faults().silentStreams.insert({channel, stream});
        else
            m_device.faults().silentStreams.erase({channel, stream});
    }
    if (lost)
        m_lost.insert(channel);
    else
        m_lost.erase(channel);
    DeviceFace* face = m_device.face();
    std::vector<uint8_t> record;
    if (!m_device.online() || !face ||
        m_device.config().Read(SETWERK_CMD_VIDEO_LOSS_ALARM, channel, sizeof(VIDEO_LOSS_ALARM_CONFIG_INFO),
                               &record) != devproto::kOk ||
        !DetectionArmed(record, kVideoLossEnableAt, kVideoLossScheduleAt, LocalNow()))
        return false;
    face->PushAlarm(channel, kVideoLossAlarmType, lost ? 0 : 1);
    return true;
}

uint32_t DetectionWatch::DrivenOutputs(uint32_t command, int channel, size_t linkageAt) const
{
    std::vector<uint8_t> record;
    if (m_device.config().Read(command, channel, 0, &record) != devproto::kOk)
        return 0;
    return uint32_t(RecordInt(record, linkageAt + kLinkageAlarmOutMask));
}

std::vector<DetectionWatch::Output> DetectionWatch::AlarmOutputs() const
{
    std::vector<uint8_t> record;
    if (m_device.config().Read(SETWERK_CMD_ALARM_OUT, -1, sizeof(ALARM_OUT_CONFIG_INFO), &record) != devproto::kOk)
        return {};
    uint32_t driven = 0;
    for (int channel : m_motion)
        driven |= DrivenOutputs(SETWERK_CMD_MOTION_ALARM, channel, kMotionLinkageAt);
    for (int channel : m_lost)
        driven |= DrivenOutputs(SETWERK_CMD_VIDEO_LOSS_ALARM, channel, kVideoLossLinkageAt);
    // The count comes from a stored record: -1 becomes 0 and 40 becomes 32. A negative count would
    // otherwise turn into a huge vector size.
    const int count = std::clamp(RecordInt(record, kOutputCountAt), 0, kMaxOutputs);
    std::vector<Output> outputs(static_cast<size_t>(count));
    for (int k = 0; k < count; ++k) {
        Output& o = outputs[size_t(k)];
        o.mode = RecordInt(record, kOutputEntriesAt + kOutputEntryBytes * size_t(k));
        // Mode 1 is on whatever the mask says; modes other than 0 and 1 are off.
        o.on = o.mode == 1 || (o.mode == 0 && ((driven >> k) & 1u));
    }
    return outputs;
}

void DetectionWatch::FillAlarmOutputStates(std::vector<uint8_t>* block) const
{
    const std::vector<Output> outputs = AlarmOutputs();
    for (size_t k = 0; k < outputs.size(); ++k) {
        const size_t at = kOutputEntriesAt + kOutputEntryBytes * k + 4;
        const int32_t on = outputs[k].on ? 1 : 0;
        // The block may be shorter than its count implies, so entries beyond its end are skipped:
        // entry 3 has its state at 44 and needs 48 bytes.
        if (at + 4 <= block->size())
            std::memcpy(block->data() + at, &on, 4);
    }
}

}  // namespace devsim
