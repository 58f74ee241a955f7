// The playback window on the real library with recordings that simulated
// devices' live windows made: the first showing's channels and the day's
// spans and alarm marks on the time bar, seeking by the time bar's cursor,
// the position reports, the transport buttons, channel changes, closing and
// the live decode range. The window's library calls are seen on their way to
// the library, which carries them out.

#include <QCheckBox>
#include <QComboBox>
#include <QStandardItemModel>
#include <QGroupBox>
#include <QImage>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QToolButton>

#include <vector>

#include "BridgeSiteSupport.h"
#include "CCalendar.h"
#include "CChannelBar.h"
#include "CPlayBackDlg.h"
#include "CPlaybackRecordList.h"
#include "CPlaybackRecordListDlg.h"
#include "CTimePlot.h"
#include "CVideoWnd.h"
#include "PlaybackRecordings.h"
#include "TileTestSupport.h"

using namespace playback_test;

namespace {

constexpr int kLiveKind = 0;

// One library call of the playback window.
struct Call {
    QString what;  // "decode", "create", "stop", "pause", "fast", "slow", "play"
    int wnd = 0;
    int a = 0, b = 0;
    QDateTime start;
    int channel = -1;
};
std::vector<Call> g_calls;

std::vector<Call> CallsOf(const QString& what)
{
    std::vector<Call> out;
    for (const Call& c : g_calls)
        if (c.what == what)
            out.push_back(c);
    return out;
}

// The windows of the calls of one kind, in call order.
QList<int> WindowsOf(const QString& what)
{
    QList<int> out;
    for (const Call& c : CallsOf(what))
        out << c.wnd;
    return out;
}

CPlayBackDlg::LibraryCalls RecordingCalls()
{
    CPlayBackDlg::LibraryCalls calls;
    calls.changedDecodePort = [](int flag, int first, int last) {
        g_calls.push_back({QStringLiteral("decode"), flag, first, last});
        return Tessel_Client_ChangedDecodePort(flag, first, last);
    };
    calls.createPlayWindow = [](int wnd, uintptr_t handle, int kind) {
        g_calls.push_back({QStringLiteral("create"), wnd, int(kind), 0});
        g_calls.back().channel = int(handle != 0);
        return Tessel_Client_CreatePlayWindow(wnd, handle, kind);
    };
    calls.stopPlayback = [](int wnd, int release) {
        g_calls.push_back({QStringLiteral("stop"), wnd, release});
        return Tessel_Client_StopPlayback(wnd, release);
    };
    calls.pausePlayback = [](int wnd, int pause) {
        g_calls.push_back({QStringLiteral("pause"), wnd, pause});
        return Tessel_Client_PausePlayback(wnd, pause);
    };
    calls.fastPlayback = [](int wnd) {
        g_calls.push_back({QStringLiteral("fast"), wnd});
        return Tessel_Client_FastPlayback(wnd);
    };
    calls.slowPlayback = [](int wnd) {
        g_calls.push_back({QStringLiteral("slow"), wnd});
        return Tessel_Client_SlowPlayback(wnd);
    };
    calls.playbackByTime = [](int wnd, const QDateTime& start, int32_t device, int channel) {
        g_calls.push_back({QStringLiteral("play"), wnd, int(device), 0, start, channel});
        return CClient::instance()->playbackByTime(wnd, start, device, channel);
    };
    return calls;
}

RecordTimeMark Mark(qint64 start, qint64 end, int channel = 0)
{
    return {channel, start, end};
}

QList<std::pair<qint64, qint64>> Bounds(const QList<RecordTimeMark>& marks)
{
    QList<std::pair<qint64, qint64>> out;
    for (const RecordTimeMark& m : marks)
        out << std::make_pair(m.start, m.end);
    return out;
}

TEST(PlaybackMarkMerge, KeepsOnlyMarksInsideSpansWhateverTheOrderTheyCameIn)
{
    struct Case {
        const char* what;
        QList<RecordTimeMark> spans, marks;
        QList<std::pair<qint64, qint64>> kept;
    };
    const QList<RecordTimeMark> twoSpans = {Mark(100, 200), Mark(400, 500)};
    const Case cases[] = {
        {"a mark between two spans is dropped, a later one in the second span kept",
         twoSpans, {Mark(300, 303), Mark(450, 453)}, {{450, 453}}},
        {"the span ends are inside", twoSpans, {Mark(100, 103), Mark(200, 203), Mark(500, 503)},
         {{100, 103}, {200, 203}, {500, 503}}},
        {"before the first span and after the last", twoSpans, {Mark(10, 13), Mark(600, 603)}, {}},
        {"spans in the index's order, not by time", {Mark(400, 500), Mark(100, 200)},
         {Mark(150, 153), Mark(450, 453)}, {{150, 153}, {450, 453}}},
        {"marks in the log's order, not by time", twoSpans,
         {Mark(450, 453), Mark(150, 153), Mark(300, 303), Mark(120, 123)},
         {{120, 123}, {150, 153}, {450, 453}}},
        {"no spans", {}, {Mark(150, 153)}, {}},
        {"no marks", twoSpans, {}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.kept, Bounds(CPlayBackDlg::marksInSpans(c.spans, c.marks))) << c.what;
}

class PlaybackDialogSite : public BridgeSiteTest {
protected:
    void SetUp() override
    {
        BridgeSiteTest::SetUp();
        g_calls.clear();
        CPlayBackDlg::SetLibraryCalls(RecordingCalls());
    }
    void TearDown() override
    {
        CPlayBackDlg::SetLibraryCalls(CPlayBackDlg::LibraryCalls());
        BridgeSiteTest::TearDown();
    }

    // Three devices; the live windows of the first two record, window 1
    // the shorter time. The day's spans by channel.
    void RecordOnThreeDevices()
    {
        LiveTile tiles[2];
        for (int wnd = 0; wnd < 3; ++wnd)
            LoggedInDevice(wnd);
        for (int wnd = 0; wnd < 2; ++wnd) {
            ASSERT_EQ(0, Tessel_Client_CreatePlayWindow(wnd, tiles[wnd].handle(), kLiveKind));
            client->startPreview(wnd, 0, 2);
            ASSERT_TRUE(WaitUntil([&] { return sim.Observe(wnd).liveStreamsNow == 1; }, 8000)) << wnd;
        }
        ASSERT_TRUE(UseRecordDisk(home.path() + QStringLiteral("/disk")));
        ASSERT_TRUE(RecordTwoWindows(client, day));
        for (int wnd = 0; wnd < 2; ++wnd)
            Tessel_Client_StopPreview(wnd);
        QList<RecordTimeMark> spans;
        ASSERT_EQ(2, client->queryRecordsOfDay(day, &spans));
        for (const RecordTimeMark& s : spans)
            span[s.channel] = s;
    }

    // An alarm log row of `channel` at second `second` of the day, as the
    // bridge writes it when an alarm starts; waits until it is stored.
    void LogAlarm(int channel, int type, int second)
    {
        Tessel_LogInfo row{};
        row.LogType = 1;
        row.SubLogType = type;
        row.Year = day.year();
        row.Month = day.month();
        row.Day = day.day();
        row.Hour = second / 3600;
        row.Minute = second % 3600 / 60;
        row.Second = second % 60;
        row.DeviceID = channel;
        row.DescrType = 1;
        ASSERT_EQ(1, Tessel_Client_WriteLocalLogInfo(row));
        QList<RecordTimeMark> marks;
        ASSERT_TRUE(WaitUntil([&] {
            marks.clear();
            client->queryLocalLogMarks(channel, type, day, &marks);
            for (const RecordTimeMark& m : marks)
                if (m.start == second)
                    return true;
            return false;
        }, 8000));
    }

    // Releases the time bar's cursor at second `t`, zoomed in so that a
    // pixel is a couple of seconds; the second the bar reported.
    int ReleaseAt(CPlayBackDlg& dlg, int t)
    {
        CTimeBar* bar = dlg.timeBar();
        dlg.zoomSlider()->setValue(CTimeBar::kMaxZoom);
        bar->horizontalScrollBar()->setValue(int(bar->plot()->pixelOf(std::max(0, t - 120))));
        Spin(50);
        QSignalSpy released(bar, &CTimeBar::posTheTime);
        const QPoint at(int(bar->plot()->pixelOf(t)), CTimeBar::kAxisHeight + 10);
        Press(bar->canvas(), at);
        Release(bar->canvas(), at);
        EXPECT_EQ(1, released.count());
        return released.isEmpty() ? -1 : released[0][0].toInt();
    }

    const QDate day = QDate::currentDate();
    RecordTimeMark span[2];
};

TEST_F(PlaybackDialogSite, IsBuiltAsThePlaybackWindowWithItsRowsColoursAndControls)
{
    CPlayBackDlg dlg;
    EXPECT_TRUE(dlg.windowFlags() & Qt::Window);
    EXPECT_TRUE(dlg.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(QColor(QRgb(0xff2d3f5b)), dlg.palette().color(QPalette::Inactive, QPalette::Window));
    // The live grid stops decoding as soon as the window is made; playback
    // windows 0-24 are registered with their tiles' handles.
    ASSERT_FALSE(g_calls.empty());
    EXPECT_EQ(QStringLiteral("decode"), g_calls.front().what);
    EXPECT_EQ(-1, g_calls.front().a);
    EXPECT_EQ(-1, g_calls.front().b);
    const std::vector<Call> created = CallsOf(QStringLiteral("create"));
    ASSERT_EQ(25u, created.size());
    for (int wnd = 0; wnd < 25; ++wnd) {
        EXPECT_EQ(wnd, created[wnd].wnd);
        EXPECT_EQ(1, created[wnd].a) << "kind: playback window";
        EXPECT_EQ(1, created[wnd].channel) << "a handle";
    }
    EXPECT_EQ(25, dlg.videoWnd()->createdCount());
    EXPECT_EQ(4, dlg.videoWnd()->shownNumber());
    EXPECT_EQ(4, dlg.timeBar()->itemCount());
    for (int row : {0, 24}) {
        EXPECT_EQ(QColor(QRgb(kSpanColor)), dlg.timeBar()->trackColor(row, 0));
        EXPECT_EQ(QColor(QRgb(kSensorColor)), dlg.timeBar()->trackColor(row, 1));
        EXPECT_EQ(QColor(QRgb(kMotionColor)), dlg.timeBar()->trackColor(row, 2));
    }

    EXPECT_EQ(QStringLiteral("00:00:00"), dlg.timeField()->text());
    EXPECT_TRUE(dlg.timeField()->isReadOnly());
    EXPECT_EQ(QSize(150, 25), dlg.timeField()->size());
    EXPECT_EQ(148, dlg.timeBar()->maximumHeight());
    QComboBox* layouts = dlg.layoutBox();
    ASSERT_EQ(9, layouts->count());
    const int counts[] = {4, 6, 8, 9, 13, 16, 22, 25, 36};
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(QString::number(counts[i]) + QStringLiteral("Window"), layouts->itemText(i));
        EXPECT_EQ(counts[i], layouts->itemData(i).toInt());
    }
    EXPECT_EQ(0, layouts->currentIndex());
    EXPECT_TRUE(layouts->isHidden());
    EXPECT_TRUE(dlg.openFileButton()->isHidden());
    EXPECT_FALSE(dlg.recordBox()->isCheckable());
    EXPECT_TRUE(dlg.motionBox()->isChecked());
    EXPECT_TRUE(dlg.sensorBox()->isChecked());
    struct Tip {
        QToolButton* button;
        const char* tip;
        QSize size;
    };
    for (const Tip& t : {Tip{dlg.pauseButton(), "Pause", {30, 20}}, Tip{dlg.stopButton(), "Stop", {30, 20}},
                         Tip{dlg.playButton(), "Play", {30, 20}}, Tip{dlg.slowButton(), "Slow", {30, 20}},
                         Tip{dlg.fastButton(), "Fast", {30, 20}},
                         Tip{dlg.zoomNarrowButton(), "Time Narrow", {23, 20}},
                         Tip{dlg.zoomWideButton(), "Time Wide", {23, 20}},
                         Tip{dlg.hideButton(), "Full Screen", {23, 20}},
                         Tip{dlg.closeButton(), "Close PlayBack", {23, 20}}}) {
        EXPECT_EQ(QString::fromLatin1(t.tip), t.button->toolTip());
        EXPECT_EQ(t.size, t.button->size()) << t.tip;
    }
    // The panel toggle and Close paint the skin's pictures of their style
    // sheets as their faces: each picture as large as its button, neither
    // repeated at the side nor cut at the foot.
    for (QToolButton* button : {dlg.hideButton(), dlg.closeButton()}) {
        const QRegularExpression url(QStringLiteral("url\\(([^)]+)\\)"));
        auto pictures = url.globalMatch(button->styleSheet());
        ASSERT_TRUE(pictures.hasNext()) << qPrintable(button->toolTip());
        while (pictures.hasNext()) {
            const QString file = pictures.next().captured(1);
            const QImage picture(file);
            ASSERT_FALSE(picture.isNull()) << qPrintable(file);
            EXPECT_EQ(button->size(), picture.size()) << qPrintable(file);
        }
    }
    EXPECT_EQ(QStringLiteral("Backup"), dlg.backupButton()->text());
    EXPECT_TRUE(dlg.backupButton()->isCheckable());
    EXPECT_GE(dlg.backupButton()->width(), 60);
    EXPECT_EQ(QSize(85, 20), dlg.zoomSlider()->size());
    EXPECT_EQ(0, dlg.zoomSlider()->minimum());
    EXPECT_EQ(4, dlg.zoomSlider()->maximum());

    // The zoom buttons step the slider within 0-4, the slider zooms the bar.
    dlg.zoomWideButton()->click();
    EXPECT_EQ(1, dlg.zoomSlider()->value());
    EXPECT_EQ(1, dlg.timeBar()->zoom());
    for (int i = 0; i < 6; ++i)
        dlg.zoomWideButton()->click();
    EXPECT_EQ(4, dlg.timeBar()->zoom());
    dlg.zoomNarrowButton()->click();
    EXPECT_EQ(3, dlg.timeBar()->zoom());

    // The speed reports name the level on the Slow and Fast buttons.
    struct Speed {
        int value;
        const char* slow;
        const char* fast;
    };
    for (const Speed& s : {Speed{128, "Slow3", "Fast"}, Speed{256, "Slow2", "Fast"}, Speed{512, "Slow1", "Fast"},
                           Speed{1024, "Slow", "Fast"}, Speed{2048, "Slow", "Fast1"},
                           Speed{4096, "Slow", "Fast2"}, Speed{8192, "Slow", "Fast3"},
                           Speed{3000, "Slow", "Fast3"}}) {
        dlg.onUpdatePlayBackStatue(s.value);
        EXPECT_EQ(QString::fromLatin1(s.slow), dlg.slowButton()->toolTip()) << s.value;
        EXPECT_EQ(QString::fromLatin1(s.fast), dlg.fastButton()->toolTip()) << s.value;
    }

    // On a 1920 x 1080 screen the lower panels stand whole inside the window.
    dlg.resize(1920, 1080);
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    for (QWidget* w : {static_cast<QWidget*>(dlg.calendar()), static_cast<QWidget*>(dlg.timeBar()),
                       static_cast<QWidget*>(dlg.channelGroup())}) {
        const QRect r(w->mapTo(&dlg, QPoint(0, 0)), w->size());
        EXPECT_TRUE(dlg.rect().contains(r)) << w->metaObject()->className() << " " << r.y() << "+" << r.height()
                                            << " grid " << dlg.videoWnd()->height() << " min "
                                            << dlg.minimumSizeHint().height();
    }
    EXPECT_EQ(dlg.calendar()->fittedSize(), dlg.calendar()->size());

    // The panel toggle hides the lower panels; the time field stays.
    dlg.hideButton()->click();
    EXPECT_FALSE(dlg.timeBar()->isVisible());
    EXPECT_FALSE(dlg.calendar()->isVisible());
    EXPECT_FALSE(dlg.channelGroup()->isVisible());
    EXPECT_TRUE(dlg.timeField()->isVisible());
    dlg.hideButton()->click();
    EXPECT_TRUE(dlg.timeBar()->isVisible());
    EXPECT_TRUE(dlg.channelBar()->isVisible());
}

TEST_F(PlaybackDialogSite, PlaysTheDaysRecordingsByTheTimeBarAndItsButtons)
{
    RecordOnThreeDevices();
    if (HasFatalFailure())
        return;
    // Alarm marks of channel 0: motion inside its span and well before it,
    // sensor inside it.
    const int inside = int(span[0].start + 2);
    LogAlarm(0, 2, inside);
    LogAlarm(0, 2, int(span[0].start) - 100);
    LogAlarm(0, 1, inside + 1);

    CPlayBackDlg dlg;
    dlg.setLiveWindows(0, 3);
    g_calls.clear();
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));

