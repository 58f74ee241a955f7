// The NTP, UPnP, mobile, 3G, phone and MMS tabs of the network dialog on the real library with
// simulated devices: shown where the capability record offers them, filled
// from the device, and a save the device keeps byte for byte.

#include <QCheckBox>
#include <QLineEdit>
#include <QTabWidget>

#include <cstring>

#include "CNetworkConfig.h"
#include "CurrentDevice.h"
#include "PageHarness.h"
#include "NetworkSiteTest.h"
#include "setwerk_records.h"

namespace {

class NetworkLinkSite : public NetworkSiteTest {};

TEST_F(NetworkLinkSite, PagesRoundTripThroughTheDevice)
{
    host->show();
    window->show();
    ASSERT_NE(0, BindTo(1));
    ASSERT_TRUE(WaitForCapabilities());
    Open();
    const QStringList tabs = Tabs();
    for (const char* label : {"NTP", "UPnP", "Mobile", "3G", "Phone", "MMS"})
        EXPECT_TRUE(tabs.contains(QLatin1String(label))) << label << " in " << tabs.join(',').toStdString();

    CConfigPageBase* ntp = Select("NTP");
    ASSERT_NE(nullptr, ntp);
    const QByteArray ntpRead(ntp->record().data(), ntp->record().size());
    ASSERT_EQ(216, ntpRead.size());
    ntp->findChild<QLineEdit*>("lineEditUpdateInterval")->setText(QStringLiteral("30"));
    const QByteArray ntpKept = SaveAndKeep(1, 5);
    ASSERT_EQ(216, ntpKept.size());
    QByteArray ntpExpected = ntpRead;
    const int32_t interval = 30;
    std::memcpy(ntpExpected.data() + 208, &interval, 4);
    EXPECT_TRUE(ChangedOffsets(ntpExpected, ntpKept).isEmpty()) << "first moved " << ChangedOffsets(ntpExpected, ntpKept).value(0);

    CConfigPageBase* upnp = Select("UPnP");
    ASSERT_NE(nullptr, upnp);
    const QByteArray upnpRead(upnp->record().data(), upnp->record().size());
    ASSERT_EQ(16, upnpRead.size());
    auto* enable = upnp->findChild<QCheckBox*>("checkBoxEnable");
    enable->setChecked(!enable->isChecked());
    upnp->findChild<QLineEdit*>("lineEditHttpPort")->setText(QStringLiteral("4321"));
    const QByteArray upnpKept = SaveAndKeep(1, 11);
    ASSERT_EQ(16, upnpKept.size());
    EXPECT_EQ(QVector<int>{0}, ChangedOffsets(upnpRead, upnpKept)) << "only the switch; ports never saved";
    EXPECT_EQ(enable->isChecked() ? 1 : 0, upnpKept[0]);

    CConfigPageBase* mobile = Select("Mobile");
    ASSERT_NE(nullptr, mobile);
    const QByteArray mobileRead(mobile->record().data(), mobile->record().size());
    ASSERT_EQ(208, mobileRead.size());
    mobile->findChild<QCheckBox*>("checkBoxEnable")->setChecked(true);
    mobile->findChild<QLineEdit*>("lineEditPort")->setText(QStringLiteral("34599"));
    const QByteArray mobileKept = SaveAndKeep(1, 10);
    ASSERT_EQ(208, mobileKept.size());
    QByteArray expected = mobileRead;
    expected[0] = 1;
    const int32_t port = 34599;
    std::memcpy(expected.data() + 72, &port, 4);
    EXPECT_TRUE(ChangedOffsets(expected, mobileKept).isEmpty());

    CConfigPageBase* dialUp = Select("3G");
    ASSERT_NE(nullptr, dialUp);
    const QByteArray dialUpRead(dialUp->record().data(), dialUp->record().size());
    ASSERT_EQ(268, dialUpRead.size());
    dialUp->findChild<QLineEdit*>("lineEditAP")->setText(QStringLiteral("cmnet"));
    dialUp->findChild<QLineEdit*>("lineEditIP")->setText(QStringLiteral("10.64.0.9"));
    const QByteArray dialUpKept = SaveAndKeep(1, 9);
    ASSERT_EQ(268, dialUpKept.size());
    EXPECT_EQ(QByteArray("cmnet", 6), dialUpKept.mid(8, 6));
    EXPECT_EQ(QByteArray("\x0A\x40\x00\x09", 4), dialUpKept.mid(264, 4));
    for (int offset : ChangedOffsets(dialUpRead, dialUpKept))
        EXPECT_TRUE((offset >= 8 && offset < 14) || offset >= 264) << "3G byte " << offset << " moved";

    // The phone and MMS pages: a typed number at 33 is what the device keeps, nothing else moves.
    const struct { const char* label; int size; int32_t service; } phones[] = {{"Phone", 56, 20}, {"MMS", 140, 21}};
    for (const auto& p : phones) {
        CConfigPageBase* page = Select(p.label);
        ASSERT_NE(nullptr, page) << p.label;
        const QByteArray read(page->record().data(), page->record().size());
        ASSERT_EQ(p.size, read.size()) << p.label;
        page->findChild<QLineEdit*>("lineEditPhoneNum3")->setText(QStringLiteral("13800138000"));
        const QByteArray kept = SaveAndKeep(1, p.service);
        ASSERT_EQ(p.size, kept.size()) << p.label;
        QByteArray expected = read;
        std::memcpy(expected.data() + 33, "13800138000", 12);
        EXPECT_TRUE(ChangedOffsets(expected, kept).isEmpty()) << p.label;
    }
    network->onCancel();

    // Read again from the device: the kept values come back into the form.
    Open();
    mobile = Select("Mobile");
    ASSERT_NE(nullptr, mobile);
    EXPECT_EQ("34599", mobile->findChild<QLineEdit*>("lineEditPort")->text());
    network->onCancel();
}

TEST_F(NetworkLinkSite, PlatformAndEntryPagesRoundTripThroughTheDevice)
{
    host->show();
    window->show();
    ASSERT_NE(0, BindTo(1));
    ASSERT_TRUE(WaitForCapabilities());
    Open();
    // Each page: one field typed, saved; the device keeps exactly that change.
    const struct {
        const char* label;
        int size;
        int32_t service;
        const char* edit;
        const char* typed;
        int offset;
        QByteArray stored;
    } pages[] = {
        {"Domain", 228, 32, "lineEditServerName", "dom.example.test", 8, QByteArray("dom.example.test", 17)},
        {"Lumivar", 140, 24, "lineEditMainPort", "9100", 68, QByteArray("\x8c\x23\0\0", 4)},
        {"VPN", 212, 26, "lineEditAddress", "10.8.0.2", 140, QByteArray("\x0a\x08\x00\x02", 4)},
        {"Platform", 144, 23, "lineEditID", "cam-0001", 40, QByteArray("cam-0001", 9)},
        {"SPVMN", 4712, 28, "lineEditSerIP", "10.0.0.9", 0, QByteArray()},
        // The entry pages write the first listed entry.
        {"AlarmCenter", 1380, 14, "lineEditServerPort", "7300", 136, QByteArray("\x84\x1c\0\0", 4)},
        {"ARSP", 1720, 8, "lineEditUpdateInterval", "90", 68, QByteArray("\x5a\0\0\0", 4)},
        {"KeyBoard", 2104, -1004, "lineEditAddress", "5", 44, QByteArray("\x05\0\0\0", 4)},
    };
    for (const auto& p : pages) {
        SCOPED_TRACE(p.label);
        CConfigPageBase* page = Select(p.label);
        ASSERT_NE(nullptr, page);
        const QByteArray read(page->record().data(), page->record().size());
        ASSERT_EQ(p.size, read.size());
        page->findChild<QLineEdit*>(QLatin1String(p.edit))->setText(QLatin1String(p.typed));
        const QByteArray kept = SaveAndKeep(1, p.service);
        ASSERT_EQ(p.size, kept.size());
        QByteArray expected = read;
        expected.replace(p.offset, p.stored.size(), p.stored);
        EXPECT_TRUE(ChangedOffsets(expected, kept).isEmpty()) << "first moved " << ChangedOffsets(expected, kept).value(0);
    }
    network->onCancel();

    Open();
    CConfigPageBase* domain = Select("Domain");
    ASSERT_NE(nullptr, domain);
    EXPECT_EQ("dom.example.test", domain->findChild<QLineEdit*>("lineEditServerName")->text());
    network->onCancel();
}

TEST_F(NetworkLinkSite, ADeviceThatDoesNotOfferThemShowsNoTabs)
{
    host->show();
    window->show();
    ASSERT_NE(0, BindTo(2));
    ASSERT_TRUE(WaitForCapabilities());
    // The device's answer with the bytes of these services cleared.
    auto* caps = const_cast<uint8_t*>(g_currentDevice.capabilities);
    ASSERT_NE(nullptr, caps);
    for (int byte : {kCapNtp, kCapUpnp, kCapMobile, kCap3g, kCapPhone, kCapMms, kCapDomainServer, kCapLumivar,
                     kCapVpn, kCapPlatformAccess, kCapSpvmn, kCapAlarmCenter, kCapRegistrationServer, kCapNetKeyboard})
        caps[byte] = 0;
    Open();
    for (const char* label : {"NTP", "UPnP", "Mobile", "3G", "Phone", "MMS", "Domain", "Lumivar", "VPN", "Platform", "SPVMN",
                              "AlarmCenter", "ARSP", "KeyBoard"})
        EXPECT_FALSE(Tabs().contains(QLatin1String(label))) << label;
    EXPECT_EQ("TCP/IP", Tabs().value(0));
    network->onCancel();
}

}  // namespace
