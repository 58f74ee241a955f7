#include "OnvifFace.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <tinyxml.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "NetUtil.h"
#include "SimDevice.h"

namespace devsim {

namespace {

constexpr size_t kMaxRequestBytes = 1u << 20;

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
    int hours = 0, minutes = 0;
    char sign = '+';
    if (zone.size() < 4 || std::sscanf(zone.c_str() + 3, "%c%d:%d", &sign, &hours, &minutes) < 2)
        return 0;
    const int west = hours * 60 + minutes;
    return sign == '-' ? west : -west;
}

// The two profiles of channel c: "ch<c>_main" then "ch<c>_sub".
std::string ProfileToken(int channel, int type)
{
    return "ch" + std::to_string(channel) + (type == 0 ? "_main" : "_sub");
}

}  // namespace

OnvifFace::OnvifFace(SimDevice& device) : m_device(device), m_endpoint(onvif::RandomUuid()), m_rtsp(device) {}

OnvifFace::~OnvifFace()
{
    Close();
}

std::string OnvifFace::ServiceUrl(const std::string& path) const
{
    return "http://" + m_device.deviceSpec().address + ":" + std::to_string(m_device.deviceSpec().port) + path;
}

bool OnvifFace::Open(std::string* error)
{
    const DeviceSpec& deviceSpec = m_device.deviceSpec();
    m_listen = devproto::ListenTcp(deviceSpec.address, deviceSpec.port, error);
    if (m_listen < 0)
        return false;
    const int rtspPort = m_device.RtspPort();  // the device port + kRtspPortOffset unless a save moved it
    if (rtspPort > 0 && !m_rtsp.Open(deviceSpec.address, rtspPort, error)) {
        Close();
        return false;
    }
    m_udp = devproto::OpenUdp(deviceSpec.address, onvif::kDiscoveryPort, false, error);
    if (m_udp < 0) {
        Close();
        return false;
    }
    devproto::PollLoop& loop = m_device.host().loop();
    loop.Watch(m_listen, EPOLLIN, [this](uint32_t) { OnAccept(); });
    loop.Watch(m_udp, EPOLLIN, [this](uint32_t) { OnDatagram(); });
    return true;
}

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
    auto links = std::move(m_links);
    m_links.clear();
    for (auto& l : links)
        l.second->Close();
    m_rtsp.DropLinks();
}

void OnvifFace::ServicesChanged()
{
    const int port = m_device.RtspPort();
    if (m_rtsp.listening() && port == m_rtsp.port())
        return;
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
    return "http " + s.address + ":" + std::to_string(s.port) + ", rtsp " + s.address + ":" +
           std::to_string(m_rtsp.port()) + ", discovery udp " + s.address + ":" +
           std::to_string(onvif::kDiscoveryPort);
}

