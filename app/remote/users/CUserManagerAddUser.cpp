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
    auto* inner = new QGridLayout;
    inner->setSpacing(6);
    auto label = [&](const char* name, const QString& text, int row, int column) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QLatin1String(name));
        inner->addWidget(l, row, column);
    };
    auto edit = [&](const char* name, int row, int column, int span = 1) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        inner->addWidget(e, row, column, 1, span);
        return e;
    };
    label("labelUserName", tr("UserName"), 0, 0);
    m_name = edit("userNameEdit", 0, 1);
    m_sharable = new QCheckBox(tr("Sharable"), this);
    m_sharable->setObjectName(QStringLiteral("sharableCheck"));
    inner->addWidget(m_sharable, 0, 2);
    label("labelPassword", tr("UserPassword"), 1, 0);
    m_password = edit("passwordEdit", 1, 1);
    label("labelConfirm", tr("ConfirmPassword"), 1, 2);
    m_confirm = edit("confirmEdit", 1, 3);
    for (QLineEdit* e : {m_password, m_confirm})
        e->setEchoMode(QLineEdit::Password);
    label("labelMemo", tr("Memo"), 2, 0);
    m_memo = edit("memoEdit", 2, 1, 3);
    label("labelGroup", tr("Group"), 3, 0);
    m_group = new QComboBox(this);
    m_group->setObjectName(QStringLiteral("groupCombo"));
    inner->addWidget(m_group, 3, 1);
    auto* selectAll = new QCheckBox(tr("SelectAll"), this);
    selectAll->setObjectName(QStringLiteral("selectAllCheck"));
    inner->addWidget(selectAll, 4, 0, 1, 2);
    outerGrid()->addLayout(inner, 0, 0);
    m_rights = new QTableView(this);
    m_rights->setObjectName(QStringLiteral("rightsTable"));
    outerGrid()->addWidget(m_rights, 1, 0);
    addButtonRow(2, tr("OK"));

    m_sharable->setChecked(true);
    setupChecklist(m_rights, selectAll);
    connect(m_group, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &CUserManagerAddUser::onGroupNameChanged);
}

int CUserManagerAddUser::initUserManagerDialog(long device, int channel, int type, const char* block,
                                               const RightNameLists* names)
{
    if (!block)
        return 0;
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
    m_group->clear();
    const RecordView b = blockView();
    for (int g = 0; g < groupCount(b); ++g) {
        const QString name = text(group(b, g), kGroupName);
        m_group->addItem(name, name);
    }
    m_group->setCurrentIndex(0);
    if (m_group->count() == 0)
        clearChecklist();
}

void CUserManagerAddUser::onGroupNameChanged(int index)
{
    const RecordView b = blockView();
    if (!RecordView::validIndex(index, groupCount(b))) {
        clearChecklist();
        return;
    }
    const RightsList known = blockRights(b);
    fillChecklist(groupRights(group(b, index)), &known);
}

void CUserManagerAddUser::onbtnOK()
{
    if (writePending() || !checkName(m_name->text(), QT_TR_NOOP("user name can not contain .[ ] %\\  can not begin with &, also can not be empty")))
        return;
    if (m_password->text() != m_confirm->text()) {
        showFancyMessage(tr("The Password is not the same with the Confirm Password !"));
        return;
    }
    RecordView record = recordView();
    if (record.isNull())
        return;
    std::fill(record.data(), record.data() + record.size(), 0);
    setText(record, kUserMemo, m_memo->text());
    setText(record, kUserName, m_name->text());
    setSecret(record, kUserPassword, m_password->text());
    setText(record, kUserGroup, m_group->currentData().toString());
    record.setFlag(kUserSharable, m_sharable->isChecked());
    const RecordView b = blockView();
    const int index = m_group->currentIndex();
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
