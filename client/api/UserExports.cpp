// Exported functions of the operator login and the local users.
#include <QDir>
#include <QFileInfo>

#include "AppDirs.h"
#include "DataCenter.h"
#include "ExportSupport.h"
#include "FixedText.h"
#include "TesselClient.h"
#include "UserInfoManager.h"

namespace {

constexpr int kLoginFlag = 0;
constexpr int kUnsupportedLoginFlag = 2;
constexpr int32_t kOrdinaryUser = 1;

// The operator folder of a login name, created owner-only (with "User")
// when missing; empty for a name that cannot name a folder under "User".
QString OperatorFolderOf(const QByteArray& name)
{
    // The bytes are decoded with the local 8-bit encoding here, while the session and the user
    // store receive the name as raw bytes.
    const QString folder = OperatorFolderPath(QString::fromLocal8Bit(name));
    // The order matters: an empty path must stop before anything is created, and the parent has to
    // exist before the operator's own folder. The first failure ends the chain, and callers see
    // the empty string as the one failure value.
    if (folder.isEmpty() || !EnsurePrivateFolder(QFileInfo(folder).path()) || !EnsurePrivateFolder(folder))
        return QString();
    return folder;
}

// Builds the record shared by AddUser and EditUser. It starts zeroed, so fields not set below,
// such as ID, stay 0; an edit therefore passes the account's ID separately.
Tessel_UserInfo NewUserRecord(const char* name, const char* password, int rights)
{
    Tessel_UserInfo user{};
    SetFieldText(user.Name, QByteArray(name));
    SetFieldText(user.Password, QByteArray(password));
    user.Type = kOrdinaryUser;
    user.Right = rights;
    return user;
}

}  // namespace

// Works in stages, each returning its own code: flag, arguments, password, existing session,
// folder, new session. The folder comes after the password check, so a rejected login creates
// nothing on disk.
TESSEL_API int TESSEL_CALL Tessel_Client_UserLogin(const char* user, const char* password, int flag)
{
    if (flag == kUnsupportedLoginFlag)
        return API_NOT_SUPPORTED;
    if (flag != kLoginFlag)
        return 0;
    // The null tests must come first, because IsUsableUserName and the QByteArray conversions work
    // on the text itself.
    if (!user || !password || !exports::IsUsableUserName(user))
        return API_INVALID_PARAM;
    const QByteArray name(user);
    Tessel_UserInfo account{};
    // Fills `account` for the session below. Its code goes back to the caller unchanged, which
    // keeps an unknown user distinct from a wrong password.
    const int checked = CUserInfoManager::Instance()->CheckLogin(name, QByteArray(password), &account);
    if (checked != API_SUCCESS)
        return checked;
    CDataCenter* dc = CDataCenter::Instance();
    // Placed after the password check, so repeating the current login still needs the right
    // password. A different name falls through and begins a session of its own.
    if (dc->IsInitialised() && dc->LoginName() == name)
        return API_SUCCESS;
    const QString folder = OperatorFolderOf(name);
    if (folder.isEmpty())
        return API_INVALID_PARAM;
    return dc->BeginOperatorSession(folder, name, account);
}

TESSEL_API int TESSEL_CALL Tessel_Client_GetLoginedUser(Tessel_UserInfo* out)
{
    if (!out)
        return API_INVALID_PARAM;
    *out = CDataCenter::Instance()->LoggedInUser();
    return 1;
}

TESSEL_API int TESSEL_CALL Tessel_Client_GetFirstUser(Tessel_UserInfo* out)
{
    // The null test short-circuits, so a null `out` gives 0 without touching the store's cursor.
    return out && CUserInfoManager::Instance()->GetFirstUser(out) ? 1 : 0;
}

TESSEL_API int TESSEL_CALL Tessel_Client_GetNextUser(Tessel_UserInfo* out)
{
    return out && CUserInfoManager::Instance()->GetNextUser(out) ? 1 : 0;
}

