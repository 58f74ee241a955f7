#pragma once
// The API side of device configuration: posts configuration work to the
// configuration module and turns its answers into callback events.
//
// Each operation posts one client message through PostClientMessage (words
// and slots as MessageCodes.h lists them) and returns the post's result.

#include <QObject>

#include <cstdint>

#include "ModuleMessage.h"
#include "TesselTypes.h"

class CConfigureHandle : public QObject {
    Q_OBJECT
public:
    // Bytes of the firmware path in event 274, its terminator included.
    static constexpr size_t kFirmwarePathBytes = 516;

    // The one instance, created on first use and never deleted.
    static CConfigureHandle* Instance();

    // LAN search: event 272, then event 273 (4 flag, 5 second byte, 6 wait in ms).
    int SearchDevice(int, int, uint8_t flag, uint8_t second, int waitMs);
    // Event 270 (10 device, 5 report flag).
    int SetDeviceTime(int deviceId, uint8_t flag);
    // Event 274 (10 device, 11 window, 14.. firmware path).
    int SetDeviceUpGrade(int wndNo, int deviceId, const char* firmwarePath);
    // Request 263 (4 channel, 5 type, 6 size, 7 flag, 10 device; the buffer in its slot).
    int GetDeviceConfig(int deviceId, int channel, int type, char* buffer, int size, int flag);
    // Request 264 (4 channel, 5 type, 6 size, 10 device; the buffer in its slot).
    int SetDeviceConfig(int deviceId, int channel, int type, const char* buffer, int size);
    // Request 265: type 48, or 65 by stream.
    int GetDeviceEncodeConfigBitRateValue(int deviceId, const void* encodeRecord, int channel,
                                          int streamIndex, int, int byStream);
    // Request 266: type 49, or 66 by stream; the video format in the second slot.
    int GetDeviceEncodeConfigBitRateValueByFrameChanged(int deviceId, const void* encodeRecord,
                                                        int channel, const void* videoFormat,
                                                        int streamIndex, int, int byStream);
    // Request 267 (4 a, 5 b, 6 page, 10 device, 11 and 12 the low words of start and end).
    int QueryDeviceLogInfo(int deviceId, int a, int b, int64_t start, int64_t end, int page);
    // Not supported: reads nothing, -1.
    int ModifyDeviceIP(ModifyIpRequest request);
    // Event 208 for the login module (10 device). 1.
    int RebootDevice(int deviceId);

    // Answers to requests 275-281 (event pump thread). 0.
    int HandleResponse(const ClientMessage& request, const ClientMessage& response);
    // Events 16, 17, 18 and 269 become the caller's callbacks (event pump thread). 0.
    int HandleEvent(const ClientMessage& event);

    // The answer a configuration read (event 16) or write (event 17) reaches
    // the caller with: the device result through SdkErrorToResult, except the
    // user and group writes (types 51-58), whose result passes as it is.
    static int32_t ReadAnswer(int32_t deviceResult);
    static int32_t WriteAnswer(int32_t type, int32_t deviceResult);

    // The copy of a record to write that request 264 carries (slot
    // kSlotBuffer): taken at the call, so the caller may reuse its buffer at
    // once; freed by whoever ends the request (FreeRecordCopy). Null for a
    // null buffer.
    static void* CopyRecordForWrite(const void* buffer, int size);
    static void FreeRecordCopy(void* copy);

signals:
    void sig_deviceLogined(long);
    void updateCfgInfo();
    void updateDigiChTourCfg(bool);
    void digiChTourSeted(bool);
    void linkWallResponse(bool);
    void refreshDecodeScreenDiv(ulong);
    void sig_RefreshChannelName(long);

private:
    CConfigureHandle() = default;
};
