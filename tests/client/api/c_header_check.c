/* The interface header must stay usable from C: this unit is compiled as C. */
#include "TesselTypes.h"

int TesselTypesUsableFromC(void)
{
    Tessel_DeviceInfo device = {0};
    Tessel_LanDeviceInfo lan = {{0}};
    lan.Port = kDefaultLanDevicePort;
    device.DevFac = DEV_FAC_SDK;
    return (int)sizeof(device) + lan.Port + API_SUCCESS;
}
