/*
 * Writes operation and alarm log entries to logs.db on a background thread, while queries and
 * deletions run on the calling thread. WriteLog only appends to m_queue; run takes entries out in
 * order through TakeQueued, and Insert picks the table by LogType. EnsureOpen prepares the tables
 * and sets m_open, which WriteLog consults before accepting an entry. QueryLogs and
 * DeleteAlarmLogs work on the database alone, so they do not reach entries still waiting in the
 * queue. Destruction sets m_stop and waits until the writer has emptied the queue.
 */
#include "SqlLogManager.h"

#include <cstdio>
#include <cstring>

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextCodec>
#include <QVariant>

#include "AppDirs.h"
#include "FixedText.h"
#include "SqliteConnections.h"
#include "Singleton.h"

namespace {

const char kCreateOperateTable[] =
    "create table operateLogInfo(id INTEGER primary key AUTOINCREMENT,time INTEGER NOT NULL,"
    "DeviceID INTEGER NOT NULL,ChannelID INTEGER NOT NULL,LogType INTEGER NOT NULL,"
    "SubLogType INTEGER NOT NULL,DeviceName varchar(64),Info varchar(256),"
    "DescrType INTEGER NOT NULL)";
const char kCreateAlarmTable[] =
    "create table alarmLogInfo(id INTEGER primary key AUTOINCREMENT, time INTEGER NOT NULL,"
    "DeviceID INTEGER NOT NULL,ChannelID INTEGER NOT NULL,LogType INTEGER NOT NULL,"
    "SubLogType INTEGER NOT NULL,DeviceName varchar(64),Info varchar(256),"
    "DescrType INTEGER NOT NULL)";
const char kInsertOperate[] =
    "INSERT INTO operateLogInfo(time,DeviceID,ChannelID,LogType,SubLogType, "
    "DeviceName,Info,DescrType)VALUES (:time,:DeviceID,:ChannelID,:LogType,:SubLogType, "
    ":DeviceName,:Info,:DescrType)";
const char kInsertAlarm[] =
    "INSERT INTO alarmLogInfo(time,DeviceID,ChannelID,LogType,SubLogType, "
    "DeviceName,Info,DescrType)VALUES (:time,:DeviceID,:ChannelID,:LogType,:SubLogType, "
    ":DeviceName,:Info,:DescrType)";
// RowToRecord reads the result of "select *" by position, so the column order in both create
// statements must stay in step with its indexes.
const char kSelectOperate[] = "select * from operateLogInfo";
const char kSelectAlarmOfType[] =
    "select * from alarmLogInfo where DeviceID=:DeviceID and SubLogType=:SubLogType "
    "and time>=:start and time<=:end";
const char kDescrTypeCondition[] = " and DescrType=1";
const char kDeleteAlarm[] =
    "delete from alarmLogInfo where DeviceID=:DeviceID and time>=:start and time<=:end";

// Idle pause of the writer.
constexpr std::chrono::seconds kIdleWait(1);

CSqlLogManager* g_instance = nullptr;
std::mutex g_instanceMutex;

QString LocalText(const char* field, size_t width)
{
    return QTextCodec::codecForLocale()->toUnicode(FieldText(field, width));
}

// Width counts encoded bytes, not characters, so text with multi-byte characters is cut sooner.
// LocalText reads with the same width and therefore copes with a field that has no terminating
// zero.
void SetLocalText(char* field, size_t width, const QString& text)
{
    SetFieldText(field, width, QTextCodec::codecForLocale()->fromUnicode(text));
}

// Reads the fields as local time and returns seconds since the epoch. A date such as 30 February
// is invalid and gives 0, which RowToRecord later turns into the local time of the epoch's start.
qint64 StoredTime(const Tessel_LogInfo& log)
{
    const QDateTime local(QDate(log.Year, log.Month, log.Day),
                          QTime(log.Hour, log.Minute, log.Second), Qt::LocalTime);
    if (!local.isValid()) {
        std::fprintf(stderr, "logs.db: entry with an invalid date or time is stored at 0\n");
        return 0;
    }
    return local.toSecsSinceEpoch();
}

// Column order of a row: id, time, DeviceID, ChannelID, LogType, SubLogType,
// DeviceName, Info, DescrType.
Tessel_LogInfo RowToRecord(const QSqlQuery& row)
{
    Tessel_LogInfo log;
    std::memset(&log, 0, sizeof(log));
    log.RowId = row.value(0).toInt();
    const QDateTime time = QDateTime::fromSecsSinceEpoch(row.value(1).toLongLong(), Qt::LocalTime);
    log.Year = time.date().year();
    log.Month = time.date().month();
    log.Day = time.date().day();
    log.Hour = time.time().hour();
    log.Minute = time.time().minute();
    log.Second = time.time().second();
    log.DeviceID = row.value(2).toInt();
    log.ChannelID = row.value(3).toInt();
    log.LogType = row.value(4).toInt();
    log.SubLogType = row.value(5).toInt();
    SetLocalText(log.DeviceName, sizeof(log.DeviceName), row.value(6).toString());
    SetLocalText(log.Info, sizeof(log.Info), row.value(7).toString());
    log.DescrType = row.value(8).toInt();
    return log;
}

void PrintStatementError(const char* what, const QSqlQuery& query)
{
    std::fprintf(stderr, "logs.db: %s: %s\n", what,
                 query.lastError().text().toLocal8Bit().constData());
}

}  // namespace

