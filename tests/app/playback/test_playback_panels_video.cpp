// The playback window's lower panels under a real X server, filled from
// recordings that two simulated devices' live windows made through the
// running library: the calendar marks today, the channel bar proposes the
// two channels, and the time bar shows each channel's file in its row, as
// the screen shows it.

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QDir>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QToolButton>

#include <cstdlib>

#include "CCalendar.h"
#include "CChannelBar.h"
#include "CClient.h"
#include "CTimePlot.h"
#include "LiveVideoTestSupport.h"
#include "PlaybackRecordings.h"
#include "TileTestSupport.h"

using namespace playback_test;

namespace {

// Records from two simulated devices and checks the pixels their recordings leave on the screen.
// The test starts the site, previews a device in each LiveTile, records both windows and then
// shows a LowerPanels. The channel bar's signal runs FillFromIndex, which fills the time bar for
// the calendar's selected date, so the connection has to exist before setDeviceCount is called.
// ScreenOf reads the picture back, and the expected place of each span is computed with the time
// bar's own timeX.
constexpr int kDevices = 2;

// The calendar, the channel group and the time bar side by side, as the
// playback window lays them out.
class LowerPanels : public QWidget {
public:
    LowerPanels()
    {
        QPalette p = palette();
        p.setColor(QPalette::Window, QColor(0xff2d3f5b));
        setPalette(p);
        setAutoFillBackground(true);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 2, 2, 0);
        calendar = new CCalendar(this);
        // The size is fixed, so the layout gives spare width to the expanding time bar and cannot
        // squeeze the day columns checked at the end.
        calendar->setFixedSize(calendar->fittedSize());
        row->addWidget(calendar);
        auto* group = new QGroupBox(this);
        auto* inGroup = new QHBoxLayout(group);
        inGroup->setContentsMargins(2, 2, 2, 2);
        channels = new CChannelBar(this, 36);
        inGroup->addWidget(channels);
        row->addWidget(group);
        bar = new CTimeBar(this);
        bar->setStyleSheet(QStringLiteral("CTimeBar{border:0px;}"));
        bar->setFixedHeight(148);
        bar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        row->addWidget(bar);
        bar->setItemCount(4);
        UsePlaybackColors(bar);
    }
    CCalendar* calendar;
    CChannelBar* channels;
    CTimeBar* bar;
};

class LiveTile : public QWidget {
public:
    LiveTile()
    {
        resize(160, 120);
        show();
    }
};

