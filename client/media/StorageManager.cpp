/*
 * Keeps an SQLite index of recording files and of the windows' record plans, and recycles the
 * oldest indexed recordings. One shared manager at a time serves the current session; sessions are
 * numbered, and a number leads back to its folder after the session has ended. A recording starts
 * as a row of size 0 and is later completed with its end and size; queries stretch rows still open
 * to the last write of their file. Recording rows are written on the calling thread, while plan
 * changes pass through two locked queues that the manager's own thread drains, finishing them
 * during destruction.
 */
#include "StorageManager.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSqlError>
#include <QSqlQuery>
#include <QTime>
#include <QVariant>

#include <cstring>
#include <new>

#include "AppDirs.h"
#include "DataCenter.h"
#include "DiskUtils.h"
#include "FixedText.h"
#include "RecordSettingsStore.h"
#include "SqliteConnections.h"
#include "StoreEvents.h"

const char CStorageManager::kRecordsFolder[] = "Records";
const char CStorageManager::kRecordingSuffix[] = ".h264";

namespace {

// Guards the three variables below. Instance builds a manager with this lock held and std::mutex
// is not recursive, so nothing the constructor runs may take it again.
std::mutex g_instanceMutex;
// The current session's manager. Never destroyed with the process's statics
// (a manager left at exit is not stopped after Qt has gone): made in static
// storage of its own, so that unloading the library leaves no allocation behind.
alignas(std::shared_ptr<CStorageManager>) unsigned char g_instanceStorage[sizeof(std::shared_ptr<CStorageManager>)];
std::shared_ptr<CStorageManager>& g_instance = *new (g_instanceStorage) std::shared_ptr<CStorageManager>;
// Raised before use, so the first session is 1 and 0 stays free to mean that there is no manager.
int g_lastSession = 0;
QMap<int, QString> g_sessionFolders;  // every session's folder, by number

// Before any login there is no operator folder: the application directory
// stands in, never the root of the file system.
QString IndexFolder(const QString& operatorFolder)
{
    return operatorFolder.isEmpty() ? ApplicationHomeDir() : operatorFolder;
}

// %1: "ManualRecord" or "TimeRecord".
const char kCreateRecordTable[] =
    "CREATE TABLE %1 (ID INTEGER PRIMARY KEY AUTOINCREMENT,Wnd INTEGER NOT NULL,DevID INTEGER NOT "
    "NULL, Channel INTEGER NOT NULL, Date INTEGER NOT NULL,StartTime INTEGER NOT NULL, EndTime "
    "INTEGER NOT NULL, Type INTEGER NOT NULL, FileSize INTEGER NOT NULL, FileDriver VARCHAR(256) "
    "NOT NULL,FilePath VARCHAR(256) NOT NULL)";
// Wnd is the primary key, so a window has at most one plan row and a second insert for it fails.
const char kCreatePlanTable[] =
    "CREATE TABLE Plan (Wnd INTEGER PRIMARY KEY AUTOINCREMENT,Enable INTEGER NOT NULL,DaysOfWeek "
    "INTEGER NOT NULL, Begin INTEGER NOT NULL, End INTEGER NOT NULL) ";

const char kInsertRecord[] =
    "INSERT INTO %1 (Wnd,DevID,Channel,Date,StartTime,EndTime,Type,FileSize,FileDriver,FilePath) "
    "VALUES (:Wnd,:DevID,:Channel,:Date,:StartTime,:EndTime,:Type,:FileSize,:FileDriver,:FilePath)";
// Every row query reads these columns, in this order (see ReadRows).
#define ROW_COLUMNS "SELECT Wnd,DevID,Channel,StartTime,EndTime,Type,FileSize,FilePath FROM ManualRecord"
// A row still open (size 0) may reach beyond its stored end: it is read, and
// kept by the end of its file (OpenRowsUpToTheirFile).
const char kSelectOverlapping[] =
    ROW_COLUMNS " WHERE StartTime<=:end AND (EndTime>=:start OR FileSize=0) ORDER BY ID";
const char kSelectWndOverlapping[] =
    ROW_COLUMNS " WHERE Wnd=:Wnd AND StartTime<=:end AND (EndTime>=:start OR FileSize=0) ORDER BY ID";
// %1: the folder condition, " WHERE instr(FilePath,?)=1 OR ..." or nothing.
const char kSelectOldest[] = ROW_COLUMNS "%1 ORDER BY ID LIMIT %2";
#undef ROW_COLUMNS
const char kCountByDate[] = "SELECT COUNT(*) FROM ManualRecord WHERE Date=:Date";
const char kDeleteByPath[] = "DELETE FROM ManualRecord WHERE FilePath=:FilePath";
// There is no condition on the old size, so completing a path twice is allowed and the later
// values win.
const char kCompleteByPath[] =
    "UPDATE ManualRecord SET EndTime=:EndTime,FileSize=:FileSize WHERE FilePath=:FilePath";
// Rows entered when their file opened and never completed.
const char kSelectOpen[] = "SELECT StartTime,FilePath FROM ManualRecord WHERE FileSize=0";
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
    // The digits are split by division: 20240305 gives 2024, 3 and 5. A number such as 20240230
    // yields an invalid QDate and is refused below.
    const QDate day(date / 10000, date / 100 % 100, date % 100);
    if (date <= 0 || !day.isValid())
        return false;
    *first = QDateTime(day, QTime(0, 0, 0)).toSecsSinceEpoch();
    *last = QDateTime(day, QTime(23, 59, 59)).toSecsSinceEpoch();
    return true;
}

