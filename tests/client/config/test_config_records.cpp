// Configuration records by type id, end to end: the exported calls, the
// configuration module, the bridge, the Setwerk library, Brisca and the
// simulated device's configuration store.
#include <QFile>

#include <arpa/inet.h>

#include <algorithm>
#include <cstring>

#include "ConfigRecords.h"
#include "ConfigureTestSite.h"
#include "GeneralRecordClock.h"

namespace {

// The helpers turn asynchronous exported calls into blocking ones. Each counts the events of its
// kind, makes the call, waits until there is one more and returns the event at the old count. That
// pairs a call with its own answer only while no other call of the same kind is pending, so reads
// must not overlap with reads, nor writes with writes. A Clear between the count and the answer
// would break the pairing too.
class ConfigRecordSite : public ConfigureSite {
protected:
    // A read through the exported call: the (3, 2) answer once it came.
    Raised Read(int32_t id, int channel, int type, std::vector<uint8_t>* buffer, int size, int flag = -1)
    {
        const size_t before = Of(EVENT_CAT_CONFIG, EVENT_CONFIG_READ).size();
        Tessel_Client_GetDeviceConfig(id, channel, type, reinterpret_cast<char*>(buffer->data()), size, flag);
        EXPECT_TRUE(WaitUntil([&] { return Of(EVENT_CAT_CONFIG, EVENT_CONFIG_READ).size() > before; }, 15000))
            << "type " << type;
        const auto reads = Of(EVENT_CAT_CONFIG, EVENT_CONFIG_READ);
        // After a timeout the test goes on with an empty Raised, because indexing at the old count
        // would run past the end.
        return reads.size() > before ? reads[before] : Raised{};
    }
    // The buffer is returned even when the answer was an error, since the expectation does not
    // stop the test. A later mismatch in the contents may therefore only follow from an earlier
    // failure.
    std::vector<uint8_t> ReadRecord(int32_t id, int channel, int type, int size, int flag = -1)
    {
        std::vector<uint8_t> buffer(size_t(size), 0);
        const Raised r = Read(id, channel, type, &buffer, size, flag);
        EXPECT_EQ(r.extra, API_SUCCESS) << "type " << type;
        return buffer;
    }
    // A write: the caller's result of the (3, 4) answer.
    int32_t Write(int32_t id, int channel, int type, const void* record, int size)
    {
        const size_t before = Of(EVENT_CAT_CONFIG, EVENT_CONFIG_SAVED).size();
        Tessel_Client_SetDeviceConfig(id, channel, type, static_cast<const char*>(record), size);
        EXPECT_TRUE(WaitUntil([&] { return Of(EVENT_CAT_CONFIG, EVENT_CONFIG_SAVED).size() > before; }, 15000))
            << "type " << type;
        const auto saves = Of(EVENT_CAT_CONFIG, EVENT_CONFIG_SAVED);
        // INT32_MIN marks a missing answer, so that a timeout cannot be taken for a result such as
        // 1 or -1007.
        return saves.size() > before ? int32_t(saves[before].data1) : INT32_MIN;
    }

    // Tests compare this count before and after a call to tell whether the call caused a
    // configuration read. It is taken under the probe's mutex because the list can grow on another
    // thread.
    size_t DeviceReads()
    {
        std::lock_guard<std::mutex> lock(probe.mutex);
        return probe.configReads.size();
    }

    // Builds bytes that depend on position and seed, so shifted, truncated or swapped records show
    // up in a comparison. With seed 2 they begin 27, 34, 41; values wrap at 256 and the sequence
    // repeats after 256 bytes. The seed doubles as the record type: 35 also gets a valid clock, so
    // a general record must be built with that seed.
    static std::vector<uint8_t> Pattern(size_t size, int seed)
    {
        std::vector<uint8_t> p(size);
        for (size_t i = 0; i < size; ++i)
            p[i] = uint8_t(i * 7 + size_t(seed) * 13 + 1);
        if (seed == 35)  // a general record: the device takes only a valid clock
            SetGeneralClock(p.data(), 2031, 5, 6, 7, 8, 9);
        return p;
    }

