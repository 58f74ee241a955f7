// Live view on the running library against a simulated device: opening a
// stream into a window's decode channel (with the login first when the
// device is logged out), moving it to another window handle, closing it,
// manual and scheduled recording with their file series, the free-space
// stop, snapshots; every recording file decodes in the stream player; the
// stream's sound reaches the output only while it is on, at its volume.

#include "LoginTestSite.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "DecodeChannelManager.h"
#include "MonitorHandle.h"
#include "PlayWndState.h"
#include "RealPlayMdl.h"
#include "RecordSettingsStore.h"
#include "StorageManager.h"
#include "SoundCounter.h"
#include "StreamSound.h"
#include "tovarin.h"

namespace {

constexpr int kWnd = 1;  // inside the default decode range 0-3

uintptr_t NewHandle()
{
    static std::atomic<uintptr_t> next{0x6C000001};
    return next++;
}

void SetText(ClientMessage* m, int word, const QByteArray& text)
{
    char* out = reinterpret_cast<char*>(&m->words[word]);
    std::memcpy(out, text.constData(), size_t(text.size()));
    out[text.size()] = 0;
}

// The real live module that notes the results of the requests it handles:
// the pump hands the answers of 161-163 only to the monitor handle, so the test reads them here.
class NotingLiveModule : public CRealPlayMdl {
public:
    using CRealPlayMdl::CRealPlayMdl;
    int HandleRequest(const ModuleMessage& request) override
    {
        const int result = CRealPlayMdl::HandleRequest(request);
        std::lock_guard<std::mutex> lock(mutex);
        results.push_back({request.Code(), result});
        return result;
    }
    std::mutex mutex;
    std::vector<std::pair<int32_t, int>> results;
};

class NotingFactory : public CModuleFactory {
public:
    CRealPlayMdl* CreateRealPlay(CProcessBase* router) override { return live = new NotingLiveModule(router); }
    NotingLiveModule* live = nullptr;
};

class LiveViewTest : public LoginTestSite {
protected:
    void SetUp() override
    {
        CMessageHub::SetModuleFactory(&factory);
        LoginTestSite::SetUp();
        root = QDir(home.path()).filePath("rec").toLocal8Bit();
    }
    void TearDown() override
    {
        LoginTestSite::TearDown();
        CMessageHub::SetModuleFactory(nullptr);
        CRealPlayMdl::SetRecordEnvironment(LiveRecordEnvironment());
        CDecodeChannelManager::Instance()->ChangedDecodePort(0, 0, 3);
    }

    int32_t LoggedInDevice()
    {
        StartSite(1);
        const int32_t id = Add(Record(0));
        EXPECT_TRUE(WaitUntil([&] { return dc->GetLoginState(id) == CLoginDeviceMdl::kStateLoggedIn; }));
        return id;
    }

    // The window registered and marked opening, as the monitor handle leaves it.
    void RegisterWindow(uintptr_t handle)
    {
        CMessageHub::Instance()->CreateLiveWnd(handle, kWnd);
        CMessageHub::Instance()->GetLiveWnd(kWnd)->playState = 1;
    }

    static ClientMessage Message(int32_t code, int32_t kind, int32_t id, uintptr_t handle)
    {
        ClientMessage m;
        m.words[kWordCode] = code;
        m.words[kWordKind] = kind;
        m.words[10] = id;
        m.SetPointer(kSlotWindowHandle, reinterpret_cast<void*>(handle));
        return m;
    }

    void PostOpen(int32_t id, uintptr_t handle, int32_t streamType = 0)
    {
        ClientMessage m = Message(MC_OPEN_VIDEO, MSG_EVENT, id, handle);
        m.words[5] = streamType;
        m.words[12] = kWnd;
        PostClientMessage(m);
    }

    // A request for the device's channel 0 in the window (word 5, 7 and 142 as each code reads it).
    void PostRequest(int32_t code, int32_t id, const QByteArray& text = QByteArray(), uintptr_t handle = 0)
    {
        ClientMessage m = Message(code, MSG_REQUEST, id, handle);
        m.words[5] = kWnd;
        m.words[7] = kWnd;
        m.words[142] = kWnd;
        SetText(&m, 14, text);
        PostClientMessage(m);
    }

    // The results of the scheduled-recording requests (161-163) of that code handled so far.
    std::vector<int> ResultsOf(int32_t code)
    {
        std::lock_guard<std::mutex> lock(factory.live->mutex);
        std::vector<int> found;
        for (const auto& r : factory.live->results)
            if (r.first == code)
                found.push_back(r.second);
        return found;
    }

    // The results of the answers to requests of that code so far.
    std::vector<int> AnswersOf(int32_t code)
    {
        std::vector<int> found;
        for (const ClientMessage& r : targets.Responses())
            if (r.Code() == code)
                found.push_back(r.Result());
        return found;
    }

    // Waits until `results` holds an n-th; that one (-999 when it never comes).
    static int NthResult(const std::function<std::vector<int>()>& results, size_t nth)
    {
        std::vector<int> found;
        WaitUntil([&] {
            found = results();
            return found.size() > nth;
        });
        return found.size() > nth ? found[nth] : -999;
    }

    // Waits for the n-th handling of a scheduled-recording request (161-163);
    // its result (0: answered 0 by the handler).
    int ResultOf(int32_t code, size_t nth = 0)
    {
        return NthResult([&] { return ResultsOf(code); }, nth);
    }

    // Waits for the answer to a request of that code; its result.
    int AnswerOf(int32_t code, size_t nth = 0)
    {
        return NthResult([&] { return AnswersOf(code); }, nth);
    }

    // Posts a recording request for the window and waits for what comes of
    // it: the handler's result for the scheduled recording's requests
    // (161-163, which only the monitor handle is answered), else the answer.
    int Recording(int32_t code, int32_t id, const QByteArray& folder = QByteArray())
    {
        const bool scheduled =
            code == MC_PLAN_RECORD_START || code == MC_PLAN_RECORD_STOP || code == MC_PLAN_RECORD_STOP_ALL;
        const size_t nth = scheduled ? ResultsOf(code).size() : AnswersOf(code).size();
        PostRequest(code, id, folder);
        return scheduled ? ResultOf(code, nth) : AnswerOf(code, nth);
    }

