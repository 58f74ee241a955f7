// What a logged-in site costs when nobody watches: 36 devices logged in
// through the exported interface (halvex-devsim serving them from a separate
// process), no play window created, for 60 s. The figure is this process's
// CPU time (user + system, the kernel's accounting) over the interval, as a
// share of one core. At login every device opens its live video by itself;
// without a window nothing is decoded, but whatever the streams still cost is
// in the figure. The reference is the same process over the same interval
// before the library is initialised.
#include <QCoreApplication>

#include <cstdio>

#include "BenchReport.h"
#include "BenchSite.h"

namespace {

constexpr int kSettleMs = 3000;

// Share of one core this process uses while its event loop idles for `ms`.
double IdleCpuPercent(int ms)
{
    const double cpu0 = SelfCpuSeconds();
    const bench::Clock::time_point t0 = bench::Clock::now();
    RunEventLoopFor(ms);
    const double wall = std::chrono::duration<double>(bench::Clock::now() - t0).count();
    return 100.0 * (SelfCpuSeconds() - cpu0) / wall;
}

struct Idle {
    double cpu = -1;    // % of one core; negative: the login failed
    int videos = 0;     // live videos the logins opened
    double login = 0;   // seconds from the user login to the last device logged in
};

// The site's devices logged in with `windows` play windows registered, then
// the process's CPU over `ms` of idling.
Idle MeasureLoggedIn(bench::BenchSite& site, int windows, int ms, QString* why)
{
    Idle idle;
    const double login = site.Login(bench::BenchSite::kAllDevices, site.Devices(), windows, why);
    if (login < 0)
        return idle;
    idle.login = login;
    RunEventLoopFor(kSettleMs);  // the live videos opened at login settle
    idle.videos = site.Events().VideosOpened();
    idle.cpu = IdleCpuPercent(ms);
    return idle;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int intervalMs = BenchSmoke() ? 5000 : 60000;
    // The short mode logs in fewer devices: without a window each login waits
    // for it (4 s) before the next.
    bench::BenchSite site(BenchSmoke() ? 4 : kMaxDevices);
    QString why;
    if (!site.Prepare(&why)) {
        std::fprintf(stderr, "bench_site_idle: %s\n", qPrintable(why));
        return 1;
    }
    RunEventLoopFor(kSettleMs);
    const double uninitialised = IdleCpuPercent(intervalMs);

    // As the description of the figure says: no play window, so the
    // logins' own video opens find none and nothing streams.
    const Idle bare = MeasureLoggedIn(site, 0, intervalMs, &why);
    // For comparison: the play windows registered as the main window does at
    // start, so every login opens its live video; the first four windows
    // (main stream) are decoded, the others (sub stream) only received.
    const Idle windows = bare.cpu < 0 ? bare : MeasureLoggedIn(site, site.Devices(), intervalMs, &why);
    site.End();
    if (windows.cpu < 0) {
        std::fprintf(stderr, "bench_site_idle: %s\n", qPrintable(why));
        return 1;
    }
    std::printf("uninitialised %.3f %%; no window: %.3f %% (%d videos); %d windows: %.3f %% (%d videos)\n",
                uninitialised, bare.cpu, bare.videos, site.Devices(), windows.cpu, windows.videos);

    const std::string devices = std::to_string(site.Devices()) + " devices logged in";
    const std::string seconds = std::to_string(intervalMs / 1000) + " s";
    auto report = [&](const std::string& what, const Idle& idle, bool target) {
        BenchFigure f{};
        f.benchmark = "idle";
        f.figure = devices + ", " + what + ", " + seconds + ": library process CPU";
        f.unit = "% of one core";
        f.value = idle.cpu;
        f.reference = uninitialised;
        f.referenceWhat = "the same process, library not initialised, " + seconds;
        if (uninitialised > 0)
            f.ratio = idle.cpu / uninitialised;
        if (target) {
            f.target = "< 0.5 % of one core";
            f.met = idle.cpu < 0.5;
        }
        ReportFigure(f);
        BenchFigure videos{};
        videos.benchmark = "idle";
        videos.figure = devices + ", " + what + ": live videos open";
        videos.unit = "videos";
        videos.value = idle.videos;
        ReportFigure(videos);
        BenchFigure login{};
        login.benchmark = "idle";
        login.figure = devices + ", " + what + ": the login before, user login to the last device logged in";
        login.unit = "s";
        login.value = idle.login;
        ReportFigure(login);
    };
    report("no window open", bare, true);
    report(std::to_string(site.Devices()) + " play windows registered, 4 of them decoded", windows, false);
    return 0;
}
