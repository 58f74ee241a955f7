// Partola: sessions with devices, their streams, PTZ, clock, reboot and the
// discovery. Every call is thread-safe; device calls run on the caller's
// thread, one HTTP exchange at a time per call.

#include "partola.h"

#include <tinyxml.h>

extern "C" {
#include <libavformat/avformat.h>
}

#include <cctype>
#include <cstdlib>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "OnvifWire.h"
#include "PartolaDiscovery.h"
#include "PartolaSoap.h"
#include "PartolaStream.h"

static_assert(sizeof(PARTOLA_DEVICEINFO) == 456, "device information record");
static_assert(sizeof(PARTOLA_CHANNEL_TABLE) == 9860, "channel table");
static_assert(sizeof(PARTOLA_CHANNEL_ENTRY) == 152, "channel table entry");
static_assert(sizeof(PARTOLA_PLAYREQUEST) == 136, "play request");
static_assert(sizeof(PARTOLA_TIME) == 60, "time record");
static_assert(sizeof(PARTOLA_DISCOVERED) == 720, "discovery entry");
static_assert(offsetof(PARTOLA_DISCOVERED, DeviceKind) == 128 && offsetof(PARTOLA_DISCOVERED, Address) == 324 &&
                  offsetof(PARTOLA_DISCOVERED, Mask) == 356 && offsetof(PARTOLA_DISCOVERED, Gateway) == 388 &&
                  offsetof(PARTOLA_DISCOVERED, Mac) == 420 && offsetof(PARTOLA_DISCOVERED, Port) == 580,
              "discovery entry offsets");

namespace partola {
namespace {

struct Profile {
    std::string token;
    std::string source;
};

struct Session {
    bool lost = false;  // reported unreachable (under the library mutex)
    std::string deviceUrl, mediaUrl, ptzUrl;
    Credentials credentials;
    PARTOLA_DEVICEINFO info{};
    std::vector<std::string> sources;             // video source tokens, in order
    std::map<std::string, std::vector<Profile>> profiles;  // by source token: main first
};

struct Library {
    std::mutex mutex;
    int connectMs = 5000;
    Partola_EventCallback eventCallback = nullptr;
    void* eventUser = nullptr;
    int32_t nextHandle = 1;
    std::map<int32_t, std::shared_ptr<Session>> sessions;
    std::map<int32_t, std::shared_ptr<RtspStream>> streams;
};

Library& Lib()
{
    static Library library;
    return library;
}

// The reachability watch: every kProbeIntervalMs one clock read (the
// cheapest call a device answers, without a login) per session; a session
// whose device nobody answers for is reported once through the event
// callback. Held while the callback runs, so that no callback runs after
// Partola_SetEventCallback has replaced it.
constexpr int kProbeIntervalMs = 5000;
struct Watch {
    std::mutex mutex;
    std::condition_variable wake;
    std::thread thread;
    bool stop = false;
    std::mutex callbackMutex;
};

Watch& TheWatch()
{
    static Watch watch;
    return watch;
}

void ReportLost(int32_t handle)
{
    Watch& w = TheWatch();
    std::lock_guard<std::mutex> calling(w.callbackMutex);
    Partola_EventCallback callback = nullptr;
    void* user = nullptr;
    {
        std::lock_guard<std::mutex> lock(Lib().mutex);
        callback = Lib().eventCallback;
        user = Lib().eventUser;
    }
    if (callback)
        callback(handle, 0, 0, user);
}

void WatchSessions()
{
    Watch& w = TheWatch();
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(w.mutex);
            if (w.wake.wait_for(lock, std::chrono::milliseconds(kProbeIntervalMs), [&] { return w.stop; }))
                return;
        }
        std::vector<std::pair<int32_t, std::shared_ptr<Session>>> watched;
        int connectMs = 0;
        {
            std::lock_guard<std::mutex> lock(Lib().mutex);
            for (const auto& s : Lib().sessions)
                if (!s.second->lost)
                    watched.emplace_back(s.first, s.second);
            connectMs = Lib().connectMs;
        }
        for (const auto& s : watched) {
            {
                std::lock_guard<std::mutex> lock(w.mutex);
                if (w.stop)
                    return;
            }
            const SoapResult r = SoapCall(s.second->deviceUrl, "<tds:GetSystemDateAndTime/>", nullptr, connectMs);
            if (r.code != PARTOLA_ERR_NOT_FOUND)
                continue;  // an answer of any kind: the device is there
            {
                std::lock_guard<std::mutex> lock(Lib().mutex);
                auto it = Lib().sessions.find(s.first);
                if (it == Lib().sessions.end() || it->second != s.second || s.second->lost)
                    continue;
                s.second->lost = true;
            }
            std::fprintf(stderr, "partola: %s does not answer: login %d lost\n", s.second->deviceUrl.c_str(),
                         int(s.first));
            ReportLost(s.first);
        }
    }
}

