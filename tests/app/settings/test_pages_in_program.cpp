// The record and alarm pages in the started program, on the real library
// and simulated cameras: a plan saved on the record page starts that
// window's recording at the library's next plan check and turns its tile's
// record button on, a plan that ended a minute ago records nothing, and the
// reactions saved on the alarm page play the chosen sound and maximise the
// alarming window; with the alarm prompt's "Loop Play" on, the sound repeats
// until the alarm ends or its window's alarm is cleared.

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QListWidget>
#include <QTimeEdit>
#include <QToolButton>
#include <QPushButton>

#include "CAlarmPromptConfig.h"
#include "CAlarmSettings.h"
#include "CRecordSettings.h"
#include "OperatorSettings.h"
#include "PagesInProgram.h"
#include "tovarin.h"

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

TEST_F(PagesInProgram, WithLoopPlayTheAlarmSoundRepeatsUntilTheAlarmEnds)
{
    const int key = CClient::alarmSoundKey(1, ALARM_MOTION);
    QMap<int, QString> loopingAtStart, loopingAtEnd, loopingAfterSwap, loopingAfterOff;
    QStringList playedWhileLooping, playedAfterOff;
    Run(0, [&](CMainFrame* frame) {
        ASSERT_TRUE(WaitUntil([] { return LoggedIn(1); }, 15000));
        ASSERT_TRUE(WaitUntil([&] { return sim.Observe(1).alarmListenersNow > 0; }, 10000));
        for (int wnd : {1, 2}) {
            AlarmSettings settings;
            settings.DeviceID = wnd;
            settings.Items[ALARM_MOTION].Enable = true;
            CClient::instance()->onSetAlarmSetting(wnd, settings);  // sound on by default
        }
        CAlarmPromptConfig* prompt = ShowSettings(frame, CLocalSettingsDlg::kAlarmPromptTab)->alarmPromptPage();
        ASSERT_TRUE(prompt->isVisible());
        auto setLoop = [prompt](bool on) {
            for (QCheckBox* box : prompt->findChildren<QCheckBox*>())
                if (box->text() == QLatin1String("Loop Play"))
                    box->setChecked(on);
            for (QToolButton* b : prompt->findChildren<QToolButton*>())
                if (b->text() == QLatin1String("Apply"))
                    b->click();
        };
        setLoop(true);
        ASSERT_EQ(1, AlarmPromptConfig::Loop.read());

        sim.RaiseAlarm(1, 0, kSimMotionAlarm, 0);
        WaitUntil([&] { return player.looping.contains(key); }, 15000);
        loopingAtStart = player.looping;
        playedWhileLooping = player.played;
        sim.RaiseAlarm(1, 0, kSimMotionAlarm, 1);
        WaitUntil([&] { return player.looping.isEmpty(); }, 15000);
        loopingAtEnd = player.looping;

        // A window whose device moves away stops its alarm's sound.
        sim.RaiseAlarm(1, 0, kSimMotionAlarm, 0);
        ASSERT_TRUE(WaitUntil([&] { return player.looping.contains(key); }, 15000));
        CVideoWnd* grid = frame->videoWnd();
        auto pictures = [grid](int wnd) { return Tovarin_SinkFrameCount(uintptr_t(grid->getWndHandle(wnd))); };
        ASSERT_TRUE(WaitUntil([&] { return pictures(1) > 0 && pictures(2) > 0; }, 20000));
        frame->onSwitchWindow(1, 2);
        WaitUntil([&] { return player.looping.isEmpty(); }, 15000);
        loopingAfterSwap = player.looping;
        sim.RaiseAlarm(1, 0, kSimMotionAlarm, 1);

        // Off again: the next alarm (now in window 2) plays its sound once.
        setLoop(false);
        sim.RaiseAlarm(1, 0, kSimMotionAlarm, 0);
        WaitUntil([&] { return !player.played.isEmpty(); }, 15000);
        playedAfterOff = player.played;
        loopingAfterOff = player.looping;
        sim.RaiseAlarm(1, 0, kSimMotionAlarm, 1);
    });
    ASSERT_EQ(QList<int>{key}, loopingAtStart.keys()) << "window 1's motion alarm loops its sound";
    EXPECT_TRUE(QFile::exists(loopingAtStart.value(key))) << loopingAtStart.value(key).toStdString();
    EXPECT_TRUE(playedWhileLooping.isEmpty()) << "a looping sound is not also played once";
    EXPECT_TRUE(loopingAtEnd.isEmpty()) << "the alarm's end stops its sound";
    EXPECT_TRUE(loopingAfterSwap.isEmpty()) << "a swap clears both windows' alarms, and their sounds";
    EXPECT_EQ(QStringList{loopingAtStart.value(key)}, playedAfterOff);
    EXPECT_TRUE(loopingAfterOff.isEmpty());
}

}  // namespace
