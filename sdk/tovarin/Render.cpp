#include "Render.h"

#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

#include <X11/Xlib-xcb.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <thread>
#include <unordered_map>

namespace tovarin {

namespace {

// --- headless sinks ----------------------------------------------------------

struct Sink {
    std::mutex mutex;
    int requestedWidth = 0, requestedHeight = 0;
    SinkPicture picture;
    std::atomic<int> frames{0};
};

struct Sinks {
    std::mutex mutex;
    std::unordered_map<uintptr_t, std::shared_ptr<Sink>> byWindow;

    std::shared_ptr<Sink> Get(uintptr_t window, bool create)
    {
        std::lock_guard<std::mutex> lock(mutex);
        auto it = byWindow.find(window);
        if (it != byWindow.end())
            return it->second;
        if (!create)
            return nullptr;
        auto sink = std::make_shared<Sink>();
        byWindow.emplace(window, sink);
        return sink;
    }
};

Sinks& AllSinks()
{
    static Sinks sinks;
    return sinks;
}

class SinkTarget : public RenderTarget {
public:
    SinkTarget(std::shared_ptr<Sink> sink, ShownListener listener)
        : m_sink(std::move(sink)), m_listener(std::move(listener))
    {
    }

    void Show(const AVFrame* picture, const Tovarin_Rect* crop, std::optional<int64_t> stamp) override
    {
        int width, height;
        {
            std::lock_guard<std::mutex> lock(m_sink->mutex);
            width = m_sink->requestedWidth;
            height = m_sink->requestedHeight;
        }
        if (width <= 0 || height <= 0) {
            Tovarin_Rect r{0, 0, picture->width, picture->height};
            if (crop)
                ClampRegion(*crop, picture->width, picture->height, r);
            width = r.right - r.left;
            height = r.bottom - r.top;
        }
        m_buffer.resize(size_t(width) * size_t(height) * 4);
        if (!m_scaler.Convert(picture, crop, width, height, AV_PIX_FMT_BGR0, m_buffer.data(), width * 4,
                              SWS_FAST_BILINEAR))
            return;
        {
            std::lock_guard<std::mutex> lock(m_sink->mutex);
            m_sink->picture.width = width;
            m_sink->picture.height = height;
            m_sink->picture.pixels.swap(m_buffer);
            m_sink->frames.fetch_add(1);
        }
        if (stamp && m_listener)
            m_listener(MonotonicNs(), *stamp);
    }

