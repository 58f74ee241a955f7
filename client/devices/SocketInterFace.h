#pragma once
// The connection to the devices of one family. Every device operation of
// the library goes through it; there is one connection object per family.

class ISocketInterFace {
public:
    virtual ~ISocketInterFace() = default;

    // Raw configuration read of a logged-in device: fills `buffer` (at most
    // `size` bytes) and the returned size. The second argument is not used.
    // The device's result.
    virtual int GetConfig(int loginHandle, int, int command, int channel, char* buffer, int size,
                          int* returnedSize) = 0;
    // Raw configuration write. The device's result.
    virtual int SetConfig(int loginHandle, int, int command, int channel, char* buffer, int size) = 0;
};
