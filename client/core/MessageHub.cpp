/*
 * Passes events up to the pump, matches API requests with their answers and keeps the state of
 * every window, all behind one singleton. Events enter through PostEvent and leave through
 * WaitForEvent and PopEvent, while AddPendingRequest stamps a request with the id by which
 * TakePendingRequest later finds it. The event queue, the window maps, the creation of the router
 * and the caller's callback have a mutex each, and no method here locks more than one of them.
 * Teardown deletes the router before the window states, because module threads may use those
 * states until they stop.
 */
#include "MessageHub.h"

#include "LogicMdl.h"

#include <QDebug>

#include <chrono>

namespace {
std::atomic<CMessageHub*> g_hub{nullptr};
std::atomic<CModuleFactory*> g_moduleFactory{nullptr};
}

CMessageHub* CMessageHub::Instance()
{
    CMessageHub* hub = g_hub.load();
    if (!hub) {
        hub = new CMessageHub;
        g_hub = hub;
    }
    return hub;
}

void CMessageHub::Destroy()
{
    // The pointer stays valid while the destructor stops the module threads,
    // so a module that reaches the hub during its last message finds it whole.
    CMessageHub* hub = g_hub.load();
    delete hub;
    g_hub = nullptr;
}

CMessageHub::CMessageHub()
{
    // These states exist before a window is registered, so CreatePlaybackWnd only has to set the
    // handle for numbers 0 to 63.
    for (int i = 0; i < kPlaybackWindows; ++i)
        m_playbackWnds.insert(i, new PlayWndState(i));
    for (int i = 0; i < kRobinWindows; ++i)
        m_robinWnds[i] = new PlayWndState(i);
}

CMessageHub::~CMessageHub()
{
    // The exchange clears the pointer before the deletion begins, so PeekLogicMdl already returns
    // null while the modules stop.
    delete m_logic.exchange(nullptr);
    // Nothing uses a window state once the modules have stopped.
    qDeleteAll(m_liveWnds);
    qDeleteAll(m_playbackWnds);
    for (PlayWndState* state : m_robinWnds)
        delete state;
}

void CMessageHub::SetModuleFactory(CModuleFactory* factory)
{
    g_moduleFactory = factory;
}

CLogicMdl* CMessageHub::GetLogicMdl()
{
    CLogicMdl* logic = m_logic.load();
    if (logic)
        return logic;
    // Only callers that found no router get here. The second test under the lock keeps two of them
    // from each creating one, and m_logic is set only after the constructor has returned. The
    // mutex is not recursive, so that constructor must not call GetLogicMdl on this thread.
    std::lock_guard<std::mutex> lock(m_logicMutex);
    if (!m_logic.load())
        m_logic = new CLogicMdl(g_moduleFactory.load());
    return m_logic.load();
}

int CMessageHub::PostEvent(const ClientMessage& event)
{
    // The number is drawn before the lock: racing producers may insert out of
    // order, but the pump always takes the lowest number.
    const int number = m_eventCounter.fetchAndAddOrdered(1) + 1;
    std::lock_guard<std::mutex> lock(m_eventMutex);
    m_events.insert(number, event);
    m_eventArrived.notify_all();
    return number;
}

// Takes the waiting event with the lowest number, which is the first key of the sorted map. With
// nothing waiting it returns -1 and leaves `out` untouched.
int CMessageHub::PopEvent(ClientMessage* out)
{
    std::lock_guard<std::mutex> lock(m_eventMutex);
    auto first = m_events.begin();
    if (first == m_events.end())
        return -1;
    *out = first.value();
    m_events.erase(first);
    return 0;
}

void CMessageHub::WaitForEvent(int timeoutMs)
{
    std::unique_lock<std::mutex> lock(m_eventMutex);
    // The test and the wait share the lock with PostEvent, so an event cannot slip in unnoticed
    // between them. The wait has no predicate and may end early, so a return does not promise an
    // event: the result of PopEvent decides.
    if (m_events.isEmpty())
        m_eventArrived.wait_for(lock, std::chrono::milliseconds(timeoutMs));
}

