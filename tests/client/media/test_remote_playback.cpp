// The remote playback road with a test connection that serves a recording
// file as a device would: sessions downloading and playing by time (end
// marker, stalls, start position), the module's requests on the jobs of the
// playback store, event 7 through the pump, and the playback handle's remote
// branch moving on to the next file.

#include "LoginTestSite.h"

#include <QFile>

#include <condition_variable>
#include <thread>

#include "../devices/IdleConnection.h"
#include "DecodeChannel.h"
#include "H264Fixture.h"
#include "PlayBackMdl.h"
#include "PlayBackSession.h"
#include "PlayWndState.h"
#include "PlaybackHandle.h"
#include "PlaybackStore.h"
#include "tovarin.h"

namespace {

// In seconds. Spans, rows and expected positions are counted from here, so 500 per mille of the
// 600 seconds of `Span` must start at kSpanStart + 300.
constexpr uint32_t kSpanStart = 1700000000;
// Given out by ConnectDevice and looked for again in `Starts` and `ListLogins`, which shows that
// requests go out with the login of their device.
constexpr uint32_t kLoginHandle = 9;

// Serves one recording: blocks through the data callback, each followed by a
// progress report; then the end marker, or silence from `stallPerMille` on.
class ServingConnection : public IdleConnection {
public:
    struct Start {
        uint32_t start, end;
        int32_t login;
        int rowStart;  // StartTime of the row of a start by file, else 0
    };

    // A std::thread still joinable when destroyed ends the program, so the server thread and the
    // list threads are all joined here. The server thread has to be told to stop first, because
    // after serving it waits for just that.
    ~ServingConnection() override
    {
        StopServing();
        for (std::thread& t : listThreads)
            t.join();
    }

    int32_t ConnectDevice(Tessel_DeviceInfo, Tessel_DeviceInfo* result) override
    {
        result->LoginState = LOGIN_STATE_LOGGED_IN;
        return int32_t(kLoginHandle);
    }
    int32_t PlayBackByTime(int32_t login, int32_t, uint32_t start, uint32_t end, TransferProgressCallback progress,
                           StreamDataCallback data, void* user, int32_t) override
    {
        return Serve({start, end, login, 0}, progress, data, user);
    }
    int32_t PlayBackByFile(int32_t login, int32_t, const RecordFileRow* row, TransferProgressCallback progress,
                           StreamDataCallback data, void* user) override
    {
        // A start by file leaves the span at 0 and is told apart by its row's StartTime; a start
        // by time does the reverse.
        return Serve({0, 0, login, int(row->StartTime)}, progress, data, user);
    }
    int32_t PausePlayback(int32_t, int32_t, int32_t, bool) override { return 1; }
    // Lists two files of the queried channel, from a thread of its own.
    int32_t GetRecordFileList(RecordFileQuery query, RecordListCallback callback, void* context) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        listLogins.push_back(query.Word[kQueryWordLoginHandle]);
        // The thread may run on after this call has returned, so it works on copies of the query,
        // callback and context. The rows live on its own stack and are gone once the callback
        // returns.
        listThreads.emplace_back([=] {
            RecordFileRow rows[2];
            for (int i = 0; i < 2; ++i) {
                rows[i].Channel = uint8_t(query.Word[kQueryWordChannel]);
                // Row 0 covers kSpanStart to +59 and row 1 covers +60 to +119, so the two can be
                // told apart by StartTime.
                rows[i].StartTime = kSpanStart + 60 * uint32_t(i);
                rows[i].EndTime = rows[i].StartTime + 59;
            }
            callback(rows, 2, context);
        });
        return 1;
    }
    std::vector<int32_t> ListLogins()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return listLogins;
    }
    bool StopPlayBack(int32_t handle, int32_t, int32_t) override
    {
        // Before the lock, as StopServing takes the same non-recursive mutex and Run needs it to
        // end. The server thread is joined when this returns, so no callback of the transfer
        // follows. The handle is only noted: whichever transfer is running gets stopped.
        StopServing();
        std::lock_guard<std::mutex> lock(mutex);
        stopped.push_back(handle);
        return true;
    }

    // `stallAt` is the per mille of the file after which serving falls silent; 1000 serves it
    // whole and adds the end marker. Run copies both values when it begins, so a transfer already
    // serving keeps its earlier script.
    void Script(std::vector<uint8_t> bytes, int stallAt)
    {
        std::lock_guard<std::mutex> lock(mutex);
        file = std::move(bytes);
        stallPerMille = stallAt;
    }
    std::vector<Start> Starts()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return starts;
    }
    std::vector<int32_t> Stopped()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return stopped;
    }
    // True once Run has made its last callback for the script, by end marker or by stall, until
    // the next start resets it. A transfer stopped halfway never sets it.
    bool Served()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return served;
    }