    std::vector<ClientMessage> Events(int32_t code)
    {
        std::lock_guard<std::mutex> lock(targets.mutex);
        std::vector<ClientMessage> out;
        for (const ClientMessage& e : targets.monitorEvents)
            if (e.Code() == code)
                out.push_back(e);
        return out;
    }

    // Opens the device's video in the window and waits until it plays.
    uintptr_t OpenPlaying(int32_t id)
    {
        const uintptr_t handle = NewHandle();
        RegisterWindow(handle);
        PostOpen(id, handle);
        EXPECT_TRUE(WaitUntil([&] { return Events(MC_OPEN_RESULT).size() == 1; }));
        EXPECT_TRUE(WaitUntil([&] { return Tovarin_SinkFrameCount(handle) > 5; }));
        return handle;
    }

    // The logged-in device's video playing in the window; its id.
    int32_t PlayingDevice()
    {
        const int32_t id = LoggedInDevice();
        OpenPlaying(id);
        return id;
    }

    // Record passes every 100 ms on a disk with 200 MB free; scheduled files
    // cut after `planCutSeconds` (0: as configured).
    static LiveRecordEnvironment FastRecording(int planCutSeconds = 0)
    {
        LiveRecordEnvironment env;
        env.periodMs = 100;
        if (planCutSeconds > 0)
            env.planCutSeconds = [planCutSeconds] { return planCutSeconds; };
        env.freeSpaceMb = [](const QString&, uint32_t* mb) { *mb = 200; return true; };
        return env;
    }

    QStringList RecordFiles() const
    {
        QDir folder(QString::fromLocal8Bit(root) + "/" + QString::number(kWnd + 1));
        return folder.entryList(QDir::Files, QDir::Name);
    }
    QString RecordFile(const QString& name) const
    {
        return QString::fromLocal8Bit(root) + "/" + QString::number(kWnd + 1) + "/" + name;
    }

    // Plays a recording file on a playback channel; the frames decoded.
    int DecodedFrames(const QString& path)
    {
        static int entry = 70;
        CDecodeChannelManager* pool = CDecodeChannelManager::Instance();
        CDecodeChannel* c = pool->GetChannel(entry++);
        if (!c)
            return -1;
        const uintptr_t handle = NewHandle();
        if (!c->OpenFile(0, 0, path.toLocal8Bit().constData()) || !c->SetWindowHandle(handle) || !c->StartPreview(0))
            return -1;
        WaitUntil([&] { return Tovarin_SinkFrameCount(handle) > 2; });
        const int frames = Tovarin_SinkFrameCount(handle);
        c->StopPreview(0, 0);
        c->CloseFile(0);
        return frames;
    }

    static QString FileNameOf(const ClientMessage& e)
    {
        return QString::fromLocal8Bit(reinterpret_cast<const char*>(&e.words[14]));
    }

    QByteArray root;
    NotingFactory factory;
};

const QRegularExpression kFileName("^\\d{17}\\.h264$");

}  // namespace

TEST_F(LiveViewTest, OpenPlaysIntoTheWindowReportsTheSizeOnceAndARepeatOnlyMovesTheHandle)
{
    const int32_t id = LoggedInDevice();
    dc->SetVideoState(id, 1);
    const uintptr_t handle = OpenPlaying(id);
    EXPECT_EQ(2, dc->GetVideoState(id)) << "the video plays";
    const ClientMessage opened = Events(MC_OPEN_RESULT)[0];
    EXPECT_EQ(0, opened.words[4]);
    EXPECT_EQ(kWnd, opened.words[6]);
    EXPECT_EQ(0, opened.words[7]);
    EXPECT_EQ(id, opened.words[13]);
    EXPECT_EQ(1, sim.Observe(0).liveStreamsNow);
    LiveSessionWords words;
    ASSERT_TRUE(dc->GetLiveSession(CRealPlayMdl::LiveKey(id, 0), &words));
    EXPECT_EQ(1, words.a);

    ASSERT_TRUE(WaitUntil([&] { return calls.Of(EVENT_CAT_VIDEO, EVENT_RESOLUTION_CHANGED).size() == 1; }));
    const CallerCall size = calls.Of(EVENT_CAT_VIDEO, EVENT_RESOLUTION_CHANGED)[0];
    EXPECT_EQ(kWnd, size.device);
    EXPECT_GT(size.channel, 0);
    EXPECT_GT(size.value, 0);
    int32_t w = 0, h = 0;
    ASSERT_TRUE(CDecodeChannelManager::Instance()->GetChannel(kWnd)->GetResolution(0, &w, &h));
    EXPECT_EQ(w, size.channel);
    EXPECT_EQ(h, size.value);

    // The same stream again, into another handle: the picture moves, the stream stays.
    const uintptr_t moved = NewHandle();
    PostOpen(id, moved);
    ASSERT_TRUE(WaitUntil([&] { return Events(MC_OPEN_RESULT).size() == 2; }));
    EXPECT_EQ(0, Events(MC_OPEN_RESULT)[1].words[4]);
    ASSERT_TRUE(WaitUntil([&] { return Tovarin_SinkFrameCount(moved) > 5; }));
    EXPECT_EQ(1, sim.Observe(0).liveStreamsNow);
    EXPECT_EQ(1u, calls.Of(EVENT_CAT_VIDEO, EVENT_RESOLUTION_CHANGED).size()) << "the size did not change";
    const int before = Tovarin_SinkFrameCount(handle);
    QThread::msleep(300);
    EXPECT_EQ(before, Tovarin_SinkFrameCount(handle)) << "the old handle gets no more pictures";

    // Closing the window ends the stream and forgets the session.
    PostRequest(MC_CLOSE_BY_WINDOW, id, QByteArray(), moved);
    EXPECT_EQ(0, AnswerOf(MC_CLOSE_BY_WINDOW));
    EXPECT_TRUE(WaitUntil([&] { return sim.Observe(0).liveStreamsNow == 0; }));
    EXPECT_EQ(0, CMessageHub::Instance()->GetLogicMdl()->RealPlayMdl()->SessionCount());
    ASSERT_TRUE(dc->GetLiveSession(CRealPlayMdl::LiveKey(id, 0), &words));
    EXPECT_EQ(0, words.a);
    EXPECT_FALSE(CDecodeChannelManager::Instance()->GetChannel(kWnd)->IsOpen());
    // A second close finds no session.
    PostRequest(MC_CLOSE_BY_WINDOW, id, QByteArray(), moved);
    EXPECT_EQ(-1, AnswerOf(MC_CLOSE_BY_WINDOW, 1));
}

