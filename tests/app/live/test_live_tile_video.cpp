// A live tile showing a simulated device's video under a real X server: the
// tile's native handle registered as play window 0 of the running library
// (through the bridge), the device's stream decoded into it, and the display
// region the tile's wheel sets zooming the picture.

#include <gtest/gtest.h>

#include <QImage>
#include <QSignalSpy>

#include <algorithm>
#include <cstdlib>

#include "CClient.h"
#include "CMonitorWidget.h"
#include "CVideoFrame.h"
#include "LiveVideoTestSupport.h"
#include "QSubWidget.h"
#include "TileTestSupport.h"

namespace {

constexpr int kWnd = 0;

int Distance(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
}

// The colour bands across one row: runs of at least 8 pixels of about one colour.
int BandsAcross(const QImage& image, int y)
{
    int bands = 0, run = 0;
    QRgb runColour = image.pixel(0, y);
    for (int x = 1; x < image.width(); ++x) {
        const QRgb c = image.pixel(x, y);
        if (Distance(c, runColour) <= 60) {
            if (++run == 8)
                ++bands;
        } else {
            runColour = c;
            run = 0;
        }
    }
    return bands;
}

class LiveTileVideo : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string skip;
        if (!site.Start(1, &skip)) {
            if (!skip.empty())
                GTEST_SKIP() << skip;
            return;
        }
        client = site.client();
        site.AddDevices();
        ASSERT_TRUE(site.WaitLoggedIn(15000)) << "the device did not log in";

        tile = new CMonitorWidget(&grid, kWnd, 5, 0);
        grid.resize(720, 600);
        tile->resize(720, 600);
        grid.show();
        ASSERT_TRUE(WaitUntil([&] { return tile->surface()->videoFrame()->isVisible(); }));
        Spin(100);
        sizes = new PictureSizes(client);
    }
    void TearDown() override
    {
        Tessel_Client_StopPreview(kWnd);
        delete sizes;
    }

    LiveVideoSite site;
    CClient* client = nullptr;
    GridProbe grid;
    CMonitorWidget* tile = nullptr;
    PictureSizes* sizes = nullptr;
};

TEST_F(LiveTileVideo, ShowsTheMovingPictureAndZoomsIntoTheRegionTheTileSets)
{
    EXPECT_EQ(0, Tessel_Client_CreatePlayWindow(kWnd, reinterpret_cast<uintptr_t>(tile->wndHandle()), 0));
    ASSERT_EQ(1, Tessel_Client_StartPreview(kWnd, 0));
    ASSERT_TRUE(WaitUntil([&] { return !sizes->sizes.isEmpty(); }, 15000)) << "no picture size reported";
    EXPECT_EQ(kWnd, sizes->sizes[0].wnd);
    EXPECT_EQ(devsim::kMainWidth, sizes->sizes[0].width);
    EXPECT_EQ(devsim::kMainHeight, sizes->sizes[0].height);

    // Two screenshots a second apart: both show a picture, and it moves.
    QImage first;
    ASSERT_TRUE(WaitUntil([&] { return !IsBlank(first = ScreenshotOf(tile->wndHandle())); }, 5000)) << "nothing drawn";
    Spin(1000);
    const QImage second = ScreenshotOf(tile->wndHandle());
    ASSERT_FALSE(IsBlank(second));
    EXPECT_NE(first, second);
    const int middle = first.height() / 2;
    const int fullBands = BandsAcross(second, middle);
    EXPECT_GE(fullBands, 6) << "the seven colour bars of the test picture";

    // The tile's wheel over its top-left quadrant narrows the region; the
    // main window hands it to the library for the active window.
    QObject::connect(tile, &CVideoWidget::sig_setDisplayRegion, client,
                     [this](int wnd, QPoint start, QPoint end, bool enable) {
                         client->setDisplayRegion(wnd, start.x(), start.y(), end.x(), end.y(), enable ? 1 : 0);
                     });
    QSignalSpy regions(tile, &CVideoWidget::sig_setDisplayRegion);
    for (int i = 0; i < 55; ++i)
        Wheel(tile->surface(), {5, 5}, 120);
    ASSERT_EQ(55, regions.count());
    const QPoint end = regions.last().at(2).toPoint();
    EXPECT_EQ(QPoint(0, 0), regions.last().at(1).toPoint());
    EXPECT_LT(end.x(), QSubWidget::kRegionSize * 6 / 10);
    EXPECT_GT(end.x(), QSubWidget::kRegionSize * 4 / 10);

    // About the left half of the bars now fills the tile.
    int zoomedBands = fullBands;
    EXPECT_TRUE(WaitUntil(
        [&] {
            const QImage shot = ScreenshotOf(tile->wndHandle());
            zoomedBands = shot.isNull() ? fullBands : BandsAcross(shot, middle);
            return zoomedBands <= 4;
        },
        5000))
        << "bands across the zoomed picture: " << zoomedBands;
    const QImage zoomed = ScreenshotOf(tile->wndHandle());
    ASSERT_FALSE(IsBlank(zoomed));
    if (const char* dir = std::getenv("HALVEX_SCREENSHOT_DIR")) {
        second.save(QString::fromLocal8Bit(dir) + QStringLiteral("/live_tile_full.png"));
        zoomed.save(QString::fromLocal8Bit(dir) + QStringLiteral("/live_tile_zoomed.png"));
    }
}

}  // namespace
