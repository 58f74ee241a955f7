#include "StorageManager.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QTime>
#include <QVariant>

#include <cstring>

#include "AppDirs.h"
#include "DataCenter.h"
#include "DiskUtils.h"
#include "FixedText.h"
#include "RecordSettingsStore.h"
#include "SqliteConnections.h"
#include "StoreEvents.h"
#include "Singleton.h"

const char CStorageManager::kRecordsFolder[] = "Records";
const char CStorageManager::kRecordingSuffix[] = ".h264";

namespace {

std::mutex g_instanceMutex;
CStorageManager* g_instance = nullptr;

// %1: "ManualRecord" or "TimeRecord".
const char kCreateRecordTable[] =
    "CREATE TABLE %1 (ID INTEGER PRIMARY KEY AUTOINCREMENT,Wnd INTEGER NOT NULL,DevID INTEGER NOT "
    "NULL, Channel INTEGER NOT NULL, Date INTEGER NOT NULL,StartTime INTEGER NOT NULL, EndTime "
    "INTEGER NOT NULL, Type INTEGER NOT NULL, FileSize INTEGER NOT NULL, FileDriver VARCHAR(256) "
    "NOT NULL,FilePath VARCHAR(256) NOT NULL)";
const char kCreatePlanTable[] =
    "CREATE TABLE Plan (Wnd INTEGER PRIMARY KEY AUTOINCREMENT,Enable INTEGER NOT NULL,DaysOfWeek "
    "INTEGER NOT NULL, Begin INTEGER NOT NULL, End INTEGER NOT NULL) ";

const char kInsertRecord[] =
    "INSERT INTO %1 (Wnd,DevID,Channel,Date,StartTime,EndTime,Type,FileSize,FileDriver,FilePath) "
    "VALUES (:Wnd,:DevID,:Channel,:Date,:StartTime,:EndTime,:Type,:FileSize,:FileDriver,:FilePath)";
// Every row query reads these columns, in this order (see ReadRows).
#define ROW_COLUMNS "SELECT Wnd,DevID,Channel,StartTime,EndTime,Type,FileSize,FilePath FROM ManualRecord"
const char kSelectOverlapping[] =
    ROW_COLUMNS " WHERE StartTime<=:end AND EndTime>=:start ORDER BY ID";
const char kSelectWndOverlapping[] =
    ROW_COLUMNS " WHERE Wnd=:Wnd AND StartTime<=:end AND EndTime>=:start ORDER BY ID";
// %1: the drive condition, " WHERE FileDriver=? OR ..." or nothing.
const char kSelectOldest[] = ROW_COLUMNS "%1 ORDER BY ID LIMIT %2";
#undef ROW_COLUMNS
const char kCountByDate[] = "SELECT COUNT(*) FROM ManualRecord WHERE Date=:Date";
const char kDeleteByPath[] = "DELETE FROM ManualRecord WHERE FilePath=:FilePath";
const char kSelectPlans[] = "SELECT Wnd,Enable,DaysOfWeek,Begin,End FROM Plan";
const char kInsertPlan[] =
    "INSERT INTO Plan (Wnd,Enable,DaysOfWeek,Begin,End) VALUES (:Wnd,:Enable,:DaysOfWeek,:Begin,:End)";
const char kUpdatePlan[] =
    "UPDATE Plan SET Enable=:Enable,DaysOfWeek=:DaysOfWeek,Begin=:Begin,End=:End WHERE Wnd=:Wnd";

void LogFailure(const char* what, const QSqlQuery& query)
{
    qDebug("CStorageManager: %s: %s", what, qPrintable(query.lastError().text()));
}

// Seconds since 1970 of a local time of the day yyyymmdd; false for no such day.
bool LocalDayBounds(int date, qint64* first, qint64* last)
{
    const QDate day(date / 10000, date / 100 % 100, date % 100);
    if (date <= 0 || !day.isValid())
        return false;
    *first = QDateTime(day, QTime(0, 0, 0)).toSecsSinceEpoch();
    *last = QDateTime(day, QTime(23, 59, 59)).toSecsSinceEpoch();
    return true;
}

QString PathText(const QByteArray& local8Bit)
{
    return QString::fromLocal8Bit(local8Bit);
}

}  // namespace

CStorageManager* CStorageManager::Instance()
{
    std::lock_guard<std::mutex> lock(g_instanceMutex);
    if (!g_instance) {
        g_instance = new CStorageManager(CDataCenter::Instance()->OperatorFolder());
        g_instance->start(QThread::InheritPriority);
    }
    return g_instance;
}

void CStorageManager::Destroy()
{
    delete TakeSingleton(g_instanceMutex, g_instance);
}

