#include "RecordDefaults.h"

#include "EncodeModel.h"
#include "OnvifFace.h"

#include <arpa/inet.h>

#include <cstring>
#include <ctime>
#include <memory>
#include <string>

namespace devsim {
namespace {

class Filler {
public:
    Filler(std::vector<uint8_t>* block, size_t size) : m_block(*block) { m_block.assign(size, 0); }

    void Int(size_t offset, int32_t value) { Put(offset, &value, sizeof value); }
    void Byte(size_t offset, uint8_t value) { Put(offset, &value, 1); }
    void Text(size_t offset, size_t field, const std::string& text)
    {
        Put(offset, text.data(), text.size() < field ? text.size() : field - 1);
    }
    template <typename Record>
    void Record_(size_t offset, const Record& r) { Put(offset, &r, sizeof r); }

private:
    void Put(size_t offset, const void* data, size_t size)
    {
        if (offset + size <= m_block.size())
            std::memcpy(m_block.data() + offset, data, size);
    }
    std::vector<uint8_t>& m_block;
};

template <typename Record>
void Copy(const Record& r, std::vector<uint8_t>* block)
{
    block->resize(sizeof r);
    std::memcpy(block->data(), &r, sizeof r);
}

int32_t Channels(const DeviceSpec& d)
{
    const int32_t n = d.totalChannels();
    return n < 1 ? 1 : (n > SETWERK_CHANNELS_MAX ? SETWERK_CHANNELS_MAX : n);
}

// IPv4 text as the records hold it: first octet in the lowest byte.
uint32_t Address(const std::string& text)
{
    in_addr a{};
    return inet_pton(AF_INET, text.c_str(), &a) == 1 ? a.s_addr : 0;
}

// Weekly schedule of 7 days x 6 sections of 7 ints (device word, start hour,
// minute, second, end hour, minute, second); section 0 of every day covers
// the whole day.
constexpr size_t kScheduleBytes = 7 * 6 * 28;
void WholeWeek(Filler& f, size_t at)
{
    for (size_t day = 0; day < 7; ++day) {
        const size_t s = at + day * 6 * 28;
        f.Int(s, 1);
        f.Int(s + 16, 23);
        f.Int(s + 20, 59);
        f.Int(s + 24, 59);
    }
}

// The weekly schedule of the record and snapshot settings: section 0 of
// every day from 00:00 to the end of the day, written as 24:00.
void WholeWeekToMidnight(Filler& f, size_t at)
{
    for (size_t day = 0; day < 7; ++day) {
        const size_t s = at + day * 6 * 28;
        f.Int(s, 1);
        f.Int(s + 16, 24);
    }
}

// An alarm linkage block: record and snapshot on, whole-week schedule.
constexpr size_t kLinkageSchedule = 288;
constexpr size_t kLinkageEnables = 1464;
void Linkage(Filler& f, size_t at, int32_t channel)
{
    f.Int(at, channel >= 0 ? int32_t(1u << channel) : 1);  // record the alarm's own channel
    f.Int(at + 4, 10);                                       // record delay, seconds
    f.Int(at + 24, 1);                                       // interval, seconds
    f.Int(at + 28, 1);                                       // output delay, seconds
    WholeWeek(f, at + kLinkageSchedule);
    static_assert(kLinkageSchedule + kScheduleBytes == kLinkageEnables, "schedule ends at the enables");
    f.Byte(at + kLinkageEnables, 1);
}

using namespace encode_model;

void StreamBlock(Filler& f, size_t at, const SDK_VIDEO_FORMAT& format, bool audio)
{
    f.Record_(at, format);
    f.Byte(at + ENC_STREAM_VIDEO_ON, 1);
    f.Byte(at + ENC_STREAM_AUDIO_ON, audio ? 1 : 0);
}

void Encode(const DeviceSpec& d, std::vector<uint8_t>* block)
{
    Filler f(block, sizeof(ENCODE_CONFIG_INFO));
    const int32_t channels = Channels(d);
    f.Byte(ENC_PROFILE_PER_CHANNEL, 1);
    f.Int(ENC_CHANNEL_COUNT, channels);
    f.Int(ENC_MAX_MAIN_FPS, kMaxFps);
    f.Int(ENC_MAX_EXTRA_FPS, kMaxFps);
    f.Int(ENC_TOTAL_CAPACITY, int32_t(EncodingPower(d, channels)));
    f.Int(ENC_FRAME_STANDARD, kFrameStandard);
    for (int c : {ENC_CODEC_H264, ENC_CODEC_H265}) {
        f.Int(ENC_MAIN_CODEC_FLAGS + 4 * size_t(c), 1);
        f.Int(ENC_EXTRA_CODEC_FLAGS + 4 * size_t(c), 1);
        f.Int(ENC_COMPRESSION_FLAGS + 4 * size_t(c), 1);
    }
    for (int r : kMainResolutions)
        f.Int(ENC_MAIN_RES_FLAGS + 4 * size_t(r), 1);
    for (int r : kExtraResolutions)
        f.Int(ENC_EXTRA_RES_FLAGS + 4 * size_t(r), 1);
    f.Int(ENC_DEVICE_PROFILE_MASK, 7);
    f.Int(ENC_DEVICE_PROFILE_INDEX, 2);
    for (int32_t ch = 0; ch < channels; ++ch) {
        for (int r : kMainResolutions)
            f.Int(ENC_EXTRA_RES_MASK + 4 * size_t(32 * ch + r), int32_t(ExtraMask(r)));
        StreamBlock(f, ENC_STREAM_BLOCK(ch, 0), SDK_VIDEO_FORMAT{ENC_CODEC_H264, kMainDefault.resolution, 0, kMainDefault.quality,
                                                                   kMainDefault.fps, kMainDefault.kbps, 2},
                    true);
        StreamBlock(f, ENC_STREAM_BLOCK(ch, 1), SDK_VIDEO_FORMAT{ENC_CODEC_H264, kExtraDefault.resolution, 0, kExtraDefault.quality,
                                                                   kExtraDefault.fps, kExtraDefault.kbps, 2},
                    false);
        f.Int(ENC_PROFILE_ENTRY + ENC_PROFILE_ENTRY_BYTES * size_t(ch), 3);
        f.Int(ENC_PROFILE_ENTRY + ENC_PROFILE_ENTRY_BYTES * size_t(ch) + 4, 40);
    }
}

// The build the simulated firmware reports, and when the simulator started.
constexpr int32_t kBuild[6] = {2026, 1, 5, 10, 0, 0};

void Version(const DeviceSpec& d, std::vector<uint8_t>* block)
{
    static const time_t started = std::time(nullptr);
    SYSTEM_VIRSION_INFO v{};
    std::strncpy(v.softwareVersion, d.version.c_str(), sizeof v.softwareVersion - 1);
    v.videoChannels = d.channels;
    v.extraChannels = d.digitalChannels;
    v.alarmInChannels = d.alarmIn;
    v.alarmOutChannels = d.alarmOut;
    v.runningMinutes = int32_t((std::time(nullptr) - started) / 60);
    v.buildYear = kBuild[0];
    v.buildMonth = kBuild[1];
    v.buildDay = kBuild[2];
    v.buildHour = kBuild[3];
    v.buildMinute = kBuild[4];
    v.buildSecond = kBuild[5];
    v.natState = 3;
    std::strncpy(v.natText, "NatServer", sizeof v.natText - 1);
    std::strncpy(v.cloudId, d.serial.c_str(), sizeof v.cloudId - 1);
    std::strncpy(v.cloudServer, "HalvexCloud", sizeof v.cloudServer - 1);
    std::strncpy(v.deviceName, d.name.c_str(), sizeof v.deviceName - 1);
    std::strncpy(v.serialNo, d.serial.c_str(), sizeof v.serialNo - 1);
    std::strncpy(v.hardwareVersion, d.kind == 1 ? "HVX-R-1" : "HVX-C-1", sizeof v.hardwareVersion - 1);
    Copy(v, block);
}

void Network(const DeviceSpec& d, std::vector<uint8_t>* block)
{
    NET_CONFIG_INFO n{};
    std::strncpy(n.hostName, d.name.c_str(), sizeof n.hostName - 1);
    n.address = Address(d.address);
    n.mask = Address("255.0.0.0");
    n.gateway = n.dns = Address("127.0.0.1");
    n.dns2 = Address("127.0.0.53");
    n.dhcpOffered = 1;
    n.tcpPort = d.port;
    n.httpPort = 80;
    n.udpPort = d.port + 1;
    n.maxLinks = 10;
    std::strncpy(n.mac, d.mac.c_str(), sizeof n.mac - 1);
    Copy(n, block);
}

// The wireless networks the device sees: the site's, else three of its own.
void Wifi(const DeviceSpec& d, std::vector<uint8_t>* block)
{
    std::vector<AccessPoint> seen = d.accessPoints;
    if (seen.empty())
        seen = {{"HalvexLab", 5, "AES", "WPA2PSK"}, {"Workshop-2G", 3, "TKIP", "WPAPSK"}, {"Guest", 1, "NONE", "OPEN"}};
    SDK_NetWifiDeviceAll w{};
    for (const AccessPoint& ap : seen) {
        if (w.count >= SETWERK_WIFI_MAX)
            break;
        SDK_NetWifiDevice& e = w.devices[w.count++];
        std::strncpy(e.ssid, ap.ssid.c_str(), sizeof e.ssid - 1);
        e.level = ap.level;
        std::strncpy(e.netType, "Infra", sizeof e.netType - 1);
        std::strncpy(e.encryption, ap.encryption.c_str(), sizeof e.encryption - 1);
        std::strncpy(e.authMode, ap.authMode.c_str(), sizeof e.authMode - 1);
    }
    Copy(w, block);
}

SDK_DeviceDateTime DeviceTime(std::time_t when)
{
    struct tm tm {};
    localtime_r(&when, &tm);
    return SDK_DeviceDateTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_wday,
                              tm.tm_hour,        tm.tm_min,     tm.tm_sec,  0};
}

// The disks of the site entry, else those of the device's kind: a camera's
// card, a recorder's two drives. A partition that holds data has recorded
// from a week ago until now.
void Disks(const DeviceSpec& d, std::vector<uint8_t>* block)
{
    std::vector<std::vector<PartitionSpec>> disks = d.disks;
    if (!d.disksGiven) {
        disks.assign(d.kind == 1 ? 2 : 1, {PartitionSpec{0, 930000, 412345}, PartitionSpec{3, 23000, 22000}});
    }
    auto s = std::make_unique<SDK_StorageDeviceInformationAll>();
    std::memset(s.get(), 0, sizeof *s);
    const std::time_t now = std::time(nullptr);
    for (size_t i = 0; i < disks.size() && i < size_t(SETWERK_DISKS_MAX); ++i) {
        SDK_StorageDeviceInformation& disk = s->disk[i];
        disk.diskNo = int32_t(i);
        for (size_t p = 0; p < disks[i].size() && p < size_t(SETWERK_PARTITIONS_MAX); ++p) {
            const PartitionSpec& given = disks[i][p];
            SDK_DriverPartition& part = disk.partition[p];
            part.type = given.type;
            part.current = i == 0 && p == 0 ? 1 : 0;
            part.totalMb = given.totalMb;
            part.freeMb = given.freeMb;
            part.logicNo = int32_t(SETWERK_PARTITIONS_MAX * i + p);
            if (given.freeMb < given.totalMb) {
                part.start = DeviceTime(now - 7 * 24 * 3600);
                part.end = DeviceTime(now);
            }
            disk.partitions = int32_t(p + 1);
        }
        s->disks = int32_t(i + 1);
    }
    Copy(*s, block);
}

void Accounts(const DeviceSpec& d, std::vector<uint8_t>* block)
{
    auto b = std::make_unique<_USER_MANAGE_INFO>();
    std::memset(b.get(), 0, sizeof *b);
    static const char* const kRights[] = {"ShutDown", "ChannelTitle", "RecordConfig", "Backup", "StorageManager",
                                          "Account", "SystemInfo", "QueryLog", "DelLog", "SystemUpgrade",
                                          "AutoMaintain", "GeneralConfig", "EncodeConfig", "NetConfig",
                                          "AlarmConfig", "PTZConfig", "Monitor_01", "Replay_01"};
    for (const char* r : kRights)
        std::strncpy(b->rights[b->rightCount++], r, SETWERK_TEXT - 1);
    auto group = [&](const char* name, const char* memo, int rights) {
        _USER_GROUP_INFO& g = b->groups[b->groupCount++];
        std::strncpy(g.name, name, SETWERK_TEXT - 1);
        std::strncpy(g.memo, memo, SETWERK_TEXT - 1);
        for (int i = 0; i < rights; ++i)
            std::memcpy(g.rights[g.rightCount++], b->rights[i], SETWERK_TEXT);
    };
    group("admin", "administrator group", b->rightCount);
    group("user", "user group", 3);
    _USER_INFO& admin = b->users[b->userCount++];
    std::strncpy(admin.name, d.user.c_str(), SETWERK_TEXT - 1);
    std::strncpy(admin.password, d.password.c_str(), SETWERK_TEXT - 1);
    std::strncpy(admin.group, "admin", SETWERK_TEXT - 1);
    std::strncpy(admin.memo, "admin's account", SETWERK_TEXT - 1);
    for (int i = 0; i < b->rightCount; ++i)
        std::memcpy(admin.rights[admin.rightCount++], b->rights[i], SETWERK_TEXT);
    admin.reserved = 1;
    Copy(*b, block);
}

// What the device offers, one byte per function: everything but the alarm
// ports it has none of.
void SystemFunctions(const DeviceSpec& d, std::vector<uint8_t>* block)
{
    Filler f(block, sizeof(SDK_SystemFunction));
    for (size_t i = 0; i < sizeof(SDK_SystemFunction); ++i)
        f.Byte(i, 1);
    f.Byte(9, d.alarmOut > 0 ? 1 : 0);
    f.Byte(10, d.alarmIn > 0 ? 1 : 0);
}

void General(const DeviceSpec& d, std::vector<uint8_t>* block)
{
    Filler f(block, sizeof(GENERAL_CONFIG_INFO));
    f.Byte(0, 1);  // the time zone can be set
    f.Byte(1, 0);
    f.Text(2, 64, d.name);
    f.Int(220, -60);  // UTC+01:00
    const char* const kLanguages[] = {"English", "SimpChinese", "French", "German"};
    f.Int(228, 4);
    for (size_t i = 0; i < 4; ++i)
        f.Text(232 + 64 * i, 64, kLanguages[i]);
    f.Int(8424, 2);
    f.Text(8428, 64, "PAL");
    f.Text(8492, 64, "NTSC");
    // The clock (GEN_CLOCK_DATE, GEN_CLOCK_TIME) is the device's own: every read fills it in.
    f.Int(8656, 1);   // overwrite when the disk is full
    f.Int(8732, 10);  // standby minutes
    f.Int(8736, 0);   // PAL
    f.Int(8740, 0);   // English
    f.Int(8744, 0);   // YYMMDD
    f.Int(8748, 1);   // "-"
    f.Int(8752, 0);   // 24H
    f.Int(8756, d.kind == 1 ? 1 : 0);  // summer time on for recorders
    // Summer time: last Sunday of March 02:00 to last Sunday of October 03:00,
    // each point as year, month, week (5: the last), weekday (0: Sunday), hour, minute.
    const int32_t start[6] = {2026, 3, 5, 0, 2, 0}, end[6] = {2026, 10, 5, 0, 3, 0};
    for (size_t i = 0; i < 6; ++i) {
        f.Int(8764 + 4 * i, start[i]);
        f.Int(8788 + 4 * i, end[i]);
    }
}

void AlarmOut(const DeviceSpec& d, std::vector<uint8_t>* block)
{
    Filler f(block, sizeof(ALARM_OUT_CONFIG_INFO));
    const int32_t outputs = d.alarmOut < 0 ? 0 : (d.alarmOut > 32 ? 32 : d.alarmOut);
    f.Int(12, outputs);
    for (int32_t i = 0; i < outputs; ++i)
        f.Int(16 + 8 * size_t(i), 0);  // mode: automatic; status: off
}

// The alarm inputs of a channel: the record of channel N holds the
// device's own input N (local kind) and the IP camera's alarm of a digital
// channel; the head says what the device supports.
void AlarmIn(const DeviceSpec& d, uint32_t command, int32_t channel, std::vector<uint8_t>* block)
{
    Filler f(block, sizeof(ALARM_IN_CONFIG_INFO));
    for (size_t flag : {0, 2, 4, 5, 8, 9, 10})  // phone report, type selector, FTP, log, PTZ, record, snapshot
        f.Byte(flag, 1);
    auto clamp32 = [](int n) { return int32_t(n < 0 ? 0 : (n > 32 ? 32 : n)); };
    const bool local = command == SETWERK_CMD_ALARM_IN_LOCAL && channel >= 0 && channel < d.alarmIn;
    f.Int(12, local ? 1 : 0);
    f.Int(16, clamp32(d.digitalChannels));
    f.Int(20, clamp32(d.channels));
    f.Int(24, clamp32(d.alarmOut));
    for (size_t at : {size_t(49948), size_t(28)}) {
        f.Byte(at, d.alarmIn > 0 ? 1 : 0);
        f.Int(at + 4, 1);  // normally open
        Linkage(f, at + 8, channel);
    }
}

// A detection record: the head (what the device supports, its channel and
// alarm-output counts), a middle sensitivity, and the linkage.
void Detection(const DeviceSpec& d, size_t size, size_t linkage, int32_t channel, std::vector<uint8_t>* block)
{
    Filler f(block, size);
    for (size_t flag = 0; flag < 6; ++flag)  // phone report, record, snapshot, FTP, PTZ, log
        f.Byte(flag, 1);
    auto clamp32 = [](int n) { return int32_t(n < 0 ? 0 : (n > 32 ? 32 : n)); };
    f.Int(8, clamp32(d.channels));
    f.Int(12, clamp32(d.digitalChannels));
    f.Int(16, clamp32(d.alarmOut));
    const bool motion = size == sizeof(MOTION_ALARM_CONFIG_INFO);
    // Blind and video-loss detection on; motion detection off until an operator
    // turns it on (its region watches the whole picture, which always moves).
    f.Byte(motion ? 28 : 20, motion ? 0 : 1);
    if (size != sizeof(VIDEO_LOSS_ALARM_CONFIG_INFO))
        f.Int(motion ? 32 : 24, 3);  // sensitivity: middle
    Linkage(f, linkage, channel);
    if (motion) {
        f.Int(20, 18);  // a 22 x 18 grid, all of it watched
        f.Int(24, 22);
        for (size_t row = 0; row < 18; ++row)
            f.Int(36 + 4 * row, 0x3FFFFF);
        f.Byte(1716, 1);
    }
}

// The abnormal events: every one offered and off; a recorder records on
// a network abort (and then shows no screen tip); storage low below 10 %.
void Abnormal(const DeviceSpec& d, std::vector<uint8_t>* block)
{
    Filler f(block, sizeof(ABNORMAL_ALARM_CONFIG_INFO));
    for (size_t flag : {0, 1, 2, 5, 6, 7, 8, 9})  // phone report, e-mail, buzzer, the five events
        f.Byte(flag, 1);
    f.Byte(10, d.kind == 1 ? 1 : 0);
    f.Byte(11, d.kind == 1 ? 1 : 0);
    f.Int(3132, 10);
    for (size_t at : {size_t(20), size_t(1576), size_t(3136), size_t(4708), size_t(6264)})
        Linkage(f, at, -1);
}

// Recording on every channel: automatic, all day, for every kind of recording.
void Recording(const DeviceSpec& d, std::vector<uint8_t>* block)
{
    Filler f(block, sizeof(RECORDSETTING_CONFIG));
    f.Byte(0, 1);                   // the alarm kind is offered
    f.Byte(1, d.kind == 1 ? 0 : 1);  // a camera records to its SD card
    f.Byte(2, d.kind == 1 ? 1 : 0);  // a recorder backs up to USB
    f.Int(8, 5);                    // pre-record seconds
    f.Int(16, 60);                  // file length, minutes
    f.Int(20, 2);                   // automatic
    WholeWeekToMidnight(f, 24);
    for (size_t day = 0; day < 7; ++day)
        f.Int(1200 + 24 * day, 1 | 2 | 4);  // general, alarm and detection recording
}

// Snapshots on every channel: off, the whole week scheduled for alarm and
// detection pictures.
void Snapshots(std::vector<uint8_t>* block)
{
    Filler f(block, sizeof(SDK_SnapshotConfig));
    f.Int(8, 0);  // off
    WholeWeekToMidnight(f, 12);
    for (size_t day = 0; day < 7; ++day)
        f.Int(1188 + 24 * day, 2 | 4);
}

// The network service blocks that offer choices.
void NetService(const DeviceSpec& d, int32_t service, size_t size, std::vector<uint8_t>* block)
{
    Filler f(block, size);
    if (service == 12) {  // FTP uploads: off, the standard port, the server's top folder
        f.Int(72, 21);
        f.Text(208, 260, "/");
    }
    if (service == 13) {  // Wi-Fi: off, a DHCP switch offered, a fixed address on its own network
        f.Byte(0, 1);
        f.Int(276, 1);
        f.Int(408, int32_t(Address("192.168.1." + std::to_string(100 + d.index))));
        f.Int(412, int32_t(Address("255.255.255.0")));
        f.Int(416, int32_t(Address("192.168.1.1")));
    }
    if (service == 29) {  // push messages: off; phones have subscribed
        f.Byte(0, 1);
        f.Text(5, 67, "push.example.net");
        f.Int(72, 7000);
        f.Text(76, 152, d.serial);
        f.Int(228, 3);
    }
    if (service == 19) {  // the RTSP service: on, where the camera serves its streams
        f.Byte(0, 1);
        f.Int(72, d.port + OnvifFace::kRtspPortOffset);
    }
    if (service == 14) {  // alarm centres: two protocols offered, the other slots empty
        const char* const kProtocols[] = {"HX-ALARM", "NONE", "SIA-DC09", "NONE", "NONE"};
        for (size_t i = 0; i < 5; ++i)
            f.Text(276 * i + 1, 64, kProtocols[i]);
        f.Int(136, 7200);
    }
    if (service == 8) {  // registration servers: two types offered
        const char* const kTypes[] = {"NanRui", "None", "HX-REG", "None", "None"};
        for (size_t i = 0; i < 5; ++i)
            f.Text(344 * i + 1, 64, kTypes[i]);
        f.Int(68, 60);  // update interval
    }
    if (service == -1004) {  // the network keyboard: the protocols the device speaks
        const char* const kTransfers[] = {"TCP", "UDP"};
        const char* const kKeyboards[] = {"NETKBD", "PELCO-KBD", "HX-KBD"};
        f.Text(1, 7, "TCP");
        f.Int(8, 9000);
        f.Text(12, 32, "NETKBD");
        f.Int(44, 1);
        f.Int(48, 2);
        for (size_t i = 0; i < 2; ++i)
            f.Text(52 + 32 * i, 32, kTransfers[i]);
        f.Int(1076, 3);
        for (size_t i = 0; i < 3; ++i)
            f.Text(1080 + 32 * i, 32, kKeyboards[i]);
    }
    if (service == 1001) {  // the dynamic DNS kinds the device can register with
        const char* const kinds[] = {"HX-DDNS", "CustomDDNS", "PrivateDDNS"};
        f.Int(0, 3);
        for (size_t i = 0; i < 3; ++i)
            f.Text(4 + 64 * i, 64, kinds[i]);
    }
}

// The serial line of every channel's PTZ head and the protocols the device speaks.
void Ptz(std::vector<uint8_t>* block)
{
    Filler f(block, sizeof(PTZ_CONFIG_INFO));
    const char* const kProtocols[] = {"PELCOD", "PELCOP"};
    for (size_t ch = 0; ch < 32; ++ch) {
        const size_t at = 1548 + 60 * ch;
        f.Text(at, 32, kProtocols[0]);    // protocol
        f.Int(at + 32, int32_t(ch + 1));  // address
        f.Int(at + 44, 8);                // data bits
        f.Int(at + 48, 1);                // stop bits
        f.Int(at + 52, 0);                // parity: none
        f.Int(at + 56, 9600);             // baud rate
    }
    f.Int(3468, 2);
    for (size_t i = 0; i < 2; ++i)
        f.Text(3472 + 32 * i, 32, kProtocols[i]);
}

// The image sensor of a channel: automatic exposure between 0 and 40 ms and
// the fixed shutter times the sensor offers (in the sensor's own order).
void CameraParam(std::vector<uint8_t>* block)
{
    Filler f(block, sizeof(CAMERA_PARAM_INFO));
    f.Int(4, 50);       // wide-dynamic level
    f.Int(8460, 50);    // AE reference
    f.Int(8480, 40000); // longest automatic exposure, microseconds
    f.Int(8484, 50);    // AGC upper limit
    f.Int(8488, 1);     // AGC on
    f.Int(8508, 1);     // IR-cut: automatic switch
    f.Int(8512, 30);    // day/night threshold
    f.Int(8516, 5);     // AE sensitivity
    f.Int(8520, 2);     // day NT level
    f.Int(8524, 3);     // night NT level
    const int32_t kShutters[] = {10000, 40000, 20000, 1000, 4000, 2000};
    f.Int(11012, 6);
    for (size_t i = 0; i < 6; ++i)
        f.Int(11016 + 4 * i, kShutters[i]);
}

// What the device overlays: its channel title top left and the time top
// right, both shown; four region masks in the picture's quarters, none shown.
// No title bitmap yet: the picture carries its own label until one is saved.
void Display(const DeviceSpec& d, std::vector<uint8_t>* block)
{
    Filler f(block, sizeof(OUTPUT_MODE_CONFIG_INFO));
    for (size_t k = 0; k < DISP_MASK_COUNT; ++k) {
        const size_t at = DISP_MASKS + DISP_MASK_BYTES * k;
        const int32_t x = int32_t(k % 2) * 4096, y = int32_t(k / 2) * 4096;
        f.Int(at, x + 1024);
        f.Int(at + 4, y + 1024);
        f.Int(at + 8, x + 3072);
        f.Int(at + 12, y + 3072);
    }
    f.Int(DISP_CHANNEL_TITLE, 256);
    f.Int(DISP_CHANNEL_TITLE + 4, 7168);
    f.Byte(DISP_CHANNEL_TITLE + DISP_TITLE_SHOWN, 1);
    f.Int(DISP_TIME_TITLE, 5120);
    f.Int(DISP_TIME_TITLE + 4, 256);
    f.Byte(DISP_TIME_TITLE + DISP_TITLE_SHOWN, 1);
    f.Text(DISP_TITLE_TEXT, 64, d.name);
    f.Text(DISP_CHANNEL_NAME, 43, d.name);
    f.Int(13576, 192);   // transparency
    f.Byte(13582, 1);    // alarm status shown
    f.Byte(13583, 1);    // record status shown
}

}  // namespace

