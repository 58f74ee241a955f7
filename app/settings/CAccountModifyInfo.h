#pragma once
// CAccountModifyInfo: the "ModifyUserInfo" page of the account tab. The
// operator picks a user, types its old password and either a new password
// twice (Apply) or confirms its deletion (Delete). The old password is
// checked by the library's user store; the page never compares passwords
// itself. The built-in administrator cannot be deleted.

#include <QWidget>

#include "TesselClient.h"

class QComboBox;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QToolButton;

// The form of the page (object name "CAccountModifyInfo", 467 x 301).
class Ui_CAccountModifyInfo {
public:
    QGridLayout* gridLayout_3 = nullptr;
    QGridLayout* gridLayout_2 = nullptr;
    QGridLayout* gridLayout = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    QLabel* labelUserName = nullptr;
    QComboBox* comboBoxUserName = nullptr;
    QLabel* labelOldPassword = nullptr;
    QLineEdit* lineEditOldPassword = nullptr;
    QLabel* labelNewName = nullptr;
    QLineEdit* lineEditNewName = nullptr;
    QLabel* labelUserPassword = nullptr;
    QLineEdit* lineEditUserPassword = nullptr;
    QLabel* labelConfirmPassword = nullptr;
    QLineEdit* lineEditConfirmPassword = nullptr;
    QToolButton* toolButtonApply = nullptr;
    QToolButton* toolButtonDelete = nullptr;

    void setupUi(QWidget* form);
    void retranslateUi(QWidget* form);
};

class CAccountModifyInfo : public QWidget {
    Q_OBJECT
public:
    explicit CAccountModifyInfo(QWidget* parent = nullptr);

    const Ui_CAccountModifyInfo& form() const { return m_ui; }
    // The selected user.
    const Tessel_UserInfo& record() const { return m_record; }

public slots:
    void onBtnApply();
    void onBtnDelete();
    void onUserNameChanged(int index);

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool oldPasswordMatches(const QString& name);

    Ui_CAccountModifyInfo m_ui;
    Tessel_UserInfo m_record;
};
