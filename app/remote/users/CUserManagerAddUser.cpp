/*
 * Collects a new account from the form and sends it as one user record. Opening it copies the
 * block and refills the group combo; the combo's index signal then rebuilds the checklist from the
 * selected group's rights. onbtnOK relies on that link, because it reads the checked rows against
 * the same group's rights. Password edits are emptied on closing, the other edits at the next
 * opening.
 */
#include "CUserManagerAddUser.h"

#include <QCheckBox>
#include <algorithm>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>

#include "FancyMessageBox.h"

using namespace UserBlock;

CUserManagerAddUser::CUserManagerAddUser(QWidget* parent)
    : CUserDialogBase(parent, tr("CUserManagerAddUser"), QSize(531, 505))
{
    setObjectName(QStringLiteral("CUserManagerAddUser"));
    QGridLayout* inner = addFieldGrid(0);
    m_name = addEdit(inner, QT_TR_NOOP("UserName"), "labelUserName", "userNameEdit", 0, 0);
    m_sharable = addCheck(inner, QT_TR_NOOP("Sharable"), "sharableCheck", 0, 2);
    m_password = addEdit(inner, QT_TR_NOOP("UserPassword"), "labelPassword", "passwordEdit", 1, 0);
    m_confirm = addEdit(inner, QT_TR_NOOP("ConfirmPassword"), "labelConfirm", "confirmEdit", 1, 2);
    for (QLineEdit* e : {m_password, m_confirm})
        e->setEchoMode(QLineEdit::Password);
    m_memo = addEdit(inner, QT_TR_NOOP("Memo"), "labelMemo", "memoEdit", 2, 0, 3);
    m_group = addCombo(inner, QT_TR_NOOP("Group"), "labelGroup", "groupCombo", 3, 0);
    QCheckBox* selectAll = addCheck(inner, QT_TR_NOOP("SelectAll"), "selectAllCheck", 4, 0, 2);
    m_rights = addChecklist(outerGrid(), 1, 0, 1, selectAll);
    addButtonRow(2, tr("OK"));
    m_sharable->setChecked(true);
    connect(m_group, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &CUserManagerAddUser::onGroupNameChanged);
}

int CUserManagerAddUser::initUserManagerDialog(long device, int channel, int type, const char* block,
                                               const RightNameLists* names)
{
    if (!block)
        return 0;
    // fillGroupList reads the block copy, so the copy has to be in place before it is called.
    beginOpening(device, channel, type, block, kUserBytes);
    m_selectAll->setChecked(false);
    m_sharable->setChecked(true);
    m_names = names ? *names : RightNameLists();
    fillGroupList();
    return 1;
}

void CUserManagerAddUser::fillGroupList()
{
    for (QLineEdit* e : {m_name, m_password, m_confirm, m_memo})
        e->clear();
    // Signals stay on here, unlike in the group dialog: the first item added to an empty combo
    // becomes current, and that change fills the checklist.
    m_group->clear();
    const RecordView b = blockView();
    for (int g = 0; g < groupCount(b); ++g) {
        const QString name = text(group(b, g), kGroupName);
        m_group->addItem(name, name);
    }
    m_group->setCurrentIndex(0);
    // A combo that was empty already sends no index change, so the checklist is cleared directly.
    if (m_group->count() == 0)
        clearChecklist();
}

void CUserManagerAddUser::onGroupNameChanged(int index)
{
    const RecordView b = blockView();
    // Combo positions equal group positions in the block, as fillGroupList adds one item per group
    // in order. Clearing the combo gives -1, which ends here.
    if (!RecordView::validIndex(index, groupCount(b))) {
        clearChecklist();
        return;
    }
    const RightsList known = blockRights(b);
    // Rows come from the group and marks from the block's own list. For a group with rights A, B
    // and C and a block that lists A and C, B appears unchecked.
    fillChecklist(groupRights(group(b, index)), &known);
}

void CUserManagerAddUser::onbtnOK()
{
    if (writePending() || !checkName(m_name->text(), kUserNameRefusal))
        return;
    if (m_password->text() != m_confirm->text()) {
        showFancyMessage(tr("The Password is not the same with the Confirm Password !"));
        return;
    }
    // Taken only after the checks have passed, so a refused form puts no password into the record.
    RecordView record = zeroedRecord();
    if (record.isNull())
        return;
    setText(record, kUserMemo, m_memo->text());
    setText(record, kUserName, m_name->text());
    setSecret(record, kUserPassword, m_password->text());
    setText(record, kUserGroup, m_group->currentData().toString());
    record.setFlag(kUserSharable, m_sharable->isChecked());
    const RecordView b = blockView();
    const int index = m_group->currentIndex();
    // The source must be the list the rows were built from, since rows are matched to rights by
    // order. Without a group the rights count stays 0 from the zeroed record.
    if (RecordView::validIndex(index, groupCount(b)))
        collectRights(record, kUserRightCount, kUserRights, groupRights(group(b, index)));
    sendRecord(kAddUser);
}

void CUserManagerAddUser::onUpdateAddUserResult(int result)
{
    reportResult(result, QT_TR_NOOP("Add User Success!"), QT_TR_NOOP("Add User Failed!"), {kBadNameText});
}

void CUserManagerAddUser::forgetSecrets()
{
    m_password->clear();
    m_confirm->clear();
}
