// The exported functions on the real message engine: what each export
// answers itself, and what it hands to the live, login and configuration
// modules (journaled by recording modules behind the router).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QSettings>

#include <sys/stat.h>

#include <cctype>
#include <cstring>
#include <set>
#include <string>

#include "../data/DataCenterTestSupport.h"
#include "../data/DataTestSupport.h"
#include "ConfigureHandle.h"
#include "FixedText.h"
#include "MonitorHandle.h"
#include "TesselClient.h"
#include "UserInfoManager.h"

namespace {

// SetUp writes this into the install settings as the administrator's password, and tests log in as
// "admin" with it.
const char kAdminPassword[] = "admin-secret";

// The live and login modules of the data-center tests plus a recording
// configuration module.
class ExportModules : public RecordingModules {
public:
    // Writes to the same journal as the live and login recorders. The name "configure" is what
    // tests filter by.
    CConfigureMdl* CreateConfigure(CProcessBase* r) override
    {
        return new Recording<CConfigureMdl>(r, &journal, "configure");
    }
};

// Runs each export against the real hub, router and data center, with recorders in place of the
// three modules. Init isn't called, so there is no pump here: tests look at the posted messages
// and at the events the exports raise themselves.
class ExportsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        WriteTestInstallSettings(kAdminPassword);
        // Has to be set before GetLogicMdl is called, so that the modules behind the router are
        // the recorders and not the real ones.
        CMessageHub::SetModuleFactory(&modules);
        hub = CMessageHub::Instance();
        hub->GetLogicMdl();
        hub->SetCallback(&CallerEvents::Record, &events);
        dc = CDataCenter::Instance();
        // Short waits, as a recorder doesn't answer a close unless a test tells it to.
        dc->SetCloseWaitTimeouts(300, 300);
    }
    // The library's shared objects must go before the next test starts. The recorders, the event
    // list and the home folder are members and still exist at this point.
    void TearDown() override { ResetLibraryForTests(); }

    // The messages `who` journaled with that code, once `count` have come.
    std::vector<JournalEntry> Posted(const char* who, const char* what, int32_t code, size_t count = 1)
    {
        std::vector<JournalEntry> found;
        WaitUntil([&] {
            // The whole journal is read again at each poll. Without clearing, entries from the
            // poll before would be counted twice.
            found.clear();
            for (const JournalEntry& e : modules.journal.Of(who, what))
                if (e.message.Code() == code)
                    found.push_back(e);
            return found.size() >= count;
        }, 2000);
        return found;
    }

    // A device added by identifier, shown as playing in live window `wndNo`.
    int32_t PlayingDevice(const char* identifier, const char* name, int wndNo, int loginHandle = 7)
    {
        const int32_t id = Tessel_Client_AddDeviceByID(identifier, nullptr, "pw", 0, name, 0);
        {
            // The lock covers the use of the device pointer and is released at the end of the
            // block, before the next export is called.
            auto lock = dc->LockDevices();
            dc->GetDeviceByID(id)->LoginHandle = loginHandle;
        }
        // Each window gets its own handle, 0x1000 for window 0 and 0x1001 for window 1, so a test
        // can recognise it in a message. The last argument 0 makes it a live window; 1 makes a
        // playback window.
        Tessel_Client_CreatePlayWindow(wndNo, quintptr(0x1000 + wndNo), 0);
        PlayWndState* state = hub->GetLiveWnd(wndNo);
        state->use = 1;
        state->playState = 2;
        state->deviceId = id;
        // Even windows get stream type 0 and odd ones 1, which lets the exchange test tell which
        // window was reopened.
        state->streamType = wndNo % 2;
        return id;
    }

    TempHome home;
    ExportModules modules;
    CallerEvents events;
    CDataCenter* dc = nullptr;
    CMessageHub* hub = nullptr;
};

