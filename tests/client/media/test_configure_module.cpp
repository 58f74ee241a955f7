// The configuration module against the device simulator: PTZ presets, tours
// and moves, the device clock, the firmware upgrade and the login that a
// tour run makes first.
#include <QFile>

#include "ConfigureHandle.h"
#include "ConfigureMdl.h"
#include "ConfigureTestSite.h"

namespace {

// Fixture for tests that drive the configuration module in two ways: by posting raw request
// messages, or by calling CConfigureHandle and the client functions. The work is done
// asynchronously, so a test first waits with WaitUntil and only then reads the raised events, the
// data centre or the simulator's log. Raised events accumulate during a test, which is why later
// steps wait for a count of 2 or 3 and read the newest index.
class ConfigureModuleSite : public ConfigureSite {
protected:
    // Words are addressed by index. The pairs are written after code and kind, so a pair with one
    // of those two indexes would replace it. The text is copied with its terminator from word 14
    // on and has to fit in the words that remain.
    static void Post(int32_t code, int32_t kind, std::initializer_list<std::pair<int, int32_t>> words,
                     const char* text = nullptr)
    {
        ClientMessage m;
        m.words[kWordCode] = code;
        m.words[kWordKind] = kind;
        for (const auto& w : words)
            m.words[w.first] = w.second;
        if (text)
            std::strcpy(reinterpret_cast<char*>(&m.words[14]), text);
        PostClientMessage(m);
    }