    void Clear() override
    {
        std::lock_guard<std::mutex> lock(m_sink->mutex);
        std::fill(m_sink->picture.pixels.begin(), m_sink->picture.pixels.end(), 0);
    }

private:
    std::shared_ptr<Sink> m_sink;
    ShownListener m_listener;
    Scaler m_scaler;
    std::vector<uint8_t> m_buffer;
};

// --- X11 windows ---------------------------------------------------------------
//
// Every window of the process is drawn through one display connection, which
// only its rendering thread uses (so Xlib needs no locks of its own). A
// port's thread converts its picture straight into one of its window's two
// images and hands it over; the rendering thread puts every picture handed
// over since its last round and flushes once. With MIT-SHM the images are
// shared memory, and the server says by a completion event when it has drawn
// one; else they are plain images, which the put copies into the connection
// at once. The connection opens with the first window and closes after the
// last.
//
// The connection is read only when the server has sent something (poll says
// so): after each round of puts without waiting, and in the wait between
// rounds only while a port waits for the server. Its events are taken from
// XCB's queue: Xlib's own event calls (and XFlush when Xlib owns the queue)
// read the socket whether or not anything came. It hears of a window that
// changed its size or went away by the window's structure events; an error
// of a request ends the drawing of the window it was made for alone.

class Connection;

// The least time between two rounds of puts while pictures keep coming: the
// pictures of many windows go out together, the server takes them in one
// go, and the rendering thread sleeps until the round instead of being
// woken for each picture (a wake-up costs more than the puts). Half the
// time between two frames at 25 per second. A port waiting for a buffer
// ends the wait at once: pictures that come faster than the rounds
// (playback at speed, a burst after a stall) are not held to two a round.
constexpr std::chrono::milliseconds kRoundInterval{20};

// The connection whose rendering thread this is. Errors of its requests
// come through XCB's queue; one that Xlib took itself (an answer to one of
// its own requests) is noted too instead of ending the process, and errors
// of any other connection go on to the handler that was there before.
thread_local Connection* t_connection = nullptr;
XErrorHandler g_previousHandler = nullptr;
std::once_flag g_handlerOnce;

int HandleErrors(Display* display, XErrorEvent* event);

// An error of a request, from Xlib's handler (requests with an answer) or
// XCB's queue (the others).
struct RequestError {
    uint32_t serial;  // low 32 bits of the request's number
    uint32_t resource;
};

// MIT-SHM's completion event as it comes over the wire.
struct WireShmCompletion {
    uint8_t type, pad0;
    uint16_t sequence;
    uint32_t drawable;
    uint16_t minorEvent;
    uint8_t majorEvent, pad1;
    uint32_t shmseg;
    uint32_t offset;
};
static_assert(sizeof(WireShmCompletion) == 20, "the event's layout");

struct FreeEvent {
    void operator()(xcb_generic_event_t* e) const { std::free(e); }
};
using EventPtr = std::unique_ptr<xcb_generic_event_t, FreeEvent>;

struct Buffer {
    enum State { Free, Filling, Ready, Drawing };
    XImage* image = nullptr;
    XShmSegmentInfo segment{};
    State state = Free;
    std::optional<int64_t> stamp;  // reported once put
    unsigned long serial = 0;      // of the put
};

// One target's window on the connection. The connection's mutex guards the
// fields marked so; the images are made and freed by the rendering thread
// while no buffer is Filling.
struct Surface {
    Window window = 0;
    ShownListener listener;
    // made by the rendering thread when the target is added
    Visual* visual = nullptr;
    int depth = 0;
    GC gc = nullptr;
    bool shm = false;    // the images are in shared memory
    bool noShm = false;  // the server could not attach a segment for it
    int imageWidth = 0, imageHeight = 0;
    Buffer buffers[2];
    int count = 0;  // images made
    // guarded
    int width = 0, height = 0;  // the window's, as last heard
    bool gone = false;          // destroyed, or a request for it failed
    bool wantImages = false;    // of the window's size
    bool imagesFailed = false;  // for width x height
    bool queued = false;        // in the connection's work
    std::vector<int> ops;       // buffers to put in turn; -1 clears the window
    std::condition_variable changed;
};

class Connection {
public:
    // The process's connection, opened when there is none; null without a
    // display.
    static std::shared_ptr<Connection> Get()
    {
        Shared& shared = TheShared();
        std::lock_guard<std::mutex> lock(shared.mutex);
        if (auto connection = shared.current.lock())
            return connection;
        Display* display = XOpenDisplay(nullptr);
        if (!display)
            return nullptr;
        auto connection = std::shared_ptr<Connection>(new Connection(display));
        if (!connection->Start())
            return nullptr;
        shared.current = connection;
        return connection;
    }

    ~Connection()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
            WakeLocked();
        }
        if (m_thread.joinable())
            m_thread.join();
        if (m_wakeFd >= 0)
            ::close(m_wakeFd);
        XCloseDisplay(m_display);
    }

    // Adds the window on the rendering thread: TOVARIN_OK, or an error when
    // it is no window of the display (TOVARIN_ERR_ARGUMENT) or not one of
    // 32-bit pixels (TOVARIN_ERR_DISPLAY).
    int Add(Surface& surface) { return Call(Request::Add, surface); }
    void Remove(Surface& surface) { Call(Request::Remove, surface); }

