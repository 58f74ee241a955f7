#pragma once
// The local alarm reactions of every device: whether an alarm type is
// shown, whether and which sound plays, whether the window is maximised.
// The API writes them, the alarm path reads them; the alarm-settings
// database keeps them across logins.

#include <QMap>
#include <QString>

#include <memory>
#include <mutex>

#include "TesselTypes.h"

// The alarm settings of one device, with a mutex of its own.
class AlarmSettingsEntry {
public:
    explicit AlarmSettingsEntry(int32_t deviceId);

    AlarmSettings Settings() const;
    // Copies the seven items (device and channel stay).
    void SetItems(const AlarmSettings& settings);
    void SetItem(const AlarmSettingItem& item);

private:
    mutable std::mutex m_mutex;
    AlarmSettings m_settings;
};

class CAlarmSettingsStore {
public:
    // The store, created on first use; it lives until the process ends.
    static CAlarmSettingsStore* Instance();

    // Stores a device's settings: the first time its entry is made (device,
    // channel 0) and its rows are queued for insertion; every time the items
    // are copied in and an update of its rows is queued.
    void SetAlarmSettings(int32_t deviceId, const AlarmSettings& settings);
    // Copies the seven items into the entry and queues an update of its rows.
    void UpdateAlarmSettings(AlarmSettingsEntry* entry, const AlarmSettings& settings);
    // 1 with device, channel and the seven items copied; -2 for a null `out`
    // or an empty entry; -1 when the device has no settings.
    int GetAlarmSettings(int32_t deviceId, AlarmSettings* out) const;
    // Enters one item read back from the database (no row is queued); a new
    // entry starts with the default items.
    void LoadAlarmItem(int32_t deviceId, const AlarmSettingItem& item);

    // Forgets every device (a different operator logs in).
    void Clear();

private:
    CAlarmSettingsStore() = default;

    mutable std::mutex m_mutex;
    QMap<int32_t, std::shared_ptr<AlarmSettingsEntry>> m_entries;
};
