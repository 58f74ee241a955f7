#pragma once
// A small worker thread that runs one stored routine with its argument.
// Owners stop the routine's loop and wait for the thread before destroying
// it.

#include <atomic>

#include <QThread>

#include "TesselTypes.h"

class CMyThread : public QThread {
public:
    typedef void(TESSEL_CALL* Routine)(void* argument);

    explicit CMyThread(QObject* parent = nullptr);
    ~CMyThread() override;

    void SetRoutine(Routine routine, void* argument);

protected:
    void run() override;

private:
    // Set by the owner's thread, read by the thread it starts.
    std::atomic<Routine> m_routine{nullptr};
    std::atomic<void*> m_argument{nullptr};
};
