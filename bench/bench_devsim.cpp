// One halvex-devsim process serving 36 devices, a main and a sub stream each
// (72 live streams at 25 frames a second), read through Brisca. Reports the
// simulator's CPU use (percent of one core, from /proc/<pid>/stat) and what
// arrives. Run from build/bin: ./bench_devsim
//
// The bound to compare with: 72 streams x 25 fps = 1800 frames a second.

#include <benchmark/benchmark.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "GoogleBench.h"
#include "ProcessAccounting.h"
#include "brisca.h"

extern char** environ;

namespace {

constexpr int kDevices = 36;

// Atomic because OnData adds to them while the benchmark thread sleeps through its interval and
// then reads them.
std::atomic<long> g_frames{0};
std::atomic<long> g_bytes{0};

// Counts one picture per call whose fourth byte is 0xFC or 0xFD, so it relies on a frame's header
// opening the buffer. The length test comes first because shorter buffers have no fourth byte.
// Bytes of every call are added, sound included, so the data rate covers more than the counted
// pictures.
void OnData(int32_t, int32_t, const uint8_t* buf, int32_t len, void*)
{
    // Pictures only: sound comes in frames of its own (00 00 01 FA).
    if (len >= 4 && (buf[3] == 0xFC || buf[3] == 0xFD))
        ++g_frames;
    g_bytes += len;
}

std::string ProgramDir()
{
    char path[4096] = {};
    // readlink writes no terminating zero, so the string is built from the returned length. A
    // failure gives an empty path.
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    std::string p(path, n > 0 ? size_t(n) : 0);
    return p.substr(0, p.find_last_of('/'));
}

struct Site {
    std::string first;  // "127.a.b."
    std::string file;
};

Site WriteSite()
{
    // Seeding with the process id makes runs side by side likely to land on different loopback
    // blocks: the second number falls in 20..219, the third in 0..255.
    std::mt19937 random{unsigned(getpid())};
    Site site;
    site.first = "127." + std::to_string(20 + random() % 200) + "." + std::to_string(random() % 256) + ".";
    char dir[] = "/tmp/bench_devsim_XXXXXX";
    site.file = std::string(mkdtemp(dir)) + "/bench.site";
    std::ofstream out(site.file);
    out << "[site]\nclip_seconds = 2\n";
    // Hosts run from .2 to .37. The login loop below builds the same addresses from the same
    // formula, so both must change together.
    for (int i = 0; i < kDevices; ++i)
        out << "[device]\naddress = " << site.first << (2 + i) << "\npassword = bench\n";
    return site;
}

void BM_Devsim36DevicesMainAndSub(benchmark::State& state)
{
    const Site site = WriteSite();
    const std::string program = ProgramDir() + "/halvex-devsim";
    int pipeFds[2];
    if (pipe(pipeFds) != 0) {
        state.SkipWithError("pipe");
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's standard output becomes the pipe, which is how the device list gets back here.
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    std::vector<std::string> args = {program, "--site", site.file, "--control-port", "0"};
    // These pointers refer into the strings of `args`, which must stay unchanged until the spawn;
    // the list has to end with a null pointer.
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) {
        state.SkipWithError("cannot start halvex-devsim");
        return;
    }
    // With our copy of the write end closed, fgets sees end of file if the simulator exits early,
    // instead of blocking forever.
    close(pipeFds[1]);
    // Wait until it lists its devices (the clips are encoded first).
    FILE* output = fdopen(pipeFds[0], "r");
    char line[512];
    int listed = 0;
    while (listed < kDevices && fgets(line, sizeof line, output))
        if (std::string(line).find(" tcp ") != std::string::npos)
            ++listed;
    // CPU used since the process began, taken once the devices are listed, so it holds the
    // encoding and none of the streaming.
    const double startupCpu = ProcessCpuSeconds(pid);

    Brisca_Init(nullptr, nullptr);
    Brisca_SetConnectTime(3000, 1);
    std::vector<int32_t> logins, streams;
    for (int i = 0; i < kDevices; ++i) {
        BRISCA_DEVICEINFO info{};
        int32_t error = 0;
        const std::string address = site.first + std::to_string(2 + i);
        const int32_t login = Brisca_Login(address.c_str(), 34567, "admin", "bench", &info, &error, 0);
        // A failed login costs two streams; the run goes on and the count after the teardown
        // reports it.
        if (login <= 0)
            continue;
        logins.push_back(login);
        for (int type = 0; type < 2; ++type) {
            BRISCA_CLIENTINFO client{};
            client.StreamType = type;
            const int32_t stream = Brisca_RealPlay(login, &client);
            if (stream > 0) {
                Brisca_SetRealDataCallback(stream, &OnData, nullptr);
                streams.push_back(stream);
            }
        }
    }
    std::this_thread::sleep_for(std::chrono::seconds(1));  // settle

    for (auto _ : state) {
        // Reset here so that frames from logging in and settling are not counted.
        g_frames = 0;
        g_bytes = 0;
        const double cpu0 = ProcessCpuSeconds(pid);
        const auto t0 = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(BenchSmoke() ? 2 : 10));
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        const double cpu = ProcessCpuSeconds(pid) - cpu0;
        // Required by UseManualTime: the benchmark reports this time, not its own.
        state.SetIterationTime(seconds);
        state.counters["streams"] = double(streams.size());
        // For example, 3 s of CPU over 10 s gives 30 %.
        state.counters["devsim_cpu_percent"] = 100.0 * cpu / seconds;
        state.counters["frames_per_s"] = double(g_frames) / seconds;
        // Follows the streams that really opened: 70 of them would expect 1750 frames a second.
        state.counters["expected_frames_per_s"] = 25.0 * double(streams.size());
        state.counters["mbit_per_s"] = double(g_bytes) * 8 / seconds / 1e6;
        state.counters["startup_cpu_s"] = startupCpu;
    }

    // Streams stop before their logins end, and the simulator is terminated only after the library
    // is done with it; waitpid then reaps it.
    for (int32_t s : streams)
        Brisca_StopRealPlay(s, 0);
    for (int32_t l : logins)
        Brisca_Logout(l);
    Brisca_Cleanup();
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    fclose(output);
    std::remove(site.file.c_str());
    // Checked after the teardown, so a short count still leaves no simulator running.
    if (streams.size() != size_t(2 * kDevices))
        state.SkipWithError("not every stream opened");
}

BENCHMARK(BM_Devsim36DevicesMainAndSub)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv)
{
    // Must equal the name Google Benchmark builds from the registration above, with its fixed
    // iteration count and manual time.
    const std::string run = "BM_Devsim36DevicesMainAndSub/iterations:1/manual_time";
    // Measured against all 72 streams, whatever number opened: 0.98 x 1800 = 1764 frames a second.
    auto bound = [](const BenchFigure& f) { return f.value >= 0.98 * 25.0 * 2 * kDevices; };
    return RunGoogleBenchmarks(
        argc, argv, "devsim",
        {{run, "streams", "36 devices: live streams open (main and sub)", "streams", "", "", "72",
          [](const BenchFigure& f) { return f.value == 2 * kDevices; }},
         {run, "frames_per_s", "36 devices: frames delivered", "frames/s", "expected_frames_per_s",
          "72 streams x 25 fps", "at least 98 % of the bound", bound},
         {run, "devsim_cpu_percent", "36 devices: simulator CPU while serving 72 streams", "% of one core"},
         {run, "mbit_per_s", "36 devices: data rate of all streams", "Mbit/s"},
         {run, "startup_cpu_s", "36 devices: simulator CPU to encode the clips at start", "s"}});
}
