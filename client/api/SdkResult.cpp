/*
 * Translates device-library results through one switch; several numbers share a result (-10005 and
 * -11613 are both API_TIMEOUT), so the original number cannot be recovered from what is returned.
 */
#include "SdkResult.h"

#include <QtGlobal>

#include "TesselTypes.h"

int32_t SdkErrorToResult(int32_t sdkResult, bool failed)
{
    // Tested before the value, so even a result of 5 gives API_NOTHING when the caller reports a
    // failure.
    if (failed)
        return API_NOTHING;
    // The value itself is dropped: 0 and 7 both become API_SUCCESS.
    if (sdkResult >= 0)
        return API_SUCCESS;

    switch (sdkResult) {
    case -10000: return API_NOT_SUPPORTED;
    case -10001: return API_SDK_10001;
    case -10002: return API_INVALID_PARAM;
    case -10005: return API_TIMEOUT;
    case -10007: return API_NO_DEVICE;
    case -11000:
    case -11001: return API_NOT_SUPPORTED;
    case -11200:
    case -11202: return API_OPEN_CHANNEL_FAILED;
    case -11201: return API_SDK_11201;
    case -11300: return API_PERMISSION_DENIED;
    case -11301:
    case -11314:
    case -11315: return API_WRONG_PASSWORD;
    case -11302: return API_NO_USER;
    case -11303: return API_USER_LOCKED;
    case -11304: return API_USER_BLACKLISTED;
    case -11307: return API_OFFLINE;
    case -11400:
    case -11401: return API_NEEDS_RESTART;
    case -11404: return API_SDK_11404;
    case -11405: return API_SDK_11405;
    case -11613: return API_TIMEOUT;
    case -11700: return API_SDK_11700;
    default:
        qDebug("sdk untreased error = %d", sdkResult);
        return API_NOTHING;
    }
}
