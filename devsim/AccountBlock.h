#pragma once
// The account edits a simulated device applies to its user block
// (_USER_MANAGE_INFO): users and groups added, changed and deleted by name,
// passwords changed. Counts read from the block are kept within its capacity.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace devsim {

// Applies the edit `command` with its record to `block` (a whole user block).
// kOk, or the device's refusal (the block unchanged).
int32_t ApplyAccountEdit(uint32_t command, const uint8_t* record, size_t size, std::vector<uint8_t>* block);

bool IsAccountEdit(uint32_t command);

// The password of the account `user` in `block`; false when none has that name.
bool FindAccountPassword(const std::vector<uint8_t>& block, const std::string& user, std::string* password);

// The block as the device shows it: every password field empty.
std::vector<uint8_t> WithoutPasswords(std::vector<uint8_t> block);

}  // namespace devsim
