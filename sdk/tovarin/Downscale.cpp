#include "Downscale.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <immintrin.h>
#include <vector>

namespace tovarin {

bool HasVectorPixelLoops()
{
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2;
}

namespace {

// BT.601 in 16-bit fixed point: samples are taken in 1/64 steps and the
// coefficients in 1/8192, so that each product is the high half of a 16-bit
// multiplication (what vector units do in one step) in 1/8 steps.
struct Coefficients {
    int16_t luma, lumaOffset;
    int16_t rv, gu, gv, bu;
};
constexpr Coefficients kVideoRange{9535, 16, 13074, 3203, 6660, 16531};  // 16..235 luma
constexpr Coefficients kFullRange{8192, 0, 11485, 2819, 5850, 14516};

inline int16_t MulHigh(int16_t a, int16_t b) { return int16_t((int32_t(a) * int32_t(b)) >> 16); }
inline uint32_t ToByte(int16_t eighths)
{
    const int v = (eighths + 4) >> 3;
    return uint32_t(v < 0 ? 0 : v > 255 ? 255 : v);
}

// One pixel from its (averaged) luma and its chroma: bytes B, G, R, 0 when
// stored on a little-endian host, 0, R, G, B on a big-endian one, and the
// other order when swapped.
template <bool Swap>
inline __attribute__((always_inline)) uint32_t PixelOf(int y, int u, int v, const Coefficients& c)
{
    const int16_t l = MulHigh(int16_t((y - c.lumaOffset) * 64), c.luma);
    const int16_t cu = int16_t((u - 128) * 64), cv = int16_t((v - 128) * 64);
    const uint32_t r = ToByte(int16_t(l + MulHigh(cv, c.rv)));
    const uint32_t g = ToByte(int16_t(l - MulHigh(cu, c.gu) - MulHigh(cv, c.gv)));
    const uint32_t b = ToByte(int16_t(l + MulHigh(cu, c.bu)));
    const uint32_t pixel = b | g << 8 | r << 16;
    return Swap ? __builtin_bswap32(pixel) : pixel;
}

inline __attribute__((always_inline)) int Average4(const uint8_t* a, const uint8_t* b, int at)
{
    return (a[at] + a[at + 1] + b[at] + b[at + 1] + 2) >> 2;
}

// The row loops are kept free of branches per pixel so that the compiler
// vectorises them.
template <bool Swap>
inline __attribute__((always_inline)) void HalvedRow(const uint8_t* a, const uint8_t* b, const uint8_t* u,
                                                     const uint8_t* v, int width, const Coefficients& c,
                                                     uint32_t* out)
{
    for (int x = 0; x < width; ++x)
        out[x] = PixelOf<Swap>(Average4(a, b, 2 * x), u[x], v[x], c);
}

template <bool Swap>
inline __attribute__((always_inline)) void ConvertRow(const uint8_t* y, const uint8_t* u, const uint8_t* v,
                                                      int width, const Coefficients& c, uint32_t* out)
{
    for (int x = 0; x < width; ++x)
        out[x] = PixelOf<Swap>(y[x], u[x], v[x], c);
}

struct ShrinkJob {
    const Yuv420Source* source;
    int width, height;
    const Coefficients* coefficients;
    const int* column;  // left luma column of each window column's block
    uint8_t* luma;      // rows of `width` samples to work in
    uint8_t* blue;
    uint8_t* red;
    uint8_t* out;
    int outStride;
};

template <bool Swap>
inline __attribute__((always_inline)) void ShrinkRows(const ShrinkJob& job)
{
    const Yuv420Source& s = *job.source;
    const Coefficients& c = *job.coefficients;
    const int width = job.width, height = job.height;
    const bool halving = s.width == 2 * width;
    for (int y = 0; y < height; ++y) {
        const int row = std::min(int((int64_t(2 * y + 1) * s.height / (2 * height) - 1) & ~1), (s.height - 2) & ~1);
        const uint8_t* a = s.planes[0] + std::ptrdiff_t(row) * s.strides[0];
        const uint8_t* b = a + s.strides[0];
        const uint8_t* u = s.planes[1] + std::ptrdiff_t(row / 2) * s.strides[1];
        const uint8_t* v = s.planes[2] + std::ptrdiff_t(row / 2) * s.strides[2];
        uint32_t* pixels = reinterpret_cast<uint32_t*>(job.out + std::ptrdiff_t(y) * job.outStride);
        if (halving) {
            HalvedRow<Swap>(a, b, u, v, width, c, pixels);
            continue;
        }
        // Other sizes: the blocks are gathered first, then converted at once.
        for (int x = 0; x < width; ++x) {
            const int at = job.column[x];
            job.luma[x] = uint8_t(Average4(a, b, at));
            job.blue[x] = u[at / 2];
            job.red[x] = v[at / 2];
        }
        ConvertRow<Swap>(job.luma, job.blue, job.red, width, c, pixels);
    }
}

// One row at the picture's own size with AVX2, 32 pixels a step with the
// arithmetic of PixelOf (16-bit lanes, the same high-half products and
// rounding; packing with unsigned saturation is ToByte's clamp), so that its
// pixels are exactly those of the generic loops; the last pixels by PixelOf.
// The chroma products are taken once per sample, then each is spread to its
// two pixels.
#define TOVARIN_AVX2 __attribute__((target("avx2"), always_inline)) inline

// 16 chroma samples less 128, in 1/64: samples 0-7 in the low half, 8-15 in the high.
TOVARIN_AVX2 __m256i ChromaAvx2(const uint8_t* p)
{
    const __m256i wide = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
    return _mm256_slli_epi16(_mm256_sub_epi16(wide, _mm256_set1_epi16(128)), 6);
}

// One colour in 1/8 steps: ToByte's rounding shift (the 4 is in `luma`).
TOVARIN_AVX2 __m256i EighthsAvx2(__m256i luma, __m256i chroma) { return _mm256_srai_epi16(_mm256_add_epi16(luma, chroma), 3); }

template <bool Swap>
__attribute__((target("avx2"))) void ConvertRowAvx2(const uint8_t* y, const uint8_t* u, const uint8_t* v, int width,
                                                    const Coefficients& c, uint32_t* out)
{
    const __m256i offset = _mm256_set1_epi16(c.lumaOffset), luma = _mm256_set1_epi16(c.luma);
    const __m256i rv = _mm256_set1_epi16(c.rv), gu = _mm256_set1_epi16(c.gu), gv = _mm256_set1_epi16(c.gv),
                  bu = _mm256_set1_epi16(c.bu);
    const __m256i zero = _mm256_setzero_si256(), half = _mm256_set1_epi16(4);
    int x = 0;
    for (; x + 32 <= width; x += 32) {
        // Luma of pixels 0-7 and 16-23 in `la`, 8-15 and 24-31 in `lb`: the
        // order in which the products of chroma samples 0-15 spread below.
        const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(y + x));
        __m256i la = _mm256_unpacklo_epi8(bytes, zero), lb = _mm256_unpackhi_epi8(bytes, zero);
        la = _mm256_add_epi16(_mm256_mulhi_epi16(_mm256_slli_epi16(_mm256_sub_epi16(la, offset), 6), luma), half);
        lb = _mm256_add_epi16(_mm256_mulhi_epi16(_mm256_slli_epi16(_mm256_sub_epi16(lb, offset), 6), luma), half);
        const __m256i cu = ChromaAvx2(u + x / 2), cv = ChromaAvx2(v + x / 2);
        const __m256i pr = _mm256_mulhi_epi16(cv, rv);
        // -MulHigh(cu, gu) - MulHigh(cv, gv) (MulHigh(cu, -gu) rounds otherwise).
        const __m256i pg = _mm256_sub_epi16(_mm256_sub_epi16(zero, _mm256_mulhi_epi16(cu, gu)),
                                            _mm256_mulhi_epi16(cv, gv));
        const __m256i pb = _mm256_mulhi_epi16(cu, bu);
        const __m256i r = _mm256_packus_epi16(EighthsAvx2(la, _mm256_unpacklo_epi16(pr, pr)),
                                              EighthsAvx2(lb, _mm256_unpackhi_epi16(pr, pr)));
        const __m256i g = _mm256_packus_epi16(EighthsAvx2(la, _mm256_unpacklo_epi16(pg, pg)),
                                              EighthsAvx2(lb, _mm256_unpackhi_epi16(pg, pg)));
        const __m256i b = _mm256_packus_epi16(EighthsAvx2(la, _mm256_unpacklo_epi16(pb, pb)),
                                              EighthsAvx2(lb, _mm256_unpackhi_epi16(pb, pb)));
        // r, g, b: pixels 0-31 in order. Bytes of a pixel in pairs, then
        // pixels 0-3 and 16-19 in p0, 4-7 and 20-23 in p1, 8-11 and 24-27 in
        // p2, 12-15 and 28-31 in p3.
        const __m256i firstLow = Swap ? _mm256_unpacklo_epi8(zero, r) : _mm256_unpacklo_epi8(b, g);
        const __m256i firstHigh = Swap ? _mm256_unpackhi_epi8(zero, r) : _mm256_unpackhi_epi8(b, g);
        const __m256i secondLow = Swap ? _mm256_unpacklo_epi8(g, b) : _mm256_unpacklo_epi8(r, zero);
        const __m256i secondHigh = Swap ? _mm256_unpackhi_epi8(g, b) : _mm256_unpackhi_epi8(r, zero);
        const __m256i p0 = _mm256_unpacklo_epi16(firstLow, secondLow), p1 = _mm256_unpackhi_epi16(firstLow, secondLow);
        const __m256i p2 = _mm256_unpacklo_epi16(firstHigh, secondHigh),
                      p3 = _mm256_unpackhi_epi16(firstHigh, secondHigh);
        __m256i* to = reinterpret_cast<__m256i*>(out + x);
        _mm256_storeu_si256(to, _mm256_permute2x128_si256(p0, p1, 0x20));
        _mm256_storeu_si256(to + 1, _mm256_permute2x128_si256(p2, p3, 0x20));
        _mm256_storeu_si256(to + 2, _mm256_permute2x128_si256(p0, p1, 0x31));
        _mm256_storeu_si256(to + 3, _mm256_permute2x128_si256(p2, p3, 0x31));
    }
    for (; x < width; ++x)
        out[x] = PixelOf<Swap>(y[x], u[x / 2], v[x / 2], c);
}

// The picture's own size. Without AVX2 each chroma row is widened once to a
// sample per pixel, for the two luma rows it covers, and converted as the
// other sizes are.
template <bool Swap, bool Avx2>
inline __attribute__((always_inline)) void ConvertRows(const ShrinkJob& job)
{
    const Yuv420Source& s = *job.source;
    const int chromaWidth = (s.width + 1) / 2;
    for (int y = 0; y < s.height; ++y) {
        const uint8_t* luma = s.planes[0] + std::ptrdiff_t(y) * s.strides[0];
        const uint8_t* u = s.planes[1] + std::ptrdiff_t(y / 2) * s.strides[1];
        const uint8_t* v = s.planes[2] + std::ptrdiff_t(y / 2) * s.strides[2];
        uint32_t* pixels = reinterpret_cast<uint32_t*>(job.out + std::ptrdiff_t(y) * job.outStride);
        if constexpr (Avx2) {
            ConvertRowAvx2<Swap>(luma, u, v, s.width, *job.coefficients, pixels);
            continue;
        }
        if (y % 2 == 0)
            for (int x = 0; x < chromaWidth; ++x) {
                job.blue[2 * x] = job.blue[2 * x + 1] = u[x];
                job.red[2 * x] = job.red[2 * x + 1] = v[x];
            }
        ConvertRow<Swap>(luma, job.blue, job.red, s.width, *job.coefficients, pixels);
    }
}

template <bool Swap, bool Avx2>
inline __attribute__((always_inline)) void Rows(const ShrinkJob& job)
{
    if (job.width == job.source->width && job.height == job.source->height)
        ConvertRows<Swap, Avx2>(job);
    else
        ShrinkRows<Swap>(job);
}

// Built twice, for AVX2 and for any x86-64, and chosen at the first call.
// (Not by a load-time resolver: that runs before sanitizer runtimes are up.)
__attribute__((target("avx2"))) void RowsAvx2(const ShrinkJob& job, bool swap)
{
    if (swap)
        Rows<true, true>(job);
    else
        Rows<false, true>(job);
}

void RowsGeneric(const ShrinkJob& job, bool swap)
{
    if (swap)
        Rows<true, false>(job);
    else
        Rows<false, false>(job);
}

void RunRows(const ShrinkJob& job, bool swap, PixelLoops loops)
{
    (HasVectorPixelLoops() && loops == PixelLoops::Best ? RowsAvx2 : RowsGeneric)(job, swap);
}

inline bool LittleEndianHost()
{
    const uint16_t probe = 1;
    uint8_t first;
    std::memcpy(&first, &probe, 1);
    return first == 1;
}

const Coefficients& CoefficientsOf(const Yuv420Source& s) { return s.fullRange ? kFullRange : kVideoRange; }

// PixelOf's pixels are B, G, R, 0 in memory on a little-endian host.
bool SwapFor(PixelOrder order) { return (order == PixelOrder::Zrgb) == LittleEndianHost(); }

}  // namespace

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

