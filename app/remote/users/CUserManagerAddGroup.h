#pragma once
// CUserManagerAddGroup: the dialog in which a group of the bound device is
// added (type 52: every right checked to start with) or changed (type 54:
// chosen in "GroupName", its name, memo and rights shown). It writes one
// group record, or one change record naming the group by its current name.

#include "CUserDialogBase.h"

class QLabel;
class QTableView;

class CUserManagerAddGroup : public CUserDialogBase {
    Q_OBJECT
public:
    explicit CUserManagerAddGroup(QWidget* parent = nullptr);

    // Fills the dialog for `mode` (52 add, 54 change) from `block`: 1, or 0
    // (nothing changed) without a block.
    int initUserManagerDialog(long device, int channel, int mode, const char* block,
                              const UserBlock::RightNameLists* names);
    int mode() const { return type(); }
    void showGroup(int index);

public slots:
    void onbtnOK() override;
    void onGroupNameChanged(int index);
    void onUpdateAddGroupResult(int result);
    void onUpdateModifyGroupResult(int result);

private:
    QLabel* m_groupLabel = nullptr;
    QComboBox* m_groups = nullptr;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_memo = nullptr;
    QTableView* m_rights = nullptr;
};
