// The family-1 connection over the real Partola against simulated devices
// that speak the camera web services and RTSP.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "DeviceSimulator.h"
#include "NetUtil.h"
#include "OnvifConnect.h"
#include "PrivateFrame.h"
#include "SdkConnectSite.h"
#include "SimTestSite.h"
#include "TestSupport.h"
#include "setwerk_records.h"

namespace {

// What a stream delivered: the blocks (private header + access unit) and values.
struct StreamSink {
    // Guards blocks and values. The count is atomic, so a wait can poll it without taking the
    // lock.
    std::mutex mutex;
    std::vector<std::vector<uint8_t>> blocks;
    std::vector<int32_t> values;
    std::atomic<int> count{0};
    // To be set before the stream is opened, because the callback reads the pointer without a
    // lock.
    const std::atomic<int64_t>* clock = nullptr;  // the keep-alive clock, when watched
    std::atomic<int64_t> lastAt{0};               // its value when the last block came

    // Runs on the connection's side. The bytes are copied, so the checks can go through them after
    // the stream is closed, and the count rises only once block and value are both stored.
    static void TESSEL_CALL OnData(int32_t, int32_t value, const uint8_t* data, int32_t length, void* user)
    {
        auto* self = static_cast<StreamSink*>(user);
        if (self->clock)
            self->lastAt = self->clock->load();
        std::lock_guard<std::mutex> lock(self->mutex);
        self->blocks.emplace_back(data, data + length);
        self->values.push_back(value);
        ++self->count;
    }
};

class OnvifConnectSite : public ::testing::Test {
protected:
    // Device 0: a one-channel camera; 1: a four-channel recorder; 2: a
    // camera without a serial.
    void SetUp() override
    {
        site = devsim::MakeSite(3, (home.path() + "/state").toStdString());
        // The devices differ by their index: passwords "secret0" to "secret2" and 2, 3 and 4 alarm
        // inputs. The short reboot delay lets a test see a device both vanish and return within
        // its waits.
        for (devsim::DeviceSpec& d : site.devices) {
            d.family = DEV_FAC_ONVIF;
            d.password = "secret" + std::to_string(d.index);
            d.alarmIn = 2 + d.index;
            d.rebootDelayMs = 300;
        }
        site.devices[1].kind = 1;
        site.devices[1].channels = 4;
        // Without a serial the discovery has to make up an identifier, which the discovery test
        // works out for itself.
        site.devices[2].serial.clear();
        std::string error;
        ASSERT_TRUE(StartOnOwnLoopback(sim, site, &error)) << error;
        WriteSearchTargets(sim);  // no broadcast, no multicast: only the devices
        // Host names of the test ("camera<n>.test" is device n); no name server is asked.
        auto resolver = [this](const std::string& name, std::string* dotted) {
            for (int i = 0; i < sim.deviceCount(); ++i)
                if (name == "camera" + std::to_string(i) + ".test") {
                    *dotted = sim.device(i).address;
                    return true;
                }
            // An unknown name ends the login with 0 before any device is contacted.
            return false;
        };
        // The third argument replaces the keep-alive clock by the fixture's own, which stands
        // still until Step() moves it. Twenty-one seconds of silence thus take a test only as long
        // as the passes themselves.
        connection = std::make_unique<COnvifConnect>(PartolaApi(), resolver, [this] { return now.load(); });
        connection->SetStatusCallback(STATUS_CALLBACK_DISCONNECTION, AsStatusCallback(&Delivered::OnDisconnection),
                                      &delivered);
    }

    void TearDown() override
    {
        // The connection uses the clock, the resolver and the collector of this fixture, so it is
        // ended before anything else.
        connection.reset();
        sim.Stop();
    }

