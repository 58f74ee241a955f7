#pragma once
// A thread that runs callbacks one after the other. Every task carries a tag
// (a handle); Cancel(tag) drops the tag's queued tasks and waits while one of
// them runs, so that after it returns none of them runs again.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <set>
#include <thread>

namespace devproto {

class CallbackQueue {
public:
    CallbackQueue();
    ~CallbackQueue();
    CallbackQueue(const CallbackQueue&) = delete;
    CallbackQueue& operator=(const CallbackQueue&) = delete;

    // Dropped when the tag was cancelled or the queue stopped.
    void Post(uint64_t tag, std::function<void()> task);
    // From inside a task of the same tag it does not wait (the running task
    // finishes after the caller's stop returns, but nothing of the tag runs
    // after that).
    void Cancel(uint64_t tag);
    // Runs what is queued, then ends the thread. Not from a task.
    void Stop();
    bool InQueueThread() const { return std::this_thread::get_id() == m_thread.get_id(); }

private:
    void Run();

    struct Item {
        uint64_t tag;
        std::function<void()> task;
    };
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<Item> m_items;
    std::set<uint64_t> m_cancelled;
    uint64_t m_running = 0;  // tag of the task that runs, 0 when none
    bool m_stop = false;
    std::thread m_thread;
};

}  // namespace devproto
