#pragma once
// Pictures: H.264 decoding, colour adjustment, scaling and BMP files.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

#include "tovarin.h"

namespace tovarin {

struct FrameDeleter {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
using FramePtr = std::unique_ptr<AVFrame, FrameDeleter>;

inline FramePtr NewFrame() { return FramePtr(av_frame_alloc()); }
// A new reference to the same picture.
FramePtr RefFrame(const AVFrame* frame);

// One single-threaded H.264 decoder that shows each picture as soon as it is
// complete (no reordering delay for streams without B frames).
class H264Decoder {
public:
    H264Decoder() = default;
    ~H264Decoder();
    H264Decoder(const H264Decoder&) = delete;
    H264Decoder& operator=(const H264Decoder&) = delete;

    // Gives one access unit; `pts` comes back on its picture. With `buffer`
    // (which holds data and AV_INPUT_BUFFER_PADDING_SIZE readable bytes
    // after it) the packet references the bytes; without, it copies them.
    bool Send(const uint8_t* data, size_t size, int64_t pts, AVBufferRef* buffer = nullptr);
    // No more input: the pictures still inside come out.
    void SendEnd();
    // The next decoded picture, valid until the next call; null when none.
    AVFrame* Receive();
    // Forgets everything; decoding restarts at the next key frame.
    void Reset();

private:
    bool Open();
    AVCodecContext* m_context = nullptr;
    AVPacket* m_packet = nullptr;
    FramePtr m_frame;
    bool m_draining = false;
};

// The stamp a decoded picture carries (see TOVARIN_STAMP_UUID), 0 when none.
int64_t PictureStamp(const AVFrame* picture);

struct ColorSettings {
    int brightness = TOVARIN_COLOR_NEUTRAL;
    int contrast = TOVARIN_COLOR_NEUTRAL;
    int saturation = TOVARIN_COLOR_NEUTRAL;
    int hue = TOVARIN_COLOR_NEUTRAL;
    bool Neutral() const
    {
        return brightness == TOVARIN_COLOR_NEUTRAL && contrast == TOVARIN_COLOR_NEUTRAL &&
               saturation == TOVARIN_COLOR_NEUTRAL && hue == TOVARIN_COLOR_NEUTRAL;
    }
    bool operator==(const ColorSettings& o) const
    {
        return brightness == o.brightness && contrast == o.contrast && saturation == o.saturation && hue == o.hue;
    }
};

// Applies brightness, contrast, saturation and hue to 8-bit 4:2:0 pictures.
// Neutral settings and other formats give the picture back unchanged.
class ColorAdjuster {
public:
    FramePtr Apply(const AVFrame* picture, const ColorSettings& settings);

private:
    void Prepare(const ColorSettings& settings);
    ColorSettings m_prepared;
    bool m_ready = false;
    uint8_t m_luma[256];
    float m_cos = 1, m_sin = 0, m_gain = 1;
};

// Converts (a region of) a picture to packed pixels of another size. A 4:2:0
// picture at least twice the size asked for in both directions, shown as
// 32-bit pixels, is shrunk by 2x2 averages in one pass with the conversion,
// after exact halvings while it is four times larger; that costs a fraction
// of scaling.
class Scaler {
public:
    ~Scaler();
    // `crop` null: the whole picture. Returns false for a crop outside it.
    bool Convert(const AVFrame* picture, const Tovarin_Rect* crop, int width, int height,
                 AVPixelFormat format, uint8_t* out, int outStride, int flags);

private:
    struct Planes {
        std::vector<uint8_t> bytes;
        const uint8_t* data[4] = {};
        int stride[4] = {};
    };
    // Halves 4:2:0 `in` (w x h) into `out`; w and h become the halved size.
    void Halve(Planes& in, int& w, int& h, Planes& out);

    // What the scaler was made for. sws_getCachedContext cannot tell: it
    // compares with the formats the scaler keeps after its own set-up (32-bit
    // pixels with an unused byte become ones with alpha), so it would build
    // a new scaler for every picture.
    struct Setup {
        int srcW = 0, srcH = 0, srcFormat = -1, width = 0, height = 0, format = -1, flags = 0;
        bool operator==(const Setup& o) const
        {
            return srcW == o.srcW && srcH == o.srcH && srcFormat == o.srcFormat && width == o.width &&
                   height == o.height && format == o.format && flags == o.flags;
        }
    };
    SwsContext* m_context = nullptr;
    Setup m_setup;
    Planes m_halves[2];
};

// The region (0..TOVARIN_REGION_SIZE on both axes) in pixels of a picture of
// width x height, with even left and top edges; false when empty.
bool ClampRegion(const Tovarin_Rect& region, int width, int height, Tovarin_Rect& out);

// Writes a 24-bit BMP from top-down B, G, R rows. The file is complete or
// removed.
bool WriteBmp(const std::string& path, const uint8_t* bgr, int stride, int width, int height);

}  // namespace tovarin
