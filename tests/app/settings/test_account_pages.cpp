// The account pages on the real library's user store: adding a user (and
// the refusals), a password change and a deletion checked by the store, the
// rights table, and a store that fails reported as the failure it is.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>

#include "AppDirs.h"
#include "CAccountModifyInfo.h"
#include "CAccountRightSetting.h"
#include "CAccountSettings.h"
#include "SettingsPageSite.h"

namespace {

// Works the account pages through their widgets, as an operator would, and then asks the user
// store itself whether the change took place. A typical step shows a tab, selects a user, fills in
// the fields and clicks a button; the outcome is read from the toast and from the Tessel_Client_
// calls. Users are also added directly through CClient where a test needs a certain password or
// set of rights to start from. Clearing the toast before a click keeps an earlier message from
// passing for the new one.
class AccountPages : public SettingsPageSite {
protected:
    void SetUp() override
    {
        // The base set-up comes first so that the frame is created on the site it prepares;
        // TearDown goes the opposite way and destroys the frame before the base cleans up.
        SettingsPageSite::SetUp();
        frame = std::make_unique<CAccountSettings>();
        frame->show();
    }
    void TearDown() override
    {
        frame.reset();
        SettingsPageSite::TearDown();
    }
    // Sets all three fields on every call, so nothing left from an earlier add plays a part. The
    // toast is cleared just before the click, so what Toast() gives afterwards was caused by it.
    void Add(const QString& name, const QString& password, const QString& repeat)
    {
        const Ui_CAccountSettings& f = frame->form();
        f.lineEditNewUserName->setText(name);
        f.lineEditNewPassword->setText(password);
        f.lineEditRepeatNewPwd->setText(repeat);
        ClearToast();
        QTest::mouseClick(f.pushButtonAdd, Qt::LeftButton);
    }
    // An ASSERT macro can only be used in a function that returns void, so an unknown name is
    // recorded as a failure here and the calling test goes on.
    static Tessel_UserInfo User(const char* name)
    {
        Tessel_UserInfo user{};
        EXPECT_EQ(1, Tessel_Client_GetUserInfoByName(name, &user)) << name;
        return user;
    }
    // Shows page `tab` of the frame's tab widget (its user list is rebuilt).
    void ShowTab(int tab) { frame->form().tabWidgetUser->setCurrentIndex(tab); }
    // findText gives -1 for a name that is not listed. The ASSERT then leaves only this helper,
    // and the calling test continues with the entry selected before.
    void Select(QComboBox* box, const QString& name)
    {
        const int index = box->findText(name);
        ASSERT_GE(index, 0) << name.toStdString();
        box->setCurrentIndex(index);
    }
    // Makes every later insert or update of the store's table fail.
    void BreakTheStore()
    {
        {
            // A second connection to the store's own file, under a separate name so that it does
            // not replace the default one. Triggers are saved in the database, so they also act on
            // the statements of the library's connection.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("breaker"));
            db.setDatabaseName(home.file(QStringLiteral("User/users.db")));
            ASSERT_TRUE(db.open());
            QSqlQuery q(db);
            // RAISE(ABORT) makes the statement fail and takes back what it changed, while reading
            // still works. That is why the tests can still check passwords and rights afterwards.
            // The triggers run per row, so a statement that matches no row is not refused.
            for (const char* what : {"INSERT", "UPDATE", "DELETE"})
                ASSERT_TRUE(q.exec(QStringLiteral("CREATE TRIGGER refuse_%1 BEFORE %1 ON Users BEGIN "
                                                  "SELECT RAISE(ABORT, 'refused'); END")
                                       .arg(QLatin1String(what))))
                    << q.lastError().text().toStdString();
        }
        // Has to follow the inner block: Qt expects no QSqlDatabase or QSqlQuery object of a
        // connection to exist any more when it is removed.
        QSqlDatabase::removeDatabase(QStringLiteral("breaker"));
    }

