// CPU per live stream of the player: an H.264 stream at 25 frames per second
// decoded and shown in a 352x288 window (the headless sink of that size
// without a display), side by side with the ffmpeg program decoding the same
// clip on one thread into nothing, in the same run.
//
// Counters (per stream at 25 frames per second, in percent of one core, from
// the least disturbed of the runs):
//   player_cpu   the player: decode, scale, show
//   ffmpeg_cpu   ffmpeg -threads 1 -f null
//   ratio        player_cpu / ffmpeg_cpu (target: at most 1.3)
#include <benchmark/benchmark.h>

#include <X11/Xlib.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <string>
#include <thread>
#include <vector>

extern "C" {
#include <libswscale/swscale.h>
}

#include "Downscale.h"
#include "FrameReader.h"
#include "ProcessAccounting.h"
#include "GoogleBench.h"
#include "H264Fixture.h"
#include "tovarin.h"

extern char** environ;

namespace {

constexpr int kWindowWidth = 352, kWindowHeight = 288;
constexpr int kRate = 25;
// Long enough that ffmpeg's start-up is small beside its decoding.
// Runs per configuration; the least disturbed counts.
int Runs() { return BenchSmoke() ? 1 : 7; }
int ClipSeconds(int width) { return BenchSmoke() ? 2 : width <= 1024 ? 30 : 10; }

struct Clip {
    std::string path;                       // bare Annex B, for ffmpeg
    std::vector<uint8_t> framed;            // behind private headers, for the player
    std::vector<size_t> blocks;             // one per frame
};

bool Run(const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A folder for the clips, removed when the program ends.
struct TempFolder {
    std::string path;
    TempFolder()
    {
        char pattern[] = "/tmp/halvex-bench-XXXXXX";
        if (const char* made = mkdtemp(pattern))
            path = made;
    }
    ~TempFolder()
    {
        if (!path.empty())
            Run({"rm", "-rf", path});
    }
};

const std::string& ClipFolder()
{
    static TempFolder folder;
    return folder.path;
}

// Encodes the clip with the ffmpeg program once per size, then frames it the
// way a recording holds it.
const Clip& ClipOf(int width, int height)
{
    static std::map<int, Clip> clips;
    Clip& clip = clips[width];
    if (!clip.path.empty())
        return clip;
    clip.path = ClipFolder() + "/" + std::to_string(width) + "x" + std::to_string(height) + ".h264";
    const std::string source = "testsrc=size=" + std::to_string(width) + "x" + std::to_string(height) +
                               ":rate=" + std::to_string(kRate);
    if (!Run({"ffmpeg", "-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i", source, "-t",
              std::to_string(ClipSeconds(width)), "-c:v", "libx264", "-g", "25", "-bf", "0", "-pix_fmt", "yuv420p", "-f",
              "h264", clip.path}))
        std::fprintf(stderr, "ffmpeg could not make %s\n", clip.path.c_str());
    tovarin::FrameReader reader;
    FILE* f = std::fopen(clip.path.c_str(), "rb");
    std::vector<uint8_t> chunk(1 << 20);
    size_t got;
    while (f && (got = std::fread(chunk.data(), 1, chunk.size(), f)) > 0)
        reader.Push(chunk.data(), got);
    if (f)
        std::fclose(f);
    reader.Finish();
    tovarin::Unit unit;
    fixture::Clip frames;
    frames.width = width;
    frames.height = height;
    frames.rate = kRate;
    while (reader.Next(unit)) {
        frames.frames.emplace_back(unit.data, unit.data + unit.size);
        frames.keys.push_back(unit.key);
    }
    clip.framed = fixture::FramedClip(frames, std::time(nullptr), &clip.blocks);
    return clip;
}

// A 352x288 window on the display, or 0 without one.
struct Window352 {
    Display* display = nullptr;
    Window window = 0;
    Window352()
    {
        display = XOpenDisplay(nullptr);
        if (!display)
            return;
        const int s = DefaultScreen(display);
        window = XCreateSimpleWindow(display, RootWindow(display, s), 0, 0, kWindowWidth, kWindowHeight, 0, 0, 0);
        XMapWindow(display, window);
        XSync(display, False);
    }
    ~Window352()
    {
        if (display) {
            XDestroyWindow(display, window);
            XCloseDisplay(display);
        }
    }
};

// CPU seconds the player spends on the clip, shown into `handle`.
double PlayerCpu(const Clip& clip, uintptr_t handle)
{
    const uint8_t header[1] = {0};
    Tovarin_OpenStream(0, header, 1, 7680000);
    Tovarin_SetStreamOpenMode(0, TOVARIN_STREAM_REALTIME);
    Tovarin_Play(0, handle);
    const double start = SelfCpuSeconds();
    size_t at = 0;
    for (size_t size : clip.blocks) {
        while (!Tovarin_InputData(0, clip.framed.data() + at, uint32_t(size)))
            std::this_thread::sleep_for(std::chrono::milliseconds(2));  // buffer full
        at += size;
    }
    while (Tovarin_GetDisplayedFrames(0) < int(clip.blocks.size()))
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const double used = SelfCpuSeconds() - start;
    Tovarin_CloseStream(0);
    return used;
}

// CPU seconds ffmpeg spends decoding `frames` frames of the clip.
double FfmpegCpu(const Clip& clip, size_t frames)
{
    const double start = ChildrenCpuSeconds();
    Run({"ffmpeg", "-hide_banner", "-loglevel", "error", "-threads", "1", "-i", clip.path, "-frames:v",
         std::to_string(frames), "-f", "null", "-"});
    return ChildrenCpuSeconds() - start;
}

void MeasureStream(benchmark::State& state, bool show)
{
    const int width = int(state.range(0)), height = int(state.range(1));
    const Clip& clip = ClipOf(width, height);
    if (clip.blocks.empty()) {
        state.SkipWithError("no clip (is the ffmpeg program installed?)");
        return;
    }
    Window352 x11;
    uintptr_t handle = x11.window ? uintptr_t(x11.window) : uintptr_t(0x5E000001);
    if (!x11.window)
        Tovarin_SinkSetSize(handle, kWindowWidth, kWindowHeight);
    if (!show)
        handle = 0;  // decoded, shown nowhere
    // The least disturbed run of each counts: the machine may be busy with
    // other work, which inflates CPU time through shared caches and cores.
    double player = 1e9, ffmpegAll = 1e9, ffmpegOne = 1e9;
    for (auto _ : state) {
        player = std::min(player, PlayerCpu(clip, handle));
        ffmpegAll = std::min(ffmpegAll, FfmpegCpu(clip, clip.blocks.size()));
        // A run of one frame: the program's start is no decoding work.
        ffmpegOne = std::min(ffmpegOne, FfmpegCpu(clip, 1));
    }
    const double playerPerFrame = player / double(clip.blocks.size());
    const double ffmpegPerFrame = (ffmpegAll - ffmpegOne) / double(clip.blocks.size() - 1);
    // Share of one core that one stream at 25 frames per second takes.
    state.counters["player_cpu"] = 100.0 * playerPerFrame * kRate;
    state.counters["ffmpeg_cpu"] = 100.0 * ffmpegPerFrame * kRate;
    state.counters["ratio"] = ffmpegPerFrame > 0 ? playerPerFrame / ffmpegPerFrame : 0;
    state.counters["frames"] = double(clip.blocks.size());
    state.SetLabel(!show ? "no window" : x11.window ? "X11 window 352x288" : "headless sink 352x288");
    Tovarin_SinkRemove(handle);
}

// Decoded and shown in the 352x288 window: the figure the target is about.
void BM_StreamCpu(benchmark::State& state)
{
    MeasureStream(state, true);
}
// Decoded only: what the player adds to decoding, without showing.
void BM_StreamDecodeCpu(benchmark::State& state)
{
    MeasureStream(state, false);
}

// One picture converted to window pixels at its own size, in cache: by
// libswscale (what the player did before), by the generic loops, by the
// loops chosen for this processor.
void BM_ConvertOwnSize(benchmark::State& state)
{
    const int width = int(state.range(0)), height = int(state.range(1)), how = int(state.range(2));
    const int cw = (width + 1) / 2, ch = (height + 1) / 2;
    std::vector<uint8_t> planes(size_t(width) * size_t(height) + 2 * size_t(cw) * size_t(ch));
    for (size_t i = 0; i < planes.size(); ++i)
        planes[i] = uint8_t(i * 2654435761u >> 13);
    const tovarin::Yuv420Source source{
        {planes.data(), planes.data() + width * height, planes.data() + width * height + cw * ch},
        {width, cw, cw},
        width,
        height,
        false};
    std::vector<uint8_t> out(size_t(width) * size_t(height) * 4 + 64);
    SwsContext* context = sws_getContext(width, height, AV_PIX_FMT_YUV420P, width, height, AV_PIX_FMT_BGR0, SWS_POINT,
                                         nullptr, nullptr, nullptr);
    uint8_t* dst[4] = {out.data(), nullptr, nullptr, nullptr};
    const int dstStride[4] = {width * 4, 0, 0, 0};
    for (auto _ : state) {
        if (how == 0)
            sws_scale(context, source.planes, source.strides, 0, height, dst, dstStride);
        else
            tovarin::ConvertToPixels(source, tovarin::PixelOrder::Bgr0, out.data(), width * 4,
                                     how == 1 ? tovarin::PixelLoops::Generic : tovarin::PixelLoops::Best);
        benchmark::DoNotOptimize(out.data());
    }
    sws_freeContext(context);
    state.SetLabel(how == 0 ? "libswscale" : how == 1 ? "generic loops" : "loops for this processor");
}

BENCHMARK(BM_ConvertOwnSize)
    ->ArgsProduct({{352}, {288}, {0, 1, 2}})
    ->ArgsProduct({{704}, {576}, {0, 1, 2}})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StreamCpu)->Args({704, 576})->Args({1920, 1080})->Iterations(Runs())->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StreamDecodeCpu)->Args({704, 576})->Args({1920, 1080})->Iterations(Runs())->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    std::vector<GoogleBenchRow> rows;
    const std::string iterations = "/iterations:" + std::to_string(Runs());
    for (const char* kind : {"BM_StreamCpu", "BM_StreamDecodeCpu"}) {
        const bool shown = std::string(kind) == "BM_StreamCpu";
        for (const char* size : {"704/576", "1920/1080"}) {
            std::string figure = std::string("one stream ") + size + " at 25 fps, " +
                                 (shown ? "decoded and shown in a 352x288 window" : "decoded only") + ": player CPU";
            figure.replace(figure.find('/'), 1, "x");
            rows.push_back({std::string(kind) + "/" + size + iterations, "player_cpu", figure, "% of one core",
                            "ffmpeg_cpu", "ffmpeg -threads 1 -f null, same clip", shown ? "ratio <= 1.3" : "",
                            shown ? [](const BenchFigure& f) { return f.ratio && *f.ratio <= 1.3; }
                                  : std::function<bool(const BenchFigure&)>()});
        }
    }
    return RunGoogleBenchmarks(argc, argv, "stream_player", rows);
}