TEST(ExportedSymbols, OnlyTheCNamesLeaveTheLibrary)
{
    // The library is expected in the same folder as the test program.
    const QString library = QCoreApplication::applicationDirPath() + "/libTesselClient.so";
    QProcess nm;
    // Lists the dynamic symbols that the library itself defines, leaving out those it takes from
    // others.
    nm.start("nm", {"-D", "--defined-only", library});
    ASSERT_TRUE(nm.waitForFinished(30000));
    ASSERT_EQ(nm.exitCode(), 0) << nm.readAllStandardError().constData();
    std::set<std::string> exported;
    for (const QByteArray& line : nm.readAllStandardOutput().split('\n')) {
        // Collapses runs of blanks, so a normal line splits into three fields: address, type and
        // name. A line of another form is reported as a failure and not skipped.
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() == 3) {
            // Lower-case types are local entries (instrumented builds keep a
            // few); nothing can bind to them.
            const char type = fields[1].at(0);
            // For nm, v and w are lower case too but mark weak symbols, which other code can bind
            // to. They are kept, and then fail the check for T.
            if (islower(static_cast<unsigned char>(type)) && type != 'v' && type != 'w')
                continue;
            EXPECT_EQ(fields[1], "T") << "not a function: " << fields[2].constData();
            exported.insert(fields[2].toStdString());
        } else if (!line.trimmed().isEmpty()) {
            ADD_FAILURE() << line.constData();
        }
    }
    const char* const names[] = {
        "AddDeviceByID", "AddDeviceByIP", "AddDeviceToUser", "AddUser", "CancelChangdRecordFormat",
        "CapturePicture", "ChangedDecodePort", "ChangedDeviceByWnd",
        "ChangedRecordFormatFromH264ToAVI", "CheckUserExist", "CheckUserPassword", "CloseSound", "CountRecordByDate",
        "CreatePlayWindow", "DeleteLogInfo", "DevGetConfig", "DevSetConfig", "EditDeviceByID",
        "EditUser", "FastPlayback", "GetAlarmSettings", "GetColorInfo", "GetDeviceByID",
        "GetDeviceConfig", "GetDeviceEncodeConfigBitRateValue",
        "GetDeviceEncodeConfigBitRateValueByFrameChanged", "GetDeviceIDByWnd", "GetDeviceInfo",
        "GetDeviceList", "GetFirstDevice", "GetFirstUser", "GetLanDeviceInfo", "GetLoginedUser",
        "GetNextDevice", "GetNextUser", "GetRecordPlan", "GetRecordSettings", "GetRoundRobinTime",
        "GetUserInfoByName", "GetUserInfoByUserID", "GetUserRightByType", "GetWndPlayState",
        "GetWndStreamType", "Init", "LoginDevice", "ModifyDeviceIP", "OpenSound", "PausePlayback",
        "PlaybackByTime", "PlaybackRecordLastTime", "QueryDeviceLogInfo", "QueryLocalLogInfoByKey",
        "QureyRecordByDate", "RebootDevice", "RecordPath", "RemoveAllDevice", "RemoveDeviceByID",
        "RemoveDeviceFromUser", "RemoveUser", "RoundRobin", "SearchDevice", "SendPTZCommand",
        "SetAlarmSettings", "SetCapturePath", "SetColorInfo", "SetDeviceConfig", "SetDeviceTime",
        "SetDeviceUpGrade", "SetDisplayRegion", "SetRecordPlan", "SetRecordSettings",
        "SetRoundRobinTime", "SetWndStreamType", "SlowPlayback", "StartManualRecord",
        "StartPreview", "StartPreviewAll", "StopAllPreviewForRobin", "StopManualRecord",
        "StopPlayback", "StopPreview", "TestIP", "UnInit", "UserLogin", "WriteLocalLogInfo",
        "isRecording"};
    // These two have no common prefix, so they are entered in full; the prefix is added to the
    // other names in the loop.
    std::set<std::string> expected = {"AddPrivateHead", "AddPrivateHead1"};
    for (const char* name : names)
        expected.insert(std::string("Tessel_Client_") + name);
    // The interface's 87 functions and the user store's password check.
    ASSERT_EQ(expected.size(), 88u);
    // Comparing whole sets finds a missing export as well as an additional one. A new export has
    // to be added to the list and to the count above.
    EXPECT_EQ(exported, expected);
}

TEST_F(ExportsTest, NamesThatCouldLeaveTheUserFolderAreRefused)
{
    // Has to exist, so that EditUser below is refused for the new name and not because the account
    // to edit is missing.
    ASSERT_EQ(Tessel_Client_AddUser("keeper", "pw", 1), 2);
    // One byte more than the longest usable name, which is tried at the end of this test.
    const QByteArray tooLong(64, 'a');
    // A user name becomes a folder name below "User". The list therefore has separators of both
    // kinds, parent references, a leading dot, control characters and the empty name.
    const char* const refused[] = {"../x", "..", "a/b", "/abs", "a\\b", ".hidden", "a..b",
                                   "tab\tname", "bell\x07", tooLong.constData(), ""};
    for (const char* name : refused) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Tessel_Client_UserLogin(name, "pw", 0), API_INVALID_PARAM);
        EXPECT_EQ(Tessel_Client_AddUser(name, "pw", 1), API_INVALID_PARAM);
        EXPECT_EQ(Tessel_Client_EditUser("keeper", name, "pw", 1), API_INVALID_PARAM);
        EXPECT_FALSE(Tessel_Client_CheckUserExist(name));
    }
    // Only the user store lives in "User"; nothing appeared beside it.
    QStringList beside = QDir(home.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    beside.sort();
    EXPECT_EQ(beside, QStringList({"User", "install.ini"}));
    // Adding "keeper" made no folder, and the refused logins must not have made one either.
    EXPECT_EQ(QDir(home.path() + "/User").entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList());

    // A name of 63 bytes is usable and becomes the operator folder.
    const QByteArray longest(63, 'b');
    ASSERT_GE(Tessel_Client_AddUser(longest.constData(), "pw", 1), 1);
    EXPECT_EQ(Tessel_Client_UserLogin(longest.constData(), "pw", 0), 1);
    EXPECT_EQ(dc->OperatorFolder(), home.path() + "/User/" + QString::fromLatin1(longest));
}

