// The alarm pages without a device: the weekly schedule editor, the linkage
// block's controls on a block of their own, the blind-detection page's byte
// contract and the alarm dialog's tab rules.

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "CAlarmPeriod.h"
#include "CFancyDialog.h"
#include "CVDBlindDetect.h"
#include "CVideoDetectConfig.h"
#include "LinkageBlock.h"
#include "PageHarness.h"

namespace {

using namespace AlarmLinkage;

// Feeds pattern bytes into the schedule editor, the linkage controls and the blind-detection page,
// works their widgets by object name, and compares the resulting bytes with the originals. Pattern
// data exposes writes outside the fields a control owns. The schedule editor holds a working copy
// that its OK hands on and its Cancel restores; the linkage block takes it over into the record it
// was filled from, while its other controls reach a record only through a store. The dialog test
// at the end changes capability bytes between shows, because the tabs are rebuilt each time.
void SetInt32At(QByteArray& b, int offset, int32_t v) { memcpy(b.data() + offset, &v, 4); }
// Byte offset of a schedule field: 7 fields of 4 bytes make a 28-byte section, and 6 sections make
// a 168-byte day. Day 0 is Sunday. The fields are enable, begin hour, minute and second, then end
// hour, minute and second. The end hour of Monday's second section is at 168 + 28 + 16 = 212.
int Field(int day, int section, int field) { return day * 168 + section * 28 + field * 4; }

template <typename W>
W* Find(QWidget* parent, const char* name)
{
    W* w = parent->findChild<W*>(QString::fromLatin1(name));
    // A function that returns a value cannot use ASSERT, so a name that is not found is recorded
    // as a failure here, with the name in the message.
    EXPECT_NE(nullptr, w) << name;
    return w;
}

// ---- the schedule editor ----

// True for the enables, hours and minutes of Monday's sections 1-4 (the
// editor writes every shown section of the day it edits, never the seconds).
bool ShownMondayField(int offset)
{
    // Undoes Field() for Monday. Offset 212 gives 44 within the day, 44 % 28 = 16 and 16 / 4 = 4,
    // the end hour; offset 180 gives field 3, a second, and is refused.
    const int inDay = offset - 168, field = (inDay % 28) / 4;
    return inDay >= 0 && inDay < 4 * 28 && field != 3 && field != 6;
}

// Holds the schedule as handed in next to an editor that works on its own copy, so every test can
// compare edited bytes with the originals.
class ScheduleEditor : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Sections 5 and 6 and all seconds keep pattern bytes. The editor does not show them, so
        // any write to them can be noticed.
        schedule = PatternRecord(CAlarmPeriod::kScheduleBytes, 7);
        // Plausible times in the shown sections; the rest stays a pattern.
        for (int d = 0; d < 7; ++d)
            for (int s = 0; s < 4; ++s) {
                SetInt32At(schedule, Field(d, s, 0), (d + s) % 2);
                // Hours depend on the day, so a copy from the wrong day shows up. Day 2, section
                // index 1 becomes enabled, 03:11 to 14:30.
                SetInt32At(schedule, Field(d, s, 1), d + s);
                SetInt32At(schedule, Field(d, s, 2), 10 + s);
                SetInt32At(schedule, Field(d, s, 4), 12 + d);
                SetInt32At(schedule, Field(d, s, 5), 30);
            }
        editor.setAlarmPeriod(RecordView(schedule.data(), schedule.size()));
    }
    QLineEdit* Edit(const char* name) { return Find<QLineEdit>(&editor, name); }
    QComboBox* Week() { return Find<QComboBox>(&editor, "comboBoxWeek"); }
    // Every byte of the working schedule outside the editable fields is as handed in.
    void ExpectCarriedThrough()
    {
        // Walks all 6 sections of all 7 days and compares only the two hidden sections and the two
        // seconds fields. Tests that edit call this last.
        const QByteArray& now = editor.alarmPeriod();
        for (int d = 0; d < 7; ++d)
            for (int s = 0; s < 6; ++s)
                for (int f = 0; f < 7; ++f)
                    if (s >= 4 || f == 3 || f == 6)
                        EXPECT_EQ(Int32At(schedule, Field(d, s, f)), Int32At(now, Field(d, s, f))) << d << s << f;
    }
    QByteArray schedule;
    CAlarmPeriod editor;
};

