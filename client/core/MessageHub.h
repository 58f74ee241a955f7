#pragma once
// The meeting point of the exported API, the event pump and the module
// threads: events on their way up to the pump, requests of the API side that
// wait for their responses, the play state of every window, the open lock,
// the round-robin state and the caller's event callback.

#include <QMap>

#include <array>
#include <atomic>
#include <condition_variable>
#include <mutex>

#include "LockedMap.h"
#include "ModuleMessage.h"
#include "PlayWndState.h"
#include "TesselTypes.h"

class CLogicMdl;
class CModuleFactory;

constexpr int kPlaybackWindows = 64;  // playback states 0-63, made with the hub
constexpr int kRobinWindows = 9;      // round-robin states 0-8

class CMessageHub {
public:
    // The singleton, created on first use. The first call comes from
    // Tessel_Client_Init before any worker thread exists.
    static CMessageHub* Instance();
    // Deletes the singleton (the router first, which stops every module thread).
    static void Destroy();

    // The router, created (with its modules, started) on first use.
    CLogicMdl* GetLogicMdl();
    // The factory the router is made with on first use (null: the real
    // modules). Tests set it before the router exists; the object stays the caller's.
    static void SetModuleFactory(CModuleFactory* factory);

    // The router if it exists; never creates it.
    CLogicMdl* PeekLogicMdl() const { return m_logic.load(); }

    // Events for the pump, delivered in ascending event number.
    int PostEvent(const ClientMessage& event);
    int PopEvent(ClientMessage* out);
    // Waits up to `timeoutMs` for an event when none is waiting.
    void WaitForEvent(int timeoutMs);

    // Requests of the API side: gives the message the next sequence id
    // (written into `request`) and remembers a copy until its answer comes,
    // for at most kPendingLifeSeconds (the longest device wait is 300 s):
    // a request that is never answered does not stay for ever.
    static constexpr int64_t kPendingLifeSeconds = 900;
    void AddPendingRequest(ClientMessage& request);
    int TakePendingRequest(int sequenceId, ClientMessage* out);
    int PendingRequestCount() const { return m_pending.Size(); }
    // Replaces the clock of the pending requests' life (seconds, monotonic);
    // null restores the real one.
    static void SetPendingClockForTest(int64_t (*clock)());

    // Live windows (registered by the API side).
    void CreateLiveWnd(quintptr handle, int wndNo);
    PlayWndState* GetLiveWnd(int wndNo);
    PlayWndState* FindLiveWndByHandle(quintptr handle);
    // Walks the live windows in number order with the hub's one cursor.
    PlayWndState* FirstLiveWnd();
    PlayWndState* NextLiveWnd();
    // The first live window (by number) bound (use 1) to that device and channel.
    PlayWndState* FindLiveWndByChannel(int deviceId, int channel);
    // The first live window in use that shows any channel of the device.
    PlayWndState* FindLiveWndByDevice(int deviceId);

    void CreatePlaybackWnd(quintptr handle, int wndNo);
    PlayWndState* GetPlaybackWnd(int wndNo);
    PlayWndState* GetRobinWnd(int index);

    // Set while every live video is being closed; live opens give up meanwhile.
    void LockOpen() { m_openLocked = true; }
    void UnlockOpen() { m_openLocked = false; }
    bool IsOpenLocked() const { return m_openLocked; }

    // Round-robin tour: active 1 while it runs; mode is the tour layout (1 or 4).
    std::atomic<int32_t> robinActive{0};
    std::atomic<int32_t> robinMode{0};
    std::atomic<int32_t> robinWord{0};

    // Nothing fills this table; taking always answers -1 today.
    int TakeKeyedEntry(int key, std::array<int32_t, 5>* out);

    // The caller's callback and its user word, set by Tessel_Client_Init.
    void SetCallback(Tessel_EventCallback callback, void* user);
    // Calls the callback on this thread, holding no lock; 0 without one.
    int NotifyCaller(int32_t category, int32_t type, int32_t device, int32_t channel,
                     int32_t value, intptr_t data1, intptr_t data2, int32_t extra);

private:
    CMessageHub();
    ~CMessageHub();
    CMessageHub(const CMessageHub&) = delete;
    CMessageHub& operator=(const CMessageHub&) = delete;

    std::mutex m_eventMutex;
    std::condition_variable m_eventArrived;
    QMap<int, ClientMessage> m_events;
    QAtomicInt m_eventCounter{0};

    struct PendingRequest {
        ClientMessage request;
        int64_t since = 0;  // seconds of the pending clock
    };
    LockedMap<int, PendingRequest> m_pending;  // requests of the API side, by sequence id
    std::atomic<int64_t> m_lastPendingSweep{0};
    QAtomicInt m_sequenceCounter{0};

    std::mutex m_logicMutex;
    std::atomic<CLogicMdl*> m_logic{nullptr};

    // The window maps are filled while other threads look windows up, so one
    // mutex guards them; the states themselves are never moved or freed.
    mutable std::mutex m_windowMutex;
    int m_liveCursor = -1;  // window number last returned by the walk
    QMap<int, PlayWndState*> m_liveWnds;
    QMap<quintptr, PlayWndState*> m_wndsByHandle;
    PlayWndState* m_robinWnds[kRobinWindows];
    QMap<int, PlayWndState*> m_playbackWnds;

    LockedMap<int, std::array<int32_t, 5>> m_keyed;

    std::atomic<bool> m_openLocked{false};

    std::mutex m_callbackMutex;
    Tessel_EventCallback m_callback = nullptr;
    void* m_callbackUser = nullptr;
};
