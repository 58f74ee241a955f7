/*
 * Turns queued device alarms into MC_ALARM_READY events on one worker thread. PushEvent appends
 * and wakes run, which takes the oldest message, builds the event and posts it to CMessageHub. The
 * turn mutex is held from the take until the post returns, so DropQueued can wait for a message in
 * hand.
 */
#include "AlarmHandle.h"

#include "MessageCodes.h"
#include "MessageHub.h"
#include "PlayWndState.h"

CAlarmHandle* CAlarmHandle::Instance()
{
    static std::mutex mutex;
    static CAlarmHandle* handle = nullptr;
    std::lock_guard<std::mutex> lock(mutex);
    if (!handle) {
        handle = new CAlarmHandle;
        handle->start(QThread::InheritPriority);
    }
    return handle;
}

CAlarmHandle::CAlarmHandle() = default;

CAlarmHandle::~CAlarmHandle()
{
    Stop();
    std::lock_guard<std::mutex> lock(m_queueMutex);
    m_queue.clear();
}

void CAlarmHandle::PushEvent(const ClientMessage& event)
{
    std::lock_guard<std::mutex> lock(m_queueMutex);
    m_queue.append(event);
    m_queueWake.notify_one();
}

bool CAlarmHandle::Stop(unsigned long timeoutMs)
{
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        m_queue.clear();
        // Set under the queue mutex; otherwise run could test its wait condition, miss the flag
        // and sleep through the notification.
        m_stop = true;
        m_queueWake.notify_all();
    }
    // On a timeout the worker may still be running, so the fence is not told of a join.
    if (!wait(timeoutMs))
        return false;
    m_exitFence.Joined();
    return true;
}

void CAlarmHandle::DropQueued()
{
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        m_queue.clear();
    }
    // Waits out a message already taken. Calling this on the worker during its turn would block it
    // on its own mutex.
    std::lock_guard<std::mutex> turn(m_turnMutex);
}

ClientMessage CAlarmHandle::AlarmReadyEvent(const ClientMessage& alarm)
{
    ClientMessage ready;
    ready.words[kWordCode] = MC_ALARM_READY;
    ready.words[kWordKind] = MSG_EVENT;
    // The window that shows the alarm's channel, else one that shows its
    // device (a recorder's window shows one of its channels), else none (-1).
    CMessageHub* hub = CMessageHub::Instance();
    const PlayWndState* window = hub->FindLiveWndByChannel(alarm.words[10], alarm.words[4]);
    if (!window)
        window = hub->FindLiveWndByDevice(alarm.words[10]);
    ready.words[10] = window ? window->WndNo() : -1;
    ready.words[4] = 0;
    ready.words[5] = alarm.words[5];   // alarm type
    ready.words[11] = alarm.words[11]; // alarm time
    ready.words[12] = alarm.words[6];  // alarm state
    return ready;
}

void CAlarmHandle::run()
{
    while (!m_stop) {
        ClientMessage message;
        std::unique_lock<std::mutex> turn(m_turnMutex, std::defer_lock);
        {
            std::unique_lock<std::mutex> lock(m_queueMutex);
            m_queueWake.wait(lock, [this] { return !m_queue.isEmpty() || m_stop.load(); });
            // Stop wins over waiting messages: whatever is still queued is not posted.
            if (m_stop)
                break;
            message = m_queue.takeFirst();
            // Taken before the queue's lock goes: DropQueued waits for it.
            turn.lock();
        }
        if (message.Code() != MC_DEVICE_ALARM)
            continue;  // only device alarms are turned
        CMessageHub::Instance()->PostEvent(AlarmReadyEvent(message));
    }
    m_exitFence.Leave();
}
