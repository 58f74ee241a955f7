#pragma once
// Runs test code in a child process inside a network namespace of its own,
// joined by a veth pair to a second namespace (the peer). Traffic of such a
// test stays inside the two namespaces; nothing reaches the machine's
// network. Needs the right to make namespaces (root); without it the run
// reports itself unavailable and the test skips.

#include <functional>
#include <string>

struct NetnsOptions {
    // Join a peer namespace (kNetnsLocalAddress here, kNetnsPeerAddress there).
    bool linkPeer = true;
    // The peer drops ICMP echo requests: an address that does not answer.
    bool peerIgnoresEcho = false;
};

constexpr const char* kNetnsLocalAddress = "10.254.77.1";
constexpr const char* kNetnsPeerAddress = "10.254.77.2";

struct NetnsRun {
    bool available = false;  // the namespaces were made and the body ran
    int exitCode = -1;       // what the body returned
    std::string output;      // what the body wrote to standard output and standard error
};

// Forks; the child enters a fresh network namespace (loopback up), sets up
// the peer, sends its standard output and standard error (Qt's messages) to
// the parent and runs `body`, whose result becomes its exit code (0-255). The
// child ends with _exit: no destructor of the parent's objects runs there.
NetnsRun RunInNetworkNamespace(const std::function<int()>& body, const NetnsOptions& options = {});
