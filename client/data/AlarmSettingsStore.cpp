/*
 * Keeps one settings entry per device and hands changes to the alarm manager, which queues them.
 * The store's mutex guards the map and each entry's own mutex guards its settings. Entries are
 * shared pointers, so a method can let go of the map and still use an entry that Clear drops
 * meanwhile. LoadAlarmItem takes the entry's mutex while it holds the map's; taking the two in the
 * opposite order elsewhere could deadlock.
 */
#include "AlarmSettingsStore.h"

#include "AlarmManager.h"

AlarmSettingsEntry::AlarmSettingsEntry(int32_t deviceId)
{
    m_settings.DeviceID = deviceId;
    m_settings.Channel = 0;
}

AlarmSettings AlarmSettingsEntry::Settings() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_settings;
}

void AlarmSettingsEntry::SetItems(const AlarmSettings& settings)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (int i = 0; i < kAlarmTypeCount; ++i)
        m_settings.Items[i] = settings.Items[i];
}

void AlarmSettingsEntry::SetItem(const AlarmSettingItem& item)
{
    // The alarm type is the array index, so an item outside 0 to kAlarmTypeCount - 1 is dropped.
    if (item.AlarmType < 0 || item.AlarmType >= kAlarmTypeCount)
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_settings.Items[item.AlarmType] = item;
}

CAlarmSettingsStore* CAlarmSettingsStore::Instance()
{
    static CAlarmSettingsStore* store = new CAlarmSettingsStore;
    return store;
}

void CAlarmSettingsStore::SetAlarmSettings(int32_t deviceId, const AlarmSettings& settings)
{
    std::shared_ptr<AlarmSettingsEntry> entry;
    bool created = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        entry = m_entries.value(deviceId);
        if (!entry) {
            entry = std::make_shared<AlarmSettingsEntry>(deviceId);
            m_entries.insert(deviceId, entry);
            created = true;
        }
    }
    // Done after the map's mutex is released, and ahead of the update below, so the insertion of
    // new rows is queued first.
    if (created) {
        AlarmSettings rows = settings;
        rows.DeviceID = deviceId;
        rows.Channel = 0;
        CAlarmManager::Instance()->QueueInsert(rows);
    }
    UpdateAlarmSettings(entry.get(), settings);
}

void CAlarmSettingsStore::UpdateAlarmSettings(AlarmSettingsEntry* entry, const AlarmSettings& settings)
{
    if (!entry)
        return;
    entry->SetItems(settings);
    // Queues the entry's own copy, which carries the entry's device and channel whatever the
    // caller's settings hold.
    CAlarmManager::Instance()->QueueUpdate(entry->Settings());
}

int CAlarmSettingsStore::GetAlarmSettings(int32_t deviceId, AlarmSettings* out) const
{
    if (!out)
        return -2;
    std::shared_ptr<AlarmSettingsEntry> entry;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_entries.constFind(deviceId);
        if (it == m_entries.constEnd())
            return -1;
        entry = it.value();
    }
    if (!entry)
        return -2;
    *out = entry->Settings();
    return 1;
}

void CAlarmSettingsStore::LoadAlarmItem(int32_t deviceId, const AlarmSettingItem& item)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::shared_ptr<AlarmSettingsEntry>& entry = m_entries[deviceId];
    if (!entry)
        entry = std::make_shared<AlarmSettingsEntry>(deviceId);
    entry->SetItem(item);
}

void CAlarmSettingsStore::Clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_entries.clear();
}
