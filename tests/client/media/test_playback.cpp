// Local playback on the running library: recordings made by the live road
// against a simulated device play one after the other in playback window 0
// (decode channel 64) with position reports, pause and speed steps. The
// player itself is read through its own thread-safe calls.

#include "LoginTestSite.h"

#include <QDir>
#include <QElapsedTimer>

#include <algorithm>
#include <atomic>

#include "DecodeChannelManager.h"
#include "MonitorHandle.h"
#include "PlayWndState.h"
#include "PlaybackHandle.h"
#include "PlaybackStore.h"
#include "StorageManager.h"
#include "tovarin.h"

namespace {

constexpr int kLiveWnd = 1;      // the recorded live window (inside the decode range 0-3)
constexpr int kPlayWnd = 0;      // the playback window
constexpr int kPlayPort = kFirstPlaybackPort + kPlayWnd;

uintptr_t NewHandle()
{
    static std::atomic<uintptr_t> next{0x6D000001};
    return next++;
}

// One call of the position callback.
struct PositionReport {
    int32_t wndNo;
    uint32_t playedTime;
    qint64 atMs;
};

class PositionLog {
public:
    static void TESSEL_CALL Record(int32_t wndNo, uint32_t playedTime, void* user)
    {
        auto* self = static_cast<PositionLog*>(user);
        std::lock_guard<std::mutex> lock(self->m_mutex);
        self->m_reports.push_back({wndNo, playedTime, self->m_clock.elapsed()});
    }
    std::vector<PositionReport> Reports()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_reports;
    }
    PositionLog() { m_clock.start(); }

private:
    std::mutex m_mutex;
    QElapsedTimer m_clock;
    std::vector<PositionReport> m_reports;
};

class PlaybackTest : public LoginTestSite {
protected:
    void TearDown() override
    {
        CPlaybackHandle::Instance()->StopPlayback(kPlayWnd, true);
        LoginTestSite::TearDown();
    }

    // Two recordings of the live window, about three and four seconds long,
    // two seconds apart. Each finished file goes through the monitor handle
    // (which enters it into the recording index) and is returned as its row.
    QList<RecordFileRow> RecordTwoFiles()
    {
        StartSite(1);
        const int32_t id = Add(Record(0));
        EXPECT_TRUE(WaitUntil([&] { return dc->GetLoginState(id) == CLoginDeviceMdl::kStateLoggedIn; }));
        const uintptr_t live = NewHandle();
        CMessageHub::Instance()->CreateLiveWnd(live, kLiveWnd);
        CMessageHub::Instance()->GetLiveWnd(kLiveWnd)->playState = 1;
        ClientMessage open = Message(MC_OPEN_VIDEO, MSG_EVENT, id);
        open.SetPointer(kSlotWindowHandle, reinterpret_cast<void*>(live));
        open.words[12] = kLiveWnd;
        PostClientMessage(open);
        EXPECT_TRUE(WaitUntil([&] { return Tovarin_SinkFrameCount(live) > 5; }, 10000));

        const QByteArray root = QDir(home.path()).filePath("rec").toLocal8Bit();
        QList<RecordFileRow> rows;
        for (int seconds : {3, 4}) {
            PostRecordRequest(MC_MANUAL_RECORD_START, id, root);
            QThread::msleep(unsigned(seconds) * 1000);
            PostRecordRequest(MC_MANUAL_RECORD_STOP, id, QByteArray());
            EXPECT_TRUE(WaitUntil([&] { return ClosedFiles().size() == size_t(rows.size() + 1); }));
            const ClientMessage closed = ClosedFiles().back();
            CMonitorHandle::Instance()->HandleEvent(closed);
            rows.append(RowOf(closed, root));
            QThread::msleep(2000);
        }
        return IndexedOrBuilt(rows);
    }

    // The rows of the recorded window as the index lists them, once the index
    // keeps rows; the rows built from the events until then.
    static QList<RecordFileRow> IndexedOrBuilt(const QList<RecordFileRow>& built)
    {
        QList<RecordFileRow> indexed;
        CStorageManager::Instance()->QueryWndRecordsByTime(kLiveWnd, built.front().StartTime,
                                                           built.back().EndTime, &indexed);
        return indexed.isEmpty() ? built : indexed;
    }

