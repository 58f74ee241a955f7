// The live grid under a real X server with the running library and sixteen
// simulated devices: sixteen tiles registered as play windows 0-15 with the
// decode range 0-15 all show moving pictures; after the switch to four
// windows with the range 0-3, only those four are decoded.

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QSet>

#include <cstdlib>

#include "CClient.h"
#include "CVideoWidget.h"
#include "CVideoWnd.h"
#include "LiveVideoTestSupport.h"
#include "TileTestSupport.h"

namespace {

constexpr int kDevices = 16;

QSet<int> Windows(int first, int last)
{
    QSet<int> out;
    for (int w = first; w <= last; ++w)
        out.insert(w);
    return out;
}

class LiveGridVideo : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string skip;
        if (!site.Start(kDevices, &skip)) {
            if (!skip.empty())
                GTEST_SKIP() << skip;
            return;
        }
        // As the main window does at start: forty play windows, the sub
        // stream from window 4 on; then the devices log in and open.
        grid.resize(1040, 780);
        grid.initWnds(CVideoWnd::kLiveMode, 40, 5, false);
        grid.SetShowWndNum(kDevices);
        grid.show();
        ASSERT_TRUE(WaitUntil([&] { return grid.tileAt(15)->isVisible(); }));
        Spin(100);
        for (int w = 0; w < 40; ++w) {
            void* handle = grid.getWndHandleAt(w);
            Tessel_Client_SetWndStreamType(w, grid.getStreamType(handle));
            Tessel_Client_CreatePlayWindow(w, reinterpret_cast<uintptr_t>(handle), 0);
        }
        sizes = new PictureSizes(site.client());
        site.AddDevices();
        ASSERT_TRUE(site.WaitLoggedIn(30000)) << "the devices did not all log in";
    }
    void TearDown() override
    {
        for (int w = 0; w < kDevices; ++w)
            Tessel_Client_StopPreview(w);
        delete sizes;
    }

    // The windows whose picture changes between two screenshots a second apart.
    QSet<int> MovingWindows(int first, int last)
    {
        QVector<QImage> before;
        for (int w = first; w <= last; ++w)
            before << ScreenshotOf(grid.getWndHandle(w));
        Spin(1000);
        QSet<int> moving;
        for (int w = first; w <= last; ++w) {
            const QImage after = ScreenshotOf(grid.getWndHandle(w));
            if (!IsBlank(after) && !IsBlank(before[w - first]) && after != before[w - first])
                moving.insert(w);
        }
        return moving;
    }

    LiveVideoSite site;
    CVideoWnd grid;
    PictureSizes* sizes = nullptr;
};

TEST_F(LiveGridVideo, SixteenWindowsPlayAndTheDecodeRangeFollowsTheGrid)
{
    ASSERT_EQ(1, Tessel_Client_ChangedDecodePort(0, 0, kDevices - 1));
    for (int w = 0; w < kDevices; ++w)
        ASSERT_EQ(1, Tessel_Client_StartPreview(w, grid.getStreamType(grid.getWndHandle(w))));
    QSet<int> sized;
    ASSERT_TRUE(WaitUntil(
        [&] {
            for (const PictureSizes::Size& s : sizes->sizes)
                sized.insert(s.wnd);
            return sized.size() == kDevices;
        },
        20000))
        << "pictures decoded in " << sized.size() << " windows";
    for (const PictureSizes::Size& s : sizes->sizes)
        EXPECT_EQ(s.wnd < 4 ? devsim::kMainWidth : devsim::kSubWidth, s.width) << "window " << s.wnd;

    QSet<int> moving;
    EXPECT_TRUE(WaitUntil([&] { return (moving = MovingWindows(0, kDevices - 1)) == Windows(0, kDevices - 1); },
                          10000))
        << "moving: " << moving.size();
    if (const char* dir = std::getenv("HALVEX_SCREENSHOT_DIR")) {
        const QPoint at = grid.mapToGlobal(QPoint(0, 0));
        QGuiApplication::primaryScreen()
            ->grabWindow(0, at.x(), at.y(), grid.width(), grid.height())
            .save(QString::fromLocal8Bit(dir) + QStringLiteral("/live_grid_16.png"));
    }

    // Four windows: the main window narrows the decode range with the layout.
    grid.SetShowWndNum(4);
    ASSERT_EQ(1, Tessel_Client_ChangedDecodePort(0, 0, 3));
    Spin(300);
    // Shown again without widening the range, windows 4-15 stand still while
    // 0-3 play on (their first pictures at the new size may take a moment).
    grid.SetShowWndNum(kDevices);
    EXPECT_TRUE(WaitUntil([&] { return (moving = MovingWindows(0, 3)) == Windows(0, 3); }, 10000))
        << "moving of the first four: " << moving.size();
    moving = MovingWindows(4, kDevices - 1);
    EXPECT_TRUE(moving.isEmpty()) << moving.size() << " windows outside the decode range move";
}

}  // namespace
