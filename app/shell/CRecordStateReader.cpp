/*
 * Asks the library about one window range per round, ignores the returned values, and repeats
 * after a pause until the run flag is cleared.
 */
#include "CRecordStateReader.h"

#include "TesselClient.h"

std::atomic<bool> g_roundRobinActive{false};

namespace {
constexpr int kFirstGridWnd = 0;
constexpr int kLastGridWnd = 35;
constexpr int kFirstTourWnd = 36;
constexpr int kLastTourWnd = 39;
}  // namespace

void CRecordStateReader::run()
{
    while (isRunFlagSet()) {
        // Read once per round, so both ends of the range belong to the same mode even if the flag
        // changes meanwhile.
        const bool tour = g_roundRobinActive.load();
        const int first = tour ? kFirstTourWnd : kFirstGridWnd;
        const int last = tour ? kLastTourWnd : kLastGridWnd;
        for (int wnd = first; wnd <= last; ++wnd)
            Tessel_Client_isRecording(wnd);
        pause(kPeriodMs);
    }
}
