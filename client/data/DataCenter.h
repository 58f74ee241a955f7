#pragma once
// The library's data model: the registry of added devices (window n of the
// live grid shows the n-th device in ascending ID order), the session of the
// logged-in operator, the library's settings in the operator's "Config.ini",
// and the small keyed maps through which the module threads and the API side
// share per-device and per-channel state.
//
// Every map has its own mutex, held only inside one operation. The device
// registry has a recursive mutex: lookups return pointers into it, which are
// valid while the caller holds LockDevices() or a reference taken with
// RetainDeviceByID. Code that keeps or hands out a record otherwise uses the
// Copy... lookups, which copy under the mutex.

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#include <array>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

#include "AlarmLinkStore.h"
#include "LockedMap.h"
#include "TesselTypes.h"
#include "XMLMonitorScheme.h"
#include "XmlBackUpManager.h"
#include "XmlBackupPeriodTimeManager.h"

class XMLDeviceInfo;

// A counting semaphore: the live handle releases it when a close that
// carried the last-close mark has completed; removal waits on it.
class CloseSemaphore {
public:
    void Release(int n = 1);
    // Takes every count left over from closes whose waiter had given up.
    void Drain();
    // Takes one count, waiting up to `timeoutMs`; false on time-out.
    bool TryAcquire(int timeoutMs);
    int Available() const;

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_released;
    int m_count = 0;
};

// Words of a live session entry: two values of the live module (open flag,
// stream type) and the manual-stop flag.
struct LiveSessionWords {
    int32_t a = 0;
    int32_t b = 0;
    int32_t manualStop = 0;
};

struct PtzPresetItem {
    uint8_t Number = 0;
    QByteArray Name;
};

struct PtzTourPoint {
    uint8_t Preset = 0;
    uint8_t Speed = 0;
};

using ChannelValues = std::array<int32_t, 4>;
using TalkCapability = std::array<int32_t, 4>;

class CDataCenter {
public:
    // The close waits of a removal, in milliseconds.
    static constexpr int kRemoveOneCloseWaitMs = 10000;
    static constexpr int kRemoveAllCloseWaitMs = 6000;
    // Reachability probe of each listed device at login.
    static constexpr int kPingTimeoutMs = 200;
    static constexpr int kMinRoundRobinSeconds = 10;
    // Sizes of the login and capability records the modules store here.
    static constexpr int kLoginRecordBytes = 1092;
    static constexpr int kCapabilityRecordBytes = 2304;
    // The stored MAC that matches any MAC of an identifier.
    static constexpr const char* kAnyMac = "000000000000";
    // A MAC text reduced to its hex digits in lower case ("02:48:56:00:00:01"
    // and "024856000001" are the same MAC).
    static QByteArray NormalisedMac(const QByteArray& mac);
    // True when the reported MAC is the stored one; the MAC of twelve zeros
    // (or none) is never a device's own.
    static bool IsOwnMac(const QByteArray& stored, const QByteArray& reported);

    using ReachabilityProbe = std::function<bool(const char* host, int timeoutMs)>;

    // The one instance, created on first use.
    static CDataCenter* Instance();
    // Frees the instance (end of Tessel_Client_UnInit): saves the library's
    // settings and writes the device list file.
    static void Destroy();

    // ---- Operator session -------------------------------------------------

    // Sets folder, login name and user of the operator and initialises from
    // the folder. 1 without anything else when `name` is already logged in.
    // A different operator's state is saved and cleared first, so two
    // operators' devices and settings never mix.
    int BeginOperatorSession(const QString& folder, const QByteArray& name,
                             const Tessel_UserInfo& user);
    void SetOperatorFolder(const QString& folder);
    // The operator folder; the application directory while none is set.
    QString OperatorFolder() const;
    void SetLoginName(const QByteArray& name);
    QByteArray LoginName() const;
    void SetLoggedInUser(const Tessel_UserInfo& user);
    Tessel_UserInfo LoggedInUser() const;
    // Bit n of the logged-in user's rights; false outside 0-31.
    bool HasUserRight(int right) const;

    // Loads the operator folder: device list (each device pinged), alarm
    // links, the writer thread of the device list, monitor schemes, users,
    // backup files, settings, recording index, alarm settings, log database.
    // Run again, it first saves and clears what the earlier run loaded.
    void Init();
    bool IsInitialised() const;

    // ---- Library settings (the operator's "Config.ini") -----------------

    // Reads "Path/CapturePath", "Monitor/RoundRobin" and the four record keys.
    void LoadSettings();
    // Writes "Path/CapturePath", "Path/RecordPath" and "Monitor/RoundRobin".
    bool SaveSettings();
    // Stores the record settings and writes the four record keys.
    bool SaveRecordSettings(const RecordSettings& settings);
    QString ConfigFilePath() const;

