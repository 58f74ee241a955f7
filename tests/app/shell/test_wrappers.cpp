// The wrappers on the real library: each makes its call with the library's
// argument order, checked by what the library then holds.
#include <QSignalSpy>

#include <cstring>

#include "BridgeTestSupport.h"

// Drives the CClient wrappers against the live library, then reads the stored state back through
// the plain Tessel_Client_ functions or through the signals CClient emits, so a swapped argument
// shows up as wrong data and not just as a return code. The fixture tests take the client and the
// home directory from BridgeTest. The user test also depends on its order of logins, because the
// rights it asks for are those of whoever is logged in at that point. The final test needs no
// library: it feeds a table of records to the static CClient::dayBar.
class WrapperTest : public BridgeTest {
protected:
    void LoginAdmin()
    {
        // A fatal assertion leaves only this helper: after a failed login the failure is recorded
        // and the calling test runs on.
        ASSERT_EQ(client->userLogin(QStringLiteral("admin"), QString::fromLatin1(kTestAdminPassword), 0), 1);
    }
};

TEST_F(WrapperTest, UsersAreAddedEditedInTheLibrarysOrderAndRemoved)
{
    // The refusal must reach the caller as the library's own error code, not as a plain 0.
    EXPECT_EQ(client->userLogin(QStringLiteral("admin"), QStringLiteral("wrong"), 0), API_WRONG_PASSWORD);
    LoginAdmin();
    EXPECT_EQ(client->loggedInUserName(), QStringLiteral("admin"));
    EXPECT_TRUE(client->getUserRightByType(0));

    // A spy records only what is emitted after its construction, so it has to exist before addUser
    // runs.
    QSignalSpy added(client, &CClient::userAdded);
    const int id = client->addUser(QStringLiteral("clerk"), QStringLiteral("pw1"), 7);
    ASSERT_GE(id, 1);
    // Fatal, because first() on the next line needs an entry to read.
    ASSERT_EQ(added.count(), 1);
    const Tessel_UserInfo user = added.first().at(0).value<Tessel_UserInfo>();
    EXPECT_STREQ(user.Name, "clerk");
    EXPECT_STREQ(user.Password, "pw1");
    // A duplicate name is refused and announced to nobody: the signal count below stays at 1.
    EXPECT_EQ(client->addUser(QStringLiteral("clerk"), QStringLiteral("pw1"), 7), API_USER_NAME_EXISTS);
    EXPECT_EQ(added.count(), 1);

    // Emptied so that what follows comes from loadUsers alone, which reports the stored users
    // through the same userAdded signal.
    added.clear();
    EXPECT_EQ(client->loadUsers(), 1);
    QStringList names;
    for (const QList<QVariant>& args : added)
        names << QString::fromLatin1(args.at(0).value<Tessel_UserInfo>().Name);
    EXPECT_TRUE(names.contains(QStringLiteral("admin")));
    EXPECT_TRUE(names.contains(QStringLiteral("clerk")));

    // name, new name, password, rights: the user is renamed and keeps a password.
    EXPECT_EQ(client->editUser(QStringLiteral("clerk"), QStringLiteral("cashier"), QStringLiteral("pw2"), 3), 1);
    Tessel_UserInfo found;
    std::memset(&found, 0, sizeof found);
    EXPECT_EQ(client->getUserInfoByName("cashier", &found), 1);
    EXPECT_STREQ(found.Name, "cashier");
    EXPECT_EQ(found.Right, 3);
    EXPECT_FALSE(Tessel_Client_CheckUserExist("clerk"));
    // Had the wrapper passed the password in the place of the new name, a user called "pw2" would
    // exist now.
    EXPECT_FALSE(Tessel_Client_CheckUserExist("pw2"));
    // Proves that the new password was stored, and makes cashier the current user, so the rights
    // read below are cashier's.
    EXPECT_EQ(client->userLogin(QStringLiteral("cashier"), QStringLiteral("pw2"), 0), 1);
    EXPECT_EQ(client->loggedInUserName(), QStringLiteral("cashier"));
    // Rights 3: monitoring and playback, no device management.
    EXPECT_TRUE(client->getUserRightByType(0));
    EXPECT_TRUE(client->getUserRightByType(1));
    EXPECT_FALSE(client->getUserRightByType(3));

    // The administrator takes the session back, so cashier is not the logged-in user when it is
    // removed.
    LoginAdmin();
    EXPECT_TRUE(client->removeUser(QStringLiteral("cashier")));
    EXPECT_FALSE(Tessel_Client_CheckUserExist("cashier"));
    EXPECT_FALSE(client->removeUser(QStringLiteral("nobody")));   // -8 is no success
    // The lookup answers 1 even for an unknown name, so its result says nothing about existence;
    // CheckUserExist is the call for that.
    EXPECT_EQ(client->getUserInfoByName("nobody", &found), 1);
    EXPECT_EQ(client->addDeviceToUser(1, 1), API_NOT_SUPPORTED);
    EXPECT_EQ(client->removeDeviceFromUser(1, 1), API_NOT_SUPPORTED);
}

