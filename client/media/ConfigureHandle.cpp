#include "ConfigureHandle.h"

#include <QByteArray>

#include "AppThread.h"
#include "MessageCodes.h"
#include "MessageText.h"

namespace {

constexpr int32_t kBitRateType = 48;
constexpr int32_t kBitRateTypeByStream = 65;
constexpr int32_t kBitRateByFormatType = 49;
constexpr int32_t kBitRateByFormatTypeByStream = 66;

int Post(int32_t code, int32_t kind, const std::initializer_list<std::pair<int, int32_t>>& words,
         const void* buffer = nullptr, const void* buffer2 = nullptr, const char* text = nullptr)
{
    ClientMessage m;
    m.words[kWordCode] = code;
    m.words[kWordKind] = kind;
    for (const auto& w : words)
        m.words[w.first] = w.second;
    m.SetPointer(kSlotBuffer, buffer);
    m.SetPointer(kSlotBuffer2, buffer2);
    if (text)
        PutMessageText(&m, 14, QByteArray(text, int(qstrnlen(text, kMessageTextBytes - 1))));
    return PostClientMessage(m);
}

}  // namespace

CConfigureHandle* CConfigureHandle::Instance()
{
    static CConfigureHandle* const handle = new CConfigureHandle;
    return handle;
}

int CConfigureHandle::SearchDevice(int, int, uint8_t flag, uint8_t second, int waitMs)
{
    Post(MC_LAN_SEARCH_PREPARE, MSG_EVENT, {{4, flag}, {5, second}, {6, waitMs}});
    return Post(MC_LAN_SEARCH_START, MSG_EVENT, {{4, flag}, {5, second}, {6, waitMs}});
}

int CConfigureHandle::SetDeviceTime(int deviceId, uint8_t flag)
{
    return Post(MC_SET_DEVICE_TIME, MSG_EVENT, {{10, deviceId}, {5, flag}});
}

int CConfigureHandle::SetDeviceUpGrade(int wndNo, int deviceId, const char* firmwarePath)
{
    return Post(MC_FIRMWARE_UPGRADE, MSG_EVENT, {{10, deviceId}, {11, wndNo}}, nullptr, nullptr,
                firmwarePath ? firmwarePath : "");
}

int CConfigureHandle::GetDeviceConfig(int deviceId, int channel, int type, char* buffer, int size,
                                      int flag)
{
    return Post(MC_CONFIG_READ, MSG_REQUEST,
                {{4, channel}, {5, type}, {6, size}, {7, flag}, {10, deviceId}}, buffer);
}

int CConfigureHandle::SetDeviceConfig(int deviceId, int channel, int type, const char* buffer,
                                      int size)
{
    return Post(MC_CONFIG_SAVE, MSG_REQUEST, {{4, channel}, {5, type}, {6, size}, {10, deviceId}},
                buffer);
}

int CConfigureHandle::GetDeviceEncodeConfigBitRateValue(int deviceId, const void* encodeRecord,
                                                        int channel, int streamIndex, int,
                                                        int byStream)
{
    const int32_t type = byStream == 1 ? kBitRateTypeByStream : kBitRateType;
    return Post(MC_BIT_RATE_QUERY, MSG_REQUEST,
                {{4, channel}, {5, type}, {6, streamIndex}, {10, deviceId}}, encodeRecord);
}

int CConfigureHandle::GetDeviceEncodeConfigBitRateValueByFrameChanged(
    int deviceId, const void* encodeRecord, int channel, const void* videoFormat, int streamIndex,
    int, int byStream)
{
    const int32_t type = byStream == 1 ? kBitRateByFormatTypeByStream : kBitRateByFormatType;
    return Post(MC_BIT_RATE_QUERY_BY_FORMAT, MSG_REQUEST,
                {{4, channel}, {5, type}, {6, streamIndex}, {10, deviceId}}, encodeRecord,
                videoFormat);
}

int CConfigureHandle::QueryDeviceLogInfo(int deviceId, int a, int b, int64_t start, int64_t end,
                                         int page)
{
    return Post(MC_DEVICE_LOG, MSG_REQUEST,
                {{4, a}, {5, b}, {6, page}, {10, deviceId}, {11, int32_t(start)}, {12, int32_t(end)}});
}

int CConfigureHandle::ModifyDeviceIP(ModifyIpRequest)
{
    return -1;
}

int CConfigureHandle::RebootDevice(int deviceId)
{
    Post(MC_REBOOT_DEVICE, MSG_EVENT, {{10, deviceId}});
    return 1;
}

int CConfigureHandle::HandleResponse(const ClientMessage&, const ClientMessage&) { return 0; }
int CConfigureHandle::HandleEvent(const ClientMessage&) { return 0; }
