// The record and alarm pages in the started program, on the real library
// and simulated cameras: a plan saved on the record page starts that
// window's recording at the library's next plan check and turns its tile's
// record button on, a plan that ended a minute ago records nothing, and the
// reactions saved on the alarm page play the chosen sound and maximise the
// alarming window.

#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QTimeEdit>
#include <QToolButton>
#include <QPushButton>

#include "CAlarmSettings.h"
#include "CRecordSettings.h"
#include "PagesInProgram.h"

namespace {

constexpr int kSimMotionAlarm = 4;   // the device's message type of a motion alarm

QTime Clamped(const QTime& now, int seconds)
{
    const int s = qBound(0, now.msecsSinceStartOfDay() / 1000 + seconds, 86399);
    return QTime(0, 0).addSecs(s);
}

TEST_F(PagesInProgram, APlanSavedOnThePageRecordsWhileItsSpanLasts)
{
    const QTime now = QTime::currentTime();
    if (now < QTime(0, 15) || now > QTime(23, 45))
        GTEST_SKIP() << "the spans of this test need the day around them";
    bool recorded = false, buttonOn = false, endedRecords = true, endedButton = true;
    QStringList files;
    Run(0, [&](CMainFrame* frame) {
        ASSERT_TRUE(WaitUntil([] { return LoggedIn(1) && LoggedIn(2); }, 15000));
        CRecordSettings* page = ShowSettings(frame, CLocalSettingsDlg::kRecordTab)->recordPage();
        ASSERT_TRUE(page->isVisible());
        const Ui_CRecordSettings& ui = page->form();
        ASSERT_EQ(3, ui.listWidget->count());
        // Window 1: from ten minutes ago to ten minutes ahead.
        ui.listWidget->setCurrentRow(1);
        ui.m_ckbEnable->click();
        ui.m_teStart->setTime(Clamped(now, -600));
        ui.m_teEnd->setTime(Clamped(now, 600));
        // Window 2: ended a minute ago.
        ui.listWidget->setCurrentRow(2);
        ui.m_ckbEnable->click();
        ui.m_teStart->setTime(Clamped(now, -600));
        ui.m_teEnd->setTime(Clamped(now, -60));
        ASSERT_TRUE(page->diskBoxes().contains(spare));
        page->diskBoxes().value(spare)->setChecked(true);
        ui.m_btnApply->click();

        recorded = WaitUntil([&] { return !RecordFiles().isEmpty(); }, 20000);
        buttonOn = WaitUntil([&] { return TileOf(frame, 1)->recordButton()->isChecked(); }, 20000);
        files = RecordFiles();
        // The pass that started window 1 looked at window 2 as well, and the
        // state reader has reported both since.
        endedRecords = CClient::instance()->isWndRecording(2);
        endedButton = TileOf(frame, 2)->recordButton()->isChecked();
    });
    EXPECT_TRUE(recorded) << "a recording file on the chosen volume";
    EXPECT_TRUE(buttonOn) << "window 1's record button follows the library's report";
    EXPECT_FALSE(endedRecords) << "window 2's plan has ended";
    EXPECT_FALSE(endedButton);
    EXPECT_EQ(1, files.size()) << qPrintable(files.join(QLatin1Char(' ')));
}

TEST_F(PagesInProgram, AlarmReactionsSavedOnThePagePlayTheSoundAndMaximiseTheWindow)
{
    const QString siren = home.file(QStringLiteral("siren.wav"));
    CAlarmSettings::SetFileChooser([siren](QWidget*, const QString&, const QString&) { return siren; });
    bool maximised = false, othersHidden = false;
    QStringList played;
    Run(0, [&](CMainFrame* frame) {
        ASSERT_TRUE(WaitUntil([] { return LoggedIn(1); }, 15000));
        ASSERT_TRUE(WaitUntil([&] { return sim.Observe(1).alarmListenersNow > 0; }, 10000));
        CAlarmSettings* page = ShowSettings(frame, CLocalSettingsDlg::kAlarmTab)->alarmPage();
        ASSERT_TRUE(page->isVisible());
        const Ui_CAlarmSettings& ui = page->form();
        ui.listWidget->setCurrentRow(1);
        ui.comboBoxAlarmType->setCurrentIndex(ui.comboBoxAlarmType->findData(int(ALARM_MOTION)));
        ui.checkBoxAlarmEnable->setChecked(true);
        ui.checkBoxAlarmSound->setChecked(true);
        ui.checkBoxMaxWindow->setChecked(true);
        ui.toolButtonBrowse->click();
        ui.pushButtonApply->click();
        frame->localSettingsDlg()->hide();

        sim.RaiseAlarm(1, 0, kSimMotionAlarm, 0);
        maximised = WaitUntil(
            [&] {
                CMonitorWidget* tile = TileOf(frame, 1);
                return !player.played.isEmpty() && tile->isVisible() && !TileOf(frame, 0)->isVisible();
            },
            15000);
        othersHidden = !TileOf(frame, 2)->isVisible();
        played = player.played;
    });
    CAlarmSettings::SetFileChooser({});
    EXPECT_TRUE(maximised) << "the sound was asked for and window 1 fills the grid";
    EXPECT_TRUE(othersHidden);
    EXPECT_EQ(QStringList{siren}, played);
}

}  // namespace
