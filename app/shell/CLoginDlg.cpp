/*
 * Builds a small login form inside the dialog's window and turns OK into a login call through
 * CClient. The constructor fills the fields from the stored settings, setMode then chooses between
 * login and confirmation, and onAccept checks the input, logs in and stores the settings only
 * after success. Rejected input or a failed login leaves the dialog open for another try.
 */
#include "CLoginDlg.h"

#include <QVBoxLayout>

#include <cstring>

#include "CClient.h"
#include "FancyMessageBox.h"
#include "FormRows.h"
#include "GuiSettings.h"

namespace {

void SetUpField(QLineEdit* edit, const char* objectName)
{
    edit->setObjectName(QLatin1String(objectName));
    edit->setMinimumHeight(30);
    QFont font = edit->font();
    font.setPointSize(10);
    edit->setFont(font);
    edit->setContextMenuPolicy(Qt::NoContextMenu);
    edit->setMaxLength(CLoginDlg::kMaxFieldLength);
}

}  // namespace

void Ui_CLoginDlg::setupUi(QWidget* form)
{
    form->setObjectName(QStringLiteral("CLoginDlg"));
    form->setWindowModality(Qt::WindowModal);
    form->setFixedSize(339, 160);
    gridLayout = new QGridLayout(form);
    gridLayout->setSpacing(6);
    gridLayout->setContentsMargins(50, 15, 50, 5);

    label = new QLabel(form);
    gridLayout->addWidget(label, 0, 0);
    UserName = new QLineEdit(form);
    SetUpField(UserName, "UserName");
    gridLayout->addWidget(UserName, 0, 1);

    label_2 = new QLabel(form);
    gridLayout->addWidget(label_2, 1, 0);
    Password = new QLineEdit(form);
    SetUpField(Password, "Password");
    Password->setEchoMode(QLineEdit::Password);
    gridLayout->addWidget(Password, 1, 1);

    isSaveBtn = new QCheckBox(form);
    isSaveBtn->setObjectName(QStringLiteral("isSaveBtn"));
    gridLayout->addWidget(isSaveBtn, 2, 0, 1, 2);

    // AcceptCancelRow receives the addresses of both button pointers, so it must run before
    // retranslateUi sets their texts and before the constructor connects them.
    horizontalLayout = AcceptCancelRow(form, &AcceptBtn, &CancelBtn, 6);
    gridLayout->addLayout(horizontalLayout, 3, 0, 1, 2);

    retranslateUi(form);
}

void Ui_CLoginDlg::retranslateUi(QWidget* form)
{
    form->setWindowTitle(CLoginDlg::tr("Login"));
    label->setText(CLoginDlg::tr("UserName:"));
    label_2->setText(CLoginDlg::tr("Password:"));
    isSaveBtn->setText(CLoginDlg::tr("Remember Password"));
    AcceptBtn->setText(CLoginDlg::tr("OK"));
    CancelBtn->setText(CLoginDlg::tr("Cancel"));
}

CLoginDlg::CLoginDlg(QWidget* parent)
    : CFancyDialog(parent)
{
    m_form = new QWidget(m_window);
    m_ui.setupUi(m_form);
    auto* frameLayout = new QVBoxLayout(m_window);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    frameLayout->addWidget(m_form, 0, Qt::AlignCenter);
    m_window->setWindowTitle(tr("Authentication"));
    m_window->setMinimumSize(380, 250);
    m_window->resize(380, 250);
    setWindowModality(Qt::WindowModal);

    connect(m_ui.AcceptBtn, &QToolButton::clicked, this, &CLoginDlg::onAccept);
    connect(m_ui.CancelBtn, &QToolButton::clicked, this, &CLoginDlg::onCancel);

    m_ui.UserName->setText(AppConfig::LoginUser.read());
    const bool save = AppConfig::SaveLogin.read();
    m_ui.isSaveBtn->setChecked(save);
    // A password left in the settings from earlier is not shown unless the remember box was on.
    if (save)
        m_ui.Password->setText(AppConfig::LoginPassword.read());
}

void CLoginDlg::setMode(int mode)
{
    // Any non-zero value counts as login mode, so setMode(7) stores 1. Call this after
    // construction, since it clears the password the constructor may have filled in; going back to
    // login mode does not refill it.
    m_mode = uint8_t(mode != 0 ? kLoginMode : kAuthenticationMode);
    if (m_mode == kAuthenticationMode)
        m_ui.Password->clear();
}

void CLoginDlg::onAccept()
{
    const QString user = m_ui.UserName->text();
    const QString password = m_ui.Password->text();
    if (user.isEmpty()) {
        showFancyMessage(tr("Identification failed: user is empty!"));
        return;
    }
    // The names are compared before the login call, so another user's valid password does not
    // confirm the closing.
    if (m_mode == kAuthenticationMode) {
        Tessel_UserInfo current;
        std::memset(&current, 0, sizeof current);
        if (Tessel_Client_GetLoginedUser(&current) == 1) {
            // The forced terminator keeps fromLocal8Bit inside the array even when the name fills
            // all of it.
            current.Name[sizeof current.Name - 1] = 0;
            if (QString::fromLocal8Bit(current.Name) != user) {
                showFancyMessage(tr("Identification failed: user isn't the logining user!"));
                return;
            }
        }
    }
    m_loginResult = CClient::instance()->userLogin(user, password, 0);
    // Both errors give the same text, so the operator is not told which field was wrong.
    if (m_loginResult == API_NO_USER || m_loginResult == API_WRONG_PASSWORD) {
        showFancyMessage(tr("Identification failed: user or password error!"));
        return;
    }
    // On any other failure the dialog stays open and loginResult() holds the code.
    if (m_loginResult != API_SUCCESS)
        return;
    rememberLogin(user, password);
    m_window->hide();
    accept();
}

void CLoginDlg::rememberLogin(const QString& user, const QString& password)
{
    g_currentUserName = user;
    // Without the remember box the stored password stays as it was.
    bool stored = !m_ui.isSaveBtn->isChecked() || AppConfig::LoginPassword.write(password);
    // The write stands left of && so that it runs even when an earlier one failed; with the
    // operands swapped, one failure would skip the remaining writes.
    stored = AppConfig::SaveLogin.write(m_ui.isSaveBtn->isChecked()) && stored;
    stored = AppConfig::LoginUser.write(user) && stored;
    if (!stored)
        qDebug("Config.ini: the login could not be remembered");
}

void CLoginDlg::onCancel()
{
    m_window->hide();
    reject();
}