    template <typename T>
    static T At(const std::vector<uint8_t>& block, size_t offset)
    {
        // Copying avoids a misaligned access, since an offset into the byte block need not suit T.
        // Nothing checks the bounds: the block must hold at least offset + sizeof(T) bytes.
        T v{};
        std::memcpy(&v, block.data() + offset, sizeof v);
        return v;
    }

};

// These ids label the answers of the bit-rate queries: 48 and 65 for the plain query, 49 and 66
// for the one that takes a changed format.
bool IsBitRateAnswer(int type)
{
    return type == 48 || type == 49 || type == 65 || type == 66;
}

// The ids whose records a device keeps per channel.
bool PerChannel(int type)
{
    for (int t : {33, 34, 37, 39, 41, 43, 44, 45, 46, 64})
        if (t == type)
            return true;
    return false;
}

// Walks the ids 0 to 66 on one logged-in device and lets the row from FindConfigRecord choose the
// expectation: no row, write only, read only, or both. What one round writes stays on the device
// for the later rounds, so each round reads its own starting state and does not assume factory
// values.
TEST_F(ConfigRecordSite, EveryIdAnswersAsItsRowSays)
{
    const int32_t id = LoggedInDevice();
    for (int type = 0; type <= 66; ++type) {
        SCOPED_TRACE("type " + std::to_string(type));
        if (IsBitRateAnswer(type) || type == 36 || (type >= 51 && type <= 57))
            continue;  // bit rates, the restore and the account edits have tests of their own
        const ConfigRecordRow* row = FindConfigRecord(type);
        // Per-channel ids are exercised on channel 1, which leaves channel 0 as the witness that a
        // write did not spill over.
        const int channel = PerChannel(type) ? 1 : 0;
        // An alarm input read needs a kind in the flag. With -1 the device would not be asked at
        // all, and the round trip below would compare nothing real.
        const int flag = type == CONFIG_ALARM_IN ? 0 : -1;
        if (!row) {
            // No row: a read answers 1 and leaves the buffer; a write answers -25.
            std::vector<uint8_t> buffer(64, 0xAB);
            const size_t reads = DeviceReads();
            EXPECT_EQ(Read(id, channel, type, &buffer, 64).extra, API_SUCCESS);
            EXPECT_EQ(buffer, std::vector<uint8_t>(64, 0xAB));
            EXPECT_EQ(DeviceReads(), reads);
            EXPECT_EQ(Write(id, channel, type, buffer.data(), 64), API_NOT_SUPPORTED);
            continue;
        }
        if (!row->read) {
            // Write only: a read asks the device nothing and hands back a zeroed record.
            std::vector<uint8_t> buffer(size_t(row->bytes), 0xAB);
            const size_t reads = DeviceReads();
            EXPECT_EQ(Read(id, channel, type, &buffer, row->bytes).extra, API_SUCCESS);
            // The 0xAB fill makes the zeroing visible; a buffer that started at zero would pass
            // even if the call never touched it.
            EXPECT_EQ(buffer, std::vector<uint8_t>(size_t(row->bytes), 0));
            EXPECT_EQ(DeviceReads(), reads);
            EXPECT_EQ(Write(id, channel, type, Pattern(size_t(row->bytes), type).data(), row->bytes), API_SUCCESS);
            continue;
        }
        // Read ahead of the write because the network, DDNS and display cases below need the
        // device's earlier bytes.
        const std::vector<uint8_t> before = ReadRecord(id, channel, type, row->bytes, flag);
        if (!row->write) {
            const size_t failures = Of(EVENT_CAT_CONFIG, EVENT_CONFIG_FAILURE).size();
            EXPECT_EQ(Write(id, channel, type, before.data(), row->bytes), API_NOT_SUPPORTED);
            // A refused write raises a failure event besides its normal answer. Write waits only
            // for the answer, so the failure must have been raised by then.
            EXPECT_EQ(Of(EVENT_CAT_CONFIG, EVENT_CONFIG_FAILURE).size(), failures + 1);
            continue;
        }
        // Reader and writer: the bytes written come back exactly.
        std::vector<uint8_t> written = Pattern(size_t(row->bytes), type);
        if (type == CONFIG_NET_COMMON) {
            // The device's own address and port: another one would move it.
            std::copy(before.begin() + 68, before.begin() + 72, written.begin() + 68);
            // The record holds the address in bytes 68 to 71 and the port in bytes 84 to 87; all
            // its other bytes keep the pattern and must come back unchanged.
            std::copy(before.begin() + 84, before.begin() + 88, written.begin() + 84);
        }
        // A refused write ends the whole test, including the ids still to come, because the
        // comparisons below would mean nothing without it.
        ASSERT_EQ(Write(id, channel, type, written.data(), row->bytes), API_SUCCESS);
        const std::vector<uint8_t> after = ReadRecord(id, channel, type, row->bytes, flag);
        if (type == CONFIG_DDNS) {
            // Only the servers part (service 2) is saved; the kinds part stays the device's.
            EXPECT_TRUE(std::equal(after.begin(), after.begin() + kDdnsServersOffset, before.begin()));
            EXPECT_TRUE(std::equal(after.begin() + kDdnsServersOffset, after.end(),
                                   written.begin() + kDdnsServersOffset));
        } else if (type == CONFIG_DISPLAY) {
            // Only the display part is saved; the general record behind it is the device's (its clock runs).
            EXPECT_TRUE(std::equal(after.begin(), after.begin() + kDisplayPartBytes, written.begin()));
            // Inside the display record the general part starts at kDisplayPartBytes, so the clock
            // is masked at that offset in both reads. Without the masking, a second passing
            // between them would fail the comparison.
            const auto afterGeneral = WithoutGeneralClock(after, kDisplayPartBytes);
            const auto beforeGeneral = WithoutGeneralClock(before, kDisplayPartBytes);
            EXPECT_TRUE(std::equal(afterGeneral.begin() + kDisplayPartBytes, afterGeneral.end(),
                                   beforeGeneral.begin() + kDisplayPartBytes));
        } else if (type == 35) {
            EXPECT_EQ(WithoutGeneralClock(after), WithoutGeneralClock(written)) << "all but the running clock";
        } else {
            EXPECT_EQ(after, written);
        }
        if (PerChannel(type)) {  // channel 0 kept its own record
            const std::vector<uint8_t> other = ReadRecord(id, 0, type, row->bytes, flag);
            // The pattern was written to channel 1 only, so finding it on channel 0 would mean
            // that the channel number was ignored.
            EXPECT_NE(other, written);
        }
    }
}

TEST_F(ConfigRecordSite, ReadsNeverCopyMoreThanAskedAndShortWritesAreRefused)
{
    const int32_t id = LoggedInDevice();
    for (int type : {22, 2, 31}) {
        SCOPED_TRACE("type " + std::to_string(type));
        const int32_t bytes = FindConfigRecord(type)->bytes;
        // Asked for less than the record: the rest of the buffer is the caller's.
        std::vector<uint8_t> buffer(size_t(bytes) + 64, 0xEE);
        // Bytes from 100 on must keep 0xEE. The contents of the first 100 are not examined here.
        Read(id, 0, type, &buffer, 100);
        EXPECT_TRUE(std::all_of(buffer.begin() + 100, buffer.end(), [](uint8_t b) { return b == 0xEE; }));
        // Asked for more: only the record.
        std::fill(buffer.begin(), buffer.end(), 0xEE);
        // The request exceeds the record by 32 bytes and the buffer by none, as it has 64 spare.
        // Everything behind the record must keep 0xEE, so padding the answer with zeros up to the
        // requested size would fail too.
        Read(id, 0, type, &buffer, bytes + 32);
        EXPECT_TRUE(std::all_of(buffer.begin() + bytes, buffer.end(), [](uint8_t b) { return b == 0xEE; }));
    }
    // Counted at the simulated device, so the later comparison covers the whole path down to it.
    const int writes = sim.Observe(0).configWrites;
    const std::vector<uint8_t> shortRecord(100, 1);
    EXPECT_EQ(Write(id, 0, 2, shortRecord.data(), 100), API_INVALID_PARAM);
    EXPECT_EQ(sim.Observe(0).configWrites, writes) << "a short record never reaches the device";
}

// Relies on a device that nothing has written to yet, so a configuration write must not be added
// ahead of these reads.
TEST_F(ConfigRecordSite, FactoryRecordsOfferChoices)
{
    const int32_t id = LoggedInDevice();
    const devsim::DeviceSpec d = sim.device(0);

    const auto encode = ReadRecord(id, 0, 37, sizeof(ENCODE_CONFIG_INFO));
    EXPECT_EQ(At<int32_t>(encode, ENC_CHANNEL_COUNT), 2);
    EXPECT_GT(At<int32_t>(encode, ENC_MAX_MAIN_FPS), 0);
    EXPECT_GT(At<int32_t>(encode, ENC_MAX_EXTRA_FPS), 0);
    EXPECT_GT(At<uint32_t>(encode, ENC_TOTAL_CAPACITY), 0u);
    int mainResolutions = 0, extraResolutions = 0, codecs = 0;
    for (size_t r = 0; r < ENC_RESOLUTIONS; ++r) {
        // Each flag is a 32-bit integer, so the flag of resolution r lies 4 * r bytes behind the
        // first; any nonzero value counts as offered.
        mainResolutions += At<int32_t>(encode, ENC_MAIN_RES_FLAGS + 4 * r) != 0;
        extraResolutions += At<int32_t>(encode, ENC_EXTRA_RES_FLAGS + 4 * r) != 0;
    }
    for (size_t c = 0; c < ENC_CODECS; ++c)
        codecs += At<int32_t>(encode, ENC_MAIN_CODEC_FLAGS + 4 * c) != 0;
    EXPECT_GE(mainResolutions, 3);
    EXPECT_GE(extraResolutions, 2);
    EXPECT_GE(codecs, 1);
    for (int ch = 0; ch < 2; ++ch)
        for (int stream = 0; stream < 2; ++stream) {
            const auto f = At<SDK_VIDEO_FORMAT>(encode, ENC_STREAM_BLOCK(ch, stream));
            // The stream's resolution is an index into the flags of its own stream kind: stream 0
            // looks in the main list, stream 1 in the extra list. Resolution 3, for example, is
            // checked 12 bytes into the list.
            EXPECT_NE(At<int32_t>(encode, (stream ? ENC_EXTRA_RES_FLAGS : ENC_MAIN_RES_FLAGS) + 4 * f.resolution), 0)
                << "the stream uses a resolution the device offers";
            EXPECT_GT(f.frameRate, 0);
            EXPECT_GT(f.bitRate, 0);
        }

    const auto net = ReadRecord(id, 0, 2, sizeof(NET_CONFIG_INFO));
    const uint32_t address = At<uint32_t>(net, 68);
    // The first octet sits in the lowest byte of the word, so the octets 10, 20, 30, 40 are read
    // as 0x281E140A and printed in that order.
    EXPECT_EQ(QString("%1.%2.%3.%4").arg(address & 0xFF).arg((address >> 8) & 0xFF).arg((address >> 16) & 0xFF)
                  .arg(address >> 24).toStdString(), d.address);
    EXPECT_EQ(At<int32_t>(net, 84), d.port);

    const auto accounts = ReadRecord(id, 0, 50, sizeof(_USER_MANAGE_INFO));
    auto block = std::make_unique<_USER_MANAGE_INFO>();
    std::memcpy(block.get(), accounts.data(), sizeof *block);
    ASSERT_EQ(block->userCount, 1);
    EXPECT_STREQ(block->users[0].name, "admin");
    EXPECT_STREQ(block->users[0].password, "") << "a device never hands out passwords";
    EXPECT_GE(block->groupCount, 1);
    EXPECT_GT(block->rightCount, 0);

    const auto version = ReadRecord(id, 0, 1, sizeof(SYSTEM_VIRSION_INFO));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(version.data())), d.version);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(version.data()) + offsetof(SYSTEM_VIRSION_INFO, cloudId)),
              d.serial);
    EXPECT_GT(At<int32_t>(ReadRecord(id, 0, 20, sizeof(SDK_NetWifiDeviceAll)), 0), 0);
    EXPECT_GT(At<int32_t>(ReadRecord(id, 0, 32, sizeof(SDK_StorageDeviceInformationAll)), 0), 0);
    EXPECT_EQ(At<int32_t>(ReadRecord(id, 0, 47, sizeof(ALARM_OUT_CONFIG_INFO)), 12), d.alarmOut);
    const auto ddns = ReadRecord(id, 0, 8, 2004);
    EXPECT_GT(At<int32_t>(ddns, 0), 0) << "dynamic DNS kinds to choose from";
    EXPECT_NE(ddns[4], 0);
    const auto recording = ReadRecord(id, 1, 33, sizeof(RECORDSETTING_CONFIG));
    EXPECT_EQ(At<int32_t>(recording, 20), 2) << "records automatically";
    EXPECT_EQ(At<int32_t>(recording, 24 + 16), 24) << "all day";
    // The device search answers its flag in the size word.
    std::vector<uint8_t> list(sizeof(SDK_CONFIG_NET_COMMON_LIST), 0xAB);
    EXPECT_EQ(Read(id, 0, 61, &list, int(list.size()), -1).data2, -1);
    EXPECT_EQ(list[0], 0) << "no camera on the recorder's network";
    // The buffer is reused with the size of another record, so SDK_NetDevList must not be larger
    // than SDK_CONFIG_NET_COMMON_LIST.
    EXPECT_EQ(Read(id, 0, 61, &list, int(sizeof(SDK_NetDevList)), 2).data2, 2);
    const auto offered = ReadRecord(id, 0, 36, sizeof(RESUME_DEFAULT_INFO));
    // With flags of 0 or 1, a sum of 3 means that each of the first three groups is offered.
    EXPECT_EQ(offered[0] + offered[1] + offered[2], 3);
}