CStorageManager::CStorageManager(const QString& operatorFolder)
    // Before any login there is no operator folder: the application directory
    // stands in, never the root of the file system.
    : m_connections(std::make_unique<SqliteConnections>(
          QStringLiteral("storage"),
          (operatorFolder.isEmpty() ? ApplicationHomeDir() : operatorFolder) + "/storage.db"))
{
    OpenDatabase();
}

CStorageManager::~CStorageManager()
{
    qDebug("~CStorageManager()");
    {
        std::lock_guard<std::mutex> lock(m_stopMutex);
        m_stop = true;
    }
    m_wake.notify_all();
    wait();
    m_exitFence.Joined();
    m_connections->ReleaseThisThread();
}

QString CStorageManager::FilePath() const
{
    return m_connections->FilePath();
}

void CStorageManager::ReleaseThreadConnection()
{
    m_connections->ReleaseThisThread();
}

int CStorageManager::LocalDateOf(qint64 secondsSince1970)
{
    const QDate day = QDateTime::fromSecsSinceEpoch(secondsSince1970).date();
    return day.year() * 10000 + day.month() * 100 + day.day();
}

// ---- Opening -----------------------------------------------------------------------------

bool CStorageManager::OpenDatabase()
{
    QString error;
    QSqlDatabase database = m_connections->Connection(&error);
    if (!database.isOpen()) {
        ReportDatabaseOpenFailure(error);
        return true;  // later statements fail and say so
    }
    std::lock_guard<std::mutex> lock(m_schemaMutex);
    if (!m_schemaReady)
        CreateTables(0);
    return true;
}

void CStorageManager::CreateTables(int selector)
{
    QSqlDatabase database = m_connections->Connection();
    const char* table = selector == 1 ? "TimeRecord" : "ManualRecord";
    // The statements fail harmlessly when the tables are there already.
    QSqlQuery(database).exec(QString::fromLatin1(kCreateRecordTable).arg(QLatin1String(table)));
    QSqlQuery(database).exec(QString::fromLatin1(kCreatePlanTable));
    m_schemaReady = true;
}

// ---- Recording files ----------------------------------------------------------------------

bool CStorageManager::InsertRecord(const RecordFileRow& row)
{
    const QByteArray path = FieldText(row.FilePath);
    const QString pathText = PathText(path);
    const QString drive = TextBeforeColon(pathText, CRecordSettingsStore::Instance()->Disks());
    // Every recording of the live windows, of the record button or of the
    // plan, is listed from one table: the type tells them apart.
    const char* table = "ManualRecord";
    QSqlQuery query(m_connections->Connection());
    query.prepare(QString::fromLatin1(kInsertRecord).arg(QLatin1String(table)));
    query.bindValue(QStringLiteral(":Wnd"), int(row.Wnd));
    query.bindValue(QStringLiteral(":DevID"), row.DevID);
    query.bindValue(QStringLiteral(":Channel"), int(row.Channel));
    query.bindValue(QStringLiteral(":Date"), LocalDateOf(row.StartTime));
    query.bindValue(QStringLiteral(":StartTime"), qint64(row.StartTime));
    query.bindValue(QStringLiteral(":EndTime"), qint64(row.EndTime));
    query.bindValue(QStringLiteral(":Type"), int(row.Type));
    query.bindValue(QStringLiteral(":FileSize"), qint64(row.FileSize));
    query.bindValue(QStringLiteral(":FileDriver"), drive);
    query.bindValue(QStringLiteral(":FilePath"), pathText);
    if (!query.exec()) {
        LogFailure("indexing a recording failed", query);
        return false;
    }
    return true;
}

int CStorageManager::ReadRows(QSqlQuery& query, QList<RecordFileRow>* out, const char* what)
{
    if (!query.exec()) {
        LogFailure(what, query);
        return 0;
    }
    int read = 0;
    while (query.next()) {
        RecordFileRow row;
        // The 8-bit fields keep the low byte, as the row layout has it.
        row.Wnd = uint8_t(query.value(0).toInt());
        row.DevID = query.value(1).toInt();
        row.Channel = uint8_t(query.value(2).toInt());
        row.StartTime = uint32_t(query.value(3).toLongLong());
        row.EndTime = uint32_t(query.value(4).toLongLong());
        row.Type = uint8_t(query.value(5).toInt());
        row.FileSize = uint32_t(query.value(6).toLongLong());
        SetFieldText(row.FilePath, sizeof(row.FilePath) - 1, query.value(7).toString().toLocal8Bit());
        out->append(row);
        ++read;
    }
    return read;
}

int CStorageManager::CountRecordByDate(int date)
{
    QSqlQuery query(m_connections->Connection());
    query.prepare(QString::fromLatin1(kCountByDate));
    query.bindValue(QStringLiteral(":Date"), date);
    if (!query.exec()) {
        LogFailure("counting the recordings of a day failed", query);
        return 0;
    }
    return query.next() ? query.value(0).toInt() : 0;
}

