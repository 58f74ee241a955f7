// The user manager's dialogs that change accounts, on the real library with
// simulated devices: a user renamed and moved to another group is what the
// device holds afterwards, a changed password makes the old one fail and the
// new one log in, a group changed, added and deleted (not while it has
// members); and, with the block answered by the test, the hidden "default"
// user and a group deleted by its name after an earlier deletion.

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>

#include <algorithm>
#include <cstring>

#include "UserManagerSite.h"
#include "users/CUserManagerAddGroup.h"
#include "users/CUserManagerAddUser.h"
#include "users/CUserManagerDeleteGroup.h"
#include "users/CUserManagerModifyPassword.h"
#include "users/CUserManagerModifyUser.h"

namespace {

// Each test drives the account dialogs through their widgets, then follows one change along its
// path: the click, the record noted in `saves`, the answer shown as a toast, and the accounts the
// device holds afterwards. The fixture adds the end of that path, the device's kept block as a
// struct, and small helpers for wiped buffers and combo choices. The two site tests have to wait
// for toasts, because a simulated device answers them. The last test answers reads and writes by
// hand, so it steers their order itself and needs no waits. Steps build on each other: later
// dialogs work on names and groups that earlier steps left.
class UserAccountsSite : public UserManagerSite {
protected:
    // The device's kept accounts (passwords included).
    std::unique_ptr<_USER_MANAGE_INFO> Kept(int index)
    {
        const QByteArray bytes = KeptBlock(index, SETWERK_CMD_USER_MANAGER, -1);
        // The struct starts zeroed and is filled only when the size matches exactly. A missing or
        // short block therefore yields counts of 0, which the callers' ASSERT on the count catches
        // before they index an entry.
        auto b = std::make_unique<_USER_MANAGE_INFO>();
        std::memset(b.get(), 0, sizeof *b);
        if (bytes.size() == int(sizeof *b))
            std::memcpy(b.get(), bytes.constData(), sizeof *b);
        return b;
    }
    static bool AllZero(const UserBlock::SecretBuffer& b)
    {
        // A buffer without storage counts as wiped, and so does one of size 0, since all_of over
        // an empty range is true.
        return !b.data() || std::all_of(b.data(), b.data() + b.size(), [](char c) { return c == 0; });
    }
    static void Choose(QComboBox* combo, const QString& text)
    {
        const int at = combo->findText(text);
        // A fatal assertion leaves just this helper, not the calling test. If the text is absent,
        // findText gives -1, the failure is recorded and the caller goes on with the old
        // selection.
        ASSERT_GE(at, 0) << text.toStdString();
        combo->setCurrentIndex(at);
    }
};

TEST_F(UserAccountsSite, AUserRenamedAndRegroupedAndItsPasswordChanged)
{
    const int32_t id = BindTo(0);
    // The account is added before the manager opens, so the manager's first read can already
    // contain it. AddAccount returns after the device keeps the account, which makes the two rows
    // awaited below (admin and dora) certain to be reachable.
    AddAccount(id, 0, "dora", "user", "pw-dora");
    host->show();
    CUserManagerConfig* m = OpenManager();
    ASSERT_TRUE(WaitUntil([&] { return m->usersModel()->rowCount() == 2; }, 10000));

    Button(m, "btnModUser")->click();
    CUserManagerModifyUser* mod = m->modifyUserDialog();
    ASSERT_TRUE(mod->isVisible());
    EXPECT_EQ(QStringLiteral("Modify User Dlg"), mod->windowTitle());
    // The administrator is shown locked: seven widgets, not the list and Cancel.
    auto* users = Child<QComboBox>(mod, "userCombo");
    ASSERT_EQ(QStringLiteral("admin"), users->currentText());
    // The same list serves twice: each widget must be disabled for the administrator and enabled
    // again once dora is chosen, so a lock that outlives the change of user is noticed.
    const char* locked[] = {"selectAllCheck", "sharableCheck", "groupCombo", "memoEdit", "userNameEdit", "rightsTable",
                            "okButton"};
    for (const char* name : locked)
        EXPECT_FALSE(Child<QWidget>(mod, name)->isEnabled()) << name;
    EXPECT_TRUE(users->isEnabled());
    EXPECT_TRUE(mod->cancelButton()->isEnabled());
    // Another opening button does nothing while a user dialog is open.
    Button(m, "btnAddUser")->click();
    EXPECT_FALSE(m->addUserDialog()->isVisible());

    Choose(users, QStringLiteral("dora"));
    for (const char* name : locked)
        EXPECT_TRUE(Child<QWidget>(mod, name)->isEnabled()) << name;
    EXPECT_EQ(QStringLiteral("user"), Child<QComboBox>(mod, "groupCombo")->currentText());
    EXPECT_FALSE(Child<QCheckBox>(mod, "sharableCheck")->isChecked()) << "the user's own flag";
    // Its group's three rights, none of them the user's.
    ASSERT_EQ(3, mod->rightsModel()->rowCount());
    for (int r = 0; r < 3; ++r)
        EXPECT_EQ(Qt::Unchecked, mod->rightsModel()->item(r, 0)->checkState());

    Child<QLineEdit>(mod, "userNameEdit")->setText(QStringLiteral("dana"));
    Child<QLineEdit>(mod, "memoEdit")->setText(QStringLiteral("moved"));
    Choose(Child<QComboBox>(mod, "groupCombo"), QStringLiteral("admin"));
    // The view owns nothing and points into the dialog's own block. The const_cast is needed
    // because RecordView takes a writable pointer; the test only reads through it.
    const RecordView block(const_cast<char*>(mod->blockCopy().data()), kBlockBytes);
    const RightsList adminRights = groupRights(group(block, 0));
    ASSERT_EQ(adminRights.count, mod->rightsModel()->rowCount());
    // Row 2 is checked before row 0 on purpose. The record is expected to list entry 0 first and
    // entry 2 second, so the order comes from the table and not from the clicks.
    mod->rightsModel()->item(2, 0)->setCheckState(Qt::Checked);
    mod->rightsModel()->item(0, 0)->setCheckState(Qt::Checked);
    mod->okButton()->click();
    // LastSave searches from the newest save backwards and returns a pointer into `saves`, so it
    // is fetched anew after each later save. The save is already noted when click() returns; only
    // the device's answer has to be waited for.
    const Save* sent = LastSave(kModifyUser);
    ASSERT_NE(nullptr, sent);
    ASSERT_EQ(kModifyUserBytes, sent->record.size());
    // The old name at offset 0 tells the device which account to change; the new name travels
    // separately at 4196. The text fields from 4132 on lie 32 bytes apart: group 4132, memo 4164,
    // new name 4196, password 4228, and then the two flag bytes at 4260 and 4261.
    EXPECT_EQ("dora", Field(sent->record, 0));
    EXPECT_EQ("dana", Field(sent->record, 4196));
    EXPECT_EQ("admin", Field(sent->record, 4132));
    EXPECT_EQ("moved", Field(sent->record, 4164));
    EXPECT_EQ(QByteArray(kText, 0), sent->record.mid(4228, kText)) << "no password in the change";
    const RecordView dora = user(block, 1);
    // The cast brings both sides to char. Without it, a flag of 128 or more would compare as a
    // positive number against a negative one where char is signed.
    EXPECT_EQ(char(dora.u8(kUserReserved)), sent->record.at(4260));
    EXPECT_EQ(0, sent->record.at(4261)) << "an untouched flag goes back as it was";
    const RecordView record(const_cast<char*>(sent->record.constData()), kModifyUserBytes);
    // The number of rights stands at 32 and the entries follow from 36, packed without gaps: the
    // table's row 2 becomes the record's second entry. Comparing all kText bytes also covers what
    // lies behind the terminating zero.
    ASSERT_EQ(2, record.i32(32));
    EXPECT_EQ(0, std::memcmp(record.data() + 36, adminRights.entry(0).data(), kText));
    EXPECT_EQ(0, std::memcmp(record.data() + 36 + kText, adminRights.entry(2).data(), kText));
    ASSERT_TRUE(WaitUntil([&] { return Toast() == QStringLiteral("Modify User Success!"); }, 10000))
        << Toast().toStdString();
    EXPECT_FALSE(mod->isVisible());
    EXPECT_EQ((QStringList{"admin", "dana"}), Names(m));
    // What the dialog shows could come from its own edits, so the device's kept block is checked
    // as well. The renamed user stays in place 1, behind the administrator.
    auto kept = Kept(0);
    ASSERT_EQ(2, kept->userCount);
    EXPECT_STREQ("dana", kept->users[1].name);
    EXPECT_STREQ("admin", kept->users[1].group);
    EXPECT_STREQ("moved", kept->users[1].memo);
    EXPECT_STREQ("pw-dora", kept->users[1].password) << "the change keeps the password";

    // The password: a mismatch sends nothing, a wrong old one is the device's refusal.
    Button(m, "btnModPassword")->click();
    CUserManagerModifyPassword* pw = m->passwordDialog();
    ASSERT_TRUE(pw->isVisible());
    EXPECT_EQ(QStringLiteral("Modify Password Dlg"), pw->windowTitle());
    Choose(Child<QComboBox>(pw, "userCombo"), QStringLiteral("dana"));
    Child<QLineEdit>(pw, "oldPasswordEdit")->setText(QStringLiteral("a-much-longer-wrong-password"));
    Child<QLineEdit>(pw, "newPasswordEdit")->setText(QStringLiteral("pw-new"));
    // The two entries differ in case alone, so the comparison has to be case-sensitive. No
    // password save exists yet at this point, which is why LastSave must return null.
    Child<QLineEdit>(pw, "confirmPasswordEdit")->setText(QStringLiteral("PW-new"));
    pw->okButton()->click();
    EXPECT_EQ(QStringLiteral("The New Password is not the same with the Confirm Password !"), Toast());
    EXPECT_EQ(nullptr, LastSave(kModifyPassword));
    Child<QLineEdit>(pw, "confirmPasswordEdit")->setText(QStringLiteral("pw-new"));
    pw->okButton()->click();
    ASSERT_TRUE(WaitUntil([&] { return Toast() == QStringLiteral("The Password is Error!"); }, 10000))
        << Toast().toStdString();
    EXPECT_TRUE(pw->isVisible());
    EXPECT_TRUE(AllZero(pw->workingRecord())) << "the record is wiped after the answer";

    // The refusal left the dialog open with the new password and its confirmation still filled in,
    // so correcting the old password is enough for a second try.
    Child<QLineEdit>(pw, "oldPasswordEdit")->setText(QStringLiteral("pw-dora"));
    pw->okButton()->click();
    sent = LastSave(kModifyPassword);
    ASSERT_EQ(kPasswordBytes, sent->record.size());
    EXPECT_EQ("dana", Field(sent->record, 0));
    EXPECT_EQ("pw-dora", Field(sent->record, 32));
    EXPECT_EQ("pw-new", Field(sent->record, 64));
    // The refused attempt carried 28 characters in this field and this one carries 7. If the
    // record were reused without clearing, characters 8 to 28 of the earlier text would still
    // stand behind "pw-dora".
    EXPECT_EQ(QByteArray(kText - 7, 0), sent->record.mid(32 + 7, kText - 7))
        << "nothing of the earlier, longer old password";
    ASSERT_TRUE(WaitUntil([&] { return Toast() == QStringLiteral("Modify Password Success!"); }, 10000))
        << Toast().toStdString();
    EXPECT_FALSE(pw->isVisible());
    EXPECT_TRUE(AllZero(pw->workingRecord()));
    EXPECT_TRUE(Child<QLineEdit>(pw, "newPasswordEdit")->text().isEmpty()) << "closed: the edits are emptied";

    // The old password is tried first because LoginAs just waits for a state. Once the state is
    // wrong password, the logged-in state expected next must come from the new password and cannot
    // be left over from before.
    EXPECT_TRUE(LoginAs(id, 0, "dana", "pw-dora", LOGIN_STATE_WRONG_PASSWORD)) << LoginState(id);
    EXPECT_TRUE(LoginAs(id, 0, "dana", "pw-new", LOGIN_STATE_LOGGED_IN)) << LoginState(id);
}

TEST_F(UserAccountsSite, GroupsChangedAddedAndDeletedOnlyWhenEmpty)
{
    const int32_t id = BindTo(1);
    host->show();
    CUserManagerConfig* m = OpenManager();
    ASSERT_TRUE(WaitUntil([&] { return m->usersModel()->rowCount() == 1; }, 10000));

    // Mode 54: the groups in block order, the first shown with exactly its rights.
    Button(m, "btnModGroup")->click();
    // One dialog object serves both changing and adding a group, so `g` and `groups` stay in use
    // below after the mode switches.
    CUserManagerAddGroup* g = m->groupDialog();
    ASSERT_TRUE(g->isVisible());
    EXPECT_EQ(QStringLiteral("Modify Group Dlg"), g->windowTitle());
    auto* groups = Child<QComboBox>(g, "groupCombo");
    ASSERT_EQ(2, groups->count());
    EXPECT_FALSE(groups->isHidden());
    EXPECT_EQ(QStringLiteral("admin"), Child<QLineEdit>(g, "groupNameEdit")->text());
    groups->setCurrentIndex(1);
    EXPECT_EQ(QStringLiteral("user"), Child<QLineEdit>(g, "groupNameEdit")->text());
    EXPECT_EQ(QStringLiteral("user group"), Child<QLineEdit>(g, "memoEdit")->text());
    const RecordView block(const_cast<char*>(g->blockCopy().data()), kBlockBytes);
    const RightsList known = blockRights(block);
    // Unlike the user dialog, whose table holds the rights of the chosen group, this table lists
    // every right of the block and marks those the group has, here the first three.
    ASSERT_EQ(known.count, g->rightsModel()->rowCount());
    for (int r = 0; r < known.count; ++r)
        EXPECT_EQ(r < 3 ? Qt::Checked : Qt::Unchecked, g->rightsModel()->item(r, 0)->checkState()) << r;
    Child<QLineEdit>(g, "groupNameEdit")->setText(QStringLiteral("crew"));
    g->rightsModel()->item(1, 0)->setCheckState(Qt::Unchecked);
    g->okButton()->click();
    const Save* sent = LastSave(kModifyGroup);
    ASSERT_NE(nullptr, sent);
    ASSERT_EQ(kModifyGroupBytes, sent->record.size());
    EXPECT_EQ("user", Field(sent->record, 0));
    EXPECT_EQ("crew", Field(sent->record, 68));
    EXPECT_EQ("user group", Field(sent->record, 36));
    const RecordView record(const_cast<char*>(sent->record.constData()), kModifyGroupBytes);
    // Unchecking row 1 of the checked rows 0, 1 and 2 leaves two rights, and they close up: known
    // entry 0 goes to offset 100 and known entry 2 directly behind it.
    ASSERT_EQ(2, record.i32(32));
    EXPECT_EQ(0, std::memcmp(record.data() + 100, known.entry(0).data(), kText));
    EXPECT_EQ(0, std::memcmp(record.data() + 100 + kText, known.entry(2).data(), kText));
    ASSERT_TRUE(WaitUntil([&] { return Toast() == QStringLiteral("Modify Group Success!"); }, 10000))
        << Toast().toStdString();
    EXPECT_FALSE(g->isVisible());

    // Mode 52: no group list, empty fields, every right checked.
    Button(m, "btnAddGroup")->click();
    ASSERT_TRUE(g->isVisible());
    EXPECT_EQ(QStringLiteral("Add Group Dlg"), g->windowTitle());
    EXPECT_TRUE(groups->isHidden());
    EXPECT_TRUE(Child<QLabel>(g, "labelGroupName")->isHidden());
    EXPECT_TRUE(Child<QLineEdit>(g, "groupNameEdit")->text().isEmpty());
    EXPECT_FALSE(Child<QCheckBox>(g, "selectAllCheck")->isChecked());
    for (int r = 0; r < g->rightsModel()->rowCount(); ++r)
        EXPECT_EQ(Qt::Checked, g->rightsModel()->item(r, 0)->checkState()) << r;
    // "crew" exists since the rename above, so adding it again is the duplicate case. The dialog
    // stays open after the refusal, and the same form is then sent with a free name.
    Child<QLineEdit>(g, "groupNameEdit")->setText(QStringLiteral("crew"));
    g->okButton()->click();
    ASSERT_TRUE(WaitUntil([&] { return Toast() == QStringLiteral("This Group is Existing!"); }, 10000))
        << Toast().toStdString();
    EXPECT_TRUE(g->isVisible());
    Child<QLineEdit>(g, "groupNameEdit")->setText(QStringLiteral("night"));
    Child<QLineEdit>(g, "memoEdit")->setText(QStringLiteral("late"));
    g->okButton()->click();
    sent = LastSave(kAddGroup);
    ASSERT_EQ(kGroupBytes, sent->record.size());
    EXPECT_EQ("night", Field(sent->record, kGroupName));
    EXPECT_EQ("late", Field(sent->record, kGroupMemo));
    // An added group starts with all rights checked and none was cleared, so the count at offset 0
    // equals the block's full number of rights.
    EXPECT_EQ(known.count, RecordView(const_cast<char*>(sent->record.constData()), kGroupBytes).i32(0));
    ASSERT_TRUE(WaitUntil([&] { return Toast() == QStringLiteral("Add Group Success!"); }, 10000))
        << Toast().toStdString();
    EXPECT_FALSE(g->isVisible());

    // A group with a member stays; an empty one goes, and leaves the list.
    Button(m, "btnDeleteGroup")->click();
    CUserManagerDeleteGroup* del = m->deleteGroupDialog();
    ASSERT_TRUE(del->isVisible());
    EXPECT_EQ(QStringLiteral("Delete Group Dlg"), del->windowTitle());
    auto* list = Child<QComboBox>(del, "groupCombo");
    // The three groups are admin, the renamed crew and the added night; night at index 2 is the
    // one without members.
    ASSERT_EQ(3, list->count());
    EXPECT_EQ(QStringLiteral("admin"), Child<QLineEdit>(del, "groupNameEdit")->text());
    del->okButton()->click();
    ASSERT_TRUE(WaitUntil([&] { return Toast() == QStringLiteral("It exists Users in this Group!"); }, 10000))
        << Toast().toStdString();
    EXPECT_EQ(3, list->count());
    list->setCurrentIndex(2);
    EXPECT_EQ(QStringLiteral("late"), Child<QLineEdit>(del, "memoEdit")->text());
    Child<QLineEdit>(del, "groupNameEdit")->setText(QStringLiteral("admin"));  // typed there: never used
    del->okButton()->click();
    sent = LastSave(kDeleteGroup);
    const RecordView copy(const_cast<char*>(del->blockCopy().data()), kBlockBytes);
    // Compared before waiting for the answer, while the deleted group is still the third entry
    // that `copy` is asked for.
    EXPECT_EQ(QByteArray(group(copy, 2).data(), kGroupBytes), sent->record) << "the group's whole entry";
    ASSERT_TRUE(WaitUntil([&] { return Toast() == QStringLiteral("Delete Group Success!"); }, 10000))
        << Toast().toStdString();
    EXPECT_TRUE(del->isVisible()) << "it stays open";
    EXPECT_EQ(2, list->count());
    EXPECT_EQ(0, list->currentIndex());
    auto kept = Kept(1);
    ASSERT_EQ(3 - 1, kept->groupCount);
    EXPECT_STREQ("crew", kept->groups[1].name);
}

TEST_F(UserManagerAnswered, EntriesNameTheirUsersAndGroupsWhateverTheirPlace)
{
    const int32_t id = BindTo(2);
    host->show();
    CUserManagerConfig* m = OpenManager();
    // "default" sits in the middle so that places differ: bob is entry 2 of the block but item 1
    // of the combo. His flags 7 and 1 are set on no other user, so a lookup by combo index would
    // send zeros instead.
    QByteArray bytes = MakeBlock(3, 3, {"admin", "default", "bob"});
    RecordView b(bytes.data(), kBlockBytes);
    user(b, 2).setU8(kUserReserved, 7);
    user(b, 2).setU8(kUserSharable, 1);
    RecordView second = group(b, 1);
    setText(second, kGroupMemo, QStringLiteral("memo-1"));
    // Answer needs a noted read of this type and fails the test without one, so the manager has to
    // be opened first.
    Answer(kReadOnShow, bytes);

    // Channel 0: "default" is left out, and the entry of "bob" is still bob.
    Button(m, "btnModUser")->click();
    CUserManagerModifyUser* mod = m->modifyUserDialog();
    auto* users = Child<QComboBox>(mod, "userCombo");
    ASSERT_EQ(2, users->count());
    users->setCurrentIndex(1);
    EXPECT_EQ(QStringLiteral("bob"), Child<QLineEdit>(mod, "userNameEdit")->text());
    EXPECT_TRUE(Child<QCheckBox>(mod, "sharableCheck")->isChecked());
    mod->okButton()->click();
    const Save* sent = LastSave(kModifyUser);
    ASSERT_NE(nullptr, sent);
    EXPECT_EQ("bob", Field(sent->record, 0));
    EXPECT_EQ(7, sent->record.at(4260)) << "bob's reserved flag";
    EXPECT_EQ(1, sent->record.at(4261));
    // A Refrush is no success; the re-read after the write's success is.
    Button(m, "btnRefrush")->click();
    Answer(kReadAgain, bytes);
    EXPECT_TRUE(mod->isVisible());
    // Success takes two steps: the write's result 1 leaves the dialog open, and the answer to the
    // read that follows closes it and shows the message. The refresh answered before this was a
    // read without a finished write, so it closed nothing.
    window->onDeviceConfigSaved(id, 0, kModifyUser, 1);
    EXPECT_TRUE(mod->isVisible());
    Answer(kReadAgain, bytes);
    EXPECT_EQ(QStringLiteral("Modify User Success!"), Toast());
    EXPECT_FALSE(mod->isVisible());
    Button(m, "btnModPassword")->click();
    CUserManagerModifyPassword* pw = m->passwordDialog();
    ASSERT_TRUE(pw->isVisible());
    EXPECT_EQ(2, Child<QComboBox>(pw, "userCombo")->count()) << "no \"default\"";
    pw->cancelButton()->click();

    // After one deletion, the next entry still deletes the group it names.
    Button(m, "btnDeleteGroup")->click();
    CUserManagerDeleteGroup* del = m->deleteGroupDialog();
    auto* list = Child<QComboBox>(del, "groupCombo");
    ASSERT_EQ(3, list->count());
    list->setCurrentIndex(1);
    EXPECT_EQ(QStringLiteral("memo-1"), Child<QLineEdit>(del, "memoEdit")->text());
    del->okButton()->click();
    // OK is locked while the deletion is under way, which keeps a second click from sending
    // another one.
    EXPECT_FALSE(del->okButton()->isEnabled());
    window->onDeviceConfigSaved(id, 0, kDeleteGroup, 1);
    // MakeBlock numbers its groups afresh, so this answer holds g0 and g1 although g1 was the one
    // deleted. The list must still show g0 and g2, meaning the dialog drops the deleted entry from
    // its own list and does not refill it from the answer. Taking place 1 of the new block would
    // name g1.
    QByteArray fewer = MakeBlock(3, 2, {"admin", "default", "bob"});
    Answer(kReadAgain, fewer);
    EXPECT_EQ(QStringLiteral("Delete Group Success!"), Toast());
    ASSERT_EQ(2, list->count());
    list->setCurrentIndex(1);
    EXPECT_EQ(QStringLiteral("g2"), Child<QLineEdit>(del, "groupNameEdit")->text());
    del->okButton()->click();
    sent = LastSave(kDeleteGroup);
    EXPECT_EQ("g2", Field(sent->record, kGroupName)) << "by name, not by place";
    // A failed write is reported at once, with no read to answer first. Result 0 gives the general
    // message and -1010 its own text; OK is clicked again in between so that the second result
    // belongs to a new deletion.
    window->onDeviceConfigSaved(id, 0, kDeleteGroup, 0);
    EXPECT_EQ(QStringLiteral("Delete Group Failed!"), Toast());
    del->okButton()->click();
    window->onDeviceConfigSaved(id, 0, kDeleteGroup, -1010);
    EXPECT_EQ(QStringLiteral("This Group is not existing!"), Toast());
}

}  // namespace
