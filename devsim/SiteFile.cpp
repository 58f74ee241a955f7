/*
 * Turns the text of a site file into a checked SiteSpec. ParseSite walks the lines, remembers the
 * current section and passes each device setting to ApplyDeviceKey for the device opened last.
 * Check runs after the last line, because its search for duplicates needs the whole list, and it
 * also fills in what the text left out. Error texts grow on the way out: a helper gives the
 * reason, ParseSite puts the line and key before it, and LoadSiteFile the path. MakeSite needs no
 * text; it builds devices from a count and sends them through the same Check.
 */
#include "SiteFile.h"

#include <cctype>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>

#include "NetUtil.h"
#include "PrivateFrame.h"

namespace devsim {

namespace {

// A carriage return counts as white space, so files with CRLF line ends read the same. Text of
// nothing but blanks becomes empty.
std::string Trim(const std::string& s)
{
    size_t b = 0, e = s.size();
    // The cast is needed because isspace is undefined for negative char values, which bytes above
    // 127 can be.
    while (b < e && std::isspace(static_cast<unsigned char>(s[b])))
        ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1])))
        --e;
    return s.substr(b, e - b);
}

// On failure *out keeps its old value, so a default in the spec survives a bad setting.
bool ToInt(const std::string& text, int low, int high, int* out)
{
    if (text.empty())
        return false;
    size_t used = 0;
    long v = 0;
    // stol throws when there are no digits and when the number does not fit a long; both simply
    // count as not a number.
    try {
        v = std::stol(text, &used, 10);
    } catch (...) {
        return false;
    }
    // The length test refuses trailing text such as "12x", which stol would read as 12. The range
    // is tested while the value is still a long, before it is narrowed to int.
    if (used != text.size() || v < low || v > high)
        return false;
    *out = int(v);
    return true;
}

std::string DefaultAddress(int index) { return "127.0.0." + std::to_string(2 + index); }

std::string DefaultMac(int index)
{
    char text[24];
    // The leading 02 marks a locally administered address, so it cannot match a manufacturer's.
    // Index 9 ends in 0a.
    std::snprintf(text, sizeof text, "02:48:56:00:00:%02x", unsigned(index + 1));
    return text;
}

std::string DefaultSerial(int index)
{
    char text[24];
    // Index 0 gives HX00000000010001, 16 characters and so well within the 31 that Check allows.
    std::snprintf(text, sizeof text, "HX%014d", 10000 + index + 1);
    return text;
}

// Separators do not matter: 02:48:56:00:00:01 and 024856000001 both come down to the same 12
// digits.
bool ValidMac(const std::string& mac)
{
    const std::string n = NormalisedMac(mac);
    if (n.size() != 12)
        return false;
    for (char c : n)
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return false;
    return true;
}

// "930000/412345, 23000/22000 redundant": the partitions of one disk.
bool ParseDisk(const std::string& value, std::vector<PartitionSpec>* disk, std::string* why)
{
    *why = "expects partitions as total/free MB with an optional type (rw, ro, redundant, snapshot), "
           "at most " + std::to_string(kMaxPartitions) + ", separated by commas";
    // The reason is already set above, so each failure below can simply return. After a success
    // that text means nothing.
    std::istringstream in(value);
    std::string item;
    while (std::getline(in, item, ',')) {
        std::istringstream words(Trim(item));
        std::string sizes, type, extra;
        words >> sizes >> type >> extra;
        const size_t slash = sizes.find('/');
        PartitionSpec p;
        // The order of the tests matters: the slash must be known to exist before the text is cut
        // there, and the total must be read before it can bound the free space. So 100/40 passes
        // and 100/200 is refused, as is an empty item between two commas.
        if (!extra.empty() || slash == std::string::npos ||
            !ToInt(sizes.substr(0, slash), 0, 0x7FFFFFFF, &p.totalMb) ||
            !ToInt(sizes.substr(slash + 1), 0, p.totalMb, &p.freeMb))
            return false;
        if (type.empty() || type == "rw") p.type = 0;
        else if (type == "ro") p.type = 1;
        else if (type == "redundant") p.type = 3;
        else if (type == "snapshot") p.type = 4;
        else return false;
        if (disk->size() == size_t(kMaxPartitions))
            return false;
        disk->push_back(p);
    }
    // An empty value has no items at all and is refused here.
    return !disk->empty();
}

