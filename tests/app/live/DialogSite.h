#pragma once
// The bridge on the real library with simulated devices of chosen families:
// the administrator is logged in, the devices are added by address in order
// (device n at place n of the device list, so live window n shows it).

#include <QImage>

#include <string>
#include <vector>

#include "BridgeSiteSupport.h"
#include "TesselClient.h"

class DialogSite : public BridgeTest {
protected:
    // Starts a site of one device per entry of `families` (their passwords
    // "pw<n>", reboots of 500 ms) and logs the administrator in.
    void StartSite(const std::vector<int>& families)
    {
        site = devsim::MakeSite(int(families.size()), std::string());
        for (devsim::DeviceSpec& d : site.devices) {
            d.password = "pw" + std::to_string(d.index);
            d.family = families[size_t(d.index)];
            d.rebootDelayMs = 500;
        }
        StartSiteAndLogIn(sim, site, client);
    }
    void TearDown() override
    {
        BridgeTest::TearDown();
        sim.Stop();
    }
    // Adds every device of the site by its address; their IDs in order.
    std::vector<int32_t> AddAll()
    {
        std::vector<int32_t> ids;
        for (int i = 0; i < sim.deviceCount(); ++i) {
            const devsim::DeviceSpec d = sim.device(i);
            ids.push_back(Tessel_Client_AddDeviceByIP(0, d.port, d.user.c_str(), d.password.c_str(), d.family,
                                                      d.address.c_str(), 0));
            EXPECT_GE(ids.back(), 1) << "device " << i;
        }
        return ids;
    }
    static int LoginState(int32_t id)
    {
        Tessel_DeviceInfo info{};
        Tessel_Client_GetDeviceInfo(id, &info);
        return info.LoginState;
    }
    static bool WaitForLogin(int32_t id, int timeoutMs = 15000)
    {
        return WaitUntil([&] { return LoginState(id) == LOGIN_STATE_LOGGED_IN; }, timeoutMs);
    }

    devsim::DeviceSimulator sim;
    devsim::SiteSpec site;
};