namespace {

std::atomic<int64_t (*)()> g_pendingClock{nullptr};

int64_t PendingNow()
{
    if (int64_t (*clock)() = g_pendingClock.load())
        return clock();
    // The steady clock does not follow changes of the system time, so setting the clock neither
    // ages nor revives a request.
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

void CMessageHub::SetPendingClockForTest(int64_t (*clock)())
{
    g_pendingClock = clock;
}

void CMessageHub::AddPendingRequest(ClientMessage& request)
{
    const int id = m_sequenceCounter.fetchAndAddOrdered(1) + 1;
    // The id goes in before the copy is stored, so the remembered request carries it too.
    request.words[kWordSequence] = id;
    const int64_t now = PendingNow();
    m_pending.Insert(id, PendingRequest{request, now});
    // At most one sweep a minute drops the requests that outlived their life.
    int64_t last = m_lastPendingSweep.load();
    // With the last sweep at 970, a call at 1000 returns here and one at 1030 goes on. A clock
    // that moved backwards also leads to a sweep, and the exchange lets just one of several
    // threads that read the same `last` do it.
    if ((now >= last && now - last < 60) || !m_lastPendingSweep.compare_exchange_strong(last, now))
        return;
    m_pending.WithMap([now](QMap<int, PendingRequest>& map) {
        for (auto it = map.begin(); it != map.end();) {
            // A request aged exactly 900 seconds stays; at 901 it goes.
            if (now - it->since > kPendingLifeSeconds) {
                qDebug("CMessageHub: request %d (sequence %d) was never answered", it->request.Code(), it.key());
                it = map.erase(it);
            } else {
                ++it;
            }
        }
    });
}

// An answer that comes after the sweep dropped its request gets -1 here, and `out` is then left as
// it was.
int CMessageHub::TakePendingRequest(int sequenceId, ClientMessage* out)
{
    PendingRequest pending;
    if (m_pending.Take(sequenceId, &pending) != 0)
        return -1;
    *out = pending.request;
    return 0;
}

void CMessageHub::CreateLiveWnd(quintptr handle, int wndNo)
{
    std::lock_guard<std::mutex> lock(m_windowMutex);
    PlayWndState* state = m_liveWnds.value(wndNo, nullptr);
    if (state) {
        // The window got a new native handle: the handle map follows it.
        const quintptr old = state->wndHandle;
        // Another window may have registered the old handle since. If windows 0 and 1 both
        // registered handle 100, the entry belongs to window 1 and must survive when window 0
        // moves to 200.
        if (m_wndsByHandle.value(old, nullptr) == state)
            m_wndsByHandle.remove(old);
    } else {
        state = new PlayWndState(wndNo);
        m_liveWnds.insert(wndNo, state);
    }
    state->SetWndHandle(handle);
    m_wndsByHandle.insert(handle, state);
}

PlayWndState* CMessageHub::GetLiveWnd(int wndNo)
{
    std::lock_guard<std::mutex> lock(m_windowMutex);
    return m_liveWnds.value(wndNo, nullptr);
}

PlayWndState* CMessageHub::FindLiveWndByHandle(quintptr handle)
{
    std::lock_guard<std::mutex> lock(m_windowMutex);
    return m_wndsByHandle.value(handle, nullptr);
}

PlayWndState* CMessageHub::FirstLiveWnd()
{
    std::lock_guard<std::mutex> lock(m_windowMutex);
    auto it = m_liveWnds.begin();
    if (it == m_liveWnds.end())
        return nullptr;
    m_liveCursor = it.key();
    return it.value();
}

// Continues after the last number returned, so with windows 0, 2 and 5 a cursor of 2 leads to 5.
// The cursor is shared: a second walk started before the first ends moves the position of both.
PlayWndState* CMessageHub::NextLiveWnd()
{
    std::lock_guard<std::mutex> lock(m_windowMutex);
    auto it = m_liveWnds.upperBound(m_liveCursor);
    if (it == m_liveWnds.end())
        return nullptr;
    m_liveCursor = it.key();
    return it.value();
}

PlayWndState* CMessageHub::FindLiveWndByChannel(int deviceId, int channel)
{
    std::lock_guard<std::mutex> lock(m_windowMutex);
    // The map iterates in ascending window number, which makes the lowest match win. The mutex
    // guards the map and not the fields, so a binding can change as soon as the state is returned.
    for (PlayWndState* state : m_liveWnds) {
        if (state->use == 1 && state->deviceId == deviceId && state->channel == channel)
            return state;
    }
    return nullptr;
}

PlayWndState* CMessageHub::FindLiveWndByDevice(int deviceId)
{
    std::lock_guard<std::mutex> lock(m_windowMutex);
    for (PlayWndState* state : m_liveWnds) {
        if (state->use == 1 && state->deviceId == deviceId)
            return state;
    }
    return nullptr;
}

void CMessageHub::CreatePlaybackWnd(quintptr handle, int wndNo)
{
    std::lock_guard<std::mutex> lock(m_windowMutex);
    if (wndNo >= 0 && wndNo < kPlaybackWindows) {
        m_playbackWnds.value(wndNo)->SetWndHandle(handle);
        return;
    }
    // A number outside 0-63 gets a new state, which GetPlaybackWnd never
    // hands out; it replaces an earlier one of the same number.
    delete m_playbackWnds.take(wndNo);
    PlayWndState* state = new PlayWndState(wndNo);
    state->SetWndHandle(handle);
    m_playbackWnds.insert(wndNo, state);
}

PlayWndState* CMessageHub::GetPlaybackWnd(int wndNo)
{
    if (wndNo < 0 || wndNo >= kPlaybackWindows)
        return nullptr;
    std::lock_guard<std::mutex> lock(m_windowMutex);
    return m_playbackWnds.value(wndNo, nullptr);
}

PlayWndState* CMessageHub::GetRobinWnd(int index)
{
    if (index < 0 || index >= kRobinWindows)
        return nullptr;
    // No lock is needed, since the array is filled in the constructor and its pointers do not
    // change afterwards.
    return m_robinWnds[index];
}

int CMessageHub::TakeKeyedEntry(int key, std::array<int32_t, 5>* out)
{
    return m_keyed.Take(key, out);
}

void CMessageHub::SetCallback(Tessel_EventCallback callback, void* user)
{
    // Both values change under one lock, so NotifyCaller cannot pair a new callback with an old
    // user word.
    std::lock_guard<std::mutex> lock(m_callbackMutex);
    m_callback = callback;
    m_callbackUser = user;
}

int CMessageHub::NotifyCaller(int32_t category, int32_t type, int32_t device, int32_t channel,
                              int32_t value, intptr_t data1, intptr_t data2, int32_t extra)
{
    Tessel_EventCallback callback;
    void* user;
    {
        // Copying the pair lets the callback run unlocked, so it may itself call SetCallback. A
        // call already under way keeps the old pair, whose user data must therefore outlive it.
        std::lock_guard<std::mutex> lock(m_callbackMutex);
        callback = m_callback;
        user = m_callbackUser;
    }
    if (!callback)
        return 0;
    return callback(category, type, device, channel, value, data1, data2, extra, user);
}
