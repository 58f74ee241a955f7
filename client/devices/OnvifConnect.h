#pragma once
// The connection of device family 1 (camera web services), over the library
// Partola: logins, live streams, PTZ, LAN discovery, clock and reboot. The
// library reports no stream loss of its own, so a keep-alive worker declares
// a device gone when one of its streams has delivered nothing for more than
// 20 seconds, and again every 20 seconds until the stream is closed.
//
// One COnvifConnect at a time per process (the factory's singleton; tests
// make their own).

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>

#include "MyThread.h"
#include "PartolaApi.h"
#include "SocketInterFace.h"
#include "ThreadExitFence.h"

class COnvifConnect : public ISocketInterFace {
public:
    // Turns a host name into a dotted IPv4 text; false when it does not resolve.
    using NameResolver = std::function<bool(const std::string& name, std::string* dotted)>;
    // Seconds since 1970 for the keep-alive rule; the worker makes one pass
    // each time this clock has moved on by a second.
    using Clock = std::function<int64_t()>;

    explicit COnvifConnect(const PartolaApi& api = PartolaApi(), NameResolver resolver = NameResolver(),
                           Clock clock = Clock());
    ~COnvifConnect() override;

    // Writes LoginState, Channel, DigitChannel and AlarmChannel into `result`.
    int32_t ConnectDevice(Tessel_DeviceInfo device, Tessel_DeviceInfo* result) override;
    bool DisconnectDevice(int32_t loginHandle) override;
    int32_t ConnectChanel(int32_t loginHandle, int32_t channel, int32_t streamType, quintptr windowHandle,
                          StreamDataCallback callback, void* user) override;
    bool DisconnectChannel(int32_t streamHandle, int32_t, int32_t) override;
    int32_t GetConfig(int32_t, int32_t, int32_t, int32_t, void*, int32_t, int32_t*) override;
    int32_t SetConfig(int32_t, int32_t, int32_t command, int32_t channel, const void* buffer,
                      int32_t size) override;
    bool ReservedCommand(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) override;
    int32_t ForwardCommand(int32_t loginHandle, int32_t channel, int32_t streamType) override;
    int32_t PTZControl(int32_t loginHandle, int32_t command, int32_t channel, const PtzParams* params,
                       const uint8_t* record, int32_t, int32_t) override;
    int32_t StartTalk(int32_t, int32_t, TalkDataCallback, void*) override;
    int32_t StopTalk(int32_t, int32_t) override;
    bool SendTalkData(int32_t, const char*, int32_t) override;
    int32_t GetRecordFileList(RecordFileQuery, RecordListCallback, void*) override;
    int32_t PlayBackByFile(int32_t, int32_t, const RecordFileRow*, TransferProgressCallback, StreamDataCallback,
                           void*) override;
    int32_t DownloadByFile(int32_t, int32_t, const RecordFileRow*, const char*, TransferProgressCallback,
                           void*) override;
    int32_t PlayBackByTime(int32_t, int32_t, uint32_t, uint32_t, TransferProgressCallback, StreamDataCallback,
                           void*, int32_t) override;
    int32_t PausePlayback(int32_t, int32_t, int32_t, bool) override;
    bool StopPlayBack(int32_t, int32_t, int32_t) override;
    bool StopDownload(int32_t, int32_t, int32_t) override;
    int32_t PlayBackControl(int32_t, int32_t, int32_t, int32_t, int32_t) override;
    bool SearchLanDevice(Tessel_LanDeviceInfo* records, int32_t, int32_t* count, int32_t waitMs) override;
    int32_t SyncDeviceTime(int32_t loginHandle) override;
    int32_t StartUpgrade(int32_t, UpgradeProgressCallback, const char*, void*) override;
    int32_t GetUpgradeState(int32_t) override;
    bool CloseUpgradeHandle(int32_t) override;
    bool SetLanDeviceNetwork(const ModifyIpRequest*) override;
    bool SetOnOff(int32_t loginHandle, bool on) override;
    int32_t GetConfigEx(int32_t, const void*, void*, int32_t, int32_t) override;
    bool RebootDevice(int32_t loginHandle) override;
    void SetStatusCallback(int32_t kind, StatusCallback callback, void* user) override;

    static constexpr int kConnectWaitMs = 5000;
    static constexpr int kSilenceSeconds = 20;  // a stream quiet for longer means the device is gone
    static constexpr int kEntryBytes = 720;     // one discovery entry of the library

    // The library's PTZ command for ours.
    static int32_t TranslatePtzCommand(int32_t command);
    // The identifier of a discovered device without a serial: its MAC read
    // as a number plus 5, "%012llx", digested (MD5String mode 0).
    static std::string IdentifierFromMac(const char* mac);
    // Fills one LAN device record from a 720-byte discovery entry.
    static void FillLanRecord(const uint8_t* entry, Tessel_LanDeviceInfo* record);

    // Keep-alive passes made so far (tests step the clock and wait for them).
    int keepAlivePasses() const { return m_passes.load(); }

private:
    struct KeepAliveEntry {
        int32_t seen = 0;
        int64_t activity = 0;  // seconds since 1970; 0 not yet set
        int32_t data = 0;
        int32_t streamHandle = 0;
        int32_t loginHandle = 0;
        bool keyed = false;  // a key frame was delivered: the stream may go on from here
    };
    void NotifyDisconnection(int32_t loginHandle);
    void KeepAlivePass();
    static void TESSEL_CALL KeepAliveWork(void* self);
    static int OnEvent(int32_t loginHandle, int32_t, int32_t, void* self);
    static void OnStream(int32_t streamHandle, const PARTOLA_FRAMEINFO* info, const uint8_t* buffer,
                         int32_t length, void* self);

    const PartolaApi m_api;
    const NameResolver m_resolve;
    const bool m_clockIsSystem;  // before m_clock, which takes the caller's clock
    const Clock m_clock;
    std::mutex m_connectionMutex;  // held for the whole of ConnectChanel
    CMyThread m_worker;
    ThreadExitFence m_workerExit;
    std::atomic<bool> m_stop{true};
    std::mutex m_workerMutex;  // with m_workerWake: the stop ends the worker's wait
    std::condition_variable m_workerWake;
    std::atomic<int> m_passes{0};
    std::mutex m_keepAliveMutex;
    std::map<int32_t, KeepAliveEntry> m_keepAlive;
    std::mutex m_callbackMutex;
    DisconnectionCallback m_disconnection = nullptr;
    void* m_disconnectionUser = nullptr;
};
