// The monitor handle: what it posts for each live-view call (seen by
// recording modules behind the real router), and, on the running library
// against a simulated device, what it makes of the answers and events that
// the pump hands back: opens and closes raised to the caller, snapshots,
// recordings stopped and reported by a close of all windows, and a lost link
// that logs the device in again and reopens its window.

#include "LoginTestSite.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSemaphore>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "../core/EngineTestSupport.h"
#include "ConfigureMdl.h"
#include "MonitorHandle.h"
#include "PlayWndState.h"
#include "RealPlayMdl.h"
#include "TesselClient.h"
#include "tovarin.h"

namespace {

uintptr_t NewHandle()
{
    static std::atomic<uintptr_t> next{0x6D000001};
    return next++;
}

class PostedModules : public CModuleFactory {
public:
    CRealPlayMdl* CreateRealPlay(CProcessBase* r) override { return new Recording<CRealPlayMdl>(r, &journal, "live"); }
    CConfigureMdl* CreateConfigure(CProcessBase* r) override
    {
        return new Recording<CConfigureMdl>(r, &journal, "configure");
    }
    Journal journal;
};

// Hands everything on and counts the reopen answers the monitor handle took.
struct CountingTargets : CPumpTargets {
    void MonitorResponse(const ClientMessage& request, const ClientMessage& response) override
    {
        CPumpTargets::MonitorResponse(request, response);
        handled += response.Code() == MC_REOPEN_PARKED ? 1 : 0;
    }
    std::atomic<int> handled{0};
};

// The library running with recording live and configuration modules.
class MonitorPosts : public ::testing::Test {
protected:
    void SetUp() override
    {
        CMessageHub::SetModuleFactory(&modules);
        Tessel_Client_Init(0, nullptr, nullptr);
        monitor = CMonitorHandle::Instance();
    }
    void TearDown() override
    {
        Tessel_Client_UnInit();
        CAppThread::SetDispatchTargets(nullptr);
        CMessageHub::SetModuleFactory(nullptr);
    }

    // A registered window bound to device 7, channel 2 (active when `use`).
    PlayWndState* Window(int wndNo, bool use)
    {
        CMessageHub* hub = CMessageHub::Instance();
        if (!hub->GetLiveWnd(wndNo))
            hub->CreateLiveWnd(NewHandle(), wndNo);
        PlayWndState* s = hub->GetLiveWnd(wndNo);
        s->use = use ? 1 : 0;
        s->deviceId = 7;
        s->channel = 2;
        return s;
    }

    // What reached a module: messages of that module, in arrival order, up
    // to and without the marker `until` (a message with that code and word 6).
    std::vector<ModuleMessage> Until(const char* module, int32_t code, int32_t word6)
    {
        std::vector<ModuleMessage> seen;
        EXPECT_TRUE(WaitUntil([&] {
            seen.clear();
            for (const JournalEntry& e : modules.journal.Entries()) {
                if (e.who != module || (e.what != "request" && e.what != "event"))
                    continue;
                if (e.message.Code() == code && e.message.words[6] == word6)
                    return true;
                seen.push_back(e.message);
            }
            return false;
        }));
        return seen;
    }

    TempHome home;
    PostedModules modules;
    CountingTargets answers;
    CMonitorHandle* monitor = nullptr;
};

// A live module still inside the monitor handle while the library ends: its
// handler of the remove-all marker takes the handle, waits until its thread
// is told to stop, then opens a window nobody registered.
struct EndingModules : CModuleFactory {
    class Live : public Recording<CRealPlayMdl> {
    public:
        Live(CProcessBase* router, EndingModules* owner)
            : Recording<CRealPlayMdl>(router, &owner->journal, "live"), m_owner(owner) {}
        int HandleEvent(const ModuleMessage& m) override
        {
            if (m.Code() != MC_REMOVE_ALL_DONE)
                return Recording<CRealPlayMdl>::HandleEvent(m);
            CMonitorHandle* monitor = CMonitorHandle::Instance();
            m_owner->entered.release();
            {
                std::unique_lock<std::mutex> lock(m_stopMutex);
                m_stopAsked.wait_for(lock, std::chrono::minutes(2), [&] { return m_stopping; });
            }
            m_owner->opened = monitor->OpenVideo(7, 0, 30, 0, 1);
            return 0;
        }
        bool Stop(unsigned long timeoutMs = ULONG_MAX) override
        {
            {
                std::lock_guard<std::mutex> lock(m_stopMutex);
                m_stopping = true;
            }
            m_stopAsked.notify_all();
            return Recording<CRealPlayMdl>::Stop(timeoutMs);
        }

    private:
        EndingModules* m_owner;
        std::mutex m_stopMutex;
        std::condition_variable m_stopAsked;
        bool m_stopping = false;
    };
    CRealPlayMdl* CreateRealPlay(CProcessBase* r) override { return new Live(r, this); }

