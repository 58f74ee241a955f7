/*
 * Produces the simulated camera's pictures. EncodeClip draws each test picture into one reused YUV
 * frame, lays the optional title and masks over it and collects the H.264 packets as a Clip.
 * MovingParts reports where those pictures change, using the same layout helpers as the drawing,
 * so the two must be altered together. StampedFrame puts a time stamp message in front of an
 * encoded frame, and JpegOfClip decodes a clip's first available picture into a still.
 */
#include "ClipEncoder.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <tuple>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/opt.h>
}

#include "tovarin.h"  // the picture stamp

namespace devsim {

namespace {

// 5x7 glyphs, one byte per row, bit 4 the leftmost column.
struct Glyph {
    char c;
    uint8_t rows[7];
};
const Glyph kFont[] = {
    {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}}, {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}}, {'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}},
    {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}}, {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}},
    {'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}}, {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
    {'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}}, {'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}},
    {'A', {0x0E, 0x11, 0x11, 0x11, 0x1F, 0x11, 0x11}}, {'B', {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E}},
    {'C', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}}, {'D', {0x1C, 0x12, 0x11, 0x11, 0x11, 0x12, 0x1C}},
    {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}}, {'F', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10}},
    {'G', {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F}}, {'H', {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
    {'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}}, {'J', {0x07, 0x02, 0x02, 0x02, 0x02, 0x12, 0x0C}},
    {'K', {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11}}, {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}},
    {'M', {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}}, {'N', {0x11, 0x11, 0x19, 0x15, 0x13, 0x11, 0x11}},
    {'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}}, {'P', {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}},
    {'Q', {0x0E, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0D}}, {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}},
    {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}}, {'T', {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}},
    {'U', {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}}, {'V', {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04}},
    {'W', {0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0A}}, {'X', {0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11}},
    {'Y', {0x11, 0x11, 0x11, 0x0A, 0x04, 0x04, 0x04}}, {'Z', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1F}},
    {'-', {0x00, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00}}, {':', {0x00, 0x0C, 0x0C, 0x00, 0x0C, 0x0C, 0x00}},
    {'.', {0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x0C}}, {'/', {0x00, 0x01, 0x02, 0x04, 0x08, 0x10, 0x00}},
};

// Lower-case letters use the upper-case glyphs.
const uint8_t* GlyphRows(char c)
{
    c = char(std::toupper(static_cast<unsigned char>(c)));
    for (const Glyph& g : kFont)
        if (g.c == c)
            return g.rows;
    return nullptr;  // drawn as a space
}

// Clips the rectangle to the frame, so callers may pass positions partly or wholly outside it.
// Colour planes have half the resolution both ways: a 2x2 block of pixels shares one u and v, and
// a rectangle with an odd edge also tints the neighbouring pixels of that block.
void FillRect(AVFrame* f, int x0, int y0, int w, int h, uint8_t y, uint8_t u, uint8_t v)
{
    for (int yy = y0 < 0 ? 0 : y0; yy < y0 + h && yy < f->height; ++yy)
        for (int xx = x0 < 0 ? 0 : x0; xx < x0 + w && xx < f->width; ++xx) {
            f->data[0][yy * f->linesize[0] + xx] = y;
            f->data[1][(yy / 2) * f->linesize[1] + xx / 2] = u;
            f->data[2][(yy / 2) * f->linesize[2] + xx / 2] = v;
        }
}

// A character takes 6 columns, 5 for the glyph and 1 blank, so at scale 4 the next one starts 24
// pixels on. Unknown characters advance without drawing.
void DrawText(AVFrame* f, const std::string& text, int x, int y, int scale)
{
    for (char c : text) {
        if (const uint8_t* rows = GlyphRows(c))
            for (int r = 0; r < 7; ++r)
                for (int col = 0; col < 5; ++col)
                    if (rows[r] & (0x10 >> col))
                        FillRect(f, x + col * scale, y + r * scale, scale, scale, 235, 128, 128);
        x += 6 * scale;
    }
}