    // A buffer of the window's size for the port's thread to fill, after
    // waiting for the server when both are still in use; -1 when the window
    // cannot be drawn into.
    int Acquire(Surface& s)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            if (s.gone || s.width <= 0 || s.height <= 0)
                return -1;
            if (s.count > 0 && s.imageWidth == s.width && s.imageHeight == s.height) {
                for (int i = 0; i < s.count; ++i)
                    if (s.buffers[i].state == Buffer::Free) {
                        s.buffers[i].state = Buffer::Filling;
                        return i;
                    }
            } else if (s.imagesFailed) {
                return -1;
            } else {
                s.wantImages = true;
                QueueLocked(s);
            }
            ++m_waiters;
            WakeLocked();  // it watches the server while someone waits
            s.changed.wait(lock);
            --m_waiters;
        }
    }

    // Hands the filled buffer over (or back, when `filled` is false).
    void Hand(Surface& s, int index, bool filled, std::optional<int64_t> stamp)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        Buffer& b = s.buffers[index];
        if (!filled || s.gone) {
            b.state = Buffer::Free;
            return;
        }
        b.state = Buffer::Ready;
        b.stamp = stamp;
        s.ops.push_back(index);
        QueueLocked(s);
    }

    void Clear(Surface& s)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (s.gone)
            return;
        s.ops.push_back(-1);
        QueueLocked(s);
    }

    // Called by the error handler on the rendering thread.
    void NoteError(const XErrorEvent& e) { m_errors.push_back({uint32_t(e.serial), uint32_t(e.resourceid)}); }
    Display* display() const { return m_display; }

