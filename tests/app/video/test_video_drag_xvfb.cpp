// A tile dragged onto another through the window system of a real X server
// (the window system's own drag with its loop, not a synthetic drop): the
// grid asks to switch the two windows, once; a tile let go over itself asks
// for nothing.

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QSignalSpy>
#include <QWindow>

#include <cstdlib>

#include "CVideoWidget.h"
#include "CVideoWnd.h"
#include "QSubWidget.h"
#include "TileTestSupport.h"

namespace {

TEST(VideoDrag, ATileDraggedOntoAnotherAsksToSwitchTheirWindows)
{
    if (!std::getenv("DISPLAY") || QGuiApplication::platformName() != QStringLiteral("xcb"))
        GTEST_SKIP() << "needs an X server (run through scripts/with-xvfb.sh)";
    CVideoWnd grid;
    grid.resize(900, 700);
    grid.initWnds(CVideoWnd::kLiveMode, 40, 5, false);
    grid.SetShowWndNum(9);
    grid.show();
    ASSERT_TRUE(WaitUntil([&] { return grid.tileAt(8)->isVisible() && grid.windowHandle()->isExposed(); }));
    Spin(100);
    QSignalSpy switches(&grid, &CVideoWnd::sig_switchWindow);

    ASSERT_TRUE(DragTile(grid.tileAt(2)->surface(), grid.tileAt(7)->surface()));
    ASSERT_TRUE(WaitUntil([&] { return switches.count() > 0; })) << "the drop asked for no switch";
    Spin(100);
    ASSERT_EQ(1, switches.count());
    EXPECT_EQ(2, switches.at(0).at(0).toInt());
    EXPECT_EQ(7, switches.at(0).at(1).toInt());
    EXPECT_FALSE(grid.tileAt(2)->surface()->isDragArmed());

    // Let go over itself: nothing.
    switches.clear();
    ASSERT_TRUE(DragTile(grid.tileAt(4)->surface(), grid.tileAt(4)->surface()));
    Spin(200);
    EXPECT_EQ(0, switches.count());
}

}  // namespace