// Inserting, completing and deleting a row all convert the path here. SQL compares the texts for
// equality, so a different conversion in one of them would miss its row.
QString PathText(const QByteArray& local8Bit)
{
    return QString::fromLocal8Bit(local8Bit);
}

}  // namespace

std::shared_ptr<CStorageManager> CStorageManager::Make(const QString& folder, int session, bool start)
{
    // The lambda is written inside a member function and so may call the private destructor, which
    // the default deleter of shared_ptr could not.
    std::shared_ptr<CStorageManager> made(new CStorageManager(folder, session),
                                          [](CStorageManager* manager) { delete manager; });
    if (start)
        made->start(QThread::InheritPriority);
    return made;
}

CStorageManager* CStorageManager::Instance()
{
    std::lock_guard<std::mutex> lock(g_instanceMutex);
    if (!g_instance) {
        const QString folder = IndexFolder(CDataCenter::Instance()->OperatorFolder());
        // The number and folder are noted before the manager exists and are not removed when it
        // ends; OfSession depends on that to find the folder of a finished session.
        g_sessionFolders.insert(++g_lastSession, folder);
        g_instance = Make(folder, g_lastSession, true);
    }
    // The pointer is borrowed: ownership stays in g_instance, and the manager may end once Destroy
    // has emptied it.
    return g_instance.get();
}

void CStorageManager::Destroy()
{
    // The manager is moved out under the lock but released after it. Its destructor waits for the
    // thread to write the queued plans, and callers of Instance would be held up all that time.
    std::shared_ptr<CStorageManager> taken;
    {
        std::lock_guard<std::mutex> lock(g_instanceMutex);
        taken.swap(g_instance);
    }
    // Ends here, unless a closing recording of its session still holds it.
    taken.reset();
}

bool CStorageManager::BindTo(const QString& operatorFolder)
{
    bool elsewhere = false;
    {
        std::lock_guard<std::mutex> lock(g_instanceMutex);
        // Both sides have gone through IndexFolder, so an empty operator folder equals a manager
        // bound to the application directory and does not end it.
        elsewhere = g_instance && g_instance->m_folder != IndexFolder(operatorFolder);
    }
    // Destroy takes g_instanceMutex itself, so it is called only after the block above has let go
    // of it.
    if (elsewhere)
        Destroy();
    return elsewhere;
}

int CStorageManager::CurrentSession()
{
    // Asking for the number does not create a manager, unlike Instance.
    std::lock_guard<std::mutex> lock(g_instanceMutex);
    return g_instance ? g_instance->m_session : 0;
}

std::shared_ptr<CStorageManager> CStorageManager::OfSession(int session)
{
    QString folder;
    {
        std::lock_guard<std::mutex> lock(g_instanceMutex);
        // An unknown number gives an empty string, which the code below treats as a request for
        // the current manager.
        folder = g_sessionFolders.value(session);
        // Folders are compared, not numbers. If sessions 1 and 2 both used the same folder and 2
        // is current, asking for 1 returns the manager of 2 and no second one is opened on the
        // same file.
        if (g_instance && (folder.isEmpty() || folder == g_instance->m_folder))
            return g_instance;
    }
    if (folder.isEmpty()) {
        // Instance locks the same mutex, so it runs between the two locked sections.
        Instance();
        std::lock_guard<std::mutex> lock(g_instanceMutex);
        return g_instance;
    }
    // A session that has ended: its folder's index, for the caller alone and
    // on the caller's thread (no plan writer of its own).
    return Make(folder, session, false);
}