    Journal journal;
    QSemaphore entered;
    std::atomic<bool> opened{false};
};

struct PtzCase {
    int command;
    int32_t code;  // 0: nothing is posted
    int32_t word6, word11;
};

TEST_F(MonitorPosts, PtzCommandsBecomeTheirConfigurationRequests)
{
    Window(5, true);
    Window(6, false);
    const int value = 3, word3 = 11, word4 = 12;
    const PtzCase cases[] = {
        {0, MC_PTZ_DIRECTION, value, 0},         {7, MC_PTZ_DIRECTION, value, 0},
        {8, MC_PTZ_LENS, value, 0},              {13, MC_PTZ_LENS, value, 0},
        {14, 0, 0, 0},                           {15, 0, 0, 0},
        {16, 0, 0, 0},                           {17, MC_PTZ_PRESET_SET, value, word3},
        {18, MC_PTZ_PRESET_REMOVE, value, word3}, {19, MC_PTZ_PRESET_GOTO, value, word3},
        {20, 0, 0, 0},                           {25, 0, 0, 0},
        {26, MC_PTZ_TOUR_ADD_POINT, word3, word4}, {27, MC_PTZ_TOUR_REMOVE_POINT, word3, 0},
        {28, MC_PTZ_TOUR_RUN, value, 0},         {29, MC_PTZ_TOUR_RUN, value, 0},
        {30, MC_PTZ_TOUR_CLEAR, value, 0},       {31, 0, 0, 0},
        {-1, 0, 0, 0},                           {255, 0, 0, 0},
    };
    for (const PtzCase& c : cases)
        monitor->SendPTZCommand(5, c.command, value, word3, word4);
    // An idle window, an unknown one and a negative number post nothing.
    monitor->SendPTZCommand(6, 0, value, word3, word4);
    monitor->SendPTZCommand(40, 0, value, word3, word4);
    monitor->SendPTZCommand(-1, 0, value, word3, word4);
    monitor->SendPTZCommand(5, 30, 99, 0, 0);  // the marker

    const std::vector<ModuleMessage> seen = Until("configure", MC_PTZ_TOUR_CLEAR, 99);
    size_t next = 0;
    for (const PtzCase& c : cases) {
        if (c.code == 0)
            continue;
        SCOPED_TRACE(c.command);
        ASSERT_LT(next, seen.size());
        const ModuleMessage& m = seen[next++];
        EXPECT_EQ(m.Code(), c.code);
        EXPECT_EQ(m.Kind(), MSG_REQUEST);
        EXPECT_EQ(m.words[4], 2) << "channel";
        EXPECT_EQ(m.words[5], c.command);
        EXPECT_EQ(m.words[6], c.word6);
        EXPECT_EQ(m.words[10], 7) << "device";
        EXPECT_EQ(m.words[11], c.word11);
        EXPECT_EQ(m.words[12], word3) << "the stop flag of a move";
    }
    EXPECT_EQ(next, seen.size()) << "commands without a request posted something";
}

TEST_F(MonitorPosts, CloseAllMarksOnlyTheHighestActiveWindow)
{
    for (int w = 0; w < 6; ++w)
        Window(w, w == 1 || w == 3 || w == 4);
    CMessageHub::Instance()->GetLiveWnd(3)->manualRecording = true;
    EXPECT_EQ(monitor->CloseAllVideo(false), 3);
    for (int w = 0; w < 6; ++w)
        EXPECT_EQ(CMessageHub::Instance()->GetLiveWnd(w)->use, 0) << w;
    Window(2, true);
    EXPECT_EQ(monitor->CloseAllVideo(true), 1);
    // A single close carries the window's manual-recording flag.
    Window(3, true)->manualRecording = true;
    EXPECT_TRUE(monitor->CloseVideobyWnd(3, 0));
    EXPECT_FALSE(monitor->CloseVideobyWnd(3, 0)) << "idle now";
    // Round-robin windows: 39 carries the mark.
    for (int w = CMonitorHandle::kFirstRobinWindow; w <= CMonitorHandle::kLastRobinWindow; ++w)
        Window(w, w == 36 || w == 39);
    EXPECT_EQ(monitor->CloseAllRobinVideo(false), 2);
    monitor->PostRemoveAllDevice();  // the marker (its word 6 is 0)

    std::vector<std::array<int32_t, 4>> closes;  // code, window, word 6, mark
    for (const ModuleMessage& m : Until("live", MC_REMOVE_ALL_DONE, 0))
        closes.push_back({m.Code(), m.words[5], m.words[6], m.words[13]});
    const std::vector<std::array<int32_t, 4>> expected = {
        {MC_CLOSE_BY_WINDOW, 1, 0, 0},    {MC_CLOSE_BY_WINDOW, 3, 0, 0},    {MC_CLOSE_BY_WINDOW, 4, 0, 1},
        {MC_CLOSE_BY_WINDOW, 2, 0, 0},    {MC_CLOSE_BY_WINDOW, 3, 1, 0},    {MC_CLOSE_ROBIN_WINDOW, 36, 0, 0},
        {MC_CLOSE_ROBIN_WINDOW, 39, 0, 1},
    };
    EXPECT_EQ(closes, expected);
}

TEST_F(MonitorPosts, AnOpenWaitsForItsWindowUntilItIsRegisteredOrClosed)
{
    int32_t untouched[4] = {-5, -5, -5, -5};
    EXPECT_TRUE(monitor->GetColorInfo(20, &untouched[0], &untouched[1], &untouched[2], &untouched[3]));
    EXPECT_EQ(untouched[0], -5) << "no state: nothing written";

    CMessageHub::Instance()->LockOpen();
    EXPECT_FALSE(monitor->OpenVideo(7, 0, 21, 0, 1)) << "open-locked";
    CMessageHub::Instance()->UnlockOpen();

    // Opens for windows nobody registered yet: 20 is closed before it comes,
    // 22's device is removed, 23 and the tour window 37 are covered by a
    // close of all windows; 21 opens when it is registered, with the latest
    // of its opens.
    EXPECT_TRUE(monitor->OpenVideo(7, 0, 23, 0, 1));
    EXPECT_TRUE(monitor->OpenVideoForRobin(8, 0, 37, 0, 1));
    EXPECT_EQ(monitor->CloseAllVideo(true), 0);
    EXPECT_EQ(monitor->CloseAllRobinVideo(true), 0);
    EXPECT_TRUE(monitor->OpenVideo(7, 0, 20, 0, 1));
    EXPECT_TRUE(monitor->OpenVideo(9, 0, 21, 0, 1));
    EXPECT_TRUE(monitor->OpenVideo(7, 1, 21, 1, 1));
    EXPECT_TRUE(monitor->OpenVideo(8, 0, 22, 0, 1));
    EXPECT_FALSE(monitor->CloseVideobyWnd(20, 0)) << "nothing to close yet";
    monitor->PostRemoveDevice(8, 0, 1);
    const uintptr_t late = NewHandle();
    for (int wnd : {20, 22, 23, 37})
        EXPECT_EQ(Tessel_Client_CreatePlayWindow(wnd, NewHandle(), 0), 0);
    EXPECT_EQ(Tessel_Client_CreatePlayWindow(21, late, 0), 0);

    PlayWndState* s = CMessageHub::Instance()->GetLiveWnd(21);
    EXPECT_EQ(s->playState, 1);
    EXPECT_EQ(s->use, 1);
    EXPECT_EQ(s->deviceId, 7);
    EXPECT_EQ(s->channel, 1);
    EXPECT_EQ(s->streamType, 1);
    // A second open of the active window closes it first.
    EXPECT_TRUE(monitor->OpenVideo(7, 1, 21, 0, 0));
    // The round-robin open of an active window closes it with 153 and opens with 167.
    EXPECT_TRUE(monitor->OpenVideoForRobin(8, 0, 21, 0, 1));
    monitor->PostRemoveAllDevice();

    std::vector<std::pair<int32_t, int32_t>> posted;  // code, window
    std::vector<ModuleMessage> seen = Until("live", MC_REMOVE_ALL_DONE, 0);
    for (const ModuleMessage& m : seen)
        if (m.Code() != MC_REMOVE_DEVICE)
            posted.push_back({m.Code(), m.Code() == MC_CLOSE_BY_WINDOW || m.Code() == MC_CLOSE_ROBIN_WINDOW
                                            ? m.words[5] : m.words[12]});
    const std::vector<std::pair<int32_t, int32_t>> expected = {
        {MC_OPEN_VIDEO, 21}, {MC_CLOSE_BY_WINDOW, 21}, {MC_OPEN_VIDEO, 21},
        {MC_CLOSE_ROBIN_WINDOW, 21}, {MC_OPEN_ROBIN_VIDEO, 21}};
    ASSERT_EQ(posted, expected) << "an open for a closed window or a removed device ran";
    const ModuleMessage& open = seen[1];
    ASSERT_EQ(open.Code(), MC_OPEN_VIDEO);
    EXPECT_EQ(open.words[4], 1);
    EXPECT_EQ(open.words[5], 1);
    EXPECT_EQ(open.words[6], 1);
    EXPECT_EQ(open.words[10], 7);
    EXPECT_EQ(open.ptr[kSlotWindowHandle], intptr_t(late));
}

// A removal moves the later devices one window down: a device's open that
// still waits for its window moves with it.
TEST_F(MonitorPosts, AWaitingOpenFollowsItsDeviceToItsNewWindow)
{
    EXPECT_TRUE(monitor->OpenVideo(9, 0, 25, 0, 1));
    monitor->PostChangedWnd(9, 24, 0, 0, 0);
    EXPECT_EQ(Tessel_Client_CreatePlayWindow(25, NewHandle(), 0), 0);
    const uintptr_t moved = NewHandle();
    EXPECT_EQ(Tessel_Client_CreatePlayWindow(24, moved, 0), 0);
    monitor->PostRemoveAllDevice();

    std::vector<ModuleMessage> opens;
    for (const ModuleMessage& m : Until("live", MC_REMOVE_ALL_DONE, 0))
        if (m.Code() == MC_OPEN_VIDEO)
            opens.push_back(m);
    ASSERT_EQ(opens.size(), 1u) << "the old window opened too, or the new one not";
    EXPECT_EQ(opens[0].words[10], 9);
    EXPECT_EQ(opens[0].words[12], 24);
    EXPECT_EQ(opens[0].ptr[kSlotWindowHandle], intptr_t(moved));
}

TEST(MonitorLifetime, AModuleInsideTheMonitorHandleWhileTheLibraryEndsFindsItWhole)
{
    TempHome home;
    EndingModules modules;
    CMessageHub::SetModuleFactory(&modules);
    Tessel_Client_Init(0, nullptr, nullptr);
    CMonitorHandle::Instance()->PostRemoveAllDevice();
    ASSERT_TRUE(modules.entered.tryAcquire(1, 60000)) << "the live module never took the marker";
    Tessel_Client_UnInit();
    CMessageHub::SetModuleFactory(nullptr);
    EXPECT_TRUE(modules.opened) << "the open of the ending module did not wait for its window";
}

TEST_F(MonitorPosts, AnswerToAReopenOpensTheParkedVideoOnce)
{
    Window(9, false);
    ClientMessage parked;
    parked.words[4] = 1;    // channel
    parked.words[5] = 9;    // window
    parked.words[6] = 1;    // reopen flag
    parked.words[10] = 7;   // device
    parked.words[12] = 0;   // stream type
    const int key = monitor->ParkMessage(parked);
    CAppThread::SetDispatchTargets(&answers);
    // Request 282 reaches the (recording) configuration module, which
    // answers with its word 20; the pump hands the answer back to the handle.
    for (int repeat = 0; repeat < 2; ++repeat) {
        ClientMessage reopen;
        reopen.words[kWordCode] = MC_REOPEN_PARKED;
        reopen.words[kWordKind] = MSG_REQUEST;
        reopen.words[kWordParkKey] = key;
        reopen.words[20] = 1;
        PostClientMessage(reopen);
    }
    ASSERT_TRUE(WaitUntil([&] { return answers.handled == 2; }));
    monitor->PostRemoveAllDevice();
    std::vector<ModuleMessage> seen = Until("live", MC_REMOVE_ALL_DONE, 0);
    ASSERT_EQ(seen.size(), 1u) << "the second answer finds nothing parked";
    EXPECT_EQ(seen[0].Code(), MC_OPEN_VIDEO);
    EXPECT_EQ(seen[0].words[4], 1);
    EXPECT_EQ(seen[0].words[10], 7);
    EXPECT_EQ(seen[0].words[12], 9);
    ClientMessage none;
    EXPECT_EQ(monitor->TakeParkedMessage(key, &none), -1);
}

// The running library against simulated devices; the pump hands the monitor
// handle its answers and events.
class MonitorOnline : public LoginTestSite {
protected:
    void SetUp() override
    {
        LoginTestSite::SetUp();
        targets.forward = true;
        monitor = CMonitorHandle::Instance();
    }

