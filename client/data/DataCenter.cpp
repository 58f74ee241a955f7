/*
 * Holds the state of one operator session: the device registry with its XML list, login and video
 * states, settings, LAN search results and PTZ data. BeginOperatorSession stores the operator and
 * calls Init, which loads the files of the operator's folder; ResetOperatorState saves the
 * settings and empties the registry before another operator's files are read. Device records are
 * reference-counted heap objects under one recursive mutex, so registry methods can call each
 * other while holding it. Logins are requested after the methods here have let go of that mutex,
 * and logouts work on copies of the records.
 */
#include "DataCenter.h"

#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QSettings>
#include <QThread>

#include <arpa/inet.h>

#include <cctype>
#include <cstring>

#include "AlarmManager.h"
#include "AlarmSettingsStore.h"
#include "AppDirs.h"
#include "DiskUtils.h"
#include "FixedText.h"
#include "LogicMdl.h"
#include "MessageHub.h"
#include "MonitorHandle.h"
#include "Ping.h"
#include "PlayWndState.h"
#include "RecordSettingsStore.h"
#include "SqlLogManager.h"
#include "StorageManager.h"
#include "UserInfoManager.h"
#include "XMLDeviceInfo.h"
#include "Singleton.h"

namespace {

std::mutex g_instanceMutex;
CDataCenter* g_dataCenter = nullptr;

// Guards g_probe, the replaceable reachability test; ProbeReachable falls back to a ping while
// none is set.
std::mutex g_probeMutex;
CDataCenter::ReachabilityProbe g_probe;

// Reachability as the device record reports it.
constexpr int32_t kAnswered = 0;
constexpr int32_t kNoAnswer = 2;
// Given to a device without an address; LoadDeviceList treats it like one that did not answer.
constexpr int32_t kNotProbed = -1;

// The login state at which SetLoginState opens live video and SetLanDeviceInfo sees no need for a
// new login.
constexpr int kLoggedIn = 2;
// A bit position in the user's Right word, not a mask: 0 is the lowest bit.
constexpr int kLiveViewRight = 0;

const char kCaptureKey[] = "Path/CapturePath";
const char kRecordPathKey[] = "Path/RecordPath";
const char kRoundRobinKey[] = "Monitor/RoundRobin";
const char kIsCoverKey[] = "Record/IsCover";
const char kLeaveSpaceKey[] = "Record/LeaveSpace";
const char kPackageTimeKey[] = "Record/PackageTime";
const char kDisksKey[] = "Record/Disks";

// Splits "serial_MAC": the serial is the text before the first underscore
// (not empty), the MAC the word after it (leading blanks skipped, up to the
// next blank, not empty).
bool SplitIdentifier(const char* identifier, QByteArray* serial, QByteArray* mac)
{
    // For example "AB12_ 00aa x" gives the serial "AB12" and the MAC "00aa". The first underscore
    // decides, so a serial cannot contain one, while later underscores stay in the MAC. The
    // outputs are written only on success.
    if (!identifier)
        return false;
    const QByteArray text(identifier);
    const int underscore = text.indexOf('_');
    // Covers both a missing underscore (-1) and an empty serial (0).
    if (underscore <= 0)
        return false;
    int begin = underscore + 1;
    // The cast matters: isspace is undefined for negative values, which a plain char above 127 can
    // be.
    while (begin < text.size() && std::isspace(static_cast<unsigned char>(text[begin])))
        ++begin;
    int end = begin;
    while (end < text.size() && !std::isspace(static_cast<unsigned char>(text[end])))
        ++end;
    if (end == begin)
        return false;
    *serial = text.left(underscore);
    *mac = text.mid(begin, end - begin);
    return true;
}

bool HasIdentifier(const Tessel_DeviceInfo& device, const QByteArray& serial, const QByteArray& mac,
                   bool anyMacMatches)
{
    // The serial must match exactly in either mode. GetDeviceBySerial passes true for
    // anyMacMatches, so a MAC of zeros finds the device; RemoveDeviceByID passes false, so there
    // the stored MAC has to be the one asked for.
    if (FieldText(device.Clound) != serial)
        return false;
    const QByteArray stored = FieldText(device.MAC);
    // The MAC of twelve zeros, stored or asked for, stands for any MAC of the device.
    return stored == mac || (anyMacMatches && (stored == CDataCenter::kAnyMac || mac == CDataCenter::kAnyMac));
}

bool SessionOfDevice(const QString& key, int32_t id)
{
    // The colon belongs to the prefix: without it device 1 would also claim the sessions of device
    // 12, whose keys begin with "12:".
    return key.startsWith(QString::number(id) + QLatin1Char(':'));
}

CLogicMdl* Router()
{
    // The result may be null, so every caller tests it and then skips its login request; the
    // registry change made before stays.
    CLogicMdl* router = CMessageHub::Instance()->PeekLogicMdl();
    if (!router)
        qDebug("CDataCenter: the module threads are not running; no login is queued");
    return router;
}

QByteArray LocalPath(const QString& path)
{
    return QFile::encodeName(path);
}

// Writes keys into the operator's "Config.ini". The program writes its own
// keys into the same file: a fresh object reads the file as it is now and
// sync() writes at once, so neither side overwrites the other's keys from a
// stale copy.
bool WriteConfigKeys(const QString& path, std::initializer_list<std::pair<const char*, QVariant>> keys)
{
    EnsurePrivateFile(path);  // kept owner-only by every later rewrite
    QSettings ini(path, QSettings::IniFormat);
    for (const auto& key : keys)
        ini.setValue(QLatin1String(key.first), key.second);
    // Must come before the status test: setValue only changes memory, and a failed write shows in
    // status() after the sync.
    ini.sync();
    if (ini.status() != QSettings::NoError) {
        qWarning("CDataCenter: cannot write %s", QFile::encodeName(path).constData());
        return false;
    }
    return true;
}

// Logs out the device's ordinary and round-robin logins (handles of 1 or
// more: below 1 a device holds no login).
void PostLogouts(const Tessel_DeviceInfo& device)
{
    for (int32_t handle : {device.LoginHandle, device.RobinLoginHandle}) {
        if (handle >= 1)
            CMonitorHandle::Instance()->PostLogoutByLoginID(handle, device.DevType, device.DevFac);
    }
}

bool ProbeReachable(const char* host, int timeoutMs)
{
    CDataCenter::ReachabilityProbe probe;
    {
        // The probe is copied under the mutex and called after its release, so a probe that takes
        // its whole time-out does not hold up SetReachabilityProbe.
        std::lock_guard<std::mutex> lock(g_probeMutex);
        probe = g_probe;
    }
    return probe ? probe(host, timeoutMs) : PingHost(host, timeoutMs);
}

}  // namespace

// ---- CloseSemaphore ----------------------------------------------------------

void CloseSemaphore::Release(int n)
{
    // All waiters are woken because n may serve several of them; each tests the count again under
    // the mutex, and those that find it at 0 go on waiting.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_count += n;
    m_released.notify_all();
}

void CloseSemaphore::Drain()
{
    // Call this before starting a close, not after: a drain that comes later could throw away the
    // very release the waiter needs.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_count = 0;
}

bool CloseSemaphore::TryAcquire(int timeoutMs)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // The condition is tested before the first wait, so a release that came earlier is taken at
    // once, and a wake-up without a release does not end the wait. A time-out leaves the count as
    // it was.
    if (!m_released.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return m_count > 0; }))
        return false;
    --m_count;
    return true;
}

int CloseSemaphore::Available() const
{
    // A snapshot: another thread may acquire or release as soon as the mutex is free.
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_count;
}

// ---- Life ------------------------------------------------------------------------

CDataCenter* CDataCenter::Instance()
{
    std::lock_guard<std::mutex> lock(g_instanceMutex);
    if (!g_dataCenter)
        g_dataCenter = new CDataCenter;
    return g_dataCenter;
}

void CDataCenter::Destroy()
{
    delete TakeSingleton(g_instanceMutex, g_dataCenter);
}

CDataCenter::CDataCenter() : m_xml(std::make_unique<XMLDeviceInfo>()) {}

