// The record module's workers on the real settings store, recording index
// and log database, with the free space of each disk set by the test.

#include "StorageTestSupport.h"

#include <QElapsedTimer>
#include <QFileInfo>

#include <memory>

#include "RecordMdl.h"

namespace {

class RecordModule : public StorageFixture {
protected:
    void TearDown() override
    {
        module.reset();
        StorageFixture::TearDown();
    }

    // A module with short pauses whose stop requests are counted.
    void Start(int schedulePassMs = 30)
    {
        CRecordMdl::Hooks hooks;
        hooks.diskPassMs = 20;
        hooks.noDiskPassMs = 40;
        hooks.schedulePassMs = schedulePassMs;
        hooks.stopAllPlanRecord = [this] { ++stopRequests; };
        module = std::make_unique<CRecordMdl>(nullptr, hooks);
    }

    // Waits until the disk worker has finished `passes` more passes.
    bool Passes(int passes)
    {
        const int target = module->DiskPasses() + passes;
        return WaitUntil([&] { return module->DiskPasses() >= target; }, 10000);
    }

    // Disks `diskD` and `diskE` with that much room, never overwritten, and
    // the module started on them until it has chosen `diskD`.
    void StartOnTwoDisksWithoutOverwrite(int dMb, int eMb, int schedulePassMs = 30)
    {
        diskD = MakeDisk("D") + "/";
        diskE = MakeDisk("E") + "/";
        space.Set(diskD, dMb);
        space.Set(diskE, eMb);
        SetDisks({diskD, diskE}, false);
        Start(schedulePassMs);
        ASSERT_TRUE(WaitUntil([&] { return store->RecordFolder() == diskD + "Records"; }));
    }

    CRecordSettingsStore* store = CRecordSettingsStore::Instance();
    FakeFreeSpace space;
    std::atomic<int> stopRequests{0};
    std::unique_ptr<CRecordMdl> module;
    QString diskD, diskE;  // the disks of StartOnTwoDisksWithoutOverwrite
};

// Of two disks the first with room (more than 50 MB) is chosen, whether its
// path ends in a separator or not; a roomy first disk is chosen without
// asking after the second.
TEST_F(RecordModule, TheFirstDiskWithRoomIsChosen)
{
    struct Case {
        const char* name;
        int firstMb, secondMb;
        const char* secondSeparator;  // after the second disk's path in the settings
        bool secondChosen;
    };
    const Case cases[] = {{"low first disk gives way to the second", 30, 80, "", true},
                          {"roomy first disk is chosen without looking further", 80, 30, "/", false}};
    int disks = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString first = MakeDisk(QString("D%1").arg(++disks));
        const QString second = MakeDisk(QString("E%1").arg(disks));
        const QString d = first + "/";
        const QString e = second + c.secondSeparator;
        space.Set(d, c.firstMb);
        space.Set(e, c.secondMb);
        space.ClearAsked();
        stopRequests = 0;
        SetDisks({d, e}, true);
        Start();
        ASSERT_TRUE(Passes(3));
        EXPECT_EQ((c.secondChosen ? second : first) + "/Records", store->RecordFolder());
        EXPECT_TRUE(store->IsRecordingAllowed());
        EXPECT_TRUE(space.Asked().contains(d));
        EXPECT_EQ(c.secondChosen, space.Asked().contains(e));
        EXPECT_EQ(0, module->CleanupWorkerStarts());  // room is 80 MB
        EXPECT_EQ(0, stopRequests.load());
        EXPECT_EQ(1, module->ScheduleWorkerStarts());
        module.reset();
    }
}

TEST_F(RecordModule, LowDisksWithoutOverwriteKeepTheLastChoiceUntilTheyAreFull)
{
    ASSERT_NO_FATAL_FAILURE(StartOnTwoDisksWithoutOverwrite(80, 20));

    // All at 20 MB: nothing is chosen, the folder and the flag stay, nothing is recycled.
    space.Set(diskD, 20);
    ASSERT_TRUE(Passes(4));
    EXPECT_EQ(diskD + "Records", store->RecordFolder());
    EXPECT_TRUE(store->IsRecordingAllowed());
    EXPECT_EQ(0, module->CleanupWorkerStarts());
    EXPECT_EQ(0, stopRequests.load());

    // No margin left anywhere: plan recording stops, on every pass.
    space.Set(diskD, 0);
    space.Set(diskE, -5);
    ASSERT_TRUE(Passes(2));
    const int stops = stopRequests.load();
    EXPECT_GE(stops, 1);
    EXPECT_FALSE(store->IsRecordingAllowed());
    // Every pass asks again (the pass under way when `stops` was read may
    // have asked already, so its count says nothing).
    EXPECT_TRUE(WaitUntil([&] { return stopRequests.load() >= stops + 3; }));
    EXPECT_EQ(0, module->CleanupWorkerStarts());

    // Room again: recording is allowed in the same folder.
    space.Set(diskD, 500);
    ASSERT_TRUE(WaitUntil([&] { return store->IsRecordingAllowed(); }));
    EXPECT_EQ(1, module->ScheduleWorkerStarts());
}

