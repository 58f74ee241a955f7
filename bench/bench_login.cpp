// How long an operator waits for the devices that answer when most of the
// site is off: 36 simulated devices in the operator's device list, 30 of
// which never answer (their login would wait out the connection's 5 s
// time-out), spread through the list. The library logs in from the list as
// at an operator login: each device is probed, the ones that answer are
// queued first, the others go to the retry queue. Reported: the time from
// the start of the initialisation to the last of the 6 answering devices
// being logged in (target: under 5 s).
//
// The reachability probe answers as a real network would: a device that is
// off answers no echo (on loopback every address would answer).
#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <mutex>
#include <set>
#include <string>

#include "DataCenter.h"
#include "GoogleBench.h"
#include "DeviceSimulator.h"
#include "LoginDeviceMdl.h"
#include "SimTestSite.h"
#include "TesselClient.h"

namespace {

constexpr int kDevices = 36;
constexpr int kAnswering = 6;

std::atomic<int> g_loggedIn{0};

int CountLogins(int32_t category, int32_t type, int32_t, int32_t, int32_t value, intptr_t, intptr_t, int32_t,
                void*)
{
    if (category == EVENT_CAT_DEVICE && type == EVENT_DEVICE_STATUS && value == LOGIN_STATE_LOGGED_IN)
        ++g_loggedIn;
    return 0;
}

// The device list of the site, in the list file's form.
void WriteDeviceList(const QString& folder, const devsim::DeviceSimulator& sim)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<DeviceInfo>\n";
    xml += "  <GlobalID ID=\"" + QByteArray::number(sim.deviceCount() + 1) + "\" />\n";
    for (int i = 0; i < sim.deviceCount(); ++i) {
        const devsim::DeviceSpec d = sim.device(i);
        xml += "  <Device ID=\"" + QByteArray::number(i + 1) + "\" Clound=\"" + QByteArray::fromStdString(d.serial) +
               "\" MAC=\"" + QByteArray::fromStdString(devsim::NormalisedMac(d.mac)) + "\" DevName=\"" +
               QByteArray::fromStdString(d.name) + "\" Adress=\"" + QByteArray::fromStdString(d.address) +
               "\" Port=\"" + QByteArray::number(d.port) + "\" UserName=\"" + QByteArray::fromStdString(d.user) +
               "\" PassWord=\"\" Channel=\"1\" DigitChannel=\"0\" AlarmChannel=\"0\" DevFac=\"0\" DevType=\"0\""
               " OrgID=\"0\" />\n";
    }
    xml += "</DeviceInfo>\n";
    QDir().mkpath(folder);
    QFile file(folder + "/devices.xml");
    if (file.open(QIODevice::WriteOnly))
        file.write(xml);
}

void BM_LoginWithMostDevicesOff(benchmark::State& state)
{
    double worst = 0;
    for (auto _ : state) {
        QTemporaryDir home;
        qputenv("HALVEX_HOME", home.path().toLocal8Bit());
        devsim::DeviceSimulator sim;
        devsim::SiteSpec site = devsim::MakeSite(kDevices, std::string());
        std::string error;
        if (!StartOnOwnLoopback(sim, site, &error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        WriteSearchTargets(sim);
        // Answering: every sixth device, the list's 6th, 12th, ... entries.
        std::set<std::string> answering;
        for (int i = 0; i < kDevices; ++i) {
            if (i % (kDevices / kAnswering) == kDevices / kAnswering - 1)
                answering.insert(sim.device(i).address);
            else
                sim.SetAnswering(i, false);
        }
        auto echo = [answering](const char* host, int) { return answering.count(host) > 0; };
        CDataCenter::SetReachabilityProbe(echo);
        LoginEnvironment environment;
        environment.ping = echo;
        CLoginDeviceMdl::SetEnvironment(environment);

        g_loggedIn = 0;
        Tessel_Client_Init(0, &CountLogins, nullptr);
        const QString folder = home.path() + "/User/operator";
        WriteDeviceList(folder, sim);
        CDataCenter* dc = CDataCenter::Instance();
        dc->SetOperatorFolder(folder);

        QElapsedTimer timer;
        timer.start();
        dc->Init();
        while (g_loggedIn < kAnswering && timer.elapsed() < 60000)
            QThread::msleep(1);
        const double seconds = timer.nsecsElapsed() / 1e9;
        state.SetIterationTime(seconds);
        worst = std::max(worst, seconds);
        if (g_loggedIn < kAnswering)
            state.SkipWithError("the answering devices did not all log in within 60 s");

        Tessel_Client_UnInit();
        CDataCenter::SetReachabilityProbe(nullptr);
        CLoginDeviceMdl::SetEnvironment(LoginEnvironment());
        sim.Stop();
    }
    state.counters["worst_seconds"] = worst;
}
BENCHMARK(BM_LoginWithMostDevicesOff)->Iterations(BenchSmoke() ? 1 : 3)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const std::string run =
        std::string("BM_LoginWithMostDevicesOff/iterations:") + (BenchSmoke() ? "1" : "3") + "/manual_time";
    return RunGoogleBenchmarks(argc, argv, "login_most_off",
                               {{run, "worst_seconds", "36 listed, 30 off: init to the 6th answering device logged in (worst run)",
                                 "s", "", "", "< 5 s", [](const BenchFigure& f) { return f.value < 5; }}});
}
