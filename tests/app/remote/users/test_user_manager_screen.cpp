// Under a real X server: the device user manager opened from the
// remote-configuration window on a simulated device, listing its accounts,
// with each of its dialogs over it filled from the device's block; all
// read back from the screen, written as PNG files and checked not to be blank.

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QStandardItemModel>
#include <QTest>
#include <QToolButton>

#include "CFancyDialog.h"
#include "RemoteSiteTest.h"
#include "ScreenShots.h"
#include "users/CUserManagerAddGroup.h"
#include "users/CUserManagerAddUser.h"
#include "users/CUserManagerDeleteGroup.h"
#include "users/CUserManagerModifyPassword.h"
#include "users/CUserManagerModifyUser.h"
#include "users/CUserManagerConfig.h"

namespace {

// Walks once through the user manager of a bound device, taking a picture of each window on the
// way. The manager is opened first and its account list awaited, because the dialogs are then
// reached by clicking the manager's own tool buttons. Each dialog goes through the same round:
// click, wait until exposed, let it paint, grab, check colours and sizes, cancel. The manager
// stays open throughout and owns the access to the dialogs.
class UserManagerScreen : public RemoteSiteTest {};

TEST_F(UserManagerScreen, ManagerAndAddUserFilledFromTheDevice)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X server (run through scripts/with-xvfb.sh)";
    ASSERT_TRUE(UseSkin());
    ASSERT_TRUE(ShowHostBoundTo(0));
    window->onFunctionSelected(CDeviceConfigWidget::kUserFunction);
    auto* m = qobject_cast<CUserManagerConfig*>(window->functionDialog(CDeviceConfigWidget::kUserFunction));
    ASSERT_NE(nullptr, m);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m->frame()));
    // The row arrives some time after the window is exposed, so the test polls for up to 10
    // seconds before reading the model.
    ASSERT_TRUE(WaitUntil([&] { return m->usersModel()->rowCount() == 1; }, 10000));
    EXPECT_EQ(QStringLiteral("admin"), m->usersModel()->item(0, 1)->text());
    // Exposed means only that the window is on the screen; the pause lets pending painting finish
    // before the grab.
    QTest::qWait(300);
    const QImage list = Grab(m->frame());
    SaveShot(list, QStringLiteral("user_manager.png"));
    int light = 0;
    EXPECT_GT(Colours(list, qRgb(0xF4, 0xF4, 0xF4), &light), 20) << "buttons and the table's text";
    for (QToolButton* b : m->frame()->findChildren<QToolButton*>())
        EXPECT_GE(b->width(), b->sizeHint().width()) << b->text().toStdString();

    m->frame()->findChild<QToolButton*>(QStringLiteral("btnAddUser"))->click();
    CUserManagerAddUser* add = m->addUserDialog();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(add));
    EXPECT_EQ(2, add->findChild<QComboBox*>(QStringLiteral("groupCombo"))->count());
    EXPECT_GT(add->rightsModel()->rowCount(), 0);
    QTest::qWait(300);
    const QImage dialog = Grab(add);
    SaveShot(dialog, QStringLiteral("user_manager_add_user.png"));
    int band = 0;
    EXPECT_GT(Colours(dialog, qRgb(0x1a, 0x1a, 0x1a), &band), 20);
    EXPECT_NE(list, dialog);
    EXPECT_GE(add->width(), 531);
    add->cancelButton()->click();

    // The other four dialogs, each filled from the device's block.
    const struct {
        // The two group buttons share one dialog object, so its modify round has to be cancelled
        // before the add round opens it again.
        const char* button;
        CUserDialogBase* dialog;
        const char* shot;
        QSize size;
    } others[] = {
        {"btnModUser", m->modifyUserDialog(), "user_manager_modify_user.png", {491, 480}},
        {"btnModGroup", m->groupDialog(), "user_manager_modify_group.png", {523, 509}},
        {"btnAddGroup", m->groupDialog(), "user_manager_add_group.png", {523, 509}},
        {"btnModPassword", m->passwordDialog(), "user_manager_password.png", {401, 273}},
        {"btnDeleteGroup", m->deleteGroupDialog(), "user_manager_delete_group.png", {382, 233}},
    };
    for (const auto& o : others) {
        SCOPED_TRACE(o.button);
        m->frame()->findChild<QToolButton*>(QLatin1String(o.button))->click();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(o.dialog));
        QTest::qWait(200);
        const QImage shot = Grab(o.dialog);
        SaveShot(shot, QLatin1String(o.shot));
        EXPECT_GT(Colours(shot, qRgb(0x1a, 0x1a, 0x1a), &band), 10);
        // The sizes are lower bounds: a 500 by 480 dialog passes the first row's 491 by 480, a 490
        // by 480 one fails.
        EXPECT_GE(o.dialog->width(), o.size.width());
        EXPECT_GE(o.dialog->height(), o.size.height());
        // Hidden widgets are left out, since a layout need not have given them their final width.
        for (QWidget* w : o.dialog->findChildren<QWidget*>())
            if (w->isVisible() && (qobject_cast<QAbstractButton*>(w) || qobject_cast<QLabel*>(w)))
                EXPECT_GE(w->width(), w->sizeHint().width()) << w->objectName().toStdString();
        o.dialog->cancelButton()->click();
    }
    // The style sheet belongs to the application, not to this test, and would otherwise carry over
    // to later tests in the same process.
    qApp->setStyleSheet(QString());
}

}  // namespace
