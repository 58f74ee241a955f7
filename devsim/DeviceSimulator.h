#pragma once
// The device simulator: up to 36 simulated devices of a site on loopback
// addresses, all served by one socket loop thread. Tests run it in-process;
// halvex-devsim runs it as a program.
//
// Devices are numbered from 0 in this interface (from 1 in the control
// command). Every call is thread-safe: it runs on the simulator's loop.

#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

#include "ClipEncoder.h"
#include "EncodeModel.h"
#include "PollLoop.h"
#include "SimDevice.h"
#include "SiteFile.h"

namespace devsim {

class DeviceSimulator : public SimHost {
public:
    DeviceSimulator();
    ~DeviceSimulator() override;
    DeviceSimulator(const DeviceSimulator&) = delete;
    DeviceSimulator& operator=(const DeviceSimulator&) = delete;

    // Encodes the clips, reads the kept configuration and brings every
    // device up. False, with the reason, when a device cannot listen or its
    // family is not simulated; nothing then runs.
    bool Start(const SiteSpec& site, std::string* error);
    void Stop();
    bool running() const { return m_loop != nullptr; }

    int deviceCount() const { return int(m_devices.size()); }
    DeviceSpec device(int index) const;
    // "Gate camera: tcp 127.0.0.2:34567, search udp 127.0.0.2:34569"
    std::string Describe(int index) const;
    DeviceObservations Observe(int index) const;

    // Faults.
    void RefuseLogins(int index, int32_t error);  // 0 accepts logins again
    void SetAnswering(int index, bool answering);
    void DropLinks(int index);
    void SilenceStream(int index, int channel, int streamType, bool silent);
    // Frames of the device carry their send time (family 0; see DeviceFaults).
    void StampFrames(int index, bool on);
    // The next configuration write answers `result` (kErrTimeout: no answer).
    void AnswerNextWrite(int index, int32_t result);
    // The next firmware is refused with `code` while it is written (0: taken again).
    void RefuseNextUpgrade(int index, int32_t code);
    void Reboot(int index);
    // The device moves to `address` (and `port`, 0: its own), as a network
    // change makes it: an error number when it refuses (SimDevice::ChangeAddress).
    int32_t MoveDevice(int index, const std::string& address, int port);
    void PowerOff(int index);
    bool PowerOn(int index);
    // A device message to every link of the device that switched alarms on.
    void RaiseAlarm(int index, int channel, int type, int state);
    // The next link that switches alarms on gets an alarm start right
    // behind the confirmation (an alarm input that is already active).
    void RaiseAlarmOnSubscribe(int index, int channel, int type);
    // The camera of `channel` is covered (or uncovered): the device reports a
    // blind-detection alarm start (end) when its kept blind-detection record
    // of that channel is enabled and its schedule covers the local time now.
    // False when it reports nothing.
    bool CoverCamera(int index, int channel, bool covered);
    // The camera of `channel` loses (or gets back) its signal: its streams
    // stop (resume), and the device reports a video-loss alarm start (end)
    // when its kept video-loss record of that channel is enabled and its
    // schedule covers the local time now. False when it reports nothing.
    bool LoseVideo(int index, int channel, bool lost);
    // The device's alarm outputs: mode and whether each is on (DetectionWatch).
    std::vector<DetectionWatch::Output> AlarmOutputs(int index) const;
    // True while the device reports a motion alarm on `channel`.
    bool InMotion(int index, int channel) const;
    // The contact of alarm input `input` (from 0) closes or opens: the device
    // reports an alarm start when the contact leaves its sensor's rest state
    // (a normally open sensor closes, a normally closed one opens) and an end
    // when it returns, only while the kept alarm-input record of that input
    // is enabled and its schedule covers the local time now. False when it
    // reports nothing.
    bool TriggerAlarmInput(int index, int input, bool contactClosed);
    // An abnormal event of the device. Each is reported only while its
    // section of the kept abnormal-event record is enabled: in the device's
    // log (an "EventStart" entry), and the storage events also as a device
    // message (disk full, disk error). The network abort drops the device's
    // links whether or not it is reported. False when it reports nothing.
    enum class AbnormalEvent { DiskFull, DiskError, NetworkAbort, IpConflict };
    bool RaiseAbnormalEvent(int index, AbnormalEvent event);

    // A configuration write as the device takes it from its protocol: kept,
    // and acted on (a moved RTSP port, an NTP server); the protocol's result.
    int32_t WriteConfig(int index, uint32_t command, int32_t channel, const std::vector<uint8_t>& block);

    // One line of the control command; returns the answer text (lines
    // ending in "\n", the last one "ok" or "error: ...").
    std::string Control(const std::string& line);
    // The PTZ heads of a device, a line per channel that has been steered.
    static std::string DescribePtz(const DeviceObservations& o);

    // SimHost
    devproto::PollLoop& loop() override { return *m_loop; }
    std::shared_ptr<const Clip> clip(int device, int channel, int streamType) const override;
    int derivedUserAddend() const override { return m_derivedAddend; }
    bool EndpointFree(const std::string& address, int port, int exceptDevice) const override;

private:
    bool EncodeClips(const SiteSpec& site, std::string* error);
    template <typename F> void OnDevice(int index, F&& f) const;
    int FindDevice(const std::string& name) const;

    std::unique_ptr<devproto::PollLoop> m_loop;
    std::vector<std::unique_ptr<SimDevice>> m_devices;
    std::map<std::tuple<int, int, int>, std::shared_ptr<const Clip>> m_clips;
    // The clip of the shape and overlay that the written encode and display
    // records ask for, per device, channel and stream; made on first use and
    // again when they change, on a thread of its own so the device loop never
    // waits for an encoder (the clip before goes on meanwhile).
    struct ShapedClip {
        StreamShape shape;
        ClipOverlay overlay;
        std::shared_ptr<const Clip> clip;
        bool encoding = false;  // a clip is being made for `next`
        StreamShape nextShape;
        ClipOverlay nextOverlay;
        std::future<void> job;
    };
    void WaitForShapedClips();
    mutable std::mutex m_shapedLock;
    mutable std::map<std::tuple<int, int, int>, ShapedClip> m_shaped;
    int m_clipSeconds = 2;
    int m_derivedAddend = 0;
    uint64_t m_tickTimer = 0;
};

}  // namespace devsim