// The reason is worded to follow the key name, as in "port expects a whole number from 1 to
// 65535". Free texts such as address, mac or user are taken as they are; Check judges them once
// the whole site is read.
bool ApplyDeviceKey(DeviceSpec& d, const std::string& key, const std::string& value, std::string* why)
{
    auto number = [&](int low, int high, int* out) {
        if (ToInt(value, low, high, out))
            return true;
        *why = "expects a whole number from " + std::to_string(low) + " to " + std::to_string(high);
        return false;
    };
    if (key == "name") d.name = value;
    else if (key == "family") return number(0, 255, &d.family);
    else if (key == "kind") {
        if (value == "camera") d.kind = 0;
        else if (value == "recorder") d.kind = 1;
        else { *why = "is camera or recorder"; return false; }
    }
    else if (key == "address") d.address = value;
    else if (key == "port") return number(1, 65535, &d.port);
    else if (key == "user") d.user = value;
    else if (key == "password") d.password = value;
    else if (key == "channels") return number(0, kMaxChannels, &d.channels);
    else if (key == "digital_channels") return number(0, kMaxChannels, &d.digitalChannels);
    else if (key == "alarm_in") return number(0, 64, &d.alarmIn);
    else if (key == "alarm_out") return number(0, 64, &d.alarmOut);
    else if (key == "serial") d.serial = value;
    else if (key == "mac") d.mac = value;
    else if (key == "device_type") return number(0, 1000000, &d.deviceType);
    else if (key == "version") d.version = value;
    else if (key == "reboot_delay_ms") return number(0, 600000, &d.rebootDelayMs);
    else if (key == "encode_channels") return number(0, kMaxChannels, &d.encodeChannels);
    else if (key == "search_serial") {
        if (value == "yes") d.searchSerial = true;
        else if (value == "no") d.searchSerial = false;
        else { *why = "is yes or no"; return false; }
    }
    else if (key == "access_point") {
        std::vector<std::string> parts;
        std::istringstream fields(value);
        for (std::string part; std::getline(fields, part, ',');)
            parts.push_back(Trim(part));
        AccessPoint ap;
        // The count comes first, since the later tests index all four parts. The limits are in
        // bytes, so a name with multi-byte characters holds fewer than 35 of them.
        if (parts.size() != 4 || parts[0].empty() || parts[0].size() > 35 || !ToInt(parts[1], 0, 5, &ap.level) ||
            parts[2].size() > 31 || parts[3].size() > 31) {
            *why = "is name, signal level 0-5, encryption, authentication (texts of at most 35, 31 and 31 bytes)";
            return false;
        }
        // Tested before anything is added, so a refused line leaves the list as it was.
        if (d.accessPoints.size() >= size_t(kMaxAccessPoints)) {
            *why = "lists at most " + std::to_string(kMaxAccessPoints) + " networks";
            return false;
        }
        ap.ssid = parts[0];
        ap.encryption = parts[2];
        ap.authMode = parts[3];
        d.accessPoints.push_back(ap);
    }
    else if (key == "audio") {
        if (value == "alaw") d.audioCodec = PRIVATE_AUDIO_ALAW;
        else if (value == "mulaw") d.audioCodec = PRIVATE_AUDIO_MULAW;
        else if (value == "none") d.audioCodec = 0;
        else { *why = "is alaw, mulaw or none"; return false; }
    }
    else if (key == "disk") {
        // The first disk line drops the disks the spec starts with, and later lines add to the
        // list. If "none" is that first line, the list stays empty.
        if (!d.disksGiven)
            d.disks.clear();
        d.disksGiven = true;
        if (value == "none")
            return true;
        if (d.disks.size() == size_t(kMaxDisks)) {
            *why = "is given for at most " + std::to_string(kMaxDisks) + " disks";
            return false;
        }
        // Parsed into a local list, so a bad partition never leaves half a disk in the device.
        std::vector<PartitionSpec> disk;
        if (!ParseDisk(value, &disk, why))
            return false;
        d.disks.push_back(disk);
    }
    else { *why = "is not a device setting"; return false; }
    return true;
}

// Stops at the first problem, with the devices before it already filled in, so the site is usable
// only when this returns true.
bool Check(SiteSpec* site, std::string* error)
{
    if (site->devices.size() > size_t(kMaxDevices)) {
        *error = "a site holds at most " + std::to_string(kMaxDevices) + " devices";
        return false;
    }
    std::set<std::string> endpoints, macs, serials;
    for (DeviceSpec& d : site->devices) {
        const std::string where = "device " + std::to_string(d.index + 1);
        if (d.address.empty())
            d.address = DefaultAddress(d.index);
        if (d.mac.empty())
            d.mac = DefaultMac(d.index);
        if (d.serial.empty())
            d.serial = DefaultSerial(d.index);
        if (d.name.empty())
            d.name = "Device " + std::to_string(d.index + 1);
        uint32_t ip = 0;
        // ParseIPv4 gives network byte order, so the low byte is the first octet on a
        // little-endian host.
        if (!devproto::ParseIPv4(d.address, &ip) || (ip & 0xFF) != 127) {
            *error = where + ": address " + d.address + " is not in 127.0.0.0/8";
            return false;
        }
        if (!ValidMac(d.mac)) {
            *error = where + ": mac " + d.mac + " is not 12 hex digits";
            return false;
        }
        if (d.totalChannels() < 1) {
            *error = where + ": needs at least one channel";
            return false;
        }
        if (d.user.empty()) {
            *error = where + ": needs a user";
            return false;
        }
        // insert reports false in second when the entry was there before. Address and port form
        // the key together, so devices may share an address on different ports.
        if (!endpoints.insert(d.address + ":" + std::to_string(d.port)).second) {
            *error = where + ": " + d.address + ":" + std::to_string(d.port) + " is taken by another device";
            return false;
        }
        // Compared in normalised form, so AA-BB and aa:bb spellings of one address are found to be
        // the same.
        if (!macs.insert(NormalisedMac(d.mac)).second) {
            *error = where + ": mac " + d.mac + " is taken by another device";
            return false;
        }
        if (!serials.insert(d.serial).second) {
            *error = where + ": serial " + d.serial + " is taken by another device";
            return false;
        }
        if (d.serial.size() > 31 || d.name.size() > 63 || d.user.size() > 63 || d.password.size() > 63) {
            *error = where + ": serial, name, user or password too long";
            return false;
        }
    }
    return true;
}

}  // namespace

