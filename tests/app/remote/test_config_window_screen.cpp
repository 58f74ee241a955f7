// Under a real X server: the remote-configuration window over a stand-in main
// window, bound to a simulated recorder, a function dialog whose page of
// type 35 was filled from the device, and the general dialog opened from the
// window's button; all are read back from the screen, written as PNG files
// and checked not to be blank.

#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QImage>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include "CFancyDialog.h"
#include "CFunctionDialog.h"
#include "CGeneralConfig.h"
#include "CSystemConfig.h"
#include "RemoteSiteTest.h"
#include "ScreenShots.h"
#include "TestPages.h"

namespace {

class ConfigWindowScreen : public RemoteSiteTest {
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X server (run through scripts/with-xvfb.sh)";
        RemoteSiteTest::SetUp();
    }
    void TearDown() override
    {
        qApp->setStyleSheet(QString());
        if (QGuiApplication::platformName() == QLatin1String("xcb"))
            RemoteSiteTest::TearDown();
    }
    // The window over the stand-in main window in the program's look, bound to the simulated recorder.
    void ShowWindowOnTheRecorder()
    {
        ASSERT_TRUE(UseSkin());
        host->setWindowFlags(Qt::FramelessWindowHint);
        host->setGeometry(0, 0, 900, 600);
        host->show();
        BindTo(0);
        window->move(40, 40);
        window->show();
        window->raise();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
        ASSERT_TRUE(WaitForCapabilities());
    }
};

TEST_F(ConfigWindowScreen, WindowAndDialogFilledFromTheDevice)
{
    ASSERT_NO_FATAL_FAILURE(ShowWindowOnTheRecorder());
    QTest::qWait(300);
    const QImage strip = Grab(window);
    SaveShot(strip, QStringLiteral("remote_config_window.png"));
    int background = 0;
    EXPECT_GT(Colours(strip, qRgb(0x2D, 0x3F, 0x5B), &background), 40) << "icons and texts on the strip";
    EXPECT_GT(background, strip.width() * strip.height() / 10) << "the window's own colour";

    // A function dialog with a page read from the device.
    CFunctionDialog dialog(QStringLiteral("General"), window);
    auto* page = new TestGeneralPage;
    dialog.tabWidget()->addTab(page, QStringLiteral("General"));
    dialog.resize(0, 0);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.frame()));
    ASSERT_TRUE(WaitUntil([&] { return page->isRecordLoaded(); }, 10000));
    QTest::qWait(300);
    const QImage frame = Grab(dialog.frame());
    SaveShot(frame, QStringLiteral("function_dialog_frame.png"));
    int light = 0;
    EXPECT_GT(Colours(frame, qRgb(0xF4, 0xF4, 0xF4), &light), 20);
    EXPECT_EQ(QSize(700, 500), frame.size());
    EXPECT_GT(light, frame.width() * frame.height() / 4) << "the page on the frame's light ground";
    EXPECT_EQ(QString::fromStdString(sim.device(0).name),
              page->findChild<QLineEdit*>(QStringLiteral("lineEditName"))->text());
}

TEST_F(ConfigWindowScreen, GeneralDialogFilledFromTheDevice)
{
    ASSERT_NO_FATAL_FAILURE(ShowWindowOnTheRecorder());
    window->panel()->buttonPanel()->button(CDeviceConfigWidget::kGeneralFunction)->click();
    auto* dialog = qobject_cast<CGeneralConfig*>(window->functionDialog(CDeviceConfigWidget::kGeneralFunction));
    ASSERT_NE(nullptr, dialog);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog->frame()));
    CSystemConfig* page = dialog->systemPage();
    ASSERT_TRUE(WaitUntil([&] { return page->isRecordLoaded(); }, 10000));
    QTest::qWait(300);
    const QImage frame = Grab(dialog->frame());
    SaveShot(frame, QStringLiteral("general_config_dialog.png"));
    int light = 0;
    EXPECT_GT(Colours(frame, qRgb(0xF4, 0xF4, 0xF4), &light), 20) << "texts and controls on the page";
    EXPECT_GT(light, frame.width() * frame.height() / 4);
    EXPECT_EQ(QStringLiteral("[UTC+01:00]"), page->findChild<QComboBox*>(QStringLiteral("comboBoxTimeZone"))->currentText());
    // Every text of the page fits the widget that shows it.
    for (QWidget* w : page->findChildren<QWidget*>())
        if (w->isVisible() && (qobject_cast<QAbstractButton*>(w) || qobject_cast<QComboBox*>(w)))
            EXPECT_GE(w->width(), w->minimumSizeHint().width()) << qPrintable(w->objectName());
    dialog->onCancel();
}

}  // namespace