TEST_F(ExportsTest, LocalUsersAndTheLoggedInUser)
{
    Tessel_UserInfo user;
    // Filled with a pattern, so the zeros checked below must have been written by the export.
    memset(&user, 0x5a, sizeof user);
    ASSERT_EQ(Tessel_Client_GetLoginedUser(&user), 1);
    EXPECT_EQ(user.ID, 0);
    EXPECT_EQ(user.Right, 0);
    EXPECT_EQ(Tessel_Client_GetLoginedUser(nullptr), -1);

    // With nobody logged in as with anybody: the built-in administrator stays.
    EXPECT_EQ(Tessel_Client_RemoveUser("admin"), 0);
    EXPECT_TRUE(Tessel_Client_CheckUserExist("admin"));

    const int id = Tessel_Client_AddUser("clerk", "pw1", 7);
    ASSERT_GE(id, 2);
    EXPECT_EQ(Tessel_Client_AddUser("clerk", "pw1", 7), API_USER_NAME_EXISTS);
    EXPECT_EQ(Tessel_Client_AddUser(nullptr, "pw", 7), API_INVALID_PARAM);

    // Zeroed first, so an ID that is still 0 shows that the failed lookup wrote nothing there.
    memset(&user, 0, sizeof user);
    EXPECT_EQ(Tessel_Client_GetUserInfoByName("nobody", &user), API_NO_USER);
    EXPECT_EQ(user.ID, 0);
    ASSERT_EQ(Tessel_Client_GetUserInfoByName("clerk", &user), 1);
    EXPECT_EQ(user.ID, id);
    EXPECT_EQ(user.Type, 1);
    EXPECT_EQ(user.Right, 7);
    EXPECT_STREQ(user.Password, "pw1");

    EXPECT_EQ(Tessel_Client_EditUser("nobody", "x", "y", 1), API_NO_USER);
    EXPECT_EQ(Tessel_Client_EditUser("clerk", "cashier", "pw2", 65535), 1);
    EXPECT_FALSE(Tessel_Client_CheckUserExist("clerk"));
    EXPECT_TRUE(Tessel_Client_CheckUserExist("cashier"));

    std::vector<std::string> names;
    // The walk uses one record throughout: GetFirstUser starts it, GetNextUser continues it, and
    // any result other than 1 ends it.
    for (int r = Tessel_Client_GetFirstUser(&user); r == 1; r = Tessel_Client_GetNextUser(&user))
        names.push_back(user.Name);
    EXPECT_EQ(names, (std::vector<std::string>{"admin", "cashier"}));

    EXPECT_EQ(Tessel_Client_UserLogin("cashier", "pw2", 0), 1);
    // The type is a bit position in the user's rights. 65535 sets bits 0 to 15, so 15 is the last
    // one granted. 16, 32 and -3 must give false, the last two lying outside a 32-bit value.
    EXPECT_TRUE(Tessel_Client_GetUserRightByType(15));
    EXPECT_FALSE(Tessel_Client_GetUserRightByType(16));
    EXPECT_FALSE(Tessel_Client_GetUserRightByType(32));
    EXPECT_FALSE(Tessel_Client_GetUserRightByType(-3));
    ASSERT_EQ(Tessel_Client_GetLoginedUser(&user), 1);
    EXPECT_STREQ(user.Name, "cashier");

    EXPECT_EQ(Tessel_Client_RemoveUser("nobody"), API_NO_USER);
    // This user is logged in at this point, and the removal is accepted all the same.
    EXPECT_EQ(Tessel_Client_RemoveUser("cashier"), 1);
    EXPECT_FALSE(Tessel_Client_CheckUserExist("cashier"));
    EXPECT_EQ(Tessel_Client_RemoveUser("admin"), 0);
    CUserInfoManager::Destroy();  // read back from the file
    EXPECT_TRUE(Tessel_Client_CheckUserExist("admin"));
}

TEST_F(ExportsTest, ThePasswordCheckLogsNobodyIn)
{
    ASSERT_GE(Tessel_Client_AddUser("clerk", "pw1", 7), 2);
    EXPECT_EQ(Tessel_Client_CheckUserPassword("clerk", "pw1"), 1);
    // "pw" is the beginning of the real password, so a comparison that stops at the shorter text
    // would be found out.
    EXPECT_EQ(Tessel_Client_CheckUserPassword("clerk", "pw"), API_WRONG_PASSWORD);
    // An empty password is a wrong one, while a null pointer is an invalid parameter.
    EXPECT_EQ(Tessel_Client_CheckUserPassword("clerk", ""), API_WRONG_PASSWORD);
    EXPECT_EQ(Tessel_Client_CheckUserPassword("nobody", "pw1"), API_NO_USER);
    EXPECT_EQ(Tessel_Client_CheckUserPassword(nullptr, "pw1"), API_INVALID_PARAM);
    EXPECT_EQ(Tessel_Client_CheckUserPassword("clerk", nullptr), API_INVALID_PARAM);
    Tessel_UserInfo user{};
    ASSERT_EQ(Tessel_Client_GetLoginedUser(&user), 1);
    EXPECT_EQ(user.ID, 0) << "nobody was logged in";
    // The data center must stay uninitialised as well: a check of the password doesn't open the
    // user's folder or settings.
    EXPECT_FALSE(dc->IsInitialised());
}

TEST_F(ExportsTest, RenamingToANameAnotherAccountHasIsRefused)
{
    const int clerk = Tessel_Client_AddUser("clerk", "pw1", 7);
    const int cashier = Tessel_Client_AddUser("cashier", "pw2", 3);
    ASSERT_GE(clerk, 2);
    ASSERT_GT(cashier, clerk);

    // The call also asks for a new password and new rights. The lookup below shows that a refused
    // edit changes none of the three.
    EXPECT_EQ(Tessel_Client_EditUser("clerk", "cashier", "pw9", 1), API_USER_NAME_EXISTS);
    EXPECT_EQ(Tessel_Client_EditUser("clerk", "admin", "pw9", 1), API_USER_NAME_EXISTS);
    Tessel_UserInfo user{};
    ASSERT_EQ(Tessel_Client_GetUserInfoByName("clerk", &user), 1);
    EXPECT_EQ(user.ID, clerk);
    EXPECT_EQ(user.Right, 7);
    EXPECT_STREQ(user.Password, "pw1");

    // Keeping one's own name while changing the rest is no clash.
    EXPECT_EQ(Tessel_Client_EditUser("clerk", "clerk", "pw3", 5), 1);
    ASSERT_EQ(Tessel_Client_GetUserInfoByName("clerk", &user), 1);
    EXPECT_EQ(user.Right, 5);

    // After the refused rename the two names still belong to separate accounts, so removing one
    // leaves the other.
    EXPECT_EQ(Tessel_Client_RemoveUser("cashier"), 1);
    EXPECT_TRUE(Tessel_Client_CheckUserExist("clerk"));
}

