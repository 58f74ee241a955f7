#pragma once
// Records, result codes, login states, events and the callback type that cross
// the boundary between TesselClient and its callers. Byte offsets and sizes are
// part of the interface: both sides are built from this header.
//
// Texts in fixed arrays are 8-bit in the locale's code page and zero-terminated;
// a text that fills its array is cut to the array's length (no terminator).
//
// The plain records, codes, events and the callback type are also valid C, so
// callers written in C can use them; the records that hold Qt objects exist
// for C++ callers only.

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
#include <QString>
#include <QStringList>
#define TESSEL_EXTERN_C extern "C"
#define TESSEL_STATIC_ASSERT(cond, text) static_assert(cond, text)
#define TESSEL_ENUM(name) enum name : int32_t
#else
#define TESSEL_EXTERN_C
#define TESSEL_STATIC_ASSERT(cond, text) _Static_assert(cond, text)
#define TESSEL_ENUM(name) enum name
#endif

// The calling convention of the exports. Empty on this platform.
#define TESSEL_CALL
// Marks an exported function of the shared library.
#define TESSEL_API TESSEL_EXTERN_C __attribute__((visibility("default")))

// ---------------------------------------------------------------------------
// Records without Qt objects: fixed layout, checked by static_asserts below.

// One device of the device list.
typedef struct Tessel_DeviceInfo {
    int32_t ID;             // given by the library when the device is added
    int32_t OrgID;          // organisation number, stored and returned
    char DevName[64];
    char Adress[16];        // IPv4 address, dotted text
    char UserName[64];
    char PassWord[64];
    char MAC[32];           // 12 hex digits; "000000000000" means any MAC
    char Clound[64];        // cloud serial number
    int32_t Port;
    int32_t Channel;        // number of channels
    int32_t DigitChannel;   // number of digital channels
    int32_t Reserved1;
    int32_t AlarmChannel;   // number of alarm inputs
    int32_t LoginState;     // DeviceLoginState
    int32_t Reachability;   // 0 answered an echo, 2 did not, -1 not yet probed
    int32_t LoginHandle;    // >= 1 while logged in
    int32_t DevType;
    int32_t DevFac;         // DevFacType
    int32_t Reserved2;
    int32_t RobinLoginHandle;  // >= 1 while the round-robin login exists
    int32_t RefCount;       // library only
    uint8_t Owned;          // library only
    uint8_t Padding[3];
} Tessel_DeviceInfo;

// Device family: which connection talks to the device.
TESSEL_ENUM(DevFacType) {
    DEV_FAC_SDK = 0,
    DEV_FAC_ONVIF = 1,
    DEV_FAC_P2P = 5,
};

enum {
    kDefaultLanDevicePort = 34567,  // port of a LAN search record the search did not fill
    kAdministratorRights = 65535,   // rights mask of the built-in administrator
    kMaxDevices = 36,               // at most this many devices can be added
};

// One device found by the LAN search. A new record (C++) is all zero but Port.
typedef struct Tessel_LanDeviceInfo {
    char DevName[64];
    char Adress[16];
    char SubMask[16];
    char GateWay[16];
    char Clound[64];
    char MAC[32];
    int32_t Port;
    int32_t SearchWords[7];   // filled by the LAN search
    uint8_t SearchByte;       // filled by the LAN search
    uint8_t Padding[3];
    int32_t SearchWords2[5];  // filled by the LAN search
#ifdef __cplusplus
    Tessel_LanDeviceInfo()
        : DevName{}, Adress{}, SubMask{}, GateWay{}, Clound{}, MAC{}, Port(kDefaultLanDevicePort),
          SearchWords{}, SearchByte(0), Padding{}, SearchWords2{}
    {
    }
#endif
} Tessel_LanDeviceInfo;

// One local recording file, built from the recording index.
typedef struct Tessel_RecordInfo {
    int32_t DeviceID;
    int32_t Channel;
    int32_t WndNo;          // window that recorded it
    int32_t Reserved;
    int32_t RecordType;
    int32_t FileSize;       // as stored in the index
    char FilePath[256];
    int64_t StartTime;      // seconds since 1970
    int64_t EndTime;        // seconds since 1970
} Tessel_RecordInfo;

