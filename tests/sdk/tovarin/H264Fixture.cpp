/*
 * Encodes a computed test picture with libx264 and turns the result into byte streams for the
 * player's tests. EncodeClip draws its frames by asking TestPixel for the colour of each pixel, so
 * a test can later ask TestPixel what a decoded picture should show and measure the difference
 * with ColorDistance. The Clip goes through FramedClip or RawClip into one buffer, to be fed to a
 * port or stored with WriteFile. CountVideoPackets checks the far end by reading a media file back
 * through libavformat.
 */
#include "H264Fixture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
}

#include "PrivateFrame.h"

namespace fixture {

namespace {

// SamplePoints and ExpectQuadrantColours use the same 32 as a literal, so a change here has to be
// made there too.
constexpr int kStrip = 32;
constexpr int kBarWidth = 16;

// BT.601 in limited range: white gives Y 235 and U and V 128, black gives Y 16. This has to match
// the colour range and colour space set in EncodeClip, or decoded colours would shift.
void Yuv(uint32_t rgb, uint8_t& y, uint8_t& u, uint8_t& v)
{
    const double r = (rgb >> 16) & 255, g = (rgb >> 8) & 255, b = rgb & 255;
    y = uint8_t(std::lround(16 + (65.481 * r + 128.553 * g + 24.966 * b) / 255));
    u = uint8_t(std::lround(128 + (-37.797 * r - 74.203 * g + 112.0 * b) / 255));
    v = uint8_t(std::lround(128 + (112.0 * r - 93.786 * g - 18.214 * b) / 255));
}

}  // namespace

// The bar starts over before it leaves the picture. At width 320 the modulus is 304: frame 37 is
// at 296, frame 38 back at 0. The width must be above 16.
int BarLeft(int width, int n)
{
    return (n * 8) % (width - kBarWidth);
}

uint32_t TestPixel(int width, int height, int n, int x, int y)
{
    if (y >= height - kStrip) {
        const int bar = BarLeft(width, n);
        return x >= bar && x < bar + kBarWidth ? 0xFFFFFF : 0x000000;
    }
    const bool right = x >= width / 2, bottom = y >= (height - kStrip) / 2;
    if (!bottom)
        return right ? 0x20C020 : 0xD02020;
    return right ? 0x808080 : 0x2030D0;
}

Clip EncodeClip(int width, int height, int count, int rate, int gop)
{
    av_log_set_level(AV_LOG_ERROR);
    const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
    if (!codec)
        throw std::runtime_error("libx264 encoder missing");
    AVCodecContext* ctx = avcodec_alloc_context3(codec);
    ctx->width = width;
    ctx->height = height;
    ctx->time_base = AVRational{1, rate};
    ctx->framerate = AVRational{rate, 1};
    ctx->gop_size = gop;
    // Without B frames packets come out in display order, so frames[n] is picture n. The tests
    // that compare by index rely on this.
    ctx->max_b_frames = 0;
    ctx->pix_fmt = AV_PIX_FMT_YUV420P;
    ctx->thread_count = 1;
    ctx->color_range = AVCOL_RANGE_MPEG;
    ctx->colorspace = AVCOL_SPC_SMPTE170M;
    av_opt_set(ctx->priv_data, "preset", "ultrafast", 0);
    av_opt_set(ctx->priv_data, "tune", "zerolatency", 0);
    av_opt_set(ctx->priv_data, "x264-params", "keyint_min=1:scenecut=0", 0);
    av_opt_set(ctx->priv_data, "crf", "18", 0);
    // No global header flag is set, so the parameter sets travel in the stream with the key frames
    // and a decoder needs nothing but the clip's bytes.
    if (avcodec_open2(ctx, codec, nullptr) < 0)
        throw std::runtime_error("libx264 does not open");

    Clip clip;
    clip.width = width;
    clip.height = height;
    clip.rate = rate;
    AVFrame* frame = av_frame_alloc();
    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = width;
    frame->height = height;
    av_frame_get_buffer(frame, 0);
    AVPacket* packet = av_packet_alloc();
    auto drain = [&] {
        while (avcodec_receive_packet(ctx, packet) == 0) {
            clip.frames.emplace_back(packet->data, packet->data + packet->size);
            clip.keys.push_back(packet->flags & AV_PKT_FLAG_KEY);
            av_packet_unref(packet);
        }
    };
    for (int n = 0; n < count; ++n) {
        // The encoder may still hold a reference to the frame's buffer; drawing into it without
        // this could change a picture already sent.
        av_frame_make_writable(frame);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                uint8_t Y, U, V;
                Yuv(TestPixel(width, height, n, x, y), Y, U, V);
                frame->data[0][y * frame->linesize[0] + x] = Y;
                // Chroma has half the resolution both ways and is taken from the top left pixel of
                // each 2 x 2 block.
                if (!(x & 1) && !(y & 1)) {
                    frame->data[1][(y / 2) * frame->linesize[1] + x / 2] = U;
                    frame->data[2][(y / 2) * frame->linesize[2] + x / 2] = V;
                }
            }
        frame->pts = n;
        frame->pict_type = n % gop == 0 ? AV_PICTURE_TYPE_I : AV_PICTURE_TYPE_NONE;
        avcodec_send_frame(ctx, frame);
        drain();
    }
    // A null frame ends the stream; the second drain collects packets the encoder still held.
    avcodec_send_frame(ctx, nullptr);
    drain();
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&ctx);
    return clip;
}

