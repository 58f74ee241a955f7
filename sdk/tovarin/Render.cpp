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
        return t_trapError != 0;
    }

private:
    Display* m_outer;
};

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
        FreeImage();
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
        if (m_width <= 0 || m_height <= 0 || !EnsureImage())
            return;
        const AVPixelFormat format = m_image->byte_order == LSBFirst ? AV_PIX_FMT_BGR0 : AV_PIX_FMT_0RGB;
        if (!m_scaler.Convert(picture, crop, m_width, m_height, format, reinterpret_cast<uint8_t*>(m_image->data),
                              m_image->bytes_per_line, SWS_FAST_BILINEAR))
            return;
        if (m_shm)
            XShmPutImage(m_display, m_window, m_gc, m_image, 0, 0, 0, 0, unsigned(m_width), unsigned(m_height),
                         False);
        else
            XPutImage(m_display, m_window, m_gc, m_image, 0, 0, 0, 0, unsigned(m_width), unsigned(m_height));
        // The image buffer is reused for the next picture only after the
        // server has drawn this one.
        if (trap.Failed(m_display))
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
    X11Target(Display* display, Window window, const XWindowAttributes& attributes)
        : m_display(display), m_window(window), m_visual(attributes.visual), m_depth(attributes.depth),
          m_width(attributes.width), m_height(attributes.height)
    {
        m_gc = XCreateGC(m_display, m_window, 0, nullptr);
        m_canShm = XShmQueryExtension(m_display);
        m_nextGeometryCheck = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    }

    bool EnsureImage()
    {
        if (m_image && m_image->width == m_width && m_image->height == m_height)
            return true;
        FreeImage();
        if (m_canShm && CreateShmImage())
            return true;
        m_canShm = false;  // a remote server, or no segments left: plain images
        char* data = static_cast<char*>(std::malloc(size_t(m_width) * size_t(m_height) * 4));
        if (!data)
            return false;
        m_image = XCreateImage(m_display, m_visual, unsigned(m_depth), ZPixmap, 0, data, unsigned(m_width),
                               unsigned(m_height), 32, m_width * 4);
        if (!m_image) {
            std::free(data);
            return false;
        }
        return m_image->bits_per_pixel == 32 || (FreeImage(), false);
    }

    bool CreateShmImage()
    {
        ErrorTrap trap(m_display);
        m_image = XShmCreateImage(m_display, m_visual, unsigned(m_depth), ZPixmap, nullptr, &m_segment,
                                  unsigned(m_width), unsigned(m_height));
        if (!m_image)
            return false;
        if (m_image->bits_per_pixel != 32) {
            XDestroyImage(m_image);
            m_image = nullptr;
            return false;
        }
        m_segment.shmid = shmget(IPC_PRIVATE, size_t(m_image->bytes_per_line) * size_t(m_height), IPC_CREAT | 0600);
        if (m_segment.shmid < 0) {
            XDestroyImage(m_image);
            m_image = nullptr;
            return false;
        }
        m_segment.shmaddr = m_image->data = static_cast<char*>(shmat(m_segment.shmid, nullptr, 0));
        m_segment.readOnly = False;
        const bool attached = m_segment.shmaddr != reinterpret_cast<char*>(-1) &&
                              XShmAttach(m_display, &m_segment) && !trap.Failed(m_display);
        // The segment goes away by itself once both sides have let go.
        shmctl(m_segment.shmid, IPC_RMID, nullptr);
        if (!attached) {
            if (m_segment.shmaddr != reinterpret_cast<char*>(-1))
                shmdt(m_segment.shmaddr);
            m_image->data = nullptr;
            XDestroyImage(m_image);
            m_image = nullptr;
            return false;
        }
        m_shm = true;
        return true;
    }

    void FreeImage()
    {
        if (!m_image)
            return;
        if (m_shm) {
            XShmDetach(m_display, &m_segment);
            XSync(m_display, False);
            shmdt(m_segment.shmaddr);
            m_image->data = nullptr;
        }
        XDestroyImage(m_image);  // frees a plain image's pixels too
        m_image = nullptr;
        m_shm = false;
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
    XImage* m_image = nullptr;
    XShmSegmentInfo m_segment{};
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
