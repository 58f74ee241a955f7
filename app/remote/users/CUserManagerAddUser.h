#pragma once
// CUserManagerAddUser: the dialog in which the operator creates an account on
// the bound device: name, password typed twice, memo, group, "Sharable" and
// the rights, chosen among those of the selected group. It writes one user
// record (type 51); the user manager passes it the write's result, a success
// only once the manager's list shows the new user.

#include "CUserDialogBase.h"

class QComboBox;
class QLineEdit;
class QTableView;

class CUserManagerAddUser : public CUserDialogBase {
    Q_OBJECT
public:
    explicit CUserManagerAddUser(QWidget* parent = nullptr);

    // Fills the dialog from `block` for a new account: 1, or 0 (nothing
    // changed) without a block.
    int initUserManagerDialog(long device, int channel, int type, const char* block,
                              const UserBlock::RightNameLists* names);

public slots:
    void onbtnOK() override;
    void onUpdateAddUserResult(int result);
    void onGroupNameChanged(int index);

protected:
    void forgetSecrets() override;

private:
    void fillGroupList();

    QLineEdit* m_name = nullptr;
    QCheckBox* m_sharable = nullptr;
    QLineEdit* m_password = nullptr;
    QLineEdit* m_confirm = nullptr;
    QLineEdit* m_memo = nullptr;
    QComboBox* m_group = nullptr;
    QTableView* m_rights = nullptr;
};