    // First showing: three devices, channels 0, 1, 2 and none; the day's
    // spans of channels 0 and 1 in rows 0 and 1; the live grid decodes nothing.
    ASSERT_FALSE(g_calls.empty());
    EXPECT_EQ(QStringLiteral("decode"), g_calls.front().what);
    EXPECT_EQ(std::make_pair(-1, -1), std::make_pair(g_calls.front().a, g_calls.front().b));
    EXPECT_EQ(3, dlg.deviceCount());
    for (int wnd = 0; wnd < 4; ++wnd) {
        EXPECT_EQ(wnd < 3 ? wnd : -1, dlg.channelOf(wnd));
        EXPECT_EQ(wnd < 3 ? wnd : -1, dlg.playingOf(wnd));
    }
    EXPECT_TRUE(dlg.channelBar()->buttons()[2]->isEnabled());
    EXPECT_FALSE(dlg.channelBar()->buttons()[3]->isEnabled());
    EXPECT_EQ(day, dlg.currentDate());
    EXPECT_EQ((QSet<int>{0, 1}), dlg.recordRows());
    CTimeBar* bar = dlg.timeBar();
    for (int row = 0; row < 2; ++row) {
        ASSERT_EQ(1, bar->segments(row, 0).size()) << row;
        EXPECT_EQ(span[row].start, bar->segments(row, 0)[0].start);
        EXPECT_EQ(span[row].end, bar->segments(row, 0)[0].end);
    }
    EXPECT_TRUE(bar->segments(2, 0).isEmpty());
    // Only the marks inside the span are drawn, each three seconds.
    ASSERT_EQ(1, bar->segments(0, 2).size());
    EXPECT_EQ(inside, bar->segments(0, 2)[0].start);
    EXPECT_EQ(inside + 3, bar->segments(0, 2)[0].end);
    ASSERT_EQ(1, bar->segments(0, 1).size());
    EXPECT_EQ(inside + 1, bar->segments(0, 1)[0].start);
    EXPECT_TRUE(bar->segments(1, 2).isEmpty());
    EXPECT_TRUE(CallsOf(QStringLiteral("play")).empty()) << "nothing plays before a release";

