// Under a real X server: the device manager filled from simulated devices,
// as the operator sees it.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>

#include "CAddDeviceDlg.h"
#include "CChannelStatusDlg.h"
#include "CDeviceManagerDlg.h"
#include "CModifyDeviceIP.h"
#include "CutTexts.h"
#include "GuiSettings.h"
#include "DeviceManagerSite.h"
#include "LiveVideoTestSupport.h"
#include "WidgetTestSupport.h"

namespace {

// Pixels of `image` inside `rect` darker than a table's text needs.
int DarkPixels(const QImage& image, const QRect& rect)
{
    int dark = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            if (QColor(image.pixel(x, y)).value() < 110)
                ++dark;
    return dark;
}

// What the screen shows of `window`, saved as `name` in the screenshot folder.
QImage Grab(QWidget* window, const QString& name)
{
    const QImage shot = QGuiApplication::primaryScreen()
                            ->grabWindow(0, window->x(), window->y(), window->width(), window->height())
                            .toImage();
    const QString dir = qEnvironmentVariable("HALVEX_SCREENSHOT_DIR", QStringLiteral("."));
    QDir().mkpath(dir);
    shot.save(dir + QLatin1Char('/') + name);
    return shot;
}

// A small dialog as drawn: the dark title band with its white title, the
// body of `body` colour, and dark text in the field `field`.
void ExpectDrawnDialog(QWidget* dialog, QLineEdit* field, const QString& name, const QColor& body)
{
    QImage shot;
    // Inside the field's frame: the text, more than a cursor's pixels.
    const QRect text(field->mapTo(dialog, QPoint(4, 4)), field->size() - QSize(8, 8));
    const bool drawn = WaitUntil([&] {
        shot = Grab(dialog, name);
        return !IsBlank(shot) && DarkPixels(shot, text) > 40;
    }, 10000);
    EXPECT_TRUE(drawn) << qPrintable(name);
    EXPECT_LT(QColor(shot.pixel(12, 18)).value(), 80) << qPrintable(name);
    const QRect band(0, 2, dialog->width(), 33);
    int white = 0;
    for (int x = 0; x < band.width(); ++x)
        for (int y = band.top(); y < band.bottom(); ++y)
            white += QColor(shot.pixel(x, y)).value() > 200;
    EXPECT_GT(white, 20) << qPrintable(name) << ": no title";
    EXPECT_EQ(QColor(shot.pixel(dialog->width() - 4, dialog->height() / 2)), body) << qPrintable(name);
}

}  // namespace

class DeviceManagerOnScreen : public DeviceManagerSite {
protected:
    // Shows `main` frameless over the whole screen, as the main window is.
    static void ShowScreenWide(QWidget* main)
    {
        main->setWindowFlags(Qt::FramelessWindowHint);
        main->setGeometry(QGuiApplication::primaryScreen()->geometry());
        main->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main));
    }

    // Shows `manager` and searches with its button until it lists the site's four devices.
    void ShowAndSearch(CDeviceManagerDlg* manager)
    {
        manager->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(manager->fancyWindow()));
        manager->ReSearchBtn->click();
        ASSERT_TRUE(WaitUntil([&] { return client->lanSearchModel()->rowCount() == 4; }, 15000));
    }
};

TEST_F(DeviceManagerOnScreen, FoundAndAddedDevicesAreDrawn)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X server (run through scripts/with-xvfb.sh)";
    QWidget main;
    ASSERT_NO_FATAL_FAILURE(ShowScreenWide(&main));

    CDeviceManagerDlg manager(&main);
    ASSERT_NO_FATAL_FAILURE(ShowAndSearch(&manager));
    for (int i : {0, 1}) {
        manager.UsableDevices->setCurrentIndex(client->lanSearchModel()->index(LanRow(i), 0));
        manager.AddBtn->click();
    }
    ASSERT_TRUE(WaitUntil([&] {
        return AddedStatus(serial(0)) == QStringLiteral("Logined") &&
               AddedStatus(serial(1)) == QStringLiteral("Logined");
    }, 15000));
    EXPECT_EQ(manager.fancyWindow()->size(), QSize(CDeviceManagerDlg::kFullWidth, CDeviceManagerDlg::kFullHeight));

    QWidget* panel = manager.fancyWindow();
    QImage shot;
    // Two rows on the right, two left over on the left: text in the first
    // row band of both tables.
    auto rowBand = [&](QTableView* table, int row) {
        const QRect cell = table->visualRect(table->model()->index(row, 1));
        const QPoint topLeft = table->viewport()->mapTo(panel, cell.topLeft());
        return QRect(topLeft.x(), topLeft.y(), table->viewport()->width() - 4, cell.height()).intersected(
            QRect(QPoint(0, 0), panel->size()));
    };
    const bool drawn = WaitUntil([&] {
        shot = Grab(panel, QStringLiteral("device_manager.png"));
        return !IsBlank(shot) && DarkPixels(shot, rowBand(manager.ExistingDevices, 1)) > 20 &&
               DarkPixels(shot, rowBand(manager.UsableDevices, 1)) > 20;
    }, 10000);
    EXPECT_TRUE(drawn) << "no table text in the grab";
    // A dark title band over the light panel.
    EXPECT_LT(QColor(shot.pixel(20, 18)).value(), 80);
    EXPECT_EQ(QColor(shot.pixel(3, panel->height() / 2)), QColor(244, 244, 244));
    // An empty third row on the right.
    EXPECT_EQ(DarkPixels(shot, rowBand(manager.ExistingDevices, 2)), 0);
}