private:
    int32_t Serve(const Start& what, TransferProgressCallback progress, StreamDataCallback data, void* user)
    {
        // One transfer runs at a time. The earlier thread must be joined before `server` is
        // assigned below, since assigning over a joinable std::thread ends the program.
        StopServing();
        std::lock_guard<std::mutex> lock(mutex);
        starts.push_back(what);
        // Counted after the push, so the first start gets 41 and the next 42: positive, and
        // different for each start of this connection.
        const int32_t handle = 40 + int32_t(starts.size());
        // StopServing left `stop` set; without this reset the new thread would end after its first
        // block.
        stop = false;
        served = false;
        server = std::thread([=] { Run(handle, progress, data, user); });
        return handle;
    }

    // Body of the server thread. It works on a copy of the script and makes its callbacks without
    // holding the mutex, so the test can read the logs and ask for a stop while a callback runs.
    void Run(int32_t handle, TransferProgressCallback progress, StreamDataCallback data, void* user)
    {
        std::vector<uint8_t> bytes;
        int stallAt;
        {
            std::lock_guard<std::mutex> lock(mutex);
            bytes = file;
            stallAt = stallPerMille;
        }
        const int32_t total = int32_t(bytes.size());
        // Multiplied in 64 bits, as a file of 5,000,000 bytes times 960 would overflow 32 bits.
        // With 100,000 bytes and a stall at 960 the last byte served is number 96,000.
        const int32_t last = stallAt < 1000 ? int32_t(int64_t(total) * stallAt / 1000) : total;
        for (int32_t done = 0; done < last;) {
            // The last block takes what is left: 10,000 bytes go out as 4096, 4096 and 1808.
            const int32_t block = std::min<int32_t>(4096, last - done);
            data(handle, 1, bytes.data() + done, block, user);
            done += block;
            progress(handle, total, done, user);
            std::unique_lock<std::mutex> lock(mutex);
            // The short pause between blocks doubles as the check for a stop. The predicate also
            // catches a stop set before the wait began, when the notification itself would be
            // missed.
            if (wake.wait_for(lock, std::chrono::milliseconds(2), [&] { return stop; }))
                return;
        }
        // A done count of -1 is the end marker. A stalled script skips it, so the session hears
        // nothing more and has to judge by its clock.
        if (stallAt >= 1000)
            progress(handle, total, -1, user);
        std::unique_lock<std::mutex> lock(mutex);
        served = true;
        // The thread stays until it is stopped, like a transfer that is open but silent.
        wake.wait(lock, [&] { return stop; });
    }

    // Does no harm when nothing is running, as `joinable` is then false. The mutex is released
    // before the join, because Run needs it to wake and see `stop`. Must not be called from a data
    // or progress callback: the server thread would be joining itself.
    void StopServing()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            stop = true;
            wake.notify_all();
        }
        if (server.joinable())
            server.join();
    }

    // Guards the script, the flags and the logs of starts, stops and list logins. It must not be
    // held while `server` is joined.
    std::mutex mutex;
    std::condition_variable wake;
    std::thread server;
    bool stop = false;
    bool served = false;
    std::vector<uint8_t> file;
    int stallPerMille = 1000;
    std::vector<Start> starts;
    std::vector<int32_t> stopped;
    std::vector<int32_t> listLogins;
    std::vector<std::thread> listThreads;
};

// The connection made last, returned by reference so that the socket maker in SetUp can assign it.
// It is only a way for the tests to reach the connection: TearDown sets it to null and deletes
// nothing.
ServingConnection*& Serving()
{
    static ServingConnection* connection = nullptr;
    return connection;
}

