#pragma once
// One TCP link of a text protocol (HTTP, RTSP) on the simulator's loop:
// collects input for its owner and queues output. Loop thread only.

#include <functional>
#include <memory>
#include <string>

#include "PollLoop.h"

namespace devsim {

class TextLink : public std::enable_shared_from_this<TextLink> {
public:
    // Input arrived: the owner consumes what it can from `input`.
    using InputHandler = std::function<void(TextLink& link, std::string& input)>;
    using CloseHandler = std::function<void(TextLink& link)>;

    static std::shared_ptr<TextLink> Create(devproto::PollLoop& loop, int fd);
    ~TextLink();
    void Start(InputHandler onInput, CloseHandler onClose);

    void Send(const std::string& bytes);
    // Closes once the queued output has gone.
    void Finish();
    // Closes at once; the close handler runs.
    void Close();
    bool closed() const { return m_fd < 0; }
    int fd() const { return m_fd; }
    size_t pendingOutput() const { return m_out.size() - m_outOffset; }

    // Output a slow peer may leave queued before the link is dropped.
    static constexpr size_t kMaxPendingOutput = 8u << 20;

private:
    TextLink(devproto::PollLoop& loop, int fd) : m_loop(loop), m_fd(fd) {}
    void OnEvents(uint32_t events);
    void Flush();

    devproto::PollLoop& m_loop;
    int m_fd;
    std::string m_in;
    std::string m_out;
    size_t m_outOffset = 0;
    bool m_finish = false;
    bool m_wantWrite = false;
    InputHandler m_onInput;
    CloseHandler m_onClose;
};

// Splits "Name: value" header lines of a request head (after its first
// line); names are compared case-insensitively by HeaderValue.
std::string HeaderValue(const std::string& head, const std::string& name);

}  // namespace devsim
