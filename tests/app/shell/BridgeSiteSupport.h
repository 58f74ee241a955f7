#pragma once
// The bridge on the real library with devices of the in-process simulator:
// the operator "admin" is logged in, devices are added by address.

#include <QDir>
#include <QElapsedTimer>
#include <QWidget>

#include <string>

#include "BridgeTestSupport.h"
#include "DeviceSimulator.h"
#include "SimTestSite.h"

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
        site = FourDeviceSite(std::string());
        std::string error;
        ASSERT_TRUE(StartOnOwnLoopback(sim, site, &error)) << error;
        WriteSearchTargets(sim);
        ASSERT_EQ(client->userLogin(QStringLiteral("admin"), QString::fromLatin1(kTestAdminPassword), 0), 1);
    }
    void TearDown() override
    {
        BridgeTest::TearDown();
        sim.Stop();
    }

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

    // Makes the folder "disk" of the test home the only record disk; its path
    // (empty when that failed).
    QString UseRecordDisk()
    {
        const QString disk = home.path() + QStringLiteral("/disk");
        RecordSettings settings;
        settings.LeaveSpace = 1;
        settings.PackageTime = 10;
        settings.IsCover = true;
        settings.Disks << disk;
        if (!QDir().mkpath(disk) || Tessel_Client_SetRecordSettings(&settings) != 1)
            return QString();
        return disk;
    }

    // Asks for window `wnd`'s record state every 250 ms until (2, 14) reports
    // `on` (answers already logged do not count).
    bool RecordStateReported(const GuiSignalLog& states, int wnd, bool on)
    {
        const int from = states.count();
        QElapsedTimer asked;
        return WaitUntil([&] {
            for (int i = from; i < states.count(); ++i)
                if (states.calls[i][2].toInt() == wnd && (states.calls[i][3].toInt() != 0) == on)
                    return true;
            if (!asked.isValid() || asked.elapsed() >= 250) {
                Tessel_Client_isRecording(wnd);
                asked.start();
            }
            return false;
        }, 15000);
    }

    devsim::DeviceSimulator sim;
    devsim::SiteSpec site;
};
