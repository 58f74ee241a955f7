// Exported functions of device configuration, clock, upgrade and restart.
// Each hands the work to the configure handle; the answers arrive as events.
#include "ConfigureHandle.h"
#include "TesselClient.h"

// Answers 1 whatever comes of the request, so a caller learns nothing about the device from the
// return value and has to wait for the event.
TESSEL_API int TESSEL_CALL Tessel_Client_GetDeviceConfig(int32_t id, int channel, int type, char* buffer,
                                                         int size, int flag)
{
    CConfigureHandle::Instance()->GetDeviceConfig(id, channel, type, buffer, size, flag);
    return 1;
}

TESSEL_API int TESSEL_CALL Tessel_Client_SetDeviceConfig(int32_t id, int channel, int type,
                                                         const char* buffer, int size)
{
    CConfigureHandle::Instance()->SetDeviceConfig(id, channel, type, buffer, size);
    return 1;
}

// The unnamed second argument is accepted and ignored. The others go on to the handle unchecked,
// encodeRecord included.
TESSEL_API int TESSEL_CALL Tessel_Client_GetDeviceEncodeConfigBitRateValue(
    int32_t id, int, const void* encodeRecord, int channel, int streamIndex, int reserved2, int byStream)
{
    CConfigureHandle::Instance()->GetDeviceEncodeConfigBitRateValue(id, encodeRecord, channel,
                                                                    streamIndex, reserved2, byStream);
    return 1;
}

TESSEL_API int TESSEL_CALL Tessel_Client_GetDeviceEncodeConfigBitRateValueByFrameChanged(
    int32_t id, int, const void* encodeRecord, int channel, const void* videoFormat, int streamIndex,
    int reserved2, int byStream)
{
    // Differs from the call above by videoFormat, which sits between channel and streamIndex in
    // both argument lists. Keep that order, as the neighbouring integers would not show a mix-up.
    CConfigureHandle::Instance()->GetDeviceEncodeConfigBitRateValueByFrameChanged(
        id, encodeRecord, channel, videoFormat, streamIndex, reserved2, byStream);
    return 1;
}

TESSEL_API int TESSEL_CALL Tessel_Client_QueryDeviceLogInfo(int32_t id, int a, int b, int64_t start,
                                                            int64_t end, int page)
{
    CConfigureHandle::Instance()->QueryDeviceLogInfo(id, a, b, start, end, page);
    // 0 is the fixed answer of this call, where its neighbours give 1, so it must not be read as a
    // failed query.
    return 0;
}

TESSEL_API int TESSEL_CALL Tessel_Client_SetDeviceTime(int32_t id, int flag)
{
    // The cast keeps the low eight bits of flag: 1 stays 1, but 256 arrives as 0.
    CConfigureHandle::Instance()->SetDeviceTime(id, uint8_t(flag));
    return 1;
}

TESSEL_API int TESSEL_CALL Tessel_Client_SetDeviceUpGrade(int wndNo, int32_t id, const char* firmwarePath)
{
    // Only a null path is refused here. Whether the file exists or is readable is not looked at
    // before the handle gets the path.
    if (!firmwarePath)
        return API_INVALID_PARAM;
    CConfigureHandle::Instance()->SetDeviceUpGrade(wndNo, id, firmwarePath);
    return 1;
}

TESSEL_API int TESSEL_CALL Tessel_Client_RebootDevice(int32_t id)
{
    // Passes the handle's own result on, unlike the calls above with their fixed answers.
    return CConfigureHandle::Instance()->RebootDevice(id);
}