    // Counts over the whole PTZ log, so an expected 1 also shows that the command was not sent
    // twice.
    size_t PtzSeen(int command)
    {
        size_t n = 0;
        for (const devsim::PtzCommand& c : sim.Observe(0).ptz)
            n += c.command == command ? 1 : 0;
        return n;
    }

};

TEST_F(ConfigureModuleSite, PresetSetAndRefusedRemovalReportTheDevicesAnswer)
{
    const int32_t id = LoggedInDevice();
    const QString key = CDataCenter::ChannelKey(id, 1);

    // Word 4 carries the channel, word 5 the command, word 10 the device id and word 11 the preset
    // number; the checks on the simulator's log below read the same values back.
    Post(MC_PTZ_PRESET_SET, MSG_REQUEST, {{4, 1}, {5, 17}, {6, 4}, {10, id}, {11, 5}}, "door");
    ASSERT_TRUE(WaitUntil([&] { return Of(EVENT_CAT_VIDEO, EVENT_PTZ_ANSWER).size() == 1; }));
    Raised set = Of(EVENT_CAT_VIDEO, EVENT_PTZ_ANSWER)[0];
    EXPECT_EQ(set.device, id);
    // In this event the channel field holds the outcome, not the channel: 1 for taken, 0 for
    // refused. The request also names channel 1, so only the refused removal further down, which
    // yields 0, tells the two meanings apart.
    EXPECT_EQ(set.channel, 1) << "the device took the preset";
    EXPECT_EQ(set.value, 17);
    const devsim::PtzCommand sent = sim.Observe(0).ptz.back();
    EXPECT_EQ(sent.command, 17);
    EXPECT_EQ(sent.channel, 1);
    EXPECT_EQ(sent.a, 5);

    // Preset 9 is known here but not on the device: the removal is refused.
    dc->SetPtzPreset(key, PtzPresetItem{9, "gate"});
    // A tour point on the same preset shows that a refused removal leaves the tours untouched as
    // well as the preset.
    dc->UpdatePtzTour(key, PtzTourPoint{9, 2}, 1);
    Post(MC_PTZ_PRESET_REMOVE, MSG_REQUEST, {{4, 1}, {5, 18}, {10, id}, {11, 9}});
    ASSERT_TRUE(WaitUntil([&] { return Of(EVENT_CAT_VIDEO, EVENT_PTZ_ANSWER).size() == 2; }));
    EXPECT_EQ(Of(EVENT_CAT_VIDEO, EVENT_PTZ_ANSWER)[1].channel, 0);
    EXPECT_EQ(Of(EVENT_CAT_VIDEO, EVENT_PTZ_ANSWER)[1].value, 18);
    // The local copy follows the device: it may drop a preset only after the device has accepted
    // the removal.
    EXPECT_TRUE(dc->FindPtzPreset(key, 9));
    EXPECT_EQ(dc->PtzTour(key, 1).size(), 1);

    // Preset 5 is on the device: removed there and here.
    dc->SetPtzPreset(key, PtzPresetItem{5, "door"});
    // The first request stored preset 5 in the simulator, so this removal is accepted, unlike the
    // one for preset 9.
    Post(MC_PTZ_PRESET_REMOVE, MSG_REQUEST, {{4, 1}, {5, 18}, {10, id}, {11, 5}});
    ASSERT_TRUE(WaitUntil([&] { return Of(EVENT_CAT_VIDEO, EVENT_PTZ_ANSWER).size() == 3; }));
    EXPECT_EQ(Of(EVENT_CAT_VIDEO, EVENT_PTZ_ANSWER)[2].channel, 1);
    EXPECT_FALSE(dc->FindPtzPreset(key, 5));
    EXPECT_TRUE(dc->FindPtzPreset(key, 9));
}

TEST_F(ConfigureModuleSite, LensMovesRaiseNothingWhileDirectionsDo)
{
    const int32_t id = LoggedInDevice();
    // The lens move goes first and the direction serves as a marker behind it. Messages are
    // handled in order, so an event for the lens move would come first and carry value 9 instead
    // of 2.
    Post(MC_PTZ_LENS, MSG_REQUEST, {{4, 0}, {5, 9}, {6, 3}, {10, id}});
    Post(MC_PTZ_DIRECTION, MSG_REQUEST, {{4, 0}, {5, 2}, {6, 4}, {10, id}, {12, 1}});
    ASSERT_TRUE(WaitUntil([&] { return Of(EVENT_CAT_VIDEO, EVENT_PTZ_ANSWER).size() == 1; }));
    EXPECT_EQ(Of(EVENT_CAT_VIDEO, EVENT_PTZ_ANSWER)[0].value, 2) << "only the direction answered";
    EXPECT_EQ(PtzSeen(9), 1u) << "the lens move reached the device";
    EXPECT_EQ(PtzSeen(2), 1u);
}

TEST_F(ConfigureModuleSite, ClockIsSetAndReportedOnlyWhenAsked)
{
    const int32_t id = LoggedInDevice();
    // A baseline, so that clock sets made before this point do not matter.
    const size_t before = sim.Observe(0).timeSets.size();
    CConfigureHandle::Instance()->SetDeviceTime(id, 1);
    ASSERT_TRUE(WaitUntil([&] { return Of(EVENT_CAT_CONFIG, EVENT_CLOCK_SET).size() == 1; }));
    EXPECT_EQ(Of(EVENT_CAT_CONFIG, EVENT_CLOCK_SET)[0].device, id);
    EXPECT_EQ(Of(EVENT_CAT_CONFIG, EVENT_CLOCK_SET)[0].extra, 1);
    EXPECT_EQ(sim.Observe(0).timeSets.size(), before + 1);

    CConfigureHandle::Instance()->SetDeviceTime(id, 0);
    // With 0 as second argument no event announces the end, so the simulator's log is the only
    // thing to wait on.
    ASSERT_TRUE(WaitUntil([&] { return sim.Observe(0).timeSets.size() == before + 2; }));
    // A marker behind the silent set: once its answer is in, nothing else came.
    CConfigureHandle::Instance()->SetDeviceTime(id + 100, 1);
    // Had the silent set raised an event, the second entry would name id and not id + 100.
    ASSERT_TRUE(WaitUntil([&] { return Of(EVENT_CAT_CONFIG, EVENT_CLOCK_SET).size() == 2; }));
    EXPECT_EQ(Of(EVENT_CAT_CONFIG, EVENT_CLOCK_SET)[1].device, id + 100);
    EXPECT_EQ(Of(EVENT_CAT_CONFIG, EVENT_CLOCK_SET)[1].extra, 0) << "an unknown device is not set";
}

TEST_F(ConfigureModuleSite, UpgradeReportsTheDevicesProgressAndARefusedStart)
{
    const int32_t id = LoggedInDevice();
    const QString firmware = home.path() + "/firmware.bin";
    {
        // The inner block closes the file, and so flushes it, before the upgrade reads it.
        QFile file(firmware);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(300 * 1024, 'f'));
    }
    CConfigureHandle::Instance()->SetDeviceUpGrade(0, id, firmware.toLocal8Bit().constData());
    // The number of progress events is not fixed, so the wait looks at the value of the last one.
    ASSERT_TRUE(WaitUntil([&] {
        const auto p = Of(EVENT_CAT_CONFIG, EVENT_UPGRADE_PROGRESS);
        return !p.empty() && p.back().value == TESSEL_UPGRADE_SENT_DONE;
    }, 15000));
    const std::vector<Raised> progress = Of(EVENT_CAT_CONFIG, EVENT_UPGRADE_PROGRESS);
    // The least possible is one report of bytes sent, one of percent written and the end.
    ASSERT_GE(progress.size(), 3u);
    size_t bytes = 0, percents = 0;
    // The channel field holds the total that value is measured against. It tells the kinds apart:
    // the percent total marks the writing phase, the file size of 307200 marks the sending, and
    // the last event is the end.
    for (size_t i = 0; i < progress.size(); ++i) {
        EXPECT_EQ(progress[i].device, id);
        EXPECT_NE(progress[i].extra, CConfigureMdl::kUpgradeFailedState);
        if (i + 1 == progress.size()) {
            EXPECT_EQ(progress[i].channel, 300 * 1024) << "the end names the file's size";
        } else if (progress[i].channel == TESSEL_UPGRADE_PERCENT_TOTAL) {
            ++percents;  // the device writes, in percent
            EXPECT_LE(progress[i].value, 100);
        } else {
            ++bytes;
            EXPECT_EQ(percents, 0u) << "every byte is sent before the writing";
            EXPECT_EQ(progress[i].channel, 300 * 1024) << "the file's size";
            // The first event has no predecessor. For later ones the predecessor is also a byte
            // report, because no percent report may come before one.
            if (i) {
                EXPECT_GE(progress[i].value, progress[i - 1].value) << "bytes sent only grow";
            }
        }
    }
    EXPECT_GE(bytes, 1u);
    EXPECT_GE(percents, 1u);

