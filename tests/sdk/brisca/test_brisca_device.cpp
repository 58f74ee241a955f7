// What a device does besides streaming, through Brisca: alarms, the kept
// configuration, write faults, LAN search and network change, reboot,
// upgrade, PTZ, clock, talk and the device log.

#include <cstring>
#include <fstream>
#include <random>
#include <set>
#include <string>

#include "BriscaFixture.h"
#include "NetUtil.h"

namespace {

struct AlarmInbox {
    std::mutex mutex;
    std::vector<std::pair<int32_t, BRISCA_ALARM_MESSAGE>> messages;
    static int OnMessage(int32_t login, const char* buf, int32_t len, void* user)
    {
        auto* self = static_cast<AlarmInbox*>(user);
        BRISCA_ALARM_MESSAGE m{};
        // Not an ASSERT, because gtest's fatal checks return without a value and cannot be used in
        // a function returning int.
        EXPECT_EQ(len, int32_t(sizeof m));
        std::memcpy(&m, buf, sizeof m);
        std::lock_guard<std::mutex> lock(self->mutex);
        self->messages.push_back({login, m});
        return 1;
    }
    size_t size()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return messages.size();
    }
};

}  // namespace

TEST_F(BriscaSite, AlarmsArriveOnlyBetweenOnAndOff)
{
    AlarmInbox inbox;
    Brisca_SetMessageCallback(&AlarmInbox::OnMessage, &inbox);
    const int32_t login = Login(0);
    ASSERT_GT(login, 0);
    sim.RaiseAlarm(0, 1, BRISCA_ALARM_MOTION, 0);
    // That nothing arrives cannot be waited for, so the test gives a stray alarm 300 ms to show
    // up. The same pause is used after listening has been stopped.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(inbox.size(), 0u);

    ASSERT_EQ(Brisca_StartAlarmListen(login), 1);
    EXPECT_EQ(sim.Observe(0).alarmListenersNow, 1);
    sim.RaiseAlarm(0, 1, BRISCA_ALARM_MOTION, 0);
    sim.RaiseAlarm(0, 3, BRISCA_ALARM_LOCAL_IO, 1);
    ASSERT_TRUE(WaitUntil([&] { return inbox.size() == 2; }, 2000));
    {
        std::lock_guard<std::mutex> lock(inbox.mutex);
        EXPECT_EQ(inbox.messages[0].first, login);
        EXPECT_EQ(inbox.messages[0].second.Channel, 1);
        EXPECT_EQ(inbox.messages[0].second.Type, BRISCA_ALARM_MOTION);
        EXPECT_EQ(inbox.messages[0].second.State, 0);
        EXPECT_GT(inbox.messages[0].second.Year, 2000);
        EXPECT_EQ(inbox.messages[1].second.Type, BRISCA_ALARM_LOCAL_IO);
        EXPECT_EQ(inbox.messages[1].second.State, 1);
    }
    EXPECT_GE(Brisca_StopAlarmListen(login), 0);
    sim.RaiseAlarm(0, 1, BRISCA_ALARM_MOTION, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(inbox.size(), 2u);
    // inbox is a local variable, so the library must forget its address before the test returns.
    Brisca_SetMessageCallback(nullptr, nullptr);
}

TEST_F(BriscaSite, AWrittenBlockReadsBackEqualAlsoAfterTheSimulatorRestarts)
{
    std::vector<uint8_t> block(214660);
    // The fixed seed gives the same bytes in each run, so a failure can be repeated, while the
    // contents are far from what a default block would hold.
    std::mt19937 random(7);
    for (uint8_t& b : block)
        b = uint8_t(random());
    int32_t login = Login(0);
    ASSERT_GT(login, 0);
    ASSERT_GE(Brisca_SetDevConfig(login, 97, 2, block.data(), int32_t(block.size()), 3000), 0);
    const uint8_t small[52] = {1, 2, 3};
    // The command number is above the largest int32_t, so it is cast and travels as the negative
    // number with the same bits.
    ASSERT_GE(Brisca_SetDevConfig(login, int32_t(0x8000019B), 0, small, sizeof small, 3000), 0);

    // The buffer is 100 bytes larger than expected and then cut to the length returned, so an
    // answer that is too long shows up as a difference. login is captured by reference: after the
    // restart below the lambda uses the new handle.
    auto readBack = [&](int32_t command, int32_t channel, size_t size) {
        std::vector<uint8_t> out(size + 100);
        int32_t returned = 0;
        EXPECT_GE(Brisca_GetDevConfig(login, command, channel, out.data(), int32_t(out.size()), &returned, 3000),
                  0);
        out.resize(size_t(returned));
        return out;
    };
    EXPECT_EQ(readBack(97, 2, block.size()), block);
    // Another channel of the same command keeps its default.
    EXPECT_NE(readBack(97, 1, block.size()), block);

    sim.Stop();
    std::string error;
    // Started again from the same site specification, built in SetUp on a folder in the temporary
    // home, so the blocks can outlast the stop.
    ASSERT_TRUE(sim.Start(site, &error)) << error;
    login = Login(0);
    ASSERT_GT(login, 0);
    EXPECT_EQ(readBack(97, 2, block.size()), block);
    EXPECT_EQ(readBack(int32_t(0x8000019B), 0, 52), std::vector<uint8_t>(small, small + 52));

    // Plausible defaults: the login block names the device, command 98 counts its channels.
    std::vector<uint8_t> info = readBack(9, -1, 1092);
    ASSERT_EQ(info.size(), 1092u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(info.data())), site.devices[0].name);
    std::vector<uint8_t> counts = readBack(98, -1, 2624);
    int32_t channels = 0;
    std::memcpy(&channels, counts.data() + 4, 4);
    // The two analog channels and the digital one of device 0.
    EXPECT_EQ(channels, 3);
    // A buffer too small for the block, and a channel the device lacks.
    int32_t returned = 0;
    // 100 bytes are offered for a block of 1092, and the call refuses instead of returning a part
    // of it.
    EXPECT_EQ(Brisca_GetDevConfig(login, 9, -1, info.data(), 100, &returned, 3000), BRISCA_ERR_BAD_ARGUMENT);
    EXPECT_EQ(Brisca_GetDevConfig(login, 9, 7, info.data(), 1092, &returned, 3000), BRISCA_ERR_CHANNEL);
}

