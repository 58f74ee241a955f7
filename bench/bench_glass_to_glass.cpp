// Glass to glass on loopback: the time from a frame leaving the simulator (a
// separate process) to its picture going to the native X11 window. The
// simulator stamps every frame with its CLOCK_MONOTONIC send time ("stamp
// DEV on": an SEI message in the H.264, which the library passes through
// untouched); the player keeps, per port, the stamp of the last picture it
// showed and when it handed it to the display server. A sampling thread
// reads that every millisecond, one sample per picture.
//
//   bench_glass_to_glass                  every load, each in a fresh process
//   bench_glass_to_glass STREAMS main|sub one load in this process

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include <QCoreApplication>

#include "VideoBench.h"
#include "tovarin.h"

using namespace videobench;

namespace {

constexpr double kTargetMs = 50;

int MeasureSeconds() { return BenchSmoke() ? 3 : 20; }

std::vector<Load> Loads()
{
    if (BenchSmoke())
        return {{2, &kMain}};
    return {{4, &kMain}, {16, &kSub}};
}

// Milliseconds from send to window of every stamped picture of the ports
// [0, count) while it runs.
class Sampler {
public:
    explicit Sampler(int count) : m_last(size_t(count), 0), m_thread([this] { Run(); }) {}
    ~Sampler() { Stop(); }
    void Stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    std::vector<double> Samples()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_samples;
    }

private:
    void Run()
    {
        while (!m_stop) {
            for (size_t port = 0; port < m_last.size(); ++port) {
                Tovarin_ShownTimes times{};
                if (!Tovarin_GetShownTimes(int(port), &times) || times.lastStamp == 0 ||
                    times.lastStamp == m_last[port])
                    continue;
                m_last[port] = times.lastStamp;
                std::lock_guard<std::mutex> lock(m_mutex);
                m_samples.push_back(double(times.lastShownNs - times.lastStamp) / 1e6);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    std::vector<int64_t> m_last;
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    std::vector<double> m_samples;
    std::thread m_thread;  // last: starts once the members above exist
};

int RunLoad(const Load& load)
{
    QString why;
    const StreamKind& kind = *load.kind;
    NativeWindows windows;
    VideoSite site(load.streams);
    if (!windows.Open(load.streams, kind.width, kind.height, &why) || !site.Start(&why) ||
        !site.RegisterWindows(windows, kind, &why) || !site.AddDevices(&why) ||
        !site.WaitForPictures(load.streams, 25, &why) || !site.CommandEachDevice("stamp %1 on", &why))
        Fail(why);
    RunEventLoopFor(1000);  // pictures sent before the stamps went on are gone
    std::vector<double> samples;
    {
        Sampler sampler(load.streams);
        RunEventLoopFor(MeasureSeconds() * 1000);
        sampler.Stop();
        samples = sampler.Samples();
    }
    if (samples.empty())
        Fail("no stamped picture was shown");

    const auto what = [&](const char* statistic) {
        return QString("frame leaving the simulator to its picture in the window, %1 of %2 pictures (%3 streams %4, "
                       "X11, loopback)")
            .arg(statistic)
            .arg(samples.size())
            .arg(load.streams)
            .arg(kind.name)
            .toStdString();
    };
    ReportMedianAndTail("glass_to_glass", what, samples, kTargetMs, 0.99);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return LoadProgramMain(argc, argv, Loads(), RunLoad);
}