void OnvifFace::OnAccept()
{
    for (int fd = devproto::AcceptTcp(m_listen); fd >= 0; fd = devproto::AcceptTcp(m_listen)) {
        auto link = TextLink::Create(m_device.host().loop(), fd);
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
    if (n <= 0 || !m_device.faults().answering)
        return;
    const onvif::Message m = onvif::Parse(std::string(buffer, size_t(n)));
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
    const std::string answer = onvif::ProbeMatchesMessage(onvif::TextOf(m.header, "MessageID"), match);
    devproto::SendDatagram(m_udp, from.sin_addr.s_addr, ntohs(from.sin_port), answer.data(), answer.size());
}

void OnvifFace::OnInput(TextLink& link, std::string& input)
{
    if (!m_device.faults().answering) {
        input.clear();  // heard, never answered
        return;
    }
    const size_t end = input.find("\r\n\r\n");
    if (end == std::string::npos) {
        if (input.size() > 65536)
            link.Close();
        return;
    }
    const std::string head = input.substr(0, end + 2);
    const long length = std::atol(HeaderValue(head, "Content-Length").c_str());
    if (head.rfind("POST ", 0) != 0 || length < 0 || size_t(length) > kMaxRequestBytes) {
        link.Send("HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        link.Finish();
        return;
    }
    if (input.size() < end + 4 + size_t(length))
        return;
    const std::string request = input.substr(end + 4, size_t(length));
    input.clear();
    int status = 200;
    bool reboot = false;
    const std::string answer = Dispatch(request, &status, &reboot);
    const char* reason = status == 200 ? "OK" : status == 400 ? "Bad Request" : "Internal Server Error";
    link.Send("HTTP/1.1 " + std::to_string(status) + " " + reason +
              "\r\nContent-Type: application/soap+xml; charset=utf-8\r\nContent-Length: " +
              std::to_string(answer.size()) + "\r\nConnection: close\r\n\r\n" + answer);
    link.Finish();
    if (reboot)
        m_device.Reboot();
}

bool OnvifFace::Authorised(const onvif::Message& m)
{
    onvif::UsernameToken token;
    if (!onvif::ReadUsernameToken(m, &token) || !m_device.AcceptsUser(token.user))
        return false;
    const std::time_t created = onvif::ParseUtcText(token.created);
    if (created < 0 || std::labs(long(created - std::time(nullptr))) > kTokenWindowSeconds)
        return false;
    return token.digest == onvif::PasswordDigest(token.nonce, token.created, m_device.deviceSpec().password);
}

std::string OnvifFace::Dispatch(const std::string& request, int* status, bool* reboot)
{
    const onvif::Message m = onvif::Parse(request);
    if (!m.ok || !m.operation) {
        *status = 400;
        return onvif::FaultEnvelope("ter:WellFormed", m.ok ? "empty body" : m.error);
    }
    const std::string op = onvif::LocalName(m.operation);
    if (op == "GetSystemDateAndTime") {
        const std::time_t now = std::time(nullptr);
        std::tm tm{};
        gmtime_r(&now, &tm);
        return onvif::Envelope(
            "<tds:GetSystemDateAndTimeResponse><tds:SystemDateAndTime><tt:DateTimeType>Manual</tt:DateTimeType>"
            "<tt:DaylightSavings>false</tt:DaylightSavings><tt:UTCDateTime><tt:Time>" +
            Tag("tt:Hour", tm.tm_hour) + Tag("tt:Minute", tm.tm_min) + Tag("tt:Second", tm.tm_sec) +
            "</tt:Time><tt:Date>" + Tag("tt:Year", tm.tm_year + 1900) + Tag("tt:Month", tm.tm_mon + 1) +
            Tag("tt:Day", tm.tm_mday) + "</tt:Date></tt:UTCDateTime></tds:SystemDateAndTime>"
            "</tds:GetSystemDateAndTimeResponse>");
    }
    DeviceObservations& seen = m_device.observed();
    if (op == "GetDeviceInformation")
        ++seen.loginAttempts;
    if (!Authorised(m) || m_device.faults().loginError != 0) {
        *status = 400;
        return onvif::FaultEnvelope("ter:NotAuthorized", "Sender not authorized");
    }
    if (op == "GetDeviceInformation")
        ++seen.loginsAccepted;
    std::string fault;
    std::string body = DeviceService(op, m);
    if (body.empty())
        body = MediaService(op, m, &fault);
    if (body.empty() && fault.empty())
        body = PtzService(op, m, &fault);
    if (!fault.empty()) {
        *status = 400;
        return onvif::FaultEnvelope("ter:InvalidArgVal", fault);
    }
    if (body.empty()) {
        *status = 400;
        return onvif::FaultEnvelope("ter:ActionNotSupported", "operation " + op + " is not supported");
    }
    *reboot = op == "SystemReboot";
    return onvif::Envelope(body);
}

std::string OnvifFace::DeviceService(const std::string& op, const onvif::Message& m)
{
    const DeviceSpec& deviceSpec = m_device.deviceSpec();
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
               "<tt:StreamingCapabilities><tt:RTP_TCP>true</tt:RTP_TCP><tt:RTP_RTSP_TCP>true</tt:RTP_RTSP_TCP>"
               "</tt:StreamingCapabilities></tt:Media><tt:PTZ>" + Tag("tt:XAddr", ServiceUrl("/onvif/ptz_service")) +
               "</tt:PTZ></tds:Capabilities></tds:GetCapabilitiesResponse>";
    if (op == "SetSystemDateAndTime") {
        const TiXmlElement* utc = onvif::Find(m.operation, "UTCDateTime");
        TimeSet set;
        set.time.year = NumberOf(utc, "Year");
        set.time.month = NumberOf(utc, "Month");
        set.time.day = NumberOf(utc, "Day");
        set.time.hour = NumberOf(utc, "Hour");
        set.time.minute = NumberOf(utc, "Minute");
        set.time.second = NumberOf(utc, "Second");
        set.utc = true;
        set.biasMinutes = BiasOfZone(onvif::TextOf(m.operation, "TZ"));
        m_device.observed().timeSets.push_back(set);
        m_device.log().Add("SetTime", onvif::TextOf(m.operation, "TZ"), std::time(nullptr));
        return "<tds:SetSystemDateAndTimeResponse/>";
    }
    if (op == "SystemReboot")
        return "<tds:SystemRebootResponse><tds:Message>Rebooting</tds:Message></tds:SystemRebootResponse>";
    return std::string();
}

int OnvifFace::ChannelOfProfile(const std::string& token) const
{
    for (int c = 0; c < m_device.deviceSpec().totalChannels(); ++c)
        if (token == ProfileToken(c, 0) || token == ProfileToken(c, 1))
            return c;
    return -1;
}

std::string OnvifFace::MediaService(const std::string& op, const onvif::Message& m, std::string* fault)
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
                body += "<trt:Profiles token=\"" + ProfileToken(c, type) + "\" fixed=\"true\">" +
                        Tag("tt:Name", ProfileToken(c, type)) +
                        "<tt:VideoSourceConfiguration token=\"vsc" + std::to_string(c) + "\">" +
                        Tag("tt:Name", "source " + std::to_string(c)) + Tag("tt:SourceToken", "vs" + std::to_string(c)) +
                        "</tt:VideoSourceConfiguration><tt:VideoEncoderConfiguration token=\"vec" +
                        std::to_string(c) + "_" + std::to_string(type) + "\"><tt:Encoding>H264</tt:Encoding>"
                        "<tt:Resolution>" + Tag("tt:Width", type == 0 ? kMainWidth : kSubWidth) +
                        Tag("tt:Height", type == 0 ? kMainHeight : kSubHeight) +
                        "</tt:Resolution></tt:VideoEncoderConfiguration></trt:Profiles>";
        return body + "</trt:GetProfilesResponse>";
    }
    if (op == "GetStreamUri" || op == "SetSynchronizationPoint") {
        const std::string token = onvif::TextOf(m.operation, "ProfileToken");
        const int channel = ChannelOfProfile(token);
        if (channel < 0) {
            *fault = "no profile " + token;
            return std::string();
        }
        if (op == "SetSynchronizationPoint")
            return "<trt:SetSynchronizationPointResponse/>";
        const std::string uri = "rtsp://" + m_device.deviceSpec().address + ":" + std::to_string(m_rtsp.port()) + "/ch" +
                                std::to_string(channel) + (token == ProfileToken(channel, 0) ? "/main" : "/sub");
        return "<trt:GetStreamUriResponse><trt:MediaUri>" + Tag("tt:Uri", uri) +
               "<tt:InvalidAfterConnect>false</tt:InvalidAfterConnect><tt:InvalidAfterReboot>false"
               "</tt:InvalidAfterReboot><tt:Timeout>PT0S</tt:Timeout></trt:MediaUri></trt:GetStreamUriResponse>";
    }
    return std::string();
}