TEST_F(BriscaSite, TheNextWriteAnswersTheResultTheFaultGives)
{
    const int32_t login = Login(1);
    ASSERT_GT(login, 0);
    const uint8_t block[32] = {9, 9, 9};
    // The fault is used up by a single write, so it is set anew before each write it is meant for.
    sim.AnswerNextWrite(1, BRISCA_ERR_NEEDS_RESTART);
    EXPECT_EQ(Brisca_SetDevConfig(login, 134, -1, block, sizeof block, 3000), BRISCA_ERR_NEEDS_RESTART);
    sim.AnswerNextWrite(1, BRISCA_ERR_TIMEOUT);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Brisca_SetDevConfig(login, 133, -1, block, sizeof block, 500), BRISCA_ERR_TIMEOUT);
    // The lost write must use up its timeout of 500 ms; 20 ms are left as slack for the clocks.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(480));
    // The fault is used up; "needs restart" kept its block, the lost write did not.
    EXPECT_GE(Brisca_SetDevConfig(login, 135, -1, block, sizeof block, 3000), 0);
    uint8_t out[64];
    int32_t returned = 0;
    EXPECT_GE(Brisca_GetDevConfig(login, 134, -1, out, sizeof out, &returned, 3000), 0);
    EXPECT_EQ(returned, 32);
    EXPECT_EQ(out[0], 9);
    EXPECT_GE(Brisca_GetDevConfig(login, 133, -1, out, sizeof out, &returned, 3000), 0);
    // out still held a 9 from the read of command 134, so the 0 comes from this read and shows
    // that the lost block was not stored.
    EXPECT_EQ(out[0], 0);
    // Commands 134 and 135 are counted; the write of 133 that timed out is not.
    EXPECT_EQ(sim.Observe(1).configWrites, 2);
}

