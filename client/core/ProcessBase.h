#pragma once
// A module thread: a locked queue of module messages that its own thread
// runs one at a time through virtual handlers, the requests it sent and
// waits to have answered, and the messages it parks while it waits.

#include <QList>
#include <QThread>

#include <atomic>
#include <climits>
#include <condition_variable>
#include <mutex>

#include "LockedMap.h"
#include "ModuleMessage.h"
#include "ThreadExitFence.h"

class CProcessBase : public QThread {
public:
    // `parent` receives messages sent without a target and the automatic
    // responses. With `routeAll` every message goes to RouteMessage.
    CProcessBase(CProcessBase* parent, bool routeAll);
    ~CProcessBase() override;

    // Starts the thread (QThread::start).
    virtual void Start(QThread::Priority priority);
    // Ends the loop after the message being handled; waits up to `timeoutMs`.
    virtual bool Stop(unsigned long timeoutMs = ULONG_MAX);

    virtual int RouteMessage(const ModuleMessage& message);
    virtual int HandleRequest(const ModuleMessage& request);
    virtual int HandleEvent(const ModuleMessage& event);
    virtual int HandleResponse(const ModuleMessage& response, const ModuleMessage& request);

    // Appends a copy to this module's queue and wakes its thread. Any thread.
    int PostMessage(const ModuleMessage& message);
    // Posts to `target` (null: the parent). A request first gets this module's
    // next sequence id (written into `message`) and is remembered until its
    // response comes. -1 when there is neither target nor parent.
    int SendMessage(ModuleMessage& message, CProcessBase* target = nullptr);

    void AddPendingRequest(const ModuleMessage& request);
    int TakePendingRequest(int sequenceId, ModuleMessage* out);
    int PendingRequestCount() const { return m_pending.Size(); }
    // Parks a copy under a new key and returns the key.
    int AddOwnRequest(const ModuleMessage& message);
    int TakeOwnRequest(int key, ModuleMessage* out);

    // The response to `request`: its words 0-142 and slots, source and target
    // exchanged, kind response, `result` in word 3.
    static void BuildResponse(const ModuleMessage& request, ModuleMessage* response, int result);
    // Posts the response to `request` with `result` to the parent.
    void Answer(const ModuleMessage& request, int result);

    // 1 when the queue is empty, else handles one message and returns 0.
    int ProcessOneMessage();

    CProcessBase* Parent() const { return m_parent; }

protected:
    void run() override;
    // Runs a message through the handler of its kind; a request answered with
    // a non-zero result gets its automatic response.
    void DispatchByKind(const ModuleMessage& message);

private:
    std::atomic<bool> m_stop{false};
    ThreadExitFence m_exitFence;
    CProcessBase* const m_parent;
    const bool m_routeAll;

    std::mutex m_queueMutex;
    std::condition_variable m_queueNotEmpty;
    QList<ModuleMessage> m_queue;

    LockedMap<int, ModuleMessage> m_pending;  // requests sent, by sequence id
    QAtomicInt m_sequence{0};

    LockedMap<int, ModuleMessage> m_own;      // parked messages, by parking key
    QAtomicInt m_parking{0};
};
