// The time bar: segments painted at their seconds (checked on a grab), the
// join of close segments, the cursor dragged, held and clamped, wheel zoom
// around the pointer and zoom by level.

#include <gtest/gtest.h>

#include <QImage>
#include <QScrollBar>
#include <QSignalSpy>

#include "CTimeBar.h"
#include "CTimePlot.h"
#include "TileTestSupport.h"

namespace {

const QRgb kSpan = 0xff1ed2a8;
const QRgb kSensor = 0xff1a27d7;
const QRgb kMotion = 0xffe60a12;
const QRgb kDayBand = 0xff7593b9;
const QRgb kBackground = 0xff2d3f5b;

// A bar of four rows in a shown window, the cursor anchored at the day's start.
class TimeBarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        bar.setStyleSheet(QStringLiteral("CTimeBar{border:0px;}"));
        bar.resize(1000, 148);
        bar.setItemCount(4);
        for (int row = 0; row < 4; ++row) {
            bar.setTrackColor(row, 0, QColor(kSpan));
            bar.setTrackColor(row, 1, QColor(kSensor));
            bar.setTrackColor(row, 2, QColor(kMotion));
        }
        bar.show();
        ASSERT_TRUE(WaitUntil([&] { return bar.canvas()->cursorX() > 6; }));
    }

    // The bar as it paints now.
    QImage Grab()
    {
        Spin(20);
        return bar.grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    // The middle line of row `row` of the grab.
    static int RowY(int row) { return CTimeBar::kAxisHeight + CTimeBar::kRowHeight * row + 13; }
    QRgb At(const QImage& image, double second, int row) { return image.pixel(bar.timeX(second), RowY(row)); }
    // Zooms in so that `from` to `to` fill the view.
    void ShowSeconds(int level, double from)
    {
        bar.setZoom(level);
        bar.horizontalScrollBar()->setValue(int(bar.plot()->pixelOf(from)));
        Spin(20);
    }
    // The canvas point over second t in the current view.
    QPoint CanvasPointOf(double t) { return QPoint(int(bar.plot()->pixelOf(t)), 60); }

    CTimeBar bar;
};

TEST_F(TimeBarTest, AxisSpansTheDayWithHourAndMinuteLabels)
{
    const CTimePlot* plot = bar.plot();
    EXPECT_TRUE(plot->axisEnabled(QwtPlot::xTop));
    EXPECT_FALSE(plot->axisEnabled(QwtPlot::xBottom));
    EXPECT_FALSE(plot->axisEnabled(QwtPlot::yLeft));
    EXPECT_EQ(0, plot->axisScaleDiv(QwtPlot::xTop).lowerBound());
    EXPECT_EQ(86400, plot->axisScaleDiv(QwtPlot::xTop).upperBound());
    EXPECT_EQ(12, plot->axisMaxMajor(QwtPlot::xTop));
    const QwtScaleDraw* draw = plot->axisScaleDraw(QwtPlot::xTop);
    EXPECT_EQ(QStringLiteral("00:00"), draw->label(0).text());
    EXPECT_EQ(QStringLiteral("13:30"), draw->label(48600.7).text());
    EXPECT_EQ(QStringLiteral("00:00"), draw->label(86400).text());
    EXPECT_EQ(QPoint(0, 2), plot->pos());
    EXPECT_EQ(CTimeBar::kAxisHeight, plot->height());
    EXPECT_EQ(QPoint(0, 26), bar.numberColumn()->pos());
    EXPECT_EQ(CTimeBar::kNumberWidth, bar.numberColumn()->width());
    bar.setZoom(3);
    EXPECT_EQ(12 * 12, plot->axisMaxMajor(QwtPlot::xTop));
    EXPECT_LT(plot->pixelOf(0), plot->pixelOf(43200));
    EXPECT_NEAR(43200, plot->timeAt(plot->pixelOf(43200)), 86400.0 / plot->width());
}

TEST_F(TimeBarTest, SegmentsArePaintedAtTheirSecondsInTheirRows)
{
    bar.addSegment(0, 0, 3600, 7200);
    bar.addSegment(2, 0, 43200, 50400);
    bar.addSegment(-1, 0, 0, 86400);  // no row: ignored
    const QImage image = Grab();
    EXPECT_EQ(kSpan, At(image, 5400, 0));
    EXPECT_EQ(kDayBand, At(image, 9000, 0));
    EXPECT_EQ(kDayBand, At(image, 5400, 1));
    EXPECT_EQ(kSpan, At(image, 46800, 2));
    EXPECT_EQ(kDayBand, At(image, 46800, 0));
    // The number column and the axis strip stay in the background colour.
    EXPECT_EQ(kBackground, image.pixel(2, RowY(3)));
    EXPECT_EQ(2, bar.segments(0, 0).size() + bar.segments(2, 0).size());

    // Cleared, the rows keep their colours and paint nothing.
    bar.clearSegments();
    EXPECT_TRUE(bar.segments(0, 0).isEmpty());
    EXPECT_EQ(QColor(kSpan), bar.trackColor(0, 0));
    EXPECT_EQ(kDayBand, At(Grab(), 5400, 0));
}

