#pragma once
// Family 1: the camera web services on the device's address: the device,
// media and PTZ services over HTTP (port of the device) with WS-UsernameToken
// digest authentication, the RTSP server of its streams (port + 1), and
// WS-Discovery answers on UDP 3702. docs/device-protocol.md lists what it
// answers.

#include <map>
#include <memory>
#include <set>
#include <string>

#include "DeviceFace.h"
#include "OnvifWire.h"
#include "RtspServer.h"
#include "TextLink.h"

namespace devsim {

class OnvifFace : public DeviceFace {
public:
    explicit OnvifFace(SimDevice& device);
    ~OnvifFace() override;

    bool Open(std::string* error) override;
    void Close() override;
    void DropLinks() override;
    void NotifyGoingDown() override {}
    void PushAlarm(int, int, int) override {}
    void Tick(devproto::Clock::time_point now) override;
    int links() const override { return int(m_links.size()) + m_rtsp.links(); }
    int liveStreams() const override { return m_rtsp.playing(); }
    int alarmListeners() const override { return 0; }
    std::string Describe() const override;
    // The RTSP service moves to the port of the device's kept RTSP record.
    void ServicesChanged() override;

    static constexpr int kRtspPortOffset = 1;
    // How far a request's creation time may lie from the device clock.
    static constexpr int kTokenWindowSeconds = 300;

private:
    void OnAccept();
    void OnDatagram();
    void OnInput(TextLink& link, std::string& input);
    // The answer body (or a fault) for one request; sets *status.
    std::string Dispatch(const std::string& request, int* status, bool* reboot);
    bool Authorised(const onvif::Message& m);
    std::string DeviceService(const std::string& op, const onvif::Message& m);
    std::string MediaService(const std::string& op, const onvif::Message& m, std::string* fault);
    std::string PtzService(const std::string& op, const onvif::Message& m, std::string* fault);
    int ChannelOfProfile(const std::string& token) const;
    std::string ServiceUrl(const std::string& path) const;

    SimDevice& m_device;
    int m_listen = -1;
    int m_udp = -1;
    std::string m_endpoint;  // discovery endpoint reference
    std::map<TextLink*, std::shared_ptr<TextLink>> m_links;
    RtspServer m_rtsp;
};

}  // namespace devsim