std::vector<uint8_t> FramedClip(const Clip& clip, std::time_t start, std::vector<size_t>* blocks)
{
    std::vector<uint8_t> out;
    for (size_t i = 0; i < clip.frames.size(); ++i) {
        // Integer division gives whole seconds: at 25 a second, frames 0 to 24 carry start and
        // frame 25 carries start + 1.
        const std::time_t t = start + std::time_t(i) / clip.rate;
        std::tm tm{};
        localtime_r(&t, &tm);
        PrivateFrameInfo info{};
        info.Data = clip.frames[i].data();
        info.Length = int32_t(clip.frames[i].size());
        info.Year = tm.tm_year + 1900;
        info.Month = tm.tm_mon + 1;
        info.Day = tm.tm_mday;
        info.Hour = tm.tm_hour;
        info.Minute = tm.tm_min;
        info.Second = tm.tm_sec;
        info.FrameRate = clip.rate;
        info.Width = uint16_t(clip.width);
        info.Height = uint16_t(clip.height);
        const int kind = clip.keys[i] ? PRIVATE_FRAME_KEY : PRIVATE_FRAME_VIDEO;
        const size_t size = PrivateHeaderSize(kind) + clip.frames[i].size();
        // Kept as an offset because resize may move the storage; the pointer is formed afterwards.
        const size_t at = out.size();
        out.resize(at + size);
        WritePrivateFrame(&info, out.data() + at, kind, info.Length);
        if (blocks)
            blocks->push_back(size);
    }
    return out;
}

std::vector<uint8_t> RawClip(const Clip& clip)
{
    std::vector<uint8_t> out;
    for (const auto& f : clip.frames)
        out.insert(out.end(), f.begin(), f.end());
    return out;
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose stands first so that the file is closed even after a short write, and a failed flush
    // on closing counts as failure.
    return std::fclose(f) == 0 && ok;
}

std::vector<uint8_t> ReadFile(const std::string& path)
{
    std::vector<uint8_t> bytes;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return bytes;
    uint8_t buffer[65536];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof(buffer), f)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + got);
    std::fclose(f);
    return bytes;
}

int ColorDistance(uint32_t a, uint32_t b)
{
    int d = 0;
    // Steps through blue, green and red: 0x102030 against 0x122A30 differs by 0, 10 and 2, which
    // gives 10.
    for (int shift = 0; shift <= 16; shift += 8)
        d = std::max(d, std::abs(int((a >> shift) & 255) - int((b >> shift) & 255)));
    return d;
}

int CountVideoPackets(const std::string& path, int* codecId)
{
    AVFormatContext* in = nullptr;
    if (avformat_open_input(&in, path.c_str(), nullptr, nullptr) < 0)
        return -1;
    avformat_find_stream_info(in, nullptr);
    *codecId = in->nb_streams == 1 ? int(in->streams[0]->codecpar->codec_id) : int(AV_CODEC_ID_NONE);
    int count = 0;
    AVPacket* packet = av_packet_alloc();
    while (av_read_frame(in, packet) >= 0) {
        count += in->streams[packet->stream_index]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO;
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    avformat_close_input(&in);
    return count;
}

}  // namespace fixture
