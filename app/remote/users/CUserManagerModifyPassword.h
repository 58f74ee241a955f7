#pragma once
// CUserManagerModifyPassword: changes the password of one account of the bound
// device: the user chosen from the list, its old password, the new one typed
// twice. It writes one password-change record (type 55), zeroed before each
// OK and wiped once the answer came; the password edits are emptied whenever
// the dialog closes.

#include "CUserDialogBase.h"

class CUserManagerModifyPassword : public CUserDialogBase {
    Q_OBJECT
public:
    explicit CUserManagerModifyPassword(QWidget* parent = nullptr);

    // Fills the dialog from `block`: 1, or -1 (nothing changed) without a block.
    int initUserManagerDialog(long device, int channel, int type, const char* block);

public slots:
    void onbtnOK() override;
    void onUpdateModifyPasswordResult(int result);

protected:
    void forgetSecrets() override;

private:
    bool m_hideDefaultUser = false;
    QComboBox* m_users = nullptr;
    QLineEdit* m_old = nullptr;
    QLineEdit* m_new = nullptr;
    QLineEdit* m_confirm = nullptr;
};
