#include "Render.h"

#include <sys/ipc.h>
#include <sys/shm.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include <atomic>
#include <chrono>
#include <mutex>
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
    explicit SinkTarget(std::shared_ptr<Sink> sink) : m_sink(std::move(sink)) {}

    void Show(const AVFrame* picture, const Tovarin_Rect* crop) override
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
        std::lock_guard<std::mutex> lock(m_sink->mutex);
        m_sink->picture.width = width;
        m_sink->picture.height = height;
        m_sink->picture.pixels.swap(m_buffer);
        m_sink->frames.fetch_add(1);
    }

    void Clear() override
    {
        std::lock_guard<std::mutex> lock(m_sink->mutex);
        std::fill(m_sink->picture.pixels.begin(), m_sink->picture.pixels.end(), 0);
    }

private:
    std::shared_ptr<Sink> m_sink;
    Scaler m_scaler;
    std::vector<uint8_t> m_buffer;
};

// --- X11 windows ---------------------------------------------------------------

// Errors of our own display connections are caught per thread; errors of any
// other connection in the process go on to the handler that was there before.
thread_local Display* t_trapDisplay = nullptr;
thread_local int t_trapError = 0;
XErrorHandler g_previousHandler = nullptr;
std::once_flag g_handlerOnce;

int TrapErrors(Display* display, XErrorEvent* event)
{
    if (display == t_trapDisplay) {
        t_trapError = event->error_code;
        return 0;
    }
    return g_previousHandler ? g_previousHandler(display, event) : 0;
}

// Catches the X errors of `display` on this thread while it lives.
class ErrorTrap {
public:
    explicit ErrorTrap(Display* display) : m_outer(t_trapDisplay)
    {
        std::call_once(g_handlerOnce, [] { g_previousHandler = XSetErrorHandler(TrapErrors); });
        t_trapDisplay = display;
        t_trapError = 0;
    }
    ~ErrorTrap() { t_trapDisplay = m_outer; }
    // Waits for the server's answers and tells whether anything failed.
    bool Failed(Display* display)
    {
        XSync(display, False);
        return Caught();
    }
    // Whether an error has come in so far, without waiting.
    bool Caught() const { return t_trapError != 0; }

private:
    Display* m_outer;
};

// Pictures go to the window through two shared-memory images in turn: the
// server says by a completion event when it has drawn one, so the port's
// thread fills the other meanwhile and waits for the server only when both
// are still in use. Without MIT-SHM (a remote server, no segments left) one
// plain image is sent through the connection, which copies it at once.
class X11Target : public RenderTarget {
public:
    // Takes the connection; null when the handle is no window of it.
    static std::unique_ptr<X11Target> Create(Display* display, Window window, int* error)
    {
        ErrorTrap trap(display);
        XWindowAttributes attributes{};
        const Status ok = XGetWindowAttributes(display, window, &attributes);
        if (trap.Failed(display) || !ok) {
            XCloseDisplay(display);
            return nullptr;
        }
        const Visual* v = attributes.visual;
        const bool rgb = v && v->red_mask == 0xFF0000 && v->green_mask == 0xFF00 && v->blue_mask == 0xFF &&
                         (attributes.depth == 24 || attributes.depth == 32);
        if (!rgb) {
            XCloseDisplay(display);
            *error = TOVARIN_ERR_DISPLAY;
            return nullptr;
        }
        auto target = std::unique_ptr<X11Target>(new X11Target(display, window, attributes));
        if (!target->m_gc) {
            *error = TOVARIN_ERR_DISPLAY;
            return nullptr;
        }
        return target;
    }

    ~X11Target() override
    {
        ErrorTrap trap(m_display);
        FreeImages();
        if (m_gc)
            XFreeGC(m_display, m_gc);
        XSync(m_display, False);
        XCloseDisplay(m_display);
    }

