#pragma once
// The connection to the devices of one family. Every device operation of
// the library goes through it; there is one connection object per family
// (GetSocketInterFace, SocketFactory.h), shared by the module threads, the
// sessions and the device libraries' own threads.
//
// Handles: a login handle is what ConnectDevice returned, a stream handle
// what ConnectChanel returned. Times are milliseconds. Callbacks given here
// run on the device library's threads, never inside the call that gives them.
// Arguments named `unused...` are part of the call but read by no family.

#include <QtGlobal>

#include <cstdint>
#include <map>
#include <mutex>

#include "TesselTypes.h"

struct RecordFileRow;  // a row of the recording index; read by byte offsets here

// Parameters of a PTZ command: speed or targets, and the stop flag.
struct PtzParams {
    int32_t p1 = 0;
    int32_t p2 = 0;
    int32_t p3 = 0;
    int32_t stop = 0;             // non-zero: stop the movement
};

// Byte offsets of the preset and tour-point records of PTZControl: a preset
// record is {channel, preset number, command, speed, 64-byte name}; a tour
// point is a zero byte followed by a preset record.
enum PtzRecordByte : int {
    kPresetRecordPreset = 1,
    kTourRecordFirst = 0,
    kTourRecordPreset = 2,
    kTourRecordSpeed = 4,
};

// The 296-byte query of a remote recording-file search; word 2 holds the
// login handle.
struct RecordFileQuery {
    int32_t Word[74] = {};
};
static_assert(sizeof(RecordFileQuery) == 296, "RecordFileQuery size");

// Kinds of SetStatusCallback.
enum StatusCallbackKind : int32_t {
    STATUS_CALLBACK_DEVICE_MESSAGE = 0,
    STATUS_CALLBACK_DISCONNECTION = 1,
};

// Stream data: (stream handle, value, data, length, user). The value is the
// family's data type or frame kind.
typedef void(TESSEL_CALL* StreamDataCallback)(int32_t streamHandle, int32_t value,
                                              const uint8_t* data, int32_t length, void* user);
// The device behind a login is gone: (0, login handle, user).
typedef void(TESSEL_CALL* DisconnectionCallback)(int32_t zero, int32_t loginHandle, void* user);
// A device message (alarm): (login handle, alarm type 0-6, message, length, user).
typedef void(TESSEL_CALL* DeviceMessageCallback)(int32_t loginHandle, int32_t alarmType,
                                                 const char* message, int32_t length, void* user);
// Audio of the device during a talk: (talk handle, frame, length, codec, user).
typedef void(TESSEL_CALL* TalkDataCallback)(int32_t talkHandle, const char* frame, int32_t length,
                                            int32_t codec, void* user);
// Playback or download progress: (handle, total, done, user); done == -1 ends.
typedef void(TESSEL_CALL* TransferProgressCallback)(int32_t handle, int32_t total, int32_t done,
                                                    void* user);
// Firmware upgrade progress: (login handle, upgrade handle, total, sent, user).
typedef void(TESSEL_CALL* UpgradeProgressCallback)(int32_t loginHandle, int32_t upgradeHandle,
                                                   int32_t total, int32_t sent, void* user);
// Remote recording files found: (rows, count, context).
typedef void(TESSEL_CALL* RecordListCallback)(const RecordFileRow* rows, int32_t count,
                                              void* context);

// SetStatusCallback takes either callback through this one pointer type.
typedef void(TESSEL_CALL* StatusCallback)();
inline StatusCallback AsStatusCallback(DisconnectionCallback callback)
{
    return reinterpret_cast<StatusCallback>(callback);
}
inline StatusCallback AsStatusCallback(DeviceMessageCallback callback)
{
    return reinterpret_cast<StatusCallback>(callback);
}

// What a stream's data goes to.
struct StreamTarget {
    StreamDataCallback callback = nullptr;
    void* user = nullptr;
};

class ISocketInterFace {
public:
    ISocketInterFace();
    virtual ~ISocketInterFace();
    ISocketInterFace(const ISocketInterFace&) = delete;
    ISocketInterFace& operator=(const ISocketInterFace&) = delete;