    static RecordFileRow RowOf(const ClientMessage& closed, const QByteArray& root)
    {
        RecordFileRow row;
        row.DevID = closed.words[10];
        row.Wnd = uint8_t(kLiveWnd);
        row.StartTime = uint32_t(closed.words[11]);
        row.EndTime = uint32_t(closed.words[12]);
        const QByteArray path = root + "/" + QByteArray::number(kLiveWnd + 1) + "/" +
                                QByteArray(reinterpret_cast<const char*>(&closed.words[14]));
        std::memcpy(row.FilePath, path.constData(), size_t(path.size()));
        return row;
    }

    static ClientMessage Message(int32_t code, int32_t kind, int32_t id)
    {
        ClientMessage m;
        m.words[kWordCode] = code;
        m.words[kWordKind] = kind;
        m.words[10] = id;
        return m;
    }

    void PostRecordRequest(int32_t code, int32_t id, const QByteArray& folder)
    {
        ClientMessage m = Message(code, MSG_REQUEST, id);
        m.words[142] = kLiveWnd;
        std::memcpy(&m.words[14], folder.constData(), size_t(folder.size()));
        PostClientMessage(m);
    }

    std::vector<ClientMessage> ClosedFiles()
    {
        std::lock_guard<std::mutex> lock(targets.mutex);
        std::vector<ClientMessage> out;
        for (const ClientMessage& e : targets.monitorEvents)
            if (e.Code() == MC_RECORD_FILE_CLOSED)
                out.push_back(e);
        return out;
    }

    // The playback window with a headless sink; the request of its rows.
    PlaybackRequest RequestFor(const QList<RecordFileRow>& rows, PositionLog* log)
    {
        playHandle = NewHandle();
        CMessageHub::Instance()->CreatePlaybackWnd(playHandle, kPlayWnd);
        PlaybackRequest request;
        request.key = kPlayWnd;
        request.wndNo = kPlayWnd;
        request.wndHandle = playHandle;
        request.rows = rows;
        request.positionCallback = log ? &PositionLog::Record : nullptr;
        request.user = log;
        return request;
    }

    std::vector<int32_t> SpeedEvents()
    {
        std::vector<int32_t> out;
        for (const CallerCall& c : calls.Of(EVENT_CAT_VIDEO, EVENT_PLAYBACK_CONTROL))
            out.push_back(c.value);
        return out;
    }

    std::vector<int32_t> SpeedEventsFrom(size_t first)
    {
        const std::vector<int32_t> all = SpeedEvents();
        return std::vector<int32_t>(all.begin() + long(std::min(first, all.size())), all.end());
    }

    PlayWndState* Window() { return CMessageHub::Instance()->GetPlaybackWnd(kPlayWnd); }

    uintptr_t playHandle = 0;
};

TEST_F(PlaybackTest, RecordingsPlayInOrderWithPositionReportsAndFreeTheWindowAtTheEnd)
{
    const QList<RecordFileRow> rows = RecordTwoFiles();
    ASSERT_EQ(2, rows.size());
    ASSERT_LT(rows[0].EndTime, rows[1].StartTime) << "the files' spans are apart";

    PositionLog log;
    ASSERT_TRUE(CPlaybackHandle::Instance()->PlaybackByTime(RequestFor(rows, &log), 0));
    EXPECT_EQ(2, Tessel_Client_GetWndPlayState(kPlayWnd));
    EXPECT_EQ(PLAYBACK_KIND_LOCAL, Window()->use.load());
    // Each file's end stops it with (2, 10); the window is free between the
    // two files only for a moment, and for good after the second.
    ASSERT_TRUE(WaitUntil([&] { return SpeedEvents().size() == 2 && Window()->use == PLAYBACK_KIND_NONE; }, 20000))
        << "both files end";

    EXPECT_EQ(0, Tessel_Client_GetWndPlayState(kPlayWnd));
    EXPECT_GT(Tovarin_SinkFrameCount(playHandle), 100) << "both files were shown";
    EXPECT_EQ(TOVARIN_ERR_NOT_OPEN, (Tovarin_Fast(kPlayPort), Tovarin_GetLastError(kPlayPort)))
        << "the channel's file is closed";
    EXPECT_EQ((std::vector<int32_t>{kNormalPlaySpeed, kNormalPlaySpeed}), SpeedEvents());

    const std::vector<PositionReport> reports = log.Reports();
    ASSERT_GE(reports.size(), 5u) << "about one report per second of seven";
    size_t inFirst = 0, inSecond = 0;
    for (size_t i = 0; i < reports.size(); ++i) {
        const PositionReport& r = reports[i];
        EXPECT_EQ(kPlayWnd, r.wndNo);
        const bool first = r.playedTime >= rows[0].StartTime && r.playedTime <= rows[0].EndTime;
        const bool second = r.playedTime >= rows[1].StartTime && r.playedTime <= rows[1].EndTime;
        EXPECT_TRUE(first || second) << "report " << i << ": " << r.playedTime << " outside both files";
        EXPECT_FALSE(first && inSecond > 0) << "the first file after the second";
        inFirst += first;
        inSecond += second;
        if (i > 0) {
            EXPECT_GE(r.playedTime, reports[i - 1].playedTime);
            const qint64 interval = r.atMs - reports[i - 1].atMs;
            EXPECT_GE(interval, 600) << "reports about once a second";
            // One late pass (a loaded machine, a sanitizer build) may stretch
            // a single gap; the mean below holds the cadence.
            EXPECT_LE(interval, 2500) << "reports about once a second";
        }
    }
    const qint64 span = reports.back().atMs - reports.front().atMs;
    EXPECT_LE(span, qint64(reports.size() - 1) * 1300) << "reports about once a second on average";
    EXPECT_GE(inFirst, 2u);
    EXPECT_GE(inSecond, 2u);
}