bool CanShrink(int sourceWidth, int sourceHeight, int width, int height)
{
    return width > 0 && height > 0 && sourceWidth >= 2 * width && sourceHeight >= 2 * height;
}

void ShrinkToPixels(const Yuv420Source& s, int width, int height, PixelOrder order, uint8_t* out, int outStride,
                    PixelLoops loops)
{
    if (!CanShrink(s.width, s.height, width, height))
        return;
    // Left luma column of each window column's 2x2 block: even, so that one
    // chroma sample covers the block.
    const size_t n = static_cast<size_t>(width);
    std::vector<int> column(n, 0);
    for (size_t x = 0; x < n; ++x)
        column[x] = std::min(int((int64_t(2 * x + 1) * s.width / (2 * width) - 1) & ~1), (s.width - 2) & ~1);
    std::vector<uint8_t> rows(3 * n);
    const ShrinkJob job{&s, width, height, &CoefficientsOf(s), column.data(), rows.data(), rows.data() + n,
                        rows.data() + 2 * n, out, outStride};
    RunRows(job, SwapFor(order), loops);
}

void ConvertToPixels(const Yuv420Source& s, PixelOrder order, uint8_t* out, int outStride, PixelLoops loops)
{
    if (s.width <= 0 || s.height <= 0)
        return;
    // Widened chroma rows: a sample for each pixel, one more for an odd width.
    const size_t n = static_cast<size_t>(s.width) + 1;
    std::vector<uint8_t> rows(2 * n);
    const ShrinkJob job{&s, s.width, s.height, &CoefficientsOf(s), nullptr, nullptr, rows.data(), rows.data() + n,
                        out, outStride};
    RunRows(job, SwapFor(order), loops);
}

}  // namespace tovarin