// For ids 37 and 64 one read raises three configuration events in a fixed order: the record, the
// rates of stream 0, then the rates of stream 1. Both rate events carry the requested id in value
// and the stream in extra.
TEST_F(ConfigRecordSite, EncodeReadIsFollowedByTheBitRatesOfBothStreams)
{
    const int32_t id = LoggedInDevice();
    for (int type : {37, 64}) {
        SCOPED_TRACE("type " + std::to_string(type));
        Clear();
        std::vector<uint8_t> record(sizeof(ENCODE_CONFIG_INFO));
        Read(id, 1, type, &record, int(record.size()));
        // Read returns at the first of the three events, so the two rate events need a wait of
        // their own.
        ASSERT_TRUE(WaitUntil([&] { return Of(EVENT_CAT_CONFIG, EVENT_QUALIFIED_RATE).size() == 2; }));
        std::vector<Raised> config;
        // Filtering the full list keeps the order across event types, which separate lists per
        // type would lose. It also lets the size check catch an unexpected further configuration
        // event.
        for (const Raised& r : All())
            if (r.category == EVENT_CAT_CONFIG)
                config.push_back(r);
        ASSERT_EQ(config.size(), 3u);
        EXPECT_EQ(config[0].type, EVENT_CONFIG_READ);
        for (int stream = 0; stream < 2; ++stream) {
            const Raised& r = config[size_t(stream) + 1];
            EXPECT_EQ(r.type, EVENT_QUALIFIED_RATE);
            EXPECT_EQ(r.channel, 1);
            EXPECT_EQ(r.value, type);
            EXPECT_EQ(r.extra, stream);
            ASSERT_EQ(r.answer.size(), size_t(SETWERK_BIT_RATES));
            // The first rate is compared with 0 and each later one with its predecessor, so all
            // six must be positive and strictly rising.
            for (int i = 0; i < 6; ++i)
                EXPECT_GT(r.answer[size_t(i)], i ? r.answer[size_t(i) - 1] : 0) << "six increasing rates";
            // The entry behind the six rates must be one of them; find returning the end of that
            // range means it is not.
            EXPECT_NE(std::find(r.answer.begin(), r.answer.begin() + 6, r.answer[6]), r.answer.begin() + 6);
        }
        EXPECT_GT(config[1].answer[3], config[2].answer[3]) << "the 1080p main stream needs more than CIF";
    }
    // Type 39 reads the same record without the rates.
    Clear();
    std::vector<uint8_t> record(sizeof(ENCODE_CONFIG_INFO));
    Read(id, 0, 39, &record, int(record.size()));
    EXPECT_TRUE(Of(EVENT_CAT_CONFIG, EVENT_QUALIFIED_RATE).empty());
}

