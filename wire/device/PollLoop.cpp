/*
 * Runs one thread that sleeps in epoll and, in each round, serves the ready sockets, the round-end
 * hook, the posted tasks and the due timers, in that order. Other threads hand work over through
 * Post, which queues it under a mutex and writes to an eventfd to end the sleep. The handler and
 * timer maps have no lock, so once the loop runs they may be touched only from its thread.
 */
#include "PollLoop.h"

#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace devproto {

PollLoop::PollLoop()
{
    m_epoll = epoll_create1(EPOLL_CLOEXEC);
    m_wake = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (m_epoll < 0 || m_wake < 0)
        std::fprintf(stderr, "poll loop: cannot create epoll or eventfd (%d)\n", errno);
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.fd = m_wake;
    // The eventfd gets no entry in `m_handlers`; Run recognises it by its number.
    epoll_ctl(m_epoll, EPOLL_CTL_ADD, m_wake, &ev);
}

PollLoop::~PollLoop()
{
    // The thread must be gone before the descriptors close, or it would go on polling numbers that
    // the system may already have given to something else.
    Stop();
    if (m_wake >= 0)
        ::close(m_wake);
    if (m_epoll >= 0)
        ::close(m_epoll);
}

void PollLoop::Start()
{
    if (m_thread.joinable())
        return;
    m_stop = false;
    m_thread = std::thread([this] {
        m_threadId = std::this_thread::get_id();
        Run();
    });
    // Wait until the loop knows its thread, so InLoopThread() is exact.
    RunSync([] {});
}

void PollLoop::Stop()
{
    if (!m_thread.joinable())
        return;
    // Set before the write, so that the woken loop finds the flag. Without the wake-up it could
    // sleep on for about a second. Stop must not be called on the loop thread, which cannot join
    // itself.
    m_stop = true;
    const uint64_t one = 1;
    (void)!::write(m_wake, &one, sizeof one);
    m_thread.join();
    m_threadId = std::thread::id{};
}

void PollLoop::Post(Task task)
{
    {
        std::lock_guard<std::mutex> lock(m_postMutex);
        m_posted.push_back(std::move(task));
    }
    const uint64_t one = 1;
    (void)!::write(m_wake, &one, sizeof one);
}

void PollLoop::RunSync(const Task& task)
{
    // Waiting on the loop thread would block the very thread that has to run the task, and with no
    // thread nobody would empty the queue.
    if (InLoopThread() || !m_thread.joinable()) {
        task();
        return;
    }
    std::mutex mutex;
    std::condition_variable cv;
    bool done = false;
    Post([&] {
        task();
        std::lock_guard<std::mutex> lock(mutex);
        done = true;
        cv.notify_all();
    });
    std::unique_lock<std::mutex> lock(mutex);
    cv.wait(lock, [&] { return done || m_stop.load(); });
}

void PollLoop::Watch(int fd, uint32_t events, FdHandler handler)
{
    epoll_event ev{};
    ev.events = events;
    ev.data.fd = fd;
    // ADD fails for a descriptor that is already registered; MOD then replaces its event mask, so
    // Watch also serves to change a handler.
    if (epoll_ctl(m_epoll, EPOLL_CTL_ADD, fd, &ev) != 0)
        epoll_ctl(m_epoll, EPOLL_CTL_MOD, fd, &ev);
    m_handlers[fd] = std::make_shared<FdHandler>(std::move(handler));
}

void PollLoop::Modify(int fd, uint32_t events)
{
    epoll_event ev{};
    ev.events = events;
    ev.data.fd = fd;
    epoll_ctl(m_epoll, EPOLL_CTL_MOD, fd, &ev);
}

void PollLoop::Unwatch(int fd)
{
    epoll_ctl(m_epoll, EPOLL_CTL_DEL, fd, nullptr);
    // Events fetched earlier in the same round may still name this descriptor; with the entry
    // gone, Run skips them.
    m_handlers.erase(fd);
}

uint64_t PollLoop::AddTimer(std::chrono::milliseconds delay, Task task,
                            std::chrono::milliseconds period)
{
    // Ids only count up, so a stale id of a fired timer does not cancel a newer one.
    const uint64_t id = m_nextTimer++;
    m_timers[id] = Timer{Clock::now() + delay, period, std::move(task)};
    return id;
}

void PollLoop::CancelTimer(uint64_t id) { m_timers.erase(id); }

int PollLoop::NextTimeoutMs() const
{
    if (m_timers.empty())
        return 1000;
    Clock::time_point first = Clock::time_point::max();
    for (const auto& t : m_timers)
        if (t.second.due < first)
            first = t.second.due;
    const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(first - Clock::now());
    if (wait.count() <= 0)
        return 0;
    // The cast drops fractions, so one millisecond is added to wake after the due time, not just
    // before it: 2.7 ms left becomes 2, then 3.
    return wait.count() > 1000 ? 1000 : int(wait.count()) + 1;
}

void PollLoop::RunTimers()
{
    const Clock::time_point now = Clock::now();
    // Ids are collected first because a task may add or cancel timers, which would disturb a walk
    // over the map.
    std::vector<uint64_t> due;
    for (const auto& t : m_timers)
        if (t.second.due <= now)
            due.push_back(t.first);
    for (uint64_t id : due) {
        auto it = m_timers.find(id);
        if (it == m_timers.end())
            continue;  // cancelled by an earlier timer of this pass
        // Copied, because the entry may be erased below or by the task itself while it runs.
        Task task = it->second.task;
        if (it->second.period.count() > 0) {
            // Counting from the old due time keeps small delays from adding up. With due 100 and
            // period 50, a pass at 120 sets 150; a pass at 230 finds 150 already past and sets
            // 280, dropping the missed ticks.
            it->second.due += it->second.period;
            if (it->second.due < now)
                it->second.due = now + it->second.period;
        } else {
            m_timers.erase(it);
        }
        task();
    }
}

void PollLoop::Run()
{
    epoll_event events[64];
    while (!m_stop) {
        const int n = epoll_wait(m_epoll, events, 64, NextTimeoutMs());
        for (int i = 0; i < n && !m_stop; ++i) {
            const int fd = events[i].data.fd;
            if (fd == m_wake) {
                // Reading resets the counter. Left unread, it would keep epoll_wait returning at
                // once.
                uint64_t count = 0;
                (void)!::read(m_wake, &count, sizeof count);
                continue;
            }
            auto it = m_handlers.find(fd);
            if (it == m_handlers.end())
                continue;
            std::shared_ptr<FdHandler> handler = it->second;  // may unwatch itself
            (*handler)(events[i].events);
        }
        if (m_roundEnd)
            m_roundEnd();
        std::vector<Task> posted;
        {
            std::lock_guard<std::mutex> lock(m_postMutex);
            // Swapping lets the tasks run without the lock, so a task may call Post; what it posts
            // waits for the next round.
            posted.swap(m_posted);
        }
        for (Task& task : posted)
            task();
        RunTimers();
    }
    // Tasks posted after the stop still run, so nobody waits for them for ever.
    std::vector<Task> posted;
    {
        std::lock_guard<std::mutex> lock(m_postMutex);
        posted.swap(m_posted);
    }
    for (Task& task : posted)
        task();
}

}  // namespace devproto
