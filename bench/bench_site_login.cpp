// How long an operator waits for the site at login: 36 reachable devices in
// the operator's device list, from Tessel_Client_UserLogin to the last
// device's (1, 4) with state 1, through the exported interface, with
// halvex-devsim serving the devices from a separate process. The median of
// several logins (each from a fresh Init, with the 36 play windows registered
// as the main window does before the login); the reference is the same for
// an operator with one device.
#include <QCoreApplication>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "BenchReport.h"
#include "BenchSite.h"

namespace {

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int runs = BenchSmoke() ? 1 : 5;
    bench::BenchSite site(kMaxDevices);
    QString why;
    if (!site.Prepare(&why)) {
        std::fprintf(stderr, "bench_site_login: %s\n", qPrintable(why));
        return 1;
    }
    std::vector<double> all, one;
    for (int run = 0; run < runs; ++run) {
        const double seconds = site.Login(bench::BenchSite::kAllDevices, site.Devices(), site.Devices(), &why);
        const double single = seconds < 0 ? -1 : site.Login(bench::BenchSite::kOneDevice, 1, site.Devices(), &why);
        if (seconds < 0 || single < 0) {
            std::fprintf(stderr, "bench_site_login: run %d: %s\n", run + 1, qPrintable(why));
            return 1;
        }
        std::printf("run %d: %d devices %.3f s, 1 device %.3f s\n", run + 1, site.Devices(), seconds, single);
        all.push_back(seconds);
        one.push_back(single);
    }
    site.End();

    BenchFigure f{};
    f.benchmark = "login";
    f.figure = std::to_string(site.Devices()) + " reachable devices: user login to the last device logged in, median of " +
               std::to_string(runs);
    f.unit = "s";
    f.value = Median(all);
    f.reference = Median(one);
    f.referenceWhat = "the same for an operator with 1 device";
    if (*f.reference > 0)
        f.ratio = f.value / *f.reference;
    f.target = "< 5 s";
    f.met = f.value < 5;
    ReportFigure(f);

    BenchFigure worst{};
    worst.benchmark = "login";
    worst.figure = std::to_string(site.Devices()) + " reachable devices: slowest of the " + std::to_string(runs) + " logins";
    worst.unit = "s";
    worst.value = *std::max_element(all.begin(), all.end());
    ReportFigure(worst);
    return 0;
}