bool RecordDefault(const DeviceSpec& d, uint32_t command, int32_t channel, std::vector<uint8_t>* block)
{
    if (command >= SETWERK_CMD_NET_SERVICE_BASE) {
        const int32_t service = int32_t(command - SETWERK_CMD_NET_SERVICE_BASE) - 0x8000;
        const int32_t size = Setwerk_NetServiceSize(service);
        if (size <= 0)
            return false;
        NetService(d, service, size_t(size), block);
        return true;
    }
    if ((command & 0xFFFF) == SETWERK_CMD_SEARCH_DEVICES) {
        block->assign(sizeof(SDK_NetDevList), 0);  // no camera answers on this network
        return true;
    }
    switch (command) {
    case SETWERK_CMD_SYSTEM_FUNCTION: SystemFunctions(d, block); return true;
    case SETWERK_CMD_VERSION_INFO: Version(d, block); return true;
    case SETWERK_CMD_NET_COMMON: Network(d, block); return true;
    case SETWERK_CMD_WIFI_SEARCH: Wifi(d, block); return true;
    case SETWERK_CMD_DISK_INFO: Disks(d, block); return true;
    case SETWERK_CMD_RECORD: Recording(d, block); return true;
    case SETWERK_CMD_SNAPSHOT: Snapshots(block); return true;
    case SETWERK_CMD_GENERAL: General(d, block); return true;
    case SETWERK_CMD_DEFAULT_SET:
        block->assign(SETWERK_RESUME_DEFAULT_READ, 0);
        std::memset(block->data(), 1, 3);  // communication, camera and encoding can be restored
        return true;
    case SETWERK_CMD_ENCODE: Encode(d, block); return true;
    case SETWERK_CMD_DISPLAY: Display(d, block); return true;
    case SETWERK_CMD_PTZ: Ptz(block); return true;
    case SETWERK_CMD_CAMERA_PARAM: CameraParam(block); return true;
    case SETWERK_CMD_ABNORMAL_ALARM: Abnormal(d, block); return true;
    case SETWERK_CMD_MOTION_ALARM: Detection(d, sizeof(MOTION_ALARM_CONFIG_INFO), 164, channel, block); return true;
    case SETWERK_CMD_SHELTER_ALARM: Detection(d, sizeof(SHELTER_ALARM_CONFIG_INFO), 28, channel, block); return true;
    case SETWERK_CMD_VIDEO_LOSS_ALARM:
        Detection(d, sizeof(VIDEO_LOSS_ALARM_CONFIG_INFO), 24, channel, block);
        return true;
    case SETWERK_CMD_ALARM_IN_LOCAL:
    case SETWERK_CMD_ALARM_IN_NET: AlarmIn(d, command, channel, block); return true;
    case SETWERK_CMD_ALARM_OUT: AlarmOut(d, block); return true;
    case SETWERK_CMD_USER_MANAGER: Accounts(d, block); return true;
    case SETWERK_CMD_DIG_CHANNEL: block->assign(sizeof(DIGIT_CHANNEL_CONFIG_INFO), 0); return true;
    case SETWERK_CMD_DIG_REMOTE_CHANNEL: block->assign(sizeof(DIGITAL_CHANNAEL_REMOTE_CHANNEL_INFO), 0); return true;
    case SETWERK_CMD_SEARCH_LOCAL_DEVICES: block->assign(sizeof(SDK_CONFIG_NET_COMMON_LIST), 0); return true;
    default: return false;
    }
}