CDataCenter::~CDataCenter()
{
    // The library keys go only into a folder that a login initialised: the
    // application directory's own "Config.ini" belongs to the program.
    if (m_initialised) {
        SaveSettings();
        // The stores outlive the data center: the next lifetime starts from
        // its own operator's files, not from this one's settings.
        CRecordSettingsStore::Instance()->Reset();
        CAlarmSettingsStore::Instance()->Clear();
    }
    // The session's writer threads end with it, as they do at a change of
    // operator (also those of stores made before any login): left running,
    // one could still be writing a queued row while the process exits and Qt
    // closes its database connection, and the next lifetime would find them
    // bound to this one's folder.
    CStorageManager::Destroy();
    CAlarmManager::Destroy();
    m_xml->Stop();
    m_ptzPresets.Clear();
    m_ptzTours.Clear();
    {
        std::lock_guard<std::recursive_mutex> lock(m_deviceMutex);
        for (Tessel_DeviceInfo* record : m_devices)
            FreeRecordLocked(record);
        m_devices.clear();
        m_formerIdentifiers.clear();
    }
    m_xml.reset();  // writes the device list file
}

void CDataCenter::SetReachabilityProbe(ReachabilityProbe probe)
{
    std::lock_guard<std::mutex> lock(g_probeMutex);
    g_probe = std::move(probe);
}

// ---- Operator session --------------------------------------------------------

int CDataCenter::BeginOperatorSession(const QString& folder, const QByteArray& name,
                                      const Tessel_UserInfo& user)
{
    // A repeated login under the same name keeps the running session as it is; the folder and user
    // passed with it are not stored.
    if (m_initialised && LoginName() == name)
        return API_SUCCESS;
    // Has to run before the session fields change: SaveSettings finds Config.ini through
    // OperatorFolder, so in the other order the old operator's settings would land in the new
    // operator's folder.
    if (m_initialised)
        ResetOperatorState();
    {
        std::lock_guard<std::mutex> lock(m_sessionMutex);
        m_session.folder = folder;
        m_session.name = name;
        m_session.user = user;
    }
    Init();
    return API_SUCCESS;
}

void CDataCenter::SetOperatorFolder(const QString& folder)
{
    std::lock_guard<std::mutex> lock(m_sessionMutex);
    m_session.folder = folder;
}

QString CDataCenter::OperatorFolder() const
{
    std::lock_guard<std::mutex> lock(m_sessionMutex);
    // Without an operator folder the application's home directory serves, which is also where
    // ConfigFilePath then points.
    return m_session.folder.isEmpty() ? ApplicationHomeDir() : m_session.folder;
}

void CDataCenter::SetLoginName(const QByteArray& name)
{
    std::lock_guard<std::mutex> lock(m_sessionMutex);
    m_session.name = name;
}

QByteArray CDataCenter::LoginName() const
{
    std::lock_guard<std::mutex> lock(m_sessionMutex);
    return m_session.name;
}

void CDataCenter::SetLoggedInUser(const Tessel_UserInfo& user)
{
    std::lock_guard<std::mutex> lock(m_sessionMutex);
    m_session.user = user;
}

Tessel_UserInfo CDataCenter::LoggedInUser() const
{
    std::lock_guard<std::mutex> lock(m_sessionMutex);
    return m_session.user;
}

bool CDataCenter::HasUserRight(int right) const
{
    // Right holds 32 flags, and shifting by a value outside 0 to 31 would be undefined. A Right of
    // 5 (binary 101) grants rights 0 and 2.
    if (right < 0 || right > 31)
        return false;
    std::lock_guard<std::mutex> lock(m_sessionMutex);
    return (uint32_t(m_session.user.Right) >> right) & 1u;
}

bool CDataCenter::IsInitialised() const
{
    return m_initialised;
}

// Loads the session in a fixed order: stores bound to another folder go first, then the device
// list with its probes and login requests, then the remaining files, settings and databases. The
// call lasts at least as long as the probes, which run one after the other on the calling thread.
void CDataCenter::Init()
{
    // The reset leaves the session's folder, name and user in place, so the loading below still
    // finds its folder.
    if (m_initialised)
        ResetOperatorState();
    const QString folder = OperatorFolder();
    // The session's stores are its operator's: one that a query or a setting
    // made before this login bound to another folder ends first, as it does
    // at a change of operator, and takes its settings with it.
    const bool storageElsewhere = CStorageManager::BindTo(folder);
    if (CAlarmManager::BindTo(folder) || storageElsewhere) {
        CRecordSettingsStore::Instance()->Reset();
        CAlarmSettingsStore::Instance()->Clear();
    }
    LoadDeviceList();
    m_alarmLinks.Load(LocalPath(folder + "/alarmlink.xml").constData());
    // Started only after LoadDeviceList has finished reading through the same object.
    m_xml->start(QThread::InheritPriority);
    m_monitorScheme.Load(LocalPath(folder + "/MonitorScheme.xml").constData());
    CUserInfoManager::Instance()->LoadUsers();
    m_backup.Load(LocalPath(folder + "/backup.xml").constData());
    m_backupPeriod.Load(LocalPath(folder + "/backupPeriod.xml").constData());
    LoadSettings();
    CStorageManager::Instance()->LoadPlans();
    CAlarmManager::Instance()->LoadAll();
    CSqlLogManager::Instance(folder);
    // Set after LoadSettings: the destructor saves the settings when this is true, and saving
    // before they were read would replace the operator's keys with the initial values.
    m_initialised = true;
}

// Works in three passes: enter the list under the mutex, probe each address without it, then
// request the logins with the devices that answered first. When the list cannot be read, the
// registry stays as it is and nothing is probed or logged in.
void CDataCenter::LoadDeviceList()
{
    const QByteArray file = LocalPath(OperatorFolder() + "/devices.xml");
    if (m_xml->Load(file.constData()) != XMLDeviceInfo::kOk) {
        qDebug("CDataCenter::Init: no device list in %s", file.constData());
        return;
    }
    // Keeps the order of the file for probing and login; m_devices itself is sorted by ID.
    QList<int32_t> fileOrder;
    {
        std::lock_guard<std::recursive_mutex> lock(m_deviceMutex);
        Tessel_DeviceInfo record{};
        int read = m_xml->GetFirstDevice(&record);
        while (read == XMLDeviceInfo::kOk) {
            // IDs start at 1 because 0 stands for "no device" in the look-ups of former
            // identifiers. Of a repeated ID the first entry stays; inserting the second would lose
            // the pointer to the first record.
            if (record.ID < 1 || m_devices.contains(record.ID)) {
                qWarning("CDataCenter::Init: device list entry with identifier %d skipped "
                         "(missing or repeated)", record.ID);
            } else {
                EnterDeviceLocked(record);
                fileOrder.append(record.ID);
            }
            m_xml->ReadGlobalID(nullptr);
            // Zeroed for each entry, so that nothing of one device can carry over into the next.
            record = Tessel_DeviceInfo{};
            read = m_xml->GetNextDevice(&record);
        }
    }

    // Probe without holding the registry: each probe may take its whole time-out.
    QList<int32_t> answered;
    QList<int32_t> others;
    for (int32_t id : fileOrder) {
        // Works on a copy, since the device may be removed or changed by another thread during the
        // probe.
        Tessel_DeviceInfo device{};
        if (!CopyDeviceByID(id, &device))
            continue;
        const QByteArray address = FieldText(device.Adress);
        int32_t reachability = kNotProbed;
        if (!address.isEmpty())
            reachability = ProbeReachable(address.constData(), kPingTimeoutMs) ? kAnswered : kNoAnswer;
        {
            std::lock_guard<std::recursive_mutex> lock(m_deviceMutex);
            // Looked up again instead of keeping a pointer from before the probe, which a removal
            // in the meantime could have freed.
            if (Tessel_DeviceInfo* stored = GetDeviceByID(id))
                stored->Reachability = reachability;
        }
        (reachability == kAnswered ? answered : others).append(id);
    }
    // An empty list does not ask for the router at all, so no message about missing module threads
    // appears. With 3, 1, 2 in the file and only 1 and 2 answering, QueueLogin is called for 1 and
    // 2, then LoginDevice for 3.
    if (CLogicMdl* router = fileOrder.isEmpty() ? nullptr : Router()) {
        for (int32_t id : answered)
            router->QueueLogin(id);
        for (int32_t id : others)
            router->LoginDevice(id);
    }
}

