// The family-0 connection's streams, configuration, PTZ, device messages,
// notices, LAN search and network change, against simulated devices.

#include <fstream>

#include "SdkConnectSite.h"

namespace {

// Collects what a stream delivers, under one mutex because the callback runs on another thread
// than the checks. The count covers all blocks, while types are kept for the first eight.
struct Blocks {
    std::mutex mutex;
    int count = 0;
    std::vector<int32_t> dataTypes;
    std::vector<uint8_t> firstBytes;
    std::thread::id thread;

    static void TESSEL_CALL OnData(int32_t, int32_t dataType, const uint8_t* data, int32_t length,
                                   void* user)
    {
        auto* self = static_cast<Blocks*>(user);
        std::lock_guard<std::mutex> lock(self->mutex);
        ++self->count;
        self->thread = std::this_thread::get_id();
        // Past eight blocks only the count and thread are updated. `firstBytes` is overwritten
        // until then, so it ends up with the start of the latest of those eight that had four
        // bytes or more.
        if (self->dataTypes.size() < 8) {
            self->dataTypes.push_back(dataType);
            if (length >= 4)
                self->firstBytes.assign(data, data + 4);
        }
    }
    int seen()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return count;
    }
};

}  // namespace

// Follows one stream from opening to closing, and checks both ends: the connection's handle list
// and callback, and the device's own count of live streams.
TEST_F(SdkConnectSite, AStreamReachesItsCallbackOnALibraryThreadUntilItIsDisconnected)
{
    const int32_t login = Login(0);
    ASSERT_GT(login, 0);
    Blocks blocks;
    const int32_t stream = connection->ConnectChanel(login, 1, 1, 0, &Blocks::OnData, &blocks);
    ASSERT_GT(stream, 0);
    EXPECT_EQ(connection->FindHandle(stream, nullptr), 0);
    ASSERT_TRUE(WaitUntil([&] { return blocks.seen() >= 10; }, 3000));
    {
        // The inner scope releases the mutex before the stop. `seen()` locks the same
        // non-recursive mutex, and a callback in progress needs it too.
        std::lock_guard<std::mutex> lock(blocks.mutex);
        EXPECT_NE(blocks.thread, std::this_thread::get_id());
        for (int32_t type : blocks.dataTypes)
            EXPECT_EQ(type, BRISCA_DATA_FRAMED);
        ASSERT_EQ(blocks.firstBytes.size(), 4u);  // a private frame header
        EXPECT_EQ(blocks.firstBytes[2], 1);
        // video (FC, FD) or the live stream's sound (FA)
        EXPECT_TRUE(blocks.firstBytes[3] == 0xFC || blocks.firstBytes[3] == 0xFD || blocks.firstBytes[3] == 0xFA);
    }
    EXPECT_TRUE(connection->DisconnectChannel(stream, 0, 0));
    // Taken right after the stop returned and compared again once the device has ended the stream,
    // so a block slipping through in between would show.
    const int atStop = blocks.seen();
    EXPECT_EQ(connection->FindHandle(stream, nullptr), -1);
    EXPECT_TRUE(WaitUntil([&] { return sim.Observe(0).liveStreamsNow == 0; }, 2000));
    EXPECT_EQ(blocks.seen(), atStop);  // nothing after the stop returned
    // The first stop used up the handle, so a second one is refused.
    EXPECT_FALSE(connection->DisconnectChannel(stream, 0, 0));

    // A channel the device lacks opens nothing.
    EXPECT_EQ(connection->ConnectChanel(login, 7, 0, 0, &Blocks::OnData, &blocks), 0);
}

TEST_F(SdkConnectSite, AStreamWhoseDataRelayCannotBeRegisteredIsStoppedAndFails)
{
    const int32_t login = Login(1);
    ASSERT_GT(login, 0);
    // Makes registering the data relay fail after the library has already opened the stream. The
    // connection must then close that stream itself, as its caller gets 0 and has no handle to
    // close.
    probe.refuseDataRelay = true;
    Blocks blocks;
    EXPECT_EQ(connection->ConnectChanel(login, 0, 0, 0, &Blocks::OnData, &blocks), 0);
    EXPECT_TRUE(WaitUntil([&] { return sim.Observe(1).liveStreamsNow == 0; }, 2000));
    probe.refuseDataRelay = false;
    // The same login works again, so the failure cost only the stream and not the link.
    const int32_t stream = connection->ConnectChanel(login, 0, 0, 0, &Blocks::OnData, &blocks);
    EXPECT_GT(stream, 0);
    // Exactly 1: the stream that failed earlier is not still running beside the new one.
    EXPECT_EQ(sim.Observe(1).liveStreamsNow, 1);
    EXPECT_TRUE(connection->DisconnectChannel(stream, 0, 0));
}

