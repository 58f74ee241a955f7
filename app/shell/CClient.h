#pragma once
// CClient: the program's single bridge to the TesselClient library. It starts
// the library with its event callback, turns every library event into one of
// its signals (queued to the GUI thread for receivers there), keeps a few
// per-window flags and offers the wrappers through which windows call the
// library.

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QStandardItemModel>

#include <atomic>
#include <cstdint>

#include "GuiSettings.h"
#include "TesselClient.h"

// One bar of a time line: a channel and seconds since a day's midnight (or an
// alarm mark of three seconds).
struct RecordTimeMark {
    int channel = 0;
    qint64 start = 0;
    qint64 end = 0;
};

Q_DECLARE_METATYPE(Tessel_RecordInfo)
Q_DECLARE_METATYPE(Tessel_LogInfo)
Q_DECLARE_METATYPE(AlarmSettings)
Q_DECLARE_METATYPE(Tessel_LanDeviceInfo)
Q_DECLARE_METATYPE(Tessel_UserInfo)
// The configuration signals carry pointers: into buffers the receiving window
// owns, or (rate answers) to the bridge's copy, kept until queued receivers ran.
Q_DECLARE_METATYPE(char*)
Q_DECLARE_METATYPE(const char*)

class CLibraryCallThread;

class CClient : public QObject {
    Q_OBJECT
public:
    static constexpr int kLiveWindows = 36;   // windows with record, sound and PTZ flags
    static constexpr int kPlayWindows = 40;   // every live play window, the tour's 36-39 too
    static constexpr int kPtzButtons = 5;
    static bool isLiveWindow(int wnd) { return wnd >= 0 && wnd < kLiveWindows; }

    // The one bridge, created (without parent) on first use.
    static CClient* instance();
    // Deletes the bridge (ending the library) and forgets it.
    static void destroyInstance();

    ~CClient() override;

    // Role of the hidden values of the model cells: device type, identifier, address.
    static constexpr int kValueRole = Qt::UserRole + 1;
    static constexpr int kPortRole = Qt::UserRole + 2;
    // The library's number of the device of an added row (its "ClounID" cell):
    // the identifier may change when a login tells the device's serial and MAC.
    static constexpr int kDeviceIdRole = Qt::UserRole + 3;

    // The device models: the devices added to the library and those found on the LAN.
    QStandardItemModel* addedDevicesModel() const { return m_addedDevices; }
    QStandardItemModel* lanSearchModel() const { return m_lanSearch; }
    // 1 while no device removal runs.
    bool isRemovalIdle() const { return m_removalIdle; }
    // True when the last loadDevices found at least one device.
    bool hasDevices() const { return m_hasDevices; }

    // ---- Texts of the library's results ----------------------------------------
    // The text of an ApiResult; "Unknow Error" for codes without one.
    static QString errorText(int code);
    // True when the code has a text of its own (errorText is not "Unknow Error").
    static bool hasErrorText(int code);
    // The text of a DeviceLoginState. `withTimeout`: -4 reads "Login Timeout"
    // (the status slots), else it is one of the unknown states.
    static QString loginStateText(int state, bool withTimeout = false);
    // The network quality of a latency in ms (-2 time-out, other negatives failed).
    static QString latencyText(int delay);
    // The name of a user right 0-13; empty for others.
    static QString rightName(int right);
    // Toast "Power -- <right>" or "No Power -- <right>".
    static void showRightTip(int right, bool granted);

    // ---- Device models -------------------------------------------------------------
    // Refills the added-devices model from the library's device list.
    void loadDevices();
    // Adds a device by identifier ("serial_MAC"); the new row count, or the
    // library's result when it is below 1.
    // True when the library's list holds a device with the MAC of
    // `identifier` ("serial_MAC"; the any-MAC matches nothing) or with that
    // address and port.
    static bool isAddedDevice(const QString& identifier, const QString& host, int port);
    int addDevice(const QString& identifier, const QString& user, const QString& password, int type,
                  const QString& name);
    // Adds LAN rows with the installation's credentials of their device type:
    // row -1 every row (rows already added only leave the model; the first
    // other refusal or a row without a serial stops) and returns 1; else that
    // row, which stays when refused: 1, 0 without a serial, or the library's result.
    // A row without an address is refused with a toast and stays (kNoAddress;
    // row -1 goes on below it).
    int addSearchedDevices(int row);
    static constexpr int kNoAddress = -200;
    // Removes the device of an added-devices row (below 0: all devices) on
    // the library-call thread; the outcome follows as (1, 2) or (1, 3). 1 once
    // asked; 0 (answered at once) for a row without a whole identifier.
    int removeDevice(int row);
    // Tests the latency of every LAN row again.
    void testSearchedDevices();
    // The row of the added-devices model that shows a device; -1 when none.
    int addedDeviceRow(int32_t device) const;
    // The device's place in the library's device list now (which is also its
    // live window); -1 when the library no longer has it.
    static int devicePlace(int32_t device);

