// The video grid: the arrangement of every layout, the round-robin windows,
// maximise and restore, drops between tiles, the active tile, handles and
// window numbers both ways, tiles made on demand in playback mode, and the
// per-tile operations the windows call.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QSet>
#include <QSignalSpy>
#include <QToolButton>

#include <algorithm>
#include <cmath>

#include "CMonitorWidget.h"
#include "CPlaybackWidget.h"
#include "CVideoFrame.h"
#include "CVideoWindow.h"
#include "CVideoWnd.h"
#include "QSubWidget.h"
#include "TileTestSupport.h"

namespace {

// Checks the grid through what its layouts hold, which tiles are hidden and which signals leave
// it. Expected positions are computed separately by ExpectedCells and compared with those CellOf
// reads from the QGridLayout. LiveGrid gives each test a new live-mode grid of forty tiles with
// four shown, the playback test starts from a grid without tiles, and the page test works on a
// single CVideoWindow below the grid. Windows 36 to 39 are the tour windows and are expected only
// in the round-robin arrangement.
struct Cell {
    int row, column, rows, columns;
    bool operator==(const Cell& o) const
    {
        return row == o.row && column == o.column && rows == o.rows && columns == o.columns;
    }
};

// Lets a failed comparison print both cells readably, such as "(0, 2) 1x1".
std::ostream& operator<<(std::ostream& out, const Cell& c)
{
    return out << "(" << c.row << ", " << c.column << ") " << c.rows << "x" << c.columns;
}

// The cells of the fixed arrangements as the layout table gives them; the
// general rule (floor(sqrt(n)) columns) for every other count.
std::vector<Cell> ExpectedCells(int n)
{
    // A tile that no case below places keeps the same value CellOf gives for an unplaced one, so a
    // gap in the table cannot match a placed tile.
    std::vector<Cell> cells(size_t(std::max(n, 0)), Cell{-1, -1, 0, 0});
    auto at = [&](int tile, int r, int c, int rows = 1, int columns = 1) { cells[size_t(tile)] = {r, c, rows, columns}; };
    // Puts consecutive tiles side by side: row(3, 5, 2, 0) places tiles 3, 4 and 5 at columns 0, 1
    // and 2 of row 2.
    auto row = [&](int first, int last, int r, int c0) {
        for (int t = first; t <= last; ++t)
            at(t, r, c0 + t - first);
    };
    switch (n) {
    // Tiles 1 to 4 fill the top row, and tile 0 lies below them, four columns wide.
    case 5: row(1, 4, 0, 0); at(0, 1, 0, 1, 4); break;
    case 6: at(0, 0, 0, 2, 2); at(1, 0, 2); at(2, 1, 2); row(3, 5, 2, 0); break;
    case 8: at(0, 0, 0, 3, 3); at(1, 0, 3); at(2, 1, 3); at(3, 2, 3); row(4, 7, 3, 0); break;
    case 13:
        // Four by four cells: tile 0 takes the 2x2 centre and the other twelve run round it.
        at(0, 1, 1, 2, 2); row(1, 4, 0, 0); at(5, 1, 0); at(6, 1, 3); at(7, 2, 0); at(8, 2, 3); row(9, 12, 3, 0);
        break;
    // Two 3x3 tiles side by side over three rows of six: 2 + 18 = 20.
    case 20: at(0, 0, 0, 3, 3); at(1, 0, 3, 3, 3); row(2, 7, 3, 0); row(8, 13, 4, 0); row(14, 19, 5, 0); break;
    case 22:
        // Five by five cells: tile 0 covers four of them, leaving 25 - 4 = 21 for the others.
        at(0, 0, 0, 2, 2); row(1, 3, 0, 2); row(4, 6, 1, 2); row(7, 11, 2, 0); row(12, 16, 3, 0); row(17, 21, 4, 0);
        break;
    default: {
        // For 7 the root is 2.6, so two columns: tile 6 goes to row 6 / 2 = 3, column 0. For n = 0
        // the loop does not run, so the zero column count never divides.
        const int c = int(std::floor(std::sqrt(double(n))));
        for (int j = 0; j < n; ++j)
            at(j, j / c, j % c);
    }
    }
    return cells;
}

// The cell of a tile in its page's layout; rows -1 when it is not placed.
Cell CellOf(CVideoWindow* page, CVideoWidget* tile)
{
    QGridLayout* grid = page->gridLayout();
    const int item = grid ? grid->indexOf(tile) : -1;
    if (item < 0)
        return {-1, -1, 0, 0};
    Cell c{};
    grid->getItemPosition(item, &c.row, &c.column, &c.rows, &c.columns);
    return c;
}

// The tiles have to be made by initWnds before SetShowWndNum can arrange them; the short spin lets
// the events of showing the window be handled first.
class LiveGrid : public ::testing::Test {
protected:
    void SetUp() override
    {
        grid.resize(800, 600);
        grid.initWnds(CVideoWnd::kLiveMode, 40, 5, false);
        grid.SetShowWndNum(4);
        grid.show();
        Spin(20);
    }
    CVideoWidget* Tile(int wnd) { return grid.tileAt(wnd); }
    // isHidden() reports the tile's own state, whereas isVisible() would also depend on every
    // parent being shown.
    bool Shown(int wnd) { return !Tile(wnd)->isHidden(); }
    QList<int> ShownWindows()
    {
        QList<int> shown;
        for (int w = 0; w < grid.assignedCount(); ++w)
            if (Shown(w))
                shown << w;
        return shown;
    }
    // Both ends are included.
    static QList<int> Range(int from, int to)
    {
        QList<int> out;
        for (int i = from; i <= to; ++i)
            out << i;
        return out;
    }

