// Events that devices make, through the real library and simulated devices:
// alarms, configuration answers, the clock and live view, and
// the wrappers that start them, checked by what the devices saw.
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QWidget>

#include "BridgeSiteSupport.h"

namespace {

constexpr int kSimMotionAlarm = 4;   // the device's message type of a motion alarm

}  // namespace

TEST_F(BridgeSiteTest, DeviceAlarmRunsTheAlarmRoad)
{
    AlarmSettings settings;
    settings.DeviceID = 0;
    settings.Items[ALARM_MOTION].Enable = true;
    settings.Items[ALARM_MOTION].Sound = true;
    settings.Items[ALARM_MOTION].MaxWindow = true;
    ASSERT_EQ(Tessel_Client_SetAlarmSettings(0, &settings), 1);   // window 0's reactions
    Tile tile;
    LiveDevice(1, 0, &tile);
    ASSERT_TRUE(WaitUntil([&] { return sim.Observe(1).alarmListenersNow > 0; }, 5000));

    QSignalSpy tips(client, &CClient::alarmTip);
    QSignalSpy sounds(client, &CClient::playSound);
    QSignalSpy maximised(client, &CClient::maximazeWindow);
    // Raised once: the device has confirmed the event channel, so the alarm
    // may not be lost.
    sim.RaiseAlarm(1, 0, kSimMotionAlarm, 0);
    ASSERT_TRUE(WaitUntil([&] { return tips.count() == 1; }, 5000));
    const int starts = 1;
    ASSERT_TRUE(WaitUntil([&] { return maximised.count() == starts && sounds.count() == starts; }, 2000));
    EXPECT_EQ(recorder->offGuiThread, 0);
    EXPECT_EQ(tips.first().at(0).toInt(), 0) << "the window that shows the device";
    EXPECT_EQ(tips.first().at(1).toInt(), int(ALARM_MOTION));
    EXPECT_TRUE(tips.first().at(2).toBool()) << "the alarm starts";
    const QDateTime when = tips.first().at(3).toDateTime();
    EXPECT_LE(qAbs(when.secsTo(QDateTime::currentDateTime())), 15);
    EXPECT_TRUE(sounds.first().at(0).toString().endsWith(QStringLiteral("/sound/en_us/motion.wav")));
    EXPECT_EQ(maximised.first().at(0).toInt(), 0);

    // The alarm ends; the log holds a row per event and a mark per start.
    sim.RaiseAlarm(1, 0, kSimMotionAlarm, 1);
    ASSERT_TRUE(WaitUntil([&] { return tips.count() == starts + 1; }, 5000));
    EXPECT_FALSE(tips.last().at(2).toBool());
    EXPECT_EQ(sounds.count(), starts) << "only a start plays the sound";
    EXPECT_EQ(maximised.count(), starts) << "only a start maximises";
    ASSERT_TRUE(WaitUntil([&] {
        QList<Tessel_LogInfo> rows;
        Tessel_Client_QueryLocalLogInfoByKey(0, 1, ALARM_MOTION, when.addSecs(-60).toSecsSinceEpoch(),
                                             when.addSecs(60).toSecsSinceEpoch(), &rows);
        return rows.size() == starts + 1;
    }, 6000));
    QList<RecordTimeMark> marks;
    client->queryLocalLogMarks(0, ALARM_MOTION, when.date(), &marks);
    ASSERT_EQ(marks.size(), starts);
    EXPECT_EQ(marks[0].start, when.time().msecsSinceStartOfDay() / 1000);
    EXPECT_EQ(marks[0].end, marks[0].start + 3);
}

TEST_F(BridgeSiteTest, DeviceThatGoesAwayShowsOfflineAndLoggedInWhenItReturns)
{
    const int32_t id = AddByAddress(1);
    ASSERT_TRUE(WaitForLogin(id));
    client->loadDevices();
    QStandardItemModel* model = client->addedDevicesModel();
    const int row = client->addedDeviceRow(id);
    ASSERT_GE(row, 0);
    auto status = [&] { return model->item(row, 4)->text(); };
    ASSERT_EQ(status(), QStringLiteral("Logined"));
    QSignalSpy updates(client, &CClient::updateDeviceStatus);

    sim.PowerOff(1);
    ASSERT_TRUE(WaitUntil([&] { return status() == QStringLiteral("Not Find"); }, 5000))
        << "the login state of the status event";
    bool sawOffline = false;
    for (const QList<QVariant>& u : updates)
        sawOffline |= u.at(0).value<long>() == long(id) && u.at(2).toInt() == LOGIN_STATE_NOT_FOUND;
    EXPECT_TRUE(sawOffline);
    EXPECT_TRUE(WaitUntil([&] {
        client->loadDevices();
        return model->item(client->addedDeviceRow(id), 4)->text() == QStringLiteral("Offline");
    }, 5000)) << "the library no longer counts the device as logged in";

    ASSERT_TRUE(sim.PowerOn(1));
    ASSERT_TRUE(WaitUntil([&] { return model->item(client->addedDeviceRow(id), 4)->text() == QStringLiteral("Logined"); },
                          10000));
}

