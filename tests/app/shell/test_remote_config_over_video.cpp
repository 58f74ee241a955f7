// The started program under a real X server of 1920 x 1080: the tile menu's
// "remote configuration" opens the window of the tile's device at the
// cursor, above the tile's playing video window.

#include <QAction>
#include <QCursor>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>

#include <cstdlib>

#include "CDeviceConfigPanel.h"
#include "CDeviceConfigWidget.h"
#include "CVideoWnd.h"
#include "LiveVideoTestSupport.h"
#include "StartupTestSupport.h"

namespace {

using RemoteConfigOverVideo = StartupSite;

// Judges stacking by the screen itself: it opens the device's window over a playing tile, grabs
// that part of the screen and counts the pixels in the window's own colour. Video lying above the
// window would take those pixels away.
TEST_F(RemoteConfigOverVideo, TheWindowShowsAboveAPlayingTile)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no X display";
    RememberLogin(kStartupAdminPassword, true, true);
    // Stands in for the user's choice and finds the item by its data, so the menu's wording does
    // not matter.
    CMainFrame::SetMenuRunner([](QMenu* menu) {
        for (QAction* item : menu->actions())
            if (item->data().toInt() == CMainFrame::kMenuRemoteConfig)
                item->trigger();
    });
    bool playing = false, loaded = false, covers = false;
    int own = 0, pixels = 0;
    Run(0, [&](CMainFrame* frame) {
        CVideoWnd* grid = frame->videoWnd();
        void* tile = grid->getWndHandle(0);
        playing = WaitUntil([&] { return !IsBlank(ScreenshotOf(tile)); }, 40000);
        // The window opens at the cursor, over the playing window.
        QWidget* tileWidget = QWidget::find(WId(reinterpret_cast<quintptr>(tile)));
        // A failed ASSERT leaves only this lambda; `loaded` and `covers` then stay false and fail
        // the checks after the run.
        ASSERT_NE(nullptr, tileWidget);
        const QRect tileRect(tileWidget->mapToGlobal(QPoint(0, 0)), tileWidget->size());
        QCursor::setPos(tileRect.topLeft() + QPoint(20, 20));
        frame->onActiveWnd(tile);
        frame->slot_OnRightMouseBtnMenuSelect(tile);
        CDeviceConfigWidget* window = frame->deviceConfig();
        ASSERT_NE(nullptr, window);
        loaded = WaitUntil([&] { return window->panel()->isRecordLoaded(); }, 15000);
        // The grab takes only what has reached the screen, so the loaded window gets a second to
        // be drawn.
        WaitUntil([] { return false; }, 1000);
        const QRect at(window->mapToGlobal(QPoint(0, 0)), window->size());
        covers = tileRect.intersects(at);
        // Grabs the screen and not the widget, which would render its own content even while
        // covered.
        const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0, at.x(), at.y(), at.width(), at.height()).toImage();
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x) {
                ++pixels;
                // The mask drops the alpha byte, and the comparison adds 1 or 0.
                own += (shot.pixel(x, y) & 0xFFFFFF) == 0x2D3F5Bu;
            }
        if (const char* dir = std::getenv("HALVEX_SCREENSHOT_DIR")) {
            shot.save(QString::fromLocal8Bit(dir) + QStringLiteral("/remote_config_over_video.png"));
            QGuiApplication::primaryScreen()->grabWindow(0).save(QString::fromLocal8Bit(dir) +
                                                                 QStringLiteral("/remote_config_main_window.png"));
        }
    });
    EXPECT_TRUE(playing);
    EXPECT_TRUE(loaded) << "the capabilities of the tile's device arrived";
    EXPECT_TRUE(covers) << "opened over the tile";
    // More than a tenth is needed: a window of 400 x 300 has 120000 pixels and needs over 12000.
    // An empty grab fails too, as 0 is not greater than 0.
    EXPECT_GT(own, pixels / 10) << "the strip's own colour, not the video under it";
}

}  // namespace