TEST_F(ExportsTest, EverythingUnderTheUserFolderIsOwnerOnly)
{
    // Files of an older installation, readable by everyone.
    const QString operatorFolder = home.path() + "/User/admin";
    ASSERT_TRUE(QDir().mkpath(operatorFolder));
    {
        // The block ends the life of the QSettings object, which writes the file. Only then does
        // it exist for the permission change below.
        QSettings old(operatorFolder + "/Config.ini", QSettings::IniFormat);
        old.setValue("Local/reboot", 0);
    }
    // This is mode 0755, and the settings file below gets 0644, so group and others can read
    // everything before the first login.
    const QFile::Permissions open = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                    QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
    ASSERT_TRUE(QFile::setPermissions(home.path() + "/User", open));
    ASSERT_TRUE(QFile::setPermissions(operatorFolder, open));
    ASSERT_TRUE(QFile::setPermissions(operatorFolder + "/Config.ini",
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));

    // This login meets the existing folder with its wide permissions, while the clerk's login
    // below creates a new one. Both cases must end owner-only.
    ASSERT_EQ(Tessel_Client_UserLogin("admin", kAdminPassword, 0), 1);
    ASSERT_GE(Tessel_Client_AddUser("clerk", "pw1", 7), 2);
    ASSERT_EQ(Tessel_Client_UserLogin("clerk", "pw1", 0), 1);
    RecordSettings settings;
    settings.LeaveSpace = 1234;
    // Gives the clerk a Config.ini, and the device added next gives the clerk a list to be
    // written.
    Tessel_Client_SetRecordSettings(&settings);
    ASSERT_GE(Tessel_Client_AddDeviceByID("SN0001_001122334455", nullptr, "device-secret", 0, "door", 0), 1);
    ASSERT_EQ(Tessel_Client_UserLogin("admin", kAdminPassword, 0), 1);  // writes the clerk's device list
    ASSERT_TRUE(QFile::exists(home.path() + "/User/clerk/devices.xml"));

    QStringList seen;
    // Hidden and system entries are asked for too, as any entry left out here would escape the
    // permission check.
    QDirIterator it(home.path() + "/User", QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System,
                    QDirIterator::Subdirectories);
    // The iterator returns only what lies below its start folder, so the folder itself is added by
    // hand.
    QStringList entries{home.path() + "/User"};
    while (it.hasNext())
        entries << it.next();
    for (const QString& path : entries) {
        struct stat st {};
        // lstat looks at the entry itself and doesn't follow a link to its target.
        ASSERT_EQ(0, ::lstat(QFile::encodeName(path).constData(), &st)) << path.toStdString();
        // 077 covers all the bits of group and others. Mode 0600 leaves 0 and passes, while 0644
        // leaves 044 and fails.
        EXPECT_EQ(0u, st.st_mode & 077) << path.toStdString() << " mode " << std::oct << (st.st_mode & 0777);
        seen << QDir(home.path()).relativeFilePath(path);
    }
    // Proves that the loop has seen the files that matter. Without this, a login that wrote
    // nothing would pass the permission check.
    for (const char* expected : {"User", "User/users.db", "User/admin", "User/admin/Config.ini", "User/clerk",
                                 "User/clerk/Config.ini", "User/clerk/devices.xml"})
        EXPECT_TRUE(seen.contains(QString::fromLatin1(expected))) << expected << " in " << seen.join(' ').toStdString();
}

TEST_F(ExportsTest, RecordSettingsGoIntoTheOperatorConfigAtOnce)
{
    ASSERT_EQ(Tessel_Client_UserLogin("admin", kAdminPassword, 0), 1);
    RecordSettings settings;
    settings.LeaveSpace = 1234;
    settings.PackageTime = 25;
    settings.IsCover = true;
    settings.Disks = QStringList{home.path() + "/disk1", home.path() + "/disk2"};
    EXPECT_EQ(Tessel_Client_SetRecordSettings(&settings), 1);
    EXPECT_EQ(Tessel_Client_SetRecordSettings(nullptr), 0);

    // Looks the values up by key in the operator's file. Setting and getting alone, as below,
    // would not notice a changed key name.
    QSettings ini(home.path() + "/User/admin/Config.ini", QSettings::IniFormat);
    EXPECT_EQ(ini.value("Record/LeaveSpace").toInt(), 1234);
    EXPECT_EQ(ini.value("Record/PackageTime").toInt(), 25);
    EXPECT_TRUE(ini.value("Record/IsCover").toBool());
    EXPECT_EQ(ini.value("Record/Disks").toStringList(), settings.Disks);

    RecordSettings back;
    EXPECT_EQ(Tessel_Client_GetRecordSettings(&back), 1);
    EXPECT_EQ(back.LeaveSpace, 1234);
    EXPECT_EQ(back.PackageTime, 25);
    EXPECT_TRUE(back.IsCover);
    EXPECT_EQ(back.Disks, settings.Disks);
    EXPECT_EQ(Tessel_Client_GetRecordSettings(nullptr), 0);
}