TEST_F(ScheduleEditor, FormAndTodayAndNullSchedule)
{
    EXPECT_EQ(QStringLiteral("PeriodSettingDlg"), editor.objectName());
    EXPECT_EQ(8, Week()->count());
    EXPECT_EQ(QStringLiteral("All days"), Week()->itemText(7));
    // Qt counts Monday as 1 and Sunday as 7; the remainder turns Sunday into 0 and leaves the
    // other days, matching the row order of the box.
    const int today = QDate::currentDate().dayOfWeek() % 7;
    EXPECT_EQ(today, Week()->currentIndex());
    // The end hour was set to 12 + day, so this proves that the shown day's data was loaded: a
    // Wednesday shows 15.
    EXPECT_EQ(QString::number(12 + today), Edit("lineEditEndHour1")->text());
    EXPECT_FALSE(Find<QCheckBox>(&editor, "checkBoxTime5")->isVisibleTo(&editor));
    EXPECT_TRUE(Find<QCheckBox>(&editor, "checkBoxTime4")->isVisibleTo(&editor));

    CAlarmPeriod empty;
    // A null view is accepted and stands for a schedule of zeros, with every section off and all
    // times at 0.
    empty.setAlarmPeriod(RecordView());
    EXPECT_EQ(QByteArray(CAlarmPeriod::kScheduleBytes, '\0'), empty.alarmPeriod());
    EXPECT_EQ(QStringLiteral("0"), Find<QLineEdit>(&empty, "lineEditBeginMinter3")->text());
    EXPECT_FALSE(Find<QCheckBox>(&empty, "checkBoxTime2")->isChecked());
}

TEST_F(ScheduleEditor, TimesAreNormalisedAndWrittenToTheShownDay)
{
    Week()->setCurrentIndex(1);  // Monday
    // Hour 30 is cut to 24, and the minute beside it, 11 until now, falls to 0 so that no time
    // goes past 24:00.
    Edit("lineEditBeginHour2")->setText(QStringLiteral("30"));
    EXPECT_EQ(QStringLiteral("24"), Edit("lineEditBeginHour2")->text());
    EXPECT_EQ(QStringLiteral("0"), Edit("lineEditBeginMinter2")->text());
    Edit("lineEditEndMinter3")->setText(QStringLiteral("75"));
    EXPECT_EQ(QStringLiteral("59"), Edit("lineEditEndMinter3")->text());
    // An emptied field counts as 0 and is shown as 0.
    Edit("lineEditEndHour1")->setText(QString());
    EXPECT_EQ(QStringLiteral("0"), Edit("lineEditEndHour1")->text());
    // OK has not been clicked: each edit goes into the working copy at once.
    const QByteArray& now = editor.alarmPeriod();
    EXPECT_EQ(24, Int32At(now, Field(1, 1, 1)));
    EXPECT_EQ(0, Int32At(now, Field(1, 1, 2)));
    EXPECT_EQ(59, Int32At(now, Field(1, 2, 5)));
    EXPECT_EQ(0, Int32At(now, Field(1, 0, 4)));
    EXPECT_EQ(Int32At(schedule, Field(2, 1, 1)), Int32At(now, Field(2, 1, 1))) << "other days untouched";
    ExpectCarriedThrough();
}

// Two guards are tested: the validator stops a typed sign, and the clamp catches text set by code,
// which a validator does not hold back.
TEST_F(ScheduleEditor, NoNegativeHourOrMinuteIsStored)
{
    Week()->setCurrentIndex(1);  // Monday
    for (const char* name : {"lineEditBeginHour2", "lineEditEndMinter3"}) {
        QString typed = QStringLiteral("-5");
        // The validator takes the text and cursor position by reference, so both have to be
        // variables.
        int pos = 2;
        EXPECT_EQ(QValidator::Invalid, Edit(name)->validator()->validate(typed, pos)) << name << ": no sign";
    }
    Edit("lineEditBeginHour2")->setText(QStringLiteral("5"));
    Edit("lineEditEndMinter3")->setText(QStringLiteral("-7"));  // not typed: set from elsewhere
    EXPECT_EQ(QStringLiteral("0"), Edit("lineEditEndMinter3")->text());
    const QByteArray& now = editor.alarmPeriod();
    EXPECT_EQ(5, Int32At(now, Field(1, 1, 1)));
    EXPECT_EQ(0, Int32At(now, Field(1, 2, 5)));
}