    // 1. Logs in; the login handle (> 0), or 0 / a negative device result.
    // `result` is the caller's login-result record, normally a copy of the
    // device record: the family writes what the login told into it (at least
    // LoginState, Channel and DigitChannel; see the family) and leaves the
    // rest as it was, so the caller can compare it with the device record.
    virtual int32_t ConnectDevice(Tessel_DeviceInfo device, Tessel_DeviceInfo* result) = 0;
    // 2.
    virtual bool DisconnectDevice(int32_t loginHandle) = 0;
    // 3. Opens a live stream whose data goes to callback(…, user); the stream
    // handle (> 0), 0 on failure.
    virtual int32_t ConnectChanel(int32_t loginHandle, int32_t channel, int32_t streamType,
                                  quintptr windowHandle, StreamDataCallback callback,
                                  void* user) = 0;
    // 4. No data callback of the stream runs after it returns.
    virtual bool DisconnectChannel(int32_t streamHandle, int32_t unused1, int32_t unused2) = 0;
    // 5. Reads a configuration block; *returned gets its size.
    virtual int32_t GetConfig(int32_t loginHandle, int32_t unused, int32_t command, int32_t channel,
                              void* buffer, int32_t size, int32_t* returned) = 0;
    // 6.
    virtual int32_t SetConfig(int32_t loginHandle, int32_t unused, int32_t command, int32_t channel,
                              const void* buffer, int32_t size) = 0;
    // 7. False in every family.
    virtual bool ReservedCommand(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) = 0;
    // 8.
    virtual int32_t ForwardCommand(int32_t loginHandle, int32_t channel, int32_t streamType) = 0;
    // 9. `record` is a preset record (68 bytes) or a tour point (69 bytes).
    virtual int32_t PTZControl(int32_t loginHandle, int32_t command, int32_t channel,
                               const PtzParams* params, const uint8_t* record,
                               int32_t unusedRecordLength, int32_t unusedFlag) = 0;
    // 10. The talk handle, 0 on failure.
    virtual int32_t StartTalk(int32_t loginHandle, int32_t unused, TalkDataCallback callback,
                              void* user) = 0;
    // 11.
    virtual int32_t StopTalk(int32_t talkHandle, int32_t unused) = 0;
    // 12.
    virtual bool SendTalkData(int32_t talkHandle, const char* buffer, int32_t length) = 0;
    // 13.
    virtual int32_t GetRecordFileList(RecordFileQuery query, RecordListCallback callback,
                                      void* context) = 0;
    // 14. The playback handle (non-zero), 0 on failure.
    virtual int32_t PlayBackByFile(int32_t loginHandle, int32_t channel, const RecordFileRow* file,
                                   TransferProgressCallback progress, StreamDataCallback data,
                                   void* user) = 0;
    // 15. The download handle (non-zero), 0 on failure.
    virtual int32_t DownloadByFile(int32_t loginHandle, int32_t channel, const RecordFileRow* file,
                                   const char* localPath, TransferProgressCallback progress,
                                   void* user) = 0;
    // 16. start and end: seconds since 1970.
    virtual int32_t PlayBackByTime(int32_t loginHandle, int32_t channel, uint32_t start, uint32_t end,
                                   TransferProgressCallback progress, StreamDataCallback data,
                                   void* user, int32_t unused) = 0;
    // 17.
    virtual int32_t PausePlayback(int32_t playHandle, int32_t unused1, int32_t unused2,
                                  bool pause) = 0;
    // 18.
    virtual bool StopPlayBack(int32_t playHandle, int32_t unused1, int32_t unused2) = 0;
    // 19.
    virtual bool StopDownload(int32_t downloadHandle, int32_t unused1, int32_t unused2) = 0;
    // 20.
    virtual int32_t PlayBackControl(int32_t playHandle, int32_t value, int32_t unused1,
                                    int32_t unused2, int32_t unused3) = 0;
    // 21. *count: in the capacity of `records`, out the devices written.
    virtual bool SearchLanDevice(Tessel_LanDeviceInfo* records, int32_t unused, int32_t* count,
                                 int32_t waitMs) = 0;
    // 22. The device clock follows the PC clock.
    virtual int32_t SyncDeviceTime(int32_t loginHandle) = 0;
    // 23. The upgrade handle, 0 on failure.
    virtual int32_t StartUpgrade(int32_t loginHandle, UpgradeProgressCallback progress,
                                 const char* filePath, void* user) = 0;
    // 24.
    virtual int32_t GetUpgradeState(int32_t upgradeHandle) = 0;
    // 25.
    virtual bool CloseUpgradeHandle(int32_t upgradeHandle) = 0;
    // 26. Re-addresses a LAN device by broadcast.
    virtual bool SetLanDeviceNetwork(const ModifyIpRequest* request) = 0;
    // 27. Device messages of the login flow while it is on.
    virtual bool SetOnOff(int32_t loginHandle, bool on) = 0;
    // 28. Second read form (the device log): `query` is the 72-byte log
    // query, `buffer` takes 20484 bytes. 1 on success, else a failure code.
    virtual int32_t GetConfigEx(int32_t loginHandle, const void* query, void* buffer,
                                int32_t unused1, int32_t unused2) = 0;
    // 29.
    virtual bool RebootDevice(int32_t loginHandle) = 0;
    // 30. kind STATUS_CALLBACK_DEVICE_MESSAGE takes a DeviceMessageCallback,
    // STATUS_CALLBACK_DISCONNECTION a DisconnectionCallback (AsStatusCallback).
    virtual void SetStatusCallback(int32_t kind, StatusCallback callback, void* user) = 0;

    // The stream handle map: where each open stream's data goes.
    // 0 and the target, or -1 when the handle is unknown.
    int FindHandle(int32_t streamHandle, StreamTarget* target) const;
    // 0, or -1 when the handle is unknown.
    int EraseHandle(int32_t streamHandle);
    // Inserts or overwrites; 0.
    int SetHandle(int32_t streamHandle, const StreamTarget& target);

private:
    mutable std::mutex m_mapMutex;
    std::map<int32_t, StreamTarget> m_handles;
};
