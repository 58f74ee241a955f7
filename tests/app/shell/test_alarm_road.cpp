// Alarms raised through the callback against the real library's alarm
// settings and local log: the tip, the log row, the sound and the maximise,
// each only as the device's entry asks.
#include <QSignalSpy>

#include "AppDirs.h"
#include "BridgeTestSupport.h"

namespace {

// Raises alarms from a thread other than the GUI thread and follows them along two roads: the
// bridge's signals, seen by the recorder and the signal spies, and the rows of the local log, read
// back through AlarmRows. SetUp logs in and stores a different entry for each of three alarm
// types, and each fixture test raises the type whose entry it needs. Both roads are asynchronous,
// so the tests poll for a result before they compare it. kWindow serves as the window of the
// queries and as the device of the settings and events.
constexpr int kWindow = 0;

// Covers the day from 00:00:00 to 23:59:59 in local time, passed as epoch seconds. The result of
// the query is not looked at, so an empty list can also mean that the row is not written yet; a
// check for no rows needs proof that the writer has caught up.
QList<Tessel_LogInfo> AlarmRows(int type, const QDate& day)
{
    QList<Tessel_LogInfo> rows;
    Tessel_Client_QueryLocalLogInfoByKey(kWindow, 1, type, QDateTime(day, QTime(0, 0)).toSecsSinceEpoch(),
                                         QDateTime(day, QTime(23, 59, 59)).toSecsSinceEpoch(), &rows);
    return rows;
}

}  // namespace

class AlarmRoadTest : public BridgeTest {
protected:
    void SetUp() override
    {
        BridgeTest::SetUp();
        // A fatal failure here ends SetUp; GoogleTest then skips the test body but still runs
        // TearDown, which ends the bridge.
        ASSERT_EQ(client->userLogin(QStringLiteral("admin"), QString::fromLatin1(kTestAdminPassword), 0), 1);
        AlarmSettings settings;
        settings.DeviceID = kWindow;
        settings.Items[ALARM_MOTION].Enable = true;   // sound on, no maximise, default file
        settings.Items[ALARM_BLIND].Enable = true;
        settings.Items[ALARM_BLIND].MaxWindow = true;
        settings.Items[ALARM_BLIND].SoundFile = QStringLiteral("/opt/sounds/own.wav");
        settings.Items[ALARM_DISK_FULL].Enable = true;
        settings.Items[ALARM_DISK_FULL].Sound = false;
        client->onSetAlarmSetting(kWindow, settings);   // stored by the library
    }

    // The log writer takes rows in order: once a motion row of another day is
    // stored, every row queued before it is too.
    void WaitForLogWriter()
    {
        // The marker lies on 1 March and the tests' own alarms on 14 March, so its row does not
        // count in their day. It is a real motion alarm and emits signals too, so call this only
        // after the recorder's names have been compared.
        const QDateTime marker(QDate(2026, 3, 1), QTime(12, 0));
        Raise(EVENT_CAT_ALARM, ALARM_MOTION, kWindow, 0, int32_t(marker.toSecsSinceEpoch()), 0);
        ASSERT_TRUE(WaitUntil([&] { return AlarmRows(ALARM_MOTION, marker.date()).size() == 1; }, 5000));
    }

    // Whole seconds only: the moment travels as a 32-bit count of epoch seconds and must compare
    // equal when it comes back.
    const QDateTime when = QDateTime(QDate(2026, 3, 14), QTime(9, 26, 53));
};