    CVideoWnd grid;
};

TEST_F(LiveGrid, StartsWithFortyLiveTilesFourShownAndTheLowestHandleActive)
{
    EXPECT_EQ(40, grid.createdCount());
    EXPECT_EQ(40, grid.assignedCount());
    void* lowest = grid.getWndHandleAt(0);
    for (int w = 0; w < 40; ++w) {
        auto* tile = qobject_cast<CMonitorWidget*>(Tile(w));
        ASSERT_NE(nullptr, tile);
        EXPECT_EQ(w, tile->index());
        // Native handles need not rise with the window numbers, so the lowest is searched for and
        // the expected active window is derived from it instead of being taken as 0.
        lowest = std::min(lowest, tile->wndHandle());
    }
    EXPECT_EQ(Range(0, 3), ShownWindows());
    EXPECT_EQ(lowest, grid.activeHandle());
    EXPECT_TRUE(grid.tileOf(lowest)->isActive());
    EXPECT_EQ(grid.getWndIndex(lowest), grid.getActiveWndIndex());
}

TEST_F(LiveGrid, EveryLayoutPlacesItsTilesAtTheirCells)
{
    // All counts run on one grid, so each layout also has to clear away what the one before it
    // placed.
    for (int n : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 13, 16, 20, 22, 25, 27, 33, 36}) {
        SCOPED_TRACE(n);
        grid.SetShowWndNum(n);
        CVideoWindow* page = grid.currentPage();
        ASSERT_NE(nullptr, page);
        EXPECT_EQ(n, page->shownCount());
        EXPECT_EQ(n == 1 ? CVideoWindow::kSingle : CVideoWindow::kArranged, page->showState());
        const std::vector<Cell> expected = ExpectedCells(n);
        for (int t = 0; t < n; ++t)
            EXPECT_EQ(expected[size_t(t)], CellOf(page, Tile(t))) << "tile " << t;
        // Exactly n items: none left over from the previous arrangement.
        EXPECT_EQ(n, page->gridLayout()->count());
        EXPECT_EQ(Range(0, n - 1), ShownWindows());
    }
    // Six by six for 36.
    grid.SetShowWndNum(36);
    // A QGridLayout does not shrink its row count. The 33 tiles before took five columns and so
    // seven rows; six rows here mean that the page does not reuse the old layout.
    EXPECT_EQ(6, grid.currentPage()->gridLayout()->rowCount());
    EXPECT_EQ(6, grid.currentPage()->gridLayout()->columnCount());
}

