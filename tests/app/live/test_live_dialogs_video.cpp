// The snapshot, colour and firmware upgrade dialogs under a real X server,
// on the real library with simulated devices: a snapshot of a live tile
// fills the snapshot dialog, the brightest setting brightens the tile's
// picture, and two devices take a firmware one after the other and log in
// again while a camera of the other family stays grey. One site and one
// login for the whole program (CTest runs it whole).

#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QSlider>
#include <QTableWidget>
#include <QToolButton>

#include <cstdlib>

#include "CCaptureDialog.h"
#include "CColorControlDlg.h"
#include "CDeviceUpgrade.h"
#include "CMonitorWidget.h"
#include "CVideoFrame.h"
#include "DialogSite.h"
#include "LiveVideoTestSupport.h"
#include "QSubWidget.h"
#include "TileTestSupport.h"

namespace {

// Does nothing unless the environment variable names a folder. The result of saving is not
// checked, so a screenshot that cannot be written does not fail the test.
void SaveShot(const QImage& image, const char* name)
{
    if (const char* dir = std::getenv("HALVEX_SCREENSHOT_DIR"))
        image.save(QString::fromLocal8Bit(dir) + QLatin1Char('/') + QLatin1String(name));
}

class LiveDialogsVideo : public DialogSite {};

TEST_F(LiveDialogsVideo, SnapshotColourAndUpgradeOnALiveSite)
{
    // The check comes before the site is started, so a run without a display leaves nothing to
    // wait for.
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no X display";
    // Devices 0 and 1 share a family and are upgraded later. Device 2 is of the other family and
    // serves only as the row that cannot be chosen, so its login is not waited for.
    StartSite({0, 0, 1});
    const std::vector<int32_t> ids = AddAll();
    ASSERT_TRUE(WaitForLogin(ids[0]));
    ASSERT_TRUE(WaitForLogin(ids[1]));

    GridProbe grid;
    auto* tile = new CMonitorWidget(&grid, 0, 5, 0);
    grid.resize(720, 600);
    tile->resize(720, 600);
    grid.show();
    ASSERT_TRUE(WaitUntil([&] { return tile->surface()->videoFrame()->isVisible(); }));
    Spin(100);
    ASSERT_EQ(0, Tessel_Client_CreatePlayWindow(0, reinterpret_cast<uintptr_t>(tile->wndHandle()), 0));
    ASSERT_EQ(1, Tessel_Client_StartPreview(0, 0));
    QImage live;
    // A successful start does not yet mean a picture on the screen, so the window itself is
    // captured until something is drawn in it.
    ASSERT_TRUE(WaitUntil([&] { return !IsBlank(live = ScreenshotOf(tile->wndHandle())); }, 15000)) << "no picture";

    {
        SCOPED_TRACE("a snapshot of the live tile");
        GuiSignalLog captured(client, &CClient::capturePicture);
        ASSERT_NE(client->capturePictureByWnd(0, 0), 0);
        ASSERT_TRUE(WaitUntil([&] { return captured.count() == 1; }, 15000));
        const QString file = captured.calls[0][3].toString();
        CCaptureDialog dialog;
        dialog.setCaptureInfo(captured.calls[0][0].toInt(), 0, captured.calls[0][2].toInt(), file);
        dialog.show();
        auto* picture = dialog.findChild<QLabel*>(QStringLiteral("Picture"));
        ASSERT_TRUE(WaitUntil([&] { return !picture->pixmap(Qt::ReturnByValue).isNull(); }));
        Spin(200);
        EXPECT_TRUE(file.endsWith(QLatin1String(".bmp")));
        EXPECT_EQ(dialog.findChild<QGroupBox*>(QStringLiteral("groupBoxPic"))->title(), QFileInfo(file).fileName());
        EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("labelSize"))->text(),
                  QStringLiteral("%1*%2").arg(devsim::kMainWidth).arg(devsim::kMainHeight));
        EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("labelFormat"))->text(), QStringLiteral("BMP"));
        EXPECT_EQ(QFileInfo(dialog.findChild<QLineEdit*>(QStringLiteral("lineEditSavePath"))->text()).canonicalFilePath(),
                  QFileInfo(CCaptureDialog::captureFolder()).canonicalFilePath());
        const QImage shot = dialog.grab().toImage();
        EXPECT_FALSE(IsBlank(shot));
        // The frame and texts alone would make the whole dialog non-blank, so the picture label is
        // checked separately.
        EXPECT_FALSE(IsBlank(picture->grab().toImage())) << "the snapshot itself is shown";
        SaveShot(shot, "snapshot_dialog.png");
        dialog.hide();
    }

    {
        SCOPED_TRACE("the brightest setting brightens the tile");
        CColorControlDlg dialog;
        dialog.setWnd(0);
        dialog.loadColor();
        dialog.show();
        Spin(300);
        // Measured with the dialog shown: where it covers the tile, it does so throughout.
        const double before = TileLuminance(tile->wndHandle());
        EXPECT_EQ(dialog.slider(0)->value(), 64);
        dialog.slider(0)->setValue(128);
        double after = before;
        // The condition stores each measurement, so a failure message shows the last one. With a
        // mean of 100 before, the tile must rise above 140.
        EXPECT_TRUE(WaitUntil([&] { return (after = TileLuminance(tile->wndHandle())) > before + 40; }, 10000))
            << "mean luminance " << before << " -> " << after;
        SaveShot(ScreenshotOf(tile->wndHandle()), "colour_bright_tile.png");
        SaveShot(dialog.grab().toImage(), "colour_dialog.png");
        dialog.findChild<QToolButton*>(QStringLiteral("m_btnDefalut"))->click();
        double reset = after;
        // The picture need not return exactly: from 100 before, anything below 115 passes. That is
        // well under the 140 needed above, so the bright picture cannot pass as the reset one.
        EXPECT_TRUE(WaitUntil([&] { return (reset = TileLuminance(tile->wndHandle())) < before + 15; }, 10000))
            << "Reset gives the picture back: " << before << " -> " << after << " -> " << reset;
    }
    // The stream of device 0 ends here, before that device is upgraded and goes away for its
    // reboot.
    Tessel_Client_StopPreview(0);

    {
        SCOPED_TRACE("two devices upgraded one after the other");
        const QString firmware = home.file(QStringLiteral("firmware.bin"));
        {
            // Closing the file at the end of the block puts all 2,097,152 bytes on disk before an
            // upgrade reads them.
            QFile file(firmware);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(2 * 1024 * 1024, 'f'));
        }
        CDeviceUpgrade dialog;
        // The dialog only announces a row and a file; this connection turns that into the client's
        // upgrade, and the next one carries login states back into the table. Without the first,
        // the button would start nothing.
        QObject::connect(&dialog, &CDeviceUpgrade::sig_StartUpgrade, client,
                         [this](int row, const QString& file) { client->upgradeDevice(row, file); });
        QObject::connect(client, &CClient::updateDeviceStateForUpgradeDlg, &dialog,
                         &CDeviceUpgrade::onUpdateDeviceStateForUpgradeDlg);
        // Recording starts before the upgrade, so that a short logout is kept even if nobody is
        // waiting for it at that moment.
        GuiSignalLog states(client, &CClient::updateDeviceStateForUpgradeDlg);
        dialog.loadDevices(0);
        dialog.show();
        // Only row 1 is ticked here; row 0 was given to loadDevices and is upgraded below without
        // a tick in this test.
        dialog.chooseBox(1)->setChecked(true);
        EXPECT_FALSE(dialog.chooseBox(2)->isCheckable());
        EXPECT_EQ(dialog.tableWidget->item(2, 0)->background().color(), QColor(234, 234, 234));
        dialog.m_lUpFileDir->setText(firmware);
        dialog.m_StartUpBtn->click();
        // While the first device takes it, the second waits.
        ASSERT_TRUE(WaitUntil([&] { return dialog.progressBar(0)->value() > 0; }, 20000));
        EXPECT_EQ(dialog.progressBar(1)->value(), 0);
        EXPECT_EQ(dialog.cellText(1, 4), QStringLiteral("no need"));
        ASSERT_TRUE(WaitUntil([&] { return dialog.cellText(0, 4) == QLatin1String("upgrade is sucess!"); }, 30000));
        ASSERT_TRUE(WaitUntil([&] { return dialog.cellText(1, 4) == QLatin1String("upgrade is sucess!"); }, 30000))
            << dialog.cellText(1, 4).toStdString();
        for (int row : {0, 1}) {
            EXPECT_EQ(dialog.progressBar(row)->text(), QStringLiteral("100%"));
            // "Logined" alone proves nothing, as the cell may still show the state from before the
            // reboot. The recorded calls are therefore searched for one with this row and another
            // state; a device that left and came back before this wait began still counts.
            EXPECT_TRUE(WaitUntil(
                [&] {
                    bool away = false;
                    for (const QVariantList& call : states.calls)
                        away = away || (call[0].toInt() == row && call[1].toInt() != LOGIN_STATE_LOGGED_IN);
                    return away && dialog.cellText(row, 2) == QLatin1String("Logined");
                },
                30000))
                << "row " << row << " shows " << dialog.cellText(row, 2).toStdString();
            // Exactly one upgrade per device: a second transfer of the same file would show here,
            // although the table would look the same.
            EXPECT_EQ(sim.Observe(row).upgrades, 1);
        }
        Spin(200);
        const QImage shot = dialog.fancyWindow()->grab().toImage();
        EXPECT_FALSE(IsBlank(shot));
        SaveShot(shot, "upgrade_dialog.png");
    }
}

}  // namespace
