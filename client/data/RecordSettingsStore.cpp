/*
 * Keeps the recording settings and window plans in memory and turns each plan into start or stop
 * calls on the monitor handle. SetRecordPlan stores a plan and queues its row with the storage
 * manager, LoadRecordPlan stores one without queuing, and CheckPlans runs the entries against a
 * single clock reading. Where both locks are held, the order is store first, then entry, so entry
 * code must release its own mutex before it calls the store. Calls to the storage manager and the
 * monitor handle are made after these locks are released.
 */
#include "RecordSettingsStore.h"

#include <QTime>
#include <QVector>

#include "MonitorHandle.h"
#include "StorageManager.h"

namespace {

constexpr int32_t kLastSecondOfDay = 86399;

// The plan starts disabled but with day bit 0 and the whole day as its window, so setting Enabled
// alone makes it match at every second of every day.
RecordPlanSection DefaultSection(int32_t wndNo)
{
    RecordPlanSection section{};
    section.WndNo = wndNo;
    section.Enabled = 0;
    section.DayMask = 1;
    section.StartTime = 0;
    section.EndTime = kLastSecondOfDay;
    return section;
}

RecordSettings DefaultSettings()
{
    RecordSettings settings;
    settings.LeaveSpace = CRecordSettingsStore::kDefaultLeaveSpaceMb;
    settings.PackageTime = CRecordSettingsStore::kDefaultPackageMinutes;
    settings.IsCover = false;
    return settings;
}

}  // namespace

// The casts to 16 bits keep a wide or negative field from spilling into the other half. Enabled 1
// with DayMask 62 (bits 1 to 5, Monday to Friday) gives 62 * 65536 + 1 = 4063233.
int32_t PlanEnableWord(const RecordPlanSection& section)
{
    return int32_t(uint32_t(uint16_t(section.Enabled)) | (uint32_t(uint16_t(section.DayMask)) << 16));
}

RecordPlanEntry::RecordPlanEntry(int32_t wndNo) : m_section(DefaultSection(wndNo)) {}

RecordPlanSection RecordPlanEntry::Section() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_section;
}

void RecordPlanEntry::SetSection(const RecordPlanSection& section)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_section.WndNo = section.WndNo;
    m_section.Enabled = section.Enabled;
    m_section.DayMask = section.DayMask;
    m_section.StartTime = section.StartTime;
    m_section.EndTime = section.EndTime;
}

bool RecordPlanEntry::WantsRecording(const QDateTime& now) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Each refusal ends the check: a disabled plan or another weekday never
    // reaches the time window.
    if (!m_section.Enabled)
        return false;
    const int weekday = now.date().dayOfWeek();  // 1 Monday .. 7 Sunday
    // On a Wednesday weekday is 3, so the plan passes with bit 0 set or with bit 3, value 8.
    if (!(m_section.DayMask & 1) && !(m_section.DayMask & (1 << weekday)))
        return false;
    const QTime time = now.time();
    // 08:30:15 becomes 28800 + 1800 + 15 = 30615. Both ends of the window count, so an EndTime of
    // 86399 still covers 23:59:59.
    const int second = time.hour() * 3600 + time.minute() * 60 + time.second();
    return m_section.StartTime <= second && second <= m_section.EndTime;
}

bool RecordPlanEntry::Check(const QDateTime& now)
{
    const bool record = WantsRecording(now);
    // WantsRecording and Section each take and release the entry's mutex, so none is held when
    // RecordFolder locks the store below.
    const int32_t wndNo = Section().WndNo;
    CMonitorHandle* monitor = CMonitorHandle::Instance();
    if (record)
        monitor->StartPlanRecord(wndNo, CRecordSettingsStore::Instance()->RecordFolder().toLocal8Bit());
    else
        monitor->StopPlanRecord(wndNo);
    return record;
}

CRecordSettingsStore* CRecordSettingsStore::Instance()
{
    // Allocated once and not deleted, so threads still running while static objects are destroyed
    // at exit can go on using it.
    static CRecordSettingsStore* store = new CRecordSettingsStore;
    return store;
}

CRecordSettingsStore::CRecordSettingsStore() : m_settings(DefaultSettings()) {}

RecordSettings CRecordSettingsStore::Settings() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_settings;
}

