// The alarm-input page without a device: which entry the head and the bound
// channel pick, what a save writes into it (and nothing else), the sensor
// type of the local entry only, the hidden pairs carried through, and the
// enable box's reach.

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cstring>

#include "CAlarmInputConfig.h"
#include "CAlarmPeriod.h"
#include "CVideoDetectConfig.h"
#include "LinkageBlock.h"
#include "PageHarness.h"

namespace {

using namespace AlarmLinkage;
using P = CAlarmInputConfig;

// Builds 51508-byte records from a seeded byte pattern, applies them to the page and compares what
// a save sends with what went in, offset by offset. Pattern bytes make a stray write visible,
// while the fields the page shows get plausible values. The fixture binds a device of type 2
// through global state, and tests about camera entries move the bound channel before they apply
// the record. The last test leaves the page and drives the whole alarm dialog, where tabs are
// chosen anew at each show.
void SetInt32At(QByteArray& b, int offset, int32_t v) { memcpy(b.data() + offset, &v, 4); }
int IpcEntry(int i) { return P::kIpcEntries + P::kEntryBytes * i; }

// A record of pattern bytes with a plausible head and shown entries.
QByteArray Record(int localPresent, int ipcChannels, int localChannels, uint32_t seed = 3)
{
    // The seed fixes the pattern, so two calls with equal arguments give equal records and a
    // failing offset can be reproduced.
    QByteArray r = PatternRecord(51508, seed);
    for (int flag : {P::kPhoneReport, P::kAlarmTypeSelectable, P::kFtp, P::kWriteLog, P::kPtz, P::kRecord,
                     P::kSnapshot})
        r[flag] = 1;
    SetInt32At(r, P::kLocalAlarmPresent, localPresent);
    SetInt32At(r, P::kIpcChannelCount, ipcChannels);
    SetInt32At(r, P::kLocalChannelCount, localChannels);
    SetInt32At(r, P::kAlarmOutCount, 2);
    // One loop fills the camera entries and the local one, which works because the local entry
    // lies a whole number of entry sizes after the first camera entry.
    for (int at = P::kIpcEntries; at <= P::kLocalEntry; at += P::kEntryBytes) {
        r[at] = 1;
        SetInt32At(r, at + P::kSensorType, 0);
        const int block = at + P::kLinkage;
        // These bytes drive two-row combo boxes; a pattern byte outside 0 and 1 would select no
        // row, so they are set to 0.
        for (int b : {kShowMessage, kSendEmail, kWriteLog, kBuzzer, kFtpUpload, kPhoneReport})
            r[block + b] = 0;
        for (int i = 0; i < kMaxChannels; ++i) {
            // Each channel has an 8-byte link: the action kind first, its number 4 bytes later.
            // Kind 1 with number 5 is a preset link.
            SetInt32At(r, block + kPtzLinks + 8 * i, 1);
            SetInt32At(r, block + kPtzLinks + 8 * i + 4, 5);
        }
        SetInt32At(r, block + kRecordDelay, 10);
        SetInt32At(r, block + kAlarmOutDelay, 20);
        SetInt32At(r, block + kInterval, 45);
        r[block + kMobileMsg] = 1;
        // The value 7 is unlikely to arise from a combo box row by accident, so finding it again
        // after a save shows that the byte was carried through.
        r[block + kMultiMedia] = 7;
    }
    return r;
}

// True for the bytes a save of the entry at `entry` may change (masks and
// their enables, linkFlag, the on/off bytes, the enable and sensor type;
// all of them inside the entry).
bool InEntry(int offset, int entry) { return offset >= entry && offset < entry + P::kEntryBytes; }

class AlarmInputPage : public ::testing::Test {
protected:
    // Declared ahead of the page, so the binding is in place when the page is built and is
    // released only after the page is destroyed.
    ScopedBinding binding{7, 0, 2};
    P page;
    QComboBox* selector() { return Child<QComboBox>(page, "comboBoxAlarmType"); }
};

// With a local alarm present and no camera channels, the selector gets one row. Pattern bytes
// inside the entry may still be normalised by the save, so changes are tested for their place and
// not for being absent.
TEST_F(AlarmInputPage, LocalOnlyShowsAndSavesTheLocalEntry)
{
    const QByteArray r = Record(1, 0, 4);
    const SaveResult s = SaveUntouched(page, r);
    ASSERT_TRUE(s.sent);
    EXPECT_EQ(46, s.type);
    ASSERT_EQ(1, selector()->count());
    EXPECT_EQ(QStringLiteral("Local Alarm"), selector()->itemText(0));
    for (int offset : s.changed)
        EXPECT_TRUE(InEntry(offset, P::kLocalEntry)) << offset;
    EXPECT_EQ(QStringLiteral("45"), page.linkage()->lineEditInterval->text());
    EXPECT_EQ(45, Int32At(s.record, P::kLocalEntry + P::kLinkage + kInterval));
    // The hidden pairs show their bytes and go back as read.
    EXPECT_FALSE(Child<QComboBox>(page, "comboBoxMobileMsg")->isVisibleTo(&page));
    EXPECT_EQ(1, Child<QComboBox>(page, "comboBoxMobileMsg")->currentIndex());
    EXPECT_EQ(r[P::kLocalEntry + P::kLinkage + kMobileMsg], s.record[P::kLocalEntry + P::kLinkage + kMobileMsg]);
    EXPECT_EQ(r[P::kLocalEntry + P::kLinkage + kMultiMedia], s.record[P::kLocalEntry + P::kLinkage + kMultiMedia]);
    // Device type 2: "Show Message" is hidden and its byte written as shown.
    EXPECT_FALSE(Child<QComboBox>(page, "comboBoxShowMessage")->isVisibleTo(&page));
}

TEST_F(AlarmInputPage, BoundChannelPicksTheIpCameraEntry)
{
    // The camera entry is the bound channel less the local channels: 6 - 4 = 2. The channel is
    // moved after the page was built, so the page has to read it when the record is applied.
    g_currentDevice.boundChannel = 6;
    const QByteArray r = Record(0, 4, 4);
    page.applyRecord(r.constData(), r.size());
    ASSERT_EQ(1, selector()->count());
    EXPECT_EQ(QStringLiteral("IPC Alarm"), selector()->itemText(0));
    EXPECT_EQ(2, page.ipcEntryIndex());
    // Pins the byte position of entry 2, which the checks below use as a plain number.
    EXPECT_EQ(3148, IpcEntry(2));
    Child<QComboBox>(page, "comboBoxFTP")->setCurrentIndex(1);
    Child<QCheckBox>(page, "checkBoxEnable")->setChecked(false);
    // The sensor type of a camera's alarm is not stored.
    Child<QComboBox>(page, "comboBoxType")->setCurrentIndex(1);
    // Compares against the record without applying it again, so the edits made above are still in
    // the form when it is saved.
    const SaveResult s = SaveAgainst(page, r);
    ASSERT_TRUE(s.sent);
    for (int offset : s.changed)
        EXPECT_TRUE(InEntry(offset, 3148)) << offset;
    EXPECT_EQ(1, s.record[3148 + P::kLinkage + kFtpUpload]);
    EXPECT_EQ(0, s.record[3148]);
    EXPECT_EQ(0, Int32At(s.record, 3148 + P::kSensorType));
    // The FTP row was changed while the camera entry was shown, so the local entry's own FTP byte
    // must not follow it.
    EXPECT_EQ(r[P::kLocalEntry + P::kLinkage + kFtpUpload], s.record[P::kLocalEntry + P::kLinkage + kFtpUpload]);
}

TEST_F(AlarmInputPage, ChannelsBelowOrBeyondTheDigitalOnesOfferNoCameraAlarm)
{
    // Channel 2 lies below the 4 local channels, and channel 36 gives index 36 - 4 = 32, one past
    // the last of 32 entries (0 to 31).
    for (int channel : {2, 4 + 32}) {
        g_currentDevice.boundChannel = channel;
        const QByteArray r = Record(0, 4, 4);
        const SaveResult s = SaveUntouched(page, r);
        EXPECT_EQ(0, selector()->count()) << channel;
        // An empty selector must not disable the page or block its save: the record still goes
        // out, unchanged.
        EXPECT_TRUE(page.isEnabled());
        ASSERT_TRUE(s.sent);
        EXPECT_TRUE(s.changed.isEmpty()) << "nothing shown, the record goes back as read";
    }
}

TEST_F(AlarmInputPage, BothOfferedSwitchingDropsEditsAndSavesTheShownEntryOnly)
{
    // Bound channel 5 gives camera entry 5 - 4 = 1, and the record also has a local alarm, so both
    // rows are offered with the local one first.
    g_currentDevice.boundChannel = 5;
    const QByteArray r = Record(1, 4, 4);
    page.applyRecord(r.constData(), r.size());
    ASSERT_EQ(2, selector()->count());
    EXPECT_EQ(0, selector()->currentIndex());
    EXPECT_EQ(QStringLiteral("IPC Alarm"), selector()->itemText(1));
    // "Normal Open" on the local entry, then away to the camera's entry and back: dropped.
    Child<QComboBox>(page, "comboBoxType")->setCurrentIndex(1);
    // Changing the row reloads the form from the record. The pending sensor type is lost here and
    // is not written to the entry being left.
    selector()->setCurrentIndex(1);
    SaveResult s = SaveAgainst(page, r);
    for (int offset : s.changed)
        EXPECT_TRUE(InEntry(offset, IpcEntry(1))) << offset;
    // The local sensor type is still the 0 that the record was built with, which proves that the
    // edit was dropped.
    EXPECT_EQ(0, Int32At(s.record, P::kLocalEntry + P::kSensorType));

    // Read again: the local entry is shown; "Normal Open" there saves 1.
    page.applyRecord(r.constData(), r.size());
    // Applying a record puts the selector back on its first row, even though the camera row was
    // chosen before.
    EXPECT_EQ(0, selector()->currentIndex());
    Child<QComboBox>(page, "comboBoxType")->setCurrentIndex(1);
    s = SaveAgainst(page, r);
    EXPECT_EQ(1, Int32At(s.record, P::kLocalEntry + P::kSensorType));
    for (int offset : s.changed)
        EXPECT_TRUE(InEntry(offset, P::kLocalEntry)) << offset;
}

TEST_F(AlarmInputPage, HiddenSelectorSavesToTheLocalEntry)
{
    g_currentDevice.boundChannel = 5;
    QByteArray r = Record(1, 4, 4);
    // With this byte at 0 the selector is hidden. A camera entry exists for channel 5, yet the
    // save has to go to the local entry.
    r[P::kAlarmTypeSelectable] = 0;
    page.applyRecord(r.constData(), r.size());
    EXPECT_FALSE(selector()->isVisibleTo(&page));
    Child<QCheckBox>(page, "checkBoxEnable")->setChecked(false);
    const SaveResult s = SaveAgainst(page, r);
    // The record was built with every entry enabled, so a 0 here can only come from the cleared
    // box.
    EXPECT_EQ(0, s.record[P::kLocalEntry]);
}

TEST_F(AlarmInputPage, ScheduleTakenOverGoesToTheShownEntryOnly)
{
    g_currentDevice.boundChannel = 5;
    const QByteArray r = Record(1, 4, 4);
    page.applyRecord(r.constData(), r.size());
    // The camera entry must be chosen before the editor opens, since the schedule taken over
    // belongs to the entry on show.
    selector()->setCurrentIndex(1);
    Child<QToolButton>(page, "toolButtoPeriodSetting")->click();
    CAlarmPeriod* editor = page.linkage()->schedule();
    editor->findChild<QCheckBox*>(QStringLiteral("checkBoxTime1"))->setChecked(true);
    editor->findChild<QLineEdit*>(QStringLiteral("lineEditBeginHour1"))->setText(QStringLiteral("3"));
    editor->findChild<QToolButton*>(QStringLiteral("toolButtonOK"))->click();
    // Copies the page's working record with no save in between: the editor's OK alone has to
    // change it.
    const QByteArray now(page.record().data(), page.record().size());
    // No weekday is picked, so the editor works on today's row. The check therefore allows the
    // whole schedule of the entry and not one day of it.
    for (int offset : ChangedOffsets(r, now))
        EXPECT_TRUE(offset >= IpcEntry(1) + P::kLinkage + kSchedule &&
                    offset < IpcEntry(1) + P::kLinkage + kSchedule + kScheduleBytes)
            << offset;
    // Without this check the loop above would also pass if OK had changed nothing at all.
    EXPECT_FALSE(ChangedOffsets(r, now).isEmpty());
}

TEST_F(AlarmInputPage, EnableBoxGreysTheEntryButNotTheSelector)
{
    g_currentDevice.boundChannel = 5;
    const QByteArray r = Record(1, 4, 4);
    page.applyRecord(r.constData(), r.size());
    auto* enable = Child<QCheckBox>(page, "checkBoxEnable");
    enable->setChecked(false);
    for (const char* name : {"comboBoxType", "labelType", "comboBoxRecordChannel", "comboBoxBuzzer", "labelBuzzer",
                             "toolButtoPeriodSetting", "checkBoxEnableRecord", "lineEditInterval",
                             "lineEditAlarmOutDelay", "lineEditRecordDelay", "lineEditPTZActivitionParam", "label"})
        EXPECT_FALSE(Child<QWidget>(page, name)->isEnabled()) << name;
    // These stay usable while the entry is off: the box so that it can be switched on again, the
    // selector so that the other entry can be reached.
    for (const char* name : {"checkBoxEnable", "labelAlarmType", "comboBoxAlarmType"})
        EXPECT_TRUE(Child<QWidget>(page, name)->isEnabled()) << name;
    enable->setChecked(true);
    EXPECT_TRUE(Child<QWidget>(page, "comboBoxType")->isEnabled());
    EXPECT_TRUE(Child<QWidget>(page, "toolButtoPeriodSetting")->isEnabled());
}

// The tests find controls by object name, so the names must match the form letter for letter, odd
// spellings included.
TEST_F(AlarmInputPage, FormKeepsItsNamesAndHidesItsOwnButtons)
{
    EXPECT_EQ(QStringLiteral("CAlarmInputConfig"), page.windowTitle());
    EXPECT_EQ(QStringLiteral("Interval"), Child<QLabel>(page, "label")->text());
    EXPECT_EQ(QStringLiteral("Seconds"), Child<QLabel>(page, "label_2")->text());
    EXPECT_EQ(QStringLiteral("Period"), Child<QLabel>(page, "labelPeriod")->text());
    EXPECT_EQ(QStringLiteral("Setting"), Child<QToolButton>(page, "toolButtoPeriodSetting")->text());
    EXPECT_EQ(2, Child<QComboBox>(page, "comboBoxType")->count());
    // isHidden() is true only for a widget hidden by itself. Children of a page that was never
    // shown would not count as hidden for that reason alone.
    for (const char* name : {"toolButtonApply", "toolButtonOK", "toolButtonCancel"})
        EXPECT_TRUE(Child<QToolButton>(page, name)->isHidden()) << name;
}

} // namespace