TEST_F(ScheduleEditor, AllDaysWritesEveryDay)
{
    // The row for all days shows Sunday's values, since there is no single day to show.
    Week()->setCurrentIndex(CAlarmPeriod::kAllDays);
    // A box writes only the four enables of every day.
    Find<QCheckBox>(&editor, "checkBoxTime1")->setChecked(!Find<QCheckBox>(&editor, "checkBoxTime1")->isChecked());
    const bool on = Find<QCheckBox>(&editor, "checkBoxTime1")->isChecked();
    for (int d = 0; d < 7; ++d) {
        EXPECT_EQ(on ? 1 : 0, Int32At(editor.alarmPeriod(), Field(d, 0, 0))) << d;
        // End hours differ from day to day (12 to 18), so a box that also copied the times would
        // be caught here.
        EXPECT_EQ(Int32At(schedule, Field(d, 0, 4)), Int32At(editor.alarmPeriod(), Field(d, 0, 4))) << "times not written";
    }
    // An edit writes sections 1-4 of the shown (Sunday's) view into all days.
    Edit("lineEditBeginHour4")->setText(QStringLiteral("8"));
    for (int d = 0; d < 7; ++d)
        for (int s = 0; s < 4; ++s) {
            // Only section 4 has the typed 8. Sections 1 to 3 take Sunday's begin hours 0, 1 and 2
            // on every day, so the days' own hours are lost.
            EXPECT_EQ(s == 3 ? 8 : Int32At(schedule, Field(0, s, 1)), Int32At(editor.alarmPeriod(), Field(d, s, 1)));
            EXPECT_EQ(Int32At(schedule, Field(0, s, 4)), Int32At(editor.alarmPeriod(), Field(d, s, 4)));
        }
    ExpectCarriedThrough();
}

// Nothing is edited here: OK on this row is enough to spread Sunday's shown fields, enables
// included, over the week.
TEST_F(ScheduleEditor, OkOnAllDaysCopiesSundayAndSignals)
{
    int taken = 0;
    QObject::connect(&editor, &CAlarmPeriod::getAlarmPeriod, [&] { ++taken; });
    Week()->setCurrentIndex(CAlarmPeriod::kAllDays);
    Find<QToolButton>(&editor, "toolButtonOK")->click();
    EXPECT_EQ(1, taken);
    // Starts at day 1 because day 0 is the source of the copy.
    for (int d = 1; d < 7; ++d)
        for (int s = 0; s < 4; ++s)
            for (int f : {0, 1, 2, 4, 5})
                EXPECT_EQ(Int32At(schedule, Field(0, s, f)), Int32At(editor.alarmPeriod(), Field(d, s, f)));
    ExpectCarriedThrough();
}

TEST_F(ScheduleEditor, CancelRestoresByteForByteAndSaysNothing)
{
    int taken = 0;
    QObject::connect(&editor, &CAlarmPeriod::getAlarmPeriod, [&] { ++taken; });
    Week()->setCurrentIndex(CAlarmPeriod::kAllDays);
    Edit("lineEditBeginHour1")->setText(QStringLiteral("5"));
    Find<QCheckBox>(&editor, "checkBoxTime2")->click();
    // Makes sure that the edits reached the working copy; otherwise the comparison after Cancel
    // would prove nothing.
    ASSERT_NE(schedule, editor.alarmPeriod());
    Find<QToolButton>(&editor, "toolButtonCancel")->click();
    EXPECT_EQ(schedule, editor.alarmPeriod());
    EXPECT_EQ(0, taken);
}

