#pragma once
// A single-threaded socket loop (epoll) with timers and posted tasks. Both
// ends of the device protocol run their sockets on one: the simulator all its
// devices, the library all its links.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace devproto {

using Clock = std::chrono::steady_clock;

class PollLoop {
public:
    using FdHandler = std::function<void(uint32_t events)>;  // EPOLLIN / EPOLLOUT / EPOLLERR...
    using Task = std::function<void()>;

    PollLoop();
    ~PollLoop();
    PollLoop(const PollLoop&) = delete;
    PollLoop& operator=(const PollLoop&) = delete;

    // Runs on a thread of its own until Stop(); Stop joins it.
    void Start();
    void Stop();
    bool InLoopThread() const { return std::this_thread::get_id() == m_threadId; }

    // Thread-safe.
    void Post(Task task);
    // Runs the task on the loop and waits for it (runs it at once on the loop
    // thread, or when the loop is not running).
    void RunSync(const Task& task);

    // Loop thread only (or before Start).
    void Watch(int fd, uint32_t events, FdHandler handler);
    void Modify(int fd, uint32_t events);
    void Unwatch(int fd);
    // A timer fires once after `delay`, or every `period` when it is not zero.
    uint64_t AddTimer(std::chrono::milliseconds delay, Task task,
                      std::chrono::milliseconds period = std::chrono::milliseconds(0));
    void CancelTimer(uint64_t id);
    // Runs on the loop thread at the end of each round, after the handlers
    // of the sockets that were ready (before posted tasks and timers). Set
    // before Start.
    void SetRoundEnd(Task task) { m_roundEnd = std::move(task); }

private:
    void Run();
    void RunTimers();
    int NextTimeoutMs() const;

    struct Timer {
        Clock::time_point due;
        std::chrono::milliseconds period;
        Task task;
    };

    int m_epoll = -1;
    int m_wake = -1;  // eventfd
    std::thread m_thread;
    std::atomic<std::thread::id> m_threadId{};
    std::atomic<bool> m_stop{false};
    std::mutex m_postMutex;
    std::vector<Task> m_posted;
    std::map<int, std::shared_ptr<FdHandler>> m_handlers;
    std::map<uint64_t, Timer> m_timers;
    uint64_t m_nextTimer = 1;
    Task m_roundEnd;
};

}  // namespace devproto