TEST_F(ConfigRecordSite, BitRateQueriesAnswerFromTheCallersRecord)
{
    const int32_t id = LoggedInDevice();
    std::vector<uint8_t> record = ReadRecord(id, 0, 37, sizeof(ENCODE_CONFIG_INFO));
    Clear();
    Tessel_Client_GetDeviceEncodeConfigBitRateValue(id, 0, record.data(), 0, 0, 0, 0);
    Tessel_Client_GetDeviceEncodeConfigBitRateValue(id, 0, record.data(), 0, 1, 0, 1);
    ASSERT_TRUE(WaitUntil([&] { return Of(EVENT_CAT_CONFIG, EVENT_BIT_RATE).size() == 2; }));
    auto answers = Of(EVENT_CAT_CONFIG, EVENT_BIT_RATE);
    EXPECT_EQ(answers[0].channel, 48);
    EXPECT_EQ(answers[1].channel, 65);
    EXPECT_EQ(answers[1].value, 1);
    EXPECT_GT(answers[0].extra, 0);
    // The event's extra repeats the seventh entry of the answer, the one behind the six rates.
    EXPECT_EQ(answers[0].extra, answers[0].answer[6]);
    EXPECT_TRUE(Of(EVENT_CAT_CONFIG, EVENT_CONFIG_READ).empty()) << "bit rates are no record read";

    // After a frame-rate change: the rates of the given format; without a format, -1.
    const std::vector<int32_t> atRecordRate = answers[0].answer;
    SDK_VIDEO_FORMAT slower = At<SDK_VIDEO_FORMAT>(record, ENC_STREAM_BLOCK(0, 0));
    // Only the frame rate differs from the stored format, so a lower rate in the same slot can be
    // put down to that change alone.
    slower.frameRate = 5;
    Clear();
    Tessel_Client_GetDeviceEncodeConfigBitRateValueByFrameChanged(id, 0, record.data(), 0, &slower, 0, 0, 0);
    // A null format is still answered with an event, so the wait below counts two answers and does
    // not hang on this call.
    Tessel_Client_GetDeviceEncodeConfigBitRateValueByFrameChanged(id, 0, record.data(), 0, nullptr, 0, 0, 1);
    ASSERT_TRUE(WaitUntil([&] { return Of(EVENT_CAT_CONFIG, EVENT_BIT_RATE).size() == 2; }));
    answers = Of(EVENT_CAT_CONFIG, EVENT_BIT_RATE);
    EXPECT_EQ(answers[0].channel, 49);
    EXPECT_GT(answers[0].extra, 0);
    EXPECT_LT(answers[0].answer[3], atRecordRate[3]) << "5 frames a second need less than 25";
    EXPECT_EQ(answers[1].channel, 66);
    EXPECT_EQ(answers[1].extra, -1);
}

