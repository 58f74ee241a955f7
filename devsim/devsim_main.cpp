// halvex-devsim: hosts the simulated devices of a site file.
//
//   halvex-devsim --site FILE [--state DIR] [--control-port N]
//   halvex-devsim --control-port N --command "reboot 2"
//
// It prints where each device listens and the control address, and runs
// until SIGINT or SIGTERM. The control command takes one text line per
// request on 127.0.0.1:N (default 34560; 0 switches it off) and answers with
// lines ending in "ok" or "error: ..."; "help" lists the commands.

#include <poll.h>
#include <signal.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include <QCoreApplication>

#include "DeviceSimulator.h"
#include "NetUtil.h"
#include "PollLoop.h"

namespace {

constexpr int kDefaultControlPort = 34560;

void Usage()
{
    std::fprintf(stderr,
                 "usage: halvex-devsim --site FILE [--state DIR] [--control-port N]\n"
                 "       halvex-devsim [--control-port N] --command \"LINE\"\n");
}

// The control socket: one text command per line, answered on the same link.
class ControlServer {
public:
    explicit ControlServer(devsim::DeviceSimulator& sim) : m_sim(sim) {}
    // Sockets are unwatched before they are closed, since the system may give a closed
    // descriptor's number to a new socket. The loop is stopped only after RunSync has run this
    // clean-up.
    ~ControlServer()
    {
        m_loop.RunSync([this] {
            for (auto& c : m_clients) {
                m_loop.Unwatch(c.first);
                ::close(c.first);
            }
            m_clients.clear();
            if (m_listen >= 0) {
                m_loop.Unwatch(m_listen);
                ::close(m_listen);
            }
        });
        m_loop.Stop();
    }

    // On failure m_listen stays negative, the loop is not started and `error` comes from
    // ListenTcp.
    bool Open(int port, std::string* error)
    {
        m_listen = devproto::ListenTcp("127.0.0.1", port, error);
        if (m_listen < 0)
            return false;
        m_loop.Watch(m_listen, EPOLLIN, [this](uint32_t) { Accept(); });
        m_loop.Start();
        return true;
    }

private:
    void Accept()
    {
        // One wake-up can stand for several waiting clients, so it accepts until none is left.
        for (int fd; (fd = devproto::AcceptTcp(m_listen)) >= 0;) {
            // Each client starts with an empty line buffer, kept under its descriptor until Read
            // sees the link end.
            m_clients[fd] = std::string();
            m_loop.Watch(fd, EPOLLIN | EPOLLRDHUP, [this, fd](uint32_t) { Read(fd); });
        }
    }

    void Read(int fd)
    {
        char buffer[4096];
        // Reads once without waiting, as a blocking read would hold up the other clients on this
        // loop.
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) {
            m_loop.Unwatch(fd);
            ::close(fd);
            m_clients.erase(fd);
            return;
        }
        if (n < 0)
            return;
        std::string& pending = m_clients[fd];
        pending.append(buffer, size_t(n));
        // The limit is on all the text held, not on one line: 4000 bytes kept and 200 new make
        // 4200, so the whole buffer is dropped with an error while the link stays open.
        if (pending.size() > 4096) {
            Reply(fd, "error: line too long\n");
            pending.clear();
        }
        // One read may hold several commands or part of one. From "help\r\nreb" this runs "help"
        // and keeps "reb" until its line end arrives.
        for (size_t end; (end = pending.find('\n')) != std::string::npos;) {
            std::string line = pending.substr(0, end);
            pending.erase(0, end + 1);
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (!line.empty())
                Reply(fd, m_sim.Control(line));
        }
    }

    // Runs on the loop, so a slow client delays the others: each wait for room lasts up to a
    // second. Failures are not reported; Read notices when the link has gone.
    static void Reply(int fd, const std::string& text)
    {
        size_t done = 0;
        while (done < text.size()) {
            pollfd p{fd, POLLOUT, 0};
            if (::poll(&p, 1, 1000) <= 0)
                return;  // a client that does not read loses its answer
            const ssize_t n = ::send(fd, text.data() + done, text.size() - done, MSG_NOSIGNAL);
            if (n <= 0)
                return;
            done += size_t(n);
        }
    }

    devsim::DeviceSimulator& m_sim;
    devproto::PollLoop m_loop;
    int m_listen = -1;
    std::map<int, std::string> m_clients;
};

