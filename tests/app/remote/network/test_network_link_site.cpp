// The NTP, UPnP, mobile, 3G, phone and MMS tabs of the network dialog on the real library with
// simulated devices: shown where the capability record offers them, filled
// from the device, and a save the device keeps byte for byte (for the pages
// of listed entries, the entry chosen in the list); a saved NTP
// server that answers sets the device's clock, one that does not leaves it.

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QLineEdit>
#include <QTabWidget>
#include <QUdpSocket>

#include <cstring>

#include "CNetworkConfig.h"
#include "CurrentDevice.h"
#include "PageHarness.h"
#include "NetworkSiteTest.h"
#include "setwerk_records.h"

namespace {

// A small SNTP server on a loopback address: it answers every request with
// `time` (UTC), or, when `answering` is false, takes requests and says nothing.
class NtpResponder : public QObject {
public:
    NtpResponder(const QString& address, const QDateTime& time) : m_time(time)
    {
        m_socket.bind(QHostAddress(address), 0);
        connect(&m_socket, &QUdpSocket::readyRead, this, [this] { Answer(); });
    }
    quint16 port() const { return m_socket.localPort(); }
    bool answering = true;
    int requests = 0;

private:
    void Answer()
    {
        while (m_socket.hasPendingDatagrams()) {
            QHostAddress from;
            quint16 fromPort = 0;
            QByteArray request(int(m_socket.pendingDatagramSize()), 0);
            m_socket.readDatagram(request.data(), request.size(), &from, &fromPort);
            ++requests;
            if (!answering || request.size() < 48)
                continue;
            QByteArray answer(48, 0);
            answer[0] = 0x24;  // version 4, server
            answer[1] = 1;     // stratum 1
            answer.replace(24, 8, request.mid(40, 8));  // the request's transmit time, as originate
            const quint32 seconds = quint32(m_time.toSecsSinceEpoch() + 2208988800LL);
            for (int i = 0; i < 4; ++i)
                answer[40 + i] = char(seconds >> (24 - 8 * i));
            m_socket.writeDatagram(answer, from, fromPort);
        }
    }
    QUdpSocket m_socket;
    QDateTime m_time;
};

class NetworkLinkSite : public NetworkSiteTest {
protected:
    // The window shown and bound to device `index`, its capabilities read.
    void ShowBound(int index)
    {
        host->show();
        window->show();
        ASSERT_NE(0, BindTo(index));
        ASSERT_TRUE(WaitForCapabilities());
    }
    // Saves the NTP page with the server address:port, switched on, in zone `zone` (index).
    void SaveNtpServer(int device, const QString& address, int port, int zone)
    {
        Open();
        CConfigPageBase* ntp = Select("NTP");
        ASSERT_NE(nullptr, ntp);
        ntp->findChild<QCheckBox*>("checkBoxEnable")->setChecked(true);
        ntp->findChild<QLineEdit*>("lineEditAddress")->setText(address);
        ntp->findChild<QLineEdit*>("lineEditPort")->setText(QString::number(port));
        ntp->findChild<QComboBox*>("comboBoxTimeZone")->setCurrentIndex(zone);
        const QByteArray kept = SaveAndKeep(device, 5);
        EXPECT_EQ(address.toLatin1(), QByteArray(kept.constData() + 4)) << "the server the device keeps";
        network->onCancel();
    }
    // Seconds from `from` to the bound device's clock now.
    qint64 ClockFrom(const QDateTime& from) { return from.secsTo(ClockOf(ReadNow(35))); }
};

TEST_F(NetworkLinkSite, PagesRoundTripThroughTheDevice)
{
    ASSERT_NO_FATAL_FAILURE(ShowBound(1));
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

// The pages whose fields belong to the entry their list shows: the second
// listed entry switched on and edited is what the device keeps, nothing
// outside it moves, and a new reading shows it again.
TEST_F(NetworkLinkSite, TheSecondListedEntryIsKeptAndShownAgain)
{
    ASSERT_NO_FATAL_FAILURE(ShowBound(1));
    const struct {
        const char* label;
        int32_t service;
        const char* list;
        int entries, entrySize;  // where the entries lie in the record
        const char* edit;
        const char* typed;
        int offset;  // of the edit's value in its entry
        QByteArray stored;
    } pages[] = {
        {"DDNS", 2, "comboBoxDDNSType", 324, 336, "lineEditDomain", "cam.dyn.test", 66, QByteArray("cam.dyn.test")},
        {"AlarmCenter", 14, "comboBoxType", 0, 276, "lineEditServerPort", "7301", 136, QByteArray("\x85\x1c\0\0", 4)},
        {"ARSP", 8, "comboBoxDDNSType", 0, 344, "lineEditUpdateInterval", "91", 68, QByteArray("\x5b\0\0\0", 4)},
    };
    Open();
    QVector<int> chosen;  // the entry each page's second item shows
    for (const auto& p : pages) {
        SCOPED_TRACE(p.label);
        CConfigPageBase* page = Select(p.label);
        ASSERT_NE(nullptr, page);
        const QByteArray read(page->record().data(), page->record().size());
        auto* list = page->findChild<QComboBox*>(QLatin1String(p.list));
        ASSERT_NE(nullptr, list);
        ASSERT_GE(list->count(), 2) << "the device lists two or more";
        list->setCurrentIndex(1);
        const int entry = list->itemData(1).toInt();
        chosen.append(entry);
        page->findChild<QCheckBox*>(QStringLiteral("checkBoxEnable"))->setChecked(true);
        auto* edit = page->findChild<QLineEdit*>(QLatin1String(p.edit));
        ASSERT_TRUE(edit->isEnabled()) << "switched on, the entry's fields can be edited";
        edit->setText(QLatin1String(p.typed));
        const QByteArray kept = SaveAndKeep(1, p.service);
        // A record of two blocks (the DDNS types and their entries): the device keeps the entries.
        ASSERT_FALSE(kept.isEmpty());
        ASSERT_LE(kept.size(), read.size());
        const int at = p.entries + p.entrySize * entry - (read.size() - kept.size());
        ASSERT_GE(at, 0);
        EXPECT_EQ(1, kept[at]) << "the entry is on";
        EXPECT_EQ(p.stored, kept.mid(at + p.offset, p.stored.size()));
        for (int offset : ChangedOffsets(read.right(kept.size()), kept))
            EXPECT_TRUE(offset >= at && offset < at + p.entrySize) << "byte " << offset << " lies outside the entry";
    }
    network->onCancel();

    Open();
    for (size_t i = 0; i < std::size(pages); ++i) {
        const auto& p = pages[i];
        SCOPED_TRACE(p.label);
        CConfigPageBase* page = Select(p.label);
        ASSERT_NE(nullptr, page);
        auto* list = page->findChild<QComboBox*>(QLatin1String(p.list));
        list->setCurrentIndex(list->findData(chosen[int(i)]));
        EXPECT_TRUE(page->findChild<QCheckBox*>(QStringLiteral("checkBoxEnable"))->isChecked());
        EXPECT_EQ(QLatin1String(p.typed), page->findChild<QLineEdit*>(QLatin1String(p.edit))->text());
    }
    network->onCancel();
}

TEST_F(NetworkLinkSite, ASavedNtpServerThatAnswersSetsTheDevicesClock)
{
    ASSERT_NO_FATAL_FAILURE(ShowBound(1));
    const QString address = QString::fromStdString(sim.device(1).address);
    const QDateTime utc(QDate(2031, 3, 4), QTime(5, 6, 7), Qt::UTC);
    NtpResponder server(address, utc);
    ASSERT_NE(0, server.port());

    // Zone 13 is GMT+08:00: the device's wall clock is the server's time plus eight hours.
    const QDateTime wall = utc.addSecs(8 * 3600);
    QElapsedTimer sinceSave;
    sinceSave.start();
    SaveNtpServer(1, address, server.port(), 13);
    qint64 ahead = -1;
    EXPECT_TRUE(WaitUntil([&] {
        ahead = ClockFrom(wall);
        return ahead >= 0 && ahead <= sinceSave.elapsed() / 1000 + 2;
    }, 20000)) << "the device's clock is " << ahead << " s from the server's time";
    EXPECT_GE(server.requests, 1);
}

TEST_F(NetworkLinkSite, AnNtpServerThatIsSilentOrAbsentLeavesTheClockAndIsLogged)
{
    ASSERT_NO_FATAL_FAILURE(ShowBound(1));
    const QString address = QString::fromStdString(sim.device(1).address);
    NtpResponder silent(address, QDateTime(QDate(2031, 3, 4), QTime(5, 6, 7), Qt::UTC));
    silent.answering = false;
    int absentPort = 0;
    {
        NtpResponder gone(address, QDateTime());
        absentPort = gone.port();  // nothing listens there once it is gone
    }
    const struct { const char* what; int port; } servers[] = {{"silent", silent.port()}, {"absent", absentPort}};
    for (const auto& s : servers) {
        SCOPED_TRACE(s.what);
        const QDateTime before = ClockOf(ReadNow(35));
        QElapsedTimer waited;
        waited.start();
        SaveNtpServer(1, address, s.port, 13);
        EXPECT_TRUE(WaitUntil([&] {
            const devproto::WireLogEntry last = sim.Observe(1).lastLogEntry;
            return last.type == "NTP" && last.data == "ServerError";
        }, 20000)) << "the device logs the server's failure";
        const qint64 moved = ClockFrom(before);
        EXPECT_GE(moved, 0);
        EXPECT_LE(moved, waited.elapsed() / 1000 + 2) << "the clock runs on as it was";
    }
    EXPECT_GE(silent.requests, 1) << "the silent server was asked";
}

TEST_F(NetworkLinkSite, ADeviceThatDoesNotOfferThemShowsNoTabs)
{
    ASSERT_NO_FATAL_FAILURE(ShowBound(2));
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
