// The playback tile: no title bar, a passive surface, and the messages it
// keeps to itself.

#include <gtest/gtest.h>

#include <QLabel>
#include <QMovie>
#include <QSignalSpy>

#include "CPlaybackWidget.h"
#include "QSubWidget.h"
#include "TileTestSupport.h"

namespace {

// Drives a CPlaybackWidget with mouse events and by emitting its own signals, then reads the state
// of its surface and labels. The first test puts the tile in a GridProbe, which logs what gets
// through to the grid: the wheel must cause no region change and a long press must arm no drag,
// while a double click arrives with the tile's handle. The second test has no grid and checks
// which messages change the tile's texts and alarm movie.
TEST(PlaybackTile, HasNoTitleBarAndAPassiveSurface)
{
    GridProbe grid;
    grid.resize(400, 300);
    auto* tile = new CPlaybackWidget(&grid, 7);
    tile->resize(400, 300);
    grid.show();
    EXPECT_TRUE(tile->titleBar()->isHidden());
    EXPECT_TRUE(tile->surface()->isPassive());
    EXPECT_FALSE(tile->surface()->acceptDrops());
    EXPECT_EQ(-1, tile->getStreamType());
    EXPECT_NE(nullptr, tile->wndHandle());

    QSignalSpy regions(&grid, &GridProbe::sig_setDisplayRegion);
    Wheel(tile->surface(), {10, 10}, 120);
    EXPECT_EQ(0, regions.count());
    Press(tile->surface(), {20, 20});
    // Waits 100 beyond kDragHoldMs, so a drag that the press could arm would be armed by now.
    Spin(QSubWidget::kDragHoldMs + 100);
    EXPECT_FALSE(tile->surface()->isDragArmed());
    Release(tile->surface(), {20, 20});

    // A double click still reaches the grid.
    grid.clear();
    DoubleClick(tile->surface(), {20, 20});
    ASSERT_EQ(1, grid.of(QStringLiteral("double")).size());
    EXPECT_EQ(tile->wndHandle(), grid.of(QStringLiteral("double"))[0].handle);
}

TEST(PlaybackTile, KeepsPositionAndSpeedToItselfAndShowsTheRest)
{
    CPlaybackWidget tile(nullptr, 0);
    tile.resize(320, 240);
    tile.show();
    tile.setInfoText(QStringLiteral("kept"));
    // The info text set above is the probe: if either message were passed on, "x" or "y" would
    // replace it or turn up as status text.
    emit tile.sig_wndMesInfo(WND_MSG_PLAY_POSITION, 500, QStringLiteral("x"));
    emit tile.sig_wndMesInfo(WND_MSG_PLAY_SPEED, 2048, QStringLiteral("y"));
    EXPECT_EQ(QStringLiteral("kept"), tile.infoLabel()->text());
    EXPECT_TRUE(tile.surface()->statusText().isEmpty());

    emit tile.sig_setBtnCheck(BTN_RECORD, true);  // no buttons: nothing happens
    emit tile.sig_setBtnCheck(BTN_PLAY, true);

    emit tile.sig_wndMesInfo(WND_MSG_STATUS_TEXT, 0, QStringLiteral("No record"));
    EXPECT_EQ(QStringLiteral("No record"), tile.surface()->statusText());
    emit tile.sig_wndMesInfo(WND_MSG_ALARM, 1, QString());
    EXPECT_EQ(QMovie::Running, tile.alarmMovie()->state());
    emit tile.sig_wndMesInfo(WND_MSG_ALARM, 0, QString());
    EXPECT_EQ(QMovie::NotRunning, tile.alarmMovie()->state());
    EXPECT_TRUE(tile.alarmLabel()->isHidden());

    emit tile.sig_resetWnd();
    EXPECT_TRUE(tile.infoLabel()->text().isEmpty());

    tile.setActiveQuiet(true);
    EXPECT_TRUE(tile.isActive());
}

}  // namespace