// One log entry: local operation and alarm logs, and device log entries.
typedef struct Tessel_LogInfo {
    int32_t LogType;
    int32_t SubLogType;
    int32_t Year;
    int32_t Month;          // 1-12
    int32_t Day;            // 1-31
    int32_t Reserved1;
    int32_t Hour;
    int32_t Minute;
    int32_t Second;
    int32_t Reserved2;
    int32_t DeviceID;
    int32_t ChannelID;
    char DeviceName[64];
    char ReservedText[64];
    int32_t RowId;          // row id in the log database, 0 when not from it
    char Info[64];
    int32_t DescrType;      // the alarm log keeps the alarm state here
} Tessel_LogInfo;

// One local user.
typedef struct Tessel_UserInfo {
    int32_t ID;             // row id
    char Name[64];
    char Password[64];      // clear text as the caller passes it; the store encodes it
    int32_t Reserved;
    int32_t Type;           // 0 the built-in administrator, 1 every other user
    int32_t Right;          // bit n set: right n granted
} Tessel_UserInfo;

// One section of a window's weekly record plan.
typedef struct RecordPlanSection {
    int32_t WndNo;
    int16_t Enabled;        // 0/1
    int16_t DayMask;        // bit 0 every day, bits 1-7 Monday..Sunday
    int32_t StartTime;      // seconds of the day, 0-86399
    int32_t EndTime;        // seconds of the day, 0-86399
} RecordPlanSection;

// Request to re-address a LAN device. The library does not read it.
typedef struct ModifyIpRequest {
    Tessel_LanDeviceInfo Lan;  // new address, mask, gateway and port
    char Text1[64];
    char Text2[64];
    uint8_t Extra[36];
} ModifyIpRequest;

// Alarm types, in the order of the items of AlarmSettings.
TESSEL_ENUM(AlarmType) {
    ALARM_VIDEO_LOSS = 0,
    ALARM_IO = 1,
    ALARM_MOTION = 2,
    ALARM_VIDEO_ANALYSIS = 3,
    ALARM_BLIND = 4,
    ALARM_DISK_FULL = 5,
    ALARM_DISK_ERROR = 6,
};

#ifdef __cplusplus
// ---------------------------------------------------------------------------
// Records with Qt objects: copied with their copy operations, never by bytes.

constexpr int kAlarmTypeCount = 7;

// The local reaction to one alarm type.
struct AlarmSettingItem {
    int32_t AlarmType = 0;
    bool Enable = false;
    bool Sound = true;
    bool MaxWindow = false;   // maximise the alarming window
    uint8_t Padding = 0;
    QString SoundFile;
};

// The local alarm reactions of one device.
struct AlarmSettings {
    int32_t DeviceID = 0;
    int32_t Channel = 0;
    AlarmSettingItem Items[kAlarmTypeCount];

    AlarmSettings() {
        for (int i = 0; i < kAlarmTypeCount; ++i)
            Items[i].AlarmType = i;
    }
};

// Recording settings of the library.
struct RecordSettings {
    int32_t LeaveSpace = 0;   // megabytes kept free per disk
    int32_t PackageTime = 0;  // minutes per recording file
    bool IsCover = false;     // overwrite the oldest recordings when full
    uint8_t Padding[3] = {};
    QStringList Disks;        // folders used for recording
};
#endif  // __cplusplus

// ---------------------------------------------------------------------------
// Result codes of the exports and of the configuration events.
TESSEL_ENUM(ApiResult) {
    API_SUCCESS = 1,
    API_NOTHING = 0,               // nothing done / not found / iteration end
    API_INVALID_PARAM = -1,
    API_NO_DEVICE = -2,
    API_OFFLINE = -3,
    API_TIMEOUT = -4,
    API_CONNECT_FAILED = -5,
    API_NO_GROUP = -6,
    API_WRONG_PASSWORD = -7,
    API_NO_USER = -8,
    API_OPEN_CHANNEL_FAILED = -10,
    API_SDK_10001 = -11,
    API_DEVICE_NAME_EXISTS = -12,
    API_PERMISSION_DENIED = -15,
    API_SDK_11201 = -21,
    API_NOT_SUPPORTED = -25,
    API_USER_LOCKED = -27,
    API_USER_BLACKLISTED = -28,
    API_USER_NAME_EXISTS = -38,
    API_SDK_11404 = -40,
    API_SDK_11405 = -41,
    API_SDK_11700 = -42,
    // Configuration saves: done, takes effect after the device restarts.
    // Add-device exports: 36 devices already exist.
    API_NEEDS_RESTART = -100,
    API_DEVICE_LIMIT = -100,
};