void CDataCenter::ResetOperatorState()
{
    // First of all, while the session still names the old folder and the paths have not been
    // cleared below.
    SaveSettings();

    // The operator's videos close and its devices log out before they are
    // forgotten. The live module closes a video, and ends its recording files,
    // only while the device is in the registry: a close still queued when the
    // registry empties would leave the stream open and its file never closed.
    CloseAllVideoAndWait();
    for (const Tessel_DeviceInfo& device : LetGoOfAllDevices())
        PostLogouts(device);

    // The old list is written to the old operator's file as the writer goes.
    m_xml->Stop();
    {
        std::lock_guard<std::recursive_mutex> lock(m_deviceMutex);
        // Drops the map's reference to each record; one that is still retained elsewhere lives on
        // until its holder releases it.
        for (Tessel_DeviceInfo* record : m_devices)
            FreeRecordLocked(record);
        m_devices.clear();
        m_formerIdentifiers.clear();
        // A walk begun with GetFirstDevice ends here instead of continuing in the next operator's
        // list.
        m_cursorAtEnd = true;
        // Exchanged under the device mutex, because the registry methods use m_xml while they hold
        // it.
        m_xml = std::make_unique<XMLDeviceInfo>();
    }
    m_loginStates.Clear();
    m_videoStates.Clear();
    m_liveSessions.Clear();
    m_channelFlags.Clear();
    m_channelValues.Clear();
    m_loginRecords.Clear();
    m_capabilityRecords.Clear();
    m_ptzPresets.Clear();
    m_ptzTours.Clear();
    {
        std::lock_guard<std::mutex> lock(m_lanMutex);
        m_lan = LanState();
    }
    {
        std::lock_guard<std::mutex> lock(m_settingsMutex);
        m_capturePath.clear();
        m_recordPath.clear();
        m_roundRobinTime = kMinRoundRobinSeconds;
    }
    CRecordSettingsStore::Instance()->Reset();
    CAlarmSettingsStore::Instance()->Clear();
    CStorageManager::Destroy();
    CAlarmManager::Destroy();
    CSqlLogManager::Destroy();
    // From here on the destructor no longer saves settings, which by now are empty, until Init has
    // run again.
    m_initialised = false;
}

// ---- Settings --------------------------------------------------------------------

QString CDataCenter::ConfigFilePath() const
{
    return OperatorFolder() + QStringLiteral("/Config.ini");
}

void CDataCenter::LoadSettings()
{
    QSettings ini(ConfigFilePath(), QSettings::IniFormat);
    QString capture = ini.value(kCaptureKey).toString();
    // Only this fallback folder is created; a configured path is taken over as it stands.
    if (capture.isEmpty()) {
        capture = ApplicationHomeDir() + QStringLiteral("/Pictures");
        if (!MakeDirPath(LocalPath(capture).constData()))
            qWarning("CDataCenter: cannot create the capture folder %s", LocalPath(capture).constData());
    }
    // A missing key reads as 0 and is raised to kMinRoundRobinSeconds, as is any smaller stored
    // value.
    const int roundRobin = qMax(ini.value(kRoundRobinKey, 0).toInt(), int(kMinRoundRobinSeconds));
    // Saved by SaveSettings: without reading it back the record folder was
    // lost at every start.
    const QString recordPath = ini.value(kRecordPathKey).toString();
    {
        std::lock_guard<std::mutex> lock(m_settingsMutex);
        m_capturePath = capture;
        m_recordPath = recordPath;
        m_roundRobinTime = roundRobin;
    }
    RecordSettings record;
    record.IsCover = ini.value(kIsCoverKey, false).toBool();
    record.LeaveSpace = ini.value(kLeaveSpaceKey, CRecordSettingsStore::kDefaultLeaveSpaceMb).toInt();
    record.PackageTime = ini.value(kPackageTimeKey, CRecordSettingsStore::kDefaultPackageMinutes).toInt();
    record.Disks = ini.value(kDisksKey).toStringList();
    CRecordSettingsStore::Instance()->SetSettings(record);
}

bool CDataCenter::SaveSettings()
{
    // The values are copied under the mutex and written after its release, so readers of the
    // settings do not wait for the disk. The record settings are not among them:
    // SaveRecordSettings writes those.
    QString capture, recordPath;
    int roundRobin;
    {
        std::lock_guard<std::mutex> lock(m_settingsMutex);
        capture = m_capturePath;
        recordPath = m_recordPath;
        roundRobin = m_roundRobinTime;
    }
    return WriteConfigKeys(ConfigFilePath(), {{kCaptureKey, capture},
                                              {kRecordPathKey, recordPath},
                                              {kRoundRobinKey, roundRobin}});
}

bool CDataCenter::SaveRecordSettings(const RecordSettings& settings)
{
    // The running program takes the settings even when the file cannot be written; false then
    // means that they will not be there at the next load.
    CRecordSettingsStore::Instance()->SetSettings(settings);
    return WriteConfigKeys(ConfigFilePath(), {{kIsCoverKey, settings.IsCover},
                                              {kLeaveSpaceKey, settings.LeaveSpace},
                                              {kPackageTimeKey, settings.PackageTime},
                                              {kDisksKey, settings.Disks}});
}

QString CDataCenter::CapturePath() const
{
    std::lock_guard<std::mutex> lock(m_settingsMutex);
    return m_capturePath;
}

void CDataCenter::SetCapturePath(const QString& path)
{
    std::lock_guard<std::mutex> lock(m_settingsMutex);
    m_capturePath = path;
}

QString CDataCenter::RecordPath() const
{
    std::lock_guard<std::mutex> lock(m_settingsMutex);
    return m_recordPath;
}

QString CDataCenter::ManualRecordRoot() const
{
    // Only the result falls back to the Records folder; the stored path stays empty, and
    // SaveSettings writes it as empty.
    const QString path = RecordPath();
    return path.isEmpty() ? ApplicationHomeDir() + QStringLiteral("/Records") : path;
}

void CDataCenter::SetRecordPath(const QString& path)
{
    std::lock_guard<std::mutex> lock(m_settingsMutex);
    m_recordPath = path;
}

int CDataCenter::RoundRobinTime() const
{
    std::lock_guard<std::mutex> lock(m_settingsMutex);
    return m_roundRobinTime;
}

void CDataCenter::SetRoundRobinTime(int seconds)
{
    std::lock_guard<std::mutex> lock(m_settingsMutex);
    m_roundRobinTime = seconds;
}

// ---- Registry: lookups ---------------------------------------------------------

std::unique_lock<std::recursive_mutex> CDataCenter::LockDevices()
{
    // For callers that use a pointer from one of the Get methods: the record is only sure to exist
    // while this lock is held or a reference from RetainDeviceByID is kept. The mutex is
    // recursive, so the holder can go on calling registry methods.
    return std::unique_lock<std::recursive_mutex>(m_deviceMutex);
}

// The caller must hold m_deviceMutex. The map is walked in ascending ID order, so of several
// matches the device with the lowest ID is returned.
Tessel_DeviceInfo* CDataCenter::FindLocked(const std::function<bool(const Tessel_DeviceInfo&)>& match)
{
    for (Tessel_DeviceInfo* record : m_devices) {
        if (match(*record))
            return record;
    }
    return nullptr;
}

Tessel_DeviceInfo* CDataCenter::GetDeviceByID(int32_t id)
{
    std::lock_guard<std::recursive_mutex> lock(m_deviceMutex);
    return m_devices.value(id, nullptr);
}

Tessel_DeviceInfo* CDataCenter::GetDeviceBySerial(const char* identifier)
{
    QByteArray serial, mac;
    if (!SplitIdentifier(identifier, &serial, &mac))
        return nullptr;
    std::lock_guard<std::recursive_mutex> lock(m_deviceMutex);
    // Identifiers in use now come before former ones, so an old identifier cannot hide a device
    // that carries it today.
    if (Tessel_DeviceInfo* found = FindLocked([&](const Tessel_DeviceInfo& d) { return HasIdentifier(d, serial, mac, true); }))
        return found;
    // The key is rebuilt from the split parts, so blanks around the MAC do not matter. An unknown
    // identifier gives ID 0, which LoadDeviceList never enters, and so a null result.
    return m_devices.value(m_formerIdentifiers.value(serial + '_' + mac, 0), nullptr);
}

