#pragma once
// The road every Setwerk call takes to its device: the transports that
// Setwerk_init registered per device ID.

#include "setwerk.h"

namespace setwerk {

bool Register(Setwerk_Transport read, Setwerk_Transport write, void* context, int deviceId);
// The device's read or write transport with its context; SETWERK_ERR_NO_TRANSPORT
// when the device has none registered.
int Read(int deviceId, int command, int channel, void* buffer, int size);
int Write(int deviceId, int command, int channel, const void* buffer, int size);

}  // namespace setwerk
