#pragma once
// The recording index ("storage.db" of the operator folder): the recording
// files, each entered when it opens and completed when it closes, and the
// record plans of the windows.
//
// Rows of recording files are written at once on the caller's thread; plan
// rows are queued and written by the manager's own thread, queued inserts
// before queued updates. Every thread runs its statements on its own
// connection to the file (SqliteConnections); a worker thread that used the
// index calls ReleaseThreadConnection before it ends.

#include <QList>
#include <QString>
#include <QStringList>
#include <QThread>

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>

#include "ThreadExitFence.h"

class QSqlQuery;
class SqliteConnections;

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

class CStorageManager : public QThread {
public:
    // The record types of the record button's files and of the plan's. Every
    // recording is indexed in table ManualRecord, whatever its type.
    static constexpr uint8_t kManualRecordType = 5;
    static constexpr uint8_t kPlanRecordType = 3;
    // At most this many files are recycled per call of RemoveFile.
    static constexpr int kRecycleBatch = 10;
    // The manager's idle pause between plan writes.
    static constexpr int kIdleWaitMs = 1000;
    // The folder of a record disk that recordings go to, and the only files
    // recycling deletes.
    static const char kRecordsFolder[];   // "Records"
    static const char kRecordingSuffix[]; // ".h264"

    // The manager of the current session, created on first use over the
    // current operator folder (the database opened, the thread started).
    static CStorageManager* Instance();
    // Ends the manager; queued plan writes are applied first. The next
    // Instance makes a new one (a different operator logs in, or tests).
    static void Destroy();
    // Ends the current manager when it is bound to another folder than the
    // operator folder given (a query made before the login); true then.
    static bool BindTo(const QString& operatorFolder);

    // Each manager that Instance makes opens a session of the index, numbered
    // from 1. A recording notes the session current when its file opens and
    // its file is indexed in that session's folder, also when another
    // operator has logged in before it closes.
    // The current session's number; 0 while there is no manager.
    static int CurrentSession();
    // The index of a session: the current manager when the session is the
    // current one (or unknown: 0), else a manager over the folder of that
    // session, for the caller alone (its thread is not started).
    static std::shared_ptr<CStorageManager> OfSession(int session);

    // Fills the plan map of the record-settings store from the index. True
    // when the plans could be read.
    bool LoadPlans();

    // Queue a plan row of a window: a new row, or an update of its row.
    // `enableWord`: enabled in the low 16 bits, the day mask in the high 16
    // bits. 1.
    int QueueNewPlan(int32_t wndNo, int32_t enableWord, int32_t startSecond, int32_t endSecond);
    int QueuePlanUpdate(int32_t wndNo, int32_t enableWord, int32_t startSecond, int32_t endSecond);

    // Manual-recording rows whose date (yyyymmdd) equals `date`; 0 on failure.
    int CountRecordByDate(int date);
    // Clears `out` and fills it with the rows that overlap that local day. A
    // file still being recorded (size 0) is listed up to its last write.
    int QueryRecordsByTime(int date, QList<RecordFileRow>* out);
    // Clears `out` and fills it with the rows of the window that overlap
    // [start, end]; files being recorded as in QueryRecordsByTime.
    int QueryWndRecordsByTime(int wndNo, qint64 start, qint64 end, QList<RecordFileRow>* out);
    // The end time of the last row of the window that overlaps [start, end];
    // false (and *out untouched) when there is none.
    bool GetLastEndTime(int wndNo, qint64 start, qint64 end, int* out);

    // Enters a recording file (the live path calls it on the event pump when
    // the file opens, with its start as end and size 0). Its drive is the
    // record disk the file lies under. True when the row was written.
    bool InsertRecord(const RecordFileRow& row);
    // Brings the row of a closed file up to date: its end and size in KB.
    // False when no row has that path.
    bool CompleteRecord(const QByteArray& path, uint32_t endTime, uint32_t fileSizeKb);
    // Removes every row of that path; false when the statement failed.
    bool DeleteRecordByPath(const QByteArray& path);

    // Recycles up to kRecycleBatch of the oldest indexed files inside the
    // "Records" folders of the record disks (all rows when no disk is
    // configured), oldest first: a file that is gone loses its row; a regular
    // ".h264" file is deleted with its row; a file that cannot be deleted
    // keeps its row; any other row (a link, a path that leaves the folder) is
    // dropped and its file left alone. Rows elsewhere on a disk are not
    // taken. The rows of files gone or deleted are appended to `removed`.
    void RemoveFile(QList<RecordFileRow>* removed);

    // Plan rows queued and not yet applied.
    int PendingPlanInserts() const;
    int PendingPlanUpdates() const;

    // The database file.
    QString FilePath() const;
    // Closes the calling thread's connection; a thread that used the index
    // calls it before it ends.
    void ReleaseThreadConnection();

    // The local calendar day of a time as yyyymmdd.
    static int LocalDateOf(qint64 secondsSince1970);

protected:
    void run() override;

private:
    // One queued plan row: window, the enable word, start and end second.
    struct PlanWrite {
        int32_t wndNo;
        int32_t enableWord;
        int32_t startSecond;
        int32_t endSecond;
    };

    CStorageManager(const QString& folder, int session);
    ~CStorageManager() override;
    // A manager of its own deleter (the destructor is private); started or not.
    static std::shared_ptr<CStorageManager> Make(const QString& folder, int session, bool start);

    // Opens the calling thread's connection and, the first time, makes the
    // tables; a file that does not open is reported to the caller.
    bool OpenDatabase();
    // Selector 0: ManualRecord and Plan; 1: TimeRecord and Plan.
    void CreateTables(int selector);
    // The rows of files that were open when the program last ended without
    // closing them (size 0) take the size and last change of their file.
    void CompleteOpenRecords();
    void InsertPlan(const PlanWrite& plan);
    void UpdatePlan(const PlanWrite& plan);
    void WritePlan(const char* statement, const PlanWrite& plan, const char* what);
    QList<RecordFileRow> SelectOldestRecords(const QStringList& disks);
    // Runs a prepared query of rows and appends them; the number appended.
    static int ReadRows(QSqlQuery& query, QList<RecordFileRow>* out, const char* what);
    // The rows still open (size 0) end at the last change of their file;
    // those that then fall outside [start, end] leave `rows`.
    static void OpenRowsUpToTheirFile(qint64 start, qint64 end, QList<RecordFileRow>* rows);
    // Whether recycling may delete the file: a regular ".h264" file inside
    // the "Records" folder of one of `disks`.
    static bool IsRecyclable(const QString& path, const QStringList& disks);
    // Writes the first entry of a queue and then removes it; false when empty.
    bool ApplyFirst(QList<PlanWrite>* queue, std::mutex* mutex,
                    void (CStorageManager::*apply)(const PlanWrite&));

    std::unique_ptr<SqliteConnections> m_connections;
    const QString m_folder;  // the operator folder of the database
    const int m_session;

    QList<PlanWrite> m_planInserts;
    mutable std::mutex m_insertMutex;
    QList<PlanWrite> m_planUpdates;
    mutable std::mutex m_updateMutex;

    ThreadExitFence m_exitFence;
    std::mutex m_stopMutex;
    std::condition_variable m_wake;  // ends the idle pause at destruction
    bool m_stop = false;
    std::mutex m_schemaMutex;        // one thread makes the tables
    bool m_schemaReady = false;
};
