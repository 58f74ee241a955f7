#pragma once
// H.264 clips of a moving test picture, encoded once (libx264 through
// libavcodec) and looped by the streams. Each clip starts with a key frame
// and has one every second, so a loop restarts cleanly.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace devsim {

struct ClipFrame {
    std::vector<uint8_t> data;  // one access unit, Annex B
    bool key = false;
};

struct Clip {
    int width = 0;
    int height = 0;
    int fps = 25;
    std::vector<ClipFrame> frames;
};

// What a device draws over its picture: the channel title (a 1-bit bitmap)
// and the region masks it blacks out. Places are in 1/8192 of the picture;
// the bitmap is drawn at its own size on a 704-pixel-wide picture and scaled
// with the picture's width otherwise.
struct ClipOverlay {
    struct Rect {
        int left = 0, top = 0, right = 0, bottom = 0;  // right and bottom exclusive
        bool operator<(const Rect& o) const;
        bool operator==(const Rect& o) const;
    };
    bool titleShown = false;
    int titleX = 0, titleY = 0;
    int titleWidth = 0, titleHeight = 0;  // bitmap pixels
    std::vector<uint8_t> titleBits;       // row after row, leftmost pixel in the highest bit
    std::vector<Rect> masks;
    bool operator<(const ClipOverlay& o) const;
    bool operator==(const ClipOverlay& o) const;
};

// The picture: colour bars, a box that moves across it and `label` (for
// example "DEV 3 CH 1 MAIN") with the frame number, then `overlay` when
// given. Empty clip on failure, with the reason in `error`.
// kbps 0: about two bits per pixel per second.
std::shared_ptr<const Clip> EncodeClip(const std::string& label, int width, int height, int fps,
                                       int frameCount, std::string* error, int kbps = 0,
                                       const ClipOverlay* overlay = nullptr);

// Where the picture of a width x height clip changes from frame to frame:
// the band the box travels along (the whole width) and the frame number's
// digits. Rectangles in pixels, right and bottom edges excluded.
struct PictureRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool Intersects(const PictureRect& o) const
    {
        return x < o.x + o.width && o.x < x + width && y < o.y + o.height && o.y < y + height;
    }
};
std::vector<PictureRect> MovingParts(int width, int height);

// `frame` behind an H.264 SEI message that stamps it with `stamp` (the
// player's picture stamp, tovarin.h: TOVARIN_STAMP_UUID), so a receiver on
// this machine can tell when the picture left.
std::vector<uint8_t> StampedFrame(const std::vector<uint8_t>& frame, uint64_t stamp);
// The first picture of `clip` as a JPEG file; empty with the reason on failure.
std::vector<uint8_t> JpegOfClip(const Clip& clip, std::string* error);

// CLOCK_MONOTONIC in nanoseconds: the stamp of a frame as it is sent.
uint64_t MonotonicNs();

// Stream sizes of the simulated devices.
constexpr int kMainWidth = 704, kMainHeight = 576;
constexpr int kSubWidth = 352, kSubHeight = 288;
constexpr int kFps = 25;

}  // namespace devsim
