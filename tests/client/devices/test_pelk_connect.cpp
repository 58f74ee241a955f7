// The family-5 connection over the real PelkSDK against the device
// simulator: logins by address and by serial, the kinds a live stream's
// blocks reach the session with, lost links as client message 701, and the
// LAN search, including a search after one that timed out.

#include <gtest/gtest.h>

#include <QDir>

#include <chrono>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "DataCenter.h"
#include "DeviceSimulator.h"
#include "MessageCodes.h"
#include "PelkConnect.h"
#include "SimTestSite.h"
#include "SocketFactory.h"
#include "TestSupport.h"

namespace {

// The event relay the connection registered, so a test can hand it the
// events a device does not send on its own.
PelkEventCallback g_eventRelay = nullptr;

// Builds the function table the connection calls instead of the library directly. Its event
// registration also keeps the relay, so a test can raise events by hand. With `initialises` false,
// Init answers 0, which the connection takes as a failed start.
PelkApi Table(bool initialises = true)
{
    PelkApi api;
    api.SetEventCallback = [](PelkEventCallback relay) {
        // The relay is still passed on to the library, so events the simulator causes, such as a
        // dropped link, arrive by their normal way as well.
        g_eventRelay = relay;
        PelkSDK_SetEventCallback(relay);
    };
    if (!initialises)
        api.Init = [](int32_t) { return int32_t(0); };
    return api;
}

// What reaches the session: (kind, length) per block.
struct Session {
    // Guards both containers: blocks arrive on a library thread while the test thread counts them.
    std::mutex mutex;
    std::vector<std::pair<int32_t, int32_t>> blocks;
    // A set folds repeats together, so one element at the end shows that every block carried the
    // same handle.
    std::set<int32_t> streamHandles;

    // `user` is the Session handed to ConnectChanel, so the Session must outlive the stream. Only
    // kind and length are kept; the data pointer is not read.
    static void TESSEL_CALL OnData(int32_t stream, int32_t kind, const uint8_t*, int32_t length, void* user)
    {
        auto* self = static_cast<Session*>(user);
        std::lock_guard<std::mutex> lock(self->mutex);
        self->blocks.push_back({kind, length});
        self->streamHandles.insert(stream);
    }
    size_t count()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return blocks.size();
    }
};

// Gives each test a running simulator of four devices and a connection to it. Messages for the
// client collect in `posted`, and each test reads them through Posted().
class PelkConnectSite : public ::testing::Test {
protected:
    // Devices 0-2 are of family 5 (device 2 a two-channel recorder); device 3 of family 0.
    void SetUp() override
    {
        site = devsim::MakeSite(4, (home.path() + "/state").toStdString());
        for (devsim::DeviceSpec& d : site.devices) {
            // Device 3 gets another family so that a search returning three records also proves
            // that it is left out.
            d.family = d.index == 3 ? 0 : 5;
            d.password = "pw" + std::to_string(d.index);
        }
        site.devices[2].channels = 2;
        std::string error;
        ASSERT_TRUE(StartOnOwnLoopback(sim, site, &error)) << error;
        WriteSearchTargets(sim);
        // The message comes by reference and is copied under the mutex, because a lost link may be
        // reported from a library thread while the test is polling.
        connection = std::make_unique<PelkConnect>(Table(), [this](ClientMessage& m) {
            std::lock_guard<std::mutex> lock(mutex);
            posted.push_back(m);
        });
        ASSERT_TRUE(connection->initialised());
    }

    // The connection goes first, while the simulator and the members its callback writes to still
    // exist. The data center and its probe are shared by the whole process, so they are cleared or
    // the next test would start with this one's devices.
    void TearDown() override
    {
        connection.reset();
        sim.Stop();
        CDataCenter::Destroy();
        CDataCenter::SetReachabilityProbe(nullptr);
        g_eventRelay = nullptr;
    }

