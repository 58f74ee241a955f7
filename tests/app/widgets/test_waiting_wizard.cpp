// The countdown dialog and the first-use wizard, with real timers and modal runs.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "CWaitingWidget.h"
#include "CWizardDlg.h"
#include "TestSupport.h"

namespace {

// The label is found by its object name and used at once, so the form has to keep a child called
// labelTimer. The tests read the text on screen, not the counter behind it.
QString TimerText(const CWaitingWidget& w)
{
    return w.findChild<QLabel*>("labelTimer")->text();
}

// The settings object ends with this function and its destructor writes the file. A wizard reads
// its wait time when it is built, so call this before constructing one.
void SetWaitTime(const QString& ini, const QVariant& seconds)
{
    QSettings s(ini, QSettings::IniFormat);
    s.setValue("Local/wizardwaittime", seconds);
}

}  // namespace

TEST(WaitingWidget, FormAndCountdownToTimeOut)
{
    CWaitingWidget waiting(2, QStringLiteral("Looking"));
    EXPECT_EQ(waiting.objectName(), QStringLiteral("CWaitingWidget"));
    EXPECT_EQ(waiting.size(), QSize(409, 66));
    EXPECT_TRUE(waiting.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(waiting.findChild<QPushButton*>("pushButtonCancel")->geometry(), QRect(320, 40, 75, 23));
    EXPECT_EQ(waiting.findChild<QPushButton*>("pushButtonCancel")->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(waiting.findChild<QLabel*>("labelContent")->text(), QStringLiteral("Looking"));
    EXPECT_EQ(TimerText(waiting), QStringLiteral("2(s)"));

    QSignalSpy timeouts(&waiting, &CWaitingWidget::sig_timeout);
    std::vector<QString> shown;
    // Stores a text only when it differs from the last one stored, so many samples of the same
    // second give one entry and a count from 2 gives three.
    auto note = [&] {
        if (shown.empty() || shown.back() != TimerText(waiting))
            shown.push_back(TimerText(waiting));
    };
    // Sampling every 50 ms is far finer than the one-second steps, so no step that stays on screen
    // is missed.
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout, note);
    QObject::connect(&waiting, &CWaitingWidget::sig_timeout, note);   // the last step times out at once
    sampler.start(50);
    waiting.show();
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(waiting.startCountdown());
    // Were a second timer added instead of the first being restarted, the count would run at
    // double speed and fall short of the 1900 ms checked below.
    EXPECT_TRUE(waiting.startCountdown()) << "a second start restarts the same count";
    ASSERT_TRUE(WaitUntil([&] { return timeouts.count() == 1; }, 4000));
    // Two one-second steps make 2000 ms; the 100 ms less leaves room for timers that fire slightly
    // early.
    EXPECT_GE(clock.elapsed(), 1900);
    EXPECT_FALSE(waiting.isVisible());
    EXPECT_EQ(shown, (std::vector<QString>{"2(s)", "1(s)", "0(s)"}));
    // A condition that is never true turns WaitUntil into a plain wait that still serves timers.
    // 1200 ms is longer than one step, so a timer left running would emit again.
    WaitUntil([] { return false; }, 1200);
    EXPECT_EQ(timeouts.count(), 1) << "the timer is gone";
}

TEST(WaitingWidget, ZeroSecondsTimesOutAtTheFirstTickInAModalRun)
{
    CWaitingWidget waiting(0, QStringLiteral("Now"));
    QSignalSpy timeouts(&waiting, &CWaitingWidget::sig_timeout);
    QElapsedTimer clock;
    clock.start();
    // The count has to be started first because exec() blocks; its ticks are then delivered by the
    // modal loop.
    waiting.startCountdown();
    waiting.exec();   // ends when the dialog hides
    EXPECT_LT(clock.elapsed(), 2500);
    EXPECT_EQ(timeouts.count(), 1);
    // The single tick took the count from 0 to -1, so a zero wait still lasts one tick instead of
    // ending inside startCountdown().
    EXPECT_EQ(waiting.remainingSeconds(), -1);
}

TEST(WaitingWidget, CancelEndsTheModalRunWithoutTimeOut)
{
    CWaitingWidget waiting(1, QStringLiteral("Cancel me"));
    QSignalSpy timeouts(&waiting, &CWaitingWidget::sig_timeout);
    waiting.startCountdown();
    // Armed before exec(), which returns only once the dialog is gone. At 300 ms the click lands
    // well before the one-second count can run out.
    QTimer::singleShot(300, &waiting, [&] {
        QTest::mouseClick(waiting.findChild<QPushButton*>("pushButtonCancel"), Qt::LeftButton);
    });
    waiting.exec();
    EXPECT_FALSE(waiting.isVisible());
    EXPECT_EQ(waiting.remainingSeconds(), CWaitingWidget::kStoppedCount);
    // Waits past the moment the one-second count would have ended, so a timer that survived the
    // cancel would show up in the spy.
    WaitUntil([] { return false; }, 1500);
    EXPECT_EQ(timeouts.count(), 0);
}

TEST(Wizard, FormAndWaitTimeFromTheOperatorsConfig)
{
    TempHome home;
    const QString ini = home.file("User/admin/Config.ini");
    {
        // The block destroys this wizard before the file changes; the new wait time is then read
        // by a second one.
        CWizardDlg wizard(ini);
        EXPECT_EQ(wizard.objectName(), QStringLiteral("CWizardDlg"));
        EXPECT_EQ(wizard.size(), QSize(403, 179));
        EXPECT_EQ(wizard.windowTitle(), QStringLiteral("Wizard"));
        EXPECT_TRUE(wizard.findChild<QRadioButton*>("radioButtonAutoAdd")->isChecked());
        EXPECT_TRUE(wizard.findChild<QPushButton*>("pushButtonNext")->isDefault());
        EXPECT_EQ(wizard.findChild<QCheckBox*>("checkBoxDontShow")->geometry(), QRect(30, 140, 171, 16));
        EXPECT_EQ(wizard.waitingWidget()->totalSeconds(), 10) << "absent: 10 s";
        wizard.show();
        wizard.setSubWidgetVisible(false);
        EXPECT_FALSE(wizard.findChild<QCheckBox*>("checkBoxDontShow")->isVisible());
        QTest::mouseClick(wizard.findChild<QPushButton*>("pushButtonCancel"), Qt::LeftButton);
        EXPECT_FALSE(wizard.isVisible());
        // Cancel ends the dialog as Accepted, so a caller cannot tell it from Next by the result
        // code.
        EXPECT_EQ(wizard.result(), QDialog::Accepted);
    }
    SetWaitTime(ini, 7);
    // The temporary wizard owns the waiting widget and lives until the whole expression is
    // evaluated, so the pointer is still valid when read.
    EXPECT_EQ(CWizardDlg(ini).waitingWidget()->totalSeconds(), 7);
}

TEST(Wizard, AutomaticAddingAddsTheFoundDevicesAfterTheCountdown)
{
    TempHome home;
    const QString ini = home.file("Config.ini");
    // Zero seconds lets the modal countdown end at its first tick, which keeps the test short.
    SetWaitTime(ini, 0);
    CWizardDlg wizard(ini);
    QSignalSpy adds(&wizard, &CWizardDlg::sig_addNearbyDevices);
    QSignalSpy actions(&wizard, &CWizardDlg::sig_action);
    wizard.show();
    QTest::mouseClick(wizard.findChild<QPushButton*>("pushButtonNext"), Qt::LeftButton);   // runs the countdown modally
    // The click returns only after the countdown is over, so the spies can be read without
    // waiting.
    EXPECT_EQ(adds.count(), 1);
    EXPECT_EQ(actions.count(), 0);
    EXPECT_FALSE(wizard.isVisible());
    EXPECT_FALSE(wizard.waitingWidget()->isVisible());
    // With the check box untouched the key stays absent; it is not written as true.
    EXPECT_FALSE(QSettings(ini, QSettings::IniFormat).contains("Local/showwizard"));
}

TEST(Wizard, CancelledCountdownAddsNothing)
{
    TempHome home;
    const QString ini = home.file("Config.ini");
    SetWaitTime(ini, 1);
    CWizardDlg wizard(ini);
    QSignalSpy adds(&wizard, &CWizardDlg::sig_addNearbyDevices);
    // onNext() blocks in the countdown, so the cancelling click is queued beforehand. It comes at
    // 300 ms of a 1000 ms count, and the later 1500 ms wait would catch a late time-out.
    QTimer::singleShot(300, &wizard, [&] {
        QTest::mouseClick(wizard.waitingWidget()->findChild<QPushButton*>("pushButtonCancel"), Qt::LeftButton);
    });
    wizard.onNext();
    WaitUntil([] { return false; }, 1500);
    EXPECT_EQ(adds.count(), 0);
    EXPECT_FALSE(wizard.waitingWidget()->isVisible());
}

TEST(Wizard, DoNotShowAndManualAddingOpensTheDeviceManager)
{
    TempHome home;
    const QString ini = home.file("User/admin/Config.ini");
    CWizardDlg wizard(ini);
    QSignalSpy actions(&wizard, &CWizardDlg::sig_action);
    QSignalSpy adds(&wizard, &CWizardDlg::sig_addNearbyDevices);
    wizard.show();
    wizard.findChild<QCheckBox*>("checkBoxDontShow")->setChecked(true);
    wizard.findChild<QRadioButton*>("radioButtonManualAdd")->setChecked(true);
    QTest::mouseClick(wizard.findChild<QPushButton*>("pushButtonNext"), Qt::LeftButton);
    ASSERT_EQ(actions.count(), 1);
    // Manual adding reports action 0 and skips the countdown, hence no request to add nearby
    // devices.
    EXPECT_EQ(actions[0][0].toInt(), 0);
    EXPECT_EQ(adds.count(), 0);
    EXPECT_FALSE(wizard.isVisible());
    QSettings written(ini, QSettings::IniFormat);
    // An absent key would also read as false through toBool(), so its presence is asserted first.
    ASSERT_TRUE(written.contains("Local/showwizard"));
    EXPECT_FALSE(written.value("Local/showwizard").toBool());
}
