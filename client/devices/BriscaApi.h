/*
 * Holds one function pointer per library call, each preset to the library function of the same
 * name. Code that calls through a table reaches whatever its entries point to at that moment, so
 * one entry can be swapped while the others still go straight to the library.
 */
#pragma once
// The calls CSDKConnect makes into the family-0 device library, as one table.
// A default-constructed table calls the library itself; tests wrap single
// entries to see what reaches the library (its waits, its logins) and forward
// the call.

#include "brisca.h"

// Each table has its own pointers: replacing an entry in one changes neither another table nor
// code that calls a Brisca_ function directly.
struct BriscaApi {
    // decltype takes the exact type from the library's declaration, so a replacement with other
    // parameters or another return type does not compile.
    decltype(&Brisca_Init) Init = &Brisca_Init;
    decltype(&Brisca_Cleanup) Cleanup = &Brisca_Cleanup;
    decltype(&Brisca_SetMessageCallback) SetMessageCallback = &Brisca_SetMessageCallback;
    decltype(&Brisca_SetStatusCallback) SetStatusCallback = &Brisca_SetStatusCallback;
    decltype(&Brisca_SetConnectTime) SetConnectTime = &Brisca_SetConnectTime;
    decltype(&Brisca_GetLastError) GetLastError = &Brisca_GetLastError;
    // A replacement is a plain function or a lambda without captures, so anything it counts or
    // records has to live outside it. To forward, it calls Brisca_Login or a saved copy of the old
    // pointer; going through the replaced entry would call itself again.
    decltype(&Brisca_Login) Login = &Brisca_Login;
    decltype(&Brisca_Logout) Logout = &Brisca_Logout;
    decltype(&Brisca_SetDeviceTime) SetDeviceTime = &Brisca_SetDeviceTime;
    decltype(&Brisca_RealPlay) RealPlay = &Brisca_RealPlay;
    decltype(&Brisca_SetRealDataCallback) SetRealDataCallback = &Brisca_SetRealDataCallback;
    decltype(&Brisca_MakeKeyFrame) MakeKeyFrame = &Brisca_MakeKeyFrame;
    decltype(&Brisca_HoldRealData) HoldRealData = &Brisca_HoldRealData;
    decltype(&Brisca_ReleaseRealData) ReleaseRealData = &Brisca_ReleaseRealData;
    decltype(&Brisca_SetRoundEndCallback) SetRoundEndCallback = &Brisca_SetRoundEndCallback;
    decltype(&Brisca_StopRealPlay) StopRealPlay = &Brisca_StopRealPlay;
    decltype(&Brisca_GetDevConfig) GetDevConfig = &Brisca_GetDevConfig;
    decltype(&Brisca_SetDevConfig) SetDevConfig = &Brisca_SetDevConfig;
    // A separate entry from GetDevConfig: wrapping one does not catch calls made through the
    // other. The same goes for PTZControl and PTZControlEx.
    decltype(&Brisca_GetDevConfigEx) GetDevConfigEx = &Brisca_GetDevConfigEx;
    decltype(&Brisca_SetConfigByBroadcast) SetConfigByBroadcast = &Brisca_SetConfigByBroadcast;
    decltype(&Brisca_PTZControl) PTZControl = &Brisca_PTZControl;
    decltype(&Brisca_PTZControlEx) PTZControlEx = &Brisca_PTZControlEx;
    decltype(&Brisca_PTZPosition) PTZPosition = &Brisca_PTZPosition;
    decltype(&Brisca_StartVoiceTalk) StartVoiceTalk = &Brisca_StartVoiceTalk;
    decltype(&Brisca_VoiceTalkSend) VoiceTalkSend = &Brisca_VoiceTalkSend;
    decltype(&Brisca_StopVoiceTalk) StopVoiceTalk = &Brisca_StopVoiceTalk;
    decltype(&Brisca_PlayBackByName) PlayBackByName = &Brisca_PlayBackByName;
    decltype(&Brisca_GetFileByName) GetFileByName = &Brisca_GetFileByName;
    decltype(&Brisca_PlayBackByTime) PlayBackByTime = &Brisca_PlayBackByTime;
    decltype(&Brisca_PlayBackControl) PlayBackControl = &Brisca_PlayBackControl;
    decltype(&Brisca_StopPlayBack) StopPlayBack = &Brisca_StopPlayBack;
    decltype(&Brisca_StopGetFile) StopGetFile = &Brisca_StopGetFile;
    decltype(&Brisca_SearchDevice) SearchDevice = &Brisca_SearchDevice;
    decltype(&Brisca_StartAlarmListen) StartAlarmListen = &Brisca_StartAlarmListen;
    decltype(&Brisca_StopAlarmListen) StopAlarmListen = &Brisca_StopAlarmListen;
    decltype(&Brisca_Upgrade) Upgrade = &Brisca_Upgrade;
    decltype(&Brisca_GetUpgradeState) GetUpgradeState = &Brisca_GetUpgradeState;
    decltype(&Brisca_CloseUpgradeHandle) CloseUpgradeHandle = &Brisca_CloseUpgradeHandle;
    decltype(&Brisca_Reboot) Reboot = &Brisca_Reboot;
};
