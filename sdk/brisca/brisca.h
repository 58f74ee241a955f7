#pragma once
// Brisca: the network library of device family 0. It logs in to devices over
// the project's device protocol (docs/device-protocol.md), streams live video,
// reads and writes configuration blocks, drives PTZ, talk, clock, reboot and
// firmware upgrade, reads the device log and searches the LAN.
//
// Rules that hold for every call:
// - Results: a handle > 0, or a result >= 0 (success) / < 0 (one of the
//   BRISCA_ERR_ numbers); "bool" calls return 1 or 0, with the reason in
//   Brisca_GetLastError() of the calling thread.
// - A call that gets no answer within its wait fails with
//   BRISCA_ERR_TIMEOUT (-10005); so does a call whose link drops meanwhile.
// - Callbacks run on the library's own threads, never inside the caller's
//   call. A stop call (Brisca_StopRealPlay, Brisca_StopVoiceTalk,
//   Brisca_StopPlayBack, Brisca_StopGetFile, Brisca_Logout, Brisca_Cleanup)
//   returns only when the callbacks it ends can no longer run, and none comes
//   after it. A stop may be called from inside its own callback.
// - Texts are zero-terminated; a text that fills its field is cut there.
// - The LAN search and the network change read "install.ini" of the
//   application directory: "LanSearch/Broadcast" (true unless set false) and
//   "LanSearch/Targets" (extra addresses, "a.b.c.d" or "a.b.c.d:port",
//   separated by commas or spaces).

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define BRISCA_CALL
#define BRISCA_API __attribute__((visibility("default")))

// ---------------------------------------------------------------------------
// Error numbers

#define BRISCA_ERR_NOT_SUPPORTED   (-10000)  // the device does not do this
#define BRISCA_ERR_NOT_INIT        (-10001)  // Brisca_Init was not called
#define BRISCA_ERR_BAD_ARGUMENT    (-10002)  // null or out-of-range argument, buffer too small
#define BRISCA_ERR_TIMEOUT         (-10005)  // no answer within the wait, or the link dropped
#define BRISCA_ERR_PROTOCOL        (-10006)  // the peer sent a malformed message; link closed
#define BRISCA_ERR_NO_HANDLE       (-10007)  // unknown login, stream, talk, upgrade or playback handle
#define BRISCA_ERR_UNKNOWN_COMMAND (-11000)  // configuration command the device does not know
#define BRISCA_ERR_CHANNEL         (-11200)  // no such channel or stream
#define BRISCA_ERR_NO_RIGHT        (-11300)  // the user may not log in or do this
#define BRISCA_ERR_PASSWORD        (-11301)  // wrong password
#define BRISCA_ERR_NO_USER         (-11302)  // unknown user
#define BRISCA_ERR_LOCKED          (-11303)  // user locked after failed logins
#define BRISCA_ERR_BLACKLIST       (-11304)  // this client is black-listed
#define BRISCA_ERR_NOT_FOUND       (-11307)  // nobody answers at the address (refused, unreachable)
#define BRISCA_ERR_NEEDS_RESTART   (-11401)  // write accepted; takes effect after a restart
#define BRISCA_ERR_BUSY            (-11700)  // the device is busy (upgrade under way)
// Login by cloud serial only: the serial cannot be reached; log in by address.
#define BRISCA_CLOUD_UNAVAILABLE   2

// Login kinds (last argument of Brisca_Login).
#define BRISCA_LOGIN_TCP    0   // by address (any kind but 2)
#define BRISCA_LOGIN_CLOUD  2   // by cloud serial number

// Stream data types of the real-data callback.
#define BRISCA_DATA_FRAMED  0   // one frame behind its private frame header (00 00 01 FC/FD/FA)

// Status notices (state of the status callback).
#define BRISCA_STATUS_GOING_DOWN  1  // the device is about to drop the link (reboot, upgrade)

// Device message types (Type of BRISCA_ALARM_MESSAGE).
#define BRISCA_ALARM_LOCAL_IO      1
#define BRISCA_ALARM_NET_IO        2
#define BRISCA_ALARM_MANUAL_IO     3
#define BRISCA_ALARM_MOTION        4
#define BRISCA_ALARM_VIDEO_LOSS    5
#define BRISCA_ALARM_BLIND         6
#define BRISCA_ALARM_DISK_ERROR    11
#define BRISCA_ALARM_DISK_FULL     12
#define BRISCA_ALARM_ANALYSIS      25

