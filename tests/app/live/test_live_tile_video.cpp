// A live tile showing a simulated device's video under a real X server: the
// tile's native handle registered as play window 0 of the running library
// (through the bridge), the device's stream decoded into it, and the display
// region the tile's wheel sets zooming the picture.

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>

#include <algorithm>
#include <cstdlib>

#include "CClient.h"
#include "CMonitorWidget.h"
#include "CVideoFrame.h"
#include "DeviceSimulator.h"
#include "FancyMessageBox.h"
#include "InstallSettings.h"
#include "Ping.h"
#include "QSubWidget.h"
#include "SimTestSite.h"
#include "TileTestSupport.h"

namespace {

constexpr char kAdminPassword[] = "tile-admin";
constexpr int kWnd = 0;

// What the native video window shows now.
QImage Screenshot(CVideoWidget* tile)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen->grabWindow(WId(reinterpret_cast<quintptr>(tile->wndHandle()))).toImage().convertToFormat(
        QImage::Format_RGB32);
}

bool IsBlank(const QImage& image)
{
    if (image.isNull())
        return true;
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); y += 4)
        for (int x = 0; x < image.width(); x += 4)
            if (image.pixel(x, y) != first)
                return false;
    return true;
}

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
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "no X display";
        WriteLoopbackOnlyInstallSettings(home.path());
        {
            QSettings ini(InstallSettings::filePath(), QSettings::IniFormat);
            ini.setValue(QStringLiteral("Security/InitialAdminPassword"), QString::fromLatin1(kAdminPassword));
        }
        site = devsim::MakeSite(1, std::string());
        site.devices[0].password = "pw0";
        std::string error;
        ASSERT_TRUE(StartOnOwnLoopback(sim, site, &error)) << error;
        if (!PingHost(site.devices[0].address.c_str(), 1000))
            GTEST_SKIP() << "no ICMP echo on this machine: the library cannot see the device";

        FancyMessageBox::instance();
        client = CClient::instance();
        ASSERT_EQ(1, Tessel_Client_UserLogin("admin", kAdminPassword, 0));
        const devsim::DeviceSpec& d = site.devices[0];
        device = Tessel_Client_AddDeviceByIP(0, d.port, d.user.c_str(), d.password.c_str(), 0, d.address.c_str(), 0);
        ASSERT_GE(device, 1);
        ASSERT_TRUE(WaitUntil(
            [&] {
                Tessel_DeviceInfo info{};
                return Tessel_Client_GetDeviceInfo(device, &info) == 1 && info.LoginState == LOGIN_STATE_LOGGED_IN;
            },
            15000))
            << "the device did not log in";

        tile = new CMonitorWidget(&grid, kWnd, 5, 0);
        grid.resize(720, 600);
        tile->resize(720, 600);
        grid.show();
        ASSERT_TRUE(WaitUntil([&] { return tile->surface()->videoFrame()->isVisible(); }));
        Spin(100);
    }
    void TearDown() override
    {
        if (client) {
            Tessel_Client_StopPreview(kWnd);
            CClient::destroyInstance();
        }
        sim.Stop();
    }

    TempHome home;
    devsim::DeviceSimulator sim;
    devsim::SiteSpec site;
    CClient* client = nullptr;
    int device = 0;
    GridProbe grid;
    CMonitorWidget* tile = nullptr;
};

TEST_F(LiveTileVideo, ShowsTheMovingPictureAndZoomsIntoTheRegionTheTileSets)
{
    QSignalSpy sizes(client, &CClient::resolutionChanged);
    EXPECT_EQ(0, Tessel_Client_CreatePlayWindow(kWnd, reinterpret_cast<uintptr_t>(tile->wndHandle()), 0));
    ASSERT_EQ(1, Tessel_Client_StartPreview(kWnd, 0));
    ASSERT_TRUE(WaitUntil([&] { return sizes.count() > 0; }, 15000)) << "no picture size reported";
    EXPECT_EQ(kWnd, sizes.at(0).at(0).toInt());
    EXPECT_EQ(devsim::kMainWidth, sizes.at(0).at(1).toInt());
    EXPECT_EQ(devsim::kMainHeight, sizes.at(0).at(2).toInt());

    // Two screenshots a second apart: both show a picture, and it moves.
    QImage first;
    ASSERT_TRUE(WaitUntil([&] { return !IsBlank(first = Screenshot(tile)); }, 5000)) << "nothing drawn";
    Spin(1000);
    const QImage second = Screenshot(tile);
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
            const QImage shot = Screenshot(tile);
            zoomedBands = shot.isNull() ? fullBands : BandsAcross(shot, middle);
            return zoomedBands <= 4;
        },
        5000))
        << "bands across the zoomed picture: " << zoomedBands;
    const QImage zoomed = Screenshot(tile);
    ASSERT_FALSE(IsBlank(zoomed));
    if (const char* dir = std::getenv("HALVEX_SCREENSHOT_DIR")) {
        second.save(QString::fromLocal8Bit(dir) + QStringLiteral("/live_tile_full.png"));
        zoomed.save(QString::fromLocal8Bit(dir) + QStringLiteral("/live_tile_zoomed.png"));
    }
}

}  // namespace
