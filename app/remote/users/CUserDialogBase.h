#pragma once
// CUserDialogBase: what the user manager's small dialogs share. The frame (a
// frameless dialog with its dark title band, rounded outline and corners cut
// to radius 6, first placed in the middle of the desktop and then kept where
// the operator drags it by any spot that no control covers), the opening
// (a fresh copy of the manager's block and a zeroed working record, both
// owned by the dialog and zeroed when let go), the write of the working
// record and its result, the account name check, and the rights checklist
// with its "SelectAll" box.
//
// A write is one at a time: OK is disabled from the write until its result
// (or the next opening), so the record of a write in flight never changes.

#include <QSize>

#include <initializer_list>

#include "CTitledDialog.h"
#include "UserBlock.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QGridLayout;
class QStandardItemModel;
class QTableView;
class QToolButton;

class CUserDialogBase : public CTitledDialog {
    Q_OBJECT
public:
    // `designerTitle` is the window title until the manager sets its own;
    // `formSize` the size the form asks for.
    CUserDialogBase(QWidget* parent, const QString& designerTitle, QSize formSize);
    ~CUserDialogBase() override;

    long device() const { return m_device; }
    int channel() const { return m_channel; }
    int type() const { return m_type; }
    // The dialog's copy of the block and its working record (tests look at them).
    const UserBlock::SecretBuffer& blockCopy() const { return m_block; }
    const UserBlock::SecretBuffer& workingRecord() const { return m_record; }
    // True from a write until its result.
    bool writePending() const { return m_writePending; }
    QToolButton* okButton() const { return m_ok; }
    QToolButton* cancelButton() const { return m_cancel; }
    QStandardItemModel* rightsModel() const { return m_rightsModel; }

signals:
    // A write of `type` went to the library for `device` and `channel`; the
    // manager takes its result only for that device and channel.
    void accountWriteSent(int type, long device, int channel);

public slots:
    virtual void onbtnOK() = 0;
    // Closes (hides) the dialog; nothing is sent.
    void onbtnCancel();
    // Every checklist row takes the box's state (0 unchecked, 2 checked).
    void onIsSelectAll(int state);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;

    // The outer grid: spacing 10, margins 20, 40 (under the title band), 20, 20.
    QGridLayout* outerGrid() const { return m_outer; }
    // The last row: `okText` and "Cancel", 91 x 31 at least, centred.
    void addButtonRow(int row, const QString& okText);
    // A grid of the form's fields (spacing 6) at `row` of the outer grid.
    QGridLayout* addFieldGrid(int row);
    // The checklist: its view "rightsTable" (two columns "No." and
    // "Authority") at `row`, `column` of `grid`, and its "SelectAll" box.
    QTableView* addChecklist(QGridLayout* grid, int row, int column, int columnSpan, QCheckBox* selectAll);

    // An opening: device, channel and type kept, a copy of the block and a
    // zeroed working record of `recordBytes` in place of the earlier ones.
    void beginOpening(long device, int channel, int type, const char* block, int recordBytes);
    RecordView blockView() { return m_block.view(); }
    RecordView recordView() { return m_record.view(); }

    // The name check's refusal in the two user dialogs.
    static constexpr const char* kUserNameRefusal =
        QT_TR_NOOP("user name can not contain .[ ] %\\  can not begin with &, also can not be empty");
    // The account name check; on refusal it shows `refusal` (in the dialog's
    // translation context) and returns false.
    bool checkName(const QString& name, const char* refusal);
    // Sends the working record with `type`; OK waits for the result. An
    // edit whose text is longer than its field's 31 bytes refuses it with a
    // message that names the field, and nothing is sent.
    void sendRecord(int type);
    // A result: above 0 the success toast and the dialog is accepted; else
    // the failure's toast and the dialog stays open. Either way the working
    // record is wiped and OK is usable again.
    void reportResult(int result, const char* success, const char* otherwise,
                      std::initializer_list<UserBlock::ResultText> extra = {});
    // The working record, zeroed for the next OK (a null view before the first opening).
    RecordView zeroedRecord();
    // The end of a write (its result came): the record wiped, OK usable again.
    void finishWrite();
    // Password edits are emptied whenever the dialog closes.
    virtual void forgetSecrets() {}

    // Rebuilds the checklist: one row per entry of `source`, marked where its
    // name occurs in `granted` (none when null).
    void fillChecklist(const UserBlock::RightsList& source, const UserBlock::RightsList* granted);
    void clearChecklist();
    // The marked rows' rights of `source`, in row order, into `record`'s
    // rights list (count at `countAt`, entries from `listAt`).
    void collectRights(RecordView& record, int countAt, int listAt, const UserBlock::RightsList& source);

    // `text` translated in the context of the dialog's own class.
    QString ownText(const char* text) const;
    // A line edit (with its label) on `grid`, the form's widgets by object name.
    QLineEdit* addEdit(QGridLayout* grid, const char* label, const char* labelName, const char* editName, int row,
                       int column, int span = 1);
    QCheckBox* addCheck(QGridLayout* grid, const char* text, const char* name, int row, int column, int span = 1);
    QComboBox* addCombo(QGridLayout* grid, const char* label, const char* labelName, const char* comboName, int row,
                        int column);

    UserBlock::RightNameLists m_names;
    QCheckBox* m_selectAll = nullptr;

private:
    long m_device = 0;
    int m_channel = 0;
    int m_type = 0;
    UserBlock::SecretBuffer m_block;
    UserBlock::SecretBuffer m_record;
    bool m_writePending = false;
    QGridLayout* m_outer = nullptr;
    QToolButton* m_ok = nullptr;
    QToolButton* m_cancel = nullptr;
    QStandardItemModel* m_rightsModel = nullptr;
};
