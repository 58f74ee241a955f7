// Under a real X server: the remote-configuration window over a stand-in main
// window, bound to a simulated recorder, and a function dialog whose page of
// type 35 was filled from the device, and the alarm dialog with its schedule
// editor filled from the device; all are read back from the screen,
// written as PNG files and checked not to be blank.

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QToolButton>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QSet>
#include <QTabWidget>
#include <QTest>

#include "CFancyDialog.h"
#include "CFunctionDialog.h"
#include "GuiSettings.h"
#include "CAlarmPeriod.h"
#include "CVDBlindDetect.h"
#include "CVideoDetectConfig.h"
#include "LinkageBlock.h"
#include "RemoteSiteTest.h"
#include "TestPages.h"

namespace {

QImage Grab(QWidget* w)
{
    const QPoint at = w->mapToGlobal(QPoint(0, 0));
    return QGuiApplication::primaryScreen()->grabWindow(0, at.x(), at.y(), w->width(), w->height()).toImage();
}

void SaveShot(const QImage& shot, const QString& name)
{
    const QString dir = qEnvironmentVariableIsSet("HALVEX_SCREENSHOT_DIR") ? qEnvironmentVariable("HALVEX_SCREENSHOT_DIR")
                                                                           : QDir::currentPath();
    QDir().mkpath(dir);
    EXPECT_TRUE(shot.save(dir + QLatin1Char('/') + name)) << qPrintable(name);
}

int Colours(const QImage& shot, QRgb want, int* matching)
{
    QSet<QRgb> colours;
    *matching = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            const QRgb c = shot.pixel(x, y) & 0xFFFFFF;
            colours.insert(c);
            *matching += c == (want & 0xFFFFFF);
        }
    return colours.size();
}

class ConfigWindowScreen : public RemoteSiteTest {
protected:
    // The program's look (the skin's style sheet) on the stand-in main window, shown.
    bool ShowSkinnedHost()
    {
        QFile style(skinPath() + QStringLiteral("/style.ss"));
        if (!style.open(QIODevice::ReadOnly))
            return false;
        qApp->setStyleSheet(QString::fromUtf8(style.readAll()));
        host->setWindowFlags(Qt::FramelessWindowHint);
        host->setGeometry(0, 0, 900, 600);
        host->show();
        return true;
    }
};

TEST_F(ConfigWindowScreen, WindowAndDialogFilledFromTheDevice)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X server (run through scripts/with-xvfb.sh)";
    ASSERT_TRUE(ShowSkinnedHost());
    BindTo(0);
    window->move(40, 40);
    window->show();
    window->raise();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
    ASSERT_TRUE(WaitForCapabilities());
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
    qApp->setStyleSheet(QString());
}

TEST_F(ConfigWindowScreen, AlarmDialogAndScheduleEditorFilledFromTheDevice)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X server (run through scripts/with-xvfb.sh)";
    ASSERT_TRUE(ShowSkinnedHost());
    BindTo(0);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
    ASSERT_TRUE(WaitForCapabilities());
    window->onFunctionSelected(CDeviceConfigWidget::kAlarmFunction);
    auto* dialog = window->findChild<CVideoDetectConfig*>();
    ASSERT_NE(nullptr, dialog);
    ASSERT_NE(nullptr, dialog->blindPage());
    CVDBlindDetect* page = dialog->blindPage();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog->frame()));
    ASSERT_TRUE(WaitUntil([&] { return page->isRecordLoaded(); }, 10000));
    QTest::qWait(300);
    const QImage frame = Grab(dialog->frame());
    SaveShot(frame, QStringLiteral("alarm_config_dialog.png"));
    int light = 0;
    EXPECT_GT(Colours(frame, qRgb(0xF4, 0xF4, 0xF4), &light), 20);
    EXPECT_GT(light, frame.width() * frame.height() / 4);
    EXPECT_EQ(QStringLiteral("Channel1 Enable"), page->linkage()->comboBoxRecordChannel->itemText(0))
        << "the device's record: its own channel recorded";
    // No text of the page is cut in this platform's fonts.
    for (QWidget* w : page->findChildren<QWidget*>())
        if (w->isVisible() && (qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w) ||
                               qobject_cast<QComboBox*>(w)))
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
