/*
 * Chooses a device's network face by looking up its family number in one table, which also answers
 * whether a family is simulated, so the two cannot disagree.
 */
#include "DeviceFace.h"

#include "OnvifFace.h"
#include "P2PFace.h"
#include "ProtocolFace.h"
#include "SimDevice.h"

namespace devsim {

namespace {

using FaceMaker = std::unique_ptr<DeviceFace> (*)(SimDevice&);

std::unique_ptr<DeviceFace> MakeProtocolFace(SimDevice& device)
{
    return std::make_unique<ProtocolFace>(device);
}

std::unique_ptr<DeviceFace> MakeOnvifFace(SimDevice& device)
{
    return std::make_unique<OnvifFace>(device);
}

std::unique_ptr<DeviceFace> MakeP2PFace(SimDevice& device)
{
    return std::make_unique<P2PFace>(device);
}

// One row per simulated family (DevFacType).
struct FaceRow {
    int family;
    FaceMaker make;
};
// A new family needs a maker above and a row here. The first match wins, so family numbers must be
// unique.
const FaceRow kFaces[] = {
    {0, &MakeProtocolFace},
    {1, &MakeOnvifFace},
    {5, &MakeP2PFace},
};

}  // namespace

bool FamilySimulated(int family)
{
    for (const FaceRow& row : kFaces)
        if (row.family == family)
            return true;
    return false;
}

std::unique_ptr<DeviceFace> MakeDeviceFace(SimDevice& device)
{
    for (const FaceRow& row : kFaces)
        if (row.family == device.deviceSpec().family)
            return row.make(device);
    // Callers must test for null, as DetectionWatch does before pushing alarms.
    return nullptr;
}

}  // namespace devsim
