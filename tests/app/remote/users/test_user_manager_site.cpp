// The device user manager and its add-user dialog on the real library with
// simulated devices: the list as the device keeps it, a user added through
// the dialog that then logs in with its password, the device's refusals, a
// deleted user that can no longer log in; and, with the block answered by
// the test, the limits, the hidden "default" user, a Refrush that confirms
// nothing, a late answer of another device, and the dialog's drag spots.

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>

#include <algorithm>
#include <cstring>

#include "FancyMessageBox.h"
#include "UserManagerSite.h"
#include "users/CUserManagerAddUser.h"

namespace {

TEST_F(UserManagerSite, AUserAddedThroughTheDialogIsListedAndLogsInWithItsPassword)
{
    const int32_t id = BindTo(0);
    AddAccount(id, 0, "default", "user", "pw-d");
    AddAccount(id, 0, "bob", "user", "pw-b");
    host->show();
    CUserManagerConfig* m = OpenManager();
    ASSERT_NE(nullptr, m);
    ASSERT_EQ(1, ReadsOfType(kReadOnShow));
    EXPECT_EQ(kBlockBytes, reads.back().size);
    EXPECT_EQ(QStringLiteral("User Config"), m->frame()->windowTitle());
    // Channel 0: "default" is not listed and the numbers run on without a gap.
    ASSERT_TRUE(WaitUntil([&] { return m->usersModel()->rowCount() == 2; }, 10000)) << m->usersModel()->rowCount();
    EXPECT_EQ((QStringList{"admin", "bob"}), Names(m));
    EXPECT_EQ(QStringLiteral("2"), m->usersModel()->item(1, 0)->text());
    EXPECT_EQ(QStringLiteral("bob"), m->usersModel()->item(1, 0)->data(Qt::ToolTipRole).toString());
    EXPECT_EQ(QStringLiteral("user"), m->usersModel()->item(1, 2)->text());

    Button(m, "btnAddUser")->click();
    CUserManagerAddUser* add = m->addUserDialog();
    ASSERT_TRUE(add->isVisible());
    EXPECT_EQ(QStringLiteral("Add User Dlg"), add->windowTitle());
    auto* group = Child<QComboBox>(add, "groupCombo");
    ASSERT_EQ(2, group->count());
    EXPECT_EQ(QStringLiteral("user"), group->itemData(1).toString());
    EXPECT_TRUE(Child<QCheckBox>(add, "sharableCheck")->isChecked());
    // Group 0 ("admin") holds every right the device knows: all marked.
    const RecordView block(const_cast<char*>(add->blockCopy().data()), kBlockBytes);
    ASSERT_EQ(rightCount(block), add->rightsModel()->rowCount());
    for (int r = 0; r < add->rightsModel()->rowCount(); ++r)
        EXPECT_EQ(Qt::Checked, add->rightsModel()->item(r, 0)->checkState()) << r;

    // A refused name and a mismatched password send nothing.
    const size_t before = saves.size();
    Child<QLineEdit>(add, "userNameEdit")->setText(QStringLiteral("a.b"));
    add->okButton()->click();
    EXPECT_EQ(QStringLiteral("user name can not contain .[ ] %\\  can not begin with &, also can not be empty"), Toast());
    Child<QLineEdit>(add, "userNameEdit")->setText(QStringLiteral("anna"));
    Child<QLineEdit>(add, "passwordEdit")->setText(QStringLiteral("pw-anna"));
    Child<QLineEdit>(add, "confirmEdit")->setText(QStringLiteral("PW-anna"));
    add->okButton()->click();
    EXPECT_EQ(QStringLiteral("The Password is not the same with the Confirm Password !"), Toast());
    EXPECT_EQ(before, saves.size());

    Child<QLineEdit>(add, "confirmEdit")->setText(QStringLiteral("pw-anna"));
    Child<QLineEdit>(add, "memoEdit")->setText(QStringLiteral("night shift"));
    group->setCurrentIndex(1);
    const RightsList source = groupRights(UserBlock::group(block, 1));
    ASSERT_EQ(3, add->rightsModel()->rowCount());
    add->rightsModel()->item(1, 0)->setCheckState(Qt::Unchecked);
    ClearToast();
    add->okButton()->click();
    EXPECT_FALSE(add->okButton()->isEnabled()) << "no second write while one is in flight";
    const Save* sent = LastSave(kAddUser);
    ASSERT_NE(nullptr, sent);
    EXPECT_EQ(id, sent->device);
    ASSERT_EQ(kUserBytes, sent->record.size());
    const RecordView record(const_cast<char*>(sent->record.constData()), kUserBytes);
    EXPECT_EQ("anna", Field(sent->record, kUserName));
    EXPECT_EQ("pw-anna", Field(sent->record, kUserPassword));
    EXPECT_EQ("user", Field(sent->record, kUserGroup));
    EXPECT_EQ("night shift", Field(sent->record, kUserMemo));
    EXPECT_EQ(1, record.u8(kUserSharable));
    EXPECT_EQ(0, record.u8(kUserReserved));
    ASSERT_EQ(2, record.i32(kUserRightCount));
    EXPECT_EQ(0, std::memcmp(record.data() + kUserRights, source.entry(0).data(), kText));
    EXPECT_EQ(0, std::memcmp(record.data() + kUserRights + kText, source.entry(2).data(), kText));
    // The success comes after the re-read: the list already holds the user.
    ASSERT_TRUE(WaitUntil([&] { return Toast() == QStringLiteral("Add User Success!"); }, 10000)) << Toast().toStdString();
    EXPECT_EQ(1, ReadsOfType(kReadAgain));
    EXPECT_EQ((QStringList{"admin", "bob", "anna"}), Names(m));
    EXPECT_FALSE(add->isVisible());
    EXPECT_TRUE(add->workingRecord().data() == nullptr ||
                std::all_of(add->workingRecord().data(), add->workingRecord().data() + kUserBytes,
                            [](char c) { return c == 0; }))
        << "the record of an answered write is wiped";

    // The same name again: the device refuses it and the dialog stays open.
    Button(m, "btnAddUser")->click();
    ASSERT_TRUE(add->isVisible());
    EXPECT_TRUE(Child<QLineEdit>(add, "userNameEdit")->text().isEmpty()) << "each opening starts empty";
    Child<QLineEdit>(add, "userNameEdit")->setText(QStringLiteral("anna"));
    add->okButton()->click();
    ASSERT_TRUE(WaitUntil([&] { return Toast() == QStringLiteral("The User is Existing!"); }, 10000))
        << Toast().toStdString();
    EXPECT_TRUE(add->isVisible());
    EXPECT_TRUE(add->okButton()->isEnabled());
    EXPECT_EQ(QStringLiteral("anna"), Child<QLineEdit>(add, "userNameEdit")->text());
    add->cancelButton()->click();
    EXPECT_FALSE(add->isVisible());

    // The new account logs in to the device with its password, and not with another.
    EXPECT_TRUE(LoginAs(id, 0, "anna", "pw-bob", LOGIN_STATE_WRONG_PASSWORD)) << LoginState(id);
    EXPECT_TRUE(LoginAs(id, 0, "anna", "pw-anna", LOGIN_STATE_LOGGED_IN)) << LoginState(id);
}

TEST_F(UserManagerSite, ADeletedUserIsGoneFromTheListAndCannotLogIn)
{
    const int32_t id = BindTo(1);
    AddAccount(id, 1, "carl", "user", "pw-carl");
    host->show();
    CUserManagerConfig* m = OpenManager();
    ASSERT_TRUE(WaitUntil([&] { return m->usersModel()->rowCount() == 2; }, 10000));

    Button(m, "btnDeleteUser")->click();
    EXPECT_EQ(QStringLiteral("Please Select One User!"), Toast());
    // "No" sends nothing, and asks for a row again next time.
    answer = 1;
    m->onClickedRow(m->usersModel()->index(1, 1));
    Button(m, "btnDeleteUser")->click();
    EXPECT_EQ(1, questions.size());
    EXPECT_EQ(nullptr, LastSave(kDeleteUser));
    Button(m, "btnDeleteUser")->click();
    EXPECT_EQ(QStringLiteral("Please Select One User!"), Toast());

    answer = 0;
    m->onClickedRow(m->usersModel()->index(1, 1));
    Button(m, "btnDeleteUser")->click();
    EXPECT_EQ(QStringLiteral("Are you sure to delete this User?"), questions.last());
    const Save* sent = LastSave(kDeleteUser);
    ASSERT_NE(nullptr, sent);
    ASSERT_EQ(kUserBytes, sent->record.size());
    EXPECT_EQ("carl", Field(sent->record, kUserName));
    QByteArray rest = sent->record;
    rest.replace(kUserName, kText, QByteArray(kText, 0));
    EXPECT_EQ(QByteArray(kUserBytes, 0), rest) << "the delete carries the name alone";
    ASSERT_TRUE(WaitUntil([&] { return Toast() == QStringLiteral("Delete User Success!"); }, 10000));
    ASSERT_TRUE(WaitUntil([&] { return m->usersModel()->rowCount() == 1; }, 10000));
    EXPECT_EQ((QStringList{"admin"}), Names(m));

    // The device keeps its administrator.
    m->onClickedRow(m->usersModel()->index(0, 1));
    Button(m, "btnDeleteUser")->click();
    ASSERT_TRUE(WaitUntil([&] { return Toast() == QStringLiteral("Delete User Failed!"); }, 10000));
    EXPECT_EQ(1, m->usersModel()->rowCount());

    EXPECT_TRUE(LoginAs(id, 1, "carl", "pw-carl", LOGIN_STATE_USER_ERROR)) << LoginState(id);
}

TEST_F(UserManagerAnswered, LimitsDefaultUserAndWhoseAnswersCount)
{
    const int32_t id = BindTo(2, -1);
    host->show();
    CUserManagerConfig* m = OpenManager();
    // Channel -1: "default" is listed.
    Answer(kReadOnShow, MakeBlock(3, 2, {"admin", "default", "bob"}));
    EXPECT_EQ((QStringList{"admin", "default", "bob"}), Names(m));
    EXPECT_EQ(m->readsInFlight(), 0);

    // 59 users: AddUser refuses; 58: the dialog opens.
    Button(m, "btnRefrush")->click();
    Answer(kReadAgain, MakeBlock(59, 1));
    Button(m, "btnAddUser")->click();
    EXPECT_EQ(QStringLiteral("The number of users isn't more than 60 !"), Toast());
    EXPECT_FALSE(m->addUserDialog()->isVisible());
    Button(m, "btnRefrush")->click();
    Answer(kReadAgain, MakeBlock(58, 1));
    Button(m, "btnAddUser")->click();
    CUserManagerAddUser* add = m->addUserDialog();
    ASSERT_TRUE(add->isVisible());

    // A Refrush while the dialog is open confirms nothing: it stays open.
    ClearToast();
    Button(m, "btnRefrush")->click();
    Answer(kReadAgain, MakeBlock(58, 1));
    EXPECT_TRUE(add->isVisible());
    EXPECT_EQ(QStringLiteral("-"), Toast());

    // A result for another device is not this dialog's; its own failure is.
    Child<QLineEdit>(add, "userNameEdit")->setText(QStringLiteral("new & one"));
    add->okButton()->click();
    ASSERT_NE(nullptr, LastSave(kAddUser));
    window->onDeviceConfigSaved(id + 100, -1, kAddUser, 1);
    EXPECT_EQ(3, ReadsOfType(kReadAgain)) << "no re-read for a foreign success";
    window->onDeviceConfigSaved(id, -1, kAddUser, -10009);
    EXPECT_EQ(QStringLiteral("ErrorName!"), Toast());
    EXPECT_TRUE(add->isVisible());
    add->okButton()->click();
    window->onDeviceConfigSaved(id, -1, kAddUser, 0);
    EXPECT_EQ(QStringLiteral("Add User Failed!"), Toast());
    // Success: the re-read, and only its answer closes the dialog.
    add->okButton()->click();
    window->onDeviceConfigSaved(id, -1, kAddUser, 1);
    EXPECT_TRUE(add->isVisible());
    Answer(kReadAgain, MakeBlock(59, 1));
    EXPECT_EQ(QStringLiteral("Add User Success!"), Toast());
    EXPECT_FALSE(add->isVisible());
    EXPECT_EQ(59, m->usersModel()->rowCount());
}

TEST_F(UserManagerAnswered, TheAddUserDialogsChecksAndItsDragSpots)
{
    BindTo(3);
    host->show();
    CUserManagerConfig* m = OpenManager();
    Answer(kReadOnShow, MakeBlock(1, 0));
    Button(m, "btnAddUser")->click();
    CUserManagerAddUser* add = m->addUserDialog();
    ASSERT_TRUE(add->isVisible());
    // No groups: an empty list and checklist; OK sends an empty group and no rights.
    EXPECT_EQ(0, Child<QComboBox>(add, "groupCombo")->count());
    EXPECT_EQ(0, add->rightsModel()->rowCount());
    Child<QCheckBox>(add, "selectAllCheck")->setChecked(true);
    EXPECT_EQ(0, add->rightsModel()->rowCount());

    const struct {
        const char* name;
        bool accepted;
    } names[] = {{"", false},    {"&lead", false}, {"a.b", false},   {"a[b", false},  {"a]b", false},
                 {"50%", false}, {"a\\b", false},  {"a\"b", false},  {"a&b", true},   {"with blank", true},
                 {"Größe", true}};
    for (const auto& n : names) {
        SCOPED_TRACE(n.name);
        EXPECT_EQ(n.accepted, acceptableName(QString::fromUtf8(n.name)));
    }
    // A name of 31 characters is what the edit takes; its bytes must fit the field too.
    QLineEdit* name = Child<QLineEdit>(add, "userNameEdit");
    EXPECT_EQ(31, name->maxLength());
    name->setText(QString(20, QChar(0x00E9)));  // 40 bytes
    showFancyMessage(QStringLiteral("-"));
    add->okButton()->click();
    EXPECT_EQ(nullptr, LastSave(kAddUser)) << "a name longer than its field is never cut";
    EXPECT_EQ(QStringLiteral("UserName is too long: at most 31 bytes"), FancyMessageBox::instance()->text());
    Child<QLineEdit>(add, "userNameEdit")->setText(QStringLiteral("nogroup"));
    add->okButton()->click();
    const Save* sent = LastSave(kAddUser);
    ASSERT_NE(nullptr, sent);
    EXPECT_EQ("", Field(sent->record, kUserGroup));
    EXPECT_EQ(0, RecordView(const_cast<char*>(sent->record.constData()), kUserBytes).i32(kUserRightCount));
    EXPECT_EQ("", Field(sent->record, kUserPassword)) << "an empty password is sent as it is";

    // A spot no control covers is where the dialog is dragged; a line edit is not.
    EXPECT_EQ(nullptr, add->childAt(QPoint(5, add->height() / 2)));
    EXPECT_EQ(nullptr, add->childAt(QPoint(add->width() / 2, 10))) << "the title band";
    QLineEdit* edit = Child<QLineEdit>(add, "userNameEdit");
    const QPoint onEdit = edit->mapTo(add, edit->rect().center());
    EXPECT_EQ(edit, add->childAt(onEdit));
    // Presses at `at` of the dialog, moves the mouse by (40, 30) and releases it.
    auto drag = [&](QPoint at) {
        const QPoint global = add->mapToGlobal(at);
        auto send = [&](QEvent::Type type, QPoint g, Qt::MouseButtons buttons) {
            QMouseEvent e(type, QPointF(add->mapFromGlobal(g)), QPointF(g), Qt::LeftButton, buttons, Qt::NoModifier);
            QCoreApplication::sendEvent(add, &e);
        };
        send(QEvent::MouseButtonPress, global, Qt::LeftButton);
        send(QEvent::MouseMove, global + QPoint(40, 30), Qt::LeftButton);
        send(QEvent::MouseButtonRelease, global + QPoint(40, 30), Qt::NoButton);
    };
    const QPoint start = add->pos();
    drag(onEdit);
    EXPECT_EQ(start, add->pos()) << "pressing on a line edit does not drag";
    drag(QPoint(5, add->height() / 2));
    EXPECT_EQ(start + QPoint(40, 30), add->pos()) << "the margin drags";
    // Closing and opening again keeps the place; the mask cuts the corners.
    const QPoint moved = add->pos();
    add->cancelButton()->click();
    Button(m, "btnAddUser")->click();
    EXPECT_EQ(moved, add->pos());
    EXPECT_FALSE(add->mask().contains(QPoint(0, 0)));
    EXPECT_TRUE(add->mask().contains(QPoint(6, 6)));
}

}  // namespace
