/*
 * Stores alarm settings in an SQLite table and writes changes from a worker thread, so queueing a
 * change does not wait for the disk. Settings are appended to two queues under one mutex; the
 * worker takes at most one from each per pass and writes its rows in one transaction. Loading runs
 * on the caller's thread over that thread's own connection. Deleting the instance sets the stop
 * flag, and the worker then empties both queues before it ends.
 */
#include "AlarmManager.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include "AlarmSettingsStore.h"
#include "DataCenter.h"
#include "SqliteConnections.h"
#include "StoreEvents.h"
#include "Singleton.h"

namespace {

std::mutex g_instanceMutex;
CAlarmManager* g_instance = nullptr;

// LoadAll reads the columns by position, 0 for ID up to 7 for MaxWnd, so a changed order or a new
// column in the middle must be matched there.
const char kCreateTable[] =
    "CREATE TABLE Alarm (ID INTEGER PRIMARY KEY AUTOINCREMENT,DevID INTEGER NOT NULL,"
    "Channel INTEGER NOT NULL,Type INTEGER NOT NULL,Enable INTEGER NOT NULL,Sound INTEGER NOT NULL,"
    "SoundFile VARCHAR(256) NOT NULL,MaxWnd INTEGER NOT NULL)";
const char kSelectAll[] = "SELECT * FROM Alarm";
const char kInsertRow[] =
    "INSERT INTO Alarm (DevID,Channel,Type,Enable,Sound,SoundFile,MaxWnd) "
    "VALUES (:DevID,:Channel,:Type,:Enable,:Sound,:SoundFile,:MaxWnd)";
// An update for a device without rows matches nothing and still counts as done, since SQLite
// reports no error for it.
const char kUpdateRow[] =
    "UPDATE Alarm SET Enable=:Enable,Sound=:Sound,SoundFile=:SoundFile,MaxWnd=:MaxWnd "
    "WHERE DevID=:DevID AND Channel=:Channel AND Type=:Type";

// Both statements name the same seven placeholders, which lets one function bind either. The type
// comes from the caller's loop index, not from the item's own AlarmType.
void BindItem(QSqlQuery& query, const AlarmSettings& settings, const AlarmSettingItem& item, int type)
{
    query.bindValue(QStringLiteral(":DevID"), settings.DeviceID);
    query.bindValue(QStringLiteral(":Channel"), settings.Channel);
    query.bindValue(QStringLiteral(":Type"), type);
    query.bindValue(QStringLiteral(":Enable"), item.Enable ? 1 : 0);
    query.bindValue(QStringLiteral(":Sound"), item.Sound ? 1 : 0);
    // NOT NULL: an empty text is stored as "", never as NULL.
    query.bindValue(QStringLiteral(":SoundFile"), item.SoundFile.isNull() ? QString("") : item.SoundFile);
    query.bindValue(QStringLiteral(":MaxWnd"), item.MaxWindow ? 1 : 0);
}

}  // namespace

CAlarmManager* CAlarmManager::Instance()
{
    std::lock_guard<std::mutex> lock(g_instanceMutex);
    if (!g_instance) {
        g_instance = new CAlarmManager(CDataCenter::Instance()->OperatorFolder());
        g_instance->start(QThread::NormalPriority);
    }
    return g_instance;
}

void CAlarmManager::Destroy()
{
    // The destructor joins the writer, so this returns after the queued changes have been handled.
    delete TakeSingleton(g_instanceMutex, g_instance);
}

bool CAlarmManager::BindTo(const QString& operatorFolder)
{
    bool elsewhere = false;
    {
        // The lock covers the comparison alone: Destroy works with the same mutex, which is not
        // recursive. Without an instance there is nothing to end and the answer is false.
        std::lock_guard<std::mutex> lock(g_instanceMutex);
        elsewhere = g_instance && g_instance->FilePath() != DatabasePath(operatorFolder);
    }
    if (elsewhere)
        Destroy();
    return elsewhere;
}

QString CAlarmManager::DatabasePath(const QString& folder)
{
    return folder + "/alarmSetting.db";
}

CAlarmManager::CAlarmManager(const QString& folder)
    : m_connections(std::make_unique<SqliteConnections>(QStringLiteral("alarmSetting"), DatabasePath(folder)))
{
    Open();
}

CAlarmManager::~CAlarmManager()
{
    qDebug("~CAlarmManager()");
    {
        // The flag changes under the mutex, so the worker cannot miss the wake between testing it
        // and going to sleep.
        std::lock_guard<std::mutex> lock(m_queueMutex);
        m_stop = true;
        m_wake.notify_all();
    }
    wait();
    m_connections->ReleaseThisThread();
}

QString CAlarmManager::FilePath() const
{
    return m_connections->FilePath();
}

