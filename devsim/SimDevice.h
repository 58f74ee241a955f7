#pragma once
// One simulated device: identity, credentials, configuration store, log,
// PTZ memory, faults and what a test may observe. Its network face (the
// protocol of its family) is a DeviceFace. Everything here runs on the
// simulator's loop thread.

#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ClipEncoder.h"
#include "ConfigStore.h"
#include "DetectionWatch.h"
#include "DeviceLog.h"
#include "DeviceProtocol.h"
#include "PollLoop.h"
#include "PtzState.h"
#include "SiteFile.h"

namespace devsim {

class DeviceFace;

// Faults a test or the operator switches per device.
struct DeviceFaults {
    int32_t loginError = 0;          // non-zero: every login is refused with it
    bool answering = true;           // false: requests, searches and streams go unanswered
    std::set<std::pair<int, int>> silentStreams;  // (channel, stream type) that send nothing
    bool failNextWrite = false;      // the next configuration write answers nextWriteResult
    int32_t nextWriteResult = 0;     // kErrTimeout: that write gets no answer at all
    // >= 0: the next confirmed switch-on of alarms is followed at once by an
    // alarm start of (alarmOnSubscribeChannel, alarmOnSubscribeType)
    int alarmOnSubscribeChannel = -1;
    int alarmOnSubscribeType = 0;
    // Not a fault: every frame a family-0 device sends carries its send time
    // (StampedFrame), for measurements of the time to the window.
    bool stampFrames = false;
    // Non-zero: the next firmware the device takes is refused with this
    // code while it is being written (e.g. -11810, a version it does not take).
    int32_t upgradeRefusal = 0;
};

// op kPtzOnvif: a camera web-service PTZ request, with command in the
// client library's numbering (docs/device-protocol.md) and a the speed or
// preset.
constexpr int kPtzOnvif = 3;

struct PtzCommand {
    int op = 0;  // 0 basic, 1 extended, 2 position, kPtzOnvif
    int channel = 0, command = 0, a = 0, b = 0, c = 0, d = 0;
};

struct TimeSet {
    devproto::WireTime time;
    int weekday = 0;
    int dst = 0;
    bool utc = false;     // family 1: the time is UTC, with the zone's bias
    int biasMinutes = 0;  // local time minus UTC
};

// What happened to a device, for tests and the control command.
struct DeviceObservations {
    bool online = false;
    std::string address;
    int port = 0;
    std::string version;
    int loginAttempts = 0;    // login requests, accepted or not
    int loginsAccepted = 0;
    int linksNow = 0;
    int liveStreamsNow = 0;
    int alarmListenersNow = 0;
    int talkFrames = 0;
    std::vector<uint8_t> lastTalkFrame;  // as the device received it
    int reboots = 0;
    int upgrades = 0;
    int configWrites = 0;
    std::vector<TimeSet> timeSets;
    devproto::WireLogEntry lastLogEntry;  // the device log's newest entry
    std::vector<PtzCommand> ptz;
    std::map<int, PtzChannelView> ptzChannels;  // the PTZ head per channel
};

// What devices share: the loop, the clips and installation settings.
class SimHost {
public:
    virtual ~SimHost() = default;
    virtual devproto::PollLoop& loop() = 0;
    virtual std::shared_ptr<const Clip> clip(int device, int channel, int streamType) const = 0;
    // The addend of the derived user name that devices accept; 0: none.
    virtual int derivedUserAddend() const = 0;
    virtual bool EndpointFree(const std::string& address, int port, int exceptDevice) const = 0;
};

class SimDevice {
public:
    SimDevice(DeviceSpec deviceSpec, SimHost& host, const std::string& stateFolder);
    ~SimDevice();

