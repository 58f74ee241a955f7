#pragma once
// The record module: chooses the record disk, holds plan recording back
// while the disks are full, recycles the oldest recordings when overwriting
// is allowed, and re-applies the record plans. Three workers of its own do
// the work; its message loop is never started.
//
// Disk worker, one pass a second (5 s while no disk is configured): the
// first disk of "Record/Disks" with more than 50 MB free beyond LeaveSpace
// is chosen and its "Records" folder becomes the record folder; no room at
// all stops every plan recording; with IsCover and 50 MB or less of room the
// clean-up worker recycles the 10 oldest indexed files. Schedule worker,
// every 5 s while recording is allowed: every plan checked. The settings are
// read as one copy per pass; no store lock is held across a pause.

#include <QString>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>

#include "ProcessBase.h"
#include "ThreadExitFence.h"
#include "TesselTypes.h"

class CMyThread;

class CRecordMdl : public CProcessBase {
public:
    // Room above which a disk is chosen, and at or below which recycling runs, in MB.
    static constexpr int64_t kRoomMb = 50;

    // The pauses of the workers and what "stop every plan recording" does.
    struct Hooks {
        int diskPassMs = 1000;     // disk worker between passes
        int noDiskPassMs = 5000;   // disk worker while no disk is configured
        int schedulePassMs = 5000; // schedule worker between plan checks
        // Default: request 163 to the live module.
        std::function<void()> stopAllPlanRecord;
    };

    explicit CRecordMdl(CProcessBase* parent);
    CRecordMdl(CProcessBase* parent, Hooks hooks);
    ~CRecordMdl() override;

    // Stops the workers; returns only when all three have ended.
    virtual void StopWorkers();

    int RouteMessage(const ModuleMessage&) override { return 0; }
    int HandleRequest(const ModuleMessage&) override { return 0; }
    int HandleEvent(const ModuleMessage&) override { return 0; }
    int HandleResponse(const ModuleMessage&, const ModuleMessage&) override { return 0; }

    // The record folder of a disk entry: the entry joined with "Records".
    static QString RecordFolderOf(const QString& disk);

    // How often the schedule and clean-up workers were started, and the disk
    // worker's completed passes.
    int ScheduleWorkerStarts() const { return m_scheduleStarts; }
    int CleanupWorkerStarts() const { return m_cleanupStarts; }
    int DiskPasses() const { return m_diskPasses; }

private:
    static void TESSEL_CALL DiskWorker(void* module);
    static void TESSEL_CALL ScheduleWorker(void* module);
    static void TESSEL_CALL CleanupWorker(void* module);

    void DiskPass();
    void SchedulePass();
    void CleanupPass();
    // Recording no longer allowed, and every plan recording stopped.
    void ForbidPlanRecording();
    void StopAllPlanRecord();
    // A pause that the stop flag ends early. False when stopping.
    bool Pause(int ms);
    bool Stopping() const { return m_stop.load(); }

    Hooks m_hooks;
    CMyThread* m_scheduleWorker;
    CMyThread* m_diskWorker;
    CMyThread* m_cleanupWorker;

    std::atomic<bool> m_stop{false};
    ThreadExitFence m_workerExitFence;  // every worker leaves through it
    std::mutex m_pauseMutex;
    std::condition_variable m_wake;
    bool m_hadDisks = false;  // the disk worker's previous pass saw a disk list
    // A plan check posts its starts under it, and the disk worker forbids
    // recording and posts the stop under it: no start of a check that was
    // under way lands after the stop and records on without a disk.
    std::mutex m_planGate;

    std::atomic<int> m_scheduleStarts{0};
    std::atomic<int> m_cleanupStarts{0};
    std::atomic<int> m_diskPasses{0};
};
