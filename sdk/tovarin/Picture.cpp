/*
 * Takes H.264 units to decoded pictures and those to adjusted, scaled or saved pixels. H264Decoder
 * turns units into frames through Send and Receive, ColorAdjuster returns a recoloured picture or
 * a reference to the same one, Scaler writes a region of it into the caller's memory, and WriteBmp
 * stores finished BGR rows. The objects keep state between calls: the decoder one packet and one
 * frame, the adjuster its tables, the scaler its context and halving buffers. A received frame
 * therefore lasts until the next Receive unless RefFrame takes a reference.
 */
#include "Picture.h"

#include "Downscale.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

extern "C" {
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
}

namespace tovarin {

FramePtr RefFrame(const AVFrame* frame)
{
    FramePtr copy = NewFrame();
    if (copy && av_frame_ref(copy.get(), frame) < 0)
        copy.reset();
    return copy;
}

namespace {

// The number of one stamp message, 0 when the side data is none.
int64_t StampOf(const AVFrameSideData& data)
{
    if (data.type != AV_FRAME_DATA_SEI_UNREGISTERED ||
        data.size < size_t(TOVARIN_STAMP_UUID_BYTES + TOVARIN_STAMP_DIGITS) ||
        std::memcmp(data.data, TOVARIN_STAMP_UUID, TOVARIN_STAMP_UUID_BYTES) != 0)
        return 0;
    uint64_t stamp = 0;
    for (int i = 0; i < TOVARIN_STAMP_DIGITS; ++i) {
        const char c = char(data.data[TOVARIN_STAMP_UUID_BYTES + i]);
        // Lower-case hex digits, most significant first: 1f gives 1, then 1 << 4 | 15 = 31. Any
        // other character voids the message.
        const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (digit < 0)
            return 0;
        stamp = stamp << 4 | uint64_t(digit);
    }
    return int64_t(stamp);
}

}  // namespace

int64_t PictureStamp(const AVFrame* picture)
{
    // An encoder may add user data of its own (its version, say).
    for (int i = 0; i < picture->nb_side_data; ++i)
        if (const int64_t stamp = StampOf(*picture->side_data[i]))
            return stamp;
    return 0;
}

// --- decoder ---------------------------------------------------------------

H264Decoder::~H264Decoder()
{
    avcodec_free_context(&m_context);
    av_packet_free(&m_packet);
}

bool H264Decoder::Open()
{
    if (m_context)
        return true;
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
    if (!codec)
        return false;
    m_context = avcodec_alloc_context3(codec);
    m_packet = av_packet_alloc();
    m_frame = NewFrame();
    if (!m_context || !m_packet || !m_frame)
        return false;
    // One thread per stream: a client shows many streams at once, and frame
    // threads would hold pictures back.
    m_context->thread_count = 1;
    m_context->flags |= AV_CODEC_FLAG_LOW_DELAY;
    if (avcodec_open2(m_context, codec, nullptr) < 0) {
        avcodec_free_context(&m_context);
        return false;
    }
    return true;
}

// A decoder with undelivered pictures may refuse a packet, and a refused one is not kept here, so
// Receive is to be called until it returns null between calls. The size limit exists because the
// packet counts its bytes in an int.
bool H264Decoder::Send(const uint8_t* data, size_t size, int64_t pts, AVBufferRef* buffer)
{
    if (!Open() || size == 0 || size > INT32_MAX)
        return false;
    // After the null packet of SendEnd the decoder takes no more input until it is flushed.
    if (m_draining)
        Reset();
    if (buffer) {
        // The bytes as they came from the socket: the packet holds a
        // reference, the decoder another.
        m_packet->buf = av_buffer_ref(buffer);
        if (!m_packet->buf)
            return false;
        m_packet->data = const_cast<uint8_t*>(data);
        m_packet->size = int(size);
    } else if (av_new_packet(m_packet, int(size)) < 0) {
        return false;
    } else {
        // One copy into a reference-counted, padded packet buffer.
        std::memcpy(m_packet->data, data, size);
    }
    m_packet->pts = pts;
    m_packet->dts = pts;
    const int r = avcodec_send_packet(m_context, m_packet);
    // The packet is used again for the next unit; the decoder holds its own reference to what it
    // accepted.
    av_packet_unref(m_packet);
    return r >= 0;
}

void H264Decoder::SendEnd()
{
    if (m_context && !m_draining) {
        avcodec_send_packet(m_context, nullptr);
        m_draining = true;
    }
}

// Null covers an error as well as a lack of input and the end of draining. While draining,
// repeated calls bring out the pictures the decoder still held.
AVFrame* H264Decoder::Receive()
{
    if (!m_context)
        return nullptr;
    av_frame_unref(m_frame.get());
    if (avcodec_receive_frame(m_context, m_frame.get()) < 0)
        return nullptr;
    return m_frame.get();
}

// Flushing drops pictures not yet received and the references for later ones, so decoding has to
// start again at a key picture.
void H264Decoder::Reset()
{
    if (m_context)
        avcodec_flush_buffers(m_context);
    m_draining = false;
}

// --- colour ----------------------------------------------------------------

void ColorAdjuster::Prepare(const ColorSettings& s)
{
    if (m_ready && m_prepared == s)
        return;
    const float contrast = float(s.contrast) / TOVARIN_COLOR_NEUTRAL;
    const float offset = float(s.brightness - TOVARIN_COLOR_NEUTRAL) * 2.0f;
    // Contrast stretches around 128, and brightness then shifts by 2 per step. At twice the
    // neutral contrast luma 100 becomes 72, and 200 would become 272 and is held at 255.
    for (int y = 0; y < 256; ++y) {
        const float v = (float(y) - 128.0f) * contrast + 128.0f + offset;
        m_luma[y] = uint8_t(std::clamp(std::lround(v), 0L, 255L));
    }
    // Hue turns the chroma plane: neutral is no turn, 0 half a turn back and twice neutral half a
    // turn forward.
    const float angle = float(s.hue - TOVARIN_COLOR_NEUTRAL) / TOVARIN_COLOR_NEUTRAL * float(M_PI);
    m_gain = float(s.saturation) / TOVARIN_COLOR_NEUTRAL;
    m_cos = std::cos(angle);
    m_sin = std::sin(angle);
    m_prepared = s;
    m_ready = true;
}

FramePtr ColorAdjuster::Apply(const AVFrame* in, const ColorSettings& s)
{
    const bool yuv420 = in->format == AV_PIX_FMT_YUV420P || in->format == AV_PIX_FMT_YUVJ420P;
    // The result may share its pixels with the input here, so callers must not write into it.
    if (s.Neutral() || !yuv420)
        return RefFrame(in);
    Prepare(s);
    FramePtr out = NewFrame();
    if (!out)
        return nullptr;
    out->format = in->format;
    out->width = in->width;
    out->height = in->height;
    // av_frame_get_buffer sizes the planes from the format, width and height set above. The copied
    // properties include side data, so PictureStamp works on the result too.
    if (av_frame_get_buffer(out.get(), 0) < 0 || av_frame_copy_props(out.get(), in) < 0)
        return nullptr;
    for (int y = 0; y < in->height; ++y) {
        const uint8_t* src = in->data[0] + ptrdiff_t(y) * in->linesize[0];
        uint8_t* dst = out->data[0] + ptrdiff_t(y) * out->linesize[0];
        for (int x = 0; x < in->width; ++x)
            dst[x] = m_luma[src[x]];
    }
    const int cw = (in->width + 1) / 2, ch = (in->height + 1) / 2;
    for (int y = 0; y < ch; ++y) {
        const uint8_t* su = in->data[1] + ptrdiff_t(y) * in->linesize[1];
        const uint8_t* sv = in->data[2] + ptrdiff_t(y) * in->linesize[2];
        uint8_t* du = out->data[1] + ptrdiff_t(y) * out->linesize[1];
        uint8_t* dv = out->data[2] + ptrdiff_t(y) * out->linesize[2];
        for (int x = 0; x < cw; ++x) {
            // 128 is colourless chroma, so rotation and gain act around it. A quarter turn takes u
            // 148, v 128 to 128 and 148; a gain of 2 without a turn takes that u to 168.
            const float u = float(su[x]) - 128.0f, v = float(sv[x]) - 128.0f;
            const float u2 = m_gain * (u * m_cos - v * m_sin) + 128.0f;
            const float v2 = m_gain * (u * m_sin + v * m_cos) + 128.0f;
            du[x] = uint8_t(std::clamp(std::lround(u2), 0L, 255L));
            dv[x] = uint8_t(std::clamp(std::lround(v2), 0L, 255L));
        }
    }
    return out;
}

// --- scaling ---------------------------------------------------------------

bool ClampRegion(const Tovarin_Rect& r, int width, int height, Tovarin_Rect& out)
{
    // Region coordinates run 0..TOVARIN_REGION_SIZE on both axes whatever the
    // picture's size, so a region set before the first picture (or kept over
    // a change of stream) shows the same part of every picture.
    auto toPixels = [](int32_t v, int size) {
        return int(int64_t(std::clamp(v, 0, int32_t(TOVARIN_REGION_SIZE))) * size / TOVARIN_REGION_SIZE);
    };
    // Even left and top edges make the crop start on a whole chroma sample of a 4:2:0 picture: 101
    // becomes 100, which is chroma sample 50.
    out.left = toPixels(r.left, width) & ~1;
    out.top = toPixels(r.top, height) & ~1;
    out.right = toPixels(r.right, width);
    out.bottom = toPixels(r.bottom, height);
    return out.right - out.left >= 2 && out.bottom - out.top >= 2;
}

Scaler::~Scaler()
{
    sws_freeContext(m_context);
}

// A crop moves the plane pointers and copies nothing. 4:2:0 to 32-bit pixels goes through the
// loops of Downscale.h at the same size or where CanShrink allows; everything else goes through
// sws_scale, the one route that uses flags.
bool Scaler::Convert(const AVFrame* in, const Tovarin_Rect* crop, int width, int height,
                     AVPixelFormat format, uint8_t* out, int outStride, int flags)
{
    const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(AVPixelFormat(in->format));
    if (!desc || width <= 0 || height <= 0)
        return false;
    Planes source;
    const uint8_t** planes = source.data;
    for (int i = 0; i < 4; ++i) {
        source.data[i] = in->data[i];
        source.stride[i] = in->linesize[i];
    }
    int srcW = in->width, srcH = in->height;
    if (crop) {
        Tovarin_Rect r;
        if (!ClampRegion(*crop, in->width, in->height, r) || !(desc->flags & AV_PIX_FMT_FLAG_PLANAR))
            return false;
        for (int i = 0; i < desc->nb_components && i < 4; ++i) {
            // comp[i].step is the distance between samples of a component, 2 bytes where 8-bit U
            // and V are interleaved in one plane, so the horizontal offset holds for those formats
            // too.
            const int plane = desc->comp[i].plane;
            const bool chroma = i == 1 || i == 2;
            const int x = chroma ? r.left >> desc->log2_chroma_w : r.left;
            const int y = chroma ? r.top >> desc->log2_chroma_h : r.top;
            planes[plane] = in->data[plane] + ptrdiff_t(y) * in->linesize[plane] + x * desc->comp[i].step;
        }
        srcW = r.right - r.left;
        srcH = r.bottom - r.top;
    }
    Planes* current = &source;
    const bool yuv420 = in->format == AV_PIX_FMT_YUV420P || in->format == AV_PIX_FMT_YUVJ420P;
    const bool packed32 = format == AV_PIX_FMT_BGR0 || format == AV_PIX_FMT_0RGB;
    const bool fullRange = in->format == AV_PIX_FMT_YUVJ420P || in->color_range == AVCOL_RANGE_JPEG;
    // At its own size the generic loops are slower than the scaler, which
    // however takes a full-range picture for a limited one.
    const bool sameSize = srcW == width && srcH == height && (HasVectorPixelLoops() || fullRange);
    if (yuv420 && packed32 && (sameSize || CanShrink(srcW, srcH, width, height))) {
        // Exact 2x2 halvings while the window is at least four times
        // smaller, so that each window pixel still averages all it covers;
        // then one pass that shrinks and converts (or only converts).
        for (int i = 0; srcW >= 4 * width && srcH >= 4 * height; ++i) {
            // The two buffers take turns, so a halving does not write over its own input; Halve
            // updates srcW and srcH. For 1920x1080 in 240x135 the picture becomes 960x540, then
            // 480x270, and the last halving is left to ShrinkToPixels.
            Halve(*current, srcW, srcH, m_halves[i % 2]);
            current = &m_halves[i % 2];
        }
        const Yuv420Source yuv{{current->data[0], current->data[1], current->data[2]},
                               {current->stride[0], current->stride[1], current->stride[2]},
                               srcW,
                               srcH,
                               fullRange};
        const PixelOrder order = format == AV_PIX_FMT_BGR0 ? PixelOrder::Bgr0 : PixelOrder::Zrgb;
        if (sameSize)
            ConvertToPixels(yuv, order, out, outStride);
        else
            ShrinkToPixels(yuv, width, height, order, out, outStride);
        return true;
    }
    int strides[4] = {current->stride[0], current->stride[1], current->stride[2], current->stride[3]};
    if (yuv420 && srcH >= 2 * height) {
        // A much shorter window: the scaler reads every k-th row only, which
        // halves its work and is not to be seen at that size.
        int k = srcH / height;
        // The shortened picture needs (srcH / k + 1) / 2 chroma rows, and k is kept only while
        // every k-th chroma row gives that many. For 1080 rows in a height of 200, k is 5 and both
        // counts are 108.
        while (k > 1 && ((srcH + 1) / 2 - 1) / k + 1 < (srcH / k + 1) / 2)
            --k;
        for (int i = 0; i < 3; ++i)
            strides[i] *= k;
        srcH /= k;
    }
    // Without scaling the filter does not matter; some filters make the
    // scaler rebuild its state on every call for that case.
    if (srcW == width && srcH == height)
        flags = SWS_POINT;
    const Setup setup{srcW, srcH, in->format, width, height, int(format), flags};
    // Building a context is costly, so it is kept while sizes, formats and flags stay the same.
    if (!m_context || !(setup == m_setup)) {
        sws_freeContext(m_context);
        m_context = sws_getContext(srcW, srcH, AVPixelFormat(in->format), width, height, format, flags, nullptr,
                                   nullptr, nullptr);
        m_setup = setup;
    }
    if (!m_context)
        return false;
    uint8_t* dst[4] = {out, nullptr, nullptr, nullptr};
    const int dstStride[4] = {outStride, 0, 0, 0};
    return sws_scale(m_context, current->data, strides, 0, srcH, dst, dstStride) == height;
}

void Scaler::Halve(Planes& in, int& w, int& h, Planes& out)
{
    // Luma rounds down and chroma up: a width of 6 with 3 chroma columns becomes 3 with 2, and
    // HalvePlane averages the last chroma column with itself.
    const int nw = w / 2, nh = h / 2;
    const int cw = (w + 1) / 2, ch = (h + 1) / 2;      // chroma of the input
    const int ncw = (nw + 1) / 2, nch = (nh + 1) / 2;  // chroma of the output
    const int strides[3] = {FFALIGN(nw, 32), FFALIGN(ncw, 32), FFALIGN(ncw, 32)};
    const size_t sizes[3] = {size_t(strides[0]) * size_t(nh), size_t(strides[1]) * size_t(nch),
                             size_t(strides[2]) * size_t(nch)};
    out.bytes.resize(sizes[0] + sizes[1] + sizes[2] + 64);
    uint8_t* p = out.bytes.data();
    uint8_t* planes[3] = {p, p + sizes[0], p + sizes[0] + sizes[1]};
    HalvePlane(in.data[0], in.stride[0], w, h, planes[0], strides[0], nw, nh);
    for (int i = 1; i < 3; ++i)
        HalvePlane(in.data[i], in.stride[i], cw, ch, planes[i], strides[i], ncw, nch);
    for (int i = 0; i < 3; ++i) {
        out.data[i] = planes[i];
        out.stride[i] = strides[i];
    }
    out.data[3] = nullptr;
    out.stride[3] = 0;
    w = nw;
    h = nh;
}

// --- BMP -------------------------------------------------------------------

namespace {

void PutLe(std::vector<uint8_t>& b, size_t at, uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        b[at + size_t(i)] = uint8_t(v >> (8 * i));
}

}  // namespace

bool WriteBmp(const std::string& path, const uint8_t* bgr, int stride, int width, int height)
{
    if (width <= 0 || height <= 0)
        return false;
    // BMP rows are padded to a multiple of 4 bytes: 5 pixels take 15 bytes and are stored in 16.
    const uint32_t row = (uint32_t(width) * 3 + 3) & ~3u;
    const uint32_t pixels = row * uint32_t(height);
    // 14 bytes of file header and 40 of picture header; the fields left at zero mean no
    // compression and no palette.
    std::vector<uint8_t> header(54, 0);
    header[0] = 'B';
    header[1] = 'M';
    PutLe(header, 2, 54 + pixels, 4);
    PutLe(header, 10, 54, 4);
    PutLe(header, 14, 40, 4);
    PutLe(header, 18, uint32_t(width), 4);
    PutLe(header, 22, uint32_t(height), 4);  // positive: rows bottom-up
    PutLe(header, 26, 1, 2);
    PutLe(header, 28, 24, 2);
    PutLe(header, 34, pixels, 4);
    PutLe(header, 38, 2835, 4);  // 72 dpi
    PutLe(header, 42, 2835, 4);

    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    bool ok = std::fwrite(header.data(), 1, header.size(), f) == header.size();
    std::vector<uint8_t> line(row, 0);
    for (int y = height - 1; ok && y >= 0; --y) {
        std::memcpy(line.data(), bgr + ptrdiff_t(y) * stride, size_t(width) * 3);
        ok = std::fwrite(line.data(), 1, row, f) == row;
    }
    // fclose comes first in the expression, so the file is closed after a failed write too, and an
    // error in flushing the last bytes counts as a failure.
    ok = std::fclose(f) == 0 && ok;
    if (!ok)
        std::remove(path.c_str());
    return ok;
}

}  // namespace tovarin
