#pragma once
// The exported C interface of TesselClient.
//
// Every function may be called from any thread. Results are the ApiResult
// codes of TesselTypes.h unless a function says otherwise; asynchronous
// outcomes arrive as events through the callback given to Tessel_Client_Init.
// "window" is a play-window number; the device "at window n" is the n-th
// device in ascending ID order.
//
// The header is valid C. The functions that take Qt types (QString by value,
// QList, AlarmSettings, RecordSettings) exist for C++ callers only.

#include <stdint.h>
#include <stdio.h>

#include "TesselTypes.h"

#ifdef __cplusplus
#include <QList>
#include <QString>

#include "PrivateFrame.h"
#else
#include <stdbool.h>
typedef struct PrivateFrameInfo PrivateFrameInfo;
#endif

// ---- Private frame headers -------------------------------------------------

// Header of `kind` then `length` bytes of the frame, to a file: -2 for a null
// file, -1 for a null description, no frame data for a length above 0 or a
// write that did not complete, else 1.
TESSEL_API int TESSEL_CALL AddPrivateHead(PrivateFrameInfo* info, int kind, int length, FILE* file);
// To memory: `out` holds length + 16 bytes for kind 0, length + 8 for kinds 1
// and 2, length for any other kind. -2 for a null output, -1 for a null
// description or no frame data for a length above 0 (nothing is written),
// else 1.
TESSEL_API int TESSEL_CALL AddPrivateHead1(PrivateFrameInfo* info, unsigned char* out, int kind,
                                           int length);

// ---- Starting and ending ---------------------------------------------------

// Stores the event callback (replacing an earlier one) and, the first time,
// brings up the module threads and the event pump. The first argument is not
// read. Returns 0.
TESSEL_API int TESSEL_CALL Tessel_Client_Init(int reserved, Tessel_EventCallback callback, void* user);
// Stops the pump and tears the modules down; the operator's "Config.ini" and
// device list are written. Returns 0, also when the library was not started.
TESSEL_API int TESSEL_CALL Tessel_Client_UnInit(void);

// ---- Device list -----------------------------------------------------------

// Mode 1: copies every device in ID order into `devices` (when not null) and
// returns their number, also stored in *count. Other modes: *count 0, 0.
TESSEL_API int TESSEL_CALL Tessel_Client_GetDeviceList(int mode, Tessel_DeviceInfo* devices, int* count);
// Copies the device of an ID: 1, or 0 when absent.
TESSEL_API int TESSEL_CALL Tessel_Client_GetDeviceInfo(int32_t id, Tessel_DeviceInfo* out);
// Copies the device of an identifier ("serial_MAC"; a stored MAC of twelve
// zeros matches any MAC): 1, or 0 when absent.
TESSEL_API int TESSEL_CALL Tessel_Client_GetDeviceByID(const char* identifier, Tessel_DeviceInfo* out);
// The shared first/next cursor over the devices: 1, or 0 at the end.
TESSEL_API int TESSEL_CALL Tessel_Client_GetFirstDevice(Tessel_DeviceInfo* out, int reserved);
TESSEL_API int TESSEL_CALL Tessel_Client_GetNextDevice(Tessel_DeviceInfo* out, int reserved);
// The ID of the device at a window; -1 outside 0 .. count-1.
TESSEL_API int TESSEL_CALL Tessel_Client_GetDeviceIDByWnd(int wndNo);
// One ICMP echo with a 200 ms time-out: 0 answered, -1 not.
TESSEL_API int TESSEL_CALL Tessel_Client_TestIP(const char* host);

// ---- Adding, editing, removing devices ---------------------------------------

// Adds a device by "serial_MAC": the new ID; -100 when 36 devices exist; -1
// for an identifier without underscore or a serial already listed.
TESSEL_API int TESSEL_CALL Tessel_Client_AddDeviceByID(const char* identifier, const char* user,
                                                       const char* password, int devFac,
                                                       const char* name, int reserved);
