// The motion, video-loss and alarm-output pages on the real library with
// simulated devices: a motion region drawn in the region editor over the
// device's own snapshot raises motion alarms only where the picture moves,
// video loss raises its alarm when the channel goes dark, and an alarm
// output set to "Manual" is on in the device.

#include <QCheckBox>
#include <QDir>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>

#include "CAlarmOutputConfig.h"
#include "CAreaSelect.h"
#include "CCaptureDialog.h"
#include "CVDMotionDetect.h"
#include "CVDVideoLoss.h"
#include "CVideoDetectConfig.h"
#include "MotionRegion.h"
#include "PageHarness.h"
#include "RemoteSiteTest.h"
#include "setwerk_records.h"

namespace {

constexpr int kCamera = 1;          // a one-channel camera of the four-device site
constexpr int kOutputDevice = 2;    // made a device of type 2 with ten alarm outputs
constexpr int kSimIoAlarm = 1;      // the device's message type of an alarm input

struct Tip {
    int type;
    bool on;
};

class AlarmDetectionSite : public RemoteSiteTest {
protected:
    void AdjustSite(devsim::SiteSpec& s) override
    {
        s.devices[kOutputDevice].deviceType = 2;
        s.devices[kOutputDevice].alarmOut = 10;
    }
    void SetUp() override
    {
        RemoteSiteTest::SetUp();
        AlarmSettings settings;
        settings.DeviceID = 0;
        for (int type : {ALARM_MOTION, ALARM_VIDEO_LOSS, ALARM_IO})
            settings.Items[type].Enable = true;
        ASSERT_EQ(1, Tessel_Client_SetAlarmSettings(0, &settings));
        // The library's thread announces alarms: they are noted on this thread.
        QObject::connect(client, &CClient::alarmTip, &receiver,
                         [this](int, int type, bool on, QDateTime) { tips.append({type, on}); });
    }
    // Opens the alarm dialog as the "Alarm" button does, on the tab of `page`, loaded.
    template <class Page>
    Page* OpenTab(Page* (CVideoDetectConfig::*which)() const)
    {
        window->onFunctionSelected(CDeviceConfigWidget::kAlarmFunction);
        dialog = qobject_cast<CVideoDetectConfig*>(window->functionDialog(CDeviceConfigWidget::kAlarmFunction));
        if (!dialog || !(dialog->*which)())
            return nullptr;
        Page* page = (dialog->*which)();
        dialog->tabWidget()->setCurrentWidget(page);
        return WaitUntil([&] { return page->isRecordLoaded(); }, 10000) ? page : nullptr;
    }
    int TipsOf(int type, bool on) const
    {
        int n = 0;
        for (const Tip& t : tips)
            n += t.type == type && t.on == on;
        return n;
    }
    // Opens the region editor over the device's snapshot, clears the grid,
    // marks rows `first`..`last` and takes the region with OK; saves with the dialog's OK.
    void DrawRegionAndSave(CVDMotionDetect* page, int first, int last)
    {
        page->findChild<QToolButton*>(QStringLiteral("toolButtonRegionSetting"))->click();
        CAreaSelect* editor = page->areaSelect();
        ASSERT_TRUE(WaitUntil([&] { return editor->isVisible(); }, 15000)) << "the snapshot arrives";
        motion_region::MarkRows(editor, first, last);
        const int rows = editor->grid()->rows(), columns = editor->grid()->columns();
        editor->findChild<QToolButton*>(QStringLiteral("toolButtonOK"))->click();
        for (int i = 0; i < rows; ++i)
            ASSERT_EQ(i >= first && i <= last ? (1u << columns) - 1 : 0u, editor->rowMask(i)) << i;
        const size_t before = saves.size();
        dialog->okButton()->click();
        ASSERT_EQ(before + 1, saves.size());
        ASSERT_TRUE(WaitUntil(
            [&] { return KeptBlock(kCamera, SETWERK_CMD_MOTION_ALARM, 0) == saves.back().record; }, 10000));
    }

