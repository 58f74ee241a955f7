#pragma once
// The connection objects, one per device family (DevFacType): family 0
// CSDKConnect, 1 the ONVIF connection, 5 the P2P connection. Each is created
// on its first request and kept until released; any other family has none.
//
// Every request and release is serialised, so two first callers of a family
// at once get the same object. A connection is released only when nothing
// uses it any more (at the end of the event pump).

#include <functional>

#include "SocketInterFace.h"

// The connection of `devFac`, created on first use; null for a family
// without one. The device type is not used.
ISocketInterFace* GetSocketInterFace(int devType, int devFac);
// Destroys the connection of `devFac`; a later request creates a new one.
// Other families and absent connections: nothing.
void ReleaseSocketInterFace(int devType, int devFac);

// What creates the connection of a family (null: the family has none yet).
using SocketMaker = std::function<ISocketInterFace*()>;
// Replaces the maker of family 0, 1 or 5, for tests; an empty maker puts the
// built-in one back. Takes effect at the family's next creation.
void SetSocketMakerForTest(int devFac, SocketMaker maker);
