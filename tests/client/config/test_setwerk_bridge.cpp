// The bridge's transports over a device's connection: what they answer for
// missing context, device, login or connection, and the long write that
// always goes to the family-0 library.
#include "LoginTestSite.h"
#include "SetwerkBridge.h"

namespace {

// One SetDevConfig call as the fake library saw it. The data pointer is not kept, so the tests
// compare only the plain arguments.
struct BriscaWrite {
    int32_t login, command, channel, size, waitMs;
};
// Guards g_writes, which the fake fills on whichever thread makes the call.
std::mutex g_writesMutex;
std::vector<BriscaWrite> g_writes;

class BridgeSite : public LoginTestSite {
protected:
    void SetUp() override
    {
        LoginTestSite::SetUp();
        {
            std::lock_guard<std::mutex> lock(g_writesMutex);
            // The list is shared by the whole file, so writes left from an earlier test would
            // upset the check for exactly one write.
            g_writes.clear();
        }
        BriscaApi api;
        // The fake answers 1, and the long write test expects that same 1 back from
        // WriteTransport.
        api.SetDevConfig = [](int32_t login, int32_t command, int32_t channel, const void*, int32_t size,
                              int32_t waitMs) {
            std::lock_guard<std::mutex> lock(g_writesMutex);
            g_writes.push_back({login, command, channel, size, waitMs});
            return int32_t(1);
        };
        CSetwerkBridge::SetBriscaApiForTest(api);
    }
    void TearDown() override
    {
        CSetwerkBridge::ResetBriscaApiForTest();
        LoginTestSite::TearDown();
    }

    size_t ReadsSeen()
    {
        std::lock_guard<std::mutex> lock(probe.mutex);
        return probe.configReads.size();
    }
};

TEST_F(BridgeSite, ReadsGoOverTheConnectionOnlyWhileLoggedIn)
{
    StartSite(1);
    const int32_t id = Add(Record(0));
    // Login runs on its own, so the test has to wait for it before a read can succeed.
    ASSERT_TRUE(WaitUntil([&] { return Statuses(id, LOGIN_STATE_LOGGED_IN) == 1; }));
    CSetwerkBridge bridge(std::to_string(id), id);
    EXPECT_EQ(bridge.Name(), std::to_string(id));

    std::vector<char> block(CDataCenter::kLoginRecordBytes);
    // Reads may already have been counted by now, so the checks compare against this baseline and
    // not against zero.
    const size_t before = ReadsSeen();
    EXPECT_GT(CSetwerkBridge::ReadTransport(CLoginDeviceMdl::kLoginInfoCommand, -1, block.data(),
                                            int(block.size()), &bridge, 0), 0);
    EXPECT_EQ(ReadsSeen(), before + 1);

    {
        // Logged out: the record keeps no login handle.
        auto lock = dc->LockDevices();
        // The handle is cleared under the device lock, and the inner block releases that lock
        // before the transports are called again.
        dc->GetDeviceByID(id)->LoginHandle = 0;
    }
    EXPECT_EQ(CSetwerkBridge::ReadTransport(CLoginDeviceMdl::kLoginInfoCommand, -1, block.data(),
                                            int(block.size()), &bridge, 0), 0);
    EXPECT_EQ(ReadsSeen(), before + 1) << "the connection was not touched";
    // A write tells the causes apart: -1 for no context, -2 for an unknown device, -3 for a device
    // without a login. A read answers 0 in all three cases.
    EXPECT_EQ(CSetwerkBridge::WriteTransport(30, -1, block.data(), 4, &bridge, 0), -3);

    CSetwerkBridge stranger("999", 999);
    EXPECT_EQ(CSetwerkBridge::ReadTransport(9, -1, block.data(), 4, &stranger, 0), 0);
    EXPECT_EQ(CSetwerkBridge::WriteTransport(9, -1, block.data(), 4, &stranger, 0), -2);
    EXPECT_EQ(CSetwerkBridge::ReadTransport(9, -1, block.data(), 4, nullptr, 0), 0);
    EXPECT_EQ(CSetwerkBridge::WriteTransport(9, -1, block.data(), 4, nullptr, 0), -1);
    EXPECT_EQ(ReadsSeen(), before + 1);
}

TEST_F(BridgeSite, LongWriteGoesToTheFamilyZeroLibraryWhateverTheFamily)
{
    // The login loop never reaches this camera: its probe goes unanswered.
    SetPingAnswer("127.0.0.1", false);
    Tessel_DeviceInfo record{};
    SetFieldText(record.DevName, "web camera");
    SetFieldText(record.Adress, "127.0.0.1");
    SetFieldText(record.Clound, "CAM-29");
    // An ONVIF record gives the test its point: the write must still land in the fake's list.
    record.DevFac = DEV_FAC_ONVIF;
    record.Port = 80;
    const int32_t id = dc->AddDevice(&record);
    ASSERT_GT(id, 0);
    {
        auto lock = dc->LockDevices();
        // Set by hand because no login takes place; 41 must come back as the login of the recorded
        // write.
        dc->GetDeviceByID(id)->LoginHandle = 41;
    }
    CSetwerkBridge bridge(std::to_string(id), id);
    char block[32] = {};
    EXPECT_EQ(CSetwerkBridge::WriteTransport(CSetwerkBridge::kLongWriteCommand, 2, block, sizeof block,
                                             &bridge, 0), 1);
    std::lock_guard<std::mutex> lock(g_writesMutex);
    ASSERT_EQ(g_writes.size(), 1u);
    EXPECT_EQ(g_writes[0].login, 41);
    EXPECT_EQ(g_writes[0].command, 29);
    EXPECT_EQ(g_writes[0].channel, 2);
    EXPECT_EQ(g_writes[0].size, 32);
    // The call above passes 0 as its last argument, yet the library is given 300000 ms, so this
    // wait does not come from the caller.
    EXPECT_EQ(g_writes[0].waitMs, 300000);
}

}  // namespace
