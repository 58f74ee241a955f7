// The UPnP, mobile, DHCP and multicast pages without a device: what a page
// shows of a record and which bytes a save writes.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QValidator>

#include <cstring>

#include "CNetDHCPConfig.h"
#include "CNetMobileConfig.h"
#include "CNetUPNPConfig.h"
#include "PageHarness.h"

namespace {

constexpr int kDevice = 7;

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
    QWidget parent;
    CNetDHCPConfig named(&parent);
    EXPECT_EQ("CNetDHCPConfig", named.objectName());
}

TEST(UpnpPage, PortsShowOnlyWhenOnAndValidAndAreNeverSaved)
{
    ScopedBinding bound(kDevice, 0);
    CNetUPNPConfig page;
    EXPECT_TRUE(page.unboundFields().isEmpty());
    QByteArray r = PatternRecord(16, 4);
    Put(r, 4, 8080);
    Put(r, 8, 34567);
    Put(r, 12, 34599);
    const struct { char enabled, valid; const char* http; const char* tcp; const char* mobile; } table[] = {
        {1, 1, "8080", "34567", "34599"},
        {1, 0, "0", "0", "0"},
        {0, 1, "0", "0", "0"},
        {0, 0, "0", "0", "0"},
    };
    for (const auto& row : table) {
        r[0] = row.enabled;
        r[1] = row.valid;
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
    page.findChild<QCheckBox*>("checkBoxEnable")->setChecked(true);
    EXPECT_TRUE(Edit(page, "lineEditPort")->isEnabled());

    // Typed input is 1-65535; an emptied box stores 0.
    for (QString typed : {QStringLiteral("70000"), QStringLiteral("0")}) {
        int pos = 0;
        EXPECT_NE(QValidator::Acceptable, Edit(page, "lineEditPort")->validator()->validate(typed, pos)) << typed.toStdString();
    }
    Put(r, 72, 554);
    page.applyRecord(r.constData(), r.size());
    Edit(page, "lineEditPort")->clear();
    s = SaveAgainst(page, r);
    EXPECT_EQ(0, Get(s.record, 72));
    for (int offset : s.changed)
        EXPECT_TRUE(offset >= 72 && offset < 76) << offset;
}

}  // namespace
