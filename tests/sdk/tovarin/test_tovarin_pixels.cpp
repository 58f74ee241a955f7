// The pixel loops on their own: the picture's own size against libswscale's
// conversion, and the AVX2 build of the loops against the generic one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

extern "C" {
#include <libswscale/swscale.h>
}

#include "Downscale.h"

using namespace tovarin;

namespace {

// A picture of random samples in planes of exactly their width, so that a
// read past a row's end of the last row leaves the buffer.
struct Picture {
    // Size in luma samples. Chroma planes round up, so a 17x9 picture has 9x5 chroma samples and
    // the last odd column and row still have colour.
    int width, height;
    std::vector<uint8_t> planes[3];
    int Stride(int i) const { return i == 0 ? width : (width + 1) / 2; }
    int Rows(int i) const { return i == 0 ? height : (height + 1) / 2; }

    Picture(int w, int h, unsigned seed) : width(w), height(h)
    {
        // A fixed seed gives the same samples on every run, so a failing case can be repeated.
        std::mt19937 random(seed);
        for (int i = 0; i < 3; ++i) {
            planes[i].resize(size_t(Stride(i)) * size_t(Rows(i)));
            for (uint8_t& b : planes[i])
                b = uint8_t(random());
        }
    }
    // The region from (left, top), left and top even as the scaler's crops are.
    Yuv420Source Region(int left, int top, int w, int h, bool fullRange) const
    {
        // The result points into this picture's planes and copies nothing, so the picture must
        // outlive it.
        Yuv420Source s{};
        for (int i = 0; i < 3; ++i) {
            const int shift = i == 0 ? 0 : 1;
            // Chroma moves by half the luma offset: at (10, 6) in a 64x48 picture luma starts at 6
            // * 64 + 10 = 394 and chroma at 3 * 32 + 5 = 101. An odd left or top would pair pixels
            // with the wrong chroma block.
            s.planes[i] = planes[i].data() + size_t(top >> shift) * size_t(Stride(i)) + size_t(left >> shift);
            // The stride stays that of the whole picture, so in a crop a row's end is followed by
            // samples outside the region.
            s.strides[i] = Stride(i);
        }
        s.width = w;
        s.height = h;
        s.fullRange = fullRange;
        return s;
    }
};

struct Case {
    int pictureWidth, pictureHeight;  // the whole picture
    int left, top, width, height;     // the region shown
};

const std::vector<Case>& Cases()
{
    // Odd sizes leave a last column or row with half a chroma block. The 351x285 region at (2, 4)
    // ends exactly at the right and bottom edges of its 353x289 picture, so its last row ends
    // where the buffer does.
    static const std::vector<Case> cases{
        {2, 2, 0, 0, 2, 2},         {17, 9, 0, 0, 17, 9},       {352, 288, 0, 0, 352, 288},
        {704, 576, 0, 0, 704, 576}, {101, 77, 0, 0, 101, 77},   {64, 48, 10, 6, 33, 21},
        {353, 289, 2, 4, 351, 285}, {704, 576, 176, 144, 352, 288}, {64, 48, 8, 6, 40, 22},
    };
    return cases;
}

std::string Name(const Case& c, bool fullRange, PixelOrder order)
{
    return std::to_string(c.width) + "x" + std::to_string(c.height) + " at " + std::to_string(c.left) + "," +
           std::to_string(c.top) + " of " + std::to_string(c.pictureWidth) + "x" + std::to_string(c.pictureHeight) +
           (fullRange ? " full range" : " video range") + (order == PixelOrder::Bgr0 ? " bgr0" : " 0rgb");
}

// 4 bytes per pixel and a few more per row, filled with a mark.
std::vector<uint8_t> Window(int width, int height, int& stride)
{
    // The 12 spare bytes make overruns visible: a row of 17 pixels takes 68 bytes of an 80-byte
    // stride, and the rest must keep the mark.
    stride = width * 4 + 12;
    return std::vector<uint8_t>(size_t(stride) * size_t(height), 0xA5);
}

// BT.601 in floating point, each pixel with the chroma of its 2x2 block.
std::vector<uint8_t> Formula(const Yuv420Source& s, PixelOrder order, int stride)
{
    // Video range luma spans 16 to 235 and chroma 16 to 240, hence 219 and 224 steps stretched to
    // 255. Luma 235 gives (235 - 16) * 255 / 219 = 255.
    const double scale = s.fullRange ? 1.0 : 255.0 / 219.0, chroma = s.fullRange ? 1.0 : 255.0 / 224.0;
    const int offset = s.fullRange ? 0 : 16;
    // Clamping comes before the cast, which would otherwise wrap: video range luma 255 with
    // neutral chroma comes to about 278 and must end as 255.
    auto byte = [](double v) { return uint8_t(std::lround(std::clamp(v, 0.0, 255.0))); };
    std::vector<uint8_t> out(size_t(stride) * size_t(s.height), 0);
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x) {
            const double l = (s.planes[0][y * s.strides[0] + x] - offset) * scale;
            // The division by 2 happens before the multiplication by the stride, so pixel (5, 3)
            // reads chroma sample (2, 1).
            const double u = (s.planes[1][y / 2 * s.strides[1] + x / 2] - 128) * chroma;
            const double v = (s.planes[2][y / 2 * s.strides[2] + x / 2] - 128) * chroma;
            const uint8_t r = byte(l + 1.402 * v), g = byte(l - 0.344136 * u - 0.714136 * v), b = byte(l + 1.772 * u);
            uint8_t* p = out.data() + size_t(y) * size_t(stride) + size_t(x) * 4;
            if (order == PixelOrder::Bgr0) {
                p[0] = b, p[1] = g, p[2] = r;
            } else {
                p[1] = r, p[2] = g, p[3] = b;
            }
        }
    return out;
}

