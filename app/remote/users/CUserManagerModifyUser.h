#pragma once
// CUserManagerModifyUser: the dialog in which the operator changes an account
// of the bound device: chosen from the list of users, its name, memo, group,
// "Sharable" flag and rights (the password is changed in its own dialog; the
// built-in "admin" is shown locked). It writes one change record (type 53)
// naming the user by its current name.

#include "CUserDialogBase.h"

class QTableView;

class CUserManagerModifyUser : public CUserDialogBase {
    Q_OBJECT
public:
    explicit CUserManagerModifyUser(QWidget* parent = nullptr);

    // Fills the dialog from `block`: 1, or 0 (nothing changed) without a block.
    int initUserManagerDialog(long device, int channel, int type, const char* block,
                              const UserBlock::RightNameLists* names);
    // Shows the user of entry `index` of the user list.
    void showUser(int index);

public slots:
    void onbtnOK() override;
    void onUserNameChanged(int index);
    void onGroupNameChanged(int index);
    void onUpdateModifyUserResult(int result);

private:
    // The block index of the user being changed (the user list's current entry's).
    int currentUser() const;

    bool m_hideDefaultUser = false;
    QComboBox* m_users = nullptr;
    QLineEdit* m_name = nullptr;
    QCheckBox* m_sharable = nullptr;
    QLineEdit* m_memo = nullptr;
    QComboBox* m_groups = nullptr;
    QTableView* m_rights = nullptr;
};
