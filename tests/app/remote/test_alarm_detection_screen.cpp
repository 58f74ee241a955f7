// Under a real X server: the alarm dialog's motion page filled from a
// simulated camera that is live in a play window, the region editor over the
// camera's own snapshot, the video-loss page, and the alarm-output page of a
// device with ten outputs; each read back from the screen, written as a PNG
// file and checked not to be blank, with no text cut.

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include "CAlarmOutputConfig.h"
#include "CAreaSelect.h"
#include "CFancyDialog.h"
#include "CVDMotionDetect.h"
#include "CVDVideoLoss.h"
#include "CVideoDetectConfig.h"
#include "RemoteSiteTest.h"
#include "ScreenShots.h"

namespace {

constexpr int kCamera = 1;
constexpr int kOutputDevice = 2;

class AlarmDetectionScreen : public RemoteSiteTest {
protected:
    void AdjustSite(devsim::SiteSpec& s) override
    {
        s.devices[kOutputDevice].deviceType = 2;
        s.devices[kOutputDevice].alarmOut = 10;
    }
    // Shows `page`'s tab of the dialog, waits for its record and returns the frame's grab.
    QImage ShowTab(CVideoDetectConfig* dialog, CConfigPageBase* page, const char* shot)
    {
        dialog->tabWidget()->setCurrentWidget(page);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog->frame()));
        EXPECT_TRUE(WaitUntil([&] { return page->isRecordLoaded() && page->isEnabled(); }, 10000)) << shot;
        QTest::qWait(300);
        const QImage frame = Grab(dialog->frame());
        SaveShot(frame, QString::fromLatin1(shot));
        int light = 0;
        EXPECT_GT(Colours(frame, qRgb(0xF4, 0xF4, 0xF4), &light), 20) << shot;
        EXPECT_GT(light, frame.width() * frame.height() / 4) << "the page on the frame's light ground: " << shot;
        ExpectNoTextCut(page);
        return frame;
    }
    static void ExpectNoTextCut(QWidget* page)
    {
        for (QWidget* w : page->findChildren<QWidget*>())
            if (w->isVisible() && (qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w)))
                EXPECT_GE(w->width(), w->minimumSizeHint().width()) << qPrintable(w->objectName());
    }
    CVideoDetectConfig* OpenDialog()
    {
        window->onFunctionSelected(CDeviceConfigWidget::kAlarmFunction);
        return qobject_cast<CVideoDetectConfig*>(window->functionDialog(CDeviceConfigWidget::kAlarmFunction));
    }
};

TEST_F(AlarmDetectionScreen, MotionRegionEditorVideoLossAndAlarmOutputPages)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X server (run through scripts/with-xvfb.sh)";
    ASSERT_TRUE(UseSkin());
    host->setWindowFlags(Qt::FramelessWindowHint);
    host->setGeometry(0, 0, 900, 600);
    host->show();
    Tile tile;
    GuiSignalLog pictures(client, &CClient::resolutionChanged);
    const int32_t camera = LiveDevice(kCamera, 0, &tile);
    ASSERT_TRUE(WaitUntil([&] { return pictures.count() > 0; }, 10000)) << "window 0 shows the camera";
    window->onBindDeviceChannel(0, camera, 0);
    ASSERT_TRUE(WaitForCapabilities());
    CVideoDetectConfig* dialog = OpenDialog();
    ASSERT_NE(nullptr, dialog);
    ASSERT_NE(nullptr, dialog->motionPage());
    CVDMotionDetect* motion = dialog->motionPage();
    ShowTab(dialog, motion, "alarm_motion_page.png");
    EXPECT_EQ(QStringLiteral("Channel1 Enable"), motion->linkage()->comboBoxRecordChannel->itemText(0));

    // The region editor over the camera's snapshot: the picture's colour bars
    // show through the clear cells, the selected cells are filled.
    motion->findChild<QCheckBox*>(QStringLiteral("checkBoxEnable"))->setChecked(true);
    motion->findChild<QToolButton*>(QStringLiteral("toolButtonRegionSetting"))->click();
    CAreaSelect* editor = motion->areaSelect();
    ASSERT_TRUE(WaitUntil([&] { return editor->isVisible(); }, 15000)) << "the snapshot arrives";
    ASSERT_TRUE(QTest::qWaitForWindowExposed(editor));
    const QRect lower = editor->grid()->cellRect(17, 21);
    editor->grid()->setCell(17, 21, 0);  // one clear cell, where the picture shows
    editor->grid()->update();
    QTest::qWait(300);
    const QImage area = Grab(editor);
    SaveShot(area, QStringLiteral("alarm_motion_region_editor.png"));
    int selected = 0;
    EXPECT_GT(Colours(area, qRgb(143, 197, 254), &selected), 20) << "the picture under the grid";
    EXPECT_GT(selected, area.width() * area.height() / 4) << "the device's whole-picture region";
    const QPoint inClearCell = editor->grid()->mapTo(editor, lower.center());
    EXPECT_NE(qRgb(143, 197, 254), area.pixel(inClearCell) | 0xFF000000) << "the snapshot shows through";
    ExpectNoTextCut(editor);
    editor->findChild<QToolButton*>(QStringLiteral("toolButtonCancel"))->click();

    ASSERT_NE(nullptr, dialog->videoLossPage());
    ShowTab(dialog, dialog->videoLossPage(), "alarm_video_loss_page.png");
    dialog->onCancel();

    // A device with ten alarm outputs: eight columns.
    const int32_t outputs = LoggedInDevice(kOutputDevice);
    deviceTypes[outputs] = sim.device(kOutputDevice).deviceType;
    window->onBindDeviceChannel(1, outputs, 0);
    ASSERT_TRUE(WaitForCapabilities());
    dialog = OpenDialog();
    ASSERT_NE(nullptr, dialog->alarmOutputPage());
    ShowTab(dialog, dialog->alarmOutputPage(), "alarm_output_page.png");
    EXPECT_TRUE(dialog->alarmOutputPage()->modeButton(8, CAlarmOutputConfig::Auto)->isVisible());
    dialog->onCancel();
    qApp->setStyleSheet(QString());
}

}  // namespace
