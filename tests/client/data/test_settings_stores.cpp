// The record-plan check with an injected clock, plan and alarm storage with
// their queued rows, and copies of the settings under the store's mutex.

#include <QThread>

#include <atomic>
#include <thread>

#include "AlarmManager.h"
#include "AlarmSettingsStore.h"
#include "DataCenterTestSupport.h"
#include "MonitorHandle.h"
#include "RecordSettingsStore.h"
#include "StorageManager.h"

namespace {

// 2024-01-01 is a Monday.
QDateTime At(int day, int hour, int minute, int second)
{
    // All dates lie in January 2024, so for days 1 to 7 the day number equals Qt's weekday number:
    // 1 is Monday, 7 is Sunday.
    return QDateTime(QDate(2024, 1, day), QTime(hour, minute, second));
}

// Start and end are seconds since midnight. Fields not given here stay zero from the value
// initialisation; the casts fit the flag and the mask to their 16-bit fields.
RecordPlanSection Plan(int wndNo, int enabled, int dayMask, int start, int end)
{
    RecordPlanSection section{};
    section.WndNo = wndNo;
    section.Enabled = int16_t(enabled);
    section.DayMask = int16_t(dayMask);
    section.StartTime = start;
    section.EndTime = end;
    return section;
}

class StoresTest : public DataCenterTest {};

}  // namespace

TEST(RecordPlanCheck, DayMaskAndTimeWindowDecide)
{
    // Bit 0 of the mask stands for every day, and bits 1 to 7 stand for Monday to Sunday. So 1
    // matches any date, 2 only Mondays and 1 << 7 only Sundays. Both ends of the window count:
    // with 3600 to 7200, 02:00:00 is second 7200 and records, 02:00:01 is 7201 and does not.
    struct Case {
        const char* what;
        RecordPlanSection plan;
        QDateTime now;
        bool records;
    } cases[] = {
        {"every day, Monday", Plan(0, 1, 1, 0, 86399), At(1, 0, 0, 0), true},
        {"every day, Sunday night", Plan(0, 1, 1, 0, 86399), At(7, 23, 59, 59), true},
        {"every day, Wednesday noon", Plan(0, 1, 1, 0, 86399), At(3, 12, 0, 0), true},
        {"Mondays, on Monday", Plan(0, 1, 2, 3600, 7200), At(1, 1, 30, 0), true},
        {"Mondays, on Tuesday", Plan(0, 1, 2, 3600, 7200), At(2, 1, 30, 0), false},
        {"Mondays, on Sunday", Plan(0, 1, 2, 0, 86399), At(7, 1, 30, 0), false},
        {"Sundays (bit 7), on Sunday", Plan(0, 1, 1 << 7, 0, 86399), At(7, 1, 30, 0), true},
        {"at the start second", Plan(0, 1, 2, 3600, 7200), At(1, 1, 0, 0), true},
        {"one second before the start", Plan(0, 1, 2, 3600, 7200), At(1, 0, 59, 59), false},
        {"at the end second", Plan(0, 1, 2, 3600, 7200), At(1, 2, 0, 0), true},
        {"one second after the end", Plan(0, 1, 2, 3600, 7200), At(1, 2, 0, 1), false},
        {"disabled, inside the window", Plan(0, 0, 1, 0, 86399), At(1, 12, 0, 0), false},
    };
    for (const Case& c : cases) {
        // A new entry for each case keeps one plan from affecting the next. The time is passed in,
        // so the result does not depend on the real clock.
        RecordPlanEntry entry(0);
        entry.SetSection(c.plan);
        EXPECT_EQ(c.records, entry.WantsRecording(c.now)) << c.what;
    }
}

TEST_F(StoresTest, PlanCheckStartsAndStopsTheWindowsDevice)
{
    WriteDeviceList(operatorFolder, {{7, "SN7", "AABBCCDDEE07", "seven", ""},
                                     {8, "SN8", "AABBCCDDEE08", "eight", ""}});
    // The device list is written before Init, because the windows get their devices in list order:
    // window 0 shows device 7 and window 1 device 8.
    dc->Init();
    CRecordSettingsStore* store = CRecordSettingsStore::Instance();
    store->SetRecordFolder("/mnt/rec/Records");
    store->SetRecordPlan(Plan(1, 1, 2, 3600, 7200));  // window 1 shows device 8

    QDateTime now = At(1, 2, 0, 0);
    // The lambda refers to the local variable, so assigning a new time to it is enough to move the
    // clock for the next check.
    store->SetClock([&] { return now; });
    // The result counts the plans that want recording at this moment. 02:00:00 is the last second
    // of the window, hence 1; a second later it is 0.
    EXPECT_EQ(1, store->CheckPlans());
    now = At(1, 2, 0, 1);
    EXPECT_EQ(0, store->CheckPlans());
    now = At(2, 1, 0, 0);  // Tuesday
    EXPECT_EQ(0, store->CheckPlans());

    // Two stops are awaited because each check outside the window posts one, even if the check
    // before already did. After one start and two such checks the journal holds three requests.
    ASSERT_TRUE(WaitForLive("request", MC_PLAN_RECORD_STOP, 2));
    const auto requests = modules.journal.Of("live", "request");
    ASSERT_EQ(3u, requests.size());
    const ModuleMessage& start = requests[0].message;
    EXPECT_EQ(MC_PLAN_RECORD_START, start.Code());
    EXPECT_EQ(0, start.words[4]);
    EXPECT_EQ(1, start.words[5]);
    EXPECT_EQ(8, start.words[10]);
    EXPECT_STREQ("/mnt/rec/Records", reinterpret_cast<const char*>(&start.words[14]));
    for (size_t i = 1; i < 3; ++i) {
        EXPECT_EQ(MC_PLAN_RECORD_STOP, requests[i].message.Code());
        EXPECT_EQ(8, requests[i].message.words[10]);
    }

    // Without a record folder nothing is started; a window without a device posts nothing.
    modules.journal.Clear();
    store->SetRecordFolder(QString());
    store->SetRecordPlan(Plan(5, 1, 1, 0, 86399));
    now = At(1, 1, 30, 0);
    // Both plans are in time on Monday at 01:30, so the count is 2 although nothing gets started.
    // The return value says what the plans want, not what was posted.
    EXPECT_EQ(2, store->CheckPlans());
    // Messages arrive later on another path, so an empty journal alone would prove nothing. Once
    // the marker's event is seen, anything posted ahead of it would have arrived too.
    CMonitorHandle::Instance()->PostRemoveAllDevice();  // a marker behind anything posted
    ASSERT_TRUE(WaitForLive("event", MC_REMOVE_ALL_DONE));
    EXPECT_EQ(0u, modules.journal.Count("live", "request"));
}

