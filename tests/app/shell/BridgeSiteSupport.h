#pragma once
// The bridge on the real library with devices of the in-process simulator:
// the operator "admin" is logged in, devices are added by address.

#include <QWidget>

#include <string>

#include "BridgeTestSupport.h"
#include "DeviceSimulator.h"
#include "SimTestSite.h"

// Starts `site` on a loopback block of its own, makes its devices the search
// targets and logs the administrator in.
inline void StartSiteAndLogIn(devsim::DeviceSimulator& sim, devsim::SiteSpec& site, CClient* client)
{
    std::string error;
    ASSERT_TRUE(StartOnOwnLoopback(sim, site, &error)) << error;
    WriteSearchTargets(sim);
    ASSERT_EQ(client->userLogin(QStringLiteral("admin"), QString::fromLatin1(kTestAdminPassword), 0), 1);
}

// A native window the library's decoder draws into (a headless sink offscreen).
class Tile : public QWidget {
public:
    Tile()
    {
        resize(320, 240);
        show();
    }
    uintptr_t handle() { return uintptr_t(winId()); }
};

class BridgeSiteTest : public BridgeTest {
protected:
    static constexpr int kLivePlayWindow = 0;  // the kind of a live play window

    void SetUp() override
    {
        BridgeTest::SetUp();
        site = FourDeviceSite(stateFolder());
        AdjustSite(site);
        StartSiteAndLogIn(sim, site, client);
    }
    void TearDown() override
    {
        BridgeTest::TearDown();
        sim.Stop();
    }

    // Where the simulated devices keep what is written to them; empty: in memory only.
    virtual std::string stateFolder() { return std::string(); }
    // Changes the four-device site before it starts (device types, channels, say).
    virtual void AdjustSite(devsim::SiteSpec&) {}

    // Adds simulated device `index` by its address, with `password` (its own
    // when null); the new device ID.
    int32_t AddByAddress(int index, const char* password = nullptr)
    {
        const devsim::DeviceSpec d = sim.device(index);
        const std::string pw = password ? password : d.password;
        return Tessel_Client_AddDeviceByIP(0, d.port, d.user.c_str(), pw.c_str(), d.family,
                                           d.address.c_str(), 0);
    }
    // Adds simulated device `index` by its address and waits for its login; its ID.
    int32_t LoggedInDevice(int index)
    {
        const int32_t id = AddByAddress(index);
        EXPECT_TRUE(WaitForLogin(id)) << "device " << index;
        return id;
    }
    int LoginState(int32_t id)
    {
        Tessel_DeviceInfo info{};
        Tessel_Client_GetDeviceInfo(id, &info);
        return info.LoginState;
    }
    bool WaitForLogin(int32_t id, int state = LOGIN_STATE_LOGGED_IN)
    {
        return WaitUntil([&] { return LoginState(id) == state; }, 8000);
    }
    // The identifier the library knows a device by.
    QString Identifier(int32_t id)
    {
        Tessel_DeviceInfo info{};
        Tessel_Client_GetDeviceInfo(id, &info);
        return QString::fromLatin1(info.Clound) + QLatin1Char('_') + QString::fromLatin1(info.MAC);
    }

    // Device `index` logged in and live in window `wnd`.
    int32_t LiveDevice(int index, int wnd, Tile* tile)
    {
        const int32_t id = LoggedInDevice(index);
        EXPECT_EQ(Tessel_Client_CreatePlayWindow(wnd, tile->handle(), kLivePlayWindow), 0);
        client->startPreview(wnd, 0, 1);
        EXPECT_TRUE(WaitUntil([&] { return sim.Observe(index).liveStreamsNow == 1; }, 5000));
        return id;
    }


    devsim::DeviceSimulator sim;
    devsim::SiteSpec site;
};