TEST_F(SdkConnectSite, ConfigurationWritesWaitLongerOnlyForCommand134)
{
    const int32_t login = Login(1);
    ASSERT_GT(login, 0);
    std::vector<char> block(64, 'b');
    // 133 sits right beside 134, so the test would catch a range check used in place of an exact
    // match.
    for (int32_t command : {134, 133, 5})
        EXPECT_GE(connection->SetConfig(login, 0, command, 0, block.data(), int32_t(block.size())), 0)
            << command;
    {
        std::lock_guard<std::mutex> lock(probe.mutex);
        // Pairs of command and wait in ms, in the order sent.
        const std::vector<std::pair<int32_t, int32_t>> expected = {{134, 15000}, {133, 3000}, {5, 3000}};
        EXPECT_EQ(probe.configWrites, expected);
    }
    EXPECT_EQ(sim.Observe(1).configWrites, 3);

    // Reads wait 3000 ms and tell the block's size.
    std::vector<char> read(256, 0);
    // Starting at -1 shows that the call really wrote the size. The buffer has 256 bytes, but only
    // the 64 written earlier come back.
    int32_t returned = -1;
    EXPECT_GT(connection->GetConfig(login, 0, 133, 0, read.data(), int32_t(read.size()), &returned), 0);
    EXPECT_EQ(returned, 64);
    EXPECT_EQ(std::string(read.data(), 64), std::string(64, 'b'));
    std::lock_guard<std::mutex> lock(probe.mutex);
    // Comparing the whole list also shows that there was just one read.
    EXPECT_EQ(probe.configReadWaits, std::vector<int32_t>{3000});
}

// The answer 1 means the block was read; other answers are the library's error code. A missing
// code must therefore not come out as 1, which would make an unread block look valid.
TEST_F(SdkConnectSite, TheDeviceLogReadReportsSuccessOnlyWhenTheBlockWasRead)
{
    const int32_t login = Login(1);
    ASSERT_GT(login, 0);
    BRISCA_LOG_QUERY query{};
    // A span of a hundred years takes in the login entry whatever the clock says.
    query.Start = {2000, 1, 1, 0, 0, 0};
    query.End = {2100, 1, 1, 0, 0, 0};
    std::vector<char> block(CSDKConnect::kLogBlockBytes, 0);
    EXPECT_EQ(connection->GetConfigEx(login, &query, block.data(), 0, 0), 1);
    int32_t entries = 0;
    // The block begins with the number of entries. Copying it avoids reading an int32_t through a
    // char pointer, which need not be aligned for it.
    std::memcpy(&entries, block.data(), sizeof entries);
    EXPECT_GT(entries, 0);  // the login above is in the device's log
    {
        std::lock_guard<std::mutex> lock(probe.mutex);
        EXPECT_EQ(probe.logReadWaits, std::vector<int32_t>{CSDKConnect::kLogReadWaitMs});
    }
    // Failures give the library's reason, and never 1 when it has none.
    EXPECT_EQ(connection->GetConfigEx(login + 1000, &query, block.data(), 0, 0), BRISCA_ERR_NO_HANDLE);
    probe.failLogReadWithoutReason = true;
    // With the failure's reason missing, the answer is 0, which stays distinct from success.
    EXPECT_EQ(connection->GetConfigEx(login, &query, block.data(), 0, 0), 0);
}

