// Under a real X server: the alarm dialog's "Alarm Input" and "Exception
// Handing" tabs on a simulated recorder of type 2, filled from the device,
// read back from the screen, written as PNG files and checked not to be
// blank, with no text cut.

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QTabWidget>
#include <QTest>

#include "CAlarmInputConfig.h"
#include "CExceptionHandling.h"
#include "CFancyDialog.h"
#include "CVideoDetectConfig.h"
#include "RemoteSiteTest.h"
#include "ScreenShots.h"

namespace {

class AlarmEventScreen : public RemoteSiteTest {
protected:
    void AdjustSite(devsim::SiteSpec& s) override { s.devices[0].deviceType = 2; }

    // Shows `page` on its tab, waits for its record and checks the grab and the texts.
    void ShowAndCheck(CVideoDetectConfig* dialog, CConfigPageBase* page, const QString& file)
    {
        dialog->tabWidget()->setCurrentWidget(page);
        ASSERT_TRUE(WaitUntil([&] { return page->isRecordLoaded(); }, 10000));
        QTest::qWait(300);
        const QImage frame = Grab(dialog->frame());
        SaveShot(frame, file);
        int light = 0;
        EXPECT_GT(Colours(frame, qRgb(0xF4, 0xF4, 0xF4), &light), 20) << qPrintable(file);
        EXPECT_GT(light, frame.width() * frame.height() / 4) << "the page on the frame's light ground";
        ExpectTextsWhole(page);
    }
};

TEST_F(AlarmEventScreen, AlarmInputAndAbnormalEventTabsFilledFromTheDevice)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X server (run through scripts/with-xvfb.sh)";
    ASSERT_TRUE(UseSkin() && ShowHostBoundTo(0) && WaitForCapabilities());
    window->onFunctionSelected(CDeviceConfigWidget::kAlarmFunction);
    auto* dialog = qobject_cast<CVideoDetectConfig*>(window->functionDialog(CDeviceConfigWidget::kAlarmFunction));
    ASSERT_TRUE(dialog && QTest::qWaitForWindowExposed(dialog->frame()));
    ASSERT_NE(nullptr, dialog->alarmInputPage());
    ASSERT_NE(nullptr, dialog->exceptionPage());
    ShowAndCheck(dialog, dialog->alarmInputPage(), QStringLiteral("alarm_input_page.png"));
    EXPECT_EQ(QStringLiteral("Local Alarm"),
              dialog->alarmInputPage()->findChild<QComboBox*>(QStringLiteral("comboBoxAlarmType"))->currentText());
    EXPECT_EQ(QStringLiteral("Normal Open"),
              dialog->alarmInputPage()->findChild<QComboBox*>(QStringLiteral("comboBoxType"))->currentText());
    ShowAndCheck(dialog, dialog->exceptionPage(), QStringLiteral("exception_handling_page.png"));
    auto* events = dialog->exceptionPage()->findChild<QComboBox*>(QStringLiteral("comboBoxExceptionHandlingEvent"));
    EXPECT_EQ(5, events->count());
    events->setCurrentIndex(4);
    QTest::qWait(200);
    SaveShot(Grab(dialog->frame()), QStringLiteral("exception_handling_network_abort.png"));
    auto* channels = dialog->exceptionPage()->findChild<QComboBox*>(QStringLiteral("comboBoxRecordChannel"));
    EXPECT_TRUE(channels->isVisible());
    EXPECT_GE(channels->width(), channels->fontMetrics().horizontalAdvance(channels->currentText()) + 30);
    dialog->onCancel();
    qApp->setStyleSheet(QString());
}

} // namespace