Tessel_DeviceInfo* CDataCenter::GetDeviceByName(const char* name)
{
    if (!name)
        return nullptr;
    const QByteArray text(name);
    std::lock_guard<std::recursive_mutex> lock(m_deviceMutex);
    return FindLocked([&](const Tessel_DeviceInfo& d) { return FieldText(d.DevName) == text; });
}

Tessel_DeviceInfo* CDataCenter::GetDeviceByAddress(const char* address)
{
    if (!address)
        return nullptr;
    const QByteArray text(address);
    std::lock_guard<std::recursive_mutex> lock(m_deviceMutex);
    return FindLocked([&](const Tessel_DeviceInfo& d) { return FieldText(d.Adress) == text; });
}

Tessel_DeviceInfo* CDataCenter::GetDeviceByLoginHandle(int32_t handle, int32_t family)
{
    std::lock_guard<std::recursive_mutex> lock(m_deviceMutex);
    // A negative family matches any; otherwise both handle and family must agree. Pass a handle of
    // at least 1, since devices without a login may share a lower value.
    return FindLocked([&](const Tessel_DeviceInfo& d) {
        return d.LoginHandle == handle && (family < 0 || d.DevFac == family);
    });
}

Tessel_DeviceInfo* CDataCenter::GetDeviceByIndex(int n)
{
    std::lock_guard<std::recursive_mutex> lock(m_deviceMutex);
    // The position counts in ascending ID order, the same order that GetDeviceIndex reports and
    // that live windows are numbered by.
    if (n < 0 || n >= m_devices.size())
        return nullptr;
    return *(m_devices.cbegin() + n);
}

Tessel_DeviceInfo* CDataCenter::GetFirstDevice()
{
    // Starts a walk whose cursor belongs to the data center, not to the caller: two walks at the
    // same time move each other's cursor. CopyAllDevices avoids that. With IDs 2, 5 and 9 this
    // returns 2 and remembers 5.
    std::lock_guard<std::recursive_mutex> lock(m_deviceMutex);
    auto first = m_devices.cbegin();
    if (first == m_devices.cend()) {
        m_cursorAtEnd = true;
        return nullptr;
    }
    auto next = first + 1;
    m_cursorAtEnd = next == m_devices.cend();
    m_cursorKey = m_cursorAtEnd ? 0 : next.key();
    return first.value();
}

Tessel_DeviceInfo* CDataCenter::GetNextDevice()
{
    std::lock_guard<std::recursive_mutex> lock(m_deviceMutex);
    if (m_cursorAtEnd)
        return nullptr;
    // The cursor names the next ID, so a removal in between does not lose the walk.
    auto at = m_devices.lowerBound(m_cursorKey);
    if (at == m_devices.cend()) {
        m_cursorAtEnd = true;
        return nullptr;
    }
    auto next = at + 1;
    m_cursorAtEnd = next == m_devices.end();
    m_cursorKey = m_cursorAtEnd ? 0 : next.key();
    return at.value();
}

int CDataCenter::GetDeviceCount()
{
    std::lock_guard<std::recursive_mutex> lock(m_deviceMutex);
    return m_devices.size();
}

int CDataCenter::GetDeviceIndex(int32_t id)
{
    // Counts along the map, so the position of a device drops by one when a device with a lower ID
    // is removed. SetLoginState uses the result as a window number.
    std::lock_guard<std::recursive_mutex> lock(m_deviceMutex);
    int position = 0;
    for (auto it = m_devices.cbegin(); it != m_devices.cend(); ++it, ++position) {
        if (it.key() == id)
            return position;
    }
    return -1;
}

bool CDataCenter::CopyOut(Tessel_DeviceInfo* found, Tessel_DeviceInfo* out)
{
    // A null on either side gives false and leaves the output untouched.
    if (!found || !out)
        return false;
    *out = *found;
    // A copy is not managed by the registry, so it carries neither references nor the mark that
    // lets ReleaseDeviceRecord delete it.
    out->RefCount = 0;
    out->Owned = 0;
    return true;
}

bool CDataCenter::CopyDeviceByID(int32_t id, Tessel_DeviceInfo* out)
{
    // Held across both the look-up and the copy: with only the look-up's own lock, the record
    // could be freed before it was copied.
    std::lock_guard<std::recursive_mutex> lock(m_deviceMutex);
    return CopyOut(GetDeviceByID(id), out);
}

bool CDataCenter::CopyDeviceBySerial(const char* identifier, Tessel_DeviceInfo* out)
{
    std::lock_guard<std::recursive_mutex> lock(m_deviceMutex);
    return CopyOut(GetDeviceBySerial(identifier), out);
}

bool CDataCenter::CopyDeviceByIndex(int n, Tessel_DeviceInfo* out)
{
    std::lock_guard<std::recursive_mutex> lock(m_deviceMutex);
    return CopyOut(GetDeviceByIndex(n), out);
}

bool CDataCenter::CopyFirstDevice(Tessel_DeviceInfo* out)
{
    std::lock_guard<std::recursive_mutex> lock(m_deviceMutex);
    return CopyOut(GetFirstDevice(), out);
}

bool CDataCenter::CopyNextDevice(Tessel_DeviceInfo* out)
{
    std::lock_guard<std::recursive_mutex> lock(m_deviceMutex);
    return CopyOut(GetNextDevice(), out);
}

QList<Tessel_DeviceInfo> CDataCenter::CopyAllDevices()
{
    // The list is a snapshot that can be walked without the mutex, also while devices are being
    // removed.
    std::lock_guard<std::recursive_mutex> lock(m_deviceMutex);
    QList<Tessel_DeviceInfo> copies;
    for (Tessel_DeviceInfo* record : m_devices) {
        Tessel_DeviceInfo copy;
        CopyOut(record, &copy);
        copies.append(copy);
    }
    return copies;
}

// The reference keeps the record alive after its device has left the registry, and must be given
// back with ReleaseDeviceRecord. Example: the map holds 1 and this makes 2; a removal brings it to
// 1, and the release to 0, which deletes the record.
Tessel_DeviceInfo* CDataCenter::RetainDeviceByID(int32_t id)
{
    std::lock_guard<std::recursive_mutex> lock(m_deviceMutex);
    Tessel_DeviceInfo* record = m_devices.value(id, nullptr);
    if (record)
        ++record->RefCount;
    return record;
}

void CDataCenter::ReleaseDeviceRecord(Tessel_DeviceInfo* record)
{
    if (!record)
        return;
    std::lock_guard<std::recursive_mutex> lock(m_deviceMutex);
    --record->RefCount;
    // Both conditions are needed: Owned says that the registry is giving the record up, and the
    // count that nobody else still uses it.
    if (record->Owned && record->RefCount <= 0)
        delete record;
}

// ---- Registry: changes ---------------------------------------------------------

void CDataCenter::EnterDeviceLocked(const Tessel_DeviceInfo& record)
{
    // Called with the mutex held and an ID that is not in the map yet: insert would replace the
    // pointer of an existing record without freeing it. The count of 1 is the map's own reference.
    auto* stored = new Tessel_DeviceInfo(record);
    stored->RefCount = 1;
    stored->Owned = 0;
    m_devices.insert(stored->ID, stored);
}

QList<Tessel_DeviceInfo> CDataCenter::LetGoOfAllDevices()
{
    // Marks and copies the records but leaves them in the map, so look-ups still work while the
    // logouts are on their way. FreeRecordLocked takes away the map's reference later. The copies
    // keep the login handles, which PostLogouts needs.
    std::lock_guard<std::recursive_mutex> lock(m_deviceMutex);
    QList<Tessel_DeviceInfo> copies;
    for (Tessel_DeviceInfo* record : m_devices) {
        record->Owned = 1;
        Tessel_DeviceInfo copy;
        CopyOut(record, &copy);
        copies.append(copy);
    }
    return copies;
}