// Upgrade states of Brisca_GetUpgradeState.
#define BRISCA_UPGRADE_SENDING   1
#define BRISCA_UPGRADE_DONE      2   // the device has the whole file and restarts with it
#define BRISCA_UPGRADE_FAILED   (-1)
#define BRISCA_UPGRADE_WRITING   3   // the device has the whole file and writes it
// Words of the upgrade callback (see Brisca_UpgradeCallback).
#define BRISCA_UPGRADE_WRITING_TOTAL (-1)
#define BRISCA_UPGRADE_SENT_DONE     (-1)
#define BRISCA_UPGRADE_SENT_FAILED   (-2)

// Playback control actions.
#define BRISCA_PLAY_PAUSE   0
#define BRISCA_PLAY_RESUME  1
#define BRISCA_PLAY_SEEK    2   // value: position in thousandths of the span

// ---------------------------------------------------------------------------
// Records

// What a device tells at login.
typedef struct BRISCA_DEVICEINFO {
    char SerialNumber[48];
    char Mac[32];            // "00:11:22:33:44:55"
    char DeviceName[64];
    char Version[32];
    int32_t AnalogChannels;
    int32_t DigitalChannels;
    int32_t AlarmInPorts;
    int32_t AlarmOutPorts;
    int32_t DeviceKind;      // 0 camera, 1 recorder
    int32_t DeviceType;
    int32_t Reserved[8];
} BRISCA_DEVICEINFO;         // 232 bytes

// A local date and time.
typedef struct BRISCA_TIME {
    int32_t Year;
    int32_t Month;           // 1-12
    int32_t Day;
    int32_t WeekDay;         // 0 Sunday .. 6; may be 0
    int32_t Hour;
    int32_t Minute;
    int32_t Second;
    int32_t Dst;             // daylight-saving flag
} BRISCA_TIME;               // 32 bytes

// Which live stream to open.
typedef struct BRISCA_CLIENTINFO {
    int32_t Channel;         // 0-based
    int32_t StreamType;      // 0 main, 1 sub
    int32_t Reserved[6];     // zero
} BRISCA_CLIENTINFO;         // 32 bytes

// A device message (alarm), as the message callback delivers it.
typedef struct BRISCA_ALARM_MESSAGE {
    int32_t Channel;         // channel or alarm input, 0-based
    int32_t Type;            // BRISCA_ALARM_
    int32_t State;           // 0 the alarm begins, 1 it ends
    int32_t Year, Month, Day, Hour, Minute, Second;  // device time
    int32_t Reserved[3];
    char Description[128];
} BRISCA_ALARM_MESSAGE;      // 176 bytes

// Parameters of Brisca_PTZPosition.
typedef struct BRISCA_PTZ_POSITION {
    int32_t X;               // pan target
    int32_t Y;               // tilt target
    int32_t Zoom;
    uint8_t Stop;            // 1: stop the movement
    uint8_t Reserved[3];
} BRISCA_PTZ_POSITION;       // 16 bytes

// Device log query (second read form).
typedef struct BRISCA_LOG_TIME {
    int32_t Year, Month, Day, Hour, Minute, Second;
} BRISCA_LOG_TIME;
typedef struct BRISCA_LOG_QUERY {
    int32_t Kind;            // 0 all; 1 system, 2 configuration, 3 storage, 4 alarm event, 5 record,
                             // 6 account, 7 file access
    BRISCA_LOG_TIME Start;
    BRISCA_LOG_TIME End;
    int32_t Skip;            // entries of this query already read (0 for the first page)
    int32_t Reserved[4];
} BRISCA_LOG_QUERY;          // 72 bytes
typedef struct BRISCA_LOG_ENTRY {
    char Type[32];           // "LogIn", "Reboot", "MotionDetect", ...
    char Data[64];           // details, e.g. the user name or "2024-5-1 10:00:00, 1, M"
    BRISCA_LOG_TIME Time;
    int32_t Reserved[10];
} BRISCA_LOG_ENTRY;          // 160 bytes
#define BRISCA_LOG_PAGE_ENTRIES 128
typedef struct BRISCA_LOG_PAGE {
    int32_t Count;           // entries that follow; fewer than 128 marks the last page
    BRISCA_LOG_ENTRY Entries[BRISCA_LOG_PAGE_ENTRIES];
} BRISCA_LOG_PAGE;           // 20484 bytes

