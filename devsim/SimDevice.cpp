/*
 * Runs one simulated device: its power state, reboots, address moves and the side effects of
 * configuration writes. m_online follows the network face: PowerOn sets it only after the face has
 * opened, and PowerOff clears it before the face closes. Reboot and ChangeAddress do their work in
 * timers on the host's loop, so they return before any link drops. WriteConfig goes to the store
 * first and then to RecordWritten, which acts on the NTP and RTSP records alone. Probe answers and
 * the address timer can outlive the device, so they check a weak reference to m_lifetime before
 * touching a member.
 */
#include "SimDevice.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string.h>

#include "DeviceFace.h"
#include "NetUtil.h"
#include "ServiceProbes.h"
#include "setwerk_records.h"

namespace devsim {

using std::chrono::milliseconds;

namespace {
constexpr int kGoingDownMs = 200;  // from the notice to the dropped links

// The network service records' numbers and the bytes the device reads.
constexpr int32_t kNtpService = 5;
constexpr int32_t kRtspService = 19;
constexpr size_t kNtpOn = 0, kNtpServer = 4, kNtpServerWidth = 68, kNtpPort = 72, kNtpZone = 212;
// Here the name field ends at byte 68, four bytes before the port, so its width differs from the
// NTP record's 68.
constexpr size_t kMailServer = 4, kMailServerWidth = 64, kMailPort = 72;
constexpr size_t kRtspOn = 0, kRtspPort = 72;
constexpr int kStandardNtpPort = 123;
// The NTP record's time zones by number, in minutes east of UTC.
constexpr int kNtpZoneMinutes[] = {0,    60,   120,  180,  210,  240,  270,  300,  330,  345,  360,
                                   390,  420,  480,  540,  570,  600,  660,  720,  780,  -60,  -120,
                                   -180, -210, -240, -300, -360, -420, -480, -540, -600, -660, -720};

// Copies with memcpy because the offset need not be aligned. A block too short for the whole value
// gives 0: offset 72 needs at least 76 bytes.
int32_t IntAt(const std::vector<uint8_t>& block, size_t offset)
{
    int32_t v = 0;
    if (offset + sizeof v <= block.size())
        std::memcpy(&v, block.data() + offset, sizeof v);
    return v;
}

// A text field up to its first zero byte, never past its end.
std::string TextAt(const uint8_t* block, size_t size, size_t offset, size_t width)
{
    // Must come before the subtraction below, which is unsigned and would wrap to a huge length.
    if (offset >= size)
        return std::string();
    // With offset 4 and width 68, a 100-byte record leaves 68 bytes to search, a 50-byte one only
    // 46.
    const size_t room = std::min(width, size - offset);
    const auto* begin = reinterpret_cast<const char*>(block + offset);
    return std::string(begin, strnlen(begin, room));
}
}  // namespace

// Members are initialised in the order the class declares them, so m_spec is complete when
// m_config is built from it. Moving m_config ahead of m_spec there would hand it an unconstructed
// spec.
SimDevice::SimDevice(DeviceSpec deviceSpec, SimHost& host, const std::string& stateFolder)
    : m_spec(std::move(deviceSpec)),
      m_host(host),
      m_config(m_spec, stateFolder),
      m_log(std::time(nullptr))
{
    // Drawn once per device object, so the salt that salt() hands out and the one AccountVerifier
    // uses stay the same for the device's life.
    m_salt = devproto::RandomArray<devproto::kSaltSize>();
    m_face = MakeDeviceFace(*this);
}

SimDevice::~SimDevice()
{
    // The reboot timers capture this without checking m_lifetime, so a pending one has to be
    // cancelled here. An id of 0 means that none is pending.
    if (m_rebootTimer)
        m_host.loop().CancelTimer(m_rebootTimer);
    // Closed in the body, while m_ptz and m_detection still exist; they are declared after m_face
    // and would be gone by the time it is destroyed.
    if (m_face)
        m_face->Close();
}

bool SimDevice::Load(std::string* error) { return m_config.Load(error); }

// Works on a copy: the counters come from m_observed, the current state is filled in on top, and
// m_observed itself is not refreshed.
DeviceObservations SimDevice::Observe() const
{
    DeviceObservations o = m_observed;
    o.online = m_online;
    o.address = m_spec.address;
    o.port = m_spec.port;
    o.version = m_spec.version;
    o.ptzChannels = m_ptz.View();
    o.lastLogEntry = m_log.Last();
    if (m_face) {
        o.linksNow = m_face->links();
        o.liveStreamsNow = m_face->liveStreams();
        o.alarmListenersNow = m_face->alarmListeners();
    }
    return o;
}

// With "admin" and addend 1 the result is "benjo" followed by three bytes of value 1, from the
// raised padding. The sum wraps at 256, and a byte that becomes 0 ends the name, so longer names
// contribute only their first eight bytes.
std::string SimDevice::DerivedUserName(const std::string& user, int addend)
{
    // The first eight bytes of the name field (zero bytes included), each
    // raised by the addend.
    char field[8] = {};
    std::memcpy(field, user.data(), user.size() < 8 ? user.size() : 8);
    std::string derived;
    for (char c : field) {
        const char d = char(uint8_t(c) + uint8_t(addend));
        if (d == 0)
            break;
        derived += d;
    }
    return derived;
}

bool SimDevice::AdmitsAddress(uint32_t address) const
{
    // Both lists have 64 slots of four bytes: the black list fills bytes 4 to 259, the white list
    // 260 to 515. A record shorter than 516 bytes, an unreadable one or one whose first byte is 0
    // filters nobody.
    constexpr size_t kBlack = 4, kWhite = 260, kSlots = 64;
    std::vector<uint8_t> filter;
    const uint32_t command = Setwerk_NetServiceCommand(0);
    if (m_config.Read(command, -1, uint32_t(Setwerk_NetServiceSize(0)), &filter) != devproto::kOk ||
        filter.size() < kWhite + 4 * kSlots || filter[0] == 0)
        return true;
    bool whiteListed = false, trusted = false;
    for (size_t i = 0; i < kSlots; ++i) {
        uint32_t black = 0, white = 0;
        std::memcpy(&black, filter.data() + kBlack + 4 * i, 4);
        std::memcpy(&white, filter.data() + kWhite + 4 * i, 4);
        // A black-list match decides at once, so it wins over a white-list entry in whatever slot.
        // Slots holding 0 are empty.
        if (black != 0 && black == address)
            return false;
        whiteListed |= white != 0;
        trusted |= white != 0 && white == address;
    }
    return !whiteListed || trusted;
}

bool SimDevice::AcceptsUser(const std::string& user) const
{
    if (user == m_spec.user)
        return true;
    const int addend = m_host.derivedUserAddend();
    return addend > 0 && user == DerivedUserName(m_spec.user, addend);
}

// The verifier is written only when the account is found; on false it is left as it was.
bool SimDevice::AccountVerifier(const std::string& user, devproto::Verifier* verifier) const
{
    const int addend = m_host.derivedUserAddend();
    // The derived name is turned back into the device's own account before the lookup, so both
    // names lead to the same stored password.
    const std::string account = addend > 0 && user == DerivedUserName(m_spec.user, addend) ? m_spec.user : user;
    std::string password;
    const bool found = m_config.AccountPassword(account, &password);
    if (found)
        *verifier = devproto::MakeVerifier(m_salt, password);
    // Wipes the plain password from memory on both outcomes; unlike memset, this call is not
    // optimised away. An empty string is fine, since the length is then 0.
    explicit_bzero(&password[0], password.size());
    return found;
}

devproto::WireDeviceInfo SimDevice::Info() const
{
    devproto::WireDeviceInfo info;
    info.name = m_spec.name;
    info.serial = m_spec.serial;
    info.mac = m_spec.mac;
    info.version = m_spec.version;
    info.analogChannels = m_spec.channels;
    info.digitalChannels = m_spec.digitalChannels;
    info.alarmIn = m_spec.alarmIn;
    info.alarmOut = m_spec.alarmOut;
    info.kind = m_spec.kind;
    info.deviceType = m_spec.deviceType;
    return info;
}

// The command is recorded before the channel check, so tests also see refused ones. MoveHead
// neither records nor checks the channel range.
int32_t SimDevice::Ptz(const PtzCommand& c)
{
    m_observed.ptz.push_back(c);
    if (c.channel < 0 || c.channel >= m_spec.totalChannels())
        return devproto::kErrChannel;
    return MoveHead(c);
}

int32_t SimDevice::MoveHead(const PtzCommand& c)
{
    return m_ptz.Command(c, devproto::Clock::now());
}

PtzChannelView SimDevice::Head(int channel)
{
    return m_ptz.ChannelAt(channel, devproto::Clock::now());
}

void SimDevice::PlaceHead(int channel, const PtzPosition& position)
{
    m_ptz.Place(channel, position, devproto::Clock::now());
}

bool SimDevice::PowerOn(std::string* error)
{
    if (m_online)
        return true;
    // The face is null for a family that has none. The device then never goes online, which is why
    // PowerOff may use m_face unchecked.
    if (!m_face) {
        *error = "family " + std::to_string(m_spec.family) + " is not simulated";
        return false;
    }
    if (!m_face->Open(error))
        return false;
    m_online = true;
    return true;
}

void SimDevice::PowerOff()
{
    if (!m_online)
        return;
    m_online = false;
    m_face->Close();
    m_detection.Reset();
}

void SimDevice::Reboot()
{
    // The flag stays set through both waits, so a second request in that time is dropped: neither
    // counted nor logged.
    if (m_rebooting)
        return;
    m_rebooting = true;
    ++m_observed.reboots;
    m_log.Add("Reboot", "", std::time(nullptr));
    if (m_face && m_online)
        m_face->NotifyGoingDown();
    devproto::PollLoop& loop = m_host.loop();
    // m_rebootTimer holds the id of whichever wait is running, first the 200 ms notice and then
    // the reboot delay, so the destructor can cancel either.
    m_rebootTimer = loop.AddTimer(milliseconds(kGoingDownMs), [this, &loop] {
        PowerOff();
        m_rebootTimer = loop.AddTimer(milliseconds(m_spec.rebootDelayMs), [this] {
            // Cleared first because this timer has fired and its id must not be cancelled later.
            // If PowerOn fails, the device stays offline but can be rebooted again.
            m_rebootTimer = 0;
            m_rebooting = false;
            std::string error;
            if (!PowerOn(&error))
                std::fprintf(stderr, "devsim: %s does not come back: %s\n", m_spec.name.c_str(),
                             error.c_str());
        });
    });
}

int32_t SimDevice::ChangeAddress(const std::string& address, int port)
{
    uint32_t ip = 0;
    if (!devproto::ParseIPv4(address, &ip) || (ip & 0xFF) != 127 || port <= 0 || port > 65535) {
        std::fprintf(stderr,
                     "devsim: %s refuses the address %s port %d and stays at %s:%d: the simulator hosts its "
                     "devices on loopback (127.0.0.0/8) only\n",
                     m_spec.name.c_str(), address.c_str(), port, m_spec.address.c_str(), m_spec.port);
        return devproto::kErrBadArgument;
    }
    // The device's own index is passed as the exception, so its present endpoint does not count as
    // taken.
    if (!m_host.EndpointFree(address, port, m_spec.index)) {
        std::fprintf(stderr, "devsim: %s refuses %s:%d, which another device of the site takes; it stays at %s:%d\n",
                     m_spec.name.c_str(), address.c_str(), port, m_spec.address.c_str(), m_spec.port);
        return devproto::kErrBadArgument;
    }
    // The caller gets kOk first and the links drop 100 ms later. The timer's id is not kept, so
    // the weak reference stands in for cancelling it.
    m_host.loop().AddTimer(milliseconds(100), [this, address, port, alive = std::weak_ptr<int>(m_lifetime)] {
        if (alive.expired())
            return;
        const bool wasOnline = m_online;
        const std::string oldAddress = m_spec.address;
        const int oldPort = m_spec.port;
        PowerOff();
        m_spec.address = address;
        m_spec.port = port;
        m_log.Add("SaveConfig", "NetCommon", std::time(nullptr));
        std::string error;
        // A device that was offline opens nothing here; it takes the new address and listens there
        // at its next power-on.
        if (wasOnline && !PowerOn(&error)) {
            // Nothing may listen there after all: back where it was, as a
            // device that cannot take an address keeps its old one.
            std::fprintf(stderr, "devsim: %s cannot move to %s:%d (%s); it stays at %s:%d\n", m_spec.name.c_str(),
                         address.c_str(), port, error.c_str(), oldAddress.c_str(), oldPort);
            m_spec.address = oldAddress;
            m_spec.port = oldPort;
            if (!PowerOn(&error))
                std::fprintf(stderr, "devsim: %s does not come back: %s\n", m_spec.name.c_str(), error.c_str());
        } else {
            std::fprintf(stderr, "devsim: %s moved from %s:%d to %s:%d\n", m_spec.name.c_str(), oldAddress.c_str(),
                         oldPort, address.c_str(), port);
        }
        // Runs after a fallback too, so the kept record names the address the device really ended
        // up with.
        KeepNetworkAddress();
    });
    return devproto::kOk;
}

void SimDevice::KeepNetworkAddress()
{
    const std::vector<uint8_t>* kept = m_config.Written(SETWERK_CMD_NET_COMMON, -1);
    uint32_t ip = 0;
    if (!kept || kept->size() < sizeof(NET_CONFIG_INFO) || !devproto::ParseIPv4(m_spec.address, &ip))
        return;
    // The whole block is copied, so bytes behind NET_CONFIG_INFO survive the rewrite.
    std::vector<uint8_t> block = *kept;
    NET_CONFIG_INFO net;
    std::memcpy(&net, block.data(), sizeof net);
    if (net.address == ip && net.tcpPort == m_spec.port)
        return;
    net.address = ip;
    net.tcpPort = m_spec.port;
    std::memcpy(block.data(), &net, sizeof net);
    m_config.Write(SETWERK_CMD_NET_COMMON, -1, block.data(), block.size());
}

// Changes only m_spec and moves no open listener, so it has to run before PowerOn. When the kept
// address is refused, the record itself stays as it is.
void SimDevice::TakeKeptAddress()
{
    const std::vector<uint8_t>* kept = m_config.Written(SETWERK_CMD_NET_COMMON, -1);
    if (!kept || kept->size() < sizeof(NET_CONFIG_INFO))
        return;
    NET_CONFIG_INFO net;
    std::memcpy(&net, kept->data(), sizeof net);
    const std::string address = devproto::FormatIPv4(net.address);
    if (address == m_spec.address && net.tcpPort == m_spec.port)
        return;
    if ((net.address & 0xFF) != 127 || net.tcpPort <= 0 || net.tcpPort > 65535 ||
        !m_host.EndpointFree(address, net.tcpPort, m_spec.index)) {
        std::fprintf(stderr, "devsim: %s keeps the site's %s:%d: its kept network record names %s port %d, "
                             "which is no free loopback address\n",
                     m_spec.name.c_str(), m_spec.address.c_str(), m_spec.port, address.c_str(), net.tcpPort);
        return;
    }
    std::fprintf(stderr, "devsim: %s comes up at its kept address %s:%d (the site names %s:%d)\n",
                 m_spec.name.c_str(), address.c_str(), net.tcpPort, m_spec.address.c_str(), m_spec.port);
    m_spec.address = address;
    m_spec.port = net.tcpPort;
}

void SimDevice::FinishUpgrade(const std::string& version)
{
    m_spec.version = version;
    ++m_observed.upgrades;
    m_log.Add("Upgrade", version, std::time(nullptr));
    // Reboot does nothing if one is already under way; the new version and the upgrade count stand
    // all the same.
    Reboot();
}

void SimDevice::RecordWritten(uint32_t command)
{
    if (command == Setwerk_NetServiceCommand(kRtspService)) {
        if (m_face && m_online)
            m_face->ServicesChanged();
        return;
    }
    if (command != Setwerk_NetServiceCommand(kNtpService))
        return;
    const std::vector<uint8_t>* ntp = m_config.Written(command, -1);
    if (!ntp || ntp->size() <= kNtpZone || (*ntp)[kNtpOn] == 0)
        return;
    const std::string server = TextAt(ntp->data(), ntp->size(), kNtpServer, kNtpServerWidth);
    const int32_t port = IntAt(*ntp, kNtpPort);
    const int32_t zone = IntAt(*ntp, kNtpZone);
    // Zone 13 is 480 minutes, so 28800 seconds are added to the UTC answer below. A number outside
    // the table, or a record that ends before the full zone field, counts as UTC.
    const int minutesEast = zone >= 0 && size_t(zone) < std::size(kNtpZoneMinutes) ? kNtpZoneMinutes[zone] : 0;
    AskNtpTime(m_host.loop(), m_spec.address, server, port > 0 && port <= 65535 ? port : kStandardNtpPort,
               [this, alive = std::weak_ptr<int>(m_lifetime), minutesEast](bool ok, int64_t utc,
                                                                            const std::string& why) {
                   if (alive.expired())
                       return;
                   const std::time_t now = std::time(nullptr);
                   if (!ok) {
                       std::fprintf(stderr, "devsim: %s keeps its clock: %s\n", m_spec.name.c_str(), why.c_str());
                       m_log.Add("NTP", "ServerError", now);
                       return;
                   }
                   m_config.SetClockSeconds(utc + int64_t(minutesEast) * 60, now);
               });
}

int32_t SimDevice::WriteConfig(uint32_t command, int32_t channel, const uint8_t* data, size_t size)
{
    const int32_t stored = m_config.Write(command, channel, data, size);
    // A negative result is the store's refusal, and then no side effect may start.
    if (stored >= 0)
        RecordWritten(command);
    return stored;
}

// The server name and port are copied out before the call returns, so the record need not outlive
// it. A record too short for the port passes 0 on to the probe.
void SimDevice::TestMail(const uint8_t* record, size_t size, std::function<void(bool)> done)
{
    const std::string server = TextAt(record, size, kMailServer, kMailServerWidth);
    int32_t port = 0;
    if (kMailPort + sizeof port <= size)
        std::memcpy(&port, record + kMailPort, sizeof port);
    TrySmtpServer(m_host.loop(), server, port, [this, alive = std::weak_ptr<int>(m_lifetime), done](bool ok, const std::string& why) {
        // If the device is destroyed before the answer comes, done is never called.
        if (alive.expired())
            return;
        if (!ok)
            std::fprintf(stderr, "devsim: %s sent no test mail: %s\n", m_spec.name.c_str(), why.c_str());
        done(ok);
    });
}

// 0 also stands for a record that cannot be read, is shorter than 76 bytes or holds a port outside
// 1 to 65535.
int SimDevice::RtspPort() const
{
    std::vector<uint8_t> rtsp;
    const uint32_t command = Setwerk_NetServiceCommand(kRtspService);
    if (m_config.Read(command, -1, kMaxBlock, &rtsp) < 0 || rtsp.size() < kRtspPort + 4 || rtsp[kRtspOn] == 0)
        return 0;
    const int32_t port = IntAt(rtsp, kRtspPort);
    return port > 0 && port <= 65535 ? port : 0;
}

void SimDevice::Tick(devproto::Clock::time_point now)
{
    if (!m_online)
        return;
    // The heads move first, so the face works with positions that belong to the same moment.
    m_ptz.Tick(now);
    if (m_face)
        m_face->Tick(now);
    m_detection.Tick(now);
}

}  // namespace devsim
