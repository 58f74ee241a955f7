/*
 * Rotates device channels through windows on a worker thread. Callers fill per-window lists under
 * the slot mutex; each pass of the worker picks the entries that are due under that lock, then
 * opens them after releasing it. A second mutex serves only the pause between passes, so stopping
 * can cut the pause short.
 */
#include "MonitorProcess.h"

#include <QDateTime>
#include <QDebug>

#include <vector>

#include "DataCenter.h"
#include "MonitorHandle.h"

namespace {

struct DueOpen {
    int32_t wndNo;
    int32_t entry;
};

}  // namespace

CMonitorProcess::CMonitorProcess(Opener opener, Clock clock, Dwell dwell)
    : m_opener(std::move(opener)), m_dwell(std::move(dwell)), m_clock(std::move(clock))
{
    if (!m_opener) {
        m_opener = [](int32_t deviceId, int32_t channel, int32_t wndNo) {
            CMonitorHandle::Instance()->OpenVideoForRobin(deviceId, channel, wndNo, 0, 1);
        };
    }
    if (!m_dwell)
        m_dwell = [] { return CDataCenter::Instance()->RoundRobinTime(); };
}

CMonitorProcess::~CMonitorProcess()
{
    Stop();
}

void CMonitorProcess::SetClock(Clock clock)
{
    std::lock_guard<std::mutex> lock(m_slotMutex);
    m_clock = std::move(clock);
}

int64_t CMonitorProcess::Now()
{
    // The clock runs with the slot mutex held, so a custom clock must not call back into members
    // that take it.
    std::lock_guard<std::mutex> lock(m_slotMutex);
    return m_clock ? m_clock() : QDateTime::currentSecsSinceEpoch();
}

void CMonitorProcess::Start()
{
    if (isRunning())
        return;
    m_run = true;
    start(QThread::InheritPriority);
}

void CMonitorProcess::Stop()
{
    {
        // Clearing the flag under the wake mutex keeps it from falling between the worker's check
        // and its sleep, where the notify would be lost and the full pause waited out.
        std::lock_guard<std::mutex> lock(m_wakeMutex);
        m_run = false;
    }
    m_wake.notify_all();
    wait();
    m_exitFence.Joined();
}

bool CMonitorProcess::AddDevice(int32_t wndNo, int32_t deviceId, int32_t channel)
{
    if (deviceId < 0 || deviceId >= kDeviceLimit || channel < 0 || channel > kChannelMask) {
        qWarning("CMonitorProcess::AddDevice: device %d channel %d does not fit a tour entry", deviceId, channel);
        return false;
    }
    std::lock_guard<std::mutex> lock(m_slotMutex);
    // Duplicates are kept, so a pair added twice gets two turns per round.
    m_slots[wndNo].entries.append(PackEntry(deviceId, channel));
    return true;
}

void CMonitorProcess::Clear(int32_t wndNo)
{
    std::lock_guard<std::mutex> lock(m_slotMutex);
    // The position and switch time stay, so entries added later wait out the current dwell.
    if (wndNo != -1) {
        m_slots[wndNo].entries.clear();
        return;
    }
    for (RobinSlot& slot : m_slots) {
        slot.entries.clear();
        slot.position = 0;
        slot.nextSwitch = 0;
    }
}

void CMonitorProcess::Step()
{
    // Read before locking, because Now takes the same non-recursive mutex.
    const int64_t now = Now();
    const int dwell = m_dwell();
    std::vector<DueOpen> due;
    {
        std::lock_guard<std::mutex> lock(m_slotMutex);
        for (auto it = m_slots.begin(); it != m_slots.end(); ++it) {
            RobinSlot& slot = it.value();
            // The comparison is strict: with a dwell of 10, a switch at 100 sets 110 and the next
            // comes at 111 or later.
            if (slot.entries.isEmpty() || !(slot.nextSwitch < 0 || now > slot.nextSwitch))
                continue;
            // Wraps after the last entry, and also covers a list that was cleared and refilled
            // shorter.
            if (slot.position >= slot.entries.size())
                slot.position = 0;
            due.push_back({it.key(), slot.entries.at(slot.position++)});
            slot.nextSwitch = now + dwell;
        }
    }
    for (const DueOpen& open : due)
        m_opener(EntryDevice(open.entry), EntryChannel(open.entry), open.wndNo);
}

QList<QPair<int32_t, int32_t>> CMonitorProcess::Entries(int32_t wndNo) const
{
    std::lock_guard<std::mutex> lock(m_slotMutex);
    QList<QPair<int32_t, int32_t>> out;
    // Unlike operator[], value() creates no slot for an unknown window.
    for (int32_t entry : m_slots.value(wndNo).entries)
        out.append({EntryDevice(entry), EntryChannel(entry)});
    return out;
}

QList<int32_t> CMonitorProcess::Windows() const
{
    std::lock_guard<std::mutex> lock(m_slotMutex);
    return m_slots.keys();
}

void CMonitorProcess::run()
{
    while (m_run) {
        Step();
        ++m_steps;
        std::unique_lock<std::mutex> lock(m_wakeMutex);
        m_wake.wait_for(lock, std::chrono::milliseconds(kStepPauseMs), [this] { return !m_run.load(); });
    }
    m_exitFence.Leave();
}