    QObject receiver;
    QVector<Tip> tips;
    CVideoDetectConfig* dialog = nullptr;
};

TEST_F(AlarmDetectionSite, MotionAlarmsFollowTheRegionDrawnOverTheSnapshot)
{
    host->show();
    Tile tile;
    GuiSignalLog pictures(client, &CClient::resolutionChanged);
    const int32_t id = LiveDevice(kCamera, 0, &tile);
    ASSERT_TRUE(WaitUntil([&] { return pictures.count() > 0; }, 10000)) << "window 0 shows the camera";
    window->onBindDeviceChannel(0, id, 0);
    ASSERT_TRUE(WaitForCapabilities());
    ASSERT_TRUE(WaitUntil([&] { return sim.Observe(kCamera).alarmListenersNow > 0; }, 10000));
    CVDMotionDetect* page = OpenTab(&CVideoDetectConfig::motionPage);
    ASSERT_NE(nullptr, page);
    EXPECT_EQ(QStringLiteral("Motion Detect"), dialog->tabWidget()->tabText(0));
    auto* enable = page->findChild<QCheckBox*>(QStringLiteral("checkBoxEnable"));
    auto* region = page->findChild<QToolButton*>(QStringLiteral("toolButtonRegionSetting"));
    EXPECT_FALSE(enable->isChecked()) << "motion detection is off from the factory";
    EXPECT_FALSE(region->isEnabled());
    enable->setChecked(true);
    EXPECT_TRUE(region->isEnabled()) << "the device's 22 x 18 grid";

    // The editor shows the device's real snapshot under its 18 x 22 grid.
    // The moving box runs along rows 13-16.
    ASSERT_NO_FATAL_FAILURE(DrawRegionAndSave(page, 13, 16));
    const QPixmap& picture = page->areaSelect()->grid()->picture();
    EXPECT_EQ(QSize(704, 576), picture.size()) << qPrintable(page->areaSelect()->grid()->picturePath());
    ASSERT_TRUE(page->areaSelect()->grid()->picturePath().startsWith(CCaptureDialog::captureFolder()));
    EXPECT_FALSE(QFile::exists(page->areaSelect()->grid()->picturePath()));
    EXPECT_TRUE(QDir(CCaptureDialog::captureFolder()).entryList({QStringLiteral("*.bmp")}, QDir::Files).isEmpty())
        << "the editor's background is no snapshot of the operator's";
    EXPECT_EQ(18, page->areaSelect()->grid()->rows());
    EXPECT_EQ(22, page->areaSelect()->grid()->columns());
    ASSERT_TRUE(WaitUntil([&] { return TipsOf(ALARM_MOTION, true) >= 1; }, 10000));
    EXPECT_TRUE(sim.InMotion(kCamera, 0));

    // A region over the still middle of the picture: the alarm ends and none begins.
    dialog->show();
    dialog->tabWidget()->setCurrentWidget(page);
    ASSERT_TRUE(WaitUntil([&] { return page->isRecordLoaded(); }, 10000));
    EXPECT_TRUE(enable->isChecked());
    ASSERT_NO_FATAL_FAILURE(DrawRegionAndSave(page, 5, 9));
    ASSERT_TRUE(WaitUntil([&] { return TipsOf(ALARM_MOTION, false) >= 1; }, 10000));
    const int starts = TipsOf(ALARM_MOTION, true);
    // The end came from the device's check of the new region; a device
    // message sent after it arrives behind anything that check sent.
    EXPECT_FALSE(sim.InMotion(kCamera, 0));
    sim.RaiseAlarm(kCamera, 0, kSimIoAlarm, 0);
    ASSERT_TRUE(WaitUntil([&] { return TipsOf(ALARM_IO, true) >= 1; }, 10000));
    EXPECT_EQ(starts, TipsOf(ALARM_MOTION, true));
    dialog->onCancel();
}

TEST_F(AlarmDetectionSite, VideoLossRaisesItsAlarmOnlyWhenEnabled)
{
    host->show();
    BindTo(kCamera);
    ASSERT_TRUE(WaitForCapabilities());
    ASSERT_TRUE(WaitUntil([&] { return sim.Observe(kCamera).alarmListenersNow > 0; }, 10000));
    CVDVideoLoss* page = OpenTab(&CVideoDetectConfig::videoLossPage);
    ASSERT_NE(nullptr, page);
    EXPECT_EQ(QStringLiteral("Video Loss"), dialog->tabWidget()->tabText(2));
    auto* enable = page->findChild<QCheckBox*>(QStringLiteral("checkBoxEnable"));
    ASSERT_TRUE(enable->isChecked()) << "on from the factory";
    const QByteArray answered(page->record().data(), page->record().size());

    // Off: the channel goes dark and the device says nothing.
    enable->setChecked(false);
    dialog->applyButton()->click();
    ASSERT_TRUE(WaitUntil(
        [&] { return KeptBlock(kCamera, SETWERK_CMD_VIDEO_LOSS_ALARM, 0) == saves.back().record; }, 10000));
    EXPECT_EQ(0, saves.back().record[20]);
    for (int offset : ChangedOffsets(answered, saves.back().record))
        EXPECT_TRUE(offset == 20 || offset == 24 + 1468) << "only the enable byte and the link flag: " << offset;
    EXPECT_FALSE(sim.LoseVideo(kCamera, 0, true));
    EXPECT_FALSE(sim.LoseVideo(kCamera, 0, false));

    // On: the same loss raises the alarm the program shows, and its end.
    enable->setChecked(true);
    dialog->okButton()->click();
    ASSERT_TRUE(WaitUntil(
        [&] { return KeptBlock(kCamera, SETWERK_CMD_VIDEO_LOSS_ALARM, 0) == saves.back().record; }, 10000));
    EXPECT_EQ(0, TipsOf(ALARM_VIDEO_LOSS, true));
    // The program shows the alarms of a device that a window shows: window 0 plays it.
    Tile tile;
    ASSERT_EQ(Tessel_Client_CreatePlayWindow(0, tile.handle(), kLivePlayWindow), 0);
    client->startPreview(0, 0, 1);
    ASSERT_TRUE(WaitUntil([&] { return sim.Observe(kCamera).liveStreamsNow == 1; }, 10000));
    EXPECT_EQ("ok\n", sim.Control("video-loss " + std::to_string(kCamera + 1) + " 1 begin"));
    ASSERT_TRUE(WaitUntil([&] { return TipsOf(ALARM_VIDEO_LOSS, true) == 1; }, 10000));
    EXPECT_TRUE(sim.LoseVideo(kCamera, 0, false));
    ASSERT_TRUE(WaitUntil([&] { return TipsOf(ALARM_VIDEO_LOSS, false) == 1; }, 10000));
}

TEST_F(AlarmDetectionSite, ManualOutputIsOnInTheDeviceAndOutputsBeyondEightAreKept)
{
    host->show();
    const int32_t id = LoggedInDevice(kOutputDevice);
    deviceTypes[id] = sim.device(kOutputDevice).deviceType;
    window->onBindDeviceChannel(0, id, 0);
    ASSERT_TRUE(WaitForCapabilities());
    CAlarmOutputConfig* page = OpenTab(&CVideoDetectConfig::alarmOutputPage);
    ASSERT_NE(nullptr, page);
    EXPECT_EQ(QStringLiteral("Alarm Output"), dialog->tabWidget()->tabText(dialog->tabWidget()->indexOf(page)));
    EXPECT_EQ(8, page->shownOutputs()) << "ten outputs, the first eight shown";
    EXPECT_TRUE(page->findChild<QCheckBox*>(QStringLiteral("checkBox8"))->isVisibleTo(page));
    EXPECT_TRUE(page->modeButton(1, CAlarmOutputConfig::Auto)->isChecked());
    const QByteArray answered(page->record().data(), page->record().size());

    page->modeButton(1, CAlarmOutputConfig::Manual)->click();
    page->modeButton(2, CAlarmOutputConfig::Closed)->click();
    dialog->okButton()->click();
    ASSERT_EQ(47, saves.back().type);
    ASSERT_TRUE(WaitUntil([&] { return KeptBlock(kOutputDevice, SETWERK_CMD_ALARM_OUT, -1) == saves.back().record; },
                          10000));
    const QByteArray& saved = saves.back().record;
    EXPECT_EQ(1, Int32At(saved, 16));
    EXPECT_EQ(2, Int32At(saved, 24));
    for (int offset : ChangedOffsets(answered, saved))
        EXPECT_TRUE(offset >= 16 && offset < 16 + 8 * 8) << "outputs 9 and 10 and the head kept: " << offset;
    const std::vector<devsim::DetectionWatch::Output> outputs = sim.AlarmOutputs(kOutputDevice);
    ASSERT_EQ(10u, outputs.size());
    EXPECT_EQ(1, outputs[0].mode);
    EXPECT_TRUE(outputs[0].on);
    EXPECT_FALSE(outputs[1].on);
    const std::string state = sim.Control("outputs " + std::to_string(kOutputDevice + 1));
    EXPECT_NE(std::string::npos, state.find("output 1: manual, on\n")) << state;
    EXPECT_NE(std::string::npos, state.find("output 2: closed, off\n")) << state;

    // Read again, the device's state shows in the status row.
    page = OpenTab(&CVideoDetectConfig::alarmOutputPage);
    ASSERT_NE(nullptr, page);
    EXPECT_TRUE(page->findChild<QCheckBox*>(QStringLiteral("checkBox1"))->isChecked());
    EXPECT_FALSE(page->findChild<QCheckBox*>(QStringLiteral("checkBox2"))->isChecked());
    EXPECT_TRUE(page->modeButton(1, CAlarmOutputConfig::Manual)->isChecked());
    dialog->onCancel();
}

}  // namespace
