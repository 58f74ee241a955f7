#pragma once
// What a simulated device does with the servers its network records name:
// it asks an NTP server the time (SNTP over UDP) and tries an SMTP server
// (a TCP connect and the server's "220" greeting). Both run on the
// simulator's loop and never block it; each ends in its callback exactly
// once, on the loop, after the call returned and within its time limit. The simulated network is loopback: a server
// outside 127.0.0.0/8 (or named by anything but a dotted address) is not
// tried and counts as unreachable.

#include <cstdint>
#include <functional>
#include <string>

#include "PollLoop.h"

namespace devsim {

// Seconds since 1970 (UTC) on success; the reason otherwise.
using NtpAnswer = std::function<void(bool ok, int64_t utcSeconds, const std::string& why)>;
using SmtpAnswer = std::function<void(bool ok, const std::string& why)>;

constexpr int kNtpWaitMs = 2000;
// Within the client's wait for a configuration write's answer.
constexpr int kSmtpWaitMs = 2000;

// Asks server:port from a socket on `localAddress` (the device's own).
void AskNtpTime(devproto::PollLoop& loop, const std::string& localAddress, const std::string& server, int port,
                NtpAnswer done);
void TrySmtpServer(devproto::PollLoop& loop, const std::string& server, int port, SmtpAnswer done);

// True for a dotted IPv4 address in 127.0.0.0/8.
bool OnLoopback(const std::string& address);

}  // namespace devsim
