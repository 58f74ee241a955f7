#pragma once
// The device-login module thread (module 7, codes 202-249 and 701): logs
// devices in and keeps them logged in.
//
// Besides its message loop it runs three workers: the login loop, which
// serves two queues of device identifiers (first queue before the retry
// queue, one device per round), probes reachability, moves a device found on
// the LAN under a clashing or foreign address to a free one, and logs it in
// through its family's connection; the alarm pump, which turns the devices'
// messages into alarm events for the API side; and an idle worker. The
// connections' disconnection notices mark devices disconnected.

#include <QList>
#include <QMap>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>

#include "MyThread.h"
#include "ProcessBase.h"
#include "ThreadExitFence.h"
#include "TesselTypes.h"

class ISocketInterFace;

// One device message waiting for the alarm pump.
struct AlarmQueueEntry {
    static constexpr int kPayloadBytes = 256;
    int32_t deviceId = 0;
    int32_t loginHandle = 0;
    uint8_t reserved[64] = {};
    int32_t alarmType = 0;           // AlarmType 0-6
    char payload[kPayloadBytes] = {};  // the device message as the connection delivered it
    int32_t length = 0;
};

// An IPv4 entry of one of the PC's network interfaces.
struct LocalInterface {
    QString address;  // dotted
    QString netmask;  // dotted
    bool up = false;
    bool loopback = false;
};

// What the login loop asks of its surroundings; tests replace each part.
struct LoginEnvironment {
    // One reachability probe (ICMP echo), true when answered in time.
    std::function<bool(const char* host, int timeoutMs)> ping;
    // The PC's interfaces in system order, each with its first IPv4 entry.
    std::function<QList<LocalInterface>()> interfaces;
    // Seconds since 1970 (the time of alarm events).
    std::function<int64_t()> clock;
};

class CLoginDeviceMdl : public CProcessBase {
public:
    // Login states of the data center's map.
    static constexpr int kStateUnknown = 0;
    static constexpr int kStateLoggedIn = 2;
    static constexpr int kStateDisconnected = 3;
    static constexpr int kPingTimeoutMs = 200;
    static constexpr int kRoundPauseMs = 100;
    static constexpr int kAlarmIdleMs = 1000;
    static constexpr int kIdleWorkerMs = 1000;
    static constexpr int kLoginInfoCommand = 9;
    static constexpr int kAutoNetworkRight = 5;
    static constexpr int kFirstFreeHost = 11;
    // At most this many device messages wait for the alarm pump; beyond,
    // the oldest is dropped (logged at the first drop and every 100th).
    static constexpr int kMaxQueuedAlarms = 1024;
    static constexpr int kDropLogInterval = 100;

    explicit CLoginDeviceMdl(CProcessBase* parent);
    ~CLoginDeviceMdl() override;

    // Replaces parts of the environment for every module made afterwards
    // and for those running (empty members: the real ping, interface list
    // and clock).
    static void SetEnvironment(const LoginEnvironment& environment);

    // Ends the message loop and the three workers.
    bool Stop(unsigned long timeoutMs = ULONG_MAX) override;

    // Queues a device for login (first queue); its video-open state becomes 1.
    virtual void QueueLogin(int deviceId);
    // Queues a device for a retried login.
    virtual void QueueRetryLogin(int deviceId);
    // Logs a device out and queues it for login again.
    virtual void ReloginDevice(int deviceId);
    // The P2P link behind `loginHandle` is gone (message 701): its device is
    // marked disconnected.
    virtual void OnDeviceOffline(int loginHandle);

    // Logs one device in: 0 logged in now, 1 already logged in, -1 no such
    // device or no connection, -2 the login failed. `changed` tells whether
    // the device record took new values from the login.
    int LoginDevice(int deviceId, bool* changed);
    // With a login handle: the link is gone (state 3, no login handle in the
    // record, queued again; nothing but the close when the device holds a
    // newer login). Without: an ordinary logout (state 0,
    // event 1).
    // Either way the link is closed and the capability record cleared. -1.
    int LogoutDevice(int deviceId, int32_t loginHandle = 0);

    // The identifiers of both queues, in order (tests).
    QList<int> FirstQueue() const;
    QList<int> RetryQueue() const;
    // Device messages waiting for the alarm pump (tests).
    int QueuedAlarms() const;

