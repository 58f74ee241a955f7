// The record module as the router makes it: its stop request for plan
// recording reaches the live module through the running engine.

#include "../data/DataCenterTestSupport.h"

#include "MessageCodes.h"
#include "RecordSettingsStore.h"
#include "StorageTestSupport.h"

namespace {

class RecordModuleEngine : public DataCenterTest {};

TEST_F(RecordModuleEngine, FullDisksSendTheStopRequestToTheLiveModule)
{
    FakeFreeSpace space;
    space.Set("/srv/D/", 0);
    RecordSettings settings = CRecordSettingsStore::Instance()->Settings();
    settings.Disks = QStringList{"/srv/D/"};
    settings.LeaveSpace = 0;
    CRecordSettingsStore::Instance()->SetSettings(settings);
    ASSERT_TRUE(WaitForLive("request", MC_PLAN_RECORD_STOP_ALL));
    EXPECT_FALSE(CRecordSettingsStore::Instance()->IsRecordingAllowed());

    // Room again: the disk is chosen and no further stop goes out.
    space.Set("/srv/D/", 200);
    ASSERT_TRUE(WaitUntil([] { return CRecordSettingsStore::Instance()->IsRecordingAllowed(); }, 10000));
    QThread::msleep(500);  // a stop posted by the last full pass lands first
    const size_t stops = LiveCodes(modules.journal, "request").size();
    QThread::msleep(2500);
    EXPECT_EQ(stops, LiveCodes(modules.journal, "request").size());
    EXPECT_EQ("/srv/D/Records", CRecordSettingsStore::Instance()->RecordFolder());
}

}  // namespace
