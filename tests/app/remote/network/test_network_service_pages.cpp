// The network dialog's service pages (DAS, cloud, DDNS, FTP, PPPoE, RTSP, e-mail): which bytes a
// fill reads and an untouched save writes, their enable switches and port
// clamps, the round trip against the record a simulated device keeps, and
// the e-mail test against a mail server on loopback.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QHostAddress>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <cstring>
#include <functional>
#include <memory>

#include "CNetDASConfig.h"
#include "CNetDDNSConfig.h"
#include "CNetEmailConfig.h"
#include "CNetFTPConfig.h"
#include "CNetPPOEConfig.h"
#include "CNetRTSPConfig.h"
#include "CNetZorvCloudConfig.h"
#include "CNetworkConfig.h"
#include "FancyMessageBox.h"
#include "PageHarness.h"
#include "RemoteSiteTest.h"
#include "setwerk_records.h"

namespace {

// The binding in the page tests carries this number, so a result tagged with it belongs to the
// page; the e-mail test uses kDevice + 1 as the number of some other device.
constexpr int kDevice = 7;

QLineEdit* Edit(QWidget& page, const char* name) { return NamedChild<QLineEdit>(page, name); }
QCheckBox* Check(QWidget& page, const char* name) { return NamedChild<QCheckBox>(page, name); }
// Copies the four bytes in the host's byte order, and through memcpy, so the offset needs no
// alignment. There is no bounds check: offset + 4 must not pass the record's size.
void PutInt(QByteArray& r, int offset, int32_t v) { std::memcpy(r.data() + offset, &v, 4); }
// Zeroes the whole field first, so no pattern bytes remain behind the text. "registrar" in a
// 64-byte field gives 9 characters and 55 zeros; a text as long as the field or longer is cut at
// the width and leaves no terminating zero. The field must lie inside the record.
void PutText(QByteArray& r, int offset, int width, const QByteArray& text)
{
    std::memset(r.data() + offset, 0, size_t(width));
    std::memcpy(r.data() + offset, text.constData(), size_t(std::min(width, int(text.size()))));
}
int32_t IntAt(const QByteArray& r, int offset)
{
    int32_t v = 0;
    std::memcpy(&v, r.constData() + offset, 4);
    return v;
}

// One page of the table: how to make it, its record size, and a record as a
// device sends it (flags 0/1, ports in range, texts terminated).
struct PageCase {
    // Doubles as the key under which the network dialog finds the page's tab, so it must match the
    // dialog's own name for it as well as label a failure.
    const char* name;
    // The record type a save must carry; it is a different number from the service block, as FTP's
    // 7 and 12 show.
    int type;
    int service;  // the device's block of the record
    int size;
    std::function<std::unique_ptr<CConfigPageBase>()> make;
    // Overwrites fields of a pattern record in place. Bytes it doesn't set keep the pattern, so a
    // save that disturbs one of them shows up as a change.
    std::function<void(QByteArray&)> makeValid;
    // Applies to pattern records alone: a valid record must come back without a single changed
    // byte, even at these offsets.
    QVector<int> normalised;  // offsets an untouched save of noise may move
};

// The end is exclusive, so Range(4, 68) lists the 64 offsets 4 to 67 of one text field, and
// neighbouring fields join without overlap. Lists are concatenated with +, and from >= to gives an
// empty one.
QVector<int> Range(int from, int to)
{
    QVector<int> v;
    for (int i = from; i < to; ++i)
        v.append(i);
    return v;
}

// Declared ahead of its definition because DeviceRecord looks up the table, while the table's own
// entries follow further down.
const QVector<PageCase>& Pages();

// The record of page `index` of the table as a device sends it, on a pattern of `seed`.
QByteArray DeviceRecord(int index, uint32_t seed)
{
    const PageCase& c = Pages()[index];
    QByteArray r = PatternRecord(c.size, seed);
    c.makeValid(r);
    return r;
}

const QVector<PageCase>& Pages()
{
    // Built on the first call and shared from then on. The order matters: tests pick pages by
    // position (0 FTP, 1 PPPoE, 2 RTSP, 3 DAS, 4 Cloud, 5 DDNS, 6 e-mail), so a new page belongs
    // at the end, or those indexes have to move with it.
    static const QVector<PageCase> cases = {
        {"FTP", 7, 12, 472, [] { return std::make_unique<CNetFTPConfig>(); },
         [](QByteArray& r) {
             r[0] = 1;
             PutText(r, 4, 64, "ftp.example.test");
             PutInt(r, 72, 21);
             PutText(r, 76, 64, "uploader");
             // The literal is split because a hex escape takes in as many hex digits as follow it:
             // written in one piece, the c of "cret" would become part of the escape. The byte
             // 0xe9 is Latin-1 and not valid UTF-8 here, so a page that decodes or encodes the
             // password as UTF-8 would change it.
             PutText(r, 140, 64, "s\xe9" "cret");
             r[204] = 0;
             // The path takes bytes 208 to 467 and the file length starts right behind it at 468,
             // which ends the record at 472. No gap separates the two, so the path's width has to
             // be respected when it is read.
             PutText(r, 208, 260, "/cam/uploads");
             PutInt(r, 468, 512);
         },
         // flags, the clamped port, the texts (cut at their first zero) and the file length
         Range(0, 1) + Range(4, 68) + Range(72, 76) + Range(76, 205) + Range(208, 472)},
        {"PPPOE", 9, 6, 212, [] { return std::make_unique<CNetPPOEConfig>(); },
         [](QByteArray& r) {
             r[0] = 1;
             PutText(r, 76, 64, "dsl-user");
             PutText(r, 140, 64, "p\xe4ss");
             // The four raw bytes are the address in dotted order, 0x64 0x40 0x01 0x09 for 100,
             // 64, 1 and 9. They fill the field up to the record's end at 212, with no terminator.
             PutText(r, 208, 4, QByteArray("\x64\x40\x01\x09", 4));  // 100.64.1.9
         },
         Range(0, 1) + Range(76, 204) + Range(208, 212)},
        {"RTSP", 10, 19, 412, [] { return std::make_unique<CNetRTSPConfig>(); },
         [](QByteArray& r) {
             r[0] = 1;
             PutInt(r, 72, 554);
         },
         Range(0, 1) + Range(72, 76)},
        {"DAS", 3, 22, 264, [] { return std::make_unique<CNetDASConfig>(); },
         [](QByteArray& r) {
             r[0] = 1;
             // This text starts directly behind the one-byte switch and ends at 64. Bytes 65 to 67
             // lie between it and the port at 68; they are missing from the offsets below, so a
             // save must keep them even in a noise record.
             PutText(r, 1, 64, "das.example.test");
             PutInt(r, 68, 7000);
             PutText(r, 72, 64, "registrar");
             PutText(r, 136, 64, "k\xfcr");
             PutText(r, 200, 64, "SN-0042");
         },
         Range(0, 65) + Range(68, 264)},
        {"Cloud", 4, 25, 84, [] { return std::make_unique<CNetZorvCloudConfig>(); },
         [](QByteArray& r) {
             r[0] = 0;
             PutInt(r, 4, 576);
         },
         Range(0, 1) + Range(4, 8)},
        {"DDNS", 8, 2, 2004, [] { return std::make_unique<CNetDDNSConfig>(); },
         [](QByteArray& r) {
             // The record is a count, five names of 64 bytes from offset 4, then five entries of
             // 336 bytes from 324: 4 + 5 * 64 = 324 and 324 + 5 * 336 = 2004. The count of 3
             // leaves the last two names empty, though their entries are filled all the same.
             PutInt(r, 0, 3);
             const char* const names[] = {"HX-DDNS", "CustomDDNS", "PrivateDDNS"};
             for (int i = 0; i < 5; ++i)
                 PutText(r, 4 + 64 * i, 64, i < 3 ? names[i] : "");
             for (int i = 0; i < 5; ++i) {
                 const int e = 324 + 336 * i;
                 // Entries 1 and 3 are on, the others off. The DDNS tests rely on it: type 0 must
                 // show greyed fields and type 1 editable ones.
                 r[e] = i % 2;
                 PutText(r, e + 66, 64, "cam" + QByteArray::number(i) + ".dyn.test");
                 PutText(r, e + 204, 64, "user" + QByteArray::number(i));
                 PutText(r, e + 268, 64, "pw\xf6" + QByteArray::number(i));
             }
         },
         // the shown entry (type 0): its switch and its three texts
         Range(324, 325) + Range(390, 454) + Range(528, 656)},
        {"Email", 5, 3, 716, [] { return std::make_unique<CNetEmailConfig>(); },
         [](QByteArray& r) {
             r[0] = 1;
             PutText(r, 4, 64, "127.0.0.1");
             PutInt(r, 72, 25);
             PutText(r, 76, 64, "mailer");
             PutText(r, 140, 64, "s\xe9" "cret");
             r[208] = 1;
             PutText(r, 209, 64, "camera@example.test");
             // The recipient field is 320 bytes wide, 273 to 592, but an edited recipient is
             // written into its first 32 bytes, 273 to 304. That is why the offsets below stop at
             // 305 and go on at 593 with the subject.
             PutText(r, 273, 320, "ops@example.test");
             PutText(r, 593, 64, "Alarm");
         },
         // flags, texts cut at their first zero, the port, and the recipient's 32 written bytes
         Range(0, 1) + Range(4, 68) + Range(72, 76) + Range(76, 204) + Range(208, 305) + Range(593, 657)},
    };
    return cases;
}

TEST(ServicePages, UntouchedSaveGivesTheRecordBack)
{
    ScopedBinding bound(kDevice, 0, 1);
    for (const PageCase& c : Pages()) {
        SCOPED_TRACE(c.name);
        auto page = c.make();
        EXPECT_TRUE(page->unboundFields().isEmpty()) << page->unboundFields().join(',').toStdString();
        // The position is worked out from the element's address, which holds because the loop
        // variable is a reference into the table and a QVector stores its elements in one block.
        // With a copy as loop variable the subtraction would be meaningless.
        const QByteArray valid = DeviceRecord(int(&c - Pages().data()), 5);
        SaveResult s = SaveUntouched(*page, valid);
        ASSERT_TRUE(s.sent);
        EXPECT_EQ(c.type, s.type);
        EXPECT_EQ(c.size, s.record.size());
        EXPECT_TRUE(s.changed.isEmpty()) << s.changed.size() << " bytes moved, first at " << s.changed.value(0);
        // Noise breaks the rules a device keeps, with flags other than 0 and 1, ports out of range
        // and texts without a terminator, so some bytes may be normalised. The same page takes all
        // 20 records in turn, so nothing left over from the previous one may reach the next save.
        for (uint32_t seed = 1; seed <= 20; ++seed) {
            s = SaveUntouched(*page, PatternRecord(c.size, seed));
            ASSERT_TRUE(s.sent);
            for (int offset : s.changed)
                EXPECT_TRUE(c.normalised.contains(offset)) << "seed " << seed << " moved byte " << offset;
        }
    }
}

TEST(ServicePages, PortClampLeavesNegativePortsAndAnUntouchedSaveKeepsThePort)
{
    ScopedBinding bound(kDevice, 0, 1);
    const struct { int page; int offset; const char* edit; } ports[] = {
        {0, 72, "lineEditServerPort"},  // FTP
        {2, 72, "lineEditPort"},        // RTSP
    };
    const struct { int32_t stored; const char* shown; int32_t saved; } table[] = {
        // Shown clamped; untouched, the device's port goes back as read.
        {0, "1", 0}, {70000, "65535", 70000}, {-1, "-1", -1}, {65535, "65535", 65535}, {554, "554", 554},
    };
    // One page per service takes all the rows, and just the port bytes change between them. A
    // stored 0 shows as 1 and 70000 as 65535, yet both are saved as read; -1 is not raised to 1
    // but shown as it is.
    for (const auto& p : ports) {
        auto page = Pages()[p.page].make();
        QByteArray r = DeviceRecord(p.page, 3);
        for (const auto& row : table) {
            SCOPED_TRACE(std::string(Pages()[p.page].name) + " " + std::to_string(row.stored));
            PutInt(r, p.offset, row.stored);
            const SaveResult s = SaveUntouched(*page, r);
            EXPECT_EQ(row.shown, Edit(*page, p.edit)->text());
            EXPECT_EQ(row.saved, IntAt(s.record, p.offset));
        }
        QLineEdit* port = Edit(*page, p.edit);
        port->setFocus();
        port->selectAll();
        // The field still shows 554 from the last row, so deleting the selection empties it and
        // the page has to put in 1. A key press is used because QLineEdit emits textEdited for
        // typing but not for setText.
        QTest::keyClick(port, Qt::Key_Backspace);
        EXPECT_EQ("1", port->text()) << "an emptied port field";
    }
}

TEST(FtpPage, FormFollowsEnableAndKeepsLongTexts)
{
    ScopedBinding bound(kDevice, 0, 1);
    CNetFTPConfig page;
    QByteArray r = DeviceRecord(0, 9);
    r[0] = 0;
    // Anonymous login is set so that the checks after enabling can show that it doesn't grey the
    // user name and password.
    r[204] = 1;
    const QByteArray longPath(260, 'p');  // the whole field, no terminating zero
    std::memcpy(r.data() + 208, longPath.constData(), 260);
    SaveResult s = SaveUntouched(page, r);
    EXPECT_TRUE(s.changed.isEmpty()) << "first moved byte " << s.changed.value(0);
    EXPECT_EQ(QString(longPath), Edit(page, "lineEditRemotePath")->text()) << "read whole, not into the length";
    EXPECT_EQ("512", Edit(page, "lineEditMaxFileLen")->text());
    EXPECT_EQ(5, Edit(page, "lineEditMaxFileLen")->maxLength());
    EXPECT_EQ(80, Edit(page, "lineEditMaxFileLen")->width());
    EXPECT_EQ(QLineEdit::Password, Edit(page, "lineEditPassword")->echoMode());
    EXPECT_EQ(Qt::NoContextMenu, Edit(page, "lineEditUserName")->contextMenuPolicy());
    const char* governed[] = {"lineEditServerAddress", "lineEditServerPort", "lineEditUserName",
                              "lineEditPassword", "lineEditMaxFileLen", "lineEditRemotePath"};
    for (const char* name : governed)
        EXPECT_FALSE(Edit(page, name)->isEnabled()) << name;
    EXPECT_FALSE(Check(page, "checkBoxAnonymous")->isEnabled());

    // Toggling the box must enable the fields by itself, without a new record being applied.
    Check(page, "checkBoxEnable")->setChecked(true);
    for (const char* name : governed)
        EXPECT_TRUE(Edit(page, name)->isEnabled()) << name << ": anonymous login leaves the account editable";
    // setText is not held back by a validator, so a text that is no number gets as far as the
    // save, where it must be stored as 0 and not leave the 512 that was read.
    Edit(page, "lineEditMaxFileLen")->setText(QStringLiteral("abc"));
    Edit(page, "lineEditUserName")->setText(QStringLiteral("guest"));
    // Saves the form as it stands and compares the result with r. SaveUntouched would fill the
    // page from r first and lose the edits.
    s = SaveAgainst(page, r);
    EXPECT_EQ(1, s.record[0]);
    EXPECT_EQ(0, IntAt(s.record, 468)) << "a length that is no number";
    EXPECT_EQ(QByteArray("guest\0", 6), s.record.mid(76, 6));
    // "guest" is shorter than the "uploader" it replaces, so a save that copied the text and its
    // terminator alone would leave "er" behind it. The 59 bytes from 81 reach to the password at
    // 140.
    EXPECT_EQ(QByteArray(59, '\0'), s.record.mid(81, 59)) << "the rest of the field zeroed";
}

TEST(PppoePage, EnableSwitchesTheAccountAndNeverTheAddress)
{
    ScopedBinding bound(kDevice, 0, 1);
    CNetPPOEConfig page;
    QByteArray r = DeviceRecord(1, 4);
    SaveResult s = SaveUntouched(page, r);
    EXPECT_TRUE(s.changed.isEmpty());
    EXPECT_EQ("100.64.1.9", Edit(page, "lineEditIP")->text());
    EXPECT_EQ("100.64.1.9", Edit(page, "lineEditIP")->displayText()) << "shown as it is, without a mask's blanks";
    EXPECT_EQ(QString::fromLatin1("p\xe4ss"), Edit(page, "lineEditPassword")->text()) << "read one byte a character";
    // After a fill with the switch on, all three fields are editable, the address included.
    // Toggling the box below behaves differently.
    for (const char* name : {"lineEditUserName", "lineEditPassword", "lineEditIP"})
        EXPECT_TRUE(Edit(page, name)->isEnabled()) << name;

    QCheckBox* enable = Check(page, "checkBoxEnable");
    enable->setChecked(false);
    for (const char* name : {"lineEditUserName", "lineEditPassword", "lineEditIP"})
        EXPECT_FALSE(Edit(page, name)->isEnabled()) << name;
    // Switching on by hand brings back the user name and password but not the address, so off and
    // on again does not restore the state that the fill gave.
    enable->setChecked(true);
    EXPECT_TRUE(Edit(page, "lineEditUserName")->isEnabled());
    EXPECT_TRUE(Edit(page, "lineEditPassword")->isEnabled());
    EXPECT_FALSE(Edit(page, "lineEditIP")->isEnabled());

    Edit(page, "lineEditIP")->setText(QString());
    s = SaveAgainst(page, r);
    EXPECT_EQ(QByteArray(4, '\0'), s.record.mid(208, 4)) << "an emptied address, saved although disabled";

    // Applies a record with the switch off over a page whose box is on, to show that a fill sets
    // the enabled state of all three fields anew.
    r[0] = 0;
    page.applyRecord(r.constData(), r.size());
    for (const char* name : {"lineEditUserName", "lineEditPassword", "lineEditIP"})
        EXPECT_FALSE(Edit(page, name)->isEnabled()) << name;
}

TEST(RtspPage, DisabledServiceKeepsItsPort)
{
    ScopedBinding bound(kDevice, 0, 1);
    CNetRTSPConfig page;
    QByteArray r = DeviceRecord(2, 6);
    r[0] = 0;
    const SaveResult s = SaveUntouched(page, r);
    EXPECT_FALSE(Check(page, "checkBoxEnable")->isChecked());
    EXPECT_FALSE(Edit(page, "lineEditPort")->isEnabled());
    EXPECT_EQ("554", Edit(page, "lineEditPort")->text());
    EXPECT_TRUE(s.changed.isEmpty());
    // The port field was greyed by the fill, so this shows that the box alone brings it back, with
    // no new record.
    Check(page, "checkBoxEnable")->setChecked(true);
    EXPECT_TRUE(Edit(page, "lineEditPort")->isEnabled());
}

TEST(DasPage, FullWidthAddressAndPortThatIsNoNumber)
{
    ScopedBinding bound(kDevice, 0, 1);
    CNetDASConfig page;
    QByteArray r = DeviceRecord(3, 8);
    const QByteArray address(64, 'a');  // the whole field, no terminating zero
    std::memcpy(r.data() + 1, address.constData(), 64);
    r[0] = 0;
    SaveResult s = SaveUntouched(page, r);
    EXPECT_TRUE(s.changed.isEmpty());
    EXPECT_EQ(QString(address), Edit(page, "lineEditServerAddress")->text()) << "read whole, not into the port";
    EXPECT_EQ("7000", Edit(page, "lineEditServerPort")->text());
    EXPECT_EQ(QString::fromLatin1("k\xfcr"), Edit(page, "lineEditPassword")->text());
    EXPECT_EQ(QLineEdit::Password, Edit(page, "lineEditPassword")->echoMode());
    const char* governed[] = {"lineEditSerialNO", "lineEditServerAddress", "lineEditServerPort", "lineEditUserName",
                              "lineEditPassword"};
    for (const char* name : governed)
        EXPECT_FALSE(Edit(page, name)->isEnabled()) << name;
    Check(page, "checkBoxEnable")->setChecked(true);
    for (const char* name : governed)
        EXPECT_TRUE(Edit(page, name)->isEnabled()) << name;
    Edit(page, "lineEditServerPort")->setText(QStringLiteral("abc"));
    s = SaveAgainst(page, r);
    EXPECT_EQ(0, IntAt(s.record, 68));
    // Feeds the saved record back in. A stored port of 0 shows as "0" here, whereas the FTP and
    // RTSP pages show it as "1".
    page.applyRecord(s.record.constData(), s.record.size());
    EXPECT_EQ("0", Edit(page, "lineEditServerPort")->text());
}

TEST(CloudPage, MtuRangeWhileTypingAndWhatASaveStores)
{
    ScopedBinding bound(kDevice, 0, 1);
    CNetZorvCloudConfig page;
    EXPECT_EQ("CZorvCloudConfig", page.windowTitle());
    const QByteArray r = DeviceRecord(4, 2);
    SaveResult s = SaveUntouched(page, r);
    EXPECT_TRUE(s.changed.isEmpty());
    QLineEdit* mtu = Edit(page, "lineEditMTU");
    EXPECT_EQ("576", mtu->text());
    EXPECT_FALSE(mtu->isEnabled());
    Check(page, "checkBoxEnable")->setChecked(true);
    // The test stops here if the field is still greyed, since a disabled field takes no typing and
    // the keystroke check would tell nothing.
    ASSERT_TRUE(mtu->isEnabled());
    mtu->clear();
    mtu->setFocus();
    // 1, 14, 140 and 1400 are accepted in turn; the 9 would make 14009 and is dropped. Small
    // values must pass, since a longer number has to go through them while it is typed.
    QTest::keyClicks(mtu, QStringLiteral("14009"));
    EXPECT_EQ("1400", mtu->text()) << "a keystroke above 1400 is refused";
    // These texts are set, not typed. The save stores what the field holds, without raising 50 to
    // some minimum, and an empty field becomes 0.
    const struct { const char* text; int32_t saved; } table[] = {{"50", 50}, {"", 0}, {"1400", 1400}};
    for (const auto& row : table) {
        mtu->setText(QString::fromLatin1(row.text));
        s = SaveAgainst(page, r);
        EXPECT_EQ(row.saved, IntAt(s.record, 4)) << row.text;
        EXPECT_EQ(1, s.record[0]);
    }
}

// Each test gets its own page and record, so changes to r don't carry over. The binding is
// declared before the page because members are built in that order and destroyed in reverse: the
// page is created and destroyed while the binding exists.
class DdnsPage : public ::testing::Test {
protected:
    QComboBox* Types() { return NamedChild<QComboBox>(page, "comboBoxDDNSType"); }
    ScopedBinding bound{kDevice, 0, 1};
    CNetDDNSConfig page;
    QByteArray r = DeviceRecord(5, 12);
};

TEST_F(DdnsPage, ListsTheDevicesTypesAndShowsTheFirst)
{
    page.applyRecord(r.constData(), r.size());
    ASSERT_EQ(3, Types()->count());
    EXPECT_EQ((QStringList{"HX-DDNS", "CustomDDNS", "PrivateDDNS"}),
              (QStringList{Types()->itemText(0), Types()->itemText(1), Types()->itemText(2)}));
    // The item carries its type's index as data, next to the name that is shown.
    EXPECT_EQ(2, Types()->itemData(2).toInt());
    EXPECT_EQ(0, Types()->currentIndex());
    EXPECT_EQ("cam0.dyn.test", Edit(page, "lineEditDomain")->text());
    EXPECT_EQ(QString::fromLatin1("pw\xf6" "0"), Edit(page, "lineEditPassword")->text());
    EXPECT_FALSE(Check(page, "checkBoxEnable")->isChecked());
    EXPECT_FALSE(Edit(page, "lineEditDomain")->isEnabled()) << "type 0 is off: texts shown, not editable";
    EXPECT_EQ("CNETDDNSConfig", page.windowTitle());
}

TEST_F(DdnsPage, SwitchingDropsEditsAndASaveWritesOnlyTheShownEntry)
{
    page.applyRecord(r.constData(), r.size());
    Check(page, "checkBoxEnable")->setChecked(true);
    Edit(page, "lineEditDomain")->setText(QStringLiteral("edited.test"));
    // Changing the type reloads the fields from the record that was applied. The edit made under
    // type 0 is not stored anywhere on the way, which the switch back below confirms.
    Types()->setCurrentIndex(1);
    EXPECT_EQ("cam1.dyn.test", Edit(page, "lineEditDomain")->text());
    EXPECT_TRUE(Edit(page, "lineEditDomain")->isEnabled());
    Types()->setCurrentIndex(0);
    EXPECT_EQ("cam0.dyn.test", Edit(page, "lineEditDomain")->text()) << "unsaved edits are dropped";

    Types()->setCurrentIndex(1);
    Edit(page, "lineEditUserName")->setText(QStringLiteral("someone"));
    const SaveResult s = SaveAgainst(page, r);
    ASSERT_TRUE(s.sent);
    ASSERT_FALSE(s.changed.isEmpty());
    for (int offset : s.changed)
        EXPECT_TRUE(offset >= 660 && offset < 996) << "byte " << offset << " lies outside the second entry";
    EXPECT_EQ(QByteArray("someone\0", 8), s.record.mid(660 + 204, 8));
}

TEST_F(DdnsPage, TypeNamesAreReadOneByteACharacter)
{
    PutText(r, 4, 64, QByteArray("Dyn\xe9" "DNS"));  // a Latin-1 byte that is no UTF-8
    page.applyRecord(r.constData(), r.size());
    EXPECT_EQ(QString::fromLatin1("Dyn\xe9" "DNS"), Types()->itemText(0));
    EXPECT_FALSE(Types()->itemText(0).contains(QChar(QChar::ReplacementCharacter)));
}

TEST_F(DdnsPage, CountsOutsideTheTableStayInsideTheRecord)
{
    // The table has room for five types, so larger counts list five items and zero or negative
    // ones list none. The stored count must still go back as it was read: 9 shows five items and
    // is saved as 9. With no type to show, a save is still sent and changes nothing.
    const struct { int32_t count; int items; } table[] = {{9, 5}, {5, 5}, {0, 0}, {-2, 0}, {0x7FFFFFFF, 5}};
    for (const auto& row : table) {
        PutInt(r, 0, row.count);
        const SaveResult s = SaveUntouched(page, r);
        EXPECT_EQ(row.items, Types()->count()) << row.count;
        ASSERT_TRUE(s.sent) << row.count;
        EXPECT_TRUE(s.changed.isEmpty()) << row.count << ": first moved byte " << s.changed.value(0);
    }
}

// The e-mail page's position in the table of pages; it has to follow any change of order there.
constexpr int kEmailCase = 6;

// Swaps the library call that sends a configuration for one that records its arguments, so a test
// can inspect a record without a device. The swap acts on the whole widget class and its lambda
// holds this fixture's address, so TearDown must put the previous calls back before the fixture is
// destroyed.
class EmailPage : public ::testing::Test {
protected:
    struct Sent {
        int32_t device;
        int channel, type;
        QByteArray record;
    };
    void SetUp() override
    {
        // Starts from the calls in force and replaces a single one, so the others keep working as
        // before.
        CDeviceConfigWidget::LibraryCalls calls = CDeviceConfigWidget::libraryCalls();
        calls.setDeviceConfig = [this](int32_t d, int c, int t, const char* b, int n) {
            // The bytes are copied, so the record can still be examined after the call has
            // returned and its buffer is gone. The 1 returned below reports that the request was
            // accepted.
            sent.push_back({d, c, t, QByteArray(b, n)});
            return 1;
        };
        previous = CDeviceConfigWidget::setLibraryCalls(calls);
    }
    void TearDown() override { CDeviceConfigWidget::setLibraryCalls(previous); }
    QString Status() { return NamedChild<QLabel>(page, "labelStatus")->text(); }
    QPushButton* Test() { return NamedChild<QPushButton>(page, "pushButtonTest"); }

