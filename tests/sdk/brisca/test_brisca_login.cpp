// Login through Brisca against simulated devices: what the device tells,
// the refusals and their numbers, the wait, login by cloud serial.

#include <QSettings>

#include "BriscaFixture.h"
#include "InstallSettings.h"

// Checks what a login call gives back, using simulated devices that the tests can make refuse,
// hang or lose power. Login and LoginAs take a device index, the same one used with sim and
// site.devices. Success is a handle above zero; failure is 0, with the reason in the error
// argument. Several tests change a device's state first, and some then undo it to show that the
// same device accepts a login again. The last test runs without the fixture, so it meets the
// library before initialisation.
TEST_F(BriscaSite, LoginReportsTheSiteFileIdentity)
{
    BRISCA_DEVICEINFO info{};
    int32_t error = -1;
    const int32_t login = Login(0, &error, &info);
    ASSERT_GT(login, 0);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(info.AnalogChannels, 2);
    EXPECT_EQ(info.DigitalChannels, 1);
    EXPECT_EQ(info.AlarmInPorts, 4);
    EXPECT_EQ(info.AlarmOutPorts, 2);
    EXPECT_EQ(info.DeviceKind, 1);
    EXPECT_STREQ(info.SerialNumber, site.devices[0].serial.c_str());
    EXPECT_STREQ(info.Mac, site.devices[0].mac.c_str());

    const int32_t camera = Login(1, &error, &info);
    ASSERT_GT(camera, 0);
    EXPECT_NE(camera, login);
    EXPECT_EQ(info.AnalogChannels, 1);
    EXPECT_EQ(info.DeviceKind, 0);
    EXPECT_EQ(sim.Observe(0).loginsAccepted, 1);
    EXPECT_EQ(Brisca_Logout(login), 1);
    EXPECT_EQ(Brisca_Logout(login), 0);  // gone
    // The device sees its link close some time after Logout returns, so the count is polled for up
    // to two seconds.
    EXPECT_TRUE(WaitUntil([&] { return sim.Observe(0).linksNow == 0; }, 2000));
    EXPECT_TRUE(Disconnects().empty());  // our own logout is no disconnection
}

TEST_F(BriscaSite, RefusedLoginsGiveTheirErrorNumbers)
{
    struct Case {
        const char* what;
        std::function<void()> arrange;
        std::string user, password;
        int32_t expected;
    };
    const std::string user = site.devices[1].user;
    // The rows run in order on device 1 and their arrangements carry over: the black list refusal
    // replaces the locked one, and the last row clears it with 0 before cutting the power.
    const std::vector<Case> cases = {
        {"wrong password", [] {}, user, "nope", BRISCA_ERR_PASSWORD},
        {"unknown user", [] {}, "intruder", "pw1", BRISCA_ERR_NO_USER},
        {"locked", [&] { sim.RefuseLogins(1, BRISCA_ERR_LOCKED); }, user, "pw1", BRISCA_ERR_LOCKED},
        {"black list", [&] { sim.RefuseLogins(1, BRISCA_ERR_BLACKLIST); }, user, "pw1", BRISCA_ERR_BLACKLIST},
        {"device off", [&] { sim.RefuseLogins(1, 0); sim.PowerOff(1); }, user, "pw1", BRISCA_ERR_NOT_FOUND},
    };
    for (const Case& c : cases) {
        c.arrange();
        int32_t error = 0;
        EXPECT_EQ(LoginAs(1, c.user, c.password, &error), 0) << c.what;
        EXPECT_EQ(error, c.expected) << c.what;
        EXPECT_EQ(Brisca_GetLastError(), c.expected) << c.what;
    }
    // The device counted every login that reached it (not the one while off).
    EXPECT_EQ(sim.Observe(1).loginAttempts, 4);
    EXPECT_EQ(sim.Observe(1).loginsAccepted, 0);
    // The last row left the device off but no longer refusing, so power alone is enough for the
    // login below.
    ASSERT_TRUE(sim.PowerOn(1));
    EXPECT_GT(Login(1), 0);
}

