/*
 * One worker thread takes tagged tasks from the front of a deque and runs them with the mutex
 * released, so a task may itself post or cancel. The mutex guards the deque, the cancelled tags
 * and the running tag. m_wake tells the worker of a new task or a stop; m_idle tells a waiting
 * Cancel that a task has ended.
 */
#include "CallbackQueue.h"

namespace devproto {

CallbackQueue::CallbackQueue() : m_thread([this] { Run(); }) {}

CallbackQueue::~CallbackQueue() { Stop(); }

void CallbackQueue::Post(uint64_t tag, std::function<void()> task)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_stop || m_cancelled.count(tag))
        return;
    m_items.push_back(Item{tag, std::move(task)});
    m_wake.notify_one();
}

void CallbackQueue::Cancel(uint64_t tag)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // The tag stays in the set for the queue's lifetime, so later posts with it are dropped as
    // well.
    m_cancelled.insert(tag);
    for (auto it = m_items.begin(); it != m_items.end();) {
        if (it->tag == tag)
            it = m_items.erase(it);
        else
            ++it;
    }
    if (InQueueThread())
        return;
    m_idle.wait(lock, [&] { return m_running != tag; });
}

void CallbackQueue::Stop()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
        m_wake.notify_all();
    }
    if (m_thread.joinable() && !InQueueThread())
        m_thread.join();
}

void CallbackQueue::Run()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [&] { return m_stop || !m_items.empty(); });
        // Leaves only once the deque is empty, so tasks posted before the stop still run.
        if (m_items.empty() && m_stop)
            return;
        Item item = std::move(m_items.front());
        m_items.pop_front();
        m_running = item.tag;
        lock.unlock();
        item.task();
        item.task = nullptr;  // captured values go before the tag counts as idle
        lock.lock();
        m_running = 0;
        m_idle.notify_all();
    }
}

}  // namespace devproto
