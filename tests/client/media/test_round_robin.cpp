// The round-robin tour: the worker's switching rule on an injected clock,
// appends racing the worker's steps, and the whole tour on the running
// library against simulated devices, each shown over its own second login.

#include "LoginTestSite.h"

#include <thread>

#include "MonitorHandle.h"
#include "MonitorProcess.h"
#include "PlayWndState.h"

namespace {

using Entry = QPair<int32_t, int32_t>;

// What the worker opened, in order: (device, channel, window).
struct Opens {
    std::mutex mutex;
    std::vector<std::array<int32_t, 3>> seen;
    CMonitorProcess::Opener Opener()
    {
        return [this](int32_t d, int32_t c, int32_t w) {
            std::lock_guard<std::mutex> lock(mutex);
            seen.push_back({d, c, w});
        };
    }
    std::vector<std::array<int32_t, 3>> Take()
    {
        std::lock_guard<std::mutex> lock(mutex);
        std::vector<std::array<int32_t, 3>> out;
        out.swap(seen);
        return out;
    }
};

TEST(RobinWorker, EachWindowSwitchesOncePerDwellAndWraps)
{
    Opens opens;
    std::atomic<int64_t> now{1000};
    CMonitorProcess worker(opens.Opener(), [&] { return now.load(); }, [] { return 10; });
    worker.AddDevice(36, 1, 0);
    worker.AddDevice(36, 2, 3);
    worker.AddDevice(38, 5, 0);
    worker.Clear(37);  // an empty slot is skipped
    EXPECT_FALSE(worker.AddDevice(39, CMonitorProcess::kDeviceLimit, 0));
    EXPECT_FALSE(worker.AddDevice(39, 1, 1024));
    EXPECT_EQ(worker.Windows(), QList<int32_t>({36, 37, 38}));

    struct Pass {
        int64_t at;
        std::vector<std::array<int32_t, 3>> opened;
    };
    const Pass passes[] = {
        {1000, {{1, 0, 36}, {5, 0, 38}}},  // fresh slots switch at once
        {1000, {}},
        {1010, {}},                         // the dwell is not over before it has passed
        {1011, {{2, 3, 36}, {5, 0, 38}}},  // a single device is shown again
        {1015, {}},
        {1022, {{1, 0, 36}, {5, 0, 38}}},  // the list wraps
    };
    for (const Pass& p : passes) {
        now = p.at;
        worker.Step();
        EXPECT_EQ(opens.Take(), p.opened) << "at " << p.at;
    }
    // Clearing all starts every list over, at once.
    worker.Clear(-1);
    worker.AddDevice(36, 4, 0);
    worker.AddDevice(36, 6, 0);
    worker.Step();
    EXPECT_EQ(opens.Take(), (std::vector<std::array<int32_t, 3>>{{4, 0, 36}}));
}

TEST(RobinWorker, AppendsRaceTheStepsSafely)
{
    std::atomic<int64_t> now{0};
    std::atomic<int> opened{0};
    CMonitorProcess worker([&](int32_t, int32_t, int32_t) { ++opened; }, [&] { return now.fetch_add(1); },
                           [] { return 0; });
    std::atomic<bool> done{false};
    std::atomic<bool> stepping{false};
    std::thread stepper([&] {
        while (!done) {
            worker.Step();
            stepping = true;
        }
    });
    while (!stepping)
        std::this_thread::yield();
    // Half the appends, then wait until the stepper has opened from them, so
    // steps and appends overlap however the threads are scheduled.
    constexpr int kAppends = 20000;
    for (int i = 0; i < kAppends; ++i) {
        worker.AddDevice(36 + i % 4, i + 1, 0);
        if (i == kAppends / 2) {
            EXPECT_TRUE(WaitUntil([&] { return opened > 0; }, 10000)) << "the stepper opens nothing";
        }
    }
    done = true;
    stepper.join();
    int total = 0;
    for (int w = 36; w <= 39; ++w)
        total += worker.Entries(w).size();
    EXPECT_EQ(total, kAppends);
    EXPECT_GT(opened.load(), 0);
}

// The tour on the running library: windows 36-39 registered, devices
// logged in; the worker's clock is the test's.
class RoundRobinTour : public LoginTestSite {
protected:
    void SetUp() override
    {
        LoginTestSite::SetUp();
        targets.forward = true;
        monitor = CMonitorHandle::Instance();
        monitor->Process()->SetClock([this] { return now.load(); });
        dc->SetRoundRobinTime(kDwell);
        for (int w = CMonitorHandle::kFirstRobinWindow; w <= CMonitorHandle::kLastRobinWindow; ++w)
            CMessageHub::Instance()->CreateLiveWnd(0x6E000000 + w, w);
    }

    // A site of `sites` devices, the first `n` added and logged in.
    std::vector<int32_t> LoggedInDevices(int n, int sites)
    {
        StartSite(sites);
        std::vector<int32_t> ids;
        for (int i = 0; i < n; ++i)
            ids.push_back(Add(Record(i)));
        for (int32_t id : ids)
            EXPECT_TRUE(WaitUntil([&] { return dc->GetLoginState(id) == CLoginDeviceMdl::kStateLoggedIn; }, 10000));
        return ids;
    }

