#pragma once
// The library's registry of devices, windows, sessions and settings.

class CDataCenter {
public:
    // The one instance, created on first use.
    static CDataCenter* Instance();
    // Frees the instance (end of Tessel_Client_UnInit).
    static void Destroy();

    // Writes the device's record into the device list file.
    void SaveDeviceToXml(int deviceId);

private:
    CDataCenter() = default;
};
