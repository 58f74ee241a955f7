#pragma once
// What a simulated device draws over its streams: the channel title and the
// region masks of the display record it keeps (OUTPUT_MODE_CONFIG_INFO). The
// record is the device's, so every channel of the device carries them.

#include "ClipEncoder.h"

namespace devsim {

class ConfigStore;

// The overlay of the kept display record; false while none was written (the
// factory picture plays) or when it shows neither a title nor a mask.
bool WrittenOverlay(const ConfigStore& store, ClipOverlay* overlay);

}  // namespace devsim
