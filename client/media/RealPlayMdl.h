#pragma once
// The live-preview module thread (module 1, codes 152-199): one session per
// open live stream, the live-view requests and events of the monitor handle,
// the login first when an open or a snapshot finds its device logged out,
// and a recording worker that watches the record folder's free space and
// cuts long recordings into series of files.

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <utility>
#include <mutex>

#include "MyThread.h"
#include "ProcessBase.h"
#include "RealPlaySession.h"
#include "StorageManager.h"
#include "ThreadExitFence.h"

// What the recording worker depends on; tests shorten and replace each part.
struct LiveRecordEnvironment {
    int periodMs = 5000;           // pause between passes
    int manualCutSeconds = 180;    // length of one manual recording file
    // Length of one scheduled recording file (empty: "Record/PackageTime" minutes).
    std::function<int()> planCutSeconds;
    // Seconds since 1970 (empty: the system clock); also the sessions' clock.
    LiveClock clock;
    // Free MB of the record folder; false when unreadable (empty: the disk's).
    std::function<bool(const QString& folder, uint32_t* freeMb)> freeSpaceMb;
};

class CRealPlayMdl : public CProcessBase {
public:
    // Below this many free MB in the record folder manual recordings stop.
    static constexpr uint32_t kMinRecordSpaceMb = 101;
    // The answer of a snapshot that could not be taken (no stream, no
    // picture, a file that cannot be written, a login that failed).
    static constexpr int kSnapshotFailed = -1;

    explicit CRealPlayMdl(CProcessBase* parent);
    ~CRealPlayMdl() override;

    // Replaces the worker's environment for every module (a default-made
    // value restores the real one).
    static void SetRecordEnvironment(const LiveRecordEnvironment& environment);

    int HandleRequest(const ModuleMessage& request) override;
    int HandleEvent(const ModuleMessage& event) override;
    int HandleResponse(const ModuleMessage& response, const ModuleMessage& request) override;

    static QString LiveKey(int32_t deviceId, int32_t channel);
    static QString RobinKey(int32_t deviceId, int32_t channel);

    // Null when absent; the session stays valid on the module thread until it removes it.
    CRealPlaySession* FindSession(const QString& key);
    int SessionCount();
    bool IsSessionRecording(const QString& key);
    // The files the live windows are recording now, as index rows that end
    // now (size what is written so far); the index gets them when they close.
    QList<RecordFileRow> RecordingsInProgress();
    bool IsRecordWorkerRunning() const { return m_worker.isRunning(); }

    // One pass of the recording worker (tests call it directly too).
    void CheckRecordDiskSpace();
    void CutLongRecordings();
    void StopAllManualRecordings();
    void StopAllPlanRecordings();

private:
    static void TESSEL_CALL RecordWorker(void* self);
    void RunRecordWorker();
    void StartRecordWorker();
    static LiveRecordEnvironment Environment();

    void HandleOpenVideo(const ModuleMessage& event);
    void HandleOpenVideoForRobin(const ModuleMessage& event);
    void OnLoginDeviceResponse(const ModuleMessage& response, const ModuleMessage& parked);
    int HandleCloseVideoByWndNo(const ModuleMessage& request, bool robin);
    int HandleCloseVideoByCamera(const ModuleMessage& request);
    int HandleCloseVideoByDevice(const ModuleMessage& request);
    void HandleDeviceGone(int32_t deviceId);
    // Closes and frees every playing session of the device (a running manual
    // recording is stopped and reported; the plan recording too when asked),
    // and forgets it in the data center's live-session list when asked.
    void CloseSessionsOfDevice(int32_t deviceId, bool stopPlan, bool clearLiveSession);
    void HandleRemoveDevice(const ModuleMessage& event);
    void HandleChangedWndNo(const ModuleMessage& event);
    int HandleSnapshot(const ModuleMessage& request);
    int StartManualRecord(const ModuleMessage& request);
    int StartPlanRecord(const ModuleMessage& request);
    void HandleSessionEvent(const ModuleMessage& event);

    // Sends request 202 for the device of `message` and parks `message` until the answer.
    void LoginFirst(const ModuleMessage& message);
    void RemoveSession(const QString& key);
    void CloseAllSessions();

    // Events for the API side.
    void SendClientEvent(ModuleMessage& event);
    // An event of that code with the given (word, value) pairs, the rest 0.
    void SendClientEvent(int32_t code, std::initializer_list<std::pair<int, int32_t>> words);
    void PostDeviceStatus(int32_t deviceId);
    void PostOpenResult(int32_t result, int32_t wndNo, int32_t channel, int32_t deviceId);
    void PostRobinOpenResult(int32_t result, int32_t wndNo, int32_t deviceId, int32_t streamType);
    void PostVolume(int32_t channel, int32_t level, int32_t deviceId);
    // Event 10 for the file the session just closed (manual or scheduled).
    // Event 10 of a closed file of the session (manual or scheduled).
    static ModuleMessage RecordFinishedEvent(const CRealPlaySession& session, bool manual, bool continues);
    void PostRecordFinished(const CRealPlaySession& session, bool manual, bool continues);
    // Stops the session's manual / scheduled recording and reports it.
    void StopManual(CRealPlaySession* session, bool continues);
    bool StopPlan(CRealPlaySession* session, bool continues);

    // Guards the map, and the recording state of the sessions against the
    // worker: handlers that start or stop recordings hold it too.
    std::recursive_mutex m_mapMutex;
    QMap<QString, CRealPlaySession*> m_sessionMap;

    CMyThread m_worker;
    ThreadExitFence m_workerExit;
    std::atomic<bool> m_stopWorker{false};
    std::mutex m_workerMutex;
    std::condition_variable m_workerWake;
};