TEST_F(DeviceManagerOnScreen, SmallDialogsAreDrawnWithTheirDevicesValues)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X server (run through scripts/with-xvfb.sh)";
    CDeviceManagerDlg manager(nullptr);
    manager.show();
    ASSERT_TRUE(SearchAll());
    manager.UsableDevices->setCurrentIndex(client->lanSearchModel()->index(LanRow(1), 0));
    manager.AddBtn->click();
    ASSERT_EQ(client->addedDevicesModel()->rowCount(), 1);
    manager.ExistingDevices->setCurrentIndex(client->addedDevicesModel()->index(0, 0));

    // Channel information of the added device.
    bool seen = false;
    WhenModalShown([&](QWidget* modal) {
        auto* dialog = qobject_cast<CChannelStatusDlg*>(modal);
        if (!dialog)
            return;
        seen = QTest::qWaitForWindowExposed(dialog);
        EXPECT_EQ(dialog->form().m_devSN->text(), serial(1));
        ExpectDrawnDialog(dialog, dialog->form().m_devSN, QStringLiteral("channel_info.png"), QColor(244, 244, 244));
        dialog->reject();
    });
    manager.StatusBtn->click();
    EXPECT_TRUE(seen);

    // Adding device 2 by its serial.
    seen = false;
    WhenModalShown([&](QWidget* modal) {
        auto* dialog = qobject_cast<CAddDeviceDlg*>(modal);
        if (!dialog)
            return;
        seen = QTest::qWaitForWindowExposed(dialog);
        dialog->CloudID->setText(serial(2));
        dialog->UserName->setText(QStringLiteral("admin"));
        ExpectDrawnDialog(dialog, dialog->CloudID, QStringLiteral("add_device.png"), QColor(244, 244, 244));
        dialog->reject();
    });
    manager.AddManualBtn->click();
    EXPECT_TRUE(seen);

    // The address dialog with the device's LAN record.
    manager.ModifyIPBtn->click();
    CModifyDeviceIP* modify = manager.modifyIPDialog();
    ASSERT_NE(modify, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(modify));
    EXPECT_EQ(modify->form().lineEditIPAddress->text(), address(1));
    ExpectDrawnDialog(modify, modify->form().lineEditIPAddress, QStringLiteral("modify_ip.png"),
                      modify->palette().color(QPalette::Window));
}

// In the program's look (its style sheet) on this screen: the manager shows
// every text whole, and its buttons between the tables keep their 50 pixels
// of height.
TEST_F(DeviceManagerOnScreen, TextsShowWholeInTheProgramsLook)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X server (run through scripts/with-xvfb.sh)";
    QFile style(skinPath() + QStringLiteral("/style.ss"));
    ASSERT_TRUE(style.open(QIODevice::ReadOnly));
    qApp->setStyleSheet(QString::fromUtf8(style.readAll()));
    QWidget main;
    ASSERT_NO_FATAL_FAILURE(ShowScreenWide(&main));
    CDeviceManagerDlg manager(&main);
    ASSERT_NO_FATAL_FAILURE(ShowAndSearch(&manager));
    manager.UsableDevices->setCurrentIndex(client->lanSearchModel()->index(LanRow(0), 0));
    manager.AddBtn->click();
    ASSERT_TRUE(WaitUntil([&] { return AddedStatus(serial(0)) == QStringLiteral("Logined"); }, 15000));
    QApplication::processEvents();

    const QStringList cut = CutTexts(manager.fancyWindow());
    EXPECT_TRUE(cut.isEmpty()) << qPrintable(cut.join(QStringLiteral("\n")));
    for (QPushButton* button : {manager.AddBtn, manager.AddAllBtn, manager.RemoveBtn, manager.RemoveAll})
        EXPECT_GE(button->height(), 50) << qPrintable(button->text());
    const QString size = QStringLiteral("%1x%2").arg(QGuiApplication::primaryScreen()->size().width())
                             .arg(QGuiApplication::primaryScreen()->size().height());
    Grab(manager.fancyWindow(), QStringLiteral("device_manager_texts_%1.png").arg(size));
    qApp->setStyleSheet(QString());
}
