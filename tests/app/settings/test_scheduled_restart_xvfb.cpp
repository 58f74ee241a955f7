// The started program under a real X server: the operator chooses a daily
// restart at the next minute on the system page; the check thread follows
// the new schedule at once and restarts the program (774) at that minute.

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QTest>
#include <QTimeEdit>
#include <QToolButton>

#include "CCheckThread.h"
#include "RestartToken.h"
#include "SettingsInProgram.h"

namespace {

TEST_F(SettingsInProgram, ADailyRestartChosenInTheDialogRestartsTheProgram)
{
    if (!HasDisplay())
        GTEST_SKIP() << "needs an X server (run through scripts/with-xvfb.sh)";
    RememberLogin(kStartupAdminPassword, true, true);
    ClearStarted();
    int day = -1, second = -1, wanted = -1;
    bool tokenWritten = false;
    onStart = [&] { tokenWritten = QFile::exists(home.file(QStringLiteral("restart.token"))); };
    QTimer::singleShot(200000, [] { QCoreApplication::exit(99); });
    const int code = Run(-1, [&](CMainFrame* frame) {
        CLocalSettingsDlg* dialog = OpenSettings(frame);
        // The next minute that is at least 20 s away.
        const QTime at = QTime::currentTime().addSecs(80);
        const QTime minute(at.hour(), at.minute());
        wanted = minute.hour() * 3600 + minute.minute() * 60;
        dialog->m_ckbReStart->setChecked(true);
        dialog->m_cmbReDay->setCurrentIndex(0);
        dialog->m_teReTime->setTime(minute);
        GrabPanel(dialog, QStringLiteral("scheduled_restart.png"));
        QTest::mouseClick(dialog->OKBtn, Qt::LeftButton);
        day = g_checkSchedule.restartDay;
        second = g_checkSchedule.restartSecond;
    });
    EXPECT_EQ(CheckSchedule::kEveryDay, day);
    EXPECT_EQ(wanted, second);
    EXPECT_EQ(8, QSettings(OperatorIni(), QSettings::IniFormat).value(QStringLiteral("Local/reboot")).toInt());
    EXPECT_EQ(wanted, QSettings(OperatorIni(), QSettings::IniFormat).value(QStringLiteral("Local/retime")).toInt());
    EXPECT_EQ(kScheduledRestartExitCode, code) << "the check thread restarts at the chosen minute";
    const std::vector<StartedProgram> started = Started();
    ASSERT_EQ(1u, started.size());
    EXPECT_EQ(QCoreApplication::applicationFilePath(), started[0].program);
    EXPECT_TRUE(tokenWritten) << "the new instance logs the operator in once";
}

}  // namespace
