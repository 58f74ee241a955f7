#pragma once
// Orders everything a thread did before it ended before everything its
// joiner does after QThread::wait(). Qt joins through its own futex-based
// mutex, which race detectors cannot see; a plain mutex taken at both ends
// makes the order explicit. The thread calls Leave() as the last step of
// run(); the joiner calls Joined() after wait() returned true.

#include <mutex>

class ThreadExitFence {
public:
    void Leave() { std::lock_guard<std::mutex> lock(m_mutex); }
    void Joined() { std::lock_guard<std::mutex> lock(m_mutex); }

private:
    std::mutex m_mutex;
};