    // A file that does not exist: the start fails, and that is reported.
    const size_t seen = progress.size();
    CConfigureHandle::Instance()->SetDeviceUpGrade(0, id, "/nonexistent/firmware.bin");
    // The loop above found no failed state in the earlier events, so a match here can only stem
    // from this second start.
    ASSERT_TRUE(WaitUntil([&] {
        const auto p = Of(EVENT_CAT_CONFIG, EVENT_UPGRADE_PROGRESS);
        return !p.empty() && p.back().extra == CConfigureMdl::kUpgradeFailedState;
    }, 15000));
    EXPECT_EQ(Of(EVENT_CAT_CONFIG, EVENT_UPGRADE_PROGRESS).back().value, TESSEL_UPGRADE_SENT_FAILED)
        << "a start that fails ends the upgrade";
    EXPECT_GT(Of(EVENT_CAT_CONFIG, EVENT_UPGRADE_PROGRESS).size(), seen);
}

TEST_F(ConfigureModuleSite, TourRunOfANeverLoggedInDeviceLogsInOnceAndThenRuns)
{
    StartSite(1);
    // The login loop never reaches the device: its probes go unanswered;
    // those of a login the login module's message thread serves are answered.
    LoginEnvironment environment;
    // The answer depends on the calling thread, which keeps the periodic login out and still lets
    // a requested login through.
    environment.ping = [this](const char*, int) { return QThread::currentThread() == Login(); };
    environment.interfaces = [] { return QList<LocalInterface>(); };
    environment.clock = [] { return kClock; };
    // Set before the device is added, so that the login loop cannot probe it with other answers
    // first.
    CLoginDeviceMdl::SetEnvironment(environment);
    const int32_t id = Add(Record(0));
    // Gives the login loop time to try; the state must still be 0 afterwards, or the login counted
    // below would prove nothing.
    QThread::msleep(300);
    ASSERT_EQ(dc->GetLoginState(id), 0);
    const int attempts = sim.Observe(0).loginAttempts;

    Post(MC_PTZ_TOUR_RUN, MSG_REQUEST, {{4, 0}, {5, 28}, {6, 1}, {10, id}});
    ASSERT_TRUE(WaitUntil([&] { return Of(EVENT_CAT_VIDEO, EVENT_PTZ_ANSWER).size() == 1; }));
    EXPECT_EQ(sim.Observe(0).loginAttempts, attempts + 1) << "one login, by request 202";
    EXPECT_EQ(PtzSeen(28), 1u) << "then the tour command ran";
    EXPECT_EQ(Of(EVENT_CAT_VIDEO, EVENT_PTZ_ANSWER)[0].value, 28);
    EXPECT_EQ(Of(EVENT_CAT_VIDEO, EVENT_PTZ_ANSWER)[0].device, id);
}

