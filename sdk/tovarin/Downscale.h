#pragma once
// 4:2:0 pictures to 32-bit window pixels in one pass: at the picture's own
// size, and for windows at least twice smaller than the picture (a 704x576
// or 1080p stream in a 352x288 window) exact halving of planes and one pass
// that both shrinks and converts.

#include <cstdint>

namespace tovarin {

struct Yuv420Source {
    const uint8_t* planes[3];  // Y, U, V of the region to show
    int strides[3];
    int width, height;  // of the region, in luma samples
    bool fullRange;     // 0..255 luma (JPEG levels) instead of 16..235
};

enum class PixelOrder {
    Bgr0,  // bytes B, G, R, 0
    Zrgb,  // bytes 0, R, G, B
};

// Which build of the pixel loops runs: the best this processor has (AVX2
// when it has it, chosen at the first call), or the one for any x86-64.
enum class PixelLoops { Best, Generic };

// True when this processor runs the AVX2 build of the loops.
bool HasVectorPixelLoops();

// dst is dstW x dstH with dstW <= (srcW + 1) / 2 and dstH <= (srcH + 1) / 2;
// a last odd column or row is averaged with itself.
void HalvePlane(const uint8_t* src, int srcStride, int srcW, int srcH, uint8_t* dst, int dstStride, int dstW,
                int dstH);

// True when ShrinkToPixels draws `source` at width x height.
bool CanShrink(int sourceWidth, int sourceHeight, int width, int height);

// Each window pixel is the 2x2 luma average at its place in the picture with
// the chroma sample of those four, converted with BT.601 coefficients. An
// exact halving thus averages every luma sample and keeps every chroma one.
void ShrinkToPixels(const Yuv420Source& source, int width, int height, PixelOrder order, uint8_t* out,
                    int outStride, PixelLoops loops = PixelLoops::Best);

// The region at its own size: each pixel is its luma sample with the chroma
// sample of its 2x2 block, converted as ShrinkToPixels converts. Odd widths
// and heights take the chroma of their last, half-covered block.
void ConvertToPixels(const Yuv420Source& source, PixelOrder order, uint8_t* out, int outStride,
                     PixelLoops loops = PixelLoops::Best);

}  // namespace tovarin