    ScopedBinding bound{kDevice, 0, 1};
    CDeviceConfigWidget::LibraryCalls previous;
    std::vector<Sent> sent;
    CNetEmailConfig page;
    QByteArray r = DeviceRecord(kEmailCase, 7);
};

TEST_F(EmailPage, RecipientNoneAndLongRecipientsAndPorts)
{
    // "none" stands for no recipient and shows as an empty field. The save must not turn that
    // empty field into an empty text in the record.
    PutText(r, 273, 320, "none");
    SaveResult s = SaveUntouched(page, r);
    EXPECT_EQ("", Edit(page, "lineEditRecipient")->text());
    EXPECT_EQ(QByteArray("none\0", 5), s.record.mid(273, 5)) << "untouched, the device's recipient stays";
    EXPECT_EQ(QLineEdit::Password, Edit(page, "lineEditPassword")->echoMode());
    EXPECT_EQ(QString::fromLatin1("s\xe9" "cret"), Edit(page, "lineEditPassword")->text());
    EXPECT_EQ(QByteArray("s\xe9" "cret\0", 6), s.record.mid(140, 6)) << "an untouched password, byte for byte";

    // A recipient past 32 bytes shows whole; untouched, it goes back as read.
    const QByteArray longRecipient(40, 'r');
    PutText(r, 273, 320, longRecipient);
    // The 40 characters end at 312 and PutText has zeroed the rest, so this byte is the one that
    // shows whether an untouched save keeps what lies behind the terminator.
    r[400] = 'x';  // behind the recipient's terminator
    s = SaveUntouched(page, r);
    EXPECT_EQ(QString(longRecipient), Edit(page, "lineEditRecipient")->text());
    EXPECT_TRUE(s.changed.isEmpty()) << "first changed byte " << s.changed.value(0);
    // Edited, it must fit the 31 bytes before the field's terminating zero.
    Edit(page, "lineEditRecipient")->setText(QString(35, QLatin1Char('q')));
    // The 35 characters are refused with a message, not cut to fit, so no record is sent.
    EXPECT_FALSE(SaveAgainst(page, r).sent);
    EXPECT_EQ(QStringLiteral("Recipient is too long: at most 31 bytes"), FancyMessageBox::instance()->text());
    Edit(page, "lineEditRecipient")->setText(QString(31, QLatin1Char('q')));
    s = SaveAgainst(page, r);
    ASSERT_TRUE(s.sent);
    EXPECT_EQ(QByteArray(31, 'q') + QByteArray(1, '\0'), s.record.mid(273, 32));
    // 32 written bytes and these 288 make up the 320-byte field. The bytes behind the new
    // terminator stay as the device sent them: the last eight characters of the old recipient at
    // 305 to 312 and the x at 400.
    EXPECT_EQ(r.mid(305, 288), s.record.mid(305, 288));

    // Ports: a number outside 0 to 65535 refuses the save; no number stores 0.
    const struct { const char* typed; bool sent; int32_t saved; } ports[] = {
        {"", true, 0}, {"-25", false, 0}, {"abc", true, 0}, {"70000", false, 0}, {"587", true, 587}};
    for (const auto& p : ports) {
        // The recipient is still the 31 characters that were accepted above, so a refused save
        // here is down to the port.
        Edit(page, "lineEditPort")->setText(QString::fromLatin1(p.typed));
        const SaveResult saved = SaveAgainst(page, r);
        EXPECT_EQ(p.sent, saved.sent) << p.typed;
        if (saved.sent)
            EXPECT_EQ(p.saved, IntAt(saved.record, 72)) << p.typed;
        else
            EXPECT_EQ(QStringLiteral("Port must be from 0 to 65535"), FancyMessageBox::instance()->text());
    }
}

TEST_F(EmailPage, EnableGreysTheInputsAndTestButKeepsAndSavesTheValues)
{
    r[0] = 0;
    SaveResult s = SaveUntouched(page, r);
    EXPECT_TRUE(s.changed.isEmpty());
    const char* edits[] = {"lineEditSMTPServer", "lineEditPort", "lineEditUserName", "lineEditPassword",
                           "lineEditSendor", "lineEditRecipient", "lineEditSubject"};
    for (const char* name : edits) {
        EXPECT_FALSE(Edit(page, name)->isEnabled()) << name;
        EXPECT_EQ(Qt::NoContextMenu, Edit(page, name)->contextMenuPolicy()) << name;
    }
    EXPECT_FALSE(Check(page, "checkBoxSafeConnection")->isEnabled());
    EXPECT_FALSE(Test()->isEnabled());
    EXPECT_EQ("camera@example.test", Edit(page, "lineEditSendor")->text());
    Check(page, "checkBoxEnable")->setChecked(true);
    for (const char* name : edits)
        EXPECT_TRUE(Edit(page, name)->isEnabled()) << name;
    EXPECT_TRUE(Test()->isEnabled());
}

TEST_F(EmailPage, TestSendsTheFormAsATestRecordAndShowsEachResult)
{
    page.applyRecord(r.constData(), r.size());
    // The server on screen now differs from the one in the record, so the recorded bytes tell
    // which of the two a test sends.
    Edit(page, "lineEditSMTPServer")->setText(QStringLiteral("127.0.0.9"));
    bool saved = false;
    // Listens for the page's ordinary save signal, which must stay silent: a test goes out through
    // the library call as type 6.
    QObject::connect(&page, &CConfigPageBase::saveConfig, [&] { saved = true; });
    // A result counts as success when it is 1 and comes for the bound device. Other values mean
    // that the connection failed, and a result from another device gives "Checking Failed!" even
    // though it is 1.
    const struct { long device; int result; const char* status; } table[] = {
        {kDevice, 1, "Test Success!"},
        {kDevice, -11307, "Connect Server Failed!"},
        {kDevice, 0, "Connect Server Failed!"},
        {kDevice + 1, 1, "Checking Failed!"},
    };
    for (const auto& row : table) {
        sent.clear();
        Test()->click();
        ASSERT_EQ(1u, sent.size());
        EXPECT_EQ(kDevice, sent[0].device);
        EXPECT_EQ(0, sent[0].channel);
        EXPECT_EQ(6, sent[0].type);
        ASSERT_EQ(716, sent[0].record.size());
        EXPECT_EQ(QByteArray("127.0.0.9\0", 10), sent[0].record.mid(4, 10)) << "the values on screen";
        EXPECT_FALSE(Test()->isEnabled());
        EXPECT_EQ("Checking...", Status());
        // A result re-enables Test even when Enable went off meanwhile.
        Check(page, "checkBoxEnable")->setChecked(false);
        // The replaced call never answers, so the result is handed to the page directly, as the
        // fourth row's foreign device number requires.
        page.onUpdateNetEmailTestResult(row.device, 0, row.result);
        EXPECT_EQ(row.status, Status()) << row.result;
        EXPECT_TRUE(Test()->isEnabled());
        // Puts the form back to enabled before the next row clicks Test.
        Check(page, "checkBoxEnable")->setChecked(true);
    }
    EXPECT_FALSE(saved) << "a test saves no type-5 record";
    page.applyRecord(r.constData(), r.size());
    EXPECT_EQ("Checking Failed!", Status()) << "a new record leaves the status";
}

// With a simulated device: each page is filled from the record the device
// keeps, saved untouched, and the device keeps the same bytes.
class ServicePagesSite : public RemoteSiteTest {};

TEST_F(ServicePagesSite, EachPageRoundTripsTheDevicesRecord)
{
    host->show();
    window->show();
    const int32_t id = BindTo(1);
    ASSERT_NE(0, id);
    ASSERT_TRUE(WaitForCapabilities());
    window->onFunctionSelected(CDeviceConfigWidget::kNetworkFunction);
    auto* network = qobject_cast<CNetworkConfig*>(window->functionDialog(CDeviceConfigWidget::kNetworkFunction));
    ASSERT_NE(nullptr, network);
    for (const PageCase& c : Pages()) {
        SCOPED_TRACE(c.name);
        CConfigPageBase* page = network->page(c.name);
        ASSERT_NE(nullptr, page) << "the device offers the tab";
        network->tabWidget()->setCurrentWidget(page);
        // The record arrives from the device some time after the tab is opened, so the test waits
        // for it; saving sooner would send a form that was not yet filled.
        ASSERT_TRUE(WaitUntil([&] { return page->isRecordLoaded(); }, 10000)) << Toast().toStdString();
        // A copy of the bytes, so the comparison after the save doesn't depend on what the page
        // does with its own record meanwhile.
        const QByteArray answered(page->record().data(), page->record().size());
        ASSERT_EQ(c.size, answered.size());
        // Saves and message are cleared for each page; otherwise the count of 1 would fail and the
        // previous page's success text would end the wait at once.
        saves.clear();
        ClearToast();
        network->onApply();
        ASSERT_EQ(1u, saves.size());
        EXPECT_EQ(c.type, saves[0].type);
        EXPECT_EQ(answered, saves[0].record) << "an untouched save";
        EXPECT_TRUE(WaitUntil([&] { return Toast().endsWith(QStringLiteral(" Save Config Success")); }, 15000))
            << Toast().toStdString();
        const uint32_t block = SETWERK_CMD_NET_SERVICE_BASE + 0x8000 + uint32_t(c.service);
        // The block is looked up with -1 first and with 0 if that gives nothing, so one loop
        // covers pages whose blocks are kept under either.
        const QByteArray kept =
            KeptBlock(1, block, -1).isEmpty() ? KeptBlock(1, block, 0) : KeptBlock(1, block, -1);
        // A record of two blocks (the DDNS types and their entries): the device keeps the entries.
        EXPECT_EQ(answered.right(kept.size()), kept) << "the device keeps what it was sent";
        // Needed beside the comparison above: right(0) is empty too, so a device that kept nothing
        // would pass it.
        EXPECT_FALSE(kept.isEmpty());
    }
    network->onCancel();
}

// The e-mail Test on the real library: the device tries the mail server the
// record names, here a listener on the device's loopback address that greets.
TEST_F(ServicePagesSite, EmailTestReachesTheMailServerTheRecordNames)
{
    host->show();
    window->show();
    ASSERT_NE(0, BindTo(1));
    ASSERT_TRUE(WaitForCapabilities());
    const QString address = QString::fromStdString(sim.device(1).address);
    QTcpServer smtp;
    // Port 0 lets the system pick a free port, so the test can't collide with another listener;
    // the number is read back for the table below.
    ASSERT_TRUE(smtp.listen(QHostAddress(address), 0));
    int greeted = 0;
    QObject::connect(&smtp, &QTcpServer::newConnection, [&] {
        while (QTcpSocket* c = smtp.nextPendingConnection()) {
            c->write("220 mail.test ESMTP ready\r\n");
            ++greeted;
        }
    });
    quint16 absent = 0;
    {
        // Opens a listener just to learn a free port number and closes it at the end of the block,
        // so that nothing answers there when the second row tries it.
        QTcpServer gone;
        ASSERT_TRUE(gone.listen(QHostAddress(address), 0));
        absent = gone.serverPort();
    }
    window->onFunctionSelected(CDeviceConfigWidget::kNetworkFunction);
    auto* network = qobject_cast<CNetworkConfig*>(window->functionDialog(CDeviceConfigWidget::kNetworkFunction));
    ASSERT_NE(nullptr, network);
    CConfigPageBase* page = network->page("Email");
    ASSERT_NE(nullptr, page) << "the device offers the tab";
    network->tabWidget()->setCurrentWidget(page);
    ASSERT_TRUE(WaitUntil([&] { return page->isRecordLoaded(); }, 10000)) << Toast().toStdString();
    // Enable comes first because the Test button is greyed without it.
    NamedChild<QCheckBox>(*page, "checkBoxEnable")->setChecked(true);
    Edit(*page, "lineEditSMTPServer")->setText(address);
    Edit(*page, "lineEditPassword")->setText(QStringLiteral("mail-secret"));
    auto* status = NamedChild<QLabel>(*page, "labelStatus");
    const struct { quint16 port; const char* status; } table[] = {
        {smtp.serverPort(), "Test Success!"}, {absent, "Connect Server Failed!"}};
    for (const auto& row : table) {
        Edit(*page, "lineEditPort")->setText(QString::number(row.port));
        NamedChild<QPushButton>(*page, "pushButtonTest")->click();
        // The click itself sets the status to "Checking...", replacing the previous row's result,
        // so the first other text is the answer to this request.
        EXPECT_TRUE(WaitUntil([&] { return status->text() != QStringLiteral("Checking..."); }, 15000));
        EXPECT_EQ(row.status, status->text()) << row.port;
    }
    // One greeting for two tests: the first row reached the listener, and the second went to the
    // closed port.
    EXPECT_EQ(1, greeted);
    EXPECT_TRUE(KeptBlock(1, Setwerk_NetServiceCommand(3), -1).isEmpty()) << "the device's mail settings stay";
    network->onCancel();
}

}  // namespace
