// A simulated device's network record with a new address moves it: its
// listeners open again there (the device port and the LAN search), the old
// address answers nothing, the search answer carries the new address and
// what the device keeps comes up there after a restart. An address outside
// 127.0.0.0/8, or one another device takes, is refused and nothing moves.

#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <cstring>

#include "DeviceSimulator.h"
#include "RawDeviceLink.h"
#include "SearchRoad.h"
#include "SimTestSite.h"
#include "TestSupport.h"
#include "setwerk_records.h"

namespace {

// The network record on a logged-in link, or an empty block.
std::vector<uint8_t> RawConfigGet(RawLink& link, uint32_t command, int32_t channel, uint32_t capacity)
{
    devproto::PayloadWriter w;
    w.u32(command).i32(channel).u32(capacity);
    const devproto::Message answer = link.Request(devproto::MessageType::ConfigGet, w.take(), 4);
    devproto::PayloadReader r(answer.payload);
    if (answer.payload.empty() || r.i32() < 0)
        return {};
    return r.blob(capacity);
}

uint32_t Ipv4(const std::string& text)
{
    uint32_t a = 0;
    devproto::ParseIPv4(text, &a);
    return a;
}

// A recorder of family 0 and a P2P device of family 5, with a state folder.
class DeviceMove : public ::testing::Test {
protected:
    void SetUp() override
    {
        site = devsim::MakeSite(2, (home.path() + "/state").toStdString());
        site.clipSeconds = 1;
        site.devices[1].family = 5;
        std::string error;
        ASSERT_TRUE(StartOnOwnLoopback(sim, site, &error)) << error;
    }
    void TearDown() override { sim.Stop(); }

    // Logs in to device `i` where it is now and reads its network record.
    NET_CONFIG_INFO Network(int i)
    {
        const devsim::DeviceSpec d = sim.device(i);
        RawLink link(d);
        EXPECT_EQ(devproto::kOk, RawLogin(link, d));
        const std::vector<uint8_t> block = RawConfigGet(link, SETWERK_CMD_NET_COMMON, -1, sizeof(NET_CONFIG_INFO));
        NET_CONFIG_INFO net{};
        EXPECT_EQ(sizeof net, block.size());
        if (block.size() == sizeof net)
            std::memcpy(&net, block.data(), sizeof net);
        return net;
    }
    // Writes `net` on a new link; the answer's result word (-1: no answer).
    int32_t WriteNetwork(int i, const NET_CONFIG_INFO& net)
    {
        const devsim::DeviceSpec d = sim.device(i);
        RawLink link(d);
        EXPECT_EQ(devproto::kOk, RawLogin(link, d));
        const auto* bytes = reinterpret_cast<const uint8_t*>(&net);
        return RawConfigSet(link, SETWERK_CMD_NET_COMMON, -1, std::vector<uint8_t>(bytes, bytes + sizeof net));
    }
    // The addresses the LAN search reports for the device with `mac`, searching `targets`.
    std::vector<std::string> SearchAnswers(const std::string& mac, const std::string& targets)
    {
        SetInstallValue(QStringLiteral("LanSearch/Broadcast"), false);
        SetInstallValue(QStringLiteral("LanSearch/Targets"), QString::fromStdString(targets));
        std::vector<std::string> found;
        devproto::SearchLan(500, [&](const devproto::WireSearchAnswer& a) {
            if (a.info.mac == mac)
                found.push_back(devproto::FormatIPv4(a.address) + ":" + std::to_string(a.tcpPort));
            return false;
        });
        return found;
    }

