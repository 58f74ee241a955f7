// The login module on the running library against simulated devices: the
// login and what it sets up on the device, failing logins in the retry
// queue, disconnections and the way back, requests 202 and 203, alarms from
// the device to the caller, and re-addressing.

#include "LoginTestSite.h"

#include <QFile>
#include <QSemaphore>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "OnvifConnect.h"
#include "XMLDeviceInfo.h"
#include "PlayWndState.h"
#include "setwerk_records.h"

namespace {

// Posts a request of the API side (as the handles do) for one device.
void PostRequest(int32_t code, int32_t deviceId)
{
    ClientMessage m;
    m.words[kWordCode] = code;
    m.words[kWordKind] = MSG_REQUEST;
    m.words[10] = deviceId;
    PostClientMessage(m);
}

void PostEvent(int32_t code, int32_t deviceId, int32_t word11)
{
    ClientMessage m;
    m.words[kWordCode] = code;
    m.words[kWordKind] = MSG_EVENT;
    m.words[10] = deviceId;
    m.words[11] = word11;
    PostClientMessage(m);
}

}  // namespace

TEST_F(LoginTestSite, QueuedDeviceLogsInAndIsSetUp)
{
    StartSite(1);
    const int32_t id = Add(Record(0));
    ASSERT_GT(id, 0);
    ASSERT_TRUE(WaitUntil([&] { return Statuses(id, LOGIN_STATE_LOGGED_IN) == 1; }));
    const std::vector<CallerCall> status = calls.Of(EVENT_CAT_DEVICE, EVENT_DEVICE_STATUS, id);
    EXPECT_EQ(status.back().channel, 0);
    EXPECT_EQ(status.back().text, QByteArray::fromStdString(sim.device(0).address));

    EXPECT_EQ(dc->GetLoginState(id), CLoginDeviceMdl::kStateLoggedIn);
    Tessel_DeviceInfo stored{};
    ASSERT_TRUE(dc->CopyDeviceByID(id, &stored));
    EXPECT_GE(stored.LoginHandle, 1);
    EXPECT_EQ(stored.Channel, 2) << "the record takes the channel count the login told";
    EXPECT_EQ(stored.Reachability, 0);

    // On the device: the event channel on, the login record read, the clock set.
    const devsim::DeviceObservations seen = sim.Observe(0);
    EXPECT_EQ(seen.alarmListenersNow, 1);
    EXPECT_TRUE(probe.SawConfigRead(CLoginDeviceMdl::kLoginInfoCommand));
    EXPECT_GE(seen.timeSets.size(), 1u);
    TalkCapability words{};
    EXPECT_EQ(dc->GetTalkCapability(id, &words), 0) << "the login record is kept";

    // Events of the login to the API side: logged in (20), state (1), record changed (no: 202 only).
    ASSERT_TRUE(WaitUntil([&] { return targets.CountEvents(MC_DEVICE_LOGGED_IN, id) == 1; }));
    ASSERT_TRUE(WaitUntil([&] { return targets.CountEvents(MC_DEVICE_STATUS, id, 0) == 1; }));
    EXPECT_TRUE(Login()->FirstQueue().isEmpty());
    EXPECT_TRUE(Login()->RetryQueue().isEmpty());

    // Request 202 for a logged-in device answers 1 without touching the device.
    const int loginsBefore = sim.Observe(0).loginAttempts;
    PostRequest(MC_LOGIN_DEVICE, id);
    ASSERT_TRUE(WaitUntil([&] { return targets.Responses().size() == 1; }));
    EXPECT_EQ(targets.Responses()[0].Code(), MC_LOGIN_DEVICE);
    EXPECT_EQ(targets.Responses()[0].Result(), 1);
    EXPECT_EQ(sim.Observe(0).loginAttempts, loginsBefore);

    // 203 forgets only a device that is not logged in (a 202 behind it marks its end).
    PostRequest(MC_FORGET_DEVICE_STATE, id);
    PostRequest(MC_LOGIN_DEVICE, id);
    ASSERT_TRUE(WaitUntil([&] { return targets.Responses().size() == 2; }));
    EXPECT_TRUE(dc->CopyDeviceByID(id, &stored));
}

