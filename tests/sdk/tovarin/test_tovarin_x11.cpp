// The player rendering into native X11 windows. Runs under the Xvfb that
// scripts/with-xvfb.sh starts.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>
#include <ctime>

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
        const int screen = DefaultScreen(m_display);
        m_window = XCreateSimpleWindow(m_display, RootWindow(m_display, screen), 0, 0, kWidth, kHeight, 0,
                                       BlackPixel(m_display, screen), BlackPixel(m_display, screen));
        XSelectInput(m_display, m_window, StructureNotifyMask);
        XMapWindow(m_display, m_window);
        XEvent event;
        do
            XNextEvent(m_display, &event);
        while (event.type != MapNotify);
        XSync(m_display, False);
    }
    void TearDown() override
    {
        Tovarin_CloseStream(0);
        if (m_display) {
            if (m_window)
                XDestroyWindow(m_display, m_window);
            XCloseDisplay(m_display);
        }
    }

    // The window's pixel as 0xRRGGBB.
    static uint32_t PixelOf(XImage* image, int x, int y) { return uint32_t(XGetPixel(image, x, y)) & 0xFFFFFF; }

    // A screenshot of the window once it shows frame `n` of a clip of
    // clipWidth x clipHeight, or the last one taken after about 2 s. The
    // player's last picture went to the server on its own connection, which
    // the server may serve after this one, so a first look can be a frame old.
    XImage* SettledScreenshot(int width, int height, int clipWidth, int clipHeight, int n)
    {
        XImage* image = nullptr;
        for (int attempt = 0; attempt < 20; ++attempt) {
            if (image)
                XDestroyImage(image);
            image = XGetImage(m_display, m_window, 0, 0, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
            if (!image)
                return nullptr;
            bool matches = true;
            for (const Sample& s : SamplePoints(clipWidth, clipHeight, n))
                matches &= ColorDistance(TestPixel(clipWidth, clipHeight, n, s.x, s.y),
                                         PixelOf(image, s.x * width / clipWidth, s.y * height / clipHeight)) <= 48;
            if (matches)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return image;
    }

    Display* m_display = nullptr;
    Window m_window = 0;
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
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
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
            XResizeWindow(m_display, m_window, unsigned(width), unsigned(height));
            XSync(m_display, False);
            // The player looks at the window's size twice a second.
            std::this_thread::sleep_for(std::chrono::milliseconds(700));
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

}  // namespace