    void Show(const AVFrame* picture, const Tovarin_Rect* crop) override
    {
        if (m_gone)
            return;
        ErrorTrap trap(m_display);
        const auto now = std::chrono::steady_clock::now();
        if (now >= m_nextGeometryCheck) {
            XWindowAttributes attributes{};
            if (!XGetWindowAttributes(m_display, m_window, &attributes) || trap.Failed(m_display)) {
                m_gone = true;  // the window was destroyed
                return;
            }
            m_width = attributes.width;
            m_height = attributes.height;
            m_nextGeometryCheck = now + std::chrono::milliseconds(500);
        }
        if (m_width <= 0 || m_height <= 0 || !EnsureImages())
            return;
        Buffer& buffer = FreeBuffer();
        XImage* image = buffer.image;
        const AVPixelFormat format = image->byte_order == LSBFirst ? AV_PIX_FMT_BGR0 : AV_PIX_FMT_0RGB;
        if (!m_scaler.Convert(picture, crop, m_width, m_height, format, reinterpret_cast<uint8_t*>(image->data),
                              image->bytes_per_line, SWS_FAST_BILINEAR))
            return;
        if (m_shm) {
            XShmPutImage(m_display, m_window, m_gc, image, 0, 0, 0, 0, unsigned(m_width), unsigned(m_height), True);
            buffer.busy = true;
        } else {
            XPutImage(m_display, m_window, m_gc, image, 0, 0, 0, 0, unsigned(m_width), unsigned(m_height));
        }
        XFlush(m_display);
        m_next = (m_next + 1) % m_count;
        // Errors of earlier pictures come in with the server's answers read
        // meanwhile (a window that shrank or went away).
        if (trap.Caught())
            m_nextGeometryCheck = now;  // look at the window again next time
    }

    void Clear() override
    {
        if (m_gone)
            return;
        ErrorTrap trap(m_display);
        XClearWindow(m_display, m_window);
        trap.Failed(m_display);
    }

private:
    struct Buffer {
        XImage* image = nullptr;
        XShmSegmentInfo segment{};
        bool busy = false;  // the server has not drawn it yet
    };

    X11Target(Display* display, Window window, const XWindowAttributes& attributes)
        : m_display(display), m_window(window), m_visual(attributes.visual), m_depth(attributes.depth),
          m_width(attributes.width), m_height(attributes.height)
    {
        m_gc = XCreateGC(m_display, m_window, 0, nullptr);
        m_canShm = XShmQueryExtension(m_display);
        if (m_canShm)
            m_completionType = XShmGetEventBase(m_display) + ShmCompletion;
        m_nextGeometryCheck = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    }

    // The buffer to fill next, once the server has drawn it.
    Buffer& FreeBuffer()
    {
        Buffer& buffer = m_buffers[m_next];
        if (!buffer.busy)
            return buffer;
        TakeCompletions(QueuedAfterReading);
        if (buffer.busy) {
            // The server is behind: wait for it. Once it has answered it has
            // handled every earlier request, drawn or failed, so no image is
            // in use any more (a failed put sends no completion).
            XSync(m_display, False);
            TakeCompletions(QueuedAlready);
            for (Buffer& b : m_buffers)
                b.busy = false;
        }
        return buffer;
    }

    // Marks the buffers whose completion events have come; the connection
    // receives no other events.
    void TakeCompletions(int mode)
    {
        for (int n = XEventsQueued(m_display, mode); n > 0; --n) {
            XEvent event;
            XNextEvent(m_display, &event);
            if (event.type != m_completionType)
                continue;
            const ShmSeg segment = reinterpret_cast<const XShmCompletionEvent&>(event).shmseg;
            for (Buffer& b : m_buffers)
                if (b.image && b.segment.shmseg == segment)
                    b.busy = false;
        }
    }

