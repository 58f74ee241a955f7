/*
 * Moves text between one socket and its owner on the poll loop. Arriving bytes gather in one
 * buffer, which the owner's input handler shortens as it consumes requests; outgoing bytes queue
 * in another, which Flush empties as far as the socket allows. The link works only after Start,
 * and ends through Close, whether the owner, the peer, an error or an overfull queue brings it
 * about.
 */
#include "TextLink.h"

#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <strings.h>

namespace devsim {

std::shared_ptr<TextLink> TextLink::Create(devproto::PollLoop& loop, int fd)
{
    return std::shared_ptr<TextLink>(new TextLink(loop, fd));
}

TextLink::~TextLink()
{
    if (m_fd >= 0) {
        m_loop.Unwatch(m_fd);
        ::close(m_fd);
    }
}

void TextLink::Start(InputHandler onInput, CloseHandler onClose)
{
    m_onInput = std::move(onInput);
    m_onClose = std::move(onClose);
    // The watch holds only a weak pointer, so it does not keep the link alive once its owner has
    // let go.
    std::weak_ptr<TextLink> weak = shared_from_this();
    m_loop.Watch(m_fd, EPOLLIN | EPOLLRDHUP, [weak](uint32_t events) {
        if (auto self = weak.lock())
            self->OnEvents(events);
    });
}

void TextLink::OnEvents(uint32_t events)
{
    std::shared_ptr<TextLink> keep = shared_from_this();
    if (events & EPOLLOUT)
        Flush();
    if (closed())
        return;
    if (events & (EPOLLIN | EPOLLRDHUP | EPOLLHUP | EPOLLERR)) {
        char buffer[16384];
        for (;;) {
            const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
            if (n > 0) {
                m_in.append(buffer, size_t(n));
                continue;
            }
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                break;
            Close();  // the peer went
            return;
        }
        if (m_onInput && !m_in.empty()) {
            const InputHandler handler = m_onInput;  // Close() may drop ours meanwhile
            handler(*this, m_in);
        }
    }
}

void TextLink::Send(const std::string& bytes)
{
    if (closed())
        return;
    m_out += bytes;
    // Counted before anything is sent, so a single Send above 8 MiB closes the link even when the
    // queue was empty.
    if (pendingOutput() > kMaxPendingOutput) {
        Close();
        return;
    }
    Flush();
}

void TextLink::Flush()
{
    while (!closed() && m_outOffset < m_out.size()) {
        const ssize_t n = ::send(m_fd, m_out.data() + m_outOffset, m_out.size() - m_outOffset, MSG_NOSIGNAL);
        if (n > 0) {
            m_outOffset += size_t(n);
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        Close();
        return;
    }
    if (closed())
        return;
    if (m_outOffset == m_out.size()) {
        m_out.clear();
        m_outOffset = 0;
        if (m_finish) {
            Close();
            return;
        }
    } else if (m_outOffset > (1u << 20)) {
        // Sent bytes are cut off only past 1 MiB, so that not every partial send moves the rest of
        // the queue.
        m_out.erase(0, m_outOffset);
        m_outOffset = 0;
    }
    // EPOLLOUT is watched only while output waits; a writable socket would otherwise wake the loop
    // without end.
    const bool wantWrite = m_outOffset < m_out.size();
    if (wantWrite != m_wantWrite) {
        m_wantWrite = wantWrite;
        m_loop.Modify(m_fd, EPOLLIN | EPOLLRDHUP | (wantWrite ? EPOLLOUT : 0u));
    }
}

void TextLink::Finish()
{
    m_finish = true;
    Flush();
}

void TextLink::Close()
{
    if (closed())
        return;
    m_loop.Unwatch(m_fd);
    ::close(m_fd);
    // Marked closed before the handler runs, so a Close() from inside it returns at once.
    m_fd = -1;
    m_onInput = nullptr;  // lets go of what the owner's handler holds
    if (m_onClose) {
        CloseHandler onClose = std::move(m_onClose);
        onClose(*this);
    }
}

// The search begins after the first line break, which skips the request line. With "CSeq: 7" and
// the name "cseq" the colon stands at 4, the length of the name, and the answer is "7". The first
// match wins; a missing header gives an empty string.
std::string HeaderValue(const std::string& head, const std::string& name)
{
    size_t start = head.find("\r\n");
    while (start != std::string::npos && start + 2 < head.size()) {
        start += 2;
        const size_t end = head.find("\r\n", start);
        const std::string line = head.substr(start, end == std::string::npos ? std::string::npos : end - start);
        const size_t colon = line.find(':');
        if (colon != std::string::npos && colon == name.size() &&
            strncasecmp(line.c_str(), name.c_str(), name.size()) == 0) {
            size_t v = colon + 1;
            while (v < line.size() && line[v] == ' ')
                ++v;
            return line.substr(v);
        }
        start = end;
    }
    return std::string();
}

}  // namespace devsim
