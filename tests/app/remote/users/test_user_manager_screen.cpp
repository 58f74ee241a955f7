// Under a real X server: the device user manager opened from the
// remote-configuration window on a simulated device, listing its accounts,
// with the add-user dialog over it filled from the device's groups; both
// read back from the screen, written as PNG files and checked not to be blank.

#include <QComboBox>
#include <QStandardItemModel>
#include <QTest>
#include <QToolButton>

#include "CFancyDialog.h"
#include "RemoteSiteTest.h"
#include "ScreenShots.h"
#include "users/CUserManagerAddUser.h"
#include "users/CUserManagerConfig.h"

namespace {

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
    ASSERT_TRUE(WaitUntil([&] { return m->usersModel()->rowCount() == 1; }, 10000));
    EXPECT_EQ(QStringLiteral("admin"), m->usersModel()->item(0, 1)->text());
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
    qApp->setStyleSheet(QString());
}

}  // namespace