    // ---- Live view ------------------------------------------------------------
    void startPreview(int wnd, int streamType, int deviceCount);
    int stopPreview(int wnd);
    int capturePictureByWnd(int wnd, int flag);
    int setWndRecord(int wnd, bool on);
    bool setWndSound(int wnd, bool on);
    int setDisplayRegion(int wnd, int left, int top, int right, int bottom, int flag);
    // Exchanges the devices of two playing windows on the library-call
    // thread; once done, their rows and statuses follow (updateChannelStatus
    // for both windows).
    void switchWindow(int wndA, int wndB);

    // ---- Per-window flags (windows 0-35; other numbers read as unset) ---------
    bool isWndRecording(int wnd) const;
    bool isWndSoundOn(int wnd) const;
    int getWndPtzState(int wnd, char state[kPtzButtons]);
    int setWndPtzState(int wnd, const char state[kPtzButtons]);

    // ---- Devices ---------------------------------------------------------------
    int editDevice(const QString& identifier, const QString& name, const QString& user,
                   const QString& password);
    bool removeDeviceById(const QString& identifier, int row);
    int syncDeviceTime(int wnd, int flag);
    int upgradeDevice(int wnd, const QString& file);
    int queryDeviceLogInfo(int32_t device, int a, int b, const QDateTime& start,
                           const QDateTime& end, int page);
    void searchDevice(int timeoutMs);
    int getDeviceConfig(int32_t device, int channel, int type, char* buffer, int size, int flag);
    int setDeviceConfig(int32_t device, int channel, int type, const char* buffer, int size);
    int getDevConfig(int wnd, int command, char* buffer);

    // ---- Recordings and playback ---------------------------------------------
    int countRecordByDate(const QDate& date);
    int queryRecordByDate(int channel, const QDate& date);
    int queryRecordsOfDay(const QDate& date, QList<RecordTimeMark>* list);
    // The time-bar entry of a recording on `date`: its window word as the
    // channel, start and end in seconds since that day's midnight, clamped to 0-86399.
    static RecordTimeMark dayBar(const Tessel_RecordInfo& record, const QDate& date);
    int queryLocalLogMarks(int channel, int type, const QDate& date, QList<RecordTimeMark>* list);
    int playbackByTime(int wnd, const QDateTime& start, int32_t device, int channel);
    int convertRecordToAvi(int index, const QString& source, const QString& target, int flag = 0);
    int cancelRecordConvert(int index, const QString& file);
    bool hasRecordDisks();

    // ---- Users -------------------------------------------------------------------
    QString loggedInUserName();
    int userLogin(const QString& user, const QString& password, int flag);
    int loadUsers();
    int addUser(const QString& name, const QString& password, int rights);
    int editUser(const QString& name, const QString& newName, const QString& password, int rights);
    bool removeUser(const QString& name);
    int addDeviceToUser(int user, int device);
    int removeDeviceFromUser(int user, int device);
    int getUserInfoByName(const char* name, Tessel_UserInfo* out);
    // Whether `password` is the user's own, as the library's user store decides.
    bool checkUserPassword(const QString& name, const QString& password);
    bool getUserRightByType(int right);

    // ---- Alarms ------------------------------------------------------------------
    int clearAlarmTip(int wnd);
    void writeAlarmLog(int device, int type, bool on, const QDateTime& time);
    // The log description of an alarm type and state ("Motion Detect Happening").
    static QString alarmDescription(int type, bool on);
    // The sound file of an alarm type: the entry's own file, else the
    // operator's file for the kind (the local alarm prompt), else the default
    // file of the type in the language folder beside the program.
    static QString alarmSoundFile(int type, const QString& ownFile);
    // The key of the looping sound of window `wnd`'s alarms of `type`
    // (loopSound, stopSound).
    static int alarmSoundKey(int wnd, int type);

    // ---- Latency tester ----------------------------------------------------------
    void startIPTest();
    void stopIPTest();

