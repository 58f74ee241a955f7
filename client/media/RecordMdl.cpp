/*
 * Three threads cooperate through the settings store and a few shared members. The disk worker is
 * the only one the constructor starts; its passes choose the record folder, set or clear the
 * recording permission, and start the other two when needed. The schedule worker then checks plans
 * while that permission holds, and the clean-up worker makes one pass per start. Their pauses wait
 * on one condition variable, so a single stop flag ends them early.
 */
#include "RecordMdl.h"

#include <QList>

#include "AppThread.h"
#include "DiskUtils.h"
#include "MessageCodes.h"
#include "MyThread.h"
#include "RecordSettingsStore.h"
#include "SqlLogManager.h"
#include "StorageManager.h"
#include "TesselClient.h"

CRecordMdl::CRecordMdl(CProcessBase* parent) : CRecordMdl(parent, Hooks()) {}

CRecordMdl::CRecordMdl(CProcessBase* parent, Hooks hooks)
    : CProcessBase(parent, false),
      m_hooks(std::move(hooks)),
      m_scheduleWorker(new CMyThread),
      m_diskWorker(new CMyThread),
      m_cleanupWorker(new CMyThread)
{
    m_scheduleWorker->SetRoutine(&CRecordMdl::ScheduleWorker, this);
    m_diskWorker->SetRoutine(&CRecordMdl::DiskWorker, this);
    m_cleanupWorker->SetRoutine(&CRecordMdl::CleanupWorker, this);
    // Started last, because its first pass may already start the other two, whose routines must be
    // set by then.
    m_diskWorker->start(QThread::InheritPriority);
}

CRecordMdl::~CRecordMdl()
{
    // The workers use this object's members, so they must have ended before anything is deleted.
    StopWorkers();
    delete m_scheduleWorker;
    delete m_diskWorker;
    delete m_cleanupWorker;
}

void CRecordMdl::StopWorkers()
{
    {
        // Setting the flag under the mutex closes the gap between a worker's check of it and its
        // wait; otherwise the notify could fall in between and the worker would sleep out its full
        // pause.
        std::lock_guard<std::mutex> lock(m_pauseMutex);
        m_stop = true;
    }
    m_wake.notify_all();
    // The disk worker starts the other two: once it has ended, neither starts again.
    m_diskWorker->wait();
    m_scheduleWorker->wait();
    m_cleanupWorker->wait();
    m_workerExitFence.Joined();
}

QString CRecordMdl::RecordFolderOf(const QString& disk)
{
    const QLatin1String records(CStorageManager::kRecordsFolder);
    // "D:" and "D:/" both give "D:/Records". DiskPass compares folders as text, so one spelling
    // matters.
    return disk.endsWith(QLatin1Char('/')) ? disk + records : disk + QLatin1Char('/') + records;
}

bool CRecordMdl::Pause(int ms)
{
    std::unique_lock<std::mutex> lock(m_pauseMutex);
    // The flag is tested before waiting too, so a pause begun after the stop returns false at
    // once.
    return !m_wake.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_stop.load(); });
}

void CRecordMdl::ForbidPlanRecording()
{
    std::lock_guard<std::mutex> gate(m_planGate);
    CRecordSettingsStore::Instance()->SetRecordingAllowed(false);
    StopAllPlanRecord();
}

void CRecordMdl::StopAllPlanRecord()
{
    if (m_hooks.stopAllPlanRecord) {
        m_hooks.stopAllPlanRecord();
        return;
    }
    ClientMessage message;
    message.words[kWordCode] = MC_PLAN_RECORD_STOP_ALL;
    message.words[kWordKind] = MSG_REQUEST;
    PostClientMessage(message);
}

// ---- Disk worker ------------------------------------------------------------------------------

void TESSEL_CALL CRecordMdl::DiskWorker(void* module)
{
    auto* self = static_cast<CRecordMdl*>(module);
    while (!self->Stopping()) {
        // The pass contains its own pauses, so the loop needs none.
        self->DiskPass();
        ++self->m_diskPasses;
    }
    self->m_workerExitFence.Leave();
}