TEST_F(ConfigRecordSite, AlarmInputReadWithoutKindAsksNothing)
{
    const int32_t id = LoggedInDevice();
    std::vector<uint8_t> buffer(sizeof(ALARM_IN_CONFIG_INFO), 0xAB);
    const size_t reads = DeviceReads();
    // The flag names the kind of input, and -1 names none: the caller still gets success, but no
    // device read and no failure event.
    const Raised r = Read(id, 0, 46, &buffer, int(buffer.size()), -1);
    EXPECT_EQ(r.extra, API_SUCCESS);
    EXPECT_EQ(DeviceReads(), reads);
    EXPECT_TRUE(Of(EVENT_CAT_CONFIG, EVENT_CONFIG_FAILURE).empty());
    // Kinds 0 and 1 are the device's own inputs and its cameras'; other kinds are refused.
    buffer.assign(buffer.size(), 0);
    EXPECT_EQ(Read(id, 0, 46, &buffer, int(buffer.size()), 1).extra, API_SUCCESS);
    // The buffer was zeroed just before the read, so the 1 must come from this answer.
    EXPECT_EQ(buffer[49948], 1) << "the local input is enabled from the factory";
    // Success is 1, so any value below it counts as a refusal; the exact code is left open.
    EXPECT_LT(Read(id, 0, 46, &buffer, int(buffer.size()), 7).extra, 1);
}

