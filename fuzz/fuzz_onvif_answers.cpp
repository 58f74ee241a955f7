// The camera web-service client over arbitrary answers: a device on
// 127.0.0.1:8080 (in a network namespace of the process's own) answers each
// HTTP request of the client with the next piece of the input (pieces are
// cut at "\n=====\n"; a piece that begins with "HTTP/" goes out as it
// stands, status line and headers included). The client logs in (clock,
// device information, capabilities, video sources, profiles, the presets of
// each channel when there is a PTZ service), then moves
// the camera to a preset, asks for a key frame, sets the clock and asks for
// the stream address, and logs out. What the login fills in must stay
// within its fields.
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "FuzzSupport.h"
#include "partola.h"

namespace {

constexpr int kPort = 8080;
int g_listen = -1;

// Reads one HTTP request (headers and a body of Content-Length bytes).
bool ReadRequest(int fd)
{
    std::string in;
    char buffer[4096];
    size_t needed = std::string::npos;
    while (needed == std::string::npos || in.size() < needed) {
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, 2000);
        if (ready < 0 && errno == EINTR)
            continue;  // libFuzzer's timer
        if (ready <= 0)
            return false;
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        in.append(buffer, size_t(n));
        const size_t end = in.find("\r\n\r\n");
        if (needed == std::string::npos && end != std::string::npos) {
            size_t length = 0;
            const size_t field = in.find("Content-Length:");
            if (field != std::string::npos && field < end)
                length = std::strtoul(in.c_str() + field + 15, nullptr, 10);
            needed = end + 4 + length;
        }
    }
    return true;
}

void SendAll(int fd, const std::string& text)
{
    for (size_t at = 0; at < text.size();) {
        const ssize_t n = ::send(fd, text.data() + at, text.size() - at, MSG_NOSIGNAL);
        if (n <= 0)
            return;
        at += size_t(n);
    }
}

// Answers requests with the pieces in turn until told to stop.
void Serve(const std::vector<std::string>& pieces, const std::atomic<bool>& stop)
{
    size_t next = 0;
    while (!stop) {
        pollfd p{g_listen, POLLIN, 0};
        if (::poll(&p, 1, 5) <= 0)
            continue;
        const int fd = ::accept4(g_listen, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        if (ReadRequest(fd)) {
            const std::string piece = next < pieces.size() ? pieces[next++] : std::string();
            if (piece.compare(0, 5, "HTTP/") == 0)
                SendAll(fd, piece);
            else
                SendAll(fd, "HTTP/1.1 200 OK\r\nContent-Type: application/soap+xml; charset=utf-8\r\n"
                            "Content-Length: " + std::to_string(piece.size()) +
                                "\r\nConnection: close\r\n\r\n" + piece);
        }
        ::shutdown(fd, SHUT_WR);
        ::close(fd);
    }
}

bool Terminated(const char* field, size_t size) { return std::memchr(field, 0, size) != nullptr; }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzing::EnterOwnNetwork();
    g_listen = fuzzing::ListenOnLoopback(kPort);
    Partola_Init();
    Partola_SetConnectTime(500, 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<std::string> pieces = fuzzing::SplitInput(data, size, "\n=====\n");
    std::atomic<bool> stop{false};
    std::thread device(Serve, std::cref(pieces), std::cref(stop));

    int32_t error = 0;
    const int32_t login = Partola_Login("127.0.0.1", kPort, "admin", "secret", 0, 0, 0, &error);
    if (login > 0) {
        PARTOLA_DEVICEINFO info;
        std::memset(&info, 0x55, sizeof info);
        if (Partola_GetDeviceInfo(login, 0, &info) != 1)
            fuzzing::Fail("no device information after a login");
        if (!Terminated(info.Manufacturer, sizeof info.Manufacturer) || !Terminated(info.Model, sizeof info.Model) ||
            !Terminated(info.Firmware, sizeof info.Firmware) || !Terminated(info.Serial, sizeof info.Serial) ||
            !Terminated(info.Hardware, sizeof info.Hardware))
            fuzzing::Fail("a device information text runs past its field");
        if (info.VideoSources < 1 || info.Profiles < 1)
            fuzzing::Fail("a login without a video source or profile");
        PARTOLA_PTZ preset{PARTOLA_PTZ_GOTO_PRESET, 1, 0, 0, 0};
        Partola_PTZ(login, 0, preset, 0);
        Partola_Forward(login, 0, 0);
        PARTOLA_TIME clock{};
        clock.Year = 2026;
        clock.Month = 12;
        clock.Day = 21;
        clock.Hour = 10;
        Partola_DeviceCommand(login, PARTOLA_COMMAND_SET_TIME, &clock, int32_t(sizeof clock));
        PARTOLA_PLAYREQUEST play{};
        const int32_t stream = Partola_StartRealPlay(login, &play, nullptr, nullptr);
        if (stream > 0)
            Partola_StopRealPlay(stream);
        Partola_Logout(login);
    } else if (error == 0) {
        fuzzing::Fail("a failed login without an error");
    }
    stop = true;
    device.join();
    return 0;
}