TEST_F(LoginTestSite, FailingLoginsAnswerAndCycleWhileTheFirstQueueGoesFirst)
{
    StartSite(3);
    Tessel_DeviceInfo wrong = Record(0);
    SetFieldText(wrong.PassWord, "not-the-password");
    const int32_t failing = Add(wrong);
    ASSERT_TRUE(WaitUntil([&] { return Statuses(failing, LOGIN_STATE_WRONG_PASSWORD) >= 2; }))
        << "a wrong password is reported and tried again";
    EXPECT_EQ(dc->GetLoginState(failing), 0);
    EXPECT_TRUE(Login()->RetryQueue().contains(failing));

    // Two devices queued now are served before the failing one comes again.
    const size_t mark = probe.Logins().size();
    const int32_t b = Add(Record(1));
    const int32_t c = Add(Record(2));
    ASSERT_TRUE(WaitUntil([&] {
        return Statuses(b, LOGIN_STATE_LOGGED_IN) == 1 && Statuses(c, LOGIN_STATE_LOGGED_IN) == 1;
    }));
    const std::vector<std::string> logins = probe.Logins();
    const std::string failingAddress = sim.device(0).address;
    int failingBetween = 0;
    bool sawB = false, sawC = false;
    for (size_t i = mark; i < logins.size() && !(sawB && sawC); ++i) {
        sawB = sawB || logins[i] == sim.device(1).address;
        sawC = sawC || logins[i] == sim.device(2).address;
        failingBetween += logins[i] == failingAddress ? 1 : 0;
    }
    EXPECT_LE(failingBetween, 1) << "at most the attempt that was under way";
    ASSERT_TRUE(WaitUntil([&] { return Statuses(failing, LOGIN_STATE_WRONG_PASSWORD) >= 4; }))
        << "the failing device keeps cycling";

    // A failed request 202 is answered with its failure, an unknown device with -1.
    PostRequest(MC_LOGIN_DEVICE, failing);
    PostRequest(MC_LOGIN_DEVICE, 999);
    ASSERT_TRUE(WaitUntil([&] { return targets.Responses().size() == 2; }, 8000));
    EXPECT_EQ(targets.Responses()[0].Result(), -2);
    EXPECT_EQ(targets.Responses()[1].Result(), -1);

    // 203 forgets the device that is not logged in; the loop then drops it.
    PostRequest(MC_FORGET_DEVICE_STATE, failing);
    ASSERT_TRUE(WaitUntil([&] { Tessel_DeviceInfo d{}; return !dc->CopyDeviceByID(failing, &d); }));
    ASSERT_TRUE(WaitUntil([&] { return !Login()->RetryQueue().contains(failing); }, 8000));
}

TEST_F(LoginTestSite, UnknownIdentifierLeavesBothQueuesWithoutSpinning)
{
    Login()->QueueLogin(4711);
    Login()->QueueRetryLogin(4712);
    ASSERT_TRUE(WaitUntil([&] { return Login()->FirstQueue().isEmpty() && Login()->RetryQueue().isEmpty(); }));
    EXPECT_TRUE(probe.Logins().empty());
}

TEST_F(LoginTestSite, LostDeviceIsMarkedAndLogsInAgainWhenItReturns)
{
    StartSite(1);
    const int32_t id = Add(Record(0));
    ASSERT_TRUE(WaitUntil([&] { return dc->GetLoginState(id) == CLoginDeviceMdl::kStateLoggedIn; }));
    Tessel_DeviceInfo stored{};
    ASSERT_TRUE(dc->CopyDeviceByID(id, &stored));
    const int32_t handle = stored.LoginHandle;
    // Its video plays (the live side's mark), so a lost link queues it again.
    dc->SetVideoState(id, 2);

    sim.PowerOff(0);
    ASSERT_TRUE(WaitUntil([&] { return dc->GetLoginState(id) == CLoginDeviceMdl::kStateDisconnected; }));
    ASSERT_TRUE(WaitUntil([&] { return targets.CountEvents(MC_DEVICE_STATUS, id, handle) >= 1; }));
    // The monitor handle answers that event with a logout of the lost link.
    PostEvent(MC_LOGOUT_DEVICE, id, handle);
    ASSERT_TRUE(WaitUntil([&] { return calls.Of(EVENT_CAT_DEVICE, EVENT_DEVICE_STATUS, id).size() >= 2; }, 8000))
        << "the device is tried while it is off";
    EXPECT_EQ(Statuses(id, LOGIN_STATE_LOGGED_IN), 1);
    ASSERT_TRUE(sim.PowerOn(0));
    ASSERT_TRUE(WaitUntil([&] { return Statuses(id, LOGIN_STATE_LOGGED_IN) == 2; }, 10000));
    EXPECT_EQ(dc->GetLoginState(id), CLoginDeviceMdl::kStateLoggedIn);

    // A notice for a login handle nobody has changes nothing.
    Login()->OnDeviceOffline(987654);
    EXPECT_EQ(dc->GetLoginState(id), CLoginDeviceMdl::kStateLoggedIn);

    // A reboot asked through the module drops the link the same way.
    PostEvent(MC_REBOOT_DEVICE, id, 0);
    ASSERT_TRUE(WaitUntil([&] { return sim.Observe(0).reboots == 1; }));
    ASSERT_TRUE(WaitUntil([&] { return dc->GetLoginState(id) == CLoginDeviceMdl::kStateDisconnected; }));
}