// What a session told its listener.
class ListenerLog : public IPlaybackListener {
public:
    // Locked because sessions report while the test thread polls the list; the readers below work
    // on copies.
    int OnListenerEvent(int type, CPlayBackSession*, uint32_t value) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        calls.emplace_back(type, value);
        return 0;
    }
    std::vector<std::pair<int, uint32_t>> Calls()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return calls;
    }
    bool Saw(int type, uint32_t value)
    {
        // Searches one copy taken at the start, so reports arriving meanwhile are seen only by the
        // next call.
        for (const auto& c : Calls())
            if (c.first == type && c.second == value)
                return true;
        return false;
    }

private:
    std::mutex mutex;
    std::vector<std::pair<int, uint32_t>> calls;
};

// The pump's targets: event 7 is noted, then handed to the playback handle.
class PlaybackEventTargets : public CPumpTargets {
public:
    void PlaybackEvent(const ClientMessage& event) override
    {
        {
            // The lock covers the note alone and is free again before the playback handle acts. An
            // event can therefore show up in `Events` before its effects do.
            std::lock_guard<std::mutex> lock(mutex);
            events.push_back(event);
        }
        CPumpTargets::PlaybackEvent(event);
    }
    std::vector<ClientMessage> Events()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return events;
    }

private:
    std::mutex mutex;
    std::vector<ClientMessage> events;
};

// Logs a device in over a ServingConnection and gives sessions a clock that moves only when a test
// moves it, so thirty seconds of silence take no real time.
class RemotePlaybackTest : public LoginTestSite {
protected:
    void SetUp() override
    {
        // Maker and clock are set before the base SetUp, so whatever starts there already finds
        // them.
        SetSocketMakerForTest(DEV_FAC_ONVIF, [] { return Serving() = new ServingConnection; });
        CPlayBackSession::SetClock([this] { return clock.load(); });
        LoginTestSite::SetUp();
        CAppThread::SetDispatchTargets(&playbackTargets);
        Tessel_DeviceInfo record{};
        SetFieldText(record.DevName, "remote");
        SetFieldText(record.Adress, "127.0.0.1");
        record.DevFac = DEV_FAC_ONVIF;
        record.Channel = 1;
        device = Add(record);
        // Has to hold before the next lines: `Serving()` stays null until a login has made the
        // connection, and a failed assertion leaves SetUp before it is used.
        ASSERT_TRUE(WaitUntil([&] { return dc->GetLoginState(device) == CLoginDeviceMdl::kStateLoggedIn; }));
        recording = fixture::FramedClip(fixture::EncodeClip(160, 120, 50), kSpanStart);
        Serving()->Script(recording, 1000);
    }
    void TearDown() override
    {
        // The base goes first, while clock and maker are still in place. The clock must then be
        // reset, because its lambda reads a member of this fixture, which is destroyed after
        // TearDown.
        LoginTestSite::TearDown();
        SetSocketMakerForTest(DEV_FAC_ONVIF, SocketMaker());
        CPlayBackSession::SetClock(nullptr);
        Serving() = nullptr;
    }

    // Ten minutes from kSpanStart, so one per mille is 0.6 seconds. The downloads leave the window
    // at -1; playbacks name one.
    RemotePlayQuery Span(int wndNo = -1) const
    {
        RemotePlayQuery query;
        query.deviceId = device;
        query.wndNo = wndNo;
        query.start = kSpanStart;
        query.end = kSpanStart + 600;
        return query;
    }

    QByteArray DownloadPath(const char* name) const { return (home.path() + "/" + name).toLocal8Bit(); }

    // Gives an empty vector when the file can't be opened, so a comparison with the recording just
    // fails and can be polled until the file is complete.
    std::vector<uint8_t> FileBytes(const QByteArray& path) const
    {
        QFile file(QString::fromLocal8Bit(path));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        const QByteArray bytes = file.readAll();
        return std::vector<uint8_t>(bytes.begin(), bytes.end());
    }

    // Word 4 carries the key under which the store holds the job or query, word 5 the mode: 1 for
    // the download here, 0 for playback and record lists.
    static ClientMessage Request(int32_t code, int32_t key, int32_t mode)
    {
        ClientMessage m;
        m.words[kWordCode] = code;
        m.words[kWordKind] = MSG_REQUEST;
        m.words[4] = key;
        m.words[5] = mode;
        return m;
    }

