#pragma once
// What a simulated device detects on its own pictures: a motion alarm while
// the enabled motion record of a channel has a region over a moving part of
// the channel's picture (checked twice a second, within the record's
// schedule), a video-loss alarm when the channel loses its signal (the
// control command), and the state of its alarm outputs: "Manual" on,
// "Closed" off, "Auto" on while an alarm in progress drives it (the
// alarm-output mask of the motion or video-loss record that raised it).
// Loop thread only.

#include <set>
#include <vector>

#include "PollLoop.h"

namespace devsim {

class SimDevice;

class DetectionWatch {
public:
    explicit DetectionWatch(SimDevice& device) : m_device(device) {}

    void Tick(devproto::Clock::time_point now);
    // The channel's camera loses (or gets back) its signal: its streams stop
    // (resume), and the device reports the alarm start (end) when its
    // video-loss record is enabled and its schedule covers the time now.
    // True when it reported the alarm.
    bool LoseVideo(int channel, bool lost);
    bool inMotion(int channel) const { return m_motion.count(channel) > 0; }
    bool videoLost(int channel) const { return m_lost.count(channel) > 0; }
    // The device went down: no alarm is in progress any more.
    void Reset() { m_motion.clear(); }

    struct Output {
        int mode = 0;  // 0 automatic, 1 manual, 2 closed
        bool on = false;
    };
    // The alarm outputs the kept alarm-output record describes (at most 32).
    std::vector<Output> AlarmOutputs() const;
    // Writes each output's state into an alarm-output record being read.
    void FillAlarmOutputStates(std::vector<uint8_t>* block) const;

private:
    void WatchMotion();
    // The alarm-output mask of the record of `command` for `channel`.
    uint32_t DrivenOutputs(uint32_t command, int channel, size_t linkageAt) const;

    SimDevice& m_device;
    std::set<int> m_motion;  // channels in a motion alarm
    std::set<int> m_lost;    // channels without a signal
    devproto::Clock::time_point m_next{};
};

}  // namespace devsim