TEST_F(ScheduleEditor, TimeLinePaintsTheSectionSpan)
{
    QByteArray one(CAlarmPeriod::kScheduleBytes, '\0');
    SetInt32At(one, Field(1, 0, 0), 1);
    SetInt32At(one, Field(1, 0, 1), 8);
    SetInt32At(one, Field(1, 0, 4), 17);
    // A section that ends before it begins is not wrapped round midnight on the time line, so this
    // row must stay empty.
    SetInt32At(one, Field(2, 0, 0), 1);  // 22:00-02:00 paints nothing
    SetInt32At(one, Field(2, 0, 1), 22);
    SetInt32At(one, Field(2, 0, 4), 2);
    editor.setAlarmPeriod(RecordView(one.data(), one.size()));
    // Grabbing renders the widget into a pixmap, so the editor need not be shown.
    const QImage shot = editor.grab().toImage();
    const QRect line = editor.timeLine();
    ASSERT_EQ(QSize(441, 171), line.size());
    // The height of 171 is shared by 7 days in whole pixels: 171 / 7 = 24 per row, with Sunday on
    // top.
    const int L = line.left(), W = line.width(), h = line.height() / 7;
    // A day is 1440 minutes wide. 08:00 is minute 480 and falls at 441 * 480 / 1440 = 147; 17:00
    // is minute 1020 and falls at 312 after rounding down.
    const int xs = L + W * 480 / 1440, xe = L + W * 1020 / 1440;
    const int y = line.top() + h + h / 2;  // inside Monday's row
    const QRgb green = qRgb(0, 128, 0);
    // The mask binds before the OR, so the alpha byte is dropped and then set to opaque, and only
    // the colour is compared. Both end pixels belong to the painted span.
    EXPECT_EQ(green, shot.pixel(xs, y) & 0xFFFFFF | 0xFF000000);
    EXPECT_EQ(green, shot.pixel(xe, y) & 0xFFFFFF | 0xFF000000);
    // One pixel to either side must be free, which pins the span exactly.
    EXPECT_NE(green, shot.pixel(xs - 1, y) & 0xFFFFFF | 0xFF000000);
    EXPECT_NE(green, shot.pixel(xe + 1, y) & 0xFFFFFF | 0xFF000000);
    for (int x = L + 1; x < L + W; x += 7)
        EXPECT_NE(green, shot.pixel(x, line.top() + 2 * h + h / 2) | 0xFF000000) << "Tuesday is empty at " << x;
}

// ---- the linkage block's controls ----

class LinkageControls : public ::testing::Test {
protected:
    // The head says which rows the controls offer. Tests change the head or the block first and
    // call Fill() afterwards, as nothing is loaded before that.
    void SetUp() override
    {
        block = PatternRecord(kBlockBytes, 3);
        head.record = head.snapshot = head.ptz = true;
        head.channels = 4;
        head.alarmOuts = 2;
    }
    // The view points into the block itself and not into a copy, so a schedule taken over later
    // appears directly in it.
    void Fill() { linkage->fill(head, RecordView(block.data(), block.size())); }
    QByteArray Stored()
    {
        // The two arrays share their bytes until out.data() detaches the copy. The store then
        // writes to the copy, and the block stays as it was read.
        QByteArray out = block;
        linkage->store(RecordView(out.data(), out.size()));
        return out;
    }
    ScopedBinding binding{7, 0, 0};
    QWidget page;
    LinkageBlockController* linkage = new LinkageBlockController(&page);
    LinkageHead head;
    QByteArray block;
};

TEST_F(LinkageControls, ChannelListMarksAChannelAndSetsItsBit)
{
    // The pattern's mask is cleared so that the bits seen later come from this test alone.
    SetInt32At(block, kRecordMask, 0);
    Fill();
    ASSERT_EQ(4, linkage->comboBoxRecordChannel->count());
    linkage->comboBoxRecordChannel->setCurrentIndex(2);
    linkage->checkBoxEnableRecord->setChecked(true);
    EXPECT_EQ(QStringLiteral("Channel3 Enable"), linkage->comboBoxRecordChannel->itemText(2));
    QByteArray out = Stored();
    // Row 2 stands for bit 2 of the mask: 1 << 2 = 4.
    EXPECT_EQ(4, Int32At(out, kRecordMask));
    EXPECT_EQ(1, out[kRecordEnable]);
    linkage->checkBoxEnableRecord->setChecked(false);
    EXPECT_EQ(QStringLiteral("Channel3"), linkage->comboBoxRecordChannel->itemText(2));
    out = Stored();
    EXPECT_EQ(0, Int32At(out, kRecordMask));
    EXPECT_EQ(0, out[kRecordEnable]);
    // The link flag stays 1 although the last channel was unmarked; it does not follow the mask
    // back to 0.
    EXPECT_EQ(1, out[kLinkFlag]);
    // Another channel marked: the row and the link flag are written.
    linkage->comboBoxRecordChannel->setCurrentIndex(1);
    linkage->checkBoxEnableRecord->setChecked(true);
    out = Stored();
    // Only bit 1 is set (1 << 1 = 2): the mark taken off channel 3 has not come back.
    EXPECT_EQ(2, Int32At(out, kRecordMask));
    EXPECT_EQ(1, out[kRecordEnable]);
    EXPECT_EQ(1, out[kLinkFlag]);
}

