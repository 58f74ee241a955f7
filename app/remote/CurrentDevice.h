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
};
constexpr int kCapabilityRecordBytes = 131;

// True when the capability record of the current device offers `byte`.
bool currentDeviceOffers(int byte);
