// The base tile: title, messages, alarm animation, active border, the native
// video frame behind the handle key and the signals that reach the grid.

#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QMovie>
#include <QPainter>
#include <QSignalSpy>

#include "CVideoFrame.h"
#include "CVideoWidget.h"
#include "QSubWidget.h"
#include "TileTestSupport.h"

namespace {

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        // False lets the widget go on to handle the event, so counting never holds back a paint.
        return false;
    }
};

// A tile of 640 x 480 on a grid probe of the same size. Nothing in this struct deletes the tile:
// it only keeps a plain pointer to it beside the grid.
struct TileOnGrid {
    explicit TileOnGrid(int index = 0)
    {
        grid.resize(640, 480);
        tile = new CVideoWidget(&grid, index, 5, 0);
        tile->resize(640, 480);
        grid.show();
        // Lets the events of the first show and paint run before a test starts to look or count.
        Spin(20);
    }
    GridProbe grid;
    CVideoWidget* tile = nullptr;
};

TEST(VideoTile, TitleNamesTheChannelFromOne)
{
    // The index counts from 0 and the title from 1, with at least two digits: 0 gives 01 and 9
    // gives 10, while 99 runs on to three digits as 100.
    for (const auto& c : {std::make_pair(0, "Chl:01"), std::make_pair(9, "Chl:10"), std::make_pair(35, "Chl:36"),
                          std::make_pair(99, "Chl:100")}) {
        CVideoWidget tile(nullptr, c.first, 0, 0);
        EXPECT_EQ(QString::fromLatin1(c.second), tile.titleLabel()->text());
        EXPECT_EQ(c.first, tile.index());
    }
}

TEST(VideoTile, HandleIsTheNativeWindowOfTheVideoFrame)
{
    // Neither tile is shown or has a grid, so the handle has to exist before the first show.
    CVideoWidget a(nullptr, 0, 0, 0), b(nullptr, 1, 0, 0);
    ASSERT_NE(nullptr, a.wndHandle());
    EXPECT_NE(a.wndHandle(), b.wndHandle());
    CVideoFrame* frame = a.surface()->videoFrame();
    // Checked before this test calls winId() itself, since winId() sets the attribute on a widget
    // that has no native window yet.
    EXPECT_TRUE(frame->testAttribute(Qt::WA_NativeWindow));
    EXPECT_EQ(reinterpret_cast<void*>(frame->winId()), a.wndHandle());
    EXPECT_TRUE(frame->hasMouseTracking());
}

TEST(VideoTile, MessagesSetInfoAndStatusTextAndTheAlarm)
{
    TileOnGrid t;
    CVideoWidget* tile = t.tile;
    EXPECT_TRUE(tile->alarmLabel()->isHidden());
    // Without a readable animation the state checks below would say nothing about the tile, so the
    // test stops here.
    ASSERT_TRUE(tile->alarmMovie()->isValid()) << "the alarm animation of the skin";

    emit tile->sig_wndMesInfo(WND_MSG_ALARM, 1, QString());
    EXPECT_FALSE(tile->alarmLabel()->isHidden());
    EXPECT_EQ(QMovie::Running, tile->alarmMovie()->state());
    // Both 0 and -1 switch the alarm off. Each round raises it again first, so a hidden label can
    // only come from the value under test.
    for (int off : {0, -1}) {
        emit tile->sig_wndMesInfo(WND_MSG_ALARM, 1, QString());
        emit tile->sig_wndMesInfo(WND_MSG_ALARM, off, QString());
        EXPECT_TRUE(tile->alarmLabel()->isHidden());
        EXPECT_EQ(QMovie::NotRunning, tile->alarmMovie()->state());
    }

    emit tile->sig_wndMesInfo(WND_MSG_STATUS_TEXT, 0, QStringLiteral("Offline"));
    EXPECT_EQ(QStringLiteral("Offline"), tile->surface()->statusText());
    // The status text is drawn in red on the surface.
    QImage shot = tile->surface()->grab().toImage();
    bool red = false;
    for (int y = 0; y < shot.height() && !red; ++y)
        for (int x = 0; x < shot.width() && !red; ++x) {
            const QColor c = shot.pixelColor(x, y);
            // Loose bounds, because antialiasing mixes the edges of the letters with the
            // background. One pixel that is clearly red is enough and ends both loops.
            red = c.red() > 200 && c.green() < 80 && c.blue() < 80;
        }
    EXPECT_TRUE(red);
    emit tile->sig_wndMesInfo(WND_MSG_STATUS_TEXT, 0, QString());
    EXPECT_TRUE(tile->surface()->statusText().isEmpty());

    emit tile->sig_wndMesInfo(WND_MSG_INFO_TEXT, 0, QStringLiteral("704x576"));
    EXPECT_EQ(QStringLiteral("704x576"), tile->infoLabel()->text());
    // Type 9 must leave the info label alone even though it carries a text. The old text that
    // stays also gives the reset below something to clear.
    emit tile->sig_wndMesInfo(WndMessage_type(9), 1, QStringLiteral("ignored"));
    EXPECT_EQ(QStringLiteral("704x576"), tile->infoLabel()->text());
    emit tile->sig_resetWnd();
    EXPECT_TRUE(tile->infoLabel()->text().isEmpty());
}

