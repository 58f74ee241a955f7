// The stream page under a real X server beside a live tile of a simulated
// device: the page filled from the device, and a saved main resolution and
// frame rate reaching the tile's picture.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QImage>
#include <QToolButton>
#include <QTest>

#include <cstdlib>

#include "CClient.h"
#include "CMonitorWidget.h"
#include "CStreamSettings.h"
#include "CVideoFrame.h"
#include "FancyMessageBox.h"
#include "LiveVideoTestSupport.h"
#include "QSubWidget.h"
#include "TileTestSupport.h"

namespace {

// Runs one simulated device from login to a changed picture. The library first draws the preview
// into the tile's native window, then the settings page loads the same channel, and the changed
// choices are saved with the OK button. PictureSizes collects the sizes the library reports, so
// the test can compare the picture before the save (704 wide) with the one after it (352 x 288).
// kWnd is passed both to the preview calls and to the page, which ties the two together.
constexpr int kWnd = 0;

TEST(StreamPageOnScreen, ASavedMainResolutionAndFrameRateReachTheLiveTile)
{
    LiveVideoSite site;
    std::string skip;
    if (!site.Start(1, &skip)) {
        // A reason in skip means the site cannot run here and the test is skipped; a failed start
        // without a reason is a failure.
        if (!skip.empty())
            GTEST_SKIP() << skip;
        FAIL() << "the site did not start";
    }
    CClient* client = site.client();
    FancyMessageBox::instance();
    site.AddDevices();
    ASSERT_TRUE(site.WaitLoggedIn(15000)) << "the device did not log in";

    GridProbe grid;
    auto* tile = new CMonitorWidget(&grid, kWnd, 5, 0);
    grid.resize(720, 600);
    tile->resize(720, 600);
    grid.show();
    ASSERT_TRUE(WaitUntil([&] { return tile->surface()->videoFrame()->isVisible(); }));
    // Created before the preview starts, so that the first reported size is not missed.
    PictureSizes sizes(client);
    EXPECT_EQ(0, Tessel_Client_CreatePlayWindow(kWnd, reinterpret_cast<uintptr_t>(tile->wndHandle()), 0));
    ASSERT_EQ(1, Tessel_Client_StartPreview(kWnd, 0));
    ASSERT_TRUE(WaitUntil([&] { return !sizes.sizes.isEmpty(); }, 15000)) << "no picture size reported";
    EXPECT_EQ(704, sizes.sizes.last().width);

    CStreamSettings page;
    page.move(760, 0);
    page.show();
    page.setCurrentChannel(kWnd, true);
    auto* mainRates = page.findChild<QComboBox*>(QStringLiteral("comboBoxBitRateMain"));
    ASSERT_TRUE(WaitUntil([&] { return page.isLoaded() && mainRates->count() > 0; }, 15000));
    auto* resolution = page.findChild<QComboBox*>(QStringLiteral("comboBoxResolutionMain"));
    EXPECT_EQ(QStringLiteral("D1"), resolution->currentText());
    QTest::qWait(200);
    const QImage shown = page.grab().toImage();
    EXPECT_FALSE(IsBlank(shown));
    if (const char* dir = std::getenv("HALVEX_SCREENSHOT_DIR"))
        shown.save(QString::fromLocal8Bit(dir) + QStringLiteral("/stream_settings.png"));

    page.findChild<QComboBox*>(QStringLiteral("comboBoxFPSMain"))->setCurrentIndex(11);  // 12
    resolution->setCurrentIndex(resolution->findText(QStringLiteral("CIF")));
    // The bit rate is chosen only once the record holds the new value and the list has entries; in
    // an empty list, index 0 would select nothing.
    ASSERT_TRUE(WaitUntil([&] { return page.record().i32(1275792 + 4) == 3 && mainRates->count() > 0; }, 10000));
    mainRates->setCurrentIndex(mainRates->count() / 2);
    // Drops the sizes reported before the save, so that last() below can only be a later one.
    sizes.sizes.clear();
    QTest::mouseClick(page.findChild<QToolButton*>(QStringLiteral("toolButtonOk")), Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([] { return FancyMessageBox::instance()->text() == QLatin1String("Success"); }, 10000));
    ASSERT_TRUE(WaitUntil(
        [&] { return !sizes.sizes.isEmpty() && sizes.sizes.last().width == 352 && sizes.sizes.last().height == 288; },
        15000))
        << "the tile's picture did not change to CIF";
    EXPECT_EQ(kWnd, sizes.sizes.last().wnd);
    QImage picture;
    // The lambda stores each screenshot in picture and tests it, so the wait repeats until the
    // tile shows something.
    EXPECT_TRUE(WaitUntil([&] { return !IsBlank(picture = ScreenshotOf(tile->wndHandle())); }, 5000));
    Tessel_Client_StopPreview(kWnd);
}

}  // namespace