// Sends commands of each form and compares them with what the device recorded. The parameters are
// 5, 6, 7 and 1, all different, so a swapped pair would be noticed.
TEST_F(SdkConnectSite, PtzCommandsReachTheDeviceInTheirThreeForms)
{
    const int32_t login = Login(0);
    ASSERT_GT(login, 0);
    const PtzParams move{5, 6, 7, 1};
    uint8_t preset[68] = {};
    preset[0] = 1;   // channel
    preset[1] = 9;   // preset number
    preset[2] = 44;  // command byte
    preset[3] = 3;   // speed
    uint8_t tourPoint[69] = {};
    tourPoint[2] = 9;   // preset
    tourPoint[4] = 3;   // speed
    // This form puts the stop flag first and the speed second, so {5, 6, 7, 1} arrives as 1, 5.
    EXPECT_GE(connection->PTZControl(login, 2, 1, &move, nullptr, 0, 0), 0);
    // With a record given, the preset commands ignore the parameters. The record's other bytes are
    // filled in to show that they are not sent.
    EXPECT_GE(connection->PTZControl(login, 17, 1, &move, preset, 68, 0), 0);
    EXPECT_GE(connection->PTZControl(login, 26, 1, &move, tourPoint, 69, 0), 0);
    // The parameters may be null here, since the preset number comes from the record.
    EXPECT_GE(connection->PTZControl(login, 18, 1, nullptr, preset, 68, 0), 0);
    EXPECT_GE(connection->PTZControl(login, 31, 1, &move, nullptr, 0, 0), 0);
    // The return value is left unchecked because the device refuses the command; what counts is
    // how its arguments arrived.
    connection->PTZControl(login, 28, 1, &move, nullptr, 0, 0);  // tour 5 is empty: refused, but seen
    // A preset command without its record asks the device nothing.
    EXPECT_EQ(connection->PTZControl(login, 19, 1, &move, nullptr, 0, 0), BRISCA_ERR_BAD_ARGUMENT);

    const std::vector<devsim::PtzCommand> seen = sim.Observe(0).ptz;
    // Six commands, not seven: the preset command without a record was turned down before it
    // reached the device.
    ASSERT_EQ(seen.size(), 6u);
    // `op` tells the form: 0 for movement, 2 for position and 1 for the others. The channel is 1
    // in each call above.
    auto is = [](const devsim::PtzCommand& c, int op, int command, int a, int b, int cc, int d) {
        return c.op == op && c.channel == 1 && c.command == command && c.a == a && c.b == b && c.c == cc &&
               c.d == d;
    };
    EXPECT_TRUE(is(seen[0], 0, 2, 1, 5, 0, 0));    // (stop, speed)
    EXPECT_TRUE(is(seen[1], 1, 17, 9, 0, 0, 0));   // only byte 1 of the preset record
    EXPECT_TRUE(is(seen[2], 1, 26, 0, 9, 3, 0));   // bytes 0, 2 and 4 of the tour point
    EXPECT_TRUE(is(seen[3], 1, 18, 9, 0, 0, 0));
    EXPECT_TRUE(is(seen[4], 2, 31, 5, 6, 7, 1));   // position {p1, p2, p3, stop}
    EXPECT_TRUE(is(seen[5], 1, 28, 5, 6, 7, 1));   // any other: (p1, p2, p3, stop)
}

// Several device types share one alarm type: 1, 2 and 3 all become ALARM_IO, and both 5 and 9
// become ALARM_VIDEO_LOSS. The original record travels along, so the receiver can still tell them
// apart.
TEST_F(SdkConnectSite, DeviceMessagesReachTheMessageCallbackAsAlarmTypes)
{
    const int32_t login = Login(0);
    ASSERT_GT(login, 0);
    // Listening has to be switched on before the first alarm is raised, or the device would have
    // nobody to send it to.
    ASSERT_TRUE(connection->SetOnOff(login, true));
    const std::vector<std::pair<int, int32_t>> types = {
        {1, ALARM_IO}, {2, ALARM_IO}, {3, ALARM_IO}, {4, ALARM_MOTION}, {5, ALARM_VIDEO_LOSS},
        {6, ALARM_BLIND}, {9, ALARM_VIDEO_LOSS}, {11, ALARM_DISK_ERROR}, {12, ALARM_DISK_FULL},
        {25, ALARM_VIDEO_ANALYSIS}};
    // The state alternates 0, 1, 0 and so on, so a fixed value in that field would fail.
    for (size_t i = 0; i < types.size(); ++i)
        sim.RaiseAlarm(0, 1, types[i].first, int(i % 2));
    ASSERT_TRUE(WaitUntil([&] { return delivered.messageCount() >= types.size(); }, 3000));
    {
        std::lock_guard<std::mutex> lock(delivered.mutex);
        ASSERT_EQ(delivered.messages.size(), types.size());
        // Messages are compared by position, so the test also requires them to arrive in the order
        // raised.
        for (size_t i = 0; i < types.size(); ++i) {
            const Delivered::Message& m = delivered.messages[i];
            EXPECT_EQ(m.login, login);
            EXPECT_EQ(m.alarmType, types[i].second) << "message type " << types[i].first;
            EXPECT_EQ(m.length, int32_t(sizeof(BRISCA_ALARM_MESSAGE)));
            EXPECT_EQ(m.record.Channel, 1);
            // The type in the record stays the device's own number, for instance 2, although the
            // callback was told ALARM_IO.
            EXPECT_EQ(m.record.Type, types[i].first);
            EXPECT_EQ(m.record.State, int32_t(i % 2));
        }
    }
    EXPECT_TRUE(connection->SetOnOff(login, false));
    EXPECT_EQ(sim.Observe(0).alarmListenersNow, 0);
    EXPECT_FALSE(connection->SetOnOff(login + 1000, false));
}