    // Fills a login record from the simulator's present state, so address and port are the ones
    // really in use. Reachability picks the way in: 0 by address, 2 by serial; the login test
    // expects -1 and 1 to be refused.
    Tessel_DeviceInfo Record(int index, int32_t reachability) const
    {
        const devsim::DeviceSpec d = sim.device(index);
        Tessel_DeviceInfo r{};
        r.ID = 7 + index;
        r.DevFac = DEV_FAC_P2P;
        std::snprintf(r.DevName, sizeof r.DevName, "p2p %d", index);
        std::snprintf(r.Adress, sizeof r.Adress, "%s", d.address.c_str());
        std::snprintf(r.UserName, sizeof r.UserName, "%s", d.user.c_str());
        std::snprintf(r.PassWord, sizeof r.PassWord, "%s", d.password.c_str());
        std::snprintf(r.Clound, sizeof r.Clound, "%s", d.serial.c_str());
        std::snprintf(r.MAC, sizeof r.MAC, "000000000000");
        r.Port = d.port;
        r.Reachability = reachability;
        r.LoginState = 0;
        return r;
    }

    // Enters device `index` into the data center as logged in with `login`.
    int32_t EnterLoggedIn(int index, int32_t login)
    {
        // The probe answers true at once, so entering a device does not depend on a real
        // reachability check.
        CDataCenter::SetReachabilityProbe([](const char*, int) { return true; });
        CDataCenter* dc = CDataCenter::Instance();
        // A test may enter several devices, but the data center is set up once. The folder has to
        // exist and be set before Init.
        if (!dc->IsInitialised()) {
            const QString folder = home.path() + "/User/operator";
            QDir().mkpath(folder);
            dc->SetOperatorFolder(folder);
            dc->Init();
        }
        Tessel_DeviceInfo r = Record(index, 0);
        const int id = dc->AddDevice(&r);
        // The lock is held for as long as the stored pointer is used, since the record belongs to
        // the data center and other threads may reach it.
        auto lock = dc->LockDevices();
        Tessel_DeviceInfo* stored = dc->GetDeviceByID(id);
        // Callers assert a result above 0, so -1 stops the test.
        if (!stored)
            return -1;
        stored->LoginHandle = login;
        stored->DevFac = DEV_FAC_P2P;
        return id;
    }

    // Returns a copy, so a test can loop over the messages without holding the mutex against the
    // callback.
    std::vector<ClientMessage> Posted()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return posted;
    }

    TempHome home;
    devsim::DeviceSimulator sim;
    devsim::SiteSpec site;
    // Members are destroyed in reverse order, so `mutex` and `posted` would go before the
    // connection that uses them. TearDown therefore resets it explicitly.
    std::unique_ptr<PelkConnect> connection;
    std::mutex mutex;
    std::vector<ClientMessage> posted;
};

TEST_F(PelkConnectSite, LogsInByAddressAndBySerialAndNotWithoutAReachabilityWord)
{
    struct Case {
        int device;
        int32_t reachability;
        bool connects;
    };
    const Case cases[] = {
        {0, 0, true},   // by address
        {1, 2, true},   // by cloud serial, found by the LAN search
        {2, -1, false}, // not yet probed: not connected
        {2, 1, false},
    };
    std::set<int32_t> handles;
    for (const Case& c : cases) {
        // The result starts with LoginState 0, so a refused login must leave it at 0 and an
        // accepted one must change it.
        Tessel_DeviceInfo result = Record(c.device, c.reachability);
        const int before = sim.Observe(c.device).loginAttempts;
        const int32_t handle = connection->ConnectDevice(Record(c.device, c.reachability), &result);
        if (!c.connects) {
            EXPECT_EQ(handle, 0) << c.reachability;
            EXPECT_EQ(result.LoginState, 0);
            EXPECT_EQ(sim.Observe(c.device).loginAttempts, before);  // nothing reached the device
            continue;
        }
        // Adding 1 keeps 0 free as the failure answer: link 0 becomes handle 1.
        EXPECT_GE(handle, 1) << c.device;  // link + 1
        EXPECT_EQ(result.LoginState, LOGIN_STATE_LOGGED_IN);
        EXPECT_EQ(sim.Observe(c.device).loginsAccepted, 1);
        handles.insert(handle);
    }
    // Two distinct handles show that the two logins did not share a link.
    EXPECT_EQ(handles.size(), 2u);
    for (int32_t h : handles)
        EXPECT_TRUE(connection->DisconnectDevice(h));
    // The device notices a closed link a little later, so its count is polled.
    EXPECT_TRUE(WaitUntil([&] { return sim.Observe(0).linksNow == 0 && sim.Observe(1).linksNow == 0; }, 2000));

    // A wrong password is no login.
    Tessel_DeviceInfo wrong = Record(0, 0);
    std::snprintf(wrong.PassWord, sizeof wrong.PassWord, "nope");
    EXPECT_EQ(connection->ConnectDevice(wrong, &wrong), 0);
}

