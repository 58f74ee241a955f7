// The Wi-Fi, IP filter and push-message pages without a device: what a fill
// shows, what a save writes, the access-point list and a clicked access
// point, the address lists' checks and packing, and the clear request.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableView>

#include <QElapsedTimer>
#include <QFile>
#include <QHostInfo>
#include <QTimer>
#include <QToolButton>

#include <netinet/in.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>

#include "CNetIPFiliter.h"
#include "CNetPMSConfig.h"
#include "CNetWifiConfig.h"
#include "FancyMessageBox.h"
#include "NetnsPeer.h"
#include "PageHarness.h"
#include "TestSupport.h"

namespace {

constexpr int kDevice = 7;

QLineEdit* Edit(QWidget& page, const char* name) { return Child<QLineEdit>(page, name); }
constexpr auto Put = PutInt32;
constexpr auto PutText = PutFieldText;
void PutAddress(QByteArray& r, int offset, const char* dotted)
{
    const QByteArray bytes = QByteArray::fromHex(QByteArray(dotted));
    std::memcpy(r.data() + offset, bytes.constData(), 4);
}
QString Toast() { return FancyMessageBox::instance()->text(); }
void ClearToast() { showFancyMessage(QStringLiteral("-")); }
const char kWholeAddress[] = "Please enter a whole IP address: four numbers of 0-255, the last one 0-254!";

// ---- Wi-Fi ------------------------------------------------------------------

// A Wi-Fi record of pattern bytes with a valid address block and texts.
QByteArray WifiRecord(const QByteArray& encryption, int32_t keyType)
{
    QByteArray r = PatternRecord(420, 19);
    r[0] = 1;
    r[1] = 0;
    r[67] = 0;
    r[136] = 1;
    PutText(r, 137, 36, "Office");
    PutText(r, 212, 32, encryption);
    Put(r, 276, keyType);
    PutText(r, 280, 128, "s3cret-key");
    PutAddress(r, 408, "c0a8010a");  // 192.168.1.10
    PutAddress(r, 412, "ffffff00");
    PutAddress(r, 416, "c0a80101");
    return r;
}

// An access-point list of `count` (entries beyond 32 are not there).
QByteArray AccessPointList(int32_t count, const QVector<QByteArray>& encryptions)
{
    QByteArray list(4484, '\0');
    Put(list, 0, count);
    for (int n = 0; n < 32; ++n) {
        const int at = 4 + 140 * n;
        PutText(list, at, 36, "AP" + QByteArray::number(n));
        Put(list, at + 36, n % 7 - 1);  // -1 .. 5
        PutText(list, at + 44, 32, "Infra");
        PutText(list, at + 76, 32, encryptions.value(n % encryptions.size()));
        PutText(list, at + 108, 32, "WPA2PSK");
    }
    return list;
}

// Runs a search whose answer is `list`, as the window relays it.
void AnswerSearch(CNetWifiConfig& page, const QByteArray& list)
{
    char* request = nullptr;
    auto c = QObject::connect(&page, &CNetWifiConfig::emitSearchWifiDevices, [&](char* d) { request = d; });
    page.onbtnSearch();
    QObject::disconnect(c);
    ASSERT_NE(nullptr, request);
    std::memcpy(request, list.constData(), 4484);
    page.onGetSeviceWifiDevices(request);
}

QStringList Row(QAbstractItemModel* model, int row)
{
    QStringList cells;
    for (int c = 0; c < model->columnCount(); ++c)
        cells.append(model->index(row, c).data().toString());
    return cells;
}

TEST(WifiPage, FillShowsTheRecordAndAnUntouchedSaveKeepsIt)
{
    ScopedBinding bound(kDevice, 0);
    CNetWifiConfig page;
    auto* keyType = Child<QComboBox>(page, "comboBoxKeyType");
    auto* encryption = Child<QComboBox>(page, "comboBoxEncrypType");
    const QByteArray r = WifiRecord("WEP", 1);
    SaveResult s = SaveUntouched(page, r);
    ASSERT_TRUE(s.sent);
    EXPECT_EQ(19, s.type);
    EXPECT_EQ("Office", Edit(page, "lineEditSSID")->text());
    EXPECT_EQ("192.168.1.10", Edit(page, "lineEditIP")->text());
    EXPECT_EQ("255.255.255.0", Edit(page, "lineEditSubMask")->text());
    EXPECT_EQ("192.168.1.1", Edit(page, "lineEditGateWay")->text());
    EXPECT_EQ(QStringList{"WEP"}, QStringList{encryption->currentText()});
    EXPECT_FALSE(keyType->isHidden()) << "WEP shows the key type";
    EXPECT_EQ("ASCII", keyType->currentText());
    EXPECT_EQ("s3cret-key", Edit(page, "lineEditPassword")->text()) << "the key after the key-type change";
    EXPECT_EQ(QLineEdit::Password, Edit(page, "lineEditPassword")->echoMode());
    EXPECT_FALSE(Child<QCheckBox>(page, "checkBoxDHCP")->isHidden());
    // Every field goes back as read; the bytes the page does not touch keep theirs.
    EXPECT_TRUE(s.changed.isEmpty()) << "first moved " << s.changed.value(0);

    // An empty encryption text: no item, no key type; untouched, the key type stays as read.
    QByteArray open = WifiRecord("", 0);
    open[0] = 0;
    s = SaveUntouched(page, open);
    EXPECT_EQ(0, encryption->count());
    EXPECT_TRUE(keyType->isHidden());
    EXPECT_TRUE(Child<QCheckBox>(page, "checkBoxDHCP")->isHidden());
    EXPECT_EQ(Int32At(open, 276), Int32At(s.record, 276));
}

TEST(WifiPage, KeyTypeRules)
{
    ScopedBinding bound(kDevice, 0);
    CNetWifiConfig page;
    auto* keyType = Child<QComboBox>(page, "comboBoxKeyType");
    page.applyRecord(WifiRecord("WEP", 0).constData(), 420);
    EXPECT_EQ("Hex", keyType->currentText());
    EXPECT_EQ("s3cret-key", Edit(page, "lineEditPassword")->text());
    keyType->setCurrentIndex(1);
    EXPECT_EQ("", Edit(page, "lineEditPassword")->text()) << "another key type empties the key";
    Edit(page, "lineEditPassword")->setText(QStringLiteral("abc"));
    keyType->setCurrentIndex(1);
    EXPECT_EQ("abc", Edit(page, "lineEditPassword")->text()) << "the same type again keeps it";
    keyType->setCurrentIndex(0);
    EXPECT_EQ("", Edit(page, "lineEditPassword")->text());

    // WEP and Hex: key type 0 only while "Enable" is checked.
    const struct { bool enabled; int32_t stored; } cases[] = {{true, 0}, {false, 1}};
    for (const auto& c : cases) {
        Child<QCheckBox>(page, "checkBoxEnable")->setChecked(c.enabled);
        const SaveResult s = SaveAgainst(page, WifiRecord("WEP", 0));
        ASSERT_TRUE(s.sent);
        EXPECT_EQ(c.stored, Int32At(s.record, 276)) << "enabled " << c.enabled;
        EXPECT_EQ(c.enabled ? 1 : 0, int(s.record[136]));
    }
}

TEST(WifiPage, GatewayOutsideTheSubnetIsNotSaved)
{
    ScopedBinding bound(kDevice, 0);
    CNetWifiConfig page;
    page.applyRecord(WifiRecord("AES", 1).constData(), 420);
    QSignalSpy saved(&page, &CConfigPageBase::saveConfig);
    ClearToast();
    Edit(page, "lineEditGateWay")->setText(QStringLiteral("192.168.2.1"));
    page.onSaveConfig();
    EXPECT_EQ(0, saved.count());
    EXPECT_EQ("SetGatewayFailed!", Toast());
    Edit(page, "lineEditGateWay")->setText(QStringLiteral("192.168.1.1"));
    page.onSaveConfig();
    EXPECT_EQ(1, saved.count());
}

TEST(WifiPage, SearchListsTheAccessPointsAndAClickedOneIsSaved)
{
    ScopedBinding bound(kDevice, 0);
    CNetWifiConfig page;
    auto* model = Child<QTableView>(page, "tableViewWifi")->model();
    page.applyRecord(WifiRecord("WEP", 1).constData(), 420);
    EXPECT_EQ((QStringList{"SSID", "AuthMode", "Signal"}),
              (QStringList{model->headerData(0, Qt::Horizontal).toString(), model->headerData(1, Qt::Horizontal).toString(),
                           model->headerData(2, Qt::Horizontal).toString()}));

    // A count beyond 32 shows the 32 entries the list holds; signal levels as texts.
    AnswerSearch(page, AccessPointList(1000, {"AES", "WEP"}));
    ASSERT_EQ(32, model->rowCount());
    EXPECT_EQ((QStringList{"AP0", "WPA2PSK", "NoSignal"}), Row(model, 0)) << "level -1";
    EXPECT_EQ((QStringList{"AP1", "WPA2PSK", "NoSignal"}), Row(model, 1));
    EXPECT_EQ((QStringList{"AP6", "WPA2PSK", "Excellent"}), Row(model, 6));
    EXPECT_EQ(Qt::AlignCenter, Qt::Alignment(model->index(3, 2).data(Qt::TextAlignmentRole).toInt()));
    EXPECT_EQ("Low", Row(model, 3).value(2));

    // A click on a non-WEP access point: its texts go into the save, key type 1.
    page.onClickedRow(model->index(2, 0));
    EXPECT_EQ("AP2", Edit(page, "lineEditSSID")->text());
    EXPECT_EQ("AES", Child<QComboBox>(page, "comboBoxEncrypType")->currentText());
    EXPECT_TRUE(Child<QComboBox>(page, "comboBoxKeyType")->isHidden());
    Edit(page, "lineEditPassword")->setText(QStringLiteral("wpa-passphrase"));
    SaveResult s = SaveAgainst(page, WifiRecord("WEP", 1));
    ASSERT_TRUE(s.sent);
    EXPECT_EQ(QByteArray("AP2", 4), s.record.mid(137, 4));
    EXPECT_EQ(QByteArray(32, '\0'), s.record.mid(137 + 4, 32)) << "the SSID copied at its width";
    EXPECT_EQ(0, Int32At(s.record, 176));
    EXPECT_EQ(QByteArray("Infra", 5), s.record.mid(180, 5));
    EXPECT_EQ(QByteArray("AES\0", 4), s.record.mid(212, 4));
    EXPECT_EQ(QByteArray("WPA2PSK", 7), s.record.mid(244, 7));
    EXPECT_EQ(1, Int32At(s.record, 276));
    EXPECT_EQ(QByteArray("wpa-passphrase\0", 15), s.record.mid(280, 15));

    // A WEP access point shows "Hex" and stores the chosen key type.
    page.onClickedRow(model->index(1, 1));
    EXPECT_FALSE(Child<QComboBox>(page, "comboBoxKeyType")->isHidden());
    EXPECT_EQ("Hex", Child<QComboBox>(page, "comboBoxKeyType")->currentText());
    s = SaveAgainst(page, WifiRecord("WEP", 1));
    EXPECT_EQ(0, Int32At(s.record, 276));
    EXPECT_EQ(QByteArray("WEP\0", 4), s.record.mid(212, 4));

    // An empty list empties the table; a click outside it applies nothing.
    AnswerSearch(page, AccessPointList(0, {"AES"}));
    EXPECT_EQ(0, model->rowCount());
    AnswerSearch(page, AccessPointList(3, {"AES"}));
    page.onClickedRow(model->index(1, 0));
    EXPECT_EQ(1, page.appliedAccessPoint());
    QStandardItemModel other(40, 1);
    page.onClickedRow(other.index(35, 0));
    EXPECT_EQ(-1, page.appliedAccessPoint());
    // An answer for another buffer is not this page's list.
    QByteArray foreign = AccessPointList(5, {"AES"});
    page.onGetSeviceWifiDevices(foreign.data());
    EXPECT_EQ(3, model->rowCount());
}

TEST(WifiPage, EnableAndDhcpSwitchTheAddressBoxes)
{
    ScopedBinding bound(kDevice, 0);
    CNetWifiConfig page;
    QByteArray r = WifiRecord("AES", 1);
    r[136] = 0;
    page.applyRecord(r.constData(), 420);
    EXPECT_TRUE(Edit(page, "lineEditIP")->isEnabled()) << "filling does not apply the switch";
    auto* enable = Child<QCheckBox>(page, "checkBoxEnable");
    enable->setChecked(true);
    enable->setChecked(false);
    for (const char* name : {"lineEditIP", "lineEditSubMask", "lineEditGateWay", "lineEditPassword"})
        EXPECT_FALSE(Edit(page, name)->isEnabled()) << name;
    EXPECT_TRUE(Edit(page, "lineEditSSID")->isEnabled());
    enable->setChecked(true);
    EXPECT_TRUE(Edit(page, "lineEditIP")->isEnabled());
    // DHCP: the address boxes follow byte 67 of the record, whatever the box says.
    r[136] = 1;
    r[67] = 1;
    page.applyRecord(r.constData(), 420);
    Child<QCheckBox>(page, "checkBoxDHCP")->setChecked(true);
    EXPECT_FALSE(Edit(page, "lineEditIP")->isEnabled());
    Child<QCheckBox>(page, "checkBoxDHCP")->setChecked(false);
    EXPECT_FALSE(Edit(page, "lineEditIP")->isEnabled());
}

// ---- IP filter --------------------------------------------------------------

class IpFilterPage : public ::testing::Test {
protected:
    void SetUp() override
    {
        previous = CNetIPFiliter::setOwnAddressLookup([this] { return own; });
        record = PatternRecord(516, 11);
        record[0] = 1;
        std::memset(record.data() + 4, 0, 512);
        PutAddress(record, 4 + 4 * 1, "0a000001");   // black slot 1: 10.0.0.1
        PutAddress(record, 4 + 4 * 5, "0a000002");   // black slot 5: 10.0.0.2
        for (int slot = 0; slot < 64; ++slot)       // the white list full but for slot 63
            if (slot != 63)
                PutAddress(record, 260 + 4 * slot, QByteArray("ac10").append(QByteArray::number(slot, 16).rightJustified(2, '0')).append("01").constData());
        page.applyRecord(record.constData(), 516);
    }
    void TearDown() override { CNetIPFiliter::setOwnAddressLookup(previous); }
    QStringList Shown() const
    {
        QStringList rows;
        for (int row = 0; row < model()->rowCount(); ++row)
            rows.append(model()->item(row, 1)->text());
        return rows;
    }
    QStandardItemModel* model() const
    {
        return qobject_cast<QStandardItemModel*>(page.findChild<QTableView*>("tableViewIP")->model());
    }
    void Choose(int list) { page.findChild<QComboBox*>("comboBoxRestrictType")->setCurrentIndex(list); }
    QString Add(const QString& address)
    {
        ClearToast();
        page.findChild<QLineEdit*>("lineEditIPAddress")->setText(address);
        page.onAddIPAddress();
        return Toast();
    }