int CStorageManager::QueryRecordsByTime(int date, QList<RecordFileRow>* out)
{
    if (!out)
        return 0;
    out->clear();
    qint64 first = 0;
    qint64 last = 0;
    if (!LocalDayBounds(date, &first, &last)) {
        qDebug("CStorageManager: %d is not a day (yyyymmdd)", date);
        return 0;
    }
    QSqlQuery query(m_connections->Connection());
    query.prepare(QString::fromLatin1(kSelectOverlapping));
    query.bindValue(QStringLiteral(":start"), first);
    query.bindValue(QStringLiteral(":end"), last);
    ReadRows(query, out, "listing the recordings of a day failed");
    return out->size();
}

int CStorageManager::QueryWndRecordsByTime(int wndNo, qint64 start, qint64 end, QList<RecordFileRow>* out)
{
    if (!out)
        return 0;
    out->clear();
    QSqlQuery query(m_connections->Connection());
    query.prepare(QString::fromLatin1(kSelectWndOverlapping));
    query.bindValue(QStringLiteral(":Wnd"), wndNo);
    query.bindValue(QStringLiteral(":start"), start);
    query.bindValue(QStringLiteral(":end"), end);
    ReadRows(query, out, "listing the recordings of a window failed");
    return out->size();
}

bool CStorageManager::GetLastEndTime(int wndNo, qint64 start, qint64 end, int* out)
{
    QList<RecordFileRow> rows;
    if (!out || QueryWndRecordsByTime(wndNo, start, end, &rows) == 0)
        return false;
    *out = int(rows.last().EndTime);
    return true;
}

// ---- Recycling ------------------------------------------------------------------------------

QList<RecordFileRow> CStorageManager::SelectOldestRecords(const QStringList& disks)
{
    // One bound placeholder per disk: the disk texts never become SQL.
    QStringList drives;
    for (const QString& disk : disks)
        drives << QDir::cleanPath(disk);
    QString condition;
    if (!drives.isEmpty()) {
        QStringList terms;
        for (int i = 0; i < drives.size(); ++i)
            terms << QStringLiteral("FileDriver=?");
        condition = QStringLiteral(" WHERE ") + terms.join(QStringLiteral(" OR "));
    }
    QSqlQuery query(m_connections->Connection());
    query.prepare(QString::fromLatin1(kSelectOldest).arg(condition).arg(kRecycleBatch));
    for (int i = 0; i < drives.size(); ++i)
        query.bindValue(i, drives[i]);
    QList<RecordFileRow> rows;
    ReadRows(query, &rows, "selecting the oldest recordings failed");
    return rows;
}

bool CStorageManager::IsRecyclable(const QString& path, const QStringList& disks)
{
    const QFileInfo file(path);
    if (file.isSymLink() || !file.isFile() || !file.fileName().endsWith(QLatin1String(kRecordingSuffix)))
        return false;
    const QString canonical = file.canonicalFilePath();
    if (canonical.isEmpty())
        return false;
    for (const QString& disk : disks) {
        const QString records =
            QFileInfo(QDir(disk).filePath(QLatin1String(kRecordsFolder))).canonicalFilePath();
        if (!records.isEmpty() && canonical.startsWith(records + QLatin1Char('/')))
            return true;
    }
    return false;
}

bool CStorageManager::DeleteRecordByPath(const QByteArray& path)
{
    QSqlQuery query(m_connections->Connection());
    query.prepare(QString::fromLatin1(kDeleteByPath));
    query.bindValue(QStringLiteral(":FilePath"), PathText(path));
    if (!query.exec()) {
        LogFailure("removing a row of the recording index failed", query);
        return false;
    }
    return true;
}

void CStorageManager::RemoveFile(QList<RecordFileRow>* removed)
{
    qDebug("RemoveFile()");
    const QStringList disks = CRecordSettingsStore::Instance()->Disks();
    const QList<RecordFileRow> oldest = SelectOldestRecords(disks);
    for (const RecordFileRow& row : oldest) {
        const QByteArray path = FieldText(row.FilePath);
        const QString pathText = PathText(path);
        const QFileInfo file(pathText);
        if (!file.exists() && !file.isSymLink()) {
            if (DeleteRecordByPath(path) && removed)
                removed->append(row);
            continue;
        }
        if (!IsRecyclable(pathText, disks)) {
            // Not a recording of a record disk: the row goes, the file stays.
            qWarning("CStorageManager: %s is not a recording of a record disk; its row is dropped, "
                     "the file is left alone", path.constData());
            DeleteRecordByPath(path);
            continue;
        }
        if (!QFile::remove(pathText)) {
            qDebug("RemoveFile() could not delete %s; it stays indexed", path.constData());
            continue;
        }
        qDebug("RemoveFile() %s", path.constData());
        if (DeleteRecordByPath(path) && removed)
            removed->append(row);
    }
}