TEST_F(LoginTestSite, ADeviceShownLoggedInAnswersItsConfigurationAtOnce)
{
    StartSite(1);
    // A caller reads the device's configuration as soon as its record says
    // logged in: while the login still reads the device's login record, and
    // again once the login is over.
    std::atomic<int32_t> id{0};  // known to the hook below also before Add returns
    auto deviceId = [&] {
        Tessel_DeviceInfo d{};
        return id != 0 ? id.load() : dc->CopyDeviceByIndex(0, &d) ? d.ID : 0;
    };
    std::vector<char> general(sizeof(GENERAL_CONFIG_INFO));
    auto shownLoggedIn = [&] {
        Tessel_DeviceInfo d{};
        return Tessel_Client_GetDeviceInfo(deviceId(), &d) == 1 && d.LoginState == LOGIN_STATE_LOGGED_IN;
    };
    auto reads = [&] { return calls.Of(EVENT_CAT_CONFIG, EVENT_CONFIG_READ, deviceId()); };
    auto readAndWait = [&] {
        const size_t before = reads().size();
        if (Tessel_Client_GetDeviceConfig(deviceId(), 0, 35, general.data(), int(general.size()), -1) != 1)
            return false;
        return WaitUntil([&] { return reads().size() > before; }, 10000);
    };
    std::atomic<int> readsDuringLogin{0};
    probe.beforeConfigRead = [&](int32_t command) {
        // The login module's own read of the login record, on its thread.
        if (command == CLoginDeviceMdl::kLoginInfoCommand && shownLoggedIn()) {
            EXPECT_TRUE(readAndWait());
            ++readsDuringLogin;
        }
    };
    id = Add(Record(0));
    ASSERT_GT(id, 0);
    ASSERT_TRUE(WaitUntil(shownLoggedIn, 10000));
    ASSERT_TRUE(readAndWait());
    probe.beforeConfigRead = nullptr;
    EXPECT_EQ(0, readsDuringLogin.load()) << "the record said logged in before the login was over";
    for (const CallerCall& read : reads())
        EXPECT_EQ(int(API_SUCCESS), read.extra) << "a read while the device is shown logged in";
}

TEST_F(LoginTestSite, RoundRobinLoginIsASecondLinkOfItsOwn)
{
    StartSite(1);
    const int32_t id = Add(Record(0));
    ASSERT_TRUE(WaitUntil([&] { return dc->GetLoginState(id) == CLoginDeviceMdl::kStateLoggedIn; }));
    auto robinHandle = [&] {
        Tessel_DeviceInfo d{};
        dc->CopyDeviceByID(id, &d);
        return d.RobinLoginHandle;
    };
    PostRequest(MC_ROBIN_LOGIN, id);
    ASSERT_TRUE(WaitUntil([&] { return robinHandle() >= 1; }));
    EXPECT_TRUE(WaitUntil([&] { return sim.Observe(0).linksNow == 2; }));
    const int32_t first = robinHandle();
    PostRequest(MC_ROBIN_LOGIN, id);  // kept: no third link
    PostEvent(MC_ROBIN_LOGOUT, id, first);
    ASSERT_TRUE(WaitUntil([&] { return robinHandle() == 0; }));
    EXPECT_TRUE(WaitUntil([&] { return sim.Observe(0).linksNow == 1; }));
    EXPECT_EQ(sim.Observe(0).loginsAccepted, 2);
    EXPECT_EQ(dc->GetLoginState(id), CLoginDeviceMdl::kStateLoggedIn) << "our own logout is no disconnection";
}

TEST_F(LoginTestSite, NewCredentialsLogTheDeviceOutAndInAgain)
{
    StartSite(1);
    Tessel_DeviceInfo record = Record(0);
    SetFieldText(record.PassWord, "old");
    const int32_t id = Add(record);
    ASSERT_TRUE(WaitUntil([&] { return Statuses(id, LOGIN_STATE_WRONG_PASSWORD) >= 1; }));
    // The operator enters the right password: the device leaves the retry
    // queue for the first queue and logs in.
    SetFieldText(record.PassWord, QByteArray::fromStdString(sim.device(0).password));
    record.ID = id;
    dc->EditDevice(id, &record);
    ASSERT_TRUE(WaitUntil([&] { return Statuses(id, LOGIN_STATE_LOGGED_IN) == 1; }));
    ASSERT_TRUE(WaitUntil([&] { return Login()->RetryQueue().isEmpty() && Login()->FirstQueue().isEmpty(); }));
    EXPECT_EQ(sim.Observe(0).linksNow, 1);
}

TEST_F(LoginTestSite, DeviceAlarmReachesTheCallerWithTheWindowThatShowsIt)
{
    StartSite(1);
    const int32_t id = Add(Record(0));
    // Alarms are taken once the login handle is the device's (state 2).
    ASSERT_TRUE(WaitUntil([&] { return dc->GetLoginState(id) == CLoginDeviceMdl::kStateLoggedIn; }));
    ASSERT_EQ(sim.Observe(0).alarmListenersNow, 1);
    CMessageHub* hub = CMessageHub::Instance();
    hub->CreateLiveWnd(quintptr(0x3003), 3);
    PlayWndState* window = hub->GetLiveWnd(3);
    window->deviceId = id;
    window->channel = 1;
    window->use = 1;
    window->playState = 2;

    sim.RaiseAlarm(0, 1, BRISCA_ALARM_MOTION, 0);
    ASSERT_TRUE(WaitUntil([&] { return calls.Of(EVENT_CAT_ALARM, ALARM_MOTION).size() == 1; }));
    CallerCall alarm = calls.Of(EVENT_CAT_ALARM, ALARM_MOTION)[0];
    EXPECT_EQ(alarm.device, 3) << "the window";
    EXPECT_EQ(alarm.channel, 0);
    EXPECT_EQ(alarm.value, int32_t(kClock));
    EXPECT_EQ(alarm.data1, 0) << "the state";

    // A channel shown nowhere: the window of its device; a video loss arrives as type 0.
    sim.RaiseAlarm(0, 0, BRISCA_ALARM_MOTION, 1);
    sim.RaiseAlarm(0, 1, BRISCA_ALARM_VIDEO_LOSS, 0);
    ASSERT_TRUE(WaitUntil([&] { return calls.Of(EVENT_CAT_ALARM, ALARM_MOTION).size() == 2; }));
    alarm = calls.Of(EVENT_CAT_ALARM, ALARM_MOTION)[1];
    EXPECT_EQ(alarm.device, 3);
    EXPECT_EQ(alarm.data1, 1);
    ASSERT_TRUE(WaitUntil([&] { return calls.Of(EVENT_CAT_ALARM, ALARM_VIDEO_LOSS).size() == 1; }));
    EXPECT_EQ(calls.Of(EVENT_CAT_ALARM, ALARM_VIDEO_LOSS)[0].device, 3);

    // A device that no window shows: no window (-1), never window 0.
    window->use = 0;
    sim.RaiseAlarm(0, 0, BRISCA_ALARM_MOTION, 0);
    ASSERT_TRUE(WaitUntil([&] { return calls.Of(EVENT_CAT_ALARM, ALARM_MOTION).size() == 3; }));
    EXPECT_EQ(calls.Of(EVENT_CAT_ALARM, ALARM_MOTION)[2].device, -1);
}

