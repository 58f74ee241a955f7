/*
 * Builds the form for changing or deleting a stored user and carries out both actions through
 * CClient. Each show refills the user box and selects its first entry; a selection loads that user
 * into m_record and sets the hidden name field and the Delete button to match. Apply and Delete
 * both pass through oldPasswordMatches, which has the store check the typed old password before
 * anything is written. m_record is the state these steps share.
 */
#include "CAccountModifyInfo.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpacerItem>
#include <QToolButton>

#include <cstring>

#include "AccountUsers.h"
#include "CClient.h"
#include "CMessageBox.h"
#include "FancyMessageBox.h"
#include "FixedTextField.h"

namespace {

// Users of this Type take the name admin in the form, and Delete is disabled for them.
constexpr int kAdministratorType = 0;

QToolButton* NewButton(QWidget* form, const char* objectName)
{
    auto* button = new QToolButton(form);
    button->setObjectName(QLatin1String(objectName));
    button->setMinimumSize(75, 23);
    return button;
}

}  // namespace

void Ui_CAccountModifyInfo::setupUi(QWidget* form)
{
    form->setObjectName(QStringLiteral("CAccountModifyInfo"));
    form->resize(467, 301);
    gridLayout_3 = new QGridLayout(form);
    gridLayout_3->setObjectName(QStringLiteral("gridLayout_3"));
    gridLayout_3->setContentsMargins(110, 40, 110, 30);
    gridLayout_3->setSpacing(6);
    gridLayout_2 = new QGridLayout();
    gridLayout_2->setObjectName(QStringLiteral("gridLayout_2"));
    gridLayout_2->setSizeConstraint(QLayout::SetMaximumSize);
    gridLayout = new QGridLayout();
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->setSpacing(10);
    gridLayout->setContentsMargins(10, 10, 10, 10);

    // Adds one line of the form: a label in column 0 and, unless edit is null, a line edit beside
    // it. Pointers to the member pointers are passed so that the new widgets land in the class's
    // fields. Password edits mask their text and have no context menu.
    const auto row = [&](int r, QLabel** label, const char* labelName, QLineEdit** edit, const char* editName,
                         bool password) {
        *label = new QLabel(form);
        (*label)->setObjectName(QLatin1String(labelName));
        gridLayout->addWidget(*label, r, 0);
        if (!edit)
            return;
        *edit = new QLineEdit(form);
        (*edit)->setObjectName(QLatin1String(editName));
        if (password) {
            (*edit)->setEchoMode(QLineEdit::Password);
            (*edit)->setContextMenuPolicy(Qt::NoContextMenu);
        }
        // The edit covers columns 1 and 2, the space that the user box and its spacer share in row
        // 0.
        gridLayout->addWidget(*edit, r, 1, 1, 2);
    };
    // Row 0 gets only its label here, because its input is a combo box. The box is made before the
    // edits of the later rows, and since Tab order follows creation it comes first.
    row(0, &labelUserName, "labelUserName", nullptr, nullptr, false);
    comboBoxUserName = new QComboBox(form);
    comboBoxUserName->setObjectName(QStringLiteral("comboBoxUserName"));
    comboBoxUserName->setMinimumSize(115, 20);
    gridLayout->addWidget(comboBoxUserName, 0, 1);
    gridLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 2);
    row(1, &labelOldPassword, "labelOldPassword", &lineEditOldPassword, "lineEditOldPassword", true);
    row(2, &labelNewName, "labelNewName", &lineEditNewName, "lineEditNewName", false);
    row(3, &labelUserPassword, "labelUserPassword", &lineEditUserPassword, "lineEditUserPassword", true);
    row(4, &labelConfirmPassword, "labelConfirmPassword", &lineEditConfirmPassword, "lineEditConfirmPassword",
        true);
    gridLayout_2->addLayout(gridLayout, 0, 0);
    gridLayout_2->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 1, 0);

    horizontalLayout = new QHBoxLayout();
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    toolButtonApply = NewButton(form, "toolButtonApply");
    horizontalLayout->addWidget(toolButtonApply);
    toolButtonDelete = NewButton(form, "toolButtonDelete");
    horizontalLayout->addWidget(toolButtonDelete);
    horizontalLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    gridLayout_2->addLayout(horizontalLayout, 2, 0);
    gridLayout_3->addLayout(gridLayout_2, 0, 0);
    retranslateUi(form);
}

