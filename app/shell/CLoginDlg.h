#pragma once
// The login dialog: asks for a local user name and password and logs the
// operator in through the library. Login mode at start-up; authentication
// mode before the program closes, where only the logged-in user may confirm.
// The last user name and, when asked, the password are remembered in the
// application directory's "Config.ini".

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include <cstdint>

#include "CFancyDialog.h"

// The form of the dialog (object name "CLoginDlg").
class Ui_CLoginDlg {
public:
    QGridLayout* gridLayout = nullptr;
    QLabel* label = nullptr;
    QLineEdit* UserName = nullptr;
    QLabel* label_2 = nullptr;
    QLineEdit* Password = nullptr;
    QCheckBox* isSaveBtn = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    QToolButton* AcceptBtn = nullptr;
    QToolButton* CancelBtn = nullptr;

    void setupUi(QWidget* form);
    void retranslateUi(QWidget* form);
};

class CLoginDlg : public CFancyDialog {
    Q_OBJECT
public:
    static constexpr int kLoginMode = 1;
    static constexpr int kAuthenticationMode = 0;
    // Longest user name or password the fields take (the user record holds 64 bytes).
    static constexpr int kMaxFieldLength = 63;
    // The result before any login was tried.
    static constexpr int kNoLoginYet = -100;

    explicit CLoginDlg(QWidget* parent = nullptr);

    // 1 login at start-up, 0 authentication before closing. The remembered
    // password serves the start-up login only: authentication starts with an
    // empty password field.
    void setMode(int mode);
    int mode() const { return m_mode; }
    // The result of the last Tessel_Client_UserLogin call (kNoLoginYet before).
    int loginResult() const { return m_loginResult; }
    const Ui_CLoginDlg& form() const { return m_ui; }

public slots:
    void onAccept();
    void onCancel();

private:
    void rememberLogin(const QString& user, const QString& password);

    Ui_CLoginDlg m_ui;
    QWidget* m_form = nullptr;
    int32_t m_loginResult = kNoLoginYet;
    uint8_t m_mode = kLoginMode;
};
