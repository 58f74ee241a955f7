/*
 * Plays the device for one client: ServeOneLink accepts a link, cuts the received bytes into
 * frames and passes them to the handler, which replies through the FakeDeviceLink. The link only
 * borrows the socket, which ServeOneLink closes at the end; the listening socket stays open for
 * its caller.
 */
#include "FakeDevice.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace fuzzing {

namespace {

// Repeats after partial sends and gives up silently on an error; the serving loop then finds the
// link ended.
void SendAll(int fd, const uint8_t* data, size_t size)
{
    for (size_t at = 0; at < size;) {
        const ssize_t n = ::send(fd, data + at, size - at, MSG_NOSIGNAL);
        if (n <= 0)
            return;  // the client hung up
        at += size_t(n);
    }
}

}  // namespace

void FakeDeviceLink::Answer(const devproto::Message& request, const std::vector<uint8_t>& payload)
{
    // Type and sequence number are taken from the request, so the client can match the answer to
    // it.
    const std::vector<uint8_t> frame = devproto::EncodeFrame(request.type, devproto::kFlagAnswer, request.seq, payload);
    SendAll(m_fd, frame.data(), frame.size());
}

void FakeDeviceLink::Answer(const devproto::Message& request, const std::string& payload)
{
    Answer(request, std::vector<uint8_t>(payload.begin(), payload.end()));
}

void FakeDeviceLink::SendRaw(const std::string& bytes)
{
    SendAll(m_fd, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

void FakeDeviceLink::EndSending() { ::shutdown(m_fd, SHUT_WR); }

const std::vector<uint8_t>& FakeDeviceLink::Success()
{
    static const std::vector<uint8_t> success = devproto::PayloadWriter().i32(devproto::kOk).take();
    return success;
}

void ServeOneLink(int listenFd, const std::atomic<bool>& stop, const FrameHandler& onFrame)
{
    int fd = -1;
    while (!stop && fd < 0) {
        pollfd p{listenFd, POLLIN, 0};
        // Waits at most 5 ms at a time, so that `stop` is noticed soon even if no client comes.
        if (::poll(&p, 1, 5) > 0)
            fd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
    }
    if (fd < 0)
        return;
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);  // an answer goes out at once
    FakeDeviceLink link(fd);
    devproto::FrameParser parser;
    bool open = true;
    while (open && !stop) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 5) <= 0)
            continue;
        uint8_t buffer[65536];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR)
            continue;  // libFuzzer's timer
        if (n <= 0)
            break;
        parser.Feed(buffer, size_t(n));
        devproto::Message m;
        // One read may bring several frames, so they are handed out in turn; a false from the
        // handler leaves the rest unhandled.
        while (open && parser.Next(&m) == devproto::FrameParser::Status::Message)
            open = onFrame(link, m);
    }
    ::shutdown(fd, SHUT_RDWR);
    ::close(fd);
}

}  // namespace fuzzing