// Adds a device by address (Clound = the address, MAC "000000000000", so
// "address_000000000000" names it): the new ID; -100 when 36 devices exist.
TESSEL_API int TESSEL_CALL Tessel_Client_AddDeviceByIP(int reserved, int port, const char* user,
                                                       const char* password, int devFac,
                                                       const char* address, int orgId);
// Replaces user, password and name of the device of an identifier; (1, 0) is
// raised inside the call. 1; 0 when absent; -12 when another device has the name.
TESSEL_API int TESSEL_CALL Tessel_Client_EditDeviceByID(const char* identifier, const char* user,
                                                        const char* password, const char* name,
                                                        int reserved);
// Removes the device of an identifier (may wait up to 10 s for its close):
// 1 or 0; the result follows as (1, 2).
TESSEL_API int TESSEL_CALL Tessel_Client_RemoveDeviceByID(const char* identifier, int flag);
// Removes every device (may wait up to 6 s); 1; (1, 3) follows.
TESSEL_API int TESSEL_CALL Tessel_Client_RemoveAllDevice(void);
// Asks for the device's login. 1.
TESSEL_API int TESSEL_CALL Tessel_Client_LoginDevice(int32_t id);
// Starts the LAN search (low byte of `flag`, time-out in ms); 0 at once; each
// device found arrives as (0, 0).
TESSEL_API int TESSEL_CALL Tessel_Client_SearchDevice(int reserved, void* reserved2, int flag, int timeoutMs);
// Not supported: -1.
TESSEL_API int TESSEL_CALL Tessel_Client_ModifyDeviceIP(ModifyIpRequest request);

// ---- Play windows and live view ---------------------------------------------

// Registers a native window: kind 0 live, kind 1 playback. 0.
TESSEL_API int TESSEL_CALL Tessel_Client_CreatePlayWindow(int wndNo, uintptr_t wndHandle, int kind);
// Opens the live video of the device at the window: 1, or 0 without a device.
TESSEL_API int TESSEL_CALL Tessel_Client_StartPreview(int wndNo, int streamType);
// Opens the videos of the windows from `firstWnd` on. 1.
TESSEL_API int TESSEL_CALL Tessel_Client_StartPreviewAll(int firstWnd, int streamType);
// Closes the live video of the window (a manual stop). 1.
TESSEL_API int TESSEL_CALL Tessel_Client_StopPreview(int wndNo);
// Closes the round-robin windows 36-39. 1.
TESSEL_API int TESSEL_CALL Tessel_Client_StopAllPreviewForRobin(void);
// Modes 1 and 4 start the round-robin tour, any other stops it.
TESSEL_API int TESSEL_CALL Tessel_Client_RoundRobin(int mode);
// The round-robin dwell time in seconds.
TESSEL_API int TESSEL_CALL Tessel_Client_GetRoundRobinTime(void);
// Stores the dwell time, negative values as 0. 1.
TESSEL_API int TESSEL_CALL Tessel_Client_SetRoundRobinTime(int seconds);
// Exchanges the videos and devices of two playing live windows: 1, or -1.
TESSEL_API int TESSEL_CALL Tessel_Client_ChangedDeviceByWnd(int wndA, int wndB);
// Sets the decoder range of the windows [firstWnd, lastWnd].
TESSEL_API int TESSEL_CALL Tessel_Client_ChangedDecodePort(int flag, int firstWnd, int lastWnd);
// The stream type of a window (0 when never set). Set returns 1.
TESSEL_API int TESSEL_CALL Tessel_Client_SetWndStreamType(int wndNo, int streamType);
TESSEL_API int TESSEL_CALL Tessel_Client_GetWndStreamType(int wndNo);
// Snapshot of a playing window into `path` (null or empty: a file named from
// the time under the capture path): non-zero when asked; the outcome arrives as (2, 3).
TESSEL_API int TESSEL_CALL Tessel_Client_CapturePicture(int wndNo, int reserved, char* path, int callerWord);
// set non-zero: `path` becomes the capture path (empty: 0). set 0: the capture
// path is copied into `path` (at most 256 bytes with the terminator). Null
// path: 0; otherwise 1.
TESSEL_API int TESSEL_CALL Tessel_Client_SetCapturePath(char* path, int set);
// Sound of a window on / off (negative: every window that records manually). 1.
TESSEL_API int TESSEL_CALL Tessel_Client_OpenSound(int wndNo);
TESSEL_API int TESSEL_CALL Tessel_Client_CloseSound(int wndNo);
// Brightness, contrast, saturation and hue of a window. Get: 0 (also for a
// null pointer). Set: 1 when asked, 0 for a null pointer or a window without video.
TESSEL_API int TESSEL_CALL Tessel_Client_GetColorInfo(int wndNo, int* values);
TESSEL_API int TESSEL_CALL Tessel_Client_SetColorInfo(int wndNo, const int* values);
// Pan-tilt-zoom command of a live window. 1.
TESSEL_API int TESSEL_CALL Tessel_Client_SendPTZCommand(int wndNo, int command, int value, int word3, int word4);
// Digital zoom region of a window (0-8192). 1.
TESSEL_API int TESSEL_CALL Tessel_Client_SetDisplayRegion(int wndNo, int left, int top, int right,
                                                          int bottom, int enable);
