// The network dialog on the real library with simulated devices: the TCP/IP
// page shows what the device answers, and a save of a new port or address
// moves the device, which the library follows and logs in to again (and the
// dialogs read before the move close).

#include <QLineEdit>
#include <QTabWidget>
#include <QTest>

#include <algorithm>
#include <cstring>

#include "CFancyDialog.h"
#include "CNetworkConfig.h"
#include "PageHarness.h"
#include "RemoteSiteTest.h"
#include "setwerk_records.h"

namespace {

class NetworkConfigSite : public RemoteSiteTest {
protected:
    // The window shown and bound to simulated device `index`, its
    // capabilities read; the device ID (0 when they never came).
    int32_t ShowBound(int index)
    {
        host->show();
        window->show();
        const int32_t id = BindTo(index);
        return WaitForCapabilities() ? id : 0;
    }
    // Opens the network dialog for `function` and waits for its TCP/IP page's record.
    CConfigPageBase* Open(int function)
    {
        window->onFunctionSelected(function);
        network = qobject_cast<CNetworkConfig*>(window->functionDialog(function));
        EXPECT_NE(nullptr, network);
        if (!network)
            return nullptr;
        CConfigPageBase* page = network->page("TCP/IP");
        EXPECT_NE(nullptr, page);
        EXPECT_TRUE(page && WaitUntil([&] { return page->isRecordLoaded(); }, 10000))
            << "toast " << Toast().toStdString() << ", reads of type 2: " << ReadsOfType(2);
        return page;
    }
    // After a move the library may replace its first new session once more;
    // a read on the session it dropped times out. The operator opens again.
    CConfigPageBase* OpenAfterMove(int function)
    {
        CConfigPageBase* loaded = nullptr;
        WaitUntil([&] {
            const int asked = ReadsOfType(2);
            window->onFunctionSelected(function);
            network = qobject_cast<CNetworkConfig*>(window->functionDialog(function));
            CConfigPageBase* page = network ? network->page("TCP/IP") : nullptr;
            if (page && WaitUntil([&] { return ReadsOfType(2) > asked && page->isEnabled(); }, 20000) &&
                page->isRecordLoaded())
                loaded = page;
            else if (network)
                network->onCancel();
            return loaded != nullptr;
        }, 30000);
        EXPECT_NE(nullptr, loaded) << "no record after the move: " << Toast().toStdString();
        return loaded;
    }
    QLineEdit* Edit(CConfigPageBase* page, const char* name) { return page->findChild<QLineEdit*>(QLatin1String(name)); }
    QStringList Tabs() const
    {
        QStringList labels;
        for (int i = 0; i < network->tabWidget()->count(); ++i)
            labels.append(network->tabWidget()->tabText(i));
        return labels;
    }
    Tessel_DeviceInfo Info(int32_t id)
    {
        Tessel_DeviceInfo info{};
        Tessel_Client_GetDeviceInfo(id, &info);
        return info;
    }

