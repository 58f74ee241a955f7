#pragma once
// The calls COnvifConnect makes into the family-1 library, as one table.
// A default-constructed table calls the library itself; tests wrap single
// entries to see what reaches the library and forward the call.

#include "partola.h"

struct PartolaApi {
    decltype(&Partola_Init) Init = &Partola_Init;
    decltype(&Partola_Cleanup) Cleanup = &Partola_Cleanup;
    decltype(&Partola_SetEventCallback) SetEventCallback = &Partola_SetEventCallback;
    decltype(&Partola_SetConnectTime) SetConnectTime = &Partola_SetConnectTime;
    decltype(&Partola_Login) Login = &Partola_Login;
    decltype(&Partola_Logout) Logout = &Partola_Logout;
    decltype(&Partola_GetDeviceInfo) GetDeviceInfo = &Partola_GetDeviceInfo;
    decltype(&Partola_GetConfig) GetConfig = &Partola_GetConfig;
    decltype(&Partola_StartRealPlay) StartRealPlay = &Partola_StartRealPlay;
    decltype(&Partola_StopRealPlay) StopRealPlay = &Partola_StopRealPlay;
    decltype(&Partola_Forward) Forward = &Partola_Forward;
    decltype(&Partola_PTZ) PTZ = &Partola_PTZ;
    decltype(&Partola_Discover) Discover = &Partola_Discover;
    decltype(&Partola_DeviceCommand) DeviceCommand = &Partola_DeviceCommand;
    decltype(&Partola_On) On = &Partola_On;
    decltype(&Partola_Off) Off = &Partola_Off;
};
