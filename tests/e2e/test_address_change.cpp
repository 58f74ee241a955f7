// A device's address changed on loopback, through the exported interface
// against halvex-devsim as a separate process: a new address saved in the
// device's network record moves the device, the library's device record
// follows the save and the device logs in and plays at its new address; a
// device moved behind the library's back is found by the LAN search under
// its serial and MAC and followed there; an address off loopback is refused
// and changes nothing.

#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <cstring>
#include <memory>
#include <string>

#include <QString>

#include "E2eSite.h"
#include "TestSupport.h"
#include "TesselClient.h"
#include "setwerk_records.h"
#include "tovarin.h"

using namespace e2e;

namespace {

constexpr int kNetworkType = 2;  // the device's network record (NET_CONFIG_INFO)

uintptr_t LiveHandle(int wnd) { return 0x5E2E3000u + uintptr_t(wnd); }

class AddressChange : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::unsetenv("DISPLAY");  // play windows are headless sinks
        sim = std::make_unique<DevsimProcess>(home.file("devsim"),
                                              std::vector<SiteDevice>{{0, 34567, 1, 1, "admin", "pw1"},
                                                                      {0, 34567, 1, 1, "admin", "pw2"}});
        QString why;
        ASSERT_TRUE(sim->Start(&why)) << why.toStdString();
        WriteLoopbackSearchTargets(*sim, {sim->SpareAddress(0), sim->SpareAddress(1)});
        ASSERT_EQ(Tessel_Client_Init(0, &EventLog::Callback, &events), 0);
        ASSERT_EQ(Tessel_Client_UserLogin("admin", "", 0), 1);
        // Found by the LAN search and added under serial and MAC, as the
        // device manager adds them.
        size_t mark = events.Size();
        ASSERT_EQ(Tessel_Client_SearchDevice(0, nullptr, 0, 2000), 0);
        for (int i = 0; i < sim->DeviceCount(); ++i)
            ASSERT_TRUE(events.WaitFor(
                [&](const Event& e) {
                    return e.category == EVENT_CAT_LAN_SEARCH && e.type == EVENT_LAN_DEVICE_FOUND &&
                           e.record.size() == int(sizeof(Tessel_LanDeviceInfo)) &&
                           sim->Address(i) == reinterpret_cast<const Tessel_LanDeviceInfo*>(e.record.constData())->Adress;
                },
                1, mark, 30000))
                << "device " << i + 1 << " was not found";
        for (int i = 0; i < sim->DeviceCount(); ++i) {
            const SiteDevice& d = sim->Device(i);
            mark = events.Size();
            const int id = Tessel_Client_AddDeviceByID(Identifier(i).c_str(), d.user.c_str(), d.password.c_str(),
                                                       d.family, ("Device " + std::to_string(i + 1)).c_str(), 0);
            ASSERT_GE(id, 1);
            ids.push_back(id);
            ASSERT_TRUE(WaitUntil([&] { return LoggedIn(id, mark); }, 60000)) << "device " << i + 1;
            ASSERT_EQ(Tessel_Client_CreatePlayWindow(i, LiveHandle(i), 0), 0);
            ASSERT_EQ(Tessel_Client_StartPreview(i, 0), 1);
        }
        for (int i = 0; i < sim->DeviceCount(); ++i)
            ASSERT_TRUE(Plays(i)) << "window " << i;
    }
    void TearDown() override
    {
        Tessel_Client_UnInit();
        sim->Stop();
    }

    // The serial and MAC the simulator's site gives device `i`.
    static std::string Identifier(int i)
    {
        return QString("HXE2E%1_02:48:56:e2:00:%2").arg(i + 1, 11, 10, QChar('0')).arg(i + 1, 2, 16, QChar('0')).toStdString();
    }
    bool LoggedIn(int32_t id, size_t since) const
    {
        return events.Count(
                   [&](const Event& e) {
                       return e.category == EVENT_CAT_DEVICE && e.type == EVENT_DEVICE_STATUS && e.device == id &&
                              e.value == LOGIN_STATE_LOGGED_IN;
                   },
                   since) >= 1;
    }
    // Window `wnd` shows new pictures.
    bool Plays(int wnd) const
    {
        const int shown = Tovarin_SinkFrameCount(LiveHandle(wnd));
        return WaitUntil([&] { return Tovarin_SinkFrameCount(LiveHandle(wnd)) > shown + 10; }, 60000);
    }
    std::string LibraryAddress(int device) const
    {
        Tessel_DeviceInfo info{};
        Tessel_Client_GetDeviceInfo(ids[size_t(device)], &info);
        return info.Adress;
    }
    bool Online(int device) const
    {
        Tessel_DeviceInfo info{};
        return Tessel_Client_GetDeviceInfo(ids[size_t(device)], &info) == 1 && info.LoginHandle > 0;
    }
    // Where the simulator says the device listens ("tcp a.b.c.d:port").
    bool SimulatorListensAt(int device, const std::string& address) const
    {
        const QByteArray status = sim->Command(QString("status %1").arg(device + 1));
        return status.contains(QByteArray::fromStdString("tcp " + address + ":")) && !status.contains("(down)");
    }
    NET_CONFIG_INFO ReadNetwork(int device)
    {
        NET_CONFIG_INFO net{};
        const size_t mark = events.Size();
        EXPECT_EQ(Tessel_Client_GetDeviceConfig(ids[size_t(device)], 0, kNetworkType, reinterpret_cast<char*>(&net),
                                                int(sizeof net), 0),
                  1);
        EXPECT_TRUE(events.WaitFor(
            [&](const Event& e) {
                return e.category == EVENT_CAT_CONFIG && e.type == EVENT_CONFIG_READ &&
                       e.device == ids[size_t(device)] && e.value == kNetworkType && e.extra == API_SUCCESS;
            },
            1, mark, 30000))
            << "the network record was not read";
        return net;
    }
    // Saves `net` and waits for the save's answer; its result.
    intptr_t SaveNetwork(int device, const NET_CONFIG_INFO& net)
    {
        const size_t mark = events.Size();
        EXPECT_EQ(Tessel_Client_SetDeviceConfig(ids[size_t(device)], 0, kNetworkType,
                                                reinterpret_cast<const char*>(&net), int(sizeof net)),
                  1);
        intptr_t result = 1;
        EXPECT_TRUE(events.WaitFor(
            [&](const Event& e) {
                if (e.category == EVENT_CAT_CONFIG && e.type == EVENT_CONFIG_SAVED &&
                    e.device == ids[size_t(device)] && e.value == kNetworkType) {
                    result = e.data1;
                    return true;
                }
                return false;
            },
            1, mark, 60000))
            << "the save was not answered";
        return result;
    }
    static uint32_t Ipv4(const std::string& text)
    {
        in_addr a{};
        inet_pton(AF_INET, text.c_str(), &a);
        return a.s_addr;
    }

    TempHome home;
    std::unique_ptr<DevsimProcess> sim;
    EventLog events;
    std::vector<int32_t> ids;
};