// One device found by the LAN search.
typedef struct BRISCA_SEARCH_ENTRY {
    char DeviceName[64];     // 0
    uint8_t Address[4];      // 64  a.b.c.d as four bytes
    uint8_t Mask[4];         // 68
    uint8_t Gateway[4];      // 72
    int32_t DeviceKind;      // 76  0 camera, 1 recorder
    int32_t TcpPort;         // 80
    int32_t Channels;        // 84  analog + digital
    int32_t DeviceType;      // 88
    int32_t AlarmInPorts;    // 92
    int32_t AlarmOutPorts;   // 96
    int32_t HttpPort;        // 100
    int32_t Family;          // 104 0 for this library's devices
    uint8_t Dhcp;            // 108
    char Mac[32];            // 109 "00:11:22:33:44:55"
    char SerialNumber[32];   // 141
    uint8_t Reserved[67];    // 173
} BRISCA_SEARCH_ENTRY;       // 240 bytes

// Network change of a LAN device, sent by broadcast (command 20, channel -1).
// The password only signs the request; it does not travel.
typedef struct BRISCA_NETCONFIG {
    char DeviceName[64];     // 0
    char Mac[32];            // 64  the device to change
    char UserName[64];       // 96
    char Password[64];       // 160
    uint8_t Extra[36];       // 224
    uint32_t Address;        // 260 network byte order
    uint32_t Mask;           // 264
    uint32_t Gateway;        // 268
    int32_t TcpPort;         // 272
    int32_t Words[6];        // 276 as the LAN record carries them
    int32_t Word424;         // 300
    uint8_t Dhcp;            // 304
    uint8_t Reserved[3];
} BRISCA_NETCONFIG;          // 308 bytes
#define BRISCA_CMD_NETCONFIG 20

// A recorded file of the device (playback and download by name).
typedef struct BRISCA_FILEINFO {
    int32_t Channel;
    int32_t FileType;
    char FileName[128];
    BRISCA_TIME Start;
    BRISCA_TIME End;
} BRISCA_FILEINFO;

// Playback by time.
typedef struct BRISCA_PLAYCOND {
    int32_t Channel;
    BRISCA_LOG_TIME Start;
    BRISCA_LOG_TIME End;
} BRISCA_PLAYCOND;

// ---------------------------------------------------------------------------
// Callbacks

// The link of a login dropped (the device went, or stopped answering).
typedef void (BRISCA_CALL *Brisca_DisconnectCallback)(int32_t loginHandle, int32_t reason,
                                                      int32_t port, void* user);
// A device message of a login that switched its alarms on; buf is a
// BRISCA_ALARM_MESSAGE. The return value is not used.
typedef int (BRISCA_CALL *Brisca_MessageCallback)(int32_t loginHandle, const char* buf, int32_t len,
                                                  void* user);
// A status notice of a login (BRISCA_STATUS_).
typedef void (BRISCA_CALL *Brisca_StatusCallback)(int32_t loginHandle, int32_t state, int32_t word,
                                                  void* user);
// Live (or played-back) stream data. Live data comes on the socket loop,
// several frames of a stream per round of the loop, under no lock of the
// library.
typedef void (BRISCA_CALL *Brisca_RealDataCallback)(int32_t streamHandle, int32_t dataType,
                                                    const uint8_t* buf, int32_t len, void* user);
// The end of a socket-loop round in which live data callbacks ran: after the
// last of them, on the same thread (see Brisca_SetRoundEndCallback).
typedef void (BRISCA_CALL *Brisca_RoundEndCallback)(void* user);
// Audio of the device during a talk (frames 00 00 01 F0 ...).
typedef void (BRISCA_CALL *Brisca_TalkCallback)(int32_t talkHandle, const char* buf, int32_t len,
                                                int32_t codec, void* user);
// Upgrade progress, in the order it comes:
//   (total bytes, bytes the device has taken) while the file is sent;
//   (BRISCA_UPGRADE_WRITING_TOTAL, percent written) while the device writes it;
//   (total, BRISCA_UPGRADE_SENT_DONE) when it is written (the device restarts);
//   (0, the device's refusal code) when the device refuses the firmware, then
//   (total, BRISCA_UPGRADE_SENT_FAILED), also when the link goes while writing.
typedef void (BRISCA_CALL *Brisca_UpgradeCallback)(int32_t loginHandle, int32_t upgradeHandle,
                                                   int32_t total, int32_t sent, void* user);
// Playback or download progress in milliseconds of the span; done == -1
// (all ones) marks the end.
typedef void (BRISCA_CALL *Brisca_ProgressCallback)(int32_t handle, int32_t total, int32_t done,
                                                    void* user);