    CPlayBackMdl* Module() { return CMessageHub::Instance()->GetLogicMdl()->PlayBackMdl(); }

    // Atomic, as the test thread moves it while sessions read it.
    std::atomic<qint64> clock{kSpanStart + 5000};
    PlaybackEventTargets playbackTargets;
    int32_t device = 0;
    std::vector<uint8_t> recording;
};

TEST_F(RemotePlaybackTest, DownloadByTimeWritesTheServedRecordingAndTheEndMarkerGivesTenThousand)
{
    // Declared before the session, so it is destroyed after it and outlives its reports.
    ListenerLog listener;
    CPlayBackSession session(&listener);
    const QByteArray path = DownloadPath("download.h264");
    ASSERT_TRUE(session.SetFile(QString::fromLocal8Bit(path), false));
    const int32_t handle = session.StartByTime(true, Span(), 0);
    ASSERT_GT(handle, 0);
    ASSERT_TRUE(WaitUntil([&] { return listener.Saw(PLAYBACK_LISTEN_POSITION, kTransferEnd); }));
    const auto calls = listener.Calls();
    EXPECT_EQ(kTransferEnd, calls.back().second) << "the end marker ends the reports";
    // Leaves out the last call, which is the end marker and not a per mille. The rest must never
    // fall back or pass 1000.
    for (size_t i = 1; i + 1 < calls.size(); ++i) {
        EXPECT_EQ(PLAYBACK_LISTEN_POSITION, calls[i].first);
        EXPECT_LE(calls[i - 1].second, calls[i].second);
        EXPECT_LE(calls[i].second, 1000u);
    }
    // The report just before the marker: the last block brings the done count up to the total,
    // which is 1000 per mille.
    EXPECT_EQ(1000u, calls[calls.size() - 2].second);
    EXPECT_TRUE(session.Stop());
    EXPECT_EQ(std::vector<int32_t>{handle}, Serving()->Stopped()) << "a download by time stops as a playback";
    EXPECT_EQ(recording, FileBytes(path)) << "the file holds every byte served";
    EXPECT_EQ(0, session.TransferHandle());
    ASSERT_EQ(1u, Serving()->Starts().size());
    EXPECT_EQ(int32_t(kLoginHandle), Serving()->Starts()[0].login);

    // An unknown device gives -1, while a window out of range gives 0 in the position test below.
    RemotePlayQuery unknown = Span();
    unknown.deviceId = 999;
    EXPECT_EQ(-1, session.StartByTime(true, unknown, 0)) << "unknown device";
}

TEST_F(RemotePlaybackTest, ADownloadSilentForThirtySecondsEndsByHowFarItCame)
{
    struct Case {
        int stallAt;
        int type;
        // Silent at 960 the download counts as complete and reports the normal end; silent at 500
        // it is reported as stalled, with value 0.
        uint32_t value;
    } const cases[] = {{960, PLAYBACK_LISTEN_POSITION, kTransferEnd}, {500, PLAYBACK_LISTEN_STALLED, 0}};
    for (const Case& c : cases) {
        Serving()->Script(recording, c.stallAt);
        ListenerLog listener;
        CPlayBackSession session(&listener);
        ASSERT_TRUE(session.SetFile(QString::fromLocal8Bit(DownloadPath("stalled.h264")), false));
        ASSERT_GT(session.StartByTime(true, Span(), 0), 0);
        // `Served` turns true only after the last progress callback has returned, so the count
        // read next stays put until the clock moves.
        ASSERT_TRUE(WaitUntil([&] { return Serving()->Served(); }));
        const size_t reports = listener.Calls().size();
        const uint32_t reached = listener.Calls().back().second;
        EXPECT_NEAR(c.stallAt, int(reached), 30);

        // Stops one second short of the limit. The real pause after it gives the session time to
        // look at the moved clock, so a report sent too early would be caught.
        clock += CPlayBackSession::kStallSeconds - 1;
        QThread::msleep(100);
        EXPECT_EQ(reports, listener.Calls().size()) << c.stallAt << ": 29 s of silence is no stall";
        clock += 1;
        ASSERT_TRUE(WaitUntil([&] { return listener.Calls().size() == reports + 1; })) << c.stallAt;
        EXPECT_EQ(c.type, listener.Calls().back().first) << c.stallAt;
        EXPECT_EQ(c.value, listener.Calls().back().second) << c.stallAt;
        clock += 100;
        QThread::msleep(100);
        EXPECT_EQ(reports + 1, listener.Calls().size()) << "the stall is told once";
        session.Stop();
    }
}

