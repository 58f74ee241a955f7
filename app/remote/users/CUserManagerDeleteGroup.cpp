/*
 * Offers the groups of the device block for deletion and sends the chosen group's whole entry as
 * the delete record. Opening fills the list, a change of selection looks the name up in the block
 * and shows name and memo, and OK repeats that lookup before it sends. The result then trims the
 * list alone; nothing here changes the block, so it can still hold a group that has left the list.
 */
#include "CUserManagerDeleteGroup.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>

#include <algorithm>

#include "FancyMessageBox.h"

using namespace UserBlock;

CUserManagerDeleteGroup::CUserManagerDeleteGroup(QWidget* parent)
    : CUserDialogBase(parent, tr("CUserManagerDeleteGroup"), QSize(382, 233))
{
    setObjectName(QStringLiteral("CUserManagerDeleteGroup"));
    QGridLayout* inner = addFieldGrid(0);
    m_groups = addCombo(inner, QT_TR_NOOP("Group"), "labelGroup", "groupCombo", 0, 0);
    m_name = addEdit(inner, QT_TR_NOOP("GroupName"), "labelGroupName", "groupNameEdit", 1, 0);
    m_memo = addEdit(inner, QT_TR_NOOP("Memo"), "labelMemo", "memoEdit", 2, 0);
    addButtonRow(1, tr("OK"));
    connect(m_groups, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &CUserManagerDeleteGroup::onGroupNameChanged);
}

int CUserManagerDeleteGroup::initUserManagerDialog(long device, int channel, int type, const char* block)
{
    if (!block)
        return 0;
    // Comes before the list is touched: clear() and the first addItem() emit currentIndexChanged,
    // and the connected slot reads the block.
    beginOpening(device, channel, type, block, kGroupBytes);
    m_groups->clear();
    const RecordView b = blockView();
    for (int g = 0; g < groupCount(b); ++g) {
        const QString name = text(group(b, g), kGroupName);
        m_groups->addItem(name, name);
    }
    onGroupNameChanged(m_groups->currentIndex());
    return 1;
}

void CUserManagerDeleteGroup::onGroupNameChanged(int index)
{
    // An entry's group is found by its name: entries shift as groups are deleted.
    const RecordView b = blockView();
    const int g = index >= 0 ? findGroup(b, m_groups->itemData(index).toString()) : -1;
    const RecordView entry = group(b, g);
    m_name->setText(g >= 0 ? text(entry, kGroupName) : QString());
    m_memo->setText(g >= 0 ? text(entry, kGroupMemo) : QString());
}

void CUserManagerDeleteGroup::onbtnOK()
{
    const RecordView b = blockView();
    const int g = m_groups->currentIndex() >= 0 ? findGroup(b, m_groups->currentData().toString()) : -1;
    RecordView record = recordView();
    // Nothing is sent while an earlier write is pending, with an empty list, or when the block has
    // no group of that name.
    if (writePending() || g < 0 || record.isNull())
        return;
    const RecordView entry = group(b, g);
    std::copy(entry.data(), entry.data() + kGroupBytes, record.data());
    sendRecord(kDeleteGroup);
}

void CUserManagerDeleteGroup::onUpdateDeleteGroupResult(int result)
{
    finishWrite();
    if (result > 0) {
        showFancyMessage(tr("Delete Group Success!"));
        m_groups->removeItem(m_groups->currentIndex());
        m_groups->setCurrentIndex(m_groups->count() > 0 ? 0 : -1);
        // Called directly because setCurrentIndex() emits nothing when the index is already
        // current; -1 empties both edits.
        onGroupNameChanged(m_groups->currentIndex());
        return;
    }
    // With the common texts off, a failure other than these two gets the general text.
    showFancyMessage(failureText("CUserManagerDeleteGroup", result, QT_TR_NOOP("Delete Group Failed!"),
                                 {{kGroupHasUsers, QT_TR_NOOP("It exists Users in this Group!")},
                                  {kNoSuchGroup, QT_TR_NOOP("This Group is not existing!")}},
                                 false));
}
