/*
 * Keeps an SQLite table of accounts and an in-memory map of them in step. The constructor opens
 * the file and seeds a new table, and LoadUsers then fills the map; Instance does both. Changes go
 * to the table first and reach the map only after the statement succeeded, while lookups, logins
 * and the cursor walk read the map alone. One mutex guards the map and the cursor and is not held
 * while SQL runs.
 */
#include "UserInfoManager.h"

#include <cstdio>
#include <cstring>
#include <mutex>

#include <QDir>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include "AppDirs.h"
#include "FixedText.h"
#include "InstallSettings.h"
#include "PasswordCodec.h"
#include "SqliteConnections.h"
#include "StoreEvents.h"
#include "Singleton.h"

namespace {

std::mutex g_instanceMutex;
CUserInfoManager* g_instance = nullptr;

// There is no IF NOT EXISTS: the failure on an existing table is how CreateTableAndAdministrator
// tells an old database from a new one. LoadUsers reads the columns by position, so their order
// matters.
const char kCreateTable[] =
    "CREATE TABLE Users (ID INTEGER PRIMARY KEY AUTOINCREMENT,Name VARCHAR(64) NOT NULL,"
    "Password VARCHAR(64),Type INTEGER NOT NULL,Right INTEGER NOT NULL)";

// Width of the password column as it is read back.
constexpr int kStoredPasswordDigits = 64;

QString ToText(const QByteArray& local)
{
    return QString::fromLocal8Bit(local);
}

QString EncodedText(const char* field, size_t width)
{
    return QString::fromLatin1(EncodePassword(FieldText(field, width)));
}

// Counts bytes in the local encoding, not characters: a name of 31 two-byte letters takes 62 of
// the 63 bytes allowed.
bool FitsLimits(const Tessel_UserInfo& user)
{
    return FieldText(user.Name).size() <= CUserInfoManager::kMaxNameBytes &&
           FieldText(user.Password).size() <= CUserInfoManager::kMaxPasswordBytes;
}

void PrintStatementError(const char* what, const QSqlQuery& query)
{
    std::fprintf(stderr, "users.db: %s failed: %s\n", what,
                 query.lastError().text().toLocal8Bit().constData());
}

}  // namespace

CUserInfoManager* CUserInfoManager::Instance()
{
    // Held through opening and loading, so a second thread calling meanwhile waits and gets a
    // filled store.
    std::lock_guard<std::mutex> lock(g_instanceMutex);
    if (!g_instance) {
        g_instance = new CUserInfoManager(ApplicationHomeDir() + QStringLiteral("/User"));
        g_instance->LoadUsers();
    }
    return g_instance;
}

void CUserInfoManager::Destroy()
{
    delete TakeSingleton(g_instanceMutex, g_instance);
}

CUserInfoManager::CUserInfoManager(const QString& userFolder, QObject* parent) : QObject(parent)
{
    const QString folder = QDir(userFolder).absolutePath();
    EnsurePrivateFolder(folder);
    m_connections =
        std::make_unique<SqliteConnections>(QStringLiteral("users"), folder + "/users.db");
    QString error;
    if (!m_connections->Connection(&error).isOpen()) {
        ReportDatabaseOpenFailure(error);
        return;
    }
    // Written only during construction, before other threads can hold the object, so it is read
    // without the mutex.
    m_open = true;
    CreateTableAndAdministrator();
}

// Defined here because the header only forward-declares SqliteConnections, and the unique_ptr
// needs the full type to delete it.
CUserInfoManager::~CUserInfoManager() = default;

void CUserInfoManager::CreateTableAndAdministrator()
{
    QSqlQuery query(m_connections->Connection());
    // Only a new database gets the built-in administrator; on an existing one
    // the statement fails harmlessly.
    if (!query.exec(QString::fromLatin1(kCreateTable)))
        return;
    if (!query.exec(QStringLiteral("SELECT * FROM Users WHERE Type=0"))) {
        PrintStatementError("looking for the administrator", query);
        return;
    }
    if (query.next())
        return;
    // Ends the SELECT before the same query object is reused for the insert.
    query.finish();
    query.prepare(QStringLiteral("INSERT INTO Users (Name,Password,Type,Right) VALUES (?,?,?,?)"));
    query.addBindValue(QStringLiteral("admin"));
    query.addBindValue(
        QString::fromLatin1(EncodePassword(InstallSettings::initialAdminPassword().toLocal8Bit())));
    query.addBindValue(0);
    query.addBindValue(kAdministratorRights);
    if (!query.exec())
        PrintStatementError("adding the administrator", query);
}

