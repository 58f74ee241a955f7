// The check thread with the program's own actions on the real library and
// five simulated devices: the first LAN search goes to their loopback
// addresses only, and the daily synchronisation at its minute sets the clock
// of each device once.
#include <atomic>

#include "BridgeTestSupport.h"
#include "CCheckThread.h"
#include "SimTestSite.h"

namespace {

QDateTime At(int day, int hour, int minute, int second = 0)
{
    return QDateTime(QDate(2026, 1, day), QTime(hour, minute, second));
}

class CheckThreadSite : public BridgeTest {
protected:
    void SetUp() override
    {
        BridgeTest::SetUp();
        site = devsim::MakeSite(5, std::string());
        std::string error;
        ASSERT_TRUE(StartOnOwnLoopback(sim, site, &error)) << error;
        WriteSearchTargets(sim);
        ASSERT_EQ(client->userLogin(QStringLiteral("admin"), QString::fromLatin1(kTestAdminPassword), 0), 1);
        // No window opens the devices' live video when they log in.
        for (int wnd = 0; wnd < 5; ++wnd)
            Tessel_Client_SetWndStreamType(wnd, 2);
        for (int i = 0; i < sim.deviceCount(); ++i) {
            const devsim::DeviceSpec d = sim.device(i);
            ASSERT_GE(Tessel_Client_AddDeviceByIP(0, d.port, d.user.c_str(), d.password.c_str(), DEV_FAC_SDK,
                                                  d.address.c_str(), 0),
                      1);
        }
    }
    void TearDown() override
    {
        BridgeTest::TearDown();
        sim.Stop();
    }

    // Devices logged in on both links whose login has set their clock: the
    // login state is set before the login's own clock set, and every login is
    // followed by the round-robin login.
    int LoggedIn()
    {
        Tessel_DeviceInfo devices[36];
        int count = 0;
        Tessel_Client_GetDeviceList(1, devices, &count);
        int n = 0;
        for (int i = 0; i < count; ++i)
            n += devices[i].LoginState == LOGIN_STATE_LOGGED_IN && devices[i].RobinLoginHandle >= 1 ? 1 : 0;
        for (int i = 0; i < sim.deviceCount(); ++i)
            if (ClockSets(i) == 0)
                return 0;
        return n;
    }
    size_t ClockSets(int device) { return sim.Observe(device).timeSets.size(); }

    devsim::DeviceSimulator sim;
    devsim::SiteSpec site;
};

}  // namespace

TEST_F(CheckThreadSite, FindsTheDevicesAndSetsEachClockOnceADay)
{
    ASSERT_TRUE(WaitUntil([&] { return LoggedIn() == 5; }, 15000));
    std::vector<size_t> before;
    for (int i = 0; i < 5; ++i)
        before.push_back(ClockSets(i));

    CheckSchedule schedule;
    schedule.syncOn = true;
    schedule.syncSecond = 12 * 3600;
    std::atomic<qint64> now{At(6, 11, 59, 58).toSecsSinceEpoch()};
    std::atomic<int> reads{0};
    CCheckThread::Actions actions = CCheckThread::LibraryActions();
    actions.clock = [&] {
        ++reads;
        return QDateTime::fromSecsSinceEpoch(now);
    };
    CCheckThread thread(actions, &schedule);
    thread.startRunning();
    ASSERT_TRUE(WaitUntil([&] { return reads >= 3; }, 5000));

    now = At(6, 12, 0, 1).toSecsSinceEpoch();
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(WaitUntil([&] { return ClockSets(i) == before[i] + 1; }, 10000)) << "device " << i;
    const int readsThen = reads;
    ASSERT_TRUE(WaitUntil([&] { return reads >= readsThen + 4; }, 5000));   // more passes in 12:00
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(ClockSets(i), before[i] + 1) << "device " << i << ": once a day";

    now = At(7, 12, 0, 2).toSecsSinceEpoch();
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(WaitUntil([&] { return ClockSets(i) == before[i] + 2; }, 10000)) << "device " << i;
    thread.stopRunning();
}