// Raw configuration read / write of the device at a window: -1 null buffer
// (read), -2 no device, 0 no connection for its family, -3 not logged in,
// otherwise the device's result.
TESSEL_API int TESSEL_CALL Tessel_Client_DevGetConfig(int wndNo, int command, char* buffer, int size);
TESSEL_API int TESSEL_CALL Tessel_Client_DevSetConfig(int wndNo, int command, char* buffer, int size);

// ---- Login and local users ----------------------------------------------------

// Flag 0: logs the operator in (-8 unknown user, -7 wrong password, -1 a name
// that cannot name a folder, 1 logged in; the same user again: 1 without
// anything else). Flag 2: -25. Other flags: 0.
TESSEL_API int TESSEL_CALL Tessel_Client_UserLogin(const char* user, const char* password, int flag);
// Copies the logged-in user (all zero before a login): 1; -1 for null.
TESSEL_API int TESSEL_CALL Tessel_Client_GetLoginedUser(Tessel_UserInfo* out);
// The store's cursor over the users: 1, or 0 at the end or for null.
TESSEL_API int TESSEL_CALL Tessel_Client_GetFirstUser(Tessel_UserInfo* out);
TESSEL_API int TESSEL_CALL Tessel_Client_GetNextUser(Tessel_UserInfo* out);
// -1 null text or a name that cannot name a folder (slashes, "..", a leading
// ".", control characters, more than 63 bytes); -38 name exists; else the
// new user's ID (0 when the store failed).
TESSEL_API int TESSEL_CALL Tessel_Client_AddUser(const char* name, const char* password, int rights);
// -1 null text; -8 unknown; else 1 or 0.
TESSEL_API int TESSEL_CALL Tessel_Client_RemoveUser(const char* name);
// -1 null text or an unusable new name; -8 unknown; else 1 or 0.
TESSEL_API int TESSEL_CALL Tessel_Client_EditUser(const char* name, const char* newName,
                                                  const char* password, int rights);
TESSEL_API bool TESSEL_CALL Tessel_Client_CheckUserExist(const char* name);
// Checks a user's password in the user store without logging anybody in:
// 1 it matches; -1 null text; -8 unknown user; -7 it differs (or the stored
// password cannot be read back).
TESSEL_API int TESSEL_CALL Tessel_Client_CheckUserPassword(const char* name, const char* password);
// 1 copied; -1 null; -8 unknown (out unchanged).
TESSEL_API int TESSEL_CALL Tessel_Client_GetUserInfoByName(const char* name, Tessel_UserInfo* out);
// Does nothing; 1.
TESSEL_API int TESSEL_CALL Tessel_Client_GetUserInfoByUserID(int id, void* out);
// Right `right` of the logged-in user; false outside 0-31 and before a login.
TESSEL_API bool TESSEL_CALL Tessel_Client_GetUserRightByType(int right);
// Not supported: -25.
TESSEL_API int TESSEL_CALL Tessel_Client_AddDeviceToUser(int user, int device);
TESSEL_API int TESSEL_CALL Tessel_Client_RemoveDeviceFromUser(int user, int device);

