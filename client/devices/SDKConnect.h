#pragma once
// The connection of device family 0, over the device library Brisca: logins,
// live streams, configuration blocks, PTZ, talk, remote files, LAN search and
// network change, firmware upgrade, clock and reboot. The library's
// notifications (disconnections, status notices, device messages, stream
// data) come on its own threads through the relays below and go on, on those
// threads, to the callbacks the library's modules registered.
//
// Brisca is one library per process: only one CSDKConnect may exist at a
// time (the factory's singleton; tests make their own).

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "BriscaApi.h"
#include "DecodeChannel.h"
#include "MyThread.h"
#include "SocketInterFace.h"
#include "ThreadExitFence.h"

class CSDKConnect : public ISocketInterFace {
public:
    // Turns a host name into a dotted IPv4 text; false when it does not resolve.
    using NameResolver = std::function<bool(const std::string& name, std::string* dotted)>;

    explicit CSDKConnect(const BriscaApi& sdk = BriscaApi(), NameResolver resolver = NameResolver());
    ~CSDKConnect() override;

    // Writes into `result`: LoginState, Channel and DigitChannel (analog and
    // digital channels), AlarmChannel (alarm inputs), Reserved1 (alarm
    // outputs) and DevType (the device's own type number). The address form
    // logs in with the record's Reserved2 as the library's login kind.
    int32_t ConnectDevice(Tessel_DeviceInfo device, Tessel_DeviceInfo* result) override;
    bool DisconnectDevice(int32_t loginHandle) override;
    int32_t ConnectChanel(int32_t loginHandle, int32_t channel, int32_t streamType,
                          quintptr windowHandle, StreamDataCallback callback, void* user) override;
    bool DisconnectChannel(int32_t streamHandle, int32_t, int32_t) override;
    int32_t GetConfig(int32_t loginHandle, int32_t, int32_t command, int32_t channel, void* buffer,
                      int32_t size, int32_t* returned) override;
    int32_t SetConfig(int32_t loginHandle, int32_t, int32_t command, int32_t channel,
                      const void* buffer, int32_t size) override;
    bool ReservedCommand(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) override;
    int32_t ForwardCommand(int32_t loginHandle, int32_t channel, int32_t streamType) override;
    int32_t PTZControl(int32_t loginHandle, int32_t command, int32_t channel, const PtzParams* params,
                       const uint8_t* record, int32_t, int32_t) override;
    int32_t StartTalk(int32_t loginHandle, int32_t, TalkDataCallback callback, void* user) override;
    int32_t StopTalk(int32_t talkHandle, int32_t) override;
    bool SendTalkData(int32_t talkHandle, const char* buffer, int32_t length) override;
    int32_t GetRecordFileList(RecordFileQuery query, RecordListCallback callback,
                              void* context) override;
    int32_t PlayBackByFile(int32_t loginHandle, int32_t, const RecordFileRow* file,
                           TransferProgressCallback progress, StreamDataCallback data,
                           void* user) override;
    int32_t DownloadByFile(int32_t loginHandle, int32_t, const RecordFileRow* file,
                           const char* localPath, TransferProgressCallback progress,
                           void* user) override;
    int32_t PlayBackByTime(int32_t loginHandle, int32_t channel, uint32_t start, uint32_t end,
                           TransferProgressCallback progress, StreamDataCallback data, void* user,
                           int32_t) override;
    int32_t PausePlayback(int32_t playHandle, int32_t, int32_t, bool pause) override;
    bool StopPlayBack(int32_t playHandle, int32_t, int32_t) override;
    bool StopDownload(int32_t downloadHandle, int32_t, int32_t) override;
    int32_t PlayBackControl(int32_t playHandle, int32_t value, int32_t, int32_t, int32_t) override;
    bool SearchLanDevice(Tessel_LanDeviceInfo* records, int32_t, int32_t* count,
                         int32_t waitMs) override;
    int32_t SyncDeviceTime(int32_t loginHandle) override;
    int32_t StartUpgrade(int32_t loginHandle, UpgradeProgressCallback progress, const char* filePath,
                         void* user) override;
    int32_t GetUpgradeState(int32_t upgradeHandle) override;
    bool CloseUpgradeHandle(int32_t upgradeHandle) override;
    bool SetLanDeviceNetwork(const ModifyIpRequest* request) override;
    bool SetOnOff(int32_t loginHandle, bool on) override;
    int32_t GetConfigEx(int32_t loginHandle, const void* query, void* buffer, int32_t,
                        int32_t) override;
    bool RebootDevice(int32_t loginHandle) override;
    void SetStatusCallback(int32_t kind, StatusCallback callback, void* user) override;

    // 31. True while a firmware upgrade is inside the library; status
    // notices that arrive meanwhile are dropped.
    virtual bool IsUpgrading();

    // Waits the library is given.
    static constexpr int kConnectWaitMs = 5000;
    static constexpr int kConfigWaitMs = 3000;
    static constexpr int kLongConfigWaitMs = 15000;   // command kLongConfigCommand
    static constexpr int kLongConfigCommand = 134;
    static constexpr int kLogReadWaitMs = 4000;
    static constexpr int kLogBlockBytes = 20484;
    static constexpr int kRebootWaitMs = 4000;
    static constexpr int kNetworkChangeWaitMs = 5000;
    static constexpr int kSearchBufferBytes = 120000;
    // Device message types of the library -> alarm types (AlarmType).
    static int32_t AlarmTypeOf(int32_t messageType);
    // Login error of the library -> login state (DeviceLoginState, 0 unknown).
    static int32_t LoginStateOf(int32_t loginError);

private:
    struct Callbacks {
        DeviceMessageCallback message = nullptr;
        void* messageUser = nullptr;
        DisconnectionCallback disconnection = nullptr;
        void* disconnectionUser = nullptr;
    };
    Callbacks callbacks() const;
    void NotifyDisconnection(int32_t loginHandle) const;
    int32_t Login(const std::string& target, const Tessel_DeviceInfo& device, const char* user,
                  BRISCA_DEVICEINFO* info, int32_t* error, int32_t kind);

    static void TESSEL_CALL OnDisconnect(int32_t loginHandle, int32_t, int32_t, void* self);
    static void TESSEL_CALL OnStatus(int32_t loginHandle, int32_t state, int32_t, void* self);
    static int TESSEL_CALL OnMessage(int32_t loginHandle, const char* buffer, int32_t length,
                                     void* self);
    static void TESSEL_CALL OnStreamData(int32_t streamHandle, int32_t dataType,
                                         const uint8_t* buffer, int32_t length, void* self);
    static void TESSEL_CALL OnRoundEnd(void* self);
    static void TESSEL_CALL RecordListWork(void* self);

    const BriscaApi m_sdk;
    // Live data stays in the library's blocks on its way to the player.
    const HeldInputSource m_heldInput{m_sdk.HoldRealData, m_sdk.ReleaseRealData};
    const NameResolver m_resolve;
    std::mutex m_connectionMutex;   // held for the whole of ConnectChanel
    std::mutex m_sdkMutex;          // logout, stream start and stream stop
    mutable std::mutex m_callbackMutex;
    Callbacks m_callbacks;
    std::atomic<int> m_upgrades{0}; // upgrades inside the library now

    // The record-list job: the query copy the worker frees.
    std::mutex m_recordListMutex;
    RecordListCallback m_recordListCallback = nullptr;
    void* m_recordListContext = nullptr;
    std::unique_ptr<RecordFileQuery> m_recordListQuery;
    CMyThread m_worker;
    ThreadExitFence m_workerExit;
};
