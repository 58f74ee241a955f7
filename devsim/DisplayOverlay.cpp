/*
 * Turns the display record kept by a device into the region masks and title bitmap drawn over its
 * streams. The record is fetched, checked for length once and then read at fixed offsets. The
 * result grows in a local overlay and is moved out at the end, so the caller's overlay keeps its
 * content when the answer is false.
 */
#include "DisplayOverlay.h"

#include <cstring>

#include "ConfigStore.h"
#include "setwerk_records.h"

namespace devsim {

namespace {

// Copies with memcpy because a field may lie at an offset not aligned for an int32_t. The caller
// makes sure that four bytes from `at` are in the block.
int32_t IntAt(const std::vector<uint8_t>& block, size_t at)
{
    int32_t v = 0;
    std::memcpy(&v, block.data() + at, sizeof v);
    return v;
}

// The room the record has for the title bitmap.
constexpr size_t kBitmapRoom = sizeof(OUTPUT_MODE_CONFIG_INFO) - DISP_TITLE_BITMAP_BITS;

}  // namespace

bool WrittenOverlay(const ConfigStore& store, ClipOverlay* overlay)
{
    const std::vector<uint8_t>* block = store.Written(SETWERK_CMD_DISPLAY, -1);
    if (!block || block->size() < sizeof(OUTPUT_MODE_CONFIG_INFO))
        return false;
    const std::vector<uint8_t>& r = *block;
    ClipOverlay o;
    for (size_t k = 0; k < DISP_MASK_COUNT; ++k) {
        const size_t at = DISP_MASKS + DISP_MASK_BYTES * k;
        if (!r[at + DISP_MASK_SHOWN])
            continue;
        ClipOverlay::Rect m;
        m.left = IntAt(r, at);
        m.top = IntAt(r, at + 4);
        m.right = IntAt(r, at + 8);
        m.bottom = IntAt(r, at + 12);
        if (m.right > m.left && m.bottom > m.top)
            o.masks.push_back(m);
    }
    const int32_t width = IntAt(r, DISP_TITLE_BITMAP_WIDTH), height = IntAt(r, DISP_TITLE_BITMAP_HEIGHT);
    // A bitmap that does not fit its room (or has no size) is not drawn.
    if (r[DISP_CHANNEL_TITLE + DISP_TITLE_SHOWN] && width > 0 && height > 0 && width <= 8192 && height <= 8192 &&
        (size_t(width) * size_t(height) + 7) / 8 <= kBitmapRoom) {
        o.titleShown = true;
        o.titleX = IntAt(r, DISP_CHANNEL_TITLE);
        o.titleY = IntAt(r, DISP_CHANNEL_TITLE + 4);
        o.titleWidth = width;
        o.titleHeight = height;
        // One bit a pixel, rounded up to a byte once for the whole bitmap and not row by row: 100
        // x 3 pixels are 300 bits, so 38 bytes.
        const size_t bytes = (size_t(width) * size_t(height) + 7) / 8;
        o.titleBits.assign(r.begin() + DISP_TITLE_BITMAP_BITS, r.begin() + DISP_TITLE_BITMAP_BITS + long(bytes));
    }
    if (!o.titleShown && o.masks.empty())
        return false;
    *overlay = std::move(o);
    return true;
}

}  // namespace devsim