TEST_F(LinkageControls, PtzLinkKeepsItsNumberAcrossKinds)
{
    Fill();
    QComboBox* links = linkage->comboBoxPTZActivitionChannel;
    links->setCurrentIndex(1);
    linkage->comboBoxPTZActionOpr->setCurrentIndex(1);
    EXPECT_TRUE(linkage->lineEditPTZActivitionParam->isVisibleTo(&page));
    // The number is typed key by key and not set by code, so the path an operator uses is the one
    // tested.
    linkage->lineEditPTZActivitionParam->clear();
    QTest::keyClicks(linkage->lineEditPTZActivitionParam, QStringLiteral("7"));
    EXPECT_EQ(QStringLiteral("Channel2-Preset-7"), links->itemText(1));
    QByteArray out = Stored();
    // Links are 8 bytes each, so the second row begins at 8 with the kind, and its number follows
    // at 12.
    EXPECT_EQ(1, Int32At(out, kPtzLinks + 8));
    EXPECT_EQ(7, Int32At(out, kPtzLinks + 12));
    linkage->comboBoxPTZActionOpr->setCurrentIndex(0);
    EXPECT_EQ(QStringLiteral("Channel2-None"), links->itemText(1));
    EXPECT_FALSE(linkage->lineEditPTZActivitionParam->isVisibleTo(&page));
    out = Stored();
    EXPECT_EQ(0, Int32At(out, kPtzLinks + 8));
    // Choosing no action clears the kind only. The number 7 stays in the record, hidden but not
    // lost.
    EXPECT_EQ(7, Int32At(out, kPtzLinks + 12));
}

TEST_F(LinkageControls, AnUntouchedBlockTravelsBackAsRead)
{
    Fill();
    const QByteArray out = Stored();
    // The block is pure pattern, with values that no control would produce. They must survive, so
    // a store may not rewrite a field merely because it was filled.
    EXPECT_EQ(ChangedOffsets(block, out), QVector<int>{}) << "masks, enables, links, delays, switches and flag as read";
    // An edited delay is written, with the link flag.
    linkage->lineEditRecordDelay->setText(QStringLiteral("17"));
    const QByteArray edited = Stored();
    EXPECT_EQ(17, Int32At(edited, kRecordDelay));
    EXPECT_EQ(1, edited[kLinkFlag]);
}