TEST_F(LiveGrid, RoundRobinShowsTheTourWindowsAlone)
{
    // With the tour flag the count still includes the 36 ordinary windows: 37 shows window 36
    // alone, and 40 shows windows 36 to 39 as two by two.
    grid.SetShowWndNum(37, true);
    EXPECT_EQ(QList<int>{36}, ShownWindows());
    EXPECT_EQ((Cell{0, 0, 1, 1}), CellOf(grid.currentPage(), Tile(36)));

    grid.SetShowWndNum(40, true);
    EXPECT_EQ(Range(36, 39), ShownWindows());
    EXPECT_EQ((Cell{0, 0, 1, 1}), CellOf(grid.currentPage(), Tile(36)));
    EXPECT_EQ((Cell{0, 1, 1, 1}), CellOf(grid.currentPage(), Tile(37)));
    EXPECT_EQ((Cell{1, 0, 1, 1}), CellOf(grid.currentPage(), Tile(38)));
    EXPECT_EQ((Cell{1, 1, 1, 1}), CellOf(grid.currentPage(), Tile(39)));

    // A layout brings the grid back.
    grid.SetShowWndNum(9);
    EXPECT_EQ(Range(0, 8), ShownWindows());

    // Counts above 64 and above the grid's tiles change nothing.
    for (int refused : {65, -1}) {
        grid.SetShowWndNum(refused);
        // A refused count leaves both the number and the arrangement as they were.
        EXPECT_EQ(9, grid.shownNumber());
        EXPECT_EQ(Range(0, 8), ShownWindows());
    }
    // No tile was added along the way, neither by the tour nor by the refused counts.
    EXPECT_EQ(40, grid.createdCount());
}

TEST_F(LiveGrid, DoubleClickMaximisesAndASecondRestores)
{
    QSignalSpy mode(&grid, &CVideoWnd::sig_changeShowMode);
    QSignalSpy result(&grid, &CVideoWnd::sig_updateDbkClickedResult);
    void* handle = Tile(2)->wndHandle();
    DoubleClick(Tile(2)->surface(), {10, 10});
    EXPECT_EQ(QList<int>{2}, ShownWindows());
    EXPECT_EQ(CVideoWindow::kMaximised, grid.currentPage()->showState());
    ASSERT_EQ(1, mode.count());
    // The signal carries the tile's handle, the count of the layout (still 4, though one tile is
    // visible) and 1 for maximised or 0 for restored.
    EXPECT_EQ(handle, mode.at(0).at(0).value<void*>());
    EXPECT_EQ(4, mode.at(0).at(1).toInt());
    EXPECT_EQ(1, mode.at(0).at(2).toInt());
    ASSERT_EQ(1, result.count());
    // The first argument tells whether the tour is on; the second is -1 after a double click.
    EXPECT_FALSE(result.at(0).at(0).toBool());
    EXPECT_EQ(-1, result.at(0).at(1).toInt());
    EXPECT_TRUE(Tile(2)->surface()->isMaximisedView());

    DoubleClick(Tile(2)->surface(), {10, 10});
    EXPECT_EQ(Range(0, 3), ShownWindows());
    ASSERT_EQ(2, mode.count());
    EXPECT_EQ(0, mode.at(1).at(2).toInt());
    EXPECT_FALSE(Tile(2)->surface()->isMaximisedView());

    // During the tour a double click changes nothing.
    grid.SetShowWndNum(40, true);
    result.clear();
    DoubleClick(Tile(37)->surface(), {10, 10});
    EXPECT_EQ(Range(36, 39), ShownWindows());
    // The result is reported even though nothing changed, with the tour flag now true.
    ASSERT_EQ(1, result.count());
    EXPECT_TRUE(result.at(0).at(0).toBool());
    EXPECT_EQ(-1, result.at(0).at(1).toInt());

    // The alarm road's maximise: refused during the tour, done otherwise.
    grid.maximizeWnd(Tile(37)->wndHandle());
    EXPECT_EQ(Range(36, 39), ShownWindows());
    grid.SetShowWndNum(4);
    result.clear();
    mode.clear();
    grid.maximizeWnd(Tile(1)->wndHandle());
    EXPECT_EQ(QList<int>{1}, ShownWindows());
    ASSERT_EQ(1, result.count());
    // Here the state is 2 instead of the -1 of a double click, so a receiver can tell the two
    // apart.
    EXPECT_EQ(2, result.at(0).at(1).toInt());
    ASSERT_EQ(1, mode.count()) << "maximised as by a double click";
    EXPECT_EQ(1, mode.at(0).at(2).toInt());
    // Window 7 is outside the layout of four, so window 1 stays maximised.
    grid.maximizeWnd(Tile(7)->wndHandle());  // not shown: nothing
    EXPECT_EQ(QList<int>{1}, ShownWindows());
}

