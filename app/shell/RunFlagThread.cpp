/*
 * Starts the worker with its flag already set, and stops it by clearing the flag, waking pause()
 * and joining.
 */
#include "RunFlagThread.h"

#include <chrono>

void RunFlagThread::startRunning()
{
    m_run = true;
    start(QThread::InheritPriority);
}

void RunFlagThread::stopRunning()
{
    {
        // Cleared under the mutex, so a pause between its check and its sleep cannot miss the
        // wake.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_run = false;
    }
    m_wake.notify_all();
    wait();
}

bool RunFlagThread::pause(int ms)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_wake.wait_for(lock, std::chrono::milliseconds(ms), [this] { return !m_run.load(); });
    return m_run.load();
}
