// The disk dialog on the real library with simulated devices: the storage
// page lists the disks of the device's site entry, record schedules saved
// for Monday and for "All days" are kept by the device and read back as
// saved, the snapshot schedule likewise, and the device's log records each
// save.

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTimeEdit>
#include <QToolButton>

#include "CDiskConfig.h"
#include "CDiskSettingConfig.h"
#include "CFancyDialog.h"
#include "CRecordConfig.h"
#include "CSnapConfig.h"
#include "PageHarness.h"
#include "RemoteSiteTest.h"
#include "setwerk_records.h"
#include "system/CLogInfoDevice.h"
#include "system/CSystemInfoConfig.h"

namespace {

// Drives the disk dialog from the window down to the simulated device and checks a schedule save
// at several places: the record the page sent, the block the device then holds, and the entry in
// the device's log. BindCamera goes first, then Open, then Show for a schedule tab; after a save
// Kept waits for the block, in which SectionInt finds an integer by day and section. Schedules are
// entered through the row widgets, and the record test opens the dialog again to see the device's
// copy come back. ConfigLog goes over to the system dialog, so it is the last step.
constexpr int kCamera = 1;  // the site's device of type 2

class DiskConfigSite : public RemoteSiteTest {
protected:
    void AdjustSite(devsim::SiteSpec& s) override
    {
        devsim::DeviceSpec& camera = s.devices[kCamera];
        camera.deviceType = CDiskSettingConfig::kStorageDeviceType;
        camera.disksGiven = true;
        // Type, total and free megabytes of each partition. The sums are 500 + 1600 + 4096 = 6196
        // MB in total and 100 + 1024 + 4096 = 5220 MB free, shown by the page as 6.05GB and
        // 5.10GB.
        camera.disks = {{{0, 500, 100}, {0, 1600, 1024}}, {{4, 4096, 4096}}};
    }

