#pragma once
// CSysInfoReader: measures the machine's CPU load over one second, reports it
// and pauses one second, so a value arrives about every two seconds. It
// touches no widget.

#include <string>

#include "CpuTimes.h"
#include "RunFlagThread.h"

// The CPU times of the last reading, and the load since the one before.
class CpuLoadSampler {
public:
    explicit CpuLoadSampler(std::string statFile = "/proc/stat") : m_statFile(std::move(statFile)) {}

    // Reads the times, runs `wait` (normally one second), reads them again and
    // returns the load in percent between the two readings; -1 when either
    // reading fails. The second reading replaces the first.
    template <typename Wait>
    int sample(Wait&& wait)
    {
        if (!platform::ReadCpuTimes(&m_last, m_statFile))
            return -1;
        wait();
        const platform::CpuTimes before = m_last;
        if (!platform::ReadCpuTimes(&m_last, m_statFile))
            return -1;
        return platform::CpuLoadPercent(before, m_last);
    }

private:
    std::string m_statFile;
    platform::CpuTimes m_last;
};

class CSysInfoReader : public RunFlagThread {
    Q_OBJECT
public:
    // `statFile`: where the CPU times come from (tests pass their own file).
    explicit CSysInfoReader(QObject* parent = nullptr, std::string statFile = "/proc/stat");

    void startReading() { startRunning(); }
    void stopReading() { stopRunning(); }

signals:
    // Load in percent, or -1 when the CPU times cannot be read.
    void cpuPercent(int percent);

protected:
    void run() override;

private:
    CpuLoadSampler m_sampler;
};
