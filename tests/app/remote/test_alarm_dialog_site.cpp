// The alarm dialog on the real library with simulated devices: the blind
// page read from the device, edited and saved through the dialog's OK, the
// device keeping exactly what changed, and the device raising a blind alarm
// only while its kept record and schedule allow it.

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QTime>
#include <QToolButton>

#include <cstring>

#include "CAlarmPeriod.h"
#include "CVDBlindDetect.h"
#include "CVideoDetectConfig.h"
#include "LinkageBlock.h"
#include "PageHarness.h"
#include "RemoteSiteTest.h"
#include "setwerk_records.h"

namespace {

using namespace AlarmLinkage;


class AlarmDialogSite : public RemoteSiteTest {
protected:
    // Opens the alarm dialog as the "Alarm" button does; its blind page loaded.
    CVideoDetectConfig* OpenAlarmDialog()
    {
        window->onFunctionSelected(CDeviceConfigWidget::kAlarmFunction);
        auto* dialog = window->findChild<CVideoDetectConfig*>();
        if (!dialog || !dialog->blindPage())
            return nullptr;
        CVDBlindDetect* page = dialog->blindPage();
        dialog->tabWidget()->setCurrentWidget(page);
        return WaitUntil([&] { return page->isRecordLoaded(); }, 10000) ? dialog : nullptr;
    }
    // Sets section 1 of every day to `from`-`to` (hours), enabled, through the
    // page's schedule editor, and takes it over.
    static void ScheduleEveryDay(CVDBlindDetect* page, int from, int to)
    {
        page->linkage()->toolButtonPeriodSetting->click();
        CAlarmPeriod* editor = page->linkage()->schedule();
        editor->findChild<QComboBox*>(QStringLiteral("comboBoxWeek"))->setCurrentIndex(CAlarmPeriod::kAllDays);
        editor->findChild<QCheckBox*>(QStringLiteral("checkBoxTime1"))->setChecked(true);
        editor->findChild<QLineEdit*>(QStringLiteral("lineEditBeginHour1"))->setText(QString::number(from));
        editor->findChild<QLineEdit*>(QStringLiteral("lineEditBeginMinter1"))->setText(QStringLiteral("0"));
        editor->findChild<QLineEdit*>(QStringLiteral("lineEditEndHour1"))->setText(QString::number(to));
        editor->findChild<QLineEdit*>(QStringLiteral("lineEditEndMinter1"))->setText(QStringLiteral("0"));
        editor->findChild<QToolButton*>(QStringLiteral("toolButtonOK"))->click();
    }
};

TEST_F(AlarmDialogSite, BlindDetectionSavedThroughTheDialogArmsTheDevice)
{
    AlarmSettings settings;
    settings.DeviceID = 0;
    settings.Items[ALARM_BLIND].Enable = true;
    ASSERT_EQ(1, Tessel_Client_SetAlarmSettings(0, &settings));
    host->show();
    BindTo(0);
    ASSERT_TRUE(WaitForCapabilities());
    CVideoDetectConfig* dialog = OpenAlarmDialog();
    ASSERT_NE(nullptr, dialog);
    EXPECT_EQ(QStringLiteral("Blind Detect"), dialog->tabWidget()->tabText(1)) << "after motion detection";
    CVDBlindDetect* page = dialog->blindPage();
    const QByteArray answered(page->record().data(), page->record().size());
    ASSERT_EQ(3, page->linkage()->comboBoxRecordChannel->count()) << "the recorder's three channels";
    EXPECT_EQ(2, page->linkage()->comboBoxAlarmOutChannel->count());
    EXPECT_TRUE(page->linkage()->comboBoxTourChannel->isVisibleTo(page));

    // Enabled, recording channel 2, armed all day.
    page->findChild<QCheckBox*>(QStringLiteral("checkBoxEnable"))->setChecked(true);
    page->linkage()->comboBoxRecordChannel->setCurrentIndex(1);
    page->linkage()->checkBoxEnableRecord->setChecked(true);
    ScheduleEveryDay(page, 0, 24);
    dialog->okButton()->click();
    ASSERT_EQ(1u, saves.size());
    EXPECT_EQ(44, saves[0].type);
    ASSERT_TRUE(WaitUntil([&] { return KeptBlock(0, SETWERK_CMD_SHELTER_ALARM, 0) == saves[0].record; }, 10000));
    const QByteArray kept = KeptBlock(0, SETWERK_CMD_SHELTER_ALARM, 0);
    EXPECT_EQ(1, kept[20]);
    EXPECT_EQ(0x3, Int32At(kept, 28 + kRecordMask)) << "its own channel and channel 2";
    for (int offset : ChangedOffsets(answered, kept))
        EXPECT_TRUE(offset == 20 || (offset >= 28 && offset < 28 + 20) ||
                    (offset >= 28 + kSchedule && offset < 28 + kSchedule + kScheduleBytes) ||
                    offset == 28 + kLinkFlag)
            << offset;

    // Covering the camera now raises the blind alarm the program shows in
    // the window that shows the device (window 0 plays it).
    Tile tile;
    ASSERT_EQ(Tessel_Client_CreatePlayWindow(0, tile.handle(), kLivePlayWindow), 0);
    client->startPreview(0, 0, 1);
    ASSERT_TRUE(WaitUntil([&] { return sim.Observe(0).liveStreamsNow == 1; }, 10000));
    ASSERT_TRUE(WaitUntil([&] { return sim.Observe(0).alarmListenersNow > 0; }, 10000));
    // The library's thread announces alarms: they are counted on this thread.
    struct Tip {
        int type;
        bool on;
    };
    QVector<Tip> tips;
    QObject receiver;
    QObject::connect(client, &CClient::alarmTip, &receiver,
                     [&](int, int type, bool on, QDateTime) { tips.append({type, on}); });
    ASSERT_TRUE(sim.CoverCamera(0, 0, true));
    ASSERT_TRUE(WaitUntil([&] { return tips.count() >= 1; }, 10000));
    EXPECT_EQ(int(ALARM_BLIND), tips.first().type);
    EXPECT_TRUE(tips.first().on);
    ASSERT_TRUE(sim.CoverCamera(0, 0, false));
    ASSERT_TRUE(WaitUntil([&] { return tips.count() >= 2; }, 10000));

    // With the schedule moved away from now, the same cover raises nothing.
    dialog->show();
    dialog->tabWidget()->setCurrentWidget(page);
    ASSERT_TRUE(WaitUntil([&] { return page->isRecordLoaded(); }, 10000));
    const int hour = QTime::currentTime().hour();
    const int from = hour < 20 ? hour + 2 : 0, to = hour < 20 ? hour + 3 : 1;
    ScheduleEveryDay(page, from, to);
    dialog->applyButton()->click();
    ASSERT_EQ(2u, saves.size());
    ASSERT_TRUE(WaitUntil([&] { return KeptBlock(0, SETWERK_CMD_SHELTER_ALARM, 0) == saves[1].record; }, 10000));
    const int before = tips.count();
    EXPECT_FALSE(sim.CoverCamera(0, 0, true));
    EXPECT_EQ(before, tips.count());
    dialog->onCancel();
}

}  // namespace