// Only colons and dashes are removed; other odd characters stay in, so that ValidMac still sees
// and refuses them.
std::string NormalisedMac(const std::string& mac)
{
    std::string n;
    for (char c : mac)
        if (c != ':' && c != '-')
            n += char(std::tolower(static_cast<unsigned char>(c)));
    return n;
}

// The site is reset first and filled line by line, so after a failure it holds only part of the
// text.
bool ParseSite(const std::string& text, const std::string& baseDir, SiteSpec* site, std::string* error)
{
    *site = SiteSpec();
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    enum { None, Site, Device } section = None;
    while (std::getline(in, line)) {
        ++lineNo;
        const std::string where = "line " + std::to_string(lineNo) + ": ";
        const std::string t = Trim(line);
        // A comment has to start its line. A # or ; further on belongs to the value, so a password
        // may contain one.
        if (t.empty() || t[0] == '#' || t[0] == ';')
            continue;
        if (t.front() == '[') {
            if (t == "[site]") {
                section = Site;
            } else if (t == "[device]") {
                section = Device;
                DeviceSpec d;
                // The index is the position in the list, from 0; the messages of Check count from
                // 1.
                d.index = int(site->devices.size());
                site->devices.push_back(d);
            } else {
                *error = where + "unknown section " + t;
                return false;
            }
            continue;
        }
        // Only the first equals sign splits the line, so "password = a=b" gives the value a=b.
        const size_t eq = t.find('=');
        if (eq == std::string::npos) {
            *error = where + "expected key = value";
            return false;
        }
        const std::string key = Trim(t.substr(0, eq));
        const std::string value = Trim(t.substr(eq + 1));
        std::string why;
        if (section == Site) {
            if (key == "state") {
                // A relative folder is taken from the site file's folder, not the working
                // directory: "kept" with base /srv/site becomes /srv/site/kept. An empty value
                // stays empty.
                site->stateDir = value.empty() || value[0] == '/' ? value : baseDir + "/" + value;
            } else if (key == "clip_seconds") {
                if (!ToInt(value, 1, 10, &site->clipSeconds)) {
                    *error = where + "clip_seconds expects 1 to 10";
                    return false;
                }
            } else {
                *error = where + key + " is not a site setting";
                return false;
            }
        } else if (section == Device) {
            // back() is valid here because the Device section is entered only by adding a device.
            if (!ApplyDeviceKey(site->devices.back(), key, value, &why)) {
                *error = where + key + " " + why;
                return false;
            }
        } else {
            *error = where + "setting outside a section";
            return false;
        }
    }
    // Messages from Check name the device but no line, since every line has been read by now.
    return Check(site, error);
}

bool LoadSiteFile(const std::string& path, SiteSpec* site, std::string* error)
{
    std::ifstream in(path);
    if (!in) {
        *error = "cannot read the site file " + path;
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    const size_t slash = path.find_last_of('/');
    // "site.conf" gives ".", "/srv/site.conf" gives "/srv", and "/site.conf" gives an empty base,
    // which still works because ParseSite adds the slash.
    const std::string base = slash == std::string::npos ? "." : path.substr(0, slash);
    if (!ParseSite(text.str(), base, site, error)) {
        *error = path + ": " + *error;
        return false;
    }
    return true;
}

std::string OffsetAddress(const std::string& first, int offset)
{
    uint32_t ip = 0;
    if (!devproto::ParseIPv4(first, &ip))
        return std::string();
    const uint32_t host = __builtin_bswap32(ip) + uint32_t(offset);
    return devproto::FormatIPv4(__builtin_bswap32(host));
}

// A count above kMaxDevices is cut to it, and zero or less gives a site without devices.
SiteSpec MakeSite(int count, const std::string& stateDir, const std::string& firstAddress)
{
    SiteSpec site;
    site.stateDir = stateDir;
    for (int i = 0; i < count && i < kMaxDevices; ++i) {
        DeviceSpec d;
        d.index = i;
        // If firstAddress cannot be parsed this is empty, and Check puts the default address in
        // its place.
        d.address = OffsetAddress(firstAddress, i);
        site.devices.push_back(d);
    }
    std::string ignored;
    // Called for the names, MACs and serials it fills in; its verdict is not passed on to the
    // caller.
    Check(&site, &ignored);
    return site;
}

}  // namespace devsim
