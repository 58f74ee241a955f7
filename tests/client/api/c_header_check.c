/* The interface header must stay usable from C: this unit is compiled as C. */
#include <string.h>

#include "TesselTypes.h"

int TesselTypesUsableFromC(void)
{
    Tessel_DeviceInfo device;
    Tessel_LanDeviceInfo lan;
    memset(&device, 0, sizeof(device));
    memset(&lan, 0, sizeof(lan));
    lan.Port = kDefaultLanDevicePort;
    device.DevFac = DEV_FAC_SDK;
    return (int)sizeof(device) + lan.Port + API_SUCCESS;
}