TEST_F(LiveViewTest, OpenForALoggedOutDeviceLogsItInOnceAndResumes)
{
    const int32_t id = LoggedInDevice();
    ClientMessage logout = Message(MC_LOGOUT_DEVICE, MSG_EVENT, id, 0);
    PostClientMessage(logout);
    ASSERT_TRUE(WaitUntil([&] { return dc->GetLoginState(id) == 0; }));
    const int attempts = sim.Observe(0).loginAttempts;

    const uintptr_t handle = NewHandle();
    RegisterWindow(handle);
    PostOpen(id, handle);
    ASSERT_TRUE(WaitUntil([&] { return Events(MC_OPEN_RESULT).size() == 1; }, 8000));
    EXPECT_EQ(0, Events(MC_OPEN_RESULT)[0].words[4]);
    EXPECT_EQ(attempts + 1, sim.Observe(0).loginAttempts);
    EXPECT_EQ(CLoginDeviceMdl::kStateLoggedIn, dc->GetLoginState(id));
    EXPECT_TRUE(WaitUntil([&] { return Tovarin_SinkFrameCount(handle) > 5; }));
}

TEST_F(LiveViewTest, OpenWhoseLoginFailsReportsFailure)
{
    const int32_t id = LoggedInDevice();
    ClientMessage logout = Message(MC_LOGOUT_DEVICE, MSG_EVENT, id, 0);
    PostClientMessage(logout);
    ASSERT_TRUE(WaitUntil([&] { return dc->GetLoginState(id) == 0; }));
    sim.RefuseLogins(0, BRISCA_ERR_PASSWORD);
    const uintptr_t handle = NewHandle();
    RegisterWindow(handle);
    PostOpen(id, handle);
    ASSERT_TRUE(WaitUntil([&] { return Events(MC_OPEN_RESULT).size() == 1; }, 8000));
    EXPECT_EQ(-1, Events(MC_OPEN_RESULT)[0].words[4]);
    EXPECT_EQ(kWnd, Events(MC_OPEN_RESULT)[0].words[6]);
    EXPECT_EQ(0, sim.Observe(0).liveStreamsNow);
}

TEST_F(LiveViewTest, VolumeLevelsMapOntoTheDecodeChannel)
{
    const int32_t id = PlayingDevice();
    CDecodeChannel* channel = CDecodeChannelManager::Instance()->GetChannel(kWnd);
    CRealPlaySession* session =
        CMessageHub::Instance()->GetLogicMdl()->RealPlayMdl()->FindSession(CRealPlayMdl::LiveKey(id, 0));
    ASSERT_NE(nullptr, session);
    // Level set (event 173), decode channel volume, level read back.
    const int32_t table[][3] = {{10, 65535, 10}, {0, 0, 1}, {5, 32767, 5}, {9, 58981, 9}};
    for (const auto& row : table) {
        ClientMessage set = Message(MC_VOLUME_SET, MSG_EVENT, id, 0);
        set.words[5] = row[0];
        PostClientMessage(set);
        ASSERT_TRUE(WaitUntil([&] { return channel->GetVolume(0) == row[1]; })) << "level " << row[0];
        int32_t level = -1;
        ASSERT_TRUE(session->GetVolume(&level));
        EXPECT_EQ(row[2], level) << "level " << row[0];
    }
}

TEST_F(LiveViewTest, SoundReachesTheOutputOnlyWhileOnAndFollowsTheVolume)
{
    SoundCounter output;
    const int32_t id = LoggedInDevice();
    targets.forward = true;  // the monitor handle marks the window playing, as the sound calls need
    const uintptr_t handle = OpenPlaying(id);
    ASSERT_TRUE(WaitUntil([&] { return CMessageHub::Instance()->GetLiveWnd(kWnd)->deviceId == id; }));
    auto showMore = [&](int frames) {
        const int from = Tovarin_SinkFrameCount(handle);
        return WaitUntil([&] { return Tovarin_SinkFrameCount(handle) >= from + frames; });
    };

    // Sound off: the video plays, nothing reaches the output.
    ASSERT_TRUE(showMore(10));
    EXPECT_EQ(0, output.Of(kWnd).samples);

    ASSERT_EQ(1, Tessel_Client_OpenSound(kWnd));
    ASSERT_TRUE(WaitUntil([&] { return output.Of(kWnd).samples >= 4000; }));
    EXPECT_EQ(8000, output.LastRate());

    // The device's tone at each volume level: full, half, silent.
    CDecodeChannel* channel = CDecodeChannelManager::Instance()->GetChannel(kWnd);
    std::map<int32_t, double> rms;
    for (const int32_t level : {10, 5, 0}) {
        ClientMessage set = Message(MC_VOLUME_SET, MSG_EVENT, id, 0);
        set.words[5] = level;
        PostClientMessage(set);
        ASSERT_TRUE(WaitUntil([&] { return channel->GetVolume(0) == level * 65535 / 10; })) << level;
        ASSERT_TRUE(showMore(2));  // sound decoded before the change has gone out
        output.Reset();
        ASSERT_TRUE(WaitUntil([&] { return output.Of(kWnd).samples >= 3200; })) << level;
        rms[level] = output.Of(kWnd).Rms();
    }
    const double tone = devsim::kToneAmplitude / std::sqrt(2.0);
    EXPECT_NEAR(rms[10], tone, tone * 0.05);
    EXPECT_NEAR(rms[5] / rms[10], 0.5, 0.02);
    EXPECT_EQ(0.0, rms[0]);

    // Sound off again: once the samples stop, none come while the video plays on.
    ASSERT_EQ(1, Tessel_Client_CloseSound(kWnd));
    ASSERT_TRUE(WaitUntil([&] {
        const int64_t before = output.Of(kWnd).samples;
        return showMore(5) && output.Of(kWnd).samples == before;
    }));
    output.Reset();
    ASSERT_TRUE(showMore(25));
    EXPECT_EQ(0, output.Of(kWnd).samples);
}