TEST(VideoTile, ActiveTileDrawsAYellowBorderAndRepaintsOnlyOnChange)
{
    TileOnGrid t;
    PaintCounter counter;
    // Installed only after the fixture has run the events of the first show, so the count is about
    // the paints that setActive causes.
    t.tile->installEventFilter(&counter);
    t.tile->setActive(true, true);
    Spin(50);
    EXPECT_TRUE(t.tile->isActive());
    EXPECT_TRUE(t.tile->surface()->isActive());
    EXPECT_GT(counter.paints, 0);

    QImage image(t.tile->size(), QImage::Format_ARGB32);
    image.fill(Qt::black);
    // Without the DrawChildren flag only the tile itself is painted, so the border has to come
    // from the tile and not from the surface on it.
    t.tile->render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    EXPECT_EQ(QColor(255, 255, 0), image.pixelColor(0, 0));
    // The outermost column at half height: (639, 240) for a tile of 640 x 480. The border must
    // reach the very edge there, not just the corner.
    EXPECT_EQ(QColor(255, 255, 0), image.pixelColor(t.tile->width() - 1, t.tile->height() / 2));

    // render() sends paint events of its own, which the filter counts too, so the counter goes
    // back to 0 only after it.
    counter.paints = 0;
    t.tile->setActive(true, false);
    Spin(50);
    EXPECT_EQ(0, counter.paints);

    t.tile->setActive(false, false);
    // The image still holds the yellow border of the first rendering and has to be wiped before
    // the second one.
    image.fill(Qt::black);
    t.tile->render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    EXPECT_NE(QColor(255, 255, 0), image.pixelColor(0, 0));
}

TEST(VideoTile, PressesAndClicksReachTheGridWithTheHandle)
{
    TileOnGrid t;
    void* handle = t.tile->wndHandle();
    QSubWidget* surface = t.tile->surface();
    QSignalSpy menu(&t.grid, &GridProbe::sig_OnRightMouseBtnMenuSelect);

    Press(surface, {30, 30});
    Release(surface, {30, 30});
    // One call for press and release together: the release must not activate the tile a second
    // time.
    ASSERT_EQ(1, t.grid.calls.size());
    EXPECT_EQ(QStringLiteral("active"), t.grid.calls[0].what);
    EXPECT_EQ(handle, t.grid.calls[0].handle);

    // A right click activates the tile before the window menu opens.
    t.grid.clear();
    Press(surface, {30, 30}, Qt::RightButton);
    // No release has been sent yet, so both calls and the menu signal come from the press alone.
    ASSERT_EQ(2, t.grid.calls.size());
    EXPECT_EQ(QStringLiteral("active"), t.grid.calls[0].what);
    EXPECT_EQ(QStringLiteral("right"), t.grid.calls[1].what);
    EXPECT_EQ(handle, t.grid.calls[1].handle);
    ASSERT_EQ(1, menu.count());
    EXPECT_EQ(handle, menu.at(0).at(0).value<void*>());

    t.grid.clear();
    DoubleClick(surface, {30, 30});
    // Filtered by kind, so other calls that a double click may leave in the list do not matter.
    ASSERT_EQ(1, t.grid.of(QStringLiteral("double")).size());
    EXPECT_EQ(handle, t.grid.of(QStringLiteral("double"))[0].handle);
    DoubleClick(surface, {30, 30}, Qt::RightButton);
    // The list is not cleared in between: a count that stays at 1 shows that the right button adds
    // no double click.
    EXPECT_EQ(1, t.grid.of(QStringLiteral("double")).size());

    // A press on the video frame itself reaches the surface too.
    t.grid.clear();
    Press(surface->videoFrame(), {40, 40});
    EXPECT_EQ(1, t.grid.of(QStringLiteral("active")).size());
}