TEST_F(LiveGrid, DraggingOneTileOntoAnotherAsksToSwitchTheirWindows)
{
    grid.SetShowWndNum(9);
    Spin(20);
    QSignalSpy switches(&grid, &CVideoWnd::sig_switchWindow);
    QSubWidget* source = Tile(2)->surface();
    Press(source, {10, 10});
    // The tile arms its drag after a hold of kDragHoldMs; the extra 150 ms leave room for a late
    // timer.
    Spin(QSubWidget::kDragHoldMs + 150);
    Release(source, {10, 10});
    // Still armed after the release, because the pointer never moved and no drag began.
    ASSERT_TRUE(source->isDragArmed());
    // The drop is handed to the target directly, so this test needs no window system drag.
    EXPECT_TRUE(Tile(5)->surface()->dropFrom(source));
    ASSERT_EQ(1, switches.count());
    EXPECT_EQ(2, switches.at(0).at(0).toInt());
    EXPECT_EQ(5, switches.at(0).at(1).toInt());
}

TEST_F(LiveGrid, ActiveTileFollowsClicksAndSurvivesLayoutChanges)
{
    QSignalSpy active(&grid, &CVideoWnd::sig_activeWnd);
    // Kept before the click, to check afterwards that the old tile lost its active mark and that
    // two are not marked at once.
    void* previous = grid.activeHandle();
    Press(Tile(3)->surface(), {10, 10});
    Release(Tile(3)->surface(), {10, 10});
    ASSERT_EQ(1, active.count());
    EXPECT_EQ(Tile(3)->wndHandle(), active.at(0).at(0).value<void*>());
    EXPECT_EQ(3, grid.getActiveWndIndex());
    EXPECT_TRUE(Tile(3)->isActive());
    EXPECT_FALSE(grid.tileOf(previous)->isActive());

    // Window 3 is part of each of these layouts, so nothing forces the active tile to change.
    grid.SetShowWndNum(9);
    grid.SetShowWndNum(16);
    grid.SetShowWndNum(4);
    EXPECT_EQ(3, grid.getActiveWndIndex());
    EXPECT_TRUE(Tile(3)->isActive());

    // The main window's activation by number sends nothing back.
    active.clear();
    grid.SetActiveWnd(1);
    EXPECT_EQ(1, grid.getActiveWndIndex());
    EXPECT_EQ(0, active.count());
    EXPECT_FALSE(Tile(3)->isActive());
    // One past the last window: ignored, and window 1 stays active.
    grid.SetActiveWnd(40);
    EXPECT_EQ(1, grid.getActiveWndIndex());
}

TEST_F(LiveGrid, HandlesAndWindowNumbersMapBothWays)
{
    QSet<void*> handles;
    for (int w = 0; w < 40; ++w) {
        void* handle = grid.getWndHandleAt(w);
        ASSERT_NE(nullptr, handle);
        EXPECT_EQ(handle, grid.getWndHandle(w));
        // The handle is the native id of the innermost video frame, not that of the tile or its
        // surface.
        EXPECT_EQ(reinterpret_cast<void*>(Tile(w)->surface()->videoFrame()->winId()), handle);
        EXPECT_EQ(w, grid.getWndIndex(handle));
        handles.insert(handle);
    }
    // A set drops duplicates, so forty entries mean forty different handles.
    EXPECT_EQ(40, handles.size());
    // A real native window that is not one of the grid's must be refused just like a null handle.
    QWidget foreign;
    EXPECT_EQ(-1, grid.getWndIndex(reinterpret_cast<void*>(foreign.winId())));
    EXPECT_EQ(-1, grid.getWndIndex(nullptr));
    EXPECT_EQ(nullptr, grid.getWndHandleAt(40));
    EXPECT_EQ(nullptr, grid.getWndHandleAt(-1));
    EXPECT_EQ(nullptr, grid.getWndHandle(40));
    // Asking for numbers out of range made no new tile.
    EXPECT_EQ(40, grid.createdCount());
}