TEST_F(RemotePlaybackTest, APositionPerMilleMovesTheStartOfThePlaybackIntoTheSpan)
{
    ListenerLog listener;
    CPlayBackSession session(&listener);
    // Pairs of per mille and expected offset in seconds: 600 * 250 / 1000 = 150. At 1000 the start
    // falls on the end of the span, and the session still starts.
    for (const auto& c : std::vector<std::pair<int, uint32_t>>{{500, 300}, {0, 0}, {1000, 600}, {250, 150}}) {
        ASSERT_GT(session.StartByTime(false, Span(3), c.first), 0) << c.first;
        const ServingConnection::Start start = Serving()->Starts().back();
        EXPECT_EQ(kSpanStart + c.second, start.start) << c.first;
        EXPECT_EQ(kSpanStart + 600, start.end);
        session.Stop();
    }
    EXPECT_EQ(0, session.StartByTime(false, Span(64), 0)) << "no playback window 64";
    // Seek restarts the running transfer at the new position.
    ASSERT_GT(session.StartByTime(false, Span(3), 0), 0);
    // Counted before the seek, since the loop above has already stopped four transfers on this
    // connection.
    const size_t stops = Serving()->Stopped().size();
    ASSERT_TRUE(session.Seek(500));
    EXPECT_EQ(kSpanStart + 300, Serving()->Starts().back().start);
    EXPECT_EQ(stops + 1, Serving()->Stopped().size()) << "the earlier transfer was stopped first";
    session.Stop();
}

TEST_F(RemotePlaybackTest, APlaybackRestingAboveNineHundredForThirtySecondsEndsOnce)
{
    // The window's player shows a recording whose pictures are stamped
    // kSpanStart: 95 % into the span below. Paused, the played time rests.
    const int wndNo = 4;
    // The test opens the recording on the port of window 4 itself, so the played time comes from
    // this file and not from the blocks served.
    const int32_t port = kFirstPlaybackPort + wndNo;
    const std::string path = (home.path() + "/shown.h264").toStdString();
    ASSERT_TRUE(fixture::WriteFile(path, recording));
    ASSERT_EQ(1, Tovarin_OpenFile(port, path.c_str()));
    ListenerLog listener;
    CPlayBackSession session(&listener);
    RemotePlayQuery query = Span(wndNo);
    query.wndHandle = 0x6E000001;
    // The span is 1000 seconds long and kSpanStart lies 950 seconds into it, so the resting
    // position is 950 per mille, above the 900 the end rule asks for.
    query.start = kSpanStart - 950;
    query.end = kSpanStart + 50;
    ASSERT_GT(session.StartByTime(false, query, 0), 0);
    // Waits for a first played time; pausing earlier could leave it at 0 and give no position to
    // rest at.
    ASSERT_TRUE(WaitUntil([&] { return Tovarin_GetPlayedTime(port) != 0; }));
    Tovarin_Pause(port, 1);
    const auto ends = [&] {
        int n = 0;
        for (const auto& c : listener.Calls())
            n += c.first == PLAYBACK_LISTEN_POSITION && c.second == kPlaybackPositionEnd;
        return n;
    };

    // The first poll may already have seen the resting position before the
    // pause, a second before the clock moves: the rest is counted from then
    // or from the next second. Thirty seconds after the later moment are not
    // yet the end; two more are, from either.
    clock += 1;
    ASSERT_TRUE(WaitUntil([&] { return !listener.Calls().empty(); }));
    const uint32_t resting = listener.Calls().back().second;
    EXPECT_NEAR(950, int(resting), 2);
    // Taken before the clock moves, so the wait below ends only on a report made after the move.
    const size_t before = listener.Calls().size();
    // With a limit of 30 this makes 30 seconds since the earlier possible start of the rest and 29
    // since the later one. The two seconds added further down make it 32 and 31, past the limit
    // either way.
    clock += CPlayBackSession::kRestSeconds - 1;
    ASSERT_TRUE(WaitUntil([&] { return listener.Calls().size() > before; }));
    EXPECT_EQ(resting, listener.Calls().back().second) << "thirty seconds are not yet the end";
    clock += 2;
    ASSERT_TRUE(WaitUntil([&] { return ends() == 1; }));
    for (int i = 0; i < 3; ++i) {
        clock += 1;
        QThread::msleep(50);
    }
    EXPECT_EQ(1, ends()) << "the end is told once";
    EXPECT_EQ(kPlaybackPositionEnd, listener.Calls().back().second) << "and the resting position no more";
    // The session goes before the file is closed, as it takes its position from this port.
    session.Stop();
    Tovarin_CloseFile(port);
}

