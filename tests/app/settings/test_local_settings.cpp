// The local settings as the main window uses them, on the real library: the
// operator's schedule keys reach the check thread's values, a saved day index
// of 0 is stored as every day, a saved language change ends the event loop
// with 775, and the stream page reports a channel without a device.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSettings>
#include <QListWidget>
#include <QSignalSpy>
#include <QTest>
#include <QTabWidget>
#include <QTimer>

#include "AboutSystem.h"
#include "CAlarmSettings.h"
#include "CRecordSettings.h"
#include "CCheckThread.h"
#include "CClient.h"
#include "CLocalSettingsDlg.h"
#include "CStreamSettings.h"
#include "FancyMessageBox.h"
#include "GuiSettings.h"
#include "OperatorSettings.h"
#include "TestSupport.h"

namespace {

constexpr char kPassword[] = "settings-admin";

class LocalSettings : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetInitialAdminPassword(home.path(), kPassword);
        FancyMessageBox::instance();
        ASSERT_EQ(1, CClient::instance()->userLogin(QStringLiteral("admin"), QString::fromLatin1(kPassword), 0));
        g_currentUserName = QStringLiteral("admin");
        g_language = QStringLiteral("en_us");
    }
    void TearDown() override
    {
        CClient::destroyInstance();
        g_currentUserName.clear();
        g_checkSchedule.load(QString());
    }
    TempHome home;
};

TEST_F(LocalSettings, LoadsTheScheduleAndStoresDayZeroAsEveryDay)
{
    {
        QSettings ini(operatorConfigPath(), QSettings::IniFormat);
        ini.setValue(QStringLiteral("Local/reboot"), 3);
        ini.setValue(QStringLiteral("Local/retime"), 3 * 3600 + 30 * 60);
        ini.setValue(QStringLiteral("Local/revise"), true);
        ini.setValue(QStringLiteral("Local/revisetime"), 12 * 3600);
    }
    CLocalSettingsDlg dialog;
    EXPECT_EQ(3, g_checkSchedule.restartDay.load());
    EXPECT_EQ(3 * 3600 + 30 * 60, g_checkSchedule.restartSecond.load());
    EXPECT_TRUE(g_checkSchedule.syncOn.load());
    EXPECT_EQ(12 * 3600, g_checkSchedule.syncSecond.load());

    // The saved values come back; day 3 stays 3.
    dialog.saveSettings();
    EXPECT_EQ(3, QSettings(operatorConfigPath(), QSettings::IniFormat).value(QStringLiteral("Local/reboot")).toInt());

    {
        QSettings ini(operatorConfigPath(), QSettings::IniFormat);
        ini.setValue(QStringLiteral("Local/reboot"), 8);
    }
    dialog.loadSettings();   // every day: combo index 0
    dialog.saveSettings();
    EXPECT_EQ(8, QSettings(operatorConfigPath(), QSettings::IniFormat).value(QStringLiteral("Local/reboot")).toInt());
    EXPECT_EQ(8, g_checkSchedule.restartDay.load());
}

TEST_F(LocalSettings, ASavedLanguageChangeEndsTheEventLoopWith775)
{
    CLocalSettingsDlg dialog;
    // Saved unchanged: the loop goes on.
    int code = -1;
    QTimer::singleShot(0, &dialog, [&] {
        dialog.saveSettings();
        QTimer::singleShot(50, [] { QCoreApplication::exit(1); });
    });
    code = QCoreApplication::exec();
    EXPECT_EQ(1, code);

    g_language = QStringLiteral("zh_CN");   // the dialog holds "en_us" as the second entry
    dialog.loadSettings();
    g_language = QStringLiteral("en_us");
    QTimer::singleShot(0, &dialog, [&] { dialog.saveSettings(); });
    QTimer::singleShot(2000, [] { QCoreApplication::exit(2); });
    code = QCoreApplication::exec();
    EXPECT_EQ(kLanguageChangeExitCode, code);
    EXPECT_EQ(QStringLiteral("zh_CN"),
              QSettings(appConfigPath(), QSettings::IniFormat).value(QStringLiteral("GUI/language")).toString());
}

TEST_F(LocalSettings, TheStreamPageReadsNothingForAChannelWithoutDevice)
{
    CLocalSettingsDlg dialog;
    CStreamSettings* page = dialog.streamPage();
    QSignalSpy results(page, &CStreamSettings::getStreamConfigResult);
    page->setCurrentChannel(-1, true);
    EXPECT_EQ(0, page->currentChannel()) << "-1 counts as 0";
    EXPECT_TRUE(page->currentFlag());
    EXPECT_EQ(0, page->findChild<QListWidget*>(QStringLiteral("listWidget"))->count());
    QTest::qWait(200);
    EXPECT_EQ(0, results.size()) << "no read, so no read answer to report";
    EXPECT_FALSE(page->isLoaded());
}

TEST_F(LocalSettings, TheLastTabIsTheAboutPage)
{
    CLocalSettingsDlg dialog;
    auto* tabs = dialog.findChild<QTabWidget*>();
    ASSERT_NE(nullptr, tabs);
    const int last = tabs->count() - 1;
    EXPECT_EQ(QStringLiteral("AboutSystem"), tabs->tabText(last));
    EXPECT_NE(nullptr, qobject_cast<AboutSystem*>(tabs->widget(last)));
    EXPECT_EQ(QStringLiteral("Record"), tabs->tabText(CLocalSettingsDlg::kRecordTab));
    EXPECT_EQ(dialog.recordPage(), tabs->widget(CLocalSettingsDlg::kRecordTab));
    EXPECT_EQ(QStringLiteral("AlarmSettings"), tabs->tabText(CLocalSettingsDlg::kAlarmTab));
    EXPECT_EQ(dialog.alarmPage(), tabs->widget(CLocalSettingsDlg::kAlarmTab));
}

}  // namespace