TEST_F(ExportsTest, PlansAndAlarmSettingsRoundTrip)
{
    RecordPlanSection plan{3, 1, 0x06, 3600, 7200};
    RecordPlanSection out{};
    // Nothing is stored for device 3 yet, which is answered with -1 and not with an empty plan.
    EXPECT_EQ(Tessel_Client_GetRecordPlan(3, &out), -1);
    EXPECT_EQ(Tessel_Client_SetRecordPlan(&plan), 1);
    ASSERT_EQ(Tessel_Client_GetRecordPlan(3, &out), 1);
    EXPECT_EQ(out.DayMask, 0x06);
    EXPECT_EQ(out.EndTime, 7200);

    AlarmSettings alarm;
    // -1 means that the device has no settings, -2 that there is no record to fill.
    EXPECT_EQ(Tessel_Client_GetAlarmSettings(4, &alarm), -1);
    EXPECT_EQ(Tessel_Client_GetAlarmSettings(4, nullptr), -2);
    alarm.Items[ALARM_MOTION].Enable = true;
    alarm.Items[ALARM_MOTION].SoundFile = "bell.wav";
    EXPECT_EQ(Tessel_Client_SetAlarmSettings(4, &alarm), 1);
    AlarmSettings back;
    ASSERT_EQ(Tessel_Client_GetAlarmSettings(4, &back), 1);
    // The test never set DeviceID in the record it passed in, so the 4 comes from the call's first
    // argument.
    EXPECT_EQ(back.DeviceID, 4);
    EXPECT_TRUE(back.Items[ALARM_MOTION].Enable);
    EXPECT_EQ(back.Items[ALARM_MOTION].SoundFile, "bell.wav");
}

TEST_F(ExportsTest, PathsAreSetAndReadBackAsTheCallerGaveThem)
{
    char path[256] = "/srv/captures/é";
    // The second argument gives the direction: 1 stores the path, 0 copies the stored one into the
    // caller's buffer.
    EXPECT_EQ(Tessel_Client_SetCapturePath(path, 1), 1);
    char back[256] = {};
    EXPECT_EQ(Tessel_Client_SetCapturePath(back, 0), 1);
    EXPECT_STREQ(back, "/srv/captures/é");
    // The accented letter is two bytes in UTF-8. This shows that the bytes are read as UTF-8 and
    // not as single characters.
    EXPECT_EQ(dc->CapturePath(), QString::fromUtf8("/srv/captures/é"));

    // A path longer than the buffer is cut to 255 bytes and terminated.
    QByteArray longPath = "/" + QByteArray(300, 'r');
    EXPECT_EQ(Tessel_Client_RecordPath(longPath.data(), 1), 1);
    // Filled with x, so that strlen can find a terminator only if the export wrote one.
    memset(back, 'x', sizeof back);
    EXPECT_EQ(Tessel_Client_RecordPath(back, 0), 1);
    EXPECT_EQ(strlen(back), 255u);
    // An empty path and a null pointer are both refused with 0 when storing.
    char empty[4] = "";
    EXPECT_EQ(Tessel_Client_RecordPath(empty, 1), 0);
    EXPECT_EQ(Tessel_Client_RecordPath(nullptr, 1), 0);
}

TEST_F(ExportsTest, LiveViewExportsPostToTheLiveModule)
{
    const int32_t id = PlayingDevice("LIVE_000000000000", "Lobby", 0);
    // The helper leaves the window marked as playing. StartPreview is to be tried on an idle
    // window that still has its device.
    hub->GetLiveWnd(0)->playState = 0;
    hub->GetLiveWnd(0)->use = 0;

    EXPECT_EQ(Tessel_Client_StartPreview(1, 0), 0);  // no device at window 1
    EXPECT_EQ(Tessel_Client_StartPreview(0, 1), 1);
    auto opens = Posted("live", "event", MC_OPEN_VIDEO);
    ASSERT_EQ(opens.size(), 1u);
    // Word 10 is the device, word 5 the stream type from the call's second argument, and word 12
    // the window. The handle is the one the helper gave to window 0.
    EXPECT_EQ(opens[0].message.words[10], id);
    EXPECT_EQ(opens[0].message.words[5], 1);
    EXPECT_EQ(opens[0].message.words[12], 0);
    EXPECT_EQ(opens[0].message.ptr[kSlotWindowHandle], 0x1000);

    PlayWndState* state = hub->GetLiveWnd(0);
    // Opening was only recorded, so the window is marked as playing by hand for the exports that
    // follow.
    state->playState = 2;
    // Without a file name, the picture goes into the capture folder under a generated name. The
    // path is stored as bytes from word 14 on.
    EXPECT_EQ(Tessel_Client_CapturePicture(0, 0, nullptr, 1), 1);
    // Window 1 was never created and has no device, so the call is refused and only one snapshot
    // is posted.
    EXPECT_EQ(Tessel_Client_CapturePicture(1, 0, nullptr, 1), 0);
    auto snaps = Posted("live", "request", MC_SNAPSHOT);
    ASSERT_EQ(snaps.size(), 1u);
    EXPECT_EQ(snaps[0].message.words[5], 1);
    const QString snapPath = QString::fromLocal8Bit(reinterpret_cast<const char*>(&snaps[0].message.words[14]));
    EXPECT_TRUE(snapPath.startsWith(dc->CapturePath() + "/")) << snapPath.toStdString();
    EXPECT_TRUE(snapPath.endsWith(".bmp"));

    EXPECT_EQ(Tessel_Client_OpenSound(0), 1);
    EXPECT_EQ(Posted("live", "event", MC_SOUND_ON).size(), 1u);
    // Four different values, because the four words they go to aren't next to each other: 10 to
    // word 5, 20 to word 6, 30 to word 142 and 40 to word 2.
    const int colours[4] = {10, 20, 30, 40};
    EXPECT_EQ(Tessel_Client_SetColorInfo(0, colours), 1);
    EXPECT_EQ(Tessel_Client_SetColorInfo(0, nullptr), 0);
    auto colour = Posted("live", "event", MC_PICTURE_COLOUR);
    ASSERT_EQ(colour.size(), 1u);
    EXPECT_EQ(colour[0].message.words[5], 10);
    EXPECT_EQ(colour[0].message.words[6], 20);
    EXPECT_EQ(colour[0].message.words[142], 30);
    EXPECT_EQ(colour[0].message.words[2], 40);

    EXPECT_EQ(Tessel_Client_StartManualRecord(0, 0, "/rec"), 1);
    auto records = Posted("live", "request", MC_MANUAL_RECORD_START);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_STREQ(reinterpret_cast<const char*>(&records[0].message.words[14]), "/rec");
    // The recorder doesn't start a recording, so the flag is set by hand. A second start on the
    // same window must then be refused.
    state->manualRecording = true;
    EXPECT_EQ(Tessel_Client_StartManualRecord(0, 0, "/rec"), -1);
    EXPECT_EQ(Tessel_Client_StartManualRecord(-1, 0, "/rec"), -1);
    EXPECT_EQ(Tessel_Client_StartManualRecord(9, 0, "/rec"), 1);  // no such window
    // This is the only stop call in the test, so the one stop message below comes from it: a
    // window number of -1 is passed on and not refused.
    EXPECT_EQ(Tessel_Client_StopManualRecord(-1), 1);
    EXPECT_EQ(Posted("live", "request", MC_MANUAL_RECORD_STOP).size(), 1u);

    // The answer comes from the flag set above, and the test also expects a record state event at
    // the live module.
    EXPECT_TRUE(Tessel_Client_isRecording(0));
    EXPECT_FALSE(Tessel_Client_isRecording(9));
    EXPECT_EQ(Posted("live", "event", MC_RECORD_STATE).size(), 1u);

    EXPECT_EQ(Tessel_Client_StopPreview(0), 1);
    auto closes = Posted("live", "request", MC_CLOSE_BY_WINDOW);
    ASSERT_EQ(closes.size(), 1u);
    EXPECT_EQ(closes[0].message.words[10], id);
    EXPECT_EQ(state->use, 0);
}