bool RestoredBy(const RESUME_DEFAULT_INFO& r, uint32_t command)
{
    const uint8_t* on = r.flags;
    if (command >= SETWERK_CMD_NET_SERVICE_BASE)
        return on[6];
    switch (command) {
    case SETWERK_CMD_GENERAL: return on[3];
    case SETWERK_CMD_ENCODE: return on[4];
    case SETWERK_CMD_RECORD:
    case SETWERK_CMD_SNAPSHOT: return on[5];
    case SETWERK_CMD_NET_COMMON: return on[7];
    case SETWERK_CMD_ABNORMAL_ALARM:
    case SETWERK_CMD_MOTION_ALARM:
    case SETWERK_CMD_SHELTER_ALARM:
    case SETWERK_CMD_VIDEO_LOSS_ALARM:
    case SETWERK_CMD_ALARM_IN_LOCAL:
    case SETWERK_CMD_ALARM_IN_NET:
    case SETWERK_CMD_ALARM_OUT: return on[8];
    case SETWERK_CMD_PTZ:
    case SETWERK_CMD_CAMERA_PARAM: return on[9];
    case SETWERK_CMD_USER_MANAGER: return on[10];
    case SETWERK_CMD_DISPLAY: return on[11];
    default: return false;
    }
}

}  // namespace devsim