void CDataCenter::FreeRecordLocked(Tessel_DeviceInfo* record)
{
    // The map's reference goes; whoever still holds one frees the record.
    record->Owned = 1;
    if (--record->RefCount <= 0)
        delete record;
}

// The caller must hold m_deviceMutex. The ID, count and mark belong to the registry: callers often
// pass a copy from CopyOut, whose count is 0, and taking that over would let the next release free
// a record still in the map.
void CDataCenter::ReplaceFieldsLocked(Tessel_DeviceInfo* stored, const Tessel_DeviceInfo& record)
{
    const int32_t id = stored->ID;
    const int32_t references = stored->RefCount;
    const uint8_t owned = stored->Owned;
    *stored = record;
    stored->ID = id;
    stored->RefCount = references;
    stored->Owned = owned;
}

void CDataCenter::RaiseDeviceEdited(int32_t id)
{
    CMessageHub::Instance()->NotifyCaller(EVENT_CAT_DEVICE, EVENT_DEVICE_EDITED, id, 0, 1, 0, 0, 0);
}

// Enters a device in the XML list and then in the registry, both under one lock so that other
// threads see neither half. The result is the device's ID, or a refusal: API_INVALID_PARAM for a
// null record, API_DEVICE_LIMIT for a full registry, and -1 for a serial the list already has.
int CDataCenter::AddDevice(Tessel_DeviceInfo* record, int)
{
    if (!record)
        return API_INVALID_PARAM;
    {
        std::lock_guard<std::recursive_mutex> lock(m_deviceMutex);
        if (m_devices.size() >= kMaxDevices)
            return API_DEVICE_LIMIT;
        if (m_xml->HasCloudID(FieldText(record->Clound).constData())) {
            // The refusal is also written into the caller's record.
            record->ID = -1;
            return -1;
        }
        if (!m_xml->AddDevice(record))
            return record->ID;
        // Comes after the list has accepted the device, so a device the list refuses never reaches
        // the registry.
        EnterDeviceLocked(*record);
    }
    if (CLogicMdl* router = Router())
        router->QueueLogin(record->ID);
    return record->ID;
}

// Replaces a device's fields in the registry and in the list, then raises the edited event. A new
// login is requested only when the user name or password differs from the stored one; a changed
// address alone does not cause it here.
int CDataCenter::EditDevice(int32_t id, const Tessel_DeviceInfo* record)
{
    if (!record)
        return -1;
    bool relogin = false;
    {
        std::lock_guard<std::recursive_mutex> lock(m_deviceMutex);
        const Tessel_DeviceInfo* sameName = GetDeviceByName(FieldText(record->DevName).constData());
        // A name may belong to one device only; finding the edited device itself is no conflict.
        if (sameName && sameName->ID != id)
            return -1;
        // The list gets a copy with the ID argument, since the caller's record may carry a
        // different one.
        Tessel_DeviceInfo written = *record;
        written.ID = id;
        if (Tessel_DeviceInfo* stored = m_devices.value(id, nullptr)) {
            // Compared before the replacement below overwrites the stored user name and password.
            relogin = FieldText(stored->UserName) != FieldText(record->UserName) ||
                      FieldText(stored->PassWord) != FieldText(record->PassWord);
            ReplaceFieldsLocked(stored, *record);
        }
        m_xml->UpdateDevice(id, &written);
    }
    if (relogin) {
        if (CLogicMdl* router = Router())
            router->ReloginDevice(id);
    }
    RaiseDeviceEdited(id);
    return 0;
}

// Stores the fields like EditDevice, but without the test for a repeated name, and decides on a
// new login by the given record: a login handle below 1 means that the device holds none.
int CDataCenter::SaveDevice(int32_t id, const Tessel_DeviceInfo* record)
{
    if (!record)
        return -1;
    {
        std::lock_guard<std::recursive_mutex> lock(m_deviceMutex);
        if (Tessel_DeviceInfo* stored = m_devices.value(id, nullptr))
            ReplaceFieldsLocked(stored, *record);
        Tessel_DeviceInfo written = *record;
        written.ID = id;
        m_xml->UpdateDevice(id, &written);
    }
    if (record->LoginHandle < 1) {
        if (CLogicMdl* router = Router())
            router->ReloginDevice(id);
    }
    RaiseDeviceEdited(id);
    return 0;
}

void CDataCenter::SaveDeviceToXml(int32_t id)
{
    std::lock_guard<std::recursive_mutex> lock(m_deviceMutex);
    m_xml->UpdateDevice(id, m_devices.value(id, nullptr));
}

// Completes the identity of a device that was added with an incomplete one. Serial and MAC are
// judged separately, and only an unknown part is filled in. True means that the record changed and
// was written to the list; false covers an unknown device, nothing new, and a conflict.
bool CDataCenter::LearnDeviceIdentity(int32_t id, const QByteArray& serial, const QByteArray& mac)
{
    {
        std::lock_guard<std::recursive_mutex> lock(m_deviceMutex);
        Tessel_DeviceInfo* record = m_devices.value(id, nullptr);
        if (!record)
            return false;
        const QByteArray storedSerial = FieldText(record->Clound);
        const QByteArray storedMac = FieldText(record->MAC);
        // A device added by its address carries the address as its serial.
        in_addr parsed{};
        // A stored serial counts as unknown when it is empty, equals the device's address, or is
        // itself an IPv4 address, as it is when the device was added by an address that has
        // changed since.
        const bool serialKnown = !storedSerial.isEmpty() && storedSerial != FieldText(record->Adress) &&
                                 inet_pton(AF_INET, storedSerial.constData(), &parsed) != 1;
        // A serial the record knows stays (a camera found by discovery is
        // listed under one derived from its MAC).
        if (serialKnown && !serial.isEmpty() && serial != storedSerial)
            return false;
        // An empty reported value never replaces a stored one.
        const QByteArray learntSerial = serialKnown || serial.isEmpty() ? storedSerial : serial;
        // Compared in normalised form, so that separators and letter case do not make a MAC of
        // zeros look like a real one.
        const bool macKnown = !storedMac.isEmpty() && NormalisedMac(storedMac) != NormalisedMac(kAnyMac);
        const QByteArray learntMac = macKnown || mac.isEmpty() ? storedMac : mac;
        if (learntSerial == storedSerial && learntMac == storedMac)
            return false;
        // Two devices with one serial could not be told apart by a look-up with the MAC of zeros,
        // so the device keeps its whole old record, MAC included.
        if (learntSerial != storedSerial && FindLocked([&](const Tessel_DeviceInfo& d) {
                return d.ID != id && FieldText(d.Clound) == learntSerial;
            })) {
            qDebug("CDataCenter: device %d has the serial of another device; its record is kept", id);
            return false;
        }
        // Callers may still hold the identifier the device was added under.
        m_formerIdentifiers.insert(storedSerial + '_' + storedMac, id);
        SetFieldText(record->Clound, learntSerial);
        SetFieldText(record->MAC, learntMac);
        m_xml->UpdateDevice(id, record);
    }
    return true;
}

bool CDataCenter::RemoveDeviceRecord(int32_t id)
{
    std::lock_guard<std::recursive_mutex> lock(m_deviceMutex);
    // Taken out of the map first, so no look-up can find the record any more, even when a retained
    // reference keeps it alive.
    if (Tessel_DeviceInfo* record = m_devices.take(id))
        FreeRecordLocked(record);
    // Former identifiers go with the device; one left behind would lead to another device if the
    // ID were used again.
    for (auto it = m_formerIdentifiers.begin(); it != m_formerIdentifiers.end();)
        it = it.value() == id ? m_formerIdentifiers.erase(it) : it + 1;
    m_xml->RemoveDevice(id);
    return false;
}

int CDataCenter::WaitForClose(int timeoutMs)
{
    // Takes one release of the semaphore: 1 when it came in time, 0 after the time-out.
    return m_closeSemaphore.TryAcquire(timeoutMs) ? 1 : 0;
}

void CDataCenter::ReleaseCloseSemaphore(int n)
{
    m_closeSemaphore.Release(n);
}