TEST(VideoTile, ZoomPanAndSwitchAreRelayedToTheGrid)
{
    // Index 4 instead of the default 0, so a relay that sent a fixed or empty index would show.
    TileOnGrid t(4);
    QSignalSpy regions(&t.grid, &GridProbe::sig_setDisplayRegion);
    QSignalSpy switches(&t.grid, &GridProbe::sig_switchWindow);
    QSubWidget* surface = t.tile->surface();
    // One wheel step close to the top left corner: the region keeps its start at (0, 0) and only
    // its end moves in, below kRegionSize.
    Wheel(surface, {5, 5}, 120);
    ASSERT_EQ(1, regions.count());
    EXPECT_EQ(4, regions.at(0).at(0).toInt());
    EXPECT_EQ(QPoint(0, 0), regions.at(0).at(1).toPoint());
    const QPoint end = regions.at(0).at(2).toPoint();
    EXPECT_LT(end.x(), QSubWidget::kRegionSize);
    EXPECT_LT(end.y(), QSubWidget::kRegionSize);

    // Then a pan of the zoomed picture, right and down.
    Press(surface, {200, 200});
    // The picture is pulled 100 px left and 50 px up, so the region shown moves right and down,
    // and both start coordinates rise above 0.
    Move(surface, {100, 150});
    Release(surface, {100, 150});
    ASSERT_EQ(2, regions.count());
    EXPECT_GT(regions.at(1).at(1).toPoint().x(), 0);
    EXPECT_GT(regions.at(1).at(1).toPoint().y(), 0);
    // The pan ends exactly at the right edge of the picture, not beyond it.
    EXPECT_EQ(QSubWidget::kRegionSize, regions.at(1).at(2).toPoint().x());

    CVideoWidget other(&t.grid, 1, 5, 0);
    other.resize(320, 240);
    // The grid is already on screen, and a child added later stays hidden until it is shown
    // itself.
    other.show();
    Press(other.surface(), {20, 20});
    // Holding the button still for longer than kDragHoldMs arms the drag. The extra 150 ms leave
    // room for a late timer.
    Spin(QSubWidget::kDragHoldMs + 150);
    Release(other.surface(), {20, 20});
    ASSERT_TRUE(other.surface()->isDragArmed());
    // The drop is called directly, without a real drag. The switch signal then names the source
    // first and the target second: 1, then 4.
    EXPECT_TRUE(surface->dropFrom(other.surface()));
    ASSERT_EQ(1, switches.count());
    EXPECT_EQ(1, switches.at(0).at(0).toInt());
    EXPECT_EQ(4, switches.at(0).at(1).toInt());
}

TEST(VideoTile, GridSignalsReachTheSurface)
{
    TileOnGrid t;
    // Both signals carry false but lead to opposite states: the grid's (false, 2) sets the
    // maximised view, and the tile's own full-screen signal clears it.
    emit t.grid.sig_updateDbkClickedResult(false, 2);
    EXPECT_TRUE(t.tile->surface()->isMaximisedView());
    emit t.tile->sig_setWidgetFullScreen(false);
    EXPECT_FALSE(t.tile->surface()->isMaximisedView());
    // The spy listens to the tile, so it counts 1 only when the tile passes the grid's signal on.
    QSignalSpy level(t.tile, &CVideoWidget::emitSetDisplayLevel);
    emit t.grid.emitSetDisplayLevel(3);
    EXPECT_EQ(1, level.count());
}

TEST(VideoTile, VideoFrameDrawsOnlyAFilledPicture)
{
    CVideoFrame frame;
    frame.resize(96, 64);
    QImage image(frame.size(), QImage::Format_ARGB32);
    image.fill(QColor(1, 2, 3));
    frame.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    EXPECT_EQ(QColor(1, 2, 3), image.pixelColor(10, 10));  // never filled: the decoder's picture stays

    // Three bytes a pixel, red first: 8 x 4 pixels take 96 bytes, and setting bytes 0, 3, 6 and so
    // on to 250 makes each pixel pure red.
    QByteArray red(8 * 4 * 3, '\0');
    for (int i = 0; i < red.size(); i += 3)
        red[i] = char(250);
    // The signal carries the address as a plain number and takes no ownership, so the array has to
    // outlive the rendering below.
    emit frame.sig_DataBufferChange(ulong(reinterpret_cast<quintptr>(red.constData())), 8, 4);
    EXPECT_EQ(8, frame.pictureWidth());
    EXPECT_EQ(4, frame.pictureHeight());
    frame.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    // The point (90, 60) lies far outside 8 x 4 and is red only if the picture is stretched, 12
    // times across and 16 times down.
    EXPECT_EQ(QColor(250, 0, 0), image.pixelColor(90, 60));  // scaled to the frame

    // Now a picture larger than the frame, handed to the slot directly: the change of size must be
    // taken over, and the picture shrunk to 96 x 64.
    QByteArray big(640 * 480 * 3, char(10));
    frame.slot_BufferChange(ulong(reinterpret_cast<quintptr>(big.constData())), 640, 480);
    frame.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    EXPECT_EQ(QColor(10, 10, 10), image.pixelColor(50, 30));
}

}  // namespace
