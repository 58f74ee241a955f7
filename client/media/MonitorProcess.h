#pragma once
// The round-robin tour worker: the devices of the tour take turns in the
// round-robin windows 36-39. Each window has a slot with its list of tour
// entries; every 500 ms the worker switches each window whose dwell time has
// run out to its next entry.
//
// One mutex guards the slots: the caller's thread appends entries while the
// worker steps through them. The opens themselves run outside that lock, so
// an open that waits for its window never holds up an append.

#include <QList>
#include <QMap>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

#include "ThreadExitFence.h"

class CMonitorProcess : public QThread {
public:
    // Seconds since 1970.
    using Clock = std::function<int64_t()>;
    // Opens a device channel in a round-robin window.
    using Opener = std::function<void(int32_t deviceId, int32_t channel, int32_t wndNo)>;
    // The dwell time in seconds.
    using Dwell = std::function<int()>;

    static constexpr int kStepPauseMs = 500;
    // A tour entry packs (device << kChannelBits) | channel.
    static constexpr int kChannelBits = 10;
    static constexpr int32_t kChannelMask = (1 << kChannelBits) - 1;
    static constexpr int32_t kDeviceLimit = 1 << 22;

    // Empty members mean the real ones: the system clock, the monitor
    // handle's round-robin open, the data center's round-robin time.
    explicit CMonitorProcess(Opener opener = {}, Clock clock = {}, Dwell dwell = {});
    // Stops the worker and waits for it.
    ~CMonitorProcess() override;

    // Replaces the clock (empty: the system clock).
    void SetClock(Clock clock);

    // Sets the run flag and starts the thread (nothing while it runs).
    void Start();
    // Clears the run flag, wakes the worker and waits for it to end.
    void Stop();
    bool IsRunning() const { return m_run.load() && isRunning(); }

    // Appends (device, channel) to the window's list, creating its slot when
    // missing. False (nothing added) for a device or channel that does not fit
    // into an entry.
    bool AddDevice(int32_t wndNo, int32_t deviceId, int32_t channel);
    // A window: empties its list (making an empty slot when missing). -1:
    // empties every list and sets every position and switch time to 0.
    void Clear(int32_t wndNo);

    // One pass: every window with a non-empty list whose switch time has come
    // shows its next entry until now + dwell.
    void Step();

    // The entries of a window as (device, channel) pairs; empty without a slot.
    QList<QPair<int32_t, int32_t>> Entries(int32_t wndNo) const;
    // Windows that have a slot, in ascending order.
    QList<int32_t> Windows() const;
    // Passes the worker has made since construction.
    int StepCount() const { return m_steps.load(); }

    static int32_t PackEntry(int32_t deviceId, int32_t channel) { return (deviceId << kChannelBits) | channel; }
    static int32_t EntryDevice(int32_t entry) { return entry >> kChannelBits; }
    static int32_t EntryChannel(int32_t entry) { return entry & kChannelMask; }

protected:
    void run() override;

private:
    struct RobinSlot {
        QList<int32_t> entries;
        int position = 0;         // the entry shown next
        int64_t nextSwitch = 0;   // seconds since 1970; 0 at creation: switch at once
    };

    int64_t Now();

    Opener m_opener;
    Dwell m_dwell;

    mutable std::mutex m_slotMutex;  // the slots and the clock
    QMap<int32_t, RobinSlot> m_slots;
    Clock m_clock;

    std::atomic<bool> m_run{false};
    std::atomic<int> m_steps{0};
    std::mutex m_wakeMutex;
    std::condition_variable m_wake;
    ThreadExitFence m_exitFence;
};
