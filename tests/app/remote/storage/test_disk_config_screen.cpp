// Under a real X server: the disk dialog opened from the remote-configuration
// window on a simulated camera of type 2, each of its tabs filled from the
// device, read back from the screen, written as a PNG file and checked not
// to be blank, with no text cut.

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTest>

#include "CDiskConfig.h"
#include "CDiskSettingConfig.h"
#include "CFancyDialog.h"
#include "CRecordConfig.h"
#include "CSnapConfig.h"
#include "RemoteSiteTest.h"
#include "ScreenShots.h"

namespace {

// Opens the disk dialog for the device at index 1 and visits its three tabs, grabbing the frame
// only once a tab's record is loaded and its page enabled. AdjustSite supplies the device type and
// the disks on which the tabs and the final row count depend. Each picture is judged by its
// colours, then the visible labels, buttons and combo boxes by their widths. The application's
// style sheet is emptied at the end, so that it does not carry over into later tests of the same
// process.
class DiskConfigScreen : public RemoteSiteTest {
protected:
    void AdjustSite(devsim::SiteSpec& s) override
    {
        s.devices[1].deviceType = CDiskSettingConfig::kStorageDeviceType;
        s.devices[1].disksGiven = true;
        // Each partition is type, total and free megabytes: two on the first disk, one on the
        // second.
        s.devices[1].disks = {{{0, 500, 100}, {0, 1600, 1024}}, {{4, 4096, 4096}}};
    }
};

TEST_F(DiskConfigScreen, EveryTabFilledFromTheDeviceOnScreen)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X server (run through scripts/with-xvfb.sh)";
    ASSERT_TRUE(UseSkin());
    ASSERT_TRUE(ShowHostBoundTo(1));
    ASSERT_TRUE(WaitForCapabilities());
    window->onFunctionSelected(CDeviceConfigWidget::kDiskFunction);
    auto* dialog = qobject_cast<CDiskSettingConfig*>(window->functionDialog(CDeviceConfigWidget::kDiskFunction));
    ASSERT_NE(nullptr, dialog);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog->frame()));
    ASSERT_EQ(3, dialog->tabWidget()->count());
    const struct { CConfigPageBase* page; const char* shot; } tabs[] = {
        {dialog->diskPage(), "disk_config_storage.png"},
        {dialog->recordPage(), "disk_config_record.png"},
        {dialog->snapPage(), "disk_config_snapshot.png"},
    };
    for (const auto& tab : tabs) {
        SCOPED_TRACE(tab.shot);
        dialog->tabWidget()->setCurrentWidget(tab.page);
        ASSERT_TRUE(WaitUntil([&] { return tab.page->isRecordLoaded() && tab.page->isEnabled(); }, 10000));
        // Runs the event loop for a moment, so the filled widgets can be painted before the grab.
        QTest::qWait(300);
        const QImage shot = Grab(dialog->frame());
        SaveShot(shot, QLatin1String(tab.shot));
        int light = 0;
        EXPECT_GT(Colours(shot, qRgb(0xF4, 0xF4, 0xF4), &light), 20) << "texts and fields on the frame";
        // More than a tenth of the picture: a frame of 800 by 600 pixels would need over 48000 of
        // them.
        EXPECT_GT(light, shot.width() * shot.height() / 10) << "the frame's light ground";
        for (QWidget* w : tab.page->findChildren<QWidget*>())
            if (w->isVisible() && (qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w)))
                EXPECT_GE(w->width(), w->minimumSizeHint().width()) << qPrintable(w->objectName());
        // The minimum hint of a combo box need not cover its current text, so the text is measured
        // and 20 pixels are added for the rest of the box.
        for (QComboBox* c : tab.page->findChildren<QComboBox*>())
            if (c->isVisible())
                EXPECT_GE(c->width(), c->fontMetrics().horizontalAdvance(c->currentText()) + 20)
                    << qPrintable(c->objectName());
    }
    EXPECT_EQ(4, dialog->diskPage()->model()->rowCount()) << "the site's three partitions under the sums";
    dialog->onCancel();
    qApp->setStyleSheet(QString());
}

}  // namespace