// Builds the new map aside and swaps it in under the lock, so readers see the old list or the new
// one, not a mixture. If the store is not open or the SELECT fails, the map ends up empty.
void CUserInfoManager::LoadUsers()
{
    QMap<int32_t, CachedUser> loaded;
    if (m_open) {
        QSqlQuery query(m_connections->Connection());
        if (query.exec(QStringLiteral("SELECT * FROM Users"))) {
            while (query.next()) {
                CachedUser user;
                // Members without a column, such as Reserved, get their zero here.
                std::memset(&user.info, 0, sizeof(user.info));
                user.info.ID = query.value(0).toInt();
                SetFieldText(user.info.Name, query.value(1).toString().toLocal8Bit());
                // Longer text is cut before decoding: of 70 characters, the first 64 are decoded.
                const QByteArray stored =
                    query.value(2).toString().left(kStoredPasswordDigits).toLatin1();
                QByteArray clear;
                // The encoder never writes an empty text: an empty column is unreadable too.
                if (!stored.isEmpty() && DecodePassword(stored, &clear))
                    SetFieldText(user.info.Password, clear);
                else
                    user.passwordUnreadable = true;
                user.info.Type = query.value(3).toInt();
                user.info.Right = query.value(4).toInt();
                loaded.insert(user.info.ID, user);
            }
        } else {
            PrintStatementError("reading the accounts", query);
        }
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    m_cache.swap(loaded);
}

bool CUserInfoManager::FindUserByName(const QByteArray& name, Tessel_UserInfo* out)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const CachedUser* user = FindLocked(name);
    if (!user)
        return false;
    if (out)
        *out = user->info;
    return true;
}

// Restarts the walk at the lowest identifier. The store has a single cursor, so overlapping walks
// advance each other.
bool CUserInfoManager::GetFirstUser(Tessel_UserInfo* out)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_cursorAtEnd = m_cache.isEmpty();
    if (!m_cursorAtEnd)
        m_cursor = m_cache.firstKey();
    return NextFromCursorLocked(out);
}

bool CUserInfoManager::GetNextUser(Tessel_UserInfo* out)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return NextFromCursorLocked(out);
}

// With accounts 1, 3 and 7, returning 1 leaves the cursor at 3; if 3 is then removed,
// lowerBound(3) finds 7. Once the last account is returned the walk stays ended, even if one is
// added, until GetFirstUser. A null out still advances the cursor.
bool CUserInfoManager::NextFromCursorLocked(Tessel_UserInfo* out)
{
    if (m_cursorAtEnd)
        return false;
    // The cursor is an identifier, so accounts removed meanwhile are skipped.
    auto it = m_cache.lowerBound(m_cursor);
    if (it == m_cache.end()) {
        m_cursorAtEnd = true;
        return false;
    }
    if (out)
        *out = it->info;
    ++it;
    m_cursorAtEnd = it == m_cache.end();
    if (!m_cursorAtEnd)
        m_cursor = it.key();
    return true;
}

int CUserInfoManager::AddUser(const Tessel_UserInfo& user)
{
    if (!FitsLimits(user))
        return kRefused;
    if (!m_open)
        return 0;
    QSqlQuery query(m_connections->Connection());
    query.prepare(QStringLiteral("INSERT INTO Users (Name,Password,Type,Right) VALUES (?,?,?,?)"));
    query.addBindValue(ToText(FieldText(user.Name)));
    query.addBindValue(EncodedText(user.Password, sizeof(user.Password)));
    query.addBindValue(user.Type);
    query.addBindValue(user.Right);
    if (!query.exec()) {
        PrintStatementError("adding an account", query);
        return 0;
    }
    // The identifier comes from this query on this thread's connection, so inserts by other
    // threads do not disturb it. AUTOINCREMENT starts at 1, hence zero or less means no usable
    // identifier.
    const int32_t id = query.lastInsertId().toInt();
    if (id <= 0)
        return 0;

    CachedUser cached;
    // The caller's ID and Reserved are not kept; both are overwritten in the copy.
    cached.info = user;
    cached.info.ID = id;
    cached.info.Reserved = 0;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_cache.insert(id, cached);
    return id;
}