// Writes two records and restores only the group of one. The general record must return to its
// factory state, while the PTZ record, which was not named, must keep its pattern and so proves
// that the restore is limited.
TEST_F(ConfigRecordSite, RestoringDefaultsDropsWhatWasWrittenToTheNamedGroups)
{
    const int32_t id = LoggedInDevice();
    // Has to be read before the write below, as it is the reference for the restored state.
    const auto factory = ReadRecord(id, 0, 35, sizeof(GENERAL_CONFIG_INFO));
    const auto pattern = Pattern(sizeof(GENERAL_CONFIG_INFO), 35);
    ASSERT_EQ(Write(id, 0, 35, pattern.data(), int(pattern.size())), API_SUCCESS);
    const auto ptz = Pattern(sizeof(PTZ_CONFIG_INFO), 40);
    ASSERT_EQ(Write(id, 0, 40, ptz.data(), int(ptz.size())), API_SUCCESS);

    RESUME_DEFAULT_INFO restore{};
    restore.flags[3] = 1;  // general settings only
    EXPECT_EQ(Write(id, 0, 36, &restore, sizeof restore), API_SUCCESS);
    EXPECT_EQ(WithoutGeneralClock(ReadRecord(id, 0, 35, sizeof(GENERAL_CONFIG_INFO))), WithoutGeneralClock(factory));
    EXPECT_EQ(ReadRecord(id, 0, 40, sizeof(PTZ_CONFIG_INFO)), ptz);
}

