// The player rendering into native X11 windows. Runs under the Xvfb that
// scripts/with-xvfb.sh starts.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <dirent.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <ctime>
#include <string>

#include "TovarinTestSupport.h"
#include "tovarin.h"

using namespace fixture;

namespace {

constexpr int kWidth = 352, kHeight = 288;
const uint8_t kDummyHeader[1] = {0};

class TovarinX11Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "no X display";
        m_display = XOpenDisplay(nullptr);
        ASSERT_NE(nullptr, m_display);
        m_window = OpenWindow(0, 0, kWidth, kHeight);
    }
    void TearDown() override
    {
        for (int port = 0; port < kPorts; ++port)
            Tovarin_CloseStream(port);
        if (m_display) {
            if (m_window)
                XDestroyWindow(m_display, m_window);
            for (Window w : m_windows)
                XDestroyWindow(m_display, w);
            XCloseDisplay(m_display);
        }
    }

    static constexpr int kPorts = 8;

    // A mapped window of this connection, black until drawn into.
    Window OpenWindow(int x, int y, int width, int height)
    {
        const int screen = DefaultScreen(m_display);
        const Window window =
            XCreateSimpleWindow(m_display, RootWindow(m_display, screen), x, y, unsigned(width), unsigned(height), 0,
                                BlackPixel(m_display, screen), BlackPixel(m_display, screen));
        XSelectInput(m_display, window, StructureNotifyMask);
        XMapWindow(m_display, window);
        XEvent event;
        do
            XWindowEvent(m_display, window, StructureNotifyMask, &event);
        while (event.type != MapNotify);
        XSync(m_display, False);
        return window;
    }

    // Sockets this process holds: its display connections among them.
    static int OpenSockets()
    {
        int sockets = 0;
        DIR* fds = opendir("/proc/self/fd");
        if (!fds)
            return -1;
        while (const dirent* entry = readdir(fds)) {
            char target[64] = {};
            const std::string path = std::string("/proc/self/fd/") + entry->d_name;
            if (readlink(path.c_str(), target, sizeof target - 1) > 0 && std::string(target).rfind("socket:", 0) == 0)
                ++sockets;
        }
        closedir(fds);
        return sockets;
    }

    // Feeds the first `frames` framed blocks of a clip to `port`.
    static void Feed(int port, const std::vector<uint8_t>& bytes, const std::vector<size_t>& blocks, size_t frames)
    {
        size_t at = 0;
        for (size_t i = 0; i < frames && i < blocks.size(); ++i) {
            ASSERT_EQ(1, Tovarin_InputData(port, bytes.data() + at, uint32_t(blocks[i])));
            at += blocks[i];
        }
    }

    // The window's pixel as 0xRRGGBB.
    static uint32_t PixelOf(XImage* image, int x, int y) { return uint32_t(XGetPixel(image, x, y)) & 0xFFFFFF; }

    // A screenshot of `window` (width x height) once it shows frame `n` of a
    // clip of clipWidth x clipHeight, or the last one taken after about 5 s.
    // The player's last picture goes to the server with its next round on
    // its own connection, which the server may serve after this one, so a
    // first look can be a frame old.
    XImage* SettledScreenshot(Window window, int width, int height, int clipWidth, int clipHeight, int n,
                              bool* matches = nullptr)
    {
        XImage* image = nullptr;
        for (int attempt = 0; attempt < 50; ++attempt) {
            if (image)
                XDestroyImage(image);
            image = XGetImage(m_display, window, 0, 0, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
            if (!image)
                return nullptr;
            bool all = true;
            for (const Sample& s : SamplePoints(clipWidth, clipHeight, n))
                all &= ColorDistance(TestPixel(clipWidth, clipHeight, n, s.x, s.y),
                                     PixelOf(image, s.x * width / clipWidth, s.y * height / clipHeight)) <= 48;
            if (matches)
                *matches = all;
            if (all)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return image;
    }
    XImage* SettledScreenshot(int width, int height, int clipWidth, int clipHeight, int n)
    {
        return SettledScreenshot(m_window, width, height, clipWidth, clipHeight, n);
    }

    // Whether `window` comes to show frame `n` at every sample point.
    bool ShowsFrame(Window window, int width, int height, int clipWidth, int clipHeight, int n)
    {
        bool matches = false;
        if (XImage* image = SettledScreenshot(window, width, height, clipWidth, clipHeight, n, &matches))
            XDestroyImage(image);
        return matches;
    }

    // The window's pixel at (x, y) as 0xRRGGBB.
    uint32_t GrabPixel(Window window, int x, int y)
    {
        XImage* image = XGetImage(m_display, window, x, y, 1, 1, AllPlanes, ZPixmap);
        if (!image)
            return 0;
        const uint32_t pixel = PixelOf(image, 0, 0);
        XDestroyImage(image);
        return pixel;
    }

    // The fixture's window goes: these tests bring windows of their own.
    void DropFixtureWindow()
    {
        XDestroyWindow(m_display, m_window);
        XSync(m_display, False);
        m_window = 0;
    }

    Display* m_display = nullptr;
    Window m_window = 0;
    std::vector<Window> m_windows;  // more windows, destroyed at the end
};

TEST_F(TovarinX11Test, StreamRendersIntoTheWindowAndAScreenshotShowsThePicture)
{
    const Clip clip = EncodeClip(320, 240, 40);
    std::vector<size_t> blocks;
    const std::vector<uint8_t> bytes = FramedClip(clip, std::time(nullptr), &blocks);
    ASSERT_EQ(1, Tovarin_OpenStream(0, kDummyHeader, 1, 7680000));
    ASSERT_EQ(1, Tovarin_Play(0, uintptr_t(m_window)));
    size_t at = 0;
    for (size_t size : blocks) {
        ASSERT_EQ(1, Tovarin_InputData(0, bytes.data() + at, uint32_t(size)));
        at += size;
    }
    ASSERT_TRUE(WaitFor([&] { return Tovarin_GetDisplayedFrames(0) == int(clip.frames.size()); }));
    EXPECT_EQ(0, Tovarin_SinkFrameCount(uintptr_t(m_window)));  // not a sink

    const int n = int(clip.frames.size()) - 1;
    XImage* image = SettledScreenshot(kWidth, kHeight, 320, 240, n);
    ASSERT_NE(nullptr, image);
    for (const Sample& s : SamplePoints(320, 240, n)) {
        const int x = s.x * kWidth / 320, y = s.y * kHeight / 240;
        EXPECT_LE(ColorDistance(TestPixel(320, 240, n, s.x, s.y), PixelOf(image, x, y)), 48)
            << "at " << x << "," << y << std::hex << " got " << PixelOf(image, x, y);
    }
    XDestroyImage(image);

    // The window goes away while the stream goes on: nothing breaks.
    XDestroyWindow(m_display, m_window);
    XSync(m_display, False);
    m_window = 0;
    at = 0;
    for (size_t size : blocks) {
        ASSERT_EQ(1, Tovarin_InputData(0, bytes.data() + at, uint32_t(size)));
        at += size;
    }
    ASSERT_TRUE(WaitFor([&] { return Tovarin_GetDisplayedFrames(0) == 2 * int(clip.frames.size()); }));
    EXPECT_EQ(1, Tovarin_CloseStream(0));
}

// Pictures larger than the window are shrunk into it; the window's size is
// followed when it changes while the stream plays.
TEST_F(TovarinX11Test, LargerStreamsAreShrunkToTheWindowAndFollowItsSize)
{
    constexpr int kClipWidth = 704, kClipHeight = 576;
    const Clip clip = EncodeClip(kClipWidth, kClipHeight, 30);
    std::vector<size_t> blocks;
    const std::vector<uint8_t> bytes = FramedClip(clip, std::time(nullptr), &blocks);
    ASSERT_EQ(1, Tovarin_OpenStream(0, kDummyHeader, 1, 7680000));
    ASSERT_EQ(1, Tovarin_Play(0, uintptr_t(m_window)));
    const int n = int(clip.frames.size()) - 1;
    int shown = 0;
    for (const auto& [width, height] : std::vector<std::pair<int, int>>{{kWidth, kHeight}, {kWidth / 2, kHeight / 2}}) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        if (width != kWidth) {
            // The player hears of the new size by the window's structure
            // event, with its next round at the latest.
            XResizeWindow(m_display, m_window, unsigned(width), unsigned(height));
            XSync(m_display, False);
        }
        size_t at = 0;
        for (size_t size : blocks) {
            ASSERT_EQ(1, Tovarin_InputData(0, bytes.data() + at, uint32_t(size)));
            at += size;
        }
        shown += int(clip.frames.size());
        ASSERT_TRUE(WaitFor([&] { return Tovarin_GetDisplayedFrames(0) == shown; }));
        XImage* image = SettledScreenshot(width, height, kClipWidth, kClipHeight, n);
        ASSERT_NE(nullptr, image);
        for (const Sample& s : SamplePoints(kClipWidth, kClipHeight, n)) {
            const int x = s.x * width / kClipWidth, y = s.y * height / kClipHeight;
            EXPECT_LE(ColorDistance(TestPixel(kClipWidth, kClipHeight, n, s.x, s.y), PixelOf(image, x, y)), 48)
                << "at " << x << "," << y << std::hex << " got " << PixelOf(image, x, y);
        }
        XDestroyImage(image);
    }
    EXPECT_EQ(1, Tovarin_CloseStream(0));
}

