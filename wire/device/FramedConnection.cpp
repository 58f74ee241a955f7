/*
 * Moves framed messages between a non-blocking socket and two handlers, with all socket reads,
 * writes and closing done on the loop thread. Input goes from OnEvents through ReadAll into the
 * parser and on to the message handler; output is appended to one byte queue by SendRaw from
 * whichever thread calls it and drained by Flush. The mutex covers that queue and the closing
 * flags but is not recursive, so handlers, Flush and CloseNow are called without it. A link ends
 * in two stages: m_closeAfterFlush stops new output while the queue drains, then m_closed makes
 * the end final.
 */
#include "FramedConnection.h"

#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace devproto {

std::shared_ptr<FramedConnection> FramedConnection::Create(PollLoop& loop, int fd)
{
    // The constructor is private, so make_shared cannot reach it. Shared ownership is required,
    // because the other methods call shared_from_this.
    return std::shared_ptr<FramedConnection>(new FramedConnection(loop, fd));
}

FramedConnection::~FramedConnection()
{
    // The descriptor is released only here; CloseNow merely shuts it down, so the number cannot be
    // reused while someone still holds the object.
    if (m_fd >= 0)
        ::close(m_fd);
}

void FramedConnection::Start(MessageHandler onMessage, CloseHandler onClose)
{
    m_onMessage = std::move(onMessage);
    m_onClose = std::move(onClose);
    // The loop gets a weak pointer, so watching the socket does not keep the connection alive; the
    // owner must hold the shared one. Both handlers are set before Watch, since events may arrive
    // from then on.
    std::weak_ptr<FramedConnection> weak = shared_from_this();
    m_loop.Watch(m_fd, EPOLLIN | EPOLLRDHUP, [weak](uint32_t events) {
        if (auto self = weak.lock())
            self->OnEvents(events);
    });
}

bool FramedConnection::closed() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // True as soon as Finish is called, even while queued bytes are still going out.
    return m_closed || m_closeAfterFlush;
}

size_t FramedConnection::pendingOutput() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Bytes that send() has not yet accepted: with 100000 queued and 30000 sent, 70000.
    return m_out.size() - m_outOffset;
}

bool FramedConnection::Send(MessageType type, uint16_t flags, uint32_t seq,
                            const std::vector<uint8_t>& payload)
{
    return SendRaw(EncodeFrame(type, flags, seq, payload));
}

bool FramedConnection::SendRaw(const std::vector<uint8_t>& frame)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_closed || m_closeAfterFlush)
            return false;
        if (m_outOffset > 0 && m_outOffset == m_out.size()) {
            m_out.clear();
            m_outOffset = 0;
        }
        m_out.insert(m_out.end(), frame.begin(), frame.end());
        // Either flag means Flush will run later and find these bytes, so several sends from
        // another thread can share one posted flush.
        if (m_flushPosted || m_wantWrite)
            return true;  // a flush is on its way
        m_flushPosted = true;
    }
    if (m_loop.InLoopThread()) {
        Flush();
    } else {
        auto self = shared_from_this();
        m_loop.Post([self] { self->Flush(); });
    }
    // True means queued, not delivered; an inline Flush may even have closed the link by now.
    return true;
}

void FramedConnection::Refuse(int32_t code, const std::string& text)
{
    PayloadWriter w;
    w.i32(code).text(text);
    // Must come before Finish, after which SendRaw refuses new frames. Sequence 0 and no answer
    // flag: the error is tied to no request.
    SendRaw(EncodeFrame(MessageType::Error, 0, 0, w.take()));
    Finish(text);
}

void FramedConnection::Finish(const std::string& reason)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_closed)
            return;
        // The first reason given is kept; later calls change nothing.
        if (m_closeAfterFlush)
            return;
        m_closeAfterFlush = true;
        m_closeReason = reason;
    }
    // A peer that never reads must not keep the link open.
    auto self = shared_from_this();
    // If the flush drains the queue it closes the link itself, and the timer's CloseNow then
    // returns at once. Otherwise the timer cuts the link after a second.
    m_loop.Post([self, reason] {
        self->Flush();
        self->m_loop.AddTimer(std::chrono::milliseconds(1000), [self, reason] { self->CloseNow(reason); });
    });
}

void FramedConnection::Close(const std::string& reason)
{
    auto self = shared_from_this();
    if (m_loop.InLoopThread())
        CloseNow(reason);
    else
        m_loop.Post([self, reason] { self->CloseNow(reason); });
}