void StartWatch()
{
    Watch& w = TheWatch();
    std::lock_guard<std::mutex> lock(w.mutex);
    if (w.thread.joinable())
        return;
    w.stop = false;
    w.thread = std::thread(&WatchSessions);
}

void StopWatch()
{
    Watch& w = TheWatch();
    std::thread ended;
    {
        std::lock_guard<std::mutex> lock(w.mutex);
        w.stop = true;
        ended.swap(w.thread);
    }
    w.wake.notify_all();
    if (ended.joinable())
        ended.join();
}

thread_local int32_t t_lastError = 0;

int32_t Fail(int32_t code, const std::string& why)
{
    t_lastError = code;
    if (!why.empty())
        std::fprintf(stderr, "partola: %s\n", why.c_str());
    return code;
}

int ConnectMs()
{
    std::lock_guard<std::mutex> lock(Lib().mutex);
    return Lib().connectMs;
}

std::shared_ptr<Session> FindSession(int32_t handle)
{
    std::lock_guard<std::mutex> lock(Lib().mutex);
    auto it = Lib().sessions.find(handle);
    return it == Lib().sessions.end() ? nullptr : it->second;
}

int32_t NewHandle()
{
    std::lock_guard<std::mutex> lock(Lib().mutex);
    return Lib().nextHandle++;
}

int Number(const TiXmlElement* root, const char* local)
{
    return std::atoi(onvif::TextOf(root, local).c_str());
}

void CopyText(char* out, size_t size, const std::string& text)
{
    std::snprintf(out, size, "%s", text.c_str());
}

// A call on a session: the answer's operation element, or null with the
// failure left for Partola_GetLastError.
SoapResult Call(const Session& s, const std::string& url, const std::string& body)
{
    Credentials credentials;
    {
        std::lock_guard<std::mutex> lock(Lib().mutex);  // the clock offset moves with SetTime
        credentials = s.credentials;
    }
    SoapResult r = SoapCall(url, body, &credentials, ConnectMs());
    if (r.code != 0)
        Fail(r.code, url + ": " + r.error);
    return r;
}

std::string Attribute(const TiXmlElement* e, const char* name)
{
    const char* value = e ? e->Attribute(name) : nullptr;
    return value ? value : "";
}

// Reads the device clock (no credentials needed) and keeps its offset.
int32_t ReadClock(Session& s)
{
    SoapResult r = SoapCall(s.deviceUrl, "<tds:GetSystemDateAndTime/>", nullptr, ConnectMs());
    if (r.code != 0)
        return Fail(r.code, s.deviceUrl + ": " + r.error);
    const TiXmlElement* utc = onvif::Find(r.answer.operation, "UTCDateTime");
    if (!utc)
        return Fail(PARTOLA_ERR_PROTOCOL, s.deviceUrl + ": clock answer without UTCDateTime");
    std::tm tm{};
    tm.tm_year = Number(utc, "Year") - 1900;
    tm.tm_mon = Number(utc, "Month") - 1;
    tm.tm_mday = Number(utc, "Day");
    tm.tm_hour = Number(utc, "Hour");
    tm.tm_min = Number(utc, "Minute");
    tm.tm_sec = Number(utc, "Second");
    const std::time_t device = timegm(&tm);
    s.credentials.clockOffset = device > 0 ? device - std::time(nullptr) : 0;
    s.info.ClockOffset = int32_t(s.credentials.clockOffset);
    return 0;
}

