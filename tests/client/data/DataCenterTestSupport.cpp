/*
 * Sets up and takes down the process-wide objects that the data center tests share, and writes the
 * device lists they load. SetUp puts the recording modules behind a new hub and points the data
 * center at a temporary operator folder; TearDown frees or resets them, so that one test does not
 * affect the next. The other functions build records, mark a window as showing a device and wait
 * on the live module's journal.
 */
#include "DataCenterTestSupport.h"

#include <QFile>

#include "AlarmManager.h"
#include "AlarmSettingsStore.h"
#include "DataTestSupport.h"
#include "FixedText.h"
#include "MonitorHandle.h"
#include "PlayWndState.h"
#include "RecordSettingsStore.h"
#include "SqlLogManager.h"
#include "StorageManager.h"
#include "UserInfoManager.h"

void WriteDeviceList(const QString& folder, const std::vector<ListedDevice>& devices)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<DeviceInfo>\n";
    // The GlobalID is one above the highest id and at least 1: ids 1, 2 and 3 give 4.
    int next = 1;
    for (const ListedDevice& d : devices)
        next = qMax(next, d.id + 1);
    xml += "  <GlobalID ID=\"" + QByteArray::number(next) + "\" />\n";
    for (const ListedDevice& d : devices) {
        // Values go in unescaped, so callers pass text without double quotes, & or <.
        xml += "  <Device ID=\"" + QByteArray::number(d.id) + "\" Clound=\"" + d.cloud + "\" MAC=\"" +
               d.mac + "\" DevName=\"" + d.name + "\" Adress=\"" + d.address +
               "\" Port=\"34567\" UserName=\"admin\" PassWord=\"\" Channel=\"1\" DigitChannel=\"0\""
               " AlarmChannel=\"0\" DevFac=\"0\" DevType=\"0\" OrgID=\"0\" />\n";
    }
    xml += "</DeviceInfo>\n";
    QDir().mkpath(folder);
    WriteWholeFile(folder + "/devices.xml", xml);
}

Tessel_DeviceInfo NewDevice(const char* cloud, const char* mac, const char* name)
{
    Tessel_DeviceInfo d{};
    SetFieldText(d.Clound, cloud);
    SetFieldText(d.MAC, mac);
    SetFieldText(d.DevName, name);
    SetFieldText(d.UserName, "admin");
    d.Port = 34567;
    return d;
}

std::vector<int32_t> LiveCodes(const Journal& journal, const char* what)
{
    std::vector<int32_t> codes;
    for (const JournalEntry& e : journal.Of("live", what))
        codes.push_back(e.message.Code());
    return codes;
}

void DataCenterTest::SetUp()
{
    WriteTestInstallSettings();
    operatorFolder = home.path() + "/User/operator";
    QDir().mkpath(operatorFolder);
    // The factory has to be in place before the hub makes its router.
    CMessageHub::SetModuleFactory(&modules);
    hub = CMessageHub::Instance();
    hub->GetLogicMdl();
    hub->SetCallback(&CallerEvents::Record, &events);
    dc = CDataCenter::Instance();
    dc->SetOperatorFolder(operatorFolder);
    dc->SetCloseWaitTimeouts(300, 300);
}

void ResetLibraryForTests()
{
    CDataCenter::Destroy();
    CMonitorHandle::Destroy();
    CMessageHub::Destroy();
    // A fixture's factory dies soon after this, so the pointer to it must not stay behind.
    CMessageHub::SetModuleFactory(nullptr);
    CDataCenter::SetReachabilityProbe(nullptr);
    CStorageManager::Destroy();
    CAlarmManager::Destroy();
    CSqlLogManager::Destroy();
    CUserInfoManager::Destroy();
    CRecordSettingsStore::Instance()->Reset();
    CRecordSettingsStore::Instance()->SetClock(nullptr);
    CAlarmSettingsStore::Instance()->Clear();
}

void DataCenterTest::TearDown()
{
    // Runs while the fixture's members still live: the data center saves into the temporary home
    // as it is destroyed.
    ResetLibraryForTests();
}

PlayWndState* DataCenterTest::ShowInWindow(int wndNo, int32_t deviceId)
{
    hub->CreateLiveWnd(quintptr(0x1000 + wndNo), wndNo);
    PlayWndState* state = hub->GetLiveWnd(wndNo);
    state->use = 1;
    state->playState = 2;
    state->deviceId = deviceId;
    state->channel = 0;
    return state;
}

bool DataCenterTest::WaitForLive(const char* what, int32_t code, size_t count)
{
    return WaitUntil([&] {
        size_t seen = 0;
        for (const JournalEntry& e : modules.journal.Of("live", what))
            seen += e.message.Code() == code ? 1 : 0;
        // At least, not exactly, and entries from before the call count too unless the journal was
        // cleared.
        return seen >= count;
    });
}