// The database path is built from the parameter, not from m_folder: m_connections is declared
// first in the class, so m_folder is not constructed yet at that point.
CStorageManager::CStorageManager(const QString& folder, int session)
    : m_connections(std::make_unique<SqliteConnections>(QStringLiteral("storage"), folder + "/storage.db")),
      m_folder(folder),
      m_session(session)
{
    // Runs on the creating thread, before Make starts the manager's own, so normally the tables
    // exist by the time run() begins. The left-open rows can only be read after this step.
    OpenDatabase();
    CompleteOpenRecords();
}

CStorageManager::~CStorageManager()
{
    qDebug("~CStorageManager()");
    {
        // The flag changes under the mutex that run() waits with. Otherwise the change and its
        // notification could fall between run() testing the flag and going to sleep, and be missed
        // for a whole idle pause.
        std::lock_guard<std::mutex> lock(m_stopMutex);
        m_stop = true;
    }
    m_wake.notify_all();
    // run() uses the queues, the mutexes and the connections, so it must have returned before any
    // member is destroyed. For a manager whose thread was not started this returns at once.
    wait();
    m_exitFence.Joined();
    // This is the connection of the destroying thread; run() has already released its own.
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
    // Year, month and day become decimal digit groups: 5 March 2024 gives 20240000 + 300 + 5 =
    // 20240305. LocalDayBounds takes this form apart again.
    return day.year() * 10000 + day.month() * 100 + day.day();
}

// ---- Opening -----------------------------------------------------------------------------

bool CStorageManager::OpenDatabase()
{
    QString error;
    QSqlDatabase database = m_connections->Connection(&error);
    // The return value does not tell whether the file opened. In this case m_schemaReady stays
    // false, which makes run() try once more on its own thread.
    if (!database.isOpen()) {
        ReportDatabaseOpenFailure(error);
        return true;  // later statements fail and say so
    }
    // Held through CreateTables, which sets m_schemaReady without locking and relies on its caller
    // for that.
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
    // Set whatever the statements returned, because an existing table makes them fail just as a
    // real error does.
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
    // SQL cannot bind a table name, so it is put into the text; the values of the row are all
    // bound.
    query.prepare(QString::fromLatin1(kInsertRecord).arg(QLatin1String(table)));
    query.bindValue(QStringLiteral(":Wnd"), int(row.Wnd));
    query.bindValue(QStringLiteral(":DevID"), row.DevID);
    query.bindValue(QStringLiteral(":Channel"), int(row.Channel));
    // The day is that of the start alone. A recording from 23:50 to 00:10 counts only for the
    // first day in CountRecordByDate, while QueryRecordsByTime lists it for both.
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

bool CStorageManager::CompleteRecord(const QByteArray& path, uint32_t endTime, uint32_t fileSizeKb)
{
    QSqlQuery query(m_connections->Connection());
    query.prepare(QString::fromLatin1(kCompleteByPath));
    query.bindValue(QStringLiteral(":EndTime"), qint64(endTime));
    query.bindValue(QStringLiteral(":FileSize"), qint64(fileSizeKb));
    query.bindValue(QStringLiteral(":FilePath"), PathText(path));
    if (!query.exec()) {
        LogFailure("completing a row of the recording index failed", query);
        return false;
    }
    // An UPDATE that matches no row still succeeds, so the affected count is what reveals an
    // unknown path.
    return query.numRowsAffected() > 0;
}

void CStorageManager::CompleteOpenRecords()
{
    QSqlQuery query(m_connections->Connection());
    if (!query.exec(QString::fromLatin1(kSelectOpen))) {
        LogFailure("listing the recordings left open failed", query);
        return;
    }
    struct Open {
        qint64 start;
        QString path;
    };
    // The rows are collected first and the SELECT is finished before any update: CompleteRecord
    // changes FileSize, the very column this query filters on.
    QList<Open> open;
    while (query.next())
        open.append(Open{query.value(0).toLongLong(), query.value(1).toString()});
    query.finish();
    for (const Open& row : open) {
        const QFileInfo file(row.path);
        // Sizes are stored in whole KB, so 1023 bytes would become 0, the mark of an open row.
        // Such a small file keeps its row as it is; one of 5000 bytes is entered as 4.
        if (!file.isFile() || file.size() < 1024)
            continue;  // recycling drops the row of a file that is gone
        // The end never lies before the start, even if the file's time stamp does, for instance
        // after the clock was set back.
        const qint64 end = qMax(row.start, file.lastModified().toSecsSinceEpoch());
        qDebug("CStorageManager: %s was left open; indexed up to its last write", qPrintable(row.path));
        CompleteRecord(row.path.toLocal8Bit(), uint32_t(end), uint32_t(file.size() / 1024));
    }
}

// Columns are read by position, so the order here must match the SELECT lists. On failure nothing
// is appended and the result is 0, the same as for an empty answer.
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
        // The limit passed is 255, one less than the field, to leave room for the terminating
        // zero.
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
    // Cleared before the date is checked, so an impossible day leaves an empty list and not the
    // rows of an earlier call.
    out->clear();
    qint64 first = 0;
    qint64 last = 0;
    if (!LocalDayBounds(date, &first, &last)) {
        qDebug("CStorageManager: %d is not a day (yyyymmdd)", date);
        return 0;
    }
    QSqlQuery query(m_connections->Connection());
    query.prepare(QString::fromLatin1(kSelectOverlapping));
    // Both ends count. A row overlaps when it starts no later than the end and ends no earlier
    // than the start: for 100 to 200, a row from 50 to 100 is taken and one from 201 is not.
    query.bindValue(QStringLiteral(":start"), first);
    query.bindValue(QStringLiteral(":end"), last);
    ReadRows(query, out, "listing the recordings of a day failed");
    OpenRowsUpToTheirFile(first, last, out);
    // The count is taken from the list, since the step before may have erased rows that ReadRows
    // counted.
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
    OpenRowsUpToTheirFile(start, end, out);
    return out->size();
}

