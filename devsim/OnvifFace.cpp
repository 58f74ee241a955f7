/*
 * Answers ONVIF for one simulated device: SOAP requests and snapshots over HTTP, discovery probes
 * over UDP, and streams through an RTSP server it owns. Once Open has registered the sockets with
 * the host's loop, OnAccept wraps a connection in a TextLink, OnInput gathers one request from it,
 * and Dispatch checks the credentials and tries the device, media and PTZ handlers in turn. Head
 * positions and presets live in the SimDevice, while preset names and snapshot pictures are kept
 * here. A link carries one request and is then finished.
 */
#include "OnvifFace.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <tinyxml.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <random>

#include "ClipEncoder.h"
#include "NetUtil.h"
#include "SimDevice.h"

namespace devsim {

namespace {

// 1 MiB. OnInput refuses a larger Content-Length as soon as the head is in, before it waits for
// the body.
constexpr size_t kMaxRequestBytes = 1u << 20;

// Escapes the value but not the name. Markup passed as a value would come out as text, so nested
// elements are joined outside of it.
std::string Tag(const std::string& name, const std::string& value)
{
    return "<" + name + ">" + onvif::Escape(value) + "</" + name + ">";
}

std::string Tag(const std::string& name, int value)
{
    return "<" + name + ">" + std::to_string(value) + "</" + name + ">";
}

int NumberOf(const TiXmlElement* root, const char* local)
{
    return std::atoi(onvif::TextOf(root, local).c_str());
}

// Works on bytes, so a UTF-8 letter becomes one escape per byte: "Gate camera" gives
// "Gate%20camera". The loop variable is unsigned because isalnum is undefined for negative values,
// and hex holds the percent sign, two digits and the ending zero.
std::string Percent(const std::string& text)
{
    std::string out;
    char hex[4];
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == ':') {
            out += char(c);
        } else {
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        }
    }
    return out;
}

// "UTC-01:00" (POSIX: west positive) -> +60 minutes east of UTC.
int BiasOfZone(const std::string& zone)
{
    // Seconds west of UTC: the zone above gives -3600, and -west / 60 makes that 60. A zone that
    // cannot be read counts as UTC.
    long west = 0;
    return onvif::PosixZoneWest(zone, false, &west) ? int(-west / 60) : 0;
}

// Two digits a byte, high half first, so 16 bytes give 32 characters. The generator is seeded once
// per thread.
std::string RandomHex(size_t bytes)
{
    thread_local std::mt19937_64 random(std::random_device{}());
    static const char kDigits[] = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < bytes; ++i) {
        const unsigned byte = unsigned(random() & 0xFF);
        out += kDigits[byte >> 4];
        out += kDigits[byte & 15];
    }
    return out;
}

// The two profiles of channel c: "ch<c>_main" then "ch<c>_sub".
std::string ProfileToken(int channel, int type)
{
    return "ch" + std::to_string(channel) + (type == 0 ? "_main" : "_sub");
}

}  // namespace

// The endpoint id and the snapshot key are drawn once per object. They therefore stay the same
// over a Close and a new Open, and a client finds the same device again.
OnvifFace::OnvifFace(SimDevice& device)
    : m_device(device), m_endpoint(onvif::RandomUuid()), m_snapshotKey(RandomHex(16)), m_rtsp(device)
{
}

// Close reaches the loop through the device's host, so device, host and loop have to outlive this
// object.
OnvifFace::~OnvifFace()
{
    Close();
}

std::string OnvifFace::ServiceUrl(const std::string& path) const
{
    return "http://" + m_device.deviceSpec().address + ":" + std::to_string(m_device.deviceSpec().port) + path;
}

// Binds HTTP, RTSP and discovery in that order and starts watching after all have succeeded. A
// failure on the way closes what was opened before it and returns false, with the reason left by
// the call that failed. Close then calls Unwatch for sockets that were not watched yet, so Unwatch
// has to put up with that.
bool OnvifFace::Open(std::string* error)
{
    const DeviceSpec& deviceSpec = m_device.deviceSpec();
    m_listen = devproto::ListenTcp(deviceSpec.address, deviceSpec.port, error);
    if (m_listen < 0)
        return false;
    const int rtspPort = m_device.RtspPort();  // the device port + kRtspPortOffset unless a save moved it
    // A port of 0 or below leaves RTSP off, and the device still comes up with HTTP and discovery.
    if (rtspPort > 0 && !m_rtsp.Open(deviceSpec.address, rtspPort, error)) {
        Close();
        return false;
    }
    m_udp = devproto::OpenUdp(deviceSpec.address, onvif::kDiscoveryPort, false, error);
    if (m_udp < 0) {
        Close();
        return false;
    }
    // The handlers capture this object, so Close has to unwatch both sockets before it goes away.
    devproto::PollLoop& loop = m_device.host().loop();
    loop.Watch(m_listen, EPOLLIN, [this](uint32_t) { OnAccept(); });
    loop.Watch(m_udp, EPOLLIN, [this](uint32_t) { OnDatagram(); });
    return true;
}

// A socket is unwatched before it is closed, because the system may give its number to the next
// socket opened and the loop would then hold a handler for the wrong one. Setting it to -1 lets
// Close run again, as it does when the destructor follows an earlier Close.
void OnvifFace::Close()
{
    DropLinks();
    m_rtsp.Close();
    devproto::PollLoop& loop = m_device.host().loop();
    for (int* fd : {&m_listen, &m_udp}) {
        if (*fd >= 0) {
            loop.Unwatch(*fd);
            ::close(*fd);
            *fd = -1;
        }
    }
}

void OnvifFace::DropLinks()
{
    // The links are walked in a local map because their close handler, set in OnAccept, erases
    // from m_links; walking the member could lose the iterator in the middle. The local map also
    // keeps the links alive until the loop is over. The clear gives the moved-from map a known,
    // empty state.
    auto links = std::move(m_links);
    m_links.clear();
    for (auto& l : links)
        l.second->Close();
    m_rtsp.DropLinks();
}

// Brings the RTSP server to the port the device now wants. Nothing happens when it already listens
// there, so running streams are not disturbed by saves of other settings. A port of 0 or below
// switches RTSP off.
void OnvifFace::ServicesChanged()
{
    const int port = m_device.RtspPort();
    if (m_rtsp.listening() && port == m_rtsp.port())
        return;
    // Read before Close, since it is the way back: with the server on 9000 and a new port 9100
    // that cannot be opened, it listens on 9000 again. 0 means that there was no port to go back
    // to.
    const int before = m_rtsp.listening() ? m_rtsp.port() : 0;
    m_rtsp.Close();
    std::string error;
    if (port > 0 && !m_rtsp.Open(m_device.deviceSpec().address, port, &error)) {
        std::fprintf(stderr, "devsim: %s cannot serve RTSP on port %d (%s); it stays on %d\n",
                     m_device.deviceSpec().name.c_str(), port, error.c_str(), before);
        if (before > 0)
            m_rtsp.Open(m_device.deviceSpec().address, before, &error);
    }
}

