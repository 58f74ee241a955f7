#pragma once
// CAddDeviceDlg: adds a device by its cloud serial number with the user name
// and password to log in with, for devices the LAN search does not list. It
// checks the form of the input, hands the device to the bridge and closes
// only when the library took the device.

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include "CTitledDialog.h"

// The form of the dialog (object name "CAddDeviceDlg").
class Ui_CAddDeviceDlg {
public:
    QGridLayout* gridLayout = nullptr;
    QLabel* label = nullptr;
    QLineEdit* CloudID = nullptr;
    QLabel* label_2 = nullptr;
    QLineEdit* UserName = nullptr;
    QLabel* label_3 = nullptr;
    QLineEdit* Password = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    QToolButton* AcceptBtn = nullptr;
    QToolButton* CancelBtn = nullptr;

    void setupUi(QDialog* form);
    void retranslateUi(QDialog* form);
};

class CAddDeviceDlg : public CTitledDialog, public Ui_CAddDeviceDlg {
    Q_OBJECT
public:
    static constexpr int kSerialMaxLength = 16;
    static constexpr int kCredentialMaxLength = 31;

    explicit CAddDeviceDlg(QWidget* parent = nullptr);

    // True for the serial lengths a device can have: 10, 12 or 16 characters.
    static bool isSerialLength(int length);

protected slots:
    void onAccept();
    void onCancel();
};