TEST_F(RemotePlaybackTest, TheModuleRunsADownloadJobAndReportsItThroughThePump)
{
    const int key = 21;
    DownloadEntry download;
    download.deviceId = device;
    download.wndNo = 2;
    download.start = kSpanStart;
    download.end = kSpanStart + 600;
    download.localPath = DownloadPath("job.h264");
    // The job must be in the store before the start is posted, because the message carries only
    // its key.
    CPlaybackStore::Instance()->PutDownload(key, download);

    ClientMessage start = Request(MC_PLAYBACK_START, key, 1);
    PostClientMessage(start);
    const QString session = CPlayBackMdl::SessionKey(device, 0);
    ASSERT_TRUE(WaitUntil([&] {
        // In a progress event word 4 is the kind of report, word 5 the mode, word 10 the job's key
        // and word 11 the value.
        for (const ClientMessage& e : playbackTargets.Events())
            if (e.words[4] == PLAYBACK_LISTEN_POSITION && e.words[11] == int32_t(kTransferEnd))
                return true;
        return false;
    }));
    const ClientMessage end = playbackTargets.Events().back();
    EXPECT_EQ(MC_PLAYBACK_PROGRESS, end.Code());
    EXPECT_EQ(1, end.words[5]) << "the job's mode";
    EXPECT_EQ(key, end.words[10]);
    // Reaching the end does not remove the session; that takes the stop request below.
    EXPECT_TRUE(Module()->HasSession(session));

    ClientMessage stop = Request(MC_PLAYBACK_STOP, key, 1);
    PostClientMessage(stop);
    // Posted requests are handled later, so both effects are waited for and not read at once.
    ASSERT_TRUE(WaitUntil([&] { return !Module()->HasSession(session) && Serving()->Stopped().size() == 1; }))
        << "the session is stopped and gone";
    EXPECT_TRUE(WaitUntil([&] { return FileBytes(download.localPath) == recording; }))
        << "the closed file holds every byte served";

    ClientMessage unknown = Request(MC_PLAYBACK_START, 99, 1);
    PostClientMessage(unknown);
    // That nothing happens can't be waited for, so the request gets a fixed time in which a wrong
    // start would show.
    QThread::msleep(200);
    EXPECT_EQ(1u, Serving()->Starts().size()) << "a key without a job starts nothing";
}

TEST_F(RemotePlaybackTest, RecordListsOfAQueryAreKeptAfterEachOther)
{
    const int key = 31;
    RecordFileQuery query;
    query.Word[kQueryWordDevice] = device;
    query.Word[kQueryWordChannel] = 3;
    CPlaybackStore::Instance()->PutQuery(key, query);
    for (int i = 0; i < 2; ++i) {
        ClientMessage list = Request(MC_PLAYBACK_QUERY, key, 0);
        PostClientMessage(list);
    }
    RemoteRecordList rows;
    // Two lists of two rows each make four. Had the second list replaced the first, the count
    // would stay at 2 and the wait would fail.
    ASSERT_TRUE(WaitUntil([&] { return CPlaybackStore::Instance()->FindRemoteRows(key, &rows) && rows.rows.size() == 4; }));
    EXPECT_EQ((std::vector<int32_t>{int32_t(kLoginHandle), int32_t(kLoginHandle)}), Serving()->ListLogins())
        << "the query goes out with the device's login handle";
    for (const RecordFileRow& row : rows.rows)
        EXPECT_EQ(3, row.Channel);
    // Index 3 is the second row of the second list, so the order within a list is kept as well.
    EXPECT_EQ(kSpanStart + 60, rows.rows[3].StartTime);

    ClientMessage none = Request(MC_PLAYBACK_QUERY, 32, 0);
    PostClientMessage(none);
    QThread::msleep(200);
    EXPECT_FALSE(CPlaybackStore::Instance()->FindRemoteRows(32, &rows)) << "a key without a query lists nothing";
    EXPECT_EQ(2u, Serving()->ListLogins().size());
}

