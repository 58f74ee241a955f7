#pragma once
// CMyCloud: the frame of the operator's cloud account. It remembers an
// account name and password in the operator's "Config.ini" ("Cloud/account",
// "Cloud/password", the password only in the system's password encoding) and
// has a register mode with a password repeat and an e-mail field. Nothing in
// it contacts a cloud service.

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

// The form of the frame (object name "CMyCloud").
class Ui_CMyCloud {
public:
    QLabel* label = nullptr;
    QLineEdit* lineEditCloudAccount = nullptr;
    QLabel* label_2 = nullptr;
    QLineEdit* lineEditCloudPassword = nullptr;
    QLabel* label_3 = nullptr;
    QLineEdit* lineEditCloudRepassword = nullptr;
    QLabel* label_4 = nullptr;
    QLineEdit* lineEditEmail = nullptr;
    QPushButton* pushButtonLogin = nullptr;
    QPushButton* pushButtonRegister = nullptr;
    QPushButton* pushButtonCancel = nullptr;

    void setupUi(QFrame* form);
    void retranslateUi(QFrame* form);
};

class CMyCloud : public QFrame {
    Q_OBJECT
public:
    explicit CMyCloud(QWidget* parent = nullptr);

    const Ui_CMyCloud& form() const { return m_ui; }
    bool isRegisterMode() const { return m_registerMode; }

public slots:
    // Stores the account and the password and disables the login button;
    // in register mode it does nothing.
    void onBtnLogin();
    // Back from register mode.
    void onBtnCancel();
    // Register mode: the repeat and e-mail fields, the login button reads "Register".
    void onBtnRegister();

private:
    void setRegisterWidgetsVisible(bool visible);

    Ui_CMyCloud m_ui;
    bool m_registerMode = false;
};
