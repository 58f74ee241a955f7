/*
 * Serves a simulated device's H.264 clips over RTSP, with one Session per accepted connection,
 * kept in m_sessions under the address of its link. Received text passes from the link to OnInput,
 * which cuts it into requests, and on to Handle, which answers through Reply and updates the
 * session. SETUP must succeed before PLAY, because PLAY picks the clip by the channel and stream
 * type that SETUP stored. Frames leave later, when Tick finds them due and SendFrame packs them
 * into RTP for the connection or for UDP. The device's fault settings can silence requests and
 * frames while connections stay open.
 */
#include "RtspServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <random>

#include "NetUtil.h"
#include "SimDevice.h"

namespace devsim {

namespace {
// With the 2 FU-A bytes, 12 of RTP, 8 of UDP and 20 of IPv4, a full packet is 1442 bytes, which
// fits a 1500-byte Ethernet frame unfragmented.
constexpr size_t kMaxPayload = 1400;     // RTP payload per packet
constexpr size_t kMaxRequestBytes = 16384;
constexpr uint8_t kPayloadType = 96;

// "/ch2/sub" gives channel 2 and stream type 1. Text after the kind is ignored, so the SETUP URL
// "/ch2/sub/track1" names the same stream as DESCRIBE's. The channel's range is left to the
// caller, and *channel may be written even when the result is false.
bool ParsePath(const std::string& url, int* channel, int* streamType)
{
    const size_t at = url.find("/ch");
    if (at == std::string::npos)
        return false;
    char kind[8] = {};
    if (std::sscanf(url.c_str() + at, "/ch%d/%4[a-z]", channel, kind) != 2)
        return false;
    const std::string k = kind;
    if (k != "main" && k != "sub")
        return false;
    *streamType = k == "main" ? 0 : 1;
    return true;
}
}  // namespace

// State of one RTSP connection. m_sessions holds the owning pointer, and destruction releases the
// UDP sockets, so erasing the map entry is enough to clean up.
struct RtspServer::Session {
    explicit Session(devproto::PollLoop& l) : loop(l) {}
    ~Session() { CloseUdp(); }
    void CloseUdp()
    {
        for (int* fd : {&rtpFd, &rtcpFd})
            if (*fd >= 0) {
                // Unwatch comes before close because the system may give a closed descriptor's
                // number to the next socket opened. The -1 afterwards makes a second call
                // harmless.
                loop.Unwatch(*fd);
                ::close(*fd);
                *fd = -1;
            }
    }
    devproto::PollLoop& loop;
    // RTP over UDP: the client's ports at the address of the RTSP
    // connection's peer (network byte order), and the server's sockets.
    bool udp = false;
    uint32_t peer = 0;
    int clientRtp = 0, clientRtcp = 0;
    int rtpFd = -1, rtcpFd = -1;
    int serverRtp = 0;
    std::shared_ptr<TextLink> link;
    std::string id;
    int channel = -1;
    int streamType = 0;
    bool setUp = false;
    bool playing = false;
    int rtpChannel = 0;
    std::shared_ptr<const Clip> clip;
    // Index of the next frame to send, not of the last one sent.
    size_t frame = 0;
    uint16_t sequence = 0;
    uint32_t timestamp = 0;
    uint32_t ssrc = 0;
    devproto::Clock::time_point due{};
};

RtspServer::RtspServer(SimDevice& device) : m_device(device) {}

RtspServer::~RtspServer()
{
    Close();
}

// The address is kept for OpenUdpPorts, which binds the RTP sockets to it. On failure m_listen
// stays negative, so listening() is false and Close has no socket to release.
bool RtspServer::Open(const std::string& address, int port, std::string* error)
{
    m_listen = devproto::ListenTcp(address, port, error);
    if (m_listen < 0)
        return false;
    m_port = port;
    m_address = address;
    m_device.host().loop().Watch(m_listen, EPOLLIN, [this](uint32_t) { OnAccept(); });
    return true;
}

void RtspServer::Close()
{
    DropLinks();
    if (m_listen >= 0) {
        m_device.host().loop().Unwatch(m_listen);
        ::close(m_listen);
        m_listen = -1;
    }
}

void RtspServer::DropLinks()
{
    // The map is emptied before any link closes: the links' end callback erases from m_sessions,
    // which would invalidate the iterator if the loop ran over the member itself.
    auto sessions = std::move(m_sessions);
    m_sessions.clear();
    for (auto& s : sessions)
        s.second->link->Close();
}

int RtspServer::playing() const
{
    int n = 0;
    for (const auto& s : m_sessions)
        n += s.second->playing ? 1 : 0;
    return n;
}

void RtspServer::OnAccept()
{
    for (int fd = devproto::AcceptTcp(m_listen); fd >= 0; fd = devproto::AcceptTcp(m_listen)) {
        auto session = std::make_shared<Session>(m_device.host().loop());
        session->link = TextLink::Create(m_device.host().loop(), fd);
        static std::mt19937 random(std::random_device{}());
        session->ssrc = uint32_t(random());
        // The remainder is at most 89999999, so the id has exactly eight digits, from 10000000 to
        // 99999999.
        session->id = std::to_string(random() % 90000000 + 10000000);
        TextLink* key = session->link.get();
        m_sessions[key] = session;
        // The session owns the link and the link keeps this callback, so a shared pointer here
        // would form a cycle that is never freed. The locked copy also keeps the session alive
        // through OnInput if its map entry is erased meanwhile.
        std::weak_ptr<Session> weak = session;
        session->link->Start([this, weak](TextLink&, std::string& input) {
                                 if (const std::shared_ptr<Session> s = weak.lock())
                                     OnInput(*s, input);
                             },
                             [this](TextLink& link) { m_sessions.erase(&link); });
    }
}

void RtspServer::OnInput(Session& s, std::string& input)
{
    // Input is discarded rather than kept, so requests that arrive during the fault get no late
    // answer once the device answers again.
    if (!m_device.faults().answering) {
        input.clear();
        return;
    }
    // One read may hold several requests or part of one. Complete ones are handled in turn, and an
    // incomplete rest stays in input for the next call.
    for (;;) {
        if (!input.empty() && input[0] == '$') {  // interleaved data from the client (RTCP): skipped
            if (input.size() < 4)
                return;
            // The length is big-endian and excludes the 4 bytes before it: 0x00 0x1C means 28, so
            // 32 bytes are removed.
            const size_t length = (uint8_t(input[2]) << 8) | uint8_t(input[3]);
            if (input.size() < 4 + length)
                return;
            input.erase(0, 4 + length);
            continue;
        }
        const size_t end = input.find("\r\n\r\n");
        if (end == std::string::npos) {
            if (input.size() > kMaxRequestBytes)
                s.link->Close();
            return;
        }
        // The two extra bytes keep the line end of the last header, so each header line in head is
        // terminated alike.
        const std::string head = input.substr(0, end + 2);
        const size_t bodyLength = size_t(std::atoi(HeaderValue(head, "Content-Length").c_str()));
        // The body is awaited and then dropped unread. With the blank line found at 100 and a
        // Content-Length of 20, 124 bytes must be present; removing fewer would make body text
        // look like the next request.
        if (input.size() < end + 4 + bodyLength)
            return;
        input.erase(0, end + 4 + bodyLength);
        Handle(s, head);
        if (s.link->closed())
            return;
    }
}

// Each line in headers must bring its own line end, because the blank line that closes the head is
// appended directly after them.
void RtspServer::Reply(Session& s, int status, const std::string& reason, const std::string& cseq,
                       const std::string& headers, const std::string& body)
{
    std::string text = "RTSP/1.0 " + std::to_string(status) + " " + reason + "\r\nCSeq: " + cseq +
                       "\r\nServer: devsim\r\n" + headers;
    if (!body.empty())
        text += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    text += "\r\n" + body;
    s.link->Send(text);
}

void RtspServer::Handle(Session& s, const std::string& head)
{
    char method[32] = {}, url[512] = {};
    const std::string cseq = HeaderValue(head, "CSeq");
    if (std::sscanf(head.c_str(), "%31s %511s RTSP/1.0", method, url) != 2) {
        Reply(s, 400, "Bad Request", cseq);
        s.link->Finish();
        return;
    }
    const std::string m = method;
    const std::string session = "Session: " + s.id + ";timeout=" + std::to_string(kSessionTimeoutSeconds) + "\r\n";
    if (m == "OPTIONS") {
        Reply(s, 200, "OK", cseq, "Public: OPTIONS, DESCRIBE, SETUP, PLAY, TEARDOWN, GET_PARAMETER\r\n");
    } else if (m == "DESCRIBE") {
        int channel = 0, type = 0;
        if (!ParsePath(url, &channel, &type) || channel < 0 || channel >= m_device.deviceSpec().totalChannels()) {
            Reply(s, 404, "Not Found", cseq);
            return;
        }
        // The literal 96 must match kPayloadType, and 90000 is the clock SendFrame advances the
        // timestamp by. Port 0 leaves the ports to SETUP. No parameter sets are listed, so a
        // player has to take them from the stream.
        const std::string sdp = "v=0\r\no=- 1 1 IN IP4 " + m_device.deviceSpec().address +
                                "\r\ns=Live\r\nc=IN IP4 0.0.0.0\r\nt=0 0\r\nm=video 0 RTP/AVP 96\r\n"
                                "a=rtpmap:96 H264/90000\r\na=fmtp:96 packetization-mode=1\r\n"
                                "a=control:track1\r\n";
        Reply(s, 200, "OK", cseq,
              "Content-Base: " + std::string(url) + "/\r\nContent-Type: application/sdp\r\n", sdp);
    } else if (m == "SETUP") {
        int channel = 0, type = 0;
        if (!ParsePath(url, &channel, &type) || channel < 0 || channel >= m_device.deviceSpec().totalChannels()) {
            Reply(s, 404, "Not Found", cseq);
            return;
        }
        const std::string transport = HeaderValue(head, "Transport");
        // A repeated SETUP may change the transport, so the previous pair of UDP sockets is
        // released before a new choice is made.
        s.CloseUdp();
        s.udp = false;
        std::string reply;
        if (transport.find("RTP/AVP/TCP") != std::string::npos) {
            const size_t at = transport.find("interleaved=");
            // 12 is the length of "interleaved=". A request for 2-3 yields 2, and the reply names
            // 2-3 again, since the second channel is derived as the next number.
            s.rtpChannel = at == std::string::npos ? 0 : std::atoi(transport.c_str() + at + 12);
            reply = "RTP/AVP/TCP;unicast;interleaved=" + std::to_string(s.rtpChannel) + "-" +
                    std::to_string(s.rtpChannel + 1);
        } else {
            // UDP, unicast only, and only to the address the request came
            // from: a destination named in the request is not taken.
            const size_t at = transport.find("client_port=");
            int rtp = 0, rtcp = 0;
            const int ports = at == std::string::npos ? 0 : std::sscanf(transport.c_str() + at + 12, "%d-%d", &rtp, &rtcp);
            if (ports < 1 || rtp <= 0 || rtp > 65535 || transport.rfind("RTP/AVP", 0) != 0 ||
                transport.find("multicast") != std::string::npos) {
                Reply(s, 461, "Unsupported Transport", cseq);
                return;
            }
            s.clientRtp = rtp;
            // A client that names just port 5000 gets 5001 for RTCP; the cap keeps the derived
            // port valid when RTP is at 65535.
            s.clientRtcp = ports == 2 && rtcp > 0 && rtcp <= 65535 ? rtcp : std::min(rtp + 1, 65535);
            sockaddr_in peer{};
            socklen_t length = sizeof peer;
            std::string error;
            // If the peer lookup fails, the ports are not opened and error stays empty, which is
            // how the message below tells the two failures apart.
            if (::getpeername(s.link->fd(), reinterpret_cast<sockaddr*>(&peer), &length) != 0 ||
                !OpenUdpPorts(s, &error)) {
                std::fprintf(stderr, "devsim: RTSP over UDP: %s\n", error.empty() ? "no peer address" : error.c_str());
                Reply(s, 500, "Internal Server Error", cseq);
                return;
            }
            s.peer = peer.sin_addr.s_addr;
            s.udp = true;
            char ssrc[16];
            std::snprintf(ssrc, sizeof ssrc, "%08X", unsigned(s.ssrc));
            reply = "RTP/AVP;unicast;client_port=" + std::to_string(s.clientRtp) + "-" + std::to_string(s.clientRtcp) +
                    ";server_port=" + std::to_string(s.serverRtp) + "-" + std::to_string(s.serverRtp + 1) +
                    ";ssrc=" + ssrc;
        }
        // Stored after the transport is settled, so a first SETUP that was refused leaves setUp
        // false and PLAY answers 455.
        s.channel = channel;
        s.streamType = type;
        s.setUp = true;
        Reply(s, 200, "OK", cseq, "Transport: " + reply + "\r\n" + session);
    } else if (m == "PLAY") {
        if (!s.setUp) {
            Reply(s, 455, "Method Not Valid in This State", cseq);
            return;
        }
        // The shared pointer keeps the clip's frames alive for as long as this session plays them.
        // SendFrame relies on the check for an empty clip, as it indexes and takes a remainder by
        // the frame count.
        s.clip = m_device.host().clip(m_device.deviceSpec().index, s.channel, s.streamType);
        if (!s.clip || s.clip->frames.empty()) {
            Reply(s, 503, "Service Unavailable", cseq);
            return;
        }
        Reply(s, 200, "OK", cseq, session + "Range: npt=0.000-\r\n");
        // Set after the reply, so that on a shared connection the answer precedes the first RTP
        // packet. A second PLAY restarts the clip at frame 0, while sequence and timestamp run on,
        // so the receiver sees no jump back.
        s.playing = true;
        s.frame = 0;
        s.due = devproto::Clock::now();
    } else if (m == "TEARDOWN") {
        Reply(s, 200, "OK", cseq, session);
        s.playing = false;
        s.link->Finish();
    } else if (m == "GET_PARAMETER" || m == "SET_PARAMETER") {
        Reply(s, 200, "OK", cseq, session);
    } else {
        Reply(s, 501, "Not Implemented", cseq);
    }
}

bool RtspServer::OpenUdpPorts(Session& s, std::string* error)
{
    // An even port for RTP and the next one for RTCP (whose reports are
    // read and dropped).
    for (int attempt = 0; attempt < 32; ++attempt) {
        const int rtp = devproto::OpenUdp(m_address, 0, false, error);
        if (rtp < 0)
            return false;
        sockaddr_in bound{};
        socklen_t length = sizeof bound;
        ::getsockname(rtp, reinterpret_cast<sockaddr*>(&bound), &length);
        const int port = ntohs(bound.sin_port);
        // The system picks the first port. If it is 40001, the odd number is rejected and another
        // try follows; if it is 40000, 40001 must be free as well. The SETUP reply depends on this
        // pairing when it announces serverRtp + 1.
        const int rtcp = port % 2 == 0 && port < 65535 ? devproto::OpenUdp(m_address, port + 1, false, error) : -1;
        if (rtcp < 0) {
            ::close(rtp);
            continue;
        }
        s.rtpFd = rtp;
        s.rtcpFd = rtcp;
        s.serverRtp = port;
        // The handler captures the descriptor and not the session, so it does not prolong the
        // session's life. Reading the sockets empty keeps unread reports from waking the loop
        // again and again.
        for (int fd : {rtp, rtcp})
            s.loop.Watch(fd, EPOLLIN, [fd](uint32_t) {
                char drop[2048];
                while (::recv(fd, drop, sizeof drop, 0) > 0) {
                }
            });
        return true;
    }
    *error = "no free pair of UDP ports on " + m_address;
    return false;
}

void RtspServer::Tick(devproto::Clock::time_point now)
{
    if (!m_device.faults().answering)
        return;
    const auto period = std::chrono::microseconds(1000000 / kFps);
    for (auto& entry : m_sessions) {
        Session& s = *entry.second;
        // A silenced stream's due time is not advanced, so it falls behind until the check below
        // resets it.
        if (!s.playing || m_device.faults().silentStreams.count({s.channel, s.streamType}))
            continue;
        // A stream silent for 3 seconds sends one frame and continues at the normal pace. A lag of
        // up to a second is made up by sending the missed frames at once.
        if (now - s.due > std::chrono::seconds(1))
            s.due = now;  // resumed after silence: no burst
        while (s.due <= now && !s.link->closed()) {
            SendFrame(s);
            s.due += period;
        }
    }
}

void RtspServer::SendFrame(Session& s)
{
    const ClipFrame& frame = s.clip->frames[s.frame];
    // Wraps to the first frame after the last, so a clip repeats until the session stops.
    s.frame = (s.frame + 1) % s.clip->frames.size();
    // The NAL units of the Annex B access unit.
    std::vector<std::pair<size_t, size_t>> units;
    const std::vector<uint8_t>& d = frame.data;
    size_t start = std::string::npos;
    // A unit ends at the next 00 00 01, less the zeros before it, which belong to a four-byte
    // start code. In 00 00 00 01 67 42 00 00 00 01 68 the first unit starts at 4 and has 2 bytes,
    // the second starts at 10.
    for (size_t i = 0; i + 3 <= d.size(); ++i) {
        if (d[i] == 0 && d[i + 1] == 0 && d[i + 2] == 1) {
            if (start != std::string::npos) {
                size_t end = i;
                while (end > start && d[end - 1] == 0)
                    --end;
                units.push_back({start, end - start});
            }
            start = i + 3;
            i += 2;
        }
    }
    // The last unit has no start code after it and runs to the end of the data.
    if (start != std::string::npos && start < d.size())
        units.push_back({start, d.size() - start});

    std::string out;  // interleaved: every packet behind '$', channel and length
    // Interleaved packets gather in out and leave in one Send after the loop. A UDP packet is
    // built at the end of out, sent and cut off again, so out is empty afterwards and nothing goes
    // to the RTSP connection.
    auto packet = [&](const uint8_t* prefix, size_t prefixSize, const uint8_t* payload, size_t size, bool last) {
        // Counts the RTP packet without the 4 framing bytes. The largest is 12 + 2 + 1400 = 1414,
        // written as 0x05 0x86.
        const size_t length = 12 + prefixSize + size;
        const size_t start = out.size();
        if (!s.udp) {
            out += '$';
            out += char(s.rtpChannel);
            out += char(length >> 8);
            out += char(length & 0xFF);
        }
        // 0x80 is RTP version 2 with no padding, extension or contributing sources. The marker bit
        // flags the frame's last packet: 0xE0 there, 0x60 otherwise.
        const uint8_t header[12] = {0x80, uint8_t((last ? 0x80 : 0) | kPayloadType), uint8_t(s.sequence >> 8),
                                    uint8_t(s.sequence), uint8_t(s.timestamp >> 24), uint8_t(s.timestamp >> 16),
                                    uint8_t(s.timestamp >> 8), uint8_t(s.timestamp), uint8_t(s.ssrc >> 24),
                                    uint8_t(s.ssrc >> 16), uint8_t(s.ssrc >> 8), uint8_t(s.ssrc)};
        ++s.sequence;
        out.append(reinterpret_cast<const char*>(header), 12);
        out.append(reinterpret_cast<const char*>(prefix), prefixSize);
        out.append(reinterpret_cast<const char*>(payload), size);
        if (s.udp) {
            devproto::SendDatagram(s.rtpFd, s.peer, s.clientRtp, out.data() + start, length);
            out.resize(start);
        }
    };
    for (size_t u = 0; u < units.size(); ++u) {
        const uint8_t* nal = d.data() + units[u].first;
        const size_t size = units[u].second;
        const bool lastUnit = u + 1 == units.size();
        if (size <= kMaxPayload) {
            packet(nullptr, 0, nal, size, lastUnit);
            continue;
        }
        // FU-A: indicator (F, NRI, type 28), header (S, E, type), payload.
        for (size_t offset = 1; offset < size; offset += kMaxPayload) {
            const size_t chunk = std::min(kMaxPayload, size - offset);
            const bool first = offset == 1, end = offset + chunk == size;
            const uint8_t fu[2] = {uint8_t((nal[0] & 0xE0) | 28),
                                   uint8_t((first ? 0x80 : 0) | (end ? 0x40 : 0) | (nal[0] & 0x1F))};
            packet(fu, 2, nal + offset, chunk, lastUnit && end);
        }
    }
    // Advanced once per frame, after its packets, because packets of one access unit must share a
    // timestamp.
    s.timestamp += 90000 / kFps;
    if (!out.empty())
        s.link->Send(out);
}

}  // namespace devsim
