/*
 * Sends one WS-Discovery probe over UDP to the configured targets and gathers the answers until
 * the wait is over or the caller's array is full. ProbeTargets builds the target list from the
 * settings, and Discover sends to it and then reads replies on the same socket. EntryFromMatch
 * turns a parsed match into a fixed-size entry, with Scope, Decode and Copy filling its text
 * fields. A match without a usable IPv4 http address yields no entry.
 */
#include "PartolaDiscovery.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QRegularExpression>
#include <QStringList>
#include <QVariant>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <set>

#include "InstallSettings.h"

namespace partola {

namespace {

struct Endpoint {
    in_addr_t address;  // network order
    int port;
};

// Joining the setting and splitting it again accepts both a comma list and a single string with
// spaces in it. Unusable items are logged and skipped, so one typing error does not cost the other
// targets.
std::vector<Endpoint> ProbeTargets()
{
    std::vector<Endpoint> targets;
    if (InstallSettings::value(QStringLiteral("LanSearch/Multicast"), true).toBool())
        targets.push_back(Endpoint{inet_addr(onvif::kDiscoveryGroup), onvif::kDiscoveryPort});
    const QString listed = InstallSettings::value(QStringLiteral("LanSearch/Targets")).toStringList().join(',');
    for (const QString& item : listed.split(QRegularExpression(QStringLiteral("[,\\s]+")), Qt::SkipEmptyParts)) {
        const int colon = item.indexOf(QLatin1Char(':'));
        const std::string host = (colon < 0 ? item : item.left(colon)).toStdString();
        const int port = colon < 0 ? onvif::kDiscoveryPort : item.mid(colon + 1).toInt();
        // toInt gives 0 for text that is no number, so the range check also rejects entries such
        // as "host:abc". Host names fail inet_pton, since nothing here resolves names.
        in_addr parsed{};
        if (inet_pton(AF_INET, host.c_str(), &parsed) != 1 || port <= 0 || port > 65535) {
            std::fprintf(stderr, "partola: LanSearch/Targets entry \"%s\" is no IPv4 address[:port]\n",
                         item.toLocal8Bit().constData());
            continue;
        }
        targets.push_back(Endpoint{parsed.s_addr, port});
    }
    return targets;
}

// Undoes percent encoding: "Gate%20East" becomes "Gate East". A '%' without two characters after
// it is copied as it stands.
std::string Decode(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            out += char(std::strtol(text.substr(i + 1, 2).c_str(), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// The value of scope onvif://www.onvif.org/<key>/<value>.
std::string Scope(const onvif::ProbeMatch& match, const std::string& key)
{
    // The trailing slash keeps a key from matching a longer one that begins alike. The first
    // matching scope wins, and a missing key gives an empty string.
    const std::string prefix = "onvif://www.onvif.org/" + key + "/";
    for (const std::string& scope : match.scopes)
        if (scope.rfind(prefix, 0) == 0)
            return Decode(scope.substr(prefix.size()));
    return std::string();
}

// Cuts text that is too long to size - 1 characters and still terminates it.
void Copy(char* out, size_t size, const std::string& text)
{
    std::snprintf(out, size, "%s", text.c_str());
}

// The steady clock keeps the wait correct when the system time is set meanwhile.
int64_t NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

// Takes the first address that passes the checks. On false the entry is left unwritten, because it
// is cleared only after them.
bool EntryFromMatch(const onvif::ProbeMatch& match, PARTOLA_DISCOVERED* entry)
{
    for (const std::string& xaddr : match.xaddrs) {
        // http://address[:port]/path
        if (xaddr.rfind("http://", 0) != 0)
            continue;
        const size_t hostStart = 7;
        const size_t pathStart = xaddr.find('/', hostStart);
        const std::string hostPort = xaddr.substr(hostStart, pathStart == std::string::npos ? std::string::npos
                                                                                            : pathStart - hostStart);
        // Without a colon substr takes the whole text as host and the port is 80; ":8080" gives
        // 8080.
        const size_t colon = hostPort.find(':');
        const std::string host = hostPort.substr(0, colon);
        const int port = colon == std::string::npos ? 80 : std::atoi(hostPort.c_str() + colon + 1);
        in_addr parsed{};
        if (inet_pton(AF_INET, host.c_str(), &parsed) != 1 || port <= 0 || port > 65535)
            continue;
        std::memset(entry, 0, sizeof *entry);
        Copy(entry->Serial, sizeof entry->Serial, Scope(match, "serial"));
        Copy(entry->Name, sizeof entry->Name, Scope(match, "name"));
        // A missing or different type counts as a camera.
        entry->DeviceKind = Scope(match, "type") == "NetworkVideoRecorder" ? PARTOLA_KIND_RECORDER
                                                                            : PARTOLA_KIND_CAMERA;
        Copy(entry->Endpoint, sizeof entry->Endpoint, match.endpoint);
        // The longest dotted IPv4 text has 15 characters, which with the terminator makes 16.
        Copy(entry->Address, 16, host);
        Copy(entry->Mac, sizeof entry->Mac, Scope(match, "mac"));
        Copy(entry->ServiceUrl, sizeof entry->ServiceUrl, xaddr);
        entry->Port = port;
        return true;
    }
    return false;
}

int Discover(PARTOLA_DISCOVERED* entries, int capacity, int waitMs, std::string* error)
{
    const std::vector<Endpoint> targets = ProbeTargets();
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        *error = std::strerror(errno);
        return -1;
    }
    // One hop keeps the multicast probe on the local network; unicast targets are not affected by
    // this option.
    const unsigned char ttl = 1;
    ::setsockopt(fd, IPPROTO_IP, IP_MULTICAST_TTL, &ttl, sizeof ttl);
    const std::string messageId = onvif::RandomUuid();
    const std::string probe = onvif::ProbeMessage(messageId);
    for (const Endpoint& t : targets) {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = t.address;
        to.sin_port = htons(uint16_t(t.port));
        ::sendto(fd, probe.data(), probe.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    }
    int found = 0;
    std::set<std::string> seen;
    // A negative wait counts as zero: the probes still go out, but no answer is read.
    const int64_t end = NowMs() + (waitMs > 0 ? waitMs : 0);
    std::vector<char> datagram(65536);
    // Each poll gets only the time left. With waitMs 3000 and an answer after 1200 ms, the next
    // poll waits at most 1800 ms.
    for (int64_t now = NowMs(); now < end && found < capacity; now = NowMs()) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, int(end - now)) <= 0)
            continue;
        const ssize_t n = ::recv(fd, datagram.data(), datagram.size(), 0);
        if (n <= 0)
            continue;
        std::vector<onvif::ProbeMatch> matches;
        if (!onvif::ReadProbeMatches(std::string(datagram.data(), size_t(n)), &matches))
            continue;  // not a match answer, or malformed: ignored
        for (const onvif::ProbeMatch& match : matches) {
            PARTOLA_DISCOVERED entry;
            // One datagram can hold several matches, so the capacity is checked here as well as in
            // the outer loop.
            if (found >= capacity || !EntryFromMatch(match, &entry))
                continue;
            // A device may answer more than once, for example when it is both in the group and a
            // listed target. The id is recorded only after an entry was made, so an unusable match
            // does not block a later good one.
            if (!seen.insert(match.endpoint.empty() ? std::string(entry.ServiceUrl) : match.endpoint).second)
                continue;
            entries[found++] = entry;
        }
    }
    ::close(fd);
    return found;
}

}  // namespace partola