TEST_F(BriscaSite, TheLanSearchFindsTheFourDevices)
{
    struct Found {
        std::mutex mutex;
        std::vector<BRISCA_SEARCH_ENTRY> entries;
        // The thread that delivered the last entry. The test expects it to differ from its own,
        // which is why the entries are guarded by a mutex.
        std::thread::id thread;
        static void OnDevice(const BRISCA_SEARCH_ENTRY* e, void* context)
        {
            auto* self = static_cast<Found*>(context);
            std::lock_guard<std::mutex> lock(self->mutex);
            self->entries.push_back(*e);
            self->thread = std::this_thread::get_id();
        }
    } found;
    ASSERT_EQ(Brisca_StartSearchDevice(&Found::OnDevice, &found, 500), 1);
    // Longer than the 500 ms of the search, so all the answers are in before they are counted.
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    {
        std::lock_guard<std::mutex> lock(found.mutex);
        // Exactly four, so a device that is reported twice fails here as well.
        ASSERT_EQ(found.entries.size(), 4u);
        EXPECT_NE(found.thread, std::this_thread::get_id());
        for (int i = 0; i < 4; ++i) {
            const devsim::DeviceSpec d = sim.device(i);
            bool seen = false;
            for (const BRISCA_SEARCH_ENTRY& e : found.entries) {
                char address[16];
                std::snprintf(address, sizeof address, "%d.%d.%d.%d", e.Address[0], e.Address[1], e.Address[2],
                              e.Address[3]);
                if (d.address == address) {
                    seen = true;
                    EXPECT_STREQ(e.Mac, d.mac.c_str());
                    EXPECT_STREQ(e.SerialNumber, d.serial.c_str());
                    EXPECT_EQ(e.TcpPort, d.port);
                    EXPECT_EQ(e.Channels, d.totalChannels());
                }
            }
            EXPECT_TRUE(seen) << d.address;
        }
    }
    // The buffer form: whole 240-byte entries, never more than the buffer holds.
    std::vector<char> buffer(3 * sizeof(BRISCA_SEARCH_ENTRY) + 100);
    int32_t bytes = 0;
    ASSERT_EQ(Brisca_SearchDevice(buffer.data(), int32_t(buffer.size()), &bytes, 400), 1);
    EXPECT_EQ(bytes, int32_t(3 * sizeof(BRISCA_SEARCH_ENTRY)));
    // A hung device answers no search.
    sim.SetAnswering(0, false);
    // Now there is room for ten entries, so the three that come back are due to the silent device
    // and not to the size of the buffer.
    buffer.assign(10 * sizeof(BRISCA_SEARCH_ENTRY), 0);
    ASSERT_EQ(Brisca_SearchDevice(buffer.data(), int32_t(buffer.size()), &bytes, 400), 1);
    EXPECT_EQ(bytes, int32_t(3 * sizeof(BRISCA_SEARCH_ENTRY)));
}