int CUserInfoManager::EditUser(int32_t id, const Tessel_UserInfo& user)
{
    if (!FitsLimits(user))
        return kRefused;
    if (!m_open)
        return 0;
    QSqlQuery query(m_connections->Connection());
    query.prepare(QStringLiteral("UPDATE Users SET Name=?,Password=?,Right=? WHERE ID=?"));
    query.addBindValue(ToText(FieldText(user.Name)));
    query.addBindValue(EncodedText(user.Password, sizeof(user.Password)));
    query.addBindValue(user.Right);
    query.addBindValue(id);
    if (!query.exec()) {
        PrintStatementError("changing an account", query);
        return 0;
    }

    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_cache.find(id);
    if (it == m_cache.end()) {
        CachedUser created;
        std::memset(&created.info, 0, sizeof(created.info));
        created.info.ID = id;
        created.info.Type = 1;
        it = m_cache.insert(id, created);
    }
    std::memcpy(it->info.Name, user.Name, sizeof(user.Name));
    std::memcpy(it->info.Password, user.Password, sizeof(user.Password));
    it->info.Right = user.Right;
    // A readable password has just been stored, so CheckLogin stops rejecting the account.
    it->passwordUnreadable = false;
    return 1;
}

bool CUserInfoManager::RemoveUser(const QByteArray& name)
{
    if (!m_open)
        return false;
    {
        // The store seeds the built-in administrator only when it is new:
        // without it nobody could ever log in again.
        std::lock_guard<std::mutex> lock(m_mutex);
        // Looks at every entry rather than the first match, because names may repeat: if an
        // administrator and an ordinary account share a name, neither is deleted.
        for (const CachedUser& user : qAsConst(m_cache)) {
            if (FieldText(user.info.Name) == name && user.info.Type == kBuiltInAdministratorType)
                return false;
        }
    }
    QSqlQuery query(m_connections->Connection());
    query.prepare(QStringLiteral("DELETE FROM Users WHERE Name=?"));
    query.addBindValue(ToText(name));
    if (!query.exec()) {
        PrintStatementError("removing an account", query);
        return false;
    }

    std::lock_guard<std::mutex> lock(m_mutex);
    bool removed = false;
    // Drops every entry of that name, as the DELETE did with the rows; erase returns the next
    // valid iterator.
    for (auto it = m_cache.begin(); it != m_cache.end();) {
        if (FieldText(it->info.Name) == name) {
            it = m_cache.erase(it);
            removed = true;
        } else {
            ++it;
        }
    }
    return removed;
}

// Answers from the map without touching the database; when the store did not open, the map is
// empty and any name gives API_NO_USER.
int CUserInfoManager::CheckLogin(const QByteArray& name, const QByteArray& password,
                                 Tessel_UserInfo* out)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const CachedUser* user = FindLocked(name);
    if (!user)
        return API_NO_USER;
    // The flag must be tested too: an unreadable password leaves the field empty, so an empty
    // password would otherwise match.
    if (user->passwordUnreadable || FieldText(user->info.Password) != password)
        return API_WRONG_PASSWORD;
    if (out)
        *out = user->info;
    return API_SUCCESS;
}

bool CUserInfoManager::IsPasswordUnreadable(const QByteArray& name)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const CachedUser* user = FindLocked(name);
    return user && user->passwordUnreadable;
}

// The caller must hold m_mutex for as long as it uses the returned pointer. The map is ordered by
// identifier, so among equal names the lowest identifier wins.
const CUserInfoManager::CachedUser* CUserInfoManager::FindLocked(const QByteArray& name) const
{
    for (const CachedUser& user : m_cache) {
        if (FieldText(user.info.Name) == name)
            return &user;
    }
    return nullptr;
}