int32_t ReadDevice(Session& s)
{
    SoapResult r = Call(s, s.deviceUrl, "<tds:GetDeviceInformation/>");
    if (r.code != 0)
        return r.code;
    const TiXmlElement* op = r.answer.operation;
    if (onvif::LocalName(op) != "GetDeviceInformationResponse")
        return Fail(PARTOLA_ERR_PROTOCOL, "unexpected answer " + onvif::LocalName(op));
    CopyText(s.info.Manufacturer, sizeof s.info.Manufacturer, onvif::TextOf(op, "Manufacturer"));
    CopyText(s.info.Model, sizeof s.info.Model, onvif::TextOf(op, "Model"));
    CopyText(s.info.Firmware, sizeof s.info.Firmware, onvif::TextOf(op, "FirmwareVersion"));
    CopyText(s.info.Serial, sizeof s.info.Serial, onvif::TextOf(op, "SerialNumber"));
    CopyText(s.info.Hardware, sizeof s.info.Hardware, onvif::TextOf(op, "HardwareId"));

    r = Call(s, s.deviceUrl, "<tds:GetCapabilities><tds:Category>All</tds:Category></tds:GetCapabilities>");
    if (r.code != 0)
        return r.code;
    const TiXmlElement* caps = onvif::Find(r.answer.operation, "Capabilities");
    s.mediaUrl = onvif::TextOf(onvif::Child(caps, "Media"), "XAddr");
    s.ptzUrl = onvif::TextOf(onvif::Child(caps, "PTZ"), "XAddr");
    const TiXmlElement* io = onvif::Find(onvif::Child(caps, "Device"), "IO");
    s.info.AlarmInputs = Number(io, "InputConnectors");
    s.info.RelayOutputs = Number(io, "RelayOutputs");
    if (s.mediaUrl.empty())
        return Fail(PARTOLA_ERR_PROTOCOL, s.deviceUrl + ": the device has no media service");

    r = Call(s, s.mediaUrl, "<trt:GetVideoSources/>");
    if (r.code != 0)
        return r.code;
    for (const TiXmlElement* e : onvif::FindAll(r.answer.operation, "VideoSources"))
        s.sources.push_back(Attribute(e, "token"));

    r = Call(s, s.mediaUrl, "<trt:GetProfiles/>");
    if (r.code != 0)
        return r.code;
    int profiles = 0;
    for (const TiXmlElement* e : onvif::FindAll(r.answer.operation, "Profiles")) {
        const std::string source = onvif::TextOf(onvif::Child(e, "VideoSourceConfiguration"), "SourceToken");
        s.profiles[source].push_back(Profile{Attribute(e, "token"), source});
        ++profiles;
    }
    if (s.sources.empty() || profiles == 0)
        return Fail(PARTOLA_ERR_PROTOCOL, s.deviceUrl + ": the device has no video source or profile");
    s.info.VideoSources = int32_t(s.sources.size());
    s.info.Profiles = profiles;
    s.info.DeviceKind = s.sources.size() > 1 ? PARTOLA_KIND_RECORDER : PARTOLA_KIND_CAMERA;
    return 0;
}

// The profile of (channel, stream type): the source's first profile is the
// main stream, its second the sub stream.
const Profile* ProfileOf(const Session& s, int channel, int streamType)
{
    if (channel < 0 || size_t(channel) >= s.sources.size())
        return nullptr;
    auto it = s.profiles.find(s.sources[size_t(channel)]);
    if (it == s.profiles.end() || it->second.empty())
        return nullptr;
    const size_t index = streamType == 1 && it->second.size() > 1 ? 1 : 0;
    return &it->second[index];
}