// One device of a callback search.
typedef void (BRISCA_CALL *Brisca_SearchCallback)(const BRISCA_SEARCH_ENTRY* entry, void* context);

// ---------------------------------------------------------------------------
// Calls

BRISCA_API int BRISCA_CALL Brisca_Init(Brisca_DisconnectCallback callback, void* user);
BRISCA_API void BRISCA_CALL Brisca_Cleanup(void);
BRISCA_API void BRISCA_CALL Brisca_SetMessageCallback(Brisca_MessageCallback callback, void* user);
BRISCA_API void BRISCA_CALL Brisca_SetStatusCallback(Brisca_StatusCallback callback, void* user);
// Wait of a connect and of the login exchange, and connect attempts.
BRISCA_API int BRISCA_CALL Brisca_SetConnectTime(int32_t waitMs, int32_t tries);
BRISCA_API int32_t BRISCA_CALL Brisca_GetLastError(void);

// Login by address, or by cloud serial number (loginKind 2). Returns the
// login handle (> 0), or 0 with the reason in *error.
BRISCA_API int32_t BRISCA_CALL Brisca_Login(const char* addressOrSerial, int32_t port,
                                            const char* user, const char* password,
                                            BRISCA_DEVICEINFO* info, int32_t* error,
                                            int32_t loginKind);
BRISCA_API int BRISCA_CALL Brisca_Logout(int32_t loginHandle);
BRISCA_API int BRISCA_CALL Brisca_SetDeviceTime(int32_t loginHandle, const BRISCA_TIME* time);

// Live stream: returns the stream handle, or 0.
BRISCA_API int32_t BRISCA_CALL Brisca_RealPlay(int32_t loginHandle, const BRISCA_CLIENTINFO* client);
BRISCA_API int BRISCA_CALL Brisca_SetRealDataCallback(int32_t streamHandle,
                                                      Brisca_RealDataCallback callback, void* user);
// Inside a live data callback: keeps the bytes it was given (buf, len) alive
// until Brisca_ReleaseRealData(hold), from any thread, instead of only until
// the callback returns. The bytes are followed by at least
// BRISCA_REAL_DATA_PADDING readable bytes that the library does not change
// while they are held. Returns null (the bytes must be copied) outside a live
// data callback, for bytes other than the callback's, and for frames kept
// from before the callback was set.
#define BRISCA_REAL_DATA_PADDING 64
BRISCA_API void* BRISCA_CALL Brisca_HoldRealData(const uint8_t* buf, int32_t len);
BRISCA_API void BRISCA_CALL Brisca_ReleaseRealData(void* hold);
// Called at the end of each socket-loop round that delivered live data, so a
// receiver can hand on the round's frames at once (one wake-up per round,
// not per frame). A stream's stop waits for a round end that is running.
// Null switches it off.
BRISCA_API void BRISCA_CALL Brisca_SetRoundEndCallback(Brisca_RoundEndCallback callback, void* user);
// Asks the device for a key frame on that stream now; 1 on success.
BRISCA_API int32_t BRISCA_CALL Brisca_MakeKeyFrame(int32_t loginHandle, int32_t channel,
                                                   int32_t streamType);
BRISCA_API int BRISCA_CALL Brisca_StopRealPlay(int32_t streamHandle, int32_t reserved);

// Configuration blocks by command and channel (-1: the device).
BRISCA_API int32_t BRISCA_CALL Brisca_GetDevConfig(int32_t loginHandle, int32_t command,
                                                   int32_t channel, void* buf, int32_t size,
                                                   int32_t* returned, int32_t waitMs);
BRISCA_API int32_t BRISCA_CALL Brisca_SetDevConfig(int32_t loginHandle, int32_t command,
                                                   int32_t channel, const void* buf, int32_t size,
                                                   int32_t waitMs);
// Second read form: the device log. query is a BRISCA_LOG_QUERY, out a
// BRISCA_LOG_PAGE of `size` bytes (at least 4). Returns 1, or 0.
BRISCA_API int BRISCA_CALL Brisca_GetDevConfigEx(int32_t loginHandle, const void* query, void* out,
                                                 int32_t size, int32_t waitMs);
// Network change of a LAN device by broadcast: command 20, channel -1, a
// BRISCA_NETCONFIG. Result >= 0 on success.
BRISCA_API int32_t BRISCA_CALL Brisca_SetConfigByBroadcast(int32_t command, int32_t channel,
                                                           const void* buf, int32_t size,
                                                           int32_t waitMs);