    // Motion marks off: spans and sensor marks only; on again: redrawn.
    dlg.motionBox()->click();
    EXPECT_FALSE(dlg.motionMarksOn());
    EXPECT_TRUE(bar->segments(0, 2).isEmpty());
    EXPECT_EQ(1, bar->segments(0, 1).size());
    EXPECT_EQ(1, bar->segments(0, 0).size());
    dlg.motionBox()->click();
    EXPECT_EQ(1, bar->segments(0, 2).size());

    // A release at 08:00: every window stopped, then exactly the rows with
    // records started at that moment of the calendar's day.
    g_calls.clear();
    const int eight = ReleaseAt(dlg, 8 * 3600);
    EXPECT_NEAR(8 * 3600, eight, 5);
    EXPECT_EQ((QList<int>{0, 1, 2, 3}), WindowsOf(QStringLiteral("stop")));
    std::vector<Call> plays = CallsOf(QStringLiteral("play"));
    ASSERT_EQ(2u, plays.size());
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(i, plays[i].wnd);
        EXPECT_EQ(i, plays[i].channel);
        EXPECT_EQ(0, plays[i].a) << "device 0";
        EXPECT_EQ(QDateTime(day, QTime(0, 0).addSecs(eight)), plays[i].start);
    }

    // A release inside channel 0's span plays it; the position reports move
    // the time field and the cursor.
    QList<QString> shown;
    QList<int> cursor, reported;
    QObject::connect(client, &CClient::playbackTimePos, &dlg, [&](long, long t) {
        shown << dlg.timeField()->text();
        cursor << bar->cursorTime();
        reported << QDateTime::fromSecsSinceEpoch(t).time().msecsSinceStartOfDay() / 1000;
    });
    const int from = ReleaseAt(dlg, int(span[0].start) + 4);
    ASSERT_GE(from, span[0].start);
    ASSERT_TRUE(WaitUntil([] { return Tessel_Client_GetWndPlayState(0) == 2; }, 8000));
    ASSERT_TRUE(WaitUntil([&] { return reported.size() >= 2; }, 10000));
    EXPECT_TRUE(dlg.hasPosition());
    for (int i = 0; i < reported.size(); ++i) {
        EXPECT_EQ(QTime(0, 0).addSecs(reported[i]).toString(QStringLiteral("hh:mm:ss")), shown[i]);
        EXPECT_EQ(reported[i], cursor[i]);
    }
    EXPECT_GE(reported.last(), from - 1);
    EXPECT_LE(reported.last(), span[0].end);

    // Fast speeds the playing window up; Play then only resumes, at normal
    // speed; Play again restarts every row from the last position.
    g_calls.clear();
    dlg.fastButton()->click();
    EXPECT_TRUE(dlg.isFast());
    EXPECT_EQ((QList<int>{0, 1, 2, 3}), WindowsOf(QStringLiteral("fast")));
    ASSERT_TRUE(WaitUntil([&] { return dlg.fastButton()->toolTip() == QStringLiteral("Fast1"); }, 5000));
    g_calls.clear();
    dlg.playButton()->click();
    EXPECT_EQ((QList<int>{0, 1, 2, 3}), WindowsOf(QStringLiteral("pause")));
    for (const Call& c : CallsOf(QStringLiteral("pause")))
        EXPECT_EQ(0, c.a) << "resume";
    EXPECT_TRUE(CallsOf(QStringLiteral("play")).empty());
    EXPECT_FALSE(dlg.isFast());
    ASSERT_TRUE(WaitUntil([&] { return dlg.fastButton()->toolTip() == QStringLiteral("Fast"); }, 5000));
    g_calls.clear();
    dlg.playButton()->click();
    plays = CallsOf(QStringLiteral("play"));
    ASSERT_EQ(2u, plays.size());
    EXPECT_EQ(QDateTime(day, dlg.lastPosition().time()), plays[0].start);
    EXPECT_EQ(1, plays[1].wnd);

    // Channel 2 off and on again: only window 2 is stopped and started, at
    // the cursor's time; windows 0 and 1 play on.
    g_calls.clear();
    dlg.channelBar()->buttons()[2]->click();
    EXPECT_EQ(-1, dlg.channelOf(2));
    EXPECT_EQ(-1, dlg.playingOf(2));
    EXPECT_EQ((QList<int>{2}), WindowsOf(QStringLiteral("stop")));
    EXPECT_TRUE(CallsOf(QStringLiteral("play")).empty()) << "no channel, nothing started";
    g_calls.clear();
    dlg.channelBar()->buttons()[2]->click();
    EXPECT_EQ((QList<int>{2}), WindowsOf(QStringLiteral("stop")));
    plays = CallsOf(QStringLiteral("play"));
    ASSERT_EQ(1u, plays.size());
    EXPECT_EQ(2, plays[0].wnd);
    EXPECT_EQ(2, plays[0].channel);
    EXPECT_EQ(QDateTime(day, QTime(0, 0).addSecs(bar->cursorTime())), plays[0].start);
    EXPECT_EQ(2, dlg.playingOf(2));

    // Stop: every window released, nothing counts as playing; the next
    // channel change starts every window that has a channel.
    g_calls.clear();
    dlg.stopButton()->click();
    EXPECT_EQ((QList<int>{0, 1, 2, 3}), WindowsOf(QStringLiteral("stop")));
    for (const Call& c : CallsOf(QStringLiteral("stop")))
        EXPECT_EQ(1, c.a);
    EXPECT_EQ(0, Tessel_Client_GetWndPlayState(0));
    for (int wnd = 0; wnd < 4; ++wnd)
        EXPECT_EQ(-1, dlg.playingOf(wnd));
    g_calls.clear();
    dlg.channelBar()->buttons()[2]->click();
    EXPECT_EQ((QList<int>{0, 1}), WindowsOf(QStringLiteral("play")));

    // Backup opens the day's record list, not modal; while it is open the
    // window does not close; closing the list unchecks Backup.
    dlg.backupButton()->click();
    CPlaybackRecordListDlg* list = dlg.recordListDlg();
    ASSERT_NE(nullptr, list);
    EXPECT_TRUE(list->isVisible());
    EXPECT_FALSE(list->isModal());
    EXPECT_EQ(QSize(780, 400), list->size());
    EXPECT_TRUE(dlg.backupButton()->isChecked());
    EXPECT_EQ(day, list->day());
    EXPECT_EQ(3, list->channelBox()->count());
    EXPECT_EQ(1, list->recordList()->model()->rowCount()) << "channel 0's file of the day";
    g_calls.clear();
    dlg.closeButton()->click();
    dlg.close();
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_TRUE(CallsOf(QStringLiteral("decode")).empty());
    list->reject();
    EXPECT_FALSE(dlg.backupButton()->isChecked());

    // Closing stops the windows and gives the live grid the main window's
    // range back; the next showing takes it away again.
    g_calls.clear();
    dlg.closeButton()->click();
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_FALSE(dlg.isFirstShow());
    ASSERT_FALSE(CallsOf(QStringLiteral("decode")).empty());
    const Call restored = CallsOf(QStringLiteral("decode")).back();
    EXPECT_EQ(std::make_pair(0, 3), std::make_pair(restored.a, restored.b));
    EXPECT_EQ(0, Tessel_Client_GetWndPlayState(0));
    g_calls.clear();
    dlg.setLiveWindows(0, 8);
    dlg.show();
    ASSERT_EQ(1u, CallsOf(QStringLiteral("decode")).size());
    EXPECT_EQ(-1, CallsOf(QStringLiteral("decode"))[0].a);
    EXPECT_EQ((QList<int>{0, 1, -1, -1}), (QList<int>{dlg.channelOf(0), dlg.channelOf(1), dlg.channelOf(2),
                                                       dlg.channelOf(3)}))
        << "the kept selection";
    // A close from elsewhere (the window manager) takes the same way.
    dlg.close();
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(8, CallsOf(QStringLiteral("decode")).back().b);
}