TEST_F(SdkConnectSite, ADroppedLinkAndARebootNoticeReachTheDisconnectionCallback)
{
    const int32_t login = Login(1);
    ASSERT_GT(login, 0);
    sim.DropLinks(1);
    ASSERT_TRUE(WaitUntil([&] { return delivered.disconnectionCount() == 1; }, 3000));
    EXPECT_EQ(delivered.disconnections[0], login);

    // A reboot: the device's going-down notice, then the dropped link.
    ASSERT_TRUE(WaitUntil([&] { return sim.Observe(1).linksNow == 0; }, 2000));
    const int32_t again = Login(1);
    ASSERT_GT(again, 0);
    ASSERT_TRUE(connection->RebootDevice(again));
    // One from the first drop plus two from the reboot, its notice and its dropped link, makes
    // three.
    ASSERT_TRUE(WaitUntil([&] { return delivered.disconnectionCount() == 3; }, 3000));
    std::lock_guard<std::mutex> lock(delivered.mutex);
    EXPECT_EQ(delivered.disconnections[1], again);
    EXPECT_EQ(delivered.disconnections[2], again);
}

TEST_F(SdkConnectSite, AGoingDownNoticeDuringAnUpgradeReachesNobody)
{
    const std::string path = (home.path() + "/firmware.bin").toStdString();
    {
        // The inner scope closes the file, so all 204800 bytes are on disk before the upgrade
        // opens it.
        std::ofstream file(path, std::ios::binary);
        const std::vector<char> image(200 * 1024, 'x');
        file.write(image.data(), std::streamsize(image.size()));
    }
    const int32_t login = Login(2);
    ASSERT_GT(login, 0);
    // The device restarts with the new image: it tells its going-down notice
    // at once and drops the link after it. Both come on the same library
    // thread in that order, so once the drop is reported here, still inside
    // the upgrade, the notice has been dealt with.
    bool upgradingSeen = false;
    // This hook runs inside StartUpgrade, so it sees the upgrading state and holds it until the
    // drop has been reported. Without the wait, the notice could arrive after the state had ended
    // and be passed on.
    probe.afterUpgrade = [&] {
        upgradingSeen = connection->IsUpgrading();
        WaitUntil([&] { return delivered.disconnectionCount() >= 1; }, 3000);
    };
    const int32_t upgrade = connection->StartUpgrade(login, nullptr, path.c_str(), nullptr);
    ASSERT_GT(upgrade, 0);
    EXPECT_TRUE(upgradingSeen);
    // The state has ended by the time StartUpgrade returns, so later notices count again.
    EXPECT_FALSE(connection->IsUpgrading());
    EXPECT_EQ(connection->GetUpgradeState(upgrade), BRISCA_UPGRADE_DONE);
    EXPECT_TRUE(connection->CloseUpgradeHandle(upgrade));
    // Closing removes the handle, so a second close is refused.
    EXPECT_FALSE(connection->CloseUpgradeHandle(upgrade));
    ASSERT_TRUE(WaitUntil([&] { return sim.Observe(2).online && sim.Observe(2).upgrades == 1; }, 3000));
    // An ordinary reboot reports two disconnections, the notice and the drop. Here the notice is
    // swallowed, so there is one.
    EXPECT_EQ(delivered.disconnectionCount(), 1u);  // the dropped link only
}

