/*
 * Shows the cloud account form and keeps account and password in the operator's settings. One
 * frame serves two modes: sign-in shows two fields, register mode adds a repeated password, an
 * email field and Cancel. onBtnRegister and onBtnCancel switch between the modes, and
 * m_registerMode tells onBtnLogin which one is active.
 */
#include "CMyCloud.h"

#include "OperatorSettings.h"

namespace {

// Fixed pixel grid of the form, which has no layout: captions start at 60, fields at 160, and a
// field ends at 420.
constexpr int kLabelX = 60;
constexpr int kFieldX = 160;
constexpr int kRowHeight = 30;
constexpr int kFieldWidth = 260;

// A caption at its fixed place; its width follows its text (retranslateUi).
QLabel* NewCaption(QFrame* form, const char* objectName, int y)
{
    auto* label = new QLabel(form);
    label->setObjectName(QLatin1String(objectName));
    label->move(kLabelX, y);
    return label;
}

// Password fields hide their text and have no context menu.
QLineEdit* NewField(QFrame* form, const char* objectName, int y, bool password)
{
    auto* edit = new QLineEdit(form);
    edit->setObjectName(QLatin1String(objectName));
    edit->setGeometry(kFieldX, y, kFieldWidth, kRowHeight);
    if (password) {
        edit->setEchoMode(QLineEdit::Password);
        edit->setContextMenuPolicy(Qt::NoContextMenu);
    }
    return edit;
}

QPushButton* NewButton(QFrame* form, const char* objectName, int x, int y)
{
    auto* button = new QPushButton(form);
    button->setObjectName(QLatin1String(objectName));
    button->setGeometry(x, y, 100, kRowHeight);
    return button;
}

}  // namespace

// Places everything by coordinates; the rows are 50 apart.
void Ui_CMyCloud::setupUi(QFrame* form)
{
    form->setObjectName(QStringLiteral("CMyCloud"));
    form->resize(758, 475);
    label = NewCaption(form, "label", 80);
    lineEditCloudAccount = NewField(form, "lineEditCloudAccount", 80, false);
    label_2 = NewCaption(form, "label_2", 130);
    lineEditCloudPassword = NewField(form, "lineEditCloudPassword", 130, true);
    label_3 = NewCaption(form, "label_3", 180);
    lineEditCloudRepassword = NewField(form, "lineEditCloudRepassword", 180, true);
    label_4 = NewCaption(form, "label_4", 230);
    lineEditEmail = NewField(form, "lineEditEmail", 230, false);
    pushButtonLogin = NewButton(form, "pushButtonLogin", kFieldX, 300);
    // Register and Cancel share one place, x = 160 + 260 - 100 = 320, flush with the fields' right
    // edge. They must therefore never be visible together.
    pushButtonRegister = NewButton(form, "pushButtonRegister", kFieldX + kFieldWidth - 100, 300);
    pushButtonCancel = NewButton(form, "pushButtonCancel", kFieldX + kFieldWidth - 100, 300);
    retranslateUi(form);
}

void Ui_CMyCloud::retranslateUi(QFrame* form)
{
    form->setWindowTitle(CMyCloud::tr("CMyCloud"));
    label->setText(CMyCloud::tr("Account"));
    label_2->setText(CMyCloud::tr("Password"));
    label_3->setText(CMyCloud::tr("RePassword"));
    label_4->setText(CMyCloud::tr("Email"));
    pushButtonLogin->setText(CMyCloud::tr("Login"));
    pushButtonRegister->setText(CMyCloud::tr("Register"));
    pushButtonCancel->setText(CMyCloud::tr("Cancel"));
    // A caption is at least 90 wide, ending at 150, short of the fields at 160; a longer
    // translation gets the width it needs.
    for (QLabel* caption : {label, label_2, label_3, label_4})
        caption->resize(qMax(90, caption->sizeHint().width()), kRowHeight);
}

// Starts in sign-in mode with the stored values filled in.
CMyCloud::CMyCloud(QWidget* parent)
    : QFrame(parent)
{
    m_ui.setupUi(this);
    setRegisterWidgetsVisible(false);
    const QString account = OperatorConfig::CloudAccount.read();
    m_ui.lineEditCloudAccount->setText(account);
    m_ui.lineEditCloudPassword->setText(OperatorConfig::CloudPassword.read());
    // A stored account counts as signed in, so the button starts disabled, the same state
    // onBtnLogin leaves.
    if (!account.isEmpty())
        m_ui.pushButtonLogin->setEnabled(false);
    connect(m_ui.pushButtonLogin, &QPushButton::clicked, this, &CMyCloud::onBtnLogin);
    connect(m_ui.pushButtonCancel, &QPushButton::clicked, this, &CMyCloud::onBtnCancel);
    connect(m_ui.pushButtonRegister, &QPushButton::clicked, this, &CMyCloud::onBtnRegister);
}

// Covers the widgets of register mode only. The Register button is the opposite case, so both
// callers switch it themselves.
void CMyCloud::setRegisterWidgetsVisible(bool visible)
{
    for (QWidget* w : std::initializer_list<QWidget*>{m_ui.label_3, m_ui.lineEditCloudRepassword, m_ui.label_4,
                                                      m_ui.lineEditEmail, m_ui.pushButtonCancel})
        w->setVisible(visible);
}

// In sign-in mode it stores both texts as typed and disables the button.
void CMyCloud::onBtnLogin()
{
    if (m_registerMode)
        return;
    OperatorConfig::CloudAccount.write(m_ui.lineEditCloudAccount->text());
    OperatorConfig::CloudPassword.write(m_ui.lineEditCloudPassword->text());
    m_ui.pushButtonLogin->setEnabled(false);
}

// Back to sign-in mode; the typed texts stay in their fields.
void CMyCloud::onBtnCancel()
{
    setRegisterWidgetsVisible(false);
    m_ui.pushButtonRegister->show();
    m_ui.pushButtonLogin->setText(tr("Login"));
    m_registerMode = false;
}

// Enters register mode. Register is hidden before Cancel appears in its place, and the login
// button takes over its caption.
void CMyCloud::onBtnRegister()
{
    m_ui.pushButtonRegister->hide();
    setRegisterWidgetsVisible(true);
    m_ui.pushButtonLogin->setText(tr("Register"));
    m_registerMode = true;
}
