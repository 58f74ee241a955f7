#pragma once
// Ties one device to the configuration library: registers the two
// transports through which the library's device commands travel over the
// device's own connection. The configuration module owns one bridge per
// device and calls the library through it.

#include <cstdint>
#include <string>

#include "BriscaApi.h"

class CSetwerkBridge {
public:
    // Wait of the long write (command 29), in milliseconds.
    static constexpr int32_t kLongWriteCommand = 29;
    static constexpr int32_t kLongWriteWaitMs = 300000;

    // Stores the fields and registers the transports with the library.
    CSetwerkBridge(std::string name, int32_t deviceId, int first = -1, int second = -1);
    CSetwerkBridge(const CSetwerkBridge&) = delete;
    CSetwerkBridge& operator=(const CSetwerkBridge&) = delete;

    const std::string& Name() const { return m_name; }
    int32_t DeviceId() const { return m_deviceId; }

    // Reads the configuration record of `type` (zeroed first) and copies
    // min(size, record size) bytes of it into `buffer`, also when the read
    // failed. The library result: 0 turned into 1, -1 without a buffer. A
    // type without a row answers 1 and leaves the buffer as it was; a row
    // without reader copies the zeroed record.
    int ReadConfig(int32_t type, int32_t channel, int32_t flag, void* buffer, int32_t size);
    // Writes the record of `type` from `buffer` (`size` bytes); the library
    // result unchanged, -1 without a buffer, -25 for a type without writer,
    // SETWERK_ERR_BAD_ARGUMENT when `size` is short of what the writer sends.
    int WriteConfig(int32_t type, int32_t channel, const void* buffer, int32_t size);

    // The bit rates that fit a stream of the caller's encode record, into a
    // 128-byte answer area: the library result unchanged, -1 for a null
    // record, answer area or (second form) video format.
    int StreamBitRates(const void* encodeRecord, int32_t channel, int32_t stream, int32_t* answer);
    int FrameChangeBitRates(const void* encodeRecord, int32_t channel, const void* videoFormat,
                            int32_t stream, int32_t* answer);

    // The transports (context: the bridge). Read: the device's answer length
    // or result, 0 without context, device, login or connection. Write: -1
    // without context, -2 unknown device, -3 not logged in, 0 no connection,
    // else the device's result; command 29 goes to the family-0 library's
    // write with the long wait whatever the device's family.
    static int ReadTransport(int command, int channel, void* buffer, int size, void* context, int);
    static int WriteTransport(int command, int channel, void* buffer, int size, void* context, int);

    // The family-0 library calls of the long write (tests wrap entries).
    static void SetBriscaApiForTest(const BriscaApi& api);
    static void ResetBriscaApiForTest();

private:
    const std::string m_name;
    const int32_t m_deviceId;
    int m_first;
    int m_second;
};