// ---- Local logs ---------------------------------------------------------------------

// Queues one log row: 1, or 0 when it was not queued.
TESSEL_API int TESSEL_CALL Tessel_Client_WriteLocalLogInfo(Tessel_LogInfo log);
// Deletes the device's alarm-log rows in [start, end] (seconds since 1970). 1.
TESSEL_API int TESSEL_CALL Tessel_Client_DeleteLogInfo(int device, int64_t start, int64_t end);

// ---- Record plans -------------------------------------------------------------------

// Stores a window's plan. 1 (0 for null).
TESSEL_API int TESSEL_CALL Tessel_Client_SetRecordPlan(const RecordPlanSection* section);
// 1 copied; -1 the window has no plan; -2 empty entry or null out.
TESSEL_API int TESSEL_CALL Tessel_Client_GetRecordPlan(int wndNo, RecordPlanSection* out);

// ---- Manual recording and the recording index ---------------------------------------

// One window (negative: every opening or playing window): 1 started or no
// such window; -1 already recording.
TESSEL_API int TESSEL_CALL Tessel_Client_StartManualRecord(int wndNo, int reserved, const char* path);
// Stops manual recording of the window (negative: of every window). 1.
TESSEL_API int TESSEL_CALL Tessel_Client_StopManualRecord(int wndNo);
// False without a window; else asks for the state, which arrives as (2, 14), and returns true.
TESSEL_API bool TESSEL_CALL Tessel_Client_isRecording(int wndNo);
// The protocol of Tessel_Client_SetCapturePath for the record path.
TESSEL_API int TESSEL_CALL Tessel_Client_RecordPath(char* path, int set);
// Number of recordings of a day (yyyymmdd).
TESSEL_API int TESSEL_CALL Tessel_Client_CountRecordByDate(int date);
// The recordings of a day (yyyymmdd): their number. With none, 0 and *out is
// left as it was. Otherwise *out receives an array allocated with new[] that
// the caller owns and releases with delete[] (C++ callers of the same runtime).
TESSEL_API int TESSEL_CALL Tessel_Client_QureyRecordByDate(int date, Tessel_RecordInfo** out);
// End time of the window's last recording overlapping [start, end] into *out: 1, else 0.
TESSEL_API int TESSEL_CALL Tessel_Client_PlaybackRecordLastTime(int wndNo, int64_t start, int64_t end, int* out);

// ---- Playback ---------------------------------------------------------------------------

// Plays the recordings of a channel between start and end in a playback
// window (0-63); `callback` is told the played time about once a second. 0.
TESSEL_API int TESSEL_CALL Tessel_Client_PlaybackByTime(int32_t id, int wndNo, int64_t start, int64_t end,
                                                        Tessel_PlayPosCallback callback, void* user,
                                                        int channel);
// Pause (1) / resume (0), faster, slower: the handle's result; (2, 10) is
// raised inside the call with the window's speed.
TESSEL_API int TESSEL_CALL Tessel_Client_PausePlayback(int wndNo, int pause);
TESSEL_API int TESSEL_CALL Tessel_Client_FastPlayback(int wndNo);
TESSEL_API int TESSEL_CALL Tessel_Client_SlowPlayback(int wndNo);
// Stops a playback window (flag 1 also resets its speed); (2, 10) inside the call. 0.
TESSEL_API int TESSEL_CALL Tessel_Client_StopPlayback(int wndNo, int flag);
// Play state of playback window 0-63 (2 playing, 3 paused); 0 for other numbers.
TESSEL_API int TESSEL_CALL Tessel_Client_GetWndPlayState(int wndNo);