    Tessel_DeviceInfo Record(int index) const
    {
        const devsim::DeviceSpec d = sim.device(index);
        Tessel_DeviceInfo r{};
        std::snprintf(r.Adress, sizeof r.Adress, "%s", d.address.c_str());
        std::snprintf(r.UserName, sizeof r.UserName, "%s", d.user.c_str());
        std::snprintf(r.PassWord, sizeof r.PassWord, "%s", d.password.c_str());
        r.Port = d.port;
        r.DevFac = DEV_FAC_ONVIF;
        // A value that none of the tests expects, so a login that forgot to write its state would
        // be noticed.
        r.LoginState = 99;
        return r;
    }

    int32_t Login(int index, Tessel_DeviceInfo* result = nullptr)
    {
        Tessel_DeviceInfo ignored = Record(index);
        return connection->ConnectDevice(Record(index), result ? result : &ignored);
    }

    // Advances the keep-alive clock by one second and waits for its pass.
    void Step()
    {
        // Read before the clock moves; read afterwards, it could already include the pass that is
        // waited for, and the wait would run out.
        const int before = connection->keepAlivePasses();
        ++now;
        ASSERT_TRUE(WaitUntil([&] { return connection->keepAlivePasses() > before; }, 2000));
    }

    TempHome home;
    devsim::DeviceSimulator sim;
    devsim::SiteSpec site;
    Delivered delivered;
    // Atomic because the connection reads it from its own thread. The tests look only at
    // differences, so the starting value does not matter.
    std::atomic<int64_t> now{1700000000};
    std::unique_ptr<COnvifConnect> connection;
};

TEST_F(OnvifConnectSite, LoginTellsChannelCountsOfCameraAndRecorder)
{
    Tessel_DeviceInfo camera = Record(0);
    // Request and result are separate records, so what is checked below was written by the login.
    const int32_t cameraHandle = connection->ConnectDevice(Record(0), &camera);
    ASSERT_GT(cameraHandle, 0);
    EXPECT_EQ(camera.LoginState, LOGIN_STATE_LOGGED_IN);
    EXPECT_EQ(camera.Channel, 1);
    EXPECT_EQ(camera.DigitChannel, 0);
    // Device 0 was given 2 + 0 alarm inputs.
    EXPECT_EQ(camera.AlarmChannel, 2);

    Tessel_DeviceInfo recorder = Record(1);
    const int32_t recorderHandle = connection->ConnectDevice(Record(1), &recorder);
    ASSERT_GT(recorderHandle, 0);
    EXPECT_NE(recorderHandle, cameraHandle);
    EXPECT_EQ(recorder.LoginState, LOGIN_STATE_LOGGED_IN);
    // The recorder's four channels all count as plain channels and none as digital.
    EXPECT_EQ(recorder.Channel, 4);
    EXPECT_EQ(recorder.DigitChannel, 0);
    EXPECT_EQ(sim.Observe(1).loginsAccepted, 1);

    EXPECT_TRUE(connection->DisconnectDevice(cameraHandle));
    // The handle is gone after the first call, so the second one reports failure.
    EXPECT_FALSE(connection->DisconnectDevice(cameraHandle));
}

TEST_F(OnvifConnectSite, RefusedAndUnreachableLoginsGiveTheirStates)
{
    Tessel_DeviceInfo wrong = Record(0);
    std::snprintf(wrong.PassWord, sizeof wrong.PassWord, "not-it");
    Tessel_DeviceInfo result = wrong;
    EXPECT_LE(connection->ConnectDevice(wrong, &result), 0);
    EXPECT_EQ(result.LoginState, LOGIN_STATE_WRONG_PASSWORD);

    Tessel_DeviceInfo nobody = Record(0);
    // An address 20 beyond that of device 0, where none of the three devices listens.
    std::snprintf(nobody.Adress, sizeof nobody.Adress, "%s", devsim::OffsetAddress(sim.device(0).address, 20).c_str());
    result = nobody;
    EXPECT_LE(connection->ConnectDevice(nobody, &result), 0);
    EXPECT_EQ(result.LoginState, LOGIN_STATE_NOT_FOUND);

    Tessel_DeviceInfo unnamed = Record(0);
    std::snprintf(unnamed.Adress, sizeof unnamed.Adress, "nohost.test");
    EXPECT_EQ(connection->ConnectDevice(unnamed, &result), 0);
    Tessel_DeviceInfo named = Record(0);
    std::snprintf(named.Adress, sizeof named.Adress, "camera0.test");
    EXPECT_GT(connection->ConnectDevice(named, &result), 0) << "a host name is resolved first";
}

TEST_F(OnvifConnectSite, StreamDeliversH264ThatDecodes)
{
    const int32_t login = Login(0);
    ASSERT_GT(login, 0);
    StreamSink sink;
    const int32_t stream = connection->ConnectChanel(login, 0, 0, 0, &StreamSink::OnData, &sink);
    ASSERT_GT(stream, 0);
    // The lock is needed for values, and the count is tested first so that back() is never asked
    // of an empty list.
    ASSERT_TRUE(WaitUntil([&] {
        std::lock_guard<std::mutex> lock(sink.mutex);
        return sink.count >= 40 && sink.values.back() > 0;  // the data rate, after a second
    }, 10000));
    EXPECT_TRUE(connection->DisconnectChannel(stream, 0, 0));
    // Taken after the stream is closed, as the mark against which the check at the end looks for
    // late blocks.
    const int afterStop = sink.count;

    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
    AVCodecContext* decoder = avcodec_alloc_context3(codec);
    ASSERT_EQ(avcodec_open2(decoder, codec, nullptr), 0);
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    int decoded = 0, width = 0, height = 0;
    {
        std::lock_guard<std::mutex> lock(sink.mutex);
        ASSERT_EQ(sink.blocks.front()[3], 0xFC) << "the stream starts with a key frame";
        for (size_t i = 0; i < sink.blocks.size(); ++i) {
            std::vector<uint8_t>& b = sink.blocks[i];
            // The fourth byte tells the two headers apart: 0xFC starts a key frame with its own
            // header size, 0xFD any other frame.
            const size_t header = b[3] == 0xFC ? kPrivateKeyHeaderSize : kPrivateFrameHeaderSize;
            ASSERT_TRUE(b[0] == 0 && b[1] == 0 && b[2] == 1 && (b[3] == 0xFC || b[3] == 0xFD));
            uint32_t length = 0;
            // The last four bytes of either header hold the length of the access unit. They are
            // copied out because they need not be aligned for a direct read.
            std::memcpy(&length, b.data() + header - 4, 4);
            // Header and access unit fill the block exactly, so one block is one whole packet for
            // the decoder.
            ASSERT_EQ(length + header, b.size());
            // The packet only borrows the bytes; the block stays their owner.
            packet->data = b.data() + header;
            packet->size = int(length);
            ASSERT_EQ(avcodec_send_packet(decoder, packet), 0);
            // One packet may yield no frame or several, so the decoder is emptied each time before
            // it gets the next packet.
            while (avcodec_receive_frame(decoder, frame) == 0) {
                ++decoded;
                width = frame->width;
                height = frame->height;
            }
        }
    }
    // Fewer than the 40 blocks waited for, because the decoder is not flushed at the end and may
    // still hold some frames.
    EXPECT_GE(decoded, 30);
    EXPECT_EQ(width, devsim::kMainWidth);
    EXPECT_EQ(height, devsim::kMainHeight);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&decoder);

    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(sink.count, afterStop) << "no data after DisconnectChannel";
}