TEST_F(TovarinX11Test, AHandleThatIsNoWindowOfTheDisplayGetsASink)
{
    const Clip clip = EncodeClip(320, 240, 10);
    std::vector<size_t> blocks;
    const std::vector<uint8_t> bytes = FramedClip(clip, std::time(nullptr), &blocks);
    const uintptr_t handle = 0x7A0000FF;
    ASSERT_EQ(1, Tovarin_OpenStream(0, kDummyHeader, 1, 7680000));
    ASSERT_EQ(1, Tovarin_Play(0, handle));
    ASSERT_EQ(1, Tovarin_InputData(0, bytes.data(), uint32_t(bytes.size())));
    ASSERT_TRUE(WaitFor([&] { return Tovarin_SinkFrameCount(handle) == int(clip.frames.size()); }));
    Tovarin_SinkRemove(handle);
}

// Ports drawing at once into windows of their own (two sizes) share one
// display connection; each window shows its own stream's last picture and
// every picture's shown time is reported.
TEST_F(TovarinX11Test, ManyPortsDrawIntoTheirOwnWindowsThroughOneConnection)
{
    constexpr int kClipWidth = 320, kClipHeight = 240;
    const Clip clip = EncodeClip(kClipWidth, kClipHeight, 10 + 3 * kPorts);
    std::vector<size_t> blocks;
    const std::vector<uint8_t> bytes = FramedClip(clip, std::time(nullptr), &blocks);
    DropFixtureWindow();
    const int socketsBefore = OpenSockets();

    struct Tile {
        Window window;
        int width, height;
        size_t frames;  // each stream ends on another frame
    };
    std::vector<Tile> tiles;
    for (int i = 0; i < kPorts; ++i) {
        const int width = i % 2 ? kClipWidth / 2 : kClipWidth, height = i % 2 ? kClipHeight / 2 : kClipHeight;
        tiles.push_back({OpenWindow((i % 4) * kClipWidth, (i / 4) * kClipHeight, width, height), width, height,
                         size_t(10 + 3 * i)});
        m_windows.push_back(tiles.back().window);
        ASSERT_EQ(1, Tovarin_OpenStream(i, kDummyHeader, 1, 7680000));
        ASSERT_EQ(1, Tovarin_Play(i, uintptr_t(tiles.back().window)));
    }
    std::vector<std::thread> feeders;
    for (int i = 0; i < kPorts; ++i)
        feeders.emplace_back([&, i] { Feed(i, bytes, blocks, tiles[size_t(i)].frames); });
    for (std::thread& t : feeders)
        t.join();
    for (int i = 0; i < kPorts; ++i)
        ASSERT_TRUE(WaitFor([&] { return Tovarin_GetDisplayedFrames(i) == int(tiles[size_t(i)].frames); }))
            << "port " << i << " showed " << Tovarin_GetDisplayedFrames(i);
    EXPECT_EQ(socketsBefore + 1, OpenSockets()) << "one display connection for every window";

    for (int i = 0; i < kPorts; ++i) {
        const Tile& t = tiles[size_t(i)];
        SCOPED_TRACE("window " + std::to_string(i));
        EXPECT_TRUE(ShowsFrame(t.window, t.width, t.height, kClipWidth, kClipHeight, int(t.frames) - 1));
        Tovarin_ShownTimes times{};
        EXPECT_TRUE(WaitFor([&] { return Tovarin_GetShownTimes(i, &times) == 1 && times.pictures == int(t.frames); }))
            << times.pictures << " pictures reported shown";
        EXPECT_GT(times.lastShownNs, times.firstShownNs);
    }
    // The windows differ: at the middle of one window's bar, a window of the
    // same size whose stream ended on another frame shows something else.
    for (int i = 0; i + 2 < kPorts; ++i) {
        const Tile &a = tiles[size_t(i)], &b = tiles[size_t(i) + 2];
        const int n = int(a.frames) - 1;
        const int x = (BarLeft(kClipWidth, n) + 8) * a.width / kClipWidth, y = a.height - 16 * a.height / kClipHeight;
        EXPECT_GT(ColorDistance(GrabPixel(a.window, x, y), GrabPixel(b.window, x, y)), 48)
            << "windows " << i << " and " << i + 2 << " at " << x << "," << y;
    }
}

