#include "setwerk.h"

#include "SetwerkRoad.h"

extern "C" SETWERK_API bool Setwerk_init(Setwerk_Transport read, Setwerk_Transport write,
                                         void* context, int deviceId)
{
    return setwerk::Register(read, write, context, deviceId);
}