TEST_F(AlarmRoadTest, StartingMotionAlarmTipsLogsAndPlaysTheDefaultSound)
{
    QSignalSpy tips(client, &CClient::alarmTip);
    QSignalSpy sounds(client, &CClient::playSound);
    QSignalSpy maximised(client, &CClient::maximazeWindow);
    Raise(EVENT_CAT_ALARM, ALARM_MOTION, kWindow, 0, int32_t(when.toSecsSinceEpoch()), 0);

    ASSERT_TRUE(WaitUntil([&] { return recorder->names.size() == 2; }, 2000));
    // The condition is never true, so this is a plain 50 ms wait that handles events. It gives a
    // surplus third signal time to arrive before the exact comparison.
    WaitUntil([] { return false; }, 50);
    EXPECT_EQ(recorder->names, (QList<QByteArray>{"alarmTip", "playSound"}));
    EXPECT_EQ(recorder->offGuiThread, 0);
    ASSERT_EQ(tips.count(), 1);
    // The true stands for a starting alarm: Raise was given 0 as its first data value, where an
    // ending alarm has 1.
    EXPECT_EQ(tips.first(), (QList<QVariant>{kWindow, int(ALARM_MOTION), true, when}));
    ASSERT_EQ(sounds.count(), 1);
    EXPECT_EQ(sounds.first().at(0).toString(), ProgramDir() + QStringLiteral("/sound/en_us/motion.wav"));
    EXPECT_TRUE(QFile::exists(sounds.first().at(0).toString()));
    EXPECT_EQ(maximised.count(), 0);

    QList<Tessel_LogInfo> rows;
    // rows is filled by the lambda on each poll, so the row that ended the wait is the one checked
    // below.
    ASSERT_TRUE(WaitUntil([&] { rows = AlarmRows(ALARM_MOTION, when.date()); return rows.size() == 1; }, 5000));
    const Tessel_LogInfo& row = rows.first();
    EXPECT_EQ(row.LogType, 1);
    EXPECT_EQ(row.SubLogType, int(ALARM_MOTION));
    EXPECT_EQ(QDate(row.Year, row.Month, row.Day), when.date());
    EXPECT_EQ(QTime(row.Hour, row.Minute, row.Second), when.time());
    EXPECT_EQ(row.DeviceID, kWindow);
    EXPECT_EQ(row.DescrType, 1);
    EXPECT_STREQ(row.Info, "Motion Detect Happening");

    // The playback time bar marks the alarm, also when it is the only row.
    QList<RecordTimeMark> marks;
    EXPECT_EQ(client->queryLocalLogMarks(kWindow, ALARM_MOTION, when.date(), &marks), 1);
    ASSERT_EQ(marks.size(), 1);
    // Marks count seconds from midnight: 32400 + 1560 + 53 = 34013, and the mark ends three
    // seconds later at 34016.
    const qint64 t = 9 * 3600 + 26 * 60 + 53;
    EXPECT_EQ(marks.first().channel, kWindow);
    EXPECT_EQ(marks.first().start, t);
    EXPECT_EQ(marks.first().end, t + 3);
}

TEST_F(AlarmRoadTest, EndingAlarmLogsStopAndLeavesNoMark)
{
    // The last argument 1 reports the end of the alarm. The row then has DescrType 0 and the stop
    // text, and the time bar gets no mark from it.
    Raise(EVENT_CAT_ALARM, ALARM_MOTION, kWindow, 0, int32_t(when.toSecsSinceEpoch()), 1);
    QList<Tessel_LogInfo> rows;
    ASSERT_TRUE(WaitUntil([&] { rows = AlarmRows(ALARM_MOTION, when.date()); return rows.size() == 1; }, 5000));
    EXPECT_EQ(rows.first().DescrType, 0);
    EXPECT_STREQ(rows.first().Info, "Stop Motion Detect");
    QList<RecordTimeMark> marks;
    client->queryLocalLogMarks(kWindow, ALARM_MOTION, when.date(), &marks);
    EXPECT_TRUE(marks.isEmpty());
}

TEST_F(AlarmRoadTest, EntryWithMaximiseAndOwnSoundFile)
{
    QSignalSpy sounds(client, &CClient::playSound);
    QSignalSpy maximised(client, &CClient::maximazeWindow);
    Raise(EVENT_CAT_ALARM, ALARM_BLIND, kWindow, 0, int32_t(when.toSecsSinceEpoch()), 0);
    ASSERT_TRUE(WaitUntil([&] { return recorder->names.size() == 3; }, 2000));
    EXPECT_EQ(recorder->names, (QList<QByteArray>{"alarmTip", "playSound", "maximazeWindow"}));
    // A file named in the entry is passed on as it stands, without the program's sound folder; it
    // need not exist for the signal to be sent.
    EXPECT_EQ(sounds.first().at(0).toString(), QStringLiteral("/opt/sounds/own.wav"));
    EXPECT_EQ(maximised.first().at(0).toInt(), kWindow);
    WaitForLogWriter();
}

