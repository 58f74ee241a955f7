// Resident size per open live window: devices of the simulator (a separate
// process on loopback) logged in with no play window, then as many native
// X11 windows of 704x576 each showing its device's main stream. The figure
// is (VmRSS with the windows open - VmRSS with none) / windows, both read
// after a quiet interval and after the allocator gave its free memory back.

#include <malloc.h>

#include <cstdio>

#include <QCoreApplication>

#include "TesselClient.h"
#include "VideoBench.h"
#include "tovarin.h"

using namespace videobench;

namespace {

constexpr double kTargetMb = 25;

int Windows() { return BenchSmoke() ? 2 : 16; }
int QuietMs() { return BenchSmoke() ? 1000 : 5000; }

double SettledResidentBytes()
{
    RunEventLoopFor(QuietMs());
    malloc_trim(0);
    return ResidentBytes();
}

int OpenPorts(int count)
{
    int open = 0;
    Tovarin_ShownTimes times{};
    for (int port = 0; port < count; ++port)
        open += Tovarin_GetShownTimes(port, &times);
    return open;
}

// Resident bytes per window, against the target.
int Measure()
{
    QString why;
    const int count = Windows();
    const StreamKind& kind = kMain;
    NativeWindows windows;
    VideoSite site(count);
    if (!windows.Open(count, kind.width, kind.height, &why) || !site.Start(&why) || !site.AddDevices(&why))
        Fail(why);
    const double none = SettledResidentBytes();
    if (const int open = OpenPorts(count))
        std::fprintf(stderr, "bench_window_memory: %d player ports open without windows\n", open);

    if (!site.RegisterWindows(windows, kind, &why))
        Fail(why);
    for (int w = 0; w < count; ++w)
        if (Tessel_Client_StartPreview(w, kind.type) != 1)
            Fail(QString("window %1 did not start").arg(w));
    if (!site.WaitForPictures(count, 50, &why))
        Fail(why);
    const double open = SettledResidentBytes();

    BenchFigure perWindow = Figure("window_memory",
                                   QString("resident size per open live window (%1 windows, %2 at 25 fps, X11)")
                                       .arg(count)
                                       .arg(kind.name)
                                       .toStdString(),
                                   (open - none) / count / (1024.0 * 1024.0), "MB");
    perWindow.reference = none / (1024.0 * 1024.0);
    perWindow.referenceWhat = "VmRSS of the process with the devices logged in and no window open";
    perWindow.target = "< 25 MB";
    perWindow.met = perWindow.value < kTargetMb;
    ReportFigure(perWindow);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return RunMeasurement(Measure);
}