    QString CapturePath() const;
    void SetCapturePath(const QString& path);
    QString RecordPath() const;
    void SetRecordPath(const QString& path);
    // The root of manual recordings: the record path, or without one the
    // application directory's "Records" folder.
    QString ManualRecordRoot() const;
    int RoundRobinTime() const;
    void SetRoundRobinTime(int seconds);

    // ---- Device registry --------------------------------------------------

    std::unique_lock<std::recursive_mutex> LockDevices();

    // Pointers into the registry, or null (see the header comment).
    Tessel_DeviceInfo* GetDeviceByID(int32_t id);
    // Identifier: cloud serial and MAC joined by an underscore. A stored MAC
    // of twelve zeros matches any MAC.
    Tessel_DeviceInfo* GetDeviceBySerial(const char* identifier);
    Tessel_DeviceInfo* GetDeviceByName(const char* name);
    Tessel_DeviceInfo* GetDeviceByAddress(const char* address);
    // Every family numbers its login handles from 1: give the family
    // (DevFac) whenever the handle came from one connection.
    Tessel_DeviceInfo* GetDeviceByLoginHandle(int32_t handle, int32_t family = -1);
    // The n-th device in ID order, from 0.
    Tessel_DeviceInfo* GetDeviceByIndex(int n);
    // The first device (the cursor behind it) / the device at the cursor.
    Tessel_DeviceInfo* GetFirstDevice();
    Tessel_DeviceInfo* GetNextDevice();
    int GetDeviceCount();
    // The position of a device in ID order (its live window), -1 when absent.
    int GetDeviceIndex(int32_t id);

    // Copies taken under the device mutex (reference count and owned flag
    // zero in the copy); false when absent.
    bool CopyDeviceByID(int32_t id, Tessel_DeviceInfo* out);
    bool CopyDeviceBySerial(const char* identifier, Tessel_DeviceInfo* out);
    bool CopyDeviceByIndex(int n, Tessel_DeviceInfo* out);
    bool CopyFirstDevice(Tessel_DeviceInfo* out);
    bool CopyNextDevice(Tessel_DeviceInfo* out);
    QList<Tessel_DeviceInfo> CopyAllDevices();

    // A reference that keeps the record alive after it leaves the registry;
    // given back with ReleaseDeviceRecord.
    Tessel_DeviceInfo* RetainDeviceByID(int32_t id);
    void ReleaseDeviceRecord(Tessel_DeviceInfo* record);
    // True once a removal (of the device, of all devices, or of the
    // operator's list at a change of operator) has taken the record: its
    // links were logged out from the copy the removal made at that moment, so
    // a login that ends later must close its own link instead of storing it.
    // Called with LockDevices() held.
    static bool HasLeftRegistry(const Tessel_DeviceInfo& record) { return record.Owned != 0; }

    // Adds a device: the new ID (also written into the record); -1 (ID -1)
    // when its cloud serial is already listed; API_DEVICE_LIMIT when 36
    // devices exist. Queues its login. `flag` is not read.
    int AddDevice(Tessel_DeviceInfo* record, int flag = 0);
    // -1 when another device has the record's name (nothing changes); else
    // replaces the stored fields, updates the file, logs the device in again
    // when its credentials changed, raises (1, 0, ID, 0, 1) and returns 0.
    int EditDevice(int32_t id, const Tessel_DeviceInfo* record);
    // Replaces the stored fields, updates the file, logs in again when the
    // record's login handle is below 1, raises (1, 0, ID, 0, 1). 0.
    int SaveDevice(int32_t id, const Tessel_DeviceInfo* record);
    // Writes the stored record into the device list file.
    void SaveDeviceToXml(int32_t id);
    // What a login told of the device: its serial replaces one the record
    // does not know (empty, or the address it was added by), its MAC the MAC
    // of twelve zeros. A serial other than a known one, or one that another
    // device has, changes nothing. Saved when something was learnt (true);
    // no event of its own: the login's status follows. The identifier it
    // had still finds the device until the device is removed.
    bool LearnDeviceIdentity(int32_t id, const QByteArray& serial, const QByteArray& mac);
    // Takes the device out of the registry and the file. False.
    bool RemoveDeviceRecord(int32_t id);