TEST_F(BriscaSite, ANetworkChangeByBroadcastMovesTheDeviceItsMacNames)
{
    // A copy taken before the change: d keeps the old address, while sim.device(3) gives the
    // current one further down.
    const devsim::DeviceSpec d = sim.device(3);
    const std::string moved = devsim::OffsetAddress(sim.device(0).address, 40);
    BRISCA_NETCONFIG config{};
    std::snprintf(config.Mac, sizeof config.Mac, "%s", d.mac.c_str());
    std::snprintf(config.UserName, sizeof config.UserName, "%s", d.user.c_str());
    std::snprintf(config.Password, sizeof config.Password, "%s", "wrong");
    devproto::ParseIPv4(moved, &config.Address);
    devproto::ParseIPv4("255.0.0.0", &config.Mask);
    config.TcpPort = d.port;
    // Tried with a wrong password first, when the MAC already matches: the device answers with a
    // refusal rather than staying silent.
    EXPECT_EQ(Brisca_SetConfigByBroadcast(BRISCA_CMD_NETCONFIG, -1, &config, sizeof config, 1000),
              BRISCA_ERR_PASSWORD);
    std::snprintf(config.Password, sizeof config.Password, "%s", d.password.c_str());
    EXPECT_GE(Brisca_SetConfigByBroadcast(BRISCA_CMD_NETCONFIG, -1, &config, sizeof config, 1000), 0);
    ASSERT_TRUE(WaitUntil([&] { return sim.device(3).address == moved; }, 2000));
    BRISCA_DEVICEINFO info{};
    int32_t error = 0;
    // Logging in is repeated, since the device may not accept connections at its new address at
    // once.
    ASSERT_TRUE(WaitUntil(
        [&] {
            const int32_t login = Brisca_Login(moved.c_str(), d.port, d.user.c_str(), d.password.c_str(), &info,
                                               &error, 0);
            return login > 0;
        },
        2000));
    EXPECT_STREQ(info.Mac, d.mac.c_str());
    // A MAC that no device has gets no answer.
    std::snprintf(config.Mac, sizeof config.Mac, "%s", "02:00:00:00:00:99");
    // Nobody refuses a MAC that matches no device, so the call can only run out its 300 ms.
    EXPECT_EQ(Brisca_SetConfigByBroadcast(BRISCA_CMD_NETCONFIG, -1, &config, sizeof config, 300),
              BRISCA_ERR_TIMEOUT);
}

TEST_F(BriscaSite, ARebootDropsTheLinkAndTheDeviceAnswersAgainAfterItsDelay)
{
    const int32_t login = Login(1);
    ASSERT_GT(login, 0);
    ASSERT_EQ(Brisca_Reboot(login, 0, 4000), 1);
    ASSERT_TRUE(WaitUntil([&] { return !Disconnects().empty(); }, 2000));
    EXPECT_EQ(Disconnects()[0], login);
    {
        std::lock_guard<std::mutex> lock(mutex);
        ASSERT_FALSE(statuses.empty());
        // The first status of this login is the announcement that the device is going down.
        EXPECT_EQ(statuses[0], std::make_pair(login, int32_t(BRISCA_STATUS_GOING_DOWN)));
    }
    int32_t error = 0;
    // Has to run while the device is still away; the loop two lines below then tries until it is
    // back.
    EXPECT_EQ(Login(1, &error), 0);  // still down
    EXPECT_EQ(error, BRISCA_ERR_NOT_FOUND);
    EXPECT_TRUE(WaitUntil([&] { return Login(1) > 0; }, 3000));
    EXPECT_EQ(sim.Observe(1).reboots, 1);
}

namespace {

struct UpgradeProgress {
    std::mutex mutex;
    std::vector<std::pair<int32_t, int32_t>> steps;  // (total, sent)
    int32_t handle = 0;
    static void OnProgress(int32_t, int32_t handle, int32_t total, int32_t sent, void* user)
    {
        auto* self = static_cast<UpgradeProgress*>(user);
        std::lock_guard<std::mutex> lock(self->mutex);
        self->steps.push_back({total, sent});
        self->handle = handle;
    }
    // Returns a copy made under the lock, so a test can look through the steps while more are
    // being reported.
    std::vector<std::pair<int32_t, int32_t>> Steps()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return steps;
    }
    // A step with total 0 carries a reason from the device and is not the end. After a refusal the
    // steps finish with (0, -11810) and then (102400, failed), and only the second one counts
    // here.
    bool Ended()
    {
        const auto s = Steps();
        return !s.empty() && s.back().first > 0 &&
               (s.back().second == BRISCA_UPGRADE_SENT_DONE || s.back().second == BRISCA_UPGRADE_SENT_FAILED);
    }
};

