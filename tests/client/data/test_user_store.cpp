// The local user store over a real users.db, checked through the sqlite3
// program: first start, persistence across reopening, limits, unreadable
// passwords, open failures and concurrent changes.

#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "AppDirs.h"
#include "DataTestSupport.h"
#include "FixedText.h"
#include "PasswordCodec.h"
#include "StoreEvents.h"
#include "TestSupport.h"
#include "UserInfoManager.h"

namespace {

// Builds a record from nothing, so ID and Reserved stay 0 and the store has to hand out the ID
// itself. Type is fixed at 1, while the first administrator has type 0; a later test relies on
// that difference.
Tessel_UserInfo Account(const QByteArray& name, const QByteArray& password, int rights)
{
    Tessel_UserInfo user{};
    SetFieldText(user.Name, name);
    SetFieldText(user.Password, password);
    user.Type = 1;
    user.Right = rights;
    return user;
}

class UserStore : public ::testing::Test {
protected:
    // The settings have to exist before a store opens, because the first start takes the
    // administrator's password from them. The first test expects to find "first-pw" again.
    void SetUp() override { WriteTestInstallSettings(QStringLiteral("first-pw")); }
    // The handler set by the open failure test refers to a local list of that test, so it must not
    // outlive it.
    void TearDown() override { SetDatabaseOpenFailureHandler(nullptr); }

    QString Folder() const { return home.file("User"); }
    QString Database() const { return home.file("User/users.db"); }
    // Gives a fresh manager over the same folder, separate from the one behind Instance(). It is
    // returned even if the database did not open, so a test that cares has to ask IsOpen().
    std::unique_ptr<CUserInfoManager> Open() const
    {
        auto store = std::make_unique<CUserInfoManager>(Folder());
        store->LoadUsers();
        return store;
    }
    // Reads the file past the store, one line per row with columns parted by "|". Password is left
    // out because its stored form is not the clear text, and the order by ID keeps the comparison
    // stable.
    QByteArray Rows() const
    {
        return Sqlite3(Database(), "SELECT ID,Name,Type,Right FROM Users ORDER BY ID");
    }

    TempHome home;
};

}  // namespace

TEST_F(UserStore, FirstStartCreatesTheAdministratorOnce)
{
    // The shared instance picks its own folder. The checks below show that it is the same file
    // that Database() names.
    CUserInfoManager* store = CUserInfoManager::Instance();
    ASSERT_TRUE(QFile::exists(ApplicationHomeDir() + "/User/users.db"));
    EXPECT_TRUE(store->IsOpen());
    // Compared letter by letter, since sqlite3 prints the statement as the table was created. Even
    // a change of spacing in the store's SQL shows up here.
    EXPECT_EQ(QByteArray("CREATE TABLE Users (ID INTEGER PRIMARY KEY AUTOINCREMENT,Name "
                         "VARCHAR(64) NOT NULL,Password VARCHAR(64),Type INTEGER NOT NULL,Right "
                         "INTEGER NOT NULL);\n"),
              Sqlite3(Database(), ".schema Users"));
    EXPECT_EQ(QByteArray("1|admin|0|65535\n"), Rows());
    // sqlite3 ends the row with a newline that is not part of the stored text, so it is cut off
    // before decoding.
    const QByteArray stored = Sqlite3(Database(), "SELECT Password FROM Users").trimmed();
    QByteArray clear;
    ASSERT_TRUE(DecodePassword(stored, &clear));
    EXPECT_EQ(QByteArray("first-pw"), clear);

    Tessel_UserInfo admin{};
    ASSERT_TRUE(store->GetFirstUser(&admin));
    EXPECT_STREQ("admin", admin.Name);
    EXPECT_STREQ("first-pw", admin.Password);
    EXPECT_EQ(0, admin.Type);
    EXPECT_EQ(kAdministratorRights, admin.Right);
    EXPECT_EQ(0, admin.Reserved);
    // The walk ends after one record, which confirms through the store what Rows() showed in the
    // file.
    EXPECT_FALSE(store->GetNextUser(&admin));
    EXPECT_EQ(API_SUCCESS, store->CheckLogin("admin", "first-pw"));

    // A second start over the same database adds nothing.
    Open();
    EXPECT_EQ(QByteArray("1|admin|0|65535\n"), Rows());
}