    bool EnsureImages()
    {
        const XImage* first = m_buffers[0].image;
        if (first && first->width == m_width && first->height == m_height)
            return true;
        FreeImages();
        if (m_canShm && CreateShmImage(m_buffers[0])) {
            m_shm = true;
            m_count = CreateShmImage(m_buffers[1]) ? 2 : 1;
            return true;
        }
        m_canShm = false;  // a remote server, or no segments left: plain images
        char* data = static_cast<char*>(std::malloc(size_t(m_width) * size_t(m_height) * 4));
        if (!data)
            return false;
        XImage* image = XCreateImage(m_display, m_visual, unsigned(m_depth), ZPixmap, 0, data, unsigned(m_width),
                                     unsigned(m_height), 32, m_width * 4);
        if (!image) {
            std::free(data);
            return false;
        }
        m_buffers[0].image = image;
        m_count = 1;
        return image->bits_per_pixel == 32 || (FreeImages(), false);
    }

    bool CreateShmImage(Buffer& buffer)
    {
        ErrorTrap trap(m_display);
        XShmSegmentInfo& segment = buffer.segment;
        XImage* image = XShmCreateImage(m_display, m_visual, unsigned(m_depth), ZPixmap, nullptr, &segment,
                                        unsigned(m_width), unsigned(m_height));
        if (!image)
            return false;
        if (image->bits_per_pixel != 32) {
            XDestroyImage(image);
            return false;
        }
        segment.shmid = shmget(IPC_PRIVATE, size_t(image->bytes_per_line) * size_t(m_height), IPC_CREAT | 0600);
        if (segment.shmid < 0) {
            XDestroyImage(image);
            return false;
        }
        segment.shmaddr = image->data = static_cast<char*>(shmat(segment.shmid, nullptr, 0));
        segment.readOnly = False;
        const bool attached = segment.shmaddr != reinterpret_cast<char*>(-1) && XShmAttach(m_display, &segment) &&
                              !trap.Failed(m_display);
        // The segment goes away by itself once both sides have let go.
        shmctl(segment.shmid, IPC_RMID, nullptr);
        if (!attached) {
            if (segment.shmaddr != reinterpret_cast<char*>(-1))
                shmdt(segment.shmaddr);
            image->data = nullptr;
            XDestroyImage(image);
            return false;
        }
        buffer.image = image;
        buffer.busy = false;
        return true;
    }

    void FreeImages()
    {
        if (m_shm) {
            for (Buffer& b : m_buffers)
                if (b.image)
                    XShmDetach(m_display, &b.segment);
            // Once the server has answered it uses the segments no more.
            XSync(m_display, False);
            TakeCompletions(QueuedAlready);
        }
        for (Buffer& b : m_buffers) {
            if (!b.image)
                continue;
            if (m_shm) {
                shmdt(b.segment.shmaddr);
                b.image->data = nullptr;
            }
            XDestroyImage(b.image);  // frees a plain image's pixels too
            b = Buffer();
        }
        m_shm = false;
        m_count = 1;
        m_next = 0;
    }

    Display* m_display;
    Window m_window;
    Visual* m_visual;
    int m_depth;
    int m_width, m_height;
    GC m_gc = nullptr;
    bool m_canShm = false;
    bool m_shm = false;
    bool m_gone = false;
    int m_completionType = -1;
    Buffer m_buffers[2];
    int m_count = 1;  // buffers in use
    int m_next = 0;   // the buffer to fill next
    Scaler m_scaler;
    std::chrono::steady_clock::time_point m_nextGeometryCheck;
};

}  // namespace

std::unique_ptr<RenderTarget> CreateRenderTarget(uintptr_t window, int* error)
{
    *error = TOVARIN_OK;
    if (Display* display = XOpenDisplay(nullptr)) {
        auto target = X11Target::Create(display, Window(window), error);
        if (target)
            return target;
        if (*error != TOVARIN_OK)
            return nullptr;
    }
    return std::make_unique<SinkTarget>(AllSinks().Get(window, true));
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
