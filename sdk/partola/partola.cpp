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

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iterator>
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
    std::string reachedBase;  // "http://address:port": where the device was reached
    std::string reachedHost;  // its address, lower case
    Credentials credentials;
    PARTOLA_DEVICEINFO info{};
    std::vector<std::string> sources;             // video source tokens, in order
    std::map<std::string, std::vector<Profile>> profiles;  // by source token: main first
    // The device chooses the tokens of its presets: channel -> preset number
    // -> token, rebuilt from the device's list at login. One preset change at
    // a time per device.
    std::mutex ptzMutex;
    std::map<int, std::map<int, std::string>> presets;  // under ptzMutex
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
    // A process that ends without Partola_Cleanup still ends the watch
    // (a running std::thread destroyed would abort the process).
    ~Watch()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            stop = true;
        }
        wake.notify_all();
        if (thread.joinable() && thread.get_id() == std::this_thread::get_id())
            thread.detach();  // the process ends from a report of its own
        else if (thread.joinable())
            thread.join();
    }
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

// A clock reading of the device (tt:DateTime), in seconds since 1970 as if
// it were UTC; -1 when its fields make no time.
std::time_t DateTimeOf(const TiXmlElement* e)
{
    std::tm tm{};
    tm.tm_year = Number(e, "Year") - 1900;
    tm.tm_mon = Number(e, "Month") - 1;
    tm.tm_mday = Number(e, "Day");
    tm.tm_hour = Number(e, "Hour");
    tm.tm_min = Number(e, "Minute");
    tm.tm_sec = Number(e, "Second");
    if (tm.tm_year < 70 || tm.tm_mon < 0 || tm.tm_mon > 11 || tm.tm_mday < 1 || tm.tm_mday > 31 || tm.tm_hour < 0 ||
        tm.tm_hour > 23 || tm.tm_min < 0 || tm.tm_min > 59 || tm.tm_sec < 0 || tm.tm_sec > 61)
        return -1;
    return timegm(&tm);
}

// Reads the device clock and keeps its offset. The read needs no
// credentials; a device that wants them anyway is asked again with a token
// made on this machine's clock. The clock is UTC, or local time with the
// device's time zone when the device gives no UTC time.
int32_t ReadClock(Session& s)
{
    const char* const kRead = "<tds:GetSystemDateAndTime/>";
    SoapResult r = SoapCall(s.deviceUrl, kRead, nullptr, ConnectMs());
    if (r.code == PARTOLA_ERR_PASSWORD)
        r = SoapCall(s.deviceUrl, kRead, &s.credentials, ConnectMs());
    if (r.code != 0)
        return Fail(r.code, s.deviceUrl + ": " + r.error);
    const TiXmlElement* op = r.answer.operation;
    std::time_t device = -1;
    if (const TiXmlElement* utc = onvif::Find(op, "UTCDateTime")) {
        device = DateTimeOf(utc);
    } else if (const TiXmlElement* local = onvif::Find(op, "LocalDateTime")) {
        device = DateTimeOf(local);
        const std::string zone = onvif::TextOf(onvif::Find(op, "TimeZone"), "TZ");
        const std::string daylight = onvif::TextOf(op, "DaylightSavings");
        long west = 0;
        if (!zone.empty() && !onvif::PosixZoneWest(zone, daylight == "true" || daylight == "1", &west))
            std::fprintf(stderr, "partola: %s: unreadable time zone \"%s\", local time taken as UTC\n",
                         s.deviceUrl.c_str(), zone.c_str());
        if (device >= 0)
            device += west;
    } else {
        return Fail(PARTOLA_ERR_PROTOCOL, s.deviceUrl + ": clock answer without UTCDateTime or LocalDateTime");
    }
    s.credentials.clockOffset = device > 0 ? device - std::time(nullptr) : 0;
    s.info.ClockOffset = int32_t(s.credentials.clockOffset);
    return 0;
}

// "scheme://[user@]host[:port]/path" -> host (lower case) and the path on.
bool SplitUrl(const std::string& url, std::string* host, std::string* path)
{
    const size_t scheme = url.find("://");
    if (scheme == std::string::npos)
        return false;
    const size_t start = scheme + 3;
    const size_t end = std::min(url.find_first_of("/?#", start), url.size());
    std::string authority = url.substr(start, end - start);
    const size_t at = authority.rfind('@');
    if (at != std::string::npos)
        authority.erase(0, at + 1);
    const size_t close = authority[0] == '[' ? authority.find(']') : std::string::npos;
    *host = authority[0] == '[' ? authority.substr(0, close == std::string::npos ? close : close + 1)
                                : authority.substr(0, authority.find(':'));
    for (char& c : *host)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    *path = end < url.size() ? url.substr(end) : "/";
    return !host->empty();
}

