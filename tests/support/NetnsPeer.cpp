/*
 * Forks a child, puts it in a network namespace of its own, runs the caller's body there and
 * gathers what it prints through a pipe. The parent makes the named peer namespace before the fork
 * and deletes it once the child has ended; the child builds the veth pair between them. A mark
 * printed ahead of the body tells a run that took place from a setup that failed.
 */
#include "NetnsPeer.h"

#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {

// Written by the child once the namespaces stand, before the body runs.
const char kReadyMark[] = "#NETNS-READY\n";

int Sh(const std::string& command)
{
    return std::system((command + " >/dev/null 2>&1").c_str());
}

bool SetUpChildNamespace(const std::string& peer, const NetnsOptions& options)
{
    // Affects the calling process alone, so it must run in the child: the parent keeps its own
    // network.
    if (::unshare(CLONE_NEWNET) != 0)
        return false;
    if (Sh("ip link set lo up") != 0)
        return false;
    if (!options.linkPeer)
        return true;
    const std::string inPeer = "ip netns exec " + peer + " ";
    // The commands are joined with &&, so the first that fails ends the chain and its status is
    // what the caller sees.
    const std::string setup =
        "ip link add hxa type veth peer name hxb netns " + peer +
        " && ip addr add " + kNetnsLocalAddress + "/30 dev hxa && ip link set hxa up"
        " && " + inPeer + "ip addr add " + kNetnsPeerAddress + "/30 dev hxb"
        " && " + inPeer + "ip link set hxb up"
        " && " + inPeer + "ip link set lo up"
        " && " + inPeer + "sysctl -qw net.ipv4.icmp_echo_ignore_all=" +
        (options.peerIgnoresEcho ? "1" : "0");
    return Sh(setup) == 0;
}

}  // namespace

NetnsRun RunInNetworkNamespace(const std::function<int()>& body, const NetnsOptions& options)
{
    NetnsRun run;
    static int serial = 0;
    // The process id separates test programs running side by side, the counter separates runs
    // within one program.
    const std::string peer = "hx-peer-" + std::to_string(::getpid()) + "-" + std::to_string(++serial);
    if (options.linkPeer && Sh("ip netns add " + peer) != 0)
        return run;

    int pipeFd[2];
    if (::pipe(pipeFd) != 0) {
        if (options.linkPeer)
            Sh("ip netns del " + peer);
        return run;
    }
    // Text still buffered here would be copied by the fork and printed a second time from the
    // child.
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeFd[0]);
        if (!SetUpChildNamespace(peer, options))
            ::_exit(0);  // no ready mark: unavailable
        ::dup2(pipeFd[1], 1);
        ::dup2(pipeFd[1], 2);   // Qt's messages too
        std::fputs(kReadyMark, stdout);
        std::fflush(stdout);
        const int code = body();
        std::fflush(stdout);
        std::fflush(stderr);
        ::_exit(code & 0xff);
    }
    ::close(pipeFd[1]);
    std::string output;
    char buffer[4096];
    ssize_t n;
    // Reads to the end before waiting for the child: a child that fills the pipe would block and
    // never exit. The end comes once every write end is closed, hence the close of the parent's
    // own above.
    while ((n = ::read(pipeFd[0], buffer, sizeof(buffer))) > 0)
        output.append(buffer, size_t(n));
    ::close(pipeFd[0]);
    int status = 0;
    if (child > 0)
        ::waitpid(child, &status, 0);
    if (options.linkPeer)
        Sh("ip netns del " + peer);
    if (child <= 0 || !WIFEXITED(status))
        return run;
    // Output before the mark is dropped. sizeof counts the string's closing zero, so 1 is taken
    // off: 14 - 1 = 13 characters are skipped.
    const auto mark = output.find(kReadyMark);
    if (mark == std::string::npos)
        return run;
    run.available = true;
    run.exitCode = WEXITSTATUS(status);
    run.output = output.substr(mark + sizeof(kReadyMark) - 1);
    return run;
}
