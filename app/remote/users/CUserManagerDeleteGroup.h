#pragma once
// CUserManagerDeleteGroup: deletes groups of the bound device: the group
// chosen from the list (found by its name), its name and memo shown. It
// writes the group's entry (type 57; the device goes by its name) and stays
// open: a deleted group leaves the list.

#include "CUserDialogBase.h"

class CUserManagerDeleteGroup : public CUserDialogBase {
    Q_OBJECT
public:
    explicit CUserManagerDeleteGroup(QWidget* parent = nullptr);

    // Fills the dialog from `block`: 1, or 0 (nothing changed) without a block.
    int initUserManagerDialog(long device, int channel, int type, const char* block);

public slots:
    void onbtnOK() override;
    void onGroupNameChanged(int index);
    void onUpdateDeleteGroupResult(int result);

private:
    QComboBox* m_groups = nullptr;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_memo = nullptr;
};
