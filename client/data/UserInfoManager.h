#pragma once
// The local operator accounts: "users.db" in the folder "User" of the
// application directory, shared by every operator of the installation, with
// an in-memory copy of every account. Passwords are stored encoded and held
// in clear text in the copy.
//
// Every operation may run on any thread: the copy is guarded by a mutex and
// each thread runs its statements on its own connection.

#include <memory>
#include <mutex>

#include <QByteArray>
#include <QMap>
#include <QObject>
#include <QString>

#include "TesselTypes.h"

class SqliteConnections;

class CUserInfoManager : public QObject {
    Q_OBJECT

public:
    // Longest name and password an account may have, in bytes: the password
    // limit keeps the encoded text within the 64 digits the table holds.
    static constexpr int kMaxNameBytes = 63;
    static constexpr int kMaxPasswordBytes = 31;
    // Result of AddUser and EditUser for a name or password that is too long.
    static constexpr int kRefused = -1;
    // Type of the built-in administrator's account (every other account: 1).
    static constexpr int32_t kBuiltInAdministratorType = 0;

    // The store of the installation, over "<application directory>/User/users.db";
    // created and opened on the first call after the library came up (or
    // after Destroy), so that each library lifetime reads the accounts of
    // the application directory it runs in.
    static CUserInfoManager* Instance();
    // Frees the instance (end of Tessel_Client_UnInit); the next Instance()
    // opens the store again.
    static void Destroy();

    // A store over "<userFolder>/users.db"; the folder is created when missing.
    // A new database receives the built-in administrator. A database that
    // does not open is reported through ReportDatabaseOpenFailure; the store
    // then works without it (every change fails, the list stays empty).
    explicit CUserInfoManager(const QString& userFolder, QObject* parent = nullptr);
    ~CUserInfoManager() override;

    // Refills the copy from the table.
    void LoadUsers();

    // Copies of cached accounts; false when there is none (out untouched).
    bool FindUserByName(const QByteArray& name, Tessel_UserInfo* out = nullptr);
    bool GetFirstUser(Tessel_UserInfo* out);
    bool GetNextUser(Tessel_UserInfo* out);

    // Adds an account (name, clear password, type, rights): the identifier
    // the database gave it, 0 when the insert failed, -1 when the name or the
    // password is too long.
    int AddUser(const Tessel_UserInfo& user);
    // Replaces name, password and rights of the account `id` (its type stays):
    // 1, 0 when the update failed, -1 when the name or the password is too long.
    int EditUser(int32_t id, const Tessel_UserInfo& user);
    // Deletes every account of that name: false when the deletion failed, no
    // cached account had that name or it is the built-in administrator's,
    // which is never removed.
    bool RemoveUser(const QByteArray& name);

    // Checks a login: API_SUCCESS with the account copied to *out,
    // API_NO_USER for an unknown name, API_WRONG_PASSWORD when the password
    // differs or the stored password could not be read back (such an account
    // cannot log in until its password is set again).
    int CheckLogin(const QByteArray& name, const QByteArray& password,
                   Tessel_UserInfo* out = nullptr);
    bool IsPasswordUnreadable(const QByteArray& name);

    bool IsOpen() const { return m_open; }

private:
    struct CachedUser {
        Tessel_UserInfo info;
        bool passwordUnreadable = false;
    };

    void CreateTableAndAdministrator();
    const CachedUser* FindLocked(const QByteArray& name) const;
    bool NextFromCursorLocked(Tessel_UserInfo* out);

    std::unique_ptr<SqliteConnections> m_connections;
    bool m_open = false;
    std::mutex m_mutex;
    QMap<int32_t, CachedUser> m_cache;  // by identifier
    int32_t m_cursor = 0;               // identifier GetNextUser starts from
    bool m_cursorAtEnd = true;
};