// The stream is closed when the function returns, so the file is complete before its path is
// handed to an upgrade.
std::string WriteFirmware(const QString& folder, size_t bytes)
{
    const std::string path = (folder + "/firmware.bin").toStdString();
    std::ofstream file(path, std::ios::binary);
    std::vector<char> image(bytes, 'x');
    file.write(image.data(), std::streamsize(image.size()));
    return path;
}

}  // namespace

TEST_F(BriscaSite, AnUpgradeReportsTheBytesSentThenTheWritingAndRestartsTheDevice)
{
    UpgradeProgress progress;
    // 307217 bytes, which is no multiple of 1024, so the end of the file is not on a round block
    // boundary.
    const int32_t total = 300 * 1024 + 17;
    const std::string path = WriteFirmware(home.path(), size_t(total));
    const int32_t login = Login(2);
    ASSERT_GT(login, 0);
    const int32_t upgrade = Brisca_Upgrade(login, path.c_str(), 0, &UpgradeProgress::OnProgress, &progress);
    ASSERT_GT(upgrade, 0);
    EXPECT_NE(Brisca_GetUpgradeState(upgrade), BRISCA_UPGRADE_FAILED);
    ASSERT_TRUE(WaitUntil([&] { return progress.Ended(); }, 10000));
    EXPECT_EQ(Brisca_GetUpgradeState(upgrade), BRISCA_UPGRADE_DONE);
    {
        // Steps() locks the mutex itself, so the copy has to be made before the lock on the next
        // line; the other way round the test would block on itself.
        const auto steps = progress.Steps();
        std::lock_guard<std::mutex> lock(progress.mutex);
        EXPECT_EQ(progress.handle, upgrade);
        // Bytes first, rising to the whole file; then percents written, rising to 100; then the end.
        size_t i = 0;
        // i runs on through all three phases. This loop takes the steps whose total is the file
        // size, and each must report more bytes than the one before, starting above 0.
        for (int32_t last = 0; i < steps.size() && steps[i].first == total && steps[i].second >= 0; ++i) {
            EXPECT_GT(steps[i].second, last);
            last = steps[i].second;
        }
        ASSERT_GE(i, 4u);
        EXPECT_EQ(steps[i - 1].second, total);
        size_t writing = 0;
        // Starts from -1, so a first report of 0 percent is accepted.
        for (int32_t last = -1; i < steps.size() && steps[i].first == BRISCA_UPGRADE_WRITING_TOTAL; ++i, ++writing) {
            EXPECT_GT(steps[i].second, last);
            last = steps[i].second;
        }
        ASSERT_GE(writing, 2u);
        EXPECT_EQ(steps[i - 1].second, 100);
        // Exactly one step is left after the two phases, the final one; anything reported in
        // between or afterwards fails here.
        ASSERT_EQ(i + 1, steps.size());
        EXPECT_EQ(steps[i], std::make_pair(total, int32_t(BRISCA_UPGRADE_SENT_DONE)));
    }
    // The device told it was going, then restarted with the new version.
    ASSERT_TRUE(WaitUntil([&] { return !Disconnects().empty(); }, 3000));
    {
        std::lock_guard<std::mutex> lock(mutex);
        ASSERT_FALSE(statuses.empty());
        EXPECT_EQ(statuses[0].second, BRISCA_STATUS_GOING_DOWN);
    }
    BRISCA_DEVICEINFO info{};
    // Repeated until the device is back, since it refuses logins during its restart.
    ASSERT_TRUE(WaitUntil([&] { return Login(2, nullptr, &info) > 0; }, 3000));
    EXPECT_STREQ(info.Version, "V1.0.1");
    EXPECT_EQ(sim.Observe(2).upgrades, 1);
    EXPECT_EQ(Brisca_CloseUpgradeHandle(upgrade), 1);
    // Once closed, the handle is unknown to the library, although the upgrade itself had
    // succeeded.
    EXPECT_EQ(Brisca_GetUpgradeState(upgrade), BRISCA_ERR_NO_HANDLE);
    EXPECT_EQ(Brisca_Upgrade(login, "/no/such/file", 0, nullptr, nullptr), 0);
}