TEST_F(ConfigureModuleSite, RecordsWithoutReaderOrWriterAnswerAsSuch)
{
    const int32_t id = LoggedInDevice();
    char record[16] = {7};
    // No buffer: no answer at all; the marker read behind it answers first.
    Tessel_Client_GetDeviceConfig(id, 0, 12, nullptr, 16, -1);
    // Channel 1 instead of 0 makes this read recognisable in the answer.
    Tessel_Client_GetDeviceConfig(id, 1, 12, record, 16, -1);
    ASSERT_TRUE(WaitUntil([&] { return Of(EVENT_CAT_CONFIG, EVENT_CONFIG_READ).size() == 1; }));
    const Raised read = Of(EVENT_CAT_CONFIG, EVENT_CONFIG_READ)[0];
    EXPECT_EQ(read.channel, 1);
    EXPECT_EQ(read.value, 12);
    // The answer carries the caller's own pointer, so the buffer has to stay alive until the event
    // has arrived.
    EXPECT_EQ(read.data1, reinterpret_cast<intptr_t>(record));
    // A read without a reader still reports success, while a write without a writer reports
    // API_NOT_SUPPORTED.
    EXPECT_EQ(read.extra, API_SUCCESS);
    EXPECT_EQ(record[0], 7) << "a type without reader leaves the buffer as it was";

    Tessel_Client_SetDeviceConfig(id, 0, 12, record, 16);
    ASSERT_TRUE(WaitUntil([&] { return Of(EVENT_CAT_CONFIG, EVENT_CONFIG_SAVED).size() == 1; }));
    // Checked without a wait of its own: the failure event has to be raised before the saved
    // event. The error code is in extra for the first and in data1 for the second.
    ASSERT_EQ(Of(EVENT_CAT_CONFIG, EVENT_CONFIG_FAILURE).size(), 1u);
    EXPECT_EQ(Of(EVENT_CAT_CONFIG, EVENT_CONFIG_FAILURE)[0].extra, API_NOT_SUPPORTED);
    EXPECT_EQ(Of(EVENT_CAT_CONFIG, EVENT_CONFIG_SAVED)[0].data1, API_NOT_SUPPORTED);
}

TEST_F(ConfigureModuleSite, DeviceFunctionsAreStoredFromTheDevice)
{
    const int32_t id = LoggedInDevice();
    QByteArray functions;
    Post(MC_DEVICE_FUNCTIONS, MSG_REQUEST, {{10, id}});
    // The test polls the data centre, since the stored record is the result it looks for.
    ASSERT_TRUE(WaitUntil([&] { return dc->GetDeviceFunctions(id, &functions); }));
    EXPECT_EQ(functions.size(), CDataCenter::kCapabilityRecordBytes);
}

