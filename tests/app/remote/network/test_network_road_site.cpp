// The Wi-Fi, IP filter and push-message tabs of the network dialog on the
// real library with simulated devices: the device's search lists the site's
// access points and a chosen one is kept with its key; black-listing the
// library's address keeps it out until the address is removed; "Clear"
// resets the device's subscriber count.

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QToolButton>

#include <arpa/inet.h>

#include "CNetIPFiliter.h"
#include "NetworkSiteTest.h"
#include "RawDeviceLink.h"

namespace {

// Drives the dialog's widgets against a simulated device and then compares the bytes that device
// kept with fixed record offsets, so a page, the library and the device have to agree for a test
// to pass. OpenOn comes first in each test, because it logs in and sets the id that the login
// checks use. Answers arrive asynchronously, hence the waits with a time limit before results are
// read.
QStringList g_messages;
// Qt takes a plain function pointer as message handler, so the texts go to a global, not to the
// fixture.
void Collect(QtMsgType, const QMessageLogContext&, const QString& text) { g_messages.append(text); }

class NetworkRoadSite : public NetworkSiteTest {
protected:
    void AdjustSite(devsim::SiteSpec& s) override
    {
        // Signal levels 5 and 2 are chosen to show as "Excellent" and "Low". Only the second entry
        // is WEP, the case in which the page offers a key type.
        s.devices[1].accessPoints = {{"Lab-5G", 5, "AES", "WPA2PSK"}, {"Old-Router", 2, "WEP", "SHARED"}};
    }
    // Returns void because the ASSERT macros need that; the dialog opens only once the device is
    // bound and its capabilities are there.
    void OpenOn(int device)
    {
        host->show();
        window->show();
        id = BindTo(device);
        ASSERT_NE(0, id);
        ASSERT_TRUE(WaitForCapabilities());
        Open();
    }
    int32_t id = 0;
};

TEST_F(NetworkRoadSite, SearchListsTheSitesAccessPointsAndTheChosenOneIsKeptWithItsKey)
{
    OpenOn(1);
    CConfigPageBase* page = Select("WiFi");
    ASSERT_NE(nullptr, page);
    QAbstractItemModel* model = page->findChild<QTableView*>("tableViewWifi")->model();
    // Installed before the search so that the search, the click and the save are all recorded; the
    // previous handler is put back after the save.
    const QtMessageHandler before = qInstallMessageHandler(Collect);
    g_messages.clear();
    page->findChild<QToolButton*>("toolButtonSearch")->click();
    ASSERT_TRUE(WaitUntil([&] { return model->rowCount() == 2; }, 10000)) << Toast().toStdString();
    EXPECT_EQ("Lab-5G", model->index(0, 0).data().toString());
    EXPECT_EQ("Excellent", model->index(0, 2).data().toString());
    EXPECT_EQ("Old-Router", model->index(1, 0).data().toString());
    EXPECT_EQ("SHARED", model->index(1, 1).data().toString());
    EXPECT_EQ("Low", model->index(1, 2).data().toString());

    const QString key = QStringLiteral("9f3a-secret-wep");
    // Emits the view's signal directly, so the test depends on no mouse position.
    static_cast<QAbstractItemView*>(page->findChild<QTableView*>("tableViewWifi"))->clicked(model->index(1, 0));
    EXPECT_EQ("Old-Router", page->findChild<QLineEdit*>("lineEditSSID")->text());
    EXPECT_EQ("Hex", page->findChild<QComboBox*>("comboBoxKeyType")->currentText());
    // With WEP and Hex, key type 0 is stored only while this box is checked; unchecked, the save
    // would write 1 at offset 276.
    page->findChild<QCheckBox*>("checkBoxEnable")->setChecked(true);
    // Typed after the click, because a change of key type empties the key.
    page->findChild<QLineEdit*>("lineEditPassword")->setText(key);
    const QByteArray kept = SaveAndKeep(1, 13);
    qInstallMessageHandler(before);
    ASSERT_EQ(420, kept.size());
    EXPECT_EQ(1, int(kept[136]));
    // Ten characters and the closing zero: 11 bytes, so leftovers of a longer name would show.
    EXPECT_EQ(QByteArray("Old-Router", 11), kept.mid(137, 11));
    EXPECT_EQ(QByteArray("WEP", 4), kept.mid(212, 4));
    EXPECT_EQ(QByteArray("SHARED", 7), kept.mid(244, 7));
    EXPECT_EQ(0, Int32At(kept, 276)) << "WEP with a Hex key";
    EXPECT_EQ(key.toLatin1() + '\0', kept.mid(280, key.size() + 1));
    // The key is a secret: masked on the form, in no message and no toast.
    EXPECT_EQ(QLineEdit::Password, page->findChild<QLineEdit*>("lineEditPassword")->echoMode());
    EXPECT_FALSE(Toast().contains(key));
    for (const QString& m : g_messages)
        EXPECT_FALSE(m.contains(key)) << m.toStdString();
    network->onCancel();

    // Read again: the device hands the kept settings back.
    Open();
    page = Select("WiFi");
    ASSERT_NE(nullptr, page);
    EXPECT_EQ("Old-Router", page->findChild<QLineEdit*>("lineEditSSID")->text());
    EXPECT_EQ(key, page->findChild<QLineEdit*>("lineEditPassword")->text());
    network->onCancel();
}

TEST_F(NetworkRoadSite, BlackListingTheLibrarysAddressKeepsItOutUntilRemoved)
{
    OpenOn(1);
    CConfigPageBase* page = Select("IPFilter");
    ASSERT_NE(nullptr, page);
    // Resets the toast before the click, so a returned "-" means that this add raised no message.
    auto add = [&](const char* address) {
        ClearToast();
        page->findChild<QLineEdit*>("lineEditIPAddress")->setText(QLatin1String(address));
        page->findChild<QToolButton*>("toolButtonAdd")->click();
        return Toast();
    };
    page->findChild<QCheckBox*>("checkBoxEnable")->setChecked(true);
    // The devices see this computer at the library's loopback source address: its own.
    EXPECT_EQ("IP is HostIP!", add("127.0.0.1"));
    const CNetIPFiliter::OwnAddresses lookup = CNetIPFiliter::setOwnAddressLookup([] { return QList<QHostAddress>(); });
    EXPECT_EQ("-", add("127.0.0.1"));
    CNetIPFiliter::setOwnAddressLookup(lookup);
    const QByteArray kept = SaveAndKeep(1, 0);
    ASSERT_EQ(516, kept.size());
    EXPECT_EQ(1, int(kept[0]));
    EXPECT_EQ(QByteArray::fromHex("7f000001"), kept.mid(4, 4));
    network->onCancel();

    // The next login is refused.
    const int accepted = sim.Observe(1).loginsAccepted;
    // Ending the present link forces a new login, where the list takes effect.
    sim.DropLinks(1);
    ASSERT_TRUE(WaitUntil([&] { return LoginState(id) == LOGIN_STATE_USER_BLACKLISTED; }, 20000))
        << "state " << LoginState(id);
    // An unchanged count shows that the login was refused, not accepted and then dropped.
    EXPECT_EQ(accepted, sim.Observe(1).loginsAccepted);

    // The device's administrator at another address takes it off the list.
    const devsim::DeviceSpec d = sim.device(1);
    RawLink admin(d, devsim::OffsetAddress(d.address, 10));
    ASSERT_EQ(devproto::kOk, RawLogin(admin, d));
    std::vector<uint8_t> filter(kept.begin(), kept.end());
    // Zeroes slot 0, bytes 4 to 7, which held 7f000001. The switch byte stays 1, so the filter
    // remains on with that slot empty.
    std::fill(filter.begin() + 4, filter.begin() + 8, 0);
    ASSERT_EQ(devproto::kOk, RawConfigSet(admin, Setwerk_NetServiceCommand(0), -1, filter));
    Tessel_Client_LoginDevice(id);
    ASSERT_TRUE(WaitForLogin(id)) << "state " << LoginState(id);
}

TEST_F(NetworkRoadSite, ClearResetsTheDevicesSubscriberCount)
{
    OpenOn(1);
    CConfigPageBase* page = Select("PMS");
    ASSERT_NE(nullptr, page);
    auto* count = page->findChild<QLabel*>("labelMaxSub");
    EXPECT_EQ("MaxSub 3", count->text());
    EXPECT_EQ(QString::fromStdString(sim.device(1).serial), page->findChild<QLabel*>("labelBoxID")->text());
    page->findChild<QCheckBox*>("checkBoxEnable")->setChecked(true);
    ClearToast();
    page->findChild<QToolButton*>("toolButtonClear")->click();
    // No save happens in this test, so the zero in the kept block comes from the clear request
    // alone.
    ASSERT_TRUE(WaitUntil([&] { return count->text() == QStringLiteral("MaxSub 0"); }, 10000));
    EXPECT_EQ("-", Toast()) << "no toast for a clear";
    const QByteArray kept = KeptBlock(1, Setwerk_NetServiceCommand(29), -1);
    ASSERT_EQ(232, kept.size());
    EXPECT_EQ(0, Int32At(kept, 228));
    network->onCancel();
}

}  // namespace
