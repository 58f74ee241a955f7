// The configure handle turns the configuration module's answers into the
// caller's callbacks: result translation, failure events first, answer areas.
#include <gtest/gtest.h>

#include <cstring>
#include <mutex>
#include <vector>

#include "ConfigureHandle.h"
#include "MessageCodes.h"
#include "MessageHub.h"
#include "TestSupport.h"

namespace {

// The fields follow the callback's parameter order, which the brace initialisation in Record
// depends on.
struct Call {
    int32_t category, type, device, channel, value;
    intptr_t data1, data2;
    int32_t extra;
    std::vector<uint8_t> area;  // what data1 pointed at, for the answer events
};

// Needs no lock or waiting: HandleEvent makes its callbacks before it returns, so the tests read
// the list straight after it.
std::vector<Call> g_calls;

int Record(int32_t category, int32_t type, int32_t device, int32_t channel, int32_t value,
           intptr_t data1, intptr_t data2, int32_t extra, void*)
{
    Call c{category, type, device, channel, value, data1, data2, extra, {}};
    // For these two events data1 is the address of an answer area, copied while the call lasts. A
    // save answer carries a plain number there, so reading through it would be wrong.
    if (category == EVENT_CAT_CONFIG && (type == EVENT_BIT_RATE || type == EVENT_QUALIFIED_RATE))
        c.area.assign(reinterpret_cast<const uint8_t*>(data1),
                      reinterpret_cast<const uint8_t*>(data1) + kAnswerAreaBytes);
    g_calls.push_back(c);
    return 0;
}

class ConfigureHandleEvents : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The list is global and would otherwise still hold the calls of the test before.
        g_calls.clear();
        CMessageHub::Instance()->SetCallback(&Record, nullptr);
    }
    void TearDown() override { CMessageHub::Instance()->SetCallback(nullptr, nullptr); }

    // Builds a message from pairs of word index and value, so a test names just the words it
    // needs.
    static ClientMessage Event(int32_t code, std::initializer_list<std::pair<int, int32_t>> words)
    {
        ClientMessage m;
        m.words[kWordCode] = code;
        m.words[kWordKind] = MSG_EVENT;
        for (const auto& w : words)
            m.words[w.first] = w.second;
        return m;
    }
};

struct ReadCase {
    int32_t deviceResult;
    int32_t expected;
};

TEST_F(ConfigureHandleEvents, ReadAnswersTranslateAndFailuresComeFirst)
{
    // A positive result such as 516 counts as success just as 0 does.
    const ReadCase cases[] = {
        {0, API_SUCCESS}, {516, API_SUCCESS}, {-10005, API_TIMEOUT},
        {-11401, API_NEEDS_RESTART}, {-10002, API_INVALID_PARAM},
    };
    char record[16] = {};
    for (const ReadCase& c : cases) {
        g_calls.clear();
        // Word 4 is the channel, 5 the record type, 6 the size, 7 the device's result and 10 the
        // device.
        ClientMessage m = Event(MC_CONFIG_READ_DONE, {{4, 3}, {5, 41}, {6, 16}, {7, c.deviceResult}, {10, 9}});
        // The buffer goes in through SetPointer because an address may not fit one 32-bit word.
        m.SetPointer(kSlotBuffer, record);
        CConfigureHandle::Instance()->HandleEvent(m);
        SCOPED_TRACE(c.deviceResult);
        // A translated result below 1 adds a failure event ahead of the read event, hence two
        // calls with the read one last.
        ASSERT_EQ(g_calls.size(), c.expected < 1 ? 2u : 1u);
        const Call& read = g_calls.back();
        EXPECT_EQ(read.type, EVENT_CONFIG_READ);
        EXPECT_EQ(read.device, 9);
        EXPECT_EQ(read.channel, 3);
        EXPECT_EQ(read.value, 41);
        // The caller gets the very buffer of the message, not a copy.
        EXPECT_EQ(read.data1, reinterpret_cast<intptr_t>(record));
        EXPECT_EQ(read.data2, 16);
        EXPECT_EQ(read.extra, c.expected);
        if (c.expected < 1) {
            const Call& failure = g_calls.front();
            EXPECT_EQ(failure.type, EVENT_CONFIG_FAILURE);
            EXPECT_EQ(failure.channel, c.deviceResult) << "the raw result";
            EXPECT_EQ(failure.value, 41);
            EXPECT_EQ(failure.data1, reinterpret_cast<intptr_t>(record));
            EXPECT_EQ(failure.extra, c.expected);
        }
    }
}

struct WriteCase {
    int32_t type;
    int32_t deviceResult;
    int32_t expected;
};

