#pragma once
// The local recording settings (free space to keep, file length, overwrite,
// record disks) and the weekly record plan of every window. The API writes
// them; the record module's workers read them.
//
// Every value is read and written under the store's mutex and handed out as
// a copy; each plan entry has a mutex of its own against the schedule check.

#include <QByteArray>
#include <QDateTime>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <mutex>

#include "TesselTypes.h"

// The record plan of one window.
class RecordPlanEntry {
public:
    explicit RecordPlanEntry(int32_t wndNo);

    // The five fields as a section.
    RecordPlanSection Section() const;
    // Copies window, enabled, day mask, start and end from the section.
    void SetSection(const RecordPlanSection& section);

    // Whether the plan wants the window recording at `now`: enabled, today's
    // weekday in the day mask (bit 0: every day; bit d: weekday d, Monday 1 ..
    // Sunday 7) and the second of the day within [start, end]. Starts plan
    // recording of the window into the store's record folder when it does,
    // stops it otherwise (requests 161 and 162 on every check). Call without
    // holding the store's mutex.
    bool Check(const QDateTime& now);

    // The decision alone, without starting or stopping anything.
    bool WantsRecording(const QDateTime& now) const;

private:
    mutable std::mutex m_mutex;
    RecordPlanSection m_section;
};

class CRecordSettingsStore {
public:
    static constexpr int kDefaultLeaveSpaceMb = 5000;
    static constexpr int kDefaultPackageMinutes = 10;

    // The store, created on first use; it lives until the process ends.
    static CRecordSettingsStore* Instance();

    // The four settings, copied under the mutex.
    RecordSettings Settings() const;
    void SetSettings(const RecordSettings& settings);
    int LeaveSpace() const;
    int PackageTime() const;
    bool IsCover() const;
    QStringList Disks() const;

    // Written by the disk worker when it has chosen a disk.
    void SetRecordingAllowed(bool allowed);
    bool IsRecordingAllowed() const;
    void SetRecordFolder(const QString& folder);
    QString RecordFolder() const;

    // Stores a window's plan: a new entry is queued as a new plan row of the
    // recording index, a changed one as an update of its row.
    void SetRecordPlan(const RecordPlanSection& section);
    // Copies the section into the entry and queues an update of its row.
    void UpdateRecordPlan(RecordPlanEntry* entry, const RecordPlanSection& section);
    // 1 with the five fields copied; -1 when the window has no plan; -2 for an
    // empty entry (or a null `out`).
    int GetRecordPlan(int32_t wndNo, RecordPlanSection* out) const;
    // Enters a plan read back from the recording index (no row is queued).
    void LoadRecordPlan(const RecordPlanSection& section);

    // Checks every window's plan at the store clock's time (one pass of the
    // record-plan schedule). Returns the number of windows that record.
    int CheckPlans();
    // The clock the schedule reads; null restores the system clock.
    void SetClock(std::function<QDateTime()> clock);
    QDateTime Now() const;

    // Back to the state at construction (a different operator logs in).
    void Reset();

private:
    CRecordSettingsStore();

    mutable std::mutex m_mutex;
    RecordSettings m_settings;
    bool m_recordingAllowed = false;
    QString m_recordFolder;
    QMap<int32_t, std::shared_ptr<RecordPlanEntry>> m_plans;
    std::function<QDateTime()> m_clock;
};

// The record-plan word of the recording index: enabled in the low 16 bits,
// the day mask in the high 16 bits.
int32_t PlanEnableWord(const RecordPlanSection& section);