private:
    struct Shared {
        std::mutex mutex;
        std::weak_ptr<Connection> current;
    };
    static Shared& TheShared()
    {
        static Shared* shared = new Shared;  // outlives the ports of static storage
        return *shared;
    }

    struct Request {
        enum Kind { Add, Remove } kind;
        Surface* surface;
        bool done = false;
        int result = TOVARIN_OK;
    };

    explicit Connection(Display* display) : m_display(display), m_xcb(XGetXCBConnection(display))
    {
        XSetEventQueueOwner(m_display, XCBOwnsEventQueue);
        std::call_once(g_handlerOnce, [] { g_previousHandler = XSetErrorHandler(HandleErrors); });
        m_canShm = XShmQueryExtension(m_display);
        if (m_canShm)
            m_completionType = XShmGetEventBase(m_display) + ShmCompletion;
    }

    bool Start()
    {
        m_wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (m_wakeFd < 0)
            return false;
        m_thread = std::thread(&Connection::Run, this);
        pthread_setname_np(m_thread.native_handle(), "tovarin-render");
        return true;
    }

    int Call(Request::Kind kind, Surface& surface)
    {
        Request request{kind, &surface};
        std::unique_lock<std::mutex> lock(m_mutex);
        m_requests.push_back(&request);
        WakeLocked();
        m_requestDone.wait(lock, [&] { return request.done; });
        return request.result;
    }

    void QueueLocked(Surface& s)
    {
        if (!s.queued) {
            s.queued = true;
            m_work.push_back(&s);
        }
        if (!m_sleepingUntilRound)  // else it wakes for the round anyway
            WakeLocked();
    }

    // Wakes the rendering thread if it sleeps and nobody has yet.
    void WakeLocked()
    {
        if (!m_sleeping || m_woken)
            return;
        m_woken = true;
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(m_wakeFd, &one, sizeof one);
    }

    // --- the rendering thread ---

    struct Put {
        Surface* surface;
        int index;  // -1: a clear
    };

    void Run()
    {
        t_connection = this;
        std::vector<Request*> requests;
        std::vector<Surface*> work;
        std::vector<Put> puts;
        std::vector<Surface*> sizing;
        for (;;) {
            bool serverSent = false;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                bool putNow = false;
                for (;;) {
                    if (m_stop)
                        return;  // every surface has gone
                    const auto now = std::chrono::steady_clock::now();
                    // A port waiting for a buffer (both handed over, or
                    // its images to be made) gains nothing from the wait.
                    putNow = !m_work.empty() && (now >= m_nextRound || m_waiters > 0);
                    if (putNow || !m_requests.empty() || serverSent)
                        break;
                    // Events read in with an answer wait in XCB's queue.
                    if (TakeQueued())
                        break;
                    // Pictures handed over wait for the round. Until the
                    // round after the last one is due, the thread sleeps
                    // until then, so that the next picture need not wake it;
                    // after that, only a wake-up or the server's answer for
                    // a waiting port ends its sleep.
                    timespec timeout{};
                    const bool untilRound = !m_work.empty() || (m_roundsGoing && now < m_nextRound);
                    m_roundsGoing = !m_work.empty();
                    if (untilRound) {
                        const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(m_nextRound - now).count();
                        timeout.tv_sec = time_t(ns / 1000000000);
                        timeout.tv_nsec = long(ns % 1000000000);
                    }
                    const bool watchServer = m_waiters > 0;
                    m_sleeping = true;
                    m_sleepingUntilRound = untilRound;
                    lock.unlock();
                    pollfd fds[2] = {{m_wakeFd, POLLIN, 0}, {ConnectionNumber(m_display), POLLIN, 0}};
                    const int ready = ::ppoll(fds, watchServer ? 2 : 1, untilRound ? &timeout : nullptr, nullptr);
                    if (ready > 0 && (fds[0].revents & POLLIN)) {
                        uint64_t count;
                        [[maybe_unused]] const ssize_t n = ::read(m_wakeFd, &count, sizeof count);
                    }
                    lock.lock();
                    m_sleeping = m_woken = m_sleepingUntilRound = false;
                    serverSent = watchServer && ready > 0 && fds[1].revents;
                }
                requests.swap(m_requests);
                puts.clear();
                sizing.clear();
                if (putNow) {
                    m_nextRound = std::chrono::steady_clock::now() + kRoundInterval;
                    m_roundsGoing = true;
                    work.swap(m_work);
                }
                for (Surface* s : work) {
                    s->queued = false;
                    if (s->wantImages && !s->gone)
                        sizing.push_back(s);
                    for (int index : s->ops)
                        if (index < 0 || !s->gone)
                            puts.push_back({s, index});
                        else
                            s->buffers[index].state = Buffer::Free;
                    s->ops.clear();
                }
            }
            for (Request* r : requests)
                if (r->kind == Request::Add)
                    r->result = AddOnThread(*r->surface);
            PutAll(puts);
            for (Surface* s : sizing)
                MakeImages(*s);
            // Last: a surface removed may still have been in this round.
            for (Request* r : requests)
                if (r->kind == Request::Remove)
                    RemoveOnThread(*r->surface);
            ReadEvents();
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                for (Request* r : requests)
                    r->done = true;
            }
            if (!requests.empty())
                m_requestDone.notify_all();
            requests.clear();
            work.clear();
        }
    }

    int AddOnThread(Surface& s)
    {
        // Asked through XCB: an error comes back with the answer here,
        // while Xlib would take a failed answer for a broken connection
        // once XCB owns the event queue.
        const auto attributesCookie = xcb_get_window_attributes(m_xcb, xcb_window_t(s.window));
        const auto geometryCookie = xcb_get_geometry(m_xcb, xcb_drawable_t(s.window));
        xcb_generic_error_t* attributesError = nullptr;
        xcb_generic_error_t* geometryError = nullptr;
        std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> attributes(
            xcb_get_window_attributes_reply(m_xcb, attributesCookie, &attributesError), &std::free);
        std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> geometry(
            xcb_get_geometry_reply(m_xcb, geometryCookie, &geometryError), &std::free);
        std::free(attributesError);
        std::free(geometryError);
        if (!attributes || !geometry)
            return TOVARIN_ERR_ARGUMENT;  // no window of this display
        XVisualInfo wanted{};
        wanted.visualid = attributes->visual;
        int found = 0;
        XVisualInfo* info = XGetVisualInfo(m_display, VisualIDMask, &wanted, &found);
        Visual* v = info && found > 0 ? info[0].visual : nullptr;
        if (info)
            XFree(info);
        const int depth = geometry->depth;
        const bool rgb = v && v->red_mask == 0xFF0000 && v->green_mask == 0xFF00 && v->blue_mask == 0xFF &&
                         (depth == 24 || depth == 32);
        if (!rgb)
            return TOVARIN_ERR_DISPLAY;
        s.visual = v;
        s.depth = depth;
        s.gc = XCreateGC(m_display, s.window, 0, nullptr);
        if (!s.gc)
            return TOVARIN_ERR_DISPLAY;
        // Size changes and the window's end come as events. Errors of these
        // requests (a window destroyed meanwhile) end its drawing later.
        XSelectInput(m_display, s.window, StructureNotifyMask);
        m_byWindow.emplace(s.window, &s);
        std::lock_guard<std::mutex> lock(m_mutex);
        s.width = geometry->width;
        s.height = geometry->height;
        return TOVARIN_OK;
    }

    void RemoveOnThread(Surface& s)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_work.erase(std::remove(m_work.begin(), m_work.end(), &s), m_work.end());
        }
        FreeImages(s);
        if (s.gc)
            XFreeGC(m_display, s.gc);
        s.gc = nullptr;
        for (auto [it, end] = m_byWindow.equal_range(s.window); it != end; ++it)
            if (it->second == &s) {
                m_byWindow.erase(it);
                break;
            }
        bool gone;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            gone = s.gone;
        }
        if (!gone && m_byWindow.count(s.window) == 0)
            XSelectInput(m_display, s.window, NoEventMask);
        XFlush(m_display);
    }

    // Puts the round's pictures, flushes once and tells the ports when.
    void PutAll(const std::vector<Put>& puts)
    {
        if (puts.empty())
            return;
        for (const Put& p : puts) {
            Surface& s = *p.surface;
            if (p.index < 0) {
                XClearWindow(m_display, s.window);
                continue;
            }
            Buffer& b = s.buffers[p.index];
            XImage* image = b.image;
            b.serial = NextRequest(m_display);
            if (s.shm)
                XShmPutImage(m_display, s.window, s.gc, image, 0, 0, 0, 0, unsigned(image->width),
                             unsigned(image->height), True);
            else
                XPutImage(m_display, s.window, s.gc, image, 0, 0, 0, 0, unsigned(image->width),
                          unsigned(image->height));
        }
        XFlush(m_display);
        const int64_t shownNs = MonotonicNs();
        std::vector<std::pair<Surface*, int64_t>> shown;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            for (const Put& p : puts) {
                if (p.index < 0)
                    continue;
                Buffer& b = p.surface->buffers[p.index];
                if (b.stamp && p.surface->listener)
                    shown.emplace_back(p.surface, *b.stamp);
                b.stamp.reset();
                // A plain image was copied into the connection.
                b.state = p.surface->shm ? Buffer::Drawing : Buffer::Free;
                if (!p.surface->shm)
                    p.surface->changed.notify_all();
            }
        }
        for (const auto& [surface, stamp] : shown)
            surface->listener(shownNs, stamp);
    }

    // Takes what the server has sent: completions free their buffers, size
    // changes and ends of windows are noted, errors end the drawing of the
    // window they were made for.
    void ReadEvents()
    {
        TakeQueued();
        // A read once the socket holds something (XCB reads only when its
        // queue is empty).
        pollfd fd{ConnectionNumber(m_display), POLLIN, 0};
        if (::poll(&fd, 1, 0) > 0)
            if (EventPtr event{xcb_poll_for_event(m_xcb)}) {
                Take(std::move(event));
                TakeQueued();
            }
        std::vector<std::pair<Surface*, int>> freed;
        std::vector<std::pair<Window, xcb_configure_notify_event_t>> sized;
        std::vector<Window> ended;
        for (const EventPtr& event : m_events) {
            const int type = event->response_type & 0x7F;
            if (type == m_completionType) {
                const auto* e = reinterpret_cast<const WireShmCompletion*>(event.get());
                auto it = m_segments.find(ShmSeg(e->shmseg));
                if (it != m_segments.end())
                    freed.push_back(it->second);
            } else if (type == XCB_CONFIGURE_NOTIFY) {
                const auto* e = reinterpret_cast<const xcb_configure_notify_event_t*>(event.get());
                sized.emplace_back(Window(e->window), *e);
            } else if (type == XCB_DESTROY_NOTIFY) {
                ended.push_back(Window(reinterpret_cast<const xcb_destroy_notify_event_t*>(event.get())->window));
            }
        }
        m_events.clear();
        if (freed.empty() && sized.empty() && ended.empty() && m_errors.empty())
            return;
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto [s, index] : freed) {
            if (s->buffers[index].state == Buffer::Drawing)
                s->buffers[index].state = Buffer::Free;
            s->changed.notify_all();
        }
        for (const auto& [window, configure] : sized)
            for (auto [it, end] = m_byWindow.equal_range(window); it != end; ++it) {
                Surface& s = *it->second;
                if (s.width != configure.width || s.height != configure.height)
                    s.imagesFailed = false;
                s.width = configure.width;
                s.height = configure.height;
                s.changed.notify_all();
            }
        for (Window window : ended)
            for (auto [it, end] = m_byWindow.equal_range(window); it != end; ++it)
                EndLocked(*it->second);
        for (const RequestError& e : m_errors) {
            for (auto& [window, surface] : m_byWindow) {
                Surface& s = *surface;
                bool mine = window == e.resource;
                for (int i = 0; i < s.count; ++i)
                    if (s.buffers[i].state == Buffer::Drawing && uint32_t(s.buffers[i].serial) == e.serial) {
                        s.buffers[i].state = Buffer::Free;  // a failed put sends no completion
                        mine = true;
                    }
                if (mine)
                    EndLocked(s);
            }
        }
        m_errors.clear();
    }

    void EndLocked(Surface& s)
    {
        s.gone = true;
        s.changed.notify_all();
    }

    // Takes an event from XCB's queue: errors of requests apart.
    void Take(EventPtr event)
    {
        if (event->response_type == 0) {
            const auto* e = reinterpret_cast<const xcb_generic_error_t*>(event.get());
            m_errors.push_back({e->full_sequence, e->resource_id});
        } else {
            m_events.push_back(std::move(event));
        }
    }

    // Takes what XCB has read already, without reading; true when there was
    // anything.
    bool TakeQueued()
    {
        bool any = false;
        while (EventPtr event{xcb_poll_for_queued_event(m_xcb)}) {
            Take(std::move(event));
            any = true;
        }
        return any;
    }

    // Whether an error came for a request from `first` on, once the server
    // has answered everything up to now.
    bool FailedSince(unsigned long first)
    {
        TakeQueued();
        // Numbers wrap at 32 bits.
        for (const RequestError& e : m_errors)
            if (int32_t(e.serial - uint32_t(first)) >= 0)
                return true;
        return false;
    }

    // Images of the window's size: two in shared memory when the server has
    // MIT-SHM and segments are left, else two plain ones.
    void MakeImages(Surface& s)
    {
        int width, height;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // A port that asked may since have taken a buffer of the old
            // images: they go once it has handed it over and it was put.
            for (const Buffer& b : s.buffers)
                if (b.state == Buffer::Filling || b.state == Buffer::Ready) {
                    QueueLocked(s);
                    return;
                }
            s.wantImages = false;
            width = s.width;
            height = s.height;
        }
        FreeImages(s);
        Buffer made[2];
        int count = 0;
        bool shm = false;
        if (width > 0 && height > 0) {
            if (m_canShm && !s.noShm && CreateShmImage(s, made[0], 0, width, height)) {
                shm = true;
                count = CreateShmImage(s, made[1], 1, width, height) ? 2 : 1;
            } else {
                s.noShm = true;  // a remote server, or no segments left
                while (count < 2 && CreatePlainImage(s, made[count], width, height))
                    ++count;
            }
        }
        // Ports look at the buffers under the lock.
        std::lock_guard<std::mutex> lock(m_mutex);
        for (int i = 0; i < 2; ++i) {
            s.buffers[i] = made[i];
            // A shared image points at its segment's record: the surface's now.
            if (shm && s.buffers[i].image)
                s.buffers[i].image->obdata = reinterpret_cast<char*>(&s.buffers[i].segment);
        }
        s.count = count;
        s.shm = shm;
        s.imageWidth = count > 0 ? width : 0;
        s.imageHeight = count > 0 ? height : 0;
        s.imagesFailed = count == 0;
        s.changed.notify_all();
    }

    bool CreatePlainImage(Surface& s, Buffer& buffer, int width, int height)
    {
        char* data = static_cast<char*>(std::malloc(size_t(width) * size_t(height) * 4));
        if (!data)
            return false;
        XImage* image = XCreateImage(m_display, s.visual, unsigned(s.depth), ZPixmap, 0, data, unsigned(width),
                                     unsigned(height), 32, width * 4);
        if (!image) {
            std::free(data);
            return false;
        }
        if (image->bits_per_pixel != 32) {
            XDestroyImage(image);  // frees the pixels too
            return false;
        }
        buffer.image = image;
        buffer.state = Buffer::Free;
        return true;
    }

    bool CreateShmImage(Surface& s, Buffer& buffer, int index, int width, int height)
    {
        XShmSegmentInfo& segment = buffer.segment;
        XImage* image = XShmCreateImage(m_display, s.visual, unsigned(s.depth), ZPixmap, nullptr, &segment,
                                        unsigned(width), unsigned(height));
        if (!image)
            return false;
        if (image->bits_per_pixel != 32) {
            XDestroyImage(image);
            return false;
        }
        segment.shmid = shmget(IPC_PRIVATE, size_t(image->bytes_per_line) * size_t(height), IPC_CREAT | 0600);
        if (segment.shmid < 0) {
            XDestroyImage(image);
            return false;
        }
        segment.shmaddr = image->data = static_cast<char*>(shmat(segment.shmid, nullptr, 0));
        segment.readOnly = False;
        const unsigned long first = NextRequest(m_display);
        bool attached = segment.shmaddr != reinterpret_cast<char*>(-1) && XShmAttach(m_display, &segment);
        if (attached) {
            XSync(m_display, False);  // the answer tells whether the server could attach it
            attached = !FailedSince(first);
        }
        // The segment goes away by itself once both sides have let go.
        shmctl(segment.shmid, IPC_RMID, nullptr);
        if (!attached) {
            if (segment.shmaddr != reinterpret_cast<char*>(-1))
                shmdt(segment.shmaddr);
            image->data = nullptr;
            XDestroyImage(image);
            segment = XShmSegmentInfo{};
            return false;
        }
        buffer.image = image;
        buffer.state = Buffer::Free;
        m_segments[segment.shmseg] = {&s, index};
        return true;
    }

    // No buffer is Filling. The server draws what it was asked to before it
    // detaches a segment, and keeps its own mapping until then.
    void FreeImages(Surface& s)
    {
        Buffer old[2];
        bool shm;
        {
            // Ports look at the buffers under the lock.
            std::lock_guard<std::mutex> lock(m_mutex);
            for (int i = 0; i < 2; ++i) {
                old[i] = s.buffers[i];
                s.buffers[i] = Buffer();
            }
            shm = s.shm;
            s.shm = false;
            s.count = 0;
            s.imageWidth = s.imageHeight = 0;
        }
        for (Buffer& b : old) {
            if (!b.image)
                continue;
            if (shm) {
                XShmDetach(m_display, &b.segment);
                m_segments.erase(b.segment.shmseg);
                shmdt(b.segment.shmaddr);
                b.image->data = nullptr;
            }
            XDestroyImage(b.image);  // frees a plain image's pixels too
        }
    }

    Display* const m_display;
    xcb_connection_t* const m_xcb;
    bool m_canShm = false;
    int m_completionType = -1;
    int m_wakeFd = -1;
    std::thread m_thread;
    // the rendering thread's own
    std::unordered_multimap<Window, Surface*> m_byWindow;
    std::unordered_map<ShmSeg, std::pair<Surface*, int>> m_segments;
    std::vector<RequestError> m_errors;
    std::vector<EventPtr> m_events;  // taken from XCB's queue, not yet handled

    std::mutex m_mutex;  // the fields below and the surfaces' guarded fields
    std::condition_variable m_requestDone;
    std::vector<Request*> m_requests;
    std::vector<Surface*> m_work;
    int m_waiters = 0;  // ports waiting for the server
    bool m_sleeping = false, m_woken = false;
    bool m_sleepingUntilRound = false;  // it sleeps until the next round is due
    std::chrono::steady_clock::time_point m_nextRound{};
    bool m_roundsGoing = false;  // pictures came since the last sleep until a round
    bool m_stop = false;
};