TEST_F(AlarmRoadTest, EntryWithoutSoundOnlyTipsAndLogs)
{
    Raise(EVENT_CAT_ALARM, ALARM_DISK_FULL, kWindow, 0, int32_t(when.toSecsSinceEpoch()), 0);
    ASSERT_TRUE(WaitUntil([&] { return recorder->names.size() == 1; }, 2000));
    WaitUntil([] { return false; }, 50);
    // Compared before WaitForLogWriter, whose marker alarm would add its own names to the
    // recorder.
    EXPECT_EQ(recorder->names, QList<QByteArray>{"alarmTip"});
    WaitForLogWriter();
}

TEST_F(AlarmRoadTest, DisabledEntryDoesNothingAtAll)
{
    // ALARM_IO was left out in SetUp, so its entry is still disabled. Raise joins its thread, so
    // the four events enter the callback strictly in this order.
    Raise(EVENT_CAT_ALARM, ALARM_IO, kWindow, 0, int32_t(when.toSecsSinceEpoch()), 0);
    // Another device without settings: every entry is disabled.
    Raise(EVENT_CAT_ALARM, ALARM_MOTION, 9, 0, int32_t(when.toSecsSinceEpoch()), 0);
    // A device that no window shows: no window's settings apply.
    Raise(EVENT_CAT_ALARM, ALARM_MOTION, -1, 0, int32_t(when.toSecsSinceEpoch()), 0);
    // A later enabled alarm shows that the log writer ran past both.
    Raise(EVENT_CAT_ALARM, ALARM_MOTION, kWindow, 0, int32_t(when.toSecsSinceEpoch()), 0);
    ASSERT_TRUE(WaitUntil([&] { return AlarmRows(ALARM_MOTION, when.date()).size() == 1; }, 5000));
    ASSERT_TRUE(WaitUntil([&] { return recorder->names.size() >= 2; }, 2000));
    WaitUntil([] { return false; }, 50);
    // Exactly one tip and one sound, both from the last alarm, show that the three before it
    // emitted nothing.
    EXPECT_EQ(recorder->names, (QList<QByteArray>{"alarmTip", "playSound"}));
    EXPECT_TRUE(AlarmRows(ALARM_IO, when.date()).isEmpty());
    QList<Tessel_LogInfo> all;
    Tessel_Client_QueryLocalLogInfoByKey(9, 1, ALARM_MOTION, 0, when.addDays(1).toSecsSinceEpoch(), &all);
    EXPECT_TRUE(all.isEmpty());
}

TEST(AlarmTexts, NamesFollowTheAlarmTypes)
{
    // Indexed by the alarm type's number, so the order must follow the enumeration, and a new type
    // needs an entry here and in the file table below.
    const char* const names[] = {"Video Loss", "Sensor", "Motion Detect", "Video Analyse",
                                 "Video Blind", "Disk Full", "Disk Error"};
    for (int t = 0; t < kAlarmTypeCount; ++t) {
        EXPECT_EQ(CClient::alarmDescription(t, true), QString::fromLatin1(names[t]) + " Happening");
        EXPECT_EQ(CClient::alarmDescription(t, false), "Stop " + QString::fromLatin1(names[t]));
    }
    // These are the defaults, chosen by type when the entry's own file name is empty.
    const char* const files[] = {"loss.wav", "io.wav", "motion.wav", "analyse.wav",
                                 "blind.wav", "diskfull.wav", "diskerror.wav"};
    for (int t = 0; t < kAlarmTypeCount; ++t)
        EXPECT_TRUE(CClient::alarmSoundFile(t, QString()).endsWith(QStringLiteral("/sound/en_us/") + files[t]));
}
