// The domain server, Lumivar, VPN, platform access and SPVMN pages without a
// device: what a page shows of a record, which bytes a save writes, and how
// their switches and layouts follow the record.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

#include <cstring>
#include <functional>
#include <memory>

#include "CNetDomainServerSetConfig.h"
#include "CNetLocalSDKPlatformConfig.h"
#include "CNetLumivarConfig.h"
#include "CNetSPVMNConfig.h"
#include "CNetVPNConfig.h"
#include "PageHarness.h"

namespace {

constexpr int kDevice = 7;

QLineEdit* Edit(QWidget& page, const char* name) { return Child<QLineEdit>(page, name); }
QCheckBox* Enable(QWidget& page) { return Child<QCheckBox>(page, "checkBoxEnable"); }
// Writes four bytes in the machine's own order; the caller must keep offset + 4 within the record.
void Put(QByteArray& r, int offset, int32_t v) { std::memcpy(r.data() + offset, &v, 4); }
// Clears the whole field first, so no pattern bytes are left behind the text. A text as long as
// the field or longer is cut at width and then has no zero byte.
void PutText(QByteArray& r, int offset, int width, const QByteArray& text)
{
    std::memset(r.data() + offset, 0, size_t(width));
    std::memcpy(r.data() + offset, text.constData(), size_t(std::min(width, int(text.size()))));
}
// The end is not included: Range(4, 5) is byte 4 alone. The lists are joined with + in the table
// below.
QVector<int> Range(int from, int to)
{
    QVector<int> v;
    for (int i = from; i < to; ++i)
        v.append(i);
    return v;
}

// Every page of this set: a record as a device sends it, saved untouched,
// comes back byte for byte but for what the page writes in its own form.
struct PageCase {
    const char* name;
    // The configuration type the page must give with its save.
    int type;
    int size;
    // A function and not a page, because the table is static: each page is built inside the test,
    // after its binding, and destroyed before the binding ends.
    std::function<std::unique_ptr<CConfigPageBase>()> make;
    // Overwrites the pattern bytes in the fields that the page would otherwise write back in its
    // own form.
    std::function<void(QByteArray&)> makeValid;
    // Empty for SPVMN, so even its noise record must come back whole.
    QVector<int> written;  // the flags and texts: what an untouched save of noise may move
};

const QVector<PageCase>& Pages()
{
    // Built on the first call and kept for later ones.
    static const QVector<PageCase> cases = {
        {"Domain", 26, 228, [] { return std::make_unique<CNetDomainServerSetConfig>(); },
         [](QByteArray& r) {
             r[0] = 1;
             PutText(r, 8, 64, "domain.example.test");
             // Bytes 72 to 75 are in none of the written ranges of this page, so the port must
             // survive even a noise record.
             Put(r, 72, 7100);
             PutText(r, 76, 64, "camera-7");
             // The literal is split because a hex escape takes in every hex digit that follows:
             // unsplit, the "c" of "cret" would become part of \xa9. The two escapes form one
             // UTF-8 character, so the text also checks that bytes and characters are not
             // confused.
             PutText(r, 140, 64, "s\xc3\xa9" "cret");
         },
         Range(0, 1) + Range(8, 72) + Range(76, 204)},
        {"Lumivar", 27, 140, [] { return std::make_unique<CNetLumivarConfig>(); },
         [](QByteArray& r) {
             r[0] = 0;
             // The text starts right after the flag and fills bytes 1 to 64. Bytes 65 to 67,
             // before the port, are in no written range and must never move.
             PutText(r, 1, 64, "main.lumivar.test");
             Put(r, 68, 9000);
             PutText(r, 72, 64, "extra.lumivar.test");
             Put(r, 136, 9001);
         },
         Range(0, 65) + Range(72, 136)},
        {"VPN", 31, 212, [] { return std::make_unique<CNetVPNConfig>(); },
         [](QByteArray& r) {
             // Bytes 0 and 4 are treated differently: a save of noise may rewrite byte 4, while
             // byte 0 must come back as it was.
             r[0] = 1;
             r[4] = 1;
             PutText(r, 12, 64, "vpn-user");
             PutText(r, 76, 64, "vpn-pass");
             PutText(r, 144, 64, "vpn.example.test");
             Put(r, 208, 1194);
         },
         Range(4, 5) + Range(12, 140) + Range(144, 208)},
        {"Platform", 29, 144, [] { return std::make_unique<CNetLocalSDKPlatformConfig>(); },
         [](QByteArray& r) {
             // The switch is a whole 32-bit word here, not a single byte as on the other pages.
             Put(r, 0, 1);
             Put(r, 4, 3);
             // Four texts of 32 bytes lie back to back from 8 to 135. Each names its own offset,
             // so mixed-up fields would be seen. The address at 136 keeps its pattern bytes, since
             // any four bytes are an address.
             for (int offset : {8, 40, 72, 104})
                 PutText(r, offset, 32, "text" + QByteArray::number(offset));
             Put(r, 140, 5060);
         },
         Range(0, 136)},
        {"SPVMN", 30, 4712, [] { return std::make_unique<CNetSPVMNConfig>(); }, [](QByteArray&) {}, {}},
    };
    return cases;
}

TEST(PlatformPages, AnUntouchedSaveGivesTheDevicesRecordBack)
{
    ScopedBinding bound(kDevice, 0);
    for (const PageCase& c : Pages()) {
        // Adds the page's name to each failure within this round of the loop.
        SCOPED_TRACE(c.name);
        std::unique_ptr<CConfigPageBase> page = c.make();
        EXPECT_TRUE(page->unboundFields().isEmpty());
        EXPECT_EQ(QLatin1String(page->metaObject()->className()), page->windowTitle());
        // A record as a device sends it: nothing moves.
        QByteArray valid = PatternRecord(c.size, uint32_t(c.type));
        c.makeValid(valid);
        SaveResult s = SaveUntouched(*page, valid);
        // A failed assertion leaves the whole test, so the pages after this one are then not
        // tried.
        ASSERT_TRUE(s.sent);
        EXPECT_EQ(c.type, s.type);
        EXPECT_EQ(c.size, s.record.size());
        EXPECT_TRUE(s.changed.isEmpty()) << "first moved " << s.changed.value(0);
        // Noise: only the flags and what the form writes may move.
        const QByteArray noise = PatternRecord(c.size, uint32_t(c.type) * 31);
        // The page that held the valid record now takes the noise, so values left over from the
        // first would show up as moved bytes.
        s = SaveUntouched(*page, noise);
        for (int offset : s.changed)
            EXPECT_TRUE(c.written.contains(offset)) << "byte " << offset;
    }
}

TEST(PlatformPages, TextsAreCutAtTheirFieldsAndWrittenWithTheirZeroByte)
{
    ScopedBinding bound(kDevice, 0);
    // A full-width address without a zero byte shows the 63 bytes the field
    // takes back with its zero; untouched, it goes back as the device sent it.
    CNetLumivarConfig lumivar;
    QByteArray r(140, '\0');
    // Fills bytes 1 to 64 completely, which leaves no room for a zero byte.
    std::memset(r.data() + 1, 'a', 64);
    Put(r, 68, 9000);
    SaveResult s = SaveUntouched(lumivar, r);
    EXPECT_EQ(QString(63, QLatin1Char('a')), Edit(lumivar, "lineEditMainAddress")->text());
    // The 64th byte is not shown, but it is still in the saved record.
    EXPECT_EQ(QVector<int>{}, s.changed);
    EXPECT_EQ(63, Edit(lumivar, "lineEditMainAddress")->maxLength());
    // An empty port is saved as 0, and a negative one goes through as typed. These ports are not
    // clamped as those of the TCP/IP page are.
    Edit(lumivar, "lineEditExtraPort")->clear();
    Edit(lumivar, "lineEditMainPort")->setText(QStringLiteral("-3"));
    s = SaveAgainst(lumivar, r);
    EXPECT_EQ(0, Int32At(s.record, 136));
    EXPECT_EQ(-3, Int32At(s.record, 68));

    // Platform: 16 characters typed at most, a longer stored text shown whole and kept untouched.
    CNetLocalSDKPlatformConfig platform;
    r = QByteArray(144, '\0');
    // The identifier fills all 32 bytes of its field, twice what may be typed into it.
    std::memset(r.data() + 40, 'i', 32);
    s = SaveUntouched(platform, r);
    EXPECT_EQ(QString(32, QLatin1Char('i')), Edit(platform, "lineEditID")->text()) << "not cut to what may be typed";
    EXPECT_EQ(QVector<int>{}, s.changed);
    EXPECT_EQ(16, Edit(platform, "lineEditNetService")->maxLength());
    // The limit does apply to a text set from outside: of 20 characters 16 remain.
    Edit(platform, "lineEditNetService")->setText(QString(20, QLatin1Char('n')));
    EXPECT_EQ(16, Edit(platform, "lineEditNetService")->text().size());
    EXPECT_EQ(QLineEdit::Password, Edit(platform, "lineEditPassword")->echoMode());
    // An empty address does not refuse the save but is stored as zero, and a port of 70000 is kept
    // as it stands.
    Edit(platform, "lineEditIP")->clear();
    Edit(platform, "lineEditPort")->setText(QStringLiteral("70000"));
    s = SaveAgainst(platform, r);
    EXPECT_EQ(0, Int32At(s.record, 136));
    EXPECT_EQ(70000, Int32At(s.record, 140));
    Edit(platform, "lineEditIP")->setText(QStringLiteral("10.1.2.3"));
    // The octets are stored in reading order, with 10 (0x0A) at byte 136.
    EXPECT_EQ(QByteArray("\x0A\x01\x02\x03", 4), SaveAgainst(platform, r).record.mid(136, 4));
}

TEST(PlatformPages, DomainAndLumivarSwitchTheirInputsOnlyWhenTheBoxChanges)
{
    ScopedBinding bound(kDevice, 0);
    CNetDomainServerSetConfig domain;
    CNetLumivarConfig lumivar;
    // Both pages go through the same steps; only the record size and the names of the inputs
    // differ.
    const struct { CConfigPageBase* page; int size; QStringList inputs; } pages[] = {
        {&domain, 228, {"lineEditServerName", "lineEditServerPort", "lineEditUserName", "lineEditPassword"}},
        {&lumivar, 140, {"lineEditMainAddress", "lineEditMainPort", "lineEditExtraAddress", "lineEditExtraPort"}},
    };
    for (const auto& p : pages) {
        CConfigPageBase& page = *p.page;
        SCOPED_TRACE(page.metaObject()->className());
        // A first record that is off: the box does not change, so the inputs stay enabled.
        SaveUntouched(page, QByteArray(p.size, '\0'));
        EXPECT_FALSE(Enable(page)->isChecked());
        for (const QString& name : p.inputs)
            EXPECT_TRUE(page.findChild<QWidget*>(name)->isEnabled()) << name.toStdString();
        // The box is already off, and setting it to off again would signal no change. Going
        // through on first makes the second call a real change, and that is what disables the
        // inputs.
        Enable(page)->setChecked(true);
        Enable(page)->setChecked(false);
        for (const QString& name : p.inputs)
            EXPECT_FALSE(page.findChild<QWidget*>(name)->isEnabled()) << name.toStdString();
        // The box must stay enabled itself, or the page could not be switched on again.
        EXPECT_TRUE(Enable(page)->isEnabled());
        Enable(page)->setChecked(true);
        for (const QString& name : p.inputs)
            EXPECT_TRUE(page.findChild<QWidget*>(name)->isEnabled()) << name.toStdString();
    }
    // The heartbeat box has no field: neither saved nor refilled.
    const QByteArray r = PatternRecord(228, 5);
    // The comparison is made with the saved record and not with r, because a save of pattern bytes
    // may already rewrite flags and texts in the page's own form.
    const QByteArray before = SaveUntouched(domain, r).record;
    Edit(domain, "lineEditHeart")->setText(QStringLiteral("30"));
    EXPECT_EQ(before, SaveAgainst(domain, r).record);
    domain.applyRecord(r.constData(), r.size());
    EXPECT_EQ("30", Edit(domain, "lineEditHeart")->text());
    EXPECT_EQ(QLineEdit::Password, Edit(domain, "lineEditPassword")->echoMode());
}

TEST(PlatformPages, EveryNoticeRefillsTheFormButOnlyTheirOwnTypeEnablesThem)
{
    ScopedBinding bound(kDevice, 0);
    CNetDomainServerSetConfig domain;
    CNetVPNConfig vpn;
    CNetLocalSDKPlatformConfig platform;
    const struct { CConfigPageBase* page; int size; const char* edit; } pages[] = {
        {&domain, 228, "lineEditServerName"}, {&vpn, 212, "lineEditUserName"}, {&platform, 144, "lineEditID"}};
    for (const auto& p : pages) {
        CConfigPageBase& page = *p.page;
        SCOPED_TRACE(page.metaObject()->className());
        const QByteArray r = PatternRecord(p.size, 9);
        page.applyRecord(r.constData(), r.size());
        // The expected text is read from the form, so the test need not know how pattern bytes are
        // displayed.
        const QString shown = Edit(page, p.edit)->text();
        Edit(page, p.edit)->setText(QStringLiteral("typed"));
        page.setEnabled(false);
        // Type 2 belongs to none of these three pages, whose types are 26, 31 and 29. The typed
        // text must be replaced by the record's, while the page stays disabled.
        page.onUpdateConfig(2, kDevice, 0);
        EXPECT_EQ(shown, Edit(page, p.edit)->text());
        EXPECT_FALSE(page.isEnabled());
    }
}

TEST(VpnPage, TheServerIsShownByNameOrByAddressAsTheRecordSays)
{
    ScopedBinding bound(kDevice, 0);
    CNetVPNConfig vpn;
    // isVisible() is true only when the parents are shown as well, so the page has to be on screen
    // for the checks below.
    vpn.show();
    auto shown = [&](const char* name) { return Edit(vpn, name)->isVisible(); };

    QByteArray byName(212, '\0');
    byName[0] = 1;
    byName[4] = 1;
    PutText(byName, 144, 64, "vpn.example.test");
    Put(byName, 208, 1194);
    SaveUntouched(vpn, byName);
    EXPECT_TRUE(shown("lineEditServerName"));
    EXPECT_TRUE(shown("lineEditPort"));
    EXPECT_FALSE(shown("lineEditIP"));
    EXPECT_EQ("vpn.example.test", Edit(vpn, "lineEditServerName")->text());
    EXPECT_EQ("1194", Edit(vpn, "lineEditPort")->text());
    // The port can be read but not edited, even while the switch is on and the user name is open.
    EXPECT_FALSE(Edit(vpn, "lineEditPort")->isEnabled());
    EXPECT_TRUE(Edit(vpn, "lineEditUserName")->isEnabled());
    Edit(vpn, "lineEditServerName")->setText(QStringLiteral("other.example.test"));
    // The 19 bytes are the 18 characters of the name and its zero byte, which also shows that
    // nothing of the earlier text follows.
    EXPECT_EQ(QByteArray("other.example.test", 19), SaveAgainst(vpn, byName).record.mid(144, 19));

    // By address: the server's name and port hidden, empty and kept as the device sent them.
    QByteArray byAddress = PatternRecord(212, 3);
    // The hidden name and port keep their pattern bytes, so a save that wrote the empty fields
    // over them would be noticed.
    byAddress[0] = 0;
    byAddress[4] = 0;
    SaveResult s = SaveUntouched(vpn, byAddress);
    EXPECT_FALSE(shown("lineEditServerName"));
    EXPECT_FALSE(shown("lineEditPort"));
    EXPECT_TRUE(shown("lineEditIP"));
    EXPECT_TRUE(shown("lineEditAddress"));
    EXPECT_EQ(Edit(vpn, "lineEditAddress")->x(), Edit(vpn, "lineEditIP")->x()) << "the IP in the server's place, not at the far right";
    EXPECT_TRUE(Edit(vpn, "lineEditServerName")->text().isEmpty());
    EXPECT_FALSE(Edit(vpn, "lineEditIP")->isEnabled()) << "off";
    EXPECT_TRUE(Edit(vpn, "lineEditAddress")->isEnabled()) << "whatever the switch says";
    // The server's name starts at 144 and its port at 208, so no offset from 144 on may appear in
    // the list.
    for (int offset : s.changed)
        EXPECT_TRUE(offset < 144) << "byte " << offset;
    // Each address is kept where it is read: "IP" at 8, "Address" at 140.
    Edit(vpn, "lineEditIP")->setText(QStringLiteral("10.8.0.1"));
    Edit(vpn, "lineEditAddress")->setText(QStringLiteral("10.8.0.2"));
    // The two addresses differ in their last octet, so storing one in the other's place would
    // fail.
    s = SaveAgainst(vpn, byAddress);
    EXPECT_EQ(QByteArray("\x0A\x08\x00\x01", 4), s.record.mid(8, 4));
    EXPECT_EQ(QByteArray("\x0A\x08\x00\x02", 4), s.record.mid(140, 4));
    // The saved record is read back in, to see that reading and writing use the same offset.
    vpn.applyRecord(s.record.constData(), s.record.size());
    EXPECT_EQ("10.8.0.1", Edit(vpn, "lineEditIP")->text());
    // The box was off after the record was applied, so this is a real change and enables the IP
    // field.
    Enable(vpn)->setChecked(true);
    EXPECT_TRUE(Edit(vpn, "lineEditIP")->isEnabled());

    // By name again after by address: every row of the server is back.
    SaveUntouched(vpn, byName);
    EXPECT_TRUE(shown("lineEditServerName"));
    EXPECT_TRUE(shown("lineEditPort"));
}

TEST(PlatformAccessPage, SwitchOperatorAndHiddenInputs)
{
    ScopedBinding bound(kDevice, 0);
    CNetLocalSDKPlatformConfig page;
    // Without this the checks for invisible inputs would pass for any widget.
    page.show();
    auto* isp = Child<QComboBox>(page, "comboBoxNetISP");
    ASSERT_EQ(6, isp->count());
    EXPECT_EQ("ISP_AUTO", isp->itemText(0));
    EXPECT_EQ("ISP_USER", isp->itemText(5));
    for (const char* name : {"lineEditDeviceName", "lineEditDomionID"})
        EXPECT_FALSE(Edit(page, name)->isVisible()) << name;
    EXPECT_EQ(4, page.findChildren<QRadioButton*>().size());
    for (QRadioButton* radio : page.findChildren<QRadioButton*>())
        EXPECT_FALSE(radio->isVisible());

    // An enable word of 2 shows checked, an operator out of range selects nothing; untouched, both go back as read.
    QByteArray r(144, '\0');
    Put(r, 0, 2);
    // The six operators have the indexes 0 to 5, so 9 matches none of them.
    Put(r, 4, 9);
    SaveResult s = SaveUntouched(page, r);
    EXPECT_TRUE(Enable(page)->isChecked());
    EXPECT_EQ(2, Int32At(s.record, 0));
    EXPECT_EQ(-1, isp->currentIndex());
    EXPECT_EQ(9, Int32At(s.record, 4));
    // The list type is spelled out because the three pointers have different types, from which the
    // loop could not deduce one. Being enabled does not depend on being visible, so the hidden
    // inputs can be checked too.
    for (QWidget* input : std::initializer_list<QWidget*>{isp, Edit(page, "lineEditDomionID"), page.findChildren<QRadioButton*>().value(0)})
        EXPECT_TRUE(input->isEnabled());

    // Off: every input greyed out, values kept and saved with the switch at 0.
    Put(r, 4, 4);
    PutText(r, 8, 32, "svc");
    SaveUntouched(page, r);
    // The enable word 2 had checked the box, so this is a change, and it takes the inputs with it.
    Enable(page)->setChecked(false);
    EXPECT_FALSE(isp->isEnabled());
    EXPECT_FALSE(Edit(page, "lineEditNetService")->isEnabled());
    EXPECT_FALSE(page.findChildren<QRadioButton*>().value(0)->isEnabled());
    // The switch itself is now saved as 0, since it was edited; the operator and the text come
    // from inputs that are disabled but still hold their values.
    s = SaveAgainst(page, r);
    EXPECT_EQ(0, Int32At(s.record, 0));
    EXPECT_EQ(4, Int32At(s.record, 4));
    EXPECT_EQ(QByteArray("svc\0", 4), s.record.mid(8, 4));
}

TEST(SpvmnPage, WhatIsTypedIsNeverStored)
{
    ScopedBinding bound(kDevice, 0);
    CNetSPVMNConfig page;
    const QByteArray r = PatternRecord(4712, 11);
    SaveUntouched(page, r);
    // Fills every line edit the page has, so no field can slip through by being left out of a
    // list.
    for (QLineEdit* edit : page.findChildren<QLineEdit*>())
        edit->setText(QStringLiteral("typed"));
    Enable(page)->setChecked(true);
    const SaveResult s = SaveAgainst(page, r);
    ASSERT_TRUE(s.sent);
    EXPECT_EQ(30, s.type);
    // Neither the texts nor the box reach the record: all 4712 bytes equal those read.
    EXPECT_EQ(r, s.record);
    // Read again: the typed values stay in the form.
    page.applyRecord(r.constData(), r.size());
    // Applying the same record again does not overwrite the form, which differs from the other
    // pages' way of refilling their fields.
    EXPECT_EQ("typed", Edit(page, "lineEditSerIP")->text());
    EXPECT_EQ(QLineEdit::Password, Edit(page, "lineEditRegPasswd")->echoMode());
    // The channel list stays empty, even after a record has been applied twice.
    EXPECT_EQ(0, Child<QComboBox>(page, "comboBoxChannel")->count());
}

}  // namespace
