#pragma once
// The site file: the simulated devices one simulator hosts.
//
//   # comment
//   [site]
//   state = demo.state        # folder of the kept configuration (relative: to the site file)
//   clip_seconds = 2          # length of the looped clips
//
//   [device]                  # one section per device, in order
//   name = Gate camera
//   family = 0                # 0 device SDK, 1 camera web services, 5 P2P
//   kind = camera             # camera | recorder
//   address = 127.0.0.2       # default 127.0.0.(1 + n) for the n-th device
//   port = 34567
//   user = admin
//   password =
//   channels = 1              # analog channels
//   digital_channels = 0
//   alarm_in = 1
//   alarm_out = 1
//   serial = ...              # default derived from the position
//   mac = 02:48:56:00:00:01   # default derived from the position
//   device_type = 0
//   version = V1.0.0
//   reboot_delay_ms = 3000
//   search_serial = yes       # no: search answers carry no serial (older firmware)
//   audio = alaw              # sound of the live streams: alaw, mulaw or none
//   access_point = Lab, 5, AES, WPA2PSK   # a Wi-Fi network the device sees: name,
//                             # signal level 0-5, encryption, authentication; one line each
//   disk = 930000/412345, 23000/22000 redundant
//                             # one line per physical disk (at most 8): its partitions (at most 4)
//                             # as total/free MB and a type (rw, ro, redundant, snapshot; rw when
//                             # left out); "disk = none" for a device without disks. Without a
//                             # disk line a camera has one disk and a recorder two.
//   encode_channels = 4       # channels the encoding power carries at full size (default: all)
//
// Addresses must lie in 127.0.0.0/8: the simulator hosts on loopback only.

#include <string>
#include <vector>

namespace devsim {

constexpr int kMaxDevices = 36;
constexpr int kMaxChannels = 64;

// A wireless network a device sees.
struct AccessPoint {
    std::string ssid;
    int level = 0;            // 0 no signal .. 5 excellent
    std::string encryption;   // "WEP", "AES", "TKIP", "NONE", ...
    std::string authMode;     // "WPA2PSK", "OPEN", ...
};
constexpr int kMaxAccessPoints = 32;
// A partition of a simulated disk.
struct PartitionSpec {
    int type = 0;     // 0 read/write, 1 read only, 3 redundant, 4 snapshot
    int totalMb = 0;
    int freeMb = 0;
};
constexpr int kMaxDisks = 8;
constexpr int kMaxPartitions = 4;

struct DeviceSpec {
    int index = 0;            // 0-based position in the site
    std::string name;
    int family = 0;
    int kind = 0;             // 0 camera, 1 recorder
    std::string address;
    int port = 34567;
    std::string user = "admin";
    std::string password;
    int channels = 1;
    int digitalChannels = 0;
    int alarmIn = 1;
    int alarmOut = 1;
    std::string serial;
    std::string mac;          // "02:48:56:00:00:01"
    int deviceType = 0;
    std::string version = "V1.0.0";
    int rebootDelayMs = 3000;
    bool searchSerial = true;  // false: the serial is left out of search answers
    int audioCodec = 14;       // codec byte of the live streams' sound (14 A-law, 10 mu-law), 0 none
    std::vector<AccessPoint> accessPoints;  // none listed: the simulator's three
    bool disksGiven = false;   // false: the disks of the device's kind
    std::vector<std::vector<PartitionSpec>> disks;  // physical disk n, its partitions
    int encodeChannels = -1;   // channels the encoding power carries at full size; -1 every channel

    int totalChannels() const { return channels + digitalChannels; }
};

struct SiteSpec {
    std::vector<DeviceSpec> devices;
    std::string stateDir;     // empty: nothing is kept
    int clipSeconds = 2;
};

// Parses site text; relative state folders are taken against `baseDir`.
bool ParseSite(const std::string& text, const std::string& baseDir, SiteSpec* site, std::string* error);
bool LoadSiteFile(const std::string& path, SiteSpec* site, std::string* error);

// A site of `count` one-channel cameras at `firstAddress` and up (tests, bench).
SiteSpec MakeSite(int count, const std::string& stateDir, const std::string& firstAddress = "127.0.0.2");
// The address `offset` places after `first` ("127.0.0.2" + 3 = "127.0.0.5").
std::string OffsetAddress(const std::string& first, int offset);

// "02:48:56:00:00:01" -> "024856000001" (lower case, separators dropped).
std::string NormalisedMac(const std::string& mac);

}  // namespace devsim