std::string PercentEncode(const std::string& text)
{
    std::string out;
    char hex[4];
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += char(c);
        } else {
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        }
    }
    return out;
}

// rtsp://host/... -> rtsp://user:password@host/... (for devices that ask).
std::string WithCredentials(const std::string& uri, const Credentials& c)
{
    const size_t scheme = uri.find("://");
    if (scheme == std::string::npos || c.user.empty() || uri.find('@') != std::string::npos)
        return uri;
    return uri.substr(0, scheme + 3) + PercentEncode(c.user) + ":" + PercentEncode(c.password) + "@" +
           uri.substr(scheme + 3);
}

std::string Velocity(const PARTOLA_PTZ& c, bool* known)
{
    const double speed = (c.Param1 >= 1 && c.Param1 <= 8 ? c.Param1 : 4) / 8.0;
    static const int kPanTilt[8][2] = {{0, 1}, {0, -1}, {-1, 0}, {1, 0}, {-1, 1}, {1, 1}, {-1, -1}, {1, -1}};
    char text[160];
    *known = true;
    if (c.Command >= PARTOLA_PTZ_UP && c.Command <= PARTOLA_PTZ_DOWN_RIGHT) {
        std::snprintf(text, sizeof text, "<tt:PanTilt x=\"%.3f\" y=\"%.3f\"/>", kPanTilt[c.Command][0] * speed,
                      kPanTilt[c.Command][1] * speed);
    } else if (c.Command == PARTOLA_PTZ_ZOOM_IN || c.Command == PARTOLA_PTZ_ZOOM_OUT) {
        std::snprintf(text, sizeof text, "<tt:Zoom x=\"%.3f\"/>", c.Command == PARTOLA_PTZ_ZOOM_IN ? speed : -speed);
    } else {
        *known = false;
        return std::string();
    }
    return text;
}

}  // namespace
}  // namespace partola

using namespace partola;

