// A simulated device's IP filter: with it on, a client whose address stands
// on the black list is refused at login, and a white list that names any
// address lets only those in; off, every address may log in. Two clients
// log in from two loopback source addresses of the test's block.

#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <cstring>

#include "DeviceSimulator.h"
#include "RawDeviceLink.h"
#include "SimTestSite.h"
#include "TestSupport.h"
#include "setwerk_records.h"

namespace {

// The IP filter block: the switch, then 64 black and 64 white addresses.
std::vector<uint8_t> Filter(bool on, const std::vector<std::string>& black, const std::vector<std::string>& white)
{
    std::vector<uint8_t> block(516, 0);
    block[0] = on ? 1 : 0;
    const auto put = [&](size_t at, const std::vector<std::string>& list) {
        for (size_t i = 0; i < list.size(); ++i) {
            in_addr a{};
            inet_pton(AF_INET, list[i].c_str(), &a);
            std::memcpy(block.data() + at + 4 * i, &a.s_addr, 4);
        }
    };
    put(4, black);
    put(260, white);
    return block;
}

class DeviceIpFilter : public OneDeviceSite {
protected:
    void SetUp() override
    {
        OneDeviceSite::SetUp();
        d = sim.device(0);
        admin = devsim::OffsetAddress(d.address, 1);
        other = devsim::OffsetAddress(d.address, 2);
    }
    int32_t LoginFrom(const std::string& source)
    {
        RawLink link(d, source);
        EXPECT_GE(link.fd, 0) << source;
        return RawLogin(link, d);
    }
    // Writes the filter from the administrator's address.
    void SetFilter(const std::vector<uint8_t>& block)
    {
        RawLink link(d, admin);
        ASSERT_EQ(devproto::kOk, RawLogin(link, d));
        ASSERT_EQ(devproto::kOk, RawConfigSet(link, Setwerk_NetServiceCommand(0), -1, block));
    }

    devsim::DeviceSpec d;
    std::string admin, other;
};

TEST_F(DeviceIpFilter, BlackAndWhiteListsDecideWhoLogsIn)
{
    EXPECT_EQ(devproto::kOk, LoginFrom(other)) << "the factory filter is off";

    const struct { const char* what; bool on; std::vector<std::string> black, white; int32_t admin, other; } cases[] = {
        {"black-listed", true, {other}, {}, devproto::kOk, devproto::kErrBlackList},
        {"filter off", false, {other}, {}, devproto::kOk, devproto::kOk},
        {"white list names the administrator", true, {}, {admin}, devproto::kOk, devproto::kErrBlackList},
        {"both trusted", true, {}, {other, admin}, devproto::kOk, devproto::kOk},
        {"removed from the black list", true, {}, {}, devproto::kOk, devproto::kOk},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetFilter(Filter(c.on, c.black, c.white));
        EXPECT_EQ(c.other, LoginFrom(other));
        EXPECT_EQ(c.admin, LoginFrom(admin));
    }
}

}  // namespace
