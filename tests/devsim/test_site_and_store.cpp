// Site files, the kept configuration blocks and the control command.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "ConfigStore.h"
#include "DeviceSimulator.h"
#include "DeviceProtocol.h"
#include "SimTestSite.h"
#include "SiteFile.h"
#include "TestSupport.h"

TEST(SiteFile, ReadsDevicesWithDefaultsForWhatIsLeftOut)
{
    // The first device sets nearly everything except its address and port, the second sets only
    // those two, so each shows the defaults for what the other gives.
    const std::string text =
        "# two devices\n"
        "[site]\n"
        "state = kept\n"
        "clip_seconds = 1\n"
        "[device]\n"
        "name = Gate\n"
        "kind = recorder\n"
        "channels = 4\n"
        "digital_channels = 2\n"
        "alarm_in = 8\n"
        "password = s e c r e t\n"
        "serial = ABC123\n"
        "mac = 00-11-22-AA-BB-CC\n"
        "access_point = Lab Net , 4, AES, WPA2PSK\n"
        "access_point = Old, 0, WEP, SHARED\n"
        "\n"
        "[device]\n"
        "address = 127.0.0.9\n"
        "port = 40000\n";
    devsim::SiteSpec site;
    std::string error;
    ASSERT_TRUE(devsim::ParseSite(text, "/tmp/sites", &site, &error)) << error;
    ASSERT_EQ(site.devices.size(), 2u);
    // A relative state folder is taken from the folder handed to ParseSite, not from the working
    // directory.
    EXPECT_EQ(site.stateDir, "/tmp/sites/kept");
    EXPECT_EQ(site.clipSeconds, 1);
    const devsim::DeviceSpec& a = site.devices[0];
    EXPECT_EQ(a.name, "Gate");
    EXPECT_EQ(a.kind, 1);
    // Four analogue and two digital channels are counted together.
    EXPECT_EQ(a.totalChannels(), 6);
    EXPECT_EQ(a.alarmIn, 8);
    // Spaces inside a value belong to it; only those around the equals sign are dropped.
    EXPECT_EQ(a.password, "s e c r e t");
    EXPECT_EQ(a.address, "127.0.0.2");
    EXPECT_EQ(a.port, 34567);
    // Separators are removed and letters lowered, so different spellings of one address compare
    // equal.
    EXPECT_EQ(devsim::NormalisedMac(a.mac), "001122aabbcc");
    // A repeated access_point line adds an entry instead of replacing the one before.
    ASSERT_EQ(a.accessPoints.size(), 2u);
    // Spaces around the commas are trimmed, while the one inside the network's name is kept.
    EXPECT_EQ(a.accessPoints[0].ssid, "Lab Net");
    EXPECT_EQ(a.accessPoints[0].level, 4);
    EXPECT_EQ(a.accessPoints[1].encryption, "WEP");
    EXPECT_EQ(a.accessPoints[1].authMode, "SHARED");
    const devsim::DeviceSpec& b = site.devices[1];
    EXPECT_EQ(b.address, "127.0.0.9");
    EXPECT_EQ(b.port, 40000);
    EXPECT_EQ(b.user, "admin");
    EXPECT_FALSE(b.serial.empty());
    // Serial and MAC are filled in when left out, and must not repeat those of another device.
    EXPECT_NE(b.serial, a.serial);
    EXPECT_NE(b.mac, a.mac);
}

// Each disk line is one disk and each comma on it starts a further partition, written as
// total/free with an optional type word. So the first device has two disks, with two and three
// partitions.
TEST(SiteFile, ReadsTheDisksOfADevice)
{
    const std::string text =
        "[device]\n"
        "disk = 500/100, 1600/1024 snapshot\n"
        "disk = 2000/2000 ro,10/0 redundant, 7/7 rw\n"
        "[device]\n"
        "disk = none\n"
        "[device]\n";
    devsim::SiteSpec site;
    std::string error;
    ASSERT_TRUE(devsim::ParseSite(text, ".", &site, &error)) << error;
    const devsim::DeviceSpec& a = site.devices[0];
    ASSERT_TRUE(a.disksGiven);
    ASSERT_EQ(a.disks.size(), 2u);
    ASSERT_EQ(a.disks[0].size(), 2u);
    // No type word gives 0. Further down ro gives 1, redundant 3 and snapshot 4.
    EXPECT_EQ(a.disks[0][0].type, 0);
    EXPECT_EQ(a.disks[0][0].totalMb, 500);
    EXPECT_EQ(a.disks[0][0].freeMb, 100);
    EXPECT_EQ(a.disks[0][1].type, 4);
    EXPECT_EQ(a.disks[0][1].freeMb, 1024);
    ASSERT_EQ(a.disks[1].size(), 3u);
    EXPECT_EQ(a.disks[1][0].type, 1);
    EXPECT_EQ(a.disks[1][1].type, 3);
    // The word none counts as given, with an empty list. A device without a disk line leaves
    // disksGiven false, which is how the two cases are told apart.
    EXPECT_TRUE(site.devices[1].disksGiven);
    EXPECT_TRUE(site.devices[1].disks.empty()) << "a device without disks";
    EXPECT_FALSE(site.devices[2].disksGiven) << "the disks of its kind";

    const std::vector<std::string> refused = {
        "disk = 100/200\n",                          // more free than there is
        "disk = 100\n",                              // no free size
        "disk = 100/50 floppy\n",                    // no such type
        "disk = 1/1, 1/1, 1/1, 1/1, 1/1\n",          // five partitions
        "disk =\n",
        "disk = -5/0\n",
    };
    for (const std::string& line : refused) {
        EXPECT_FALSE(devsim::ParseSite("[device]\n" + line, ".", &site, &error)) << line;
        // One message explains the expected form for all these lines, so the test looks for that
        // form and not for a separate reason per line.
        EXPECT_NE(error.find("total/free"), std::string::npos) << error;
    }
    std::string nine = "[device]\n";
    for (int i = 0; i < 9; ++i)
        nine += "disk = 10/5\n";
    EXPECT_FALSE(devsim::ParseSite(nine, ".", &site, &error));
    EXPECT_NE(error.find("at most 8 disks"), std::string::npos) << error;
}