    uintptr_t RegisterWindow(int wndNo)
    {
        const uintptr_t handle = NewHandle();
        CMessageHub::Instance()->CreateLiveWnd(handle, wndNo);
        return handle;
    }

    std::vector<CallerCall> Opened(int32_t id, int32_t result)
    {
        std::vector<CallerCall> out;
        for (const CallerCall& c : calls.Of(EVENT_CAT_VIDEO, EVENT_VIDEO_OPENED, id))
            if (c.value == result)
                out.push_back(c);
        return out;
    }

    // A logged-in device playing in window `wnd`; its ID.
    int32_t PlayingDevice(int wnd)
    {
        StartSite(1);
        const int32_t id = Add(Record(0));
        EXPECT_TRUE(WaitUntil([&] { return dc->GetLoginState(id) == CLoginDeviceMdl::kStateLoggedIn; }));
        const uintptr_t handle = RegisterWindow(wnd);
        EXPECT_TRUE(monitor->OpenVideo(id, 0, wnd, 0, 1));
        EXPECT_TRUE(WaitUntil([&] { return Opened(id, 0).size() == 1; }));
        EXPECT_TRUE(WaitUntil([&] { return Tovarin_SinkFrameCount(handle) > 3; }, 20000));
        return id;
    }

    CMonitorHandle* monitor = nullptr;
};

TEST_F(MonitorOnline, ADeviceLoggedInBeforeItsWindowExistsOpensWhenTheWindowIsRegistered)
{
    SetRights(1 << 0);  // live view: the login opens the device's window
    StartSite(1);
    const int32_t id = Add(Record(0));
    // The login reports the device logged in once its open of window 0 is
    // through; the window is registered only after that.
    ASSERT_TRUE(WaitUntil([&] { return Statuses(id, LOGIN_STATE_LOGGED_IN) >= 1; }, 30000));
    EXPECT_TRUE(Opened(id, 0).empty());

    const uintptr_t handle = NewHandle();
    ASSERT_EQ(Tessel_Client_CreatePlayWindow(0, handle, 0), 0);
    ASSERT_TRUE(WaitUntil([&] { return Opened(id, 0).size() == 1; }, 30000)) << "the window was never opened";
    EXPECT_TRUE(WaitUntil([&] { return Tovarin_SinkFrameCount(handle) > 3; }, 30000));
}

TEST_F(MonitorOnline, AWindowClosedBeforeItIsRegisteredStaysClosedAndPreviewsLater)
{
    SetRights(1 << 0);
    StartSite(1);
    const int32_t id = Add(Record(0));
    ASSERT_TRUE(WaitUntil([&] { return Statuses(id, LOGIN_STATE_LOGGED_IN) >= 1; }, 30000));
    ASSERT_EQ(Tessel_Client_StopPreview(0), 1);
    const uintptr_t handle = NewHandle();
    ASSERT_EQ(Tessel_Client_CreatePlayWindow(0, handle, 0), 0);
    EXPECT_EQ(CMessageHub::Instance()->GetLiveWnd(0)->use, 0) << "the closed window's open ran";
    EXPECT_EQ(dc->GetVideoState(id), 0);

    ASSERT_EQ(Tessel_Client_StartPreview(0, 0), 1);
    ASSERT_TRUE(WaitUntil([&] { return Opened(id, 0).size() == 1; }, 30000)) << "the preview opened nothing";
    EXPECT_TRUE(WaitUntil([&] { return Tovarin_SinkFrameCount(handle) > 3; }, 30000));
}

TEST_F(MonitorOnline, ALostLinkIsTheDeviceOfTheFamilyThatReportedIt)
{
    // A device-protocol device and a web-services camera, each with login
    // handle 1 in its own family.
    site = devsim::MakeSite(2, std::string());
    for (devsim::DeviceSpec& d : site.devices)
        d.password = "pw" + std::to_string(d.index);
    site.devices[1].family = 1;
    site.devices[1].port = 8000;
    std::string error;
    ASSERT_TRUE(StartOnOwnLoopback(sim, site, &error)) << error;
    const int32_t first = Add(Record(0));
    Tessel_DeviceInfo camera = Record(1);
    camera.DevFac = DEV_FAC_ONVIF;
    const int32_t second = Add(camera);
    for (int32_t id : {first, second})
        ASSERT_TRUE(WaitUntil([&] { return dc->GetLoginState(id) == CLoginDeviceMdl::kStateLoggedIn; }, 30000));
    Tessel_DeviceInfo a{}, b{};
    // Both logins of each device (the second for the round robin) are done.
    ASSERT_TRUE(WaitUntil([&] {
        return dc->CopyDeviceByID(first, &a) && dc->CopyDeviceByID(second, &b) && a.RobinLoginHandle >= 1 &&
               b.RobinLoginHandle >= 1;
    }, 30000));
    // Each family numbers its logins from 1 in a fresh process; after other
    // tests in this one the numbers differ and the case cannot be made.
    if (a.LoginHandle != b.LoginHandle)
        GTEST_SKIP() << "the case needs equal login handles (run it in a process of its own)";
    const int loginsOfFirst = sim.Observe(0).loginsAccepted;
    const int loginsOfSecond = sim.Observe(1).loginsAccepted;

    RegisterWindow(1);
    ASSERT_TRUE(monitor->OpenVideo(second, 0, 1, 0, 1));
    ASSERT_TRUE(WaitUntil([&] { return Opened(second, 0).size() == 1; }, 30000));
    // The camera's stream falls silent: its connection reports the link lost.
    sim.SilenceStream(1, 0, 0, true);
    EXPECT_TRUE(WaitUntil([&] { return sim.Observe(1).loginsAccepted > loginsOfSecond; }, 90000))
        << "the silent camera was never logged in again";
    EXPECT_EQ(sim.Observe(0).loginsAccepted, loginsOfFirst) << "the other family's device was taken for it";
}

TEST_F(MonitorOnline, OpenCloseSnapshotAndRecordingReachTheCaller)
{
    StartSite(1);
    const int32_t id = Add(Record(0));
    ASSERT_TRUE(WaitUntil([&] { return dc->GetLoginState(id) == CLoginDeviceMdl::kStateLoggedIn; }));
    const int wnd = 1;  // inside the decode range
    const uintptr_t handle = RegisterWindow(wnd);
    PlayWndState* state = CMessageHub::Instance()->GetLiveWnd(wnd);

    ASSERT_TRUE(monitor->OpenVideo(id, 0, wnd, 0, 1));
    ASSERT_TRUE(WaitUntil([&] { return Opened(id, 0).size() == 1; }));
    EXPECT_EQ(Opened(id, 0)[0].channel, 0);
    EXPECT_EQ(state->playState, 2);
    EXPECT_EQ(state->use, 1);
    EXPECT_TRUE(WaitUntil([&] { return Tovarin_SinkFrameCount(handle) > 3; }));

    // Snapshot: (2, 3) with the window, the result, the path and the caller word.
    const QString picture = home.path() + "/shot.bmp";
    ASSERT_TRUE(monitor->CapturePicture(wnd, picture.toLocal8Bit().constData(), 77));
    ASSERT_TRUE(WaitUntil([&] { return calls.Of(EVENT_CAT_VIDEO, EVENT_SNAPSHOT, id).size() == 1; }));
    const CallerCall shot = calls.Of(EVENT_CAT_VIDEO, EVENT_SNAPSHOT, id)[0];
    EXPECT_EQ(shot.channel, wnd);
    EXPECT_EQ(shot.value, 0);
    EXPECT_EQ(shot.text, picture.toLocal8Bit());
    EXPECT_EQ(shot.extra, 77);
    EXPECT_TRUE(QFileInfo(picture).size() > 0);

    // The answer to a login of a logged-in device reports it logged in,
    // never as state 0.
    const int before = Statuses(id, LOGIN_STATE_LOGGED_IN);
    monitor->LoginDevice(id);
    ASSERT_TRUE(WaitUntil([&] { return Statuses(id, LOGIN_STATE_LOGGED_IN) == before + 1; }));
    EXPECT_EQ(Statuses(id, 0), 0);

    // A manual recording marks the window, then the close of all windows
    // stops it, reports it and leaves the file for the index.
    const QByteArray root = QDir(home.path()).filePath("rec").toLocal8Bit();
    monitor->StartManualRecord(state, root.constData());
    ASSERT_TRUE(WaitUntil([&] { return state->manualRecording.load(); }));
    const QString folder = QString::fromLocal8Bit(root) + "/" + QString::number(wnd + 1);
    auto recording = [&] {
        const QStringList files = QDir(folder).entryList(QDir::Files);
        return files.size() == 1 ? QFileInfo(folder + "/" + files[0]) : QFileInfo();
    };
    ASSERT_TRUE(WaitUntil([&] { return recording().size() > 4096; }));
    const QString file = recording().filePath();

    dc->CloseSemaphoreOfCloses().Drain();
    EXPECT_EQ(monitor->CloseAllVideo(false), 1);
    ASSERT_TRUE(WaitUntil([&] { return calls.Of(EVENT_CAT_VIDEO, EVENT_VIDEO_CLOSED, id).size() == 1; }));
    const CallerCall closed = calls.Of(EVENT_CAT_VIDEO, EVENT_VIDEO_CLOSED, id)[0];
    EXPECT_EQ(closed.channel, 0);
    EXPECT_EQ(closed.value, wnd);
    EXPECT_TRUE(dc->CloseSemaphoreOfCloses().TryAcquire(0)) << "the marked close released the wait";
    ASSERT_TRUE(WaitUntil([&] {
        std::lock_guard<std::mutex> lock(targets.mutex);
        for (const ClientMessage& e : targets.monitorEvents)
            if (e.Code() == MC_RECORD_FILE_CLOSED)
                return e.words[5] == 0;
        return false;
    })) << "the close reported the recording, not continued";
    EXPECT_TRUE(QFileInfo::exists(file)) << "larger than 1024 bytes: kept for the index";
    EXPECT_FALSE(dc->GetChannelFlag(CDataCenter::ChannelKey(id, 0)));
    EXPECT_FALSE(state->manualRecording);
    EXPECT_EQ(state->use, 0);

    // A channel the device does not have: (2, 0) -1 names the device and
    // channel, and the window is free again.
    ASSERT_TRUE(monitor->OpenVideo(id, 9, wnd, 0, 0));
    ASSERT_TRUE(WaitUntil([&] { return Opened(id, -1).size() == 1; }));
    EXPECT_EQ(Opened(id, -1)[0].channel, 9);
    EXPECT_EQ(state->use, 0);
    EXPECT_EQ(state->playState, 0);
}

namespace {

// Counts the logged refusals of scheduled-recording requests.
std::atomic<int> g_planRefusalLines{0};
QtMessageHandler g_previousHandler = nullptr;

void CountPlanRefusals(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (text.contains(QLatin1String("scheduled recording request")))
        ++g_planRefusalLines;
    if (g_previousHandler)
        g_previousHandler(type, context, text);
}

}  // namespace

TEST_F(MonitorOnline, APlanRefusalIsLoggedOncePerChangeOfState)
{
    const int32_t id = PlayingDevice(1);
    ASSERT_FALSE(HasFailure());

    auto answers = [&](int32_t code) {
        int n = 0;
        for (const ClientMessage& r : targets.Responses())
            n += r.Code() == code ? 1 : 0;
        return n;
    };
    g_planRefusalLines = 0;
    g_previousHandler = qInstallMessageHandler(CountPlanRefusals);
    const QByteArray root = QDir(home.path()).filePath("rec").toLocal8Bit();
    // The plan check asks every few seconds: the first start records, every
    // repeat is refused; then stops, then starts again.
    for (int i = 0; i < 6; ++i)
        monitor->StartPlanRecord(0, root);
    ASSERT_TRUE(WaitUntil([&] { return answers(MC_PLAN_RECORD_START) == 6; }, 20000));
    for (int i = 0; i < 4; ++i)
        monitor->StopPlanRecord(0);
    ASSERT_TRUE(WaitUntil([&] { return answers(MC_PLAN_RECORD_STOP) == 4; }, 20000));
    for (int i = 0; i < 3; ++i)
        monitor->StartPlanRecord(0, root);
    ASSERT_TRUE(WaitUntil([&] { return answers(MC_PLAN_RECORD_START) == 9; }, 20000));
    // Everything before the login's answer has been handled.
    const size_t statuses = calls.Of(EVENT_CAT_DEVICE, EVENT_DEVICE_STATUS, id).size();
    monitor->LoginDevice(id);
    ASSERT_TRUE(WaitUntil([&] { return calls.Of(EVENT_CAT_DEVICE, EVENT_DEVICE_STATUS, id).size() > statuses; }, 20000));
    qInstallMessageHandler(g_previousHandler);
    // One line for each refusal that differs from the one before it since
    // the last success; the repeated starts of a window that records are no
    // refusal: here only the refused stop.
    int changes = 0, refusals = 0;
    const std::pair<int32_t, int32_t> recording(MC_PLAN_RECORD_START, 0);
    std::pair<int32_t, int32_t> last(0, 0);
    for (const ClientMessage& r : targets.Responses()) {
        if (r.Code() != MC_PLAN_RECORD_START && r.Code() != MC_PLAN_RECORD_STOP)
            continue;
        const std::pair<int32_t, int32_t> answer(r.Code(), r.Result());
        if (r.Result() == 0) {
            last = answer == recording ? recording : std::make_pair(0, 0);
            continue;
        }
        ++refusals;
        if (last == recording && r.Code() == MC_PLAN_RECORD_START)
            continue;
        if (last != answer)
            ++changes;
        last = answer;
    }
    EXPECT_GE(refusals, 9 - 3);
    EXPECT_EQ(changes, g_planRefusalLines.load()) << "one line per refused state, not one per check";
    EXPECT_EQ(1, g_planRefusalLines.load());
    monitor->StopPlanRecord(0);
    ASSERT_TRUE(WaitUntil([&] { return answers(MC_PLAN_RECORD_STOP) == 5; }, 20000));
}

// The plan check asks for the start every few seconds while the window
// records, and files are cut on the way: none of it is a refusal.
TEST_F(MonitorOnline, AHealthyPlanRecordingLogsNoRefusalAcrossItsCuts)
{
    LiveRecordEnvironment env;
    env.periodMs = 100;
    env.planCutSeconds = [] { return 1; };
    CRealPlayMdl::SetRecordEnvironment(env);
    const int32_t id = PlayingDevice(1);
    ASSERT_FALSE(HasFailure());
    const auto closedFiles = [&] {
        std::lock_guard<std::mutex> lock(targets.mutex);
        int n = 0;
        for (const ClientMessage& e : targets.monitorEvents)
            n += e.Code() == MC_RECORD_FILE_CLOSED && e.words[10] == id ? 1 : 0;
        return n;
    };
    g_planRefusalLines = 0;
    g_previousHandler = qInstallMessageHandler(CountPlanRefusals);
    const QByteArray root = QDir(home.path()).filePath("rec").toLocal8Bit();
    const bool cut = WaitUntil([&] {
        monitor->StartPlanRecord(0, root);  // as the plan check does
        return closedFiles() >= 2;
    }, 20000);
    // Every request asked so far has been answered.
    const size_t statuses = calls.Of(EVENT_CAT_DEVICE, EVENT_DEVICE_STATUS, id).size();
    monitor->LoginDevice(id);
    WaitUntil([&] { return calls.Of(EVENT_CAT_DEVICE, EVENT_DEVICE_STATUS, id).size() > statuses; }, 20000);
    qInstallMessageHandler(g_previousHandler);
    CRealPlayMdl::SetRecordEnvironment(LiveRecordEnvironment());
    ASSERT_TRUE(cut) << "the plan files were cut";
    EXPECT_EQ(0, g_planRefusalLines.load());
    monitor->StopPlanRecord(0);
}

namespace {

// The single number a statement selects from a SQLite file, on a connection
// of the test's own; -1 when the file or the statement fails.
int SelectNumber(const QString& file, const QString& sql)
{
    int number = -1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "monitor-test-reader");
        db.setDatabaseName(file);
        QSqlQuery query(db);
        if (QFileInfo::exists(file) && db.open() && query.exec(sql) && query.next())
            number = query.value(0).toInt();
    }
    QSqlDatabase::removeDatabase("monitor-test-reader");
    return number;
}

}  // namespace

