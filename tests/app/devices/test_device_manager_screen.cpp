// Under a real X server: the device manager filled from simulated devices,
// as the operator sees it.
#include <QDir>
#include <QGuiApplication>
#include <QScreen>

#include "CDeviceManagerDlg.h"
#include "DeviceManagerSite.h"
#include "LiveVideoTestSupport.h"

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

}  // namespace

class DeviceManagerOnScreen : public DeviceManagerSite {};

TEST_F(DeviceManagerOnScreen, FoundAndAddedDevicesAreDrawn)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X server (run through scripts/with-xvfb.sh)";
    QWidget main;
    main.setWindowFlags(Qt::FramelessWindowHint);
    main.setGeometry(QGuiApplication::primaryScreen()->geometry());
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));

    CDeviceManagerDlg manager(&main);
    manager.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(manager.fancyWindow()));
    manager.ReSearchBtn->click();
    ASSERT_TRUE(WaitUntil([&] { return client->lanSearchModel()->rowCount() == 4; }, 15000));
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
        shot = QGuiApplication::primaryScreen()->grabWindow(0, panel->x(), panel->y(), panel->width(),
                                                             panel->height()).toImage();
        return !IsBlank(shot) && DarkPixels(shot, rowBand(manager.ExistingDevices, 1)) > 20 &&
               DarkPixels(shot, rowBand(manager.UsableDevices, 1)) > 20;
    }, 10000);
    const QString dir = qEnvironmentVariable("HALVEX_SCREENSHOT_DIR", QStringLiteral("."));
    QDir().mkpath(dir);
    shot.save(dir + QStringLiteral("/device_manager.png"));
    EXPECT_TRUE(drawn) << "no table text in the grab";
    // A dark title band over the light panel.
    EXPECT_LT(QColor(shot.pixel(20, 18)).value(), 80);
    EXPECT_EQ(QColor(shot.pixel(3, panel->height() / 2)), QColor(244, 244, 244));
    // An empty third row on the right.
    EXPECT_EQ(DarkPixels(shot, rowBand(manager.ExistingDevices, 2)), 0);
}