TEST_F(OnvifConnectSite, SilentStreamIsReportedEvery21SecondsUntilClosed)
{
    const int32_t login = Login(1);
    ASSERT_GT(login, 0);
    StreamSink sink;
    sink.clock = &now;
    // Channel 2 and stream 1 of the recorder, the same pair that is silenced further down.
    const int32_t stream = connection->ConnectChanel(login, 2, 1, 0, &StreamSink::OnData, &sink);
    ASSERT_GT(stream, 0);
    ASSERT_TRUE(WaitUntil([&] { return sink.count >= 5; }, 10000));
    // Thirty clock seconds go beyond the limit of 21, so a watch that ignored the arriving data
    // would report here.
    for (int i = 0; i < 30; ++i)
        Step();  // a live stream is never reported
    EXPECT_EQ(delivered.disconnectionCount(), 0u);

    sim.SilenceStream(1, 2, 1, true);
    // Starts at a count that cannot occur, so at least two readings 300 ms apart have to agree
    // before the stream counts as silent. Blocks still under way would otherwise move the time of
    // the last data.
    int last = -1;
    ASSERT_TRUE(WaitUntil([&] {  // no more data in 300 ms
        const int c = sink.count;
        const bool quiet = c == last;
        last = c;
        if (!quiet)
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        return quiet;
    }, 10000));
    // The cap of 40 steps keeps a missing report from looping forever; the checks below then fail
    // instead.
    for (int steps = 0; delivered.disconnectionCount() == 0 && steps < 40; ++steps)
        Step();
    const int64_t reportedAt = now;
    // Both times come from the stepped clock. The limit is 21 seconds, and one more is allowed for
    // a block that arrived just around a step.
    EXPECT_GE(reportedAt - sink.lastAt, 21);
    EXPECT_LE(reportedAt - sink.lastAt, 22);
    {
        std::lock_guard<std::mutex> lock(delivered.mutex);
        // The block ends before the next loop because disconnectionCount() takes the same mutex.
        ASSERT_EQ(delivered.disconnections.size(), 1u);
        // The report names the login and not the stream handle.
        EXPECT_EQ(delivered.disconnections[0], login);
    }
    // The count starts again with the first report, so the second one takes another 21 or 22
    // steps.
    int steps = 0;
    while (delivered.disconnectionCount() == 1 && steps < 40) {
        Step();
        ++steps;
    }
    EXPECT_GE(steps, 21);
    EXPECT_LE(steps, 22);

    // Resumed, the stream is live again and not reported.
    sim.SilenceStream(1, 2, 1, false);
    const int resumedFrom = sink.count;
    ASSERT_TRUE(WaitUntil([&] { return sink.count > resumedFrom + 3; }, 5000));
    for (int i = 0; i < 25; ++i) {
        // Each step waits for a new block first. The clock runs much faster than real time here,
        // and without this wait it could pass 21 seconds between two blocks of a live stream.
        const int before = sink.count;
        ASSERT_TRUE(WaitUntil([&] { return sink.count > before; }, 2000));
        Step();
    }
    EXPECT_EQ(delivered.disconnectionCount(), 2u);

    sim.SilenceStream(1, 2, 1, true);
    EXPECT_TRUE(connection->DisconnectChannel(stream, 0, 0));
    // More than twice the limit, so a stream still being watched would have been reported at least
    // twice.
    for (int i = 0; i < 45; ++i)
        Step();
    EXPECT_EQ(delivered.disconnectionCount(), 2u) << "a closed stream is not watched";
}