// The picture's layout: the box's size and row, the texts' scale.
int BoxSize(int height) { return height / 6; }
// Leaves half a box of space below: at height 576 the box is 96 high and starts at 576 - 96 - 48 =
// 432.
int BoxTop(int height) { return height - BoxSize(height) - BoxSize(height) / 2; }
int TextScale(int width) { return width >= 640 ? 4 : 2; }
const std::string kFramePrefix = "FRAME ";
// Width of the changing number that MovingParts reserves; frame numbers up to 99999 fit.
constexpr int kMaxFrameDigits = 5;

// Colour bars, the moving box and the texts for frame `n` of `count`.
void DrawPicture(AVFrame* f, const std::string& label, int n, int count)
{
    static const uint8_t bars[7][3] = {{180, 128, 128}, {162, 44, 142}, {131, 156, 44}, {112, 72, 58},
                                       {84, 184, 198},  {65, 100, 212}, {35, 212, 114}};
    // Rounded up so the seven bars reach the right edge: 704 gives 101, and 7 * 101 = 707 is
    // clipped by FillRect.
    const int barWidth = (f->width + 6) / 7;
    for (int b = 0; b < 7; ++b)
        FillRect(f, b * barWidth, 0, barWidth, f->height, bars[b][0], bars[b][1], bars[b][2]);
    const int box = BoxSize(f->height);
    const int travel = f->width - box;
    // The box goes from the left edge in the first frame to the right edge in the last. At width
    // 704 with a box of 96 it travels 608, so frame 12 of 25 stands at 608 * 12 / 24 = 304. A
    // single frame has no step to divide by and stays at 0.
    const int x = count > 1 ? travel * n / (count - 1) : 0;
    FillRect(f, x, BoxTop(f->height), box, box, 235, 128, 128);
    const int scale = TextScale(f->width);
    // A black band behind both text lines, painted after the bars and before the texts. At scale 4
    // it covers rows 16 to 103, with the label from row 24 and the frame number from row 64.
    FillRect(f, 0, scale * 4, f->width, scale * 22, 16, 128, 128);
    DrawText(f, label, scale * 4, scale * 6, scale);
    DrawText(f, kFramePrefix + std::to_string(n), scale * 4, scale * 16, scale);
}

// The title bitmap in white, then the masks in black.
void DrawOverlay(AVFrame* f, const ClipOverlay& o)
{
    // Positions count in 8192nds of the picture, whatever its size: 4096 at width 704 is pixel
    // 352.
    constexpr int kUnits = 8192;
    // A bitmap with fewer bits than its stated size is skipped, as the loop below would read past
    // its end.
    if (o.titleShown && o.titleWidth > 0 && o.titleHeight > 0 &&
        o.titleBits.size() * 8 >= size_t(o.titleWidth) * size_t(o.titleHeight)) {
        const int x0 = int(int64_t(o.titleX) * f->width / kUnits);
        const int y0 = int(int64_t(o.titleY) * f->height / kUnits);
        // Title sizes are given in pixels of a picture kMainWidth wide. Both sides are scaled by
        // the width ratio, which keeps the bitmap's proportions, and stay at least 1 pixel.
        const int w = std::max(1, o.titleWidth * f->width / kMainWidth);
        const int h = std::max(1, o.titleHeight * f->width / kMainWidth);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Nearest source pixel for each target pixel. Rows follow each other without
                // padding, and the highest bit of a byte is leftmost: bit 10 is in byte 1 under
                // mask 0x20.
                const size_t bit = size_t(y * o.titleHeight / h) * size_t(o.titleWidth) + size_t(x * o.titleWidth / w);
                if (o.titleBits[bit / 8] & (0x80 >> (bit % 8)))
                    FillRect(f, x0 + x, y0 + y, 1, 1, 235, 128, 128);
            }
    }
    // Masks come last so that they also hide any part of the title beneath them.
    for (const ClipOverlay::Rect& m : o.masks) {
        const int left = int(int64_t(m.left) * f->width / kUnits), top = int(int64_t(m.top) * f->height / kUnits);
        const int right = int(int64_t(m.right) * f->width / kUnits);
        const int bottom = int(int64_t(m.bottom) * f->height / kUnits);
        FillRect(f, left, top, right - left, bottom - top, 16, 128, 128);
    }
}

