/*
 * Runs posted calls one at a time on its own thread and passes each result back as a queued event.
 * post and the destructor change m_jobs and m_stop under m_mutex, then signal m_wake, on which run
 * sleeps.
 */
#include "LibraryCallThread.h"

#include <QMetaObject>

CLibraryCallThread::CLibraryCallThread()
{
    setObjectName(QStringLiteral("LibraryCalls"));
    start();
}

CLibraryCallThread::~CLibraryCallThread()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
        m_jobs.clear();
    }
    m_wake.notify_all();
    wait();
}

void CLibraryCallThread::post(std::function<int()> call, QObject* context, std::function<void(int)> done)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_stop)
            return;
        m_jobs.push_back({std::move(call), context, std::move(done)});
    }
    m_wake.notify_one();
}

void CLibraryCallThread::run()
{
    for (;;) {
        Job job;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stop || !m_jobs.empty(); });
            // Tested before the queue is touched, so a stop wins over waiting jobs.
            if (m_stop)
                return;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        // Called without the lock, so post doesn't block behind a slow call.
        const int result = job.call();
        if (job.context && job.done) {
            std::function<void(int)> done = std::move(job.done);
            QMetaObject::invokeMethod(job.context, [done, result] { done(result); }, Qt::QueuedConnection);
        }
    }
}
