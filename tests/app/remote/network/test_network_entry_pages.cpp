// The alarm centre, registration server and network keyboard pages without a
// device: which entries their lists offer, how switching entries keeps every
// edit, and what a save writes.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>

#include <cstring>

#include "CNetARSPConfig.h"
#include "CNetAlarmCenterConfig.h"
#include "CNetKeyBoardConfig.h"
#include "PageHarness.h"

namespace {

// The device each page is bound to; kDevice + 1 stands for a foreign device whose answers must be
// ignored.
constexpr int kDevice = 7;

QLineEdit* Edit(QWidget& page, const char* name) { return Child<QLineEdit>(page, name); }
// Copies the value in host byte order with no bounds check, so offset + 4 must not pass the end of
// the record.
void Put(QByteArray& r, int offset, int32_t v) { std::memcpy(r.data() + offset, &v, 4); }
// Clears the whole field first, so no pattern bytes remain behind the text. A text as long as the
// field leaves no terminating zero: "TCP-LON" in a width of 7 fills it completely.
void PutText(QByteArray& r, int offset, int width, const QByteArray& text)
{
    std::memset(r.data() + offset, 0, size_t(width));
    std::memcpy(r.data() + offset, text.constData(), size_t(std::min(width, int(text.size()))));
}
QStringList Items(const QComboBox* combo)
{
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items.append(combo->itemText(i));
    return items;
}

// A multi-entry record: entry i named names[i], its port 1000 + i.
QByteArray EntryRecord(int entrySize, int portAt, const QVector<QByteArray>& names)
{
    // Always five entries, so `names` needs five elements. Each entry has its switch in byte 0 and
    // its name from byte 1; bytes not set here keep the pattern, which makes a stray write show up
    // as a changed offset.
    QByteArray r = PatternRecord(5 * entrySize, 17);
    for (int i = 0; i < 5; ++i) {
        PutText(r, entrySize * i + 1, 64, names[i]);
        Put(r, entrySize * i + portAt, 1000 + i);
    }
    return r;
}

TEST(AlarmCenterPage, ListsTheOfferedProtocolsAndKeepsTheEditsOfEach)
{
    ScopedBinding bound(kDevice, 0);
    CNetAlarmCenterConfig page;
    auto* list = Child<QComboBox>(page, "comboBoxType");
    const QByteArray r = EntryRecord(276, 136, {"NONE", "NONE", "SIA", "none", "CID"});
    SaveResult s = SaveUntouched(page, r);
    ASSERT_TRUE(s.sent);
    EXPECT_EQ(21, s.type);
    EXPECT_EQ((QStringList{"SIA", "none", "CID"}), Items(list)) << "only \"NONE\" exactly is an empty slot";
    // List positions are not entry numbers: with entries 0 and 1 empty, items 0, 1 and 2 stand for
    // entries 2, 3 and 4, hence port 1000 + 2.
    EXPECT_EQ("1002", Edit(page, "lineEditServerPort")->text()) << "the first listed entry";
    // The port and flags go back as read; the address is cut at its zero byte and kept one byte a character.
    for (int offset : s.changed)
        EXPECT_TRUE((offset % 276 >= 68 && offset % 276 < 132) || offset % 276 == 0 || offset % 276 >= 272)
            << "byte " << offset;

    // Third item: entry 4. Back to the first: the edit of entry 4 is kept in it.
    list->setCurrentIndex(2);
    EXPECT_EQ("1004", Edit(page, "lineEditServerPort")->text());
    Edit(page, "lineEditServerPort")->setText(QStringLiteral("4444"));
    list->setCurrentIndex(0);
    EXPECT_EQ("1002", Edit(page, "lineEditServerPort")->text());
    Edit(page, "lineEditServerPort")->setText(QStringLiteral("2222"));
    // The edit of entry 4 was stored when the list switched away, while 2222 is still only in the
    // form, so the save has to collect the shown entry too. Entry 3 was never shown and keeps
    // 1003.
    s = SaveAgainst(page, r);
    EXPECT_EQ(2222, Int32At(s.record, 2 * 276 + 136));
    EXPECT_EQ(4444, Int32At(s.record, 4 * 276 + 136));
    EXPECT_EQ(1003, Int32At(s.record, 3 * 276 + 136));
    EXPECT_EQ(QByteArray("NONE", 4), s.record.mid(1, 4)) << "names are never written";

    // A second fill rebuilds the list without switching and shows the first entry.
    list->setCurrentIndex(1);
    // Filled while item 1 is selected: if rebuilding the list counted as a switch, the old form's
    // values could end up in an entry of the new record.
    page.applyRecord(r.constData(), r.size());
    EXPECT_EQ(0, list->currentIndex());
    EXPECT_EQ("1002", Edit(page, "lineEditServerPort")->text());
    list->setCurrentIndex(2);
    // 1004 rather than the earlier 4444: a new record replaces the edits made on the one before.
    EXPECT_EQ("1004", Edit(page, "lineEditServerPort")->text());
}

TEST(AlarmCenterPage, NothingListedShowsAndWritesEntryZero)
{
    ScopedBinding bound(kDevice, 0);
    CNetAlarmCenterConfig page;
    const QByteArray r = EntryRecord(276, 136, {"NONE", "NONE", "NONE", "NONE", "NONE"});
    SaveUntouched(page, r);
    EXPECT_EQ(0, Child<QComboBox>(page, "comboBoxType")->count());
    // With no item to map to an entry, the form falls back to entry 0, whose port is 1000 + 0 and
    // is saved at offset 136.
    EXPECT_EQ("1000", Edit(page, "lineEditServerPort")->text());
    Edit(page, "lineEditServerPort")->setText(QStringLiteral("7"));
    EXPECT_EQ(7, Int32At(SaveAgainst(page, r).record, 136));

    // An empty address under the input mask is saved empty, not as its dots.
    EXPECT_EQ(0, SaveUntouched(page, QByteArray(1380, '\0')).record[68]);

    // Off greys the entry's inputs but not the list; any other state enables them.
    auto* enable = Child<QCheckBox>(page, "checkBoxEnable");
    // Checked first so that the uncheck is a real change whatever the fill left; Qt emits no state
    // signal when the state stays the same.
    enable->setChecked(true);
    enable->setChecked(false);
    EXPECT_FALSE(Edit(page, "lineEditServerAddress")->isEnabled());
    EXPECT_FALSE(Child<QCheckBox>(page, "checkBoxLogReport")->isEnabled());
    EXPECT_TRUE(Child<QComboBox>(page, "comboBoxType")->isEnabled());
    enable->setCheckState(Qt::PartiallyChecked);
    EXPECT_TRUE(Edit(page, "lineEditServerAddress")->isEnabled());
}

TEST(AlarmCenterPage, AnAnswerForAnotherDeviceOrTypeLeavesTheFormAlone)
{
    ScopedBinding bound(kDevice, 0);
    CNetAlarmCenterConfig page;
    const QByteArray r = EntryRecord(276, 136, {"SIA", "NONE", "NONE", "NONE", "NONE"});
    SaveUntouched(page, r);
    // No port number reads "typed", so any refill of the form would replace it; the page is
    // disabled for the same reason, to show whether an ignored answer enables it.
    Edit(page, "lineEditServerPort")->setText(QStringLiteral("typed"));
    page.setEnabled(false);
    // The first answer has the page's own type 21 but a foreign device, the second the bound
    // device but another type; each must fail on its one mismatch.
    page.onUpdateConfig(21, kDevice + 1, 0);
    page.onUpdateConfig(15, kDevice, 0);
    EXPECT_EQ("typed", Edit(page, "lineEditServerPort")->text());
    EXPECT_FALSE(page.isEnabled());
}

TEST(RegistrationServerPage, NanRuiIsShownAsIPServerAndNeverRewritten)
{
    ScopedBinding bound(kDevice, 0);
    CNetARSPConfig page;
    auto* list = Child<QComboBox>(page, "comboBoxDDNSType");
    // Here the empty slot is spelled "None", so the two items stand for entries 1 and 3, with
    // ports 1001 and 1003.
    QByteArray r = EntryRecord(344, 204, {"None", "NanRui", "None", "Other", "None"});
    Put(r, 344 + 68, 30);
    // The lone byte 0xE9 is a Latin-1 character but not valid UTF-8, so a UTF-8 round trip would
    // not return it unchanged.
    PutText(r, 344 + 208, 64, "user\xe9");
    SaveResult s = SaveUntouched(page, r);
    EXPECT_EQ((QStringList{"IPServer", "Other"}), Items(list));
    EXPECT_EQ("1001", Edit(page, "lineEditServerPort")->text());
    EXPECT_EQ("30", Edit(page, "lineEditUpdateInterval")->text());
    EXPECT_FALSE(Edit(page, "lineEditDomain")->isVisibleTo(&page));
    for (int offset : s.changed)
        EXPECT_TRUE(offset % 344 == 0 || (offset % 344 >= 136 && offset % 344 != 204))
            << "byte " << offset << ": only the switch and texts past their zero";
    EXPECT_EQ(QByteArray("user\xe9\0", 6), s.record.mid(344 + 208, 6)) << "kept one byte a character";

    list->setCurrentIndex(1);
    EXPECT_EQ("1003", Edit(page, "lineEditServerPort")->text());
    Edit(page, "lineEditUpdateInterval")->setText(QStringLiteral("soon"));
    // Switching away is what stores "soon" into entry 3, where text that does not parse becomes 0.
    list->setCurrentIndex(0);
    s = SaveAgainst(page, r);
    EXPECT_EQ(0, Int32At(s.record, 3 * 344 + 68)) << "an interval that is no number";
    EXPECT_EQ(QByteArray("NanRui", 6), s.record.mid(344 + 1, 6));

    // 0 disables, 2 enables, 1 changes nothing.
    auto* enable = Child<QCheckBox>(page, "checkBoxEnable");
    enable->setChecked(false);
    EXPECT_FALSE(Edit(page, "lineEditPassword")->isEnabled());
    // Tried from the disabled state, so that a wrong enabling would show. The alarm centre page
    // differs: there the partial state enables the inputs.
    enable->setCheckState(Qt::PartiallyChecked);
    EXPECT_FALSE(Edit(page, "lineEditPassword")->isEnabled());
    enable->setChecked(true);
    EXPECT_TRUE(Edit(page, "lineEditPassword")->isEnabled());
}

// Two tables of 32 names, 32 bytes each, start at 52 and 1080, each behind its count at 48 and
// 1076; 1080 + 32 * 32 gives the 2104 bytes. All slots are filled whatever the counts say, so a
// page that ignores a count lists too many names.
QByteArray KeyboardRecord(int transfers, int keyboards)
{
    QByteArray r = PatternRecord(2104, 23);
    PutText(r, 1, 7, "UDP");
    Put(r, 8, 9000);
    PutText(r, 12, 32, "HX-KBD");
    Put(r, 44, 3);
    Put(r, 48, transfers);
    Put(r, 1076, keyboards);
    const char* const names[] = {"TCP", "UDP", "NETKBD", "PELCO-KBD", "HX-KBD"};
    for (int i = 0; i < 32; ++i) {
        PutText(r, 52 + 32 * i, 32, names[i % 2]);
        PutText(r, 1080 + 32 * i, 32, names[2 + i % 3]);
    }
    return r;
}

TEST(NetworkKeyboardPage, OffersTheDevicesListsAndSavesTheChosenNames)
{
    ScopedBinding bound(kDevice, 0);
    CNetKeyBoardConfig page;
    auto* transfer = Child<QComboBox>(page, "comboBoxTransferPro");
    auto* protocol = Child<QComboBox>(page, "comboBoxProtocol");
    QByteArray r = KeyboardRecord(2, 3);
    SaveResult s = SaveUntouched(page, r);
    EXPECT_EQ((QStringList{"TCP", "UDP"}), Items(transfer));
    EXPECT_EQ((QStringList{"NETKBD", "PELCO-KBD", "HX-KBD"}), Items(protocol));
    EXPECT_EQ("UDP", transfer->currentText());
    EXPECT_EQ("HX-KBD", protocol->currentText());
    // "UDP" ends with its zero at byte 4 and "HX-KBD" at byte 18; only the switch and the rest of
    // those two fields may differ.
    for (int offset : s.changed)
        EXPECT_TRUE(offset == 0 || (offset > 4 && offset < 8) || (offset > 18 && offset < 44)) << "byte " << offset;

    Edit(page, "lineEditPort")->setText(QStringLiteral("9100"));
    Edit(page, "lineEditAddress")->setText(QStringLiteral("5"));
    protocol->setCurrentIndex(1);
    s = SaveAgainst(page, r);
    EXPECT_EQ(9100, Int32At(s.record, 8));
    EXPECT_EQ(5, Int32At(s.record, 44));
    EXPECT_EQ(QByteArray("PELCO-KBD\0", 10), s.record.mid(12, 10));
    EXPECT_EQ(r.mid(48), s.record.mid(48)) << "the lists and counts go back as sent";

    // A stored name that differs in case selects nothing and stays as read;
    // a name longer than its field is cut to 6 bytes.
    PutText(r, 1, 7, "udp");
    SaveUntouched(page, r);
    // With nothing selected the save must leave the name field alone, or the device's "udp" would
    // be lost.
    EXPECT_EQ(-1, transfer->currentIndex());
    EXPECT_EQ('u', SaveAgainst(page, r).record[1]);
    PutText(r, 52, 32, "TCP-LONGNAME");
    PutText(r, 1, 7, "TCP-LON");
    SaveUntouched(page, r);
    transfer->setCurrentIndex(0);
    // The field is bytes 1 to 7, just before the port at 8: six letters and a terminating zero
    // fit.
    EXPECT_EQ(QByteArray("TCP-LO\0", 7), SaveAgainst(page, r).record.mid(1, 7));
}

TEST(NetworkKeyboardPage, CountsBeyondTheListsAreClampedAndZeroLeavesThemEmpty)
{
    ScopedBinding bound(kDevice, 0);
    CNetKeyBoardConfig page;
    SaveUntouched(page, KeyboardRecord(1000, -4));
    EXPECT_EQ(32, Child<QComboBox>(page, "comboBoxTransferPro")->count());
    EXPECT_EQ(0, Child<QComboBox>(page, "comboBoxProtocol")->count());
    // Filled into the same page, so the 32 names listed before must be cleared, not just left
    // without additions.
    SaveUntouched(page, KeyboardRecord(0, 0));
    EXPECT_EQ(0, Child<QComboBox>(page, "comboBoxTransferPro")->count());

    // A first record that is off keeps the inputs enabled; the box switches them.
    CNetKeyBoardConfig fresh;
    QByteArray off = KeyboardRecord(2, 3);
    off[0] = 0;
    // A new page is needed because its box starts unchecked: unchecking it again changes nothing
    // and so emits no signal that could disable the inputs.
    SaveUntouched(fresh, off);
    EXPECT_TRUE(Child<QComboBox>(fresh, "comboBoxProtocol")->isEnabled());
    auto* enable = Child<QCheckBox>(fresh, "checkBoxEnable");
    enable->setChecked(true);
    enable->setChecked(false);
    EXPECT_FALSE(Child<QComboBox>(fresh, "comboBoxProtocol")->isEnabled());
    EXPECT_FALSE(Edit(fresh, "lineEditPort")->isEnabled());
}

}  // namespace
