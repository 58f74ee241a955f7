#pragma once
// The connection objects, one per device family (DevFacType), created on
// first request and kept until released.

#include "SocketInterFace.h"

// The connection of `devFac` (0, 1 or 5), created on first use; null for any
// other family. The device type is not used.
ISocketInterFace* GetSocketInterFace(int devType, int devFac);
// Destroys the connection of `devFac`; a later request creates a new one.
void ReleaseSocketInterFace(int devType, int devFac);