// ---- Record plans ---------------------------------------------------------------------------

bool CStorageManager::LoadPlans()
{
    QSqlQuery query(m_connections->Connection());
    if (!query.exec(QString::fromLatin1(kSelectPlans))) {
        LogFailure("loading the record plans failed", query);
        return false;
    }
    CRecordSettingsStore* store = CRecordSettingsStore::Instance();
    while (query.next()) {
        RecordPlanSection section{};
        section.WndNo = query.value(0).toInt();
        section.Enabled = int16_t(query.value(1).toInt());
        section.DayMask = int16_t(query.value(2).toInt());
        section.StartTime = query.value(3).toInt();
        section.EndTime = query.value(4).toInt();
        store->LoadRecordPlan(section);
    }
    return true;
}

int CStorageManager::QueueNewPlan(int32_t wndNo, int32_t enableWord, int32_t startSecond, int32_t endSecond)
{
    std::lock_guard<std::mutex> lock(m_insertMutex);
    m_planInserts.append(PlanWrite{wndNo, enableWord, startSecond, endSecond});
    return 1;
}

int CStorageManager::QueuePlanUpdate(int32_t wndNo, int32_t enableWord, int32_t startSecond, int32_t endSecond)
{
    std::lock_guard<std::mutex> lock(m_updateMutex);
    m_planUpdates.append(PlanWrite{wndNo, enableWord, startSecond, endSecond});
    return 1;
}

int CStorageManager::PendingPlanInserts() const
{
    std::lock_guard<std::mutex> lock(m_insertMutex);
    return m_planInserts.size();
}

int CStorageManager::PendingPlanUpdates() const
{
    std::lock_guard<std::mutex> lock(m_updateMutex);
    return m_planUpdates.size();
}

bool CStorageManager::ApplyFirst(QList<PlanWrite>* queue, std::mutex* mutex,
                                 void (CStorageManager::*apply)(const PlanWrite&))
{
    PlanWrite plan{};
    {
        std::lock_guard<std::mutex> lock(*mutex);
        if (queue->isEmpty())
            return false;
        plan = queue->first();
    }
    (this->*apply)(plan);
    // Only this thread takes entries; the entry counts as pending until written.
    std::lock_guard<std::mutex> lock(*mutex);
    queue->removeFirst();
    return true;
}

void CStorageManager::WritePlan(const char* statement, const PlanWrite& plan, const char* what)
{
    QSqlQuery query(m_connections->Connection());
    query.prepare(QString::fromLatin1(statement));
    query.bindValue(QStringLiteral(":Wnd"), plan.wndNo);
    query.bindValue(QStringLiteral(":Enable"), int(uint8_t(plan.enableWord)));
    query.bindValue(QStringLiteral(":DaysOfWeek"), int(uint16_t(uint32_t(plan.enableWord) >> 16)));
    query.bindValue(QStringLiteral(":Begin"), plan.startSecond);
    query.bindValue(QStringLiteral(":End"), plan.endSecond);
    if (!query.exec())
        qDebug("CStorageManager: the plan %s of window %d was dropped: %s", what, plan.wndNo,
               qPrintable(query.lastError().text()));
}

void CStorageManager::InsertPlan(const PlanWrite& plan)
{
    WritePlan(kInsertPlan, plan, "insert");
}

void CStorageManager::UpdatePlan(const PlanWrite& plan)
{
    WritePlan(kUpdatePlan, plan, "update");
}

void CStorageManager::run()
{
    bool schemaReady;
    {
        std::lock_guard<std::mutex> lock(m_schemaMutex);
        schemaReady = m_schemaReady;
    }
    if (!schemaReady)
        OpenDatabase();
    bool applied = false;
    for (;;) {
        if (!applied) {
            std::unique_lock<std::mutex> lock(m_stopMutex);
            m_wake.wait_for(lock, std::chrono::milliseconds(kIdleWaitMs), [this] { return m_stop; });
        }
        {
            std::lock_guard<std::mutex> lock(m_stopMutex);
            if (m_stop)
                break;
        }
        // One entry per pass, inserts first: the update of a new plan always
        // finds its row.
        applied = ApplyFirst(&m_planInserts, &m_insertMutex, &CStorageManager::InsertPlan) ||
                  ApplyFirst(&m_planUpdates, &m_updateMutex, &CStorageManager::UpdatePlan);
    }
    // A plan set just before the operator logs out is not lost.
    while (ApplyFirst(&m_planInserts, &m_insertMutex, &CStorageManager::InsertPlan)) {
    }
    while (ApplyFirst(&m_planUpdates, &m_updateMutex, &CStorageManager::UpdatePlan)) {
    }
    m_connections->ReleaseThisThread();
    m_exitFence.Leave();
}