TEST_F(PelkConnectSite, StreamKindsReachTheSessionMapped)
{
    Tessel_DeviceInfo result = Record(2, 0);
    const int32_t login = connection->ConnectDevice(Record(2, 0), &result);
    ASSERT_GE(login, 1);
    // The device must be in the data center with this login before the stream is opened.
    ASSERT_GT(EnterLoggedIn(2, login), 0);

    Session session;
    // Channels count from 0, so 1 is the recorder's second channel.
    const int32_t stream = connection->ConnectChanel(login, 1, 0, 0, &Session::OnData, &session);
    // A stream handle is the library's number plus 1 plus the offset, so the lowest possible one
    // is the offset plus 1.
    ASSERT_GT(stream, PelkConnect::kStreamHandleOffset);
    ASSERT_TRUE(WaitUntil([&] { return session.count() >= 120; }, 10000));
    EXPECT_TRUE(connection->DisconnectChannel(stream, 0, 0));
    const size_t atStop = session.count();
    // Leaves time for a late block to show up; without the pause the comparison would prove
    // little.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(session.count(), atStop);  // nothing after the close
    EXPECT_EQ(connection->FindHandle(stream, nullptr), -1);

    std::lock_guard<std::mutex> lock(session.mutex);
    EXPECT_EQ(session.streamHandles, std::set<int32_t>{stream});
    // The device sends 7 (description) first, then 0, 1, 2 and 3 (audio):
    // they reach the session as 7, 0, 1, 1 and 2.
    EXPECT_EQ(session.blocks.front().first, 7);
    // At least 120 blocks means one description and 119 or more others, about half of them sound.
    // That leaves ample room for the lower bounds on kinds 0 and 1.
    std::map<int32_t, int> kinds;
    for (const auto& b : session.blocks) {
        ++kinds[b.first];
        if (b.first == 2) {
            // 0.040 s times 8000 samples is 320, so a sample takes one byte.
            EXPECT_EQ(b.second, 320);  // the audio blocks: 40 ms at 8000 Hz
        }
    }
    EXPECT_EQ(kinds.size(), 4u);  // 0, 1, 2 and 7, nothing else
    EXPECT_GE(kinds[0], 2);
    EXPECT_GE(kinds[1], 40);
    // The stream may be closed between a video frame and its sound. With 60 frames and 59 sound
    // blocks, 59 + 1 >= 60 still holds, and the next check rules out more sound than video.
    EXPECT_GE(kinds[2] + 1, kinds[0] + kinds[1]);  // sound after every video frame
    EXPECT_LE(kinds[2], kinds[0] + kinds[1]);
    EXPECT_EQ(kinds[7], 1);
}

// Kinds 2 and 3 are the ones that change, to 1 and 2. Values outside the known set, here 4 and -1,
// pass through unchanged.
TEST(PelkConnectAlone, KindTable)
{
    const std::pair<int32_t, int32_t> table[] = {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {7, 7}, {4, 4}, {-1, -1}};
    for (const auto& row : table)
        EXPECT_EQ(PelkConnect::SessionKindOf(row.first), row.second) << row.first;
}