// Login state of a device as Tessel_DeviceInfo and event (1, 4) report it.
// Any value not listed is an unknown error.
TESSEL_ENUM(DeviceLoginState) {
    LOGIN_STATE_LOGGED_IN = 1,
    LOGIN_STATE_NOT_FOUND = -3,
    LOGIN_STATE_TIMEOUT = -4,
    LOGIN_STATE_WRONG_PASSWORD = -7,
    LOGIN_STATE_USER_ERROR = -8,
    LOGIN_STATE_PERMISSION_DENIED = -15,
    LOGIN_STATE_USER_LOCKED = -27,
    LOGIN_STATE_USER_BLACKLISTED = -28,
};

// ---------------------------------------------------------------------------
// Events: (category, type) pairs and what their arguments carry. Arguments a
// pair does not use are 0. Pointers in data1/data2 are valid only during the
// call; data1 carries a number for (2, 13) and (7, t).
TESSEL_ENUM(TesselEventCategory) {
    EVENT_CAT_LAN_SEARCH = 0,
    EVENT_CAT_DEVICE = 1,
    EVENT_CAT_VIDEO = 2,
    EVENT_CAT_CONFIG = 3,
    EVENT_CAT_DATABASE = 6,
    EVENT_CAT_ALARM = 7,      // type = alarm type 0-6
};

TESSEL_ENUM(TesselEventType) {
    // category 0
    EVENT_LAN_DEVICE_FOUND = 0,      // data1 Tessel_LanDeviceInfo*, data2 text of the search
    // category 1
    EVENT_DEVICE_EDITED = 0,         // device = ID, value 1
    EVENT_DEVICE_REMOVED = 2,        // device, channel, value = result
    EVENT_ALL_DEVICES_REMOVED = 3,   // value 1
    EVENT_DEVICE_STATUS = 4,         // device, channel, value = DeviceLoginState, data1 = text
    // category 2
    EVENT_VIDEO_OPENED = 0,          // device, channel, value = result
    EVENT_VIDEO_CLOSED = 1,          // value = window number
    EVENT_PTZ_ANSWER = 2,            // device, channel, value = command or result
    EVENT_SNAPSHOT = 3,              // device, channel = window, value = result, data1 = path, extra = caller word
    EVENT_RESOLUTION_CHANGED = 8,    // device = window, channel = width, value = height
    EVENT_WINDOW_CHANGED = 9,        // device, channel, value
    EVENT_PLAYBACK_CONTROL = 10,     // value = speed factor of the window (1024 normal)
    EVENT_WINDOWS_EXCHANGED = 11,    // device, window, value 0 then -2
    EVENT_AVI_PROGRESS = 12,         // value = progress or -1/-2, data1 and data2 = texts
    EVENT_ROBIN_VIDEO_OPENED = 13,   // device, channel, value = result, data1 = window (number), extra = login state
    EVENT_RECORD_STATE = 14,         // device, channel, value = window, extra = recording
    // category 3
    EVENT_CLOCK_SET = 0,             // device, extra = 1 set / 0 not set
    EVENT_UPGRADE_PROGRESS = 1,      // device, channel = total, value = sent (TESSEL_UPGRADE_*), extra = state
    EVENT_CONFIG_READ = 2,           // device, channel, value = config type, data1 = record, data2 = size, extra = ApiResult
    EVENT_QUALIFIED_RATE = 3,        // device, channel, value, data1, extra
    EVENT_CONFIG_SAVED = 4,          // device, channel, value = config type, data1 = ApiResult
    EVENT_BIT_RATE = 5,              // device, channel, value, data1, extra
    EVENT_DEVICE_LOG = 6,            // device, value > 0 with data1 = Tessel_LogInfo*, or final status < 1
    EVENT_DEVICE_LOG_BUTTON = 7,     // device, channel, value
    EVENT_CONFIG_FAILURE = 8,        // device, channel, value, data1 (reads only), extra
    // category 6
    EVENT_DATABASE_OPEN_FAILED = 0,  // data1 = the database's error text
};

// Words of the upgrade progress (3, 1): total > 0 with the bytes sent; total
// TESSEL_UPGRADE_PERCENT_TOTAL with the percent the device has written; sent
// TESSEL_UPGRADE_SENT_DONE (written, the device restarts) or
// TESSEL_UPGRADE_SENT_FAILED end an upgrade; total 0 carries a device's
// refusal code in sent (-11804 .. -11811), and the end follows.
#define TESSEL_UPGRADE_PERCENT_TOTAL (-1)
#define TESSEL_UPGRADE_SENT_DONE (-1)
#define TESSEL_UPGRADE_SENT_FAILED (-2)