TEST_F(BriscaSite, ADeviceThatDoesNotAnswerTimesOutAfterTheConnectWait)
{
    sim.SetAnswering(2, false);
    Brisca_SetConnectTime(700, 1);
    int32_t error = 0;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Login(2, &error), 0);
    const auto waited =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(error, BRISCA_ERR_TIMEOUT);
    // The lower bound sits 50 ms under the 700 ms wait to allow for timer slack; the upper one
    // leaves room for a slow machine.
    EXPECT_GE(waited, 650);
    EXPECT_LT(waited, 3000);
    sim.SetAnswering(2, true);
    EXPECT_GT(Login(2), 0);
}

TEST_F(BriscaSite, CallsOnAHungDeviceFailWithTheTimeoutAfterTheirWait)
{
    // Login comes before the device falls silent; otherwise the login itself would time out and
    // leave no handle to test.
    const int32_t login = Login(3);
    ASSERT_GT(login, 0);
    sim.SetAnswering(3, false);
    char block[64];
    int32_t returned = 0;
    const auto start = std::chrono::steady_clock::now();
    // This call returns the error number itself, while Brisca_Reboot returns 0 and leaves the
    // number to Brisca_GetLastError.
    EXPECT_EQ(Brisca_GetDevConfig(login, 200, -1, block, sizeof block, &returned, 400), BRISCA_ERR_TIMEOUT);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(380));
    EXPECT_EQ(Brisca_Reboot(login, 0, 300), 0);
    EXPECT_EQ(Brisca_GetLastError(), BRISCA_ERR_TIMEOUT);
}

TEST_F(BriscaSite, LoginByCloudSerialFindsTheDeviceOnTheSearchRoad)
{
    BRISCA_DEVICEINFO info{};
    int32_t error = -1;
    const devsim::DeviceSpec d = sim.device(2);
    const int32_t login = Brisca_Login(d.serial.c_str(), d.port, d.user.c_str(), d.password.c_str(), &info,
                                       &error, BRISCA_LOGIN_CLOUD);
    ASSERT_GT(login, 0);
    EXPECT_STREQ(info.SerialNumber, d.serial.c_str());

    // A short wait keeps the search for a serial that no device has from holding up the test.
    Brisca_SetConnectTime(300, 1);
    EXPECT_EQ(Brisca_Login("NO-SUCH-SERIAL", d.port, d.user.c_str(), d.password.c_str(), &info, &error,
                           BRISCA_LOGIN_CLOUD),
              0);
    EXPECT_EQ(error, BRISCA_CLOUD_UNAVAILABLE);
}

TEST_F(BriscaSite, TheDerivedUserNameIsRefusedUnlessTheInstallationSetsItsAddend)
{
    const std::string derived = devsim::SimDevice::DerivedUserName(site.devices[1].user, 3);
    int32_t error = 0;
    EXPECT_EQ(LoginAs(1, derived, "pw1", &error), 0);
    EXPECT_EQ(error, BRISCA_ERR_NO_USER);

    // With the setting the restarted devices accept it, with the same password.
    {
        // The inner scope matters: QSettings writes its changes to the file at the latest when
        // destroyed, so the setting is on disk before the devices restart.
        QSettings ini(InstallSettings::filePath(), QSettings::IniFormat);
        ini.setValue(QStringLiteral("DeviceLogin/DerivedUserAddend"), 3);
    }
    sim.Stop();
    std::string why;
    ASSERT_TRUE(sim.Start(site, &why)) << why;
    EXPECT_GT(LoginAs(1, derived, "pw1", &error), 0);
    // A password error instead of the earlier unknown user shows that the name itself is now
    // accepted.
    EXPECT_EQ(LoginAs(1, derived, "wrong", &error), 0);
    EXPECT_EQ(error, BRISCA_ERR_PASSWORD);
}

// A plain TEST, since BriscaSite would set the library up. The arguments are arbitrary: handle 5
// came from no login, yet the error is still the missing initialisation.
TEST(BriscaWithoutInit, CallsFailWithNotInitialised)
{
    int32_t error = 0;
    BRISCA_DEVICEINFO info{};
    EXPECT_EQ(Brisca_Login("127.0.0.1", 1, "a", "b", &info, &error, 0), 0);
    EXPECT_EQ(error, BRISCA_ERR_NOT_INIT);
    BRISCA_CLIENTINFO client{};
    EXPECT_EQ(Brisca_RealPlay(5, &client), 0);
    EXPECT_EQ(Brisca_GetLastError(), BRISCA_ERR_NOT_INIT);
}
