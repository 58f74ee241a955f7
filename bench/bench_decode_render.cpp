// CPU of live video: 4, 16 and 36 streams of the simulator (a separate
// process on loopback) decoded and shown by the library in native X11
// windows of the stream's size, over a steady interval after start-up, from
// the kernel's accounting of this process alone, beside the X server's (so
// that no cost moves into the server unseen); three intervals, reported by
// their median and spread, with the machine's load. In the same run ffmpeg
// decodes the same clips (encoded again here exactly as the simulator does),
// as many streams for as many seconds, one process per stream on one thread
// each, into nothing: the sum of those children's CPU, less ffmpeg's own
// start-up, is the reference. A second reference decodes the same streams
// in real time: each frame as it falls due, 25 a second, on a thread per
// stream with the player's decoder settings, into nothing: what decoding
// alone costs a live client, which sleeps between frames (on this kind of
// machine a decoder woken every 40 ms finds its caches cold and costs more
// per frame than one run flat out).
//
//   bench_decode_render               every load, each in a fresh process
//   bench_decode_render STREAMS main|sub   one load in this process

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include "ClipEncoder.h"
#include "TesselClient.h"
#include "VideoBench.h"

using namespace videobench;

namespace {

constexpr int kFps = 25;
constexpr int kReferenceRounds = 3;
constexpr int kRepetitions = 3;

// Seconds of each of the kRepetitions intervals.
int MeasureSeconds() { return BenchSmoke() ? 1 : 10; }
int SettleMs() { return BenchSmoke() ? 1000 : 3000; }

// At most this many times the decode-only reference: 2.5 for main streams,
// 3 for sub streams.
double TargetRatio(const StreamKind& kind) { return kind.type == 0 ? 2.5 : 3.0; }

std::vector<Load> Loads()
{
    if (BenchSmoke())
        return {{2, &kMain}, {4, &kSub}};
    return {{4, &kMain}, {16, &kSub}, {36, &kSub}};
}

// The clip device `device` (from 0) sends, null with `why` set when it
// cannot be made.
std::shared_ptr<const devsim::Clip> ClipOf(int device, const StreamKind& kind, QString* why)
{
    // The simulator's labels and clip length (e2e::DevsimProcess: 2 s).
    const std::string label = "DEV " + std::to_string(device + 1) + " CH 1" + (kind.type == 0 ? " MAIN" : " SUB");
    std::string error;
    auto clip = devsim::EncodeClip(label, kind.width, kind.height, kFps, 2 * kFps, &error);
    if (!clip)
        *why = QString::fromStdString("cannot encode " + label + ": " + error);
    return clip;
}

// The clip, looped for `seconds`, as bare Annex B for ffmpeg.
bool WriteStreamFile(const devsim::Clip& clip, int seconds, const QString& path, QString* why)
{
    FILE* f = std::fopen(path.toLocal8Bit().constData(), "wb");
    if (!f) {
        *why = "cannot write " + path;
        return false;
    }
    bool ok = true;
    for (int n = 0; n < seconds * kFps && ok; ++n) {
        const auto& frame = clip.frames[size_t(n) % clip.frames.size()].data;
        ok = std::fwrite(frame.data(), 1, frame.size(), f) == frame.size();
    }
    ok = std::fclose(f) == 0 && ok;
    if (!ok)
        *why = "cannot write " + path;
    return ok;
}

// CPU seconds of ffmpeg decoding each file (all of it, or its first frame
// only) with `output` (the arguments before the output name), at most one
// process per core at a time.
double FfmpegCpu(const std::vector<QString>& files, bool firstFrameOnly, const std::vector<std::string>& output,
                 QString* why)
{
    const size_t parallel = std::max(1u, std::thread::hardware_concurrency());
    const double before = ChildrenCpuSeconds();
    std::vector<int> running;
    bool ok = true;
    for (size_t i = 0; i < files.size(); ++i) {
        std::vector<std::string> args = {"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-threads", "1",
                                         "-i", files[i].toStdString()};
        if (firstFrameOnly)
            args.insert(args.end(), {"-frames:v", "1"});
        args.insert(args.end(), output.begin(), output.end());
        args.push_back("-");
        const int pid = StartProgram(args);
        ok = ok && pid > 0;
        running.push_back(pid);
        if (running.size() == parallel || i + 1 == files.size()) {
            for (int p : running)
                ok = WaitProgram(p) && ok;
            running.clear();
        }
    }
    if (!ok) {
        *why = "ffmpeg did not decode the streams (is it installed?)";
        return -1;
    }
    return ChildrenCpuSeconds() - before;
}

// Percent of one core that ffmpeg with `output` needs for the streams'
// `seconds`: the least disturbed of a few rounds (a run of a few dozen
// milliseconds per stream is easily inflated by other work), less the same
// for the first frame only (start-up and probing).
double FfmpegReference(const std::vector<QString>& files, int seconds, const std::vector<std::string>& output)
{
    QString why;
    double whole = 1e9, startUp = 1e9;
    for (int round = 0; round < kReferenceRounds; ++round) {
        const double all = FfmpegCpu(files, false, output, &why);
        const double first = all >= 0 ? FfmpegCpu(files, true, output, &why) : -1;
        if (all < 0 || first < 0)
            Fail(why);
        whole = std::min(whole, all);
        startUp = std::min(startUp, first);
    }
    std::fprintf(stderr, "ffmpeg %s: %.3f s CPU for the streams, %.3f s of it start-up (first frame only)\n",
                 output.front().c_str(), whole, startUp);
    return 100.0 * std::max(0.0, whole - startUp) / seconds;
}

// Decodes the clip's frames looped for `seconds`, each when it falls due
// from `start` on (25 a second), with the player's decoder settings (one
// thread, no reordering delay); false when a frame could not be decoded.
bool DecodeInRealTime(const devsim::Clip& clip, int seconds, int64_t start)
{
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
    AVCodecContext* context = codec ? avcodec_alloc_context3(codec) : nullptr;
    AVPacket* packet = av_packet_alloc();
    AVFrame* picture = av_frame_alloc();
    bool ok = context && packet && picture;
    if (ok) {
        context->thread_count = 1;
        context->flags |= AV_CODEC_FLAG_LOW_DELAY;
        ok = avcodec_open2(context, codec, nullptr) == 0;
    }
    for (int n = 0; ok && n < seconds * kFps; ++n) {
        const int64_t due = start + int64_t(n) * 1000000000 / kFps;
        const timespec at{time_t(due / 1000000000), long(due % 1000000000)};
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) != 0) {
        }
        const auto& frame = clip.frames[size_t(n) % clip.frames.size()].data;
        ok = av_new_packet(packet, int(frame.size())) == 0;
        if (!ok)
            break;
        std::copy(frame.begin(), frame.end(), packet->data);
        ok = avcodec_send_packet(context, packet) == 0;
        av_packet_unref(packet);
        while (ok && avcodec_receive_frame(context, picture) == 0)
            av_frame_unref(picture);
    }
    av_frame_free(&picture);
    av_packet_free(&packet);
    avcodec_free_context(&context);
    return ok;
}