void Ui_CAccountModifyInfo::retranslateUi(QWidget*)
{
    labelUserName->setText(CAccountModifyInfo::tr("UserName"));
    labelOldPassword->setText(CAccountModifyInfo::tr("Old Password"));
    labelNewName->setText(CAccountModifyInfo::tr("New UserName"));
    labelUserPassword->setText(CAccountModifyInfo::tr("UserPassword"));
    labelConfirmPassword->setText(CAccountModifyInfo::tr("ConfirmPassword"));
    toolButtonApply->setText(CAccountModifyInfo::tr("Apply"));
    toolButtonDelete->setText(CAccountModifyInfo::tr("Delete"));
}

CAccountModifyInfo::CAccountModifyInfo(QWidget* parent)
    : QWidget(parent)
{
    std::memset(&m_record, 0, sizeof m_record);
    m_ui.setupUi(this);
    // The new name is the selected user's own; the operator cannot edit it.
    m_ui.labelNewName->hide();
    m_ui.lineEditNewName->hide();
    connect(m_ui.toolButtonApply, &QToolButton::clicked, this, &CAccountModifyInfo::onBtnApply);
    connect(m_ui.toolButtonDelete, &QToolButton::clicked, this, &CAccountModifyInfo::onBtnDelete);
}

void CAccountModifyInfo::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    ShowUsers(this, m_ui.comboBoxUserName, &m_record, &CAccountModifyInfo::onUserNameChanged);
}

// Ignores the index and looks the user up by the box's text. A name the store does not know leaves
// m_record all zero, which is also the administrator's Type, so Delete is disabled then as well.
void CAccountModifyInfo::onUserNameChanged(int)
{
    ReadUser(m_ui.comboBoxUserName->currentText(), &m_record);
    const bool administrator = m_record.Type == kAdministratorType;
    m_ui.lineEditNewName->setText(administrator ? QStringLiteral("admin") : FixedFieldText(m_record.Name));
    m_ui.lineEditNewName->setEnabled(!administrator);
    m_ui.toolButtonDelete->setEnabled(!administrator);
}

bool CAccountModifyInfo::oldPasswordMatches(const QString& name)
{
    // Also refreshes m_record, so onBtnApply hands editUser the user's rights as the store now
    // holds them.
    ReadUser(name, &m_record);
    if (CClient::instance()->checkUserPassword(name, m_ui.lineEditOldPassword->text()))
        return true;
    showFancyMessage(tr("Password Error!"));
    return false;
}

// The checks that need only the form come first; the store is asked about the old password just
// before the write. The rights go back as they were read, since this page does not edit them.
void CAccountModifyInfo::onBtnApply()
{
    const QString name = m_ui.comboBoxUserName->currentText();
    const QString newName = m_ui.lineEditNewName->text();
    const QString password = m_ui.lineEditUserPassword->text();
    // onUserNameChanged fills this hidden field, so it is empty until a user has first been
    // selected.
    if (newName.isEmpty()) {
        showFancyMessage(tr("username is empty!"));
        return;
    }
    if (password != m_ui.lineEditConfirmPassword->text()) {
        showFancyMessage(tr("Two passwords do not match!"));
        return;
    }
    if (!oldPasswordMatches(name))
        return;
    // 0 is a store that failed: nothing changed.
    if (CClient::instance()->editUser(name, newName, password, m_record.Right) < 1) {
        showFancyMessage(tr("Modify Info error!"));
        return;
    }
    showFancyMessage(tr("Modify Info ok!"));
    m_ui.lineEditUserPassword->clear();
    m_ui.lineEditConfirmPassword->clear();
}

void CAccountModifyInfo::onBtnDelete()
{
    const QString name = m_ui.comboBoxUserName->currentText();
    const int index = m_ui.comboBoxUserName->currentIndex();
    if (!oldPasswordMatches(name))
        return;
    // The answer is compared with 0, the index of Yes; with another answer the user stays.
    if (CMessageBox::question(this, tr("Prompt"), tr("Sure to Delete this User?"), tr("Yes"), tr("No"), QString(),
                              0, 1)
        != 0)
        return;
    if (!CClient::instance()->removeUser(name)) {
        showFancyMessage(tr("Delete User Failed!"));
        return;
    }
    showFancyMessage(tr("Delete User Ok!"));
    // Only this row is dropped; the whole list is read again at the next show.
    m_ui.comboBoxUserName->removeItem(index);
    m_ui.lineEditOldPassword->clear();
}