// A window destroyed while its port draws into it ends that window's drawing
// only: its port goes on decoding, the other windows go on showing.
TEST_F(TovarinX11Test, AWindowDestroyedWhileItsPortPlaysStopsOnlyThatWindow)
{
    constexpr int kClipWidth = 320, kClipHeight = 240, kTiles = 3;
    const Clip clip = EncodeClip(kClipWidth, kClipHeight, 25);
    std::vector<size_t> blocks;
    const std::vector<uint8_t> bytes = FramedClip(clip, std::time(nullptr), &blocks);
    DropFixtureWindow();
    for (int i = 0; i < kTiles; ++i) {
        m_windows.push_back(OpenWindow(i * kClipWidth, 0, kClipWidth, kClipHeight));
        ASSERT_EQ(1, Tovarin_OpenStream(i, kDummyHeader, 1, 7680000));
        ASSERT_EQ(1, Tovarin_Play(i, uintptr_t(m_windows.back())));
    }
    // The clip over and over, a frame per port every few milliseconds.
    std::atomic<bool> stop{false};
    std::thread feeder([&] {
        while (!stop) {
            size_t at = 0;
            for (size_t size : blocks) {
                for (int i = 0; i < kTiles; ++i)
                    Tovarin_InputData(i, bytes.data() + at, uint32_t(size));
                at += size;
                std::this_thread::sleep_for(std::chrono::milliseconds(4));
                if (stop)
                    break;
            }
        }
    });
    auto displayed = [](int port) { return Tovarin_GetDisplayedFrames(port); };
    EXPECT_TRUE(WaitFor([&] { return displayed(0) > 30 && displayed(1) > 30 && displayed(2) > 30; }));
    XDestroyWindow(m_display, m_windows[1]);
    XSync(m_display, False);
    m_windows.erase(m_windows.begin() + 1);
    const int after[kTiles] = {displayed(0), displayed(1), displayed(2)};
    EXPECT_TRUE(WaitFor([&] {
        return displayed(0) > after[0] + 60 && displayed(1) > after[1] + 60 && displayed(2) > after[2] + 60;
    }));
    stop = true;
    feeder.join();

    // Once more a whole clip: the windows that are left show its end.
    for (int i = 0; i < kTiles; ++i)
        ASSERT_TRUE(WaitFor([&] { return Tovarin_GetSourceBufferRemain(i) == 0; }));
    const int before[kTiles] = {displayed(0), displayed(1), displayed(2)};
    for (int i = 0; i < kTiles; ++i)
        Feed(i, bytes, blocks, blocks.size());
    for (int i = 0; i < kTiles; ++i)
        ASSERT_TRUE(WaitFor([&] { return displayed(i) >= before[i] + int(clip.frames.size()); })) << "port " << i;
    const int n = int(clip.frames.size()) - 1;
    EXPECT_TRUE(ShowsFrame(m_windows[0], kClipWidth, kClipHeight, kClipWidth, kClipHeight, n));
    EXPECT_TRUE(ShowsFrame(m_windows[1], kClipWidth, kClipHeight, kClipWidth, kClipHeight, n));
    Tovarin_ShownTimes times[kTiles]{};
    for (int i = 0; i < kTiles; ++i)
        ASSERT_EQ(1, Tovarin_GetShownTimes(i, &times[i]));
    EXPECT_TRUE(WaitFor([&] {
        return Tovarin_GetShownTimes(0, &times[0]) == 1 && times[0].pictures == displayed(0) &&
               Tovarin_GetShownTimes(2, &times[2]) == 1 && times[2].pictures == displayed(2);
    })) << "every picture of the windows left went to them";
    EXPECT_LT(times[1].pictures, after[1] + 60) << "the destroyed window was drawn into no more";
}