TEST_F(PlaybackTest, SpeedStepsPauseAndTheSpeedCarriedToTheNextFile)
{
    const QList<RecordFileRow> rows = RecordTwoFiles();
    ASSERT_EQ(2, rows.size());
    CPlaybackHandle* handle = CPlaybackHandle::Instance();
    EXPECT_EQ(0, Tessel_Client_FastPlayback(kPlayWnd)) << "nothing plays";
    ASSERT_TRUE(handle->PlaybackByTime(RequestFor(rows, nullptr), 0));
    const size_t before = SpeedEvents().size();

    // Slow to the floor, fast to the ceiling: the handle's limits are the player's.
    for (int32_t expected : {512, 256, 128})
        EXPECT_EQ(1, Tessel_Client_SlowPlayback(kPlayWnd)) << expected;
    EXPECT_EQ(0, Tessel_Client_SlowPlayback(kPlayWnd)) << "128 is the slowest";
    for (int32_t expected : {256, 512, 1024, 2048, 4096, 8192})
        EXPECT_EQ(1, Tessel_Client_FastPlayback(kPlayWnd)) << expected;
    EXPECT_EQ(0, Tessel_Client_FastPlayback(kPlayWnd)) << "8192 is the fastest";
    EXPECT_EQ(8192, Window()->speed.load());
    EXPECT_EQ(0, Tovarin_Fast(kPlayPort));
    EXPECT_EQ(TOVARIN_ERR_LIMIT, Tovarin_GetLastError(kPlayPort)) << "the player runs at 8x";
    EXPECT_EQ((std::vector<int32_t>{512, 256, 128, 256, 512, 1024, 2048, 4096, 8192}), SpeedEventsFrom(before))
        << "one event per step taken, none for a refusal";

    // Paused: no steps. Resumed: normal speed, in the player too.
    EXPECT_EQ(1, Tessel_Client_PausePlayback(kPlayWnd, 1));
    EXPECT_EQ(3, Tessel_Client_GetWndPlayState(kPlayWnd));
    EXPECT_EQ(8192, SpeedEvents().back());
    EXPECT_EQ(0, Tessel_Client_SlowPlayback(kPlayWnd)) << "refused while paused";
    EXPECT_EQ(1, Tessel_Client_PausePlayback(kPlayWnd, 0));
    EXPECT_EQ(2, Tessel_Client_GetWndPlayState(kPlayWnd));
    EXPECT_EQ(kNormalPlaySpeed, Window()->speed.load());
    EXPECT_EQ(kNormalPlaySpeed, SpeedEvents().back());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(1, Tovarin_Fast(kPlayPort)) << "the player is back at 1x";
    for (int i = 0; i < 3; ++i)
        Tovarin_Slow(kPlayPort);

    // 4096 when the first file ends: the second gets two fast steps, and the
    // only event is the stop of the first file.
    EXPECT_EQ(1, Tessel_Client_FastPlayback(kPlayWnd));
    EXPECT_EQ(1, Tessel_Client_FastPlayback(kPlayWnd));
    const size_t atFileChange = SpeedEvents().size();
    ASSERT_TRUE(WaitUntil([&] { return Tovarin_GetPlayedTime(kPlayPort) >= rows[1].StartTime; }, 10000))
        << "the second file plays";
    EXPECT_EQ(PLAYBACK_KIND_LOCAL, Window()->use.load());
    EXPECT_EQ(4096, Window()->speed.load());
    EXPECT_EQ(1, Tovarin_Fast(kPlayPort)) << "4x to 8x";
    EXPECT_EQ(0, Tovarin_Fast(kPlayPort));
    EXPECT_EQ(TOVARIN_ERR_LIMIT, Tovarin_GetLastError(kPlayPort)) << "the second file ran at 4x";
    EXPECT_EQ(std::vector<int32_t>{4096}, SpeedEventsFrom(atFileChange));

    Tessel_Client_StopPlayback(kPlayWnd, 1);
    EXPECT_EQ(kNormalPlaySpeed, Window()->speed.load());
    EXPECT_EQ(kNormalPlaySpeed, SpeedEvents().back());
    EXPECT_EQ(0, Tessel_Client_GetWndPlayState(kPlayWnd));
}

