// The Setwerk library over transports a test registers: which device command
// each call sends, how transport answers become results, and the bit rates
// it works out from an encode record.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "setwerk.h"

// The definition is compiled as C, so it has an unmangled name. Without extern "C" the linker
// would look for a C++ name and not find it.
extern "C" int SetwerkHeaderUsableFromC(void);

namespace {

// One transport call as the library made it. The data buffer is not kept, so tests can judge the
// direction, command, channel and size, but not the bytes.
struct Sent {
    bool write;
    uint32_t command;
    int channel, size;
};

// The context behind both transports. Tests set answer before a call, and Read and Write hand it
// back as the transport's result.
struct Device {
    std::vector<Sent> sent;
    int answer = 1;
};

int Read(int command, int channel, void* buffer, int size, void* context, int)
{
    auto* d = static_cast<Device*>(context);
    d->sent.push_back({false, uint32_t(command), channel, size});
    // Filling the full size makes a wrong size matter: the record behind buffer must really have
    // that many bytes.
    std::memset(buffer, 0x5A, size_t(size));
    return d->answer;
}

int Write(int command, int channel, void*, int size, void* context, int)
{
    auto* d = static_cast<Device*>(context);
    d->sent.push_back({true, uint32_t(command), channel, size});
    return d->answer;
}

class SetwerkLibrary : public ::testing::Test {
protected:
    static constexpr int kDevice = 4711;
    // The library gets a pointer to this fixture's device and hands it back as context. gtest
    // builds a new fixture for each test, so registering again has to replace the pointer of the
    // test before.
    void SetUp() override { ASSERT_TRUE(Setwerk_init(&Read, &Write, &device, kDevice)); }