// Another operator logs in while a recording runs: the switch closes it, and
// its file goes into the index of the operator who recorded it.
TEST_F(MonitorOnline, ARecordingClosedAfterAnOperatorSwitchIsIndexedInItsOwnSession)
{
    const QString alice = home.path() + "/User/alice";
    const QString bob = home.path() + "/User/bob";
    QDir().mkpath(alice);
    QDir().mkpath(bob);
    Tessel_UserInfo user{};
    ASSERT_EQ(API_SUCCESS, dc->BeginOperatorSession(alice, "alice", user));
    const int32_t id = PlayingDevice(1);
    ASSERT_FALSE(HasFailure());
    PlayWndState* state = CMessageHub::Instance()->GetLiveWnd(1);
    const QByteArray root = QDir(home.path()).filePath("rec").toLocal8Bit();
    monitor->StartManualRecord(state, root.constData());
    const QString folder = QString::fromLocal8Bit(root) + "/2";
    ASSERT_TRUE(WaitUntil([&] {
        const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files);
        return files.size() == 1 && files[0].size() > 4096;
    }));

    // The switch closes the window's video while the device is still known,
    // so the manual file is always closed. Its report is held on the pump
    // (the switch gives up waiting for the close) and reaches the index only
    // once the switch is complete.
    QSemaphore arrived, go;
    std::atomic<bool> held{false};
    targets.SetBeforeForward([&](const ClientMessage& e) {
        if (e.Code() == MC_RECORD_FILE_CLOSED && e.words[10] == id && !held.exchange(true)) {
            arrived.release();
            go.acquire();
        }
    });
    ASSERT_EQ(API_SUCCESS, dc->BeginOperatorSession(bob, "bob", user));
    const bool closed = arrived.tryAcquire(1, 10000);
    go.release();
    ASSERT_TRUE(closed);
    const QString count = "SELECT COUNT(*) FROM ManualRecord";
    EXPECT_TRUE(WaitUntil([&] { return SelectNumber(alice + "/storage.db", count) == 1; }));
    EXPECT_NE(1, SelectNumber(bob + "/storage.db", count));
    targets.SetBeforeForward(nullptr);
}