// `count` is the capacity going in and the number found coming out, so it is set anew before each
// search. With four devices answering, room for 2 gives 2 and room for 10 gives 4.
TEST_F(SdkConnectSite, TheLanSearchFillsRecordsUpToTheCallersCapacity)
{
    std::vector<Tessel_LanDeviceInfo> records(10);
    int32_t count = 2;
    ASSERT_TRUE(connection->SearchLanDevice(records.data(), 0, &count, 300));
    EXPECT_EQ(count, 2);
    count = int32_t(records.size());
    ASSERT_TRUE(connection->SearchLanDevice(records.data(), 0, &count, 300));
    ASSERT_EQ(count, 4);
    for (int i = 0; i < 4; ++i) {
        const devsim::DeviceSpec d = sim.device(i);
        // Records are matched by address because their order is not fixed. A null pointer after
        // the loop means the device was not found, so it is asserted before use.
        const Tessel_LanDeviceInfo* r = nullptr;
        for (int k = 0; k < count; ++k)
            if (d.address == records[size_t(k)].Adress)
                r = &records[size_t(k)];
        ASSERT_NE(r, nullptr) << d.address;
        // The search gives no name of its own, so the address serves as the device name.
        EXPECT_STREQ(r->DevName, d.address.c_str());
        EXPECT_STREQ(r->SubMask, "255.0.0.0");
        EXPECT_STREQ(r->GateWay, "127.0.0.1");
        EXPECT_STREQ(r->Clound, d.serial.c_str());
        EXPECT_STREQ(r->MAC, d.mac.c_str());
        EXPECT_EQ(r->Port, d.port);
        EXPECT_EQ(r->SearchWords[1], d.kind);
        EXPECT_EQ(r->SearchWords[2], d.totalChannels());
        EXPECT_EQ(r->SearchWords[3], d.alarmIn);
        EXPECT_EQ(r->SearchWords2[0], 0);
    }
    // Without an array to fill, the search is refused, even though `count` still holds a positive
    // number.
    EXPECT_FALSE(connection->SearchLanDevice(nullptr, 0, &count, 100));
}

// The request keeps the MAC from the search, which selects the device, while its address field is
// overwritten with the new address. Text1 and Text2 carry the user name and password.
TEST_F(SdkConnectSite, ANetworkChangeMovesTheDeviceItsMacNames)
{
    std::vector<Tessel_LanDeviceInfo> found(8);
    int32_t count = int32_t(found.size());
    ASSERT_TRUE(connection->SearchLanDevice(found.data(), 0, &count, 300));
    const devsim::DeviceSpec d = sim.device(3);
    ModifyIpRequest request{};
    for (int k = 0; k < count; ++k)
        if (d.address == found[size_t(k)].Adress)
            request.Lan = found[size_t(k)];
    // If the loop matched nothing, the MAC would be empty and the request would name no device.
    ASSERT_STREQ(request.Lan.MAC, d.mac.c_str());
    std::snprintf(request.Text1, sizeof request.Text1, "%s", d.user.c_str());
    std::snprintf(request.Text2, sizeof request.Text2, "%s", d.password.c_str());

    // 300 does not fit in an address byte, so the request is refused, and the same request can be
    // used again afterwards.
    std::snprintf(request.Lan.Adress, sizeof request.Lan.Adress, "%s", "300.1.2.3");
    EXPECT_FALSE(connection->SetLanDeviceNetwork(&request));
    EXPECT_FALSE(connection->SetLanDeviceNetwork(nullptr));

    // The new address is counted from device 0's, and device 3 must end up there, which shows that
    // the MAC and not the address chose the target.
    const std::string moved = devsim::OffsetAddress(sim.device(0).address, 40);
    std::snprintf(request.Lan.Adress, sizeof request.Lan.Adress, "%s", moved.c_str());
    EXPECT_TRUE(connection->SetLanDeviceNetwork(&request));
    EXPECT_TRUE(WaitUntil([&] { return sim.device(3).address == moved; }, 2000));
}