// ---- Device configuration (asynchronous) ----------------------------------------------

// Reads a configuration record into `buffer`, which must stay valid until
// (3, 2) (or (3, 3) / (3, 5)) arrives. 1.
TESSEL_API int TESSEL_CALL Tessel_Client_GetDeviceConfig(int32_t id, int channel, int type, char* buffer,
                                                         int size, int flag);
// Saves a configuration record; (3, 4) and, on failure, (3, 8) follow. 1.
TESSEL_API int TESSEL_CALL Tessel_Client_SetDeviceConfig(int32_t id, int channel, int type,
                                                         const char* buffer, int size);
// Bit-rate queries of an encode record; the answer arrives as (3, 5). 1.
TESSEL_API int TESSEL_CALL Tessel_Client_GetDeviceEncodeConfigBitRateValue(
    int32_t id, int reserved, const void* encodeRecord, int channel, int streamIndex, int reserved2,
    int byStream);
TESSEL_API int TESSEL_CALL Tessel_Client_GetDeviceEncodeConfigBitRateValueByFrameChanged(
    int32_t id, int reserved, const void* encodeRecord, int channel, const void* videoFormat,
    int streamIndex, int reserved2, int byStream);
// Device log query; entries and the end arrive as (3, 6). 0.
TESSEL_API int TESSEL_CALL Tessel_Client_QueryDeviceLogInfo(int32_t id, int a, int b, int64_t start,
                                                            int64_t end, int page);
// Sets the device clock from this computer's (a non-zero low byte of `flag`
// reports the outcome as (3, 0)). 1.
TESSEL_API int TESSEL_CALL Tessel_Client_SetDeviceTime(int32_t id, int flag);
// Starts a firmware upgrade; progress arrives as (3, 1). 1 (-1 for a null path).
TESSEL_API int TESSEL_CALL Tessel_Client_SetDeviceUpGrade(int wndNo, int32_t id, const char* firmwarePath);
// Restarts the device. 1.
TESSEL_API int TESSEL_CALL Tessel_Client_RebootDevice(int32_t id);

#ifdef __cplusplus
// ---- Functions with Qt types (C++ callers of the same Qt build) -------------------------

// The cached LAN search record of an identifier, or a default record. 1.
TESSEL_API int TESSEL_CALL Tessel_Client_GetLanDeviceInfo(QString identifier, Tessel_LanDeviceInfo* out);
// Appends the matching log rows to *out: their number.
TESSEL_API int TESSEL_CALL Tessel_Client_QueryLocalLogInfoByKey(int device, int kind, int type,
                                                                int64_t start, int64_t end,
                                                                QList<Tessel_LogInfo>* out);
// Copies the record settings: 1, 0 for null.
TESSEL_API int TESSEL_CALL Tessel_Client_GetRecordSettings(RecordSettings* out);
// Stores the record settings and writes "Record/IsCover", "Record/LeaveSpace",
// "Record/PackageTime" and "Record/Disks" into the operator's "Config.ini": 1, 0 for null.
TESSEL_API int TESSEL_CALL Tessel_Client_SetRecordSettings(const RecordSettings* settings);
// Stores the alarm settings of a key. 1 (0 for null).
TESSEL_API int TESSEL_CALL Tessel_Client_SetAlarmSettings(int32_t id, const AlarmSettings* settings);
// 1 copied; -1 no settings for the key; -2 empty entry or null out.
TESSEL_API int TESSEL_CALL Tessel_Client_GetAlarmSettings(int32_t id, AlarmSettings* out);
// Starts converting a recording to AVI; progress arrives as (2, 12). 1.
TESSEL_API int TESSEL_CALL Tessel_Client_ChangedRecordFormatFromH264ToAVI(int value, QString source,
                                                                         QString target, int value2);
// Cancels the conversion of a file. 1.
TESSEL_API int TESSEL_CALL Tessel_Client_CancelChangdRecordFormat(int reserved, QString source);
#endif
