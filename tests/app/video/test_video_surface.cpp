// The video surface: wheel zoom and pan of the display region (exact edges
// for the surface sizes and regions of the table), drag arming, drops,
// frame letterboxing and the passive surface of playback tiles.

#include <gtest/gtest.h>

#include <QLabel>
#include <QMimeData>
#include <QSignalSpy>

#include "CVideoFrame.h"
#include "QSubWidget.h"
#include "TileTestSupport.h"

namespace {

// A surface of an exact size inside a plain parent (no layout resizes it).
struct Surface {
    // The size is set before the parent is shown, so widget coordinates in the tests map to the
    // region with known divisors such as 800 and 600. The index is what the surface reports in its
    // signals; the flags select its mode, with 2 giving the passive surface.
    explicit Surface(QSize size, int index = 0, int flags = 0)
    {
        parent.resize(size);
        surface = new QSubWidget(&parent, index, flags);
        surface->resize(size);
        parent.show();
    }
    // Owns the surface through the Qt parent-child link, so the raw pointer below must not be
    // deleted separately. It stays valid as long as this struct lives.
    QWidget parent;
    QSubWidget* surface = nullptr;
};

// QRect counts its right and bottom edges as inside, so this covers 0 to kRegionSize - 1. The
// signals report the end one past that, which is why the tables expect 8192 and not 8191.
QRect Full() { return QRect(0, 0, QSubWidget::kRegionSize, QSubWidget::kRegionSize); }
// Both corners are inclusive: Span(1000, 5000) is 4001 units wide and is reported as 1000 to 5001.
// The pan and zoom sums below use 4001.
QRect Span(int from, int to) { return QRect(QPoint(from, from), QPoint(to, to)); }

// The (start, end) of the only region signal in `spy`.
std::pair<QPoint, QPoint> OnlyRegion(const QSignalSpy& spy)
{
    // An ASSERT cannot be used in a function that returns a value. The count is therefore checked
    // softly, and the early return keeps at(0) from reading an empty spy; the caller's comparisons
    // then run against null points.
    EXPECT_EQ(1, spy.count());
    if (spy.count() != 1)
        return {};
    // The signal carries the window index, the start, the end and a flag, which is true for the
    // regions sent by zooming and panning here.
    EXPECT_TRUE(spy.at(0).at(3).toBool());
    return {spy.at(0).at(1).toPoint(), spy.at(0).at(2).toPoint()};
}

// One wheel event on a surface with a known region, and the region it must send.
struct ZoomCase {
    const char* name;
    QSize size;
    QRect region;  // inclusive; Full() for a fresh surface
    QPoint at;
    int delta;
    // Both in region units as sent by the signal, with the end exclusive.
    QPoint start, end;
};

TEST(VideoSurface, WheelZoomsTheRegionByOneStepPerEvent)
{
    // A forward step moves a side by 1/80 of the region: 8192 / 80 = 102.4 gives a start of 102,
    // and 8192 * 79 / 80 = 8089.6 gives an end of 8089. In a quadrant only the sides away from the
    // pointer move. At the centre each side takes half a step: 51.2 becomes 51 and 8140.8 becomes
    // 8140.
    const ZoomCase cases[] = {
        {"forward over the top-left quadrant", {800, 600}, Full(), {10, 10}, 120, {0, 0}, {8089, 8089}},
        {"forward over the bottom-right quadrant", {800, 600}, Full(), {700, 500}, 120, {102, 102}, {8192, 8192}},
        {"forward over the top-right quadrant", {800, 600}, Full(), {700, 10}, 120, {102, 0}, {8192, 8089}},
        {"forward over the bottom-left quadrant", {800, 600}, Full(), {10, 500}, 120, {0, 102}, {8089, 8192}},
        {"a large delta is still one step", {800, 600}, Full(), {10, 10}, 960, {0, 0}, {8089, 8089}},
        {"backward widens around the region", {800, 600}, Span(1000, 5000), {123, 456}, -120, {948, 948},
         {5103, 5103}},
        {"a delta of 7 zooms out", {800, 600}, Span(1000, 5000), {10, 10}, 7, {948, 948}, {5103, 5103}},
        {"a delta of -7 zooms out", {800, 600}, Span(1000, 5000), {10, 10}, -7, {948, 948}, {5103, 5103}},
        {"zooming out of the full picture stays clamped", {800, 600}, Full(), {10, 10}, -120, {0, 0},
         {8192, 8192}},
        {"the last column and row of an odd surface is the centre", {801, 601}, Full(), {800, 600}, 120,
         {51, 51}, {8140, 8140}},
        {"at the reference point both sides move in", {800, 600}, Full(), {0, 0}, 120, {102, 102},
         {8089, 8089}},
    };
    for (const ZoomCase& c : cases) {
        SCOPED_TRACE(c.name);
        Surface s(c.size);
        // Cases with the full picture skip the preset, so they also check the region a new surface
        // starts with.
        if (c.region != Full())
            s.surface->presetDisplayRegion(c.region);
        QSignalSpy spy(s.surface, &QSubWidget::sig_setDisplayRegion);
        Wheel(s.surface, c.at, c.delta);
        const auto region = OnlyRegion(spy);
        EXPECT_EQ(c.start, region.first);
        EXPECT_EQ(c.end, region.second);
        // The first argument is the index given to the surface, 0 by default. value() returns a
        // default when no signal came, so a failed case is reported without an out-of-range
        // access.
        EXPECT_EQ(0, spy.value(0).value(0).toInt());
        // The stored region has inclusive edges, so it ends one unit before the end that was sent.
        // Both must describe the same area, or the next zoom would start from a different picture
        // than the one shown.
        EXPECT_EQ(QRect(c.start, c.end - QPoint(1, 1)), s.surface->displayRegion());
    }
}

TEST(VideoSurface, ZoomAfterAMoveAwayFromTheReferenceRecentres)
{
    Surface s({800, 600});
    QSignalSpy spy(s.surface, &QSubWidget::sig_setDisplayRegion);
    Wheel(s.surface, {10, 10}, 120);       // reference becomes the centre (400, 300)
    Wheel(s.surface, {400, 300}, 120);     // at the reference: both sides pulled in
    ASSERT_EQ(2, spy.count());
    // Region 0..8088: w = 8089, L = 8089 / 80 = 101.1, R = 8089 * 79 / 80 = 7987.9.
    EXPECT_EQ(QPoint(101, 101), spy.at(1).at(1).toPoint());
    // Fractions are cut off, not rounded: 7987.9 is sent as 7987.
    EXPECT_EQ(QPoint(7987, 7987), spy.at(1).at(2).toPoint());
}

TEST(VideoSurface, ZoomNeverStoresOrSendsAnEmptyRegion)
{
    // A region one row high: the next zoom would leave no row at all.
    Surface s({800, 600});
    // The top-left step would keep the start row at 100 and move the exclusive end from 101 to 100
    // + 79 / 80, cut to 100. That leaves start equal to end, so the step is refused as a whole,
    // although the width could still shrink.
    s.surface->presetDisplayRegion(QRect(QPoint(0, 100), QPoint(8191, 100)));
    QSignalSpy spy(s.surface, &QSubWidget::sig_setDisplayRegion);
    Wheel(s.surface, {10, 10}, 120);
    EXPECT_EQ(0, spy.count());
    EXPECT_EQ(QRect(QPoint(0, 100), QPoint(8191, 100)), s.surface->displayRegion());

    // Zooming in far keeps every stored region non-empty.
    Surface deep({800, 600});
    QSignalSpy deepSpy(deep.surface, &QSubWidget::sig_setDisplayRegion);
    for (int i = 0; i < 2000; ++i)
        Wheel(deep.surface, {10, 10}, 120);
    // The sent end is exclusive, so a start strictly below it means at least one column and one
    // row. Steps that are refused send nothing, so there may be fewer than 2000 entries.
    for (const QList<QVariant>& args : deepSpy) {
        EXPECT_LT(args.at(1).toPoint().x(), args.at(2).toPoint().x());
        EXPECT_LT(args.at(1).toPoint().y(), args.at(2).toPoint().y());
    }
    EXPECT_FALSE(deep.surface->displayRegion().isEmpty());
}

// A left-button drag from press to release in widget pixels, and the region it must send, with an
// exclusive end.
struct PanCase {
    const char* name;
    QRect region;
    QPoint press, release;
    QPoint start, end;
};

TEST(VideoSurface, DragWithTheLeftButtonPansTheRegion)
{
    // The shift is the pixel distance times the region size over the surface size: 100 * 4001 /
    // 800 = 500.1 moves 1000 to 1500, and 50 * 4001 / 600 = 333.4 moves it to 1333. The size of
    // 4001 is kept, so at the far edge the start stops at 8192 - 4001 = 4191.
    const PanCase cases[] = {
        {"left and up moves the region right and down", Span(1000, 5000), {400, 300}, {300, 250}, {1500, 1333},
         {5501, 5334}},
        {"right and down moves it left and up", Span(1000, 5000), {400, 300}, {500, 350}, {499, 666},
         {4500, 4667}},
        {"past the far edges it is pushed back inside", Span(4000, 8000), {700, 500}, {100, 100}, {4191, 4191},
         {8192, 8192}},
        {"past the near edges it starts at 0", Span(1000, 5000), {100, 100}, {700, 500}, {0, 0}, {4001, 4001}},
        {"a plain move on the full picture sends it again", Full(), {400, 300}, {400, 300}, {0, 0},
         {8192, 8192}},
    };
    for (const PanCase& c : cases) {
        SCOPED_TRACE(c.name);
        Surface s({800, 600});
        s.surface->presetDisplayRegion(c.region);
        QSignalSpy spy(s.surface, &QSubWidget::sig_setDisplayRegion);
        Press(s.surface, c.press);
        // The move is needed, since a press and release alone send nothing. Move and release
        // together must give exactly one signal.
        Move(s.surface, c.release);
        Release(s.surface, c.release);
        const auto region = OnlyRegion(spy);
        EXPECT_EQ(c.start, region.first);
        EXPECT_EQ(c.end, region.second);
    }
}

TEST(VideoSurface, AReleaseWithoutAMoveSendsNothing)
{
    Surface s({800, 600});
    s.surface->presetDisplayRegion(Span(1000, 5000));
    QSignalSpy spy(s.surface, &QSubWidget::sig_setDisplayRegion);
    Press(s.surface, {400, 300});
    // The release point differs from the press point on purpose: the distance alone does not pan,
    // a move event has to come first.
    Release(s.surface, {300, 250});
    EXPECT_EQ(0, spy.count());
}

TEST(VideoSurface, HoldingTheLeftButtonArmsADragOnlyOnAFullPicture)
{
    Surface s({320, 240});
    Press(s.surface, {50, 50});
    EXPECT_FALSE(s.surface->isDragArmed());
    // Waits past the hold time with a margin, so that the timer has fired before the state is
    // read.
    Spin(QSubWidget::kDragHoldMs + 150);
    EXPECT_TRUE(s.surface->isDragArmed());
    EXPECT_NE(nullptr, s.surface->findChild<QLabel*>());  // the preview
    Release(s.surface, {50, 50});
    // The preview must be gone as soon as the button is released, even when no drop follows.
    EXPECT_EQ(nullptr, s.surface->findChild<QLabel*>());

    // A move before the hold ends stops the timer: nothing armed.
    Surface moved({320, 240});
    Press(moved.surface, {50, 50});
    Move(moved.surface, {52, 50});
    Spin(QSubWidget::kDragHoldMs + 150);
    EXPECT_FALSE(moved.surface->isDragArmed());

    // A zoomed picture is panned, never dragged.
    Surface zoomed({320, 240});
    zoomed.surface->presetDisplayRegion(Span(1000, 5000));
    Press(zoomed.surface, {50, 50});
    Spin(QSubWidget::kDragHoldMs + 150);
    EXPECT_FALSE(zoomed.surface->isDragArmed());

    // A maximised tile shows no preview and arms nothing.
    Surface maximised({320, 240});
    maximised.surface->slot_updateDbkClickedResult(false, 2);
    EXPECT_TRUE(maximised.surface->isMaximisedView());
    Press(maximised.surface, {50, 50});
    Spin(QSubWidget::kDragHoldMs + 150);
    EXPECT_FALSE(maximised.surface->isDragArmed());
}

TEST(VideoSurface, MaximisedViewFollowsTheGridUnlessTheTourRuns)
{
    Surface s({320, 240});
    // With true as the first argument the call leaves the view alone. With false, 1 toggles the
    // state and 2 sets it.
    s.surface->slot_updateDbkClickedResult(true, 2);
    EXPECT_FALSE(s.surface->isMaximisedView());
    s.surface->slot_updateDbkClickedResult(false, 1);
    EXPECT_TRUE(s.surface->isMaximisedView());  // toggled
    s.surface->slot_updateDbkClickedResult(false, 1);
    EXPECT_FALSE(s.surface->isMaximisedView());
    s.surface->slot_updateDbkClickedResult(false, 2);
    // Sent twice to show that 2 sets the state: a toggle would be back at false here.
    s.surface->slot_updateDbkClickedResult(false, 2);
    EXPECT_TRUE(s.surface->isMaximisedView());
    s.surface->slot_setWidgetFullScreen(false);
    EXPECT_FALSE(s.surface->isMaximisedView());
}

TEST(VideoSurface, DropsSwitchWindowsBetweenTwoSurfacesOnly)
{
    QWidget parent;
    auto* source = new QSubWidget(&parent, 2, 0);
    auto* target = new QSubWidget(&parent, 5, 0);
    auto* outOfGrid = new QSubWidget(&parent, 36, 0);
    for (QSubWidget* s : {source, target, outOfGrid})
        s->resize(200, 150);
    parent.show();

    QMimeData mime;
    // The drag is recognised by the WndID format, which holds the window index as text. The same
    // number as plain text is refused further down.
    mime.setData("WndID", "2");
    EXPECT_TRUE(target->acceptsDrag(&mime, source));
    EXPECT_FALSE(source->acceptsDrag(&mime, source));   // onto itself
    EXPECT_FALSE(target->acceptsDrag(&mime, nullptr));  // from outside the program
    EXPECT_FALSE(target->acceptsDrag(&mime, &parent));  // not a surface
    QMimeData far;
    far.setData("WndID", "36");
    EXPECT_FALSE(target->acceptsDrag(&far, outOfGrid));
    QMimeData other;
    other.setText("2");
    EXPECT_FALSE(target->acceptsDrag(&other, source));

    // Holds the button until the drag is armed, then releases it. The armed state outlasts the
    // release, which lets dropFrom be called directly without a real drag loop. ASSERT_TRUE needs
    // the lambda to return void.
    auto arm = [](QSubWidget* s) {
        Press(s, {20, 20});
        Spin(QSubWidget::kDragHoldMs + 150);
        ASSERT_TRUE(s->isDragArmed());
        Release(s, {20, 20});
    };
    QSignalSpy spy(target, &QSubWidget::sig_switchWindow);

    EXPECT_FALSE(target->dropFrom(source));  // not armed
    EXPECT_EQ(0, spy.count());

    arm(source);
    EXPECT_TRUE(target->dropFrom(source));
    ASSERT_EQ(1, spy.count());
    // The source index comes first, then the target: the drop is from window 2 onto window 5.
    EXPECT_EQ(2, spy.at(0).at(0).toInt());
    EXPECT_EQ(5, spy.at(0).at(1).toInt());
    // A drop uses up the armed state, so each further drop needs a new hold.
    EXPECT_FALSE(source->isDragArmed());

    // Onto itself: nothing is emitted and the drag is disarmed.
    arm(target);
    QSignalSpy self(target, &QSubWidget::sig_switchWindow);
    EXPECT_FALSE(target->dropFrom(target));
    EXPECT_EQ(0, self.count());
    EXPECT_FALSE(target->isDragArmed());

    // A round-robin surface (36) is not dropped anywhere.
    arm(outOfGrid);
    QSignalSpy none(target, &QSubWidget::sig_switchWindow);
    EXPECT_FALSE(target->dropFrom(outOfGrid));
    EXPECT_EQ(0, none.count());
}

TEST(VideoSurface, PassiveSurfaceIgnoresDropsAndTheWheelButPans)
{
    Surface s({800, 600}, 3, 2);
    EXPECT_FALSE(s.surface->acceptDrops());
    QSignalSpy regions(s.surface, &QSubWidget::sig_setDisplayRegion);
    // The same event zooms an ordinary surface, as the first case of the zoom table shows.
    Wheel(s.surface, {10, 10}, 120);
    EXPECT_EQ(0, regions.count());

    s.surface->presetDisplayRegion(Span(1000, 5000));
    Press(s.surface, {400, 300});
    Spin(QSubWidget::kDragHoldMs + 100);
    EXPECT_FALSE(s.surface->isDragArmed());
    Move(s.surface, {300, 250});
    Release(s.surface, {300, 250});
    ASSERT_EQ(1, regions.count());
    EXPECT_EQ(QPoint(1500, 1333), regions.at(0).at(1).toPoint());

    QSignalSpy doubles(s.surface, &QSubWidget::DoubleClickVideoWidget);
    DoubleClick(s.surface, {10, 10});
    ASSERT_EQ(1, doubles.count());
    // A double click reports the index the surface was built with.
    EXPECT_EQ(3, doubles.at(0).at(0).toInt());
}

TEST(VideoSurface, FrameIsLetterboxedToTheChosenRatio)
{
    // The frame is the largest rectangle of the ratio that fits, centred. 16:9 in 800 x 600 is 800
    // / (16 / 9) = 450 high with (600 - 450) / 2 = 75 above; 4:3 in 1000 x 600 is 800 wide with
    // 100 on the left.
    struct Case {
        const char* name;
        QSize surface;
        bool keep;
        double ratio;
        QRect frame;
    } cases[] = {
        {"proportion off fills the surface", {800, 600}, false, 16.0 / 9.0, {0, 0, 800, 600}},
        {"no ratio fills the surface", {800, 600}, true, 0.0, {0, 0, 800, 600}},
        {"4:3 in 4:3", {800, 600}, true, 4.0 / 3.0, {0, 0, 800, 600}},
        {"16:9 in 4:3 is cut top and bottom", {800, 600}, true, 16.0 / 9.0, {0, 75, 800, 450}},
        {"4:3 in a wide surface is cut left and right", {1000, 600}, true, 4.0 / 3.0, {100, 0, 800, 600}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Surface s(c.surface);
        s.surface->setAspectRatio(c.ratio);
        s.surface->setKeepProportion(c.keep);
        EXPECT_EQ(c.frame, s.surface->videoFrame()->geometry());
    }

    // Auto aspect follows the stream's own ratio.
    Surface s({800, 600});
    s.surface->setKeepProportion(true);
    s.surface->setAutoAspect(true);
    s.surface->setSourceAspectRatio(16.0 / 9.0);
    EXPECT_EQ(QRect(0, 75, 800, 450), s.surface->videoFrame()->geometry());
    // The resize alone must lay the frame out again, with no setter called: 450 * 16 / 9 = 800
    // wide, leaving 100 on each side.
    s.surface->resize(1000, 450);
    EXPECT_EQ(QRect(100, 0, 800, 450), s.surface->videoFrame()->geometry());
}

}  // namespace
