#pragma once
// CLibraryCallThread: runs, off the GUI thread, the library calls that wait
// on a device: a device's removal and the exchange of two windows' devices
// close live video and wait for the close, which takes seconds (the library
// allows up to 6-10 s) for a device that stopped answering. The calls run one
// after the other in the order asked; what the asker does with a call's
// result runs afterwards on the asker's thread, as a queued event of
// `context` (dropped when `context` is deleted before it runs). A context
// outlives the thread: its owner deletes the thread first.

#include <QObject>
#include <QThread>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

class CLibraryCallThread : public QThread {
    Q_OBJECT
public:
    CLibraryCallThread();
    // Lets the call that runs end (no new one starts; those still queued are
    // dropped) and waits for it.
    ~CLibraryCallThread() override;

    // Runs `call` on this thread; then `done(result)` on the thread of `context`.
    void post(std::function<int()> call, QObject* context, std::function<void(int)> done);

protected:
    void run() override;

private:
    struct Job {
        std::function<int()> call;
        QObject* context = nullptr;
        std::function<void(int)> done;
    };
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Job> m_jobs;
    bool m_stop = false;
};
