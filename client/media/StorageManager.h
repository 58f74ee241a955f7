#pragma once
// The recording index ("storage.db" of the operator folder): recorded files
// and the record plans of the windows.
//
// For now this holds only what the login initialisation, the record-plan
// store and the exports call: loading the plans, the two plan queues and the
// queries, which find nothing yet. The database and the thread that applies
// the queues come with the recording index itself.

#include <QList>

#include <cstddef>
#include <cstdint>
#include <mutex>

// One row of the recording index: a closed recording file.
struct RecordFileRow {
    int32_t DevID = 0;
    uint8_t Reserved1[2] = {};
    uint8_t Type = 0;
    uint8_t Channel = 0;
    uint8_t Wnd = 0;
    uint8_t Reserved2[3] = {};
    uint32_t StartTime = 0;   // seconds since 1970
    uint32_t EndTime = 0;     // seconds since 1970
    char FilePath[256] = {};  // local 8-bit text, zero-terminated
    uint32_t FileSize = 0;    // KB
    char Reserved3[64] = {};
};
// The device connections read rows by these byte offsets.
static_assert(offsetof(RecordFileRow, Type) == 6, "");
static_assert(offsetof(RecordFileRow, Channel) == 7, "");
static_assert(offsetof(RecordFileRow, Wnd) == 8, "");
static_assert(offsetof(RecordFileRow, StartTime) == 12, "");
static_assert(offsetof(RecordFileRow, EndTime) == 16, "");
static_assert(offsetof(RecordFileRow, FilePath) == 20, "");
static_assert(offsetof(RecordFileRow, FileSize) == 276, "");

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

    // Manual-recording rows whose date (yyyymmdd) equals `date`.
    int CountRecordByDate(int date);
    // Clears `out` and fills it with the rows that overlap that local day.
    int QueryRecordsByTime(int date, QList<RecordFileRow>* out);
    // Clears `out` and fills it with the rows of the window that overlap [start, end].
    int QueryWndRecordsByTime(int wndNo, qint64 start, qint64 end, QList<RecordFileRow>* out);
    // The end time of the last row of the window that overlaps [start, end].
    bool GetLastEndTime(int wndNo, qint64 start, qint64 end, int* out);

    // Enters a closed recording file (called on the event pump). The index
    // database comes with the recording index; until then no row is kept and
    // the answer is false.
    bool InsertRecord(const RecordFileRow& row);

    // Plan rows queued and not yet applied.
    int PendingPlanInserts() const;
    int PendingPlanUpdates() const;

private:
    CStorageManager() = default;

    mutable std::mutex m_mutex;
    int m_pendingInserts = 0;
    int m_pendingUpdates = 0;
};
