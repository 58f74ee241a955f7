#pragma once
// Shrinking of 4:2:0 pictures for windows at least twice smaller than the
// picture (a 704x576 or 1080p stream in a 352x288 window): exact halving of
// planes, and one pass that both shrinks and converts to 32-bit pixels.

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
                    int outStride);

}  // namespace tovarin
