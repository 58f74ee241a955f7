/*
 * Builds the form with the three input fields and turns a click on OK into one addDevice() call of
 * the bridge. setupUi() has to run first in the constructor, because the size, the validator and
 * the connections all work on the widgets it creates. onAccept() then runs its checks in turn;
 * each failure shows one message and leaves the dialog open with the input kept, so it can be
 * corrected and sent again.
 */
#include "CAddDeviceDlg.h"

#include <QRegExpValidator>

#include "CClient.h"
#include "FancyMessageBox.h"
#include "FormRows.h"

namespace {

// A MAC of twelve zeros stands for any MAC of the device with that serial.
const char kAnyMacIdentifier[] = "%1_000000000000";

// maxLength also cuts text set from code, not only typed or pasted text.
void SetUpField(QLineEdit* edit, const char* objectName, int maxLength)
{
    edit->setObjectName(QLatin1String(objectName));
    edit->setMinimumHeight(25);
    QFont font = edit->font();
    font.setPointSize(10);
    edit->setFont(font);
    edit->setMaxLength(maxLength);
}

}  // namespace

void Ui_CAddDeviceDlg::setupUi(QDialog* form)
{
    form->setObjectName(QStringLiteral("CAddDeviceDlg"));
    form->resize(400, 153);
    gridLayout = new QGridLayout(form);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->setSpacing(6);
    gridLayout->setContentsMargins(50, 15, 50, 10);

    label = new QLabel(form);
    label->setObjectName(QStringLiteral("label"));
    gridLayout->addWidget(label, 0, 0);
    CloudID = new QLineEdit(form);
    SetUpField(CloudID, "CloudID", CAddDeviceDlg::kSerialMaxLength);
    gridLayout->addWidget(CloudID, 0, 1);

    label_2 = new QLabel(form);
    label_2->setObjectName(QStringLiteral("label_2"));
    gridLayout->addWidget(label_2, 1, 0);
    UserName = new QLineEdit(form);
    SetUpField(UserName, "UserName", CAddDeviceDlg::kCredentialMaxLength);
    UserName->setContextMenuPolicy(Qt::NoContextMenu);
    gridLayout->addWidget(UserName, 1, 1);

    label_3 = new QLabel(form);
    label_3->setObjectName(QStringLiteral("label_3"));
    gridLayout->addWidget(label_3, 2, 0);
    Password = new QLineEdit(form);
    SetUpField(Password, "Password", CAddDeviceDlg::kCredentialMaxLength);
    Password->setContextMenuPolicy(Qt::NoContextMenu);
    Password->setEchoMode(QLineEdit::Password);
    gridLayout->addWidget(Password, 2, 1);

    // The row hands back both buttons through the pointers. It must come before retranslateUi(),
    // which sets their texts.
    horizontalLayout = AcceptCancelRow(form, &AcceptBtn, &CancelBtn, 2);
    gridLayout->addLayout(horizontalLayout, 3, 0, 1, 2);

    retranslateUi(form);
}

void Ui_CAddDeviceDlg::retranslateUi(QDialog* form)
{
    form->setWindowTitle(CAddDeviceDlg::tr("Add Device"));
    label->setText(CAddDeviceDlg::tr("Cloud ID(Serial NO):"));
    label_2->setText(CAddDeviceDlg::tr("UserName:"));
    label_3->setText(CAddDeviceDlg::tr("Password:"));
    AcceptBtn->setText(CAddDeviceDlg::tr("OK"));
    CancelBtn->setText(CAddDeviceDlg::tr("Cancel"));
}

CAddDeviceDlg::CAddDeviceDlg(QWidget* parent)
    : CTitledDialog(parent)
{
    setupUi(this);
    // At least 380 x 250, more when the texts need it.
    setMinimumSize(QSize(380, 250).expandedTo(minimumSizeHint()));
    // The dialog opens at its minimum size, not at the 400 x 153 of setupUi(). The minimum is
    // measured after setupUi() because the texts set there decide the size hint.
    resize(minimumSize());
    // Only hex digits can be typed. The length is left to onAccept(), since typing 12 digits has
    // to pass through 11. setValidator() takes no ownership, so the dialog is made the parent.
    CloudID->setValidator(new QRegExpValidator(QRegExp(QStringLiteral("[0-9a-fA-F]+$")), this));
    connect(AcceptBtn, &QToolButton::clicked, this, &CAddDeviceDlg::onAccept);
    connect(CancelBtn, &QToolButton::clicked, this, &CAddDeviceDlg::onCancel);
}

bool CAddDeviceDlg::isSerialLength(int length)
{
    return length == 10 || length == 12 || length == 16;
}

void CAddDeviceDlg::onAccept()
{
    const QString serial = CloudID->text();
    if (!isSerialLength(serial.length())) {
        showFancyMessage(tr("Wrong serial format!"));
        return;
    }
    const QString user = UserName->text();
    if (user.isEmpty()) {
        showFancyMessage(tr("User name is Empty!"));
        return;
    }
    // Serial "0123456789" gives "0123456789_000000000000".
    const QString identifier = QString::fromLatin1(kAnyMacIdentifier).arg(serial);
    const int result = CClient::instance()->addDevice(identifier, user, Password->text(), DEV_FAC_SDK, serial);
    // Tested before the general failure below, so the limit gets its own text whatever the sign of
    // its code.
    if (result == API_DEVICE_LIMIT) {
        showFancyMessage(tr("Only supports 36 channels!"));
        return;
    }
    if (result <= 0) {
        showFancyMessage(tr("Device is exist!"));
        return;
    }
    accept();
}

void CAddDeviceDlg::onCancel()
{
    reject();
}
