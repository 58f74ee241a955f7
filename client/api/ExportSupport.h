#pragma once
// Helpers shared by the exported functions.

#include <QByteArray>
#include <QString>

#include <functional>

#include "TesselTypes.h"

namespace exports {

// Size of the caller's buffer that a path getter fills, its terminator included.
constexpr int kPathBufferBytes = 256;

// The get/set protocol of the path exports: null path 0; `set` non-zero
// stores the (non-empty) local 8-bit text, an empty text gives 0; `set` 0
// copies the current path into the caller's 256-byte buffer. 1 otherwise.
int PathGetSet(char* path, int set, const std::function<QString()>& get,
               const std::function<void(const QString&)>& store);

// Whether a login name can name the operator's folder under "User": the
// rule both deliverables share, IsUsableOperatorName (AppDirs.h): not empty,
// at most 63 bytes, no "/", "\", "..", leading "." or control characters.
bool IsUsableUserName(const char* name);

// Raises (category, type, ...) to the caller's callback on this thread.
void Raise(int32_t category, int32_t type, int32_t device, int32_t channel, int32_t value);

}  // namespace exports