TEST_F(OnvifConnectSite, PtzCommandsArriveTranslated)
{
    const int32_t login = Login(0);
    ASSERT_GT(login, 0);
    PtzParams move;
    // The speed, which has to arrive unchanged as the first value of the move.
    move.p1 = 8;
    uint8_t preset[68] = {};
    preset[kPresetRecordPreset] = 3;
    EXPECT_TRUE(connection->PTZControl(login, 8, 0, &move, preset, 68, 0));
    EXPECT_TRUE(connection->PTZControl(login, 9, 0, &move, preset, 68, 0));
    EXPECT_TRUE(connection->PTZControl(login, 17, 0, &move, preset, 68, 0));  // set preset 3
    EXPECT_TRUE(connection->PTZControl(login, 19, 0, &move, preset, 68, 0));  // go to preset 3
    EXPECT_TRUE(connection->PTZControl(login, 18, 0, &move, preset, 68, 0));  // remove preset 3
    // The connection itself refuses this one. Seven calls are made, but only six requests reach
    // the camera.
    EXPECT_FALSE(connection->PTZControl(login, 19, 0, &move, preset, 68, 0)) << "preset 3 is gone";
    PtzParams stop;
    stop.stop = 1;
    EXPECT_TRUE(connection->PTZControl(login, 0, 0, &stop, preset, 68, 0));

    // The gone preset is never asked for: the camera knows no token for it.
    const std::vector<devsim::PtzCommand> seen = sim.Observe(0).ptz;
    ASSERT_EQ(seen.size(), 6u);
    // In order of the calls: 8 and 9 change places, 17, 19 and 18 each go down by one, and the
    // stop arrives as -1.
    const int expected[] = {9, 8, 16, 18, 17, -1};
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].op, devsim::kPtzOnvif);
        EXPECT_EQ(seen[i].command, expected[i]) << "request " << i;
    }
    EXPECT_EQ(seen[0].a, 8);  // full speed
    // Preset 3 (byte 1 of the preset record) went to the slot the camera chose.
    EXPECT_EQ(seen[2].a, 1);
    EXPECT_EQ(seen[3].a, 1);
    // The camera's head: the zoom was moved and stopped, preset 3 is gone.
    const devsim::PtzChannelView head = sim.Observe(0).ptzChannels.at(0);
    EXPECT_EQ(head.moving, -1);
    EXPECT_TRUE(head.presets.empty());

    // The numbers 15 and 16 go down by one like the preset commands, while 3 passes through
    // unchanged.
    EXPECT_EQ(COnvifConnect::TranslatePtzCommand(15), 14);
    EXPECT_EQ(COnvifConnect::TranslatePtzCommand(16), 15);
    EXPECT_EQ(COnvifConnect::TranslatePtzCommand(3), 3);
}