// Commands of Tessel_Client_SendPTZCommand besides the moves 0-7 (up, down,
// left, right, up-left, down-left, up-right, down-right) and the lens moves
// 8-13 (zoom out, in, focus near, far, iris open, close).
TESSEL_ENUM(TesselPtzCommand) {
    PTZ_SET_PRESET = 17,             // param = preset number from 1
    PTZ_CLEAR_PRESET = 18,
    PTZ_GOTO_PRESET = 19,
    PTZ_ADD_TOUR_POINT = 26,         // param = preset number from 1, extra = dwell seconds
    PTZ_DELETE_TOUR_POINT = 27,      // param = preset number from 1
    PTZ_START_TOUR = 28,
    PTZ_STOP_TOUR = 29,
    PTZ_CLEAR_TOUR = 30,
};

// data1 of (3, 3) and (3, 5): the answer's 32 ints, valid only during the call.
#define TESSEL_RATE_ANSWER_BYTES 128

// The callback that receives every event. The library ignores its result.
typedef int(TESSEL_CALL* Tessel_EventCallback)(int32_t category, int32_t type, int32_t device,
                                               int32_t channel, int32_t value, intptr_t data1,
                                               intptr_t data2, int32_t extra, void* user);

// Told about once a second while a playback window plays: the window, the
// played time (seconds since 1970) and the caller's user value.
typedef void(TESSEL_CALL* Tessel_PlayPosCallback)(int32_t wndNo, uint32_t playedTime, void* user);

// ---------------------------------------------------------------------------
// Layout checks of the records that other code reads by offset.
TESSEL_STATIC_ASSERT(sizeof(Tessel_DeviceInfo) == 368, "Tessel_DeviceInfo size");
TESSEL_STATIC_ASSERT(offsetof(Tessel_DeviceInfo, OrgID) == 4, "");
TESSEL_STATIC_ASSERT(offsetof(Tessel_DeviceInfo, DevName) == 8, "");
TESSEL_STATIC_ASSERT(offsetof(Tessel_DeviceInfo, Adress) == 72, "");
TESSEL_STATIC_ASSERT(offsetof(Tessel_DeviceInfo, UserName) == 88, "");
TESSEL_STATIC_ASSERT(offsetof(Tessel_DeviceInfo, PassWord) == 152, "");
TESSEL_STATIC_ASSERT(offsetof(Tessel_DeviceInfo, MAC) == 216, "");
TESSEL_STATIC_ASSERT(offsetof(Tessel_DeviceInfo, Clound) == 248, "");
TESSEL_STATIC_ASSERT(offsetof(Tessel_DeviceInfo, Port) == 312, "");
TESSEL_STATIC_ASSERT(offsetof(Tessel_DeviceInfo, Channel) == 316, "");
TESSEL_STATIC_ASSERT(offsetof(Tessel_DeviceInfo, DigitChannel) == 320, "");
TESSEL_STATIC_ASSERT(offsetof(Tessel_DeviceInfo, AlarmChannel) == 328, "");
TESSEL_STATIC_ASSERT(offsetof(Tessel_DeviceInfo, LoginState) == 332, "");
TESSEL_STATIC_ASSERT(offsetof(Tessel_DeviceInfo, Reachability) == 336, "");
TESSEL_STATIC_ASSERT(offsetof(Tessel_DeviceInfo, LoginHandle) == 340, "");
TESSEL_STATIC_ASSERT(offsetof(Tessel_DeviceInfo, DevType) == 344, "");
TESSEL_STATIC_ASSERT(offsetof(Tessel_DeviceInfo, DevFac) == 348, "");
TESSEL_STATIC_ASSERT(offsetof(Tessel_DeviceInfo, RobinLoginHandle) == 356, "");
TESSEL_STATIC_ASSERT(offsetof(Tessel_DeviceInfo, RefCount) == 360, "");
TESSEL_STATIC_ASSERT(offsetof(Tessel_DeviceInfo, Owned) == 364, "");