void CRecordMdl::DiskPass()
{
    CRecordSettingsStore* store = CRecordSettingsStore::Instance();
    const RecordSettings settings = store->Settings();
    if (settings.Disks.isEmpty()) {
        // The stop goes out once, when the disk list turns empty; a start without disks sends
        // nothing.
        if (m_hadDisks)
            ForbidPlanRecording();
        m_hadDisks = false;
        Pause(m_hooks.noDiskPassMs);
        return;
    }
    m_hadDisks = true;

    // The first disk with more than kRoomMb of margin is chosen; failing that,
    // the room is the last low margin seen, else the last disk's margin.
    QString chosen;
    int64_t chosenMargin = 0;
    bool haveLow = false;
    int64_t lowMargin = 0;
    int64_t lastMargin = 0;
    for (const QString& disk : settings.Disks) {
        const int64_t margin = GetDiskFreeMargin(disk, settings.LeaveSpace);
        lastMargin = margin;
        // Exactly 50 MB does not qualify; such a disk counts as low below.
        if (margin > kRoomMb) {
            chosen = disk;
            chosenMargin = margin;
            break;
        }
        if (margin >= 1) {
            haveLow = true;
            lowMargin = margin;
        }
    }
    // Margins 30, 0, 80 choose the third disk, room 80. Margins 30, 0, -5 choose none and give
    // room 30, so recording is not forbidden but clean-up may run. Margins 0, -5 give room -5 and
    // stop recording.
    const int64_t room = !chosen.isEmpty() ? chosenMargin : haveLow ? lowMargin : lastMargin;

    if (room <= 0) {
        qDebug("disk is full or no disk");
        ForbidPlanRecording();
        // A full pass waits here and again at its end, about 2 s by default, with the clean-up
        // check in between.
        if (!Pause(m_hooks.diskPassMs))
            return;
    }
    if (settings.IsCover && room <= kRoomMb) {
        qDebug("disk covering..");
        // One clean-up at a time: while one runs, further low passes leave it alone.
        if (!m_cleanupWorker->isRunning() && !Stopping()) {
            qDebug("%lld Remove Record's Files!", static_cast<long long>(room));
            ++m_cleanupStarts;
            m_cleanupWorker->start(QThread::InheritPriority);
        }
    }
    // With no disk chosen, the folder and the permission stay as they were.
    if (!chosen.isEmpty()) {
        const QString folder = RecordFolderOf(chosen);
        if (folder != store->RecordFolder()) {
            // The folder is stored before recording is allowed, so a plan check first let through
            // by the permission finds the new folder. The schedule worker loops until the stop, so
            // a later change of folder finds it running.
            store->SetRecordFolder(folder);
            store->SetRecordingAllowed(true);
            if (!m_scheduleWorker->isRunning() && !Stopping()) {
                ++m_scheduleStarts;
                m_scheduleWorker->start(QThread::InheritPriority);
            }
        } else {
            store->SetRecordingAllowed(true);
        }
    }
    Pause(m_hooks.diskPassMs);
}

// ---- Schedule worker ----------------------------------------------------------------------------

void TESSEL_CALL CRecordMdl::ScheduleWorker(void* module)
{
    auto* self = static_cast<CRecordMdl*>(module);
    while (!self->Stopping()) {
        self->SchedulePass();
        self->Pause(self->m_hooks.schedulePassMs);
    }
    self->m_workerExitFence.Leave();
}

void CRecordMdl::SchedulePass()
{
    CRecordSettingsStore* store = CRecordSettingsStore::Instance();
    // While the disks are full no plan starts; the stop request ended what ran.
    std::lock_guard<std::mutex> gate(m_planGate);
    // Read under the gate, so ForbidPlanRecording cannot withdraw the permission halfway through a
    // check.
    if (store->IsRecordingAllowed())
        store->CheckPlans();
}

// ---- Clean-up worker ------------------------------------------------------------------------------

void TESSEL_CALL CRecordMdl::CleanupWorker(void* module)
{
    auto* self = static_cast<CRecordMdl*>(module);
    // No loop: one batch per start. If room is still low afterwards, a later disk pass starts the
    // worker again.
    self->CleanupPass();
    self->m_workerExitFence.Leave();
}

void CRecordMdl::CleanupPass()
{
    CStorageManager* storage = CStorageManager::Instance();
    QList<RecordFileRow> removed;
    storage->RemoveFile(&removed);
    // The alarm-log entries of each recycled file's window and span go with it.
    for (int i = 0; i < removed.size() && i < CStorageManager::kRecycleBatch; ++i) {
        const RecordFileRow& row = removed[i];
        Tessel_Client_DeleteLogInfo(row.Wnd, int64_t(row.StartTime), int64_t(row.EndTime));
    }
    // This thread ends now: its connections to both databases go with it.
    storage->ReleaseThreadConnection();
    if (CSqlLogManager* logs = CSqlLogManager::Instance())
        logs->ReleaseThreadConnection();
}
