/*
 * Fills a form from the dialog's copy of the block and turns the edited form into one record for
 * the device. initUserManagerDialog must run first: it stores the mode, the block copy and the
 * working record that the other methods read. showGroup then loads either one existing group or an
 * empty form, and runs again on each change of the combo. onbtnOK builds the record in the layout
 * of the mode, and the two result slots end the write through the base class.
 */
#include "CUserManagerAddGroup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QTableView>

#include <algorithm>

using namespace UserBlock;

CUserManagerAddGroup::CUserManagerAddGroup(QWidget* parent)
    : CUserDialogBase(parent, tr("CUserManagerAddGroup"), QSize(523, 509))
{
    setObjectName(QStringLiteral("CUserManagerAddGroup"));
    QGridLayout* inner = addFieldGrid(0);
    auto* fields = new QGridLayout;
    fields->setSpacing(6);
    m_groups = addCombo(fields, QT_TR_NOOP("GroupName"), "labelGroupName", "groupCombo", 0, 0);
    // addCombo returns only the combo, so its label is looked up by the object name given in the
    // call above; both names must stay equal.
    m_groupLabel = findChild<QLabel*>(QStringLiteral("labelGroupName"));
    m_name = addEdit(fields, QT_TR_NOOP("Group"), "labelGroup", "groupNameEdit", 1, 0, 2);
    m_memo = addEdit(fields, QT_TR_NOOP("Memo"), "labelMemo", "memoEdit", 2, 0, 3);
    QCheckBox* selectAll = addCheck(fields, QT_TR_NOOP("SelectAll"), "selectAllCheck", 3, 0, 2);
    inner->addLayout(fields, 0, 0, 1, 2);
    m_rights = addChecklist(inner, 1, 0, 2, selectAll);
    addButtonRow(1, tr("OK"));
    connect(m_groups, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &CUserManagerAddGroup::onGroupNameChanged);
}

int CUserManagerAddGroup::initUserManagerDialog(long device, int channel, int mode, const char* block,
                                                const RightNameLists* names)
{
    if (!block)
        return 0;
    // This comes first because mode() and blockView() return what it stores. A change needs the
    // larger record, with room for the group's current name ahead of the group itself.
    beginOpening(device, channel, mode, block, mode == kModifyGroup ? kModifyGroupBytes : kGroupBytes);
    m_names = names ? *names : RightNameLists();
    m_selectAll->setChecked(false);
    {
        // Clearing and refilling would fire currentIndexChanged and run showGroup on a half-filled
        // combo. With signals blocked, the form is filled by the direct showGroup(0) call below.
        const QSignalBlocker quiet(m_groups);
        m_groups->clear();
        const bool modify = mode == kModifyGroup;
        m_groupLabel->setVisible(modify);
        m_groups->setVisible(modify);
        const RecordView b = blockView();
        for (int g = 0; modify && g < groupCount(b); ++g) {
            const QString name = text(group(b, g), kGroupName);
            m_groups->addItem(name, name);
        }
        m_groups->setCurrentIndex(m_groups->count() > 0 ? 0 : -1);
    }
    fillChecklist(blockRights(blockView()), nullptr);
    showGroup(0);
    return 1;
}

void CUserManagerAddGroup::showGroup(int index)
{
    const RecordView b = blockView();
    const RightsList known = blockRights(b);
    // The group an entry names is found by its name (the entry's item data).
    const int g = mode() == kModifyGroup && index >= 0 ? findGroup(b, m_groups->itemData(index).toString()) : -1;
    if (mode() == kModifyGroup && g >= 0) {
        const RecordView entry = group(b, g);
        m_name->setText(text(entry, kGroupName));
        m_memo->setText(text(entry, kGroupMemo));
        const RightsList granted = groupRights(entry);
        // The rows are the block's rights and the marks those of the group, so a right that the
        // group lacks is still listed, unchecked.
        fillChecklist(known, &granted);
        return;
    }
    m_name->clear();
    m_memo->clear();
    fillChecklist(known, nullptr);
    // A new group starts with every right.
    onIsSelectAll(mode() == kModifyGroup ? Qt::Unchecked : Qt::Checked);
}

void CUserManagerAddGroup::onGroupNameChanged(int index)
{
    showGroup(index);
}

void CUserManagerAddGroup::onbtnOK()
{
    // The pending test guards the record: zeroedRecord below would wipe one whose result is still
    // awaited.
    if (writePending() ||
        !checkName(m_name->text(), QT_TR_NOOP("group name can not contain .[ ] %\\  can not begin with &, also can not be empty")))
        return;
    RecordView record = zeroedRecord();
    if (record.isNull())
        return;
    const RightsList known = blockRights(blockView());
    if (mode() == kModifyGroup) {
        // The current name fills the first kText bytes and the group follows at offset kText.
        // Renaming "ops" to "night" puts "ops" at 0 and "night" at kText + kGroupName.
        setText(record, 0, m_groups->currentData().toString());
        RecordView changed = record.sub(kText, kGroupBytes);
        setText(changed, kGroupMemo, m_memo->text());
        setText(changed, kGroupName, m_name->text());
        collectRights(changed, kGroupRightCount, kGroupRights, known);
        sendRecord(kModifyGroup);
        return;
    }
    setText(record, kGroupMemo, m_memo->text());
    setText(record, kGroupName, m_name->text());
    collectRights(record, kGroupRightCount, kGroupRights, known);
    sendRecord(kAddGroup);
}

void CUserManagerAddGroup::onUpdateAddGroupResult(int result)
{
    reportResult(result, QT_TR_NOOP("Add Group Success!"), QT_TR_NOOP("Add Group Failed!"), {kBadNameText});
}

void CUserManagerAddGroup::onUpdateModifyGroupResult(int result)
{
    reportResult(result, QT_TR_NOOP("Modify Group Success!"), QT_TR_NOOP("Modify Group Failed!"));
}