// Re-addressing: the device's address is taken twice on the LAN.
class ReaddressTest : public LoginTestSite {
protected:
    static constexpr const char* kMac = "0a1b2c3d4e5f";
    static constexpr const char* kSerial = "SERIAL-R1";

    Tessel_DeviceInfo Lost() const
    {
        Tessel_DeviceInfo r{};
        SetFieldText(r.DevName, "lost camera");
        SetFieldText(r.Adress, "192.168.7.50");
        SetFieldText(r.UserName, "owner");
        SetFieldText(r.PassWord, "secret-of-the-device");
        SetFieldText(r.Clound, kSerial);
        SetFieldText(r.MAC, kMac);
        r.Port = 34567;
        r.DevFac = DEV_FAC_SDK;
        return r;
    }

    // Two search results with the lost device's address, one of them its own.
    void ReportClash(const char* ownMac = kMac)
    {
        Tessel_LanDeviceInfo own;
        SetFieldText(own.Adress, "192.168.7.50");
        SetFieldText(own.Clound, kSerial);
        SetFieldText(own.MAC, ownMac);
        dc->SetLanDeviceInfo((QByteArray(kSerial) + "_" + kMac).constData(), own);
        Tessel_LanDeviceInfo other;
        SetFieldText(other.Adress, "192.168.7.50");
        SetFieldText(other.Clound, "OTHER");
        SetFieldText(other.MAC, "ffffffffffff");
        dc->SetLanDeviceInfo("OTHER_ffffffffffff", other);
    }

    void SetInterfaces(QList<LocalInterface> list)
    {
        std::lock_guard<std::mutex> lock(envMutex);
        interfaces = std::move(list);
    }

    static LocalInterface Nic(const char* address, bool loopback = false)
    {
        LocalInterface nic;
        nic.address = address;
        nic.netmask = loopback ? "255.0.0.0" : "255.255.255.0";
        nic.up = true;
        nic.loopback = loopback;
        return nic;
    }

    // Waits for the login attempt that follows the re-addressing step.
    bool WaitForAttempt() { return WaitUntil([&] { return !probe.Logins().empty(); }); }
};

TEST_F(ReaddressTest, MovesTheDeviceToTheFirstFreeHostWithItsOwnAccount)
{
    struct Case {
        const char* pc;
        std::vector<std::string> answering;  // hosts that answer the ping
        const char* searched;                // a search result's address, or null
        const char* expected;
    };
    const Case cases[] = {
        {"192.168.7.30", {}, nullptr, "192.168.7.11"},
        {"192.168.7.11", {"192.168.7.12"}, "192.168.7.13", "192.168.7.14"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pc);
        TearDown();
        probe.networkChanges.clear();
        probe.loginTargets.clear();
        pingAnswers.clear();
        SetUp();
        SetRights(1 << CLoginDeviceMdl::kAutoNetworkRight);
        SetInterfaces({Nic("127.0.0.1", true), Nic(c.pc)});
        for (const std::string& host : c.answering)
            SetPingAnswer(host, true);
        ReportClash();
        if (c.searched) {
            Tessel_LanDeviceInfo busy;
            SetFieldText(busy.Adress, c.searched);
            SetFieldText(busy.MAC, "eeeeeeeeeeee");
            dc->SetLanDeviceInfo("BUSY_eeeeeeeeeeee", busy);
        }
        const int32_t id = Add(Lost());
        ASSERT_TRUE(WaitUntil([&] { return probe.Changes().size() == 1; }));
        const BRISCA_NETCONFIG change = probe.Changes()[0];
        char address[16];
        const uint32_t a = change.Address;
        std::snprintf(address, sizeof address, "%u.%u.%u.%u", a & 255, (a >> 8) & 255, (a >> 16) & 255, a >> 24);
        EXPECT_STREQ(address, c.expected);
        EXPECT_NE(std::string(address), c.pc) << "never the PC's own address";
        EXPECT_EQ(change.Gateway, uint32_t(192 | (168 << 8) | (7 << 16) | (1u << 24)));
        EXPECT_EQ(change.Mask, 0x00ffffffu);
        EXPECT_STREQ(change.UserName, "owner");
        EXPECT_STREQ(change.Password, "secret-of-the-device");
        EXPECT_EQ(devsim::NormalisedMac(change.Mac), kMac);
        EXPECT_EQ(change.TcpPort, 34567);
        // The device follows its new address.
        ASSERT_TRUE(WaitUntil([&] {
            Tessel_DeviceInfo d{};
            return dc->CopyDeviceByID(id, &d) && FieldText(d.Adress) == c.expected;
        }));
    }
}

