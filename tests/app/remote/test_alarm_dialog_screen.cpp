// Under a real X server: the alarm dialog opened from the remote-configuration
// window on a simulated recorder, its blind-detection page filled from the
// device, and the page's schedule editor with the device's schedule; both
// read back from the screen, written as PNG files and checked not to be
// blank, with no text cut.

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include "CAlarmPeriod.h"
#include "CFancyDialog.h"
#include "CVDBlindDetect.h"
#include "CVideoDetectConfig.h"
#include "LinkageBlock.h"
#include "RemoteSiteTest.h"
#include "ScreenShots.h"

namespace {

class AlarmDialogScreen : public RemoteSiteTest {};

TEST_F(AlarmDialogScreen, DialogAndScheduleEditorFilledFromTheDevice)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X server (run through scripts/with-xvfb.sh)";
    ASSERT_TRUE(UseSkin());
    ASSERT_TRUE(ShowHostBoundTo(0));
    ASSERT_TRUE(WaitForCapabilities());
    window->onFunctionSelected(CDeviceConfigWidget::kAlarmFunction);
    auto* dialog = qobject_cast<CVideoDetectConfig*>(window->functionDialog(CDeviceConfigWidget::kAlarmFunction));
    ASSERT_NE(nullptr, dialog);
    ASSERT_NE(nullptr, dialog->blindPage());
    CVDBlindDetect* page = dialog->blindPage();
    dialog->tabWidget()->setCurrentWidget(page);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog->frame()));
    ASSERT_TRUE(WaitUntil([&] { return page->isRecordLoaded(); }, 10000));
    QTest::qWait(300);
    const QImage frame = Grab(dialog->frame());
    SaveShot(frame, QStringLiteral("alarm_config_dialog.png"));
    int light = 0;
    EXPECT_GT(Colours(frame, qRgb(0xF4, 0xF4, 0xF4), &light), 20);
    EXPECT_GT(light, frame.width() * frame.height() / 4) << "the page on the frame's light ground";
    EXPECT_EQ(QStringLiteral("Channel1 Enable"), page->linkage()->comboBoxRecordChannel->itemText(0))
        << "the device's record: its own channel recorded";
    // No text of the page is cut in this platform's fonts.
    for (QWidget* w : page->findChildren<QWidget*>())
        if (w->isVisible() && (qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w)))
            EXPECT_GE(w->width(), w->minimumSizeHint().width()) << qPrintable(w->objectName());
    for (QComboBox* c : page->findChildren<QComboBox*>())
        if (c->isVisible())
            EXPECT_GE(c->width(), c->fontMetrics().horizontalAdvance(c->currentText()) + 30) << qPrintable(c->objectName());

    page->linkage()->toolButtonPeriodSetting->click();
    CAlarmPeriod* editor = page->linkage()->schedule();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(editor));
    QTest::qWait(300);
    const QImage schedule = Grab(editor);
    SaveShot(schedule, QStringLiteral("alarm_schedule_editor.png"));
    int green = 0;
    EXPECT_GT(Colours(schedule, qRgb(0, 128, 0), &green), 20);
    EXPECT_GT(green, 7 * 400) << "the device's whole-week schedule on the time line";
    for (QLabel* label : editor->findChildren<QLabel*>())
        if (label->isVisible())
            EXPECT_GE(label->width(), label->minimumSizeHint().width()) << qPrintable(label->objectName());
    editor->findChild<QToolButton*>(QStringLiteral("toolButtonCancel"))->click();
    dialog->onCancel();
    qApp->setStyleSheet(QString());
}

}  // namespace