// Percent of one core that decoding the streams in real time takes: a
// thread per stream, each frame when due. The simulator sends on a 10 ms
// tick, so its streams fall due in four groups every 40 ms; so do these.
double RealTimeDecodingCpu(const std::vector<std::shared_ptr<const devsim::Clip>>& clips, int seconds)
{
    const int64_t start = NowNs() + 100000000;  // every thread started by then
    constexpr int64_t kTickNs = 10000000;
    const int64_t groups = 1000000000 / kFps / kTickNs;
    std::vector<std::thread> threads;
    std::vector<char> ok(clips.size(), 0);
    const double before = SelfCpuSeconds();
    for (size_t i = 0; i < clips.size(); ++i)
        threads.emplace_back([&, i] { ok[i] = DecodeInRealTime(*clips[i], seconds, start + int64_t(i) % groups * kTickNs); });
    for (std::thread& t : threads)
        t.join();
    const double cpu = SelfCpuSeconds() - before;
    if (std::count(ok.begin(), ok.end(), 0) > 0)
        Fail("the streams could not be decoded in real time");
    std::fprintf(stderr, "real-time decoding: %.3f s CPU for the streams\n", cpu);
    return 100.0 * cpu / seconds;
}

// The library's CPU against a reference, with or without the target.
void ReportAgainst(const QString& figure, double libraryCpu, double reference, const char* referenceWhat,
                   std::optional<double> targetRatio = std::nullopt)
{
    BenchFigure cpu = Figure("decode_render", figure.toStdString(), libraryCpu, "% of one core");
    cpu.reference = reference;
    cpu.referenceWhat = referenceWhat;
    cpu.ratio = reference > 0 ? std::optional<double>(libraryCpu / reference) : std::nullopt;
    if (targetRatio) {
        cpu.target = QString("ratio <= %1").arg(*targetRatio).toStdString();
        cpu.met = cpu.ratio && *cpu.ratio <= *targetRatio;
    }
    ReportFigure(cpu);
}

// Median and spread (largest - smallest) of a few values.
struct Spread {
    double median = 0, spread = 0;
};

Spread SpreadOf(const std::vector<double>& values)
{
    const auto [least, most] = std::minmax_element(values.begin(), values.end());
    return {Percentile(values, 0.5), *most - *least};
}

void ReportPlain(const QString& figure, double value, const char* unit)
{
    ReportFigure(Figure("decode_render", figure.toStdString(), value, unit));
}

