#pragma once
// WS-Discovery: probes the multicast group (unless "LanSearch/Multicast" is
// false in install.ini) and every address of "LanSearch/Targets", and turns
// the ProbeMatches into discovery entries.

#include <string>
#include <vector>

#include "OnvifWire.h"
#include "partola.h"

namespace partola {

// Number of devices written (at most `capacity`), or -1 with the reason.
int Discover(PARTOLA_DISCOVERED* entries, int capacity, int waitMs, std::string* error);

// One entry from a match; false when the match names no device service.
bool EntryFromMatch(const onvif::ProbeMatch& match, PARTOLA_DISCOVERED* entry);

}  // namespace partola
