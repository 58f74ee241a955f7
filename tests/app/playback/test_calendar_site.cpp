// The record calendar and the time bar on the real library: the calendar's
// own navigation, and recordings made on simulated devices through the live
// road, which the calendar marks on exactly the days the recording index
// holds and the time bar shows at their seconds.

#include <QAbstractItemView>
#include <QAction>
#include <QCalendarWidget>
#include <QDateTimeEdit>
#include <QMenu>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include "BridgeSiteSupport.h"
#include "CCalendar.h"
#include "CTimePlot.h"
#include "PlaybackRecordings.h"
#include "WidgetTestSupport.h"

using namespace playback_test;

namespace {

constexpr int kLiveKind = 0;

class CalendarTest : public BridgeSiteTest {
protected:
    void SetUp() override
    {
        BridgeSiteTest::SetUp();
        calendar.setFixedSize(calendar.fittedSize());
        calendar.show();
    }
    CCalendar calendar;
};

TEST_F(CalendarTest, IsBuiltWithItsOwnEnglishNavigation)
{
    const QDate today = QDate::currentDate();
    const QLocale english(QStringLiteral("en_us"));
    EXPECT_EQ(english.standaloneMonthName(today.month(), QLocale::ShortFormat), calendar.monthButton()->text());
    ASSERT_EQ(12, calendar.monthMenu()->actions().size());
    EXPECT_EQ(QStringLiteral("Jan"), calendar.monthMenu()->actions()[0]->text());
    EXPECT_EQ(QStringLiteral("Dec"), calendar.monthMenu()->actions()[11]->text());
    EXPECT_EQ(7, calendar.monthMenu()->actions()[6]->data().toInt());
    EXPECT_EQ(QToolButton::InstantPopup, calendar.monthButton()->popupMode());
    EXPECT_EQ(QStringLiteral("yyyy"), calendar.yearField()->displayFormat());
    EXPECT_EQ(QAbstractSpinBox::NoButtons, calendar.yearField()->buttonSymbols());
    EXPECT_EQ(today, calendar.yearField()->date());
    EXPECT_EQ(QStringLiteral("<"), calendar.monthBack()->text());
    EXPECT_EQ(QStringLiteral(">"), calendar.monthForward()->text());
    EXPECT_EQ(CArrowButton::kBack, calendar.yearBack()->kind());
    EXPECT_EQ(QStringLiteral(">"), calendar.yearForward()->text());
    const QCalendarWidget* grid = calendar.calendar();
    EXPECT_FALSE(grid->isNavigationBarVisible());
    EXPECT_TRUE(grid->isGridVisible());
    EXPECT_EQ(QCalendarWidget::NoVerticalHeader, grid->verticalHeaderFormat());
    EXPECT_EQ(QCalendarWidget::SingleLetterDayNames, grid->horizontalHeaderFormat());
    EXPECT_EQ(english, grid->locale());
    EXPECT_EQ(today, calendar.selectedDate());

    // At least 170 x 150, and room for all seven day columns.
    EXPECT_GE(calendar.width(), CCalendar::kWidth);
    EXPECT_GE(calendar.height(), CCalendar::kHeight);
    Spin(50);
    const auto* view = grid->findChild<QAbstractItemView*>();
    ASSERT_NE(nullptr, view);
    EXPECT_LE(view->visualRect(view->model()->index(0, 6)).right(), view->viewport()->width());
    // The highlighted cell is the one that holds the selected day, in the
    // column of its weekday (weeks start on Sunday here).
    const QModelIndex current = view->selectionModel()->currentIndex();
    EXPECT_EQ(today.day(), current.data().toInt());
    EXPECT_EQ(today.dayOfWeek() % 7, current.column());
}

TEST_F(CalendarTest, NavigatesByMenuYearFieldArrowsAndKeyboard)
{
    QCalendarWidget* grid = calendar.calendar();
    const int year = QDate::currentDate().year();
    // A month from the menu: that month of the year field's year.
    calendar.monthMenu()->actions()[2]->trigger();
    EXPECT_EQ(QStringLiteral("Mar"), calendar.monthButton()->text());
    EXPECT_EQ(QDate(year, 3, 1), calendar.yearField()->date());
    EXPECT_EQ(3, grid->monthShown());
    EXPECT_EQ(year, grid->yearShown());

    // Another year typed into the year field: the same month of that year.
    calendar.yearField()->setFocus();
    calendar.yearField()->selectAll();
    QTest::keyClicks(calendar.yearField(), QStringLiteral("2019"));
    EXPECT_EQ(2019, grid->yearShown());
    EXPECT_EQ(3, grid->monthShown());
    EXPECT_EQ(QStringLiteral("Mar"), calendar.monthButton()->text());

    // The arrows page by month and by year; the field and button follow.
    calendar.monthBack()->click();
    EXPECT_EQ(2, grid->monthShown());
    EXPECT_EQ(QStringLiteral("Feb"), calendar.monthButton()->text());
    EXPECT_EQ(QDate(2019, 2, 1), calendar.yearField()->date());
    calendar.yearForward()->click();
    EXPECT_EQ(2020, grid->yearShown());
    EXPECT_EQ(QDate(2020, 2, 1), calendar.yearField()->date());
    calendar.monthForward()->click();
    calendar.monthForward()->click();
    EXPECT_EQ(QDate(2020, 4, 1), calendar.yearField()->date());
    EXPECT_EQ(QStringLiteral("Apr"), calendar.monthButton()->text());
    calendar.yearBack()->click();
    EXPECT_EQ(QDate(2019, 4, 1), calendar.yearField()->date());

    // A day chosen by mouse or keyboard is reported.
    QSignalSpy clicked(&calendar, &CCalendar::clicked);
    grid->setSelectedDate(QDate(2019, 4, 10));
    ASSERT_EQ(1, clicked.count());
    EXPECT_EQ(QDate(2019, 4, 10), clicked.last()[0].toDate());
    auto* view = grid->findChild<QAbstractItemView*>();
    ASSERT_NE(nullptr, view);
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Right);
    ASSERT_EQ(2, clicked.count());
    EXPECT_EQ(QDate(2019, 4, 11), clicked.last()[0].toDate());
    EXPECT_EQ(QDate(2019, 4, 11), calendar.selectedDate());
}