// Client form: sends one line and prints the answer.
int SendCommand(int port, const std::string& line)
{
    int32_t result = 0;
    const int fd = devproto::ConnectTcp("127.0.0.1", port, 3000, &result);
    if (fd < 0) {
        std::fprintf(stderr, "halvex-devsim: no simulator answers on 127.0.0.1:%d\n", port);
        return 1;
    }
    const std::string text = line + "\n";
    ::send(fd, text.data(), text.size(), MSG_NOSIGNAL);
    std::string answer;
    char buffer[4096];
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        // The ten seconds limit each silence, not the whole answer.
        if (::poll(&p, 1, 10000) <= 0)
            break;
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            break;
        answer.append(buffer, size_t(n));
        // The server keeps the link open after an answer, so the end has to be found in the text:
        // a final "ok" line, or an "error: " followed by a closing line break. An error text cut
        // in two by the network is thus read on to its end.
        if (answer.size() >= 3 && (answer.compare(answer.size() - 3, 3, "ok\n") == 0 ||
                                   answer.rfind("error: ") != std::string::npos))
            if (answer.back() == '\n')
                break;
    }
    ::close(fd);
    std::fputs(answer.c_str(), stdout);
    return answer.rfind("error: ") == std::string::npos ? 0 : 1;
}

}  // namespace

// Runs as a client when --command is given, even beside --site, and as the simulator otherwise.
// Wrong usage exits with 2, a failed start with 1.
int main(int argc, char** argv)
{
    std::string sitePath, stateDir, command;
    int controlPort = kDefaultControlPort;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Steps past the value it takes, so the loop does not read it as an option. An option at
        // the very end gets an empty string, which for --site leads to the usage text.
        auto value = [&]() -> std::string { return i + 1 < argc ? argv[++i] : std::string(); };
        if (arg == "--site")
            sitePath = value();
        else if (arg == "--state")
            stateDir = value();
        else if (arg == "--control-port")
            controlPort = std::atoi(value().c_str());
        else if (arg == "--command")
            command = value();
        else {
            Usage();
            return 2;
        }
    }
    if (!command.empty())
        return SendCommand(controlPort, command);
    if (sitePath.empty()) {
        Usage();
        return 2;
    }

    // SIGINT and SIGTERM are taken by sigwait below; every thread inherits the mask.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // Has to come before any thread starts: a thread without the mask could receive the signal,
    // whose default action would end the process before sigwait returns and the devices are
    // stopped.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    QCoreApplication app(argc, argv);  // the installation settings need it
    devsim::SiteSpec site;
    std::string error;
    if (!devsim::LoadSiteFile(sitePath, &site, &error)) {
        std::fprintf(stderr, "halvex-devsim: %s\n", error.c_str());
        return 1;
    }
    // Replaces the folder from the site file as given, without taking it against the site file's
    // folder.
    if (!stateDir.empty())
        site.stateDir = stateDir;
    devsim::DeviceSimulator sim;
    if (!sim.Start(site, &error)) {
        std::fprintf(stderr, "halvex-devsim: %s\n", error.c_str());
        return 1;
    }
    std::printf("halvex-devsim: %d devices\n", sim.deviceCount());
    for (int i = 0; i < sim.deviceCount(); ++i)
        std::printf("  %d %s\n", i + 1, sim.Describe(i).c_str());
    if (!site.stateDir.empty())
        std::printf("kept configuration: %s\n", site.stateDir.c_str());
    {
        // The inner block ends the control server before sim.Stop(), so no command reaches a
        // simulator that is stopping. With port 0 the server object exists but is never opened.
        ControlServer control(sim);
        if (controlPort > 0) {
            if (!control.Open(controlPort, &error)) {
                std::fprintf(stderr, "halvex-devsim: control: %s\n", error.c_str());
                return 1;
            }
            std::printf("control: 127.0.0.1:%d (one command a line; \"help\")\n", controlPort);
        }
        // Output to a pipe or file is held back in a buffer, and the wait below may last for
        // hours; a script waiting for the addresses would not see them.
        std::fflush(stdout);
        int signal = 0;
        sigwait(&stopSignals, &signal);
        std::printf("halvex-devsim: %s, stopping\n", signal == SIGINT ? "SIGINT" : "SIGTERM");
    }
    sim.Stop();
    std::printf("halvex-devsim: stopped\n");
    return 0;
}