// PTZ. Commands 0-7 directions, 8-13 lens; extended: 17 preset set,
// 18 preset clear, 19 go to preset, 26/27 tour point add/delete, 28/29 tour
// start/stop, 30 tour clear. Result 1 on success.
BRISCA_API int32_t BRISCA_CALL Brisca_PTZControl(int32_t loginHandle, int32_t channel,
                                                 int32_t command, int32_t stop, int32_t speed);
BRISCA_API int32_t BRISCA_CALL Brisca_PTZControlEx(int32_t loginHandle, int32_t channel,
                                                   int32_t command, int32_t p1, int32_t p2,
                                                   int32_t p3, int32_t p4);
BRISCA_API int32_t BRISCA_CALL Brisca_PTZPosition(int32_t loginHandle, int32_t channel,
                                                  const BRISCA_PTZ_POSITION* position);

// Voice talk.
BRISCA_API int32_t BRISCA_CALL Brisca_StartVoiceTalk(int32_t loginHandle, Brisca_TalkCallback callback,
                                                     void* user);
BRISCA_API int BRISCA_CALL Brisca_VoiceTalkSend(int32_t talkHandle, const char* buf, int32_t len);
BRISCA_API int32_t BRISCA_CALL Brisca_StopVoiceTalk(int32_t talkHandle);

// Recorded files of the device.
BRISCA_API int32_t BRISCA_CALL Brisca_PlayBackByName(int32_t loginHandle, const BRISCA_FILEINFO* file,
                                                     Brisca_ProgressCallback progress,
                                                     Brisca_RealDataCallback data, void* user);
BRISCA_API int32_t BRISCA_CALL Brisca_GetFileByName(int32_t loginHandle, const BRISCA_FILEINFO* file,
                                                    const char* localPath,
                                                    Brisca_ProgressCallback progress, void* user,
                                                    int32_t reserved);
BRISCA_API int32_t BRISCA_CALL Brisca_PlayBackByTime(int32_t loginHandle, const BRISCA_PLAYCOND* cond,
                                                     Brisca_RealDataCallback data, void* dataUser,
                                                     Brisca_ProgressCallback progress,
                                                     void* progressUser);
BRISCA_API int32_t BRISCA_CALL Brisca_PlayBackControl(int32_t playHandle, int32_t action,
                                                      int32_t value);
BRISCA_API int BRISCA_CALL Brisca_StopPlayBack(int32_t playHandle);
BRISCA_API int BRISCA_CALL Brisca_StopGetFile(int32_t downloadHandle);

// LAN search. The buffer form waits `waitMs` and fills whole
// BRISCA_SEARCH_ENTRY records into buf (*bytes = bytes filled); 1 when at
// least one device answered. The callback form returns at once and calls
// `callback` on a library thread for each device until `waitMs` has passed.
BRISCA_API int BRISCA_CALL Brisca_SearchDevice(char* buf, int32_t size, int32_t* bytes, int32_t waitMs);
BRISCA_API int BRISCA_CALL Brisca_StartSearchDevice(Brisca_SearchCallback callback, void* context,
                                                    int32_t waitMs);

// Device messages (alarms) flow only between these two.
BRISCA_API int BRISCA_CALL Brisca_StartAlarmListen(int32_t loginHandle);
BRISCA_API int32_t BRISCA_CALL Brisca_StopAlarmListen(int32_t loginHandle);

// Firmware upgrade: sends the file, reporting progress, and returns the
// upgrade handle when the device has it (0 on failure); the device then
// writes it (state BRISCA_UPGRADE_WRITING, progress through the callback)
// and restarts with it (BRISCA_UPGRADE_DONE), which drops the link.
BRISCA_API int32_t BRISCA_CALL Brisca_Upgrade(int32_t loginHandle, const char* filePath,
                                              int32_t reserved, Brisca_UpgradeCallback callback,
                                              void* user);
BRISCA_API int32_t BRISCA_CALL Brisca_GetUpgradeState(int32_t upgradeHandle);
// Forgets the upgrade; once it returns, no progress of it is reported.
BRISCA_API int BRISCA_CALL Brisca_CloseUpgradeHandle(int32_t upgradeHandle);

// Restarts the device: its link drops and it answers again after its delay.
BRISCA_API int BRISCA_CALL Brisca_Reboot(int32_t loginHandle, int32_t reserved, int32_t waitMs);

#ifdef __cplusplus
}
#endif