TEST_F(OnvifConnectSite, PresetsOfTheCameraKeepTheirNumbersAcrossLogins)
{
    PtzParams params;
    uint8_t preset[68] = {};
    // Writes the number into the shared preset record and sends the command, so each call carries
    // just the preset it names.
    auto ptz = [&](int32_t login, int command, int channel, int number) {
        preset[kPresetRecordPreset] = uint8_t(number);
        return connection->PTZControl(login, command, channel, &params, preset, 68, 0);
    };
    int32_t login = Login(1);
    ASSERT_GT(login, 0);
    // Sets 9 before 4 on purpose: on this head 9 takes slot 1 and 4 takes slot 2, so number and
    // slot cannot be confused.
    EXPECT_TRUE(ptz(login, 17, 2, 9));   // set preset 9 on the third channel
    EXPECT_TRUE(ptz(login, 17, 2, 4));
    EXPECT_TRUE(ptz(login, 17, 0, 4));   // another channel, another head
    EXPECT_TRUE(connection->DisconnectDevice(login));
    EXPECT_FALSE(ptz(login, 19, 2, 9)) << "logged out";

    // A new login has to find the same pairs again: 4 leads to slot 2 and 9 to slot 1.
    login = Login(1);
    ASSERT_GT(login, 0);
    EXPECT_TRUE(ptz(login, 19, 2, 4));
    EXPECT_EQ(sim.Observe(1).ptz.back().a, 2) << "preset 4 of channel 2 is that head's second";
    EXPECT_TRUE(ptz(login, 19, 2, 9));
    EXPECT_EQ(sim.Observe(1).ptz.back().a, 1);
    // The same number on the first channel leads to slot 1, since each channel's head has its own
    // presets.
    EXPECT_TRUE(ptz(login, 19, 0, 4));
    EXPECT_EQ(sim.Observe(1).ptz.back().a, 1);
    EXPECT_FALSE(ptz(login, 19, 1, 4)) << "the second channel has no presets";
}

