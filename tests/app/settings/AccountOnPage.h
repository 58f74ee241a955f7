#pragma once
// The account tab of the open local settings dialog as the administrator
// uses it: a new local user, then its rights chosen on the rights tab.

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTest>

#include <initializer_list>

#include "CAccountRightSetting.h"
#include "CAccountSettings.h"
#include "CLocalSettingsDlg.h"
#include "FancyMessageBox.h"

// Adds `name` with `password` and ticks only the rights of `rows` on the
// rights tab (not yet applied); the toast the add showed.
inline QString AddAccountWithRights(CLocalSettingsDlg* dialog, const QString& name, const QString& password,
                                    std::initializer_list<int> rows)
{
    dialog->setCurrentTab(dialog->tabWidget->indexOf(dialog->accountPage()));
    const Ui_CAccountSettings& form = dialog->accountPage()->form();
    form.lineEditNewUserName->setText(name);
    form.lineEditNewPassword->setText(password);
    form.lineEditRepeatNewPwd->setText(password);
    showFancyMessage(QStringLiteral("-"));
    QTest::mouseClick(form.pushButtonAdd, Qt::LeftButton);
    const QString added = FancyMessageBox::instance()->text();
    form.tabWidgetUser->setCurrentIndex(2);
    CAccountRightSetting* rights = dialog->accountPage()->rightPage();
    QComboBox* users = rights->form().comboBoxUserName;
    users->setCurrentIndex(users->findText(name));
    rights->form().checkBoxSelectAll->setChecked(true);
    rights->form().checkBoxSelectAll->setChecked(false);
    for (int row : rows)
        rights->model()->item(row, 0)->setCheckState(Qt::Checked);
    return added;
}
