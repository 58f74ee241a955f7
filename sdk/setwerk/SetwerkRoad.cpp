#include "SetwerkRoad.h"

#include <map>
#include <mutex>

namespace setwerk {
namespace {

struct Transports {
    Setwerk_Transport read = nullptr;
    Setwerk_Transport write = nullptr;
    void* context = nullptr;
};

std::mutex& RoadMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::map<int, Transports>& Road()
{
    static std::map<int, Transports> road;
    return road;
}

bool Find(int deviceId, Transports* out)
{
    std::lock_guard<std::mutex> lock(RoadMutex());
    auto it = Road().find(deviceId);
    if (it == Road().end())
        return false;
    *out = it->second;
    return true;
}

}  // namespace

bool Register(Setwerk_Transport read, Setwerk_Transport write, void* context, int deviceId)
{
    if (!read || !write)
        return false;
    std::lock_guard<std::mutex> lock(RoadMutex());
    Road()[deviceId] = Transports{read, write, context};
    return true;
}

// The transports run outside the road's lock: a command may take as long as its device does.
int Read(int deviceId, int command, int channel, void* buffer, int size)
{
    Transports t;
    if (!Find(deviceId, &t))
        return SETWERK_ERR_NO_TRANSPORT;
    return t.read(command, channel, buffer, size, t.context, 0);
}

int Write(int deviceId, int command, int channel, const void* buffer, int size)
{
    Transports t;
    if (!Find(deviceId, &t))
        return SETWERK_ERR_NO_TRANSPORT;
    // The transport's signature is shared by both directions; a write never changes the record.
    return t.write(command, channel, const_cast<void*>(buffer), size, t.context, 0);
}

}  // namespace setwerk