TEST_F(PelkConnectSite, ALostLinkPostsMessage701AndOtherEventsChangeNothing)
{
    Tessel_DeviceInfo result = Record(0, 0);
    const Tessel_DeviceInfo record = Record(0, 0);
    const int32_t login = connection->ConnectDevice(record, &result);
    ASSERT_GE(login, 1);
    ASSERT_GT(EnterLoggedIn(0, login), 0);
    Session session;
    const int32_t stream = connection->ConnectChanel(login, 0, 1, 0, &Session::OnData, &session);
    ASSERT_GT(stream, 0);
    ASSERT_TRUE(WaitUntil([&] { return session.count() > 5; }, 5000));

    // Events 7 and 9, as the library's thread would bring them: only logged.
    ASSERT_NE(g_eventRelay, nullptr);
    // The relay expects the library's own numbers, so the 1 is taken off the login, and the 1 and
    // the offset off the stream.
    std::thread sdkThread([&] {
        g_eventRelay(login - 1, 7, 0, 0, connection.get());
        g_eventRelay(login - 1, 9, 0, 0, connection.get());
        g_eventRelay(stream - 1 - PelkConnect::kStreamHandleOffset, 7, 0, 0, connection.get());
    });
    // After the join the relay has returned, so the empty message list can be checked at once.
    sdkThread.join();
    EXPECT_TRUE(Posted().empty());
    EXPECT_EQ(connection->FindHandle(stream, nullptr), 0);
    // Six more blocks prove that the stream still delivers after the events, not merely that its
    // handle is still listed.
    const size_t before = session.count();
    EXPECT_TRUE(WaitUntil([&] { return session.count() > before + 5; }, 2000));

    // The device drops its links: the login link's loss is posted as 701.
    sim.DropLinks(0);
    // Login and stream each have a link of their own, so one drop gives two messages. Their order
    // is not fixed, hence the loop.
    ASSERT_TRUE(WaitUntil([&] { return Posted().size() == 2; }, 3000));
    bool sawLogin = false;
    for (const ClientMessage& m : Posted()) {
        EXPECT_EQ(m.Code(), MC_P2P_LINK_LOST);
        EXPECT_EQ(m.Kind(), MSG_EVENT);
        if (m.words[11] == login) {
            sawLogin = true;
            // Word 10 is the device's ID times 100: device 0 has ID 7, so 700.
            EXPECT_EQ(m.words[10], record.ID * 100);
        } else {
            // The stream's own link: its key, and its data goes nowhere now.
            EXPECT_EQ(m.words[11], stream - PelkConnect::kStreamHandleOffset);
            // A stream's loss carries the negated stream handle here, which cannot be confused
            // with the positive device value.
            EXPECT_EQ(m.words[10], -stream);
        }
    }
    EXPECT_TRUE(sawLogin);
    EXPECT_EQ(connection->FindHandle(stream, nullptr), -1);
    // The loss has already removed the stream, yet closing it still answers true, so a session may
    // close its handle after a lost link.
    EXPECT_TRUE(connection->DisconnectChannel(stream, 0, 0));
    EXPECT_TRUE(connection->DisconnectDevice(login));

    // A link we closed ourselves is not reported.
    Tessel_DeviceInfo again = Record(0, 0);
    const int32_t second = connection->ConnectDevice(Record(0, 0), &again);
    ASSERT_GE(second, 1);
    EXPECT_TRUE(connection->DisconnectDevice(second));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // The total stays at the two messages from the drop above.
    EXPECT_EQ(Posted().size(), 2u);
}

TEST_F(PelkConnectSite, SearchFindsTheFamilyFiveDevices)
{
    std::vector<Tessel_LanDeviceInfo> records(10);
    // `count` goes in as the room in the array and comes back as the number of records filled.
    int32_t count = int32_t(records.size());
    ASSERT_TRUE(connection->SearchLanDevice(records.data(), 0, &count, 3000));
    ASSERT_EQ(count, 3);
    std::set<std::string> serials;
    for (int i = 0; i < count; ++i) {
        serials.insert(records[size_t(i)].Clound);
        const devsim::DeviceSpec d = sim.device(i);
        // Records come in no promised order, so each device is looked up by serial.
        for (int k = 0; k < count; ++k)
            if (records[size_t(k)].Clound == d.serial) {
                EXPECT_STREQ(records[size_t(k)].Adress, d.address.c_str());
                EXPECT_STREQ(records[size_t(k)].MAC, d.mac.c_str());
                EXPECT_STREQ(records[size_t(k)].SubMask, "255.0.0.0");
                EXPECT_EQ(records[size_t(k)].Port, d.port);
            }
    }
    EXPECT_EQ(serials, (std::set<std::string>{sim.device(0).serial, sim.device(1).serial, sim.device(2).serial}));

    // Never more than the caller has room for.
    count = 2;
    ASSERT_TRUE(connection->SearchLanDevice(records.data(), 0, &count, 3000));
    EXPECT_EQ(count, 2);
}

