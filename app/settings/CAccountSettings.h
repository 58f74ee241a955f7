#pragma once
// CAccountSettings: the "Account" tab of the local settings, which only the
// built-in administrator sees. Its tab widget holds the page that adds a user
// ("AddUserName", its own form), the page that changes a password or deletes
// a user (CAccountModifyInfo) and the page of a user's rights
// (CAccountRightSetting). Every outcome is a toast; no page shows a password.

#include <QFrame>

class CAccountModifyInfo;
class CAccountRightSetting;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

// The form of the frame (object name "CAccountSettings", 875 x 437).
class Ui_CAccountSettings {
public:
    QTabWidget* tabWidgetUser = nullptr;
    QWidget* tab = nullptr;
    QLabel* labelNewUserName = nullptr;
    QLineEdit* lineEditNewUserName = nullptr;
    QLabel* labelNewPassword = nullptr;
    QLineEdit* lineEditNewPassword = nullptr;
    QLabel* labelConfirmPassword = nullptr;
    QLineEdit* lineEditRepeatNewPwd = nullptr;
    QPushButton* pushButtonAdd = nullptr;

    void setupUi(QFrame* form);
    void retranslateUi(QFrame* form);
};

class CAccountSettings : public QFrame {
    Q_OBJECT
public:
    // Rights of a new user: bits 0-17.
    static constexpr int kNewUserRights = 0x3FFFF;

    explicit CAccountSettings(QWidget* parent = nullptr);

    const Ui_CAccountSettings& form() const { return m_ui; }
    CAccountModifyInfo* modifyPage() const { return m_modify; }
    CAccountRightSetting* rightPage() const { return m_rights; }

public slots:
    void onAddUserName();

private:
    Ui_CAccountSettings m_ui;
    CAccountModifyInfo* m_modify = nullptr;
    CAccountRightSetting* m_rights = nullptr;
};