void FramedConnection::OnEvents(uint32_t events)
{
    if (events & EPOLLOUT)
        Flush();
    // Hang-ups and errors also go through recv, so data that arrived before them is still
    // delivered.
    if (events & (EPOLLIN | EPOLLRDHUP | EPOLLHUP | EPOLLERR))
        ReadAll();
}

void FramedConnection::ReadAll()
{
    // Level-triggered: what is left after this round's share is read in the
    // next round, so one busy peer cannot hold the loop (nor the blocks it
    // reads into) for long.
    constexpr size_t kReadSize = 64u << 10;
    constexpr size_t kRoundShare = 1u << 20;
    uint8_t discard[4096];
    for (size_t taken = 0; taken < kRoundShare;) {
        bool refusing = false;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_closed)
                return;
            refusing = m_closeAfterFlush;
        }
        size_t room = sizeof discard;
        // A refused peer is still read, into a scratch buffer: unread input would make the
        // level-triggered loop fire again and again. The parser needs no lock, as after Start only
        // this loop-thread method uses it.
        uint8_t* into = refusing ? discard : m_parser.WriteSpace(kReadSize, &room);
        if (!into) {
            Refuse(kErrProtocol, "out of memory for a frame");
            return;
        }
        const ssize_t n = ::recv(m_fd, into, room, MSG_DONTWAIT);
        if (n == 0) {
            CloseNow(m_parser.buffered() > 0 ? "the peer closed the link inside a frame (truncated)"
                                             : "the peer closed the link");
            return;
        }
        if (n < 0) {
            if (errno == EINTR)
                continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK)
                return;
            CloseNow("receive failed");
            return;
        }
        taken += size_t(n);
        if (refusing)
            continue;  // input after a refusal is discarded
        m_parser.Commit(size_t(n));
        Message message;
        for (;;) {
            const FrameParser::Status status = m_parser.Next(&message);
            if (status == FrameParser::Status::NeedMore)
                break;
            if (status == FrameParser::Status::Failed) {
                Refuse(kErrProtocol, "malformed frame: " + m_parser.error());
                return;
            }
            if (m_onMessage)
                m_onMessage(message);
            // The handler may have ended the link; frames already parsed into the buffer behind
            // this one are then dropped.
            if (closed())
                return;
        }
    }
}

void FramedConnection::Flush()
{
    bool closeNow = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Cleared under the lock before sending, so bytes queued after this pass get a flush of
        // their own.
        m_flushPosted = false;
        if (m_closed)
            return;
        while (m_outOffset < m_out.size()) {
            const ssize_t n = ::send(m_fd, m_out.data() + m_outOffset, m_out.size() - m_outOffset,
                                     MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                if (errno == EAGAIN || errno == EWOULDBLOCK)
                    break;
                closeNow = true;
                m_closeReason = "send failed";
                break;
            }
            m_outOffset += size_t(n);
        }
        if (!closeNow) {
            const bool empty = m_outOffset == m_out.size();
            if (empty) {
                m_out.clear();
                m_outOffset = 0;
                if (m_closeAfterFlush)
                    closeNow = true;
            } else if (m_outOffset > (1u << 20)) {
                // Sent bytes are cut off only past 1 MiB, since each erase moves the whole
                // remainder to the front.
                m_out.erase(m_out.begin(), m_out.begin() + long(m_outOffset));
                m_outOffset = 0;
            }
            // The values are equal in just the two cases that need a change: queue empty with
            // EPOLLOUT on, or bytes left with it off. Leaving EPOLLOUT on with nothing to send
            // would wake the loop constantly.
            if (!closeNow && empty == m_wantWrite) {
                m_wantWrite = !empty;
                m_loop.Modify(m_fd, EPOLLIN | EPOLLRDHUP | (m_wantWrite ? uint32_t(EPOLLOUT) : 0u));
            }
        }
    }
    if (closeNow) {
        std::string reason;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            reason = m_closeReason;
        }
        CloseNow(reason);
    }
}

void FramedConnection::CloseNow(const std::string& reason)
{
    std::string why = reason;
    CloseHandler handler;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Several paths can lead here, such as a failed send and the Finish timer; this check lets
        // only the first run the close handler.
        if (m_closed)
            return;
        m_closed = true;
        // After a refusal the refusal is the reason, however the link ends.
        if (m_closeAfterFlush && !m_closeReason.empty())
            why = m_closeReason;
        m_out.clear();
        m_outOffset = 0;
        handler = std::move(m_onClose);
    }
    // Unwatched before the shutdown, so the hang-up it causes is not reported back as an event.
    m_loop.Unwatch(m_fd);
    ::shutdown(m_fd, SHUT_RDWR);
    if (handler)
        handler(why);
}

}  // namespace devproto