TEST_F(ExportsTest, PtzCommandsFollowTheCommandTable)
{
    PlayingDevice("PTZ_000000000000", "Dome", 0);
    // The order of the rows matters, since the checks below pick the preset as request 2 and the
    // tour point as request 4.
    struct Case {
        int command;
        int32_t code;
    } cases[] = {{2, MC_PTZ_DIRECTION}, {9, MC_PTZ_LENS}, {17, MC_PTZ_PRESET_SET},
                 {19, MC_PTZ_PRESET_GOTO}, {26, MC_PTZ_TOUR_ADD_POINT}, {30, MC_PTZ_TOUR_CLEAR}};
    for (const Case& c : cases)
        EXPECT_EQ(Tessel_Client_SendPTZCommand(0, c.command, 4, 5, 6), 1);
    // The result is 1 whether or not something is posted, so only the number of journaled requests
    // can show the difference.
    EXPECT_EQ(Tessel_Client_SendPTZCommand(0, 22, 4, 5, 6), 1);   // posts nothing
    EXPECT_EQ(Tessel_Client_SendPTZCommand(-1, 2, 4, 5, 6), 1);   // posts nothing
    ASSERT_TRUE(WaitUntil([&] { return modules.journal.Count("configure", "request") >= 6; }));
    // Six requests have arrived by now. The pause gives an unwanted seventh time to appear before
    // the exact count is taken.
    QThread::msleep(50);
    auto requests = modules.journal.Of("configure", "request");
    ASSERT_EQ(requests.size(), 6u);
    for (size_t i = 0; i < requests.size(); ++i)
        EXPECT_EQ(requests[i].message.Code(), cases[i].code);
    // The arguments 4, 5 and 6 differ, so a mix-up would show. Word 11 has no fixed meaning: it
    // holds the preset, 5, for this command and the speed, 6, for a tour point.
    EXPECT_EQ(requests[2].message.words[11], 5);  // preset number
    EXPECT_EQ(requests[4].message.words[6], 5);   // tour point: preset
    EXPECT_EQ(requests[4].message.words[11], 6);  // and speed
}