    // Removes the device of an identifier: closes its window (waiting for the
    // close), moves the videos of the later devices one window down and asks
    // the live module to forget it. True when a device matched, or, when its
    // close was waited for, whether the close completed in time.
    bool RemoveDeviceByID(const char* identifier, int flag = 0);
    // Closes every live video (the hub open-locked meanwhile), logs every
    // device out and asks the live module to finish the removal. True.
    bool RemoveAllDevice();
    // The live module finished a remove-all: every device's state is
    // forgotten, then (1, 3, 0, 0, 1) is raised.
    void RemoveAllDeviceResult();

    // Called by the live handle when a close with the last-close mark completed.
    void ReleaseCloseSemaphore(int n = 1);
    // The semaphore that completed marked closes release; removal and the
    // window exchange drain it, close, then wait on it.
    CloseSemaphore& CloseSemaphoreOfCloses() { return m_closeSemaphore; }
    // The close waits (tests shorten them).
    void SetCloseWaitTimeouts(int removeOneMs, int removeAllMs);

    // The reachability probe of Init (null: the ICMP ping).
    static void SetReachabilityProbe(ReachabilityProbe probe);

    // ---- Login states, video-open states --------------------------------

    int GetLoginState(int32_t id);
    // Stores the state. State 2 with right 0 opens the device's window
    // (its position in ID order) unless that window's stream type is 2 or more.
    void SetLoginState(int32_t id, int state);
    void RemoveLoginState(int32_t id);

    bool HasVideoState(int32_t id);
    int GetVideoState(int32_t id);
    void SetVideoState(int32_t id, int state);
    bool UpdateVideoState(int32_t id, int state);
    void RemoveVideoState(int32_t id);

    // ---- Live sessions, channel flags, channel values --------------------

    // Key "%1:%2" of device and channel.
    static QString ChannelKey(int32_t deviceId, int32_t channel);
    void SetLiveSession(const QString& key, int32_t a, int32_t b);
    // Every session of the device (keys "<id>:...").
    void SetDeviceSessions(int32_t id, int32_t a, int32_t b);
    void MarkDeviceSessions(int32_t id, int32_t flag);
    bool GetLiveSession(const QString& key, LiveSessionWords* out);

    void SetChannelFlag(const QString& key, bool flag);
    bool GetChannelFlag(const QString& key);

    void SetChannelInfo(const QString& key, const ChannelValues& values);
    // 0 with the four words, -1 when absent.
    int GetChannelInfo(const QString& key, ChannelValues* out);

    // ---- Login and capability records -------------------------------------

    // At most kLoginRecordBytes / kCapabilityRecordBytes are kept.
    void SetLoginInfo(int32_t id, const void* record, int size);
    // 0 with the first four words of the login record when its first word is
    // positive; -1 otherwise.
    int GetTalkCapability(int32_t id, TalkCapability* out);
    void SetDeviceFunctions(int32_t id, const void* record, int size);
    bool GetDeviceFunctions(int32_t id, QByteArray* out);

    // Forgets a device: registry record, login state, login and capability
    // records and every live session of it.
    void RemoveDeviceState(int32_t id);

    // ---- LAN search cache and ignore set ----------------------------------

    // Stores a search result. A registered device with that identifier follows
    // the reported address and port (written into the operation log), is saved
    // and, unless logged in, queued for login.
    void SetLanDeviceInfo(const char* identifier, const Tessel_LanDeviceInfo& record);
    // Copies the cached record; an identifier with the MAC of twelve zeros
    // matches a key containing its serial; otherwise a default record (port
    // 34567). True when found.
    bool GetLanDeviceInfo(Tessel_LanDeviceInfo* out, const char* identifier);
    int CountLanDevicesWithIP(const char* address);
    int CountLanDevicesWithSerial(const char* serial);

    // The LAN record of a removed device, under its identifier: adding it
    // again (from the found row it goes back to) takes its address and port.
    void RememberRemovedDevice(const Tessel_DeviceInfo& device);
    // True with the record when the identifier names a removed device.
    bool RemovedDeviceLanInfo(Tessel_LanDeviceInfo* out, const char* identifier);

    void SetLanSearching(bool searching);
    bool IsLanSearching() const;
    void AddIgnoredSearchID(const QByteArray& serial, const QByteArray& address);
    bool IsIgnoredSearchID(const QByteArray& serial);
    void ClearIgnoredSearchIDs();

    // ---- Window stream types ---------------------------------------------

    void SetWndStreamType(int wndNo, int streamType);
    // 0 for a window never set.
    int GetWndStreamType(int wndNo);

    // ---- PTZ presets and tours (key "%1:%2") ------------------------------