TEST_F(LiveViewTest, VideoMovesToAnotherWindow)
{
    const int32_t id = PlayingDevice();
    const int32_t target = 2;
    const uintptr_t handle = NewHandle();
    CMessageHub::Instance()->CreateLiveWnd(handle, target);
    ClientMessage change = Message(MC_CHANGED_WINDOW, MSG_EVENT, id, 0);
    change.words[4] = target;
    PostClientMessage(change);
    ASSERT_TRUE(WaitUntil([&] { return Tovarin_SinkFrameCount(handle) > 5; }));
    ASSERT_TRUE(WaitUntil([&] { return calls.Of(EVENT_CAT_VIDEO, EVENT_VIDEO_CLOSED).size() == 1; }));
    EXPECT_EQ(kWnd, calls.Of(EVENT_CAT_VIDEO, EVENT_VIDEO_CLOSED)[0].value);
    EXPECT_FALSE(CDecodeChannelManager::Instance()->GetChannel(kWnd)->IsOpen());
    EXPECT_EQ(target, CMessageHub::Instance()->GetLogicMdl()->RealPlayMdl()->FindSession(
                          CRealPlayMdl::LiveKey(id, 0))->WndNo());
}

TEST_F(LiveViewTest, RoundRobinOpenUsesASecondLoginAndItsOwnSession)
{
    const int32_t id = LoggedInDevice();
    const uintptr_t handle = NewHandle();
    ClientMessage open = Message(MC_OPEN_ROBIN_VIDEO, MSG_EVENT, id, handle);
    open.words[12] = kWnd;
    PostClientMessage(open);
    ASSERT_TRUE(WaitUntil([&] { return Events(MC_ROBIN_OPEN_RESULT).size() == 1; }));
    EXPECT_EQ(0, Events(MC_ROBIN_OPEN_RESULT)[0].words[4]);
    EXPECT_EQ(id, Events(MC_ROBIN_OPEN_RESULT)[0].words[13]);
    EXPECT_TRUE(WaitUntil([&] { return Tovarin_SinkFrameCount(handle) > 5; }));
    EXPECT_EQ(2, sim.Observe(0).linksNow);
    CRealPlayMdl* live = CMessageHub::Instance()->GetLogicMdl()->RealPlayMdl();
    EXPECT_NE(nullptr, live->FindSession(CRealPlayMdl::RobinKey(id, 0)));
    EXPECT_EQ(nullptr, live->FindSession(CRealPlayMdl::LiveKey(id, 0)));

    PostRequest(MC_CLOSE_ROBIN_WINDOW, id, QByteArray(), handle);
    EXPECT_TRUE(WaitUntil([&] { return sim.Observe(0).liveStreamsNow == 0; }));
    EXPECT_TRUE(WaitUntil([&] { return live->SessionCount() == 0; }));
}

TEST_F(LiveViewTest, DeviceGoneClosesItsVideoAndReportsItsRecording)
{
    const int32_t id = PlayingDevice();
    ASSERT_EQ(0, Recording(MC_MANUAL_RECORD_START, id, root));
    ClientMessage gone = Message(MC_LIVE_DEVICE_GONE, MSG_EVENT, id, 0);
    PostClientMessage(gone);
    ASSERT_TRUE(WaitUntil([&] { return Events(MC_RECORD_FILE_CLOSED).size() == 1; }));
    EXPECT_EQ(0, Events(MC_RECORD_FILE_CLOSED)[0].words[5]);
    EXPECT_TRUE(WaitUntil([&] { return sim.Observe(0).liveStreamsNow == 0; }));
    EXPECT_EQ(0, CMessageHub::Instance()->GetLogicMdl()->RealPlayMdl()->SessionCount());
}

TEST_F(LiveViewTest, OpenForADeviceBeingLoggedInOrUnknownSendsNothing)
{
    const int32_t id = LoggedInDevice();
    dc->SetLoginState(id, 3);
    const uintptr_t handle = NewHandle();
    RegisterWindow(handle);
    PostOpen(id, handle);
    PostOpen(id + 100, handle);
    PostRequest(MC_PLAN_RECORD_STOP_ALL, id);  // behind the opens
    EXPECT_EQ(1, ResultOf(MC_PLAN_RECORD_STOP_ALL)) << "163 answers 1";
    EXPECT_TRUE(Events(MC_OPEN_RESULT).empty());
    EXPECT_EQ(0, sim.Observe(0).liveStreamsNow);
}

TEST_F(LiveViewTest, ManualRecordingGrowsAFileThatDecodesAndIsReportedWhenItStops)
{
    const int32_t id = PlayingDevice();
    ASSERT_EQ(0, Recording(MC_MANUAL_RECORD_START, id, root));
    EXPECT_EQ(-1, Recording(MC_MANUAL_RECORD_START, id, root)) << "already recording";
    ASSERT_EQ(1, RecordFiles().size());
    const QString name = RecordFiles()[0];
    EXPECT_TRUE(kFileName.match(name).hasMatch()) << name.toStdString();
    const QString path = RecordFile(name);
    ASSERT_TRUE(WaitUntil([&] { return QFileInfo(path).size() > 0; }));
    const qint64 first = QFileInfo(path).size();
    ASSERT_TRUE(WaitUntil([&] { return QFileInfo(path).size() > first; })) << "the file grows while video flows";
    QThread::msleep(1200);  // a key frame at least

    ASSERT_EQ(0, Recording(MC_MANUAL_RECORD_STOP, id));
    ASSERT_TRUE(WaitUntil([&] { return Events(MC_RECORD_FILE_CLOSED).size() == 1; }));
    const ClientMessage closed = Events(MC_RECORD_FILE_CLOSED)[0];
    EXPECT_EQ(0, closed.words[5]);
    EXPECT_EQ(kWnd, closed.words[6]);
    EXPECT_EQ(id, closed.words[10]);
    EXPECT_LE(closed.words[11], closed.words[12]);
    EXPECT_EQ(name, FileNameOf(closed));
    EXPECT_EQ(root, QByteArray(reinterpret_cast<const char*>(&closed.words[78])));
    const qint64 final = QFileInfo(path).size();
    QThread::msleep(200);
    EXPECT_EQ(final, QFileInfo(path).size()) << "nothing is written after the stop";
    EXPECT_GT(DecodedFrames(path), 0);
    EXPECT_EQ(-1, Recording(MC_MANUAL_RECORD_STOP, id));
}

