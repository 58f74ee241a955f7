/*
 * Turns configuration calls into posted messages, and the module's answers into callbacks and Qt
 * signals. A call fills numbered words and pointer slots and returns the post's result; the
 * outcome comes later through HandleEvent, which calls the caller back, or HandleResponse, which
 * emits signals. Buffers for reads and rate queries travel as the caller's own pointers and must
 * live until the answer, while a save carries a heap copy that belongs to the request.
 */
#include "ConfigureHandle.h"

#include <QByteArray>

#include <cstdlib>
#include <cstring>

#include "AppThread.h"
#include "MessageHub.h"
#include "SdkResult.h"
#include "MessageCodes.h"
#include "MessageText.h"

namespace {

constexpr int32_t kBitRateType = 48;
constexpr int32_t kBitRateTypeByStream = 65;
constexpr int32_t kBitRateByFormatType = 49;
constexpr int32_t kBitRateByFormatTypeByStream = 66;

// Each pair is a word index and its value. The pairs are applied after the code and kind, and the
// pointers are stored as addresses: nothing they point to is copied.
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
    // The preparation must be posted ahead of the start. Its own result is dropped, so the caller
    // learns about the second post.
    Post(MC_LAN_SEARCH_PREPARE, MSG_EVENT, {{4, flag}, {5, second}, {6, waitMs}});
    return Post(MC_LAN_SEARCH_START, MSG_EVENT, {{4, flag}, {5, second}, {6, waitMs}});
}

int CConfigureHandle::SetDeviceTime(int deviceId, uint8_t flag)
{
    return Post(MC_SET_DEVICE_TIME, MSG_EVENT, {{10, deviceId}, {5, flag}});
}

// A path of 515 characters fits together with its terminator; at 516 the scan reaches the limit
// and the path is left out. The terminator itself is not copied, so the words behind the path must
// already be zero.
int CConfigureHandle::SetDeviceUpGrade(int wndNo, int deviceId, const char* firmwarePath)
{
    ClientMessage m;
    m.words[kWordCode] = MC_FIRMWARE_UPGRADE;
    m.words[kWordKind] = MSG_EVENT;
    m.words[10] = deviceId;
    m.words[11] = wndNo;
    // Words 14-142 hold 516 bytes. A longer path is never cut into another
    // file's name: it travels empty, and the upgrade then fails visibly.
    const size_t length = firmwarePath ? qstrnlen(firmwarePath, kFirmwarePathBytes) : 0;
    if (length < kFirmwarePathBytes)
        std::memcpy(&m.words[14], firmwarePath, length);
    return PostClientMessage(m);
}

int CConfigureHandle::GetDeviceConfig(int deviceId, int channel, int type, char* buffer, int size,
                                      int flag)
{
    // The module later writes into this very buffer, so it must stay valid until the read event.
    return Post(MC_CONFIG_READ, MSG_REQUEST,
                {{4, channel}, {5, type}, {6, size}, {7, flag}, {10, deviceId}}, buffer);
}

int CConfigureHandle::SetDeviceConfig(int deviceId, int channel, int type, const char* buffer,
                                      int size)
{
    return Post(MC_CONFIG_SAVE, MSG_REQUEST, {{4, channel}, {5, type}, {6, size}, {10, deviceId}},
                CopyRecordForWrite(buffer, size));
}

