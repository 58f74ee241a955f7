/*
 * Turns a recording into an AVI by copying its H.264 frames unchanged; decoding serves only to
 * learn the picture size. StartConversion does the checks, the index, the size probe and the AVI
 * header on the caller's thread, so those failures come back as its result. The frame copy then
 * runs on a thread held by Converters, and its outcome is told through the progress callback
 * alone, on that thread. Both stages share one Conversion, which owns the source descriptor and
 * the output context.
 */
#include "Converter.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <cstdio>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

extern "C" {
#include <libavformat/avformat.h>
}

#include "FrameReader.h"
#include "Picture.h"

namespace tovarin {

namespace {

// The converter threads. They are joined as they finish, and all of them
// when the library unloads (a conversion still running then is abandoned).
class Converters {
public:
    ~Converters()
    {
        // Set before the joins: CopyFrames reads the flag before each frame, so a join waits for
        // about one frame and the cleanup, not for the rest of the recording.
        m_abort = true;
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto& job : m_jobs)
            job->thread.join();
    }

    template <typename Work>
    void Start(Work work)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto it = m_jobs.begin(); it != m_jobs.end();) {
            // `done` is the last thing a job's thread sets, so this join waits at most for the
            // thread to exit and Start is not held up by running conversions.
            if ((*it)->done) {
                (*it)->thread.join();
                it = m_jobs.erase(it);
            } else {
                ++it;
            }
        }
        auto job = std::make_unique<Job>();
        // The thread keeps this plain pointer; it stays valid because a Job lives on the heap and
        // is erased only after its thread was joined.
        Job* raw = job.get();
        job->thread = std::thread([raw, work = std::move(work)]() mutable {
            work();
            raw->done = true;
        });
        // 15 characters, the longest thread name Linux accepts.
        pthread_setname_np(job->thread.native_handle(), "tovarin-convert");
        m_jobs.push_back(std::move(job));
    }

    bool Aborted() const { return m_abort; }

private:
    struct Job {
        std::thread thread;
        std::atomic<bool> done{false};
    };
    std::mutex m_mutex;
    std::list<std::unique_ptr<Job>> m_jobs;
    std::atomic<bool> m_abort{false};
};

Converters& AllConverters()
{
    static Converters converters;
    return converters;
}

struct Conversion {
    std::string target;
    int fd = -1;
    RecordingIndex index;
    AVFormatContext* output = nullptr;
    Tovarin_ConvertProgress progress = nullptr;
    void* user = nullptr;

    ~Conversion()
    {
        CloseOutput();
        if (fd >= 0)
            ::close(fd);
    }
    // Can be called repeatedly: once `output` is null it answers true. The result of closing
    // counts because buffered data may reach the disk only then.
    bool CloseOutput()
    {
        if (!output)
            return true;
        bool ok = true;
        if (output->pb)
            ok = avio_closep(&output->pb) >= 0;
        avformat_free_context(output);
        output = nullptr;
        return ok;
    }
    void Report(int32_t position)
    {
        if (progress)
            progress(position, int32_t(index.frames.size()), user);
    }
};

// The picture size, from the first picture that decodes.
bool PictureSize(int fd, const RecordingIndex& index, int& width, int& height)
{
    H264Decoder decoder;
    std::vector<uint8_t> frame;
    const size_t probe = std::min<size_t>(index.frames.size(), 250);
    // One round more than there are frames to try: with 3 frames, rounds 0-2 send them and round 3
    // sends the end, which releases a picture the decoder still holds back. Unreadable frames are
    // skipped.
    for (size_t i = 0; i <= probe; ++i) {
        if (i < probe) {
            if (ReadFrame(fd, index.frames[i], frame, AV_INPUT_BUFFER_PADDING_SIZE))
                decoder.Send(frame.data(), index.frames[i].size, int64_t(i));
        } else {
            decoder.SendEnd();
        }
        if (AVFrame* picture = decoder.Receive()) {
            width = picture->width;
            height = picture->height;
            return true;
        }
    }
    return false;
}