bool CAlarmManager::Open()
{
    QString error;
    QSqlDatabase database = m_connections->Connection(&error);
    if (!database.isOpen()) {
        // The constructor and the worker both call Open; the exchange lets the first failure
        // through and keeps the second from being reported again.
        if (!m_reportedFailure.exchange(true))
            ReportDatabaseOpenFailure(error);
        return false;
    }
    // Fails harmlessly when the table exists.
    QSqlQuery(database).exec(QString::fromLatin1(kCreateTable));
    return true;
}

void CAlarmManager::LoadAll()
{
    QSqlDatabase database = m_connections->Connection();
    if (!database.isOpen())
        return;
    QSqlQuery query(database);
    if (!query.exec(QString::fromLatin1(kSelectAll))) {
        qDebug("CAlarmManager::LoadAll: %s", qPrintable(query.lastError().text()));
        return;
    }
    CAlarmSettingsStore* store = CAlarmSettingsStore::Instance();
    while (query.next()) {
        const int type = query.value(3).toInt();
        if (type < 0 || type >= kAlarmTypeCount)
            continue;  // no such alarm type: the row is ignored
        AlarmSettingItem item;
        item.AlarmType = type;
        item.Enable = query.value(4).toInt() != 0;
        item.Sound = query.value(5).toInt() != 0;
        item.SoundFile = query.value(6).toString();
        item.MaxWindow = query.value(7).toInt() != 0;
        store->LoadAlarmItem(query.value(1).toInt(), item);
    }
}

// Nothing wakes the worker here: the change waits for the next pass, up to about a second if the
// queue is empty.
int CAlarmManager::QueueInsert(AlarmSettings settings)
{
    std::lock_guard<std::mutex> lock(m_queueMutex);
    m_inserts.append(settings);
    return 1;
}

int CAlarmManager::QueueUpdate(AlarmSettings settings)
{
    std::lock_guard<std::mutex> lock(m_queueMutex);
    m_updates.append(settings);
    return 1;
}

// An entry leaves the count when it is taken, before its rows are written, so 0 does not prove
// that they are in the file.
int CAlarmManager::PendingInserts() const
{
    std::lock_guard<std::mutex> lock(m_queueMutex);
    return m_inserts.size();
}

int CAlarmManager::PendingUpdates() const
{
    std::lock_guard<std::mutex> lock(m_queueMutex);
    return m_updates.size();
}

bool CAlarmManager::TakeFirst(QList<AlarmSettings>* queue, AlarmSettings* out)
{
    std::lock_guard<std::mutex> lock(m_queueMutex);
    if (queue->isEmpty())
        return false;
    *out = queue->takeFirst();
    return true;
}

void CAlarmManager::run()
{
    Open();
    AlarmSettings settings;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(m_queueMutex);
            // The predicate looks at the stop flag alone, so a pass normally starts on the
            // timeout. Five queued updates thus take five passes, about five seconds, unless the
            // stop comes first and they are drained at once.
            m_wake.wait_for(lock, std::chrono::milliseconds(kPassIntervalMs), [this] { return m_stop; });
            if (m_stop)
                break;
        }
        // One new device and one update per pass; statements run outside the mutex.
        if (TakeFirst(&m_inserts, &settings))
            InsertRows(settings);
        if (TakeFirst(&m_updates, &settings))
            UpdateRows(settings);
    }
    // A change queued just before the operator logs out is not lost.
    while (TakeFirst(&m_inserts, &settings))
        InsertRows(settings);
    while (TakeFirst(&m_updates, &settings))
        UpdateRows(settings);
    m_connections->ReleaseThisThread();
}

void CAlarmManager::InsertRows(const AlarmSettings& settings)
{
    WriteRows(settings, kInsertRow, "insert");
}

void CAlarmManager::UpdateRows(const AlarmSettings& settings)
{
    WriteRows(settings, kUpdateRow, "update");
}

void CAlarmManager::WriteRows(const AlarmSettings& settings, const char* statement, const char* what)
{
    QSqlDatabase database = m_connections->Connection();
    if (!database.isOpen()) {
        qDebug("CAlarmManager: the %s of device %d was dropped: the database is not open", what,
               settings.DeviceID);
        return;
    }
    // The seven rows are written together or not at all.
    database.transaction();
    QSqlQuery query(database);
    query.prepare(QString::fromLatin1(statement));
    for (int type = 0; type < kAlarmTypeCount; ++type) {
        BindItem(query, settings, settings.Items[type], type);
        if (!query.exec()) {
            qDebug("CAlarmManager: the %s of device %d failed: %s", what, settings.DeviceID,
                   qPrintable(query.lastError().text()));
            // The settings have already left the queue, so a failed write is not tried again.
            database.rollback();
            return;
        }
    }
    database.commit();
}