TEST_F(RecordModule, ChangedDiskMovesTheFolderWithoutASecondScheduleWorker)
{
    // The schedule worker keeps running through the test.
    ASSERT_NO_FATAL_FAILURE(StartOnTwoDisksWithoutOverwrite(80, 90, 60000));
    space.Set(diskD, 0);
    ASSERT_TRUE(WaitUntil([&] { return store->RecordFolder() == diskE + "Records"; }));
    ASSERT_TRUE(Passes(2));
    EXPECT_TRUE(store->IsRecordingAllowed());
    EXPECT_EQ(1, module->ScheduleWorkerStarts());
}

TEST_F(RecordModule, EmptiedDiskListStopsPlanRecordingOnce)
{
    const QString d = MakeDisk("D") + "/";
    space.Set(d, 80);
    SetDisks({d}, false);
    Start();
    ASSERT_TRUE(WaitUntil([&] { return store->IsRecordingAllowed(); }));
    SetDisks({}, false);
    ASSERT_TRUE(Passes(6));
    EXPECT_EQ(1, stopRequests.load());
    EXPECT_FALSE(store->IsRecordingAllowed());
}

TEST_F(RecordModule, RecyclingDeletesTheOldestFilesAndTheAlarmLogsOfTheirSpans)
{
    const QString disk = MakeDisk("disk1");
    SetDisks({disk}, true);
    space.Set(disk, 40);  // room at or below 50 MB: recycle
    CSqlLogManager* logs = CSqlLogManager::Instance(operatorFolder);

    const qint64 start = QDateTime(QDate(2024, 7, 1), QTime(9, 0, 0)).toSecsSinceEpoch();
    QList<QByteArray> files;
    for (int i = 0; i < 12; ++i) {
        const QByteArray path = WriteFile(disk + "/Records/3", QString("r%1.h264").arg(i), 4096);
        ASSERT_TRUE(CStorageManager::Instance()->InsertRecord(
            Row(2, 7, start + i * 100, start + i * 100 + 60, path)));
        files << path;
    }
    // Alarm entries keyed by window 2: inside the first file's span, between
    // two files, inside the eleventh file's span; and one of key 3 inside the first span.
    auto entry = [](int key, qint64 at) {
        Tessel_LogInfo log{};
        log.LogType = CSqlLogManager::kAlarmLog;
        log.SubLogType = 2;
        log.DeviceID = key;
        const QDateTime time = QDateTime::fromSecsSinceEpoch(at);
        log.Year = time.date().year();
        log.Month = time.date().month();
        log.Day = time.date().day();
        log.Hour = time.time().hour();
        log.Minute = time.time().minute();
        log.Second = time.time().second();
        return log;
    };
    // Made before the writer runs: local-time conversions stay on one thread at a time.
    const Tessel_LogInfo entries[] = {entry(2, start + 30), entry(2, start + 80),
                                      entry(2, start + 1030), entry(3, start + 30)};
    for (const Tessel_LogInfo& log : entries)
        logs->WriteLog(log);
    const QString logFile = operatorFolder + "/logs.db";
    ASSERT_TRUE(WaitUntil([&] { return Select(logFile, "SELECT COUNT(*) FROM alarmLogInfo")[0][0].toInt() == 4; },
                          10000));
    auto count = [&](int key) {
        QList<Tessel_LogInfo> rows;
        return logs->QueryLogs(key, 1, 2, 0, start + 100000, &rows);
    };

    Start();
    ASSERT_TRUE(WaitUntil([&] { return IndexedPaths().isEmpty(); }, 15000));
    for (const QByteArray& path : files)
        EXPECT_FALSE(QFileInfo::exists(QFile::decodeName(path))) << path.constData();
    EXPECT_GE(module->CleanupWorkerStarts(), 2);  // ten files per pass
    module->StopWorkers();
    QList<Tessel_LogInfo> left;
    ASSERT_EQ(1, logs->QueryLogs(2, 1, 2, 0, start + 100000, &left));
    EXPECT_EQ(entries[1].Minute, left[0].Minute);
    EXPECT_EQ(entries[1].Second, left[0].Second);
    EXPECT_EQ(1, count(3));
}

TEST_F(RecordModule, StoppingEndsEveryWorkerWithinItsPause)
{
    const QString disk = MakeDisk("disk1");
    space.Set(disk, 80);
    SetDisks({disk}, true);
    CRecordMdl::Hooks hooks;
    hooks.diskPassMs = 100;
    hooks.schedulePassMs = 60000;
    hooks.stopAllPlanRecord = [] {};
    module = std::make_unique<CRecordMdl>(nullptr, hooks);
    ASSERT_TRUE(WaitUntil([&] { return module->ScheduleWorkerStarts() == 1; }));
    space.Set(disk, 10);
    ASSERT_TRUE(WaitUntil([&] { return module->CleanupWorkerStarts() >= 1; }));
    // The schedule worker's next check would come in a minute; the stop does
    // not wait for it, and no worker outlives the module.
    QElapsedTimer timer;
    timer.start();
    module.reset();
    EXPECT_LT(timer.elapsed(), 5000);
}

}  // namespace
