#pragma once
// The alarm-settings database ("alarmSetting.db" of the operator folder):
// loads the alarm-settings store at login and writes the queued changes on
// its own thread, one new device and one update per second.

#include <QList>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "TesselTypes.h"

class SqliteConnections;

class CAlarmManager : public QThread {
public:
    static constexpr int kPassIntervalMs = 1000;

    // The manager of the current operator folder, created (database opened,
    // thread started) on first use.
    static CAlarmManager* Instance();
    // Ends the manager: what is still queued is written first. The next
    // Instance makes a new one (another operator logs in, or tests).
    static void Destroy();
    // Ends the manager when it is bound to another folder than the operator
    // folder given (a setting made before the login); true then.
    static bool BindTo(const QString& operatorFolder);

    // Fills the alarm-settings store from the database (caller's thread).
    void LoadAll();

    // Queue the rows of a device's settings: new rows, or updates. 1.
    int QueueInsert(AlarmSettings settings);
    int QueueUpdate(AlarmSettings settings);

    // Settings queued and not yet taken by the writer.
    int PendingInserts() const;
    int PendingUpdates() const;

    // The database file.
    QString FilePath() const;

protected:
    void run() override;

private:
    explicit CAlarmManager(const QString& folder);
    static QString DatabasePath(const QString& folder);
    ~CAlarmManager() override;

    // The calling thread's connection with the table in place; false (and
    // the caller told once) when the database does not open.
    bool Open();
    bool TakeFirst(QList<AlarmSettings>* queue, AlarmSettings* out);
    void InsertRows(const AlarmSettings& settings);
    void UpdateRows(const AlarmSettings& settings);
    // One statement per alarm type, in one transaction.
    void WriteRows(const AlarmSettings& settings, const char* statement, const char* what);

    std::unique_ptr<SqliteConnections> m_connections;
    std::atomic<bool> m_reportedFailure{false};

    mutable std::mutex m_queueMutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    QList<AlarmSettings> m_inserts;
    QList<AlarmSettings> m_updates;
};
