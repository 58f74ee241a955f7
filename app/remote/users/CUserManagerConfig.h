#pragma once
// CUserManagerConfig: the device-user function dialog (function 33). It lists
// the accounts of the bound device, reading the whole users-and-groups block
// every time it is shown and on "Refrush", deletes users itself and opens the
// user dialogs that add and change accounts, one at a time.
//
// Every read goes into a buffer of its own, swapped in as the block when its
// answer comes, so a dialog never copies a block the library is still
// writing. A write's result is taken only for the device and channel it went
// to; a success is passed to the open dialog only after the read the manager
// sent for that write has come back (a "Refrush" confirms nothing).

#include <QModelIndex>

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "CFunctionDialog.h"
#include "UserBlock.h"

class CUserDialogBase;
class CUserManagerAddGroup;
class CUserManagerAddUser;
class CUserManagerDeleteGroup;
class CUserManagerModifyPassword;
class CUserManagerModifyUser;
class QStandardItemModel;
class QTableView;
class QToolButton;

class CUserManagerConfig : public CFunctionDialog {
    Q_OBJECT
public:
    explicit CUserManagerConfig(QWidget* parent = nullptr);
    ~CUserManagerConfig() override;

    QStandardItemModel* usersModel() const { return m_users; }
    QTableView* usersTable() const { return m_table; }
    CUserManagerAddGroup* groupDialog() const { return m_group; }
    CUserManagerAddUser* addUserDialog() const { return m_addUser; }
    CUserManagerDeleteGroup* deleteGroupDialog() const { return m_deleteGroup; }
    CUserManagerModifyPassword* passwordDialog() const { return m_password; }
    CUserManagerModifyUser* modifyUserDialog() const { return m_modifyUser; }
    // The block the table shows (the device's accounts as last read).
    const UserBlock::SecretBuffer& block() const { return m_block; }
    long device() const { return m_device; }
    int channel() const { return m_channel; }
    // True when one of the user dialogs is shown.
    bool isUserDialogVisible() const;
    // Reads still waiting for their answer.
    int readsInFlight() const { return int(m_reads.size()); }

signals:
    void getConfig(int type, char* buffer, int size);
    void updateDeleteGroupResult(int result);
    void updateAddUserResult(int result);
    void updateAddGroupResult(int result);
    void updateModifyGroupResult(int result);
    void updateModifyUserResult(int result);
    void updateModifyPasswordResult(int result);

public slots:
    void onUpdateConfig(int type, long device, int channel);
    void onSaveConfig() {}
    void onUpdateUserManagerResult(long device, int channel, int type, int result);
    void onAddUser();
    void onAddGroup();
    void onModifyUser();
    void onModifyGroup();
    void onModifyPassword();
    void onDeleteUser();
    void onDeleteGroup();
    void onRefrush();
    void onClose();
    void onUpdateUserManagerInfo(long device, int channel, int type, char* data, int result);
    void onClickedRow(const QModelIndex& index);

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct Read {
        std::unique_ptr<UserBlock::SecretBuffer> buffer;
        int type;
        long device;
        int channel;
        int confirms;  // the write type whose success this read confirms; 0 for none
    };
    struct Write {
        long device;
        int channel;
    };

    void fillUserTable();
    // Reads the block again (type 58) for the dialog's device; `confirms` as in Read.
    void readAgain(int confirms);
    void onReadAnswered(int type, long device, int channel, const char* data, int size, int result);
    void onWriteSent(int type, long device, int channel);
    // Passes a confirmed success (or a failure) to the dialog of `type`.
    void passResult(int type, int result);
    // True when the user-dialog buttons may open a dialog now.
    bool mayOpenDialog() const;
    void addDialog(CUserDialogBase* dialog);
    // Fills `dialog` (`fill`) and shows it under `title` when the buttons may
    // open a dialog now and the fill succeeded.
    void openDialog(CUserDialogBase* dialog, const char* title, const std::function<int()>& fill);

    long m_device = 0;
    int m_channel = 0;
    CUserManagerAddGroup* m_group = nullptr;
    CUserManagerAddUser* m_addUser = nullptr;
    CUserManagerDeleteGroup* m_deleteGroup = nullptr;
    CUserManagerModifyPassword* m_password = nullptr;
    CUserManagerModifyUser* m_modifyUser = nullptr;
    std::vector<CUserDialogBase*> m_dialogs;
    bool m_hideDefaultUser = false;
    UserBlock::RightNameLists m_names;
    QTableView* m_table = nullptr;
    QStandardItemModel* m_users = nullptr;
    UserBlock::SecretBuffer m_block;
    UserBlock::SecretBuffer m_scratch;
    std::vector<Read> m_reads;
    std::map<int, Write> m_writes;  // by type: the writes waiting for their result
    int m_clickedRow = -1;
};