// Each block destroys its manager at the closing brace, so the rows read afterwards and the next
// Open() see only what reached the file. The quotes in "o'brien" and "pa'ss" would break SQL that
// was pasted together without quoting.
TEST_F(UserStore, AddEditRemovePersistAcrossReopening)
{
    // Kept outside the blocks because the second manager edits the row by the ID that the first
    // one gave out.
    int quoted = 0;
    int plain = 0;
    {
        auto store = Open();
        quoted = store->AddUser(Account("o'brien", "pa'ss", 7));
        plain = store->AddUser(Account("night shift", "x", 1));
        // The administrator holds ID 1, so the first added account gets 2 and the next 3.
        EXPECT_EQ(2, quoted);
        EXPECT_EQ(3, plain);
    }
    EXPECT_EQ(QByteArray("1|admin|0|65535\n2|o'brien|1|7\n3|night shift|1|1\n"), Rows());
    EXPECT_FALSE(Sqlite3(Database(), "SELECT Password FROM Users").contains("pa'ss"));

    {
        auto store = Open();
        QStringList listed;
        Tessel_UserInfo user{};
        // GetFirstUser restarts the walk and GetNextUser carries it on until it answers false. The
        // same record is filled again each time, so the name is copied out before the next step.
        for (bool more = store->GetFirstUser(&user); more; more = store->GetNextUser(&user))
            listed << QString::fromUtf8(user.Name);
        EXPECT_EQ(QStringList({"admin", "o'brien", "night shift"}), listed);
        ASSERT_TRUE(store->FindUserByName("o'brien", &user));
        EXPECT_STREQ("pa'ss", user.Password);

        // The answer 1 means that the edit was done. It is not the ID, which is 2 here.
        EXPECT_EQ(1, store->EditUser(quoted, Account("o'neil", "new", 3)));
        ASSERT_TRUE(store->FindUserByName("o'neil", &user));
        // The record handed to EditUser had ID 0; the row keeps the ID it was addressed by.
        EXPECT_EQ(quoted, user.ID);
        EXPECT_EQ(1, user.Type);
        EXPECT_FALSE(store->FindUserByName("o'brien"));
        // The administrator keeps its type when edited.
        EXPECT_EQ(1, store->EditUser(1, Account("admin", "changed", 65535)));
    }
    // Row 1 still shows type 0 although the edit passed a record with type 1.
    EXPECT_EQ(QByteArray("1|admin|0|65535\n2|o'neil|1|3\n3|night shift|1|1\n"), Rows());

    {
        auto store = Open();
        EXPECT_EQ(API_SUCCESS, store->CheckLogin("o'neil", "new"));
        // Differs from the password only in the case of one letter, so the comparison has to be
        // exact.
        EXPECT_EQ(API_WRONG_PASSWORD, store->CheckLogin("o'neil", "New"));
        // Renaming leaves nothing behind under the old name, so this is an unknown user and not a
        // wrong password.
        EXPECT_EQ(API_NO_USER, store->CheckLogin("o'brien", "pa'ss"));
        EXPECT_EQ(API_SUCCESS, store->CheckLogin("admin", "changed"));
        EXPECT_TRUE(store->RemoveUser("o'neil"));
        // The second removal finds no such user and says so.
        EXPECT_FALSE(store->RemoveUser("o'neil"));
        EXPECT_FALSE(store->FindUserByName("o'neil"));
    }
    // The remaining rows are not renumbered: ID 2 is simply missing.
    EXPECT_EQ(QByteArray("1|admin|0|65535\n3|night shift|1|1\n"), Rows());
}

