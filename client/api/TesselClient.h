#pragma once
// The exported C interface of TesselClient.

#include <cstdio>

#include "PrivateFrame.h"
#include "TesselTypes.h"

// Private frame headers: header of `kind` then `length` bytes of the frame.
// To a file: -2 for a null file, -1 when the write did not complete, else 1.
TESSEL_API int TESSEL_CALL AddPrivateHead(PrivateFrameInfo* info, int kind, int length, FILE* file);
// To memory: `out` holds length + 16 bytes for kind 0, length + 8 for kinds 1
// and 2, length for any other kind. -2 for a null output, else 1.
TESSEL_API int TESSEL_CALL AddPrivateHead1(PrivateFrameInfo* info, unsigned char* out, int kind,
                                           int length);

// Starts the library: stores the event callback (replacing an earlier one)
// and, the first time, brings up the module threads and the event pump.
// The first argument is not read. Returns 0.
TESSEL_API int TESSEL_CALL Tessel_Client_Init(int reserved, Tessel_EventCallback callback, void* user);
// Ends the library: stops the pump and tears the modules down. Returns 0,
// also when the library was not started.
TESSEL_API int TESSEL_CALL Tessel_Client_UnInit(void);