void CStorageManager::OpenRowsUpToTheirFile(qint64 start, qint64 end, QList<RecordFileRow>* rows)
{
    // The loop header does not advance, because erase already returns the next row. Example for
    // the range 1500 to 2000: an open row starting at 1000 whose file was last written at 1600
    // stays and ends at 1600; last written at 1400, it is erased.
    for (auto row = rows->begin(); row != rows->end();) {
        if (row->FileSize == 0) {
            const QFileInfo file(QString::fromLocal8Bit(FieldText(row->FilePath)));
            // Its size stays 0: the mark of a file not closed yet.
            if (file.isFile())
                row->EndTime = uint32_t(qMax(qint64(row->StartTime), file.lastModified().toSecsSinceEpoch()));
            // If the file is missing, the stored end is still in place and decides here.
            if (qint64(row->EndTime) < start || qint64(row->StartTime) > end) {
                row = rows->erase(row);
                continue;
            }
        }
        ++row;
    }
}

bool CStorageManager::GetLastEndTime(int wndNo, qint64 start, qint64 end, int* out)
{
    // Rows come in ID order, so the last one is the row entered last, which need not be the one
    // with the greatest end time.
    QList<RecordFileRow> rows;
    if (!out || QueryWndRecordsByTime(wndNo, start, end, &rows) == 0)
        return false;
    *out = int(rows.last().EndTime);
    return true;
}

// ---- Recycling ------------------------------------------------------------------------------

QList<RecordFileRow> CStorageManager::SelectOldestRecords(const QStringList& disks)
{
    // Only rows that recycling may delete: those inside a disk's "Records"
    // folder. A row elsewhere on a disk keeps its recording listed, and
    // would take a place of the batch without freeing anything. One bound
    // placeholder per disk: the disk texts never become SQL.
    QStringList folders;
    // The closing slash keeps a neighbour such as "RecordsOld" from matching. The test is a plain
    // comparison with the start of the stored path, so the path must be spelled the same way.
    for (const QString& disk : disks)
        folders << QDir::cleanPath(QDir(disk).filePath(QLatin1String(kRecordsFolder))) + QLatin1Char('/');
    QString condition;
    if (!folders.isEmpty()) {
        QStringList terms;
        for (int i = 0; i < folders.size(); ++i)
            terms << QStringLiteral("instr(FilePath,?)=1");
        condition = QStringLiteral(" WHERE ") + terms.join(QStringLiteral(" OR "));
    }
    QSqlQuery query(m_connections->Connection());
    // Two disks give " WHERE instr(FilePath,?)=1 OR instr(FilePath,?)=1 ORDER BY ID LIMIT 10",
    // with the folders bound at positions 0 and 1. Oldest means the lowest ID, the order of entry,
    // not the start time.
    query.prepare(QString::fromLatin1(kSelectOldest).arg(condition).arg(kRecycleBatch));
    for (int i = 0; i < folders.size(); ++i)
        query.bindValue(i, folders[i]);
    QList<RecordFileRow> rows;
    ReadRows(query, &rows, "selecting the oldest recordings failed");
    return rows;
}