    bool Load(std::string* error);  // the kept configuration
    const DeviceSpec& deviceSpec() const { return m_spec; }
    SimHost& host() { return m_host; }
    ConfigStore& config() { return m_config; }
    const ConfigStore& config() const { return m_config; }
    DeviceLog& log() { return m_log; }
    DeviceFaults& faults() { return m_faults; }
    DeviceObservations& observed() { return m_observed; }
    DeviceObservations Observe() const;

    // Whether `user` names the device's own account (itself, or its derived
    // form when the installation enables it); the salt of every login.
    bool AcceptsUser(const std::string& user) const;
    // Login against the device's accounts: true, with the verifier of the
    // account's password, when `user` names an account of the users-and-groups
    // block (the derived form names the device's own account).
    bool AccountVerifier(const std::string& user, devproto::Verifier* verifier) const;
    const devproto::Salt& salt() const { return m_salt; }
    // Whether the device's IP filter (network service 0) lets a client at
    // `address` (IPv4, network byte order) log in: with the filter on, an
    // address on the black list is refused, and a white list that names
    // any address admits only those.
    bool AdmitsAddress(uint32_t address) const;
    devproto::WireDeviceInfo Info() const;

    // The PTZ head: position, presets and tour per channel (PtzState).
    int32_t Ptz(const PtzCommand& command);
    // The head alone, for a face that records its requests itself.
    int32_t MoveHead(const PtzCommand& command);
    PtzChannelView Head(int channel);
    void PlaceHead(int channel, const PtzPosition& position);

    bool PowerOn(std::string* error);
    void PowerOff();
    bool online() const { return m_online; }
    // Tells the links, drops them, and comes back after the reboot delay.
    void Reboot();
    // Moves to a new address (network change): every listener closes and
    // opens again there a moment later, the links drop, a kept network
    // record follows. Refused (an error, and a line on stderr) for an
    // address outside 127.0.0.0/8 or one another device takes; a device that
    // cannot listen at the new address stays at the old one.
    int32_t ChangeAddress(const std::string& address, int port);
    // Before the first power-on: the address of a kept network record, as a
    // real device comes up where it was last put (a free loopback address only).
    void TakeKeptAddress();
    void FinishUpgrade(const std::string& version);

    // What a kept configuration write sets going: an NTP record that is on
    // asks its server the time and sets the clock by the answer (the zone
    // the record names); a server that does not answer leaves the clock as
    // it was and logs "NTP" "ServerError". An RTSP record moves the RTSP
    // service of a face that serves one.
    void RecordWritten(uint32_t command);
    // A configuration write the device takes (its store, then RecordWritten).
    int32_t WriteConfig(uint32_t command, int32_t channel, const uint8_t* data, size_t size);
    // A test mail by `record` (an e-mail record): `done` gets whether the
    // mail server it names took the connection and greeted. Nothing is kept
    // and nothing of the record is logged.
    void TestMail(const uint8_t* record, size_t size, std::function<void(bool sent)> done);
    // The port where the device serves RTSP (its kept RTSP record); 0 when
    // the record switches the service off.
    int RtspPort() const;

    DeviceFace* face() { return m_face.get(); }
    // Motion and video-loss alarms, alarm-output states.
    DetectionWatch& detection() { return m_detection; }
    void Tick(devproto::Clock::time_point now);

    static std::string DerivedUserName(const std::string& user, int addend);

private:
    // A kept network record takes the address and port the device is at.
    void KeepNetworkAddress();

    DeviceSpec m_spec;
    SimHost& m_host;
    ConfigStore m_config;
    DeviceLog m_log;
    DeviceFaults m_faults;
    DeviceObservations m_observed;
    devproto::Salt m_salt{};
    std::unique_ptr<DeviceFace> m_face;
    bool m_online = false;
    bool m_rebooting = false;
    // Held while the device lives: the answers of its probes check it first.
    std::shared_ptr<int> m_lifetime = std::make_shared<int>(0);
    uint64_t m_rebootTimer = 0;
    PtzState m_ptz;
    DetectionWatch m_detection{*this};
};

}  // namespace devsim