TEST_F(LinkageControls, HeadDecidesWhatShows)
{
    head.alarmOuts = 0;
    head.channels = 1;
    head.writeLog = true;
    // A distinct delay for a row that is about to be hidden, so that a store which cleared or
    // replaced it would be seen.
    SetInt32At(block, kAlarmOutDelay, 123);
    Fill();
    EXPECT_FALSE(linkage->comboBoxAlarmOutChannel->isVisibleTo(&page));
    EXPECT_EQ(0, linkage->comboBoxAlarmOutChannel->count());
    // The tour row needs more than one channel; it is hidden at 1 and shown again at 2 below.
    EXPECT_FALSE(linkage->comboBoxTourChannel->isVisibleTo(&page));
    EXPECT_FALSE(linkage->onOffCombo[LinkageBlockController::Ftp]->isVisibleTo(&page));
    EXPECT_TRUE(linkage->onOffCombo[LinkageBlockController::WriteLog]->isVisibleTo(&page));
    EXPECT_TRUE(linkage->onOffCombo[LinkageBlockController::ShowMessage]->isVisibleTo(&page));
    QByteArray out = Stored();
    EXPECT_EQ(Int32At(block, kAlarmOutMask), Int32At(out, kAlarmOutMask)) << "a hidden row stays as read";
    EXPECT_EQ(block[kAlarmOutEnable], out[kAlarmOutEnable]);
    EXPECT_EQ(123, Int32At(out, kAlarmOutDelay));
    head.channels = 2;
    Fill();
    EXPECT_TRUE(linkage->comboBoxTourChannel->isVisibleTo(&page));
    // Covers the fixture's binding until the end of the test. The device type is read on the next
    // fill, so Fill() has to follow.
    ScopedBinding type2(7, 0, 2);
    Fill();
    EXPECT_FALSE(linkage->onOffCombo[LinkageBlockController::ShowMessage]->isVisibleTo(&page));
}

TEST_F(LinkageControls, AHeadOfMoreThanThirtyTwoChannelsNeverReachesTheSchedule)
{
    // A head of 20 bytes followed by the block, the layout that detection() reads its counts from.
    QByteArray record(20 + kBlockBytes, '\0');
    SetInt32At(record, 8, 40);
    SetInt32At(record, 12, 40);
    SetInt32At(record, 16, 1000);
    head = LinkageHead::detection(RecordView(record.data(), record.size()));
    // Masks have 32 bits and links take 8 bytes, so 32 rows fill 256 bytes. Forty rows would need
    // 320 and run into the fields that follow, hence the cut when the head is read.
    EXPECT_EQ(32, head.channels);
    EXPECT_EQ(32, head.alarmOuts);
    Fill();
    EXPECT_EQ(32, linkage->comboBoxPTZActivitionChannel->count());
    const QByteArray out = Stored();
    EXPECT_EQ(block.mid(kSchedule, kScheduleBytes), out.mid(kSchedule, kScheduleBytes));
}

TEST_F(LinkageControls, OnOffBytesOutsideTheirRangeShowNothingAndStayAsRead)
{
    block[kBuzzer] = 5;
    block[kSendEmail] = 0;
    Fill();
    // Index -1 means that no row is chosen; the store takes it as untouched and leaves the 5 in
    // place.
    EXPECT_EQ(-1, linkage->onOffCombo[LinkageBlockController::Buzzer]->currentIndex());
    EXPECT_EQ(0, linkage->onOffCombo[LinkageBlockController::SendEmail]->currentIndex());
    QByteArray out = Stored();
    EXPECT_EQ(5, out[kBuzzer]);
    EXPECT_EQ(0, out[kSendEmail]);
    linkage->onOffCombo[LinkageBlockController::Buzzer]->setCurrentIndex(1);
    out = Stored();
    EXPECT_EQ(1, out[kBuzzer]) << "what the operator picks is written";
}

TEST_F(LinkageControls, ScheduleIsTakenOnlyOnTheEditorsOk)
{
    Fill();
    // A copy taken before the editor opens, because OK changes the block in place.
    const QByteArray before = block.mid(kSchedule, kScheduleBytes);
    linkage->toolButtonPeriodSetting->click();
    CAlarmPeriod* editor = linkage->schedule();
    EXPECT_TRUE(editor->isVisible());
    // Picks Monday so that the outcome does not depend on the day the test is run.
    Find<QComboBox>(editor, "comboBoxWeek")->setCurrentIndex(1);
    Find<QLineEdit>(editor, "lineEditBeginHour1")->setText(QStringLiteral("3"));
    Find<QToolButton>(editor, "toolButtonCancel")->click();
    EXPECT_EQ(before, block.mid(kSchedule, kScheduleBytes));
    linkage->toolButtonPeriodSetting->click();
    Find<QComboBox>(editor, "comboBoxWeek")->setCurrentIndex(1);
    Find<QLineEdit>(editor, "lineEditBeginHour1")->setText(QStringLiteral("3"));
    Find<QToolButton>(editor, "toolButtonOK")->click();
    // No store has run. The editor's OK wrote through the view given to fill(), straight into the
    // block.
    EXPECT_EQ(3, Int32At(block, kSchedule + Field(1, 0, 1)));
    // Both arrays begin at the schedule, so the offsets are already relative to it, as
    // ShownMondayField() expects.
    for (int offset : ChangedOffsets(before, block.mid(kSchedule, kScheduleBytes)))
        EXPECT_TRUE(ShownMondayField(offset)) << offset;
}