// A query and a setting before anybody logged in do not keep the stores of
// the application directory: after the login they are the operator's.
TEST_F(MonitorOnline, StoresAskedBeforeTheLoginAreTheOperatorsAfterIt)
{
    dc->SetOperatorFolder(QString());
    EXPECT_EQ(0, Tessel_Client_CountRecordByDate(20240101));
    AlarmSettings settings;
    ASSERT_EQ(1, Tessel_Client_SetAlarmSettings(5, &settings));

    const QString alice = home.path() + "/User/alice";
    QDir().mkpath(alice);
    Tessel_UserInfo user{};
    ASSERT_EQ(API_SUCCESS, dc->BeginOperatorSession(alice, "alice", user));
    RecordPlanSection plan{3, 1, 1, 0, 86399};
    ASSERT_EQ(1, Tessel_Client_SetRecordPlan(&plan));
    ASSERT_EQ(1, Tessel_Client_SetAlarmSettings(7, &settings));

    EXPECT_TRUE(WaitUntil([&] {
        return SelectNumber(alice + "/storage.db", "SELECT COUNT(*) FROM Plan WHERE Wnd=3") == 1;
    }));
    EXPECT_TRUE(WaitUntil([&] {
        return SelectNumber(alice + "/alarmSetting.db", "SELECT COUNT(*) FROM Alarm WHERE DevID=7") == 7;
    }));
    EXPECT_NE(1, SelectNumber(home.file("storage.db"), "SELECT COUNT(*) FROM Plan"));
    EXPECT_EQ(0, SelectNumber(home.file("alarmSetting.db"), "SELECT COUNT(*) FROM Alarm WHERE DevID=7"));
    // What was set before the login is not the operator's.
    AlarmSettings read;
    EXPECT_NE(1, Tessel_Client_GetAlarmSettings(5, &read));
}

