// CPU use of the library while it is initialised and has nothing to do: the
// router, the five module threads and the event pump each wait on a
// condition of at most 10 ms, so an idle engine must stay far below one
// percent of one core. Also the latency of one request through the engine
// (API side -> router -> module -> response -> pump), the path every
// exported call that waits for a device answer takes.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QThread>

#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "AppThread.h"
#include "GoogleBench.h"
#include "LogicMdl.h"
#include "MessageCodes.h"
#include "MessageHub.h"
#include "ProcessAccounting.h"
#include "TesselClient.h"

namespace {

int IgnoreEvent(int32_t, int32_t, int32_t, int32_t, int32_t, intptr_t, intptr_t, int32_t, void*)
{
    return 0;
}

// Idle for `range(0)` ms after Init; reports CPU seconds per wall second in
// percent of one core (counter "cpu_pct_of_core"; target below 1).
void BM_IdleEngineCpu(benchmark::State& state)
{
    Tessel_Client_Init(0, &IgnoreEvent, nullptr);
    QThread::msleep(200);  // let start-up settle
    double cpu = 0, wall = 0;
    for (auto _ : state) {
        const double cpu0 = SelfCpuSeconds();
        const auto wall0 = std::chrono::steady_clock::now();
        QThread::msleep(static_cast<unsigned long>(state.range(0)));
        cpu += SelfCpuSeconds() - cpu0;
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
    }
    Tessel_Client_UnInit();
    state.counters["cpu_pct_of_core"] = 100.0 * cpu / wall;
}
BENCHMARK(BM_IdleEngineCpu)->Arg(BenchSmoke() ? 1000 : 5000)->Iterations(1)->Unit(benchmark::kMillisecond);

std::atomic<int> g_answers{0};

// Counts the answers that the pump hands to the live handle.
class AnsweringTargets : public CPumpTargets {
public:
    void MonitorResponse(const ClientMessage&, const ClientMessage&) override { ++g_answers; }
};

// One request from the API side through the router, and its answer from the
// module's side back through the router, the hub and the pump to the handle.
// The answer is made here rather than by the live module, so the figure is
// the engine's own cost, whatever the module does with the request.
void BM_RequestRoundTrip(benchmark::State& state)
{
    AnsweringTargets targets;
    CAppThread::SetDispatchTargets(&targets);
    Tessel_Client_Init(0, &IgnoreEvent, nullptr);
    CMessageHub* hub = CMessageHub::Instance();
    CLogicMdl* router = hub->PeekLogicMdl();
    for (auto _ : state) {
        const int before = g_answers.load();
        ClientMessage request;
        request.words[kWordCode] = MC_CLOSE_BY_WINDOW;
        request.words[kWordKind] = MSG_REQUEST;
        PostClientMessage(request);
        // The module's answer: same code and id, source and target exchanged.
        ModuleMessage answer = ModuleMessage::FromClient(request);
        answer.words[kWordKind] = MSG_RESPONSE;
        answer.words[kWordResult] = -3;
        answer.words[kWordSource] = MODULE_REALPLAY;
        answer.words[kWordTarget] = MODULE_CLIENT;
        router->PostMessage(answer);
        while (g_answers.load() == before)
            std::this_thread::yield();
    }
    Tessel_Client_UnInit();
    CAppThread::SetDispatchTargets(nullptr);
}
BENCHMARK(BM_RequestRoundTrip)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const std::string idle = std::string("BM_IdleEngineCpu/") + (BenchSmoke() ? "1000" : "5000") + "/iterations:1";
    return RunGoogleBenchmarks(argc, argv, "idle_engine",
                               {{idle, "cpu_pct_of_core", "engine initialised, no device: process CPU",
                                 "% of one core", "", "", "< 1", [](const BenchFigure& f) { return f.value < 1; }},
                                {"BM_RequestRoundTrip", "", "one request and its answer through the engine", "us"}});
}