// Two live windows record through their plans; the calendar marks today
// and no other day, the bar shows each window's file in its row.
TEST_F(CalendarTest, RecordingsOfTheLiveRoadAreMarkedAndBarred)
{
    LiveTile tiles[2];
    for (int wnd = 0; wnd < 2; ++wnd) {
        LoggedInDevice(wnd);
        ASSERT_EQ(0, Tessel_Client_CreatePlayWindow(wnd, tiles[wnd].handle(), kLiveKind));
        client->startPreview(wnd, 0, 2);
        ASSERT_TRUE(WaitUntil([&] { return sim.Observe(wnd).liveStreamsNow == 1; }, 8000)) << wnd;
    }
    ASSERT_TRUE(UseRecordDisk(home.path() + QStringLiteral("/disk")));
    const QDate day = QDate::currentDate();
    ASSERT_EQ(0, client->countRecordByDate(day));

    ASSERT_TRUE(RecordTwoWindows(client, day));

    // The calendar marks exactly the days the index counts.
    calendar.updateRecord();
    const QDate month(day.year(), day.month(), 1);
    for (int d = 1; d <= month.daysInMonth(); ++d) {
        const QDate date(day.year(), day.month(), d);
        EXPECT_EQ(client->countRecordByDate(date) != 0, IsMarked(calendar, date)) << date.toString().toStdString();
    }
    EXPECT_EQ(QList<QDate>{day}, MarkedDays(calendar, month));

    // Paged to the next month: nothing of it is marked; today's mark stays
    // on the trailing days of the month before. And back again.
    calendar.monthForward()->click();
    EXPECT_TRUE(MarkedDays(calendar, month.addMonths(1)).isEmpty());
    EXPECT_TRUE(IsMarked(calendar, day));
    calendar.monthBack()->click();
    EXPECT_EQ(QList<QDate>{day}, MarkedDays(calendar, month));

    // The index's spans of the day, one per window.
    QList<RecordTimeMark> spans;
    ASSERT_EQ(2, client->queryRecordsOfDay(day, &spans));
    RecordTimeMark of[2] = {};
    for (const RecordTimeMark& s : spans) {
        ASSERT_TRUE(s.channel == 0 || s.channel == 1) << s.channel;
        of[s.channel] = s;
    }
    EXPECT_GT(of[0].end - of[0].start, of[1].end - of[1].start);

    // The time bar with the playback window's rows 0 and 1 on channels 0
    // and 1: each row holds its channel's span, painted at its seconds.
    CTimeBar bar;
    bar.resize(1200, 148);
    bar.setItemCount(4);
    UsePlaybackColors(&bar);
    bar.show();
    FillFromIndex(client, &bar, calendar.selectedDate(), {0, 1, -1, -1});
    for (int row = 0; row < 2; ++row) {
        ASSERT_EQ(1, bar.segments(row, 0).size());
        EXPECT_EQ(of[row].start, bar.segments(row, 0)[0].start);
        EXPECT_EQ(of[row].end, bar.segments(row, 0)[0].end);
    }
    EXPECT_TRUE(bar.segments(2, 0).isEmpty());
    bar.setZoom(4);
    const int first = int(std::min(of[0].start, of[1].start));
    bar.horizontalScrollBar()->setValue(int(bar.plot()->pixelOf(first - 60)));
    bar.setPlayTime(first + 600 < 86400 ? first + 600 : 0);  // the cursor away from the spans
    ASSERT_TRUE(WaitUntil([&] { return bar.canvas()->cursorX() > 6; }));
    WaitUntil([] { return false; }, 50);
    const QImage image = bar.grab().toImage().convertToFormat(QImage::Format_RGB32);
    for (int row = 0; row < 2; ++row) {
        const int y = CTimeBar::kAxisHeight + CTimeBar::kRowHeight * row + 13;
        const int from = bar.timeX(of[row].start);
        const int to = bar.timeX(of[row].end);
        ASSERT_GE(to - from, 1) << row;
        for (int x = from; x < to; ++x)
            EXPECT_EQ(kSpanColor, image.pixel(x, y)) << "row " << row << " x " << x;
        EXPECT_NE(kSpanColor, image.pixel(bar.timeX(of[row].start - 30), y)) << row;
        EXPECT_NE(kSpanColor, image.pixel(bar.timeX(of[row].end + 30), y)) << row;
        EXPECT_NE(kSpanColor, image.pixel((from + to) / 2, y + 2 * CTimeBar::kRowHeight)) << "row " << row + 2;
    }
}

}  // namespace
