/*
 * Runs a module's messages one at a time on its own thread and pairs each response with the
 * request that caused it. PostMessage queues a copy, run takes it off and either RouteMessage or
 * the handler of its kind receives it. SendMessage remembers requests so that DispatchByKind can
 * hand them back with their responses. Stop must have succeeded before the object is destroyed, as
 * a QThread may not be destroyed while it runs.
 */
#include "ProcessBase.h"

CProcessBase::CProcessBase(CProcessBase* parent, bool routeAll)
    : m_parent(parent), m_routeAll(routeAll)
{
}

CProcessBase::~CProcessBase()
{
    // Whatever is still queued is discarded unhandled.
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        m_queue.clear();
    }
    m_pending.Clear();
    m_own.Clear();
}

void CProcessBase::Start(QThread::Priority priority)
{
    start(priority);
}

// Messages still queued are not handled. On a timeout it returns false and the thread is still
// running. The stop flag is never reset, so a later Start would end at once.
bool CProcessBase::Stop(unsigned long timeoutMs)
{
    m_stop = true;
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        m_queueNotEmpty.notify_all();
    }
    if (!wait(timeoutMs))
        return false;
    m_exitFence.Joined();
    return true;
}

int CProcessBase::RouteMessage(const ModuleMessage&) { return 0; }
// The default result 0 means that a request no subclass handles gets no automatic response.
int CProcessBase::HandleRequest(const ModuleMessage&) { return 0; }
int CProcessBase::HandleEvent(const ModuleMessage&) { return 0; }
int CProcessBase::HandleResponse(const ModuleMessage&, const ModuleMessage&) { return 0; }

int CProcessBase::PostMessage(const ModuleMessage& message)
{
    std::lock_guard<std::mutex> lock(m_queueMutex);
    m_queue.append(message);
    m_queueNotEmpty.notify_one();
    return 0;
}

int CProcessBase::SendMessage(ModuleMessage& message, CProcessBase* target)
{
    if (!target)
        target = m_parent;
    if (!target)
        return -1;
    if (message.Kind() == MSG_REQUEST) {
        message.words[kWordSequence] = m_sequence.fetchAndAddOrdered(1) + 1;
        // The request is remembered before it is posted, because the target's thread may answer
        // before PostMessage returns.
        AddPendingRequest(message);
    }
    return target->PostMessage(message);
}

void CProcessBase::AddPendingRequest(const ModuleMessage& request)
{
    m_pending.Insert(request.Sequence(), request);
}

int CProcessBase::TakePendingRequest(int sequenceId, ModuleMessage* out)
{
    return m_pending.Take(sequenceId, out);
}

int CProcessBase::AddOwnRequest(const ModuleMessage& message)
{
    const int key = m_parking.fetchAndAddOrdered(1) + 1;
    m_own.Insert(key, message);
    return key;
}

int CProcessBase::TakeOwnRequest(int key, ModuleMessage* out)
{
    return m_own.Take(key, out);
}

// Serves handlers that returned 0 and finish later. The response goes to the parent, whichever
// module asked; its target word names the asker.
void CProcessBase::Answer(const ModuleMessage& request, int result)
{
    ModuleMessage response;
    BuildResponse(request, &response, result);
    if (m_parent)
        m_parent->PostMessage(response);
}

void CProcessBase::BuildResponse(const ModuleMessage& request, ModuleMessage* response, int result)
{
    // Words such as the code, sequence id and parking key survive the copy. A request from module
    // 0 to module 3 becomes a response from 3 to 0. Building it in a local lets `response` be the
    // request itself.
    ModuleMessage r = ModuleMessage::FromClient(request.ToClient());
    r.words[kWordSource] = request.Target();
    r.words[kWordTarget] = request.Source();
    r.words[kWordKind] = MSG_RESPONSE;
    r.words[kWordResult] = result;
    *response = r;
}

int CProcessBase::ProcessOneMessage()
{
    ModuleMessage message;
    {
        // The lock ends before the handler runs, so a handler can post to its own queue without
        // blocking itself.
        std::lock_guard<std::mutex> lock(m_queueMutex);
        if (m_queue.isEmpty())
            return 1;
        message = m_queue.takeFirst();
    }
    if (m_routeAll)
        RouteMessage(message);
    else
        DispatchByKind(message);
    return 0;
}

void CProcessBase::DispatchByKind(const ModuleMessage& message)
{
    switch (message.Kind()) {
    case MSG_REQUEST: {
        const int result = HandleRequest(message);
        // A result of 0 means the handler answers later, itself, or not at all.
        if (result != 0 && m_parent) {
            ModuleMessage response;
            BuildResponse(message, &response, result);
            m_parent->PostMessage(response);  // keeps the request's sequence id
        }
        break;
    }
    case MSG_RESPONSE: {
        ModuleMessage request;
        // A response whose sequence id matches no remembered request is dropped without reaching
        // HandleResponse.
        if (TakePendingRequest(message.Sequence(), &request) == 0)
            HandleResponse(message, request);
        break;
    }
    case MSG_EVENT:
        HandleEvent(message);
        break;
    default:
        break;  // unknown kinds are taken off the queue and ignored
    }
}

void CProcessBase::run()
{
    while (!m_stop) {
        if (ProcessOneMessage() == 1) {
            // Idle: sleep until a message or the stop arrives (both signal under the lock).
            std::unique_lock<std::mutex> lock(m_queueMutex);
            // The condition is tested under the lock, so a message posted since the queue was
            // found empty prevents the sleep.
            m_queueNotEmpty.wait(lock, [this] { return !m_queue.isEmpty() || m_stop.load(); });
        }
    }
    m_exitFence.Leave();
}
