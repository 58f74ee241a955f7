// The abnormal-event page without a device: the offered events in their
// order and sections, a save that writes the shown event's section only,
// the lower limit, and the network event's record channels (kept as read
// while its row is hidden).

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <QValidator>

#include <cstring>

#include "CExceptionHandling.h"
#include "LinkageBlock.h"
#include "PageHarness.h"

namespace {

using namespace AlarmLinkage;
using P = CExceptionHandling;

// Copies the bytes with memcpy, so the offset needs no alignment; the caller must leave four bytes
// of room after it. data() detaches a shared array first, so a copy taken earlier keeps its old
// value.
void SetInt32At(QByteArray& b, int offset, int32_t v) { memcpy(b.data() + offset, &v, 4); }

// A pattern record offering every event, its on/off bytes 0 or 1.
QByteArray Record(uint32_t seed = 5)
{
    // Bytes that the lines below leave alone keep the pattern, so the saves are compared against
    // content that is not just zeros.
    QByteArray r = PatternRecord(7816, seed);
    for (int b = 0; b < 12; ++b)
        r[b] = 1;
    // The first byte of a section is its enable switch. It starts at 0, so ticking
    // "checkBoxEnable" later shows up as a change to 1. The block's five switches get 0 or 1 by
    // the parity of their offset.
    for (const P::EventInfo& e : P::kEvents) {
        r[e.section] = 0;
        for (int b : {kShowMessage, kSendEmail, kPhoneReport, kBuzzer, kWriteLog})
            r[e.block + b] = char(b % 2);
    }
    // Two digits, the longest number the limit field accepts.
    SetInt32At(r, P::kLowerLimit, 15);
    return r;
}

bool InSection(int offset, int event)
{
    // The event number is used as the index into kEvents, so the table must stay in the order of
    // the enumerators.
    const int at = P::kEvents[event].section;
    // The low-storage section is 20 bytes longer than the others. The end is exclusive: a
    // 1556-byte section at 6260 covers 6260 to 7815, the last byte of the record.
    const int end = event == P::StorageLow ? at + 1576 : at + 1556;
    return offset >= at && offset < end;
}

class ExceptionPage : public ::testing::Test {
protected:
    // This body runs after binding and page are built, so the page has to look up the channel
    // count when it is filled, not in its constructor. The destructor sets the global back to 0 so
    // that later tests don't inherit four channels.
    ExceptionPage() { g_currentDevice.deviceChannelCount = 4; }
    ~ExceptionPage() override { g_currentDevice.deviceChannelCount = 0; }
    // Declared before the page, so the binding exists while the page is constructed and is still
    // there when it is destroyed.
    ScopedBinding binding{7, 0, 2};
    P page;
    QComboBox* events() { return Child<QComboBox>(page, "comboBoxExceptionHandlingEvent"); }
    // findText gives -1 for a text that is not offered, which clears the selection instead of
    // failing; a test that depends on the choice should check shownEvent() or a widget afterwards.
    void Select(const char* text) { events()->setCurrentIndex(events()->findText(QString::fromLatin1(text))); }
};

TEST_F(ExceptionPage, EventsInOrderAndASaveWritesTheShownSectionOnly)
{
    const QByteArray r = Record();
    page.applyRecord(r.constData(), r.size());
    ASSERT_EQ(5, events()->count());
    const char* const order[] = {"Storage Device Not Exist", "Storage Space Lack Alarm", "Storage Failure",
                                 "IP Conflict", "Network Abort"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(QString::fromLatin1(order[i]), events()->itemText(i));
    // Each event shows and saves its own section.
    for (int event = 0; event < P::kEventCount; ++event) {
        Select(P::kEvents[event].text);
        // shownEvent() is compared with the kEvents index, not with the row in the combo box, so
        // this holds even if the two orders differ.
        ASSERT_EQ(event, page.shownEvent());
        Child<QCheckBox>(page, "checkBoxEnable")->setChecked(true);
        Child<QCheckBox>(page, "checkBoxBusser")->setChecked(true);
        const SaveResult s = SaveAgainst(page, r);
        ASSERT_TRUE(s.sent);
        EXPECT_EQ(1, s.record[P::kEvents[event].section]) << event;
        EXPECT_EQ(1, s.record[P::kEvents[event].block + kBuzzer]) << event;
        // The changed offsets come from comparing the sent record with r, so a write into a
        // neighbouring section is caught here.
        for (int offset : s.changed)
            EXPECT_TRUE(InSection(offset, event)) << event << " " << offset;
        // Filling again from r drops both ticks, so the next event starts from the same state.
        page.applyRecord(r.constData(), r.size());
    }
}

TEST_F(ExceptionPage, AnEditOfAnotherEventIsDroppedBySelectingAway)
{
    const QByteArray r = Record();
    page.applyRecord(r.constData(), r.size());
    Select("IP Conflict");
    auto* tip = Child<QCheckBox>(page, "checkBoxScreenTip");
    // Inverting the current state makes this a real edit whichever value the record gave the box.
    tip->setChecked(!tip->isChecked());
    Select("Storage Failure");
    const SaveResult s = SaveAgainst(page, r);
    // 6260 + 1556 = 7816, so this compares everything from 6260 to the end of the record.
    EXPECT_EQ(r.mid(6260, 1556), s.record.mid(6260, 1556));
    for (int offset : s.changed)
        EXPECT_TRUE(InSection(offset, P::StorageFailure)) << offset;
}

TEST_F(ExceptionPage, WithoutStorageMissingTheLowerLimitEventComesFirst)
{
    QByteArray r = Record();
    r[P::kStorageNotExist] = 0;
    page.applyRecord(r.constData(), r.size());
    EXPECT_EQ(QStringLiteral("Storage Space Lack Alarm"), events()->itemText(0));
    auto* limit = Child<QLineEdit>(page, "lineEditLowerLimit");
    // The page itself is never shown, so isVisible() would be false for every child; isVisibleTo()
    // tells whether the field would appear along with the page.
    EXPECT_TRUE(limit->isVisibleTo(&page));
    EXPECT_EQ(QStringLiteral("15"), limit->text());
    limit->setText(QStringLiteral("8"));
    SaveResult s = SaveAgainst(page, r);
    EXPECT_EQ(8, Int32At(s.record, P::kLowerLimit));
    for (int offset : s.changed)
        EXPECT_TRUE(InSection(offset, P::StorageLow)) << offset;
    // What can be typed is a number of up to two digits, and it is what the save stores.
    for (const char* text : {"15d", "123", "-1", "d"}) {
        // validate() takes its text and position by reference and may alter them, so each case
        // gets its own copy. The validator is asked directly because setText() does not refuse
        // invalid text.
        QString typed = QString::fromLatin1(text);
        int pos = typed.size();
        EXPECT_EQ(QValidator::Invalid, limit->validator()->validate(typed, pos)) << text;
    }
    QString typed = QStringLiteral("15");
    int pos = 2;
    EXPECT_EQ(QValidator::Acceptable, limit->validator()->validate(typed, pos));
    limit->setText(typed);
    s = SaveAgainst(page, r);
    EXPECT_EQ(15, Int32At(s.record, P::kLowerLimit));
}

TEST_F(ExceptionPage, NetworkAbortRecordChannels)
{
    QByteArray r = Record();
    const int mask = P::kEvents[P::NetworkAbort].block + kRecordMask;
    const int recordEnable = P::kEvents[P::NetworkAbort].block + kRecordEnable;
    // Bit 0 stands for channel 1, so 5 (binary 101) turns on channels 1 and 3, the two items that
    // carry "Enable" below.
    SetInt32At(r, mask, 5);
    page.applyRecord(r.constData(), r.size());
    Select("Network Abort");
    auto* channels = Child<QComboBox>(page, "comboBoxRecordChannel");
    ASSERT_TRUE(channels->isVisibleTo(&page));
    ASSERT_EQ(4, channels->count());
    EXPECT_EQ(QStringLiteral("Channel1 Enable"), channels->itemText(0));
    EXPECT_EQ(QStringLiteral("Channel2"), channels->itemText(1));
    EXPECT_EQ(QStringLiteral("Channel3 Enable"), channels->itemText(2));
    EXPECT_EQ(QStringLiteral("Channel4"), channels->itemText(3));
    EXPECT_FALSE(Child<QCheckBox>(page, "checkBoxScreenTip")->isVisibleTo(&page)) << "byte 11 hides it";
    EXPECT_FALSE(Child<QCheckBox>(page, "checkBoxSendEmail")->isVisibleTo(&page));
    // Selecting row 1 makes the record box act on channel 2. Ticking it sets bit 1, so the mask
    // goes from 5 to 5 + 2 = 7 and the item's text follows at once.
    channels->setCurrentIndex(1);
    Child<QCheckBox>(page, "checkBoxEnableRecord")->setChecked(true);
    EXPECT_EQ(QStringLiteral("Channel2 Enable"), channels->itemText(1));
    SaveResult s = SaveAgainst(page, r);
    EXPECT_EQ(7, Int32At(s.record, mask));
    // The tick goes into the mask; the separate record-enable byte must go back as it was read.
    EXPECT_EQ(r[recordEnable], s.record[recordEnable]);

    // Byte 10 at 0: the row is hidden and the device's mask goes back as read.
    r[P::kRecordRow] = 0;
    page.applyRecord(r.constData(), r.size());
    Select("Network Abort");
    EXPECT_FALSE(channels->isVisibleTo(&page));
    s = SaveAgainst(page, r);
    EXPECT_EQ(5, Int32At(s.record, mask));
    // The emptiness test has to come first, since first() may not be called on an empty list.
    EXPECT_TRUE(s.changed.isEmpty() || InSection(s.changed.first(), P::NetworkAbort));
}

TEST_F(ExceptionPage, NoEventOfferedSendsTheRecordAsRead)
{
    QByteArray r = Record();
    // Bytes 5 to 9 offer the five events, one byte each; clearing them leaves the list empty.
    for (int b = 5; b <= 9; ++b)
        r[b] = 0;
    // SaveUntouched also fills the page, which is why no applyRecord() comes before it.
    const SaveResult s = SaveUntouched(page, r);
    EXPECT_EQ(0, events()->count());
    ASSERT_TRUE(s.sent);
    EXPECT_TRUE(s.changed.isEmpty());
}

TEST_F(ExceptionPage, EnableSwitchSparesTheEventList)
{
    const QByteArray r = Record();
    page.applyRecord(r.constData(), r.size());
    auto* enable = Child<QCheckBox>(page, "checkBoxEnable");
    // The record has the switch at 0, so ticking it is a real change, and the un-ticking below is
    // one as well.
    enable->setChecked(true);
    EXPECT_TRUE(Child<QCheckBox>(page, "checkBoxBusser")->isEnabled());
    enable->setChecked(false);
    EXPECT_FALSE(Child<QCheckBox>(page, "checkBoxBusser")->isEnabled());
    EXPECT_FALSE(Child<QLineEdit>(page, "lineEditLowerLimit")->isEnabled());
    // If the list were disabled along with the rest, the operator could not leave a switched-off
    // event to reach another.
    EXPECT_TRUE(events()->isEnabled());
    EXPECT_TRUE(enable->isEnabled());
    EXPECT_TRUE(Child<QWidget>(page, "labelEventTag")->isEnabled());
}

} // namespace
