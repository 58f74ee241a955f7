// Time from Tessel_Client_StartPreview to the first picture in the window:
// devices of the simulator (a separate process on loopback) stream into
// native X11 windows; each window's video is stopped and started again, one
// window at a time, several rounds. The start is taken just before the call,
// the end is when the player handed the first picture of the new stream to
// the display server (Tovarin_GetShownTimes, the same clock).

#include <cstdio>
#include <vector>

#include <QCoreApplication>

#include "TesselClient.h"
#include "TestSupport.h"
#include "VideoBench.h"
#include "tovarin.h"

using namespace videobench;

namespace {

constexpr double kTargetMs = 300;
constexpr int kTimeoutMs = 10000;

int Windows() { return BenchSmoke() ? 2 : 4; }
int Rounds() { return BenchSmoke() ? 2 : 10; }

// Stops the window's video and waits until its port is closed.
bool StopWindow(VideoSite& site, int window, QString* why)
{
    const size_t mark = site.Events().Size();
    Tessel_Client_StopPreview(window);
    Tovarin_ShownTimes times{};
    if (!site.Events().WaitFor(
            [&](const e2e::Event& e) {
                return e.category == EVENT_CAT_VIDEO && e.type == EVENT_VIDEO_CLOSED && e.value == window;
            },
            1, mark, kTimeoutMs) ||
        !WaitUntil([&] { return !Tovarin_GetShownTimes(window, &times); }, kTimeoutMs)) {
        *why = QString("window %1 did not close").arg(window);
        return false;
    }
    return true;
}

// Milliseconds from the start call to the first picture shown.
double StartWindow(int window, const StreamKind& kind, QString* why)
{
    Tovarin_ShownTimes times{};
    const int64_t start = NowNs();
    if (Tessel_Client_StartPreview(window, kind.type) != 1) {
        *why = QString("window %1 did not start").arg(window);
        return -1;
    }
    if (!WaitUntil(
            [&] { return Tovarin_GetShownTimes(window, &times) && times.pictures > 0 && times.firstShownNs > start; },
            kTimeoutMs)) {
        *why = QString("window %1 showed no picture within %2 ms").arg(window).arg(kTimeoutMs);
        return -1;
    }
    return double(times.firstShownNs - start) / 1e6;
}

void Measure(const StreamKind& kind)
{
    QString why;
    const int count = Windows();
    NativeWindows windows;
    VideoSite site(count);
    if (!windows.Open(count, kind.width, kind.height, &why) || !site.Start(&why) ||
        !site.RegisterWindows(windows, kind, &why) || !site.AddDevices(&why) || !site.WaitForPictures(count, 1, &why))
        Fail(why);
    std::vector<double> samples;
    for (int round = 0; round < Rounds(); ++round)
        for (int w = 0; w < count; ++w) {
            if (!StopWindow(site, w, &why))
                Fail(why);
            RunEventLoopFor(200);  // the device has let the stream go
            const double ms = StartWindow(w, kind, &why);
            if (ms < 0)
                Fail(why);
            samples.push_back(ms);
        }

    const auto what = [&](const char* statistic) {
        return QString("Tessel_Client_StartPreview to the first picture, %1 of %2 runs (%3 windows, %4)")
            .arg(statistic)
            .arg(samples.size())
            .arg(count)
            .arg(kind.name)
            .toStdString();
    };
    ReportMedianAndTail("first_picture", what, samples, kTargetMs, 0.9);
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return RunMeasurement([] {
        Measure(kMain);
        return 0;
    });
}
