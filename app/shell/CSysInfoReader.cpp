#include "CSysInfoReader.h"

namespace {
constexpr int kSampleMs = 1000;
constexpr int kPauseMs = 1000;
}  // namespace

CSysInfoReader::CSysInfoReader(QObject* parent, std::string statFile)
    : RunFlagThread(parent), m_sampler(std::move(statFile))
{
}

void CSysInfoReader::run()
{
    while (isRunFlagSet()) {
        const int load = m_sampler.sample([this] { pause(kSampleMs); });
        if (!isRunFlagSet())
            break;   // a sample cut short by the stop is no load figure
        emit cpuPercent(load);
        pause(kPauseMs);
    }
}
