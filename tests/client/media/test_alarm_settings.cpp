// The alarm-settings database under its manager's thread, read back through
// a connection of the test's own; and the alarm handle's turning of device
// alarms into window events.

#include <gtest/gtest.h>

#include <QDir>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

#include "AlarmHandle.h"
#include "AlarmManager.h"
#include "AlarmSettingsStore.h"
#include "AppThread.h"
#include "DataCenter.h"
#include "LoginTestSite.h"
#include "MessageCodes.h"
#include "MessageHub.h"
#include "PlayWndState.h"
#include "TesselClient.h"
#include "TestSupport.h"

namespace {

class AlarmSettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = home.path() + "/User/operator";
        QDir().mkpath(folder);
        CDataCenter::Instance()->SetOperatorFolder(folder);
    }
    void TearDown() override
    {
        CAlarmManager::Destroy();
        CDataCenter::Destroy();
        CAlarmSettingsStore::Instance()->Clear();
        QSqlDatabase::removeDatabase("check");
    }

    // Rows of the file as (DevID, Channel, Type, Enable, Sound, SoundFile, MaxWnd), by a second connection.
    std::vector<QVariantList> Rows()
    {
        std::vector<QVariantList> rows;
        {
            QSqlDatabase db = QSqlDatabase::contains("check") ? QSqlDatabase::database("check")
                                                               : QSqlDatabase::addDatabase("QSQLITE", "check");
            db.setDatabaseName(folder + "/alarmSetting.db");
            if (!db.open())
                return rows;
            QSqlQuery q(db);
            if (!q.exec("SELECT DevID,Channel,Type,Enable,Sound,SoundFile,MaxWnd FROM Alarm ORDER BY ID"))
                return rows;
            while (q.next()) {
                QVariantList row;
                for (int i = 0; i < 7; ++i)
                    row << q.value(i);
                rows.push_back(row);
            }
            db.close();
        }
        return rows;
    }

    static AlarmSettings Settings(int32_t device, const QString& motionSound, bool maximise)
    {
        AlarmSettings s;
        s.DeviceID = device;
        s.Items[ALARM_MOTION].Enable = true;
        s.Items[ALARM_MOTION].SoundFile = motionSound;
        s.Items[ALARM_MOTION].MaxWindow = maximise;
        s.Items[ALARM_DISK_FULL].Sound = false;
        return s;
    }

    TempHome home;
    QString folder;
};

}  // namespace

TEST_F(AlarmSettingsTest, QueuedInsertWritesSevenRowsThatLoadBackUnchanged)
{
    const QString sound = "/sounds/it's \"loud\"; DROP TABLE Alarm;--.wav";
    CAlarmManager::Instance()->QueueInsert(Settings(7, sound, true));
    ASSERT_TRUE(WaitUntil([&] { return Rows().size() == 7; }, 1500)) << "about a second after queueing";
    const std::vector<QVariantList> rows = Rows();
    for (int type = 0; type < kAlarmTypeCount; ++type) {
        SCOPED_TRACE(type);
        EXPECT_EQ(rows[size_t(type)][0].toInt(), 7);
        EXPECT_EQ(rows[size_t(type)][1].toInt(), 0);
        EXPECT_EQ(rows[size_t(type)][2].toInt(), type);
        EXPECT_EQ(rows[size_t(type)][3].toInt(), type == ALARM_MOTION ? 1 : 0);
        EXPECT_EQ(rows[size_t(type)][4].toInt(), type == ALARM_DISK_FULL ? 0 : 1);
        EXPECT_EQ(rows[size_t(type)][5].toString(), type == ALARM_MOTION ? sound : QString());
        EXPECT_EQ(rows[size_t(type)][6].toInt(), type == ALARM_MOTION ? 1 : 0);
    }

    // The next login opens the existing file and loads the rows into the store.
    CAlarmManager::Destroy();
    CAlarmSettingsStore::Instance()->Clear();
    CAlarmManager::Instance()->LoadAll();
    AlarmSettings loaded;
    ASSERT_EQ(CAlarmSettingsStore::Instance()->GetAlarmSettings(7, &loaded), 1);
    EXPECT_EQ(loaded.Items[ALARM_MOTION].SoundFile, sound);
    EXPECT_TRUE(loaded.Items[ALARM_MOTION].Enable);
    EXPECT_TRUE(loaded.Items[ALARM_MOTION].MaxWindow);
    EXPECT_FALSE(loaded.Items[ALARM_DISK_FULL].Sound);
    EXPECT_TRUE(loaded.Items[ALARM_IO].Sound);
}