TEST_F(SdkConnectSite, ClockTalkAndPlaybackByTimeReachTheDevice)
{
    const int32_t login = Login(0);
    ASSERT_GT(login, 0);
    EXPECT_EQ(connection->SyncDeviceTime(login), 1);
    const devsim::DeviceObservations seen = sim.Observe(0);
    // The login already set the clock once, so index 1 is the entry made by SyncDeviceTime.
    ASSERT_EQ(seen.timeSets.size(), 2u);  // at login, and now without weekday
    EXPECT_EQ(seen.timeSets[1].weekday, 0);
    EXPECT_EQ(seen.timeSets[1].dst, 0);

    const int32_t talk = connection->StartTalk(login, 0, nullptr, nullptr);
    ASSERT_GT(talk, 0);
    // The cast is needed where char is signed: 0xF0 is 240, and a braced list does not allow that
    // narrowing.
    const char frame[12] = {0, 0, 1, char(0xF0), 7, 2, 4, 0, 1, 2, 3, 4};
    EXPECT_TRUE(connection->SendTalkData(talk, frame, int32_t(sizeof frame)));
    EXPECT_TRUE(WaitUntil([&] { return sim.Observe(0).talkFrames == 1; }, 2000));
    EXPECT_GE(connection->StopTalk(talk, 0), 0);

    struct Played {
        // Both counters are atomic because the callbacks write them on a library thread while the
        // test polls them.
        std::atomic<int> blocks{0};
        // Counts data blocks; `lastDone` below holds the latest progress value, where -1 marks the
        // end.
        std::atomic<int32_t> lastDone{0};
        static void TESSEL_CALL OnData(int32_t, int32_t, const uint8_t*, int32_t, void* user)
        {
            ++static_cast<Played*>(user)->blocks;
        }
        static void TESSEL_CALL OnProgress(int32_t, int32_t, int32_t done, void* user)
        {
            static_cast<Played*>(user)->lastDone = done;
        }
    } played;
    // One second of recording from an hour ago, short enough to play out well within the 5 s wait.
    const uint32_t start = uint32_t(std::time(nullptr)) - 3600;
    const int32_t play = connection->PlayBackByTime(login, 0, start, start + 1, &Played::OnProgress,
                                                    &Played::OnData, &played, 0);
    ASSERT_GT(play, 0);
    EXPECT_TRUE(WaitUntil([&] { return played.lastDone == -1; }, 5000));
    EXPECT_GE(played.blocks, 20);
    EXPECT_TRUE(connection->StopPlayBack(play, 0, 0));
    // 0 is the failure answer of the opening calls, so stopping it must be refused, not taken for
    // a real handle.
    EXPECT_FALSE(connection->StopPlayBack(0, 0, 0));
    EXPECT_FALSE(connection->StopDownload(0, 0, 0));

    // A recording-index row names the file by its bytes: channel at 7, start
    // and end at 12 and 16, the name from 20, the file type at 276.
    std::vector<uint8_t> row(344, 0);
    row[7] = 1;
    const uint32_t from = start, to = start + 2;
    std::memcpy(&row[12], &from, 4);
    std::memcpy(&row[16], &to, 4);
    // The limit of 256 bytes keeps the name within 20 to 275, just before the file type at 276.
    std::snprintf(reinterpret_cast<char*>(&row[20]), 256, "%s", "ch01.h264");
    const std::string local = (home.path() + "/fetched.h264").toStdString();
    // A fresh object is needed: `lastDone` in `played` is already -1, so waiting on it would
    // succeed at once.
    Played fetched;
    // This points into `row` and is no copy, so the later change to `row[7]` is seen through
    // `file` as well.
    const auto* file = reinterpret_cast<const RecordFileRow*>(row.data());
    const int32_t download = connection->DownloadByFile(login, 0, file, local.c_str(), &Played::OnProgress,
                                                        &fetched);
    ASSERT_GT(download, 0);
    EXPECT_TRUE(WaitUntil([&] { return fetched.lastDone == -1; }, 5000));
    EXPECT_TRUE(connection->StopDownload(download, 0, 0));
    // Opened at its end, the file gives its size as the read position. If it could not be opened,
    // tellg() gives -1 and the check fails too.
    std::ifstream in(local, std::ios::binary | std::ios::ate);
    EXPECT_GT(in.tellg(), 1000);
    // Without a row there is no file to name, so the answer is 0 and no download starts.
    EXPECT_EQ(connection->DownloadByFile(login, 0, nullptr, local.c_str(), nullptr, nullptr), 0);
    row[7] = 9;  // a channel the device lacks
    EXPECT_EQ(connection->PlayBackByFile(login, 0, file, nullptr, &Played::OnData, &played), 0);

    // The remote file list asks the device nothing and answers 0.
    RecordFileQuery query;
    // The query carries the login in word 2, so the answer of 0 is not due to a missing login.
    query.Word[2] = login;
    EXPECT_EQ(connection->GetRecordFileList(query, nullptr, nullptr), 0);
    // Asked twice, so that a first call that sets something up cannot change the later answer.
    EXPECT_EQ(connection->GetRecordFileList(query, nullptr, nullptr), 0);
    EXPECT_FALSE(connection->ReservedCommand(0, 0, 0, 0, 0, 0, 0));
}