    ScopedBinding bound{kDevice, 0};
    QList<QHostAddress> own{QHostAddress(QStringLiteral("192.168.7.7")), QHostAddress(QStringLiteral("::1"))};
    CNetIPFiliter::OwnAddresses previous;
    QByteArray record;
    CNetIPFiliter page;
};

TEST_F(IpFilterPage, ShowsTheFilledSlotsAndWritesTheListBackPacked)
{
    EXPECT_EQ((QStringList{"10.0.0.1", "10.0.0.2"}), Shown());
    EXPECT_EQ((QStringList{"No.", "IP"}), (QStringList{model()->horizontalHeaderItem(0)->text(), model()->horizontalHeaderItem(1)->text()}));
    EXPECT_TRUE(model()->item(0, 0)->isCheckable());
    EXPECT_EQ("-", Add(QStringLiteral("10.0.0.9"))) << "no message";
    EXPECT_EQ((QStringList{"10.0.0.1", "10.0.0.2", "10.0.0.9"}), Shown());
    SaveResult s = SaveAgainst(page, record);
    ASSERT_TRUE(s.sent);
    EXPECT_EQ(QByteArray::fromHex("0a0000010a0000020a000009"), s.record.mid(4, 12)) << "packed from slot 0";
    EXPECT_EQ(QByteArray(244, '\0'), s.record.mid(16, 244));
    EXPECT_EQ(record.mid(1, 3), s.record.mid(1, 3)) << "bytes 1-3 as the device sent them";
    EXPECT_EQ(record.mid(260, 256), s.record.mid(260, 256)) << "the white list untouched";

    // Delete the ticked rows of the shown list only.
    model()->item(0, 0)->setCheckState(Qt::Checked);
    page.onDeleteIPAddress();
    EXPECT_EQ((QStringList{"10.0.0.2", "10.0.0.9"}), Shown());
    ClearToast();
    page.onDeleteIPAddress();
    EXPECT_EQ("Please select one item!", Toast());
    s = SaveAgainst(page, record);
    EXPECT_EQ(QByteArray::fromHex("0a0000020a00000900000000"), s.record.mid(4, 12));
    EXPECT_EQ(record.mid(260, 256), s.record.mid(260, 256));

    // Unchecked, the list widgets are off and the lists stay; the switch byte is 0.
    page.findChild<QCheckBox*>("checkBoxEnable")->setChecked(false);
    for (const char* name : {"comboBoxRestrictType", "lineEditIPAddress", "toolButtonAdd", "toolButtonDelete", "tableViewIP"})
        EXPECT_FALSE(page.findChild<QWidget*>(name)->isEnabled()) << name;
    s = SaveAgainst(page, record);
    EXPECT_EQ(0, int(s.record[0]));
    EXPECT_EQ(QByteArray::fromHex("0a000002"), s.record.mid(4, 4));
}

TEST_F(IpFilterPage, AddRefusesOwnDuplicateAndOverflowingAddresses)
{
    const struct { int list; const char* typed; const char* toast; } cases[] = {
        {0, "192.168.7.7", "IP is HostIP!"},
        {1, "192.168.7.7", "IP is HostIP!"},
        {1, "10.0.0.2", "IP is existed in BannedList !"},
        {0, "172.16.3.1", "IP is existed in TrustList !"},
        // 0.0.0.0 meets black slot 0, empty, before any white slot.
        {1, "0.0.0.0", "IP is existed in BannedList !"},
        // Nothing, a half-typed address or a last number past 254 is no address.
        {1, "...", kWholeAddress},
        {0, "1.2..", kWholeAddress},
        {0, "10.1.2.", kWholeAddress},
        {0, "10.1.2.255", kWholeAddress},
    };
    for (const auto& c : cases) {
        Choose(c.list);
        const int before = model()->rowCount();
        const QList<QHostAddress> black = page.editedList(0), white = page.editedList(1);
        EXPECT_EQ(c.toast, Add(QLatin1String(c.typed))) << c.typed;
        EXPECT_EQ(before, model()->rowCount()) << c.typed;
        EXPECT_EQ(black, page.editedList(0)) << c.typed;
        EXPECT_EQ(white, page.editedList(1)) << c.typed;
    }
    // The white list holds 64: one more is refused, not shown and dropped.
    Choose(1);
    EXPECT_EQ("-", Add(QStringLiteral("172.16.200.1")));
    EXPECT_EQ(64, model()->rowCount());
    EXPECT_EQ("The list is full: it holds 64 addresses!", Add(QStringLiteral("172.16.201.1")));
    EXPECT_EQ(64, model()->rowCount());
    EXPECT_EQ(64, page.editedList(1).size());
}

TEST_F(IpFilterPage, ListsSwitchOnTheWorkingCopyAndANewRecordDropsEdits)
{
    Add(QStringLiteral("10.0.0.9"));
    Choose(1);
    EXPECT_EQ(63, Shown().size());
    EXPECT_EQ("172.16.0.1", Shown().value(0));
    Choose(0);
    EXPECT_TRUE(Shown().contains(QStringLiteral("10.0.0.9"))) << "unsaved, still shown";
    Choose(1);
    page.applyRecord(record.constData(), 516);
    EXPECT_EQ(0, page.findChild<QComboBox*>("comboBoxRestrictType")->currentIndex());
    EXPECT_EQ((QStringList{"10.0.0.1", "10.0.0.2"}), Shown());
}

TEST(IpFilterOwnAddress, TheComputersInterfacesCount)
{
    // Loopback is always among this computer's interfaces.
    bool loopback = false;
    for (const QHostAddress& a : CNetIPFiliter::ownAddresses())
        loopback |= a == QHostAddress(QHostAddress::LocalHost);
    EXPECT_TRUE(loopback);
}

// A computer whose name only a name server knows, and that server does not
// answer: the page's own-address test of "Add" must not wait for it. The
// child of RunInNetworkNamespace (loopback only) also takes a mount and a
// host-name namespace of its own: a host name in no local file, and a
// resolver that asks a server on its own loopback which never answers (one
// try of kResolverTimeoutS seconds). A watchdog timer on the GUI thread
// records its largest gap while "Add" is clicked twice; as a check of the
// fixture, the same watchdog sees the gap of one look-up of the host name.
constexpr int kResolverTimeoutS = 3;

// The largest gap between the ticks of a 10 ms timer on the GUI thread while
// `work` runs from the event loop and until `done` holds; -1 when `done`
// never holds.
qint64 LargestGuiGap(const std::function<void()>& work, const std::function<bool()>& done)
{
    QElapsedTimer sinceTick;
    qint64 largest = 0;
    int ticks = 0;
    QTimer watchdog;
    watchdog.setInterval(10);
    QObject::connect(&watchdog, &QTimer::timeout, [&] {
        largest = std::max(largest, sinceTick.restart());
        ++ticks;
    });
    sinceTick.start();
    watchdog.start();
    QTimer::singleShot(30, work);
    int ticksAtDone = -1;
    const bool ended = WaitUntil(
        [&] {
            if (ticksAtDone < 0 && done())
                ticksAtDone = ticks;
            return ticksAtDone >= 0 && ticks >= ticksAtDone + 3;
        },
        60000);
    return ended ? largest : -1;
}

int AddWhileTheResolverIsSilent()
{
    const std::string resolvConf = "/tmp/halvex-silent-resolver-" + std::to_string(::getpid());
    {
        QFile conf(QString::fromStdString(resolvConf));
        if (!conf.open(QIODevice::WriteOnly))
            return 77;
        conf.write(QStringLiteral("nameserver 127.0.0.1\noptions timeout:%1 attempts:1\n")
                       .arg(kResolverTimeoutS)
                       .toLatin1());
    }
    const char hostName[] = "halvex-unlisted-host";
    const bool isolated = ::unshare(CLONE_NEWNS | CLONE_NEWUTS) == 0 &&
                          ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                          ::mount(resolvConf.c_str(), "/etc/resolv.conf", nullptr, MS_BIND, nullptr) == 0 &&
                          ::sethostname(hostName, sizeof hostName - 1) == 0;
    ::unlink(resolvConf.c_str());
    if (!isolated)
        return 77;
    // The name server that never answers: its port is taken, nothing reads it.
    const int server = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(53);
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (server < 0 || ::bind(server, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0)
        return 77;

    CNetIPFiliter page;
    page.findChild<QCheckBox*>(QStringLiteral("checkBoxEnable"))->setChecked(true);
    auto* address = page.findChild<QLineEdit*>(QStringLiteral("lineEditIPAddress"));
    auto* add = page.findChild<QToolButton*>(QStringLiteral("toolButtonAdd"));
    QString ownToast;
    bool ended = false;
    const qint64 addGap = LargestGuiGap(
        [&] {
            ClearToast();
            address->setText(QStringLiteral("127.0.0.1"));
            add->click();
            ownToast = Toast();
            address->setText(QStringLiteral("10.9.8.7"));
            add->click();
            ended = true;
        },
        [&] { return ended; });
    bool looked = false;
    const qint64 lookupGap = LargestGuiGap(
        [&] {
            QHostInfo::fromName(QHostInfo::localHostName());
            looked = true;
        },
        [&] { return looked; });
    std::printf("\n#RESULT %lld %lld %d %s\n", static_cast<long long>(addGap), static_cast<long long>(lookupGap),
                int(page.editedList(0).size()), ownToast.toUtf8().constData());
    return 0;
}

TEST(IpFilterOwnAddress, AddDoesNotWaitForTheNameServer)
{
    NetnsOptions options;
    options.linkPeer = false;
    const NetnsRun run = RunInNetworkNamespace(AddWhileTheResolverIsSilent, options);
    if (!run.available || run.exitCode == 77)
        GTEST_SKIP() << "no namespaces here";
    ASSERT_EQ(0, run.exitCode) << run.output;
    const auto mark = run.output.rfind("#RESULT ");
    ASSERT_NE(std::string::npos, mark) << run.output;
    long long addGap = -1, lookupGap = -1;
    int rows = 0;
    char toast[64] = {};
    ASSERT_EQ(4, std::sscanf(run.output.c_str() + mark, "#RESULT %lld %lld %d %63[^\n]", &addGap, &lookupGap, &rows, toast))
        << run.output;
    EXPECT_GE(lookupGap, kResolverTimeoutS * 1000 - 100) << "a look-up of the host name waits for the name server";
    EXPECT_GE(addGap, 0);
    EXPECT_LT(addGap, 1000) << "the GUI thread stood still while Add looked for this computer's addresses";
    EXPECT_STREQ("IP is HostIP!", toast) << "loopback is this computer's";
    EXPECT_EQ(1, rows) << "10.9.8.7 is added";
}

TEST(IpFilterAddressEdit, LastOctetStopsAt254)
{
    CNetIPFiliter page;
    const QValidator* v = page.findChild<QLineEdit*>("lineEditIPAddress")->validator();
    ASSERT_NE(nullptr, v);
    int pos = 0;
    QString s = QStringLiteral("010.1.255.254");
    EXPECT_EQ(QValidator::Acceptable, v->validate(s, pos));
    s = QStringLiteral("10.1.2.255");
    EXPECT_EQ(QValidator::Invalid, v->validate(s, pos));
}

// ---- Push messages ----------------------------------------------------------

QByteArray PushRecord(bool shown)
{
    QByteArray r = PatternRecord(232, 22);
    r[0] = shown ? 1 : 0;
    r[4] = 1;
    PutText(r, 5, 67, "push.example.net");
    Put(r, 72, 7000);
    PutText(r, 76, 152, "BOX-42");
    Put(r, 228, 5);
    return r;
}

TEST(PushMessagePage, FillSaveAndClearRequest)
{
    ScopedBinding bound(kDevice, 0);
    CNetPMSConfig page;
    SaveResult s = SaveUntouched(page, PushRecord(true));
    ASSERT_TRUE(s.sent);
    EXPECT_EQ(22, s.type);
    EXPECT_EQ("push.example.net", Edit(page, "lineEditServerAddress")->text());
    EXPECT_EQ("7000", Edit(page, "lineEditServerPort")->text());
    EXPECT_EQ("BOX-42", Child<QLabel>(page, "labelBoxID")->text());
    EXPECT_EQ("MaxSub 5", Child<QLabel>(page, "labelMaxSub")->text());
    EXPECT_TRUE(s.changed.isEmpty()) << "first moved " << s.changed.value(0);

    // Byte 0 = 0 hides the count and "Clear"; the rest stays.
    page.applyRecord(PushRecord(false).constData(), 232);
    EXPECT_TRUE(Child<QLabel>(page, "labelMaxSub")->isHidden());
    EXPECT_TRUE(Child<QWidget>(page, "toolButtonClear")->isHidden());
    EXPECT_FALSE(Edit(page, "lineEditServerAddress")->isHidden());
    auto* enable = Child<QCheckBox>(page, "checkBoxEnable");
    enable->setChecked(false);
    EXPECT_FALSE(Edit(page, "lineEditServerPort")->isEnabled());

    // "Clear" asks twice with the same int 0 of four bytes.
    QVector<std::tuple<int, char*, int>> requests;
    QObject::connect(&page, &CNetPMSConfig::emitclearPhoneInfoNum,
                     [&](int type, char* buffer, int size) { requests.append({type, buffer, size}); });
    page.onbtnClear();
    page.onbtnClear();
    ASSERT_EQ(2, requests.size());
    EXPECT_EQ(23, std::get<0>(requests[0]));
    EXPECT_EQ(4, std::get<2>(requests[0]));
    EXPECT_EQ(std::get<1>(requests[0]), std::get<1>(requests[1]));
    int32_t value = -1;
    std::memcpy(&value, std::get<1>(requests[0]), 4);
    EXPECT_EQ(0, value);
    // A relayed result for no clear this page sent to the bound device changes nothing.
    page.onUpdateNetPMSClearPhoneInfoNum(1);
    EXPECT_EQ(5, Int32At(QByteArray(page.record().data(), 232), 228));
}

}  // namespace
