#pragma once
// Socket helpers shared by both ends of the device protocol. All sockets are
// non-blocking and close-on-exec.

#include <cstdint>
#include <string>

namespace devproto {

// Dotted IPv4 text <-> number in network byte order (as in struct in_addr).
bool ParseIPv4(const std::string& text, uint32_t* address);
std::string FormatIPv4(uint32_t address);

// Connects within `timeoutMs`. Returns the socket, or -1 with `result` set:
// kErrNotFound when nobody listens or the host is unreachable, kErrTimeout
// when the connect does not complete in time, kErrBadArgument for an address
// that is no dotted IPv4 text.
int ConnectTcp(const std::string& address, int port, int timeoutMs, int32_t* result);

// A listening socket on address:port (SO_REUSEADDR), or -1 with `error` set.
int ListenTcp(const std::string& address, int port, std::string* error);
// Accepts one pending connection (non-blocking), or -1.
int AcceptTcp(int listenFd);

// A UDP socket bound to address:port (port 0: any). With `broadcast` the
// socket may send to broadcast addresses.
int OpenUdp(const std::string& address, int port, bool broadcast, std::string* error);
bool SendDatagram(int fd, uint32_t address, int port, const void* data, size_t size);

}  // namespace devproto
