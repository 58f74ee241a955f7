#pragma once
// g_currentDevice: the device and channel the remote-configuration window is
// bound to, with the counts of its device record and its capability record.
// Written only by the function panel (CDeviceConfigPanel) when the window is
// bound; read by every page (an answer must name this device and channel)
// and by the function dialogs (which tabs exist). GUI thread only.

#include <cstdint>

struct CurrentDevice {
    int32_t deviceId = 0;     // 0: bound to no device; no page accepts any answer
    char cloudSerial[64] = {};  // not terminated when it fills all 64 bytes
    int deviceType = 0;
    int boundChannel = 0;
    int deviceChannelCount = 0;
    int digitChannelCount = 0;
    int alarmInputCount = 0;   // the device record's count at byte 324
    int alarmChannelCount = 0;
    const uint8_t* capabilities = nullptr;  // the capability record, 131 bytes (the panel's record)
};

extern CurrentDevice g_currentDevice;

// Bytes of the capability record that the program reads (non-zero: offered).
enum CapabilityByte {
    kCapMotionDetect = 6,
    kCapBlindDetect = 7,
    kCapVideoLoss = 8,
    kCapAlarmOutput = 9,
    kCapAlarmInput = 10,
    kCapNtp = 12,
    kCapMobile = 13,
    kCapUpnp = 14,
    kCap3g = 15,
    kCapPhone = 16,
    kCapMms = 17,
    kCapDdns = 21,
    kCapEmail = 22,
    kCapPppoe = 25,
    kCapFtp = 31,
    kCapRtsp = 38,
    kCapDas = 41,
    kCapCloud = 44,
    // The platform pages: the program's choice, the device names no byte for them.
    kCapDomainServer = 45,
    kCapLumivar = 46,
    kCapVpn = 47,
    kCapPlatformAccess = 48,
    kCapSpvmn = 49,
    kCapAlarmCenter = 50,
    kCapRegistrationServer = 51,
    kCapNetKeyboard = 52,
    // Wi-Fi, IP filter and push messages: also the program's choice.
    kCapWifi = 53,
    kCapIpFilter = 54,
    kCapPushMessages = 55,
};
constexpr int kCapabilityRecordBytes = 131;

// True when the capability record of the current device offers `byte`.
bool currentDeviceOffers(int byte);