TEST_F(TimeBarTest, SegmentsFiveSecondsApartJoinAndSixApartLeaveAGap)
{
    // At the widest zoom the day is 24 x 1000 pixels: 3.6 s a pixel.
    bar.addSegment(0, 0, 600, 800);
    bar.addSegment(0, 0, 805, 1000);   // 5 s after the previous end
    bar.addSegment(1, 0, 600, 800);
    bar.addSegment(1, 0, 806, 1000);   // 6 s after
    ShowSeconds(4, 550);
    const QImage image = Grab();
    ASSERT_GE(bar.timeX(806) - bar.timeX(800), 1);
    for (int x = bar.timeX(700); x < bar.timeX(900); ++x)
        ASSERT_EQ(kSpan, image.pixel(x, RowY(0))) << "row 0 at x " << x;
    int gap = 0;
    for (int x = bar.timeX(700); x < bar.timeX(900); ++x)
        gap += image.pixel(x, RowY(1)) == kDayBand;
    EXPECT_GE(gap, 1);
    EXPECT_EQ(kDayBand, image.pixel(bar.timeX(800), RowY(1)));
}

TEST_F(TimeBarTest, FirstSegmentCloseToMidnightIsDrawnFromTheDayStart)
{
    bar.addSegment(0, 0, 3, 300);
    bar.addSegment(1, 0, 30, 300);
    bar.setZoom(4);
    bar.setPlayTime(40000);  // the cursor out of the way
    ASSERT_EQ(0, bar.horizontalScrollBar()->value());
    ASSERT_GE(bar.timeX(0), CTimeBar::kNumberWidth);
    const QImage image = Grab();
    EXPECT_EQ(kSpan, image.pixel(bar.timeX(0), RowY(0)));
    EXPECT_EQ(kDayBand, image.pixel(bar.timeX(10), RowY(1)));
    EXPECT_EQ(kSpan, image.pixel(bar.timeX(100), RowY(1)));
}

TEST_F(TimeBarTest, MarksInsideASpanPaintOnlyThemselves)
{
    // A sensor and a motion mark inside the span: the end of the span before
    // them must not be joined backwards over the span in a mark's colour.
    bar.addSegment(0, 0, 1000, 4000);
    bar.addSegment(0, 1, 2000, 2003);
    bar.addSegment(0, 2, 3000, 3003);
    ShowSeconds(4, 900);
    const QImage image = Grab();
    EXPECT_EQ(kSensor, image.pixel(bar.timeX(2000), RowY(0)));
    EXPECT_EQ(kMotion, image.pixel(bar.timeX(3000), RowY(0)));
    for (double t : {1100.0, 2500.0, 2900.0, 3500.0, 3990.0})
        EXPECT_EQ(kSpan, image.pixel(bar.timeX(t), RowY(0))) << t;
    EXPECT_EQ(kDayBand, image.pixel(bar.timeX(4000), RowY(0))) << "no mark colour at the span's end";
    EXPECT_EQ(kDayBand, image.pixel(bar.timeX(4100), RowY(0)));
}

TEST_F(TimeBarTest, DraggingStopsAtTheDayEndsAndTheReleaseAsksForAPlayableSecond)
{
    QSignalSpy released(&bar, &CTimeBar::posTheTime);
    QWidget* canvas = bar.canvas();
    Press(canvas, CanvasPointOf(36000));
    EXPECT_TRUE(bar.isDragging());
    EXPECT_NEAR(36000, bar.cursorTime(), 120);
    Move(canvas, QPoint(canvas->width() + 200, 60));
    EXPECT_EQ(bar.canvas()->cursorX(), bar.plot()->pixelOf(86400));
    EXPECT_EQ(86400, bar.canvas()->cursorTimeExact()) << "the cursor stands at 24:00";
    EXPECT_EQ(CTimeBar::kLastSeekSecond, bar.cursorTime());
    Release(canvas, QPoint(canvas->width() + 200, 60));
    ASSERT_EQ(1, released.count());
    EXPECT_EQ(86399, released[0][0].toInt()) << "the day has no second 86400 to play from";
    EXPECT_FALSE(bar.isDragging());

    Press(canvas, CanvasPointOf(100));
    Move(canvas, QPoint(-300, 60));
    EXPECT_EQ(bar.canvas()->cursorX(), bar.plot()->pixelOf(0));
    Release(canvas, QPoint(-300, 60));
    ASSERT_EQ(2, released.count());
    EXPECT_EQ(0, released[1][0].toInt());

    // Scrolled to the evening, a drag past the left edge still ends at 0.
    ShowSeconds(4, 70000);
    Press(canvas, CanvasPointOf(72000));
    EXPECT_NEAR(72000, bar.cursorTime(), 10);
    Move(canvas, QPoint(-50, 60));
    Release(canvas, QPoint(-50, 60));
    ASSERT_EQ(3, released.count());
    EXPECT_EQ(0, released[2][0].toInt());
}

