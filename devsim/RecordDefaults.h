#pragma once
// Factory contents of the configuration records a simulated device answers
// (the commands of setwerk_records.h): channel counts, resolutions and frame
// rates it offers, encoding limits, network settings that match its address,
// the account block with one "admin" user, schedules.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "SiteFile.h"
#include "setwerk_records.h"

namespace devsim {

// The factory block of `command` for `channel`; false when the command is
// not one of the configuration library's records.
bool RecordDefault(const DeviceSpec& device, uint32_t command, int32_t channel, std::vector<uint8_t>* block);

// Whether a restore of defaults with these flags (RESUME_DEFAULT_INFO)
// returns the block of `command` to its factory contents.
bool RestoredBy(const RESUME_DEFAULT_INFO& flags, uint32_t command);

}  // namespace devsim
