#pragma once
// A worker thread that runs while its run flag is set. Its pauses end early
// when the flag is cleared, so stopping never waits out a whole pause.

#include <QThread>

#include <atomic>
#include <condition_variable>
#include <mutex>

class RunFlagThread : public QThread {
    Q_OBJECT
public:
    explicit RunFlagThread(QObject* parent = nullptr) : QThread(parent) {}
    // Clears the flag and waits for run() to return.
    ~RunFlagThread() override { stopRunning(); }

    // Sets the flag and starts the thread with the inherited priority.
    void startRunning();
    // Clears the flag, wakes a pause and waits without limit until run() returns.
    void stopRunning();
    bool isRunFlagSet() const { return m_run.load(); }

protected:
    // Sleeps `ms`, or less when the flag is cleared meanwhile; true while the flag is set.
    bool pause(int ms);

private:
    std::atomic<bool> m_run{false};
    std::mutex m_mutex;
    std::condition_variable m_wake;
};