TEST_F(BridgeSiteTest, ConfigurationAnswersAndTheClockReachTheirSignals)
{
    const int32_t id = AddByAddress(1);
    ASSERT_TRUE(WaitForLogin(id));
    QSignalSpy read(client, &CClient::deviceConfigUpdated);
    QSignalSpy saved(client, &CClient::deviceConfigSaved);
    QSignalSpy failed(client, &CClient::saveConfigErrorValue);
    QSignalSpy clock(client, &CClient::deviceUpgradeSysTime);

    // A record without reader answers at once with the caller's buffer untouched.
    char record[16] = {7};
    EXPECT_EQ(client->getDeviceConfig(id, 1, 12, record, sizeof record, -1), 1);
    ASSERT_TRUE(WaitUntil([&] { return read.count() == 1; }, 5000));
    EXPECT_EQ(read.first().at(0).value<long>(), long(id));
    EXPECT_EQ(read.first().at(1).toInt(), 1);
    EXPECT_EQ(read.first().at(2).toInt(), 12);
    EXPECT_EQ(read.first().at(3).value<const char*>(), record);
    EXPECT_EQ(read.first().at(4).toInt(), int(sizeof record));
    EXPECT_EQ(read.first().at(5).toInt(), API_SUCCESS);

    // Nothing writes it: not supported, reported as a failure too, which has
    // a text of its own and so leaves no line in the error file.
    EXPECT_EQ(client->setDeviceConfig(id, 0, 12, record, sizeof record), 1);
    ASSERT_TRUE(WaitUntil([&] { return saved.count() == 1; }, 5000));
    EXPECT_EQ(saved.first().at(3).toInt(), API_NOT_SUPPORTED);
    ASSERT_EQ(failed.count(), 1);
    EXPECT_EQ(failed.first().at(1).toInt(), 12);
    EXPECT_EQ(failed.first().at(2).toInt(), API_NOT_SUPPORTED);
    EXPECT_EQ(failed.first().at(3).toInt(), 1) << "a write";
    EXPECT_FALSE(QFile::exists(home.path() + QStringLiteral("/errorconfig.txt")));

    // The clock of the device at window 0, with the outcome reported. The
    // logins set the clock first: the live one twice (its connection and the
    // login module), the round-robin one once.
    ASSERT_TRUE(WaitUntil([&] { return sim.Observe(1).timeSets.size() >= 3; }, 10000));
    const size_t before = sim.Observe(1).timeSets.size();
    EXPECT_EQ(client->syncDeviceTime(0, 1), 1);
    ASSERT_TRUE(WaitUntil([&] { return clock.count() == 1; }, 5000));
    EXPECT_EQ(sim.Observe(1).timeSets.size(), before + 1);
    EXPECT_GE(clock.first().at(0).value<long>(), 1L);
}

TEST_F(BridgeSiteTest, LiveViewWrappersReachTheDevice)
{
    const int32_t id = AddByAddress(1);
    ASSERT_TRUE(WaitForLogin(id));
    QWidget tile;
    tile.resize(320, 240);
    tile.show();
    ASSERT_EQ(Tessel_Client_CreatePlayWindow(0, uintptr_t(tile.winId()), 0), 0);
    QSignalSpy size(client, &CClient::resolutionChanged);

    client->startPreview(0, 0, 1);
    ASSERT_TRUE(WaitUntil([&] { return sim.Observe(1).liveStreamsNow == 1; }, 5000));
    ASSERT_TRUE(WaitUntil([&] { return size.count() >= 1; }, 5000));
    EXPECT_EQ(size.first().at(0).toInt(), 0);
    EXPECT_GT(size.first().at(1).toInt(), 0);

    EXPECT_TRUE(client->setWndSound(0, true));
    EXPECT_TRUE(client->isWndSoundOn(0));
    client->setWndSound(0, false);
    EXPECT_FALSE(client->isWndSoundOn(0));
    EXPECT_EQ(client->setDisplayRegion(0, 0, 0, 4096, 4096, 1), 1);

    client->stopPreview(0);
    EXPECT_TRUE(WaitUntil([&] { return sim.Observe(1).liveStreamsNow == 0; }, 5000));
}