// One scenario whose steps build on each other: add a group, add a user in it, rename both, change
// the password, delete both. The order matters, because each edit finds its target by the name
// that the step before left behind.
TEST_F(ConfigRecordSite, AccountEditsChangeTheDevicesUserBlock)
{
    const int32_t id = LoggedInDevice();
    // Each call reads the device again, so a block fetched earlier is a snapshot that later edits
    // do not alter.
    auto block = [&] {
        auto b = std::make_unique<_USER_MANAGE_INFO>();
        const auto bytes = ReadRecord(id, 0, 58, sizeof(_USER_MANAGE_INFO));
        std::memcpy(b.get(), bytes.data(), sizeof *b);
        return b;
    };
    // strncpy fills the rest of the field with zeros but never writes its last byte. The text is
    // terminated only if that byte was zero already, as it is in the records initialised with {}.
    auto text = [](char* field, const char* value) { std::strncpy(field, value, SETWERK_TEXT - 1); };

    _USER_GROUP_INFO group{};
    text(group.name, "viewers");
    text(group.memo, "look only");
    group.rightCount = 1;
    text(group.rights[0], "Monitor_01");
    EXPECT_EQ(Write(id, 0, 52, &group, sizeof group), 1);
    EXPECT_EQ(Write(id, 0, 52, &group, sizeof group), -1007) << "a group name is taken once";

    _USER_INFO user{};
    text(user.name, "anna");
    text(user.group, "viewers");
    text(user.password, "pw-anna");
    user.rightCount = 1;
    text(user.rights[0], "Monitor_01");
    EXPECT_EQ(Write(id, 0, 51, &user, sizeof user), 1);
    auto b = block();
    // The new group is the third and the new user the second, so the checks below use index 2 for
    // the group and index 1 for the user.
    ASSERT_EQ(b->groupCount, 3);
    EXPECT_STREQ(b->groups[2].name, "viewers");
    ASSERT_EQ(b->userCount, 2);
    EXPECT_STREQ(b->users[1].name, "anna");
    EXPECT_STREQ(b->users[1].group, "viewers");

    _CONF_MODIFYUSER renamed{};
    text(renamed.currentName, "anna");
    // Starts from the device's own entry, so the group and rights go back unchanged and only the
    // name and memo differ.
    renamed.user = b->users[1];
    text(renamed.user.name, "anne");
    text(renamed.user.memo, "renamed");
    EXPECT_EQ(Write(id, 0, 53, &renamed, sizeof renamed), 1);

    _CONF_MODIFYGROUP regrouped{};
    text(regrouped.currentName, "viewers");
    regrouped.group = group;
    std::memset(regrouped.group.name, 0, SETWERK_TEXT);
    text(regrouped.group.name, "watchers");
    EXPECT_EQ(Write(id, 0, 54, &regrouped, sizeof regrouped), 1);
    b = block();
    EXPECT_STREQ(b->users[1].name, "anne");
    EXPECT_STREQ(b->users[1].memo, "renamed");
    // No user edit mentioned the new group name, so the device itself must have updated the
    // member.
    EXPECT_STREQ(b->users[1].group, "watchers") << "members follow their renamed group";
    EXPECT_STREQ(b->groups[2].name, "watchers");

    // The password stayed through the change of the user (the page sends none).
    _CONF_MODIFY_PSW password{};
    text(password.name, "anne");
    text(password.oldPassword, "wrong");
    text(password.newPassword, "pw-new");
    EXPECT_EQ(Write(id, 0, 55, &password, sizeof password), -1009) << "untranslated: the device's own answer";
    std::memset(password.oldPassword, 0, SETWERK_TEXT);
    text(password.oldPassword, "pw-anna");
    // The old password given when the user was still anna is accepted for anne, which shows that
    // the rename did not clear it.
    EXPECT_EQ(Write(id, 0, 55, &password, sizeof password), 1);

    // Deleting goes by the name where the pages write it: a user's at 4164, a
    // group's at 36. The fields behind them name the administrator and its group.
    _USER_INFO gone{};
    text(gone.name, "anne");
    text(gone.password, "admin");
    _USER_GROUP_INFO goneGroup{};
    text(goneGroup.name, "watchers");
    text(goneGroup.rights[0], "admin");
    // The user anne still belongs to the group here. The same request succeeds two lines further
    // down, once she has been deleted.
    EXPECT_EQ(Write(id, 0, 57, &goneGroup, sizeof goneGroup), -1013) << "a group with members stays";
    EXPECT_EQ(Write(id, 0, 56, &gone, sizeof gone), 1);
    EXPECT_EQ(Write(id, 0, 57, &goneGroup, sizeof goneGroup), 1);
    b = block();
    // The remaining entries are checked by name as well as by count: a delete that used the wrong
    // field would have removed the administrator or its group.
    ASSERT_EQ(b->userCount, 1);
    EXPECT_STREQ(b->users[0].name, "admin");
    ASSERT_EQ(b->groupCount, 2);
    EXPECT_STREQ(b->groups[0].name, "admin");
}

