#pragma once
// Reachability check by one ICMP echo request, with the console trace of a
// classic ping on standard output.

#include <cstddef>
#include <cstdint>

// True when a matching reply came back within `timeoutMs`. The host is a
// dotted IPv4 address or a host name. Without permission for any ICMP socket
// the host counts as unreachable.
bool PingHost(const char* host, int timeoutMs);

namespace ping_detail {

constexpr size_t kEchoRequestSize = 40;

// Builds the 40-byte request: type 8, code 0, checksum, identifier (bytes as
// given, little-endian pid), sequence 0, 32 bytes of 0x45.
void BuildEchoRequest(uint16_t identifier, uint8_t out[kEchoRequestSize]);

uint16_t InternetChecksum(const uint8_t* data, size_t length);

// Whether a packet received on a raw socket (IP header first) answers the
// request with `identifier` to `target` (network order): an echo reply from
// the target, or a time-exceeded message quoting a request to the target,
// whose quoted headers lie within the received bytes.
bool MatchesRawReply(const uint8_t* packet, size_t length, uint16_t identifier,
                     uint32_t target, uint32_t sender);

}  // namespace ping_detail