TEST_F(ExportsTest, ConfigurationExportsPostToTheirModules)
{
    char buffer[64] = {};
    EXPECT_EQ(Tessel_Client_GetDeviceConfig(5, 1, 64, buffer, sizeof buffer, -1), 1);
    auto reads = Posted("configure", "request", MC_CONFIG_READ);
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_EQ(reads[0].message.words[10], 5);
    EXPECT_EQ(reads[0].message.words[5], 64);
    EXPECT_EQ(reads[0].message.words[6], 64);
    EXPECT_EQ(reads[0].message.words[7], -1);
    // A read carries the caller's own address, so the caller has to keep the buffer until the
    // request has ended. A save, tried next, works on a copy.
    EXPECT_EQ(reads[0].message.Pointer<char>(kSlotBuffer), buffer);

    // Eight bytes are the seven characters and the terminator, the same length that is passed to
    // the export.
    std::memcpy(buffer, "record!", 8);
    EXPECT_EQ(Tessel_Client_SetDeviceConfig(5, 0, 12, buffer, 8), 1);
    auto saves = Posted("configure", "request", MC_CONFIG_SAVE);
    ASSERT_EQ(saves.size(), 1u);
    void* copy = saves[0].message.Pointer<void>(kSlotBuffer);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, static_cast<void*>(buffer)) << "the record is copied at the call";
    EXPECT_EQ(std::memcmp(copy, "record!", 8), 0);
    // The configuration module frees the copy when the request ends; the
    // recording module stands in for it here.
    CConfigureHandle::FreeRecordCopy(copy);

    EXPECT_EQ(Tessel_Client_GetDeviceEncodeConfigBitRateValue(5, 0, buffer, 2, 1, 0, 1), 1);
    auto rates = Posted("configure", "request", MC_BIT_RATE_QUERY);
    ASSERT_EQ(rates.size(), 1u);
    EXPECT_EQ(rates[0].message.words[5], 65);
    EXPECT_EQ(rates[0].message.words[4], 2);

    // The third argument holds two values: the low byte of 0x105, which is 5, goes to word 4 and
    // the next byte, 1, to word 5. One call posts two events, prepare and start.
    EXPECT_EQ(Tessel_Client_SearchDevice(0, nullptr, 0x105, 3000), 0);
    auto search = Posted("configure", "event", MC_LAN_SEARCH_START);
    ASSERT_EQ(search.size(), 1u);
    EXPECT_EQ(search[0].message.words[4], 5);
    EXPECT_EQ(search[0].message.words[5], 1);
    EXPECT_EQ(search[0].message.words[6], 3000);
    EXPECT_EQ(Posted("configure", "event", MC_LAN_SEARCH_PREPARE).size(), 1u);

    // Only one byte of the argument gets through: word 5 holds 1 and not 257.
    EXPECT_EQ(Tessel_Client_SetDeviceTime(5, 0x101), 1);
    auto time = Posted("configure", "event", MC_SET_DEVICE_TIME);
    ASSERT_EQ(time.size(), 1u);
    EXPECT_EQ(time[0].message.words[5], 1);

    EXPECT_EQ(Tessel_Client_SetDeviceUpGrade(3, 5, "/fw/image.bin"), 1);
    auto upgrade = Posted("configure", "event", MC_FIRMWARE_UPGRADE);
    ASSERT_EQ(upgrade.size(), 1u);
    EXPECT_EQ(upgrade[0].message.words[11], 3);
    EXPECT_STREQ(reinterpret_cast<const char*>(&upgrade[0].message.words[14]), "/fw/image.bin");

    // Success is 0 here, as with SearchDevice, while the other exports around it answer 1.
    EXPECT_EQ(Tessel_Client_QueryDeviceLogInfo(5, 1, 2, 1000, 2000, 3), 0);
    EXPECT_EQ(Posted("configure", "request", MC_DEVICE_LOG).size(), 1u);

    // These two go to the login module and not to configuration. The reboot is an event, which
    // gets no answer, while the login is a request.
    EXPECT_EQ(Tessel_Client_RebootDevice(5), 1);
    EXPECT_EQ(Posted("login", "event", MC_REBOOT_DEVICE).size(), 1u);
    EXPECT_EQ(Tessel_Client_LoginDevice(5), 1);
    EXPECT_EQ(Posted("login", "request", MC_LOGIN_DEVICE).size(), 1u);

    ModifyIpRequest modify{};
    // An empty request is refused with -1.
    EXPECT_EQ(Tessel_Client_ModifyDeviceIP(modify), -1);
}

TEST_F(ExportsTest, RawConfigurationNeedsADeviceAConnectionAndALogin)
{
    char buffer[16];
    // The buffer is checked first: there is no device either, but the answer is the invalid
    // parameter.
    EXPECT_EQ(Tessel_Client_DevGetConfig(0, 1, nullptr, 16), API_INVALID_PARAM);
    EXPECT_EQ(Tessel_Client_DevGetConfig(0, 1, buffer, 16), API_NO_DEVICE);
    EXPECT_EQ(Tessel_Client_DevSetConfig(0, 1, buffer, 16), API_NO_DEVICE);
    // A login handle of 0 counts as offline, so the window has a device but the calls still stop
    // before any transfer.
    const int32_t id = PlayingDevice("RAW_000000000000", "Raw", 0, 0);
    EXPECT_EQ(Tessel_Client_DevGetConfig(0, 1, buffer, 16), API_OFFLINE);
    EXPECT_EQ(Tessel_Client_DevSetConfig(0, 1, buffer, 16), API_OFFLINE);
    {
        auto lock = dc->LockDevices();
        dc->GetDeviceByID(id)->DevFac = 3;  // a family without a connection
        dc->GetDeviceByID(id)->LoginHandle = 7;
    }
    // The device and login checks pass now, and the result is 0 because this family has no
    // connection to ask.
    EXPECT_EQ(Tessel_Client_DevGetConfig(0, 1, buffer, 16), 0);
    EXPECT_EQ(Tessel_Client_DevSetConfig(0, 1, buffer, 16), 0);
}

TEST_F(ExportsTest, ExchangingTwoWindowsSwapsTheirDevices)
{
    // The exchange closes both windows before it opens them again. With this flag the live
    // recorder answers the last close, so the exchange needn't run into its timeout.
    modules.live->answerLastClose = true;
    const int32_t a = PlayingDevice("AAA_000000000000", "Alpha", 0);
    const int32_t b = PlayingDevice("BBB_000000000000", "Beta", 1);
    EXPECT_EQ(Tessel_Client_ChangedDeviceByWnd(0, 1), 1);

    auto exchanged = events.Of(EVENT_CAT_VIDEO, EVENT_WINDOWS_EXCHANGED);
    // The exchange reports twice for each window. The first event carries the value 0, and the
    // last two carry -2.
    ASSERT_EQ(exchanged.size(), 4u);
    EXPECT_EQ(exchanged[0].device, a);
    EXPECT_EQ(exchanged[0].channel, 0);
    EXPECT_EQ(exchanged[0].value, 0);
    EXPECT_EQ(exchanged[1].device, b);
    EXPECT_EQ(exchanged[2].value, -2);
    EXPECT_EQ(exchanged[3].channel, 1);
    EXPECT_EQ(exchanged[3].value, -2);
    EXPECT_EQ(events.Of(EVENT_CAT_DEVICE, EVENT_DEVICE_EDITED).size(), 2u);

    Tessel_DeviceInfo device{};
    // The ids stay where they are and the device data changes places: the id that was Alpha now
    // returns Beta.
    ASSERT_EQ(Tessel_Client_GetDeviceInfo(a, &device), 1);
    EXPECT_STREQ(device.DevName, "Beta");
    ASSERT_EQ(Tessel_Client_GetDeviceInfo(b, &device), 1);
    EXPECT_STREQ(device.DevName, "Alpha");

    // Both windows were closed, then opened again with their stream types.
    EXPECT_EQ(Posted("live", "request", MC_CLOSE_BY_WINDOW, 2).size(), 2u);
    // The windows are reopened in the order 0, 1. The stream types 0 and 1 are those the helper
    // set, so they stay with the window and don't move with the device.
    auto opens = Posted("live", "event", MC_OPEN_VIDEO, 2);
    ASSERT_EQ(opens.size(), 2u);
    EXPECT_EQ(opens[0].message.words[12], 0);
    EXPECT_EQ(opens[0].message.words[5], 0);
    EXPECT_EQ(opens[1].message.words[12], 1);
    EXPECT_EQ(opens[1].message.words[5], 1);
}