TEST_F(LiveViewTest, ManualRecordingWithoutAFolderGoesUnderTheDefaultRecordFolder)
{
    ASSERT_TRUE(dc->RecordPath().isEmpty());
    const int32_t id = PlayingDevice();
    ASSERT_EQ(0, Recording(MC_MANUAL_RECORD_START, id));
    const QString folder = home.path() + "/Records/" + QString::number(kWnd + 1);
    ASSERT_TRUE(WaitUntil([&] { return !QDir(folder).entryList(QDir::Files).isEmpty(); }));
    ASSERT_EQ(0, Recording(MC_MANUAL_RECORD_STOP, id));
    ASSERT_TRUE(WaitUntil([&] { return Events(MC_RECORD_FILE_CLOSED).size() == 1; }));
    const ClientMessage closed = Events(MC_RECORD_FILE_CLOSED)[0];
    EXPECT_EQ(home.path() + "/Records",
              QString::fromLocal8Bit(reinterpret_cast<const char*>(&closed.words[78])));
    EXPECT_TRUE(QFileInfo::exists(folder + "/" + FileNameOf(closed)));
}

TEST_F(LiveViewTest, AMoveToTheWindowBelowEndsEachRecordingAndGoesOnInTheNewWindow)
{
    const int32_t id = LoggedInDevice();
    const uintptr_t below = NewHandle();
    CMessageHub::Instance()->CreateLiveWnd(below, kWnd - 1);
    OpenPlaying(id);
    ASSERT_EQ(0, Recording(MC_MANUAL_RECORD_START, id, root));
    ASSERT_EQ(0, Recording(MC_PLAN_RECORD_START, id, root));
    ASSERT_EQ(2, RecordFiles().size());
    ASSERT_TRUE(WaitUntil([&] {
        for (const QString& name : RecordFiles())
            if (QFileInfo(RecordFile(name)).size() < 4096)
                return false;
        return true;
    }));
    const QStringList oldFiles = RecordFiles();

    // A removal before this device moves its video one window down.
    ClientMessage move = Message(MC_CHANGED_WINDOW, MSG_EVENT, id, 0);
    move.words[4] = kWnd - 1;
    PostClientMessage(move);
    ASSERT_TRUE(WaitUntil([&] { return Events(MC_RECORD_FILE_CLOSED).size() == 2; }));
    QStringList reported;
    int goingOn = 0;
    for (const ClientMessage& closed : Events(MC_RECORD_FILE_CLOSED)) {
        EXPECT_EQ(kWnd, closed.words[6]) << "the file lies in the old window's folder";
        EXPECT_EQ(root, QByteArray(reinterpret_cast<const char*>(&closed.words[78])));
        reported << FileNameOf(closed);
        goingOn += closed.words[5];
    }
    EXPECT_EQ(1, goingOn) << "the manual recording goes on";
    reported.sort();
    EXPECT_EQ(oldFiles, reported) << "both files of the old window are reported";
    EXPECT_TRUE(dc->GetChannelFlag(CDataCenter::ChannelKey(id, 0)));

    // Both go on in the folder of the new window, and the old files stay as they are.
    const QString newFolder = QString::fromLocal8Bit(root) + "/" + QString::number(kWnd);
    auto newFiles = [&] { return QDir(newFolder).entryList(QDir::Files, QDir::Name); };
    ASSERT_TRUE(WaitUntil([&] {
        const QStringList files = newFiles();
        if (files.size() != 2)
            return false;
        for (const QString& name : files)
            if (QFileInfo(newFolder + "/" + name).size() < 4096)
                return false;
        return true;
    })) << newFiles().join(' ').toStdString() << " in " << newFolder.toStdString();
    QMap<QString, qint64> sizes;
    for (const QString& name : oldFiles)
        sizes[name] = QFileInfo(RecordFile(name)).size();
    QThread::msleep(200);
    for (const QString& name : oldFiles)
        EXPECT_EQ(sizes[name], QFileInfo(RecordFile(name)).size()) << "nothing more goes into " << name.toStdString();

    // A stop now reports the new window's manual file, which exists.
    ASSERT_EQ(0, Recording(MC_MANUAL_RECORD_STOP, id));
    ASSERT_TRUE(WaitUntil([&] { return Events(MC_RECORD_FILE_CLOSED).size() == 3; }));
    const ClientMessage last = Events(MC_RECORD_FILE_CLOSED)[2];
    EXPECT_EQ(0, last.words[5]);
    EXPECT_EQ(kWnd - 1, last.words[6]);
    EXPECT_TRUE(QFileInfo::exists(newFolder + "/" + FileNameOf(last)));
    EXPECT_TRUE(CMessageHub::Instance()->GetLogicMdl()->RealPlayMdl()->IsSessionRecording(
        CRealPlayMdl::LiveKey(id, 0))) << "the scheduled recording goes on";
    // The old files went on up to the key frame where the new ones begin.
    QStringList every;
    for (const QString& name : oldFiles)
        every << RecordFile(name);
    for (const QString& name : newFiles())
        every << newFolder + "/" + name;
    for (const QString& path : every) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(QByteArray("\0\0\1\xFC", 4), file.read(4)) << path.toStdString() << " begins with a key frame";
    }
}

