#pragma once
// The device end of one link of the device protocol, played by a fuzz
// target: accepts one link, hands every frame the client sends to a handler
// that answers it (often with a piece of the fuzz input), until the handler
// says the link is done, the client goes or the run is told to stop.

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "DeviceProtocol.h"

namespace fuzzing {

class FakeDeviceLink {
public:
    explicit FakeDeviceLink(int fd) : m_fd(fd) {}
    // The answer to `request` with `payload` (sent as it stands).
    void Answer(const devproto::Message& request, const std::vector<uint8_t>& payload);
    void Answer(const devproto::Message& request, const std::string& payload);
    // Bytes as they stand, outside any frame of ours.
    void SendRaw(const std::string& bytes);
    // Ends the device's sending side; the client still reads what came.
    void EndSending();
    // The bare success answer (the result word 1).
    static const std::vector<uint8_t>& Success();

private:
    int m_fd;
};

// Handles one frame; false ends the link.
using FrameHandler = std::function<bool(FakeDeviceLink& link, const devproto::Message& frame)>;

// Serves one link on `listenFd` (from ListenOnLoopback). Returns when done.
void ServeOneLink(int listenFd, const std::atomic<bool>& stop, const FrameHandler& onFrame);

}  // namespace fuzzing