    int HandleRequest(const ModuleMessage& request) override;
    int HandleEvent(const ModuleMessage& event) override;
    int HandleResponse(const ModuleMessage& response, const ModuleMessage& request) override;

private:
    // What the module keeps of a logged-in device.
    struct Capability {
        int32_t deviceId = 0;
        int32_t loginHandle = 0;
    };

    static void TESSEL_CALL LoginLoop(void* self);
    static void TESSEL_CALL AlarmPump(void* self);
    static void TESSEL_CALL IdleWork(void* self);
    // One instance per family (DevFac): the handles are that family's.
    template <int32_t Family>
    static void TESSEL_CALL OnDisconnection(int32_t zero, int32_t loginHandle, void* self);
    template <int32_t Family>
    static void TESSEL_CALL OnDeviceMessage(int32_t loginHandle, int32_t alarmType, const char* message,
                                            int32_t length, void* self);

    void RunLoginLoop();
    void RunAlarmPump();
    // Appends a device message for the pump, dropping the oldest when full.
    void QueueAlarm(const AlarmQueueEntry& entry);
    // Takes the identifier to serve this round (it stays queued); false when
    // both queues are empty, after a short wait for work.
    bool NextQueued(int* deviceId);
    void RemoveFromQueues(int deviceId);
    // The round of `deviceId` is over: it leaves both queues, unless it was
    // queued anew while it was served and is not logged in (its link was
    // lost meanwhile).
    void EndRound(int deviceId);
    void Enqueue(int deviceId, bool retry);
    // Moves the device to a free LAN address when the search shows it there
    // or its address twice. False when the round ends here (retried later).
    bool TryReaddress(const Tessel_DeviceInfo& device);
    // The first free host address of the PC's subnet from .11 up; empty when none.
    QString FindFreeAddress(const LocalInterface& local) const;
    // The link behind `loginHandle` of `family` (-1: any) is lost: the
    // device's record and state say so, the API side hears it (event 1) and
    // so does the caller (1, 4).
    void MarkDisconnected(int32_t loginHandle, int32_t family = -1);
    // The record no longer holds `loginHandle` (its link is closed).
    void ForgetLoginHandle(int deviceId, int32_t loginHandle);
    // The device of `family` whose login is `loginHandle`, also while that
    // login is still being set up; 0 when none.
    int32_t DeviceOfLoginHandle(int32_t loginHandle, int32_t family);
    // Sends an event to the API side: code, word 10, word 11.
    void SendClientEvent(int32_t code, int32_t word10, int32_t word11 = 0);
    void StopWorkers();
    // The device family's connection, with this module's callbacks given.
    ISocketInterFace* LoginConnection(const Tessel_DeviceInfo& device);
    bool Ping(const char* host, int timeoutMs) const;
    bool Sleep(std::condition_variable& wake, std::mutex& mutex, int ms);

    static LoginEnvironment Environment();

    std::atomic<bool> m_loginStop{false};
    std::atomic<bool> m_alarmStop{false};
    CMyThread m_loginWorker;
    CMyThread m_alarmWorker;
    CMyThread m_idleWorker;
    ThreadExitFence m_loginExit;
    ThreadExitFence m_alarmExit;
    ThreadExitFence m_idleExit;

    mutable std::mutex m_queueMutex;
    std::condition_variable m_queueWake;
    QList<int> m_firstQueue;
    QList<int> m_retryQueue;
    int m_serving = 0;                 // the device of the login loop's round
    bool m_servingQueuedAgain = false;

    mutable std::mutex m_alarmMutex;
    std::condition_variable m_alarmWake;
    std::deque<AlarmQueueEntry> m_alarms;
    int64_t m_droppedAlarms = 0;

    std::mutex m_loginMutex;  // one login at a time (message thread and login loop)

    // Logins between their handle and the caller hearing of them (1, 4): a
    // link lost meanwhile is marked only after that, so the caller never sees
    // a lost device "logged in" again. Taken before the device lock.
    struct PendingLogin {
        int32_t deviceId = 0;
        int32_t family = 0;
        bool lost = false;  // the link went in the meantime
    };
    std::mutex m_pendingMutex;
    QMap<int32_t, PendingLogin> m_pendingLogins;

    std::mutex m_capabilityMutex;
    QMap<int32_t, Capability> m_capabilities;

    std::mutex m_idleMutex;
    std::condition_variable m_idleWake;
};