TEST_F(BriscaSite, AFirmwareTheDeviceRefusesWhileWritingEndsWithItsCodeAndKeepsTheDevice)
{
    UpgradeProgress progress;
    const std::string path = WriteFirmware(home.path(), 100 * 1024);
    const int32_t login = Login(1);
    ASSERT_GT(login, 0);
    sim.RefuseNextUpgrade(1, -11810);
    const int32_t upgrade = Brisca_Upgrade(login, path.c_str(), 0, &UpgradeProgress::OnProgress, &progress);
    ASSERT_GT(upgrade, 0);
    ASSERT_TRUE(WaitUntil([&] { return progress.Ended(); }, 10000));
    const auto steps = progress.Steps();
    ASSERT_GE(steps.size(), 2u);
    // The refusal comes as two steps: first the device's own code with total 0, then the end
    // marker with the file size.
    EXPECT_EQ(steps[steps.size() - 2], std::make_pair(0, -11810)) << "the device's reason";
    EXPECT_EQ(steps.back(), std::make_pair(100 * 1024, int32_t(BRISCA_UPGRADE_SENT_FAILED)));
    EXPECT_EQ(Brisca_GetUpgradeState(upgrade), BRISCA_UPGRADE_FAILED);
    // No restart, the old version; and the next firmware is taken.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_TRUE(Disconnects().empty());
    EXPECT_EQ(sim.Observe(1).upgrades, 0);
    UpgradeProgress again;
    // Uses the same login as the refused upgrade, which shows that the connection outlived the
    // refusal.
    ASSERT_GT(Brisca_Upgrade(login, path.c_str(), 0, &UpgradeProgress::OnProgress, &again), 0);
    ASSERT_TRUE(WaitUntil([&] { return again.Ended(); }, 10000));
    EXPECT_EQ(again.Steps().back().second, BRISCA_UPGRADE_SENT_DONE);
}

TEST_F(BriscaSite, PtzPresetsToursClockAndTalkReachTheDevice)
{
    const int32_t login = Login(0);
    ASSERT_GT(login, 0);
    EXPECT_EQ(Brisca_PTZControl(login, 0, 2, 0, 4), 1);
    // The order of these calls matters. Command 19 fails for preset 5 until command 17 has run for
    // it, and command 28 works only as long as that preset, added by command 26, has not been
    // taken away by command 18.
    EXPECT_LT(Brisca_PTZControlEx(login, 0, 19, 5, 0, 0, 0), 0);  // no preset 5 yet
    EXPECT_EQ(Brisca_PTZControlEx(login, 0, 17, 5, 0, 0, 0), 1);
    EXPECT_EQ(Brisca_PTZControlEx(login, 0, 19, 5, 0, 0, 0), 1);
    EXPECT_EQ(Brisca_PTZControlEx(login, 0, 26, 0, 5, 3, 0), 1);
    EXPECT_EQ(Brisca_PTZControlEx(login, 0, 28, 1, 0, 0, 0), 1);
    EXPECT_EQ(Brisca_PTZControlEx(login, 0, 18, 5, 0, 0, 0), 1);
    EXPECT_LT(Brisca_PTZControlEx(login, 0, 28, 1, 0, 0, 0), 0);  // the tour lost its only point
    BRISCA_PTZ_POSITION position{10, 20, 3, 0, {}};
    EXPECT_EQ(Brisca_PTZPosition(login, 1, &position), 1);
    EXPECT_EQ(Brisca_PTZControl(login, 9, 0, 0, 1), BRISCA_ERR_CHANNEL);
    const devsim::DeviceObservations o = sim.Observe(0);
    // All ten calls above are recorded, including the three that were refused. The position call
    // is the ninth, hence index 8 below.
    ASSERT_EQ(o.ptz.size(), 10u);
    EXPECT_EQ(o.ptz[8].op, 2);
    EXPECT_EQ(o.ptz[8].a, 10);
    EXPECT_EQ(o.ptz[8].command, 31);

    // The fourth field is the weekday: 17 May 2024 is a Friday, 5 when counted from Sunday as 0.
    // The hour, 13, comes after it.
    BRISCA_TIME t{2024, 5, 17, 5, 13, 45, 30, 0};
    EXPECT_EQ(Brisca_SetDeviceTime(login, &t), 1);
    ASSERT_EQ(sim.Observe(0).timeSets.size(), 1u);
    EXPECT_EQ(sim.Observe(0).timeSets[0].time.minute, 45);
    EXPECT_EQ(sim.Observe(0).timeSets[0].weekday, 5);

    struct Talk {
        std::atomic<int> frames{0};
        std::atomic<int> codec{0};
        static void OnAudio(int32_t, const char*, int32_t len, int32_t codec, void* user)
        {
            auto* self = static_cast<Talk*>(user);
            self->codec = codec;
            // Counts only frames of full length, 8 bytes of header and 160 of sound.
            if (len == 8 + 160)
                ++self->frames;
        }
    } talk;
    const int32_t handle = Brisca_StartVoiceTalk(login, &Talk::OnAudio, &talk);
    ASSERT_GT(handle, 0);
    std::vector<char> frame(8 + 160, 0);
    frame[2] = 1;
    frame[3] = char(0xF0);
    frame[4] = 14;  // A-law
    frame[5] = 2;
    frame[6] = char(160);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(Brisca_VoiceTalkSend(handle, frame.data(), int32_t(frame.size())), 1);
    ASSERT_TRUE(WaitUntil([&] { return talk.frames == 5; }, 2000));
    EXPECT_EQ(talk.codec, 14);
    EXPECT_EQ(Brisca_StopVoiceTalk(handle), 1);
    // Sending on a stopped talk is refused, and the device's count stays at the five frames sent
    // before.
    EXPECT_EQ(Brisca_VoiceTalkSend(handle, frame.data(), int32_t(frame.size())), 0);
    EXPECT_EQ(sim.Observe(0).talkFrames, 5);
}

