#pragma once
// The operator's local operation log and alarm log: "logs.db" in the
// operator folder. Writes are queued and applied by the manager's own
// thread; queries and deletions run on the caller's thread, each thread on
// its own connection to the file.

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

#include <QList>
#include <QString>
#include <QThread>

#include "TesselTypes.h"
#include "ThreadExitFence.h"

class SqliteConnections;

class CSqlLogManager : public QThread {
    Q_OBJECT

public:
    // Log types of Tessel_LogInfo::LogType.
    static constexpr int kOperationLog = 0;
    static constexpr int kAlarmLog = 1;

    // The manager of the logged-in operator: the first call creates it over
    // "<operatorFolder>/logs.db" and starts its thread; later calls return it.
    static CSqlLogManager* Instance(const QString& operatorFolder);
    // Ends the manager of Instance(folder) (what is queued is written first);
    // the next Instance(folder) makes one for that folder. Used when another
    // operator logs in.
    static void Destroy();
    // The manager created by Instance(folder), or null before.
    static CSqlLogManager* Instance();

    // Opens the database (making its tables) and starts the writer thread.
    // An empty folder means the application directory.
    explicit CSqlLogManager(const QString& operatorFolder, QObject* parent = nullptr);
    ~CSqlLogManager() override;  // writes what is still queued, then stops

    // Queues one entry: 1, or -1 when the database is not open (the very
    // first entry is queued all the same).
    int WriteLog(Tessel_LogInfo log);

    // Kind 0: every operation-log row. Kind 1: the alarm-log rows of the
    // device whose SubLogType is `type` and whose time lies in [start, end];
    // type 1 also requires DescrType 1, type 2 does not, other types select
    // nothing. Other kinds select nothing. Rows are appended in table order;
    // the result is their number (0 and `out` unchanged on failure).
    int QueryLogs(int32_t deviceId, int kind, int type, qint64 start, qint64 end,
                  QList<Tessel_LogInfo>* out);

    // Deletes the device's alarm-log rows whose time lies in [start, end].
    void DeleteAlarmLogs(int32_t deviceId, qint64 start, qint64 end);

    bool IsOpen() const { return m_open; }

    // Closes the calling thread's connection; a thread that queried or
    // deleted calls it before it ends.
    void ReleaseThreadConnection();

signals:
    void queryLogInfoResult(Tessel_LogInfo log);
    void getQueryLogInfoNumResult(int, int, int, int);
    void emitGetBackupLogInfo(Tessel_LogInfo log, int);
    void emitCreateExcel();
    void emitCloseExcel();

protected:
    void run() override;

private:
    bool EnsureOpen();
    void Insert(const Tessel_LogInfo& log);
    // The next queued entry; waits while none is queued. False once the
    // manager stops and nothing is left to write.
    bool TakeQueued(Tessel_LogInfo* log);

    std::unique_ptr<SqliteConnections> m_connections;
    std::mutex m_openMutex;               // serialises making the tables
    std::atomic<bool> m_open{false};   // the file opened and both tables exist
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_firstWrite{true};
    std::mutex m_queueMutex;
    std::condition_variable m_wake;            // wakes the idle writer on stop
    QList<Tessel_LogInfo> m_queue;     // oldest first
    ThreadExitFence m_exitFence;
};
