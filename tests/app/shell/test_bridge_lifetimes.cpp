// The bridge and the library brought up and ended several times in one
// process, each time in an application directory of its own: every lifetime
// logs in the operator of its own directory (another administrator password
// each time), adds and logs in a simulated device, and meets nothing the
// lifetime before it left behind (operator accounts, devices, alarm settings).

#include <QApplication>

#include <string>

#include "BridgeSiteSupport.h"

namespace {

// The devices the library lists, by address.
QStringList ListedAddresses()
{
    QStringList addresses;
    Tessel_DeviceInfo device{};
    int found = Tessel_Client_GetFirstDevice(&device, 0);
    while (found > 0) {
        addresses.append(QString::fromLatin1(device.Adress));
        device = Tessel_DeviceInfo{};
        found = Tessel_Client_GetNextDevice(&device, 0);
    }
    return addresses;
}

// One lifetime: init -> operator login -> device login -> cleanup.
void RunLifetime(int lifetime)
{
    TempHome home;
    const std::string adminPassword = "lifetime-admin-" + std::to_string(lifetime);
    SetInitialAdminPassword(home.path(), adminPassword.c_str());
    FancyMessageBox::instance();
    CClient* client = CClient::instance();
    devsim::DeviceSimulator sim;
    devsim::SiteSpec site = FourDeviceSite(std::string());
    std::string error;
    const bool started = StartOnOwnLoopback(sim, site, &error);
    EXPECT_TRUE(started) << error;
    if (started) {
        // Only this lifetime's administrator password opens this directory's store.
        EXPECT_EQ(API_WRONG_PASSWORD, client->userLogin(QStringLiteral("admin"), QStringLiteral("lifetime-admin-x"), 0));
        EXPECT_EQ(1, client->userLogin(QStringLiteral("admin"), QString::fromStdString(adminPassword), 0));
        EXPECT_TRUE(ListedAddresses().isEmpty()) << ListedAddresses().join(' ').toStdString();
        AlarmSettings alarm;
        EXPECT_EQ(-1, Tessel_Client_GetAlarmSettings(1, &alarm)) << "alarm settings of an earlier lifetime";

        const devsim::DeviceSpec d = sim.device(0);
        const int32_t id = Tessel_Client_AddDeviceByIP(0, d.port, d.user.c_str(), d.password.c_str(), d.family,
                                                       d.address.c_str(), 0);
        EXPECT_GT(id, 0);
        const bool loggedIn = WaitUntil(
            [&] {
                Tessel_DeviceInfo info{};
                Tessel_Client_GetDeviceInfo(id, &info);
                return info.LoginState == LOGIN_STATE_LOGGED_IN;
            },
            20000);
        EXPECT_TRUE(loggedIn);
        EXPECT_EQ(QStringList{QString::fromStdString(d.address)}, ListedAddresses());
        alarm.DeviceID = id;
        EXPECT_EQ(1, Tessel_Client_SetAlarmSettings(id, &alarm));
    }
    CClient::destroyInstance();
    sim.Stop();
}

TEST(BridgeLifetimes, ThreeLifetimesInOneProcessEachLogInTheirOperatorAndDevice)
{
    for (int lifetime = 0; lifetime < 3; ++lifetime) {
        SCOPED_TRACE("lifetime " + std::to_string(lifetime));
        RunLifetime(lifetime);
    }
}

}  // namespace