TEST_F(MonitorOnline, LoginOfALoggedInDeviceReportsOnceAndLeavesItAlone)
{
    SetRights(1);  // live view: a login opens the device's window
    StartSite(2);
    const uintptr_t handle = RegisterWindow(0);
    const int32_t id = Add(Record(0));
    ASSERT_TRUE(WaitUntil([&] { return Opened(id, 0).size() == 1; }, 8000));
    ASSERT_TRUE(WaitUntil([&] { return Tovarin_SinkFrameCount(handle) > 3; }));
    auto answers = [&] {
        int n = 0;
        for (const ClientMessage& r : targets.Responses())
            n += r.Code() == MC_LOGIN_DEVICE ? 1 : 0;
        return n;
    };
    const size_t statuses = calls.Of(EVENT_CAT_DEVICE, EVENT_DEVICE_STATUS, id).size();
    const int logins = sim.Observe(0).loginsAccepted;
    ASSERT_EQ(Tessel_Client_LoginDevice(id), 1);
    ASSERT_TRUE(WaitUntil([&] { return answers() == 1; }));
    // Everything the answer caused has reached the caller before a later
    // device's own reports.
    Tessel_DeviceInfo wrong = Record(1);
    SetFieldText(wrong.PassWord, "not-the-password");
    const int32_t failing = Add(wrong);
    ASSERT_TRUE(WaitUntil([&] { return !calls.Of(EVENT_CAT_DEVICE, EVENT_DEVICE_STATUS, failing).empty(); }));
    const std::vector<CallerCall> after = calls.Of(EVENT_CAT_DEVICE, EVENT_DEVICE_STATUS, id);
    ASSERT_EQ(after.size(), statuses + 1) << "one report of the state";
    EXPECT_EQ(after.back().value, LOGIN_STATE_LOGGED_IN);
    EXPECT_EQ(sim.Observe(0).loginsAccepted, logins) << "the device was not touched";
    EXPECT_EQ(Opened(id, 0).size(), 1u) << "its video was not opened again";
    EXPECT_TRUE(calls.Of(EVENT_CAT_VIDEO, EVENT_VIDEO_CLOSED, id).empty());

    // A login that fails reports the device's own reason, which no answer
    // code overwrites.
    ASSERT_EQ(Tessel_Client_LoginDevice(failing), 1);
    ASSERT_TRUE(WaitUntil([&] { return answers() == 2; }));
    const size_t failingReports = calls.Of(EVENT_CAT_DEVICE, EVENT_DEVICE_STATUS, failing).size();
    ASSERT_TRUE(WaitUntil([&] {
        return calls.Of(EVENT_CAT_DEVICE, EVENT_DEVICE_STATUS, failing).size() > failingReports;
    }, 20000)) << "the retry reports again";
    for (const CallerCall& c : calls.Of(EVENT_CAT_DEVICE, EVENT_DEVICE_STATUS, failing))
        EXPECT_EQ(c.value, LOGIN_STATE_WRONG_PASSWORD);
}

