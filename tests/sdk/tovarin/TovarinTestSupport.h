#pragma once
// Helpers of the player's tests.

#include <chrono>
#include <functional>
#include <thread>

#include "H264Fixture.h"

// From tests/support (declared here: the X11 tests include Xlib before Qt,
// which Qt's headers do not allow).
bool WaitUntil(const std::function<bool()>& done, int timeoutMs);

namespace fixture {

// Polls `done` every 5 ms until it holds or `timeout` passes.
inline bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::seconds(10))
{
    return WaitUntil(done, int(timeout.count()));
}

// 0xRRGGBB of a B, G, R, 0 pixel.
inline uint32_t Bgr0At(const std::vector<uint8_t>& pixels, int width, int x, int y)
{
    const uint8_t* p = pixels.data() + (size_t(y) * size_t(width) + size_t(x)) * 4;
    return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

// Points inside the four quadrants and on and beside the bar of frame `n`,
// away from the edges where compression blurs colours.
struct Sample {
    int x, y;
};
inline std::vector<Sample> SamplePoints(int width, int height, int n)
{
    const int top = (height - 32) / 4, bottom = 3 * (height - 32) / 4;
    const int bar = BarLeft(width, n) + 8;
    const int beside = bar + 40 < width ? bar + 40 : bar - 40;
    return {{width / 4, top}, {3 * width / 4, top}, {width / 4, bottom}, {3 * width / 4, bottom},
            {bar, height - 16}, {beside, height - 16}};
}

}  // namespace fixture
