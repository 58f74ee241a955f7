#pragma once
// The alarm-settings database ("alarmSetting.db" of the operator folder).
//
// For now this holds only what the login initialisation and the alarm-
// settings store call: loading the store and the two write queues. The
// database and the thread that applies the queues come with the alarm
// settings database itself.

#include <mutex>

#include "TesselTypes.h"

class CAlarmManager {
public:
    // The manager, created on first use.
    static CAlarmManager* Instance();
    // Frees the manager (a different operator logs in, or tests); the next
    // Instance makes a new one.
    static void Destroy();

    // Fills the alarm-settings store from the database.
    void LoadAll();

    // Queue the rows of a device's settings: new rows, or updates. 1.
    int QueueInsert(AlarmSettings settings);
    int QueueUpdate(AlarmSettings settings);

    // Settings queued and not yet applied.
    int PendingInserts() const;
    int PendingUpdates() const;

private:
    CAlarmManager() = default;

    mutable std::mutex m_mutex;
    int m_pendingInserts = 0;
    int m_pendingUpdates = 0;
};
