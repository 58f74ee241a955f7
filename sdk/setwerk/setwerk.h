#pragma once
// C interface of the Setwerk library: device-configuration records turned
// into device commands. Setwerk sends nothing itself: every device command
// travels through the two transport functions that Setwerk_init registers
// for a device, and every call names its device by the ID passed last.

#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define SETWERK_API __attribute__((visibility("default")))

// Result of a call whose device has no transports registered.
#define SETWERK_ERR_NO_TRANSPORT (-10007)

// A device command: (command, channel, buffer, size, context, unused).
// Reads answer the device's answer length or result, writes the device's result.
typedef int (*Setwerk_Transport)(int command, int channel, void* buffer, int size, void* context,
                                 int unused);

// Registers the read and write transports of `deviceId` with their context;
// a second call for the device replaces the first. False when a transport is null.
SETWERK_API bool Setwerk_init(Setwerk_Transport read, Setwerk_Transport write, void* context,
                              int deviceId);

#ifdef __cplusplus
}
#endif