    void SetPtzPreset(const QString& key, const PtzPresetItem& item);
    bool FindPtzPreset(const QString& key, int number, PtzPresetItem* out = nullptr);
    void RemovePtzPreset(const QString& key, int number);
    // Adds or replaces the point (by preset) in one tour; tour -1 removes the
    // point from every tour.
    void UpdatePtzTour(const QString& key, const PtzTourPoint& point, int tour);
    void ClearPtzTour(const QString& key, int tour);
    void RemovePresetFromTours(const QString& key, int preset);
    QList<PtzTourPoint> PtzTour(const QString& key, int tour);

    // ---- Read-only files of the operator ----------------------------------

    const CAlarmLinkStore& AlarmLinks() const { return m_alarmLinks; }
    const XMLMonitorScheme& MonitorScheme() const { return m_monitorScheme; }
    const CXmlBackUpManager& Backup() const { return m_backup; }
    const CXmlBackupPeriodTimeManager& BackupPeriod() const { return m_backupPeriod; }

private:
    CDataCenter();
    ~CDataCenter();
    CDataCenter(const CDataCenter&) = delete;
    CDataCenter& operator=(const CDataCenter&) = delete;

    struct SessionState {
        QString folder;
        QByteArray name;
        Tessel_UserInfo user{};
    };
    struct LanState {
        QMap<QByteArray, Tessel_LanDeviceInfo> cache;
        QMap<QByteArray, QByteArray> ignored;  // serial -> address
        QMap<QByteArray, Tessel_LanDeviceInfo> removed;  // identifier -> where it was
    };
    using PtzTours = QMap<int, QList<PtzTourPoint>>;

    // Saves and empties everything one operator's login loaded.
    void ResetOperatorState();
    void LoadDeviceList();
    void EnterDeviceLocked(const Tessel_DeviceInfo& record);
    void FreeRecordLocked(Tessel_DeviceInfo* record);
    // Marks every record as leaving (HasLeftRegistry) and copies it, under
    // one hold of the registry: the copies carry every link a login stored
    // before, and a login that ends after sees the mark.
    QList<Tessel_DeviceInfo> LetGoOfAllDevices();
    void ReplaceFieldsLocked(Tessel_DeviceInfo* stored, const Tessel_DeviceInfo& record);
    Tessel_DeviceInfo* FindLocked(const std::function<bool(const Tessel_DeviceInfo&)>& match);
    bool CopyOut(Tessel_DeviceInfo* found, Tessel_DeviceInfo* out);
    int WaitForClose(int timeoutMs);
    // Closes every grid window's video and waits (the remove-all wait) until
    // the live module has answered the last close; opens stay locked meanwhile.
    void CloseAllVideoAndWait();
    void RaiseDeviceEdited(int32_t id);
    void LogAddressChange(const Tessel_DeviceInfo& device, const QByteArray& oldAddress, int oldPort);

    mutable std::mutex m_sessionMutex;
    SessionState m_session;
    bool m_initialised = false;

    mutable std::mutex m_settingsMutex;
    QString m_capturePath;
    QString m_recordPath;
    int m_roundRobinTime = kMinRoundRobinSeconds;

    std::recursive_mutex m_deviceMutex;
    QMap<int32_t, Tessel_DeviceInfo*> m_devices;
    // Identifiers devices had before a login told their serial and MAC -> ID.
    QMap<QByteArray, int32_t> m_formerIdentifiers;
    int32_t m_cursorKey = 0;     // the ID GetNextDevice hands out next
    bool m_cursorAtEnd = true;
    std::unique_ptr<XMLDeviceInfo> m_xml;

    CloseSemaphore m_closeSemaphore;
    std::atomic<int> m_removeOneWaitMs{kRemoveOneCloseWaitMs};
    std::atomic<int> m_removeAllWaitMs{kRemoveAllCloseWaitMs};

    LockedMap<int32_t, int> m_loginStates;
    LockedMap<int32_t, int> m_videoStates;
    LockedMap<QString, LiveSessionWords> m_liveSessions;
    LockedMap<QString, bool> m_channelFlags;
    LockedMap<QString, ChannelValues> m_channelValues;
    LockedMap<int32_t, QByteArray> m_loginRecords;
    LockedMap<int32_t, QByteArray> m_capabilityRecords;
    LockedMap<int, int> m_wndStreamTypes;
    LockedMap<QString, QList<PtzPresetItem>> m_ptzPresets;
    LockedMap<QString, PtzTours> m_ptzTours;

    mutable std::mutex m_lanMutex;
    LanState m_lan;
    std::atomic<bool> m_lanSearching{false};

    CAlarmLinkStore m_alarmLinks;
    XMLMonitorScheme m_monitorScheme;
    CXmlBackUpManager m_backup;
    CXmlBackupPeriodTimeManager m_backupPeriod;
};
