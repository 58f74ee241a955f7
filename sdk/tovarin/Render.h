#pragma once
// Where a port shows its pictures: the X11 window behind a handle, with a
// display connection of its own, or a headless sink keyed by the handle.

#include <cstdint>
#include <memory>
#include <vector>

#include "Picture.h"

namespace tovarin {

class RenderTarget {
public:
    virtual ~RenderTarget() = default;
    // Shows the picture, or its region when `crop` is given. Called on the
    // port's own thread only.
    virtual void Show(const AVFrame* picture, const Tovarin_Rect* crop) = 0;
    virtual void Clear() = 0;
};

// The X11 window of the handle when there is one, else the handle's sink.
// Null with `error` set when the window exists but cannot be drawn into.
std::unique_ptr<RenderTarget> CreateRenderTarget(uintptr_t window, int* error);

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