TEST_F(PlaybackDialogSite, ADayWithoutRecordsSeeksNothing)
{
    LoggedInDevice(0);
    CPlayBackDlg dlg;
    dlg.show();
    dlg.updateRecord(day.addDays(-3));
    EXPECT_TRUE(dlg.recordRows().isEmpty());
    EXPECT_TRUE(dlg.timeBar()->segments(0, 0).isEmpty());
    g_calls.clear();
    dlg.onPosTheTime(86400);
    EXPECT_EQ((QList<int>{0, 1, 2, 3}), WindowsOf(QStringLiteral("stop")));
    EXPECT_TRUE(CallsOf(QStringLiteral("play")).empty());
    EXPECT_EQ(86399, dlg.timeBar()->cursorTime());
    // Before any position report Play only resumes and a channel change
    // only rebuilds the bar.
    g_calls.clear();
    dlg.playButton()->click();
    EXPECT_EQ((QList<int>{0, 1, 2, 3}), WindowsOf(QStringLiteral("pause")));
    EXPECT_TRUE(CallsOf(QStringLiteral("play")).empty());
    dlg.channelBar()->buttons()[0]->click();
    EXPECT_TRUE(CallsOf(QStringLiteral("stop")).empty());
    EXPECT_EQ(-1, dlg.channelOf(0));

    // The (hidden) layout selector: six windows and rows, then back to
    // four, which stops windows 4 and 5.
    dlg.layoutBox()->setCurrentIndex(1);
    EXPECT_EQ(6, dlg.windowCount());
    EXPECT_EQ(6, dlg.videoWnd()->shownNumber());
    EXPECT_EQ(6, dlg.timeBar()->itemCount());
    g_calls.clear();
    dlg.layoutBox()->setCurrentIndex(0);
    EXPECT_EQ(4, dlg.windowCount());
    EXPECT_EQ(4, dlg.timeBar()->itemCount());
    EXPECT_EQ((QList<int>{4, 5}), WindowsOf(QStringLiteral("stop")));
}

}  // namespace
