// The record module as the router makes it, on the running engine: the
// schedule worker starts the plan recording of a window's device into the
// chosen disk's record folder, and full disks stop plan recording and hold
// the schedule back.

#include "../data/DataCenterTestSupport.h"

#include <QElapsedTimer>
#include <QThread>

#include <algorithm>
#include <atomic>

#include "MessageCodes.h"
#include "RecordSettingsStore.h"
#include "StorageTestSupport.h"

namespace {

class RecordModuleEngine : public DataCenterTest {
protected:
    size_t LiveRequests(int32_t code)
    {
        const std::vector<int32_t> codes = LiveCodes(modules.journal, "request");
        return size_t(std::count(codes.begin(), codes.end(), code));
    }

    // Device 7 in window 0 with a plan of all day, and `disk` (200 MB free)
    // as the only record disk.
    void PlanAllDayOnADisk()
    {
        WriteDeviceList(operatorFolder, {{7, "SN7", "AABBCCDDEE07", "seven", ""}});
        dc->Init();
        RecordPlanSection plan{};
        plan.WndNo = 0;  // window 0 shows device 7
        plan.Enabled = 1;
        plan.DayMask = 1;
        plan.StartTime = 0;
        plan.EndTime = 86399;
        store->SetRecordPlan(plan);
        ASSERT_TRUE(QDir().mkpath(disk));
        space.Set(disk, 200);
        SetDisks({disk});
    }
    void SetDisks(const QStringList& disks)
    {
        RecordSettings settings = store->Settings();
        settings.Disks = disks;
        settings.LeaveSpace = 0;
        store->SetSettings(settings);
    }

    CRecordSettingsStore* store = CRecordSettingsStore::Instance();
    const QString disk = home.path() + "/disk";
    // Outlives the engine, whose record module asks it until TearDown.
    FakeFreeSpace space;
};

TEST_F(RecordModuleEngine, PlansRecordOnTheChosenDiskAndFullDisksStopThem)
{
    ASSERT_NO_FATAL_FAILURE(PlanAllDayOnADisk());
    ASSERT_TRUE(WaitForLive("request", MC_PLAN_RECORD_START));
    const auto requests = modules.journal.Of("live", "request");
    EXPECT_EQ(7, requests[0].message.words[10]);
    EXPECT_EQ(QFile::encodeName(disk + "/Records"),
              QByteArray(reinterpret_cast<const char*>(&requests[0].message.words[14])));

    // Full: the stop request goes out and the schedule starts nothing more.
    space.Set(disk, 0);
    ASSERT_TRUE(WaitForLive("request", MC_PLAN_RECORD_STOP_ALL));
    EXPECT_FALSE(store->IsRecordingAllowed());
    const size_t starts = LiveRequests(MC_PLAN_RECORD_START);
    QThread::msleep(6000);  // longer than one schedule pause
    EXPECT_EQ(starts, LiveRequests(MC_PLAN_RECORD_START));

    // Room again: recording is allowed and no further stop goes out.
    space.Set(disk, 200);
    ASSERT_TRUE(WaitUntil([&] { return store->IsRecordingAllowed(); }, 10000));
    QThread::msleep(500);  // a stop posted by the last full pass lands first
    const size_t stops = LiveRequests(MC_PLAN_RECORD_STOP_ALL);
    QThread::msleep(2500);
    EXPECT_EQ(stops, LiveRequests(MC_PLAN_RECORD_STOP_ALL));
}

// The disks go while a plan check is under way (held in its clock until
// recording is forbidden, or for 3 s): its starts reach the live module
// before the stop, so nothing records on without a disk.
TEST_F(RecordModuleEngine, APlanCheckUnderWayWhenTheDisksGoStartsNothingAfterTheStop)
{
    ASSERT_NO_FATAL_FAILURE(PlanAllDayOnADisk());
    ASSERT_TRUE(WaitForLive("request", MC_PLAN_RECORD_START));
    std::atomic<bool> hold{true}, held{false};
    store->SetClock([&] {
        if (hold.exchange(false)) {
            held = true;
            QElapsedTimer waited;
            waited.start();
            while (store->IsRecordingAllowed() && waited.elapsed() < 3000)
                QThread::msleep(5);
            QThread::msleep(100);  // the stop that forbade it is posted by now
        }
        return QDateTime::currentDateTime();
    });
    struct ClockBack {
        ~ClockBack() { CRecordSettingsStore::Instance()->SetClock(nullptr); }
    } clockBack;
    ASSERT_TRUE(WaitUntil([&] { return held.load(); }, 10000));
    SetDisks({});
    ASSERT_TRUE(WaitForLive("request", MC_PLAN_RECORD_STOP_ALL));
    QThread::msleep(6000);  // the held check has posted, and one more pass is due
    const std::vector<int32_t> codes = LiveCodes(modules.journal, "request");
    const auto stop = std::find(codes.begin(), codes.end(), MC_PLAN_RECORD_STOP_ALL);
    EXPECT_EQ(std::find(stop, codes.end(), MC_PLAN_RECORD_START), codes.end())
        << "a plan start reached the live module after the stop";
}

}  // namespace