TEST_F(OnvifConnectSite, SetTimeAndRebootReachTheDevice)
{
    const int32_t login = Login(0);
    ASSERT_GT(login, 0);
    const std::time_t before = std::time(nullptr);
    EXPECT_EQ(connection->SyncDeviceTime(login), 1);
    const devsim::DeviceObservations seen = sim.Observe(0);
    ASSERT_EQ(seen.timeSets.size(), 1u);
    const devsim::TimeSet& set = seen.timeSets[0];
    EXPECT_TRUE(set.utc);
    // tm counts years from 1900 and months from 0. timegm then reads the fields as UTC, where
    // mktime would shift them by the local zone.
    std::tm tm{};
    tm.tm_year = set.time.year - 1900;
    tm.tm_mon = set.time.month - 1;
    tm.tm_mday = set.time.day;
    tm.tm_hour = set.time.hour;
    tm.tm_min = set.time.minute;
    tm.tm_sec = set.time.second;
    // Two seconds are allowed for the time that passes between reading the clock and the arrival
    // at the device.
    EXPECT_LE(std::labs(long(timegm(&tm) - before)), 2L);
    std::tm local{};
    localtime_r(&before, &local);
    // The zone offset at that very moment, summer time included, turned from seconds into minutes:
    // 3600 gives 60.
    EXPECT_EQ(set.biasMinutes, int(local.tm_gmtoff / 60));

    EXPECT_TRUE(connection->RebootDevice(login));
    EXPECT_EQ(sim.Observe(0).reboots, 1);
    // Waiting for the device to go offline comes first; otherwise the next wait could succeed
    // before the reboot has begun.
    EXPECT_TRUE(WaitUntil([&] { return !sim.Observe(0).online; }, 3000));
    EXPECT_TRUE(WaitUntil([&] { return sim.Observe(0).online; }, 3000));
    EXPECT_GT(Login(0), 0) << "the device is back";
}

TEST_F(OnvifConnectSite, ACameraThatGoesAwayWithoutAStreamIsReportedOnce)
{
    const int32_t login = Login(0);
    const int32_t other = Login(1);
    ASSERT_GT(login, 0);
    ASSERT_GT(other, 0);
    EXPECT_EQ(connection->SyncDeviceTime(login), 1);
    sim.PowerOff(0);
    // Counts the reports for one handle, so the two logins can be judged apart.
    auto reports = [&](int32_t handle) {
        std::lock_guard<std::mutex> lock(delivered.mutex);
        return int(std::count(delivered.disconnections.begin(), delivered.disconnections.end(), handle));
    };
    // The fixture's clock is not stepped in this test, so the loss has to be noticed in real time;
    // hence the long limit.
    ASSERT_TRUE(WaitUntil([&] { return reports(login) == 1; }, 30000)) << "the lost camera was never noticed";
    // The clock read of the next watches finds it still gone: no second report.
    QThread::msleep(6000);
    EXPECT_EQ(reports(login), 1);
    EXPECT_EQ(reports(other), 0) << "the camera that answers is not reported";
    // The handle still exists, but the call has to fail when the device does not answer.
    EXPECT_LT(connection->SyncDeviceTime(login), 1) << "the camera did not take the time";
    ASSERT_TRUE(sim.PowerOn(0));
    EXPECT_GT(Login(0), 0) << "the camera is back";
}

