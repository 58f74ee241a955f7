#pragma once
// The RTSP server of a family-1 device: DESCRIBE, SETUP (RTP over the RTSP
// connection, or RTP over UDP unicast to the client's ports at the address
// the request came from), PLAY, TEARDOWN, and the device's clips as RTP/H.264
// (single NAL units and FU-A fragments) at the clip's frame rate.
//
// Paths: /ch<channel>/main and /ch<channel>/sub (channel from 0).

#include <map>
#include <memory>
#include <string>

#include "PollLoop.h"
#include "TextLink.h"

namespace devsim {

class SimDevice;

class RtspServer {
public:
    explicit RtspServer(SimDevice& device);
    ~RtspServer();

    bool Open(const std::string& address, int port, std::string* error);
    void Close();
    void DropLinks();
    void Tick(devproto::Clock::time_point now);
    int links() const { return int(m_sessions.size()); }
    int playing() const;
    int port() const { return m_port; }
    bool listening() const { return m_listen >= 0; }
    static constexpr int kSessionTimeoutSeconds = 60;

private:
    struct Session;
    void OnAccept();
    void OnInput(Session& s, std::string& input);
    void Handle(Session& s, const std::string& head);
    void Reply(Session& s, int status, const std::string& reason, const std::string& cseq,
               const std::string& headers = std::string(), const std::string& body = std::string());
    void SendFrame(Session& s);
    bool OpenUdpPorts(Session& s, std::string* error);

    SimDevice& m_device;
    std::string m_address;
    int m_listen = -1;
    int m_port = 0;
    std::map<TextLink*, std::shared_ptr<Session>> m_sessions;
};

}  // namespace devsim
