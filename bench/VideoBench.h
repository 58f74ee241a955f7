#pragma once
// What the video benchmarks share: halvex-devsim as a separate process on a
// loopback block, the library in this process driven through its exports
// only, native X11 windows that the player draws into, and the figures of
// the operating system's accounting (CPU times, resident size).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QString>
#include <QTemporaryDir>

#include "BenchReport.h"
#include "E2eSite.h"
#include "ProcessAccounting.h"

struct _XDisplay;

namespace videobench {

// The stream of a window: type 0 main (704x576), 1 sub (352x288).
struct StreamKind {
    int type;
    int width, height;
    const char* name;  // "main 704x576"
};
extern const StreamKind kMain;
extern const StreamKind kSub;

// A number of streams of one kind, measured in one process.
struct Load {
    int streams;
    const StreamKind* kind;
};
// The main of a program of loads: without arguments it runs every load in a
// fresh process of its own (the library is process-wide, and the accounting
// of one load must not hold another's) by calling itself with
// "STREAMS main|sub"; with those it runs that one load here.
int LoadProgramMain(int argc, char** argv, const std::vector<Load>& loads, int (*run)(const Load&));

// A figure without reference or target yet.
BenchFigure Figure(const char* benchmark, const std::string& figure, double value, const char* unit);
// Reports the median of `samples` (ms) against "median < `targetMs` ms" and
// their `tail` percentile (0..1) without a target; `figure` makes the text of
// a statistic ("median", "99th percentile").
void ReportMedianAndTail(const char* benchmark, const std::function<std::string(const char*)>& figure,
                         const std::vector<double>& samples, double targetMs, double tail);

// CLOCK_MONOTONIC in nanoseconds, the clock of the player's shown times and
// of the simulator's frame stamps.
int64_t NowNs();

// The value at fraction `p` (0..1) of the sorted values (nearest rank).
double Percentile(std::vector<double> values, double p);

// Starts a program found on PATH (or by its path) with stdin closed and its
// output on ours; its process id, or -1. WaitProgram reaps it: true when it
// exited with 0.
int StartProgram(const std::vector<std::string>& args);
bool WaitProgram(int pid);
// The path of this program, to run a part of a benchmark in a fresh process.
std::string ThisProgram();

// The process id of the local X server of $DISPLAY (HALVEX_XSERVER_PID, set
// by scripts/with-xvfb.sh, else the server's lock file /tmp/.X<n>-lock), or
// -1 when there is none to read.
int XServerPid();


// Top-level windows on the display of $DISPLAY, side by side in rows over
// the screen (they overlap only when the screen is too small for them all).
class NativeWindows {
public:
    NativeWindows() = default;
    ~NativeWindows();
    NativeWindows(const NativeWindows&) = delete;
    NativeWindows& operator=(const NativeWindows&) = delete;

    bool Open(int count, int width, int height, QString* why);
    uintptr_t Handle(int index) const { return uintptr_t(m_windows[size_t(index)]); }
    int Count() const { return int(m_windows.size()); }
    // Whether every window lies on the screen without overlapping another.
    bool AllVisible() const { return m_allVisible; }

private:
    _XDisplay* m_display = nullptr;
    std::vector<unsigned long> m_windows;
    bool m_allVisible = true;
};

// A site of one-channel cameras in halvex-devsim, the library initialised
// with an operator of a fresh application directory, and the windows that
// show the devices' live video (window n shows device n).
class VideoSite {
public:
    explicit VideoSite(int devices);
    ~VideoSite();
    VideoSite(const VideoSite&) = delete;
    VideoSite& operator=(const VideoSite&) = delete;

    // Starts the simulator and the library and logs the operator in.
    bool Start(QString* why);
    // Registers windows [0, count) with their handles and stream type and
    // sets the decode range over them, as the main window does.
    bool RegisterWindows(const NativeWindows& windows, const StreamKind& stream, QString* why);
    // Adds every device and waits until each is logged in.
    bool AddDevices(QString* why);
    // Waits until windows [0, count) have each shown `pictures` pictures.
    bool WaitForPictures(int count, int pictures, QString* why);
    // A control command to the simulator for every device ("stamp %1 on").
    bool CommandEachDevice(const QString& pattern, QString* why);

    int Devices() const { return m_devices; }
    e2e::EventLog& Events() { return m_events; }
    int32_t DeviceId(int index) const { return m_ids[size_t(index)]; }

private:
    int m_devices;
    QTemporaryDir m_home;
    std::unique_ptr<e2e::DevsimProcess> m_sim;
    e2e::EventLog m_events;
    std::vector<int32_t> m_ids;
    bool m_initialised = false;
};

// Pictures shown on port `port` since it was opened (0 when closed).
int64_t PicturesShown(int port);

// Gives up the measurement when a step fails: the site and the windows are
// taken down on the way out (the simulator is a child process), and
// `RunMeasurement` tells why and ends the program with 1.
[[noreturn]] void Fail(const QString& why);
int RunMeasurement(const std::function<int()>& measure);

}  // namespace videobench
