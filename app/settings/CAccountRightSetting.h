#pragma once
// CAccountRightSetting: the "ModifyRight" page of the account tab: one
// checkable row per user right 0-13; Apply stores the checked rows as the
// selected user's rights mask (bits 0-13), name and password unchanged. The
// built-in administrator's rows cannot be edited, but Apply stores them.

#include <QWidget>

#include "TesselClient.h"

class QCheckBox;
class QComboBox;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QStandardItemModel;
class QTableView;
class QToolButton;

// The form of the page (object name "CAccountRightSetting", 466 x 314).
class Ui_CAccountRightSetting {
public:
    QGridLayout* gridLayout_3 = nullptr;
    QGridLayout* gridLayout = nullptr;
    QGridLayout* gridLayout_2 = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    QLabel* labelUserName = nullptr;
    QComboBox* comboBoxUserName = nullptr;
    QCheckBox* checkBoxSelectAll = nullptr;
    QTableView* tableViewRight = nullptr;
    QToolButton* toolButtonApply = nullptr;

    void setupUi(QWidget* form);
    void retranslateUi(QWidget* form);
};

class CAccountRightSetting : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRights = 14;

    explicit CAccountRightSetting(QWidget* parent = nullptr);

    const Ui_CAccountRightSetting& form() const { return m_ui; }
    QStandardItemModel* model() const { return m_model; }
    // The selected user; its rights are the mask being edited.
    const Tessel_UserInfo& record() const { return m_record; }

public slots:
    void onBtnApply();
    void onUserNameChanged(int index);
    void onStateChanged(int state);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void fillRows();

    Ui_CAccountRightSetting m_ui;
    QStringList m_rightNames;
    QStandardItemModel* m_model = nullptr;
    Tessel_UserInfo m_record;
};