TEST_F(AddressChange, ASavedAddressMovesTheDeviceAndTheLibraryFollowsItThere)
{
    for (int device = 0; device < sim->DeviceCount(); ++device) {
        SCOPED_TRACE("device " + std::to_string(device + 1));
        const std::string before = sim->Address(device);
        const std::string moved = sim->SpareAddress(device);
        NET_CONFIG_INFO net = ReadNetwork(device);
        ASSERT_EQ(net.address, Ipv4(before)) << "the record names the device's address";
        net.address = Ipv4(moved);
        const size_t mark = events.Size();
        // The device takes the address and drops the link: no answer but the time-out.
        EXPECT_EQ(SaveNetwork(device, net), intptr_t(API_TIMEOUT));
        EXPECT_TRUE(events.WaitFor(
            [&](const Event& e) {
                return e.category == EVENT_CAT_DEVICE && e.type == EVENT_DEVICE_STATUS && e.device == ids[size_t(device)] &&
                       e.channel == 2 && e.value == LOGIN_STATE_NOT_FOUND;
            },
            1, mark))
            << "no status of the followed save";
        EXPECT_EQ(moved, LibraryAddress(device));
        EXPECT_TRUE(WaitUntil([&] { return SimulatorListensAt(device, moved); }, 30000))
            << sim->Command(QString("status %1").arg(device + 1)).constData();
        sim->SetAddress(device, moved);
        EXPECT_TRUE(WaitUntil([&] { return LoggedIn(ids[size_t(device)], mark) && Online(device); }, 90000))
            << "the device did not log in at its new address";
        EXPECT_TRUE(Plays(device)) << "no pictures from the new address";
        // The record the device keeps names where it is now.
        EXPECT_EQ(ReadNetwork(device).address, Ipv4(moved));
    }
}