TEST_F(LiveViewTest, LongManualRecordingBecomesASeriesOfFilesThatAllDecode)
{
    LiveRecordEnvironment env = FastRecording();
    env.manualCutSeconds = 2;
    CRealPlayMdl::SetRecordEnvironment(env);
    const int32_t id = PlayingDevice();
    ASSERT_EQ(0, Recording(MC_MANUAL_RECORD_START, id, root));
    ASSERT_TRUE(WaitUntil([&] { return Events(MC_RECORD_FILE_CLOSED).size() >= 2; }, 10000));
    QThread::msleep(1200);  // the last file holds a key frame too
    ASSERT_EQ(0, Recording(MC_MANUAL_RECORD_STOP, id));
    ASSERT_TRUE(WaitUntil([&] {
        const auto e = Events(MC_RECORD_FILE_CLOSED);
        return !e.empty() && e.back().words[5] == 0;
    }));
    const std::vector<ClientMessage> closed = Events(MC_RECORD_FILE_CLOSED);
    ASSERT_GE(closed.size(), 3u);
    QStringList reported;
    for (size_t i = 0; i < closed.size(); ++i) {
        EXPECT_EQ(i + 1 < closed.size() ? 1 : 0, closed[i].words[5]) << i;
        reported << FileNameOf(closed[i]);
    }
    EXPECT_EQ(reported, RecordFiles()) << "one file per report, in order";
    for (const QString& name : RecordFiles())
        EXPECT_GT(DecodedFrames(RecordFile(name)), 0) << name.toStdString();
}

TEST_F(LiveViewTest, LowFreeSpaceStopsManualRecordingsOnly)
{
    std::atomic<uint32_t> freeMb{101};
    LiveRecordEnvironment env = FastRecording();
    env.freeSpaceMb = [&](const QString&, uint32_t* mb) { *mb = freeMb; return true; };
    CRealPlayMdl::SetRecordEnvironment(env);
    const int32_t id = PlayingDevice();
    ASSERT_EQ(0, Recording(MC_MANUAL_RECORD_START, id, root));
    ASSERT_EQ(0, Recording(MC_PLAN_RECORD_START, id, root));
    QThread::msleep(400);
    EXPECT_TRUE(Events(MC_RECORD_FILE_CLOSED).empty()) << "101 MB is enough";
    freeMb = 100;
    ASSERT_TRUE(WaitUntil([&] { return Events(MC_RECORD_FILE_CLOSED).size() == 1; }));
    EXPECT_EQ(0, Events(MC_RECORD_FILE_CLOSED)[0].words[5]);
    QThread::msleep(300);
    EXPECT_EQ(1u, Events(MC_RECORD_FILE_CLOSED).size());
    EXPECT_TRUE(CMessageHub::Instance()->GetLogicMdl()->RealPlayMdl()->IsSessionRecording(
        CRealPlayMdl::LiveKey(id, 0))) << "the scheduled recording goes on";
}

TEST_F(LiveViewTest, ScheduledRecordingSnapshotAndStopAll)
{
    CRealPlayMdl::SetRecordEnvironment(FastRecording(2));
    const int32_t id = PlayingDevice();

    // Snapshot into a folder that does not exist yet.
    const QByteArray shot = root + "/shots/one.bmp";
    PostRequest(MC_SNAPSHOT, id, shot);
    ASSERT_EQ(0, AnswerOf(MC_SNAPSHOT));
    const QImage image(QString::fromLocal8Bit(shot));
    ASSERT_FALSE(image.isNull());
    EXPECT_GT(image.width(), 0);

    // A root ending in "/" gives no doubled separator.
    ASSERT_EQ(0, Recording(MC_PLAN_RECORD_START, id, root + "/"));
    EXPECT_EQ(-1, Recording(MC_PLAN_RECORD_START, id, root)) << "same window, already recording";
    ASSERT_EQ(1, RecordFiles().size());
    EXPECT_TRUE(kFileName.match(RecordFiles()[0]).hasMatch());
    // The scheduled cut goes on in a new file at once, as a manual cut does;
    // the plan check's next start finds it recording.
    ASSERT_TRUE(WaitUntil([&] { return Events(MC_RECORD_FILE_CLOSED).size() >= 1; }, 8000));
    const ClientMessage cut = Events(MC_RECORD_FILE_CLOSED)[0];
    EXPECT_EQ(1, cut.words[5]);
    EXPECT_EQ(kRecordFileScheduled, cut.words[7]);
    EXPECT_GE(RecordFiles().size(), 2);
    EXPECT_TRUE(CMessageHub::Instance()->GetLogicMdl()->RealPlayMdl()->IsSessionRecording(
        CRealPlayMdl::LiveKey(id, 0)));
    EXPECT_EQ(-1, Recording(MC_PLAN_RECORD_START, id, root)) << "still recording";

    EXPECT_EQ(1, Recording(MC_PLAN_RECORD_STOP_ALL, id));
    ASSERT_TRUE(WaitUntil([&] { return Events(MC_RECORD_FILE_CLOSED).back().words[5] == 0; }));
    EXPECT_EQ(-1, Recording(MC_PLAN_RECORD_STOP, id)) << "nothing records";
    for (const QString& name : RecordFiles())
        if (QFileInfo(RecordFile(name)).size() > 1024)
            EXPECT_GT(DecodedFrames(RecordFile(name)), 0) << name.toStdString();
}

// The files of a series as the live module opened them (event 9), in order.
QStringList OpenedFiles(const std::vector<ClientMessage>& opened, int32_t kind)
{
    QStringList names;
    for (const ClientMessage& e : opened)
        if (e.words[7] == kind)
            names << QString::fromLocal8Bit(reinterpret_cast<const char*>(&e.words[14]));
    return names;
}

