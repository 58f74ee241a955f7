#pragma once
// The bit rates that fit an encoded stream, worked out from its format: no
// device is asked.

#include "setwerk_records.h"

namespace setwerk {

// The stream's format from the record (stream 0 main, 1 extra); false for a
// null record, a channel outside the record's channel count or another stream.
bool StreamFormat(const ENCODE_CONFIG_INFO* record, int channel, int stream, SDK_VIDEO_FORMAT* format);

// Fills SETWERK_BIT_RATES ints: six increasing rates in kbit/s around the
// rate the format's pixels, frame rate and compression need, the rest 0 but
// element 6, the rate the format's quality asks for (one of the six), which is
// also returned. A null `rates` gives SETWERK_ERR_BAD_ARGUMENT.
int FitBitRates(const SDK_VIDEO_FORMAT& format, int32_t* rates);

// Pixels of one frame at a resolution index (0-31); 0 for an unknown one.
uint32_t ResolutionPixels(int resolution);

}  // namespace setwerk