TEST_F(AddressChange, AnAddressOffLoopbackIsRefusedAndChangesNothing)
{
    const std::string before = sim->Address(0);
    NET_CONFIG_INFO net = ReadNetwork(0);
    net.address = Ipv4("10.20.30.40");
    EXPECT_LT(SaveNetwork(0, net), 0) << "the device refuses";
    EXPECT_EQ(before, LibraryAddress(0));
    EXPECT_TRUE(SimulatorListensAt(0, before));
    EXPECT_TRUE(Online(0));
    EXPECT_EQ(ReadNetwork(0).address, Ipv4(before)) << "nothing of the refused record was kept";
    EXPECT_TRUE(Plays(0));
    // The simulator says why in its log.
    Tessel_Client_UnInit();
    sim->Stop();
    EXPECT_TRUE(sim->Output().contains("refuses the address 10.20.30.40")) << sim->Output().right(2000).constData();
}

TEST_F(AddressChange, ADeviceMovedElsewhereIsFoundByTheSearchUnderItsSerialAndMac)
{
    // Moved by another client: the library still calls it at the old address.
    const std::string moved = sim->SpareAddress(0);
    const size_t lost = events.Size();
    ASSERT_TRUE(sim->Command(QString("move 1 %1").arg(QString::fromStdString(moved))).endsWith("ok\n"));
    ASSERT_TRUE(WaitUntil([&] { return SimulatorListensAt(0, moved); }, 30000));
    sim->SetAddress(0, moved);
    ASSERT_TRUE(WaitUntil([&] { return !Online(0); }, 60000)) << "the loss was not seen";
    EXPECT_EQ(0u, events.Count([&](const Event& e) {
        return e.category == EVENT_CAT_DEVICE && e.type == EVENT_DEVICE_STATUS && e.device == ids[0] &&
               e.value == LOGIN_STATE_LOGGED_IN;
    }, lost)) << "logged in at an address where nobody listens";

    const size_t mark = events.Size();
    ASSERT_EQ(Tessel_Client_SearchDevice(0, nullptr, 0, 2000), 0);
    EXPECT_TRUE(WaitUntil([&] { return moved == LibraryAddress(0); }, 30000))
        << "the search result did not re-address the device (" << LibraryAddress(0) << ")";
    EXPECT_TRUE(WaitUntil([&] { return LoggedIn(ids[0], mark) && Online(0); }, 90000))
        << "the device did not log in at the address the search found";
    EXPECT_TRUE(Plays(0));
    Tessel_LanDeviceInfo lan{};
    ASSERT_EQ(Tessel_Client_GetLanDeviceInfo(QString::fromStdString(Identifier(0)), &lan), 1);
    EXPECT_EQ(moved, lan.Adress);
    // The other device, untouched, kept its address.
    EXPECT_EQ(sim->Address(1), LibraryAddress(1));
}

}  // namespace