TEST(SiteFile, RefusesWhatASimulatorCannotHost)
{
    std::string many;
    // One device more than the limit of 36.
    for (int i = 0; i < 37; ++i)
        many += "[device]\n";
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"[device]\naddress = 10.0.0.5\n", "not in 127.0.0.0/8"},
        {"[device]\n[device]\naddress = 127.0.0.2\n", "taken by another device"},
        {"[device]\nchannels = many\n", "whole number"},
        {"[device]\ncolour = red\n", "not a device setting"},
        {"[device]\nkind = drone\n", "camera or recorder"},
        {"[device]\nmac = 12345\n", "12 hex digits"},
        {"[device]\naccess_point = Lab, 6, AES, WPA2PSK\n", "signal level 0-5"},
        {"[device]\naccess_point = Lab, 3, AES\n", "signal level 0-5"},
        {"name = x\n", "outside a section"},
        {"[elsewhere]\n", "unknown section"},
        {many, "at most 36"},
    };
    for (const auto& c : cases) {
        // Every case starts with an empty site, so nothing parsed earlier can cause or hide a
        // refusal.
        devsim::SiteSpec site;
        std::string error;
        EXPECT_FALSE(devsim::ParseSite(c.first, ".", &site, &error)) << c.first;
        EXPECT_NE(error.find(c.second), std::string::npos) << error;
    }
    devsim::SiteSpec site;
    std::string error;
    EXPECT_FALSE(devsim::LoadSiteFile("/no/such/site", &site, &error));
}

// Guards the site file that is delivered as the example: a change to the parser's rules that
// breaks it fails here.
TEST(SiteFile, TheDemoSiteIsValid)
{
    devsim::SiteSpec site;
    std::string error;
    ASSERT_TRUE(devsim::LoadSiteFile(HALVEX_DEMO_SITE, &site, &error)) << error;
    EXPECT_GE(site.devices.size(), 3u);
    EXPECT_FALSE(site.stateDir.empty());
}

TEST(ConfigStore, KeepsBlocksInItsFolderAcrossInstances)
{
    TempHome home;
    devsim::DeviceSpec deviceSpec;
    deviceSpec.name = "Cam";
    deviceSpec.channels = 2;
    const std::string folder = (home.path() + "/dev").toStdString();
    {
        // Lives only inside this scope, so the second store below starts with nothing but the
        // folder's files.
        devsim::ConfigStore store(deviceSpec, folder);
        std::string error;
        ASSERT_TRUE(store.Load(&error)) << error;
        const std::vector<uint8_t> block(5000, 0x42);
        ASSERT_EQ(store.Write(0x8000019B, -1, block.data(), block.size()), devproto::kOk);
        // Shorter than the block before it on purpose: if the file were overwritten in place, 4990
        // old bytes would remain and the read further down would not return exactly 10.
        ASSERT_EQ(store.Write(0x8000019B, -1, block.data(), 10), devproto::kOk);  // replaced
        // Blocks are kept per command and channel; this one is for channel 1, the one above for
        // -1.
        ASSERT_EQ(store.Write(12, 1, block.data(), 3), devproto::kOk);
    }
    // A stray file in the folder is not a block.
    QFile stray(QString::fromStdString(folder) + "/notes.bin");
    ASSERT_TRUE(stray.open(QIODevice::WriteOnly));
    stray.write("x");
    stray.close();

    devsim::ConfigStore again(deviceSpec, folder);
    std::string error;
    ASSERT_TRUE(again.Load(&error)) << error;
    // The replaced block counts once, and the stray file is passed over without making Load fail.
    EXPECT_EQ(again.writtenBlocks(), 2u);
    std::vector<uint8_t> out;
    EXPECT_EQ(again.Read(0x8000019B, -1, 100, &out), devproto::kOk);
    // The size asked for is a limit and not a length to fill: 100 bytes are asked and the 10
    // stored ones come back.
    EXPECT_EQ(out, std::vector<uint8_t>(10, 0x42));
    EXPECT_EQ(again.Read(12, 1, 100, &out), devproto::kOk);
    EXPECT_EQ(out.size(), 3u);
    // Defaults: the login block needs its 1092 bytes; an unknown command answers the size asked.
    EXPECT_EQ(again.Read(9, -1, 1000, &out), devproto::kErrBadArgument);
    EXPECT_EQ(again.Read(9, -1, 1092, &out), devproto::kOk);
    // This block was never written, so its content is built from the specification, beginning with
    // the device's name.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(out.data())), "Cam");
    EXPECT_EQ(again.Read(777, 0, 64, &out), devproto::kOk);
    EXPECT_EQ(out, std::vector<uint8_t>(64, 0));
}