int RunLoad(const Load& load)
{
    const int streams = load.streams;
    const StreamKind& kind = *load.kind;
    QString why;
    // ffmpeg decodes as many seconds as one interval lasts.
    const int seconds = MeasureSeconds();
    // The reference's input first, so that encoding is not measured.
    QTemporaryDir folder;
    std::vector<QString> files;
    std::vector<std::shared_ptr<const devsim::Clip>> clips;
    for (int i = 0; i < streams; ++i) {
        files.push_back(folder.filePath(QString("stream%1.h264").arg(i)));
        clips.push_back(ClipOf(i, kind, &why));
        if (!clips.back() || !WriteStreamFile(*clips.back(), seconds, files.back(), &why))
            Fail(why);
    }

    std::vector<double> libraryCpus, serverCpus, shownRates;
    const int server = XServerPid();
    double load1 = -1;
    bool allVisible = true;
    {
        NativeWindows windows;
        VideoSite site(streams);
        if (!windows.Open(streams, kind.width, kind.height, &why) || !site.Start(&why) ||
            !site.RegisterWindows(windows, kind, &why) || !site.AddDevices(&why) ||
            !site.WaitForPictures(streams, kFps, &why))
            Fail(why);
        allVisible = windows.AllVisible();
        RunEventLoopFor(SettleMs());
        for (int repetition = 0; repetition < kRepetitions; ++repetition) {
            int64_t shownBefore = 0, shownAfter = 0;
            for (int w = 0; w < streams; ++w)
                shownBefore += PicturesShown(w);
            const int64_t start = NowNs();
            const double cpuBefore = SelfCpuSeconds();
            const double serverBefore = server > 0 ? ProcessCpuSeconds(server) : -1;
            RunEventLoopFor(seconds * 1000);
            const double cpu = SelfCpuSeconds() - cpuBefore;
            const double serverCpu = server > 0 ? ProcessCpuSeconds(server) - serverBefore : -1;
            const double wall = double(NowNs() - start) / 1e9;
            for (int w = 0; w < streams; ++w)
                shownAfter += PicturesShown(w);
            libraryCpus.push_back(100.0 * cpu / wall);
            if (serverBefore >= 0 && serverCpu >= 0)
                serverCpus.push_back(100.0 * serverCpu / wall);
            shownRates.push_back(double(shownAfter - shownBefore) / wall / streams);
        }
        load1 = LoadAverage();
    }  // the library ends and the simulator is reaped before ffmpeg is counted
    const Spread library = SpreadOf(libraryCpus);
    const double libraryCpu = library.median;
    const double shownPerSecond = SpreadOf(shownRates).median;

    const double decoding = FfmpegReference(files, seconds, {"-f", "null"});
    // What the library does beyond decoding, for comparison: the pictures
    // converted into 32-bit window pixels of the same size.
    const double converting = FfmpegReference(files, seconds, {"-pix_fmt", "bgr0", "-f", "null"});
    const double realTime = RealTimeDecodingCpu(clips, seconds);

    const QString what = QString("%1 streams %2 at %3 fps into X11 windows of that size%4")
                             .arg(streams)
                             .arg(kind.name)
                             .arg(kFps)
                             .arg(allVisible ? "" : " (the screen is too small: windows overlap)");
    ReportAgainst(what + ", library process CPU", libraryCpu, decoding,
                  "ffmpeg -threads 1 -f null, the same clips, streams and seconds (start-up subtracted)",
                  TargetRatio(kind));
    ReportAgainst(what + ", library process CPU against decoding and conversion", libraryCpu, converting,
                  "ffmpeg -threads 1 -pix_fmt bgr0 -f null, the same clips, streams and seconds (start-up subtracted)");
    ReportAgainst(what + ", library process CPU against decoding in real time", libraryCpu, realTime,
                  "libavcodec alone, the same clips and seconds, each frame decoded when due, a thread per stream");
    const QString runs = QString(" (%1 runs of %2 s)").arg(kRepetitions).arg(seconds);
    ReportPlain(what + ", library process CPU, spread of the runs" + runs, library.spread, "% of one core");
    if (!serverCpus.empty()) {
        const Spread x = SpreadOf(serverCpus);
        ReportPlain(what + ", X server CPU, median" + runs, x.median, "% of one core");
        ReportPlain(what + ", X server CPU, spread of the runs" + runs, x.spread, "% of one core");
    }
    if (load1 >= 0)
        ReportPlain(what + ", machine load average (1 min) at the end", load1, "runnable tasks");

    BenchFigure shown = Figure("decode_render", (what + ", pictures shown per stream").toStdString(),
                               shownPerSecond, "pictures/s");
    shown.reference = kFps;
    shown.referenceWhat = "frames sent per stream";
    shown.ratio = shownPerSecond / kFps;
    ReportFigure(shown);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return LoadProgramMain(argc, argv, Loads(), RunLoad);
}