// The folder counts only in the call that creates the object; later calls get the existing one
// whatever they pass. Creation happens under the mutex, so concurrent callers wait until the
// database has been tried and the thread started.
CSqlLogManager* CSqlLogManager::Instance(const QString& operatorFolder)
{
    std::lock_guard<std::mutex> lock(g_instanceMutex);
    if (!g_instance)
        g_instance = new CSqlLogManager(operatorFolder);
    return g_instance;
}

void CSqlLogManager::Destroy()
{
    delete TakeSingleton(g_instanceMutex, g_instance);
}

// Never creates the object: the result is null until the overload with a folder has run, so
// callers must check it.
CSqlLogManager* CSqlLogManager::Instance()
{
    std::lock_guard<std::mutex> lock(g_instanceMutex);
    return g_instance;
}

CSqlLogManager::CSqlLogManager(const QString& operatorFolder, QObject* parent) : QThread(parent)
{
    const QString folder = operatorFolder.isEmpty() ? ApplicationHomeDir() : operatorFolder;
    m_connections =
        std::make_unique<SqliteConnections>(QStringLiteral("logs"), folder + "/logs.db");
    // Open here already, so that writes right after construction are not
    // refused only because the thread has not reached the database yet.
    EnsureOpen();
    // Started last, because run uses m_connections at once.
    start(QThread::InheritPriority);
}

CSqlLogManager::~CSqlLogManager()
{
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        // Set under the queue mutex so the writer cannot test the flag, miss the notification and
        // then go to sleep.
        m_stop = true;
        m_wake.notify_all();
    }
    // Blocks until run has written what is left in the queue, so a long queue delays the
    // destructor. The members run uses must outlive this wait.
    if (wait())
        m_exitFence.Joined();
}

int CSqlLogManager::WriteLog(Tessel_LogInfo log)
{
    // The exchange clears the flag, so at most one call gets past an unopened database on its
    // strength; after that, entries are refused with -1 while m_open is false. A result of 1 means
    // queued, not yet written.
    if (!m_firstWrite.exchange(false) && !m_open)
        return -1;
    std::lock_guard<std::mutex> lock(m_queueMutex);
    // The writer is not notified here; if it is idle, it finds the entry when its current wait of
    // up to kIdleWait ends.
    m_queue.append(log);
    return 1;
}

bool CSqlLogManager::EnsureOpen()
{
    QString error;
    // Asked for on every call, even when m_open is already set, because a Qt database connection
    // may be used only in the thread that created it.
    QSqlDatabase database = m_connections->Connection(&error);
    if (!database.isOpen()) {
        std::fprintf(stderr, "logs.db: %s does not open: %s\n",
                     m_connections->FilePath().toLocal8Bit().constData(),
                     error.toLocal8Bit().constData());
        return false;
    }
    if (m_open)
        return true;
    std::lock_guard<std::mutex> lock(m_openMutex);
    // Tested again under the lock: another thread may have created the tables while this one
    // waited for the mutex.
    if (!m_open) {
        // An existing table makes its statement fail harmlessly.
        QSqlQuery query(database);
        query.exec(QString::fromLatin1(kCreateOperateTable));
        query.exec(QString::fromLatin1(kCreateAlarmTable));
        m_open = true;
    }
    return true;
}

bool CSqlLogManager::TakeQueued(Tessel_LogInfo* log)
{
    // The queue and the stop flag are read under one lock: an entry queued
    // just before the stop is still taken, never left behind.
    std::unique_lock<std::mutex> lock(m_queueMutex);
    while (m_queue.isEmpty()) {
        if (m_stop)
            return false;
        // The wait releases the mutex, so WriteLog can append meanwhile. A timeout or spurious
        // wake-up just repeats the loop, which returns false only with an empty queue and m_stop
        // set.
        m_wake.wait_for(lock, kIdleWait);
    }
    *log = m_queue.takeFirst();
    return true;
}

