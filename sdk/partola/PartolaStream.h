#pragma once
// One live stream: an RTSP session over TCP (libavformat) on a thread of
// its own, delivering each H.264 access unit behind its private frame header.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "partola.h"

namespace partola {

class RtspStream : public std::enable_shared_from_this<RtspStream> {
public:
    RtspStream(int32_t handle, int32_t loginHandle, Partola_StreamCallback callback, void* user);
    ~RtspStream();

    // Opens the session within `connectMs`; false with the reason.
    bool Open(const std::string& url, int connectMs, std::string* error);
    // Starts the reader thread.
    void Start();
    // Ends the reader; no callback runs after it returns (unless called from
    // the callback itself, which only asks the reader to end).
    void Stop();
    int32_t loginHandle() const { return m_login; }
    bool ended() const { return m_ended; }

private:
    static int Interrupt(void* self);
    void Run();
    void Deliver(const uint8_t* data, int size, bool key, int64_t ms);

    const int32_t m_handle;
    const int32_t m_login;
    const Partola_StreamCallback m_callback;
    void* const m_user;
    struct Format;
    std::unique_ptr<Format> m_format;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_ended{false};
    std::atomic<int64_t> m_openDeadlineMs{0};
    std::thread m_thread;
    // Data rate over the last whole second.
    int64_t m_windowStartMs = 0;
    int64_t m_windowBytes = 0;
    int32_t m_rateBytesPerSecond = 0;
};

}  // namespace partola
