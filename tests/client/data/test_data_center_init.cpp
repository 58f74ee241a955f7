// Initialisation from the operator folder: the device list with real echo
// probes, the library settings in "Config.ini", saving at shut-down, and a
// change of operator.

#include <QFileInfo>
#include <QSettings>

#include <cstdio>
#include <sstream>

#include "DataCenterTestSupport.h"
#include "DataTestSupport.h"
#include "FixedText.h"
#include "MonitorHandle.h"
#include "NetnsPeer.h"
#include "RecordSettingsStore.h"

namespace {

class InitTest : public DataCenterTest {
protected:
    // A data center made anew over the operator folder with this
    // "Config.ini", initialised. (The old one writes its keys as it goes.)
    void RestartWith(const QByteArray& config)
    {
        // The old data center must go before the file is written, or its own keys would overwrite
        // the text under test.
        CDataCenter::Destroy();
        WriteConfig(config);
        dc = CDataCenter::Instance();
        dc->SetOperatorFolder(operatorFolder);
        dc->Init();
    }
    void WriteConfig(const QByteArray& text) { WriteWholeFile(operatorFolder + "/Config.ini", text); }
    QVariant ConfigValue(const QString& key)
    {
        return QSettings(operatorFolder + "/Config.ini", QSettings::IniFormat).value(key);
    }
};

}  // namespace

// Runs in a network namespace of its own: device 1 sits on a peer that drops
// echo requests, device 2 on loopback. The child prints what it saw.
TEST(InitProbe, AnsweringDevicesAreQueuedFirst)
{
    // Not a fixture test: the hub and the data center are created only inside the child, in its
    // own network namespace.
    TempHome home;
    WriteTestInstallSettings();
    const QString folder = home.path() + "/User/operator";
    // Device 3 has no address, so there is nothing to probe and its Reachability is -1.
    WriteDeviceList(folder, {{1, "SN1", "AABBCCDDEE01", "far", kNetnsPeerAddress},
                             {2, "SN2", "AABBCCDDEE02", "near", "127.0.0.1"},
                             {3, "SN3", "AABBCCDDEE03", "cloud only", ""}});
    NetnsOptions options;
    options.peerIgnoresEcho = true;
    const NetnsRun run = RunInNetworkNamespace(
        [&] {
            RecordingModules modules;
            CMessageHub::SetModuleFactory(&modules);
            CMessageHub::Instance()->GetLogicMdl();
            CDataCenter* dc = CDataCenter::Instance();
            dc->SetOperatorFolder(folder);
            dc->Init();
            // One login call per device is expected; on a timeout the exit code 3 fails the
            // parent's check.
            if (!WaitUntil([&] { return modules.journal.Entries().size() >= 3; }))
                return 3;
            // The leading newline puts the # at the start of a line even if other output was left
            // unfinished, which the parent's filter relies on.
            for (int id = 1; id <= 3; ++id)
                std::printf("\n#REACH %d %d\n", id, dc->GetDeviceByID(id)->Reachability);
            for (const JournalEntry& e : modules.journal.Entries())
                std::printf("\n#LOGIN %s %d\n", e.what.c_str(), e.value);
            return 0;
        },
        options);
    if (!run.available)
        GTEST_SKIP() << "network namespaces are not available here (needs root)";
    ASSERT_EQ(0, run.exitCode) << run.output;

    std::istringstream lines(run.output);
    std::string line;
    std::vector<std::string> seen;
    while (std::getline(lines, line)) {
        if (!line.empty() && line[0] == '#')
            seen.push_back(line);
    }
    // Device 2 answered (0) and is queued first; device 1 stayed silent (2) and device 3 was not
    // probed (-1), so both are handed over for a retry after it.
    EXPECT_EQ((std::vector<std::string>{"#REACH 1 2", "#REACH 2 0", "#REACH 3 -1", "#LOGIN queue 2",
                                        "#LOGIN retry 1", "#LOGIN retry 3"}),
              seen)
        << run.output;
    EXPECT_NE(std::string::npos, run.output.find("Request time out.")) << run.output;
}

TEST_F(InitTest, DefaultsApplyAndThePicturesFolderIsMade)
{
    const QString pictures = home.path() + "/Pictures";
    // Only if the folder is absent now does its existence later show that Init made it.
    ASSERT_FALSE(QFileInfo::exists(pictures));
    dc->Init();
    EXPECT_EQ(pictures, dc->CapturePath());
    EXPECT_TRUE(QFileInfo(pictures).isDir());
    EXPECT_EQ(10, dc->RoundRobinTime());
    const RecordSettings record = CRecordSettingsStore::Instance()->Settings();
    EXPECT_EQ(5000, record.LeaveSpace);
    EXPECT_EQ(10, record.PackageTime);
    EXPECT_FALSE(record.IsCover);
    EXPECT_TRUE(record.Disks.isEmpty());
    EXPECT_EQ(0, dc->GetDeviceCount()) << "no device list: an empty registry";
}

TEST_F(InitTest, StoredSettingsAreReadWithTheirLimits)
{
    struct Case {
        const char* roundRobin;
        int dwell;
    } cases[] = {{"3", 10}, {"25", 25}, {"-4", 10}, {"ten", 10}};
    // 25 is kept; 3, -4 and the unreadable "ten" all end as 10. The other sections are the same in
    // each round, so they are checked once after the loop.
    for (const Case& c : cases) {
        RestartWith(QByteArray("[Monitor]\nRoundRobin=") + c.roundRobin +
                    "\n[Path]\nCapturePath=/somewhere/snaps\n"
                    "[Record]\nIsCover=true\nLeaveSpace=800\nPackageTime=30\nDisks=/mnt/a, /mnt/b\n");
        EXPECT_EQ(c.dwell, dc->RoundRobinTime()) << c.roundRobin;
    }
    EXPECT_EQ("/somewhere/snaps", dc->CapturePath());
    const RecordSettings record = CRecordSettingsStore::Instance()->Settings();
    EXPECT_TRUE(record.IsCover);
    EXPECT_EQ(800, record.LeaveSpace);
    EXPECT_EQ(30, record.PackageTime);
    // QSettings splits an unquoted comma list into strings and trims the blank, which gives two
    // disks.
    EXPECT_EQ((QStringList{"/mnt/a", "/mnt/b"}), record.Disks);
}