TEST_F(LiveGrid, PerTileOperationsReachTheirTile)
{
    auto* tile = qobject_cast<CMonitorWidget*>(Tile(3));
    // Capture is a single action with no lasting state, so neither toggle may change.
    grid.setWndBtnState(tile->wndHandle(), BTN_CAPTURE, 1);
    EXPECT_FALSE(tile->audioButton()->isChecked());
    EXPECT_FALSE(tile->recordButton()->isChecked());
    grid.setWndBtnState(tile->wndHandle(), BTN_AUDIO, 1);
    // State 2 checks the button as well: here a value other than 0 means on.
    grid.setWndBtnState(tile->wndHandle(), BTN_RECORD, 2);
    EXPECT_TRUE(tile->audioButton()->isChecked());
    EXPECT_TRUE(tile->recordButton()->isChecked());
    grid.setWndBtnState(tile->wndHandle(), BTN_AUDIO, 0);
    EXPECT_FALSE(tile->audioButton()->isChecked());
    // No tile has this handle; the call must simply do nothing, and the same goes for window 40
    // below.
    grid.setWndBtnState(nullptr, BTN_AUDIO, 1);

    grid.setWndStatusText(3, QStringLiteral("Offline"));
    EXPECT_EQ(QStringLiteral("Offline"), tile->surface()->statusText());
    grid.setWndStatusText(40, QStringLiteral("nowhere"));
    grid.setWndAlarm(3, true);
    EXPECT_FALSE(tile->alarmLabel()->isHidden());
    grid.setWndAlarm(3, false);
    EXPECT_TRUE(tile->alarmLabel()->isHidden());

    EXPECT_EQ(1, grid.getStreamType(Tile(5)->wndHandle()));
    EXPECT_EQ(-1, grid.getStreamType(nullptr));
    // The tour tile accepts the stream type but its selector is disabled, so a user cannot change
    // it there.
    EXPECT_EQ(0, grid.setStreamType(Tile(36)->wndHandle(), 0, true));
    EXPECT_FALSE(qobject_cast<CMonitorWidget*>(Tile(36))->streamSelector()->isEnabled());

    // The stream's own ratio, for the proportion choice "Original".
    grid.setKeepProportion(true);
    tile->proportionSelector()->setCurrentIndex(1);
    // A height of 0 gives no ratio, so 4:3 stands in until a usable size arrives; 1280 x 720 then
    // gives 1.78.
    grid.onRealResolutionChanged(3, 1280, 0);
    EXPECT_NEAR(4.0 / 3.0, tile->surface()->aspectRatio(), 1e-9);
    grid.onRealResolutionChanged(3, 1280, 720);
    EXPECT_NEAR(1280.0 / 720.0, tile->surface()->aspectRatio(), 1e-9);
    EXPECT_TRUE(tile->surface()->keepProportion());
    tile->proportionSelector()->setCurrentIndex(2);
    EXPECT_NEAR(4.0 / 3.0, tile->surface()->aspectRatio(), 1e-9);
    tile->proportionSelector()->setCurrentIndex(3);
    EXPECT_NEAR(16.0 / 9.0, tile->surface()->aspectRatio(), 1e-9);
    // Choice 0 sets no fixed ratio, expressed as 0.0.
    tile->proportionSelector()->setCurrentIndex(0);
    EXPECT_EQ(0.0, tile->surface()->aspectRatio());
}