void OnvifFace::Tick(devproto::Clock::time_point now)
{
    m_rtsp.Tick(now);
}

std::string OnvifFace::Describe() const
{
    const DeviceSpec& s = m_device.deviceSpec();
    // Takes the RTSP port from the server and not from the configuration, so after a failed move
    // the text names the port really served.
    return "http " + s.address + ":" + std::to_string(s.port) + ", rtsp " + s.address + ":" +
           std::to_string(m_rtsp.port()) + ", discovery udp " + s.address + ":" +
           std::to_string(onvif::kDiscoveryPort);
}

void OnvifFace::OnAccept()
{
    // Several connections may wait behind one wake-up, so accepting goes on until AcceptTcp has
    // none left.
    for (int fd = devproto::AcceptTcp(m_listen); fd >= 0; fd = devproto::AcceptTcp(m_listen)) {
        auto link = TextLink::Create(m_device.host().loop(), fd);
        // The map's shared pointer keeps the link alive. It goes in before Start so that the close
        // handler, which erases by the link's address, finds its entry even if the link ends at
        // once.
        m_links[link.get()] = link;
        link->Start([this](TextLink& l, std::string& input) { OnInput(l, input); },
                    [this](TextLink& l) { m_links.erase(&l); });
    }
}

void OnvifFace::OnDatagram()
{
    char buffer[65536];
    sockaddr_in from{};
    socklen_t fromLength = sizeof from;
    const ssize_t n = ::recvfrom(m_udp, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
    // The datagram is read before the test, so a device set not to answer still takes it off the
    // socket; otherwise it would be waiting there when answers are switched on again.
    if (n <= 0 || !m_device.faults().answering)
        return;
    const onvif::Message m = onvif::Parse(std::string(buffer, size_t(n)));
    // Anything but a well-formed Probe is dropped without a reply. The types and scopes named in
    // the probe are not compared, so the device answers whatever the client looks for.
    if (!m.ok || onvif::LocalName(m.operation) != "Probe")
        return;
    const DeviceSpec& deviceSpec = m_device.deviceSpec();
    onvif::ProbeMatch match;
    match.endpoint = m_endpoint;
    match.xaddrs.push_back(ServiceUrl("/onvif/device_service"));
    match.scopes = {"onvif://www.onvif.org/type/" +
                        std::string(deviceSpec.totalChannels() > 1 ? "NetworkVideoRecorder" : "NetworkVideoTransmitter"),
                    "onvif://www.onvif.org/name/" + Percent(deviceSpec.name),
                    "onvif://www.onvif.org/mac/" + Percent(deviceSpec.mac)};
    if (!deviceSpec.serial.empty())
        match.scopes.push_back("onvif://www.onvif.org/serial/" + Percent(deviceSpec.serial));
    // The probe's MessageID goes into the answer, which is how a client pairs the two when many
    // devices reply.
    const std::string answer = onvif::ProbeMatchesMessage(onvif::TextOf(m.header, "MessageID"), match);
    // Sent straight back to the sender. The address stays in network byte order as recvfrom gave
    // it, while the port is converted to host order.
    devproto::SendDatagram(m_udp, from.sin_addr.s_addr, ntohs(from.sin_port), answer.data(), answer.size());
}

namespace {

// GetSnapshotUri builds its links from this path and Snapshot checks requests against it, so both
// follow when it changes.
const char kSnapshotPath[] = "/onvif/snapshot/";

// Pan 0..35999 hundredths of a degree, tilt -9000..9000 and zoom 0..10000 in
// the generic spaces: pan and tilt -1..1 (pan 0 straight ahead), zoom 0..1.
double PanX(int pan) { return (pan > 18000 ? pan - 36000 : pan) / 18000.0; }
// Tilt 4500 gives 0.5, and the move operations go the other way with a factor of 9000. The scales
// here and there have to stay in step, or a position read by a client would come back as another
// one.
double TiltY(int tilt) { return tilt / 9000.0; }
double ZoomX(int zoom) { return zoom / 10000.0; }

// Four decimals are a little coarser than the head: a step of 0.0001 is 1.8 hundredths of a degree
// in pan. A pan position that is read and sent back can thus land one hundredth beside the old
// one: pan 1 reads as 0.0001 and returns as 2.
std::string Number(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.4f", value);
    return text;
}

std::string Range(const std::string& name, double low, double high)
{
    return "<tt:" + name + "><tt:Min>" + Number(low) + "</tt:Min><tt:Max>" + Number(high) + "</tt:Max></tt:" + name +
           ">";
}

const char kSpaces[] = "http://www.onvif.org/ver10/tptz/";
// Both axes get the same limits, which fits the pan-tilt spaces listed for a node, as they run
// from -1 to 1 either way.
std::string Space2D(const std::string& element, const std::string& uri, double low, double high)
{
    return "<tt:" + element + "><tt:URI>" + kSpaces + uri + "</tt:URI>" + Range("XRange", low, high) +
           Range("YRange", low, high) + "</tt:" + element + ">";
}
std::string Space1D(const std::string& element, const std::string& uri, double low, double high)
{
    return "<tt:" + element + "><tt:URI>" + kSpaces + uri + "</tt:URI>" + Range("XRange", low, high) + "</tt:" +
           element + ">";
}

// Builds a fault that blames the request; Dispatch turns the code "s:Sender" into status 400. The
// detail is a second, narrower subcode and is left out when empty.
onvif::Fault SenderFault(const std::string& subcode, const std::string& detail, const std::string& reason)
{
    onvif::Fault f;
    f.code = "s:Sender";
    f.subcodes = {subcode};
    if (!detail.empty())
        f.subcodes.push_back(detail);
    f.reason = reason;
    return f;
}

// The same fault blaming the device, which Dispatch answers with status 500.
onvif::Fault ReceiverFault(const std::string& subcode, const std::string& detail, const std::string& reason)
{
    onvif::Fault f = SenderFault(subcode, detail, reason);
    f.code = "s:Receiver";
    return f;
}

// "P007" -> 7; 0 for a text that is no preset token of this device.
int SlotOfToken(const std::string& token)
{
    // Exactly four characters, so "P7" and "P0007" are refused. "P000" also gives 0, which is why
    // slots are counted from 1.
    if (token.size() != 4 || token[0] != 'P')
        return 0;
    for (size_t i = 1; i < 4; ++i)
        if (!std::isdigit(static_cast<unsigned char>(token[i])))
            return 0;
    return std::atoi(token.c_str() + 1);
}

// The inverse of SlotOfToken: 7 gives "P007". The pair agrees for slots up to 999, since a fourth
// digit would make a token that SlotOfToken refuses.
std::string TokenOfSlot(int slot)
{
    char text[8];
    std::snprintf(text, sizeof text, "P%03d", slot);
    return text;
}

// A move vector of a request: its pan-tilt (x, y) and zoom (x), each only
// when given.
struct Vector {
    // The flags tell a part given as 0 from one not given: the first moves an axis to 0, the
    // second leaves it where it is.
    bool panTilt = false, zoom = false;
    double x = 0, y = 0, z = 0;
};
// False when a given part lacks a readable number, or when neither part is there. The vector may
// be partly filled by then, so callers answer a fault and do not use it.
bool ReadVector(const TiXmlElement* e, Vector* v)
{
    if (const TiXmlElement* pt = onvif::Child(e, "PanTilt")) {
        if (pt->QueryDoubleAttribute("x", &v->x) != TIXML_SUCCESS ||
            pt->QueryDoubleAttribute("y", &v->y) != TIXML_SUCCESS)
            return false;
        v->panTilt = true;
    }
    if (const TiXmlElement* zoom = onvif::Child(e, "Zoom")) {
        if (zoom->QueryDoubleAttribute("x", &v->z) != TIXML_SUCCESS)
            return false;
        v->zoom = true;
    }
    return v->panTilt || v->zoom;
}

// Returns `absent` for a missing or an empty element. Otherwise "true" and "1", the two spellings
// of a true XML boolean, count as true and other text as false.
bool Flag(const TiXmlElement* parent, const char* name, bool absent)
{
    const TiXmlElement* e = onvif::Child(parent, name);
    if (!e || !e->GetText())
        return absent;
    const std::string text = e->GetText();
    return text == "true" || text == "1";
}

}  // namespace

// Leaves `input` untouched while a request is incomplete and starts over from its beginning with
// the next bytes. A complete request is answered and the link finished, as the "Connection: close"
// header tells the client.
void OnvifFace::OnInput(TextLink& link, std::string& input)
{
    if (!m_device.faults().answering) {
        input.clear();  // heard, never answered
        return;
    }
    const size_t end = input.find("\r\n\r\n");
    if (end == std::string::npos) {
        // Without an end of the head in 64 KiB the link is closed, which bounds what a client can
        // make it collect.
        if (input.size() > 65536)
            link.Close();
        return;
    }
    // Keeps the line end of the last header, so HeaderValue finds that line ended like the others.
    const std::string head = input.substr(0, end + 2);
    char method[16] = {}, target[1024] = {};
    // The widths 15 and 1023 leave a byte for the ending zero in each buffer. A longer verb is cut
    // and then fails the test for POST and GET.
    const bool requestLine = std::sscanf(head.c_str(), "%15s %1023s HTTP/1.", method, target) == 2;
    // atol gives 0 for text without a number, so a request with no Content-Length is taken to have
    // no body.
    const long length = std::atol(HeaderValue(head, "Content-Length").c_str());
    const std::string verb = method;
    // The sign is tested before the cast, as a negative length would become a huge size_t.
    if (!requestLine || (verb != "POST" && verb != "GET") || length < 0 || size_t(length) > kMaxRequestBytes) {
        link.Send("HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        link.Finish();
        return;
    }
    // The 4 is the blank line behind the head: with `end` at 200 and a body of 50 bytes, 254 bytes
    // have to be there.
    if (input.size() < end + 4 + size_t(length))
        return;
    // Copied out before the input is cleared. Bytes behind the body are dropped with it, since the
    // link serves no second request.
    const std::string request = input.substr(end + 4, size_t(length));
    input.clear();
    int status = 200;
    bool reboot = false;
    std::string type = "application/soap+xml; charset=utf-8";
    // The verb alone decides: a GET is taken as a snapshot request, so a GET of a service path
    // ends in 404.
    const std::string answer = verb == "GET" ? Snapshot(target, &status, &type)
                                             : Dispatch(request, target, &status, &reboot);
    const char* reason = status == 200   ? "OK"
                         : status == 400 ? "Bad Request"
                         : status == 404 ? "Not Found"
                         : status == 503 ? "Service Unavailable"
                                         : "Internal Server Error";
    link.Send("HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\nContent-Type: " + type +
              "\r\nContent-Length: " + std::to_string(answer.size()) + "\r\nConnection: close\r\n\r\n" + answer);
    link.Finish();
    // Last of all, once the answer has been handed to the link. Rebooting from inside Dispatch
    // would come before the client had its reply, and nothing here touches the link or the device
    // after it.
    if (reboot)
        m_device.Reboot();
}

// Serves a still picture of a profile. No user name or password is asked for: the random key in
// the path takes their place, and a client learns it from GetSnapshotUri, which does need a login.
std::string OnvifFace::Snapshot(const std::string& path, int* status, std::string* type)
{
    // /onvif/snapshot/<key>/<profile token>.jpg
    const std::string prefix = kSnapshotPath + m_snapshotKey + "/";
    // The path has to begin with the prefix and end in ".jpg"; what lies between is the profile
    // token, such as "ch0_main". The token is cut out after both tests hold, so the lengths given
    // to substr cannot go below zero.
    const size_t dot = path.rfind(".jpg");
    const int channel = path.rfind(prefix, 0) == 0 && dot != std::string::npos && dot + 4 == path.size()
                            ? ChannelOfProfile(path.substr(prefix.size(), dot - prefix.size()))
                            : -1;
    // A wrong key and an unknown profile get the same 404.
    if (channel < 0) {
        *status = 404;
        *type = "text/plain";
        return std::string();
    }
    // The channel was found from this token, so a token that is not the main profile's can only be
    // the sub profile's.
    const int streamType = path.substr(prefix.size(), dot - prefix.size()) == ProfileToken(channel, 0) ? 0 : 1;
    // A reference into the map, so filling it also stores the picture. The entry is made empty at
    // first, and empty means "not made yet": a failed attempt is tried again at the next request,
    // while a finished picture is served again without new work.
    std::string& jpeg = m_snapshots[{channel, streamType}];
    if (jpeg.empty()) {
        const auto clip = m_device.host().clip(m_device.deviceSpec().index, channel, streamType);
        std::string error;
        const std::vector<uint8_t> file = clip ? JpegOfClip(*clip, &error) : std::vector<uint8_t>();
        jpeg.assign(file.begin(), file.end());
        if (jpeg.empty())
            std::fprintf(stderr, "devsim: no snapshot of channel %d: %s\n", channel,
                         clip ? error.c_str() : "no clip");
    }
    if (jpeg.empty()) {
        *status = 503;
        *type = "text/plain";
        return std::string();
    }
    *type = "image/jpeg";
    return jpeg;
}

// Accepts a request when it carries a user name token of a known user, created close enough to
// now, whose digest matches the one worked out here from the token's own nonce and creation time
// and the device's password. The password itself is not in the message.
bool OnvifFace::Authorised(const onvif::Message& m)
{
    onvif::UsernameToken token;
    if (!onvif::ReadUsernameToken(m, &token) || !m_device.AcceptsUser(token.user))
        return false;
    // Measured against the host's clock in both directions, so a client running ahead is refused
    // like one that lags. A client can read this clock first with GetSystemDateAndTime, which
    // needs no login. Text that is no time gives a negative value and is refused.
    const std::time_t created = onvif::ParseUtcText(token.created);
    if (created < 0 || std::labs(long(created - std::time(nullptr))) > kTokenWindowSeconds)
        return false;
    return token.digest == onvif::PasswordDigest(token.nonce, token.created, m_device.deviceSpec().password);
}

// Returns the SOAP answer to one request and sets `status` when it is a fault. Operations are
// found by name alone; the path matters to GetServiceCapabilities, and a client may send other
// operations to any of the service paths.
std::string OnvifFace::Dispatch(const std::string& request, const std::string& path, int* status, bool* reboot)
{
    const onvif::Message m = onvif::Parse(request);
    if (!m.ok || !m.operation) {
        *status = 400;
        return onvif::FaultEnvelope(SenderFault("ter:WellFormed", "", m.ok ? "empty body" : m.error));
    }
    const std::string op = onvif::LocalName(m.operation);
    // What a client asks before it logs in: answered without credentials.
    static const char* const kBeforeLogin[] = {"GetSystemDateAndTime", "GetWsdlUrl",   "GetServices",
                                               "GetServiceCapabilities", "GetCapabilities", "GetHostname"};
    bool open = false;
    for (const char* name : kBeforeLogin)
        open = open || op == name;
    // ONVIF has no login call, so GetDeviceInformation stands for one. The attempt is counted
    // before the credentials are checked and the success after, so the difference between the two
    // counters is the number of refused logins.
    DeviceObservations& seen = m_device.observed();
    if (op == "GetDeviceInformation")
        ++seen.loginAttempts;
    // A device told to refuse logins turns down correct credentials too, with the same fault,
    // while the operations listed above go on being answered.
    if (!open && (!Authorised(m) || m_device.faults().loginError != 0)) {
        *status = 400;
        return onvif::FaultEnvelope(SenderFault("ter:NotAuthorized", "", "Sender not authorized"));
    }
    if (op == "GetDeviceInformation")
        ++seen.loginsAccepted;
    // A handler returns a body when it has served the operation, an empty body with a fault when
    // it refuses it, and neither when it does not know it. The next handler is asked in the last
    // case alone, so a refusal from the media handler is not hidden by the PTZ handler.
    // DeviceService has no fault to give.
    onvif::Fault fault;
    std::string body = DeviceService(op, m, path);
    if (body.empty())
        body = MediaService(op, m, &fault);
    if (body.empty() && fault.code.empty())
        body = PtzService(op, m, &fault);
    if (body.empty() && fault.code.empty())
        fault = ReceiverFault("ter:ActionNotSupported", "", "operation " + op + " is not supported");
    if (!fault.code.empty()) {
        *status = fault.code == "s:Sender" ? 400 : 500;
        return onvif::FaultEnvelope(fault);
    }
    *reboot = op == "SystemReboot";
    // The status is still the 200 set by the caller.
    return onvif::Envelope(body);
}

// The capabilities of the service at `path`, with the device service for a path it does not know.
// GetServices and GetServiceCapabilities both use it, so their answers agree. The number of
// profiles is twice the channels, for a main and a sub stream each.
std::string OnvifFace::ServiceCapabilities(const std::string& path) const
{
    if (path == "/onvif/media_service")
        return "<trt:Capabilities SnapshotUri=\"true\" Rotation=\"false\" VideoSourceMode=\"false\" OSD=\"false\">"
               "<trt:ProfileCapabilities MaximumNumberOfProfiles=\"" +
               std::to_string(2 * m_device.deviceSpec().totalChannels()) +
               "\"/><trt:StreamingCapabilities RTPMulticast=\"false\" RTP_TCP=\"true\" RTP_RTSP_TCP=\"true\" "
               "NonAggregateControl=\"false\" NoRTSPStreaming=\"false\"/></trt:Capabilities>";
    if (path == "/onvif/ptz_service")
        return "<tptz:Capabilities EFlip=\"false\" Reverse=\"false\" GetCompatibleConfigurations=\"false\" "
               "MoveStatus=\"true\" StatusPosition=\"true\"/>";
    return "<tds:Capabilities><tds:Network IPFilter=\"false\" ZeroConfiguration=\"false\" IPVersion6=\"false\" "
           "DynDNS=\"false\" HostnameFromDHCP=\"false\" NTP=\"0\"/><tds:Security TLS1.0=\"false\" TLS1.1=\"false\" "
           "TLS1.2=\"false\" OnboardKeyGeneration=\"false\" AccessPolicyConfig=\"false\" DefaultAccessPolicy=\"false\" "
           "Dot1X=\"false\" RemoteUserHandling=\"false\" X.509Token=\"false\" SAMLToken=\"false\" "
           "KerberosToken=\"false\" UsernameToken=\"true\" HttpDigest=\"false\" RELToken=\"false\"/>"
           "<tds:System DiscoveryResolve=\"false\" DiscoveryBye=\"false\" RemoteDiscovery=\"false\" "
           "SystemBackup=\"false\" SystemLogging=\"false\" FirmwareUpgrade=\"false\" HttpFirmwareUpgrade=\"false\" "
           "HttpSystemBackup=\"false\" HttpSystemLogging=\"false\" HttpSupportInformation=\"false\"/>"
           "</tds:Capabilities>";
}

// An empty result tells Dispatch that the operation is not one of the device service and that the
// media handler is next.
std::string OnvifFace::DeviceService(const std::string& op, const onvif::Message& m, const std::string& path)
{
    const DeviceSpec& deviceSpec = m_device.deviceSpec();
    if (op == "GetSystemDateAndTime") {
        // The host's time, given in UTC with the zone "UTC0". A tm counts years from 1900 and
        // months from 0, hence the additions below.
        const std::time_t now = std::time(nullptr);
        std::tm tm{};
        gmtime_r(&now, &tm);
        return "<tds:GetSystemDateAndTimeResponse><tds:SystemDateAndTime><tt:DateTimeType>Manual</tt:DateTimeType>"
               "<tt:DaylightSavings>false</tt:DaylightSavings><tt:TimeZone><tt:TZ>UTC0</tt:TZ></tt:TimeZone>"
               "<tt:UTCDateTime><tt:Time>" +
               Tag("tt:Hour", tm.tm_hour) + Tag("tt:Minute", tm.tm_min) + Tag("tt:Second", tm.tm_sec) +
               "</tt:Time><tt:Date>" + Tag("tt:Year", tm.tm_year + 1900) + Tag("tt:Month", tm.tm_mon + 1) +
               Tag("tt:Day", tm.tm_mday) + "</tt:Date></tt:UTCDateTime></tds:SystemDateAndTime>"
               "</tds:GetSystemDateAndTimeResponse>";
    }
    if (op == "GetDeviceInformation")
        return "<tds:GetDeviceInformationResponse>" + Tag("tds:Manufacturer", "Halvex devsim") +
               Tag("tds:Model", deviceSpec.totalChannels() > 1 ? "SIM-NVR" : "SIM-CAM") +
               Tag("tds:FirmwareVersion", deviceSpec.version) + Tag("tds:SerialNumber", deviceSpec.serial) +
               Tag("tds:HardwareId", std::to_string(deviceSpec.deviceType)) + "</tds:GetDeviceInformationResponse>";
    if (op == "GetCapabilities")
        return "<tds:GetCapabilitiesResponse><tds:Capabilities><tt:Device>" +
               Tag("tt:XAddr", ServiceUrl("/onvif/device_service")) + "<tt:IO>" +
               Tag("tt:InputConnectors", deviceSpec.alarmIn) + Tag("tt:RelayOutputs", deviceSpec.alarmOut) +
               "</tt:IO></tt:Device><tt:Media>" + Tag("tt:XAddr", ServiceUrl("/onvif/media_service")) +
               "<tt:StreamingCapabilities><tt:RTPMulticast>false</tt:RTPMulticast><tt:RTP_TCP>true</tt:RTP_TCP>"
               "<tt:RTP_RTSP_TCP>true</tt:RTP_RTSP_TCP></tt:StreamingCapabilities></tt:Media><tt:PTZ>" +
               Tag("tt:XAddr", ServiceUrl("/onvif/ptz_service")) +
               "</tt:PTZ></tds:Capabilities></tds:GetCapabilitiesResponse>";
    if (op == "GetServices") {
        const bool withCapabilities = Flag(m.operation, "IncludeCapability", false);
        struct Service {
            const char* ns;
            const char* path;
            int minor;
        };
        // The paths have to match those compared in ServiceCapabilities, or a service would be
        // listed with the capabilities of the device service.
        static const Service kServices[] = {{"http://www.onvif.org/ver10/device/wsdl", "/onvif/device_service", 40},
                                            {"http://www.onvif.org/ver10/media/wsdl", "/onvif/media_service", 40},
                                            {"http://www.onvif.org/ver20/ptz/wsdl", "/onvif/ptz_service", 40}};
        std::string body = "<tds:GetServicesResponse>";
        for (const Service& service : kServices)
            body += "<tds:Service>" + Tag("tds:Namespace", service.ns) + Tag("tds:XAddr", ServiceUrl(service.path)) +
                    (withCapabilities ? "<tds:Capabilities>" + ServiceCapabilities(service.path) + "</tds:Capabilities>"
                                      : std::string()) +
                    "<tds:Version>" + Tag("tt:Major", 2) + Tag("tt:Minor", service.minor) + "</tds:Version></tds:Service>";
        return body + "</tds:GetServicesResponse>";
    }
    if (op == "GetServiceCapabilities") {
        // The prefix of the response element follows the path, as the same operation exists in
        // each of the three services under its own namespace.
        const std::string element = path == "/onvif/media_service" ? "trt" : path == "/onvif/ptz_service" ? "tptz" : "tds";
        return "<" + element + ":GetServiceCapabilitiesResponse>" + ServiceCapabilities(path) + "</" + element +
               ":GetServiceCapabilitiesResponse>";
    }
    if (op == "GetWsdlUrl")
        return "<tds:GetWsdlUrlResponse>" + Tag("tds:WsdlUrl", "http://www.onvif.org/") + "</tds:GetWsdlUrlResponse>";
    if (op == "GetHostname") {
        // The device's name as a host name: letters, digits and hyphens.
        std::string name;
        // A run of other characters becomes one hyphen, and none is put at the beginning: " Gate
        // camera 2" gives "gate-camera-2".
        for (char c : deviceSpec.name)
            if (std::isalnum(static_cast<unsigned char>(c)) || c == '-')
                name += char(std::tolower(static_cast<unsigned char>(c)));
            else if (!name.empty() && name.back() != '-')
                name += '-';
        while (!name.empty() && name.back() == '-')
            name.pop_back();
        // A name without a usable character falls back to the device's index. The cut to 63 below
        // is the longest label DNS allows.
        if (name.empty())
            name = "camera" + std::to_string(deviceSpec.index);
        return "<tds:GetHostnameResponse><tds:HostnameInformation><tt:FromDHCP>false</tt:FromDHCP>" +
               Tag("tt:Name", name.substr(0, 63)) + "</tds:HostnameInformation></tds:GetHostnameResponse>";
    }
    if (op == "SetSystemDateAndTime") {
        const TiXmlElement* utc = onvif::Find(m.operation, "UTCDateTime");
        // The new time is recorded among the observations and in the device's log and is not
        // applied: GetSystemDateAndTime goes on giving the host's time, and so does the check of
        // token ages.
        TimeSet set;
        set.time.year = NumberOf(utc, "Year");
        set.time.month = NumberOf(utc, "Month");
        set.time.day = NumberOf(utc, "Day");
        set.time.hour = NumberOf(utc, "Hour");
        set.time.minute = NumberOf(utc, "Minute");
        set.time.second = NumberOf(utc, "Second");
        // The fields above are in UTC, and the zone is kept beside them as minutes: "UTC-01:00"
        // with 12:00 is recorded as 12:00 and 60.
        set.utc = true;
        set.biasMinutes = BiasOfZone(onvif::TextOf(m.operation, "TZ"));
        m_device.observed().timeSets.push_back(set);
        m_device.log().Add("SetTime", onvif::TextOf(m.operation, "TZ"), std::time(nullptr));
        return "<tds:SetSystemDateAndTimeResponse/>";
    }
    // Gives the answer and no more. Dispatch raises the reboot flag for this operation and OnInput
    // acts on it after sending.
    if (op == "SystemReboot")
        return "<tds:SystemRebootResponse><tds:Message>Rebooting</tds:Message></tds:SystemRebootResponse>";
    return std::string();
}

// Compares with the tokens ProfileToken makes instead of taking the text apart. Near misses such
// as "ch00_main" are thus refused, and a change to the token form is made in one place. -1 stands
// for no such profile.
int OnvifFace::ChannelOfProfile(const std::string& token) const
{
    for (int c = 0; c < m_device.deviceSpec().totalChannels(); ++c)
        if (token == ProfileToken(c, 0) || token == ProfileToken(c, 1))
            return c;
    return -1;
}

// The same configuration is wanted under two element names, in a media profile and in the PTZ
// service. Its own token "ptzc0" is what GetConfiguration looks for, and the node token "ptz0"
// leads to the entry in GetNodes. The use count is 2 because both profiles of a channel share it.
std::string OnvifFace::PtzConfiguration(const std::string& element, int channel) const
{
    const std::string c = std::to_string(channel);
    return "<" + element + " token=\"ptzc" + c + "\">" + Tag("tt:Name", "PTZ " + c) + Tag("tt:UseCount", 2) +
           Tag("tt:NodeToken", "ptz" + c) +
           Tag("tt:DefaultAbsolutePantTiltPositionSpace", std::string(kSpaces) + "PanTiltSpaces/PositionGenericSpace") +
           Tag("tt:DefaultAbsoluteZoomPositionSpace", std::string(kSpaces) + "ZoomSpaces/PositionGenericSpace") +
           Tag("tt:DefaultRelativePanTiltTranslationSpace",
               std::string(kSpaces) + "PanTiltSpaces/TranslationGenericSpace") +
           Tag("tt:DefaultRelativeZoomTranslationSpace", std::string(kSpaces) + "ZoomSpaces/TranslationGenericSpace") +
           Tag("tt:DefaultContinuousPanTiltVelocitySpace", std::string(kSpaces) + "PanTiltSpaces/VelocityGenericSpace") +
           Tag("tt:DefaultContinuousZoomVelocitySpace", std::string(kSpaces) + "ZoomSpaces/VelocityGenericSpace") +
           "<tt:DefaultPTZSpeed><tt:PanTilt x=\"1\" y=\"1\"/><tt:Zoom x=\"1\"/></tt:DefaultPTZSpeed></" + element + ">";
}

// The main and sub profile of a channel name the same video source and PTZ configuration and
// differ in their encoder configuration. The bounds are the main size in both, as they describe
// the shared source. A picture of 640 x 480 would be given a rate limit of 614 kbps.
std::string OnvifFace::Profile(int channel, int type) const
{
    const std::string c = std::to_string(channel);
    const int width = type == 0 ? kMainWidth : kSubWidth, height = type == 0 ? kMainHeight : kSubHeight;
    // The clips' rate: about two bits per pixel a second, a key frame every second.
    const int kbps = width * height * 2 / 1000;
    return "<trt:Profiles token=\"" + ProfileToken(channel, type) + "\" fixed=\"true\">" +
           Tag("tt:Name", ProfileToken(channel, type)) + "<tt:VideoSourceConfiguration token=\"vsc" + c + "\">" +
           Tag("tt:Name", "source " + c) + Tag("tt:UseCount", 2) + Tag("tt:SourceToken", "vs" + c) +
           "<tt:Bounds x=\"0\" y=\"0\" width=\"" + std::to_string(kMainWidth) + "\" height=\"" +
           std::to_string(kMainHeight) + "\"/></tt:VideoSourceConfiguration><tt:VideoEncoderConfiguration token=\"vec" +
           c + "_" + std::to_string(type) + "\">" + Tag("tt:Name", std::string(type == 0 ? "main " : "sub ") + c) +
           Tag("tt:UseCount", 1) + "<tt:Encoding>H264</tt:Encoding><tt:Resolution>" + Tag("tt:Width", width) +
           Tag("tt:Height", height) + "</tt:Resolution><tt:Quality>5</tt:Quality><tt:RateControl>" +
           Tag("tt:FrameRateLimit", kFps) + Tag("tt:EncodingInterval", 1) + Tag("tt:BitrateLimit", kbps) +
           "</tt:RateControl><tt:H264>" + Tag("tt:GovLength", kFps) +
           "<tt:H264Profile>Baseline</tt:H264Profile></tt:H264>"
           // No multicast: the address stays unset and nothing starts.
           "<tt:Multicast><tt:Address><tt:Type>IPv4</tt:Type><tt:IPv4Address>0.0.0.0</tt:IPv4Address></tt:Address>"
           "<tt:Port>0</tt:Port><tt:TTL>1</tt:TTL><tt:AutoStart>false</tt:AutoStart></tt:Multicast>"
           "<tt:SessionTimeout>PT" +
           std::to_string(RtspServer::kSessionTimeoutSeconds) + "S</tt:SessionTimeout></tt:VideoEncoderConfiguration>" +
           PtzConfiguration("tt:PTZConfiguration", channel) + "</trt:Profiles>";
}

// Leaves both the result and the fault empty for an operation it does not know, so that Dispatch
// goes on to the PTZ handler.
std::string OnvifFace::MediaService(const std::string& op, const onvif::Message& m, onvif::Fault* fault)
{
    const int channels = m_device.deviceSpec().totalChannels();
    if (op == "GetVideoSources") {
        std::string body = "<trt:GetVideoSourcesResponse>";
        for (int c = 0; c < channels; ++c)
            body += "<trt:VideoSources token=\"vs" + std::to_string(c) +
                    "\"><tt:Framerate>25</tt:Framerate><tt:Resolution>" + Tag("tt:Width", kMainWidth) +
                    Tag("tt:Height", kMainHeight) + "</tt:Resolution></trt:VideoSources>";
        return body + "</trt:GetVideoSourcesResponse>";
    }
    if (op == "GetProfiles") {
        std::string body = "<trt:GetProfilesResponse>";
        for (int c = 0; c < channels; ++c)
            for (int type = 0; type < 2; ++type)
                body += Profile(c, type);
        return body + "</trt:GetProfilesResponse>";
    }
    // These three share the profile lookup, so an unknown token gets the same fault from each.
    if (op == "GetStreamUri" || op == "GetSnapshotUri" || op == "SetSynchronizationPoint") {
        const std::string token = onvif::TextOf(m.operation, "ProfileToken");
        const int channel = ChannelOfProfile(token);
        if (channel < 0) {
            *fault = SenderFault("ter:InvalidArgVal", "ter:NoProfile", "no profile " + token);
            return std::string();
        }
        // Acknowledged without any action; the profiles announce a key frame every kFps frames, so
        // a decoder soon gets one.
        if (op == "SetSynchronizationPoint")
            return "<trt:SetSynchronizationPointResponse/>";
        // The snapshot link has to keep the form Snapshot takes apart. The stream link names the
        // port the RTSP server has now, so after that port moves a client has to ask again.
        const std::string uri =
            op == "GetSnapshotUri"
                ? ServiceUrl(kSnapshotPath + m_snapshotKey + "/" + token + ".jpg")
                : "rtsp://" + m_device.deviceSpec().address + ":" + std::to_string(m_rtsp.port()) + "/ch" +
                      std::to_string(channel) + (token == ProfileToken(channel, 0) ? "/main" : "/sub");
        return "<trt:" + op + "Response><trt:MediaUri>" + Tag("tt:Uri", uri) +
               "<tt:InvalidAfterConnect>false</tt:InvalidAfterConnect><tt:InvalidAfterReboot>false"
               "</tt:InvalidAfterReboot><tt:Timeout>PT0S</tt:Timeout></trt:MediaUri></trt:" + op + "Response>";
    }
    return std::string();
}

// Answers the descriptions of nodes and configurations first, as they need no profile. The
// operations behind them steer one channel and find it through their profile token. Position and
// presets are read from the device's head and changed through it.
std::string OnvifFace::PtzService(const std::string& op, const onvif::Message& m, onvif::Fault* fault)
{
    const int channels = m_device.deviceSpec().totalChannels();
    // One loop serves both: GetNodes takes each channel's node, GetNode skips all but the wanted
    // one. An empty list is therefore a fault for GetNode alone.
    if (op == "GetNodes" || op == "GetNode") {
        const std::string wanted = onvif::TextOf(m.operation, "NodeToken");
        std::string nodes;
        for (int c = 0; c < channels; ++c) {
            const std::string token = "ptz" + std::to_string(c);
            if (op == "GetNode" && token != wanted)
                continue;
            // The ranges announced here are the ones absolute and relative moves are checked
            // against below: zoom runs from 0 to 1 as a position and from -1 to 1 as a
            // translation.
            nodes += "<tptz:PTZNode token=\"" + token + "\" FixedHomePosition=\"false\">" +
                     Tag("tt:Name", "PTZ " + std::to_string(c)) + "<tt:SupportedPTZSpaces>" +
                     Space2D("AbsolutePanTiltPositionSpace", "PanTiltSpaces/PositionGenericSpace", -1, 1) +
                     Space1D("AbsoluteZoomPositionSpace", "ZoomSpaces/PositionGenericSpace", 0, 1) +
                     Space2D("RelativePanTiltTranslationSpace", "PanTiltSpaces/TranslationGenericSpace", -1, 1) +
                     Space1D("RelativeZoomTranslationSpace", "ZoomSpaces/TranslationGenericSpace", -1, 1) +
                     Space2D("ContinuousPanTiltVelocitySpace", "PanTiltSpaces/VelocityGenericSpace", -1, 1) +
                     Space1D("ContinuousZoomVelocitySpace", "ZoomSpaces/VelocityGenericSpace", -1, 1) +
                     Space1D("PanTiltSpeedSpace", "PanTiltSpaces/GenericSpeedSpace", 0, 1) +
                     Space1D("ZoomSpeedSpace", "ZoomSpaces/ZoomGenericSpeedSpace", 0, 1) + "</tt:SupportedPTZSpaces>" +
                     Tag("tt:MaximumNumberOfPresets", kMaxPresets) + "<tt:HomeSupported>false</tt:HomeSupported>"
                     "</tptz:PTZNode>";
        }
        if (op == "GetNode" && nodes.empty()) {
            *fault = SenderFault("ter:InvalidArgVal", "ter:NoEntity", "no PTZ node " + wanted);
            return std::string();
        }
        return "<tptz:" + op + "Response>" + nodes + "</tptz:" + op + "Response>";
    }
    if (op == "GetConfigurations") {
        std::string body = "<tptz:GetConfigurationsResponse>";
        for (int c = 0; c < channels; ++c)
            body += PtzConfiguration("tptz:PTZConfiguration", c);
        return body + "</tptz:GetConfigurationsResponse>";
    }
    if (op == "GetConfiguration") {
        const std::string token = onvif::TextOf(m.operation, "PTZConfigurationToken");
        for (int c = 0; c < channels; ++c)
            if (token == "ptzc" + std::to_string(c))
                return "<tptz:GetConfigurationResponse>" + PtzConfiguration("tptz:PTZConfiguration", c) +
                       "</tptz:GetConfigurationResponse>";
        *fault = SenderFault("ter:InvalidArgVal", "ter:NoConfig", "no PTZ configuration " + token);
        return std::string();
    }
    // Checked before the profile, so an operation unknown here is reported as not supported and
    // not as lacking a profile.
    static const char* const kOps[] = {"GetStatus",  "AbsoluteMove", "RelativeMove", "ContinuousMove", "Stop",
                                       "GetPresets", "SetPreset",    "RemovePreset", "GotoPreset"};
    bool known = false;
    for (const char* name : kOps)
        known = known || op == name;
    if (!known)
        return std::string();
    const std::string token = onvif::TextOf(m.operation, "ProfileToken");
    const int channel = ChannelOfProfile(token);
    if (channel < 0) {
        *fault = SenderFault("ter:InvalidArgVal", "ter:NoProfile", "no profile " + token);
        return std::string();
    }
    if (op == "GetPresets" || op == "SetPreset" || op == "RemovePreset" || op == "GotoPreset")
        return Presets(op, m, channel, fault);
    // Taken once, so the status or the move below works from one state of the head.
    const PtzChannelView head = m_device.Head(channel);
    if (op == "GetStatus") {
        const PtzPosition& p = head.position;
        // `moving` is negative at rest, 0 to 7 for a pan-tilt direction, and 8 or 9 for the two
        // zoom directions. The head carries out one movement at a time, so at most one of the two
        // flags is set.
        const bool panning = head.moving >= 0 && head.moving < 8, zooming = head.moving == 8 || head.moving == 9;
        return "<tptz:GetStatusResponse><tptz:PTZStatus><tt:Position><tt:PanTilt x=\"" + Number(PanX(p.pan)) +
               "\" y=\"" + Number(TiltY(p.tilt)) + "\" space=\"" + kSpaces +
               "PanTiltSpaces/PositionGenericSpace\"/><tt:Zoom x=\"" + Number(ZoomX(p.zoom)) + "\" space=\"" +
               kSpaces + "ZoomSpaces/PositionGenericSpace\"/></tt:Position><tt:MoveStatus>" +
               Tag("tt:PanTilt", panning ? "MOVING" : "IDLE") + Tag("tt:Zoom", zooming ? "MOVING" : "IDLE") +
               "</tt:MoveStatus>" + Tag("tt:UtcTime", onvif::UtcText(std::time(nullptr))) +
               "</tptz:PTZStatus></tptz:GetStatusResponse>";
    }
    if (op == "AbsoluteMove" || op == "RelativeMove") {
        const bool absolute = op == "AbsoluteMove";
        Vector v;
        if (!ReadVector(onvif::Child(m.operation, absolute ? "Position" : "Translation"), &v)) {
            *fault = SenderFault("ter:InvalidArgVal", "ter:InvalidPosition", "no position in " + op);
            return std::string();
        }
        const double low = absolute ? -1 : -1, high = 1;
        // The whole vector is checked before anything moves, and a part that was not given is
        // skipped. A zoom of -0.2 is refused as a position but is fine as a translation.
        if ((v.panTilt && (v.x < low || v.x > high || v.y < low || v.y > high)) ||
            (v.zoom && (v.z < (absolute ? 0 : -1) || v.z > high))) {
            *fault = SenderFault("ter:InvalidArgVal", absolute ? "ter:InvalidPosition" : "ter:InvalidTranslation",
                                 "outside the head's space");
            return std::string();
        }
        // Starts from the present position, so a part missing in the request stays where it is.
        PtzPosition p = head.position;
        if (absolute) {
            if (v.panTilt) {
                // Sums and signs are not folded back here: x = -0.5 gives pan -9000, and a
                // relative x of 0.5 from pan 17000 gives 26000. PlaceHead gets these values as
                // they are.
                p.pan = int(std::lround(v.x * 18000));
                p.tilt = int(std::lround(v.y * 9000));
            }
            if (v.zoom)
                p.zoom = int(std::lround(v.z * 10000));
        } else {
            if (v.panTilt) {
                p.pan += int(std::lround(v.x * 18000));
                p.tilt += int(std::lround(v.y * 9000));
            }
            if (v.zoom)
                p.zoom += int(std::lround(v.z * 10000));
        }
        m_device.PlaceHead(channel, p);
        return "<tptz:" + op + "Response/>";
    }
    // Moves and stops, recorded in the numbering of the client library
    // (docs/device-protocol.md) and carried out by the head in the device
    // protocol's.
    PtzCommand c;
    // Two commands are built from here on: `c` is recorded for observers, `move` is what the head
    // carries out. They number some directions differently.
    c.op = kPtzOnvif;
    c.channel = channel;
    PtzCommand move;
    move.channel = channel;
    move.op = 0;
    if (op == "ContinuousMove") {
        Vector v;
        if (!ReadVector(onvif::Child(m.operation, "Velocity"), &v)) {
            *fault = SenderFault("ter:InvalidArgVal", "ter:InvalidVelocity", "no velocity");
            return std::string();
        }
        // Row and column are the signs of y and x plus 1: x = 0.5 with y = 0 gives row 1, column 2
        // and so command 3. The middle entry, -1, stands for no movement.
        static const int kByDirection[3][3] = {{6, 1, 7}, {2, -1, 3}, {4, 0, 5}};  // [y+1][x+1]
        // Zoom goes first: with a zoom velocity the pan-tilt direction is passed over, as one
        // command names one direction. Parts not given are still 0 from the Vector's defaults.
        c.command = v.z > 0 ? 8 : v.z < 0 ? 9 : kByDirection[(v.y > 0) - (v.y < 0) + 1][(v.x > 0) - (v.x < 0) + 1];
        // The largest of the three components sets the speed, scaled to 8 steps and rounded: 1
        // gives 8, 0.5 gives 4 and 0.05 gives 0. The direction is already in the command, hence
        // the absolute values.
        c.a = int(std::max({std::abs(v.x), std::abs(v.y), std::abs(v.z)}) * 8 + 0.5);
        // Translates recorded numbers to the head's: 5 and 6 change places, as do 8 and 9, and the
        // others are the same in both.
        static const int kHeadMove[10] = {0, 1, 2, 3, 4, 6, 5, 7, 9, 8};
        // The test keeps -1 from being used as an index.
        move.command = c.command >= 0 ? kHeadMove[c.command] : 0;
        move.a = c.command < 0 ? 1 : 0;  // a move of no velocity stops
        move.b = c.a;
    } else {
        // Stop: pan-tilt, zoom or both (both when neither is named).
        const bool panTilt = Flag(m.operation, "PanTilt", true), zoom = Flag(m.operation, "Zoom", true);
        c.command = -1;
        // The head is stopped when the kind of movement under way is among those the request wants
        // stopped. During a zoom (moving 8), a Stop with Zoom false leaves it running: move.a
        // becomes -1, and MoveHead is not called below.
        const bool lens = head.moving >= 8;
        move.a = head.moving >= 0 && ((lens && zoom) || (!lens && panTilt)) ? 1 : -1;
    }
    // Recorded even when the head has nothing to stop, so an observer sees each accepted move and
    // stop.
    m_device.observed().ptz.push_back(c);
    if (move.a >= 0)
        m_device.MoveHead(move);
    return "<tptz:" + op + "Response/>";
}

// Serves the four preset operations of a channel. The device keeps the slots with their positions,
// while the names are held here by channel and slot, so the two have to be changed together.
std::string OnvifFace::Presets(const std::string& op, const onvif::Message& m, int channel, onvif::Fault* fault)
{
    const PtzChannelView head = m_device.Head(channel);
    // A slot without a kept name is shown by its number, such as "Preset 7".
    auto nameOf = [&](int slot) {
        const auto it = m_presetNames.find({channel, slot});
        return it != m_presetNames.end() ? it->second : "Preset " + std::to_string(slot);
    };
    if (op == "GetPresets") {
        std::string body = "<tptz:GetPresetsResponse>";
        for (const auto& preset : head.presets) {
            const PtzPosition& p = preset.second;
            body += "<tptz:Preset token=\"" + TokenOfSlot(preset.first) + "\">" + Tag("tt:Name", nameOf(preset.first)) +
                    "<tt:PTZPosition><tt:PanTilt x=\"" + Number(PanX(p.pan)) + "\" y=\"" + Number(TiltY(p.tilt)) +
                    "\"/><tt:Zoom x=\"" + Number(ZoomX(p.zoom)) + "\"/></tt:PTZPosition></tptz:Preset>";
        }
        return body + "</tptz:GetPresetsResponse>";
    }
    const std::string token = onvif::TextOf(m.operation, "PresetToken");
    // Tests for the element and not for its text. A SetPreset with an empty token therefore counts
    // as naming a preset, and slot 0 is looked up instead of a new one being made.
    const bool given = onvif::Child(m.operation, "PresetToken") != nullptr;
    int slot = SlotOfToken(token);
    if (op == "SetPreset" && !given) {
        // A new preset: the lowest free slot.
        slot = 1;
        // With 1, 2 and 4 taken this stops at 3. With every slot taken it ends one above
        // kMaxPresets, which is the sign for the fault.
        while (slot <= kMaxPresets && head.presets.count(slot))
            ++slot;
        if (slot > kMaxPresets) {
            *fault = ReceiverFault("ter:Action", "ter:TooManyPresets", "every preset slot is taken");
            return std::string();
        }
    } else if (!head.presets.count(slot)) {
        *fault = SenderFault("ter:InvalidArgVal", "ter:NoToken", "no preset " + token);
        return std::string();
    }
    // Recorded in the numbering of the client library, with the slot.
    PtzCommand c;
    c.op = kPtzOnvif;
    c.channel = channel;
    // Set, remove and go to are 16, 17 and 18 in the recorded numbering. The head's numbers are
    // one higher, 17 to 19, which is the addition further down.
    c.command = op == "SetPreset" ? 16 : op == "RemovePreset" ? 17 : 18;
    c.a = slot;
    m_device.observed().ptz.push_back(c);
    PtzCommand preset;
    preset.channel = channel;
    // Marks a preset command; the plain moves above use 0.
    preset.op = 1;
    preset.command = c.command + 1;
    preset.a = slot;
    m_device.MoveHead(preset);
    if (op == "SetPreset") {
        // A given name is kept, cut to 64 bytes. Without one, a new preset drops whatever name an
        // earlier preset left in that slot, while a preset that is set again keeps its name.
        const std::string name = onvif::TextOf(m.operation, "PresetName");
        if (!name.empty())
            m_presetNames[{channel, slot}] = name.substr(0, 64);
        else if (!given)
            m_presetNames.erase({channel, slot});
        return "<tptz:SetPresetResponse>" + Tag("tptz:PresetToken", TokenOfSlot(slot)) + "</tptz:SetPresetResponse>";
    }
    if (op == "RemovePreset") {
        // Otherwise the next preset stored in this slot by another way than SetPreset would appear
        // under the old name.
        m_presetNames.erase({channel, slot});
        return "<tptz:RemovePresetResponse/>";
    }
    return "<tptz:GotoPresetResponse/>";
}

}  // namespace devsim