    CNetworkConfig* network = nullptr;
};

TEST_F(NetworkConfigSite, TcpIpPageShowsTheDevicesNetwork)
{
    const int32_t id = ShowBound(1);
    ASSERT_NE(0, id);
    CConfigPageBase* page = Open(CDeviceConfigWidget::kModifyIpFunction);
    ASSERT_NE(nullptr, page);
    EXPECT_EQ(QStringList{"TCP/IP"}, Tabs());
    EXPECT_EQ(QStringLiteral("NetWork Config"), network->frame()->windowTitle());
    const devsim::DeviceSpec d = sim.device(1);
    EXPECT_EQ(QString::fromStdString(d.address), Edit(page, "lineEditIP")->text());
    EXPECT_EQ(QStringLiteral("255.0.0.0"), Edit(page, "lineEditSubmask")->text());
    EXPECT_EQ(QStringLiteral("127.0.0.1"), Edit(page, "lineEditGateway")->text());
    EXPECT_EQ(QStringLiteral("127.0.0.1"), Edit(page, "lineEditPrimaryDNS")->text());
    EXPECT_EQ(QString::number(d.port), Edit(page, "lineEditTCPPort")->text());
    EXPECT_EQ(QStringLiteral("80"), Edit(page, "lineEditHttpPort")->text());
    EXPECT_EQ(QString::fromStdString(d.mac), Edit(page, "lineEditMAC")->text());
    const bool ok = std::any_of(reads.begin(), reads.end(), [&](const Read& r) {
        return r.device == id && r.channel == 0 && r.type == 2 && r.size == 516 && r.flag == -1;
    });
    EXPECT_TRUE(ok) << "read (device, 0, 2, 516, -1)";

    // A typed address reaches the library at its offset; nothing else of the record moves.
    forwardSaves = false;  // the device stays where it is
    const QByteArray answered(page->record().data(), page->record().size());
    Edit(page, "lineEditIP")->setText(QStringLiteral("10.0.0.5"));
    ClearToast();
    network->onApply();
    ASSERT_EQ(1u, saves.size());
    EXPECT_EQ(id, saves[0].device);
    EXPECT_EQ(0, saves[0].channel);
    EXPECT_EQ(2, saves[0].type);
    ASSERT_EQ(516, saves[0].record.size());
    EXPECT_EQ(QByteArray("\x0A\x00\x00\x05", 4), saves[0].record.mid(68, 4));
    for (int offset : ChangedOffsets(answered, saves[0].record))
        EXPECT_TRUE(offset >= 68 && offset < 72) << "byte " << offset << " moved";
    // The answer of a device that took a new address: a time-out, shown as success.
    window->onDeviceConfigSaved(id, 0, 2, -4);
    EXPECT_EQ(QStringLiteral("TCP/IP Save Config Success"), Toast());
    forwardSaves = true;

    // Function 19 on the same device: the tabs its capability record offers, TCP/IP first.
    network->onCancel();
    page = Open(CDeviceConfigWidget::kNetworkFunction);
    ASSERT_FALSE(Tabs().isEmpty());
    EXPECT_EQ(QStringLiteral("TCP/IP"), Tabs().first());
    EXPECT_EQ(0, network->tabWidget()->currentIndex());
    network->onCancel();
}

TEST_F(NetworkConfigSite, SavedPortAndAddressMoveTheDevice)
{
    const int32_t id = ShowBound(2);
    ASSERT_NE(0, id);
    const devsim::DeviceSpec d = sim.device(2);

    // A new port: the device listens there, the library logs in to it again.
    CConfigPageBase* page = Open(CDeviceConfigWidget::kModifyIpFunction);
    ASSERT_NE(nullptr, page);
    const int port = d.port + 100;
    Edit(page, "lineEditTCPPort")->setText(QString::number(port));
    ClearToast();
    network->onApply();
    ASSERT_TRUE(WaitUntil([&] { return sim.Observe(2).port == port; }, 10000));
    ASSERT_TRUE(WaitUntil([] { return Toast() == QStringLiteral("TCP/IP Save Config Success"); }, 15000))
        << Toast().toStdString();
    EXPECT_TRUE(WaitUntil([&] { return Info(id).Port == port && LoginState(id) == LOGIN_STATE_LOGGED_IN; }, 20000))
        << "port " << Info(id).Port << " state " << LoginState(id);
    const QByteArray kept = KeptBlock(2, SETWERK_CMD_NET_COMMON, -1).isEmpty()
                                ? KeptBlock(2, SETWERK_CMD_NET_COMMON, 0)
                                : KeptBlock(2, SETWERK_CMD_NET_COMMON, -1);
    ASSERT_EQ(516, kept.size()) << "the device keeps the record";
    int32_t keptPort = 0;
    std::memcpy(&keptPort, kept.constData() + 84, 4);
    EXPECT_EQ(port, keptPort);
    network->onCancel();

    // A new loopback address: the device moves there and the program finds it.
    page = OpenAfterMove(CDeviceConfigWidget::kModifyIpFunction);
    ASSERT_NE(nullptr, page);
    EXPECT_EQ(QString::number(port), Edit(page, "lineEditTCPPort")->text()) << "read from the device again";
    const std::string moved = devsim::OffsetAddress(d.address, 40);
    Edit(page, "lineEditIP")->setText(QString::fromStdString(moved));
    network->onOK();
    EXPECT_FALSE(network->frame()->isVisible()) << "OK closes before the answer";
    ASSERT_TRUE(WaitUntil([&] { return sim.Observe(2).address == moved; }, 10000));
    EXPECT_TRUE(WaitUntil([&] {
        return QByteArray(Info(id).Adress).toStdString() == moved && LoginState(id) == LOGIN_STATE_LOGGED_IN;
    }, 25000)) << Info(id).Adress << " state " << LoginState(id);
    EXPECT_EQ(port, sim.Observe(2).port);

    // The device answers at its new address: the page reads it from there.
    page = OpenAfterMove(CDeviceConfigWidget::kModifyIpFunction);
    ASSERT_NE(nullptr, page);
    EXPECT_EQ(QString::fromStdString(moved), Edit(page, "lineEditIP")->text());
    network->onCancel();
}

// A save that moves the device (another port here) closes the dialogs, whose
// pages were read before the move; the window stays bound to the device, and
// the next opening reads it where it is now.
TEST_F(NetworkConfigSite, AMoveClosesTheDialogsThatWereReadBeforeIt)
{
    const int32_t id = ShowBound(2);
    ASSERT_NE(0, id);
    CConfigPageBase* page = Open(CDeviceConfigWidget::kNetworkFunction);
    ASSERT_NE(nullptr, page);
    const int port = sim.device(2).port + 100;
    Edit(page, "lineEditTCPPort")->setText(QString::number(port));
    ClearToast();
    network->onApply();
    ASSERT_TRUE(WaitUntil([&] { return sim.Observe(2).port == port; }, 10000));
    EXPECT_TRUE(WaitUntil([&] { return !network->frame()->isVisible(); }, 15000)) << "the dialog stays open";
    EXPECT_TRUE(WaitUntil([] { return Toast() == QStringLiteral("TCP/IP Save Config Success"); }, 15000))
        << Toast().toStdString();
    EXPECT_EQ(id, window->boundDevice());

    page = OpenAfterMove(CDeviceConfigWidget::kNetworkFunction);
    ASSERT_NE(nullptr, page);
    EXPECT_EQ(QString::number(port), Edit(page, "lineEditTCPPort")->text());
    network->onCancel();
}

TEST_F(NetworkConfigSite, AnAddressOffLoopbackIsRefusedAndNothingMoves)
{
    const int32_t id = ShowBound(3);
    ASSERT_NE(0, id);
    const devsim::DeviceSpec d = sim.device(3);
    CConfigPageBase* page = Open(CDeviceConfigWidget::kModifyIpFunction);
    ASSERT_NE(nullptr, page);
    // Never leaves the machine: the simulator hosts on loopback only and refuses it.
    Edit(page, "lineEditIP")->setText(QStringLiteral("192.0.2.10"));
    ClearToast();
    network->onApply();
    ASSERT_TRUE(WaitUntil([] { return Toast().startsWith(QStringLiteral("TCP/IP Save Config")); }, 15000));
    EXPECT_NE(QStringLiteral("TCP/IP Save Config Success"), Toast());
    EXPECT_EQ(d.address, sim.Observe(3).address);
    EXPECT_EQ(LOGIN_STATE_LOGGED_IN, LoginState(id));
    EXPECT_TRUE(KeptBlock(3, SETWERK_CMD_NET_COMMON, -1).isEmpty() && KeptBlock(3, SETWERK_CMD_NET_COMMON, 0).isEmpty())
        << "a refused record is not kept";
    network->onCancel();
}

}  // namespace
