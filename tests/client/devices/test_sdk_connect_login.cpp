// Logins of the family-0 connection against simulated devices: the result
// record, the cloud form, the retry rules, host names, the derived user name.

#include <QSettings>

#include <ctime>

#include "InstallSettings.h"
#include "SdkConnectSite.h"

TEST_F(SdkConnectSite, LoginByAddressFillsTheResultAndSetsTheDeviceClock)
{
    // The login-result record starts as a copy of the device record.
    const Tessel_DeviceInfo record = Record(0);
    Tessel_DeviceInfo result = record;
    result.Channel = 16;
    const std::time_t before = std::time(nullptr);
    const int32_t login = connection->ConnectDevice(record, &result);
    ASSERT_GT(login, 0);
    EXPECT_EQ(result.LoginState, LOGIN_STATE_LOGGED_IN);
    EXPECT_EQ(result.Channel, 2);
    EXPECT_EQ(result.DigitChannel, 1);
    EXPECT_EQ(result.AlarmChannel, 4);
    EXPECT_EQ(result.Reserved1, 2);
    EXPECT_EQ(result.DevType, sim.device(0).deviceType);
    EXPECT_STREQ(result.Adress, record.Adress);  // what the login did not tell stays
    EXPECT_EQ(result.ID, record.ID);
    {
        std::lock_guard<std::mutex> lock(probe.mutex);
        ASSERT_EQ(probe.connectTimes.size(), 1u);
        EXPECT_EQ(probe.connectTimes[0], std::make_pair(int32_t(CSDKConnect::kConnectWaitMs), int32_t(1)));
        ASSERT_EQ(probe.logins.size(), 1u);
        EXPECT_EQ(probe.logins[0].target, sim.device(0).address);
        EXPECT_EQ(probe.logins[0].kind, 0);  // the record's reserved word
    }
    // The device clock follows the PC's local time at every login.
    const devsim::DeviceObservations seen = sim.Observe(0);
    ASSERT_EQ(seen.timeSets.size(), 1u);
    std::tm local{};
    localtime_r(&before, &local);
    EXPECT_EQ(seen.timeSets[0].time.year, local.tm_year + 1900);
    EXPECT_EQ(seen.timeSets[0].time.month, local.tm_mon + 1);
    EXPECT_EQ(seen.timeSets[0].weekday, local.tm_wday);

    EXPECT_TRUE(connection->DisconnectDevice(login));
    EXPECT_FALSE(connection->DisconnectDevice(login));
    EXPECT_TRUE(WaitUntil([&] { return sim.Observe(0).linksNow == 0; }, 2000));
    EXPECT_EQ(delivered.disconnectionCount(), 0u);  // our own logout is no disconnection
}

TEST_F(SdkConnectSite, LoginByCloudSerialFindsTheDeviceAndFallsBackToTheAddress)
{
    // Reachability 2: by cloud serial; the address field plays no part.
    Tessel_DeviceInfo bySerial = Record(2, 2);
    std::snprintf(bySerial.Adress, sizeof bySerial.Adress, "%s", "");
    Tessel_DeviceInfo result{};
    const int32_t login = connection->ConnectDevice(bySerial, &result);
    ASSERT_GT(login, 0);
    EXPECT_EQ(result.LoginState, LOGIN_STATE_LOGGED_IN);
    EXPECT_EQ(result.Channel, 1);
    EXPECT_EQ(sim.Observe(2).loginsAccepted, 1);

    // A serial nobody answers to: the address is tried next.
    Tessel_DeviceInfo unknownSerial = Record(3, 2);
    std::snprintf(unknownSerial.Clound, sizeof unknownSerial.Clound, "%s", "NO-SUCH-SERIAL");
    probe.logins.clear();
    EXPECT_GT(connection->ConnectDevice(unknownSerial, &result), 0);
    EXPECT_EQ(result.LoginState, LOGIN_STATE_LOGGED_IN);
    {
        std::lock_guard<std::mutex> lock(probe.mutex);
        ASSERT_EQ(probe.logins.size(), 2u);
        EXPECT_EQ(probe.logins[0].target, "NO-SUCH-SERIAL");
        EXPECT_EQ(probe.logins[0].kind, BRISCA_LOGIN_CLOUD);
        EXPECT_EQ(probe.logins[1].target, sim.device(3).address);
    }

    // Neither way reaches it: "not found", whatever the address said.
    sim.PowerOff(3);
    result = Tessel_DeviceInfo{};
    EXPECT_EQ(connection->ConnectDevice(unknownSerial, &result), 0);
    EXPECT_EQ(result.LoginState, LOGIN_STATE_NOT_FOUND);
}

