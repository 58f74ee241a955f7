#pragma once
// The recording index ("storage.db" of the operator folder): recorded files
// and the record plans of the windows.
//
// For now this holds only what the login initialisation and the record-plan
// store call: loading the plans and the two plan queues. The database and
// the thread that applies the queues come with the recording index itself.

#include <cstdint>
#include <mutex>

class CStorageManager {
public:
    // The manager, created on first use.
    static CStorageManager* Instance();
    // Frees the manager (a different operator logs in, or tests); the next
    // Instance makes a new one.
    static void Destroy();

    // Fills the plan map of the record-settings store from the index. True
    // when the plans could be read.
    bool LoadPlans();

    // Queue a plan row of a window: a new row, or an update of its row.
    // `enableWord`: enabled in the low 16 bits, the day mask in the high 16
    // bits. 1.
    int QueueNewPlan(int32_t wndNo, int32_t enableWord, int32_t startSecond, int32_t endSecond);
    int QueuePlanUpdate(int32_t wndNo, int32_t enableWord, int32_t startSecond, int32_t endSecond);

    // Plan rows queued and not yet applied.
    int PendingPlanInserts() const;
    int PendingPlanUpdates() const;

private:
    CStorageManager() = default;

    mutable std::mutex m_mutex;
    int m_pendingInserts = 0;
    int m_pendingUpdates = 0;
};