void CDataCenter::SetCloseWaitTimeouts(int removeOneMs, int removeAllMs)
{
    m_removeOneWaitMs = removeOneMs;
    m_removeAllWaitMs = removeAllMs;
}

// Closes the device's video, moves the later devices one window down, logs out and posts the
// removal. The record is only marked here and stays in the registry; RemoveDeviceState is what
// takes it out. The result is false for an unknown identifier and also when the close did not
// complete in time, although the rest of the removal has then been carried out.
bool CDataCenter::RemoveDeviceByID(const char* identifier, int)
{
    qDebug("before   CDataCenter::RemoveDeviceByID");
    QByteArray serial, mac;
    if (!SplitIdentifier(identifier, &serial, &mac)) {
        qDebug("after   CDataCenter::RemoveDeviceByID");
        return false;
    }

    // One walk under the mutex: the removed device, its position, and copies
    // of every device after it.
    int removedPosition = -1;
    Tessel_DeviceInfo removed{};
    QList<Tessel_DeviceInfo> later;
    {
        std::lock_guard<std::recursive_mutex> lock(m_deviceMutex);
        // 0 when the identifier is not a former one; the test for more than 0 below keeps that
        // from matching a record.
        const int32_t formerOwner = m_formerIdentifiers.value(serial + '_' + mac, 0);
        int position = 0;
        for (Tessel_DeviceInfo* record : m_devices) {
            // Once the device is found, each further record is copied, so the window moves below
            // run without the mutex.
            if (removedPosition >= 0) {
                Tessel_DeviceInfo copy;
                CopyOut(record, &copy);
                later.append(copy);
            } else if (HasIdentifier(*record, serial, mac, false) || (formerOwner > 0 && record->ID == formerOwner)) {
                removedPosition = position;
                // From here on a login of the device that ends closes its
                // own link; one that stored its handle before is in the copy.
                record->Owned = 1;
                CopyOut(record, &removed);
            }
            ++position;
        }
    }

    CMessageHub* hub = CMessageHub::Instance();
    CMonitorHandle* monitor = CMonitorHandle::Instance();
    bool result = removedPosition >= 0;
    if (result) {
        // Either sign of a login is enough, the handle in the copy or the recorded login state.
        const bool loggedIn = removed.LoginHandle >= 1 || GetLoginState(removed.ID) == kLoggedIn;
        PlayWndState* window = hub->GetLiveWnd(removedPosition);
        if (loggedIn && window && window->use != 0) {
            // A count left by an earlier close whose waiter gave up must not end this wait.
            m_closeSemaphore.Drain();
            // Waits only when the close call reports a non-zero result, and then for one release.
            if (monitor->CloseVideobyWnd(removedPosition, 1)) {
                result = WaitForClose(m_removeOneWaitMs) != 0;
                if (!result)
                    qDebug("dddddddddddd");
            }
        }
    }

    // Window n shows the n-th device: every later device moves one window down.
    int position = removedPosition + 1;
    for (const Tessel_DeviceInfo& device : later) {
        const int newWindow = position - 1;
        monitor->PostChangedWnd(device.ID, newWindow, 0, 0, 0);
        qDebug("devID=%d, wndNo=%d", device.ID, newWindow);
        PlayWndState* shown = hub->FindLiveWndByChannel(device.ID, 0);
        if (shown && shown->WndNo() == position + 1)
            PostLogouts(device);
        ++position;
    }

    // The removed device's own links go, as a removal of all devices does.
    if (removedPosition >= 0) {
        RememberRemovedDevice(removed);
        PostLogouts(removed);
    }
    // Posted in every case that gets this far: an identifier that matched no device is reported
    // with ID 0 and result 0.
    monitor->PostRemoveDevice(removedPosition >= 0 ? removed.ID : 0, 0, result ? 1 : 0);
    qDebug("after   CDataCenter::RemoveDeviceByID");
    return result;
}

// Closes all video, then logs out and remembers each device. The records stay in the registry
// until RemoveAllDeviceResult drops them together with their states.
bool CDataCenter::RemoveAllDevice()
{
    CloseAllVideoAndWait();

    // Read once, so all devices are treated alike even if the search ends during the loop.
    const bool searching = IsLanSearching();
    for (const Tessel_DeviceInfo& device : LetGoOfAllDevices()) {
        if (searching)
            AddIgnoredSearchID(FieldText(device.Clound), FieldText(device.Adress));
        RememberRemovedDevice(device);
        PostLogouts(device);
    }
    CMonitorHandle::Instance()->PostRemoveAllDevice();
    return true;
}

void CDataCenter::CloseAllVideoAndWait()
{
    CMessageHub* hub = CMessageHub::Instance();
    // Held until the wait is over. There is no return between here and UnlockOpen, and adding one
    // would leave the lock held.
    hub->LockOpen();
    m_closeSemaphore.Drain();
    // Without a video to close there is nothing to wait for, and the wait would only run into its
    // time-out. A time-out is logged and the caller goes on.
    if (CMonitorHandle::Instance()->CloseAllVideo(false) > 0 && !WaitForClose(m_removeAllWaitMs))
        qDebug("CDataCenter: the last close did not complete in time");
    hub->UnlockOpen();
}

void CDataCenter::RemoveAllDeviceResult()
{
    qDebug("CDataCenter::RemoveAllDeviceResult  ");
    m_videoStates.Clear();
    // Walks copies, because RemoveDeviceState takes records out of the map that would otherwise be
    // walked.
    for (const Tessel_DeviceInfo& device : CopyAllDevices())
        RemoveDeviceState(device.ID);
    CMessageHub::Instance()->NotifyCaller(EVENT_CAT_DEVICE, EVENT_ALL_DEVICES_REMOVED, 0, 0, 1, 0, 0, 0);
}

// ---- Login and video-open states -----------------------------------------------

int CDataCenter::GetLoginState(int32_t id)
{
    // Stays 0 for a device without an entry, so an unknown device and a stored 0 look the same.
    int state = 0;
    m_loginStates.Get(id, &state);
    return state;
}

// Records the state and, on a completed login, opens the device's channel 0 in the window with the
// device's own index, provided the user has the live view right. Any other state is only recorded.
void CDataCenter::SetLoginState(int32_t id, int state)
{
    m_loginStates.Insert(id, state);
    if (state != kLoggedIn || !HasUserRight(kLiveViewRight))
        return;
    const int wndNo = GetDeviceIndex(id);
    if (wndNo < 0)
        return;
    // A window without a set type reads as 0 and so opens; types from 2 up open nothing here.
    const int streamType = GetWndStreamType(wndNo);
    if (streamType >= 2)
        return;
    CMonitorHandle::Instance()->OpenVideo(id, 0, wndNo, streamType, 1);
}

void CDataCenter::RemoveLoginState(int32_t id) { m_loginStates.Remove(id); }

bool CDataCenter::HasVideoState(int32_t id) { return m_videoStates.Contains(id); }

int CDataCenter::GetVideoState(int32_t id)
{
    int state = 0;
    m_videoStates.Get(id, &state);
    return state;
}

void CDataCenter::SetVideoState(int32_t id, int state) { m_videoStates.Insert(id, state); }

bool CDataCenter::UpdateVideoState(int32_t id, int state)
{
    // Finds and changes the entry under one lock, so a state removed by another thread is not
    // brought back. SetVideoState, in contrast, creates a missing entry.
    return m_videoStates.WithMap([&](QMap<int32_t, int>& map) {
        auto it = map.find(id);
        if (it == map.end())
            return false;
        it.value() = state;
        return true;
    });
}

void CDataCenter::RemoveVideoState(int32_t id) { m_videoStates.Remove(id); }

// ---- Live sessions, channel flags and values ------------------------------------

QString CDataCenter::ChannelKey(int32_t deviceId, int32_t channel)
{
    // Device 7, channel 0 gives "7:0". SessionOfDevice relies on the ID and colon at the front, so
    // a change of this form has to be made there too.
    return QStringLiteral("%1:%2").arg(deviceId).arg(channel);
}