// The device takes new network settings but asks for a restart. The test follows the new address
// and port from the caller's result through the status event and the device record in memory to
// the list file on disk.
TEST_F(ConfigRecordSite, NetworkSaveTheDeviceTakesMovesTheDeviceRecord)
{
    Tessel_UserInfo op{};
    op.Right = -1;
    const QString folder = home.path() + "/User/netop";
    QDir().mkpath(folder);
    // The session is opened before the site starts and the device logs in, because the list file
    // checked at the end lies in this operator's folder.
    ASSERT_EQ(dc->BeginOperatorSession(folder, "netop", op), 1);
    StartSite(1);
    Tessel_DeviceInfo record = Record(0);
    // Giving the device its address as its name lets the test see that such a name changes
    // together with the address.
    std::memcpy(record.DevName, record.Adress, sizeof record.DevName);  // named by its address
    const int32_t id = LoggedInDevice(record);
    const devsim::DeviceSpec d = sim.device(0);

    std::vector<uint8_t> net = ReadRecord(id, 0, 2, sizeof(NET_CONFIG_INFO));
    const std::string moved = devsim::OffsetAddress(d.address, 40);
    in_addr a{};
    ASSERT_EQ(inet_pton(AF_INET, moved.c_str(), &a), 1);
    // inet_pton leaves the octets in network order, first octet first, which is how the record
    // stores them, so the bytes are copied without swapping.
    std::memcpy(net.data() + 68, &a.s_addr, 4);
    const int32_t port = 40123;
    std::memcpy(net.data() + 84, &port, 4);
    // The next write is answered with -11401, which the caller sees as API_NEEDS_RESTART. The code
    // is negative, yet the new address must be adopted.
    sim.AnswerNextWrite(0, -11401);
    // Drops the events of the login and the read, so the exact counts below cover only what the
    // write raises.
    Clear();
    EXPECT_EQ(Write(id, 0, 2, net.data(), int(net.size())), API_NEEDS_RESTART);

    const auto statuses = Of(EVENT_CAT_DEVICE, EVENT_DEVICE_STATUS);
    ASSERT_EQ(statuses.size(), 1u);
    EXPECT_EQ(statuses[0].device, id);
    EXPECT_EQ(statuses[0].channel, 2);
    EXPECT_EQ(statuses[0].value, LOGIN_STATE_NOT_FOUND);
    EXPECT_EQ(statuses[0].text.toStdString(), moved);
    // The restart answer also raises a failure event, although the settings were taken over.
    EXPECT_EQ(Of(EVENT_CAT_CONFIG, EVENT_CONFIG_FAILURE).size(), 1u);
    Tessel_DeviceInfo now{};
    ASSERT_TRUE(dc->CopyDeviceByID(id, &now));
    EXPECT_EQ(FieldText(now.Adress).toStdString(), moved);
    EXPECT_EQ(FieldText(now.DevName).toStdString(), moved);
    EXPECT_EQ(now.Port, port);

    // The list file follows: the library's end writes it.
    Tessel_Client_UnInit();
    // The record in memory has to be examined before this point. The pointer is cleared after the
    // destruction so that it does not dangle.
    CDataCenter::Destroy();
    dc = nullptr;
    QFile file(folder + "/devices.xml");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray list = file.readAll();
    EXPECT_TRUE(list.contains(QByteArray::fromStdString(moved))) << list.constData();
    EXPECT_TRUE(list.contains("40123")) << list.constData();
    // The quotes make this match a whole attribute value; without them an address ending in 4
    // would also be found inside one ending in 44.
    EXPECT_FALSE(list.contains(QByteArray::fromStdString("\"" + d.address + "\""))) << list.constData();
}

}  // namespace