// libswscale's pixels in rows of `stride` bytes (its vector loops write
// whole blocks of pixels past a row's end: it works in a wider buffer).
std::vector<uint8_t> Swscale(const Yuv420Source& s, PixelOrder order, int stride)
{
    // Rounds the row up to a multiple of 64 pixels, 4 bytes each: a width of 351 gives 384 pixels,
    // or 1536 bytes.
    const int wide = (s.width + 63) / 64 * 64 * 4;
    SwsContext* context = sws_getContext(s.width, s.height, s.fullRange ? AV_PIX_FMT_YUVJ420P : AV_PIX_FMT_YUV420P,
                                         s.width, s.height, order == PixelOrder::Bgr0 ? AV_PIX_FMT_BGR0 : AV_PIX_FMT_0RGB,
                                         SWS_POINT, nullptr, nullptr, nullptr);
    // The additional row takes what is written past the end of the last one, which matters at
    // widths such as 704 that are already a multiple of 64.
    std::vector<uint8_t> work(size_t(wide) * size_t(s.height + 1), 0);
    // An empty result stands for failure here and below; the caller asserts that it is not empty.
    if (!context)
        return {};
    uint8_t* dst[4] = {work.data(), nullptr, nullptr, nullptr};
    const int dstStride[4] = {wide, 0, 0, 0};
    const int strides[4] = {s.strides[0], s.strides[1], s.strides[2], 0};
    const int rows = sws_scale(context, s.planes, strides, 0, s.height, dst, dstStride);
    sws_freeContext(context);
    if (rows != s.height)
        return {};
    std::vector<uint8_t> out(size_t(stride) * size_t(s.height), 0);
    // Repacks the rows to the caller's stride, so that one offset finds the same pixel in both
    // buffers.
    for (int y = 0; y < s.height; ++y)
        std::memcpy(out.data() + size_t(y) * size_t(stride), work.data() + size_t(y) * size_t(wide), size_t(s.width) * 4);
    return out;
}