TEST_F(TimeBarTest, PlayTimeMovesTheCursorUnlessTheOperatorHoldsIt)
{
    QSignalSpy moved(&bar, &CTimeBar::posPlayTheTime);
    bar.setPlayTime(30000);
    EXPECT_EQ(30000, bar.cursorTime());
    EXPECT_DOUBLE_EQ(bar.plot()->pixelOf(30000), bar.canvas()->cursorX());
    EXPECT_EQ(1, moved.count());

    QWidget* canvas = bar.canvas();
    Press(canvas, CanvasPointOf(50000));
    const double held = bar.canvas()->cursorX();
    bar.setPlayTime(31000);
    EXPECT_EQ(held, bar.canvas()->cursorX());
    EXPECT_NEAR(50000, bar.cursorTime(), 120);
    EXPECT_EQ(1, moved.count());
    Release(canvas, CanvasPointOf(50000));
    bar.setPlayTime(31000);
    EXPECT_EQ(31000, bar.cursorTime());
    EXPECT_EQ(2, moved.count());

    // The cursor is painted where it stands: white at its column.
    const QImage image = Grab();
    const int x = int(bar.canvas()->cursorX() - bar.horizontalScrollBar()->value());
    EXPECT_EQ(qRgb(255, 255, 255), image.pixel(x, RowY(2)));
}

TEST_F(TimeBarTest, WheelZoomKeepsTheTimeUnderThePointer)
{
    QSignalSpy zoomed(&bar, &CTimeBar::zoomChanged);
    QWidget* canvas = bar.canvas();
    const int viewX = 600;  // where the pointer stands in the view
    auto timeUnderPointer = [&] {
        return bar.plot()->timeAt(viewX + bar.horizontalScrollBar()->value());
    };
    for (int level = 1; level <= 4; ++level) {
        const double before = timeUnderPointer();
        const double pixelSeconds = 86400.0 / canvas->width();
        Wheel(canvas, QPoint(viewX + bar.horizontalScrollBar()->value(), 60), 120);
        ASSERT_EQ(level, zoomed.count());
        EXPECT_EQ(level, zoomed.last()[0].toInt());
        EXPECT_EQ(level, bar.zoom());
        EXPECT_EQ(CTimeBar::zoomFactor(level) * bar.viewport()->width(), canvas->width());
        EXPECT_EQ(canvas->width(), bar.plot()->width());
        // Within a pixel of the level before.
        EXPECT_NEAR(before, timeUnderPointer(), pixelSeconds) << "level " << level;
    }
    // Past the last level: still 4, still announced, the view anchored again.
    bar.horizontalScrollBar()->setValue(bar.horizontalScrollBar()->value() + 500);
    const double later = timeUnderPointer();
    Wheel(canvas, QPoint(viewX + bar.horizontalScrollBar()->value(), 60), 120);
    ASSERT_EQ(5, zoomed.count());
    EXPECT_EQ(4, zoomed.last()[0].toInt());
    EXPECT_NEAR(later, timeUnderPointer(), 86400.0 / canvas->width());
    // Zooming out goes down one level per step, and the wheel never scrolls.
    const int scroll = bar.horizontalScrollBar()->value();
    Wheel(canvas, QPoint(viewX + scroll, 60), -120);
    EXPECT_EQ(3, bar.zoom());
    EXPECT_EQ(3, zoomed.last()[0].toInt());
}

TEST_F(TimeBarTest, SetZoomResizesTheDayAndKeepsTheCursorOnItsTime)
{
    QSignalSpy zoomed(&bar, &CTimeBar::zoomChanged);
    bar.setPlayTime(40000);
    const int width = bar.canvas()->width();
    bar.setZoom(0);  // the current level: nothing
    EXPECT_EQ(width, bar.canvas()->width());
    bar.setZoom(3);
    EXPECT_EQ(3, bar.zoom());
    EXPECT_EQ(12 * bar.viewport()->width(), bar.canvas()->width());
    EXPECT_NEAR(bar.plot()->pixelOf(40000), bar.canvas()->cursorX(), 0.5);
    EXPECT_EQ(40000, bar.cursorTime());
    EXPECT_EQ(0, zoomed.count()) << "only a wheel zoom is announced";

    // More rows than fit scroll under the axis; the content grows with them.
    bar.setItemCount(8);
    EXPECT_EQ(8 * 26 + 25, bar.contentHeight());
    EXPECT_EQ(bar.contentHeight(), bar.canvas()->height());
}

}  // namespace
