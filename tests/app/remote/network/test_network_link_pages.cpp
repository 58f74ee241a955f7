// The NTP, UPnP, mobile, 3G, phone, MMS, DHCP and multicast pages without a device: what a page
// shows of a record and which bytes a save writes.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QValidator>

#include <cstring>

#include "CNet3GConfig.h"
#include "CNetDHCPConfig.h"
#include "CNetMobileConfig.h"
#include "CNetNTPConfig.h"
#include "CNetPhoneConfig.h"
#include "CNetPhoneMultiMediaMsgConfig.h"
#include "CNetUPNPConfig.h"
#include "PageHarness.h"

namespace {

// Each test fills a config page from a synthetic byte record, edits its widgets and compares the
// record the page would send with the one it was given. PatternRecord fills the record first and
// fixed values are then placed at known offsets, so a stray write tends to show up as a changed
// offset. SaveUntouched loads a record and saves it as it stands, while SaveAgainst saves the form
// as the test has left it and reports the differences from the record passed in. A test that goes
// on to edit after a loop or an earlier save therefore often applies the record again first.
constexpr int kDevice = 7;

QLineEdit* Edit(QWidget& page, const char* name) { return Child<QLineEdit>(page, name); }

// Copying four bytes avoids an unaligned int access, since an offset need not suit int32_t. The
// value lands in the host's byte order and the caller must keep offset + 4 within the array.
void Put(QByteArray& r, int offset, int32_t v) { std::memcpy(r.data() + offset, &v, 4); }
int32_t Get(const QByteArray& r, int offset)
{
    int32_t v = 0;
    std::memcpy(&v, r.constData() + offset, 4);
    return v;
}

TEST(EmptyNetworkForms, HoldNothing)
{
    CNetDHCPConfig dhcp;
    CNetMultiCast multicast;
    const struct { QWidget* form; const char* name; } forms[] = {{&dhcp, "CNetDHCPConfig"}, {&multicast, "CNetMultiCast"}};
    for (const auto& f : forms) {
        EXPECT_EQ(f.name, f.form->objectName());
        EXPECT_EQ(f.name, f.form->windowTitle());
        EXPECT_EQ(QSize(400, 300), f.form->size());
        EXPECT_TRUE(f.form->children().isEmpty()) << f.name;
    }
    // The parent is declared before the child, so the child is destroyed first and leaves the
    // parent's list. In the other order the parent would try to delete an object on the stack.
    QWidget parent;
    CNetDHCPConfig named(&parent);
    EXPECT_EQ("CNetDHCPConfig", named.objectName());
}

TEST(UpnpPage, PortsShowOnlyWhenOnAndValidAndAreNeverSaved)
{
    ScopedBinding bound(kDevice, 0);
    CNetUPNPConfig page;
    EXPECT_TRUE(page.unboundFields().isEmpty());
    // Bytes 2 and 3 keep their pattern values throughout, because the ports fill 4 to 15 and the
    // table sets 0 and 1. The unchanged check thus covers them too.
    QByteArray r = PatternRecord(16, 4);
    Put(r, 4, 8080);
    Put(r, 8, 34567);
    Put(r, 12, 34599);
    // Ports appear only when both flags are 1. In the row {1, 0} the edits read "0" while the
    // record still holds 8080, 34567 and 34599, so the empty change list also proves that the
    // displayed zeros are not written back.
    const struct { char enabled, valid; const char* http; const char* tcp; const char* mobile; } table[] = {
        {1, 1, "8080", "34567", "34599"},
        {1, 0, "0", "0", "0"},
        {0, 1, "0", "0", "0"},
        {0, 0, "0", "0", "0"},
    };
    for (const auto& row : table) {
        r[0] = row.enabled;
        r[1] = row.valid;
        // One page serves all four rows, so the second row has to replace the port texts left by
        // the first.
        const SaveResult s = SaveUntouched(page, r);
        ASSERT_TRUE(s.sent);
        EXPECT_EQ(18, s.type);
        EXPECT_EQ(16, s.record.size());
        EXPECT_TRUE(s.changed.isEmpty()) << int(row.enabled) << int(row.valid);
        EXPECT_EQ(bool(row.enabled), page.findChild<QCheckBox*>("checkBoxEnable")->isChecked());
        EXPECT_EQ(row.http, Edit(page, "lineEditHttpPort")->text());
        EXPECT_EQ(row.tcp, Edit(page, "lineEditTcpPort")->text());
        EXPECT_EQ(row.mobile, Edit(page, "lineEditMobilePort")->text());
    }

    // Edited ports and a switched-off service: only byte 0 moves.
    r[0] = 1;
    // The last table row left both flags at 0. They are set again so that the record shows its
    // ports and the later switch-off is a real change from 1 to 0.
    r[1] = 1;
    page.applyRecord(r.constData(), r.size());
    for (const char* name : {"lineEditHttpPort", "lineEditTcpPort", "lineEditMobilePort"}) {
        EXPECT_TRUE(Edit(page, name)->isEnabled()) << name;
        Edit(page, name)->setText(QStringLiteral("1234"));
    }
    page.findChild<QCheckBox*>("checkBoxEnable")->setChecked(false);
    const SaveResult s = SaveAgainst(page, r);
    EXPECT_EQ(QVector<int>{0}, s.changed);
    EXPECT_EQ(0, s.record[0]);
    EXPECT_EQ(8080, Get(s.record, 4));
}

TEST(MobilePage, PortFollowsTheSwitchAndAnEmptyBoxSavesZero)
{
    ScopedBinding bound(kDevice, 0);
    CNetMobileConfig page;
    EXPECT_TRUE(page.unboundFields().isEmpty());
    // Outside byte 0 and the port at 72 the record stays patterned, so a page that rebuilt it from
    // its two inputs would be noticed.
    QByteArray r = PatternRecord(208, 9);
    r[0] = 1;
    Put(r, 72, 34599);
    SaveResult s = SaveUntouched(page, r);
    ASSERT_TRUE(s.sent);
    EXPECT_EQ(17, s.type);
    EXPECT_EQ(208, s.record.size());
    EXPECT_TRUE(s.changed.isEmpty());
    EXPECT_EQ("34599", Edit(page, "lineEditPort")->text());
    EXPECT_TRUE(Edit(page, "lineEditPort")->isEnabled());

    // Off: unchecked, the port box disabled with the stored port in it.
    r[0] = 0;
    Put(r, 72, 0);
    s = SaveUntouched(page, r);
    EXPECT_TRUE(s.changed.isEmpty());
    EXPECT_FALSE(page.findChild<QCheckBox*>("checkBoxEnable")->isChecked());
    EXPECT_FALSE(Edit(page, "lineEditPort")->isEnabled());
    EXPECT_EQ("0", Edit(page, "lineEditPort")->text()) << "a stored 0 is shown as it is";
    // Ticking the box must enable the port at once, with no save or new record in between.
    page.findChild<QCheckBox*>("checkBoxEnable")->setChecked(true);
    EXPECT_TRUE(Edit(page, "lineEditPort")->isEnabled());

    // Typed input is 1-65535; an emptied box stores 0.
    for (QString typed : {QStringLiteral("70000"), QStringLiteral("0")}) {
        // The validator is asked directly because setText does not run input through it. validate
        // takes its text and position by non-const reference, hence the copied loop variable and
        // the local pos.
        int pos = 0;
        EXPECT_NE(QValidator::Acceptable, Edit(page, "lineEditPort")->validator()->validate(typed, pos)) << typed.toStdString();
    }
    // 554 is 0x022A, so on a little-endian host only bytes 72 and 73 are nonzero and move when the
    // port becomes 0. The loop below allows the whole field, 72 to 75.
    Put(r, 72, 554);
    page.applyRecord(r.constData(), r.size());
    Edit(page, "lineEditPort")->clear();
    s = SaveAgainst(page, r);
    EXPECT_EQ(0, Get(s.record, 72));
    for (int offset : s.changed)
        EXPECT_TRUE(offset >= 72 && offset < 76) << offset;
}

// A 3G record as a device sends it: texts terminated, a valid type and address.
QByteArray DialUpRecord(uint32_t seed)
{
    QByteArray r = PatternRecord(268, seed);
    r[0] = 1;
    Put(r, 4, 3);
    const char* texts[] = {"cmnet", "*99#", "user\xe9", "secret"};
    // The texts sit in 64-byte slots at 8, 72, 136 and 200, and the last ends at 264 where the
    // address begins. The extra byte copied is the terminator; pattern bytes remain behind it.
    for (int i = 0; i < 4; ++i) {
        const QByteArray t(texts[i]);
        std::memcpy(r.data() + 8 + 64 * i, t.constData(), size_t(t.size()) + 1);
    }
    // The address is stored as four separate octets in reading order, so the host's byte order
    // plays no part.
    const uint8_t ip[4] = {10, 64, 0, 9};
    std::memcpy(r.data() + 264, ip, 4);
    return r;
}

TEST(DialUpPage, FillsAndSavesEveryFieldAtItsOffset)
{
    ScopedBinding bound(kDevice, 0);
    CNet3GConfig page;
    EXPECT_TRUE(page.unboundFields().isEmpty());
    const QByteArray r = DialUpRecord(2);
    // No byte may move here, including the pattern bytes behind each terminator: a page that
    // padded its text slots with zeros would fail.
    const SaveResult s = SaveUntouched(page, r);
    ASSERT_TRUE(s.sent);
    EXPECT_EQ(16, s.type);
    EXPECT_EQ(268, s.record.size());
    // value(0) gives 0 for an empty list, where indexing would be out of range.
    EXPECT_TRUE(s.changed.isEmpty()) << s.changed.size() << " bytes moved, first at " << s.changed.value(0);
    auto* type = page.findChild<QComboBox*>("comboBoxType");
    EXPECT_EQ(6, type->count());
    EXPECT_EQ("CDMA1X", type->currentText());
    EXPECT_EQ("cmnet", Edit(page, "lineEditAP")->text());
    EXPECT_EQ("*99#", Edit(page, "lineEditDialNum")->text());
    // The expected text is built with fromLatin1 because a plain literal would be decoded as
    // UTF-8, in which a lone 0xE9 is not valid.
    EXPECT_EQ(QString::fromLatin1("user\xe9"), Edit(page, "lineEditUserName")->text());
    EXPECT_EQ("secret", Edit(page, "lineEditPassword")->text());
    EXPECT_EQ(QLineEdit::Password, Edit(page, "lineEditPassword")->echoMode());
    EXPECT_EQ("10.64.0.9", Edit(page, "lineEditIP")->text());
    EXPECT_EQ(Qt::NoContextMenu, Edit(page, "lineEditAP")->contextMenuPolicy());

    // Noise: only the switch (0/1), the type outside the items and what no longer parses may move.
    for (uint32_t seed = 1; seed <= 10; ++seed) {
        // The text term in the condition picks the last byte of each slot: (71 - 8) % 64 is 63,
        // and likewise for 135, 199 and 263. Those bytes may become terminators when noise fills a
        // slot without a zero.
        const SaveResult n = SaveUntouched(page, PatternRecord(268, seed));
        for (int offset : n.changed)
            EXPECT_TRUE(offset == 0 || (offset >= 4 && offset < 8) || (offset >= 8 && offset < 264 && (offset - 8) % 64 == 63) ||
                        offset >= 264)
                << "seed " << seed << " moved byte " << offset;
    }
}

TEST(DialUpPage, SwitchTypeAndTextEdges)
{
    ScopedBinding bound(kDevice, 0);
    CNet3GConfig page;
    QByteArray r = DialUpRecord(5);
    const QStringList inputs{"comboBoxType", "lineEditAP", "lineEditDialNum", "lineEditUserName", "lineEditPassword", "lineEditIP"};
    // Counts the enabled inputs, so 0 means all are off and inputs.size() means all are on; a
    // mixed state matches neither.
    auto enabled = [&] {
        int n = 0;
        for (const QString& name : inputs)
            n += page.findChild<QWidget*>(name)->isEnabled();
        return n;
    };
    auto* enable = page.findChild<QCheckBox*>("checkBoxEnable");

    // Off: the inputs are disabled, their contents saved all the same.
    r[0] = 0;
    SaveResult s = SaveUntouched(page, r);
    EXPECT_FALSE(enable->isChecked());
    EXPECT_EQ(0, enabled());
    EXPECT_TRUE(s.changed.isEmpty());
    // The inputs are disabled at this point, so a count of 0 shows that the partial state did not
    // switch them on.
    enable->setCheckState(Qt::PartiallyChecked);
    EXPECT_EQ(0, enabled()) << "a partial state changes nothing";
    enable->setCheckState(Qt::Checked);
    EXPECT_EQ(inputs.size(), enabled());

    // 2 is shown checked, a type outside the items selects nothing; untouched, both stay as read.
    r[0] = 2;
    // The six items have indexes 0 to 5, which makes 6 the first value without an item.
    Put(r, 4, 6);
    s = SaveUntouched(page, r);
    EXPECT_TRUE(enable->isChecked());
    // Writing the box's state plainly would turn the 2 into 1, so the page has to keep the byte it
    // read while the box is untouched.
    EXPECT_EQ(2, s.record[0]);
    EXPECT_EQ(-1, page.findChild<QComboBox*>("comboBoxType")->currentIndex());
    EXPECT_EQ(6, Get(s.record, 4));

    // A long text is held to 63 bytes and terminated; an empty address saves 0.0.0.0.
    page.applyRecord(r.constData(), r.size());
    // Of the 80 characters, 63 go to bytes 8 to 70 and the terminator to 71. One byte more would
    // run into the dial number at 72.
    Edit(page, "lineEditAP")->setText(QString(80, QLatin1Char('a')));
    Edit(page, "lineEditIP")->setText(QString());
    s = SaveAgainst(page, r);
    EXPECT_EQ(QByteArray(63, 'a'), s.record.mid(8, 63));
    EXPECT_EQ(0, s.record[71]);
    EXPECT_EQ(r.mid(72, 64), s.record.mid(72, 64)) << "the dial number after it is untouched";
    EXPECT_EQ(QByteArray(4, 0), s.record.mid(264, 4));

    // An answer for another device leaves the form alone.
    Edit(page, "lineEditAP")->setText(QStringLiteral("typed"));
    // The type is the page's own 16 and only the device differs, so the device check alone must
    // stop the refill.
    page.onUpdateConfig(16, kDevice + 1, 0);
    EXPECT_EQ("typed", Edit(page, "lineEditAP")->text());
}

// A record with its three phone numbers, the first of them 16 bytes without a zero byte.
QByteArray PhoneRecord(int size, uint32_t seed)
{
    // The numbers take 16 bytes each, at 1, 17 and 33. The first fills 1 to 16 completely, so
    // reading on to the next zero would give "1234567890123456555".
    QByteArray r = PatternRecord(size, seed);
    r[0] = 1;
    std::memcpy(r.data() + 1, "1234567890123456", 16);
    std::memcpy(r.data() + 17, "555\0", 4);
    // Only the first byte is cleared and the pattern stays behind it, so the number reads as empty
    // only if reading stops at that zero.
    std::memcpy(r.data() + 33, "\0", 1);
    return r;
}

TEST(PhonePages, NumbersAreCutAtTheirFieldsAndTheSwitchCoversTheInputs)
{
    ScopedBinding bound(kDevice, 0);
    CNetPhoneConfig phone;
    CNetPhoneMultiMediaMsgConfig mms;
    const struct { CConfigPageBase* page; int type; int size; QStringList inputs; } pages[] = {
        {&phone, 24, 56, {"lineEditPhoneNum1", "lineEditPhoneNum2", "lineEditPhoneNum3", "lineEditSendTimes"}},
        {&mms, 25, 140, {"lineEditPhoneNum1", "lineEditPhoneNum2", "lineEditPhoneNum3", "lineEditGateWayDomain",
                         "lineEditGateWayPort", "lineEditMmscDomain", "lineEditMmscPort"}},
    };
    for (const auto& p : pages) {
        SCOPED_TRACE(p.type);
        CConfigPageBase& page = *p.page;
        EXPECT_TRUE(page.unboundFields().isEmpty());
        const QByteArray r = PhoneRecord(p.size, 3);
        // The form shows 15 of the 16 digits. Writing the shown text back would put a zero over
        // the "6" at byte 16, so an untouched field must keep its stored bytes.
        SaveResult s = SaveUntouched(page, r);
        ASSERT_TRUE(s.sent);
        EXPECT_EQ(p.type, s.type);
        EXPECT_EQ(p.size, s.record.size());
        // The edit holds what its field can take back with its zero byte.
        EXPECT_EQ("123456789012345", Edit(page, "lineEditPhoneNum1")->text()) << "not into the next number";
        EXPECT_EQ("555", Edit(page, "lineEditPhoneNum2")->text());
        EXPECT_EQ("", Edit(page, "lineEditPhoneNum3")->text());
        // Untouched, the unterminated number goes back as the device sent it.
        EXPECT_TRUE(s.changed.isEmpty()) << "first changed byte " << s.changed.value(0);
        for (const QString& name : p.inputs)
            EXPECT_TRUE(page.findChild<QWidget*>(name)->isEnabled()) << name.toStdString();

        // Off: greyed out, values kept and saved with the switch at 0.
        page.findChild<QCheckBox*>("checkBoxEnable")->setChecked(false);
        for (const QString& name : p.inputs)
            EXPECT_FALSE(page.findChild<QWidget*>(name)->isEnabled()) << name.toStdString();
        Edit(page, "lineEditPhoneNum3")->setText(QStringLiteral("13800138000"));
        // Eleven digits and their zero take bytes 33 to 44. Typing into a disabled edit works here
        // because setText ignores the enabled state.
        s = SaveAgainst(page, r);
        EXPECT_EQ(0, s.record[0]);
        EXPECT_EQ(QByteArray("13800138000\0", 12), s.record.mid(33, 12));
        EXPECT_EQ(QByteArray("555\0", 4), s.record.mid(17, 4));

        // An emptied number is a zero byte at the start of its field.
        Edit(page, "lineEditPhoneNum2")->clear();
        s = SaveAgainst(page, r);
        EXPECT_EQ(0, s.record[17]);

        // Any notification refills the form from the page's own record; only its own type enables the page.
        page.applyRecord(r.constData(), r.size());
        Edit(page, "lineEditPhoneNum2")->setText(QStringLiteral("typed"));
        // The page is disabled first so that a refill and an enable can be told apart. Type 2
        // belongs to neither page: "555" must return, yet the page must stay disabled.
        page.setEnabled(false);
        page.onUpdateConfig(2, kDevice, 0);
        EXPECT_EQ("555", Edit(page, "lineEditPhoneNum2")->text());
        EXPECT_FALSE(page.isEnabled());
    }
    EXPECT_EQ(15, Edit(phone, "lineEditPhoneNum1")->maxLength()) << "16 bytes with the zero byte";
    EXPECT_EQ(15, Edit(mms, "lineEditPhoneNum1")->maxLength());
}

TEST(PhonePages, NumbersAndPortsAreSavedAsTyped)
{
    ScopedBinding bound(kDevice, 0);
    CNetPhoneConfig phone;
    QByteArray r = PhoneRecord(56, 7);
    Put(r, 52, -1);
    SaveResult s = SaveUntouched(phone, r);
    EXPECT_EQ("-1", Edit(phone, "lineEditSendTimes")->text());
    EXPECT_EQ(-1, Get(s.record, 52));
    Edit(phone, "lineEditSendTimes")->setText(QStringLiteral("three"));
    // Text that is not a number is saved as 0, replacing the -1 in the record.
    EXPECT_EQ(0, Get(SaveAgainst(phone, r).record, 52));

    CNetPhoneMultiMediaMsgConfig mms;
    r = PhoneRecord(140, 8);
    // The first domain runs from 49 to 91 with its port at 92, and the second from 96 to 135 with
    // its port at 136. These fields fill the rest of the 140 bytes after the three numbers.
    std::memcpy(r.data() + 49, "mms.example\0", 12);
    Put(r, 92, 80);
    std::memcpy(r.data() + 96, "mmsc\0", 5);
    Put(r, 136, 8080);
    s = SaveUntouched(mms, r);
    EXPECT_EQ(QVector<int>{}, s.changed);
    EXPECT_EQ("mms.example", Edit(mms, "lineEditGateWayDomain")->text());
    EXPECT_EQ("80", Edit(mms, "lineEditGateWayPort")->text());
    EXPECT_EQ("mmsc", Edit(mms, "lineEditMmscDomain")->text());
    EXPECT_EQ("8080", Edit(mms, "lineEditMmscPort")->text());
    // Widths 42 and 39 with their zero bytes; ports as typed, empty 0.
    Edit(mms, "lineEditGateWayDomain")->setText(QString(60, QLatin1Char('g')));
    Edit(mms, "lineEditMmscDomain")->setText(QString(60, QLatin1Char('m')));
    Edit(mms, "lineEditGateWayPort")->setText(QStringLiteral("70000"));
    Edit(mms, "lineEditMmscPort")->clear();
    // Both domains were typed with 60 characters, so this save proves the cut at each width and
    // that the ports behind them are not overwritten. 70000 is kept because the field is a 32-bit
    // integer, with no limit at 65535.
    s = SaveAgainst(mms, r);
    EXPECT_EQ(QByteArray(42, 'g') + QByteArray(1, 0), s.record.mid(49, 43));
    EXPECT_EQ(QByteArray(39, 'm') + QByteArray(1, 0), s.record.mid(96, 40));
    EXPECT_EQ(70000, Get(s.record, 92));
    EXPECT_EQ(0, Get(s.record, 136));
    Edit(mms, "lineEditGateWayPort")->setText(QStringLiteral("-5"));
    EXPECT_EQ(-5, Get(SaveAgainst(mms, r).record, 92));
}

TEST(NtpPage, ServerZoneAndIntervalRoundTrip)
{
    ScopedBinding bound(kDevice, 0);
    CNetNTPConfig page;
    EXPECT_TRUE(page.unboundFields().isEmpty());
    QByteArray r = PatternRecord(216, 6);
    r[0] = 1;
    // The server text has the bytes from 4 to 71, up to the port at 72. Its nine characters put
    // the zero at 13.
    std::memcpy(r.data() + 4, "127.0.0.1\0", 10);
    Put(r, 72, 123);
    Put(r, 208, 60);
    // The zone is stored as the item's index: 13 selects GMT+08:00, and the last of the 33 items,
    // GMT-12:00, has index 32.
    Put(r, 212, 13);
    SaveResult s = SaveUntouched(page, r);
    ASSERT_TRUE(s.sent);
    EXPECT_EQ(14, s.type);
    EXPECT_EQ(216, s.record.size());
    EXPECT_TRUE(s.changed.isEmpty()) << s.changed.size() << " bytes moved, first at " << s.changed.value(0);
    auto* zone = page.findChild<QComboBox*>("comboBoxTimeZone");
    EXPECT_EQ(33, zone->count());
    EXPECT_EQ("GMT+08:00", zone->currentText());
    EXPECT_EQ("GMT-12:00", zone->itemText(32));
    EXPECT_EQ("127.0.0.1", Edit(page, "lineEditAddress")->text());
    EXPECT_EQ("123", Edit(page, "lineEditPort")->text());
    EXPECT_EQ("60", Edit(page, "lineEditUpdateInterval")->text());

    // A zone outside the list selects nothing and stays as read; off disables the four inputs.
    const QStringList inputs{"lineEditAddress", "lineEditPort", "comboBoxTimeZone", "lineEditUpdateInterval"};
    // 33 is the first index past the end and -1 lies below the start. Saving the combo's own index
    // would pass for -1 but turn 33 into -1, so both are needed.
    for (int32_t stored : {33, -1}) {
        r[0] = 0;
        Put(r, 212, stored);
        s = SaveUntouched(page, r);
        EXPECT_EQ(-1, zone->currentIndex()) << stored;
        EXPECT_EQ(stored, Get(s.record, 212)) << stored;
        for (const QString& name : inputs)
            EXPECT_FALSE(page.findChild<QWidget*>(name)->isEnabled()) << name.toStdString();
    }
    page.findChild<QCheckBox*>("checkBoxEnable")->setChecked(true);
    for (const QString& name : inputs)
        EXPECT_TRUE(page.findChild<QWidget*>(name)->isEnabled()) << name.toStdString();

    // An empty port saves 0, an interval as typed or 0, a typed address with its zero byte.
    Edit(page, "lineEditPort")->clear();
    Edit(page, "lineEditUpdateInterval")->setText(QStringLiteral("-5"));
    Edit(page, "lineEditAddress")->setText(QStringLiteral("10.1.2.3"));
    s = SaveAgainst(page, r);
    EXPECT_EQ(1, s.record[0]);
    EXPECT_EQ(0, Get(s.record, 72));
    EXPECT_EQ(-5, Get(s.record, 208));
    EXPECT_EQ(QByteArray("10.1.2.3\0", 9), s.record.mid(4, 9));
    EXPECT_EQ(r.mid(13, 59), s.record.mid(13, 59)) << "the bytes after the terminator";
    // A leading digit is not enough: "6o" is saved as 0 and not as 6.
    Edit(page, "lineEditUpdateInterval")->setText(QStringLiteral("6o"));
    EXPECT_EQ(0, Get(SaveAgainst(page, r).record, 208));
    // No server: an empty text, not the mask's dots.
    Edit(page, "lineEditAddress")->clear();
    // The record compared against still has "1" at byte 4, so the zero found there comes from this
    // save.
    s = SaveAgainst(page, r);
    EXPECT_EQ(0, s.record[4]);
}

}  // namespace
