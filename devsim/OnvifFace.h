#pragma once
// Family 1: the camera web services on the device's address: the device,
// media and PTZ services over HTTP (port of the device) with WS-UsernameToken
// digest authentication, JPEG snapshots over HTTP, the RTSP server of its
// streams (port + 1), and WS-Discovery answers on UDP 3702.
// docs/device-protocol.md lists what it answers.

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

    // Presets a head keeps; their tokens are "P" and the slot in three digits.
    static constexpr int kMaxPresets = 255;

private:
    void OnAccept();
    void OnDatagram();
    void OnInput(TextLink& link, std::string& input);
    // The answer envelope (or a fault) for one request to `path`; sets *status.
    std::string Dispatch(const std::string& request, const std::string& path, int* status, bool* reboot);
    std::string Snapshot(const std::string& path, int* status, std::string* type);
    bool Authorised(const onvif::Message& m);
    // The answer body of one operation, or "" with *fault set (code empty:
    // the operation is not one of the service).
    std::string DeviceService(const std::string& op, const onvif::Message& m, const std::string& path);
    std::string MediaService(const std::string& op, const onvif::Message& m, onvif::Fault* fault);
    std::string PtzService(const std::string& op, const onvif::Message& m, onvif::Fault* fault);
    std::string Presets(const std::string& op, const onvif::Message& m, int channel, onvif::Fault* fault);
    std::string ServiceCapabilities(const std::string& path) const;
    std::string Profile(int channel, int type) const;
    std::string PtzConfiguration(const std::string& element, int channel) const;
    int ChannelOfProfile(const std::string& token) const;
    std::string ServiceUrl(const std::string& path) const;

    SimDevice& m_device;
    int m_listen = -1;
    int m_udp = -1;
    std::string m_endpoint;  // discovery endpoint reference
    // The secret part of the snapshot addresses: only a client that logged
    // in learns them.
    std::string m_snapshotKey;
    std::map<std::pair<int, int>, std::string> m_snapshots;  // (channel, type) -> JPEG file
    std::map<std::pair<int, int>, std::string> m_presetNames;  // (channel, slot) -> name
    std::map<TextLink*, std::shared_ptr<TextLink>> m_links;
    RtspServer m_rtsp;
};

}  // namespace devsim