TEST_F(WrapperTest, WindowRecordSwitchEditsTheWindowsPlan)
{
    EXPECT_EQ(client->setWndRecord(3, true), 1);
    RecordPlanSection plan;
    // Zeroed first, so a field the library fails to fill cannot match the expected values by
    // chance.
    std::memset(&plan, 0, sizeof plan);
    ASSERT_EQ(Tessel_Client_GetRecordPlan(3, &plan), 1);
    EXPECT_EQ(plan.WndNo, 3);
    EXPECT_EQ(plan.Enabled, 1);
    // The last second of the day: 24 * 3600 - 1 = 86399.
    EXPECT_EQ(plan.EndTime, 86399);
    EXPECT_EQ(plan.DayMask, 1) << "every day";
    EXPECT_EQ(client->setWndRecord(3, false), 1);
    ASSERT_EQ(Tessel_Client_GetRecordPlan(3, &plan), 1);
    EXPECT_EQ(plan.Enabled, 0);
    EXPECT_EQ(plan.EndTime, 86399);   // the rest of the plan is kept
}

TEST_F(WrapperTest, RecordDisksComeFromTheRecordSettings)
{
    RecordSettings settings;
    settings.LeaveSpace = 1000;
    settings.PackageTime = 10;
    ASSERT_EQ(Tessel_Client_SetRecordSettings(&settings), 1);
    // Settings without a disk give false, and storing the same settings with one path gives true,
    // so the answer follows what the library holds at the moment of the call.
    EXPECT_FALSE(client->hasRecordDisks());
    settings.Disks << home.path();
    ASSERT_EQ(Tessel_Client_SetRecordSettings(&settings), 1);
    EXPECT_TRUE(client->hasRecordDisks());
}

TEST_F(WrapperTest, AlarmSettingsSlotStoresInTheLibrary)
{
    AlarmSettings settings;
    settings.DeviceID = 4;
    settings.Items[ALARM_IO].Enable = true;
    settings.Items[ALARM_IO].SoundFile = QStringLiteral("/x/io.wav");
    // The slot hands no result to this test, so reading the settings back is the only evidence
    // that they were stored.
    client->onSetAlarmSetting(4, settings);
    AlarmSettings back;
    ASSERT_EQ(Tessel_Client_GetAlarmSettings(4, &back), 1);
    EXPECT_TRUE(back.Items[ALARM_IO].Enable);
    EXPECT_EQ(back.Items[ALARM_IO].SoundFile, QStringLiteral("/x/io.wav"));
}

TEST_F(WrapperTest, DayWithoutRecordingsAnswersNothing)
{
    QSignalSpy found(client, &CClient::sig_queryRecordResult);
    const QDate day(2026, 1, 2);
    EXPECT_EQ(client->countRecordByDate(day), 0);
    EXPECT_EQ(client->queryRecordByDate(0, day), 0);
    QList<RecordTimeMark> bars;
    EXPECT_EQ(client->queryRecordsOfDay(day, &bars), 0);
    EXPECT_TRUE(bars.isEmpty());
    EXPECT_EQ(found.count(), 0);
    QList<RecordTimeMark> marks;
    // Unlike the record queries above, this one answers 1 although nothing matched; the empty list
    // is what says that there are no marks.
    EXPECT_EQ(client->queryLocalLogMarks(0, ALARM_MOTION, day, &marks), 1);
    EXPECT_TRUE(marks.isEmpty());
}