// The longest accepted name has 63 bytes and the longest password 31. One byte more in either is
// refused as a whole and not cut short.
TEST_F(UserStore, NamesAndPasswordsBeyondTheirLimitsAreRefused)
{
    auto store = Open();
    const QByteArray name63(63, 'n');
    const QByteArray password31(31, 'p');
    struct Case {
        QByteArray name;
        QByteArray password;
        int expected;  // -1 refused, > 0 added
    };
    // The order matters: the accepted case comes last and expects ID 2, which holds only if the
    // two refused ones before it used up no ID.
    const Case cases[] = {
        {QByteArray(64, 'n'), "pw", CUserInfoManager::kRefused},
        {"short", QByteArray(32, 'p'), CUserInfoManager::kRefused},
        {name63, password31, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, store->AddUser(Account(c.name, c.password, 1))) << c.name.size();
    // Editing keeps the same limits as adding. Row 2 is the account just added, and the login at
    // the end would fail if one of these edits had changed it.
    EXPECT_EQ(CUserInfoManager::kRefused, store->EditUser(2, Account(name63, QByteArray(32, 'p'), 1)));
    EXPECT_EQ(CUserInfoManager::kRefused, store->EditUser(2, Account(QByteArray(64, 'n'), "p", 1)));

    // The longest password still reads back whole.
    auto reopened = Open();
    EXPECT_EQ(API_SUCCESS, reopened->CheckLogin(name63, password31));
}

TEST_F(UserStore, AnUnreadablePasswordCannotLogIn)
{
    {
        // The block closes this manager before sqlite3 changes the rows behind its back.
        auto store = Open();
        store->AddUser(Account("guard", "secret", 1));
        store->AddUser(Account("empty", "", 1));
    }
    // A damaged row, a row from another installation key, an empty column.
    PasswordKey otherKey{1, 2, 3, 4, 5, 6, 7, 8};
    char foreign[64] = {};
    // The key is passed explicitly here. The store decodes with its own, so this well-formed text
    // does not turn back into "secret".
    EncodePassword("secret", foreign, sizeof(foreign), otherKey);
    Sqlite3(Database(), "UPDATE Users SET Password='NOT HEX' WHERE Name='admin'");
    Sqlite3(Database(), "UPDATE Users SET Password='' WHERE Name='empty'");
    Sqlite3(Database(), QStringLiteral("UPDATE Users SET Password='%1' WHERE Name='guard'")
                            .arg(QString::fromLatin1(foreign)));

    // Passwords are decoded while the users are loaded, so the damaged rows need a new manager to
    // be noticed.
    auto store = Open();
    Tessel_UserInfo user{};
    ASSERT_TRUE(store->FindUserByName("admin", &user));
    EXPECT_STREQ("", user.Password);  // listed with an empty password
    // The empty field alone would look like an account without a password. This separate mark
    // keeps the two apart, and the login below is refused because of it.
    EXPECT_TRUE(store->IsPasswordUnreadable("admin"));
    EXPECT_EQ(API_WRONG_PASSWORD, store->CheckLogin("admin", ""));
    EXPECT_EQ(API_WRONG_PASSWORD, store->CheckLogin("empty", ""));
    // A foreign key decodes to garbage, which no login matches.
    EXPECT_EQ(API_WRONG_PASSWORD, store->CheckLogin("guard", "secret"));

    // Setting the password again makes the account usable.
    EXPECT_EQ(1, store->EditUser(1, Account("admin", "", kAdministratorRights)));
    // The edit clears the mark in the running store at once; the last check opens another manager
    // to see that the new password was also written.
    EXPECT_FALSE(store->IsPasswordUnreadable("admin"));
    EXPECT_EQ(API_SUCCESS, store->CheckLogin("admin", ""));
    EXPECT_EQ(API_SUCCESS, Open()->CheckLogin("admin", ""));
}

TEST_F(UserStore, ADatabaseThatDoesNotOpenIsReported)
{
    // "User" is a plain file: no database can be made below it.
    WriteWholeFile(Folder(), "not a folder");
    QStringList reported;
    // Has to be set before Open(), since the failure happens while the manager is being opened.
    SetDatabaseOpenFailureHandler([&reported](const QString& text) { reported << text; });

    auto store = Open();
    // One report only, although Open() both constructs the manager and asks it to load.
    ASSERT_EQ(1, reported.size());
    EXPECT_FALSE(reported.first().isEmpty());
    EXPECT_FALSE(store->IsOpen());
    // 0 says that nothing could be written, which differs from kRefused, the answer to input
    // beyond the limits.
    EXPECT_EQ(0, store->AddUser(Account("guard", "secret", 1)));
    EXPECT_EQ(0, store->EditUser(1, Account("guard", "secret", 1)));
    EXPECT_FALSE(store->RemoveUser("admin"));
    Tessel_UserInfo user{};
    EXPECT_FALSE(store->GetFirstUser(&user));
    // No users could be loaded, so even the administrator is unknown.
    EXPECT_EQ(API_NO_USER, store->CheckLogin("admin", ""));
}

TEST_F(UserStore, ChangesFromThreeThreadsAllLand)
{
    // Three threads with 25 accounts each make 75, and with the administrator the table ends at 76
    // rows.
    constexpr int kPerThread = 25;
    auto store = Open();
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t) {
        // The thread number is captured by value because the loop goes on changing t. The store is
        // captured by reference and outlives the threads, which are joined below.
        threads.emplace_back([&store, t] {
            for (int i = 0; i < kPerThread; ++i) {
                // Thread and counter make each name unique, from "u0-0" to "u2-24", so no two
                // threads compete for one name.
                const QByteArray name = "u" + QByteArray::number(t) + "-" + QByteArray::number(i);
                const int id = store->AddUser(Account(name, "pw", 1));
                EXPECT_GT(id, 0);
                // Raises the rights from 1 to 2, which the second count below uses to tell edited
                // rows from merely added ones.
                EXPECT_EQ(1, store->EditUser(id, Account(name, "pw2", 2)));
                Tessel_UserInfo copy{};
                EXPECT_TRUE(store->FindUserByName(name, &copy));
            }
        });
    }
    // The counts are meaningful only after the last thread has finished.
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(QByteArray::number(3 * kPerThread + 1) + "\n",
              Sqlite3(Database(), "SELECT COUNT(*) FROM Users"));
    // 75 and not 76, because the administrator's rights are 65535.
    EXPECT_EQ(QByteArray::number(3 * kPerThread) + "\n",
              Sqlite3(Database(), "SELECT COUNT(*) FROM Users WHERE Right=2"));
    auto reopened = Open();
    // The last account of the last thread, read by a new manager, shows that the edited password
    // reached the file too.
    EXPECT_EQ(API_SUCCESS, reopened->CheckLogin("u2-24", "pw2"));
}