TEST_F(StoresTest, PlansAndAlarmSettingsQueueOneInsertThenUpdates)
{
    CRecordSettingsStore* plans = CRecordSettingsStore::Instance();
    RecordPlanSection out{};
    EXPECT_EQ(-1, plans->GetRecordPlan(3, &out));
    plans->SetRecordPlan(Plan(3, 1, 2, 10, 20));
    // The first plan for a window queues only an insert; storing it again adds an update and no
    // second insert.
    EXPECT_EQ(1, CStorageManager::Instance()->PendingPlanInserts());
    EXPECT_EQ(0, CStorageManager::Instance()->PendingPlanUpdates());
    plans->SetRecordPlan(Plan(3, 0, 4, 30, 40));
    EXPECT_EQ(1, CStorageManager::Instance()->PendingPlanInserts());
    EXPECT_EQ(1, CStorageManager::Instance()->PendingPlanUpdates());
    ASSERT_EQ(1, plans->GetRecordPlan(3, &out));
    EXPECT_EQ(0, out.Enabled);
    EXPECT_EQ(4, out.DayMask);
    EXPECT_EQ(30, out.StartTime);
    EXPECT_EQ(40, out.EndTime);
    EXPECT_EQ(-2, plans->GetRecordPlan(3, nullptr));
    // The enabled flag takes the low 16 bits and the day mask the high ones: 1 with mask 2 gives 1
    // + 131072 = 131073.
    EXPECT_EQ(int32_t(1 | (2 << 16)), PlanEnableWord(Plan(0, 1, 2, 0, 0)));

    CAlarmSettingsStore* alarms = CAlarmSettingsStore::Instance();
    AlarmSettings settings;
    EXPECT_EQ(-1, alarms->GetAlarmSettings(5, &settings));
    // Device 5 has no settings yet, but the answer is -2 and not -1: the null pointer is checked
    // before the device is looked up.
    EXPECT_EQ(-2, alarms->GetAlarmSettings(5, nullptr));
    settings.Items[ALARM_MOTION].Enable = true;
    settings.Items[ALARM_MOTION].SoundFile = "motion.wav";
    alarms->SetAlarmSettings(5, settings);
    EXPECT_EQ(1, CAlarmManager::Instance()->PendingInserts());
    settings.Items[ALARM_MOTION].MaxWindow = true;
    alarms->SetAlarmSettings(5, settings);
    EXPECT_EQ(1, CAlarmManager::Instance()->PendingInserts()) << "the second time only updates";
    // Two calls make two updates, so the first call queues an update beside its insert. This
    // differs from the plans, where the first call queues the insert alone.
    EXPECT_EQ(2, CAlarmManager::Instance()->PendingUpdates());

    AlarmSettings stored;
    ASSERT_EQ(1, alarms->GetAlarmSettings(5, &stored));
    // The test never set this field; the store fills it from the device number passed to
    // SetAlarmSettings.
    EXPECT_EQ(5, stored.DeviceID);
    EXPECT_EQ(0, stored.Channel);
    EXPECT_TRUE(stored.Items[ALARM_MOTION].Enable);
    EXPECT_TRUE(stored.Items[ALARM_MOTION].MaxWindow);
    EXPECT_EQ("motion.wav", stored.Items[ALARM_MOTION].SoundFile);
    EXPECT_TRUE(stored.Items[ALARM_IO].Sound) << "default items sound";
}

// Readers copy the disk list while a writer replaces it: under the store's
// mutex neither sees a list being changed (the thread checker watches this).
TEST(RecordSettingsCopies, ReadersAndWriterDoNotRace)
{
    CRecordSettingsStore* store = CRecordSettingsStore::Instance();
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        for (int i = 0; i < 2000; ++i) {
            RecordSettings settings;
            settings.LeaveSpace = i;
            // Every list written has exactly two disks, so a reader may see either none, before
            // the first write, or two. Any other size would mean a half-replaced list.
            settings.Disks = QStringList{QString("/mnt/%1").arg(i), QString("/mnt/%1b").arg(i)};
            store->SetSettings(settings);
        }
        stop = true;
    });
    int reads = 0;
    while (!stop) {
        // Disks() hands out its own copy, so the checks below can use it after the writer has
        // moved on.
        const QStringList disks = store->Disks();
        EXPECT_TRUE(disks.isEmpty() || disks.size() == 2);
        ++reads;
    }
    writer.join();
    EXPECT_GT(reads, 0);
    // The store is shared by the whole process, so it is put back for later tests. The default
    // 5000 differs from the writer's last value, 1999, which proves that the reset took effect.
    store->Reset();
    EXPECT_EQ(5000, store->LeaveSpace());
}