TEST_F(OnvifConnectSite, DiscoveryFindsTheDevicesOfTheTargets)
{
    std::vector<Tessel_LanDeviceInfo> records(128);
    // Goes in as the number of records there is room for and comes out as the number filled.
    int32_t count = 128;
    ASSERT_TRUE(connection->SearchLanDevice(records.data(), 50, &count, 1000));
    ASSERT_EQ(count, 3);
    for (int i = 0; i < count; ++i) {
        const Tessel_LanDeviceInfo& r = records[size_t(i)];
        // Devices may answer in any order, so each record is matched by its address before its
        // other fields are compared.
        int index = -1;
        for (int d = 0; d < sim.deviceCount(); ++d)
            if (sim.device(d).address == r.Adress)
                index = d;
        ASSERT_GE(index, 0) << r.Adress;
        const devsim::DeviceSpec d = sim.device(index);
        EXPECT_STREQ(r.DevName, d.address.c_str());
        EXPECT_STREQ(r.MAC, d.mac.c_str());
        EXPECT_EQ(r.Port, d.port);
        EXPECT_EQ(r.SearchWords2[0], 1);
        EXPECT_EQ(r.SearchWords2[1], index == 1 ? PARTOLA_KIND_RECORDER : PARTOLA_KIND_CAMERA);
        // A device with a serial shows it as it is, and only the one without goes on to the
        // computed identifier.
        if (!d.serial.empty()) {
            EXPECT_STREQ(r.Clound, d.serial.c_str());
            continue;
        }
        // MAC as a number plus 5, twelve hex digits, middle of its MD5.
        std::string digits;
        for (char c : d.mac)
            if (c != ':')
                digits += c;
        char text[16];
        // For the MAC 00:00:00:00:00:0a the number is 10, plus 5 makes 15, and the text is
        // "00000000000f". The leading zeros matter because the text is hashed.
        std::snprintf(text, sizeof text, "%012llx", std::stoull(digits, nullptr, 16) + 5);
        const QByteArray md5 = QCryptographicHash::hash(QByteArray(text), QCryptographicHash::Md5).toHex();
        // Takes characters 8 to 23 of the 32 hex digits.
        EXPECT_EQ(std::string(r.Clound), md5.mid(8, 16).toStdString());
    }

    int32_t small = 1;
    ASSERT_TRUE(connection->SearchLanDevice(records.data(), 50, &small, 500));
    EXPECT_EQ(small, 1) << "never more than the records hold";
    // With no room for even one record the search counts as failed.
    int32_t none = 0;
    EXPECT_FALSE(connection->SearchLanDevice(records.data(), 50, &none, 100));
}

TEST_F(OnvifConnectSite, KeyFrameRequestsAndSwitchesNeedALogin)
{
    const int32_t login = Login(1);
    ASSERT_GT(login, 0);
    // Channels count from 0, so 3 is the recorder's last one and 4 is already outside.
    EXPECT_EQ(connection->ForwardCommand(login, 3, 1), 1);
    EXPECT_EQ(connection->ForwardCommand(login, 4, 0), 0) << "no such channel";
    EXPECT_TRUE(connection->SetOnOff(login, true));
    EXPECT_TRUE(connection->SetOnOff(login, false));
    EXPECT_TRUE(connection->DisconnectDevice(login));
    EXPECT_EQ(connection->ForwardCommand(login, 0, 0), 0);
    EXPECT_FALSE(connection->SetOnOff(login, true));
    EXPECT_FALSE(connection->RebootDevice(login));
    // The refusal after logout happens in the connection, so the device never saw a reboot
    // request.
    EXPECT_EQ(sim.Observe(1).reboots, 0);
}

TEST_F(OnvifConnectSite, ConfigurationIsNotCarried)
{
    char buffer[16] = {};
    int32_t returned = 0;
    // Bad arguments are sorted out first: a null buffer or a -1 in the fourth place gives -1, and
    // only a well-formed call gets the -25 for a service this family does not carry. No login is
    // needed for either answer.
    EXPECT_EQ(connection->SetConfig(1, 0, 10, 0, nullptr, 16), -1);
    EXPECT_EQ(connection->SetConfig(1, 0, 10, -1, buffer, 16), -1);
    EXPECT_EQ(connection->SetConfig(1, 0, 10, 0, buffer, 16), -25);
    EXPECT_EQ(connection->GetConfig(1, 0, 10, 0, buffer, 16, &returned), -25);
    EXPECT_FALSE(connection->ReservedCommand(0, 0, 0, 0, 0, 0, 0));
    EXPECT_EQ(connection->StartTalk(1, 0, nullptr, nullptr), -25);
    EXPECT_FALSE(connection->SendTalkData(1, buffer, 4));
    EXPECT_EQ(connection->GetUpgradeState(1), -1);
}

