// The playback window of the started program under a real X server: two
// simulated devices' live windows record for twenty seconds; the main
// window's Playback action shows the playback window full screen, the live
// grid stops decoding, the day's spans stand in rows 0 and 1, a release of
// the cursor inside them plays both recordings, Pause, Fast and Slow change
// the speed, the windows are free after the last file, and closing gives
// the live grid its decoding back.

#include <QGuiApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QStandardItemModel>
#include <QLineEdit>
#include <QScreen>
#include <QScrollBar>
#include <QSet>
#include <QSlider>
#include <QToolButton>

#include <cstdlib>
#include <vector>

#include "CCalendar.h"
#include "CPlayBackDlg.h"
#include "CPlaybackRecordList.h"
#include "CPlaybackRecordListDlg.h"
#include "CTimePlot.h"
#include "CVideoWnd.h"
#include "LiveVideoTestSupport.h"
#include "PlaybackRecordings.h"
#include "StartupTestSupport.h"
#include "TileTestSupport.h"

using namespace playback_test;

namespace {

constexpr int kDevices = 2;
constexpr int kRecordMs = 20000;

std::vector<std::pair<int, int>> g_ranges;

CPlayBackDlg::LibraryCalls RecordingDecodeRanges()
{
    CPlayBackDlg::LibraryCalls calls;
    calls.changedDecodePort = [](int flag, int first, int last) {
        g_ranges.emplace_back(first, last);
        return Tessel_Client_ChangedDecodePort(flag, first, last);
    };
    return calls;
}

// The windows among `handles` whose picture changes within a second (both
// pictures not blank).
QSet<int> Moving(const QList<void*>& handles)
{
    QList<QImage> before;
    for (void* h : handles)
        before << ScreenshotOf(h);
    Spin(1000);
    QSet<int> moving;
    for (int i = 0; i < handles.size(); ++i) {
        const QImage after = ScreenshotOf(handles[i]);
        if (!IsBlank(after) && !IsBlank(before[i]) && after != before[i])
            moving.insert(i);
    }
    return moving;
}

class PlaybackWindowVideo : public StartupSite {
protected:
    devsim::SiteSpec TestSite() const override
    {
        devsim::SiteSpec site = devsim::MakeSite(kDevices, std::string());
        for (devsim::DeviceSpec& d : site.devices)
            d.password = "pw" + std::to_string(d.index);
        return site;
    }
    void TearDown() override
    {
        CPlayBackDlg::SetLibraryCalls(CPlayBackDlg::LibraryCalls());
        StartupSite::TearDown();
    }
};

TEST_F(PlaybackWindowVideo, PlaysTwoRecordingsFullScreenWhileTheLiveGridRests)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no X display";
    RememberLogin(kStartupAdminPassword, true, true);
    g_ranges.clear();
    CPlayBackDlg::SetLibraryCalls(RecordingDecodeRanges());
    const QDate day = QDate::currentDate();
    Run(0, [&](CMainFrame* frame) {
        CClient* client = CClient::instance();
        CVideoWnd* live = frame->videoWnd();
        const QList<void*> liveTiles = {live->getWndHandle(0), live->getWndHandle(1)};
        ASSERT_TRUE(WaitUntil([&] { return Moving(liveTiles).size() == kDevices; }, 40000))
            << "the live windows of both devices move";

        // Twenty seconds of both live windows, through their record switches.
        ASSERT_TRUE(UseRecordDisk(home.path() + QStringLiteral("/disk")));
        ASSERT_TRUE(SwitchRecording(client, 0, true));
        ASSERT_TRUE(SwitchRecording(client, 1, true));
        Spin(kRecordMs);
        ASSERT_TRUE(SwitchRecording(client, 0, false));
        ASSERT_TRUE(SwitchRecording(client, 1, false));
        ASSERT_TRUE(WaitUntil([&] { return client->countRecordByDate(day) == kDevices; }, 15000));
        QList<RecordTimeMark> spans;
        ASSERT_EQ(kDevices, client->queryRecordsOfDay(day, &spans));
        RecordTimeMark span[kDevices];
        for (const RecordTimeMark& s : spans)
            span[s.channel] = s;
        for (const RecordTimeMark& s : span)
            ASSERT_GE(s.end - s.start, 15);

        // The Playback action: full screen, the live grid decodes nothing.
        frame->onAction(3);
        CPlayBackDlg* dlg = frame->playbackDlg();
        ASSERT_NE(nullptr, dlg);
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        ASSERT_TRUE(WaitUntil([&] { return dlg->isVisible() && dlg->geometry() == screen; }, 5000));
        EXPECT_TRUE(dlg->isFullScreen());
        ASSERT_FALSE(g_ranges.empty());
        EXPECT_EQ(std::make_pair(-1, -1), g_ranges.back());
        EXPECT_EQ(0, dlg->firstLiveWnd());
        EXPECT_EQ(3, dlg->lastLiveWnd());
        Spin(500);
        EXPECT_TRUE(Moving(liveTiles).isEmpty()) << "no live window is decoded";

        // The lower panels stand whole on the screen.
        for (QWidget* w : {static_cast<QWidget*>(dlg->calendar()), static_cast<QWidget*>(dlg->timeBar()),
                           static_cast<QWidget*>(dlg->channelGroup())}) {
            const QRect r(w->mapTo(dlg, QPoint(0, 0)), w->size());
            EXPECT_TRUE(dlg->rect().contains(r)) << w->metaObject()->className() << " " << r.y() << "+"
                                                 << r.height() << " in " << dlg->height();
        }

        // The day's spans of both channels in rows 0 and 1.
        EXPECT_EQ(0, dlg->channelOf(0));
        EXPECT_EQ(1, dlg->channelOf(1));
        EXPECT_EQ(-1, dlg->channelOf(2));
        CTimeBar* bar = dlg->timeBar();
        for (int row = 0; row < kDevices; ++row) {
            ASSERT_EQ(1, bar->segments(row, 0).size()) << row;
            EXPECT_EQ(span[row].start, bar->segments(row, 0)[0].start);
            EXPECT_EQ(span[row].end, bar->segments(row, 0)[0].end);
        }

        // The day's record list over the window: channel 1's file.
        dlg->backupButton()->click();
        CPlaybackRecordListDlg* list = dlg->recordListDlg();
        ASSERT_TRUE(WaitUntil([&] { return list->isVisible(); }, 3000));
        list->channelBox()->setCurrentIndex(1);
        EXPECT_EQ(1, list->recordList()->model()->rowCount());
        Spin(300);
        if (const char* dir = std::getenv("HALVEX_SCREENSHOT_DIR")) {
            QDir().mkpath(QString::fromLocal8Bit(dir));
            QGuiApplication::primaryScreen()->grabWindow(0).save(QString::fromLocal8Bit(dir) +
                                                                 QStringLiteral("/playback_window_list.png"));
        }
        list->reject();
        EXPECT_FALSE(dlg->backupButton()->isChecked());

        // A release inside both spans plays both windows.
        const int inside = int(std::max(span[0].start, span[1].start)) + 3;
        dlg->zoomSlider()->setValue(CTimeBar::kMaxZoom);
        Spin(100);
        bar->horizontalScrollBar()->setValue(int(bar->plot()->pixelOf(inside - 120)));
        Spin(100);
        const QPoint at(int(bar->plot()->pixelOf(inside)), CTimeBar::kAxisHeight + 10);
        Press(bar->canvas(), at);
        Release(bar->canvas(), at);
        ASSERT_TRUE(WaitUntil([] { return Tessel_Client_GetWndPlayState(0) == 2 && Tessel_Client_GetWndPlayState(1) == 2; },
                              8000));
        CVideoWnd* grid = dlg->videoWnd();
        const QList<void*> played = {grid->getWndHandle(0), grid->getWndHandle(1)};
        QSet<int> moving;
        EXPECT_TRUE(WaitUntil([&] { return (moving = Moving(played)).size() == kDevices; }, 10000))
            << "moving playback windows: " << moving.size();
        if (const char* dir = std::getenv("HALVEX_SCREENSHOT_DIR")) {
            QDir().mkpath(QString::fromLocal8Bit(dir));
            QGuiApplication::primaryScreen()->grabWindow(0).save(QString::fromLocal8Bit(dir) +
                                                                 QStringLiteral("/playback_window.png"));
        }

        // The time field and the cursor follow the position reports.
        ASSERT_TRUE(WaitUntil([&] { return dlg->hasPosition(); }, 5000));
        const int cursorAt = bar->cursorTime();
        EXPECT_EQ(QTime(0, 0).addSecs(cursorAt).toString(QStringLiteral("hh:mm:ss")), dlg->timeField()->text());
        // The player starts at the picture that begins the seek's group.
        EXPECT_GE(cursorAt, int(std::min(span[0].start, span[1].start)));
        EXPECT_LE(cursorAt, int(std::max(span[0].end, span[1].end)));
        EXPECT_TRUE(WaitUntil([&] { return bar->cursorTime() > cursorAt; }, 5000)) << "the cursor moves on";

        // Pause holds the pictures; Play resumes them.
        dlg->pauseButton()->click();
        EXPECT_TRUE(dlg->isPaused());
        Spin(300);
        EXPECT_TRUE(Moving(played).isEmpty()) << "paused";
        dlg->playButton()->click();
        EXPECT_FALSE(dlg->isPaused());
        EXPECT_TRUE(WaitUntil([&] { return Moving(played).size() == kDevices; }, 8000)) << "resumed";

        // Fast and Slow step the speed; the buttons name the level.
        auto tipsAre = [&](const char* slow, const char* fast) {
            return WaitUntil([&] {
                return dlg->slowButton()->toolTip() == QLatin1String(slow) &&
                       dlg->fastButton()->toolTip() == QLatin1String(fast);
            }, 5000);
        };
        dlg->fastButton()->click();
        EXPECT_TRUE(tipsAre("Slow", "Fast1"));
        dlg->slowButton()->click();
        EXPECT_TRUE(tipsAre("Slow", "Fast"));
        dlg->slowButton()->click();
        EXPECT_TRUE(tipsAre("Slow1", "Fast"));
        dlg->playButton()->click();  // only resumes: normal speed again
        EXPECT_TRUE(tipsAre("Slow", "Fast"));
        EXPECT_FALSE(dlg->isSlow());

        // Eight times as fast, the rest of the recordings runs out and the
        // windows are free.
        for (int i = 0; i < 3; ++i)
            dlg->fastButton()->click();
        EXPECT_TRUE(tipsAre("Slow", "Fast3"));
        EXPECT_TRUE(WaitUntil([] { return Tessel_Client_GetWndPlayState(0) != 2 && Tessel_Client_GetWndPlayState(1) != 2; },
                              20000))
            << "both windows free after their last file";

        // Closing gives the live grid its range back; its tiles move again.
        dlg->closeButton()->click();
        EXPECT_FALSE(dlg->isVisible());
        EXPECT_EQ(std::make_pair(0, 3), g_ranges.back());
        EXPECT_TRUE(WaitUntil([&] { return Moving(liveTiles).size() == kDevices; }, 20000))
            << "the live windows move again";
    });
}

}  // namespace