TEST_F(RemotePlaybackTest, TheEndOfARemoteFileMovesTheWindowToTheNextRowThenStops)
{
    const int key = 1;  // the playback window
    PlaybackRequest request;
    request.key = key;
    request.wndNo = 1;
    for (uint32_t i = 0; i < 2; ++i) {
        RecordFileRow row;
        row.DevID = device;
        row.StartTime = kSpanStart + 100 * i;
        row.EndTime = row.StartTime + 60;
        // Sizes 500 and 501 and starts 100 seconds apart let the checks below tell which row the
        // window has taken over.
        row.FileSize = 500 + i;
        request.rows.append(row);
    }
    CPlaybackStore::Instance()->PutRequest(key, request);
    // The window is set up by hand as if remote playback had been started in it: word 11 holds the
    // request's key, and the speed is an odd one so that its reset can be seen.
    PlayWndState* state = CMessageHub::Instance()->GetPlaybackWnd(1);
    state->use = PLAYBACK_KIND_REMOTE;
    state->HandleWord(11) = key;
    state->speed = 4096;
    ClientMessage first = Request(MC_PLAYBACK_START, key, 0);
    PostClientMessage(first);
    ASSERT_TRUE(WaitUntil([&] { return Serving()->Starts().size() == 1; }));
    EXPECT_EQ(int(kSpanStart), Serving()->Starts()[0].rowStart);

    // The session's end of the first file, as the module reports it.
    ClientMessage end;
    end.words[kWordCode] = MC_PLAYBACK_PROGRESS;
    end.words[kWordKind] = MSG_EVENT;
    end.words[4] = PLAYBACK_LISTEN_POSITION;
    end.words[5] = 0;
    end.words[10] = key;
    end.words[11] = int32_t(kTransferEnd);
    // Given to the handle directly, not through the pump, so the test decides when each file ends.
    CPlaybackHandle::Instance()->HandleEvent(end);
    ASSERT_TRUE(WaitUntil([&] { return Serving()->Starts().size() == 2; }));
    EXPECT_EQ(int(kSpanStart + 100), Serving()->Starts()[1].rowStart) << "the second row plays";
    EXPECT_EQ(1u, Serving()->Stopped().size()) << "the first was stopped";
    EXPECT_EQ(kNormalPlaySpeed, state->speed.load());
    EXPECT_EQ(kNormalPlaySpeed, calls.Of(EVENT_CAT_VIDEO, EVENT_PLAYBACK_CONTROL).back().value);
    // Words 16 and 17 now hold the size and the start time of the second row.
    EXPECT_EQ(501, state->HandleWord(16).load());
    EXPECT_EQ(int32_t(kSpanStart + 100), state->HandleWord(17).load());
    PlaybackRequest stored;
    ASSERT_TRUE(CPlaybackStore::Instance()->FindRequest(key, &stored));
    // The stored request remembers the row being played, which is how the same end event moves on
    // the first time and finds no further row the second time.
    EXPECT_EQ(1, stored.rowIndex);

    // The end of the last file stops the window and its session.
    CPlaybackHandle::Instance()->HandleEvent(end);
    // The window is free as soon as HandleEvent returns, while the session goes by a posted
    // request and has to be waited for.
    EXPECT_EQ(PLAYBACK_KIND_NONE, state->use.load());
    ASSERT_TRUE(WaitUntil([&] { return !Module()->HasSession(CPlayBackMdl::SessionKey(device, 0)); }));
    EXPECT_EQ(2u, Serving()->Starts().size());
    // A key the window does not remember changes nothing.
    EXPECT_FALSE(CPlaybackHandle::Instance()->NextRemoteFile(key, false, -1, 0, 0));
}

}  // namespace
