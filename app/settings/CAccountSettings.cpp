/*
 * Builds the account tab and handles adding a user. setupUi creates the widgets, and retranslateUi
 * gives them their texts and then their places, since the captions' width follows the text. The
 * constructor appends the two pages that live in classes of their own and connects "Add" to
 * onAddUserName. That slot checks the input step by step, and the first check that fails shows its
 * message and ends it, so the store is reached only with a usable, unused name and matching
 * passwords.
 */
#include "CAccountSettings.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include "AccountUsers.h"
#include "AppDirs.h"
#include "CAccountModifyInfo.h"
#include "CAccountRightSetting.h"
#include "CClient.h"
#include "FancyMessageBox.h"

namespace {

// Fields share the column at x 250 and differ in height on the page and in echo mode.
// retranslateUi repeats that 250 when it keeps captions clear of the fields, so the two must
// change together.
QLineEdit* NewField(QWidget* page, const char* objectName, int y, bool password)
{
    auto* edit = new QLineEdit(page);
    edit->setObjectName(QLatin1String(objectName));
    edit->setGeometry(250, y, 181, 20);
    edit->setContextMenuPolicy(Qt::NoContextMenu);
    if (password)
        edit->setEchoMode(QLineEdit::Password);
    return edit;
}

QLabel* NewCaption(QWidget* page, const char* objectName)
{
    auto* label = new QLabel(page);
    label->setObjectName(QLatin1String(objectName));
    return label;
}

}  // namespace

void Ui_CAccountSettings::setupUi(QFrame* form)
{
    form->setObjectName(QStringLiteral("CAccountSettings"));
    form->resize(875, 437);
    tabWidgetUser = new QTabWidget(form);
    tabWidgetUser->setObjectName(QStringLiteral("tabWidgetUser"));
    tabWidgetUser->setGeometry(140, 20, 571, 381);
    tabWidgetUser->setTabPosition(QTabWidget::North);
    tabWidgetUser->setTabShape(QTabWidget::Rounded);
    tabWidgetUser->setElideMode(Qt::ElideNone);
    tabWidgetUser->setUsesScrollButtons(true);
    tabWidgetUser->setTabsClosable(false);
    tab = new QWidget();
    tab->setObjectName(QStringLiteral("tab"));
    labelNewUserName = NewCaption(tab, "labelNewUserName");
    lineEditNewUserName = NewField(tab, "lineEditNewUserName", 70, false);
    lineEditNewUserName->setInputMask(QString());
    labelNewPassword = NewCaption(tab, "labelNewPassword");
    lineEditNewPassword = NewField(tab, "lineEditNewPassword", 100, true);
    labelConfirmPassword = NewCaption(tab, "labelConfirmPassword");
    lineEditRepeatNewPwd = NewField(tab, "lineEditRepeatNewPwd", 130, true);
    pushButtonAdd = new QPushButton(tab);
    pushButtonAdd->setObjectName(QStringLiteral("pushButtonAdd"));
    // Added without a title; retranslateUi finds the page again through indexOf(tab) and sets it.
    tabWidgetUser->addTab(tab, QString());
    retranslateUi(form);
    tabWidgetUser->setCurrentIndex(0);
}

void Ui_CAccountSettings::retranslateUi(QFrame*)
{
    tabWidgetUser->setTabText(tabWidgetUser->indexOf(tab), CAccountSettings::tr("AddUserName"));
    labelNewUserName->setText(CAccountSettings::tr("New UserName:"));
    labelNewPassword->setText(CAccountSettings::tr("New Password:"));
    labelConfirmPassword->setText(CAccountSettings::tr("Confirm Passord:"));
    pushButtonAdd->setText(CAccountSettings::tr("Add"));
    // Fixed places; a caption whose text needs more room grows to its right.
    PlaceCaption(labelNewUserName, 130, 70, 101, 20);
    PlaceCaption(labelNewPassword, 130, 100, 101, 20);
    PlaceCaption(labelConfirmPassword, 130, 130, 121, 20);
    for (QLabel* caption : {labelNewUserName, labelNewPassword, labelConfirmPassword}) {
        // right() is the last pixel inside the caption, so + 1 gives the first one after it. A
        // caption at x 130 that is 121 wide ends at 251, an overlap of 1, and moves to x 129,
        // which keeps its text off the field.
        const int overlap = caption->geometry().right() + 1 - 250;
        if (overlap > 0)
            caption->move(caption->x() - overlap, caption->y());
    }
    pushButtonAdd->setGeometry(250, 250, qMax(75, pushButtonAdd->sizeHint().width()), 23);
}

CAccountSettings::CAccountSettings(QWidget* parent)
    : QFrame(parent)
{
    m_ui.setupUi(this);
    m_modify = new CAccountModifyInfo(this);
    // addTab hands the page over to the tab widget, which then owns it in place of the frame.
    m_ui.tabWidgetUser->addTab(m_modify, tr("ModifyUserInfo"));
    m_rights = new CAccountRightSetting(this);
    m_ui.tabWidgetUser->addTab(m_rights, tr("ModifyRight"));
    connect(m_ui.pushButtonAdd, &QPushButton::clicked, this, &CAccountSettings::onAddUserName);
}

void CAccountSettings::onAddUserName()
{
    const QString name = m_ui.lineEditNewUserName->text();
    const QString password = m_ui.lineEditNewPassword->text();
    if (name.isEmpty()) {
        showFancyMessage(tr("username is empty!"));
        return;
    }
    // The name becomes the user's folder under "User": nothing that leaves it.
    if (!IsUsableOperatorName(name.toLocal8Bit())) {
        showFancyMessage(tr("The UserName may not hold '/', '\\', '..', a leading '.' or control characters, "
                            "nor be longer than %1 bytes!")
                             .arg(kMaxOperatorNameBytes));
        return;
    }
    // Compared before the user lookup, so a mismatch leaves both fields as typed for correction.
    if (password != m_ui.lineEditRepeatNewPwd->text()) {
        showFancyMessage(tr("Two passwords do not match!"));
        return;
    }
    // The temporary byte array lives until the call returns, which keeps the pointer valid for the
    // lookup.
    if (Tessel_Client_CheckUserExist(name.toLocal8Bit().constData())) {
        showFancyMessage(tr("This UserName is Exist!"));
        return;
    }
    // 0 is a store that failed: no user was added.
    if (CClient::instance()->addUser(name, password, kNewUserRights) < 1) {
        showFancyMessage(tr("Add User error!"));
        return;
    }
    showFancyMessage(tr("Add User ok!"));
    // Only the passwords are emptied after a success; the name stays in its field.
    m_ui.lineEditNewPassword->clear();
    m_ui.lineEditRepeatNewPwd->clear();
}