std::string OnvifFace::PtzService(const std::string& op, const onvif::Message& m, std::string* fault)
{
    static const char* const kOps[] = {"ContinuousMove", "Stop", "SetPreset", "RemovePreset", "GotoPreset"};
    bool known = false;
    for (const char* name : kOps)
        known = known || op == name;
    if (!known)
        return std::string();
    const std::string token = onvif::TextOf(m.operation, "ProfileToken");
    const int channel = ChannelOfProfile(token);
    if (channel < 0) {
        *fault = "no profile " + token;
        return std::string();
    }
    // Recorded in the numbering of the client library (docs/device-protocol.md).
    PtzCommand c;
    c.op = kPtzOnvif;
    c.channel = channel;
    const int preset = std::atoi(onvif::TextOf(m.operation, "PresetToken").c_str());
    if (op == "ContinuousMove") {
        const TiXmlElement* pan = onvif::Find(m.operation, "PanTilt");
        const TiXmlElement* zoom = onvif::Find(m.operation, "Zoom");
        double x = 0, y = 0, z = 0;
        if (pan) {
            pan->QueryDoubleAttribute("x", &x);
            pan->QueryDoubleAttribute("y", &y);
        }
        if (zoom)
            zoom->QueryDoubleAttribute("x", &z);
        static const int kByDirection[3][3] = {{6, 1, 7}, {2, -1, 3}, {4, 0, 5}};  // [y+1][x+1]
        c.command = z > 0 ? 8 : z < 0 ? 9 : kByDirection[(y > 0) - (y < 0) + 1][(x > 0) - (x < 0) + 1];
        c.a = int(std::max({std::abs(x), std::abs(y), std::abs(z)}) * 8 + 0.5);
    } else if (op == "Stop") {
        c.command = -1;
    } else {
        c.command = op == "SetPreset" ? 16 : op == "RemovePreset" ? 17 : 18;
        c.a = preset;
    }
    m_device.observed().ptz.push_back(c);
    // The same head as the device protocol's, in its numbering.
    static const int kHeadMove[10] = {0, 1, 2, 3, 4, 6, 5, 7, 9, 8};
    PtzCommand head;
    head.channel = channel;
    if (op == "ContinuousMove" || op == "Stop") {
        head.op = 0;
        head.command = c.command >= 0 ? kHeadMove[c.command] : 0;
        head.a = op == "Stop" || c.command < 0 ? 1 : 0;  // a move of no velocity stops
        head.b = c.a;
    } else {
        head.op = 1;
        head.command = c.command + 1;
        head.a = preset;
    }
    if (m_device.MoveHead(head) != devproto::kOk) {
        *fault = "no preset " + std::to_string(preset);
        return std::string();
    }
    if (op == "ContinuousMove")
        return "<tptz:ContinuousMoveResponse/>";
    if (op == "Stop")
        return "<tptz:StopResponse/>";
    if (op == "SetPreset")
        return "<tptz:SetPresetResponse>" + Tag("tptz:PresetToken", preset) + "</tptz:SetPresetResponse>";
    if (op == "RemovePreset")
        return "<tptz:RemovePresetResponse/>";
    return "<tptz:GotoPresetResponse/>";
}

}  // namespace devsim
