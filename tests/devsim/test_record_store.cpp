// The simulated device's configuration records: account edits on its user
// block, restores of defaults, and what survives a restart.
#include <gtest/gtest.h>

#include <QFile>

#include <array>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>

#include "ConfigStore.h"
#include "DeviceProtocol.h"
#include "GeneralRecordClock.h"
#include "TestSupport.h"
#include "setwerk_records.h"

namespace {

// Each test gets its own temporary home and a two-channel device named Gate, with a store over the
// folder below that home. The folder outlives the store object, so whatever a test still sees
// after Reopen must have come from files.
class RecordStore : public ::testing::Test {
protected:
    void SetUp() override
    {
        deviceSpec.name = "Gate";
        deviceSpec.password = "secret-1";
        deviceSpec.channels = 2;
        folder = (home.path() + "/dev").toStdString();
        Reopen();
    }
    // The new store is built first, the assignment then destroys the old one, and Load reads the
    // folder only after that. So nothing held in the old object's memory can reach the new one. A
    // failed ASSERT here ends only this function, not the test that called it.
    void Reopen()
    {
        store = std::make_unique<devsim::ConfigStore>(deviceSpec, folder);
        std::string error;
        ASSERT_TRUE(store->Load(&error)) << error;
    }
    // Returned on the heap and zeroed first. The copy takes the smaller of the two sizes, so an
    // answer of the wrong length fails the size check without reading or writing out of bounds.
    std::unique_ptr<_USER_MANAGE_INFO> Accounts()
    {
        std::vector<uint8_t> block;
        EXPECT_EQ(store->Read(SETWERK_CMD_USER_MANAGER, -1, sizeof(_USER_MANAGE_INFO), &block), devproto::kOk);
        auto b = std::make_unique<_USER_MANAGE_INFO>();
        EXPECT_EQ(block.size(), sizeof *b);
        std::memcpy(b.get(), block.data(), std::min(block.size(), sizeof *b));
        return b;
    }
    // The record travels as its raw bytes with sizeof as its length, so R has to be the plain
    // record struct itself; a pointer passed here would send only the pointer's bytes.
    template <typename R>
    int32_t Edit(uint32_t command, const R& record)
    {
        return store->Write(command, -1, reinterpret_cast<const uint8_t*>(&record), sizeof record);
    }
    // Copies at most SETWERK_TEXT - 1 characters and pads a shorter value with zeros up to there.
    // The last byte is never written, so the field must start zeroed for a full-length value to
    // stay terminated.
    static void Text(char* field, const char* value) { std::strncpy(field, value, SETWERK_TEXT - 1); }

