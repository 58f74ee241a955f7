// The four files the library only reads: "MonitorScheme.xml", "alarmlink.xml",
// "backup.xml" and "backupPeriod.xml". The first input byte picks the loader,
// the rest is the file. Every load answers one of its documented results,
// keeps its texts within their limits and its indexes consistent, and a
// second load of the same file gives the same store.
#include <cstddef>
#include <cstdint>

#include "AlarmLinkStore.h"
#include "FuzzFiles.h"
#include "XMLMonitorScheme.h"
#include "XmlBackUpManager.h"
#include "XmlBackupPeriodTimeManager.h"
#include "XmlFiles.h"

namespace {

// Each caller passes just the codes its own loader may give, so a code that is fine for one loader
// still fails the check of another.
bool IsLoadResult(int result, std::initializer_list<int> allowed)
{
    for (int a : allowed)
        if (result == a)
            return true;
    return false;
}

// Loads the file into two separate stores and compares result, error text, id creator and list
// sizes; the content of tasks and projects is checked in the first store only.
void MonitorScheme(const char* path)
{
    XMLMonitorScheme store;
    const int result = store.Load(path);
    FUZZ_CHECK(IsLoadResult(result, {XML_OK, XML_LOAD_FAILED, XML_NO_ROOT, XML_MISSING_FIELD}));
    // Holds both ways: a failed load must leave an error text, and a successful one must leave
    // none.
    FUZZ_CHECK((result == XML_OK) == store.LastError().isEmpty());
    FUZZ_CHECK(store.LastError().size() <= XMLMonitorScheme::kMaxErrorBytes);
    for (const XMLTask& task : store.Tasks()) {
        FUZZ_CHECK(task.Name.size() <= XMLTask::kMaxNameBytes);
        // A count outside 1 to kMaxWindows may stand in the task, but then no windows may go with
        // it: 0 or kMaxWindows + 1 both need an empty list.
        const bool laidOut = task.WindowCount > 0 && task.WindowCount <= XMLTask::kMaxWindows;
        FUZZ_CHECK(task.Windows.size() == (laidOut ? task.WindowCount : 0));
        for (int i = 0; i < task.Windows.size(); ++i)
            FUZZ_CHECK(task.Windows[i].Index == i);
    }
    for (const XMLProject& project : store.Projects()) {
        FUZZ_CHECK(project.Name.size() <= XMLProject::kMaxNameBytes);
        for (const XMLItemTask& item : project.Tasks)
            FUZZ_CHECK(item.Reserved == 0);
    }

    // A fresh object, so nothing left over from the first load can hide a difference.
    XMLMonitorScheme again;
    FUZZ_CHECK(again.Load(path) == result);
    FUZZ_CHECK(again.LastError() == store.LastError());
    FUZZ_CHECK(again.IdCreator() == store.IdCreator());
    FUZZ_CHECK(again.Tasks().size() == store.Tasks().size());
    FUZZ_CHECK(again.Projects().size() == store.Projects().size());
}

void AlarmLink(const char* path)
{
    CAlarmLinkStore store;
    const int result = store.Load(path);
    FUZZ_CHECK(IsLoadResult(result, {XML_OK, XML_LOAD_FAILED, XML_NO_ROOT, XML_MISSING_ATTRIBUTE}));
    for (auto entry = store.Entries().cbegin(); entry != store.Entries().cend(); ++entry) {
        const AlarmLinkEntry& e = entry.value();
        // The map key must follow from the entry's own three fields, otherwise a lookup by device,
        // channel and type would miss the entry or find another one.
        FUZZ_CHECK(entry.key() == CAlarmLinkStore::Key(e.DeviceID, e.Channel, e.ChannelType));
        for (auto set = e.Sets.cbegin(); set != e.Sets.cend(); ++set) {
            FUZZ_CHECK(set.key() == set.value().Kind);
            // Takes the sensor and video lost kinds as the two ends of the range; a new kind
            // numbered outside them would fail here.
            FUZZ_CHECK(set.key() >= ALARM_LINK_SENSOR && set.key() <= ALARM_LINK_VIDEO_LOST);
        }
    }
    // A second load into the same store replaces what the first read.
    const QMap<QByteArray, AlarmLinkEntry> entries = store.Entries();
    // The copy above is a value, so it keeps the first load's keys while the store reads the file
    // again.
    FUZZ_CHECK(store.Load(path) == result);
    // QMap gives its keys in ascending order, so the two lists compare without regard to the order
    // of insertion.
    FUZZ_CHECK(store.Entries().keys() == entries.keys());
}

void Backup(const char* path)
{
    CXmlBackUpManager store;
    const int result = store.Load(path);
    FUZZ_CHECK(IsLoadResult(result, {XML_OK, XML_LOAD_FAILED, XML_NO_ROOT, XML_MISSING_FIELD}));
    FUZZ_CHECK(store.Name().size() <= CXmlBackUpManager::kMaxNameBytes);
    for (const CXmlBackupChannel& channel : store.Channels())
        FUZZ_CHECK(channel.Name.size() <= CXmlBackUpManager::kMaxChannelNameBytes);
    // Plain counts are taken first because the same store is loaded again: a loader that appended
    // instead of replacing would turn 2 disks into 4.
    const int disks = store.Disks().size();
    const int channels = store.Channels().size();
    FUZZ_CHECK(store.Load(path) == result);
    FUZZ_CHECK(store.Disks().size() == disks && store.Channels().size() == channels);
}

void BackupPeriods(const char* path)
{
    CXmlBackupPeriodTimeManager store;
    const int result = store.Load(path);
    // XML_MISSING_FIELD is not in this list, so a loader answering it here fails the check.
    FUZZ_CHECK(IsLoadResult(result, {XML_OK, XML_LOAD_FAILED, XML_NO_ROOT}));
    int periods = 0;
    for (const CXmlBackupWeek& week : store.Weeks()) {
        // The index is the position within its own week and starts at 0 again for the next one.
        for (int i = 0; i < week.Periods.size(); ++i)
            FUZZ_CHECK(week.Periods[i].Index == i);
        periods += week.Periods.size();
    }
    const int weeks = store.Weeks().size();
    FUZZ_CHECK(store.Load(path) == result);
    // The total notices growth that the week count cannot: two weeks with 3 and 1 periods give 4,
    // and appending the same periods to them again would give 8.
    int periodsAgain = 0;
    for (const CXmlBackupWeek& week : store.Weeks())
        periodsAgain += week.Periods.size();
    FUZZ_CHECK(store.Weeks().size() == weeks && periodsAgain == periods);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzfiles::Scratch();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Without a first byte there is no loader to pick, and size - 1 below would wrap round.
    if (size == 0)
        return 0;
    // The order is part of the input format: moving a row makes saved inputs run against another
    // loader.
    static const struct {
        const char* file;
        void (*load)(const char*);
    } kLoaders[] = {
        {"MonitorScheme.xml", MonitorScheme},
        {"alarmlink.xml", AlarmLink},
        {"backup.xml", Backup},
        {"backupPeriod.xml", BackupPeriods},
    };
    // A first byte of 6 gives 6 % 4 = 2, the "backup.xml" row. The divisor must equal the number
    // of rows.
    const auto& loader = kLoaders[data[0] % 4];
    // An input of one byte makes an empty file. The path stays in a named variable so that the
    // pointer passed on remains valid for the whole load.
    const QByteArray path = fuzzfiles::Scratch().Write(loader.file, data + 1, size - 1);
    loader.load(path.constData());
    // Must come after the loader returns, since each of them reads the file twice.
    fuzzfiles::Scratch().Empty();
    return 0;
}
