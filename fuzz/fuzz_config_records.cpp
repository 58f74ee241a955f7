// Configuration records as a device answers them, read through the bridge
// and the Setwerk library by type id. The device is this target: its read
// transport fills the whole block the library asks for (so AddressSanitizer
// sees any block larger than the record it lands in) with the input's bytes.
//
// Input: a 12-byte head, then patches of the answer:
//   0 type id (0-69)   1 flag (signed)   2 channel (signed)   3 the device's result (signed)
//   4-7 the caller's buffer size (signed, folded to -8 .. record + 64)
//   8 stream of the bit-rate ask   9 bit-rate channel (signed)   10 fill byte   11 unused
//   then [offset u32 LE][length u8][bytes] repeated; offsets fold into the block.
// Checked: the caller's buffer is written only within what it asked for and
// the record holds; an id without a record leaves it alone; the bit rates of
// an encode record answer only for a channel within the record's clamped
// channel count and lie as the library promises (six increasing rates, the
// seventh one of them, the rest zero), the same as the stream's own format
// asked directly.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "ConfigRecords.h"
#include "FuzzFiles.h"
#include "SetwerkBridge.h"
#include "setwerk.h"

namespace {

constexpr int32_t kDeviceId = 7301;
constexpr size_t kHeadBytes = 12;
constexpr uint8_t kGuard = 0xA5;

struct Answer {
    const uint8_t* patches = nullptr;
    size_t patchBytes = 0;
    uint8_t fill = 0;
    int result = 1;
    int calls = 0;
};
Answer g_answer;

int DeviceRead(int, int, void* buffer, int size, void*, int)
{
    ++g_answer.calls;
    if (size <= 0)
        return g_answer.result;
    auto* block = static_cast<uint8_t*>(buffer);
    std::memset(block, g_answer.fill, size_t(size));
    size_t at = 0;
    while (at + 5 <= g_answer.patchBytes) {
        uint32_t offset = 0;
        std::memcpy(&offset, g_answer.patches + at, 4);
        size_t length = g_answer.patches[at + 4];
        at += 5;
        length = std::min(length, g_answer.patchBytes - at);
        const size_t start = offset % uint32_t(size);
        std::memcpy(block + start, g_answer.patches + at, std::min(length, size_t(size) - start));
        at += length;
    }
    return g_answer.result;
}

int DeviceWrite(int, int, void*, int, void*, int)
{
    return 1;
}

CSetwerkBridge* g_bridge = nullptr;

int32_t Int32At(const uint8_t* record, size_t offset)
{
    int32_t value = 0;
    std::memcpy(&value, record + offset, sizeof value);
    return value;
}

void CheckBitRates(const uint8_t* record, int channel, int stream)
{
    int32_t rates[SETWERK_BIT_RATES + 4];
    std::fill(std::begin(rates), std::end(rates), -7);
    const int result = g_bridge->StreamBitRates(record, channel, stream, rates);
    const int32_t count = std::min<int32_t>(Int32At(record, ENC_CHANNEL_COUNT), SETWERK_CHANNELS_MAX);
    const bool known = stream >= 0 && stream <= 1 && channel >= 0 && channel < count;
    FUZZ_CHECK((result != SETWERK_ERR_BAD_ARGUMENT) == known);
    for (int i = SETWERK_BIT_RATES; i < SETWERK_BIT_RATES + 4; ++i)
        FUZZ_CHECK(rates[i] == -7);  // nothing past the answer area
    if (!known)
        return;
    FUZZ_CHECK(rates[0] >= 16);
    for (int i = 1; i < 6; ++i)
        FUZZ_CHECK(rates[i] > rates[i - 1] && rates[i] <= 65536 + 16 * i);
    FUZZ_CHECK(std::find(rates, rates + 6, rates[6]) != rates + 6);
    FUZZ_CHECK(result == rates[6]);
    for (int i = 7; i < SETWERK_BIT_RATES; ++i)
        FUZZ_CHECK(rates[i] == 0);

    // The stream's own format, asked directly, gives the same rates.
    SDK_VIDEO_FORMAT format;
    std::memcpy(&format, record + ENC_STREAM_BLOCK(channel, stream), sizeof format);
    int32_t again[SETWERK_BIT_RATES];
    FUZZ_CHECK(g_bridge->FrameChangeBitRates(record, channel, &format, stream, again) == result);
    FUZZ_CHECK(std::memcmp(again, rates, sizeof again) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzfiles::StartQt();
    g_bridge = new CSetwerkBridge("fuzz", kDeviceId);
    // The bridge registered the connection's transports; this target is the device.
    if (!Setwerk_init(DeviceRead, DeviceWrite, nullptr, kDeviceId))
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < kHeadBytes)
        return 0;
    const int32_t type = data[0] % 70;
    const int32_t flag = int8_t(data[1]);
    const int32_t channel = int8_t(data[2]);
    g_answer = Answer{data + kHeadBytes, size - kHeadBytes, data[10], int8_t(data[3]), 0};
    int32_t asked = 0;
    std::memcpy(&asked, data + 4, 4);

    const ConfigRecordRow* row = FindConfigRecord(type, flag);
    const int64_t span = int64_t(row ? row->bytes : 1024) + 64 + 8;
    const int32_t bufferSize = int32_t((int64_t(asked) % span + span) % span) - 8;
    std::vector<uint8_t> buffer(size_t(std::max(bufferSize, 0)) + 16, kGuard);

    const int result = g_bridge->ReadConfig(type, channel, flag, buffer.data(), bufferSize);
    const size_t copied = row ? size_t(std::clamp(bufferSize, 0, row->bytes)) : 0;
    for (size_t i = copied; i < buffer.size(); ++i)
        FUZZ_CHECK(buffer[i] == kGuard);
    if (!row) {
        FUZZ_CHECK(result == 1 && g_answer.calls == 0);
        return 0;
    }
    if (g_answer.calls > 0 && g_answer.result > 0)
        FUZZ_CHECK(result == 1);

    const bool encode = type == CONFIG_ENCODE || type == 39 || type == CONFIG_ENCODE_BY_STREAM;
    if (encode && copied == size_t(row->bytes))
        CheckBitRates(buffer.data(), int8_t(data[9]), data[8] % 3);
    return 0;
}