// ---- the blind-detection page ----

// The offsets a save of the blind page may write: its own fields and the block's.
bool BlindPageWrites(int offset)
{
    // Turns the record offset into one within the linkage block; it is negative for the page's own
    // fields ahead of it.
    const int b = offset - CVDBlindDetect::kLinkage;
    // Byte 20 is the enable and bytes 24 to 27 the sensitivity. The schedule is left out, since it
    // changes only through its editor and a plain save must not touch it.
    return offset == 20 || (offset >= 24 && offset < 28) || (b >= 0 && b < 20) || (b >= 28 && b < kSchedule) ||
           (b >= kRecordEnable && b <= kBuzzer) || b == kFtpUpload || b == kWriteLog;
}

TEST(BlindPage, SaveWritesOnlyItsFieldsAndTheBlocks)
{
    ScopedBinding binding(11, 0, 0);
    ExpectPatternSavesWriteOnly<CVDBlindDetect>(44, 1580, BlindPageWrites);
    // A record as a device keeps it comes back as it was.
    QByteArray valid(1580, '\0');
    valid[1] = valid[2] = valid[4] = 1;
    SetInt32At(valid, 8, 4);
    SetInt32At(valid, 16, 1);
    valid[20] = 1;
    SetInt32At(valid, 24, 4);
    // 0x5 has bits 0 and 2 set, which marks channels 1 and 3.
    SetInt32At(valid, 28 + kRecordMask, 0x5);
    valid[28 + kRecordEnable] = 1;
    // The link at 8 belongs to the second channel: kind 2 is a cruise, and its number 9 lies 4
    // bytes on.
    SetInt32At(valid, 28 + kPtzLinks + 8, 2);
    SetInt32At(valid, 28 + kPtzLinks + 12, 9);
    valid[28 + kLinkFlag] = 1;
    CVDBlindDetect page;
    const SaveResult r = SaveUntouched(page, valid);
    // value(0) gives the first changed offset for the message, and 0 instead of an invalid access
    // when the list is empty.
    EXPECT_TRUE(r.changed.isEmpty()) << r.changed.value(0);
    EXPECT_EQ(QStringLiteral("Higher"), Find<QComboBox>(&page, "comboBoxSensitivity")->currentText());
    EXPECT_EQ(QStringLiteral("Channel2-Cruise-9"), page.linkage()->comboBoxPTZActivitionChannel->itemText(1));
}

TEST(BlindPage, EnableGovernsEveryOtherControl)
{
    ScopedBinding binding(11, 0, 0);
    CVDBlindDetect page;
    QByteArray record(1580, '\0');
    // Sensitivities are stored from 1, so 0 stands for none and the box must show no row.
    SetInt32At(record, 24, 0);
    page.applyRecord(record.constData(), record.size());
    auto* enable = Find<QCheckBox>(&page, "checkBoxEnable");
    EXPECT_TRUE(enable->isEnabled());
    EXPECT_FALSE(Find<QToolButton>(&page, "toolButtonPeriodSetting")->isEnabled());
    EXPECT_FALSE(Find<QComboBox>(&page, "comboBoxSensitivity")->isEnabled());
    // The schedule editor is a separate window, so it has to be disabled along with the button
    // that opens it.
    EXPECT_FALSE(page.linkage()->schedule()->isEnabled());
    EXPECT_EQ(-1, Find<QComboBox>(&page, "comboBoxSensitivity")->currentIndex());
    enable->setChecked(true);
    EXPECT_TRUE(Find<QToolButton>(&page, "toolButtonPeriodSetting")->isEnabled());
    EXPECT_TRUE(Find<QComboBox>(&page, "comboBoxBuzzer")->isEnabled());
    SaveResult r = SaveAgainst(page, record);
    // Enabling the page must not invent a sensitivity: with no row chosen, 0 is stored.
    EXPECT_EQ(0, Int32At(r.record, 24)) << "no sensitivity chosen";
    EXPECT_EQ(1, r.record[20]);
    Find<QComboBox>(&page, "comboBoxSensitivity")->setCurrentIndex(5);
    r = SaveAgainst(page, record);
    // Row index 5 is stored as 5 + 1 = 6.
    EXPECT_EQ(6, Int32At(r.record, 24));
}