TEST_F(ReaddressTest, NothingMovesWithoutTheRightOrForAnotherDevicesResult)
{
    SetInterfaces({Nic("192.168.7.30")});
    // Without right 5.
    ReportClash();
    Add(Lost());
    ASSERT_TRUE(WaitForAttempt());
    EXPECT_TRUE(probe.Changes().empty());

    // With the right, but the search reported another MAC under the device's serial.
    TearDown();
    probe.loginTargets.clear();
    SetUp();
    SetRights(1 << CLoginDeviceMdl::kAutoNetworkRight);
    SetInterfaces({Nic("192.168.7.30")});
    ReportClash("abcdefabcdef");
    Tessel_DeviceInfo wildcard = Lost();
    SetFieldText(wildcard.MAC, CDataCenter::kAnyMac);
    Add(wildcard);
    ASSERT_TRUE(WaitForAttempt());
    EXPECT_TRUE(probe.Changes().empty());
}

// The whole road of a device that goes away, through the real monitor
// handle: the lost link marks the device offline for the caller at once,
// the record holds no stale login, and the device logs in again by itself
// when it returns, even though no video of it ever played. Family 0 hears
// of the loss through its connection's callback, family 5 through message
// 701 of the router.
class LostLinkTest : public LoginTestSite {
protected:
    void GoesAwayAndComesBack(int family)
    {
        targets.forward = true;
        StartSite(1, family);
        const int32_t id = Add(Record(0));
        ASSERT_TRUE(WaitUntil([&] { return Statuses(id, LOGIN_STATE_LOGGED_IN) >= 1; }));
        ASSERT_TRUE(WaitUntil([&] { return Login()->FirstQueue().isEmpty() && Login()->RetryQueue().isEmpty(); }));
        const int loggedIn = Statuses(id, LOGIN_STATE_LOGGED_IN);

        sim.PowerOff(0);
        ASSERT_TRUE(WaitUntil([&] { return Statuses(id, LOGIN_STATE_NOT_FOUND) >= 1; }, 5000))
            << "the caller hears that the device is offline";
        const std::vector<CallerCall> status = calls.Of(EVENT_CAT_DEVICE, EVENT_DEVICE_STATUS, id);
        auto offline = std::find_if(status.begin(), status.end(),
                                    [](const CallerCall& c) { return c.value == LOGIN_STATE_NOT_FOUND; });
        ASSERT_NE(offline, status.end());
        EXPECT_EQ(offline->channel, 0);
        EXPECT_EQ(offline->text, QByteArray::fromStdString(sim.device(0).address));
        Tessel_DeviceInfo stored{};
        EXPECT_TRUE(WaitUntil([&] {
            dc->CopyDeviceByID(id, &stored);
            return stored.LoginHandle == 0;
        })) << "no login handle of a gone link once it is logged out";
        EXPECT_NE(stored.LoginState, LOGIN_STATE_LOGGED_IN);
        EXPECT_NE(dc->GetLoginState(id), CLoginDeviceMdl::kStateLoggedIn);

        ASSERT_TRUE(sim.PowerOn(0));
        ASSERT_TRUE(WaitUntil([&] { return Statuses(id, LOGIN_STATE_LOGGED_IN) > loggedIn; }, 10000))
            << "the device is tried again until it answers";
        ASSERT_TRUE(WaitUntil([&] { return dc->GetLoginState(id) == CLoginDeviceMdl::kStateLoggedIn; }));
        ASSERT_TRUE(dc->CopyDeviceByID(id, &stored));
        EXPECT_GE(stored.LoginHandle, 1);
        EXPECT_EQ(Statuses(id, LOGIN_STATE_NOT_FOUND), 1) << "one loss, one report";
    }
};

TEST_F(LostLinkTest, DeviceOfFamilyZeroIsReportedOfflineAndComesBackByItself)
{
    GoesAwayAndComesBack(DEV_FAC_SDK);
    EXPECT_EQ(sim.Observe(0).alarmListenersNow, 1) << "the event channel is on again";
}

TEST_F(LostLinkTest, DeviceOfFamilyFiveIsReportedOfflineAndComesBackByItself)
{
    GoesAwayAndComesBack(DEV_FAC_P2P);
}

// Family 1 has no link to lose: the keep-alive reports the login of a live
// stream that has gone silent, and the same road follows.
class OnvifLostLinkTest : public LostLinkTest {
protected:
    void SetUp() override
    {
        // Before the library starts: its start may make the connection.
        SetSocketMakerForTest(DEV_FAC_ONVIF, [this] {
            return new COnvifConnect(PartolaApi(), COnvifConnect::NameResolver(), [this] { return now.load(); });
        });
        LostLinkTest::SetUp();
    }
    void TearDown() override
    {
        LostLinkTest::TearDown();
        SetSocketMakerForTest(DEV_FAC_ONVIF, SocketMaker());
    }
    static void TESSEL_CALL OnData(int32_t, int32_t, const uint8_t*, int32_t, void* user)
    {
        ++*static_cast<std::atomic<int>*>(user);
    }
    std::atomic<int64_t> now{kClock};
};

