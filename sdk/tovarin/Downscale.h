#pragma once
// Halving of 8-bit picture planes by 2x2 averages: the cheap first step of a
// large reduction (a 704x576 stream in a 352x288 window).

#include <cstdint>

namespace tovarin {

// dst is dstW x dstH with dstW <= (srcW + 1) / 2 and dstH <= (srcH + 1) / 2;
// a last odd column or row is averaged with itself.
void HalvePlane(const uint8_t* src, int srcStride, int srcW, int srcH, uint8_t* dst, int dstStride, int dstW,
                int dstH);

}  // namespace tovarin