bool CStorageManager::IsRecyclable(const QString& path, const QStringList& disks)
{
    const QFileInfo file(path);
    // The link test is needed as well, because isFile follows a link and would accept one that
    // points to a regular file. The suffix must match in case too.
    if (file.isSymLink() || !file.isFile() || !file.fileName().endsWith(QLatin1String(kRecordingSuffix)))
        return false;
    // Links and ".." are resolved before the comparison, so "D:/Records/../a.h264" is judged as
    // "D:/a.h264" and refused. The result is empty when the file does not exist.
    const QString canonical = file.canonicalFilePath();
    if (canonical.isEmpty())
        return false;
    // With no disks the loop does not run and the answer is false, so RemoveFile then deletes no
    // file at all.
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
    // Read once, so that the selection and the check before deletion work with the same disks.
    const QStringList disks = CRecordSettingsStore::Instance()->Disks();
    const QList<RecordFileRow> oldest = SelectOldestRecords(disks);
    for (const RecordFileRow& row : oldest) {
        const QByteArray path = FieldText(row.FilePath);
        const QString pathText = PathText(path);
        const QFileInfo file(pathText);
        // A link whose target is gone reports that it does not exist. The second test keeps it out
        // of this branch, and IsRecyclable then refuses it.
        if (!file.exists() && !file.isSymLink()) {
            if (DeleteRecordByPath(path) && removed)
                removed->append(row);
            continue;
        }
        if (!IsRecyclable(pathText, disks)) {
            // Not a recording of a record disk: the row goes, the file stays.
            qWarning("CStorageManager: %s is not a recording of a record disk; its row is dropped, "
                     "the file is left alone", path.constData());
            // Left in place, the row would be among the oldest again at the next call and use up a
            // place of the batch. It is not reported in `removed`, as its file still exists.
            DeleteRecordByPath(path);
            continue;
        }
        // The file goes before its row. In the opposite order a failed deletion would leave a file
        // that no row leads to; this way, a row that outlives its file is dropped by a later call.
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
    // Only the table is read: plan changes still waiting in the queues are not seen. An empty
    // table also counts as success.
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
    // Only run() empties this queue, so the manager's thread must have been started. Queueing does
    // not wake it, and an idle thread may take up to kIdleWaitMs to notice the entry.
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
    // The entry being written is still counted, so 0 means that every queued insert has been
    // tried, not that each one succeeded.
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
    // The entry is copied under the lock and written without it, so threads queueing plans do not
    // wait for the database.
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
    // Still the entry that was applied, since other threads only append at the end. It is removed
    // even if its statement failed, so a bad entry is not retried and cannot block those behind
    // it.
    queue->removeFirst();
    return true;
}

void CStorageManager::WritePlan(const char* statement, const PlanWrite& plan, const char* what)
{
    // The insert and the update use the same five placeholder names, which lets one function bind
    // both.
    QSqlQuery query(m_connections->Connection());
    query.prepare(QString::fromLatin1(statement));
    query.bindValue(QStringLiteral(":Wnd"), plan.wndNo);
    // Enable takes the lowest byte and the day mask the upper 16 bits: 0x007F0001 is stored as
    // Enable 1 and DaysOfWeek 127. Going through unsigned before the shift keeps a set top bit
    // from spreading.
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
    // For a window without a row the statement succeeds and changes nothing, so nothing is logged;
    // hence inserts are applied first.
    WritePlan(kUpdatePlan, plan, "update");
}

void CStorageManager::run()
{
    bool schemaReady;
    {
        std::lock_guard<std::mutex> lock(m_schemaMutex);
        schemaReady = m_schemaReady;
    }
    // True only if the constructor could not open the file; this second attempt uses the
    // connection of this thread.
    if (!schemaReady)
        OpenDatabase();
    bool applied = false;
    for (;;) {
        // The pause is skipped after a pass that wrote something. Three queued entries are written
        // in three passes in a row, the fourth finds nothing, and the pause returns.
        if (!applied) {
            std::unique_lock<std::mutex> lock(m_stopMutex);
            m_wake.wait_for(lock, std::chrono::milliseconds(kIdleWaitMs), [this] { return m_stop; });
        }
        {
            // Tested apart from the wait, because a pass that skipped the pause must notice the
            // stop as well.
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
    // Drained after the inserts, as in the loop, so an update queued for a new plan still meets
    // its row.
    while (ApplyFirst(&m_planUpdates, &m_updateMutex, &CStorageManager::UpdatePlan)) {
    }
    // A Qt SQL connection may only be used by the thread that made it, so this thread closes its
    // own, after its last statement.
    m_connections->ReleaseThisThread();
    m_exitFence.Leave();
}