TEST_F(OnvifLostLinkTest, DeviceOfFamilyOneIsReportedOfflineByItsSilentStreamAndComesBack)
{
    targets.forward = true;
    StartSite(1, DEV_FAC_ONVIF);
    const int32_t id = Add(Record(0));
    ASSERT_TRUE(WaitUntil([&] { return dc->GetLoginState(id) == CLoginDeviceMdl::kStateLoggedIn; }, 8000));
    const int loggedIn = Statuses(id, LOGIN_STATE_LOGGED_IN);
    Tessel_DeviceInfo stored{};
    ASSERT_TRUE(dc->CopyDeviceByID(id, &stored));
    auto* onvif = dynamic_cast<COnvifConnect*>(GetSocketInterFace(stored.DevType, DEV_FAC_ONVIF));
    ASSERT_NE(onvif, nullptr);
    std::atomic<int> blocks{0};
    const int32_t stream = onvif->ConnectChanel(stored.LoginHandle, 0, 1, 0, &OnData, &blocks);
    ASSERT_GT(stream, 0);
    ASSERT_TRUE(WaitUntil([&] { return blocks.load() >= 5; }, 10000));

    sim.PowerOff(0);
    ASSERT_TRUE(WaitUntil([&] {
        const int before = blocks.load();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        return blocks.load() == before;
    }, 10000));
    for (int step = 0; step < 40 && Statuses(id, LOGIN_STATE_NOT_FOUND) == 0; ++step) {
        const int passes = onvif->keepAlivePasses();
        ++now;
        ASSERT_TRUE(WaitUntil([&] { return onvif->keepAlivePasses() > passes; }, 2000));
        WaitUntil([&] { return Statuses(id, LOGIN_STATE_NOT_FOUND) > 0; }, 20);
    }
    ASSERT_TRUE(WaitUntil([&] { return Statuses(id, LOGIN_STATE_NOT_FOUND) >= 1; }, 2000))
        << "the device of the silent stream is reported offline";
    onvif->DisconnectChannel(stream, 0, 0);

    ASSERT_TRUE(sim.PowerOn(0));
    ASSERT_TRUE(WaitUntil([&] { return Statuses(id, LOGIN_STATE_LOGGED_IN) > loggedIn; }, 10000))
        << "the device is tried again until it answers";
    ASSERT_TRUE(WaitUntil([&] { return dc->GetLoginState(id) == CLoginDeviceMdl::kStateLoggedIn; }));
}

// A device sends an alarm the moment it has confirmed the event channel,
// while the login is still being set up: the alarm reaches the caller.
TEST_F(LoginTestSite, AlarmRightBehindTheEventChannelConfirmationIsNotLost)
{
    StartSite(1);
    sim.RaiseAlarmOnSubscribe(0, 1, BRISCA_ALARM_MOTION);
    const int32_t id = Add(Record(0));
    ASSERT_TRUE(WaitUntil([&] { return calls.Of(EVENT_CAT_ALARM, ALARM_MOTION).size() == 1; }, 5000));
    const CallerCall alarm = calls.Of(EVENT_CAT_ALARM, ALARM_MOTION)[0];
    EXPECT_EQ(alarm.value, int32_t(kClock));
    EXPECT_EQ(alarm.data1, 0) << "the alarm starts";
    // The alarm may well overtake the end of the login; the login completes.
    EXPECT_TRUE(WaitUntil([&] { return dc->GetLoginState(id) == CLoginDeviceMdl::kStateLoggedIn; }));
}