TEST_F(InitTest, ShutDownWritesTheLibraryKeysAndKeepsTheProgramsKeys)
{
    // wizardwaittime is a key the library does not set; it must survive the rewrite at shut-down.
    WriteConfig("[Local]\nwizardwaittime=20\n");
    dc->Init();
    // The program writes its own key after the library has read the file.
    QSettings(operatorFolder + "/Config.ini", QSettings::IniFormat).setValue("Local/shutdown", true);
    dc->SetCapturePath("/data/snaps");
    dc->SetRecordPath("/data/records");
    dc->SetRoundRobinTime(40);
    RecordSettings record;
    record.LeaveSpace = 1200;
    record.PackageTime = 15;
    record.Disks = QStringList{"/mnt/rec"};
    EXPECT_TRUE(dc->SaveRecordSettings(record));
    // Record settings reach the file and the store at once, while the paths and the dwell time are
    // looked up only after the data center is destroyed.
    EXPECT_EQ(1200, ConfigValue("Record/LeaveSpace").toInt());
    EXPECT_EQ(15, CRecordSettingsStore::Instance()->PackageTime());

    CDataCenter::Destroy();
    // The pointer is dead after Destroy; TearDown calls Destroy again, which is allowed with
    // nothing left.
    dc = nullptr;
    EXPECT_EQ("/data/snaps", ConfigValue("Path/CapturePath").toString());
    EXPECT_EQ("/data/records", ConfigValue("Path/RecordPath").toString());
    EXPECT_EQ(40, ConfigValue("Monitor/RoundRobin").toInt());
    EXPECT_EQ(QStringList{"/mnt/rec"}, ConfigValue("Record/Disks").toStringList());
    EXPECT_EQ(20, ConfigValue("Local/wizardwaittime").toInt());
    EXPECT_TRUE(ConfigValue("Local/shutdown").toBool());
}

TEST_F(InitTest, WithoutALoginNothingIsWrittenIntoTheProgramsConfig)
{
    // SetUp already gave its data center an operator folder, so a new one is needed that has none.
    CDataCenter::Destroy();
    CDataCenter::Instance();  // never initialised: no operator folder
    CDataCenter::Destroy();
    dc = nullptr;
    EXPECT_FALSE(QFileInfo::exists(home.path() + "/Config.ini"));
    EXPECT_FALSE(QFileInfo::exists(home.path() + "/devices.xml"));
}

TEST_F(InitTest, AnotherOperatorStartsFromItsOwnFolder)
{
    const QString first = operatorFolder;
    const QString second = home.path() + "/User/second";
    WriteDeviceList(first, {{1, "SNA", "AABBCCDDEE01", "first's", ""}});
    WriteDeviceList(second, {{4, "SNB", "AABBCCDDEE02", "second's", ""}});
    Tessel_UserInfo user{};
    user.Right = 1;

    // The 1 is not a device count: the repeated call returns it too while two devices are held.
    EXPECT_EQ(1, dc->BeginOperatorSession(first, "first", user));
    Tessel_DeviceInfo added = NewDevice("SNC", "AABBCCDDEE03", "added");
    // The first list holds id 1 and GlobalID 2, and 2 is what AddDevice returns.
    ASSERT_EQ(2, dc->AddDevice(&added));
    dc->SetRoundRobinTime(33);
    dc->SetLoginState(1, 3);
    // The plan lives in a process-wide store and not in the data center, so the change of operator
    // has to clear it there; the -1 below shows that.
    CRecordSettingsStore::Instance()->SetRecordPlan({0, 1, 1, 0, 86399});

    // The same operator again: nothing is reloaded.
    EXPECT_EQ(1, dc->BeginOperatorSession(first, "first", user));
    EXPECT_EQ(2, dc->GetDeviceCount());

    EXPECT_EQ(1, dc->BeginOperatorSession(second, "second", user));
    EXPECT_EQ("second", dc->LoginName());
    ASSERT_EQ(1, dc->GetDeviceCount());
    EXPECT_EQ(4, dc->GetDeviceByIndex(0)->ID);
    EXPECT_EQ(0, dc->GetLoginState(1));
    // The second folder was given no Config.ini, so the default applies instead of 33.
    EXPECT_EQ(10, dc->RoundRobinTime());
    RecordPlanSection plan{};
    EXPECT_EQ(-1, CRecordSettingsStore::Instance()->GetRecordPlan(0, &plan));

    // The first operator's state went to its own files.
    EXPECT_EQ(33, QSettings(first + "/Config.ini", QSettings::IniFormat).value("Monitor/RoundRobin").toInt());
    const QByteArray firstList = ReadWholeFile(first + "/devices.xml");
    EXPECT_TRUE(firstList.contains("Clound=\"SNC\"")) << firstList.constData();
    // Destroying writes the second operator's list, which must not contain the first one's added
    // device.
    CDataCenter::Destroy();
    dc = nullptr;
    EXPECT_FALSE(ReadWholeFile(second + "/devices.xml").contains("SNC"));
}
