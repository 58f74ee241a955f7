#pragma once
// The client side of the search road (UDP): the LAN search and the network
// change go datagram by datagram to the broadcast address (unless
// "install.ini" switches it off) and to the extra targets it lists. Used by
// every device library that speaks the device protocol.

#include <cstdint>
#include <functional>
#include <vector>

#include "DeviceProtocol.h"
#include "PollLoop.h"

namespace devproto {

struct SearchTarget {
    uint32_t address;  // network byte order; 0xFFFFFFFF is the broadcast address
    int port;
};

// "LanSearch/Broadcast" (default true) and "LanSearch/Targets" of "install.ini".
std::vector<SearchTarget> SearchTargets();
bool HasBroadcast(const std::vector<SearchTarget>& targets);

// A UDP socket that may reach every target (broadcast only when listed), or -1.
int OpenSearchSocket(const std::vector<SearchTarget>& targets);
void SendToAll(int fd, const std::vector<SearchTarget>& targets, const std::vector<uint8_t>& datagram);

// Receives answers to request `seq` of `type` until the deadline or until
// `onAnswer` returns true.
void ReceiveAnswers(int fd, MessageType type, uint32_t seq, Clock::time_point deadline,
                    const std::function<bool(const Message&)>& onAnswer);

// A random request number, never 0.
uint32_t NewSearchSeq();

// Sends the search to the targets and hands each device's first answer to
// `onAnswer` until `waitMs` has passed or `onAnswer` returns true.
void SearchLan(int waitMs, const std::function<bool(const WireSearchAnswer&)>& onAnswer);

}  // namespace devproto