    // Binds the window to the camera and opens the disk dialog as function 28
    // is opened; its storage page loaded.
    CDiskSettingConfig* Open()
    {
        // BindCamera has to come first: the type checked below is that of the current device, and
        // the tabs depend on it. The checks are EXPECTs because an ASSERT cannot leave a function
        // that returns a value; a null result tells the caller to stop.
        window->onFunctionSelected(CDeviceConfigWidget::kDiskFunction);
        auto* dialog = qobject_cast<CDiskSettingConfig*>(window->functionDialog(CDeviceConfigWidget::kDiskFunction));
        EXPECT_NE(nullptr, dialog);
        EXPECT_EQ(CDiskSettingConfig::kStorageDeviceType, g_currentDevice.deviceType);
        if (!dialog || !dialog->diskPage())
            return nullptr;
        // A timeout is recorded as a failure, but the dialog is still returned.
        EXPECT_TRUE(WaitUntil([&] { return dialog->diskPage()->isRecordLoaded(); }, 10000)) << Toast().toStdString();
        return dialog;
    }
    // Makes `page` the current tab and waits for its record.
    bool Show(CDiskSettingConfig* dialog, CConfigPageBase* page)
    {
        dialog->tabWidget()->setCurrentWidget(page);
        return WaitUntil([&] { return page->isRecordLoaded(); }, 10000);
    }
    bool BindCamera()
    {
        host->show();
        BindTo(kCamera);
        return WaitForCapabilities();
    }
    // Sets schedule row `row` of `page` to begin - end with the kinds given.
    static void SetRow(CConfigPageBase* page, int row, QTime begin, QTime end, bool general, bool detect, bool alarm)
    {
        // Rows count from 1 and the sections of the record from 0, so row 2 ends up in section 1.
        // The widgets are found by object name, so the names in the form and these patterns must
        // agree.
        page->findChild<QTimeEdit*>(QStringLiteral("timeEditBegin%1").arg(row))->setTime(begin);
        page->findChild<QTimeEdit*>(QStringLiteral("timeEditEnd%1").arg(row))->setTime(end);
        page->findChild<QCheckBox*>(QStringLiteral("checkBoxGeneral%1").arg(row))->setChecked(general);
        page->findChild<QCheckBox*>(QStringLiteral("checkBoxDetect%1").arg(row))->setChecked(detect);
        page->findChild<QCheckBox*>(QStringLiteral("checkBoxAlarm%1").arg(row))->setChecked(alarm);
    }
    static QComboBox* Week(CConfigPageBase* page) { return page->findChild<QComboBox*>(QStringLiteral("comboBoxWeek")); }
    // Waits until the device keeps what the last save sent.
    bool Kept(uint32_t command, QByteArray* kept)
    {
        // Compares the whole block with the latest save, so after a second save the block of the
        // first does not satisfy the wait unless the two are equal. The list is tested for
        // emptiness first because back() needs an element.
        const bool same = WaitUntil([&] { return !saves.empty() && KeptBlock(kCamera, command, 0) == saves.back().record; },
                                    10000);
        *kept = KeptBlock(kCamera, command, 0);
        // After a timeout *kept holds whatever the device has by then, so the result has to be
        // checked before the bytes are used.
        return same;
    }
    // The texts of the configuration entries of the device's log since `since`.
    QStringList ConfigLog(const QDateTime& since, int atLeast)
    {
        window->onFunctionSelected(CDeviceConfigWidget::kSystemFunction);
        auto* dialog = qobject_cast<CSystemInfoConfig*>(window->functionDialog(CDeviceConfigWidget::kSystemFunction));
        CLogInfoDevice* log = dialog ? dialog->logPage() : nullptr;
        if (!log)
            return {};
        // The search covers one hour from `since`, so everything the test saves has to fall within
        // it.
        log->findChild<QDateTimeEdit*>(QStringLiteral("endTimeEdit"))->setDateTime(since.addSecs(3600));
        log->findChild<QDateTimeEdit*>(QStringLiteral("beginTimeEdit"))->setDateTime(since);
        log->findChild<QComboBox*>(QStringLiteral("typeCombo"))->setCurrentIndex(2);  // configuration
        auto* search = log->findChild<QToolButton*>(QStringLiteral("searchButton"));
        search->click();
        // Both conditions must hold: enough rows, and an enabled search button. A timeout is not
        // reported here; the texts found so far are returned and the caller's count shows what is
        // absent.
        WaitUntil([&] { return log->logModel()->rowCount() >= atLeast && search->isEnabled(); }, 15000);
        QStringList texts;
        for (int row = 0; row < log->logModel()->rowCount(); ++row)
            texts << log->logModel()->item(row, 4)->text();
        dialog->onCancel();
        return texts;
    }
};

// Reads one integer of a schedule block, where a day is 6 sections of 28 bytes, 168 in all. `word`
// is 4 for the begin hour, 16 for the end hour and 20 for the end minute. With the sections at 24,
// the end hour of Monday's first section is at 24 + 168 * 1 + 28 * 0 + 16 = 208.
int SectionInt(const QByteArray& r, int sections, int day, int section, int word)
{
    return Int32At(r, sections + 168 * day + 28 * section + word);
}

TEST_F(DiskConfigSite, TheStoragePageListsTheDisksOfTheSiteEntry)
{
    ASSERT_TRUE(BindCamera());
    CDiskSettingConfig* dialog = Open();
    ASSERT_NE(nullptr, dialog);
    QStringList tabs;
    for (int i = 0; i < dialog->tabWidget()->count(); ++i)
        tabs << dialog->tabWidget()->tabText(i);
    EXPECT_EQ(QStringList({"Disk", "Record", "Snap"}), tabs);
    // Type 32 is the storage record; opening the dialog has asked for it just once.
    EXPECT_EQ(1, ReadsOfType(32));
    QStandardItemModel* m = dialog->diskPage()->model();
    ASSERT_EQ(4, m->rowCount());
    auto cell = [&](int row, int column) { return m->item(row, column)->text(); };
    EXPECT_EQ(QStringList({"All", "--", "6.05GB", "5.10GB"}),
              QStringList({cell(0, 0), cell(0, 1), cell(0, 3), cell(0, 4)}));
    // The label is disk and partition, both counted from 1. Below 1024 MB a size stays in
    // megabytes; in the next row 1600 / 1024 = 1.5625 gives 1.56GB.
    EXPECT_EQ(QStringList({"1-1", "Read/Wirte", "Normal", "500MB", "100MB"}),
              QStringList({cell(1, 0), cell(1, 1), cell(1, 2), cell(1, 3), cell(1, 4)}));
    EXPECT_EQ(QStringList({"1-2", "1.56GB", "1.00GB"}), QStringList({cell(2, 0), cell(2, 3), cell(2, 4)}));
    EXPECT_EQ(QStringList({"2-1", "Snapshot", "4.00GB", "4.00GB"}),
              QStringList({cell(3, 0), cell(3, 1), cell(3, 3), cell(3, 4)}));
    const QDateTime end = QDateTime::fromString(cell(1, 6), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    EXPECT_TRUE(end.isValid()) << cell(1, 6).toStdString();
    // Ten minutes are allowed either way, as secsTo is negative when the end of the recording lies
    // ahead of the current time.
    EXPECT_LE(qAbs(end.secsTo(QDateTime::currentDateTime())), 600) << "recorded until now";
    EXPECT_TRUE(cell(3, 5).isEmpty()) << "an empty partition holds no recordings";

    // Apply and OK on the storage tab send nothing.
    dialog->applyButton()->click();
    dialog->okButton()->click();
    EXPECT_TRUE(saves.empty());
    EXPECT_FALSE(dialog->frame()->isVisible());

    // A device of another type: the dialog opens without tabs.
    BindTo(2);
    ASSERT_TRUE(WaitForCapabilities());
    window->onFunctionSelected(CDeviceConfigWidget::kDiskFunction);
    // The same dialog object serves the other device, so the tabs it had for the camera must be
    // gone.
    EXPECT_EQ(0, dialog->tabWidget()->count());
    dialog->okButton()->click();
    EXPECT_TRUE(saves.empty());
}

TEST_F(DiskConfigSite, RecordSchedulesForMondayAndForAllDaysReadBackAsSaved)
{
    ASSERT_TRUE(BindCamera());
    // One second of slack: a save logged in whole seconds, say 10:00:05 for 10:00:05.7, would
    // still fall after the start of the search.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    CDiskSettingConfig* dialog = Open();
    ASSERT_NE(nullptr, dialog);
    CRecordConfig* page = dialog->recordPage();
    ASSERT_TRUE(Show(dialog, page));
    EXPECT_EQ(CScheduleConfigPage::kAllDays, Week(page)->currentIndex()) << "the device records all week";
    // A QTime cannot hold 24:00, so the end of the day in the record is shown as 23:59.
    EXPECT_EQ(QTime(23, 59), page->findChild<QTimeEdit*>(QStringLiteral("timeEditEnd1"))->time());

    // Monday: 08:00 to 18:30, general and detection recording.
    Week(page)->setCurrentIndex(1);
    SetRow(page, 1, QTime(8, 0), QTime(18, 30), true, true, false);
    dialog->applyButton()->click();
    ASSERT_EQ(1u, saves.size());
    EXPECT_EQ(33, saves[0].type);
    QByteArray kept;
    ASSERT_TRUE(Kept(SETWERK_CMD_RECORD, &kept));
    EXPECT_EQ(8, SectionInt(kept, 24, 1, 0, 4));
    EXPECT_EQ(18, SectionInt(kept, 24, 1, 0, 16));
    EXPECT_EQ(30, SectionInt(kept, 24, 1, 0, 20));
    // Kinds are bits: general 1, alarm 2, detection 4. A day has six masks of 4 bytes, so Monday's
    // begin at 1200 + 24 = 1224; the masks themselves follow the sections, at 24 + 7 * 168 = 1200.
    EXPECT_EQ(1 | 4, Int32At(kept, 1200 + 24 * 1));
    // The page was on "All days" before Monday was chosen, so this makes sure that Monday's new
    // times did not reach the other days.
    for (int day : {0, 2, 3, 4, 5, 6}) {
        EXPECT_EQ(24, SectionInt(kept, 24, day, 0, 16)) << "day " << day << " still ends at 24:00";
        EXPECT_EQ(0, SectionInt(kept, 24, day, 0, 20)) << "day " << day;
    }

    // Opened again: Monday reads back as saved.
    dialog->onCancel();
    dialog = Open();
    ASSERT_TRUE(Show(dialog, page));
    // The days now differ, so the list opens on the weekday of the run, whichever it is; Monday is
    // then chosen explicitly.
    EXPECT_EQ(CScheduleConfigPage::today(), Week(page)->currentIndex());
    Week(page)->setCurrentIndex(1);
    EXPECT_EQ(QTime(8, 0), page->findChild<QTimeEdit*>(QStringLiteral("timeEditBegin1"))->time());
    EXPECT_EQ(QTime(18, 30), page->findChild<QTimeEdit*>(QStringLiteral("timeEditEnd1"))->time());
    EXPECT_TRUE(page->findChild<QCheckBox*>(QStringLiteral("checkBoxDetect1"))->isChecked());
    EXPECT_FALSE(page->findChild<QCheckBox*>(QStringLiteral("checkBoxAlarm1"))->isChecked());

    // All days: 06:00 to the end of the day, general recording only; OK.
    Week(page)->setCurrentIndex(CScheduleConfigPage::kAllDays);
    // 23:59 is stored as 24:00, and the detection kind set for Monday goes away, which leaves mask
    // 1 for row 1 of every day.
    SetRow(page, 1, QTime(6, 0), QTime(23, 59), true, false, false);
    dialog->okButton()->click();
    ASSERT_EQ(2u, saves.size());
    ASSERT_TRUE(Kept(SETWERK_CMD_RECORD, &kept));
    for (int day = 0; day < 7; ++day) {
        EXPECT_EQ(6, SectionInt(kept, 24, day, 0, 4)) << day;
        EXPECT_EQ(24, SectionInt(kept, 24, day, 0, 16)) << day;
        EXPECT_EQ(0, SectionInt(kept, 24, day, 0, 20)) << day;
        EXPECT_EQ(1, Int32At(kept, 1200 + 24 * day)) << day;
    }
    // With the seven days equal again, the list has to come back to "All days" instead of today.
    dialog = Open();
    ASSERT_TRUE(Show(dialog, page));
    EXPECT_EQ(CScheduleConfigPage::kAllDays, Week(page)->currentIndex());
    EXPECT_EQ(QTime(6, 0), page->findChild<QTimeEdit*>(QStringLiteral("timeEditBegin1"))->time());
    dialog->onCancel();

    const QStringList log = ConfigLog(before, 2);
    // One entry for Apply and one for OK.
    EXPECT_EQ(2, log.count(QStringLiteral("[Save Config]Record"))) << log.join(", ").toStdString();
}

TEST_F(DiskConfigSite, TheSnapshotScheduleIsKeptByTheDevice)
{
    ASSERT_TRUE(BindCamera());
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    CDiskSettingConfig* dialog = Open();
    ASSERT_NE(nullptr, dialog);
    CSnapConfig* page = dialog->snapPage();
    ASSERT_TRUE(Show(dialog, page));
    EXPECT_TRUE(page->findChild<QRadioButton*>(QStringLiteral("radioButtonClose"))->isChecked());
    EXPECT_FALSE(page->findChild<QTimeEdit*>(QStringLiteral("timeEditBegin1"))->isEnabled()) << "off: rows greyed";
    // In automatic mode the rows are enabled, and the mode word at offset 8 becomes 2.
    page->findChild<QRadioButton*>(QStringLiteral("radioButtonAuto"))->click();
    page->findChild<QLineEdit*>(QStringLiteral("lineEditPreRecord"))->setText(QStringLiteral("10"));
    Week(page)->setCurrentIndex(3);  // Wednesday
    SetRow(page, 2, QTime(12, 0), QTime(13, 0), false, false, true);
    dialog->applyButton()->click();
    QByteArray kept;
    ASSERT_TRUE(Kept(SETWERK_CMD_SNAPSHOT, &kept));
    EXPECT_EQ(34, saves.back().type);
    EXPECT_EQ(10, Int32At(kept, 0));
    EXPECT_EQ(2, Int32At(kept, 8)) << "automatic";
    // Row 2 is section 1 of Wednesday: its begin hour is at 12 + 168 * 3 + 28 + 4 = 548 and its
    // mask at 1188 + 72 + 4 = 1264.
    EXPECT_EQ(12, SectionInt(kept, 12, 3, 1, 4));
    EXPECT_EQ(13, SectionInt(kept, 12, 3, 1, 16));
    EXPECT_EQ(2, Int32At(kept, 1188 + 24 * 3 + 4)) << "alarm pictures";
    dialog->onCancel();

    const QStringList log = ConfigLog(before, 1);
    EXPECT_EQ(1, log.count(QStringLiteral("[Save Config]Snapshot"))) << log.join(", ").toStdString();
}

}  // namespace