    // (2, 13) results so far, per window 36-39.
    std::array<std::vector<int32_t>, 4> RobinOpens()
    {
        std::array<std::vector<int32_t>, 4> perWindow;
        for (const CallerCall& c : calls.Of(EVENT_CAT_VIDEO, EVENT_ROBIN_VIDEO_OPENED)) {
            EXPECT_EQ(c.value, 0) << "device " << c.device;
            EXPECT_EQ(c.extra, LOGIN_STATE_LOGGED_IN) << "the login state of the device record";
            perWindow[size_t(c.data1 - CMonitorHandle::kFirstRobinWindow)].push_back(c.device);
        }
        return perWindow;
    }
    size_t RobinOpenCount()
    {
        return calls.Of(EVENT_CAT_VIDEO, EVENT_ROBIN_VIDEO_OPENED).size();
    }
    // Waits until the worker has made `passes` more passes.
    void WaitPasses(int passes)
    {
        const int target = monitor->Process()->StepCount() + passes;
        EXPECT_TRUE(WaitUntil([&] { return monitor->Process()->StepCount() >= target; }));
    }

    static constexpr int kDwell = 10;
    std::atomic<int64_t> now{1700000000};
    CMonitorHandle* monitor = nullptr;
};

TEST_F(RoundRobinTour, TooFewDevicesStartNothing)
{
    StartSite(1);
    const int32_t id = Add(Record(0));
    EXPECT_FALSE(monitor->StartRoundRobin(1)) << "one device";
    EXPECT_FALSE(monitor->StartRoundRobin(4));
    EXPECT_FALSE(monitor->StartRoundRobin(2)) << "no such layout";
    EXPECT_FALSE(monitor->AddRobinDevice(id, 0)) << "no tour runs";
    EXPECT_EQ(CMessageHub::Instance()->robinActive, 0);
    EXPECT_FALSE(monitor->Process()->IsRunning());
}

TEST_F(RoundRobinTour, FourWindowsDealSixDevicesAndSwitchOncePerDwell)
{
    const std::vector<int32_t> ids = LoggedInDevices(6, 7);

    // Mode 4 needs five devices; with six they are dealt 2, 2, 1, 1.
    ASSERT_EQ(dc->GetDeviceCount(), 6);
    ASSERT_TRUE(Tessel_Client_RoundRobin(4));
    EXPECT_EQ(CMessageHub::Instance()->robinActive, 1);
    EXPECT_EQ(CMessageHub::Instance()->robinMode, 4);
    CMonitorProcess* worker = monitor->Process();
    EXPECT_EQ(worker->Entries(36), QList<Entry>({{ids[0], 0}, {ids[4], 0}}));
    EXPECT_EQ(worker->Entries(37), QList<Entry>({{ids[1], 0}, {ids[5], 0}}));
    EXPECT_EQ(worker->Entries(38), QList<Entry>({{ids[2], 0}}));
    EXPECT_EQ(worker->Entries(39), QList<Entry>({{ids[3], 0}}));

    // The first devices show at once, each over a second login of its own.
    ASSERT_TRUE(WaitUntil([&] { return RobinOpenCount() == 4; }, 10000));
    using PerWindow = std::array<std::vector<int32_t>, 4>;
    EXPECT_EQ(RobinOpens(), (PerWindow{{{ids[0]}, {ids[1]}, {ids[2]}, {ids[3]}}}));
    for (int i = 0; i < 4; ++i) {
        Tessel_DeviceInfo d{};
        dc->CopyDeviceByID(ids[i], &d);
        EXPECT_GE(d.RobinLoginHandle, 1) << i;
        EXPECT_NE(d.RobinLoginHandle, d.LoginHandle) << i;
        EXPECT_TRUE(WaitUntil([&] { return sim.Observe(i).linksNow == 2; })) << i;
        EXPECT_TRUE(WaitUntil([&] { return sim.Observe(i).liveStreamsNow == 1; })) << i;
    }
    for (int w = 36; w <= 39; ++w)
        EXPECT_TRUE(WaitUntil([&] { return CMessageHub::Instance()->GetLiveWnd(w)->playState == 2; })) << w;

    // The clock stands: no window switches however often the worker looks.
    WaitPasses(3);
    now += kDwell;
    WaitPasses(3);
    EXPECT_EQ(RobinOpenCount(), 4u);

    // Past the dwell every window switches once: 36 and 37 to their second
    // devices, 38 and 39 show their only device again.
    now += 1;
    ASSERT_TRUE(WaitUntil([&] { return RobinOpenCount() == 8; }, 10000));
    WaitPasses(3);
    EXPECT_EQ(RobinOpens(),
              (PerWindow{{{ids[0], ids[4]}, {ids[1], ids[5]}, {ids[2], ids[2]}, {ids[3], ids[3]}}}));
    EXPECT_TRUE(WaitUntil([&] { return sim.Observe(4).linksNow == 2 && sim.Observe(5).linksNow == 2; }));
    EXPECT_TRUE(WaitUntil([&] { return sim.Observe(0).liveStreamsNow == 0; })) << "window 36 let device 0 go";

    // A device added meanwhile joins window 36 + (7 mod 4).
    Tessel_DeviceInfo record = Record(6);
    const int32_t added = Add(record);
    ASSERT_TRUE(monitor->AddRobinDevice(added, 0));
    EXPECT_EQ(worker->Entries(39), QList<Entry>({{ids[3], 0}, {added, 0}}));

    // Stop: the worker ends, the windows close, the flag clears.
    ASSERT_TRUE(Tessel_Client_RoundRobin(0));
    EXPECT_FALSE(worker->IsRunning());
    EXPECT_EQ(CMessageHub::Instance()->robinActive, 0);
    for (int w = 36; w <= 39; ++w)
        EXPECT_EQ(CMessageHub::Instance()->GetLiveWnd(w)->use, 0) << w;
    for (int i : {2, 3, 4, 5})
        EXPECT_TRUE(WaitUntil([&] { return sim.Observe(i).liveStreamsNow == 0; })) << i;
}

}  // namespace
