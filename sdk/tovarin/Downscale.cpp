#include "Downscale.h"

#include <algorithm>
#include <cstddef>

namespace tovarin {

void HalvePlane(const uint8_t* src, int srcStride, int srcW, int srcH, uint8_t* dst, int dstStride, int dstW,
                int dstH)
{
    const int full = std::min(dstW, srcW / 2);
    for (int y = 0; y < dstH; ++y) {
        const uint8_t* a = src + std::ptrdiff_t(2 * y) * srcStride;
        const uint8_t* b = 2 * y + 1 < srcH ? a + srcStride : a;
        uint8_t* out = dst + std::ptrdiff_t(y) * dstStride;
        for (int x = 0; x < full; ++x)
            out[x] = uint8_t((a[2 * x] + a[2 * x + 1] + b[2 * x] + b[2 * x + 1] + 2) >> 2);
        for (int x = full; x < dstW; ++x)
            out[x] = uint8_t((a[srcW - 1] + b[srcW - 1] + 1) >> 1);
    }
}

}  // namespace tovarin