TEST_F(MonitorOnline, ASnapshotThatCannotBeTakenIsReportedAsFailed)
{
    const int wnd = 1;
    const int32_t id = PlayingDevice(wnd);
    ASSERT_FALSE(HasFailure());

    // A folder that is a file: the picture cannot be written.
    QFile blocker(home.path() + "/blocker");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QByteArray path = (home.path() + "/blocker/shot.bmp").toLocal8Bit();
    ASSERT_EQ(Tessel_Client_CapturePicture(wnd, 0, path.data(), 41), 1);
    ASSERT_TRUE(WaitUntil([&] { return calls.Of(EVENT_CAT_VIDEO, EVENT_SNAPSHOT, id).size() == 1; }))
        << "the failure was never reported";
    const CallerCall failed = calls.Of(EVENT_CAT_VIDEO, EVENT_SNAPSHOT, id)[0];
    EXPECT_LT(failed.value, 0);
    EXPECT_EQ(failed.channel, wnd);
    EXPECT_EQ(failed.extra, 41);
    EXPECT_EQ(failed.text, path);

    // The same window still takes a good one.
    QByteArray good = (home.path() + "/shot.bmp").toLocal8Bit();
    ASSERT_EQ(Tessel_Client_CapturePicture(wnd, 0, good.data(), 42), 1);
    ASSERT_TRUE(WaitUntil([&] { return calls.Of(EVENT_CAT_VIDEO, EVENT_SNAPSHOT, id).size() == 2; }));
    EXPECT_EQ(calls.Of(EVENT_CAT_VIDEO, EVENT_SNAPSHOT, id)[1].value, 0);
}

TEST_F(MonitorOnline, ARemovedDeviceKeepsNoLinkWhileTheOthersKeepTheirs)
{
    StartSite(2);
    const int32_t first = Add(Record(0));
    const int32_t second = Add(Record(1));
    Tessel_DeviceInfo a{}, b{};
    // Both logins of each device (the second for the round robin) are done.
    ASSERT_TRUE(WaitUntil([&] {
        return dc->CopyDeviceByID(first, &a) && dc->CopyDeviceByID(second, &b) && a.RobinLoginHandle >= 1 &&
               b.RobinLoginHandle >= 1 && a.LoginHandle >= 1 && b.LoginHandle >= 1;
    }, 30000));
    ASSERT_TRUE(WaitUntil([&] { return sim.Observe(0).linksNow == 2 && sim.Observe(1).linksNow == 2; }));

    const QByteArray identifier = FieldText(a.Clound) + "_" + FieldText(a.MAC);
    ASSERT_EQ(Tessel_Client_RemoveDeviceByID(identifier.constData(), 0), 1);
    ASSERT_TRUE(WaitUntil([&] { return !calls.Of(EVENT_CAT_DEVICE, EVENT_DEVICE_REMOVED, first).empty(); }));
    EXPECT_TRUE(WaitUntil([&] { return sim.Observe(0).linksNow == 0; })) << "the removed device is still logged in";
    EXPECT_FALSE(dc->CopyDeviceByID(first, &a));
    EXPECT_EQ(sim.Observe(1).linksNow, 2);
    EXPECT_EQ(dc->GetLoginState(second), CLoginDeviceMdl::kStateLoggedIn);
}