TEST_F(BriscaSite, TheDeviceLogComesInPagesOf128)
{
    const int32_t login = Login(1);
    ASSERT_GT(login, 0);
    BRISCA_LOG_QUERY query{};
    query.Start = BRISCA_LOG_TIME{2000, 1, 1, 0, 0, 0};
    query.End = BRISCA_LOG_TIME{2100, 1, 1, 0, 0, 0};
    auto page = std::make_unique<BRISCA_LOG_PAGE>();
    std::vector<int32_t> counts;
    std::string firstType, lastType;
    // Three rounds are expected; the limit of five ends the loop even if no short page ever comes.
    for (int i = 0; i < 5; ++i) {
        ASSERT_EQ(Brisca_GetDevConfigEx(login, &query, page.get(), sizeof *page, 4000), 1);
        counts.push_back(page->Count);
        if (i == 0)
            firstType = page->Entries[0].Type;
        // A page that is not full is the last one. With 301 entries the queries skip 0, 128 and
        // 256 and return 128, 128 and 45.
        if (page->Count < BRISCA_LOG_PAGE_ENTRIES) {
            if (page->Count > 0)
                lastType = page->Entries[page->Count - 1].Type;
            break;
        }
        query.Skip += page->Count;
    }
    // 300 entries of history and the login of this test.
    EXPECT_EQ(counts, (std::vector<int32_t>{128, 128, 45}));
    EXPECT_EQ(firstType, "Reboot");
    // The login made by this test comes last, so the pages run from the oldest entry to the
    // newest.
    EXPECT_EQ(lastType, "LogIn");
    EXPECT_GT(page->Entries[0].Time.Year, 2000);
    // Only the account entries.
    query.Kind = 6;
    // Skip still stands at 256 from the loop above and would pass over the first matches of the
    // new query.
    query.Skip = 0;
    ASSERT_EQ(Brisca_GetDevConfigEx(login, &query, page.get(), sizeof *page, 4000), 1);
    ASSERT_GT(page->Count, 0);
    const std::set<std::string> accountTypes = {"LogIn",     "LogOut",         "AccountRestore", "AddUser",
                                                "ModifyUser", "DeleteUser",     "ModifyPassword", "AddGroup",
                                                "DeleteGroup", "ModifyGroup"};
    for (int i = 0; i < page->Count; ++i)
        EXPECT_EQ(1u, accountTypes.count(page->Entries[i].Type)) << page->Entries[i].Type;
}