TEST_F(OnvifConnectSite, ServerClosingMidStreamEndsTheStreamCleanly)
{
    const int32_t login = Login(0);
    ASSERT_GT(login, 0);
    StreamSink sink;
    const int32_t stream = connection->ConnectChanel(login, 0, 1, 0, &StreamSink::OnData, &sink);
    ASSERT_GT(stream, 0);
    ASSERT_TRUE(WaitUntil([&] { return sink.count >= 5; }, 10000));
    sim.DropLinks(0);
    // Blocks already under way may still arrive after the links are cut, so the count is taken
    // only after this pause and compared after another.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const int after = sink.count;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(sink.count, after) << "the stream ended";
    // The handle stays valid after the far end has closed, and the caller still has to give it
    // back.
    EXPECT_TRUE(connection->DisconnectChannel(stream, 0, 0));
    // The camera has one channel, so channel 7 gives no stream handle.
    EXPECT_EQ(connection->ConnectChanel(login, 7, 0, 0, &StreamSink::OnData, &sink) > 0, false)
        << "no such channel";
}

// Opens `url` as a media prober does (RTSP over TCP, two seconds at most);
// true when it found the stream.
bool ProbeOpens(const std::string& url)
{
    AVFormatContext* format = nullptr;
    AVDictionary* options = nullptr;
    av_dict_set(&options, "rtsp_transport", "tcp", 0);
    // Given in microseconds.
    av_dict_set(&options, "timeout", "2000000", 0);
    // The stream is examined only if opening succeeded; after a failure the context is null.
    const bool opened = avformat_open_input(&format, url.c_str(), nullptr, &options) == 0 &&
                        avformat_find_stream_info(format, nullptr) >= 0 && format->nb_streams > 0;
    // Accepts a null context, so the failed case needs no branch. The dictionary is freed as well,
    // because options that were not used stay in it.
    avformat_close_input(&format);
    av_dict_free(&options);
    return opened;
}

TEST_F(OnvifConnectSite, ASavedRtspPortIsWhereTheCameraThenServesItsStream)
{
    const devsim::DeviceSpec camera = sim.device(0);
    // Until it is told otherwise, the camera serves RTSP one port above its web service.
    const int before = camera.port + 1;
    const std::string path = "/ch0/main";
    EXPECT_TRUE(ProbeOpens("rtsp://" + camera.address + ":" + std::to_string(before) + path));
    int moved = 0;
    {
        std::string error;
        // Port 0 lets the system choose a free port, and getsockname then tells which one it was.
        // The socket is closed again so that the camera can take the port over.
        const int free = devproto::ListenTcp(camera.address, 0, &error);
        ASSERT_GE(free, 0) << error;
        sockaddr_in bound{};
        socklen_t length = sizeof bound;
        getsockname(free, reinterpret_cast<sockaddr*>(&bound), &length);
        // The port comes in network byte order.
        moved = ntohs(bound.sin_port);
        ::close(free);
    }
    // The camera's RTSP record: on, at the new port.
    std::vector<uint8_t> rtsp(size_t(Setwerk_NetServiceSize(19)), 0);
    rtsp[0] = 1;
    // The port stands at byte 72 of the record as a four-byte number, and byte 0 switches the
    // service on. The remaining bytes stay zero.
    std::memcpy(rtsp.data() + 72, &moved, 4);
    ASSERT_EQ(devproto::kOk, sim.WriteConfig(0, Setwerk_NetServiceCommand(19), -1, rtsp));

    EXPECT_TRUE(ProbeOpens("rtsp://" + camera.address + ":" + std::to_string(moved) + path));
    // The stream has moved and is not served twice.
    EXPECT_FALSE(ProbeOpens("rtsp://" + camera.address + ":" + std::to_string(before) + path))
        << "the old port serves nothing";
    // The library's stream of the camera is opened where the camera now serves it.
    const int32_t login = Login(0);
    ASSERT_GT(login, 0);
    StreamSink sink;
    const int32_t stream = connection->ConnectChanel(login, 0, 0, 0, &StreamSink::OnData, &sink);
    ASSERT_GT(stream, 0);
    EXPECT_TRUE(WaitUntil([&] { return sink.count >= 5; }, 10000));
    EXPECT_TRUE(connection->DisconnectChannel(stream, 0, 0));
    // The camera's own description has to name the new port too.
    EXPECT_NE(sim.Describe(0).find(":" + std::to_string(moved)), std::string::npos) << sim.Describe(0);
}

}  // namespace