// The libav free functions take the address of a pointer in order to null it; here that is the
// deleter's own copy.
struct CodecDeleter {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameDeleter {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketDeleter {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};

// Takes every packet the encoder has ready and stops when it wants more input or is drained. The
// bytes are copied into the clip because the packet is released for reuse on each turn.
void Collect(AVCodecContext* codec, AVPacket* packet, Clip* clip)
{
    while (avcodec_receive_packet(codec, packet) == 0) {
        ClipFrame frame;
        frame.data.assign(packet->data, packet->data + packet->size);
        frame.key = (packet->flags & AV_PKT_FLAG_KEY) != 0;
        clip->frames.push_back(std::move(frame));
        av_packet_unref(packet);
    }
}

}  // namespace

// Orders by the four edges in turn; the comparison of mask lists in ClipOverlay's own operator<
// relies on it.
bool ClipOverlay::Rect::operator<(const Rect& o) const
{
    return std::tie(left, top, right, bottom) < std::tie(o.left, o.top, o.right, o.bottom);
}

bool ClipOverlay::Rect::operator==(const Rect& o) const
{
    return std::tie(left, top, right, bottom) == std::tie(o.left, o.top, o.right, o.bottom);
}

// A complete ordering over all title fields and the masks, fit for the key of an ordered
// container. A field left out here would make overlays that differ in it count as equal, in
// operator== as well.
bool ClipOverlay::operator<(const ClipOverlay& o) const
{
    return std::tie(titleShown, titleX, titleY, titleWidth, titleHeight, titleBits, masks) <
           std::tie(o.titleShown, o.titleX, o.titleY, o.titleWidth, o.titleHeight, o.titleBits, o.masks);
}

// Defined through operator<, so equality and ordering cannot disagree.
bool ClipOverlay::operator==(const ClipOverlay& o) const
{
    return !(*this < o) && !(o < *this);
}

// Returns the finished clip, or null with the reason in *error. A kbps above 0 asks for a constant
// rate; otherwise the rate follows from the picture size. Drawing depends only on the arguments,
// so the same ones give the same pictures.
std::shared_ptr<const Clip> EncodeClip(const std::string& label, int width, int height, int fps,
                                       int frameCount, std::string* error, int kbps, const ClipOverlay* overlay)
{
    const AVCodec* encoder = avcodec_find_encoder_by_name("libx264");
    if (!encoder) {
        *error = "libavcodec has no libx264 encoder";
        return nullptr;
    }
    std::unique_ptr<AVCodecContext, CodecDeleter> codec(avcodec_alloc_context3(encoder));
    codec->width = width;
    codec->height = height;
    codec->time_base = AVRational{1, fps};
    codec->framerate = AVRational{fps, 1};
    codec->pix_fmt = AV_PIX_FMT_YUV420P;
    // With the equal minimum below, key frames come once a second: at 25 fps, frames 0, 25, 50 and
    // so on.
    codec->gop_size = fps;
    codec->keyint_min = fps;
    // Without B-frames packets leave in the order the pictures went in, so the clip's frame n
    // shows picture n.
    codec->max_b_frames = 0;
    codec->bit_rate = kbps > 0 ? int64_t(kbps) * 1000 : int64_t(width) * height * 2;  // about 800 kbit/s D1
    if (kbps > 0) {
        // A constant rate, filled where the picture needs less: the stream
        // carries about the bit rate it was given.
        codec->rc_min_rate = codec->bit_rate;
        codec->rc_max_rate = codec->bit_rate;
        // Counted in bits, so the buffer holds one second of the stream.
        codec->rc_buffer_size = int(codec->bit_rate);
    }
    codec->thread_count = 1;
    av_opt_set(codec->priv_data, "preset", "ultrafast", 0);
    av_opt_set(codec->priv_data, "tune", "zerolatency", 0);
    av_opt_set(codec->priv_data, "profile", "baseline", 0);
    // Fixed key frames every second; no scene-cut key frames.
    av_opt_set(codec->priv_data, "x264-params",
               kbps > 0 ? "scenecut=0:repeat-headers=1:log=-1:nal-hrd=cbr" : "scenecut=0:repeat-headers=1:log=-1", 0);
    if (avcodec_open2(codec.get(), encoder, nullptr) < 0) {
        *error = "libx264 does not open for " + std::to_string(width) + "x" + std::to_string(height);
        return nullptr;
    }
    std::unique_ptr<AVFrame, FrameDeleter> frame(av_frame_alloc());
    // Format and size must be set before av_frame_get_buffer, which works out the planes from
    // them.
    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = width;
    frame->height = height;
    std::unique_ptr<AVPacket, PacketDeleter> packet(av_packet_alloc());
    if (av_frame_get_buffer(frame.get(), 0) < 0 || !packet) {
        *error = "out of memory for a picture";
        return nullptr;
    }
    auto clip = std::make_shared<Clip>();
    clip->width = width;
    clip->height = height;
    clip->fps = fps;
    for (int n = 0; n < frameCount; ++n) {
        // The encoder may still hold a reference to the previous picture; this gives the frame its
        // own buffer again, so drawing cannot alter a picture already sent.
        av_frame_make_writable(frame.get());
        DrawPicture(frame.get(), label, n, frameCount);
        if (overlay)
            DrawOverlay(frame.get(), *overlay);
        // The time base is 1/fps, so the frame number is its time stamp.
        frame->pts = n;
        frame->pict_type = n % fps == 0 ? AV_PICTURE_TYPE_I : AV_PICTURE_TYPE_NONE;
        if (avcodec_send_frame(codec.get(), frame.get()) < 0) {
            *error = "the encoder refused a picture";
            return nullptr;
        }
        Collect(codec.get(), packet.get(), clip.get());
    }
    // A null frame tells the encoder that no more pictures follow; what it still holds comes out
    // in the next Collect.
    avcodec_send_frame(codec.get(), nullptr);
    Collect(codec.get(), packet.get(), clip.get());
    // Ensures one packet per picture and a key frame at the start, so that frames can be counted
    // as pictures and playback can begin at the first.
    if (clip->frames.size() != size_t(frameCount) || !clip->frames.front().key) {
        *error = "the encoder gave " + std::to_string(clip->frames.size()) + " frames for " +
                 std::to_string(frameCount);
        return nullptr;
    }
    return clip;
}

// The first rectangle is the whole strip the box slides through, not its place in one frame. The
// second covers the digits after the prefix: at scale 4 it starts at x = 16 + 24 * 6 = 160, y =
// 64, and is 120 x 28. The bars and the label never change, so they are left out.
std::vector<PictureRect> MovingParts(int width, int height)
{
    const int scale = TextScale(width);
    PictureRect band{0, BoxTop(height), width, BoxSize(height)};
    PictureRect digits{scale * 4 + 6 * scale * int(kFramePrefix.size()), scale * 16, 6 * scale * kMaxFrameDigits,
                       7 * scale};
    return {band, digits};
}

// Returns a new buffer with the message first and the frame's bytes unchanged behind it.
std::vector<uint8_t> StampedFrame(const std::vector<uint8_t>& frame, uint64_t stamp)
{
    // Start code, NAL type 6 (SEI), payload type 5 (user data unregistered)
    // and its size; hexadecimal digits hold no zero bytes, so the message
    // needs no emulation prevention.
    const uint8_t head[] = {0, 0, 0, 1, 0x06, 0x05, TOVARIN_STAMP_UUID_BYTES + TOVARIN_STAMP_DIGITS};
    char digits[TOVARIN_STAMP_DIGITS + 1];
    // Padded with zeros to 16 digits, so small values keep the length: 255 gives 00000000000000ff.
    std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(stamp));
    std::vector<uint8_t> out(sizeof head + TOVARIN_STAMP_UUID_BYTES + TOVARIN_STAMP_DIGITS + 1 + frame.size());
    uint8_t* at = out.data();
    at = std::copy(head, head + sizeof head, at);
    at = std::copy(TOVARIN_STAMP_UUID, TOVARIN_STAMP_UUID + TOVARIN_STAMP_UUID_BYTES, at);
    // Copies the digits without the terminating zero that snprintf wrote.
    at = std::copy(digits, digits + TOVARIN_STAMP_DIGITS, at);
    *at++ = 0x80;  // the message's trailing bits
    std::copy(frame.begin(), frame.end(), at);
    return out;
}

