/*
 * Edits one account of the device block and sends it as a change record. Choosing a user runs
 * showUser(), which fills the edits and the group list and ends in onGroupNameChanged(), which
 * fills the rights list from the chosen group and the user's stored rights. OK gathers all of this
 * into a zeroed record beside the user's current name. The user list carries block indexes and the
 * group list carries names, so the two are looked up in different ways.
 */
#include "CUserManagerModifyUser.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTableView>
#include <QToolButton>

#include <algorithm>

using namespace UserBlock;

namespace {
// _CONF_MODIFYUSER: the current name, then the user's new entry.
constexpr int kCurrentName = 0;
// The new entry follows the current name, so kUserName and the other entry offsets count from
// here, not from the start of the record.
constexpr int kNewUser = kText;
}  // namespace

CUserManagerModifyUser::CUserManagerModifyUser(QWidget* parent)
    : CUserDialogBase(parent, tr("CUserManagerModifyUser"), QSize(491, 480))
{
    setObjectName(QStringLiteral("CUserManagerModifyUser"));
    QGridLayout* inner = addFieldGrid(0);
    m_users = addCombo(inner, QT_TR_NOOP("UserName"), "labelUserName", "userCombo", 0, 0);
    m_name = addEdit(inner, QT_TR_NOOP("User"), "labelUser", "userNameEdit", 1, 0);
    m_sharable = addCheck(inner, QT_TR_NOOP("Sharable"), "sharableCheck", 1, 2);
    m_memo = addEdit(inner, QT_TR_NOOP("Memo"), "labelMemo", "memoEdit", 2, 0, 2);
    m_groups = addCombo(inner, QT_TR_NOOP("Group"), "labelGroup", "groupCombo", 3, 0);
    QCheckBox* selectAll = addCheck(inner, QT_TR_NOOP("SelectAll"), "selectAllCheck", 5, 0, 2);
    m_rights = addChecklist(outerGrid(), 1, 0, 1, selectAll);
    addButtonRow(2, tr("Modify"));
    m_sharable->setChecked(true);
    connect(m_users, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &CUserManagerModifyUser::onUserNameChanged);
    connect(m_groups, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &CUserManagerModifyUser::onGroupNameChanged);
}

int CUserManagerModifyUser::initUserManagerDialog(long device, int channel, int type, const char* block,
                                                  const RightNameLists* names)
{
    if (!block)
        return 0;
    beginOpening(device, channel, type, block, kModifyUserBytes);
    m_hideDefaultUser = channel != -1;
    m_selectAll->setChecked(false);
    m_names = names ? *names : RightNameLists();
    {
        // clear() and the first addItem() would otherwise run onUserNameChanged() on a half-filled
        // list; showUser(0) does that work once, after the block ends.
        const QSignalBlocker quiet(m_users);
        m_users->clear();
        const RecordView b = blockView();
        for (int u = 0; u < userCount(b); ++u) {
            const QString name = text(user(b, u), kUserName);
            if (m_hideDefaultUser && name == QLatin1String("default"))
                continue;
            // The block index goes along because rows and indexes part once "default" is skipped:
            // with admin, default, bob and channel 0, row 1 is bob with index 2.
            m_users->addItem(name, u);
        }
        m_users->setCurrentIndex(m_users->count() > 0 ? 0 : -1);
    }
    showUser(0);
    return 1;
}

int CUserManagerModifyUser::currentUser() const
{
    const QVariant data = m_users->currentData();
    return data.isValid() ? data.toInt() : 0;
}

// The rights list goes by currentUser(), not by this index, so the index must be that of the user
// list's current entry. Both callers here keep to that.
void CUserManagerModifyUser::showUser(int index)
{
    const QVariant data = m_users->itemData(index);
    const int u = data.isValid() ? data.toInt() : 0;
    const RecordView b = blockView();
    const RecordView entry = user(b, u);
    const QString name = text(entry, kUserName);
    // The built-in administrator is shown, not changed.
    const bool locked = name == QLatin1String("admin");
    // The user list is not among these, so the operator can still move on from the locked account.
    for (QWidget* w : std::initializer_list<QWidget*>{m_selectAll, m_sharable, m_groups, m_memo, m_name, m_rights,
                                                      okButton()})
        w->setEnabled(!locked);
    m_name->setText(name);
    m_memo->setText(text(entry, kUserMemo));
    // "Sharable" shows the user's own flag, so an untouched flag is sent back as it was.
    m_sharable->setChecked(entry.isNull() || entry.flag(kUserSharable));
    // The first addItem() on the emptied list makes row 0 current, so 0 agrees with the combo when
    // the user's group is not found.
    int remembered = 0;
    {
        const QSignalBlocker quiet(m_groups);
        m_groups->clear();
        const QString groupName = text(entry, kUserGroup);
        for (int g = 0; g < groupCount(b); ++g) {
            const QString gName = text(group(b, g), kGroupName);
            m_groups->addItem(gName, gName);
            if (gName == groupName) {
                // No group is skipped, so rows equal block indexes here. Without a break, the last
                // of several equal names stays selected.
                m_groups->setCurrentIndex(g);
                remembered = g;
            }
        }
    }
    // The blocked signals ran no slot, so the rights are filled here. Without groups, 0 fails the
    // range check there and the checklist is cleared.
    onGroupNameChanged(remembered);
}

void CUserManagerModifyUser::onUserNameChanged(int index)
{
    showUser(index);
}

void CUserManagerModifyUser::onGroupNameChanged(int index)
{
    const RecordView b = blockView();
    if (!RecordView::validIndex(index, groupCount(b))) {
        clearChecklist();
        return;
    }
    // Taken from the block, not from the ticks on screen, so choosing another group starts again
    // from the rights last read.
    const RightsList granted = userRights(user(b, currentUser()));
    fillChecklist(groupRights(group(b, index)), &granted);
}

void CUserManagerModifyUser::onbtnOK()
{
    if (writePending() ||
        !checkName(m_name->text(), kUserNameRefusal))
        return;
    // When bob is renamed to robert, the record holds bob as the current name and robert inside
    // the new entry. The entry's password is not set here and stays zero.
    RecordView record = zeroedRecord();
    if (record.isNull())
        return;
    const RecordView b = blockView();
    const RecordView entry = user(b, currentUser());
    // Which user: the one the list names, by its entry in the block.
    setText(record, kCurrentName, text(entry, kUserName));
    RecordView changed = record.sub(kNewUser, kUserBytes);
    setText(changed, kUserName, m_name->text());
    setText(changed, kUserMemo, m_memo->text());
    setText(changed, kUserGroup, m_groups->currentData().toString());
    changed.setU8(kUserReserved, entry.u8(kUserReserved));
    changed.setFlag(kUserSharable, m_sharable->isChecked());
    const int g = m_groups->currentIndex();
    // Without a valid group this is skipped, and the right count and rights stay zero.
    if (RecordView::validIndex(g, groupCount(b)))
        collectRights(changed, kUserRightCount, kUserRights, groupRights(group(b, g)));
    sendRecord(kModifyUser);
}

void CUserManagerModifyUser::onUpdateModifyUserResult(int result)
{
    reportResult(result, QT_TR_NOOP("Modify User Success!"), QT_TR_NOOP("Modify User Failed!"));
}