    // back() on an empty vector is undefined, so with nothing sent this gives a zeroed entry,
    // which simply compares unequal.
    Sent Last() const { return device.sent.empty() ? Sent{} : device.sent.back(); }
    Device device;
};

TEST_F(SetwerkLibrary, EachCallSendsItsRecordAsOneCommand)
{
    auto encode = std::make_unique<ENCODE_CONFIG_INFO>();
    auto accounts = std::make_unique<_USER_MANAGE_INFO>();
    auto list = std::make_unique<SDK_NetDevList>();
    // Service 28 reads 4712 bytes and Read writes them all, so the buffer must not be smaller.
    // Service -1004 sends 2104 bytes from the same buffer.
    char service[4712];
    struct Case {
        const char* what;
        std::function<int()> call;
        Sent expected;
    } cases[] = {
        {"encode", [&] { return Setwerk_GetEncodeConfigInfo(encode.get(), 1, kDevice); },
         {false, SETWERK_CMD_ENCODE, 1, int(sizeof(ENCODE_CONFIG_INFO))}},
        {"accounts", [&] { return Setwerk_GetUserManagerConfigInfo(accounts.get(), kDevice); },
         {false, SETWERK_CMD_USER_MANAGER, -1, int(sizeof(_USER_MANAGE_INFO))}},
        {"service 28", [&] { return Setwerk_GetNetServiceConfigInfo(service, 28, kDevice); },
         {false, Setwerk_NetServiceCommand(28), -1, 4712}},
        {"service -1004", [&] { return Setwerk_SaveNetServiceConfigInfo(service, -1004, kDevice); },
         {true, Setwerk_NetServiceCommand(-1004), -1, 2104}},
        {"search", [&] { return Setwerk_SearchDeviceList(list.get(), 3, kDevice); },
         {false, Setwerk_SearchCommand(3), -1, int(sizeof(SDK_NetDevList))}},
        {"network cameras' inputs", [&] {
             // The 1 selects the command for network cameras and the 2 travels as the channel.
             // Further down, a 2 in the first place is refused.
             auto in = std::make_unique<ALARM_IN_CONFIG_INFO>();
             return Setwerk_GetAlarmInConfigInfo(in.get(), 1, 2, kDevice);
         },
         {false, SETWERK_CMD_ALARM_IN_NET, 2, int(sizeof(ALARM_IN_CONFIG_INFO))}},
        {"restore", [&] { RESUME_DEFAULT_INFO r{}; return Setwerk_ResumeDefault(&r, kDevice); },
         {true, SETWERK_CMD_RESUME_DEFAULT, -1, 13}},
        {"default set", [&] { uint8_t r[SETWERK_RESUME_DEFAULT_READ]; return Setwerk_GetDefaultSetInfo(r, kDevice); },
         {false, SETWERK_CMD_DEFAULT_SET, -1, SETWERK_RESUME_DEFAULT_READ}},
        {"delete user", [&] { return Setwerk_DeleteUserInfo("a-name-longer-than-a-text-field-holds", kDevice); },
         {true, SETWERK_CMD_DELETE_USER, -1, SETWERK_TEXT}},
        {"add user", [&] { return Setwerk_AddUserInfo(_USER_INFO{}, kDevice); },
         {true, SETWERK_CMD_ADD_USER, -1, int(sizeof(_USER_INFO))}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const size_t before = device.sent.size();
        const int result = c.call();
        // This must stop the test: if nothing was sent, Last() would describe the previous case
        // and the checks below would compare the wrong call.
        ASSERT_EQ(device.sent.size(), before + 1);
        EXPECT_EQ(Last().write, c.expected.write);
        EXPECT_EQ(Last().command, c.expected.command);
        EXPECT_EQ(Last().channel, c.expected.channel);
        EXPECT_EQ(Last().size, c.expected.size);
        // The transport answered 1 both times. A read turns that into SETWERK_OK, a write passes
        // the 1 on.
        EXPECT_EQ(result, c.expected.write ? 1 : SETWERK_OK);
    }

    // Arguments the library cannot send are refused before anything goes out.
    const size_t sent = device.sent.size();
    auto in = std::make_unique<ALARM_IN_CONFIG_INFO>();
    EXPECT_EQ(Setwerk_GetAlarmInConfigInfo(in.get(), 2, 0, kDevice), SETWERK_ERR_BAD_ARGUMENT);
    EXPECT_EQ(Setwerk_GetNetServiceConfigInfo(service, 4, kDevice), SETWERK_ERR_BAD_ARGUMENT);
    EXPECT_EQ(Setwerk_GetNetCommonConfigInfo(nullptr, kDevice), SETWERK_ERR_BAD_ARGUMENT);
    EXPECT_EQ(Setwerk_DeleteGroupInfo(nullptr, kDevice), SETWERK_ERR_BAD_ARGUMENT);
    EXPECT_EQ(Setwerk_SearchDeviceList(nullptr, 300, kDevice), SETWERK_ERR_BAD_ARGUMENT);
    // An unchanged count shows that the five refusals came before either transport was called.
    EXPECT_EQ(device.sent.size(), sent);
}

TEST(SetwerkHeader, CompilesAsC)
{
    // The terms stand in the order of the C function: record size, size of service 2, low bit of a
    // search command. Just their sum, 1776, is compared.
    EXPECT_EQ(SetwerkHeaderUsableFromC(), 96 + 1680 + 0);
}

// Reads and writes differ only for positive answers: 516 becomes SETWERK_OK for a read but stays
// 516 for a write. Zero must turn into an error for both, and negative answers pass through.
TEST_F(SetwerkLibrary, TransportAnswersBecomeResults)
{
    NET_CONFIG_INFO net{};
    const struct { int transport, read, write; } table[] = {
        {1, SETWERK_OK, 1},                         // done
        {516, SETWERK_OK, 516},                     // an answer length
        {0, SETWERK_ERR_OFFLINE, SETWERK_ERR_OFFLINE},  // no link to the device: never success
        {-11401, -11401, -11401},                   // the device's own answer passes unchanged
        {-3, -3, -3},
    };
    for (const auto& row : table) {
        device.answer = row.transport;
        EXPECT_EQ(Setwerk_GetNetCommonConfigInfo(&net, kDevice), row.read) << row.transport;
        EXPECT_EQ(Setwerk_SaveNetCommonConfigInfo(&net, kDevice), row.write) << row.transport;
    }
    // SetUp registered transports for 4711 alone, so 4712 has none to call.
    EXPECT_EQ(Setwerk_GetNetCommonConfigInfo(&net, kDevice + 1), SETWERK_ERR_NO_TRANSPORT);
}

// Works on an encode record built in memory; the rates are calculated from it and no transport is
// registered here.
class BitRates : public ::testing::Test {
protected:
    void SetUp() override
    {
        record = std::make_unique<ENCODE_CONFIG_INFO>();
        std::memset(record.get(), 0, sizeof *record);
        // With a count of 2, channels 0 and 1 are valid. The formats below go to channel 1, the
        // last valid one.
        Put(ENC_CHANNEL_COUNT, 2);
        SetFormat(1, 0, {7, 14, 0, 4, 25, 4096, 2});  // 1080p
        SetFormat(1, 1, {7, 3, 0, 3, 15, 384, 2});    // CIF
    }
    // The record is a plain byte array, so values are copied in by offset, which needs no
    // alignment.
    void Put(size_t at, int32_t v) { std::memcpy(record->bytes + at, &v, sizeof v); }
    void SetFormat(int channel, int stream, SDK_VIDEO_FORMAT f)
    {
        std::memcpy(record->bytes + ENC_STREAM_BLOCK(channel, stream), &f, sizeof f);
    }
    std::vector<int32_t> Rates(int channel, int stream, int* result)
    {
        // The -7 marks entries the library leaves untouched. A test that expects zeros at the end
        // of the list thereby proves they were written.
        std::vector<int32_t> rates(SETWERK_BIT_RATES, -7);
        *result = Setwerk_GetCodeStreamValue(record.get(), channel, stream, rates.data(), 0);
        return rates;
    }
    std::unique_ptr<ENCODE_CONFIG_INFO> record;
};

// The list holds six rising rates in entries 0 to 5, the preselected rate in entry 6 and zeros
// after that. The call's result repeats entry 6.
TEST_F(BitRates, SixIncreasingRatesAroundWhatTheStreamNeeds)
{
    int result = 0;
    const auto main = Rates(1, 0, &result);
    for (int i = 1; i < 6; ++i)
        EXPECT_GT(main[size_t(i)], main[size_t(i) - 1]);
    EXPECT_GT(main[0], 0);
    EXPECT_EQ(result, main[6]);
    // Quality q preselects entry q - 1: quality 4 picks entry 3 here, and quality 3 picks entry 2
    // for the second stream.
    EXPECT_EQ(main[6], main[3]) << "quality 4 preselects the needed rate";
    for (size_t i = 7; i < main.size(); ++i)
        EXPECT_EQ(main[i], 0);

    const auto extra = Rates(1, 1, &result);
    EXPECT_LT(extra[3], main[3] / 10) << "CIF at 15 needs far less than 1080p at 25";
    EXPECT_EQ(extra[6], extra[2]) << "quality 3 one step lower";

    // Fewer frames or H.265 need less; a format handed in replaces the stream's own.
    SDK_VIDEO_FORMAT f{8, 14, 0, 4, 25, 0, 2};
    std::vector<int32_t> h265(SETWERK_BIT_RATES);
    EXPECT_GT(Setwerk_FrameChange(record.get(), 1, f, 0, h265.data(), 0), 0);
    EXPECT_LT(h265[3], main[3]);
    // Same format as the main stream but with 5 frames a second in place of 25, so the needed rate
    // in entry 3 must drop.
    f = {7, 14, 0, 4, 5, 0, 2};
    std::vector<int32_t> slow(SETWERK_BIT_RATES);
    Setwerk_FrameChange(record.get(), 1, f, 0, slow.data(), 0);
    EXPECT_LT(slow[3], main[3]);
    // Out-of-range values in the format still give a usable list.
    f = {99, 77, 0, 42, -3, 0, 2};
    // The codec, size, quality and frame rate are all out of range here. A positive result is the
    // whole demand; the rates themselves are not judged.
    EXPECT_GT(Setwerk_FrameChange(record.get(), 1, f, 0, slow.data(), 0), 0);
}

TEST_F(BitRates, ChannelsOutsideTheRecordAreRefused)
{
    int result = 0;
    std::vector<int32_t> rates(SETWERK_BIT_RATES);
    // Channels count from 0, so a count of 2 accepts 1 and refuses 2, and stream 2 is refused as
    // well. A negative count leaves no valid channel, not even 0.
    const struct { int32_t count; int channel, stream; bool ok; } table[] = {
        {2, 1, 0, true}, {2, 2, 0, false}, {2, -1, 0, false}, {2, 0, 2, false},
        {100000, 31, 1, true}, {100000, 32, 0, false},  // a count beyond 32 is held to 32
        {-4, 0, 0, false},
    };
    for (const auto& row : table) {
        Put(ENC_CHANNEL_COUNT, row.count);
        Rates(row.channel, row.stream, &result);
        EXPECT_EQ(result > 0, row.ok) << row.count << " " << row.channel << " " << row.stream;
    }
    EXPECT_EQ(Setwerk_GetCodeStreamValue(nullptr, 0, 0, rates.data(), 0), SETWERK_ERR_BAD_ARGUMENT);
    EXPECT_EQ(Setwerk_GetCodeStreamValue(record.get(), 0, 0, nullptr, 0), SETWERK_ERR_BAD_ARGUMENT);
}

}  // namespace
