#pragma once
// One TCP link of the device protocol on a PollLoop: reads and parses frames,
// queues frames for sending, and closes itself on a malformed frame (after an
// Error frame to the peer) or when the peer goes.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "DeviceProtocol.h"
#include "PollLoop.h"

namespace devproto {

class FramedConnection : public std::enable_shared_from_this<FramedConnection> {
public:
    using MessageHandler = std::function<void(Message&)>;
    // Called once, on the loop thread; the text says why the link ended.
    using CloseHandler = std::function<void(const std::string& reason)>;

    // Takes the connected, non-blocking socket.
    static std::shared_ptr<FramedConnection> Create(PollLoop& loop, int fd);
    ~FramedConnection();

    // Messages of this type come as views of the blocks the link reads
    // (Message::block) instead of a copy. Before Start.
    void HandByReference(MessageType type) { m_parser.HandByReference(type); }
    // Loop thread (or before the loop runs it).
    void Start(MessageHandler onMessage, CloseHandler onClose);

    // Thread-safe. False when the link is closed.
    bool Send(MessageType type, uint16_t flags, uint32_t seq, const std::vector<uint8_t>& payload);
    bool SendRaw(const std::vector<uint8_t>& frame);
    // Refuses the peer's input: sends an Error frame with `code` and `text`,
    // then closes. Thread-safe.
    void Refuse(int32_t code, const std::string& text);
    // Closes once what is queued has gone out (an answer before a hang-up).
    // Thread-safe.
    void Finish(const std::string& reason);
    // Closes at once; what is queued is dropped. Thread-safe; the close
    // handler runs on the loop.
    void Close(const std::string& reason);

    bool closed() const;
    size_t pendingOutput() const;
    int fd() const { return m_fd; }

private:
    FramedConnection(PollLoop& loop, int fd) : m_loop(loop), m_fd(fd) {}
    void OnEvents(uint32_t events);
    void ReadAll();
    void Flush();  // loop thread
    void CloseNow(const std::string& reason);  // loop thread

    PollLoop& m_loop;
    int m_fd;
    FrameParser m_parser;
    MessageHandler m_onMessage;
    CloseHandler m_onClose;
    mutable std::mutex m_mutex;  // guards the output and the closed flags
    std::vector<uint8_t> m_out;
    size_t m_outOffset = 0;
    bool m_closed = false;
    bool m_closeAfterFlush = false;
    bool m_flushPosted = false;
    bool m_wantWrite = false;
    std::string m_closeReason;
};

}  // namespace devproto
