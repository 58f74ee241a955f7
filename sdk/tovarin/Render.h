#pragma once
// Where a port shows its pictures: the X11 window behind a handle, drawn
// through the one display connection of the process, or a headless sink
// keyed by the handle.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "Picture.h"

namespace tovarin {

// CLOCK_MONOTONIC in nanoseconds: the clock of the shown times, which a
// sender on the same machine shares.
int64_t MonotonicNs();

// Told when a picture went to the window (its draw request was handed to
// the display server) or the sink took it: the time and the picture's stamp.
// Called on the rendering thread or the port's, never after the target ends.
using ShownListener = std::function<void(int64_t shownNs, int64_t stamp)>;

class RenderTarget {
public:
    virtual ~RenderTarget() = default;
    // Shows the picture, or its region when `crop` is given; with a stamp,
    // the listener hears when it went to the window. Called on the port's
    // own thread only.
    virtual void Show(const AVFrame* picture, const Tovarin_Rect* crop, std::optional<int64_t> stamp) = 0;
    virtual void Clear() = 0;
};

// The X11 window of the handle when there is one, else the handle's sink.
// Null with `error` set when the window exists but cannot be drawn into.
std::unique_ptr<RenderTarget> CreateRenderTarget(uintptr_t window, ShownListener listener, int* error);

// Sinks of handles that are no window. Pixels are B, G, R, 0.
struct SinkPicture {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
};

class SinkRegistry {
public:
    static void SetSize(uintptr_t window, int width, int height);
    static int FrameCount(uintptr_t window);
    static bool LastPicture(uintptr_t window, SinkPicture& out);
    static bool Remove(uintptr_t window);
};

}  // namespace tovarin