    // The library's event callback; `user` is the bridge.
    static int TESSEL_CALL clientEventCallback(int32_t category, int32_t type, int32_t device,
                                               int32_t channel, int32_t value, intptr_t data1,
                                               intptr_t data2, int32_t extra, void* user);

signals:
    void updateDevices();
    void updateDevice(long id);
    void updateDeviceStatus(long id, int channel, int state, QString text);
    void updateChannelStatus(int wnd, QString text);
    void alarmTip(int wnd, int type, bool on, QDateTime time);
    void playSound(QString file);
    // An alarm's sound played over and over under `key` until stopSound(key):
    // the alarm started while the operator's alarm prompt has "Loop Play" on.
    void loopSound(int key, QString file);
    void stopSound(int key);
    void maximazeWindow(int wnd);
    void responseGetConfig(int, int, char*, int);
    void responseSetConfig(int, int, int);
    void resolutionChanged(int wnd, int width, int height);
    void closeVideo(int wnd);
    void updatePtzStatus(long id, int value, int channel);
    void updateDeviceStatusByChangedWnd(int a, int b, int c);
    void updatePlayBackStatue(int speed);
    void capturePicture(long id, int zero, int wnd, QString path);
    void getQualifiedRate(long id, int channel, int extra, char* data);
    void deviceConfigUpdated(long id, int channel, int type, const char* data, int size, int result);
    void deviceUpgradeDate(long id, int channel, int value, char* data1, char* data2, long extra);
    void deviceUpgradeSysTime(long result);
    void deviceConfigSaved(long id, int channel, int type, int result);
    void deviceConfigGetEncodeBitRateValue(long id, int channel, int value, char* data, int extra);
    void capturePictureByDeviceConfig(long id, int channel, int value, QString path);
    void deviceLogInfoSearch(int index, Tessel_LogInfo log);
    void deviceLogInfoSearchState(int state);
    void emitgetBtnState(long id, int channel, int value);
    void updateAudioStatus(int wnd, bool on);
    void deviceConfigUpdatedbyStream(long id, int channel, int type, const char* data, int size, int result);
    void getQualifiedRatebyStream(long id, int channel, int extra, char* data);
    void deviceConfigGetEncodeBitRateValueByStream(long id, int channel, int value, char* data, int extra);
    void deviceConfigSavedByStream(long id, int channel, int type, int result);
    void userAdded(Tessel_UserInfo user);
    void updateUserInfo(Tessel_UserInfo user);
    void updateDeviceStatusUnderRoundRobin(long id, int channel, int state, QString text, int wnd);
    void updateRecordState(long id, int channel, int wnd, int recording);
    void updateDeviceStateForUpgradeDlg(int row, int state);
    void updateRemoveDeviceResult(long id, int channel, bool ok);
    void updateRemoveAllDeviceResult(bool ok);
    void updateDeviceManagerBtnEnabled(bool a, bool b);
    void playbackTimePos(long wnd, long playedTime);
    void sig_queryRecordResult(Tessel_RecordInfo record);
    void sig_updateConverFilePos(int pos, QString source, QString target);
    void saveConfigErrorValue(long id, int value, int extra, int channel, int data);
    void sig_onSearchDeviceInfo(Tessel_LanDeviceInfo info, QString text);

public slots:
    void onNetwork(int delay, QString id, QString host);
    void onUpdateDevice(long id);
    void onUpdateDeviceStatus(long id, int channel, int state, QString text);
    void onUpdateDeviceStatusUnderRoundRobin(long id, int channel, int state, QString text, int wnd);
    void onUpdateDeviceStatusByChangedWnd(int a, int b, int c);
    void onUpdateDeviceStatusChangedWndByWnd(int a, int b);
    void onSaveConfigErrorValue(long id, int value, int extra, int channel, int data);
    void onSetAlarmSetting(int device, AlarmSettings settings);
    void onSearchDeviceInfo(Tessel_LanDeviceInfo info, QString text);
    void onUpdateRemoveDeviceResult(long id, int channel, bool ok);
    void onUpdateRemoveAllDeviceResult(bool ok);

private:
    CClient();
    void handleEvent(int32_t category, int32_t type, int32_t device, int32_t channel,
                     int32_t value, intptr_t data1, intptr_t data2, int32_t extra);
    // After a removal: the removed devices become LAN rows again (when `ok`).
    void giveBackRemovedRows(bool ok);
    void handleAlarm(int type, int32_t device, int32_t time, bool on);
    // Fills row `row` of the added-devices model from a library record.
    void setAddedDeviceRow(int row, const Tessel_DeviceInfo& device);
    // Removes a LAN row and numbers the rows below it again.
    void removeLanRow(int row);
    // Hands every LAN row to the latency tester again and starts it.
    void retestLanRows();
    QString statusTextOfWindow(int wnd) const;
    // The end of an exchange of two windows: their rows and statuses.
    void showSwitchedWindows(int wndA, int wndB, int result);
    static void TESSEL_CALL playPosCallback(int32_t wnd, uint32_t playedTime, void* user);

    QStandardItemModel* m_addedDevices = nullptr;
    QStandardItemModel* m_lanSearch = nullptr;
    // Single bytes written by the callback's threads and read by the GUI.
    std::atomic<bool> m_recording[kLiveWindows];
    std::atomic<bool> m_sound[kLiveWindows];
    bool m_ptzStateSet[kLiveWindows];
    char m_ptzState[kLiveWindows][kPtzButtons];
    std::atomic<bool> m_removalIdle{true};
    // The devices of the removal that runs, as LAN rows to give back when it is done.
    QList<Tessel_LanDeviceInfo> m_removing;
    bool m_hasDevices = false;
    CLibraryCallThread* m_libraryCalls = nullptr;
};