TEST(DeviceSimulator, RefusesASiteWithAFamilyItDoesNotSimulate)
{
    TempHome home;
    devsim::SiteSpec site = devsim::MakeSite(2, std::string());
    // Only the second device is changed, so the refusal shows that one unsuitable device keeps the
    // whole site from starting.
    site.devices[1].family = 3;
    devsim::DeviceSimulator sim;
    std::string error;
    EXPECT_FALSE(sim.Start(site, &error));
    EXPECT_NE(error.find("family 3 is not simulated"), std::string::npos) << error;
    EXPECT_FALSE(sim.running());
}

TEST(DeviceSimulator, TheControlCommandSwitchesFaultsAndReports)
{
    TempHome home;
    devsim::SiteSpec site = devsim::MakeSite(2, std::string());
    site.clipSeconds = 1;
    devsim::DeviceSimulator sim;
    std::string error;
    ASSERT_TRUE(StartOnOwnLoopback(sim, site, &error)) << error;
    const std::string list = sim.Control("list");
    // The address is taken from the running simulator because the devices are moved to loopback
    // addresses of this test's own; the port stays as it was.
    EXPECT_NE(list.find("1 Device 1: tcp " + sim.device(0).address + ":34567"), std::string::npos) << list;
    EXPECT_NE(list.find("2 Device 2"), std::string::npos);

    // A device can be named by its number, counted from 1, by its serial or by its address.
    // device(0) in the code is therefore number 1 in a command.
    EXPECT_EQ(sim.Control("refuse-login 2 -11303"), "ok\n");
    EXPECT_EQ(sim.Control("answer " + sim.device(0).serial + " off"), "ok\n");
    EXPECT_EQ(sim.Control("silence 1 0 sub on"), "ok\n");
    EXPECT_EQ(sim.Control("next-write 1 -11401"), "ok\n");
    EXPECT_EQ(sim.Control("alarm 1 0 4 begin"), "ok\n");
    EXPECT_EQ(sim.Control("power " + sim.device(1).address + " off"), "ok\n");
    // Switched off by address and asked about by number: both must lead to the same device.
    EXPECT_NE(sim.Control("status 2").find("online 0"), std::string::npos);
    EXPECT_EQ(sim.Control("power 2 on"), "ok\n");
    EXPECT_NE(sim.Control("status 2").find("online 1"), std::string::npos);
    EXPECT_EQ(sim.Control("reboot 2"), "ok\n");
    EXPECT_NE(sim.Control("help").find("refuse-login"), std::string::npos);
    // The factory record arms the first alarm input (normally open, all week); abnormal events start off.
    EXPECT_EQ(sim.Control("input 1 0 closed"), "ok\n");
    // An answer starting with "ok (" means the command was understood and a remark follows in
    // brackets, unlike the plain ok of an input that is armed.
    EXPECT_EQ(sim.Control("input 1 3 closed").rfind("ok (", 0), 0u) << "no fourth input";
    EXPECT_EQ(sim.Control("event 1 disk-full").rfind("ok (", 0), 0u);
    EXPECT_EQ(sim.Control("event 1 ip-conflict").rfind("ok (", 0), 0u);

    // Missing arguments, an unknown device, words outside the allowed set, a channel that is no
    // number and an unknown command all have to give an error answer.
    for (const char* bad : {"reboot", "reboot 9", "answer 1 maybe", "silence 1 x main on", "fly 1", "alarm 1 0 4",
                            "input 1 0 ajar", "input 1 x open", "event 1 melt", "event 1"})
        EXPECT_EQ(sim.Control(bad).rfind("error: ", 0), 0u) << bad;
}