TEST_F(MonitorOnline, RequestsOfEveryReloginAreAnsweredAndLeaveNoPendingEntry)
{
    StartSite(1);
    const int32_t id = Add(Record(0));
    CMessageHub* hub = CMessageHub::Instance();
    Tessel_DeviceInfo d{};
    auto bothLogins = [&] {
        return dc->GetLoginState(id) == CLoginDeviceMdl::kStateLoggedIn && dc->CopyDeviceByID(id, &d) &&
               d.LoginHandle >= 1 && d.RobinLoginHandle >= 1;
    };
    ASSERT_TRUE(WaitUntil(bothLogins, 30000));
    ASSERT_TRUE(WaitUntil([&] { return hub->PendingRequestCount() == 0; })) << "the first login's requests";
    const int before = hub->PendingRequestCount();

    for (int round = 0; round < 100; ++round) {
        const int accepted = sim.Observe(0).loginsAccepted;
        sim.DropLinks(0);
        ASSERT_TRUE(WaitUntil([&] { return sim.Observe(0).loginsAccepted >= accepted + 2 && bothLogins(); }, 30000))
            << "round " << round;
    }
    // A snapshot that fails is answered too.
    const int wnd = 1;
    RegisterWindow(wnd);
    ASSERT_TRUE(monitor->OpenVideo(id, 0, wnd, 0, 1));
    ASSERT_TRUE(WaitUntil([&] { return Opened(id, 0).size() == 1; }));
    QFile blocker(home.path() + "/blocker");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(monitor->CapturePicture(wnd, (home.path() + "/blocker/x.bmp").toLocal8Bit().constData(), i));
    ASSERT_TRUE(WaitUntil([&] { return calls.Of(EVENT_CAT_VIDEO, EVENT_SNAPSHOT, id).size() == 3; }));
    EXPECT_TRUE(WaitUntil([&] { return hub->PendingRequestCount() == before; }))
        << hub->PendingRequestCount() << " requests wait for ever";
}

TEST(PendingRequests, ARequestThatIsNeverAnsweredHasABoundedLife)
{
    static std::atomic<int64_t> now{1000};
    CMessageHub::SetPendingClockForTest([] { return now.load(); });
    CMessageHub* hub = CMessageHub::Instance();
    const int before = hub->PendingRequestCount();
    ClientMessage lost;
    lost.words[kWordCode] = MC_ROBIN_LOGIN;
    lost.words[kWordKind] = MSG_REQUEST;
    hub->AddPendingRequest(lost);
    EXPECT_EQ(hub->PendingRequestCount(), before + 1);
    now += CMessageHub::kPendingLifeSeconds - 1;
    ClientMessage waiting = lost;
    hub->AddPendingRequest(waiting);
    EXPECT_EQ(hub->PendingRequestCount(), before + 2) << "both still within their life";
    now += 120;
    ClientMessage later = lost;
    hub->AddPendingRequest(later);
    EXPECT_EQ(hub->PendingRequestCount(), before + 2) << "the first outlived its life";
    ClientMessage out;
    EXPECT_NE(hub->TakePendingRequest(lost.Sequence(), &out), 0);
    EXPECT_EQ(hub->TakePendingRequest(waiting.Sequence(), &out), 0);
    EXPECT_EQ(hub->TakePendingRequest(later.Sequence(), &out), 0);
    CMessageHub::SetPendingClockForTest(nullptr);
}

TEST_F(MonitorOnline, ACameraLostWithoutAStreamIsLoggedInAgainWhenItReturns)
{
    site = devsim::MakeSite(1, std::string());
    site.devices[0].password = "pw0";
    site.devices[0].family = 1;
    site.devices[0].port = 8000;
    std::string error;
    ASSERT_TRUE(StartOnOwnLoopback(sim, site, &error)) << error;
    Tessel_DeviceInfo camera = Record(0);
    camera.DevFac = DEV_FAC_ONVIF;
    const int32_t id = Add(camera);
    ASSERT_TRUE(WaitUntil([&] { return dc->GetLoginState(id) == CLoginDeviceMdl::kStateLoggedIn; }, 30000));
    const int logins = sim.Observe(0).loginsAccepted;

    sim.PowerOff(0);
    ASSERT_TRUE(WaitUntil([&] { return Statuses(id, LOGIN_STATE_NOT_FOUND) >= 1; }, 30000))
        << "the camera's loss never reached the caller";
    EXPECT_NE(dc->GetLoginState(id), CLoginDeviceMdl::kStateLoggedIn);
    ASSERT_TRUE(sim.PowerOn(0));
    EXPECT_TRUE(WaitUntil([&] {
        return sim.Observe(0).loginsAccepted > logins && dc->GetLoginState(id) == CLoginDeviceMdl::kStateLoggedIn;
    }, 60000)) << "the camera was not logged in again";
}

TEST_F(MonitorOnline, LostLinkLogsInAgainAndReopensTheWindow)
{
    SetRights(1);  // live view: a login opens the device's window
    StartSite(1);
    const uintptr_t handle = RegisterWindow(0);
    PlayWndState* state = CMessageHub::Instance()->GetLiveWnd(0);
    const int32_t id = Add(Record(0));
    ASSERT_TRUE(WaitUntil([&] { return Opened(id, 0).size() == 1; }, 8000));
    ASSERT_TRUE(WaitUntil([&] { return Tovarin_SinkFrameCount(handle) > 3; }));
    EXPECT_EQ(dc->GetVideoState(id), 2) << "the live side marks the video open";
    EXPECT_EQ(state->reconnect, 1);

    // A round-robin login exists too; the lost link ends it as well.
    auto robinHandle = [&] {
        Tessel_DeviceInfo d{};
        dc->CopyDeviceByID(id, &d);
        return d.RobinLoginHandle;
    };
    ClientMessage robin;
    robin.words[kWordCode] = MC_ROBIN_LOGIN;
    robin.words[kWordKind] = MSG_REQUEST;
    robin.words[10] = id;
    PostClientMessage(robin);
    ASSERT_TRUE(WaitUntil([&] { return robinHandle() >= 1; }));

    sim.PowerOff(0);
    ASSERT_TRUE(WaitUntil([&] { return state->waitingForDevice.load(); }));
    ASSERT_TRUE(WaitUntil([&] { return robinHandle() == 0; }));
    ASSERT_TRUE(WaitUntil([&] { return calls.Of(EVENT_CAT_DEVICE, EVENT_DEVICE_STATUS, id).size() >= 2; }, 8000))
        << "the login module tries the device again while it is off";
    ASSERT_TRUE(sim.PowerOn(0));
    ASSERT_TRUE(WaitUntil([&] { return Statuses(id, LOGIN_STATE_LOGGED_IN) >= 2; }, 10000));
    ASSERT_TRUE(WaitUntil([&] { return Opened(id, 0).size() == 2; }, 8000)) << "the window opens again";
    EXPECT_EQ(state->playState, 2);
    EXPECT_FALSE(state->waitingForDevice);
    const int frames = Tovarin_SinkFrameCount(handle);
    EXPECT_TRUE(WaitUntil([&] { return Tovarin_SinkFrameCount(handle) > frames + 3; }));
}

}  // namespace