// Compares device and inode, so another spelling of the path or a link is recognised too. A target
// that does not exist yet gives false.
bool SameFile(const std::string& a, const std::string& b)
{
    struct stat sa {}, sb {};
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

bool OpenOutput(Conversion& c, int width, int height)
{
    if (avformat_alloc_output_context2(&c.output, nullptr, "avi", c.target.c_str()) < 0 || !c.output)
        return false;
    AVStream* stream = avformat_new_stream(c.output, nullptr);
    if (!stream)
        return false;
    stream->codecpar->codec_type = AVMEDIA_TYPE_VIDEO;
    stream->codecpar->codec_id = AV_CODEC_ID_H264;
    stream->codecpar->width = width;
    stream->codecpar->height = height;
    stream->time_base = AVRational{1, c.index.frameRate};
    stream->avg_frame_rate = AVRational{c.index.frameRate, 1};
    if (avio_open(&c.output->pb, c.target.c_str(), AVIO_FLAG_WRITE) < 0)
        return false;
    // The muxer may replace the stream's time base here, which is why CopyFrames rescales its
    // timestamps.
    return avformat_write_header(c.output, nullptr) >= 0;
}

bool CopyFrames(Conversion& c)
{
    AVStream* stream = c.output->streams[0];
    const AVRational frameBase{1, c.index.frameRate};
    const int32_t total = int32_t(c.index.frames.size());
    // About a hundred reports: 1050 frames give a step of 10, fewer than 200 a step of 1.
    const int32_t step = std::max(1, total / 100);
    std::vector<uint8_t> frame;
    AVPacket* packet = av_packet_alloc();
    if (!packet)
        return false;
    bool ok = true;
    for (int32_t i = 0; ok && i < total; ++i) {
        const IndexedFrame& f = c.index.frames[size_t(i)];
        ok = !AllConverters().Aborted() && ReadFrame(c.fd, f, frame, 0) && av_new_packet(packet, int(f.size)) >= 0;
        if (!ok)
            break;
        std::memcpy(packet->data, frame.data(), f.size);
        // Time is the frame's number in units of 1/frameRate, so playback is evenly spaced.
        packet->pts = packet->dts = i;
        packet->duration = 1;
        av_packet_rescale_ts(packet, frameBase, stream->time_base);
        packet->stream_index = 0;
        if (f.key)
            packet->flags |= AV_PKT_FLAG_KEY;
        ok = av_write_frame(c.output, packet) >= 0;
        av_packet_unref(packet);
        // The last frame is not reported here; the full count is reported only once the file has
        // been closed successfully.
        if (ok && (i + 1) % step == 0 && i + 1 < total)
            c.Report(i + 1);
    }
    av_packet_free(&packet);
    return ok && av_write_trailer(c.output) >= 0;
}

}  // namespace

int StartConversion(const std::string& source, const std::string& target, Tovarin_ConvertProgress progress,
                    void* user)
{
    if (source.empty() || target.empty() || SameFile(source, target))
        return TOVARIN_ERR_ARGUMENT;
    auto c = std::make_shared<Conversion>();
    c->target = target;
    c->progress = progress;
    c->user = user;
    std::string why;
    // The comparison below depends on IndexRecording's exact wording; a changed text would turn
    // the format error into an open error.
    if (!IndexRecording(source, c->index, &why))
        return why == "no video frames" ? TOVARIN_ERR_FORMAT : TOVARIN_ERR_OPEN_FILE;
    c->fd = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (c->fd < 0)
        return TOVARIN_ERR_OPEN_FILE;
    int width = 0, height = 0;
    if (!PictureSize(c->fd, c->index, width, height))
        return TOVARIN_ERR_FORMAT;
    if (!OpenOutput(*c, width, height)) {
        // Opening may already have created or emptied the target, so it is closed and removed. The
        // earlier returns leave it untouched.
        c->CloseOutput();
        std::remove(target.c_str());
        return TOVARIN_ERR_WRITE;
    }
    // The captured shared pointer keeps the Conversion alive after StartConversion returns.
    AllConverters().Start([c] {
        const bool ok = CopyFrames(*c) && c->CloseOutput();
        if (ok) {
            c->Report(int32_t(c->index.frames.size()));
        } else {
            c->CloseOutput();
            std::remove(c->target.c_str());
            // Position -1 signals failure, sent after the partial file was removed.
            c->Report(-1);
        }
    });
    return TOVARIN_OK;
}

}  // namespace tovarin
