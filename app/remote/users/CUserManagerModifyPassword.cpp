/*
 * Builds and sends a password change from a chosen user name and three masked edits. Opening
 * empties the edits and lists the users of the block; OK compares the two new entries, then writes
 * the name, the old and the new password into a zeroed record. The old password is passed on
 * unchecked, so a wrong one shows up only in the result.
 */
#include "CUserManagerModifyPassword.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>

#include <algorithm>

#include "FancyMessageBox.h"

using namespace UserBlock;

namespace {
// _CONF_MODIFY_PSW
constexpr int kName = 0;
// The three texts start 32 bytes apart, at 0, 32 and 64.
constexpr int kOldPassword = 32;
constexpr int kNewPassword = 64;
}  // namespace

CUserManagerModifyPassword::CUserManagerModifyPassword(QWidget* parent)
    : CUserDialogBase(parent, tr("CUserManagerModifyPassword"), QSize(401, 273))
{
    setObjectName(QStringLiteral("CUserManagerModifyPassword"));
    QGridLayout* inner = addFieldGrid(0);
    m_users = addCombo(inner, QT_TR_NOOP("UserName"), "labelUserName", "userCombo", 0, 0);
    m_old = addEdit(inner, QT_TR_NOOP("Old Password"), "labelOldPassword", "oldPasswordEdit", 1, 0);
    m_new = addEdit(inner, QT_TR_NOOP("New Password"), "labelNewPassword", "newPasswordEdit", 2, 0);
    m_confirm = addEdit(inner, QT_TR_NOOP("Confirm Password"), "labelConfirmPassword", "confirmPasswordEdit", 3, 0);
    for (QLineEdit* e : {m_old, m_new, m_confirm})
        e->setEchoMode(QLineEdit::Password);
    addButtonRow(1, tr("OK"));
}

int CUserManagerModifyPassword::initUserManagerDialog(long device, int channel, int type, const char* block)
{
    if (!block)
        return -1;
    beginOpening(device, channel, type, block, kPasswordBytes);
    // Only channel -1 lists the account "default"; for channel 0, say, the loop below leaves it
    // out.
    m_hideDefaultUser = channel != -1;
    forgetSecrets();
    m_users->clear();
    const RecordView b = blockView();
    for (int u = 0; u < userCount(b); ++u) {
        const QString name = text(user(b, u), kUserName);
        if (m_hideDefaultUser && name == QLatin1String("default"))
            continue;
        m_users->addItem(name, name);
    }
    return 1;
}

void CUserManagerModifyPassword::onbtnOK()
{
    // Comes first, so that a second OK does not zero and refill the record while an earlier write
    // is pending.
    if (writePending())
        return;
    // An exact, case-sensitive comparison; on a mismatch the edits keep their text and the record
    // stays untouched.
    if (m_new->text() != m_confirm->text()) {
        showFancyMessage(tr("The New Password is not the same with the Confirm Password !"));
        return;
    }
    // Nothing of an earlier, longer text stays behind a terminator.
    RecordView record = zeroedRecord();
    if (record.isNull())
        return;
    setText(record, kName, m_users->currentData().toString());
    setSecret(record, kOldPassword, m_old->text());
    setSecret(record, kNewPassword, m_new->text());
    sendRecord(kModifyPassword);
}

void CUserManagerModifyPassword::onUpdateModifyPasswordResult(int result)
{
    reportResult(result, QT_TR_NOOP("Modify Password Success!"), QT_TR_NOOP("Modify Password Failed!"));
}

void CUserManagerModifyPassword::forgetSecrets()
{
    for (QLineEdit* e : {m_old, m_new, m_confirm})
        e->clear();
}