int HandleErrors(Display* display, XErrorEvent* event)
{
    if (t_connection && display == t_connection->display()) {
        t_connection->NoteError(*event);
        return 0;
    }
    return g_previousHandler ? g_previousHandler(display, event) : 0;
}

class X11Target : public RenderTarget {
public:
    // Null with `error` set (TOVARIN_OK: the handle is no window of the
    // display) when the window cannot be drawn into.
    static std::unique_ptr<X11Target> Create(std::shared_ptr<Connection> connection, Window window,
                                             ShownListener listener, int* error)
    {
        auto target = std::unique_ptr<X11Target>(new X11Target(std::move(connection)));
        target->m_surface.window = window;
        target->m_surface.listener = std::move(listener);
        const int result = target->m_connection->Add(target->m_surface);
        if (result == TOVARIN_OK)
            return target;
        *error = result == TOVARIN_ERR_ARGUMENT ? TOVARIN_OK : result;
        target->m_added = false;
        return nullptr;
    }

    ~X11Target() override
    {
        if (m_added)
            m_connection->Remove(m_surface);
    }

    void Show(const AVFrame* picture, const Tovarin_Rect* crop, std::optional<int64_t> stamp) override
    {
        const int index = m_connection->Acquire(m_surface);
        if (index < 0)
            return;
        XImage* image = m_surface.buffers[index].image;
        const AVPixelFormat format = image->byte_order == LSBFirst ? AV_PIX_FMT_BGR0 : AV_PIX_FMT_0RGB;
        const bool filled = m_scaler.Convert(picture, crop, image->width, image->height, format,
                                             reinterpret_cast<uint8_t*>(image->data), image->bytes_per_line,
                                             SWS_FAST_BILINEAR);
        m_connection->Hand(m_surface, index, filled, stamp);
    }