QByteArray Bytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST_F(LiveViewTest, PlanCutsGoOnAtTheCutAndTheirFilesHoldTheStreamWithoutAGap)
{
    CRealPlayMdl::SetRecordEnvironment(FastRecording(2));
    const int32_t id = PlayingDevice();
    // A manual recording beside the plan holds the whole stream of the time.
    ASSERT_EQ(0, Recording(MC_MANUAL_RECORD_START, id, root));
    ASSERT_EQ(0, Recording(MC_PLAN_RECORD_START, id, root));
    auto planCuts = [&] {
        int n = 0;
        for (const ClientMessage& e : Events(MC_RECORD_FILE_CLOSED))
            n += e.words[7] == kRecordFileScheduled ? 1 : 0;
        return n;
    };
    ASSERT_TRUE(WaitUntil([&] { return planCuts() >= 3; }, 30000)) << planCuts() << " plan cuts";
    ASSERT_EQ(0, Recording(MC_PLAN_RECORD_STOP, id));
    QThread::msleep(200);  // the manual file goes on past the plan's end
    ASSERT_EQ(0, Recording(MC_MANUAL_RECORD_STOP, id));

    const std::vector<ClientMessage> opened = Events(MC_RECORD_FILE_OPENED);
    const QStringList manual = OpenedFiles(opened, kRecordFileManual);
    const QStringList plan = OpenedFiles(opened, kRecordFileScheduled);
    ASSERT_EQ(1, manual.size());
    ASSERT_GE(plan.size(), 4);
    const QByteArray whole = Bytes(RecordFile(manual[0]));
    // A file cut before its first key frame came stays empty (and is
    // deleted at its close); every other one begins with a key frame.
    QByteArray series;
    int written = 0;
    for (const QString& name : plan) {
        const QByteArray file = Bytes(RecordFile(name));
        if (file.isEmpty())
            continue;
        ++written;
        EXPECT_TRUE(file.startsWith(QByteArray("\0\0\1\xFC", 4)))
            << name.toStdString() << " begins with " << file.left(8).toHex().constData();
        series += file;
    }
    EXPECT_GE(written, 3);
    ASSERT_GT(series.size(), 4096);
    EXPECT_GE(whole.indexOf(series), 0) << "the plan files follow each other without a lost block";
}

TEST_F(LiveViewTest, ManualRecordingOfAWindowThatIsNotDecodedWritesTheStream)
{
    const int32_t id = PlayingDevice();
    CDecodeChannelManager::Instance()->ChangedDecodePort(0, 10, 11);  // the window is not shown
    ASSERT_EQ(0, Recording(MC_MANUAL_RECORD_START, id, root));
    ASSERT_EQ(1, RecordFiles().size());
    const QString path = RecordFile(RecordFiles()[0]);
    EXPECT_TRUE(WaitUntil([&] { return QFileInfo(path).size() > 4096; })) << QFileInfo(path).size() << " bytes";
    ASSERT_EQ(0, Recording(MC_MANUAL_RECORD_STOP, id));
    CDecodeChannelManager::Instance()->ChangedDecodePort(0, 0, 3);
    EXPECT_GT(DecodedFrames(path), 0);
}

// With the monitor handle behind the pump: the index holds each file from
// its opening and completes it at the close, and only a manual file moves
// the manual flags.
TEST_F(LiveViewTest, FilesAreIndexedFromTheirOpeningAndOnlyManualFilesMoveTheManualFlags)
{
    CRealPlayMdl::SetRecordEnvironment(FastRecording(1));
    CStorageManager::Destroy();  // the index of this test's operator
    targets.forward = true;
    const int32_t id = PlayingDevice();
    ASSERT_TRUE(WaitUntil([&] { return CMessageHub::Instance()->GetLiveWnd(kWnd)->deviceId == id; }));
    const QString key = CDataCenter::ChannelKey(id, 0);
    PlayWndState* state = CMessageHub::Instance()->GetLiveWnd(kWnd);
    auto rows = [&] {
        QList<RecordFileRow> out;
        CStorageManager::Instance()->QueryWndRecordsByTime(kWnd, 0, INT32_MAX, &out);
        return out;
    };

    // A plan cut while nobody records by hand leaves the flags down.
    ASSERT_EQ(0, Recording(MC_PLAN_RECORD_START, id, root));
    ASSERT_TRUE(WaitUntil([&] { return Events(MC_RECORD_FILE_CLOSED).size() >= 1; }, 8000));
    ASSERT_TRUE(WaitUntil([&] { return rows().size() >= 2; })) << "the next file is indexed at the cut";
    EXPECT_FALSE(dc->GetChannelFlag(key));
    EXPECT_FALSE(state->manualRecording.load());

    // A manual file is listed while it is written.
    ASSERT_EQ(0, Recording(MC_MANUAL_RECORD_START, id, root));
    ASSERT_TRUE(WaitUntil([&] { return state->manualRecording.load(); }));
    const QStringList manual = OpenedFiles(Events(MC_RECORD_FILE_OPENED), kRecordFileManual);
    ASSERT_EQ(1, manual.size());
    auto rowOf = [&](const QString& name, RecordFileRow* out) {
        for (const RecordFileRow& row : rows())
            if (QString::fromLocal8Bit(row.FilePath).endsWith("/" + name)) {
                *out = row;
                return true;
            }
        return false;
    };
    RecordFileRow row;
    ASSERT_TRUE(WaitUntil([&] { return rowOf(manual[0], &row); })) << "indexed at its opening";
    EXPECT_EQ(0u, row.FileSize);

    // The plan ends while the manual file grows: its flags stay up.
    ASSERT_EQ(0, Recording(MC_PLAN_RECORD_STOP, id));
    ASSERT_TRUE(WaitUntil([&] { return Events(MC_RECORD_FILE_CLOSED).back().words[5] == 0; }));
    QThread::msleep(200);  // the pump has handled the close
    EXPECT_TRUE(dc->GetChannelFlag(key));
    EXPECT_TRUE(state->manualRecording.load());

    QThread::msleep(1200);  // a key frame at least
    ASSERT_EQ(0, Recording(MC_MANUAL_RECORD_STOP, id));
    ASSERT_TRUE(WaitUntil([&] { return !state->manualRecording.load(); }));
    EXPECT_FALSE(dc->GetChannelFlag(key));
    ASSERT_TRUE(WaitUntil([&] { return rowOf(manual[0], &row) && row.FileSize > 0; })) << "completed at the close";
    EXPECT_EQ(uint32_t(QFileInfo(RecordFile(manual[0])).size() / 1024), row.FileSize);
    EXPECT_GE(row.EndTime, row.StartTime);
}

