// The simulated device's configuration records: account edits on its user
// block, restores of defaults, and what survives a restart.
#include <gtest/gtest.h>

#include <QFile>

#include <cstring>
#include <memory>

#include "ConfigStore.h"
#include "DeviceProtocol.h"
#include "GeneralRecordClock.h"
#include "TestSupport.h"
#include "setwerk_records.h"

namespace {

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
    void Reopen()
    {
        store = std::make_unique<devsim::ConfigStore>(deviceSpec, folder);
        std::string error;
        ASSERT_TRUE(store->Load(&error)) << error;
    }
    std::unique_ptr<_USER_MANAGE_INFO> Accounts()
    {
        std::vector<uint8_t> block;
        EXPECT_EQ(store->Read(SETWERK_CMD_USER_MANAGER, -1, sizeof(_USER_MANAGE_INFO), &block), devproto::kOk);
        auto b = std::make_unique<_USER_MANAGE_INFO>();
        EXPECT_EQ(block.size(), sizeof *b);
        std::memcpy(b.get(), block.data(), std::min(block.size(), sizeof *b));
        return b;
    }
    template <typename R>
    int32_t Edit(uint32_t command, const R& record)
    {
        return store->Write(command, -1, reinterpret_cast<const uint8_t*>(&record), sizeof record);
    }
    static void Text(char* field, const char* value) { std::strncpy(field, value, SETWERK_TEXT - 1); }

    TempHome home;
    devsim::DeviceSpec deviceSpec;
    std::string folder;
    std::unique_ptr<devsim::ConfigStore> store;
};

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
         devproto::kErrBadArgument},
        {SETWERK_CMD_ADD_USER, std::vector<uint8_t>(100, 1), devproto::kErrBadArgument},
        {SETWERK_CMD_DELETE_USER, std::vector<uint8_t>(SETWERK_TEXT, 0), devproto::kErrNoUser},
        {SETWERK_CMD_DELETE_GROUP, [] { std::vector<uint8_t> n(SETWERK_TEXT, 0); std::memcpy(n.data(), "gone", 4);
                                        return n; }(),
         devproto::kErrNotFound},
        {SETWERK_CMD_DELETE_USER, [] { std::vector<uint8_t> n(SETWERK_TEXT, 0); std::memcpy(n.data(), "admin", 5);
                                       return n; }(),
         devproto::kErrNoRight},
    };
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
    ASSERT_EQ(b->userCount, 2);
    EXPECT_STREQ(b->users[1].name, "bob");
    EXPECT_STREQ(b->users[1].password, "") << "passwords are never read back";
    // The changed password is the one it checks now.
    Text(change.oldPassword, "pw-bob");
    EXPECT_EQ(Edit(SETWERK_CMD_MODIFY_PASSWORD, change), devproto::kErrPassword);
    std::memset(&change.oldPassword, 0, SETWERK_TEXT);
    Text(change.oldPassword, "pw-bob-2");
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
    ASSERT_EQ(store->Read(SETWERK_CMD_USER_MANAGER, -1, sizeof(_USER_MANAGE_INFO), &block), devproto::kOk);
    auto b = std::make_unique<_USER_MANAGE_INFO>();
    std::memcpy(b.get(), block.data(), sizeof *b);
    b->userCount = 100000;
    b->groupCount = -5;
    QFile file(QString::fromStdString(folder) + QString("/%1_-1.bin").arg(SETWERK_CMD_USER_MANAGER, 8, 16, QChar('0')));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(reinterpret_cast<const char*>(b.get()), sizeof *b);
    file.close();
    Reopen();

    _USER_GROUP_INFO group{};
    Text(group.name, "night");
    EXPECT_EQ(Edit(SETWERK_CMD_ADD_GROUP, group), devproto::kOk);
    _USER_INFO user{};
    Text(user.name, "late");
    Text(user.group, "night");
    EXPECT_EQ(Edit(SETWERK_CMD_ADD_USER, user), devproto::kErrBadArgument) << "60 users: the block is full";
    const auto now = Accounts();
    EXPECT_EQ(now->groupCount, 1);
    EXPECT_EQ(now->userCount, SETWERK_USERS_MAX);
}

TEST_F(RecordStore, RestoringDefaultsForgetsTheNamedGroupsOnly)
{
    std::vector<uint8_t> general(sizeof(GENERAL_CONFIG_INFO), 0x33);
    const std::vector<uint8_t> ptz(sizeof(PTZ_CONFIG_INFO), 0x44);
    SetGeneralClock(general.data(), 2030, 1, 2, 3, 4, 5);
    ASSERT_EQ(store->Write(SETWERK_CMD_GENERAL, -1, general.data(), general.size()), devproto::kOk);
    ASSERT_EQ(store->Write(SETWERK_CMD_PTZ, -1, ptz.data(), ptz.size()), devproto::kOk);
    ASSERT_EQ(store->Write(Setwerk_NetServiceCommand(12), -1, ptz.data(), 472), devproto::kOk);
    RESUME_DEFAULT_INFO restore{};
    restore.flags[3] = 1;  // general
    restore.flags[6] = 1;  // network services
    EXPECT_EQ(store->Write(SETWERK_CMD_RESUME_DEFAULT, -1, restore.flags, sizeof restore), devproto::kOk);
    EXPECT_EQ(store->Write(SETWERK_CMD_RESUME_DEFAULT, -1, restore.flags, 5), devproto::kErrBadArgument);

    Reopen();
    EXPECT_EQ(store->writtenBlocks(), 1u) << "only the PTZ record stays written";
    std::vector<uint8_t> out;
    ASSERT_EQ(store->Read(SETWERK_CMD_GENERAL, -1, sizeof(GENERAL_CONFIG_INFO), &out), devproto::kOk);
    EXPECT_EQ(1, out[0]) << "the time zone can be set";
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(out.data()) + 2), "Gate");
    ASSERT_EQ(store->Read(SETWERK_CMD_PTZ, -1, sizeof(PTZ_CONFIG_INFO), &out), devproto::kOk);
    EXPECT_EQ(out, ptz);
}

}  // namespace