TESSEL_API int TESSEL_CALL Tessel_Client_AddUser(const char* name, const char* password, int rights)
{
    if (!name || !password || !exports::IsUsableUserName(name))
        return API_INVALID_PARAM;
    CUserInfoManager* users = CUserInfoManager::Instance();
    // The name is looked up before adding, because removal and lookup work by name and need it to
    // be unique.
    if (users->FindUserByName(QByteArray(name)))
        return API_USER_NAME_EXISTS;
    return users->AddUser(NewUserRecord(name, password, rights));
}

TESSEL_API int TESSEL_CALL Tessel_Client_RemoveUser(const char* name)
{
    if (!name)
        return API_INVALID_PARAM;
    CUserInfoManager* users = CUserInfoManager::Instance();
    // Separates an unknown name (API_NO_USER) from a removal that the store could not carry out
    // (0).
    if (!users->FindUserByName(QByteArray(name)))
        return API_NO_USER;
    return users->RemoveUser(QByteArray(name)) ? 1 : 0;
}

TESSEL_API int TESSEL_CALL Tessel_Client_EditUser(const char* name, const char* newName,
                                                  const char* password, int rights)
{
    // Only the new name has to be usable as a folder name; the old one merely selects the account.
    if (!name || !newName || !password || !exports::IsUsableUserName(newName))
        return API_INVALID_PARAM;
    CUserInfoManager* users = CUserInfoManager::Instance();
    Tessel_UserInfo current{};
    if (!users->FindUserByName(QByteArray(name), &current))
        return API_NO_USER;
    // Names stay unique: a removal by name would otherwise take both accounts.
    Tessel_UserInfo holder{};
    // Comparing IDs lets an account keep its name while its password or rights change. If account
    // 3 is edited from "anna" to "anna", the holder is 3 itself and the edit goes on; if account 5
    // holds the name, it is refused.
    if (users->FindUserByName(QByteArray(newName), &holder) && holder.ID != current.ID)
        return API_USER_NAME_EXISTS;
    // The whole record is rebuilt from the arguments, so the caller must pass the password and
    // rights even when only the name changes.
    return users->EditUser(current.ID, NewUserRecord(newName, password, rights));
}

TESSEL_API bool TESSEL_CALL Tessel_Client_CheckUserExist(const char* name)
{
    return name && CUserInfoManager::Instance()->FindUserByName(QByteArray(name));
}

TESSEL_API int TESSEL_CALL Tessel_Client_CheckUserPassword(const char* name, const char* password)
{
    if (!name || !password)
        return API_INVALID_PARAM;
    // Uses the same check as the login but asks for no account record and leaves the current
    // session alone.
    return CUserInfoManager::Instance()->CheckLogin(QByteArray(name), QByteArray(password));
}

TESSEL_API int TESSEL_CALL Tessel_Client_GetUserInfoByName(const char* name, Tessel_UserInfo* out)
{
    if (!name || !out)
        return API_INVALID_PARAM;
    // `out` goes straight to the lookup, and a found user is reported as 1 rather than by its ID.
    return CUserInfoManager::Instance()->FindUserByName(QByteArray(name), out) ? 1 : API_NO_USER;
}

TESSEL_API int TESSEL_CALL Tessel_Client_GetUserInfoByUserID(int, void*)
{
    return 1;
}

TESSEL_API bool TESSEL_CALL Tessel_Client_GetUserRightByType(int right)
{
    // Only a logged-in user (bits 0-31 of its mask) has rights.
    return CDataCenter::Instance()->HasUserRight(right);
}

TESSEL_API int TESSEL_CALL Tessel_Client_AddDeviceToUser(int, int)
{
    return API_NOT_SUPPORTED;
}

TESSEL_API int TESSEL_CALL Tessel_Client_RemoveDeviceFromUser(int, int)
{
    return API_NOT_SUPPORTED;
}
