#pragma once
// Conversion of recordings to AVI by stream copy.

#include <string>

#include "tovarin.h"

namespace tovarin {

// Checks the source, writes the AVI header and goes on copying on a thread of
// its own. Returns a Tovarin_Error; TOVARIN_OK means started.
int StartConversion(const std::string& source, const std::string& target, Tovarin_ConvertProgress progress,
                    void* user);

}  // namespace tovarin