TEST_F(ExportsTest, ExchangeNeedsTwoPlayingLoggedInWindows)
{
    PlayingDevice("AAA_000000000000", "Alpha", 0);
    PlayingDevice("BBB_000000000000", "Beta", 1, -1);  // a negative handle is not logged in
    // Window 0 would qualify, so this call fails because of window 1's login and the next because
    // window 5 has nothing playing.
    EXPECT_EQ(Tessel_Client_ChangedDeviceByWnd(0, 1), -1);
    EXPECT_EQ(Tessel_Client_ChangedDeviceByWnd(0, 5), -1);
    EXPECT_TRUE(events.Of(EVENT_CAT_VIDEO, EVENT_WINDOWS_EXCHANGED).empty());
    // The refusal has to come before the first close, or a window would go dark without an
    // exchange.
    EXPECT_EQ(modules.journal.Count("live", "request"), 0u);
}

// Playback control of a window that plays nothing: refused, and no (2, 10).
// (Playing windows: tests/client/media/test_playback.cpp.)
TEST_F(ExportsTest, PlaybackControlOfAnIdleWindowChangesNothing)
{
    // The last argument 1 creates a playback window, which is why its state is read through
    // GetPlaybackWnd.
    EXPECT_EQ(Tessel_Client_CreatePlayWindow(2, 0x2222, 1), 0);
    PlayWndState* state = hub->GetPlaybackWnd(2);
    // The state is set by hand and no file stands behind it, so the control calls find nothing to
    // act on.
    state->playState = 2;
    EXPECT_EQ(Tessel_Client_GetWndPlayState(2), 2);

    EXPECT_EQ(Tessel_Client_FastPlayback(2), 0);
    EXPECT_EQ(Tessel_Client_SlowPlayback(2), 0);
    // The result is 1 although nothing is paused, so the test also reads the state again.
    EXPECT_EQ(Tessel_Client_PausePlayback(2, 1), 1);
    EXPECT_EQ(Tessel_Client_GetWndPlayState(2), 2) << "only a playing file pauses";
    EXPECT_EQ(Tessel_Client_StopPlayback(2, 1), 0);
    // Neither the fast nor the slow call may have changed the speed.
    EXPECT_EQ(state->speed.load(), 1024);
    EXPECT_TRUE(events.Of(EVENT_CAT_VIDEO, EVENT_PLAYBACK_CONTROL).empty());
    // This window was never created, and the answer is 0 and not an error code.
    EXPECT_EQ(Tessel_Client_GetWndPlayState(64), 0);
}

TEST_F(ExportsTest, AddingByIdentifierTakesTheSearchRecord)
{
    Tessel_LanDeviceInfo lan;
    SetFieldText(lan.Adress, "127.0.0.9");
    lan.Port = 40000;
    // Has to be stored before the device is added, because AddDeviceByID takes address and port
    // from this record.
    dc->SetLanDeviceInfo("CAM7_001122334455", lan);
    // The empty name makes the export use the part of the identifier before the underscore, CAM7.
    // The part after it becomes the MAC address, and the fourth argument ends up in DevFac.
    const int id = Tessel_Client_AddDeviceByID("CAM7_001122334455", "op", "pw", 1, "", 0);
    ASSERT_GE(id, 1);
    Tessel_DeviceInfo device{};
    ASSERT_EQ(Tessel_Client_GetDeviceByID("CAM7_001122334455", &device), 1);
    EXPECT_STREQ(device.DevName, "CAM7");
    EXPECT_STREQ(device.Adress, "127.0.0.9");
    EXPECT_EQ(device.Port, 40000);
    EXPECT_STREQ(device.MAC, "001122334455");
    EXPECT_STREQ(device.UserName, "op");
    EXPECT_EQ(device.DevFac, 1);

    Tessel_LanDeviceInfo found;
    EXPECT_EQ(Tessel_Client_GetLanDeviceInfo("CAM7_001122334455", &found), 1);
    EXPECT_EQ(found.Port, 40000);
    // An identifier that no search has found still gives 1, with the default port filled in, so
    // the result doesn't tell whether a record existed.
    EXPECT_EQ(Tessel_Client_GetLanDeviceInfo("NONE_001122334455", &found), 1);
    EXPECT_EQ(found.Port, kDefaultLanDevicePort);

    // With one device in the list the walk ends after the first step: GetFirstDevice gives 1 and
    // GetNextDevice 0.
    EXPECT_EQ(Tessel_Client_GetFirstDevice(&device, 0), 1);
    EXPECT_EQ(device.ID, id);
    EXPECT_EQ(Tessel_Client_GetNextDevice(&device, 0), 0);
    EXPECT_EQ(Tessel_Client_TestIP(nullptr), -1);
}

}  // namespace