void CDataCenter::SetLiveSession(const QString& key, int32_t a, int32_t b)
{
    m_liveSessions.WithMap([&](QMap<QString, LiveSessionWords>& map) {
        // Creates the entry when the key is new; on an existing one manualStop keeps its value.
        LiveSessionWords& words = map[key];
        words.a = a;
        words.b = b;
    });
}

void CDataCenter::SetDeviceSessions(int32_t id, int32_t a, int32_t b)
{
    m_liveSessions.WithMap([&](QMap<QString, LiveSessionWords>& map) {
        // Changes the sessions that exist and creates none. All of a device's channels change
        // under one lock, so no reader sees half of them updated.
        for (auto it = map.begin(); it != map.end(); ++it) {
            if (SessionOfDevice(it.key(), id)) {
                it.value().a = a;
                it.value().b = b;
            }
        }
    });
}

void CDataCenter::MarkDeviceSessions(int32_t id, int32_t flag)
{
    m_liveSessions.WithMap([&](QMap<QString, LiveSessionWords>& map) {
        // Touches manualStop only, on every session the device has at this moment.
        for (auto it = map.begin(); it != map.end(); ++it) {
            if (SessionOfDevice(it.key(), id))
                it.value().manualStop = flag;
        }
    });
}

bool CDataCenter::GetLiveSession(const QString& key, LiveSessionWords* out)
{
    return m_liveSessions.Get(key, out);
}

void CDataCenter::SetChannelFlag(const QString& key, bool flag) { m_channelFlags.Insert(key, flag); }

bool CDataCenter::GetChannelFlag(const QString& key)
{
    // A channel without an entry reads as false.
    bool flag = false;
    m_channelFlags.Get(key, &flag);
    return flag;
}

void CDataCenter::SetChannelInfo(const QString& key, const ChannelValues& values)
{
    m_channelValues.Insert(key, values);
}

int CDataCenter::GetChannelInfo(const QString& key, ChannelValues* out)
{
    return m_channelValues.Get(key, out) ? 0 : -1;
}

// ---- Login and capability records -------------------------------------------------

void CDataCenter::SetLoginInfo(int32_t id, const void* record, int size)
{
    if (!record || size <= 0)
        return;
    // Keeps its own copy, so the caller's buffer may go afterwards, and at most kLoginRecordBytes
    // of it. A null or empty record is ignored and leaves an earlier one in place.
    m_loginRecords.Insert(id, QByteArray(static_cast<const char*>(record), qMin(size, kLoginRecordBytes)));
}

// Reads the capability words from the start of the stored login record. The result is -1 without a
// record, with one too short to hold the words, or when the first word is not positive. A null
// output is allowed and just asks whether the device has the capability.
int CDataCenter::GetTalkCapability(int32_t id, TalkCapability* out)
{
    QByteArray record;
    if (!m_loginRecords.Get(id, &record) || record.size() < int(sizeof(TalkCapability)))
        return -1;
    TalkCapability words;
    // Copied instead of cast, since the bytes of a QByteArray need not be aligned for the words.
    std::memcpy(words.data(), record.constData(), sizeof(words));
    if (words[0] <= 0)
        return -1;
    if (out)
        *out = words;
    return 0;
}

void CDataCenter::SetDeviceFunctions(int32_t id, const void* record, int size)
{
    if (!record || size <= 0)
        return;
    // Cut to kCapabilityRecordBytes and copied, as SetLoginInfo does with the login record.
    m_capabilityRecords.Insert(
        id, QByteArray(static_cast<const char*>(record), qMin(size, kCapabilityRecordBytes)));
}

bool CDataCenter::GetDeviceFunctions(int32_t id, QByteArray* out)
{
    return m_capabilityRecords.Get(id, out);
}

// Drops a device's record with its login state, login and capability records and live sessions.
// The video state is not touched here; RemoveAllDeviceResult clears those itself.
void CDataCenter::RemoveDeviceState(int32_t id)
{
    RemoveDeviceRecord(id);
    m_loginStates.Remove(id);
    m_loginRecords.Remove(id);
    m_capabilityRecords.Remove(id);
    m_liveSessions.WithMap([&](QMap<QString, LiveSessionWords>& map) {
        for (auto it = map.begin(); it != map.end();) {
            if (SessionOfDevice(it.key(), id))
                it = map.erase(it);
            else
                ++it;
        }
    });
}

// ---- LAN search ---------------------------------------------------------------------

QByteArray CDataCenter::NormalisedMac(const QByteArray& mac)
{
    // Keeps only hexadecimal digits, in lower case: "00:1A-2B" and "001a2b" both become "001a2b".
    // Text without such digits gives an empty result, which IsOwnMac refuses.
    QByteArray out;
    for (char c : mac) {
        if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))
            out.append(c);
        else if (c >= 'A' && c <= 'F')
            out.append(char(c - 'A' + 'a'));
    }
    return out;
}

bool CDataCenter::IsOwnMac(const QByteArray& stored, const QByteArray& reported)
{
    // An empty MAC and the MAC of zeros are refused even when both sides are equal, since neither
    // identifies one particular device.
    const QByteArray own = NormalisedMac(stored);
    return !own.isEmpty() && own != NormalisedMac(kAnyMac) && NormalisedMac(reported) == own;
}

// Caches every search result, then uses it to follow a known device to a new address. That second
// part works on a copy and stores it through EditDevice, which updates registry and list and
// raises the event.
void CDataCenter::SetLanDeviceInfo(const char* identifier, const Tessel_LanDeviceInfo& record)
{
    if (!identifier)
        return;
    {
        std::lock_guard<std::mutex> lock(m_lanMutex);
        m_lan.cache.insert(QByteArray(identifier), record);
    }
    // Also finds a device by a former identifier or by the MAC of zeros, which is why the MAC is
    // compared again below.
    Tessel_DeviceInfo device{};
    if (!CopyDeviceBySerial(identifier, &device))
        return;
    // A search answer is not authenticated: it moves only the device whose
    // own MAC it carries (the serial matched above), never one stored with
    // the MAC of twelve zeros.
    if (!IsOwnMac(FieldText(device.MAC), FieldText(record.MAC)))
        return;
    const QByteArray newAddress = FieldText(record.Adress);
    if (newAddress.isEmpty())
        return;  // a result without an address cannot re-address anything
    const QByteArray oldAddress = FieldText(device.Adress);
    const int oldPort = device.Port;
    // A device that is still named after its address takes the new address as its name; a name the
    // operator chose stays. Has to be tested before the address is overwritten, or the old text
    // would no longer be known.
    if (FieldText(device.DevName) == oldAddress)
        SetFieldText(device.DevName, newAddress);
    SetFieldText(device.Adress, newAddress);
    device.Port = record.Port;
    EditDevice(device.ID, &device);
    // A search can report the same address many times; only a real change of address or port is
    // logged.
    if (oldAddress != newAddress || oldPort != record.Port)
        LogAddressChange(device, oldAddress, oldPort);
    // A device that is logged in keeps its link; the others try again with the address just
    // stored.
    if (GetLoginState(device.ID) != kLoggedIn) {
        if (CLogicMdl* router = Router())
            router->QueueLogin(device.ID);
    }
}

void CDataCenter::LogAddressChange(const Tessel_DeviceInfo& device, const QByteArray& oldAddress, int oldPort)
{
    const QByteArray info = QByteArray("LAN address ") + oldAddress + ':' + QByteArray::number(oldPort) +
                            " -> " + FieldText(device.Adress) + ':' + QByteArray::number(device.Port);
    // Without an open operation log the change goes to the program's warnings instead.
    CSqlLogManager* log = CSqlLogManager::Instance();
    if (!log) {
        qWarning("CDataCenter: device %d: %s (no operation log open)", device.ID, info.constData());
        return;
    }
    // Read once, so that date and time belong together even when the call falls on midnight.
    const QDateTime now = QDateTime::currentDateTime();
    Tessel_LogInfo entry{};
    entry.LogType = CSqlLogManager::kOperationLog;
    entry.Year = now.date().year();
    entry.Month = now.date().month();
    entry.Day = now.date().day();
    entry.Hour = now.time().hour();
    entry.Minute = now.time().minute();
    entry.Second = now.time().second();
    entry.DeviceID = device.ID;
    SetFieldText(entry.DeviceName, FieldText(device.DevName));
    SetFieldText(entry.Info, info);
    log->WriteLog(entry);
}