void CSqlLogManager::run()
{
    EnsureOpen();
    Tessel_LogInfo log;
    // On stop the entries still queued are written before the thread ends.
    while (TakeQueued(&log))
        Insert(log);
    // Must run on this thread, since it gives up the connection this thread has been using.
    m_connections->ReleaseThisThread();
    m_exitFence.Leave();
}

void CSqlLogManager::Insert(const Tessel_LogInfo& log)
{
    const char* statement = nullptr;
    if (log.LogType == kOperationLog)
        statement = kInsertOperate;
    else if (log.LogType == kAlarmLog)
        statement = kInsertAlarm;
    else
        return;  // no table for other log types

    QSqlDatabase database = m_connections->Connection();
    if (!database.isOpen()) {
        std::fprintf(stderr, "logs.db: a log entry was dropped: the database is not open\n");
        return;
    }
    QSqlQuery query(database);
    query.prepare(QString::fromLatin1(statement));
    // Bound values are passed apart from the statement text, so quotes in a device name or info
    // text cannot alter the SQL.
    query.bindValue(QStringLiteral(":time"), StoredTime(log));
    query.bindValue(QStringLiteral(":DeviceID"), log.DeviceID);
    query.bindValue(QStringLiteral(":ChannelID"), log.ChannelID);
    query.bindValue(QStringLiteral(":LogType"), log.LogType);
    query.bindValue(QStringLiteral(":SubLogType"), log.SubLogType);
    query.bindValue(QStringLiteral(":DeviceName"), LocalText(log.DeviceName, sizeof(log.DeviceName)));
    query.bindValue(QStringLiteral(":Info"), LocalText(log.Info, sizeof(log.Info)));
    query.bindValue(QStringLiteral(":DescrType"), log.DescrType);
    // A failed insert loses that entry only; the writer goes on with the next.
    if (!query.exec())
        PrintStatementError("a log entry was dropped", query);
}

// Kind 0 returns all operation entries; deviceId, type, start and end apply only to kind 1. There
// both time bounds are inclusive and type must be 1 or 2, where type 1 also demands DescrType 1. A
// result of 0 can mean no match, an unsupported kind or type, or a database error.
int CSqlLogManager::QueryLogs(int32_t deviceId, int kind, int type, qint64 start, qint64 end,
                              QList<Tessel_LogInfo>* out)
{
    if (!out || !EnsureOpen())
        return 0;
    QSqlQuery query(m_connections->Connection());
    if (kind == 0) {
        query.prepare(QString::fromLatin1(kSelectOperate));
    } else if (kind == 1 && (type == 1 || type == 2)) {
        QString statement = QString::fromLatin1(kSelectAlarmOfType);
        if (type == 1)
            statement += QString::fromLatin1(kDescrTypeCondition);
        query.prepare(statement);
        query.bindValue(QStringLiteral(":DeviceID"), deviceId);
        query.bindValue(QStringLiteral(":SubLogType"), type);
        query.bindValue(QStringLiteral(":start"), start);
        query.bindValue(QStringLiteral(":end"), end);
    } else {
        return 0;
    }
    if (!query.exec()) {
        PrintStatementError("query failed", query);
        return 0;
    }
    QList<Tessel_LogInfo> rows;
    while (query.next())
        rows.append(RowToRecord(query));
    // Appended after what the caller's list already holds; the returned count covers only the new
    // rows.
    out->append(rows);
    return rows.size();
}

// Acts on the calling thread's connection, so a thread that has run queries or deletions must call
// it itself.
void CSqlLogManager::ReleaseThreadConnection()
{
    m_connections->ReleaseThisThread();
}

// Removes the device's alarm entries of every SubLogType from start to end, both included;
// operation entries stay. Failures are only printed, so the caller is not told.
void CSqlLogManager::DeleteAlarmLogs(int32_t deviceId, qint64 start, qint64 end)
{
    if (!EnsureOpen())
        return;
    QSqlQuery query(m_connections->Connection());
    query.prepare(QString::fromLatin1(kDeleteAlarm));
    query.bindValue(QStringLiteral(":DeviceID"), deviceId);
    query.bindValue(QStringLiteral(":start"), start);
    query.bindValue(QStringLiteral(":end"), end);
    if (!query.exec())
        PrintStatementError("deleting alarm entries failed", query);
}
