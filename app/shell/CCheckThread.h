#pragma once
// CCheckThread: first searches the local network for devices, then watches
// the clock twice a second for the operator's two schedules: a restart of the
// program and a daily synchronisation of the devices' clocks with this PC's.
// It touches no widget.

#include <QDate>
#include <QDateTime>

#include <atomic>
#include <functional>

#include "Clock.h"
#include "RunFlagThread.h"

// Exit code of the event loop that asks main to start the program anew.
constexpr int kScheduledRestartExitCode = 774;

// The schedule values of the operator's "Config.ini", program-wide: loaded and
// rewritten by the local settings, read by the check thread without a lock.
struct CheckSchedule {
    static constexpr int kEveryDay = 8;

    std::atomic<int> restartDay{0};       // "Local/reboot": 0 off, 1-7 Monday..Sunday, 8 every day
    std::atomic<int> restartSecond{0};    // "Local/retime": hour x 3600 + minute x 60
    std::atomic<bool> syncOn{false};      // "Local/revise"
    std::atomic<int> syncSecond{0};       // "Local/revisetime"

    // Reads the four keys (defaults 0, 0, false, 0) from an operator's "Config.ini".
    void load(const QString& operatorIni);
};
extern CheckSchedule g_checkSchedule;

class CCheckThread : public RunFlagThread {
    Q_OBJECT
public:
    static constexpr int kSearchTimeoutMs = 3000;
    static constexpr int kPassMs = 500;

    // What the thread does to the world; LibraryActions() is the program's.
    struct Actions {
        platform::LocalClock clock;              // local time
        std::function<void()> search;            // LAN search
        std::function<int()> deviceCount;        // devices of the library's list
        std::function<void(int)> syncDeviceTime; // clock of the device at a list position
        std::function<bool()> writeRestartToken; // one-shot login of the restarted instance
        std::function<void(int)> requestExit;    // leave the event loop with a code
    };
    static Actions LibraryActions();

    // The start moment is the clock's time now.
    explicit CCheckThread(Actions actions = LibraryActions(),
                          const CheckSchedule* schedule = &g_checkSchedule);

    // The program's one check thread: created without parent on first use and
    // started; stopped, joined and deleted.
    static void startCheckThread();
    static void stopCheckThread();
    static CCheckThread* instance();

protected:
    void run() override;

private:
    void checkRestart();
    void checkClockSync();

    const Actions m_actions;
    const CheckSchedule* const m_schedule;
    const QDateTime m_started;
    QDateTime m_lastRestartMoment;   // the scheduled moment a restart was asked for
    QDate m_lastSyncDay;
};