// A service address of the device's answers. One whose host is not the one
// the device was reached at (a device behind address translation or a
// forwarded port, a stale address in its settings) is used at the host and
// port the device was reached at.
std::string ServiceAt(const Session& s, const std::string& xaddr)
{
    std::string host, path;
    if (xaddr.empty() || !SplitUrl(xaddr, &host, &path) || host == s.reachedHost)
        return xaddr;
    const std::string used = s.reachedBase + path;
    std::fprintf(stderr, "partola: %s names the service address %s, used as %s\n", s.deviceUrl.c_str(),
                 xaddr.c_str(), used.c_str());
    return used;
}

// The name of a preset this library sets, and the number it names.
const char kPresetName[] = "Preset ";
int NumberInName(const std::string& name)
{
    if (name.rfind(kPresetName, 0) != 0 || name.size() == sizeof kPresetName - 1 || name.size() > 16)
        return 0;
    for (size_t i = sizeof kPresetName - 1; i < name.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(name[i])))
            return 0;
    return std::atoi(name.c_str() + sizeof kPresetName - 1);
}

// The number at the end of a token ("20" -> 20, "P001" -> 1), 0 when none.
int NumberInToken(const std::string& token)
{
    size_t digits = token.size();
    while (digits > 0 && std::isdigit(static_cast<unsigned char>(token[digits - 1])))
        --digits;
    if (digits == token.size() || token.size() - digits > 6)
        return 0;
    return std::atoi(token.c_str() + digits);
}

