// Discovery answers over arbitrary text: the probe match reader and the
// entry a match becomes. An entry needs a numeric IPv4 service address with
// a port in range, and every text of it ends inside its field.
#include <arpa/inet.h>

#include <cstring>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "OnvifWire.h"
#include "PartolaDiscovery.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<onvif::ProbeMatch> matches;
    if (!onvif::ReadProbeMatches(std::string(reinterpret_cast<const char*>(data), size), &matches))
        return 0;
    for (const onvif::ProbeMatch& match : matches) {
        PARTOLA_DISCOVERED entry;
        std::memset(&entry, 0x55, sizeof entry);
        if (!partola::EntryFromMatch(match, &entry))
            continue;
        if (!std::memchr(entry.Serial, 0, sizeof entry.Serial) || !std::memchr(entry.Name, 0, sizeof entry.Name) ||
            !std::memchr(entry.Endpoint, 0, sizeof entry.Endpoint) || !std::memchr(entry.Mac, 0, sizeof entry.Mac) ||
            !std::memchr(entry.ServiceUrl, 0, sizeof entry.ServiceUrl) || !std::memchr(entry.Address, 0, 16))
            fuzzing::Fail("a discovery text runs past its field");
        in_addr parsed{};
        if (inet_pton(AF_INET, entry.Address, &parsed) != 1 || entry.Port <= 0 || entry.Port > 65535)
            fuzzing::Fail("an entry without a usable address");
    }
    return 0;
}