TEST_F(SdkConnectSite, ASecondAttemptFollowsOnlyForReachabilityOneAndErrorsTheDeviceDidNotDecide)
{
    struct Case {
        const char* what;
        int32_t reachability;
        int32_t refusal;     // devsim's answer to every login; 0: wrong password given
        int attempts;
        int32_t state;
    };
    const Case cases[] = {
        {"wrong password, reachability 1", 1, 0, 1, LOGIN_STATE_WRONG_PASSWORD},
        {"time-out, reachability 1", 1, BRISCA_ERR_TIMEOUT, 2, LOGIN_STATE_TIMEOUT},
        {"time-out, reachability 0", 0, BRISCA_ERR_TIMEOUT, 1, LOGIN_STATE_TIMEOUT},
        {"no right", 1, BRISCA_ERR_NO_RIGHT, 1, LOGIN_STATE_PERMISSION_DENIED},
        {"unknown user", 1, BRISCA_ERR_NO_USER, 1, LOGIN_STATE_USER_ERROR},
        {"locked", 1, BRISCA_ERR_LOCKED, 1, LOGIN_STATE_USER_LOCKED},
        {"black list", 1, BRISCA_ERR_BLACKLIST, 1, LOGIN_STATE_USER_BLACKLISTED},
        {"-11314", 1, -11314, 2, LOGIN_STATE_WRONG_PASSWORD},
        {"-11315", 0, -11315, 1, LOGIN_STATE_WRONG_PASSWORD},
        {"-11613", 1, -11613, 2, LOGIN_STATE_NOT_FOUND},
        {"busy: no state of its own", 1, BRISCA_ERR_BUSY, 2, 0},
    };
    for (const Case& c : cases) {
        sim.RefuseLogins(1, c.refusal);
        Tessel_DeviceInfo record = Record(1, c.reachability);
        if (c.refusal == 0)
            std::snprintf(record.PassWord, sizeof record.PassWord, "%s", "wrong");
        const int before = sim.Observe(1).loginAttempts;
        Tessel_DeviceInfo result{};
        EXPECT_LE(connection->ConnectDevice(record, &result), 0) << c.what;
        EXPECT_EQ(sim.Observe(1).loginAttempts - before, c.attempts) << c.what;
        EXPECT_EQ(result.LoginState, c.state) << c.what;
    }
}

TEST_F(SdkConnectSite, AHostNameIsResolvedAndOneThatDoesNotResolveMakesNoLogin)
{
    Tessel_DeviceInfo named = Record(1);
    std::snprintf(named.Adress, sizeof named.Adress, "%s", "camera1.test");
    Tessel_DeviceInfo result{};
    EXPECT_GT(connection->ConnectDevice(named, &result), 0);
    EXPECT_EQ(result.LoginState, LOGIN_STATE_LOGGED_IN);
    EXPECT_EQ(probe.logins.back().target, sim.device(1).address);

    const int logins = probe.loginCount();
    const int reached = sim.Observe(1).loginAttempts;
    std::snprintf(named.Adress, sizeof named.Adress, "%s", "nowhere.test");
    result.LoginState = 99;
    EXPECT_EQ(connection->ConnectDevice(named, &result), 0);
    EXPECT_EQ(probe.loginCount(), logins);
    EXPECT_EQ(sim.Observe(1).loginAttempts, reached);
    EXPECT_EQ(result.LoginState, 99);  // returned at once, nothing written
}

TEST_F(SdkConnectSite, TheDerivedUserNameIsTriedOnlyWhenTheInstallationSetsItsAddend)
{
    // A device that answers "log in another way" (error 2) to the address form.
    probe.firstLoginAnswersCloudUnavailable = true;
    Tessel_DeviceInfo result{};
    EXPECT_EQ(connection->ConnectDevice(Record(1), &result), 0);
    EXPECT_EQ(probe.loginCount(), 1);
    EXPECT_EQ(result.LoginState, 0);

    // With the addend set, the devices accept the derived name, and so does
    // the last attempt.
    sim.Stop();
    {
        QSettings ini(InstallSettings::filePath(), QSettings::IniFormat);
        ini.setValue("DeviceLogin/DerivedUserAddend", 3);
    }
    StartSite();
    {
        std::lock_guard<std::mutex> lock(probe.mutex);
        probe.logins.clear();
    }
    const int32_t login = connection->ConnectDevice(Record(1), &result);
    EXPECT_GT(login, 0);
    EXPECT_EQ(result.LoginState, LOGIN_STATE_LOGGED_IN);
    std::lock_guard<std::mutex> lock(probe.mutex);
    ASSERT_EQ(probe.logins.size(), 2u);
    const std::string user = sim.device(1).user;
    EXPECT_EQ(probe.logins[1].user, devsim::SimDevice::DerivedUserName(user, 3));
    EXPECT_NE(probe.logins[1].user, user);
    EXPECT_EQ(probe.logins[1].target, sim.device(1).address);
}
