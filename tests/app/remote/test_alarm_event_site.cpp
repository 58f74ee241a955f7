// The alarm-input and abnormal-event tabs on the real library with a
// simulated recorder: its second input read from the device, armed with a
// sensor type and saved through the dialog, the device keeping it and
// reporting the input's alarm to the program only while the input is
// enabled, as its sensor type says; abnormal events reported only while
// the device's record has them on.

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QToolButton>

#include "CAlarmInputConfig.h"
#include "CAlarmPromptConfig.h"
#include "CExceptionHandling.h"
#include "CVideoDetectConfig.h"
#include "PageHarness.h"
#include "RemoteSiteTest.h"
#include "GuiSettings.h"
#include "setwerk_records.h"

namespace {

class AlarmInputSite : public RemoteSiteTest {
protected:
    // The recorder (two channels, one digital, four alarm inputs) is a device of type 2.
    void AdjustSite(devsim::SiteSpec& s) override { s.devices[0].deviceType = 2; }

    // Opens the alarm dialog on its "Alarm Input" tab, the page loaded.
    CAlarmInputConfig* OpenAlarmInputTab()
    {
        window->onFunctionSelected(CDeviceConfigWidget::kAlarmFunction);
        dialog = window->findChild<CVideoDetectConfig*>();
        if (!dialog || !dialog->alarmInputPage())
            return nullptr;
        CAlarmInputConfig* page = dialog->alarmInputPage();
        dialog->tabWidget()->setCurrentWidget(page);
        return WaitUntil([&] { return page->isRecordLoaded(); }, 10000) ? page : nullptr;
    }
    // Sets the input's enable box and sensor type and saves through OK; waits until the device keeps it.
    bool SaveInput(CAlarmInputConfig* page, bool enabled, int sensorType)
    {
        page->findChild<QCheckBox*>(QStringLiteral("checkBoxEnable"))->setChecked(enabled);
        page->findChild<QComboBox*>(QStringLiteral("comboBoxType"))->setCurrentIndex(sensorType);
        const size_t before = saves.size();
        dialog->okButton()->click();
        if (saves.size() != before + 1)
            return false;
        const QByteArray sent = saves.back().record;
        return WaitUntil([&] { return KeptBlock(0, SETWERK_CMD_ALARM_IN_LOCAL, 1) == sent; }, 10000);
    }
    // Plays channel 0 of the recorder in window 0 and waits until it listens for alarms.
    bool PlayInWindowZero(Tile& tile)
    {
        if (Tessel_Client_CreatePlayWindow(0, tile.handle(), kLivePlayWindow) != 0)
            return false;
        client->startPreview(0, 0, 1);
        return WaitUntil([&] { return sim.Observe(0).liveStreamsNow == 1; }, 10000) &&
               WaitUntil([&] { return sim.Observe(0).alarmListenersNow > 0; }, 10000);
    }
    struct Tip {
        int type;
        bool on;
    };
    CVideoDetectConfig* dialog = nullptr;
};

TEST_F(AlarmInputSite, AnEnabledInputAlarmsAsItsSensorSaysAndADisabledOneIsSilent)
{
    AlarmSettings settings;
    settings.Items[ALARM_IO].Enable = true;
    ASSERT_EQ(1, Tessel_Client_SetAlarmSettings(0, &settings));
    // The operator's prompt: an own sound for external alarms, applied on the local page.
    const QString operatorBefore = g_currentUserName;
    g_currentUserName = QStringLiteral("admin");
    {
        CAlarmPromptConfig prompt;
        prompt.findChildren<QLineEdit*>()[CAlarmPromptConfig::External]->setText(QStringLiteral("/sounds/door.wav"));
        prompt.onApply();
    }
    QStringList sounds;
    host->show();
    BindTo(0, 1);  // the recorder's second channel: its second alarm input
    ASSERT_TRUE(WaitForCapabilities());
    CAlarmInputConfig* page = OpenAlarmInputTab();
    ASSERT_NE(nullptr, page);
    EXPECT_EQ(QStringLiteral("Alarm Input"), dialog->tabWidget()->tabText(dialog->tabWidget()->indexOf(page)));
    auto* selector = page->findChild<QComboBox*>(QStringLiteral("comboBoxAlarmType"));
    ASSERT_EQ(1, selector->count()) << "channel 1 lies below the digital channel";
    EXPECT_EQ(QStringLiteral("Local Alarm"), selector->itemText(0));
    EXPECT_EQ(3, page->findChild<QComboBox*>(QStringLiteral("comboBoxRecordChannel"))->count());
    EXPECT_EQ(2, page->findChild<QComboBox*>(QStringLiteral("comboBoxAlarmOutChannel"))->count());

    QVector<Tip> tips;
    QObject receiver;
    QObject::connect(client, &CClient::alarmTip, &receiver,
                     [&](int, int type, bool on, QDateTime) { tips.append({type, on}); });
    QObject::connect(client, &CClient::playSound, &receiver, [&](const QString& file) { sounds.append(file); });
    // The program shows an alarm in the window that plays its device (window 0).
    Tile tile;
    ASSERT_TRUE(PlayInWindowZero(tile));

    // Normally open: the contact closing is the alarm, opening ends it.
    ASSERT_TRUE(SaveInput(page, true, 1));
    EXPECT_EQ(1, KeptBlock(0, SETWERK_CMD_ALARM_IN_LOCAL, 1)[CAlarmInputConfig::kLocalEntry]);
    ASSERT_TRUE(sim.TriggerAlarmInput(0, 1, true));
    // The tip is posted before the alarm's log row is written, the sound after it.
    ASSERT_TRUE(WaitUntil([&] { return tips.count() >= 1 && !sounds.isEmpty(); }, 10000));
    EXPECT_EQ(int(ALARM_IO), tips[0].type);
    EXPECT_TRUE(tips[0].on);
    EXPECT_EQ(QStringLiteral("/sounds/door.wav"), sounds[0]) << "the prompt page's sound for external alarms";
    ASSERT_TRUE(sim.TriggerAlarmInput(0, 1, false));
    ASSERT_TRUE(WaitUntil([&] { return tips.count() >= 2; }, 10000));
    EXPECT_FALSE(tips[1].on);

    // Normally closed: the contact opening is the alarm. The dialog shown
    // again reads the input from the device (the form's own values dropped).
    page->findChild<QComboBox*>(QStringLiteral("comboBoxType"))->setCurrentIndex(0);
    page->findChild<QCheckBox*>(QStringLiteral("checkBoxEnable"))->setChecked(false);
    dialog->show();
    ASSERT_TRUE(WaitUntil([&] { return page->isRecordLoaded(); }, 10000));
    dialog->tabWidget()->setCurrentWidget(page);
    ASSERT_TRUE(WaitUntil([&] { return page->isRecordLoaded(); }, 10000));
    EXPECT_TRUE(page->findChild<QCheckBox*>(QStringLiteral("checkBoxEnable"))->isChecked()) << "read again";
    EXPECT_EQ(1, page->findChild<QComboBox*>(QStringLiteral("comboBoxType"))->currentIndex()) << "read again";
    ASSERT_TRUE(SaveInput(page, true, 0));
    ASSERT_TRUE(sim.TriggerAlarmInput(0, 1, false));
    ASSERT_TRUE(WaitUntil([&] { return tips.count() >= 3; }, 10000));
    EXPECT_TRUE(tips[2].on);

    // Disabled: the same contact reports nothing, and the program shows nothing.
    dialog->show();
    dialog->tabWidget()->setCurrentWidget(page);
    ASSERT_TRUE(WaitUntil([&] { return page->isRecordLoaded(); }, 10000));
    ASSERT_TRUE(SaveInput(page, false, 0));
    const int before = tips.count();
    EXPECT_FALSE(sim.TriggerAlarmInput(0, 1, false));
    EXPECT_FALSE(sim.TriggerAlarmInput(0, 1, true));
    EXPECT_EQ(0, KeptBlock(0, SETWERK_CMD_ALARM_IN_LOCAL, 1)[CAlarmInputConfig::kLocalEntry]);
    EXPECT_EQ(before, tips.count());
    // The other inputs keep their own records.
    EXPECT_TRUE(KeptBlock(0, SETWERK_CMD_ALARM_IN_LOCAL, 0).isEmpty());
    g_currentUserName = operatorBefore;
}

TEST_F(AlarmInputSite, AbnormalEventsAreReportedOnlyWhileTheirRecordHasThemOn)
{
    AlarmSettings settings;
    settings.Items[ALARM_DISK_FULL].Enable = true;
    ASSERT_EQ(1, Tessel_Client_SetAlarmSettings(0, &settings));
    host->show();
    BindTo(0);
    ASSERT_TRUE(WaitForCapabilities());
    window->onFunctionSelected(CDeviceConfigWidget::kAlarmFunction);
    dialog = window->findChild<CVideoDetectConfig*>();
    ASSERT_NE(nullptr, dialog);
    CExceptionHandling* page = dialog->exceptionPage();
    ASSERT_NE(nullptr, page);
    EXPECT_EQ(QStringLiteral("Exception Handing"), dialog->tabWidget()->tabText(dialog->tabWidget()->count() - 1));
    dialog->tabWidget()->setCurrentWidget(page);
    ASSERT_TRUE(WaitUntil([&] { return page->isRecordLoaded(); }, 10000));
    auto* events = page->findChild<QComboBox*>(QStringLiteral("comboBoxExceptionHandlingEvent"));
    ASSERT_EQ(5, events->count());
    auto* enable = page->findChild<QCheckBox*>(QStringLiteral("checkBoxEnable"));
    // Nothing is on yet: nothing is reported, but the network abort still drops the links.
    EXPECT_FALSE(sim.RaiseAbnormalEvent(0, devsim::DeviceSimulator::AbnormalEvent::DiskFull));

    // "Storage Space Lack Alarm" on with a lower limit of 8 %, saved through Apply.
    events->setCurrentIndex(events->findText(QStringLiteral("Storage Space Lack Alarm")));
    EXPECT_EQ(QStringLiteral("10"), page->findChild<QLineEdit*>(QStringLiteral("lineEditLowerLimit"))->text());
    page->findChild<QLineEdit*>(QStringLiteral("lineEditLowerLimit"))->setText(QStringLiteral("8"));
    enable->setChecked(true);
    dialog->applyButton()->click();
    ASSERT_EQ(1u, saves.size());
    EXPECT_EQ(42, saves[0].type);
    ASSERT_TRUE(WaitUntil([&] { return KeptBlock(0, SETWERK_CMD_ABNORMAL_ALARM, -1) == saves[0].record; }, 10000));
    EXPECT_EQ(8, Int32At(KeptBlock(0, SETWERK_CMD_ABNORMAL_ALARM, -1), 3132));

    QVector<Tip> tips;
    QObject receiver;
    QObject::connect(client, &CClient::alarmTip, &receiver,
                     [&](int, int type, bool on, QDateTime) { tips.append({type, on}); });
    Tile tile;
    ASSERT_TRUE(PlayInWindowZero(tile));
    ASSERT_TRUE(sim.RaiseAbnormalEvent(0, devsim::DeviceSimulator::AbnormalEvent::DiskFull));
    ASSERT_TRUE(WaitUntil([&] { return tips.count() >= 1; }, 10000));
    EXPECT_EQ(int(ALARM_DISK_FULL), tips[0].type);

    // "Network Abort" on, recording channel 2: the recorder shows its record row.
    events->setCurrentIndex(events->findText(QStringLiteral("Network Abort")));
    auto* channels = page->findChild<QComboBox*>(QStringLiteral("comboBoxRecordChannel"));
    ASSERT_TRUE(channels->isVisibleTo(page));
    EXPECT_EQ(g_currentDevice.deviceChannelCount, channels->count());
    EXPECT_FALSE(sim.RaiseAbnormalEvent(0, devsim::DeviceSimulator::AbnormalEvent::NetworkAbort));
    ASSERT_TRUE(WaitUntil([&] { return sim.Observe(0).linksNow > 0; }, 15000)) << "the library logs in again";
    enable->setChecked(true);
    channels->setCurrentIndex(1);
    page->findChild<QCheckBox*>(QStringLiteral("checkBoxEnableRecord"))->setChecked(true);
    ASSERT_TRUE(WaitUntil([&] { return LoginState(g_currentDevice.deviceId) == LOGIN_STATE_LOGGED_IN; }, 15000));
    dialog->okButton()->click();
    ASSERT_EQ(2u, saves.size());
    ASSERT_TRUE(WaitUntil([&] { return KeptBlock(0, SETWERK_CMD_ABNORMAL_ALARM, -1) == saves[1].record; }, 15000));
    const QByteArray kept = KeptBlock(0, SETWERK_CMD_ABNORMAL_ALARM, -1);
    EXPECT_EQ(1, kept[4704]);
    EXPECT_EQ(0x3, Int32At(kept, 4708)) << "channel 1 as the device had it, and channel 2";
    EXPECT_EQ(1, kept[3128]) << "the other events as saved before";
    const int logins = sim.Observe(0).loginsAccepted;
    EXPECT_TRUE(sim.RaiseAbnormalEvent(0, devsim::DeviceSimulator::AbnormalEvent::NetworkAbort));
    EXPECT_TRUE(WaitUntil([&] { return sim.Observe(0).loginsAccepted > logins; }, 15000))
        << "the dropped link is noticed and the library logs in again";
    EXPECT_FALSE(sim.RaiseAbnormalEvent(0, devsim::DeviceSimulator::AbnormalEvent::IpConflict));
}

} // namespace
