#pragma once
// The alarm queue: turns each device alarm (event 2) into event 5, which
// names the live window that shows the alarming channel (0 when none), and
// posts it into the hub's event map on its own thread.

#include <QList>
#include <QThread>

#include <atomic>
#include <climits>
#include <condition_variable>
#include <mutex>

#include "ModuleMessage.h"
#include "ThreadExitFence.h"

class CAlarmHandle : public QThread {
public:
    // The one instance, created (and its thread started) on first use. It
    // lives until the process ends.
    static CAlarmHandle* Instance();

    // Queues a copy of an alarm event. Any thread.
    void PushEvent(const ClientMessage& event);

    // Empties the queue, ends the thread and waits up to `timeoutMs` for it.
    bool Stop(unsigned long timeoutMs = ULONG_MAX);

    // Drops what is queued and returns once no alarm is being turned, so the
    // window states it reads can go (the library's end). Any thread.
    void DropQueued();

    // Event 5 for an event 2: the window that shows its device and channel.
    static ClientMessage AlarmReadyEvent(const ClientMessage& alarm);

protected:
    void run() override;

private:
    CAlarmHandle();
    ~CAlarmHandle() override;

    std::atomic<bool> m_stop{false};
    ThreadExitFence m_exitFence;
    std::mutex m_queueMutex;
    std::mutex m_turnMutex;  // held while one alarm is turned
    std::condition_variable m_queueWake;
    QList<ClientMessage> m_queue;
};
