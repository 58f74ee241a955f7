#pragma once
// The network face of a simulated device: the protocol of its family on its
// address. Family 0 speaks the device protocol (ProtocolFace); the faces of
// other families join the table in DeviceFace.cpp.

#include <memory>
#include <string>

#include "PollLoop.h"

namespace devsim {

class SimDevice;

class DeviceFace {
public:
    virtual ~DeviceFace() = default;
    // Starts listening at the device's address; loop thread.
    virtual bool Open(std::string* error) = 0;
    // Stops listening and drops every link.
    virtual void Close() = 0;
    virtual void DropLinks() = 0;
    // Tells the links that the device is about to go (reboot, upgrade).
    virtual void NotifyGoingDown() = 0;
    // A device message (alarm) to every link that switched alarms on.
    virtual void PushAlarm(int channel, int type, int state) = 0;
    // Sends the stream frames that are due.
    virtual void Tick(devproto::Clock::time_point now) = 0;
    virtual int links() const = 0;
    virtual int liveStreams() const = 0;
    virtual int alarmListeners() const = 0;
    // The device's kept service records changed (its RTSP port, say).
    virtual void ServicesChanged() {}
    // "tcp 127.0.0.2:34567, search udp 127.0.0.2:34569"
    virtual std::string Describe() const = 0;
};

// The face of the device's family, or null when that family is not simulated.
std::unique_ptr<DeviceFace> MakeDeviceFace(SimDevice& device);
bool FamilySimulated(int family);

}  // namespace devsim