TEST_F(ConfigureModuleSite, FirmwarePathTooLongForTheMessageIsRefusedNotCut)
{
    const int32_t id = LoggedInDevice();
    // The first 515 bytes name a real file; the whole path names none.
    QString folder = home.path();
    // Each round adds 101 characters and the loop ends at 395 to 495. That leaves 119 to 19
    // characters for the file name, which is never empty and stays within the usual limit for a
    // single name.
    while (folder.size() < 515 - 120)
        folder += "/" + QString(100, 'd');
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString firmware = folder + "/" + QString(515 - folder.size() - 1, 'a');
    // The limit counts bytes but QString counts UTF-16 units, so the encoded length is checked
    // too.
    ASSERT_EQ(firmware.toLocal8Bit().size(), 515);
    {
        QFile file(firmware);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(1024, 'f'));
    }
    // At 516 bytes this path, cut to 515, would name the real file and start an upgrade with it.
    const QByteArray longer = firmware.toLocal8Bit() + "b";
    CConfigureHandle::Instance()->SetDeviceUpGrade(0, id, longer.constData());
    ASSERT_TRUE(WaitUntil([&] { return Of(EVENT_CAT_CONFIG, EVENT_UPGRADE_PROGRESS).size() == 1; }));
    EXPECT_EQ(Of(EVENT_CAT_CONFIG, EVENT_UPGRADE_PROGRESS)[0].extra, CConfigureMdl::kUpgradeFailedState);
    EXPECT_EQ(sim.Observe(0).upgrades, 0);

    // The longest path that fits is carried whole.
    CConfigureHandle::Instance()->SetDeviceUpGrade(0, id, firmware.toLocal8Bit().constData());
    // Index 0 holds the refusal, so index 1 is the first event of this upgrade; its total of 1024
    // shows that the right file was opened.
    ASSERT_TRUE(WaitUntil([&] { return Of(EVENT_CAT_CONFIG, EVENT_UPGRADE_PROGRESS).size() >= 2; }));
    EXPECT_NE(Of(EVENT_CAT_CONFIG, EVENT_UPGRADE_PROGRESS)[1].extra, CConfigureMdl::kUpgradeFailedState);
    EXPECT_EQ(Of(EVENT_CAT_CONFIG, EVENT_UPGRADE_PROGRESS)[1].channel, 1024);
}

// Every device family numbers its login handles from 1: a camera of another
// family listed first with the same handle must not take the progress.
TEST_F(ConfigureModuleSite, UpgradeProgressGoesToTheDeviceOfTheUpgradingFamily)
{
    StartSite(1);
    Tessel_DeviceInfo camera = Record(0);
    camera.DevFac = DEV_FAC_ONVIF;
    camera.Port = 1;  // nothing listens: it never logs in
    SetFieldText(camera.Clound, "camera-of-another-family");
    SetFieldText(camera.MAC, "02:00:00:00:00:99");
    const int32_t cameraId = Add(camera);
    const int32_t id = LoggedInDevice(Record(0));
    {
        // The lock covers both lookups and the write, and the block releases it before the upgrade
        // starts.
        auto lock = dc->LockDevices();
        Tessel_DeviceInfo* device = dc->GetDeviceByID(id);
        Tessel_DeviceInfo* other = dc->GetDeviceByID(cameraId);
        ASSERT_TRUE(device && other);
        // Forces the clash: a search by handle alone would now find the camera first.
        other->LoginHandle = device->LoginHandle;
    }
    const QString firmware = home.path() + "/firmware.bin";
    {
        QFile file(firmware);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(300 * 1024, 'f'));
    }
    CConfigureHandle::Instance()->SetDeviceUpGrade(0, id, firmware.toLocal8Bit().constData());
    ASSERT_TRUE(WaitUntil([&] { return Of(EVENT_CAT_CONFIG, EVENT_UPGRADE_PROGRESS).size() >= 2; }, 15000));
    for (const Raised& r : Of(EVENT_CAT_CONFIG, EVENT_UPGRADE_PROGRESS))
        EXPECT_EQ(r.device, id) << "the progress of the family-0 device";
}

TEST_F(ConfigureModuleSite, UpgradeOfADeviceThatIsNotLoggedInFails)
{
    // This test adds no device, so 77 has no login. The request must still end in a failure event,
    // or a caller would wait forever.
    CConfigureHandle::Instance()->SetDeviceUpGrade(0, 77, "/tmp/firmware.bin");
    ASSERT_TRUE(WaitUntil([&] { return Of(EVENT_CAT_CONFIG, EVENT_UPGRADE_PROGRESS).size() == 1; }));
    EXPECT_EQ(Of(EVENT_CAT_CONFIG, EVENT_UPGRADE_PROGRESS)[0].extra, CConfigureMdl::kUpgradeFailedState);
}

}  // namespace