QImage ScreenOf(QWidget* w)
{
    // grabWindow(0, ...) takes positions on the whole screen, hence the mapping to global
    // coordinates. Reading the screen instead of rendering the widget also shows what covers or
    // clips it.
    const QPoint at = w->mapToGlobal(QPoint(0, 0));
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, at.x(), at.y(), w->width(), w->height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

TEST(PlaybackPanelsVideo, RecordingsOfTwoLiveWindowsFillCalendarChannelsAndTimeBar)
{
    LiveVideoSite site;
    std::string skip;
    // A reason in skip marks the test as skipped; without one the body just ends, as nothing below
    // can run without the site.
    if (!site.Start(kDevices, &skip)) {
        if (!skip.empty())
            GTEST_SKIP() << skip;
        return;
    }
    CClient* client = site.client();
    // Declared after site, so the tiles are destroyed before it.
    LiveTile tiles[kDevices];
    site.AddDevices();
    ASSERT_TRUE(site.WaitLoggedIn(30000));
    for (int wnd = 0; wnd < kDevices; ++wnd) {
        ASSERT_EQ(0, Tessel_Client_CreatePlayWindow(wnd, uintptr_t(tiles[wnd].winId()), 0));
        Tessel_Client_SetWndStreamType(wnd, 1);
        ASSERT_EQ(1, Tessel_Client_StartPreview(wnd, 1));
    }
    QTemporaryDir disks;
    ASSERT_TRUE(UseRecordDisk(disks.filePath(QStringLiteral("disk"))));
    const QDate day = QDate::currentDate();
    ASSERT_TRUE(RecordTwoWindows(client, day));
    for (int wnd = 0; wnd < kDevices; ++wnd)
        Tessel_Client_StopPreview(wnd);

    // Shown as the playback window shows them: the channel bar proposes the
    // channels of the devices, the bar takes that day's spans of them.
    LowerPanels panels;
    panels.resize(1500, 160);
    // The position in this list is the row in the time bar, and -1 marks a row without a channel.
    QList<int> rowChannels;
    QObject::connect(panels.channels, &CChannelBar::emitPlaybackFirstChannel, [&](int a, int b, int c, int d) {
        rowChannels = {a, b, c, d};
        FillFromIndex(client, panels.bar, panels.calendar->selectedDate(), rowChannels);
    });
    panels.show();
    ASSERT_TRUE(WaitUntil([&] { return panels.bar->canvas()->cursorX() > 6; }, 5000));
    int count = 0;
    Tessel_Client_GetDeviceList(1, nullptr, &count);
    ASSERT_EQ(kDevices, count);
    panels.channels->setDeviceCount(count, true);
    panels.calendar->updateRecord();
    EXPECT_EQ((QList<int>{0, 1, -1, -1}), rowChannels);
    EXPECT_TRUE(panels.channels->buttons()[1]->isChecked());
    EXPECT_FALSE(panels.channels->buttons()[2]->isEnabled());
    EXPECT_EQ(CCalendar::kRecordDayColor, panels.calendar->calendar()->dateTextFormat(day).background().color());
    EXPECT_EQ(Qt::NoBrush, panels.calendar->calendar()->dateTextFormat(day.addDays(1)).background().style());

    QList<RecordTimeMark> spans;
    // Exactly two spans are required here because spans[0] and spans[1] are read below.
    ASSERT_EQ(2, client->queryRecordsOfDay(day, &spans));
    CTimeBar* bar = panels.bar;
    bar->setZoom(4);
    const int first = int(std::min(spans[0].start, spans[1].start));
    // Scrolls to 300 before the earlier start, which leaves a margin to the left of the first
    // span.
    bar->horizontalScrollBar()->setValue(int(bar->plot()->pixelOf(first - 300)));
    // Keeps the play time 3600 away from the first start, so its mark does not cover the pixels
    // under test. The side depends on the start, to avoid a negative time: 5000 gives 1400, but
    // 1000 gives 4600.
    bar->setPlayTime(first > 3600 ? first - 3600 : first + 3600);
    Spin(300);
    const QImage shot = ScreenOf(&panels);
    // Saved before the pixel checks, so the picture is there when they fail too.
    if (const char* dir = std::getenv("HALVEX_SCREENSHOT_DIR")) {
        QDir().mkpath(QString::fromLocal8Bit(dir));
        shot.save(QString::fromLocal8Bit(dir) + QStringLiteral("/playback_panels.png"));
    }
    ASSERT_FALSE(IsBlank(shot));
    const QPoint origin = bar->mapTo(&panels, QPoint(0, 0));
    for (const RecordTimeMark& s : spans) {
        const int row = rowChannels.indexOf(s.channel);
        ASSERT_GE(row, 0) << s.channel;
        // 13 pixels down inside the row: the channel at index 1 is read one kRowHeight below the
        // channel at index 0.
        const int y = origin.y() + CTimeBar::kAxisHeight + CTimeBar::kRowHeight * row + 13;
        const int from = origin.x() + bar->timeX(s.start);
        const int to = origin.x() + bar->timeX(s.end);
        // A span narrower than one pixel would let the loop below pass without checking anything.
        ASSERT_GE(to - from, 1);
        for (int x = from; x < to; ++x)
            EXPECT_EQ(kSpanColor, shot.pixel(x, y)) << "channel " << s.channel << " x " << x;
        EXPECT_NE(kSpanColor, shot.pixel(origin.x() + bar->timeX(s.end + 30), y));
    }
    // The calendar and the channel buttons are on the screen too.
    EXPECT_FALSE(IsBlank(ScreenOf(panels.calendar)));
    const auto* view = panels.calendar->calendar()->findChild<QAbstractItemView*>();
    ASSERT_NE(nullptr, view);
    EXPECT_LE(view->visualRect(view->model()->index(0, 6)).right(), view->viewport()->width())
        << "seven day columns on the screen";
    EXPECT_FALSE(IsBlank(ScreenOf(panels.channels)));
}

}  // namespace