TEST_F(ConfigureHandleEvents, WriteAnswersTranslateExceptUserAndGroupEdits)
{
    // Types 51, 53 and 58 keep the raw result, and the others are translated. So -11401 stays as
    // it is for 58 but becomes API_NEEDS_RESTART for 50, and 0 is a success for 59 but stays 0 for
    // 53, which also raises a failure event.
    const WriteCase cases[] = {
        {2, 1, API_SUCCESS},           {2, -11401, API_NEEDS_RESTART}, {2, -10005, API_TIMEOUT},
        {12, -25, API_NOT_SUPPORTED},  {53, -5, -5},                   {53, 0, 0},
        {51, 1, 1},                    {58, -11401, -11401},           {50, -11401, API_NEEDS_RESTART},
        {59, 0, API_SUCCESS},
    };
    for (const WriteCase& c : cases) {
        g_calls.clear();
        // A save answer has its result in word 6, where a read answer has the size.
        CConfigureHandle::Instance()->HandleEvent(
            Event(MC_CONFIG_SAVE_DONE, {{4, 1}, {5, c.type}, {6, c.deviceResult}, {10, 4}}));
        SCOPED_TRACE(testing::Message() << "type " << c.type << " result " << c.deviceResult);
        ASSERT_EQ(g_calls.size(), c.expected < 1 ? 2u : 1u);
        const Call& saved = g_calls.back();
        EXPECT_EQ(saved.type, EVENT_CONFIG_SAVED);
        EXPECT_EQ(saved.device, 4);
        EXPECT_EQ(saved.channel, 1);
        EXPECT_EQ(saved.value, c.type);
        // The result travels in data1 here, while a read answer reports it in extra.
        EXPECT_EQ(saved.data1, c.expected);
        EXPECT_EQ(saved.extra, 0);
        if (c.expected < 1) {
            EXPECT_EQ(g_calls.front().type, EVENT_CONFIG_FAILURE);
            EXPECT_EQ(g_calls.front().channel, c.deviceResult);
            EXPECT_EQ(g_calls.front().data1, 0);
            EXPECT_EQ(g_calls.front().extra, c.expected);
        }
    }
}

TEST_F(ConfigureHandleEvents, AnswerAreasTravelInTheEvent)
{
    ClientMessage rate = Event(MC_BIT_RATE_DONE, {{4, 65}, {5, 1}, {6, 2048}, {10, 7}});
    ClientMessage qualified = Event(MC_STREAM_BIT_RATE, {{4, 2}, {5, 37}, {6, 1}, {10, 7}});
    // The two areas get different runs of numbers, from 100 and from 200, so a mix-up between the
    // events would show.
    for (int i = 0; i < kAnswerAreaBytes / 4; ++i) {
        rate.words[kAnswerAreaWord + i] = 100 + i;
        qualified.words[kAnswerAreaWord + i] = 200 + i;
    }
    CConfigureHandle::Instance()->HandleEvent(rate);
    CConfigureHandle::Instance()->HandleEvent(qualified);
    ASSERT_EQ(g_calls.size(), 2u);
    EXPECT_EQ(g_calls[0].type, EVENT_BIT_RATE);
    EXPECT_EQ(g_calls[0].channel, 65);
    EXPECT_EQ(g_calls[0].value, 1);
    EXPECT_EQ(g_calls[0].extra, 2048);
    EXPECT_EQ(g_calls[1].type, EVENT_QUALIFIED_RATE);
    EXPECT_EQ(g_calls[1].channel, 2);
    EXPECT_EQ(g_calls[1].value, 37);
    EXPECT_EQ(g_calls[1].extra, 1);
    int32_t first = 0, last = 0;
    // Checks the first word of one area and the last word of the other, so a wrong start or a
    // short copy is caught.
    std::memcpy(&first, g_calls[0].area.data(), 4);
    std::memcpy(&last, g_calls[1].area.data() + kAnswerAreaBytes - 4, 4);
    EXPECT_EQ(first, 100);
    EXPECT_EQ(last, 200 + kAnswerAreaBytes / 4 - 1);
}

TEST(ConfigureHandleRecords, WriteCopyIsTakenAtTheCall)
{
    char record[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    void* copy = CConfigureHandle::CopyRecordForWrite(record, sizeof record);
    // Wiping the source first proves that the copy has its own memory.
    std::memset(record, 0, sizeof record);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(static_cast<char*>(copy)[7], 8);
    // The copy belongs to the caller, who gives it back through this function.
    CConfigureHandle::FreeRecordCopy(copy);
    // No record gives no copy, whatever size is passed.
    EXPECT_EQ(CConfigureHandle::CopyRecordForWrite(nullptr, 8), nullptr);
}

}  // namespace
