/*
 * Receives H.264 video over RTSP and hands each packet to a callback as a private frame block.
 * Open connects and chooses the video stream, Start runs the reader thread, and Run passes packets
 * to Deliver, which adds the header and calls out. Open must have succeeded before Start, because
 * Run uses the context and stream index it stored. The stop flag is shared by the threads: it ends
 * the read loop, breaks blocking network calls and holds back further callbacks.
 */
#include "PartolaStream.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
}

#include <chrono>
#include <cstdio>
#include <ctime>
#include <vector>

#include "PrivateFrame.h"

namespace partola {

namespace {
int64_t NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
}  // namespace

// Owns the demuxer context once Open has stored it, and closes it on destruction. The frame rate
// stays 25 when the stream states none.
struct RtspStream::Format {
    AVFormatContext* context = nullptr;
    int video = -1;
    int width = 0, height = 0, fps = 25;
    ~Format()
    {
        if (context)
            avformat_close_input(&context);
    }
};

RtspStream::RtspStream(int32_t handle, int32_t loginHandle, Partola_StreamCallback callback, void* user)
    : m_handle(handle), m_login(loginHandle), m_callback(callback), m_user(user), m_format(new Format)
{
}

// A running reader holds a reference to the object, so this can run on the reader's own thread
// when that reference is the last; Stop then detaches instead of joining.
RtspStream::~RtspStream()
{
    Stop();
}

// FFmpeg calls this while it waits on the network, and a nonzero result aborts the operation. A
// deadline of 0 means no limit, so after Open only the stop flag counts.
int RtspStream::Interrupt(void* opaque)
{
    auto* self = static_cast<RtspStream*>(opaque);
    const int64_t deadline = self->m_openDeadlineMs;
    return self->m_stop || (deadline != 0 && NowMs() > deadline) ? 1 : 0;
}

bool RtspStream::Open(const std::string& url, int connectMs, std::string* error)
{
    // Allocated here and not by avformat_open_input, so that the interrupt callback is already in
    // place during the connect.
    AVFormatContext* context = avformat_alloc_context();
    context->interrupt_callback.callback = &RtspStream::Interrupt;
    context->interrupt_callback.opaque = this;
    AVDictionary* options = nullptr;
    av_dict_set(&options, "rtsp_transport", "tcp", 0);
    // Socket wait in microseconds: a server that stops sending ends the read.
    av_dict_set(&options, "timeout", std::to_string(int64_t(connectMs + 5000) * 1000).c_str(), 0);
    av_dict_set(&options, "analyzeduration", "500000", 0);
    av_dict_set(&options, "probesize", "65536", 0);
    // Bounds opening and stream probing together, 8000 ms for connectMs 3000, whereas the socket
    // timeout above applies to each wait.
    m_openDeadlineMs = NowMs() + connectMs + 5000;
    int rc = avformat_open_input(&context, url.c_str(), nullptr, &options);
    av_dict_free(&options);
    if (rc >= 0)
        rc = avformat_find_stream_info(context, nullptr);
    // Left set, the deadline would abort the reads in Run as soon as it passed.
    m_openDeadlineMs = 0;
    char text[128] = {};
    if (rc < 0) {
        av_strerror(rc, text, sizeof text);
        *error = std::string("RTSP open failed: ") + text;
        // avformat_open_input frees the context and nulls the pointer when it fails, so this
        // closes it only after a failed stream probe.
        if (context)
            avformat_close_input(&context);
        return false;
    }
    // From here Format owns the context, so the failure return below need not close it.
    m_format->context = context;
    for (unsigned i = 0; i < context->nb_streams; ++i) {
        const AVCodecParameters* par = context->streams[i]->codecpar;
        // The first H.264 stream is taken; audio and other video codecs are passed over.
        if (par->codec_type == AVMEDIA_TYPE_VIDEO && par->codec_id == AV_CODEC_ID_H264) {
            m_format->video = int(i);
            m_format->width = par->width;
            m_format->height = par->height;
            const AVRational rate = context->streams[i]->avg_frame_rate;
            // The division drops the fraction: 30000/1001 becomes 29.
            if (rate.num > 0 && rate.den > 0)
                m_format->fps = rate.num / rate.den;
            break;
        }
    }
    if (m_format->video < 0) {
        *error = "the RTSP session carries no H.264 video";
        return false;
    }
    return true;
}

void RtspStream::Start()
{
    // The copy in the thread keeps the object alive until Run returns, even if the caller drops
    // its own reference. The object must already be held by a shared_ptr.
    std::shared_ptr<RtspStream> self = shared_from_this();
    m_thread = std::thread([self] { self->Run(); });
}

void RtspStream::Stop()
{
    // Set before the join so that Interrupt can break a blocking read. Once the join returns, no
    // callback is running or will follow. A repeated call finds nothing to join and returns.
    m_stop = true;
    if (!m_thread.joinable())
        return;
    if (m_thread.get_id() == std::this_thread::get_id())
        m_thread.detach();  // from inside the callback: the reader ends after it
    else
        m_thread.join();
}

void RtspStream::Run()
{
    AVPacket* packet = av_packet_alloc();
    AVFormatContext* context = m_format->context;
    const AVRational base = context->streams[m_format->video]->time_base;
    while (!m_stop) {
        const int rc = av_read_frame(context, packet);
        if (rc < 0) {
            // A read broken off by Stop is expected and is not logged.
            if (!m_stop) {
                char text[128] = {};
                av_strerror(rc, text, sizeof text);
                std::fprintf(stderr, "partola: stream %d ended: %s\n", int(m_handle), text);
            }
            break;
        }
        if (packet->stream_index == m_format->video && packet->size > 0) {
            // Converts stream ticks to milliseconds: with a 1/90000 time base, 180000 becomes
            // 2000. A packet without a timestamp gets 0.
            const int64_t ms = packet->pts == AV_NOPTS_VALUE ? 0 : av_rescale_q(packet->pts, base, AVRational{1, 1000});
            Deliver(packet->data, packet->size, (packet->flags & AV_PKT_FLAG_KEY) != 0, ms);
        }
        // Releases the packet data, so Deliver must not keep its pointer.
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    m_ended = true;
}

void RtspStream::Deliver(const uint8_t* data, int size, bool key, int64_t ms)
{
    const int64_t now = NowMs();
    if (m_windowStartMs == 0)
        m_windowStartMs = now;
    m_windowBytes += size;
    // The rate is renewed after at least a second: 400000 bytes in 1250 ms give 320000 bytes per
    // second. In between, frames carry the previous value.
    if (now - m_windowStartMs >= 1000) {
        m_rateBytesPerSecond = int32_t(m_windowBytes * 1000 / (now - m_windowStartMs));
        m_windowStartMs = now;
        m_windowBytes = 0;
    }

    // The frame header gets the PC's local time on arrival, while the callback info carries the
    // stream's own timestamp.
    const std::time_t wall = std::time(nullptr);
    std::tm local{};
    localtime_r(&wall, &local);
    PrivateFrameInfo frame{};
    frame.Data = data;
    frame.Length = size;
    frame.Year = local.tm_year + 1900;
    frame.Month = local.tm_mon + 1;
    frame.Day = local.tm_mday;
    frame.Hour = local.tm_hour;
    frame.Minute = local.tm_min;
    frame.Second = local.tm_sec;
    frame.FrameRate = m_format->fps;
    frame.Width = uint16_t(m_format->width);
    frame.Height = uint16_t(m_format->height);
    const int kind = key ? PRIVATE_FRAME_KEY : PRIVATE_FRAME_VIDEO;
    // Room for the header of this frame kind plus the payload. The block is freed on return, so
    // the callback must copy what it wants to keep.
    std::vector<uint8_t> block(PrivateHeaderSize(kind) + size_t(size));
    if (WritePrivateFrame(&frame, block.data(), kind, size) != 1)
        return;

    PARTOLA_FRAMEINFO info{};
    info.Kind = 1;
    info.Dividend = m_rateBytesPerSecond;
    info.Divisor = 10000;
    info.KeyFrame = key ? 1 : 0;
    info.Width = m_format->width;
    info.Height = m_format->height;
    info.Timestamp = ms;
    // The flag is tested again because Stop may have been called while the block was being built.
    if (m_callback && !m_stop)
        m_callback(m_handle, &info, block.data(), int32_t(block.size()), m_user);
}

}  // namespace partola
