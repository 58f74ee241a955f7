// The record module as the router makes it, on the running engine: the
// schedule worker starts the plan recording of a window's device into the
// chosen disk's record folder, and full disks stop plan recording and hold
// the schedule back.

#include "../data/DataCenterTestSupport.h"

#include <QThread>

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

    // Outlives the engine, whose record module asks it until TearDown.
    FakeFreeSpace space;
};

TEST_F(RecordModuleEngine, PlansRecordOnTheChosenDiskAndFullDisksStopThem)
{
    WriteDeviceList(operatorFolder, {{7, "SN7", "AABBCCDDEE07", "seven", ""}});
    dc->Init();
    CRecordSettingsStore* store = CRecordSettingsStore::Instance();
    RecordPlanSection plan{};
    plan.WndNo = 0;  // window 0 shows device 7
    plan.Enabled = 1;
    plan.DayMask = 1;
    plan.StartTime = 0;
    plan.EndTime = 86399;
    store->SetRecordPlan(plan);

    const QString disk = home.path() + "/disk";
    ASSERT_TRUE(QDir().mkpath(disk));
    space.Set(disk, 200);
    RecordSettings settings = store->Settings();
    settings.Disks = QStringList{disk};
    settings.LeaveSpace = 0;
    store->SetSettings(settings);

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

}  // namespace