TEST_F(PlaybackTest, AStartInsideTheFirstFileSkipsAheadAndBadRequestsStartNothing)
{
    const QList<RecordFileRow> rows = RecordTwoFiles();
    ASSERT_EQ(2, rows.size());
    CPlaybackHandle* handle = CPlaybackHandle::Instance();

    // Before the first file: played from its beginning.
    ASSERT_TRUE(handle->PlaybackByTime(RequestFor(rows, nullptr), rows[0].StartTime - 100));
    ASSERT_TRUE(WaitUntil([&] { return Tovarin_GetPlayedTime(kPlayPort) != 0; }));
    EXPECT_LE(Tovarin_GetPlayedTime(kPlayPort), rows[0].StartTime + 1);
    // Two seconds into the first file.
    ASSERT_TRUE(handle->PlaybackByTime(RequestFor(rows, nullptr), rows[0].StartTime + 2));
    ASSERT_TRUE(WaitUntil([&] { return Tovarin_GetPlayedTime(kPlayPort) != 0; }));
    EXPECT_GE(Tovarin_GetPlayedTime(kPlayPort), rows[0].StartTime + 1);

    PlaybackRequest none = RequestFor({}, nullptr);
    EXPECT_FALSE(handle->PlaybackByTime(none, 0)) << "no rows";
    PlaybackRequest missing = RequestFor(rows, nullptr);
    std::strcpy(missing.rows[0].FilePath, "/no/such/file.h264");
    EXPECT_FALSE(handle->PlaybackByTime(missing, 0));
    EXPECT_EQ(PLAYBACK_KIND_NONE, Window()->use.load()) << "the earlier playback was stopped";
    PlaybackRequest unterminated = RequestFor(rows, nullptr);
    std::memset(unterminated.rows[0].FilePath, 'a', sizeof unterminated.rows[0].FilePath);
    EXPECT_FALSE(handle->PlaybackByTime(unterminated, 0)) << "a path field without its end";
    PlaybackRequest outside = RequestFor(rows, nullptr);
    outside.wndNo = 64;
    EXPECT_FALSE(handle->PlaybackByTime(outside, 0)) << "no such playback window";
    // The window is still usable after the failures.
    PositionLog log;
    ASSERT_TRUE(handle->PlaybackByTime(RequestFor(rows, &log), 0));
    EXPECT_EQ(2, Tessel_Client_GetWndPlayState(kPlayWnd));
    ASSERT_TRUE(WaitUntil([&] { return !log.Reports().empty(); }));

    // Closing the library stops its playbacks: the file is closed and no
    // position report follows.
    Tessel_Client_UnInit();
    const size_t reports = log.Reports().size();
    EXPECT_EQ(0, Tovarin_Fast(kPlayPort));
    EXPECT_EQ(TOVARIN_ERR_NOT_OPEN, Tovarin_GetLastError(kPlayPort));
    QThread::msleep(1500);
    EXPECT_EQ(reports, log.Reports().size());
}

}  // namespace