// A device removed while its login is under way keeps no link to the
// simulator, whatever step the login had reached and whichever removal took
// it: the removal completes first, then the login goes on.
TEST_F(LoginTestSite, DeviceRemovedDuringItsLoginKeepsNoLink)
{
    StartSite(1);
    const QByteArray identifier =
        QByteArray::fromStdString(sim.device(0).serial) + "_" +
        QByteArray::fromStdString(devsim::NormalisedMac(sim.device(0).mac));
    enum Step { kDeviceAnswered, kReadingLoginRecord };
    struct Case {
        const char* name;
        Step step;
        bool removeAll;
    };
    const Case cases[] = {
        {"removed once the device answered the login", kDeviceAnswered, false},
        {"removed while its login record is read", kReadingLoginRecord, false},
        {"all removed once the device answered the login", kDeviceAnswered, true},
        {"all removed while its login record is read", kReadingLoginRecord, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(WaitUntil([&] { return sim.Observe(0).linksNow == 0; }));
        QSemaphore reached, removed;
        std::atomic<bool> armed{true};
        const auto pause = [&] {
            if (armed.exchange(false)) {
                reached.release();
                removed.acquire();
            }
        };
        probe.afterLogin = [&](int32_t handle) {
            if (c.step == kDeviceAnswered && handle >= 1)
                pause();
        };
        probe.beforeConfigRead = [&](int32_t command) {
            if (c.step == kReadingLoginRecord && command == CLoginDeviceMdl::kLoginInfoCommand)
                pause();
        };
        const size_t removalsBefore = calls.Of(EVENT_CAT_DEVICE, c.removeAll ? EVENT_ALL_DEVICES_REMOVED
                                                                            : EVENT_DEVICE_REMOVED).size();
        const int32_t id = Add(Record(0));
        ASSERT_GT(id, 0);
        ASSERT_TRUE(reached.tryAcquire(1, 10000));
        EXPECT_EQ(1, sim.Observe(0).linksNow);
        if (c.removeAll)
            EXPECT_EQ(1, Tessel_Client_RemoveAllDevice());
        else
            Tessel_Client_RemoveDeviceByID(identifier.constData(), 0);
        const bool gone = WaitUntil([&] {
            return calls.Of(EVENT_CAT_DEVICE, c.removeAll ? EVENT_ALL_DEVICES_REMOVED : EVENT_DEVICE_REMOVED)
                       .size() > removalsBefore;
        });
        removed.release();
        ASSERT_TRUE(gone);
        EXPECT_TRUE(WaitUntil([&] { return sim.Observe(0).linksNow == 0; }))
            << "the login's link is closed";
        Tessel_DeviceInfo left{};
        EXPECT_FALSE(dc->CopyDeviceByID(id, &left));
        EXPECT_NE(CLoginDeviceMdl::kStateLoggedIn, dc->GetLoginState(id));
        EXPECT_EQ(0, Statuses(id, LOGIN_STATE_LOGGED_IN)) << "the caller never hears it logged in";
        probe.afterLogin = nullptr;
        probe.beforeConfigRead = nullptr;
    }
}

// The device list is on disk as soon as an addition, an edit or a removal
// returns: a crash right after it loses nothing.
TEST_F(LoginTestSite, DeviceListIsWrittenAtEveryChange)
{
    StartSite(1);
    const QString folder = home.path() + "/User/operator";
    Tessel_UserInfo user{};
    ASSERT_EQ(API_SUCCESS, dc->BeginOperatorSession(folder, "operator", user));
    const QString file = folder + "/devices.xml";
    const devsim::DeviceSpec d = sim.device(0);
    const auto listed = [&] {
        XMLDeviceInfo list;
        QStringList names;
        if (list.Load(QFile::encodeName(file)) != XMLDeviceInfo::kOk)
            return names;
        Tessel_DeviceInfo device{};
        for (int r = list.GetFirstDevice(&device); r == 0; r = list.GetNextDevice(&device))
            names << QString::fromUtf8(FieldText(device.DevName));
        return names;
    };

    const int32_t id = Tessel_Client_AddDeviceByIP(0, d.port, d.user.c_str(), d.password.c_str(), DEV_FAC_SDK,
                                                   d.address.c_str(), 0);
    ASSERT_GT(id, 0);
    EXPECT_EQ(QStringList{QString::fromStdString(d.address)}, listed());

    const QByteArray identifier = QByteArray::fromStdString(d.address) + "_" + CDataCenter::kAnyMac;
    ASSERT_EQ(API_SUCCESS, Tessel_Client_EditDeviceByID(identifier.constData(), nullptr, nullptr, "Hall", 0));
    EXPECT_EQ(QStringList{"Hall"}, listed());

    Tessel_Client_RemoveDeviceByID(identifier.constData(), 0);
    ASSERT_TRUE(WaitUntil([&] { return !calls.Of(EVENT_CAT_DEVICE, EVENT_DEVICE_REMOVED, id).empty(); }));
    EXPECT_EQ(QStringList{}, listed());
    EXPECT_FALSE(QFile::exists(file + ".saving"));
}

// Run one after the other in one process (the whole binary), each of these
// finds the stores clean and leaves them used.
class CleanStoresTest : public LoginTestSite, public ::testing::WithParamInterface<int> {};

TEST_P(CleanStoresTest, EachTestStartsFromCleanStores)
{
    EXPECT_EQ(0, CStorageManager::CurrentSession()) << "no index of an earlier test";
    RecordPlanSection plan{};
    EXPECT_EQ(-1, CRecordSettingsStore::Instance()->GetRecordPlan(2, &plan));
    AlarmSettings settings;
    EXPECT_NE(1, CAlarmSettingsStore::Instance()->GetAlarmSettings(9, &settings));

    const QString folder = home.path() + "/User/operator";
    EXPECT_EQ(folder + "/storage.db", CStorageManager::Instance()->FilePath());
    EXPECT_EQ(folder + "/alarmSetting.db", CAlarmManager::Instance()->FilePath());
    plan.WndNo = 2;
    plan.Enabled = 1;
    plan.DayMask = 1;
    plan.EndTime = 86399;
    ASSERT_EQ(1, Tessel_Client_SetRecordPlan(&plan));
    ASSERT_EQ(1, Tessel_Client_SetAlarmSettings(9, &settings));
}

INSTANTIATE_TEST_SUITE_P(OneAfterTheOther, CleanStoresTest, ::testing::Range(0, 2));

namespace {

// Holds the login module's alarm pump at its next device message (it asks
// the clock for each one) until released. The environment shares the gate,
// so a pump still asking after the test has no dangling clock.
struct PumpGate {
    std::mutex mutex;
    std::condition_variable released;
    bool holding = true;

    void Release()
    {
        std::lock_guard<std::mutex> lock(mutex);
        holding = false;
        released.notify_all();
    }
    static LoginEnvironment Environment(const std::shared_ptr<PumpGate>& gate, LoginEnvironment base)
    {
        base.clock = [gate] {
            std::unique_lock<std::mutex> lock(gate->mutex);
            gate->released.wait(lock, [&] { return !gate->holding; });
            return int64_t(1700000000);
        };
        return base;
    }
};

std::atomic<int> g_alarmDropLines{0};
QtMessageHandler g_handlerBeforeDrops = nullptr;

void CountAlarmDrops(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (text.contains(QLatin1String("alarm queue is full")))
        ++g_alarmDropLines;
    if (g_handlerBeforeDrops)
        g_handlerBeforeDrops(type, context, text);
}

}  // namespace

// A flood of device messages while the pump is held up keeps the newest ones,
// no more than the bound, and the drops are on record.
TEST_F(LoginTestSite, AlarmQueueKeepsTheNewestMessagesUpToItsBound)
{
    StartSite(1);
    const int32_t id = Add(Record(0));
    ASSERT_TRUE(WaitUntil([&] { return dc->GetLoginState(id) == CLoginDeviceMdl::kStateLoggedIn; }));
    auto gate = std::make_shared<PumpGate>();
    LoginEnvironment environment;
    environment.ping = [this](const char* host, int) { return Answers(host); };
    CLoginDeviceMdl::SetEnvironment(PumpGate::Environment(gate, environment));
    g_alarmDropLines = 0;
    g_handlerBeforeDrops = qInstallMessageHandler(CountAlarmDrops);

    // One message is taken by the held pump; the rest wait.
    const int raised = CLoginDeviceMdl::kMaxQueuedAlarms + 1 + CLoginDeviceMdl::kDropLogInterval;
    for (int i = 0; i < raised; ++i)
        sim.RaiseAlarm(0, 0, BRISCA_ALARM_MOTION, i % 2);
    const bool dropped =
        WaitUntil([&] { return g_alarmDropLines.load() == 2; }, 20000);
    const int queued = Login()->QueuedAlarms();
    gate->Release();
    qInstallMessageHandler(g_handlerBeforeDrops);
    ASSERT_TRUE(dropped) << "the first drop and the 100th are logged";
    EXPECT_EQ(CLoginDeviceMdl::kMaxQueuedAlarms, queued);
    EXPECT_TRUE(WaitUntil([&] { return Login()->QueuedAlarms() == 0; }, 20000)) << "the pump goes on";
}

// The caller hears of a lost link while no lock is held across it: another
// device's message is taken in meanwhile.
TEST_F(LoginTestSite, ALostLinkIsReportedWithoutHoldingUpOtherDevices)
{
    StartSite(2);
    const int32_t lost = Add(Record(0));
    const int32_t other = Add(Record(1));
    ASSERT_TRUE(WaitUntil([&] {
        return dc->GetLoginState(lost) == CLoginDeviceMdl::kStateLoggedIn &&
               dc->GetLoginState(other) == CLoginDeviceMdl::kStateLoggedIn;
    }));
    auto gate = std::make_shared<PumpGate>();  // what is queued stays queued
    LoginEnvironment environment;
    environment.ping = [this](const char* host, int) { return Answers(host); };
    CLoginDeviceMdl::SetEnvironment(PumpGate::Environment(gate, environment));
    // The pump holds one message, the next waits.
    sim.RaiseAlarm(1, 0, BRISCA_ALARM_MOTION, 1);
    sim.RaiseAlarm(1, 0, BRISCA_ALARM_MOTION, 0);
    ASSERT_TRUE(WaitUntil([&] { return Login()->QueuedAlarms() == 1; }));

    struct Context {
        CLoginDeviceMdl* module;
        devsim::DeviceSimulator* sim;
        int32_t lost;
        std::atomic<int> answer{-1};  // 1: the other message came in during the callback
    } context{Login(), &sim, lost};
    CMessageHub::Instance()->SetCallback(
        [](int32_t category, int32_t type, int32_t device, int32_t, int32_t value, intptr_t, intptr_t, int32_t,
           void* user) {
            auto* c = static_cast<Context*>(user);
            if (category != EVENT_CAT_DEVICE || type != EVENT_DEVICE_STATUS || device != c->lost ||
                value != LOGIN_STATE_NOT_FOUND || c->answer.load() >= 0)
                return 0;
            const int before = c->module->QueuedAlarms();
            c->sim->RaiseAlarm(1, 0, BRISCA_ALARM_MOTION, 1);
            c->answer = WaitUntil([&] { return c->module->QueuedAlarms() > before; }, 5000) ? 1 : 0;
            return 0;
        },
        &context);
    sim.PowerOff(0);
    const bool heard = WaitUntil([&] { return context.answer.load() >= 0; }, 20000);
    CMessageHub::Instance()->SetCallback(&CallerLog::Record, &calls);
    gate->Release();
    ASSERT_TRUE(heard);
    EXPECT_EQ(1, context.answer.load());
}
