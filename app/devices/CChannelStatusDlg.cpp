/*
 * Lays out four rows of label and field with a centred button row below, and carries strings into
 * and out of the fields. Three small helpers create the widgets as children of the dialog, so the
 * pointers in m_ui stay valid as long as the dialog lives. A caller fills the fields with
 * setDeviceInfo(), runs the dialog and then reads the getters. OK and Cancel differ only in the
 * dialog's result, so the caller has to test that before it uses the texts.
 */
#include "CChannelStatusDlg.h"

namespace {

// The field goes into column 1, next to the label of the same row. A text longer than maxLength is
// cut when it is set: of 40 characters a limit of 31 keeps the first 31, so a getter can return
// less than setDeviceInfo() was given.
QLineEdit* AddField(QDialog* form, QGridLayout* grid, int row, const char* objectName, int maxLength)
{
    auto* edit = new QLineEdit(form);
    edit->setObjectName(QLatin1String(objectName));
    edit->setMinimumHeight(24);
    edit->setMaxLength(maxLength);
    edit->setContextMenuPolicy(Qt::NoContextMenu);
    grid->addWidget(edit, row, 1);
    return edit;
}

QLabel* AddLabel(QDialog* form, QGridLayout* grid, int row, const char* objectName)
{
    auto* label = new QLabel(form);
    label->setObjectName(QLatin1String(objectName));
    grid->addWidget(label, row, 0);
    return label;
}

QPushButton* AddButton(QDialog* form, QHBoxLayout* row, const char* objectName)
{
    auto* button = new QPushButton(form);
    button->setObjectName(QLatin1String(objectName));
    button->setMinimumSize(80, 30);
    row->addWidget(button);
    return button;
}

}  // namespace

void Ui_CChannelStatusDlg::setupUi(QDialog* form)
{
    form->setObjectName(QStringLiteral("CChannelStatusDlg"));
    form->resize(357, 202);
    gridLayout = new QGridLayout(form);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->setHorizontalSpacing(6);
    gridLayout->setVerticalSpacing(9);
    gridLayout->setContentsMargins(40, 10, 40, 11);

    m_lbSN = AddLabel(form, gridLayout, 0, "m_lbSN");
    m_devSN = AddField(form, gridLayout, 0, "m_devSN", CChannelStatusDlg::kSerialMaxLength);
    m_devSN->setReadOnly(true);
    // AddField() switched the context menu off; the serial gets it back so that it can be copied
    // from the read-only field.
    m_devSN->setContextMenuPolicy(Qt::DefaultContextMenu);
    m_lbDevName = AddLabel(form, gridLayout, 1, "m_lbDevName");
    m_devName = AddField(form, gridLayout, 1, "m_devName", CChannelStatusDlg::kFieldMaxLength);
    m_lbDevUserName = AddLabel(form, gridLayout, 3, "m_lbDevUserName");
    m_userName = AddField(form, gridLayout, 3, "m_userName", CChannelStatusDlg::kFieldMaxLength);
    m_lbDevPw = AddLabel(form, gridLayout, 4, "m_lbDevPw");
    m_passWord = AddField(form, gridLayout, 4, "m_passWord", CChannelStatusDlg::kFieldMaxLength);
    m_passWord->setEchoMode(QLineEdit::Password);

    horizontalLayout = new QHBoxLayout();
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setSpacing(6);
    horizontalLayout->setContentsMargins(0, 5, 0, 0);
    horizontalLayout->addStretch();
    OKBtn = AddButton(form, horizontalLayout, "OKBtn");
    ExitBtn = AddButton(form, horizontalLayout, "ExitBtn");
    horizontalLayout->addStretch();
    gridLayout->addLayout(horizontalLayout, 5, 0, 1, 2);

    // Comes last because it writes to every label and button created above.
    retranslateUi(form);
}

void Ui_CChannelStatusDlg::retranslateUi(QDialog* form)
{
    form->setWindowTitle(CChannelStatusDlg::tr("CChannelStatusDlg"));
    m_lbSN->setText(CChannelStatusDlg::tr("Cloud ID:"));
    m_lbDevName->setText(CChannelStatusDlg::tr("Device Name:"));
    m_lbDevUserName->setText(CChannelStatusDlg::tr("UserName:"));
    m_lbDevPw->setText(CChannelStatusDlg::tr("Password:"));
    OKBtn->setText(CChannelStatusDlg::tr("OK"));
    ExitBtn->setText(CChannelStatusDlg::tr("Cancel"));
}

CChannelStatusDlg::CChannelStatusDlg(QWidget* parent)
    : CTitledDialog(parent)
{
    m_ui.setupUi(this);
    // A form whose texts need more room than its designed size gets it.
    resize(size().expandedTo(minimumSizeHint()));
    // Replaces the title that retranslateUi() set, so it has to follow setupUi().
    setWindowTitle(tr("Channel Info"));
    connect(m_ui.ExitBtn, &QPushButton::clicked, this, &CChannelStatusDlg::reject);
    connect(m_ui.OKBtn, &QPushButton::clicked, this, &CChannelStatusDlg::accept);
}

// Read-only stops the operator, not setText(), so the serial can be filled in here like the
// others.
void CChannelStatusDlg::setDeviceInfo(const QString& serial, const QString& name, const QString& user,
                                      const QString& password)
{
    m_ui.m_devSN->setText(serial);
    m_ui.m_devName->setText(name);
    m_ui.m_userName->setText(user);
    m_ui.m_passWord->setText(password);
}

QString CChannelStatusDlg::deviceName() const
{
    return m_ui.m_devName->text();
}

QString CChannelStatusDlg::userName() const
{
    return m_ui.m_userName->text();
}

// The real text, not the mask characters that the field displays.
QString CChannelStatusDlg::password() const
{
    return m_ui.m_passWord->text();
}