int CConfigureHandle::GetDeviceEncodeConfigBitRateValue(int deviceId, const void* encodeRecord,
                                                        int channel, int streamIndex, int,
                                                        int byStream)
{
    // 1 alone chooses the by-stream type; 2 or any other non-zero value counts as not by stream.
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
    // The casts keep the low 32 bits: 4294967301 would travel as 5.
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

// A null result also stands for a failed allocation, and the module refuses a save without a
// buffer with -1. A negative size is taken as 0.
void* CConfigureHandle::CopyRecordForWrite(const void* buffer, int size)
{
    if (!buffer)
        return nullptr;
    const size_t bytes = size > 0 ? size_t(size) : 0;
    // One byte more, so even an empty record has a copy that tells it from "no buffer".
    void* copy = std::calloc(1, bytes + 1);
    if (copy && bytes)
        std::memcpy(copy, buffer, bytes);
    return copy;
}

void CConfigureHandle::FreeRecordCopy(void* copy)
{
    std::free(copy);
}

int32_t CConfigureHandle::ReadAnswer(int32_t deviceResult)
{
    return SdkErrorToResult(deviceResult, false);
}

// A result of 7 for type 55 passes as 7, since 51 to 58 are inclusive; for type 59 it goes through
// SdkErrorToResult.
int32_t CConfigureHandle::WriteAnswer(int32_t type, int32_t deviceResult)
{
    constexpr int32_t kFirstUserEdit = 51;
    constexpr int32_t kLastUserEdit = 58;
    // -25 is the module's own "not supported" for a type without a writer,
    // already a result of this interface; devices never answer it.
    if ((type >= kFirstUserEdit && type <= kLastUserEdit) || deviceResult == API_NOT_SUPPORTED)
        return deviceResult;
    return SdkErrorToResult(deviceResult, false);
}

int CConfigureHandle::HandleResponse(const ClientMessage& request, const ClientMessage& response)
{
    const int32_t result = response.Result();
    switch (response.Code()) {
    case MC_DEVICE_FUNCTIONS:
        if (result == 0)
            emit sig_RefreshChannelName(long(request.words[10]));
        break;
    case MC_DIGITAL_TOUR_READ:
        emit updateDigiChTourCfg(result != 0);
        break;
    case MC_DIGITAL_TOUR_SAVE:
        emit digiChTourSeted(result != 0);
        break;
    case MC_DECODE_SCREEN_279:
    case MC_DECODE_SCREEN_280:
        emit refreshDecodeScreenDiv(ulong(request.words[10]));
        break;
    default:
        break;  // 276, 281
    }
    return 0;
}

static_assert(kAnswerAreaBytes == TESSEL_RATE_ANSWER_BYTES, "the answer area is what callers may read");

// A read or save result below 1 raises two callbacks: the failure first, with the raw device
// result and the mapped one, then the usual read or saved event. A caller that waits for just the
// usual event is therefore released on failure as well.
int CConfigureHandle::HandleEvent(const ClientMessage& event)
{
    CMessageHub* hub = CMessageHub::Instance();
    const int32_t* w = event.words;
    const int32_t device = w[10];
    const intptr_t buffer = event.ptr[kSlotBuffer];
    switch (event.Code()) {
    case MC_CONFIG_READ_DONE: {
        // A read carries its result in word 7, because word 6 is taken by the size or the search
        // flag; a save uses word 6.
        const int32_t r = ReadAnswer(w[7]);
        if (r < 1)
            hub->NotifyCaller(EVENT_CAT_CONFIG, EVENT_CONFIG_FAILURE, device, w[7], w[5], buffer, 0, r);
        hub->NotifyCaller(EVENT_CAT_CONFIG, EVENT_CONFIG_READ, device, w[4], w[5], buffer, w[6], r);
        break;
    }
    case MC_CONFIG_SAVE_DONE: {
        const int32_t r = WriteAnswer(w[5], w[6]);
        if (r < 1)
            hub->NotifyCaller(EVENT_CAT_CONFIG, EVENT_CONFIG_FAILURE, device, w[6], w[5], 0, 0, r);
        hub->NotifyCaller(EVENT_CAT_CONFIG, EVENT_CONFIG_SAVED, device, w[4], w[5], r, 0, 0);
        break;
    }
    // Word 4 is the type and word 5 the stream here, while MC_STREAM_BIT_RATE has the channel in
    // 4, the type in 5 and the stream in 6.
    case MC_BIT_RATE_DONE:
        // The answer area travels inside this copy of the event: valid during the callback.
        hub->NotifyCaller(EVENT_CAT_CONFIG, EVENT_BIT_RATE, device, w[4], w[5],
                          reinterpret_cast<intptr_t>(&w[kAnswerAreaWord]), 0, w[6]);
        break;
    case MC_STREAM_BIT_RATE:
        hub->NotifyCaller(EVENT_CAT_CONFIG, EVENT_QUALIFIED_RATE, device, w[4], w[5],
                          reinterpret_cast<intptr_t>(&w[kAnswerAreaWord]), 0, w[6]);
        break;
    default:
        break;
    }
    return 0;
}