TEST_F(BriscaSite, RecordedTimePlaysBackAndDownloadsToItsEndMarker)
{
    struct Progress {
        std::mutex mutex;
        std::vector<int32_t> done;
        int32_t total = 0;
        // Atomic because OnData raises it without taking the mutex.
        std::atomic<int> frames{0};
        static void OnProgress(int32_t, int32_t total, int32_t done, void* user)
        {
            auto* self = static_cast<Progress*>(user);
            std::lock_guard<std::mutex> lock(self->mutex);
            self->total = total;
            self->done.push_back(done);
        }
        static void OnData(int32_t, int32_t, const uint8_t*, int32_t, void* user)
        {
            ++static_cast<Progress*>(user)->frames;
        }
        // A done value of -1 marks the end, for playback and download alike.
        bool ended()
        {
            std::lock_guard<std::mutex> lock(mutex);
            return !done.empty() && done.back() == -1;
        }
    };
    const int32_t login = Login(0);
    ASSERT_GT(login, 0);

    Progress played;
    BRISCA_PLAYCOND cond{1, {2024, 3, 1, 10, 0, 0}, {2024, 3, 1, 10, 0, 2}};
    const int32_t play = Brisca_PlayBackByTime(login, &cond, &Progress::OnData, &played, &Progress::OnProgress,
                                               &played);
    ASSERT_GT(play, 0);
    ASSERT_TRUE(WaitUntil([&] { return played.ended(); }, 5000));
    // The two seconds asked for, in milliseconds. At 25 pictures a second they hold 50 frames, and
    // up to two fewer are accepted.
    EXPECT_EQ(played.total, 2000);
    EXPECT_GE(played.frames, 48);
    EXPECT_LE(played.frames, 50);
    EXPECT_EQ(Brisca_StopPlayBack(play), 1);

    Progress fetched;
    BRISCA_FILEINFO file{};
    file.Channel = 0;
    std::snprintf(file.FileName, sizeof file.FileName, "%s", "ch00_20240301.h264");
    // This type has the weekday in fourth place, left at 0 here, so the range is 11:00:00 to
    // 11:00:20. The times of the playback condition above have no such field.
    file.Start = BRISCA_TIME{2024, 3, 1, 0, 11, 0, 0, 0};
    file.End = BRISCA_TIME{2024, 3, 1, 0, 11, 0, 20, 0};
    const std::string path = (home.path() + "/fetched.h264").toStdString();
    const auto start = std::chrono::steady_clock::now();
    const int32_t download = Brisca_GetFileByName(login, &file, path.c_str(), &Progress::OnProgress, &fetched, 0);
    ASSERT_GT(download, 0);
    ASSERT_TRUE(WaitUntil([&] { return fetched.ended(); }, 10000));
    // Twenty seconds of video, faster than real time.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_EQ(Brisca_StopGetFile(download), 1);
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    // The stream was opened at its end, so the position is the size of the file; a file that could
    // not be opened gives -1 and fails too.
    EXPECT_GT(in.tellg(), 100000);
    // The first stop released the handle, so a second one finds nothing to stop.
    EXPECT_EQ(Brisca_StopGetFile(download), 0);
    // Ends nine seconds before it starts. The call then returns 0 like other failures to start,
    // and the reason has to be asked for separately.
    BRISCA_PLAYCOND backwards{0, {2024, 3, 1, 10, 0, 9}, {2024, 3, 1, 10, 0, 0}};
    EXPECT_EQ(Brisca_PlayBackByTime(login, &backwards, nullptr, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(Brisca_GetLastError(), BRISCA_ERR_BAD_ARGUMENT);
}