TESSEL_STATIC_ASSERT(sizeof(Tessel_LanDeviceInfo) == 264, "Tessel_LanDeviceInfo size");
TESSEL_STATIC_ASSERT(offsetof(Tessel_LanDeviceInfo, Adress) == 64, "");
TESSEL_STATIC_ASSERT(offsetof(Tessel_LanDeviceInfo, SubMask) == 80, "");
TESSEL_STATIC_ASSERT(offsetof(Tessel_LanDeviceInfo, GateWay) == 96, "");
TESSEL_STATIC_ASSERT(offsetof(Tessel_LanDeviceInfo, Clound) == 112, "");
TESSEL_STATIC_ASSERT(offsetof(Tessel_LanDeviceInfo, MAC) == 176, "");
TESSEL_STATIC_ASSERT(offsetof(Tessel_LanDeviceInfo, Port) == 208, "");
TESSEL_STATIC_ASSERT(offsetof(Tessel_LanDeviceInfo, SearchWords) == 212, "");
TESSEL_STATIC_ASSERT(offsetof(Tessel_LanDeviceInfo, SearchByte) == 240, "");
TESSEL_STATIC_ASSERT(offsetof(Tessel_LanDeviceInfo, SearchWords2) == 244, "");

TESSEL_STATIC_ASSERT(sizeof(Tessel_RecordInfo) == 296, "Tessel_RecordInfo size");
TESSEL_STATIC_ASSERT(offsetof(Tessel_RecordInfo, WndNo) == 8, "");
TESSEL_STATIC_ASSERT(offsetof(Tessel_RecordInfo, RecordType) == 16, "");
TESSEL_STATIC_ASSERT(offsetof(Tessel_RecordInfo, FileSize) == 20, "");
TESSEL_STATIC_ASSERT(offsetof(Tessel_RecordInfo, FilePath) == 24, "");
TESSEL_STATIC_ASSERT(offsetof(Tessel_RecordInfo, StartTime) == 280, "");
TESSEL_STATIC_ASSERT(offsetof(Tessel_RecordInfo, EndTime) == 288, "");

// Tessel_LogInfo also travels bytewise in message words, so it must stay 62 words.
TESSEL_STATIC_ASSERT(sizeof(Tessel_LogInfo) == 248, "Tessel_LogInfo size");
TESSEL_STATIC_ASSERT(offsetof(Tessel_LogInfo, Year) == 8, "");
TESSEL_STATIC_ASSERT(offsetof(Tessel_LogInfo, Hour) == 24, "");
TESSEL_STATIC_ASSERT(offsetof(Tessel_LogInfo, DeviceID) == 40, "");
TESSEL_STATIC_ASSERT(offsetof(Tessel_LogInfo, ChannelID) == 44, "");
TESSEL_STATIC_ASSERT(offsetof(Tessel_LogInfo, DeviceName) == 48, "");
TESSEL_STATIC_ASSERT(offsetof(Tessel_LogInfo, ReservedText) == 112, "");
TESSEL_STATIC_ASSERT(offsetof(Tessel_LogInfo, RowId) == 176, "");
TESSEL_STATIC_ASSERT(offsetof(Tessel_LogInfo, Info) == 180, "");
TESSEL_STATIC_ASSERT(offsetof(Tessel_LogInfo, DescrType) == 244, "");

TESSEL_STATIC_ASSERT(sizeof(Tessel_UserInfo) == 144, "Tessel_UserInfo size");
TESSEL_STATIC_ASSERT(offsetof(Tessel_UserInfo, Name) == 4, "");
TESSEL_STATIC_ASSERT(offsetof(Tessel_UserInfo, Password) == 68, "");
TESSEL_STATIC_ASSERT(offsetof(Tessel_UserInfo, Type) == 136, "");
TESSEL_STATIC_ASSERT(offsetof(Tessel_UserInfo, Right) == 140, "");

TESSEL_STATIC_ASSERT(sizeof(RecordPlanSection) == 16, "RecordPlanSection size");
TESSEL_STATIC_ASSERT(offsetof(RecordPlanSection, Enabled) == 4, "");
TESSEL_STATIC_ASSERT(offsetof(RecordPlanSection, DayMask) == 6, "");
TESSEL_STATIC_ASSERT(offsetof(RecordPlanSection, StartTime) == 8, "");
TESSEL_STATIC_ASSERT(offsetof(RecordPlanSection, EndTime) == 12, "");

TESSEL_STATIC_ASSERT(sizeof(ModifyIpRequest) == 428, "ModifyIpRequest size");
TESSEL_STATIC_ASSERT(offsetof(ModifyIpRequest, Text1) == 264, "");
TESSEL_STATIC_ASSERT(offsetof(ModifyIpRequest, Text2) == 328, "");
TESSEL_STATIC_ASSERT(offsetof(ModifyIpRequest, Extra) == 392, "");
