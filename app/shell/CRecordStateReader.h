#pragma once
// CRecordStateReader: keeps asking the library every 3 s whether the shown
// live windows record (windows 0-35, or 36-39 while the round-robin tour is
// shown); the library answers each window with the record-state event. It
// touches no widget.

#include <atomic>

#include "RunFlagThread.h"

// True while the main window shows the round-robin tour (written by the GUI thread).
extern std::atomic<bool> g_roundRobinActive;

class CRecordStateReader : public RunFlagThread {
    Q_OBJECT
public:
    static constexpr int kPeriodMs = 3000;

    explicit CRecordStateReader(QObject* parent = nullptr) : RunFlagThread(parent) {}

    void startReading() { startRunning(); }
    void stopReading() { stopRunning(); }

signals:
    // Declared for the main window's connection; the reader itself never emits it.
    void changeRecordState(int wnd, bool recording);

protected:
    void run() override;
};