TEST(BlindPage, ScheduleOkChangesTheRecordAtOnce)
{
    ScopedBinding binding(11, 0, 0);
    CVDBlindDetect page;
    const QByteArray record = PatternRecord(1580, 9);
    page.applyRecord(record.constData(), record.size());
    page.linkage()->toolButtonPeriodSetting->click();
    CAlarmPeriod* editor = page.linkage()->schedule();
    Find<QComboBox>(editor, "comboBoxWeek")->setCurrentIndex(1);
    Find<QLineEdit>(editor, "lineEditEndHour2")->setText(QStringLiteral("6"));
    Find<QToolButton>(editor, "toolButtonOK")->click();
    // Taken straight from the page's working record, with no save before it.
    const QByteArray now(page.record().data(), page.record().size());
    // The schedule begins at byte 316 of the record; 168 reaches Monday, 28 its second section and
    // 16 the end hour, so the value is at 528.
    EXPECT_EQ(6, Int32At(now, 316 + 168 + 28 + 16));
    for (int offset : ChangedOffsets(record, now))
        EXPECT_TRUE(ShownMondayField(offset - 316)) << offset;
}

TEST(BlindPage, AnAnswerForAnotherChannelChangesNothing)
{
    ScopedBinding binding(11, 1, 0);
    CVDBlindDetect page;
    QByteArray record(1580, '\0');
    record[20] = 1;
    // The page is bound to channel 1 of device 11, and this answer names channel 2. It must be
    // dropped, so the page still waits for its own record.
    page.onUpdateConfig(44, 11, 2);
    EXPECT_FALSE(page.isRecordLoaded());
    EXPECT_FALSE(Find<QCheckBox>(&page, "checkBoxEnable")->isChecked());
}

// ---- the alarm dialog's tabs ----

TEST(AlarmDialog, TabsFollowTheCapabilityBytes)
{
    ScopedBinding binding(11, 0, 0);  // not of type 2: no alarm-input or abnormal-event tab
    // The device keeps a pointer to this array; each later change of a byte takes effect at the
    // next show().
    uint8_t caps[kCapabilityRecordBytes] = {};
    g_currentDevice.capabilities = caps;
    QWidget host;
    CVideoDetectConfig dialog(&host);
    EXPECT_EQ(QStringLiteral("Alarm Config"), dialog.frame()->windowTitle());
    dialog.show();
    EXPECT_EQ(0, dialog.tabWidget()->count());
    // The page is not made with the dialog but when its tab is first needed, so callers have to
    // expect null.
    EXPECT_EQ(nullptr, dialog.blindPage());
    dialog.onOK();  // nothing to save, and it still closes
    EXPECT_FALSE(dialog.frame()->isVisible());

    caps[kCapBlindDetect] = 1;
    dialog.show();
    ASSERT_EQ(1, dialog.tabWidget()->count());
    EXPECT_EQ(QStringLiteral("Blind Detect"), dialog.tabWidget()->tabText(0));
    EXPECT_EQ(0, dialog.tabWidget()->currentIndex());
    CVDBlindDetect* first = dialog.blindPage();
    dialog.onCancel();
    // Closing takes the tabs out of the widget but does not delete the page, as the pointer
    // comparison at the end confirms.
    EXPECT_EQ(0, dialog.tabWidget()->count());
    caps[kCapBlindDetect] = 0;
    // The blind page exists by now, yet its tab must not return while the capability byte is 0.
    dialog.show();
    EXPECT_EQ(0, dialog.tabWidget()->count());
    caps[kCapBlindDetect] = 1;
    dialog.show();
    EXPECT_EQ(first, dialog.blindPage()) << "the page lives as long as the dialog";
    dialog.onCancel();
}

}  // namespace
