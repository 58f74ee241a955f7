#pragma once
// CChannelStatusDlg: shows one added device's cloud serial number, name,
// user name and password and lets the operator change the name and the
// credentials. It only displays and returns the values; the device manager
// hands changed values to the library.

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "CTitledDialog.h"

// The form of the dialog (object name "CChannelStatusDlg").
class Ui_CChannelStatusDlg {
public:
    QGridLayout* gridLayout = nullptr;
    QLabel* m_lbSN = nullptr;
    QLineEdit* m_devSN = nullptr;
    QLabel* m_lbDevName = nullptr;
    QLineEdit* m_devName = nullptr;
    QLabel* m_lbDevUserName = nullptr;
    QLineEdit* m_userName = nullptr;
    QLabel* m_lbDevPw = nullptr;
    QLineEdit* m_passWord = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* ExitBtn = nullptr;

    void setupUi(QDialog* form);
    void retranslateUi(QDialog* form);
};

class CChannelStatusDlg : public CTitledDialog {
    Q_OBJECT
public:
    static constexpr int kSerialMaxLength = 16;
    static constexpr int kFieldMaxLength = 31;

    explicit CChannelStatusDlg(QWidget* parent = nullptr);

    void setDeviceInfo(const QString& serial, const QString& name, const QString& user,
                       const QString& password);
    QString deviceName() const;
    QString userName() const;
    QString password() const;

    const Ui_CChannelStatusDlg& form() const { return m_ui; }

private:
    Ui_CChannelStatusDlg m_ui;
};