TEST(PixelLoops, OwnSizeConvertsAsLibswscaleDoesAndLeavesTheRowEndsAlone)
{
    for (const Case& c : Cases())
        for (bool fullRange : {false, true})
            for (PixelOrder order : {PixelOrder::Bgr0, PixelOrder::Zrgb}) {
                SCOPED_TRACE(Name(c, fullRange, order));
                const Picture picture(c.pictureWidth, c.pictureHeight, unsigned(c.width * 7919 + c.height));
                const Yuv420Source s = picture.Region(c.left, c.top, c.width, c.height, fullRange);
                int stride;
                // Window also sets the stride, so it has to run before the conversion and the
                // references that use it.
                std::vector<uint8_t> ours = Window(c.width, c.height, stride);
                ConvertToPixels(s, order, ours.data(), stride);
                // libswscale's own conversion at odd widths takes chroma
                // samples that are not the block's: the formula is the
                // reference there.
                std::vector<std::pair<const char*, std::vector<uint8_t>>> references{
                    {"formula", Formula(s, order, stride)}};
                if (c.width % 2 == 0)
                    references.emplace_back("libswscale", Swscale(s, order, stride));
                const int zero = order == PixelOrder::Bgr0 ? 3 : 0;  // the unused byte
                int bad = 0;
                for (const auto& [what, theirs] : references) {
                    ASSERT_FALSE(theirs.empty()) << what;
                    int worst = 0;
                    for (int y = 0; y < c.height; ++y) {
                        const uint8_t* a = ours.data() + size_t(y) * size_t(stride);
                        const uint8_t* b = theirs.data() + size_t(y) * size_t(stride);
                        // The unused byte is left out of the comparison, as the references need
                        // not agree on it; the loop further down checks it in our output.
                        for (int x = 0; x < 4 * c.width; ++x)
                            if (x % 4 != zero)
                                worst = std::max(worst, std::abs(int(a[x]) - int(b[x])));
                    }
                    // The largest difference in any colour byte of the whole picture, so a single
                    // pixel off by 4 fails the case.
                    EXPECT_LE(worst, 3) << "against " << what;
                }
                for (int y = 0; y < c.height; ++y) {
                    const uint8_t* a = ours.data() + size_t(y) * size_t(stride);
                    // Within the pixels only the unused byte is checked and must be 0; as the
                    // buffer began as 0xA5, a 0 there shows that it was written. Past them every
                    // byte must still be 0xA5.
                    for (int x = 0; x < stride; ++x)
                        bad += x < 4 * c.width ? x % 4 == zero && a[x] != 0 : a[x] != 0xA5;
                }
                EXPECT_EQ(0, bad) << "bytes written outside the pixels' colours";
            }
}

TEST(PixelLoops, TheAvx2BuildGivesTheGenericBuildsPixels)
{
    if (!__builtin_cpu_supports("avx2"))
        GTEST_SKIP() << "this processor has no AVX2";
    for (const Case& c : Cases())
        for (bool fullRange : {false, true})
            for (PixelOrder order : {PixelOrder::Bgr0, PixelOrder::Zrgb}) {
                SCOPED_TRACE(Name(c, fullRange, order));
                const Picture picture(c.pictureWidth, c.pictureHeight, unsigned(c.width + 31 * c.height));
                const Yuv420Source s = picture.Region(c.left, c.top, c.width, c.height, fullRange);
                int stride;
                std::vector<uint8_t> best = Window(c.width, c.height, stride);
                // Copied before either conversion, so both buffers start out identical, row ends
                // included.
                std::vector<uint8_t> generic = best;
                ConvertToPixels(s, order, best.data(), stride, PixelLoops::Best);
                ConvertToPixels(s, order, generic.data(), stride, PixelLoops::Generic);
                // Compares whole buffers with no tolerance, so a difference in an unused byte or
                // past a row's end fails as well.
                EXPECT_EQ(generic, best);
                // The shrinking pass too, at a halving and at another size.
                if (CanShrink(c.width, c.height, c.width / 2, c.height / 2))
                    for (const auto& [w, h] : {std::pair{c.width / 2, c.height / 2}, std::pair{c.width / 3, c.height / 2}}) {
                        // A third of a width of 2 is 0, which is no size to shrink to.
                        if (w <= 0)
                            continue;
                        // Both buffers are reused with the full-size stride, which has room for
                        // the smaller rows. Bytes the shrunk picture leaves alone keep the earlier
                        // pass's contents, so a mismatch from that pass can show up again here.
                        ShrinkToPixels(s, w, h, order, best.data(), stride, PixelLoops::Best);
                        ShrinkToPixels(s, w, h, order, generic.data(), stride, PixelLoops::Generic);
                        EXPECT_EQ(generic, best) << w << "x" << h;
                    }
            }
}

}  // namespace