TEST_F(WrapperTest, DevicesAndWindowsWithoutDevices)
{
    EXPECT_EQ(client->stopPreview(-1), 0);
    EXPECT_EQ(client->editDevice(QStringLiteral("NOPE_000000000000"), QStringLiteral("n"),
                                 QStringLiteral("u"), QStringLiteral("p")), -1);
    EXPECT_FALSE(client->removeDeviceById(QStringLiteral("NOPE_000000000000"), 0));
    EXPECT_EQ(client->upgradeDevice(0, QString()), 1);
    // Compared with the same direct library call instead of a fixed code, so the check holds
    // whatever the library answers here.
    EXPECT_EQ(client->capturePictureByWnd(0, 0), Tessel_Client_CapturePicture(0, 0, nullptr, 0));

    // Switching windows reports the status text of both windows once done
    // (the refused removal's end reports window 0 meanwhile).
    QSignalSpy status(client, &CClient::updateChannelStatus);
    client->switchWindow(1, 2);
    QList<int> windows;
    ASSERT_TRUE(WaitUntil(
        [&] {
            // Each poll rebuilds the list from the whole spy, otherwise the same calls would be
            // counted again on every pass.
            windows.clear();
            for (const QList<QVariant>& call : status)
                if (call.at(0).toInt() != 0)
                    windows << call.at(0).toInt();
            return windows.size() >= 2;
        },
        5000));
    // The order matters too: source window first, then target.
    EXPECT_EQ(windows, (QList<int>{1, 2}));
}

TEST_F(WrapperTest, PtzStatesPerLiveWindow)
{
    // Filled with 9, which is no flag value, so a byte the call leaves untouched is noticed.
    char state[5] = {9, 9, 9, 9, 9};
    EXPECT_EQ(client->getWndPtzState(4, state), 1);
    // The explicit length keeps the trailing zero byte, which would otherwise end the string after
    // four.
    EXPECT_EQ(QByteArray(state, 5), QByteArray("\1\1\1\1\0", 5));
    // Differs from the defaults 1,1,1,1,0 in the first, third and fifth flag, so a stored state
    // cannot be mistaken for the default one.
    const char set[5] = {0, 1, 0, 1, 1};
    EXPECT_EQ(client->setWndPtzState(4, set), 1);
    EXPECT_EQ(client->getWndPtzState(4, state), 1);
    EXPECT_EQ(QByteArray(state, 5), QByteArray(set, 5));
    // Tour windows and stray numbers have no flags and change nothing.
    EXPECT_EQ(client->setWndPtzState(36, set), 0);
    EXPECT_EQ(client->setWndPtzState(-1, set), 0);
    // A refused read returns 0 but still overwrites the buffer with the defaults, replacing the
    // flags of window 4 left there.
    EXPECT_EQ(client->getWndPtzState(36, state), 0);
    EXPECT_EQ(QByteArray(state, 5), QByteArray("\1\1\1\1\0", 5));
    // Window 5 still has its defaults: neither the write to window 4 nor the refused ones reached
    // it.
    EXPECT_EQ(client->getWndPtzState(5, state), 1);
    EXPECT_EQ(QByteArray(state, 5), QByteArray("\1\1\1\1\0", 5));
}

TEST_F(WrapperTest, ClearAlarmTipEmitsAnEmptyTipNow)
{
    QSignalSpy tips(client, &CClient::alarmTip);
    EXPECT_EQ(client->clearAlarmTip(8), 1);
    // Counted with no event loop in between: the signal has to be emitted inside clearAlarmTip
    // itself.
    ASSERT_EQ(tips.count(), 1);
    EXPECT_EQ(tips.first().at(0).toInt(), 8);
    EXPECT_EQ(tips.first().at(1).toInt(), 0);
    EXPECT_FALSE(tips.first().at(2).toBool());
}


TEST(DayBar, RecordingsAreClampedToTheirDay)
{
    const QDate day(2026, 5, 6);
    // Local midnight, since a QDateTime made from a date and a time is in local time; the bars
    // count seconds from here.
    const qint64 midnight = QDateTime(day, QTime(0, 0)).toSecsSinceEpoch();
    // In the third row the start stays 86000, while the end, 86400 + 900 = 87300, is cut to 86399.
    // In the second row the start of -600 is raised to 0.
    struct Case {
        qint64 start, end;
        qint64 barStart, barEnd;
    } cases[] = {
        {midnight + 3600, midnight + 7200, 3600, 7200},
        {midnight - 600, midnight + 60, 0, 60},                 // began the day before
        {midnight + 86000, midnight + 86400 + 900, 86000, 86399},  // ends the next day
        {midnight - 10, midnight + 86400 + 10, 0, 86399},
    };
    for (const Case& c : cases) {
        Tessel_RecordInfo record{};
        // Channel and window differ on purpose: the bar's channel must come out as 6, the window
        // number.
        record.Channel = 1;
        record.WndNo = 6;
        record.StartTime = c.start;
        record.EndTime = c.end;
        const RecordTimeMark bar = CClient::dayBar(record, day);
        EXPECT_EQ(bar.channel, 6);
        EXPECT_EQ(bar.start, c.barStart);
        EXPECT_EQ(bar.end, c.barEnd);
    }
}