    std::unique_ptr<CAccountSettings> frame;
};

TEST_F(AccountPages, TheFrameHoldsItsThreePagesAtTheirPlaces)
{
    const Ui_CAccountSettings& f = frame->form();
    EXPECT_EQ(QSize(875, 437), frame->size());
    EXPECT_EQ(QRect(140, 20, 571, 381), f.tabWidgetUser->geometry());
    ASSERT_EQ(3, f.tabWidgetUser->count());
    EXPECT_EQ(QStringLiteral("AddUserName"), f.tabWidgetUser->tabText(0));
    EXPECT_EQ(QStringLiteral("ModifyUserInfo"), f.tabWidgetUser->tabText(1));
    EXPECT_EQ(QStringLiteral("ModifyRight"), f.tabWidgetUser->tabText(2));
    // ShowTab selects by number while the tests reach the pages through these getters, so both
    // must lead to the same widgets.
    EXPECT_EQ(frame->modifyPage(), f.tabWidgetUser->widget(1));
    EXPECT_EQ(frame->rightPage(), f.tabWidgetUser->widget(2));
    EXPECT_EQ(QLineEdit::Password, f.lineEditNewPassword->echoMode());
    EXPECT_EQ(QLineEdit::Password, f.lineEditRepeatNewPwd->echoMode());
    EXPECT_EQ(QRect(250, 70, 181, 20), f.lineEditNewUserName->geometry());
    // isVisibleTo tells whether the field itself is hidden within its page. isVisible would be
    // false anyway, as the page is not on the tab in front.
    EXPECT_FALSE(frame->modifyPage()->form().lineEditNewName->isVisibleTo(frame->modifyPage()));
}

TEST_F(AccountPages, AddingAUserAndItsRefusals)
{
    // Each row is refused for one reason. "pw" and "pW" differ only in letter case, so the
    // comparison must be exact, and the two empty passwords given for "admin" match, which leaves
    // only the name to refuse.
    const struct {
        const char* name;
        const char* password;
        const char* repeat;
        const char* toast;
    } refused[] = {
        {"", "pw", "pw", "username is empty!"},
        {"bob", "pw", "pW", "Two passwords do not match!"},
        {"admin", "", "", "This UserName is Exist!"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        Add(QString::fromUtf8(c.name), QString::fromUtf8(c.password), QString::fromUtf8(c.repeat));
        EXPECT_EQ(QString::fromLatin1(c.toast), Toast());
    }
    // The refused mismatch must not have stored "bob"; the add further down would otherwise be
    // turned away as a duplicate.
    EXPECT_FALSE(Tessel_Client_CheckUserExist("bob"));

    // Names that would leave the folder "User" are refused before the store sees them.
    for (const char* name : {"../x", "a/b", ".hidden", "a\\b"}) {
        SCOPED_TRACE(name);
        // Two empty passwords are accepted for a good name, so a refusal here can only come from
        // the name.
        Add(QString::fromUtf8(name), QString(), QString());
        EXPECT_TRUE(Toast().startsWith(QStringLiteral("The UserName may not hold"))) << Toast().toStdString();
        EXPECT_FALSE(Tessel_Client_CheckUserExist(name));
    }

    // An empty password is accepted; the name stays, both passwords go.
    Add(QStringLiteral("bob"), QString(), QString());
    EXPECT_EQ(QStringLiteral("Add User ok!"), Toast());
    const Tessel_UserInfo bob = User("bob");
    // 262143 is 2^18 - 1, so bits 0 to 17 are all set for a user added on this page.
    EXPECT_EQ(262143, bob.Right);
    EXPECT_EQ(1, bob.Type);
    EXPECT_EQ(1, Tessel_Client_CheckUserPassword("bob", ""));
    EXPECT_EQ(QStringLiteral("bob"), frame->form().lineEditNewUserName->text());

    Add(QStringLiteral("carol"), QStringLiteral("c-pw"), QStringLiteral("c-pw"));
    EXPECT_EQ(QStringLiteral("Add User ok!"), Toast());
    EXPECT_TRUE(frame->form().lineEditNewPassword->text().isEmpty());
    EXPECT_TRUE(frame->form().lineEditRepeatNewPwd->text().isEmpty());
    Add(QStringLiteral("carol"), QStringLiteral("x"), QStringLiteral("x"));
    EXPECT_EQ(QStringLiteral("This UserName is Exist!"), Toast());
    EXPECT_EQ(1, Tessel_Client_CheckUserPassword("carol", "c-pw")) << "the second add changed nothing";

    // Listed on the rights page with rows 0-13 checked.
    ShowTab(2);
    CAccountRightSetting* rights = frame->rightPage();
    EXPECT_EQ(QStringList({"admin", "bob", "carol"}),
              QStringList({rights->form().comboBoxUserName->itemText(0), rights->form().comboBoxUserName->itemText(1),
                           rights->form().comboBoxUserName->itemText(2)}));
    Select(rights->form().comboBoxUserName, QStringLiteral("bob"));
    // The rows stand for bits 0 to 13. All of them are set in 262143, so every row must be
    // checked; bits 14 to 17 have no row.
    ASSERT_EQ(14, rights->model()->rowCount());
    for (int n = 0; n < 14; ++n)
        EXPECT_EQ(Qt::Checked, rights->model()->item(n, 0)->checkState()) << n;
}

TEST_F(AccountPages, TheStoreChecksTheOldPasswordBeforeAChangeOrADeletion)
{
    // Rights of 5 (bits 0 and 2) differ from the 262143 the add page gives, so finding 5 again
    // later shows that the password change left the rights alone.
    ASSERT_GE(CClient::instance()->addUser(QStringLiteral("bob"), QStringLiteral("old-pw"), 5), 1);
    ShowTab(1);
    CAccountModifyInfo* page = frame->modifyPage();
    const Ui_CAccountModifyInfo& f = page->form();
    ASSERT_EQ(2, f.comboBoxUserName->count());

    // The built-in administrator cannot be deleted, but its password changes.
    Select(f.comboBoxUserName, QStringLiteral("admin"));
    EXPECT_FALSE(f.toolButtonDelete->isEnabled());
    EXPECT_EQ(QStringLiteral("admin"), f.lineEditNewName->text());
    f.lineEditOldPassword->setText(QString::fromLatin1(kPassword));
    f.lineEditUserPassword->setText(QStringLiteral("new-admin"));
    f.lineEditConfirmPassword->setText(QStringLiteral("new-admin"));
    ClearToast();
    QTest::mouseClick(f.toolButtonApply, Qt::LeftButton);
    EXPECT_EQ(QStringLiteral("Modify Info ok!"), Toast());
    EXPECT_EQ(1, Tessel_Client_CheckUserPassword("admin", "new-admin"));
    EXPECT_TRUE(f.lineEditUserPassword->text().isEmpty());
    EXPECT_FALSE(f.lineEditOldPassword->text().isEmpty()) << "the old password stays";

    Select(f.comboBoxUserName, QStringLiteral("bob"));
    EXPECT_TRUE(f.toolButtonDelete->isEnabled());
    EXPECT_EQ(QStringLiteral("bob"), f.lineEditNewName->text());
    // Mismatch first, then a wrong old password: nothing changes, no question.
    f.lineEditOldPassword->setText(QStringLiteral("guess"));
    f.lineEditUserPassword->setText(QStringLiteral("a"));
    f.lineEditConfirmPassword->setText(QStringLiteral("b"));
    // No ClearToast is needed here: the last toast was "Modify Info ok!", which differs from the
    // text expected next.
    QTest::mouseClick(f.toolButtonApply, Qt::LeftButton);
    EXPECT_EQ(QStringLiteral("Two passwords do not match!"), Toast());
    f.lineEditConfirmPassword->setText(QStringLiteral("a"));
    ClearToast();
    QTest::mouseClick(f.toolButtonApply, Qt::LeftButton);
    EXPECT_EQ(QStringLiteral("Password Error!"), Toast());
    bool asked = false;
    // Guards against a question that should not appear. If a modal dialog did open, its event loop
    // would run this timer, which notes the fact and closes the dialog with -1, so the test would
    // fail instead of hanging.
    QTimer::singleShot(0, [&asked] {
        if (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            asked = true;
            modal->done(-1);
        }
    });
    ClearToast();
    QTest::mouseClick(f.toolButtonDelete, Qt::LeftButton);
    EXPECT_EQ(QStringLiteral("Password Error!"), Toast());
    // When no dialog has run an event loop, the timer fires only here, so this wait has to come
    // before `asked` is checked.
    Spin(50);
    EXPECT_FALSE(asked) << "no question before the password holds";
    EXPECT_EQ(1, Tessel_Client_CheckUserPassword("bob", "old-pw"));

    // The right old password: the change keeps name and rights.
    f.lineEditOldPassword->setText(QStringLiteral("old-pw"));
    QTest::mouseClick(f.toolButtonApply, Qt::LeftButton);
    EXPECT_EQ(QStringLiteral("Modify Info ok!"), Toast());
    EXPECT_EQ(1, Tessel_Client_CheckUserPassword("bob", "a"));
    EXPECT_EQ(5, User("bob").Right);

    // "No" leaves everything and says nothing; "Yes" deletes.
    f.lineEditOldPassword->setText(QStringLiteral("a"));
    QString question;
    // The answer has to be arranged before the click, since the question is opened and answered
    // while the click is being handled. 1 stands for "No" and 0 for "Yes".
    AnswerQuestion(1, &question);
    ClearToast();
    QTest::mouseClick(f.toolButtonDelete, Qt::LeftButton);
    EXPECT_EQ(QStringLiteral("Prompt|Sure to Delete this User?"), question);
    // "-" is what a cleared toast reads as, so the refused deletion gave no message.
    EXPECT_EQ(QStringLiteral("-"), Toast());
    EXPECT_TRUE(Tessel_Client_CheckUserExist("bob"));
    AnswerQuestion(0);
    // The old password field still holds "a", as "No" did not clear it, so the second attempt
    // passes the password check too.
    QTest::mouseClick(f.toolButtonDelete, Qt::LeftButton);
    EXPECT_EQ(QStringLiteral("Delete User Ok!"), Toast());
    EXPECT_FALSE(Tessel_Client_CheckUserExist("bob"));
    EXPECT_EQ(-1, f.comboBoxUserName->findText(QStringLiteral("bob")));
    EXPECT_TRUE(f.lineEditOldPassword->text().isEmpty());
}

TEST_F(AccountPages, RightsAreTheCheckedRowsOnly)
{
    ASSERT_GE(CClient::instance()->addUser(QStringLiteral("bob"), QStringLiteral("pw"), 262143), 1);
    ShowTab(2);
    CAccountRightSetting* page = frame->rightPage();
    const Ui_CAccountRightSetting& f = page->form();
    // Row n belongs to bit n of the rights. Column 0 carries the check box and the number n + 1,
    // so row 13 shows "14", and column 1 carries the name.
    EXPECT_EQ(QStringLiteral("DeviceManger"), page->model()->item(3, 1)->text());
    EXPECT_EQ(QStringLiteral("RoundRobin"), page->model()->item(13, 1)->text());
    EXPECT_EQ(QStringLiteral("14"), page->model()->item(13, 0)->text());

    // The administrator's rows are fixed, but Apply stores them: 65535 becomes 16383.
    Select(f.comboBoxUserName, QStringLiteral("admin"));
    // 65535 has bits 0 to 15 set. Apply builds the new value from the 14 rows alone, which gives
    // 2^14 - 1 = 16383 and drops bits 14 and 15.
    ASSERT_EQ(65535, User("admin").Right);
    EXPECT_FALSE(f.tableViewRight->isEnabled());
    EXPECT_FALSE(f.checkBoxSelectAll->isEnabled());
    EXPECT_TRUE(f.toolButtonApply->isEnabled());
    ClearToast();
    QTest::mouseClick(f.toolButtonApply, Qt::LeftButton);
    EXPECT_EQ(QStringLiteral("Modify Right ok!"), Toast());
    EXPECT_EQ(16383, User("admin").Right);

    // SelectAll unchecked unchecks every row; then two rights.
    Select(f.comboBoxUserName, QStringLiteral("bob"));
    EXPECT_TRUE(f.tableViewRight->isEnabled());
    // Checked first so that unchecking it is a real change: setChecked emits no signal when the
    // state stays the same, and the rows would then keep what was loaded.
    f.checkBoxSelectAll->setChecked(true);
    f.checkBoxSelectAll->setChecked(false);
    for (int n = 0; n < 14; ++n)
        EXPECT_EQ(Qt::Unchecked, page->model()->item(n, 0)->checkState()) << n;
    page->model()->item(0, 0)->setCheckState(Qt::Checked);
    page->model()->item(8, 0)->setCheckState(Qt::Checked);
    QTest::mouseClick(f.toolButtonApply, Qt::LeftButton);
    EXPECT_EQ(QStringLiteral("Modify Right ok!"), Toast());
    const Tessel_UserInfo bob = User("bob");
    // Rows 0 and 8 give 1 + 256 = 257. Nothing of the old 262143 is carried over, not even the
    // bits that have no row.
    EXPECT_EQ((1 << 0) | (1 << 8), bob.Right) << "bits 14-17 are gone";
    EXPECT_EQ(1, Tessel_Client_CheckUserPassword("bob", "pw")) << "the password stays";
    EXPECT_FALSE(f.checkBoxSelectAll->isChecked()) << "not derived from the rows";
}

TEST_F(AccountPages, AStoreThatFailsIsReportedAsAFailure)
{
    // The user must be added before the triggers exist, because afterwards this insert would be
    // refused as well.
    ASSERT_GE(CClient::instance()->addUser(QStringLiteral("bob"), QStringLiteral("pw"), 7), 1);
    BreakTheStore();
    Add(QStringLiteral("dave"), QStringLiteral("pw"), QStringLiteral("pw"));
    EXPECT_EQ(QStringLiteral("Add User error!"), Toast());
    EXPECT_FALSE(Tessel_Client_CheckUserExist("dave"));

    ShowTab(1);
    const Ui_CAccountModifyInfo& m = frame->modifyPage()->form();
    Select(m.comboBoxUserName, QStringLiteral("bob"));
    m.lineEditOldPassword->setText(QStringLiteral("pw"));
    m.lineEditUserPassword->setText(QStringLiteral("next"));
    m.lineEditConfirmPassword->setText(QStringLiteral("next"));
    ClearToast();
    // The old password is right and both new ones match, so the page's own checks pass and the
    // error comes from the refused write.
    QTest::mouseClick(m.toolButtonApply, Qt::LeftButton);
    EXPECT_EQ(QStringLiteral("Modify Info error!"), Toast());
    EXPECT_EQ(1, Tessel_Client_CheckUserPassword("bob", "pw"));
    EXPECT_EQ(QStringLiteral("next"), m.lineEditUserPassword->text()) << "the fields keep their text";

    // The password still holds, so the question is asked as usual; "Yes" is needed to get as far
    // as the refused delete.
    AnswerQuestion(0);
    ClearToast();
    QTest::mouseClick(m.toolButtonDelete, Qt::LeftButton);
    EXPECT_EQ(QStringLiteral("Delete User Failed!"), Toast());
    EXPECT_TRUE(Tessel_Client_CheckUserExist("bob"));

    ShowTab(2);
    const Ui_CAccountRightSetting& r = frame->rightPage()->form();
    Select(r.comboBoxUserName, QStringLiteral("bob"));
    ClearToast();
    // The rows are as loaded, so the value to store is again 7 (bits 0 to 2). The write is
    // attempted all the same, and its refusal is reported.
    QTest::mouseClick(r.toolButtonApply, Qt::LeftButton);
    EXPECT_EQ(QStringLiteral("Modify Right error!"), Toast());
    EXPECT_EQ(7, User("bob").Right);
}

}  // namespace
