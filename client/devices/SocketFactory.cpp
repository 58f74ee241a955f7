/*
 * Gives each device family a fixed slot and builds its connection on demand. SlotOf turns the
 * family into an index shared by both arrays of the Registry, one holding live connections and the
 * other test makers, and the registry's mutex guards both.
 */
#include "SocketFactory.h"

#include <mutex>

#include "OnvifConnect.h"
#include "PelkConnect.h"
#include "SDKConnect.h"

namespace {

// The families that have a connection, in their slot order.
constexpr int kFamilies[] = {DEV_FAC_SDK, DEV_FAC_ONVIF, DEV_FAC_P2P};
constexpr int kFamilyCount = int(sizeof kFamilies / sizeof kFamilies[0]);

// Family 5 sits third in kFamilies and gives 2; family 2 is not listed and gives -1, so callers
// check for a negative before indexing.
int SlotOf(int devFac)
{
    for (int i = 0; i < kFamilyCount; ++i)
        if (kFamilies[i] == devFac)
            return i;
    return -1;
}

ISocketInterFace* MakeBuiltIn(int devFac)
{
    switch (devFac) {
    case DEV_FAC_SDK:
        return new CSDKConnect();
    case DEV_FAC_ONVIF:
        return new COnvifConnect();
    case DEV_FAC_P2P:
        return new PelkConnect();
    default:
        return nullptr;
    }
}

struct Registry {
    std::mutex mutex;
    ISocketInterFace* connections[kFamilyCount] = {};
    SocketMaker testMakers[kFamilyCount];
};

Registry& TheRegistry()
{
    static Registry registry;
    return registry;
}

}  // namespace

ISocketInterFace* GetSocketInterFace(int, int devFac)
{
    const int slot = SlotOf(devFac);
    if (slot < 0)
        return nullptr;
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    // The maker runs with the mutex held, so it must not call back into these functions. If it
    // returns null, the slot stays empty and the next request tries again.
    if (!r.connections[slot])
        r.connections[slot] = r.testMakers[slot] ? r.testMakers[slot]() : MakeBuiltIn(devFac);
    return r.connections[slot];
}

void ReleaseSocketInterFace(int, int devFac)
{
    const int slot = SlotOf(devFac);
    if (slot < 0)
        return;
    Registry& r = TheRegistry();
    ISocketInterFace* connection = nullptr;
    {
        std::lock_guard<std::mutex> lock(r.mutex);
        connection = r.connections[slot];
        r.connections[slot] = nullptr;
    }
    // Deleted after the lock is released, so a slow destructor holds up no other family; an empty
    // slot deletes null, which does nothing.
    delete connection;
}

void SetSocketMakerForTest(int devFac, SocketMaker maker)
{
    const int slot = SlotOf(devFac);
    if (slot < 0)
        return;
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.testMakers[slot] = std::move(maker);
}