// Stops at the first picture the decoder yields. On failure the result is empty and *error says
// which half failed.
std::vector<uint8_t> JpegOfClip(const Clip& clip, std::string* error)
{
    std::vector<uint8_t> jpeg;
    const AVCodec* h264 = avcodec_find_decoder(AV_CODEC_ID_H264);
    const AVCodec* mjpeg = avcodec_find_encoder(AV_CODEC_ID_MJPEG);
    if (!h264 || !mjpeg) {
        *error = "no H.264 decoder or JPEG encoder";
        return jpeg;
    }
    AVCodecContext* decoder = avcodec_alloc_context3(h264);
    AVCodecContext* encoder = avcodec_alloc_context3(mjpeg);
    AVPacket* packet = av_packet_alloc();
    AVFrame* picture = av_frame_alloc();
    bool decoded = false;
    if (decoder && encoder && packet && picture && avcodec_open2(decoder, h264, nullptr) == 0) {
        for (const ClipFrame& f : clip.frames) {
            // The packet only borrows the clip's bytes and owns no buffer, so freeing it later
            // leaves the clip intact.
            packet->data = const_cast<uint8_t*>(f.data.data());
            packet->size = int(f.data.size());
            if (avcodec_send_packet(decoder, packet) < 0)
                break;
            if (avcodec_receive_frame(decoder, picture) == 0) {
                decoded = true;
                break;
            }
        }
        // A decoder may hold its picture back until the stream ends; a null packet signals the end
        // and lets it out.
        if (!decoded && avcodec_send_packet(decoder, nullptr) == 0)
            decoded = avcodec_receive_frame(decoder, picture) == 0;
    }
    if (decoded) {
        // The encoder is set up only now because its size comes from the decoded picture, not from
        // the clip's fields.
        encoder->width = picture->width;
        encoder->height = picture->height;
        encoder->pix_fmt = AV_PIX_FMT_YUVJ420P;
        encoder->color_range = AVCOL_RANGE_JPEG;
        encoder->time_base = AVRational{1, clip.fps > 0 ? clip.fps : 25};
        picture->format = AV_PIX_FMT_YUVJ420P;  // the same planes, full range as JPEG has it
        picture->pts = 0;
        AVPacket* out = av_packet_alloc();
        if (out && avcodec_open2(encoder, mjpeg, nullptr) == 0 && avcodec_send_frame(encoder, picture) == 0 &&
            avcodec_receive_packet(encoder, out) == 0)
            jpeg.assign(out->data, out->data + out->size);
        av_packet_free(&out);
    }
    if (jpeg.empty())
        *error = decoded ? "the JPEG encoder failed" : "the clip has no picture";
    // Success and failure meet here. These functions accept null pointers, so an allocation that
    // failed above needs no case of its own.
    av_frame_free(&picture);
    av_packet_free(&packet);
    avcodec_free_context(&encoder);
    avcodec_free_context(&decoder);
    return jpeg;
}

// Counts from an arbitrary start and is not moved by changes of the wall clock, so it suits
// differences between readings on one machine, not dates.
uint64_t MonotonicNs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return uint64_t(t.tv_sec) * 1000000000u + uint64_t(t.tv_nsec);
}

}  // namespace devsim