TEST_F(LiveGrid, TileControlsAreRelayedWithTheHandle)
{
    auto* tile = qobject_cast<CMonitorWidget*>(Tile(2));
    void* handle = tile->wndHandle();
    QSignalSpy ptz(&grid, &CVideoWnd::sig_ClickedPtzSetting);
    QSignalSpy color(&grid, &CVideoWnd::sig_ClickedColorStting);
    QSignalSpy streamSetting(&grid, &CVideoWnd::sig_ClickedStreamSettings);
    QSignalSpy buttons(&grid, &CVideoWnd::wndBtnClicked);
    QSignalSpy streams(&grid, &CVideoWnd::sig_ChangeStream);
    QSignalSpy menu(&grid, &CVideoWnd::sig_OnRightMouseBtnMenuSelect);
    QSignalSpy regions(&grid, &CVideoWnd::sig_setDisplayRegion);
    tile->ptzButton()->click();
    tile->colorButton()->click();
    tile->streamSettingButton()->click();
    tile->recordButton()->click();
    // A combo box signals only a change of index, so this relies on the selector not standing at 2
    // already.
    tile->streamSelector()->setCurrentIndex(2);
    Press(tile->surface(), {10, 10}, Qt::RightButton);
    // The wheel's signal names the window by number and not by handle, which is why it is left out
    // of the loop and checked on its own.
    Wheel(tile->surface(), {5, 5}, 120);
    for (QSignalSpy* spy : {&ptz, &color, &streamSetting, &buttons, &streams, &menu}) {
        // Exactly one each: a control connected twice would be counted twice.
        ASSERT_EQ(1, spy->count());
        EXPECT_EQ(handle, spy->at(0).at(0).value<void*>());
    }
    EXPECT_EQ(BTN_RECORD, buttons.at(0).at(1).value<Btn_Type_EX>());
    EXPECT_EQ(2, streams.at(0).at(1).toInt());
    ASSERT_EQ(1, regions.count());
    EXPECT_EQ(2, regions.at(0).at(0).toInt());
}

TEST(PlaybackGrid, MakesTilesOnDemandInWindowOrder)
{
    CVideoWnd grid;
    grid.initWnds(CVideoWnd::kPlaybackMode, 36, 5, false);
    // In playback mode initWnds only sets the limit of 36; tiles appear once a layout or a handle
    // request needs them.
    EXPECT_EQ(0, grid.createdCount());
    EXPECT_EQ(nullptr, grid.activeHandle());
    grid.SetShowWndNum(4);
    EXPECT_EQ(4, grid.assignedCount());
    // Windows 0 to 3 exist, so 4 is the only number that may be made next; jumping to 5 would
    // leave a gap.
    EXPECT_EQ(nullptr, grid.getWndHandleAt(5));  // tile 4 does not exist yet

    QList<void*> handles;
    // Going upward, the first four calls return existing tiles and each later one makes exactly
    // the next, which gives 25 in total.
    for (int w = 0; w < 25; ++w) {
        void* handle = grid.getWndHandleAt(w);
        ASSERT_NE(nullptr, handle) << w;
        EXPECT_FALSE(handles.contains(handle));
        handles << handle;
    }
    EXPECT_EQ(25, grid.createdCount());
    for (int w = 0; w < 4; ++w)
        EXPECT_EQ(grid.getWndHandle(w), handles[w]);
    EXPECT_EQ(handles[10], grid.getWndHandleAt(10));  // asking again gives the same tile
    for (void* handle : handles)
        EXPECT_NE(nullptr, qobject_cast<CPlaybackWidget*>(grid.tileOf(handle)));

    // Placing more tiles takes them in the order their numbers were given.
    grid.SetShowWndNum(9);
    // The tiles made above on request are now placed, and each keeps the number and handle it was
    // given then.
    for (int w = 0; w < 9; ++w)
        EXPECT_EQ(handles[w], grid.getWndHandle(w));
    // Numbers end at 35 with a limit of 36.
    EXPECT_EQ(nullptr, grid.getWndHandleAt(36));
    grid.SetShowWndNum(37);  // more than the grid may make
    // The refused layout leaves the nine assigned windows alone.
    EXPECT_EQ(9, grid.assignedCount());
}

}  // namespace