// A recorder killed with SIGKILL (a crash, a power cut) closes no file: on
// the next start every recording it wrote is in the index with its size and
// end, plays back, and is recycled in its turn.
TEST_F(LiveViewTest, AfterARecorderIsKilledEveryRecordingIsIndexedPlaysBackAndIsRecycled)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The recorder runs as a child that this test starts again; it records
    // into this test's folder, whose name it inherits.
    const char* sharedVariable = "HALVEX_TEST_KILLED_RECORDER_HOME";
    if (!qEnvironmentVariableIsSet(sharedVariable))
        qputenv(sharedVariable, QFile::encodeName(home.path()));
    const QString shared = QFile::decodeName(qgetenv(sharedVariable));
    const QString disk = shared + "/disk";
    const QByteArray records = QFile::encodeName(disk + "/Records");
    const QString operatorFolder = shared + "/User/operator";
    auto useSharedIndex = [&] {
        CStorageManager::Destroy();
        dc->SetOperatorFolder(operatorFolder);
    };
    auto listed = [&] {
        QList<RecordFileRow> rows;
        CStorageManager::Instance()->QueryWndRecordsByTime(kWnd, 0, INT32_MAX, &rows);
        return rows;
    };

    EXPECT_EXIT(
        {
            useSharedIndex();
            targets.forward = true;  // the monitor handle indexes the files
            const int32_t id = PlayingDevice();
            PostRequest(MC_MANUAL_RECORD_START, id, records);
            PostRequest(MC_PLAN_RECORD_START, id, records);
            const bool recording = AnswerOf(MC_MANUAL_RECORD_START) == 0 && ResultOf(MC_PLAN_RECORD_START) == 0 &&
                                   WaitUntil([&] {
                                       const QList<RecordFileRow> rows = listed();
                                       if (rows.size() != 2)
                                           return false;
                                       for (const RecordFileRow& row : rows)
                                           if (QFileInfo(QString::fromLocal8Bit(row.FilePath)).size() < 16384)
                                               return false;
                                       return true;
                                   }, 20000);
            std::fprintf(stderr, "recording: %d\n", recording ? 1 : 0);
            // The child's own home would outlive it.
            if (home.path() != shared)
                QDir(home.path()).removeRecursively();
            if (recording)
                std::raise(SIGKILL);
            std::_Exit(3);
        },
        ::testing::KilledBySignal(SIGKILL), "recording: 1");
    qunsetenv(sharedVariable);

    // The index's next start.
    useSharedIndex();
    const QList<RecordFileRow> rows = listed();
    ASSERT_EQ(2, rows.size()) << "the manual and the scheduled file";
    for (const RecordFileRow& row : rows) {
        const QString path = QString::fromLocal8Bit(row.FilePath);
        SCOPED_TRACE(path.toStdString());
        ASSERT_TRUE(QFileInfo(path).isFile());
        EXPECT_EQ(uint32_t(QFileInfo(path).size() / 1024), row.FileSize);
        EXPECT_GT(row.EndTime, row.StartTime) << "the end is the file's last write";
        QList<RecordFileRow> played;
        CStorageManager::Instance()->QueryWndRecordsByTime(kWnd, row.EndTime, row.EndTime, &played);
        EXPECT_EQ(2, played.size()) << "found by a playback of its last second";
        EXPECT_GT(DecodedFrames(path), 0);
    }

    // Recycling of the record disk takes both, oldest first.
    RecordSettings settings = CRecordSettingsStore::Instance()->Settings();
    settings.Disks = QStringList{disk};
    settings.IsCover = true;
    CRecordSettingsStore::Instance()->SetSettings(settings);
    QList<RecordFileRow> removed;
    CStorageManager::Instance()->RemoveFile(&removed);
    CRecordSettingsStore::Instance()->Reset();
    ASSERT_EQ(2, removed.size());
    for (const RecordFileRow& row : removed)
        EXPECT_FALSE(QFileInfo::exists(QString::fromLocal8Bit(row.FilePath)));
    EXPECT_TRUE(listed().isEmpty());
}

TEST(RecordFileClosed, SmallFilesAreDeletedLargerOnesKept)
{
    TempHome home;
    const QByteArray root = QDir(home.path()).filePath("rec").toLocal8Bit();
    QDir().mkpath(QString::fromLocal8Bit(root) + "/3");
    struct Case {
        const char* name;
        int bytes;
        bool kept;
    };
    const Case cases[] = {{"20240101000000000.h264", 0, false},
                          {"20240101000000001.h264", 1024, false},
                          {"20240101000000002.h264", 1025, true}};
    for (const Case& c : cases) {
        const QString path = QString::fromLocal8Bit(root) + "/3/" + c.name;
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(c.bytes, 'x'));
        file.close();
        ClientMessage e;
        e.words[kWordCode] = MC_RECORD_FILE_CLOSED;
        e.words[kWordKind] = MSG_EVENT;
        e.words[6] = 2;
        SetText(&e, 14, c.name);
        SetText(&e, 78, root);
        CMonitorHandle::Instance()->HandleEvent(e);
        EXPECT_EQ(c.kept, QFileInfo::exists(path)) << c.name;
    }
    // A name that leaves the window's folder touches nothing.
    QFile outside(QString::fromLocal8Bit(root) + "/keep.h264");
    ASSERT_TRUE(outside.open(QIODevice::WriteOnly));
    outside.close();
    ClientMessage e;
    e.words[kWordCode] = MC_RECORD_FILE_CLOSED;
    e.words[6] = 2;
    SetText(&e, 14, "../keep.h264");
    SetText(&e, 78, root);
    CMonitorHandle::Instance()->HandleEvent(e);
    EXPECT_TRUE(outside.exists());
}
