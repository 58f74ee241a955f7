// Under a real X server: the encode dialog opened from the remote-configuration
// window on a simulated camera, its media page filled from the device with
// both bit-rate lists, read back from the screen, written as a PNG file and
// checked not to be blank, with no text cut.

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QTest>

#include "CEncodeConfig.h"
#include "CEncodeMediaConfig.h"
#include "CFancyDialog.h"
#include "RemoteSiteTest.h"
#include "ScreenShots.h"

namespace {

class EncodeDialogScreen : public RemoteSiteTest {};

TEST_F(EncodeDialogScreen, MediaPageFilledFromTheDevice)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X server (run through scripts/with-xvfb.sh)";
    ASSERT_TRUE(UseSkin());
    ASSERT_TRUE(ShowHostBoundTo(1));
    ASSERT_TRUE(WaitForCapabilities());
    window->onFunctionSelected(CDeviceConfigWidget::kEncodeFunction);
    auto* dialog = qobject_cast<CEncodeConfig*>(window->functionDialog(CDeviceConfigWidget::kEncodeFunction));
    ASSERT_NE(nullptr, dialog);
    CEncodeMediaConfig* page = dialog->mediaPage();
    auto* subRates = page->findChild<QComboBox*>(QStringLiteral("comboBoxBitRateExtra"));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog->frame()));
    ASSERT_TRUE(WaitUntil([&] { return page->isReady() && subRates->count() > 0; }, 15000));
    QTest::qWait(300);
    const QImage frame = Grab(dialog->frame());
    SaveShot(frame, QStringLiteral("encode_config_dialog.png"));
    int light = 0;
    EXPECT_GT(Colours(frame, qRgb(0xF4, 0xF4, 0xF4), &light), 20);
    EXPECT_GT(light, frame.width() * frame.height() / 4) << "the page on the frame's light ground";
    EXPECT_EQ(QStringLiteral("AHD-H/1080P"),
              page->findChild<QComboBox*>(QStringLiteral("comboBoxResolutionMain"))->itemText(3));
    for (QWidget* w : page->findChildren<QWidget*>())
        if (w->isVisible() && qobject_cast<QLabel*>(w))
            EXPECT_GE(w->width(), w->minimumSizeHint().width()) << qPrintable(w->objectName());
    for (QComboBox* c : page->findChildren<QComboBox*>())
        if (c->isVisible())
            EXPECT_GE(c->width(), c->fontMetrics().horizontalAdvance(c->currentText()) + 30) << qPrintable(c->objectName());
    dialog->onCancel();
    qApp->setStyleSheet(QString());
}

}  // namespace