    TempHome home;
    devsim::DeviceSpec deviceSpec;
    std::string folder;
    std::unique_ptr<devsim::ConfigStore> store;
};

// Refused edits come first, so that bob is then added to a block already proven untouched, and the
// restart has both an added account and a changed password to carry over.
TEST_F(RecordStore, AccountEditsAreRefusedWholeOrKeptAcrossARestart)
{
    _USER_INFO user{};
    Text(user.name, "bob");
    Text(user.group, "user");
    Text(user.password, "pw-bob");
    const struct {
        uint32_t command;
        std::vector<uint8_t> record;
        int32_t result;
    } refusals[] = {
        // A user of an unknown group, a record of the wrong size, unknown names, the administrator.
        {SETWERK_CMD_ADD_USER, [] { _USER_INFO u{}; Text(u.name, "x"); Text(u.group, "nobody");
                                    return std::vector<uint8_t>((uint8_t*)&u, (uint8_t*)&u + sizeof u); }(),
         devproto::kErrNoSuchGroup},
        {SETWERK_CMD_ADD_USER, std::vector<uint8_t>(100, 1), devproto::kErrBadArgument},
        {SETWERK_CMD_DELETE_USER, std::vector<uint8_t>(SETWERK_TEXT, 0), devproto::kErrNoSuchUser},
        {SETWERK_CMD_DELETE_GROUP, [] { std::vector<uint8_t> n(SETWERK_TEXT, 0); std::memcpy(n.data(), "gone", 4);
                                        return n; }(),
         devproto::kErrNoSuchGroup},
        {SETWERK_CMD_DELETE_USER, [] { std::vector<uint8_t> n(SETWERK_TEXT, 0); std::memcpy(n.data(), "admin", 5);
                                       return n; }(),
         devproto::kErrUserReserved},
    };
    // The whole block is compared byte for byte with this copy after each refusal, so an edit that
    // fails halfway, for instance after raising a count, shows up even if its result code is
    // right.
    const auto factory = Accounts();
    for (const auto& r : refusals) {
        EXPECT_EQ(store->Write(r.command, -1, r.record.data(), r.record.size()), r.result) << std::hex << r.command;
        EXPECT_EQ(std::memcmp(Accounts().get(), factory.get(), sizeof *factory), 0);
    }

    ASSERT_EQ(Edit(SETWERK_CMD_ADD_USER, user), devproto::kOk);
    _CONF_MODIFY_PSW change{};
    Text(change.name, "bob");
    Text(change.oldPassword, "pw-bob");
    Text(change.newPassword, "pw-bob-2");
    ASSERT_EQ(Edit(SETWERK_CMD_MODIFY_PASSWORD, change), devproto::kOk);

    Reopen();  // the device restarts
    const auto b = Accounts();
    // The factory account stays at index 0 and the added one follows it at index 1.
    ASSERT_EQ(b->userCount, 2);
    EXPECT_STREQ(b->users[1].name, "bob");
    EXPECT_STREQ(b->users[1].password, "") << "passwords are never read back";
    // The changed password is the one it checks now.
    Text(change.oldPassword, "pw-bob");
    EXPECT_EQ(Edit(SETWERK_CMD_MODIFY_PASSWORD, change), devproto::kErrOldPassword);
    std::memset(&change.oldPassword, 0, SETWERK_TEXT);
    Text(change.oldPassword, "pw-bob-2");
    // The new password is still pw-bob-2, so this changes the password to itself. That is
    // accepted, which leaves the old password as the one thing tested here.
    EXPECT_EQ(Edit(SETWERK_CMD_MODIFY_PASSWORD, change), devproto::kOk);
    // The administrator's password starts as the device's login password.
    _CONF_MODIFY_PSW admin{};
    Text(admin.name, "admin");
    Text(admin.oldPassword, "secret-1");
    Text(admin.newPassword, "secret-2");
    EXPECT_EQ(Edit(SETWERK_CMD_MODIFY_PASSWORD, admin), devproto::kOk);
}

TEST_F(RecordStore, CountsOfAKeptBlockAreHeldToItsCapacity)
{
    // A kept user block whose counts lie: far too many users, a negative group count.
    std::vector<uint8_t> block;
    // A genuine block is the starting point, so the two counts are the only thing wrong with the
    // file written below.
    ASSERT_EQ(store->Read(SETWERK_CMD_USER_MANAGER, -1, sizeof(_USER_MANAGE_INFO), &block), devproto::kOk);
    auto b = std::make_unique<_USER_MANAGE_INFO>();
    std::memcpy(b.get(), block.data(), sizeof *b);
    b->userCount = 100000;
    b->groupCount = -5;
    // The name must be the one the store itself uses: the command as eight hex digits, an
    // underscore and the channel. Command 12 on channel -1 would be 0000000c_-1.bin. Under another
    // name the block would not be loaded and the test would prove nothing.
    QFile file(QString::fromStdString(folder) + QString("/%1_-1.bin").arg(SETWERK_CMD_USER_MANAGER, 8, 16, QChar('0')));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(reinterpret_cast<const char*>(b.get()), sizeof *b);
    // Closing flushes the buffered bytes, so the store opened next reads the complete block.
    file.close();
    Reopen();

    _USER_GROUP_INFO group{};
    Text(group.name, "night");
    // The count of -5 is taken as 0, so there is room for this group and the count ends at 1. The
    // user added below needs the group to exist, otherwise it would be refused for that reason and
    // not for the full block.
    EXPECT_EQ(Edit(SETWERK_CMD_ADD_GROUP, group), devproto::kOk);
    _USER_INFO user{};
    Text(user.name, "late");
    Text(user.group, "night");
    EXPECT_EQ(Edit(SETWERK_CMD_ADD_USER, user), devproto::kErrBadArgument) << "60 users: the block is full";
    const auto now = Accounts();
    EXPECT_EQ(now->groupCount, 1);
    // 100000 was cut down to the capacity, and the refused user did not raise it.
    EXPECT_EQ(now->userCount, SETWERK_USERS_MAX);
}

TEST_F(RecordStore, RestoringDefaultsForgetsTheNamedGroupsOnly)
{
    // Both fill bytes differ from the defaults and from each other, so a later read tells a kept
    // record from a restored one.
    std::vector<uint8_t> general(sizeof(GENERAL_CONFIG_INFO), 0x33);
    const std::vector<uint8_t> ptz(sizeof(PTZ_CONFIG_INFO), 0x44);
    // The fill bytes alone make no valid date, and a general record with an invalid clock is
    // refused.
    SetGeneralClock(general.data(), 2030, 1, 2, 3, 4, 5);
    ASSERT_EQ(store->Write(SETWERK_CMD_GENERAL, -1, general.data(), general.size()), devproto::kOk);
    ASSERT_EQ(store->Write(SETWERK_CMD_PTZ, -1, ptz.data(), ptz.size()), devproto::kOk);
    // The PTZ buffer serves only as filler for the first 472 bytes of this record; its content is
    // not looked at again.
    ASSERT_EQ(store->Write(Setwerk_NetServiceCommand(12), -1, ptz.data(), 472), devproto::kOk);
    RESUME_DEFAULT_INFO restore{};
    restore.flags[3] = 1;  // general
    restore.flags[6] = 1;  // network services
    EXPECT_EQ(store->Write(SETWERK_CMD_RESUME_DEFAULT, -1, restore.flags, sizeof restore), devproto::kOk);
    // A flag record that is too short is refused, even though the general flag at index 3 lies
    // within its 5 bytes.
    EXPECT_EQ(store->Write(SETWERK_CMD_RESUME_DEFAULT, -1, restore.flags, 5), devproto::kErrBadArgument);

    Reopen();
    // Three records were written and two of them restored, which leaves one. The restore command
    // itself is not kept as a block.
    EXPECT_EQ(store->writtenBlocks(), 1u) << "only the PTZ record stays written";
    std::vector<uint8_t> out;
    ASSERT_EQ(store->Read(SETWERK_CMD_GENERAL, -1, sizeof(GENERAL_CONFIG_INFO), &out), devproto::kOk);
    EXPECT_EQ(1, out[0]) << "the time zone can be set";
    // The default name comes from the device's specification and starts at byte 2 of the record,
    // where the fill byte 0x33 stood before.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(out.data()) + 2), "Gate");
    ASSERT_EQ(store->Read(SETWERK_CMD_PTZ, -1, sizeof(PTZ_CONFIG_INFO), &out), devproto::kOk);
    EXPECT_EQ(out, ptz);
}

TEST_F(RecordStore, TheClockRunsFromWhatTheGeneralRecordSetAlsoAfterARestart)
{
    // Reads year, month and day, then hour, minute and second, and counts them as if they were
    // UTC. No time zone or summer time enters, so the difference of two clocks is plain seconds.
    // The tm fields count from 1900 and from month 0: 2031 becomes 131 and December becomes 11.
    auto clockOf = [](const std::vector<uint8_t>& general) {
        int32_t f[6] = {};
        std::memcpy(f, general.data() + GEN_CLOCK_DATE, 12);
        std::memcpy(f + 3, general.data() + GEN_CLOCK_TIME, 12);
        std::tm tm{};
        tm.tm_year = f[0] - 1900;
        tm.tm_mon = f[1] - 1;
        tm.tm_mday = f[2];
        tm.tm_hour = f[3];
        tm.tm_min = f[4];
        tm.tm_sec = f[5];
        return int64_t(timegm(&tm));
    };
    std::vector<uint8_t> general;
    ASSERT_EQ(store->Read(SETWERK_CMD_GENERAL, -1, sizeof(GENERAL_CONFIG_INFO), &general), devproto::kOk);
    // From the factory: the host's local time.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // Local wall time read as UTC equals now plus the zone's offset, which is 7200 in a zone two
    // hours ahead. Two seconds are allowed because the record was read before the host's time was
    // taken.
    EXPECT_LE(std::llabs(clockOf(general) - (int64_t(now) + local.tm_gmtoff)), 2);

    // A record without a valid clock is refused whole.
    for (const auto& bad : std::vector<std::array<int32_t, 6>>{
             {2030, 2, 29, 1, 2, 3}, {2030, 13, 1, 0, 0, 0}, {0, 0, 0, 0, 0, 0}, {2030, 1, 1, 24, 0, 0}}) {
        std::vector<uint8_t> wrong = general;
        // The rest of the record stays valid, so the clock alone can cause the refusal. 2030 is no
        // leap year and has no 29 February; the other cases are month 13, an all-zero date and
        // hour 24.
        SetGeneralClock(wrong.data(), bad[0], bad[1], bad[2], bad[3], bad[4], bad[5]);
        EXPECT_EQ(store->Write(SETWERK_CMD_GENERAL, -1, wrong.data(), wrong.size()), devproto::kErrBadArgument);
    }
    EXPECT_EQ(store->Write(SETWERK_CMD_GENERAL, -1, general.data(), 100), devproto::kErrBadArgument);
    EXPECT_EQ(store->writtenBlocks(), 0u);

    SetGeneralClock(general.data(), 2031, 12, 31, 23, 59, 50);
    const int64_t set = clockOf(general);
    // Taken before the write, so the time passed since then is never less than what the device's
    // clock can have run.
    const std::time_t writtenAt = std::time(nullptr);
    ASSERT_EQ(store->Write(SETWERK_CMD_GENERAL, -1, general.data(), general.size()), devproto::kOk);
    std::vector<uint8_t> out;
    // The first round reads from the store that took the write, the second from one that has only
    // the files to work from.
    for (bool restarted : {false, true}) {
        if (restarted)
            Reopen();
        ASSERT_EQ(store->Read(SETWERK_CMD_GENERAL, -1, sizeof(GENERAL_CONFIG_INFO), &out), devproto::kOk);
        const int64_t ran = clockOf(out) - set;
        EXPECT_GE(ran, -1) << "restarted " << restarted;  // the file's time has whole seconds
        EXPECT_LE(ran, int64_t(std::time(nullptr) - writtenAt) + 1) << "restarted " << restarted;
        // The bytes ahead of the clock come back exactly as written; just the clock moves on.
        EXPECT_TRUE(std::equal(out.begin(), out.begin() + GEN_CLOCK_DATE, general.begin()));
    }
    // A restore of the general settings keeps the clock running.
    RESUME_DEFAULT_INFO restore{};
    restore.flags[3] = 1;
    ASSERT_EQ(store->Write(SETWERK_CMD_RESUME_DEFAULT, -1, restore.flags, sizeof restore), devproto::kOk);
    ASSERT_EQ(store->Read(SETWERK_CMD_GENERAL, -1, sizeof(GENERAL_CONFIG_INFO), &out), devproto::kOk);
    // The same bounds as before the restore: the clock neither jumps back to the host's time nor
    // starts again from the moment of the restore.
    EXPECT_GE(clockOf(out) - set, -1);
    EXPECT_LE(clockOf(out) - set, int64_t(std::time(nullptr) - writtenAt) + 1);
}

}  // namespace