TEST_F(AlarmSettingsTest, UpdatesApplyInQueueOrderAndNothingQueuedIsLostAtTheEnd)
{
    CAlarmManager* manager = CAlarmManager::Instance();
    manager->QueueInsert(Settings(3, "a.wav", false));
    manager->QueueUpdate(Settings(3, "b.wav", false));
    manager->QueueUpdate(Settings(3, "c.wav", true));
    // A pass may already be due when the three are queued: at least one waits.
    EXPECT_GE(manager->PendingUpdates(), 1);
    // The first pass applies the insert and one update only.
    ASSERT_TRUE(WaitUntil([&] { return Rows().size() == 7 && Rows()[ALARM_MOTION][5].toString() == "b.wav"; }, 2500));
    EXPECT_EQ(manager->PendingUpdates(), 1) << "one update per pass";
    // Ending the manager writes what is still queued.
    manager->QueueInsert(Settings(4, "d.wav", false));
    CAlarmManager::Destroy();
    const std::vector<QVariantList> rows = Rows();
    ASSERT_EQ(rows.size(), 14u);
    EXPECT_EQ(rows[ALARM_MOTION][5].toString(), "c.wav");
    EXPECT_EQ(rows[ALARM_MOTION][6].toInt(), 1);
    EXPECT_EQ(rows[7 + ALARM_MOTION][5].toString(), "d.wav");
}

TEST_F(AlarmSettingsTest, UnopenableDatabaseRaisesTheDatabaseEventWithItsError)
{
    CallerLog calls;
    Tessel_Client_Init(0, &CallerLog::Record, &calls);
    ASSERT_TRUE(QDir().mkpath(folder + "/alarmSetting.db"));  // a folder where the file should be
    CAlarmManager* manager = CAlarmManager::Instance();
    ASSERT_EQ(calls.Of(EVENT_CAT_DATABASE, EVENT_DATABASE_OPEN_FAILED).size(), 1u);
    EXPECT_FALSE(calls.Of(EVENT_CAT_DATABASE, EVENT_DATABASE_OPEN_FAILED)[0].text.isEmpty());
    // It keeps running: queueing works, the writes fail quietly.
    EXPECT_EQ(manager->QueueInsert(Settings(1, "", false)), 1);
    manager->LoadAll();
    AlarmSettings none;
    EXPECT_EQ(CAlarmSettingsStore::Instance()->GetAlarmSettings(1, &none), -1);
    CAlarmManager::Destroy();
    Tessel_Client_UnInit();
}

TEST(AlarmHandle, TurnsDeviceAlarmsInOrderAndDropsOtherCodes)
{
    CMessageHub* hub = CMessageHub::Instance();
    hub->CreateLiveWnd(quintptr(0x5005), 5);
    PlayWndState* window = hub->GetLiveWnd(5);
    window->deviceId = 21;
    window->channel = 2;
    window->use = 1;

    for (int i = 0; i < 20; ++i) {
        ClientMessage alarm;
        alarm.words[kWordCode] = i == 3 ? MC_DEVICE_STATUS : MC_DEVICE_ALARM;
        alarm.words[kWordKind] = MSG_EVENT;
        alarm.words[4] = i % 2 ? 2 : 0;  // channel
        alarm.words[5] = ALARM_IO;
        alarm.words[6] = i;              // state
        alarm.words[10] = i % 4 == 2 ? 22 : 21;   // device 22 is shown nowhere
        alarm.words[11] = 1000 + i;      // time
        CAlarmHandle::Instance()->PushEvent(alarm);
    }
    std::vector<ClientMessage> out;
    ASSERT_TRUE(WaitUntil([&] {
        ClientMessage e;
        while (hub->PopEvent(&e) == 0)
            out.push_back(e);
        return out.size() >= 19;
    }));
    ASSERT_EQ(out.size(), 19u);
    int expected = 0;
    for (const ClientMessage& e : out) {
        if (expected == 3)
            ++expected;
        EXPECT_EQ(e.Code(), MC_ALARM_READY);
        EXPECT_EQ(e.words[12], expected) << "arrival order";
        EXPECT_EQ(e.words[11], 1000 + expected);
        // The window of the channel, else of the device (channel 0 of
        // device 21 is not shown, its channel 2 is), else none.
        EXPECT_EQ(e.words[10], expected % 4 == 2 ? -1 : 5);
        EXPECT_EQ(e.words[5], ALARM_IO);
        EXPECT_EQ(e.words[4], 0);
        ++expected;
    }
    CMessageHub::Destroy();
}
