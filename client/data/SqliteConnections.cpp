#include "SqliteConnections.h"

#include <atomic>

#include <QDir>
#include <QFileInfo>
#include <QSqlError>

#include "AppDirs.h"

namespace {

// Busy time-out of every connection, in milliseconds.
constexpr int kBusyTimeoutMs = 10000;

// Numbers that are never reused: thread ids are, and a connection left by a
// finished thread must not be taken for the connection of a new one.
std::atomic<int> g_nextStoreSerial{0};
std::atomic<int> g_nextThreadSerial{0};

int ThreadSerial()
{
    thread_local const int serial = ++g_nextThreadSerial;
    return serial;
}

}  // namespace

SqliteConnections::SqliteConnections(const QString& baseName, const QString& filePath)
    : m_prefix(QStringLiteral("%1#%2#").arg(baseName).arg(++g_nextStoreSerial)),
      m_filePath(filePath)
{
}

SqliteConnections::~SqliteConnections()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const QString& name : qAsConst(m_names))
        QSqlDatabase::removeDatabase(name);
}

QString SqliteConnections::ThisThreadName() const
{
    return m_prefix + QString::number(ThreadSerial());
}

void SqliteConnections::ReleaseThisThread()
{
    const QString name = ThisThreadName();
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_names.removeAll(name) > 0)
        QSqlDatabase::removeDatabase(name);
}

QSqlDatabase SqliteConnections::Connection(QString* errorText)
{
    const QString name = ThisThreadName();
    QSqlDatabase database;
    if (QSqlDatabase::contains(name)) {
        database = QSqlDatabase::database(name, false);
    } else {
        // The database is created owner-only; a missing folder stays missing,
        // so the open fails as it would have.
        if (QFileInfo(m_filePath).absoluteDir().exists())
            EnsurePrivateFile(m_filePath);
        database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        database.setDatabaseName(m_filePath);
        database.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kBusyTimeoutMs));
        std::lock_guard<std::mutex> lock(m_mutex);
        m_names << name;
    }
    if (!database.isOpen() && !database.open() && errorText)
        *errorText = database.lastError().text();
    return database;
}
