// Under a real X server: the system-information dialog opened from the
// remote-configuration window on a simulated recorder, first with a page of
// the device's log, then with its version; both read back from the screen,
// written as PNG files and checked not to be blank.

#include <QDateTimeEdit>
#include <QLabel>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include "CFancyDialog.h"
#include "CutTexts.h"
#include "system/CLogInfoDevice.h"
#include "system/CSystemInfoConfig.h"
#include "system/CSystemVersion.h"
#include "RemoteSiteTest.h"
#include "ScreenShots.h"

namespace {

class SystemInfoScreen : public RemoteSiteTest {};

TEST_F(SystemInfoScreen, LogAndVersionFilledFromTheDevice)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X server (run through scripts/with-xvfb.sh)";
    ASSERT_TRUE(UseSkin());
    const QDateTime now = QDateTime::currentDateTime();
    host->setWindowFlags(Qt::FramelessWindowHint);
    host->setGeometry(0, 0, 900, 600);
    host->show();
    BindTo(0);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
    window->onFunctionSelected(CDeviceConfigWidget::kSystemFunction);
    auto* dialog = qobject_cast<CSystemInfoConfig*>(window->functionDialog(CDeviceConfigWidget::kSystemFunction));
    ASSERT_NE(nullptr, dialog);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog->frame()));

    // The device log: the first page of its history.
    CLogInfoDevice* log = dialog->logPage();
    log->findChild<QDateTimeEdit*>(QStringLiteral("beginTimeEdit"))->setDateTime(now.addDays(-4));
    log->findChild<QToolButton*>(QStringLiteral("searchButton"))->click();
    ASSERT_TRUE(WaitUntil([&] { return log->logModel()->rowCount() == 128; }, 15000));
    QTest::qWait(300);
    const QImage logShot = Grab(dialog->frame());
    SaveShot(logShot, QStringLiteral("system_info_device_log.png"));
    int light = 0;
    EXPECT_GT(Colours(logShot, qRgb(0xF4, 0xF4, 0xF4), &light), 40) << "rows of text in the table";
    EXPECT_GT(light, logShot.width() * logShot.height() / 10) << "the page on the frame's light ground";
    EXPECT_TRUE(dialog->okButton()->isHidden());
    EXPECT_TRUE(log->findChild<QToolButton*>(QStringLiteral("nextButton"))->isEnabled());
    // Every remark and time of the page whole (the table scrolls sideways for a long one).
    const QStringList cut = CutTexts(dialog->frame());
    EXPECT_TRUE(cut.isEmpty()) << qPrintable(cut.join(QLatin1Char('\n')));

    // The version tab, read from the device.
    dialog->tabWidget()->setCurrentIndex(1);
    ASSERT_TRUE(WaitUntil([&] { return dialog->versionPage()->isRecordLoaded(); }, 10000));
    QTest::qWait(300);
    const QImage versionShot = Grab(dialog->frame());
    SaveShot(versionShot, QStringLiteral("system_info_version.png"));
    EXPECT_GT(Colours(versionShot, qRgb(0xF4, 0xF4, 0xF4), &light), 20);
    EXPECT_NE(logShot, versionShot);
    auto* version = dialog->versionPage()->findChild<QLabel*>(QStringLiteral("labelVersionInfo"));
    EXPECT_EQ(QString::fromStdString(sim.device(0).version), version->text());
    EXPECT_FALSE(version->visibleRegion().isEmpty()) << "the version is on screen";
    EXPECT_GE(version->width(), version->sizeHint().width()) << "the text is not cut";
    EXPECT_FALSE(dialog->okButton()->isHidden());
    qApp->setStyleSheet(QString());
}

}  // namespace