// Rebuilds the numbers of the presets of `channel` from the device's list:
// a preset this library set keeps the number in its name; others take the
// number of their token, else the lowest free one.
int32_t ReadPresets(Session& s, int channel, const Profile& profile)
{
    SoapResult r = Call(s, s.ptzUrl, "<tptz:GetPresets><tptz:ProfileToken>" + onvif::Escape(profile.token) +
                                         "</tptz:ProfileToken></tptz:GetPresets>");
    if (r.code != 0)
        return r.code;
    struct Found {
        std::string token;
        std::string name;
    };
    std::vector<Found> found;
    for (const TiXmlElement* e : onvif::FindAll(r.answer.operation, "Preset")) {
        const std::string token = Attribute(e, "token");
        if (!token.empty())
            found.push_back({token, onvif::TextOf(e, "Name")});
    }
    std::map<int, std::string> numbers;
    std::vector<bool> placed(found.size(), false);
    auto place = [&](const std::function<int(const Found&)>& numberOf) {
        for (size_t i = 0; i < found.size(); ++i) {
            const int n = placed[i] ? 0 : numberOf(found[i]);
            if (n > 0 && !numbers.count(n)) {
                numbers[n] = found[i].token;
                placed[i] = true;
            }
        }
    };
    place([](const Found& f) { return NumberInName(f.name); });
    place([](const Found& f) { return NumberInToken(f.token); });
    int next = 1;
    place([&](const Found&) {
        while (numbers.count(next))
            ++next;
        return next;
    });
    s.presets[channel] = std::move(numbers);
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
    s.mediaUrl = ServiceAt(s, onvif::TextOf(onvif::Child(caps, "Media"), "XAddr"));
    s.ptzUrl = ServiceAt(s, onvif::TextOf(onvif::Child(caps, "PTZ"), "XAddr"));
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

// The presets of every channel; a channel whose list cannot be read (a
// source without a PTZ head) has none.
void ReadAllPresets(Session& s)
{
    if (s.ptzUrl.empty())
        return;
    std::lock_guard<std::mutex> lock(s.ptzMutex);
    for (size_t c = 0; c < s.sources.size(); ++c)
        if (const Profile* profile = ProfileOf(s, int(c), 0))
            ReadPresets(s, int(c), *profile);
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

// Sets, removes or goes to preset `c.Param1` of `channel` by the device's
// token. A new preset gets its token from the device; a number unknown here
// is looked up in the device's list first (another client may have set it).
int32_t PresetCommand(Session& s, int channel, const Profile& profile, const PARTOLA_PTZ& c)
{
    const int number = c.Param1;
    if (number <= 0)
        return Fail(PARTOLA_ERR_ARGUMENT, "preset number " + std::to_string(number));
    std::lock_guard<std::mutex> lock(s.ptzMutex);
    std::map<int, std::string>& known = s.presets[channel];
    if (!known.count(number) && c.Command != PARTOLA_PTZ_SET_PRESET) {
        ReadPresets(s, channel, profile);
        if (!known.count(number))
            return Fail(PARTOLA_ERR_ARGUMENT, s.deviceUrl + ": no preset " + std::to_string(number) + " on channel " +
                                                  std::to_string(channel));
    }
    const std::string profileToken = "<tptz:ProfileToken>" + onvif::Escape(profile.token) + "</tptz:ProfileToken>";
    if (c.Command != PARTOLA_PTZ_SET_PRESET) {
        const bool remove = c.Command == PARTOLA_PTZ_REMOVE_PRESET;
        const std::string op = remove ? "RemovePreset" : "GotoPreset";
        SoapResult r = Call(s, s.ptzUrl, "<tptz:" + op + ">" + profileToken + "<tptz:PresetToken>" +
                                             onvif::Escape(known[number]) + "</tptz:PresetToken></tptz:" + op + ">");
        if (r.code != 0) {
            if (r.faulted && r.fault.Names("NoToken"))
                known.erase(number);  // removed elsewhere
            return r.code;
        }
        if (remove)
            known.erase(number);
        return 1;
    }
    // Set: the known preset is moved to here; one the device no longer has
    // is made anew.
    for (;;) {
        const auto it = known.find(number);
        const bool update = it != known.end();
        SoapResult r = Call(s, s.ptzUrl, "<tptz:SetPreset>" + profileToken + "<tptz:PresetName>" + kPresetName +
                                             std::to_string(number) + "</tptz:PresetName>" +
                                             (update ? "<tptz:PresetToken>" + onvif::Escape(it->second) +
                                                           "</tptz:PresetToken>"
                                                     : std::string()) +
                                             "</tptz:SetPreset>");
        if (r.code != 0 && update && r.faulted && r.fault.Names("NoToken")) {
            known.erase(it);
            continue;
        }
        if (r.code != 0)
            return r.code;
        std::string given = onvif::TextOf(r.answer.operation, "PresetToken");
        if (given.empty() && update)
            given = it->second;
        if (given.empty())
            return Fail(PARTOLA_ERR_PROTOCOL, s.deviceUrl + ": the device named no token for the new preset");
        for (auto k = known.begin(); k != known.end();)
            k = k->second == given ? known.erase(k) : std::next(k);
        known[number] = given;
        return 1;
    }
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
    s->credentials.user = user ? user : "";
    s->credentials.password = password ? password : "";
    s->reachedBase = "http://" + std::string(address) + ":" + std::to_string(port);
    std::string path;
    SplitUrl(s->reachedBase, &s->reachedHost, &path);
    s->deviceUrl = s->reachedBase + "/onvif/device_service";
    int32_t rc = ReadClock(*s);
    if (rc == 0)
        rc = ReadDevice(*s);
    if (rc != 0)
        return err = rc;
    ReadAllPresets(*s);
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
    // The camera's user and password go only to the host the camera was
    // reached at: a stream address on another host (a stale or planted
    // answer) is opened without them, so no other host is ever told them.
    std::string host, path;
    const bool atCamera = SplitUrl(uri, &host, &path) && host == s->reachedHost;
    if (!atCamera)
        std::fprintf(stderr, "partola: %s names the stream address %s on another host: opened without credentials\n",
                     s->deviceUrl.c_str(), uri.c_str());
    const int32_t handle = NewHandle();
    auto stream = std::make_shared<RtspStream>(handle, loginHandle, callback, user);
    std::string error;
    if (!stream->Open(atCamera ? WithCredentials(uri, s->credentials) : uri, ConnectMs(), &error))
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
    if (command.Command == PARTOLA_PTZ_SET_PRESET || command.Command == PARTOLA_PTZ_REMOVE_PRESET ||
        command.Command == PARTOLA_PTZ_GOTO_PRESET)
        return PresetCommand(*s, channel, *profile, command);
    const std::string token = "<tptz:ProfileToken>" + onvif::Escape(profile->token) + "</tptz:ProfileToken>";
    bool known = false;
    const std::string velocity = Velocity(command, &known);
    if (!known)
        return Fail(PARTOLA_ERR_UNSUPPORTED, "PTZ command " + std::to_string(command.Command));
    const std::string body =
        stop ? "<tptz:Stop>" + token + "<tptz:PanTilt>true</tptz:PanTilt><tptz:Zoom>true</tptz:Zoom></tptz:Stop>"
             : "<tptz:ContinuousMove>" + token + "<tptz:Velocity>" + velocity + "</tptz:Velocity></tptz:ContinuousMove>";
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