    void Clear() override { m_connection->Clear(m_surface); }

private:
    explicit X11Target(std::shared_ptr<Connection> connection) : m_connection(std::move(connection)) {}

    std::shared_ptr<Connection> m_connection;  // released after the surface
    Surface m_surface;
    bool m_added = true;
    Scaler m_scaler;
};

}  // namespace

int64_t MonotonicNs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

std::unique_ptr<RenderTarget> CreateRenderTarget(uintptr_t window, ShownListener listener, int* error)
{
    *error = TOVARIN_OK;
    if (auto connection = Connection::Get()) {
        auto target = X11Target::Create(std::move(connection), Window(window), listener, error);
        if (target)
            return target;
        if (*error != TOVARIN_OK)
            return nullptr;
    }
    return std::make_unique<SinkTarget>(AllSinks().Get(window, true), std::move(listener));
}

void SinkRegistry::SetSize(uintptr_t window, int width, int height)
{
    auto sink = AllSinks().Get(window, true);
    std::lock_guard<std::mutex> lock(sink->mutex);
    sink->requestedWidth = width;
    sink->requestedHeight = height;
}

int SinkRegistry::FrameCount(uintptr_t window)
{
    auto sink = AllSinks().Get(window, false);
    return sink ? sink->frames.load() : 0;
}

bool SinkRegistry::LastPicture(uintptr_t window, SinkPicture& out)
{
    auto sink = AllSinks().Get(window, false);
    if (!sink)
        return false;
    std::lock_guard<std::mutex> lock(sink->mutex);
    out = sink->picture;
    return out.width > 0;
}

bool SinkRegistry::Remove(uintptr_t window)
{
    Sinks& sinks = AllSinks();
    std::lock_guard<std::mutex> lock(sinks.mutex);
    return sinks.byWindow.erase(window) > 0;
}

}  // namespace tovarin