void CRecordSettingsStore::SetSettings(const RecordSettings& settings)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_settings.LeaveSpace = settings.LeaveSpace;
    m_settings.PackageTime = settings.PackageTime;
    m_settings.IsCover = settings.IsCover;
    m_settings.Disks = settings.Disks;
}

// Each of these getters copies the settings under its own lock. Two calls in a row can straddle a
// SetSettings; take one Settings() copy when the values must belong together.
int CRecordSettingsStore::LeaveSpace() const { return Settings().LeaveSpace; }
int CRecordSettingsStore::PackageTime() const { return Settings().PackageTime; }
bool CRecordSettingsStore::IsCover() const { return Settings().IsCover; }
QStringList CRecordSettingsStore::Disks() const { return Settings().Disks; }

void CRecordSettingsStore::SetRecordingAllowed(bool allowed)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_recordingAllowed = allowed;
}

bool CRecordSettingsStore::IsRecordingAllowed() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_recordingAllowed;
}

void CRecordSettingsStore::SetRecordFolder(const QString& folder)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_recordFolder = folder;
}

QString CRecordSettingsStore::RecordFolder() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_recordFolder;
}

void CRecordSettingsStore::SetRecordPlan(const RecordPlanSection& section)
{
    std::shared_ptr<RecordPlanEntry> existing;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // value() yields a null pointer for an unknown window without adding a key. The lookup and
        // the insert share one lock, so two callers cannot both create an entry for the same
        // window.
        existing = m_plans.value(section.WndNo);
        if (!existing) {
            auto entry = std::make_shared<RecordPlanEntry>(section.WndNo);
            // Filled before it enters the map, so no reader finds the default section in its
            // place.
            entry->SetSection(section);
            m_plans.insert(section.WndNo, entry);
        }
    }
    if (existing) {
        // The local shared_ptr keeps the entry alive here even if Reset empties the map after the
        // lock was released.
        UpdateRecordPlan(existing.get(), section);
        return;
    }
    CStorageManager::Instance()->QueueNewPlan(section.WndNo, PlanEnableWord(section),
                                              section.StartTime, section.EndTime);
}

void CRecordSettingsStore::UpdateRecordPlan(RecordPlanEntry* entry, const RecordPlanSection& section)
{
    if (!entry)
        return;
    entry->SetSection(section);
    const RecordPlanSection stored = entry->Section();
    CStorageManager::Instance()->QueuePlanUpdate(stored.WndNo, PlanEnableWord(stored),
                                                 stored.StartTime, stored.EndTime);
}

int CRecordSettingsStore::GetRecordPlan(int32_t wndNo, RecordPlanSection* out) const
{
    std::shared_ptr<RecordPlanEntry> entry;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_plans.constFind(wndNo);
        if (it == m_plans.constEnd())
            return -1;
        entry = it.value();
    }
    if (!entry || !out)
        return -2;
    *out = entry->Section();
    return 1;
}

void CRecordSettingsStore::LoadRecordPlan(const RecordPlanSection& section)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The index operator adds a null pointer for a new window, which is replaced at once under the
    // same lock.
    std::shared_ptr<RecordPlanEntry>& entry = m_plans[section.WndNo];
    if (!entry)
        entry = std::make_shared<RecordPlanEntry>(section.WndNo);
    entry->SetSection(section);
}

int CRecordSettingsStore::CheckPlans()
{
    // The pointers are copied out because Check calls RecordFolder, which locks the same
    // non-recursive mutex; checking inside the locked block would deadlock. The copies also keep
    // entries alive through a Reset during the pass.
    QVector<std::shared_ptr<RecordPlanEntry>> entries;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const auto& entry : m_plans)
            entries.append(entry);
    }
    // Read once, so that all windows are judged at the same moment.
    const QDateTime now = Now();
    int recording = 0;
    for (const auto& entry : entries)
        recording += entry->Check(now) ? 1 : 0;
    return recording;
}

void CRecordSettingsStore::SetClock(std::function<QDateTime()> clock)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_clock = std::move(clock);
}

QDateTime CRecordSettingsStore::Now() const
{
    std::function<QDateTime()> clock;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Copied so that the function runs without the lock and may itself call the store.
        clock = m_clock;
    }
    return clock ? clock() : QDateTime::currentDateTime();
}

void CRecordSettingsStore::Reset()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_settings = DefaultSettings();
    m_recordingAllowed = false;
    m_recordFolder.clear();
    m_plans.clear();
}