// The display connection opens with the first window played into and closes
// with the last; playing again opens a new one.
TEST_F(TovarinX11Test, ClosingEveryPortClosesTheConnectionAndPlayingAgainReopensIt)
{
    constexpr int kClipWidth = 320, kClipHeight = 240;
    const Clip clip = EncodeClip(kClipWidth, kClipHeight, 20);
    std::vector<size_t> blocks;
    const std::vector<uint8_t> bytes = FramedClip(clip, std::time(nullptr), &blocks);
    DropFixtureWindow();
    const int socketsBefore = OpenSockets();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const size_t frames = size_t(12 + 5 * round);
        Window windows[2];
        for (int i = 0; i < 2; ++i) {
            windows[i] = OpenWindow(i * kClipWidth, 0, kClipWidth, kClipHeight);
            ASSERT_EQ(1, Tovarin_OpenStream(i, kDummyHeader, 1, 7680000));
            ASSERT_EQ(1, Tovarin_Play(i, uintptr_t(windows[i])));
            Feed(i, bytes, blocks, frames);
        }
        for (int i = 0; i < 2; ++i) {
            ASSERT_TRUE(WaitFor([&] { return Tovarin_GetDisplayedFrames(i) == int(frames); }));
            EXPECT_TRUE(ShowsFrame(windows[i], kClipWidth, kClipHeight, kClipWidth, kClipHeight, int(frames) - 1));
        }
        EXPECT_EQ(socketsBefore + 1, OpenSockets());
        EXPECT_EQ(1, Tovarin_CloseStream(0));
        EXPECT_EQ(socketsBefore + 1, OpenSockets()) << "a window is still played into";
        EXPECT_EQ(1, Tovarin_CloseStream(1));
        EXPECT_EQ(socketsBefore, OpenSockets()) << "the connection closes with the last window";
        for (Window w : windows)
            XDestroyWindow(m_display, w);
        XSync(m_display, False);
    }
}

}  // namespace