TEST_F(PelkConnectSite, ASearchAfterOneThatTimedOutWaitsForItsOwnEnd)
{
    // One device does not answer, so every search lasts its full time.
    sim.SetAnswering(1, false);
    std::vector<Tessel_LanDeviceInfo> records(10);
    int32_t count = int32_t(records.size());
    const auto start = std::chrono::steady_clock::now();
    // A search that runs out of time still counts as successful; it just returns early.
    ASSERT_TRUE(connection->SearchLanDevice(records.data(), 0, &count, 20));  // gives up early
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1000));

    // The next search is not cut short by the end of the one before it.
    count = int32_t(records.size());
    ASSERT_TRUE(connection->SearchLanDevice(records.data(), 0, &count, 5000));
    // Device 1 is silent, leaving devices 0 and 2. The assertion also protects the reads of
    // records 0 and 1 below.
    ASSERT_EQ(count, 2);
    std::set<std::string> serials = {records[0].Clound, records[1].Clound};
    EXPECT_EQ(serials, (std::set<std::string>{sim.device(0).serial, sim.device(2).serial}));
}

// After a failed Init each call must answer with its own failure value, and the search must also
// set the caller's count to 0 so that no stale records are read.
TEST(PelkConnectAlone, WithoutInitialisationNothingWorks)
{
    TempHome home;
    PelkConnect connection(Table(false), [](ClientMessage&) {});
    EXPECT_FALSE(connection.initialised());
    std::vector<Tessel_LanDeviceInfo> records(4);
    int32_t count = 4;
    EXPECT_FALSE(connection.SearchLanDevice(records.data(), 0, &count, 100));
    EXPECT_EQ(count, 0);
    Tessel_DeviceInfo device{};
    std::snprintf(device.Adress, sizeof device.Adress, "127.0.0.1");
    EXPECT_EQ(connection.ConnectDevice(device, &device), 0);
    EXPECT_FALSE(connection.DisconnectDevice(1));
    EXPECT_EQ(connection.ConnectChanel(1, 0, 0, 0, nullptr, nullptr), 0);
}

// The entry is null until the first request, which resolves it. The request still answers 0, even
// with null callbacks.
TEST(PelkConnectAlone, TheRecordListFunctionIsLookedUpByNameAndNothingIsAsked)
{
    TempHome home;
    PelkConnect connection(Table(), [](ClientMessage&) {});
    EXPECT_EQ(connection.recordListEntry(), nullptr);
    EXPECT_EQ(connection.GetRecordFileList(RecordFileQuery(), nullptr, nullptr), 0);
    EXPECT_EQ(connection.recordListEntry(), reinterpret_cast<void*>(&PelkSDK_GetRemoteRecFileList));
    // The slots family 5 does not have.
    EXPECT_EQ(connection.GetUpgradeState(1), -1);
    EXPECT_FALSE(connection.PTZControl(1, 0, 0, nullptr, nullptr, 0, 0));
    EXPECT_EQ(connection.GetConfig(1, 0, 0, 0, nullptr, 0, nullptr), 0);
}

TEST(PelkConnectAlone, TheFactoryMakesTheFamilyFiveConnection)
{
    TempHome home;
    ISocketInterFace* made = GetSocketInterFace(0, DEV_FAC_P2P);
    ASSERT_NE(made, nullptr);
    EXPECT_NE(dynamic_cast<PelkConnect*>(made), nullptr);
    // Keys 0 and 4 give the same pointer, so users of this family share one connection.
    EXPECT_EQ(GetSocketInterFace(4, DEV_FAC_P2P), made);
    ReleaseSocketInterFace(0, DEV_FAC_P2P);
}

}  // namespace
