#include "SocketFactory.h"

// The family connections are not built yet: no family has a connection.
ISocketInterFace* GetSocketInterFace(int, int)
{
    return nullptr;
}

void ReleaseSocketInterFace(int, int) {}