extern "C" {

int32_t Partola_Init(void)
{
    static std::once_flag once;
    std::call_once(once, [] { avformat_network_init(); });
    return 1;
}

void Partola_Cleanup(void)
{
    StopWatch();
    std::map<int32_t, std::shared_ptr<RtspStream>> streams;
    {
        std::lock_guard<std::mutex> lock(Lib().mutex);
        streams.swap(Lib().streams);
        Lib().sessions.clear();
    }
    for (auto& s : streams)
        s.second->Stop();
}

int32_t Partola_SetEventCallback(Partola_EventCallback callback, void* user)
{
    std::lock_guard<std::mutex> calling(TheWatch().callbackMutex);  // waits out a running report
    std::lock_guard<std::mutex> lock(Lib().mutex);
    Lib().eventCallback = callback;
    Lib().eventUser = user;
    return 1;
}

int32_t Partola_SetConnectTime(int32_t waitMs, int32_t tries)
{
    if (waitMs <= 0 || tries <= 0)
        return Fail(PARTOLA_ERR_ARGUMENT, "");
    std::lock_guard<std::mutex> lock(Lib().mutex);
    Lib().connectMs = waitMs;
    return 1;
}

int32_t Partola_GetLastError(void) { return t_lastError; }

int32_t Partola_Login(const char* address, int32_t port, const char* user, const char* password, int32_t,
                      int32_t, int32_t, int32_t* error)
{
    int32_t ignored = 0;
    int32_t& err = error ? *error : ignored;
    if (!address || !*address || port <= 0 || port > 65535)
        return err = Fail(PARTOLA_ERR_ARGUMENT, "login without an address");
    auto s = std::make_shared<Session>();
    s->deviceUrl = "http://" + std::string(address) + ":" + std::to_string(port) + "/onvif/device_service";
    s->credentials.user = user ? user : "";
    s->credentials.password = password ? password : "";
    int32_t rc = ReadClock(*s);
    if (rc == 0)
        rc = ReadDevice(*s);
    if (rc != 0)
        return err = rc;
    const int32_t handle = NewHandle();
    {
        std::lock_guard<std::mutex> lock(Lib().mutex);
        Lib().sessions[handle] = s;
    }
    StartWatch();
    err = 0;
    return handle;
}

int32_t Partola_Logout(int32_t loginHandle)
{
    std::vector<std::shared_ptr<RtspStream>> ended;
    {
        std::lock_guard<std::mutex> lock(Lib().mutex);
        if (!Lib().sessions.erase(loginHandle)) {
            Fail(PARTOLA_ERR_ARGUMENT, "");
            return 0;
        }
        for (auto it = Lib().streams.begin(); it != Lib().streams.end();) {
            if (it->second->loginHandle() == loginHandle) {
                ended.push_back(it->second);
                it = Lib().streams.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (auto& stream : ended)
        stream->Stop();
    return 1;
}

int32_t Partola_GetDeviceInfo(int32_t loginHandle, int32_t, PARTOLA_DEVICEINFO* info)
{
    const auto s = FindSession(loginHandle);
    if (!s || !info)
        return Fail(PARTOLA_ERR_ARGUMENT, "");
    *info = s->info;
    return 1;
}

int32_t Partola_GetConfig(int32_t loginHandle, int32_t command, int32_t, void* buffer, int32_t size)
{
    const auto s = FindSession(loginHandle);
    if (!s || !buffer)
        return Fail(PARTOLA_ERR_ARGUMENT, "");
    switch (command) {
    case PARTOLA_CONFIG_ALARM_INPUTS:
    case PARTOLA_CONFIG_SELECTED_ENTRY: {
        if (size < 4)
            return Fail(PARTOLA_ERR_ARGUMENT, "");
        const int32_t word = command == PARTOLA_CONFIG_ALARM_INPUTS ? s->info.AlarmInputs : 0;
        std::memcpy(buffer, &word, 4);
        return 1;
    }
    case PARTOLA_CONFIG_CHANNEL_TABLE: {
        if (size < int32_t(sizeof(PARTOLA_CHANNEL_TABLE)))
            return Fail(PARTOLA_ERR_ARGUMENT, "");
        auto table = std::make_unique<PARTOLA_CHANNEL_TABLE>();
        std::memset(table.get(), 0, sizeof *table);
        // Sources of the device are local (analog) ones; network sources
        // of a recorder would be counted under entry 1.
        table->EntryCount = 2;
        table->Entries[0].Kind = 0;
        table->Entries[0].Counts[0] = s->info.VideoSources;
        CopyText(table->Entries[0].Name, sizeof table->Entries[0].Name, "analog");
        table->Entries[1].Kind = 1;
        CopyText(table->Entries[1].Name, sizeof table->Entries[1].Name, "digital");
        std::memcpy(buffer, table.get(), sizeof *table);
        return 1;
    }
    default:
        return Fail(PARTOLA_ERR_UNSUPPORTED, "");
    }
}

int32_t Partola_StartRealPlay(int32_t loginHandle, const PARTOLA_PLAYREQUEST* request,
                              Partola_StreamCallback callback, void* user)
{
    const auto s = FindSession(loginHandle);
    if (!s || !request)
        return Fail(PARTOLA_ERR_ARGUMENT, "");
    const Profile* profile = ProfileOf(*s, request->Channel, request->StreamType);
    if (!profile)
        return Fail(PARTOLA_ERR_ARGUMENT, "no profile for channel " + std::to_string(request->Channel));
    SoapResult r = Call(*s, s->mediaUrl,
                        "<trt:GetStreamUri><trt:StreamSetup><tt:Stream>RTP-Unicast</tt:Stream><tt:Transport>"
                        "<tt:Protocol>RTSP</tt:Protocol></tt:Transport></trt:StreamSetup><trt:ProfileToken>" +
                            onvif::Escape(profile->token) + "</trt:ProfileToken></trt:GetStreamUri>");
    if (r.code != 0)
        return r.code;
    const std::string uri = onvif::TextOf(r.answer.operation, "Uri");
    if (uri.rfind("rtsp://", 0) != 0)
        return Fail(PARTOLA_ERR_STREAM, "stream address \"" + uri + "\" is no RTSP address");
    const int32_t handle = NewHandle();
    auto stream = std::make_shared<RtspStream>(handle, loginHandle, callback, user);
    std::string error;
    if (!stream->Open(WithCredentials(uri, s->credentials), ConnectMs(), &error))
        return Fail(PARTOLA_ERR_STREAM, uri + ": " + error);
    {
        std::lock_guard<std::mutex> lock(Lib().mutex);
        Lib().streams[handle] = stream;
    }
    stream->Start();
    return handle;
}

int32_t Partola_StopRealPlay(int32_t streamHandle)
{
    std::shared_ptr<RtspStream> stream;
    {
        std::lock_guard<std::mutex> lock(Lib().mutex);
        auto it = Lib().streams.find(streamHandle);
        if (it == Lib().streams.end()) {
            Fail(PARTOLA_ERR_ARGUMENT, "");
            return 0;
        }
        stream = it->second;
        Lib().streams.erase(it);
    }
    stream->Stop();
    return 1;
}

int32_t Partola_Forward(int32_t loginHandle, int32_t channel, int32_t streamType)
{
    const auto s = FindSession(loginHandle);
    const Profile* profile = s ? ProfileOf(*s, channel, streamType) : nullptr;
    if (!profile) {
        Fail(PARTOLA_ERR_ARGUMENT, "");
        return 0;
    }
    SoapResult r = Call(*s, s->mediaUrl, "<trt:SetSynchronizationPoint><trt:ProfileToken>" +
                                             onvif::Escape(profile->token) +
                                             "</trt:ProfileToken></trt:SetSynchronizationPoint>");
    return r.code != 0 ? 0 : 1;
}

int32_t Partola_PTZ(int32_t loginHandle, int32_t channel, PARTOLA_PTZ command, int32_t stop)
{
    const auto s = FindSession(loginHandle);
    const Profile* profile = s ? ProfileOf(*s, channel, 0) : nullptr;
    if (!profile)
        return Fail(PARTOLA_ERR_ARGUMENT, "");
    if (s->ptzUrl.empty())
        return Fail(PARTOLA_ERR_UNSUPPORTED, s->deviceUrl + ": the device has no PTZ service");
    const std::string token = "<tptz:ProfileToken>" + onvif::Escape(profile->token) + "</tptz:ProfileToken>";
    const std::string preset = "<tptz:PresetToken>" + std::to_string(command.Param1) + "</tptz:PresetToken>";
    std::string body;
    switch (command.Command) {
    case PARTOLA_PTZ_SET_PRESET:
        body = "<tptz:SetPreset>" + token + "<tptz:PresetName>Preset " + std::to_string(command.Param1) +
               "</tptz:PresetName>" + preset + "</tptz:SetPreset>";
        break;
    case PARTOLA_PTZ_REMOVE_PRESET:
        body = "<tptz:RemovePreset>" + token + preset + "</tptz:RemovePreset>";
        break;
    case PARTOLA_PTZ_GOTO_PRESET:
        body = "<tptz:GotoPreset>" + token + preset + "</tptz:GotoPreset>";
        break;
    default: {
        bool known = false;
        const std::string velocity = Velocity(command, &known);
        if (!known)
            return Fail(PARTOLA_ERR_UNSUPPORTED, "PTZ command " + std::to_string(command.Command));
        body = stop ? "<tptz:Stop>" + token + "<tptz:PanTilt>true</tptz:PanTilt><tptz:Zoom>true</tptz:Zoom></tptz:Stop>"
                    : "<tptz:ContinuousMove>" + token + "<tptz:Velocity>" + velocity +
                          "</tptz:Velocity></tptz:ContinuousMove>";
    }
    }
    SoapResult r = Call(*s, s->ptzUrl, body);
    return r.code != 0 ? r.code : 1;
}

int32_t Partola_Discover(void* buffer, int32_t capacity, int32_t* found, int32_t waitMs)
{
    if (!buffer || capacity <= 0 || !found)
        return Fail(PARTOLA_ERR_ARGUMENT, "");
    std::string error;
    const int count = Discover(static_cast<PARTOLA_DISCOVERED*>(buffer), capacity, waitMs, &error);
    if (count < 0) {
        *found = 0;
        return Fail(PARTOLA_ERR_PROTOCOL, "discovery: " + error);
    }
    *found = count;
    return 1;
}

int32_t Partola_DeviceCommand(int32_t loginHandle, int32_t command, const void* data, int32_t size)
{
    const auto s = FindSession(loginHandle);
    if (!s)
        return Fail(PARTOLA_ERR_ARGUMENT, "");
    if (command == PARTOLA_COMMAND_REBOOT) {
        SoapResult r = Call(*s, s->deviceUrl, "<tds:SystemReboot/>");
        return r.code != 0 ? r.code : 1;
    }
    if (command != PARTOLA_COMMAND_SET_TIME)
        return Fail(PARTOLA_ERR_UNSUPPORTED, "device command " + std::to_string(command));
    if (!data || size < int32_t(sizeof(PARTOLA_TIME)))
        return Fail(PARTOLA_ERR_ARGUMENT, "");
    PARTOLA_TIME t;
    std::memcpy(&t, data, sizeof t);
    // POSIX zone text: the sign is west of UTC ("UTC-01:00" is one hour east).
    const int bias = t.BiasMinutes;
    char zone[32], body[768];
    std::snprintf(zone, sizeof zone, "UTC%c%02d:%02d", bias > 0 ? '-' : '+', std::abs(bias) / 60, std::abs(bias) % 60);
    std::snprintf(body, sizeof body,
                  "<tds:SetSystemDateAndTime><tds:DateTimeType>Manual</tds:DateTimeType>"
                  "<tds:DaylightSavings>false</tds:DaylightSavings><tds:TimeZone><tt:TZ>%s</tt:TZ></tds:TimeZone>"
                  "<tds:UTCDateTime><tt:Time><tt:Hour>%d</tt:Hour><tt:Minute>%d</tt:Minute><tt:Second>%d</tt:Second>"
                  "</tt:Time><tt:Date><tt:Year>%d</tt:Year><tt:Month>%d</tt:Month><tt:Day>%d</tt:Day></tt:Date>"
                  "</tds:UTCDateTime></tds:SetSystemDateAndTime>",
                  zone, t.Hour, t.Minute, t.Second, t.Year, t.Month, t.Day);
    SoapResult r = Call(*s, s->deviceUrl, body);
    if (r.code != 0)
        return r.code;
    std::tm tm{};
    tm.tm_year = t.Year - 1900;
    tm.tm_mon = t.Month - 1;
    tm.tm_mday = t.Day;
    tm.tm_hour = t.Hour;
    tm.tm_min = t.Minute;
    tm.tm_sec = t.Second;
    std::lock_guard<std::mutex> lock(Lib().mutex);
    s->credentials.clockOffset = timegm(&tm) - std::time(nullptr);
    return 1;
}

// Device messages are not carried: the switches only check the login (0
// for an unknown one).
int32_t Partola_On(int32_t loginHandle) { return FindSession(loginHandle) ? 1 : 0; }
int32_t Partola_Off(int32_t loginHandle) { return FindSession(loginHandle) ? 1 : 0; }

}  // extern "C"