namespace {

// A page with its own forty plain tiles.
struct Page {
    Page()
    {
        page.resize(400, 300);
        for (int i = 0; i < 40; ++i) {
            // The page is the parent and so deletes the tiles; the list only points to them.
            tiles << new CVideoWidget(&page, i, 0, 0);
            // Hidden explicitly, because showing a parent also shows the children that were not.
            tiles.last()->hide();
            page.addTile(tiles.last());
        }
        page.show();
    }
    QList<int> Shown() const
    {
        QList<int> shown;
        for (int i = 0; i < tiles.size(); ++i)
            if (!tiles[i]->isHidden())
                shown << i;
        return shown;
    }
    CVideoWindow page;
    QList<CVideoWidget*> tiles;
};

TEST(GridPage, EdgesOfTheShownCountAndTheShowModes)
{
    Page p;
    p.page.addTile(p.tiles[3]);  // already listed: nothing changes
    EXPECT_EQ(40, p.page.tileCount());
    // -1 stands for the last tile, while a number past the end gives null.
    EXPECT_EQ(p.tiles[39], p.page.tileAt(-1));
    EXPECT_EQ(nullptr, p.page.tileAt(40));

    p.page.SetShowWndNum(9);
    // On a page, setting the count and laying out are two calls; the grid's SetShowWndNum does
    // both for its caller.
    p.page.updateLayout();
    EXPECT_EQ(9, p.Shown().size());

    // Nothing shown: nothing placed and every tile hidden.
    p.page.SetShowWndNum(0);
    p.page.updateLayout();
    EXPECT_EQ(0, p.page.gridLayout()->count());
    EXPECT_TRUE(p.Shown().isEmpty());

    // One tile: a single arrangement that a toggle leaves alone.
    p.page.SetShowWndNum(1);
    p.page.updateLayout();
    EXPECT_EQ(CVideoWindow::kSingle, p.page.showState());
    p.page.changeShowMode(p.tiles[0]->wndHandle());
    EXPECT_EQ(CVideoWindow::kSingle, p.page.showState());
    EXPECT_EQ(QList<int>{0}, p.Shown());

    // More than the list holds is cut to it: the tour's arrangement.
    p.page.setIsRobin(true);
    p.page.SetShowWndNum(64);
    // 64 asked, 40 held: the count is cut, and with the tour flag set only the last four are
    // shown.
    EXPECT_EQ(40, p.page.shownCount());
    p.page.updateLayout();
    EXPECT_EQ((QList<int>{36, 37, 38, 39}), p.Shown());

    // Four with the tour flag set places 0-3 and shows or hides nothing.
    p.page.SetShowWndNum(4);
    p.page.updateLayout();
    // The layout and the visible tiles disagree here: 0 to 3 are placed while 36 to 39 stay
    // visible, until the flag is cleared and the page laid out again.
    EXPECT_EQ(4, p.page.gridLayout()->count());
    EXPECT_EQ((QList<int>{36, 37, 38, 39}), p.Shown());

    // Maximising a handle no tile has hides every tile; restoring shows the arrangement again.
    p.page.setIsRobin();
    p.page.updateLayout();
    QWidget foreign;
    // A foreign handle matches no tile, so every tile ends up among those to hide.
    p.page.changeShowMode(reinterpret_cast<void*>(foreign.winId()), CVideoWindow::kModeMaximise);
    EXPECT_TRUE(p.Shown().isEmpty());
    // Restoring needs no handle, so null will do.
    p.page.changeShowMode(nullptr, CVideoWindow::kModeRestore);
    EXPECT_EQ((QList<int>{0, 1, 2, 3}), p.Shown());
    p.page.changeShowMode(nullptr, 7);  // no such mode
    EXPECT_EQ(CVideoWindow::kArranged, p.page.showState());

    CVideoWidget* last = nullptr;
    // Taken from the end one by one, 39 and then 38; the out pointer keeps the one taken last, and
    // the result is the number taken.
    EXPECT_EQ(2, p.page.takeFromBack(2, &last));
    EXPECT_EQ(p.tiles[38], last);
    EXPECT_EQ(38, p.page.tileCount());
}

}  // namespace