    TempHome home;
    devsim::DeviceSimulator sim;
    devsim::SiteSpec site;
};

TEST_F(DeviceMove, ANewLoopbackAddressMovesEveryListenerAndTheKeptStateFollows)
{
    for (int i = 0; i < 2; ++i) {
        const devsim::DeviceSpec d = sim.device(i);
        SCOPED_TRACE("family " + std::to_string(d.family));
        const std::string moved = devsim::OffsetAddress(d.address, 50);
        NET_CONFIG_INFO net = Network(i);
        ASSERT_EQ(Ipv4(d.address), net.address);
        net.address = Ipv4(moved);
        // The device takes it and, as a real one, never answers on the old link.
        EXPECT_EQ(-1, WriteNetwork(i, net));
        ASSERT_TRUE(WaitUntil([&] { return sim.device(i).address == moved && sim.Observe(i).online; }, 10000));
        EXPECT_EQ(Ipv4(moved), Network(i).address) << "the record read at the new address names it";
        RawLink old(d);
        EXPECT_LT(old.fd, 0) << "the old address still takes links";
        const std::string both = d.address + " " + moved;
        EXPECT_EQ(std::vector<std::string>{moved + ":" + std::to_string(d.port)}, SearchAnswers(d.mac, both))
            << "the search answers from the new address, with it";
    }
    // Both devices come back where they were put, with what they keep.
    sim.Stop();
    std::string error;
    ASSERT_TRUE(sim.Start(site, &error)) << error;
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(devsim::OffsetAddress(site.devices[size_t(i)].address, 50), sim.device(i).address);
        EXPECT_EQ(Ipv4(sim.device(i).address), Network(i).address);
    }
}

TEST_F(DeviceMove, AMoveByTheControlCommandCarriesAKeptNetworkRecordAlong)
{
    const devsim::DeviceSpec d = sim.device(0);
    NET_CONFIG_INFO net = Network(0);
    net.httpPort = 8080;  // kept, the address unchanged: nothing moves
    EXPECT_EQ(devproto::kOk, WriteNetwork(0, net));
    const std::string moved = devsim::OffsetAddress(d.address, 60);
    EXPECT_EQ("ok\n", sim.Control("move 1 " + moved + " 35000"));
    ASSERT_TRUE(WaitUntil([&] { return sim.device(0).address == moved && sim.Observe(0).online; }, 10000));
    EXPECT_EQ(35000, sim.device(0).port);
    const NET_CONFIG_INFO now = Network(0);
    EXPECT_EQ(Ipv4(moved), now.address);
    EXPECT_EQ(35000, now.tcpPort);
    EXPECT_EQ(8080, now.httpPort) << "the rest of the kept record stays";
    sim.Stop();
    std::string error;
    ASSERT_TRUE(sim.Start(site, &error)) << error;
    EXPECT_EQ(moved, sim.device(0).address);
    EXPECT_EQ(35000, sim.device(0).port);
}

TEST_F(DeviceMove, AnAddressOffLoopbackOrTakenIsRefusedAndNothingMoves)
{
    const devsim::DeviceSpec d = sim.device(0);
    const std::string other = sim.device(1).address;
    struct Case {
        const char* what;
        std::string address;
        int port;
    };
    const Case cases[] = {
        {"off loopback", "10.20.30.40", d.port},
        {"the other device's address and port", other, sim.device(1).port},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NET_CONFIG_INFO net = Network(0);
        net.address = Ipv4(c.address);
        net.tcpPort = c.port;
        net.httpPort = 8081;
        EXPECT_EQ(devproto::kErrBadArgument, WriteNetwork(0, net));
        EXPECT_EQ(d.address, sim.device(0).address);
        EXPECT_TRUE(sim.Observe(0).online);
        const NET_CONFIG_INFO kept = Network(0);
        EXPECT_EQ(Ipv4(d.address), kept.address);
        EXPECT_NE(8081, kept.httpPort) << "nothing of the refused record was kept";
    }
    EXPECT_EQ(0, sim.Observe(0).configWrites);
    EXPECT_NE("ok\n", sim.Control("move 1 192.0.2.7"));
    EXPECT_EQ(d.address, sim.device(0).address);
}

}  // namespace