// Looks for the exact identifier first. Only when the MAC asked for is the one of zeros does a
// second pass accept the first cached key that contains the serial. The output is reset at the
// start, so after a failed look-up it holds no earlier result.
bool CDataCenter::GetLanDeviceInfo(Tessel_LanDeviceInfo* out, const char* identifier)
{
    if (!out)
        return false;
    *out = Tessel_LanDeviceInfo();
    if (!identifier)
        return false;
    const QByteArray key(identifier);
    QByteArray serial, mac;
    const bool anyMac = SplitIdentifier(identifier, &serial, &mac) && mac == kAnyMac;
    std::lock_guard<std::mutex> lock(m_lanMutex);
    auto it = m_lan.cache.constFind(key);
    if (it != m_lan.cache.constEnd()) {
        *out = it.value();
        return true;
    }
    if (anyMac) {
        for (auto c = m_lan.cache.constBegin(); c != m_lan.cache.constEnd(); ++c) {
            if (c.key().contains(serial)) {
                *out = c.value();
                return true;
            }
        }
    }
    return false;
}

int CDataCenter::CountLanDevicesWithIP(const char* address)
{
    if (!address)
        return 0;
    // Compares the whole text of the address, so two spellings of one address count as different.
    const QByteArray text(address);
    std::lock_guard<std::mutex> lock(m_lanMutex);
    int count = 0;
    for (const Tessel_LanDeviceInfo& record : m_lan.cache)
        count += FieldText(record.Adress) == text ? 1 : 0;
    return count;
}

int CDataCenter::CountLanDevicesWithSerial(const char* serial)
{
    if (!serial)
        return 0;
    const QByteArray text(serial);
    std::lock_guard<std::mutex> lock(m_lanMutex);
    int count = 0;
    for (const Tessel_LanDeviceInfo& record : m_lan.cache)
        count += FieldText(record.Clound) == text ? 1 : 0;
    return count;
}

void CDataCenter::RememberRemovedDevice(const Tessel_DeviceInfo& device)
{
    Tessel_LanDeviceInfo where;
    SetFieldText(where.DevName, FieldText(device.DevName));
    SetFieldText(where.Adress, FieldText(device.Adress));
    SetFieldText(where.Clound, FieldText(device.Clound));
    SetFieldText(where.MAC, FieldText(device.MAC));
    where.Port = device.Port;
    // The same "serial_MAC" form in which identifiers are passed in. A device removed twice keeps
    // only its latest whereabouts.
    const QByteArray identifier = FieldText(device.Clound) + '_' + FieldText(device.MAC);
    std::lock_guard<std::mutex> lock(m_lanMutex);
    m_lan.removed.insert(identifier, where);
}

bool CDataCenter::RemovedDeviceLanInfo(Tessel_LanDeviceInfo* out, const char* identifier)
{
    if (!out || !identifier)
        return false;
    // Matches the identifier exactly: unlike the look-up in the search cache, the MAC of zeros
    // finds nothing but itself.
    std::lock_guard<std::mutex> lock(m_lanMutex);
    auto it = m_lan.removed.constFind(QByteArray(identifier));
    if (it == m_lan.removed.constEnd())
        return false;
    *out = it.value();
    return true;
}

void CDataCenter::SetLanSearching(bool searching) { m_lanSearching = searching; }
bool CDataCenter::IsLanSearching() const { return m_lanSearching; }

void CDataCenter::AddIgnoredSearchID(const QByteArray& serial, const QByteArray& address)
{
    std::lock_guard<std::mutex> lock(m_lanMutex);
    // Keyed by the serial; a second call with the same serial replaces the address, which
    // IsIgnoredSearchID does not look at.
    m_lan.ignored.insert(serial, address);
}

bool CDataCenter::IsIgnoredSearchID(const QByteArray& serial)
{
    std::lock_guard<std::mutex> lock(m_lanMutex);
    return m_lan.ignored.contains(serial);
}

void CDataCenter::ClearIgnoredSearchIDs()
{
    std::lock_guard<std::mutex> lock(m_lanMutex);
    m_lan.ignored.clear();
}

// ---- Window stream types ----------------------------------------------------------

void CDataCenter::SetWndStreamType(int wndNo, int streamType) { m_wndStreamTypes.Insert(wndNo, streamType); }

int CDataCenter::GetWndStreamType(int wndNo)
{
    // A window for which no type was set reads as 0.
    int streamType = 0;
    m_wndStreamTypes.Get(wndNo, &streamType);
    return streamType;
}

// ---- PTZ presets and tours ----------------------------------------------------------

void CDataCenter::SetPtzPreset(const QString& key, const PtzPresetItem& item)
{
    m_ptzPresets.WithMap([&](QMap<QString, QList<PtzPresetItem>>& map) {
        // Creates the list for a new key. The preset number is unique within it: a known number is
        // replaced at its place, a new one goes to the end.
        QList<PtzPresetItem>& presets = map[key];
        for (PtzPresetItem& preset : presets) {
            if (preset.Number == item.Number) {
                preset = item;
                return;
            }
        }
        presets.append(item);
    });
}

bool CDataCenter::FindPtzPreset(const QString& key, int number, PtzPresetItem* out)
{
    return m_ptzPresets.WithMap([&](const QMap<QString, QList<PtzPresetItem>>& map) {
        // value() gives an empty list for an unknown key and adds nothing to the map. A null
        // output just asks whether the preset exists.
        for (const PtzPresetItem& preset : map.value(key)) {
            if (preset.Number == number) {
                if (out)
                    *out = preset;
                return true;
            }
        }
        return false;
    });
}

void CDataCenter::RemovePtzPreset(const QString& key, int number)
{
    m_ptzPresets.WithMap([&](QMap<QString, QList<PtzPresetItem>>& map) {
        auto it = map.find(key);
        if (it == map.end())
            return;
        QList<PtzPresetItem>& presets = it.value();
        // From the back, because removeAt moves the later items forward: going up, the item after
        // a removed one would be skipped.
        for (int i = presets.size() - 1; i >= 0; --i) {
            if (presets[i].Number == number)
                presets.removeAt(i);
        }
    });
}

// Sets a point of one tour, or, with tour -1, removes the point's preset from all tours of the
// key. A preset occurs once per tour: setting preset 3 in a tour with points 1, 3, 5 replaces the
// second point and keeps the order, while preset 7 becomes the fourth.
void CDataCenter::UpdatePtzTour(const QString& key, const PtzTourPoint& point, int tour)
{
    m_ptzTours.WithMap([&](QMap<QString, PtzTours>& map) {
        PtzTours& tours = map[key];
        if (tour == -1) {
            for (QList<PtzTourPoint>& points : tours) {
                for (int i = points.size() - 1; i >= 0; --i) {
                    if (points[i].Preset == point.Preset)
                        points.removeAt(i);
                }
            }
            return;
        }
        QList<PtzTourPoint>& points = tours[tour];
        for (PtzTourPoint& existing : points) {
            if (existing.Preset == point.Preset) {
                existing = point;
                return;
            }
        }
        points.append(point);
    });
}

void CDataCenter::ClearPtzTour(const QString& key, int tour)
{
    m_ptzTours.WithMap([&](QMap<QString, PtzTours>& map) {
        // Uses find, so clearing the tour of an unknown key does not create an entry for it.
        auto it = map.find(key);
        if (it != map.end())
            it.value().remove(tour);
    });
}

void CDataCenter::RemovePresetFromTours(const QString& key, int preset)
{
    // The removal compares only Preset, so the other fields of the point keep their defaults.
    PtzTourPoint point;
    point.Preset = uint8_t(preset);
    UpdatePtzTour(key, point, -1);
}

QList<PtzTourPoint> CDataCenter::PtzTour(const QString& key, int tour)
{
    // An unknown key or tour gives an empty list. The result is a copy, so the caller can use it
    // without the lock.
    return m_ptzTours.WithMap(
        [&](const QMap<QString, PtzTours>& map) { return map.value(key).value(tour); });
}
