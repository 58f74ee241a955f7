#pragma once
// The connection to the devices of one family. Every device operation of
// the library goes through it; there is one connection object per family.

class ISocketInterFace {
public:
    virtual ~ISocketInterFace() = default;
};