namespace {

// The alarm-input and abnormal-event tabs: only for devices of type 2, the
// first with alarm inputs, in the dialog's fixed order.
TEST(AlarmDialogTabs, AlarmInputAndAbnormalEventsFollowTheDeviceType)
{
    ScopedBinding binding(11, 0, 2);
    uint8_t caps[kCapabilityRecordBytes] = {};
    // The device holds a pointer to this array, so the bytes set afterwards are seen by the dialog
    // without assigning it again.
    g_currentDevice.capabilities = caps;
    caps[kCapBlindDetect] = 1;
    caps[kCapAlarmOutput] = 1;
    g_currentDevice.alarmInputCount = 0;
    g_currentDevice.alarmChannelCount = 0;
    QWidget host;
    CVideoDetectConfig dialog(&host);
    // Reads the tabs in their order, so the comparisons below check the sequence as well as the
    // set.
    auto tabTexts = [&] {
        QStringList texts;
        for (int i = 0; i < dialog.tabWidget()->count(); ++i)
            texts << dialog.tabWidget()->tabText(i);
        return texts;
    };
    dialog.show();
    // Blind detection follows its capability byte and the exception tab follows type 2; only the
    // alarm-input tab also needs a count.
    EXPECT_EQ(QStringList({"Blind Detect", "Exception Handing"}), tabTexts()) << "no alarm inputs counted";
    dialog.onCancel();
    g_currentDevice.alarmInputCount = 2;
    dialog.show();
    EXPECT_EQ(QStringList({"Blind Detect", "Alarm Input", "Exception Handing"}), tabTexts());
    EXPECT_EQ(0, dialog.tabWidget()->currentIndex());
    dialog.onCancel();
    // A count below 0 counts only on a device without channels.
    g_currentDevice.alarmInputCount = -1;
    g_currentDevice.deviceChannelCount = 0;
    dialog.show();
    EXPECT_EQ(3, dialog.tabWidget()->count());
    dialog.onCancel();
    // Type 3 loses both tabs although two alarm inputs are counted, so the type outranks the
    // count.
    g_currentDevice.deviceType = 3;
    g_currentDevice.alarmInputCount = 2;
    dialog.show();
    EXPECT_EQ(QStringList({"Blind Detect"}), tabTexts());
    dialog.onCancel();
}

} // namespace
