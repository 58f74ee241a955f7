// Partola with cameras that are not the simulator: answers written as
// cameras of other makers give them (local clocks with a time zone, service
// addresses on hosts the camera is not reached at, presets with tokens of
// the camera's choosing), and with the simulated camera, whose presets keep
// their numbers from one login to the next.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "DeviceSimulator.h"
#include "OnvifWire.h"
#include "ScriptedPeer.h"
#include "SimTestSite.h"
#include "partola.h"

namespace {

// Sets the library up and takes it down around each test. Cleanup comes before the simulator
// stops, so logins a test left open are ended while their camera is still there. Tests that use a
// ScriptedPeer alone do not start the simulator.
class PartolaCameras : public ::testing::Test {
protected:
    void SetUp() override
    {
        Partola_Init();
        Partola_SetConnectTime(2000, 1);
    }
    void TearDown() override
    {
        Partola_Cleanup();
        sim.Stop();
    }
    // A one-camera site of family 1 on a loopback block of its own.
    void StartCamera()
    {
        site = devsim::MakeSite(1, "");
        site.devices[0].family = 1;
        site.devices[0].password = "secret";
        std::string error;
        // A failed ASSERT leaves this helper but not the test that called it; the test then stops
        // at its own check of the login handle.
        ASSERT_TRUE(StartOnOwnLoopback(sim, site, &error)) << error;
    }
    int32_t LoginToCamera()
    {
        // Address, port and credentials are read back from the running simulator rather than from
        // `site`, so the login uses what the simulator really serves. The error argument is
        // dropped because a failure shows in the returned value.
        const devsim::DeviceSpec d = sim.device(0);
        int32_t error = 0;
        return Partola_Login(d.address.c_str(), d.port, d.user.c_str(), d.password.c_str(), 0, 2, 0, &error);
    }
    // Sends a preset command to channel 0 with the number in Param1 and the other fields zero. It
    // returns 1 on success and an error code otherwise, so the tests can compare the result
    // directly.
    static int32_t Preset(int32_t login, int command, int number)
    {
        PARTOLA_PTZ c{};
        c.Command = command;
        c.Param1 = number;
        return Partola_PTZ(login, 0, c, 0);
    }

    devsim::DeviceSimulator sim;
    devsim::SiteSpec site;
};

std::string PresetTokenIn(const std::string& body)
{
    const onvif::Message m = onvif::Parse(body);
    return onvif::Find(m.operation, "PresetToken") ? onvif::TextOf(m.operation, "PresetToken") : "<none>";
}

TEST(PartolaZones, PosixTimeZonesGiveTheirOffsets)
{
    // `west` is in seconds and follows the POSIX sign, positive west of UTC. CET-1 is thus -3600,
    // and its summer time, which names no offset, lies one hour further east at -7200. EST5EDT in
    // summer is 5 - 1 = 4 hours west. NZDT-13 names its own offset, which is taken as it stands.
    struct Case {
        const char* zone;
        bool daylight;
        bool readable;
        long west;
    } cases[] = {
        {"UTC0", false, true, 0},
        {"CET-1CEST,M3.5.0,M10.5.0/3", false, true, -3600},
        {"CET-1CEST,M3.5.0,M10.5.0/3", true, true, -7200},
        {"EST5EDT,M3.2.0,M11.1.0", true, true, 4 * 3600},
        {"<+0530>-5:30", false, true, -(5 * 3600 + 1800)},
        {"NZST-12NZDT-13,M9.5.0,M4.1.0/3", true, true, -13 * 3600},
        {"UTC-01:00", false, true, -3600},
        {"IST-5:30", true, true, -(5 * 3600 + 1800)},  // no daylight time named: standard time stands
        {"", false, false, 0},
        {"12345", false, false, 0},
        {"GMT+99", false, false, 0},
    };
    for (const Case& c : cases) {
        // A value no case expects, so a zone reported as readable without an offset being written
        // fails the comparison below.
        long west = 12345;
        EXPECT_EQ(onvif::PosixZoneWest(c.zone, c.daylight, &west), c.readable) << c.zone;
        // For an unreadable zone the test makes no demand on what is left in `west`.
        if (c.readable) {
            EXPECT_EQ(west, c.west) << c.zone << (c.daylight ? " in summer" : "");
        }
    }
}

TEST_F(PartolaCameras, ClockInLocalTimeAndAClockThatWantsAToken)
{
    ScriptedPeer peer;
    // No stream is opened in this test, so the address just has to be present in the answer.
    ScriptCamera(peer, "rtsp://127.0.0.1:1/live");
    // 12:00 local in summer, two hours east of UTC: 10:00 UTC.
    peer.Script("GetSystemDateAndTime",
                ScriptedPeer::Soap("<tds:GetSystemDateAndTimeResponse><tds:SystemDateAndTime><tt:DateTimeType>NTP"
                                   "</tt:DateTimeType><tt:DaylightSavings>true</tt:DaylightSavings><tt:TimeZone><tt:TZ>"
                                   "CET-1CEST,M3.5.0,M10.5.0/3</tt:TZ></tt:TimeZone><tt:LocalDateTime><tt:Time>"
                                   "<tt:Hour>12</tt:Hour><tt:Minute>0</tt:Minute><tt:Second>0</tt:Second></tt:Time>"
                                   "<tt:Date><tt:Year>2026</tt:Year><tt:Month>7</tt:Month><tt:Day>1</tt:Day></tt:Date>"
                                   "</tt:LocalDateTime></tds:SystemDateAndTime></tds:GetSystemDateAndTimeResponse>"));
    peer.RequireTokenForClock();
    // Read before the login, as the camera's clock is compared with this machine's during it; the
    // five seconds allowed below cover the time the login takes.
    const std::time_t before = std::time(nullptr);
    const int32_t login = LoginTo(peer);
    ASSERT_GT(login, 0);
    PARTOLA_DEVICEINFO info{};
    ASSERT_EQ(Partola_GetDeviceInfo(login, -1, &info), 1);
    std::tm tm{};
    // tm_year counts from 1900 and tm_mon from zero, so these fields say July 2026.
    tm.tm_year = 126;
    tm.tm_mon = 6;
    tm.tm_mday = 1;
    tm.tm_hour = 10;
    // The offset is the camera's time minus ours, negative once the real date has passed the
    // scripted one. timegm reads the fields as UTC, so the zone of the machine that runs the test
    // plays no part.
    const long expected = long(timegm(&tm) - before);
    EXPECT_LE(std::labs(info.ClockOffset - expected), 5L) << info.ClockOffset << " against " << expected;

    // Asked once without a token, refused, asked again with one.
    std::vector<bool> clockTokens;
    for (const ScriptedPeer::Request& r : peer.requests())
        if (r.op == "GetSystemDateAndTime")
            clockTokens.push_back(r.token);
    // The list pins both the number of clock reads and their order: a token sent at once, or a
    // third read, would fail here.
    EXPECT_EQ(clockTokens, (std::vector<bool>{false, true}));
}

TEST_F(PartolaCameras, ARealCameraLogsInStreamsAndGoesToItsPresets)
{
    StartCamera();
    const devsim::DeviceSpec camera = sim.device(0);
    // The picture comes from the simulated camera, whose RTSP port is one above its service port,
    // while the scripted peer answers the web-service calls. The test therefore needs both.
    const std::string rtsp = "rtsp://" + camera.address + ":" + std::to_string(camera.port + 1) + "/ch0/main";

    // The camera believes it lives at 192.168.0.64 (its answers say so); it is
    // reached through a forwarded port of this machine. That address is never
    // asked: the services are used where the camera was reached.
    ScriptedPeer peer;
    const std::string lan = "http://192.168.0.64";
    peer.Script("GetSystemDateAndTime",
                ScriptedPeer::Soap("<tds:GetSystemDateAndTimeResponse><tds:SystemDateAndTime><tt:DateTimeType>Manual"
                                   "</tt:DateTimeType><tt:DaylightSavings>false</tt:DaylightSavings><tt:TimeZone><tt:TZ>"
                                   "EST5EDT,M3.2.0,M11.1.0</tt:TZ></tt:TimeZone><tt:LocalDateTime><tt:Time><tt:Hour>5"
                                   "</tt:Hour><tt:Minute>0</tt:Minute><tt:Second>0</tt:Second></tt:Time><tt:Date>"
                                   "<tt:Year>2026</tt:Year><tt:Month>1</tt:Month><tt:Day>2</tt:Day></tt:Date>"
                                   "</tt:LocalDateTime></tds:SystemDateAndTime></tds:GetSystemDateAndTimeResponse>"));
    peer.Script("GetDeviceInformation",
                ScriptedPeer::Soap("<tds:GetDeviceInformationResponse><tds:Manufacturer>Other Maker</tds:Manufacturer>"
                                   "<tds:Model>DOME-2</tds:Model><tds:FirmwareVersion>5.4.1</tds:FirmwareVersion>"
                                   "<tds:SerialNumber>DM2-00042</tds:SerialNumber><tds:HardwareId>88</tds:HardwareId>"
                                   "</tds:GetDeviceInformationResponse>"));
    peer.Script("GetCapabilities",
                ScriptedPeer::Soap("<tds:GetCapabilitiesResponse><tds:Capabilities><tt:Device><tt:XAddr>" + lan +
                                   "/onvif/device_service</tt:XAddr><tt:IO><tt:InputConnectors>1</tt:InputConnectors>"
                                   "<tt:RelayOutputs>1</tt:RelayOutputs></tt:IO></tt:Device><tt:Media><tt:XAddr>" + lan +
                                   "/onvif/Media</tt:XAddr></tt:Media><tt:PTZ><tt:XAddr>" + lan +
                                   ":8899/onvif/PTZ</tt:XAddr></tt:PTZ></tds:Capabilities></tds:GetCapabilitiesResponse>"));
    peer.Script("GetVideoSources",
                ScriptedPeer::Soap("<trt:GetVideoSourcesResponse><trt:VideoSources token=\"VideoSource_1\"><tt:Framerate>"
                                   "25</tt:Framerate><tt:Resolution><tt:Width>704</tt:Width><tt:Height>576</tt:Height>"
                                   "</tt:Resolution></trt:VideoSources></trt:GetVideoSourcesResponse>"));
    peer.Script("GetProfiles",
                ScriptedPeer::Soap("<trt:GetProfilesResponse><trt:Profiles token=\"Profile_1\" fixed=\"true\"><tt:Name>"
                                   "mainStream</tt:Name><tt:VideoSourceConfiguration token=\"VideoSourceToken\"><tt:Name>"
                                   "VideoSourceConfig</tt:Name><tt:UseCount>2</tt:UseCount><tt:SourceToken>VideoSource_1"
                                   "</tt:SourceToken><tt:Bounds x=\"0\" y=\"0\" width=\"704\" height=\"576\"/>"
                                   "</tt:VideoSourceConfiguration></trt:Profiles><trt:Profiles token=\"Profile_2\" "
                                   "fixed=\"true\"><tt:Name>subStream</tt:Name><tt:VideoSourceConfiguration "
                                   "token=\"VideoSourceToken\"><tt:Name>VideoSourceConfig</tt:Name><tt:UseCount>2"
                                   "</tt:UseCount><tt:SourceToken>VideoSource_1</tt:SourceToken><tt:Bounds x=\"0\" "
                                   "y=\"0\" width=\"704\" height=\"576\"/></tt:VideoSourceConfiguration></trt:Profiles>"
                                   "</trt:GetProfilesResponse>"));
    // Tokens of the camera's own; one preset was named by this library before.
    peer.Script("GetPresets",
                ScriptedPeer::Soap("<tptz:GetPresetsResponse><tptz:Preset token=\"P001\"><tt:Name>Entrance</tt:Name>"
                                   "</tptz:Preset><tptz:Preset token=\"20\"><tt:Name>Yard</tt:Name></tptz:Preset>"
                                   "<tptz:Preset token=\"Home\"><tt:Name>Preset 7</tt:Name></tptz:Preset>"
                                   "</tptz:GetPresetsResponse>"));
    peer.Script("GetStreamUri", ScriptedPeer::Soap("<trt:GetStreamUriResponse><trt:MediaUri><tt:Uri>" + rtsp +
                                                   "</tt:Uri><tt:InvalidAfterConnect>false</tt:InvalidAfterConnect>"
                                                   "<tt:InvalidAfterReboot>false</tt:InvalidAfterReboot><tt:Timeout>"
                                                   "PT60S</tt:Timeout></trt:MediaUri></trt:GetStreamUriResponse>"));
    peer.Script("GotoPreset", ScriptedPeer::Soap("<tptz:GotoPresetResponse/>"));
    // This answer hands out Q-17, but the scripted GetPresets list does not gain it. The later
    // move to preset 5 thus shows whether the library keeps the token it was given.
    peer.Script("SetPreset", ScriptedPeer::Soap("<tptz:SetPresetResponse><tptz:PresetToken>Q-17</tptz:PresetToken>"
                                                "</tptz:SetPresetResponse>"));

    const std::time_t before = std::time(nullptr);
    const int32_t login = LoginTo(peer);
    ASSERT_GT(login, 0);
    PARTOLA_DEVICEINFO info{};
    ASSERT_EQ(Partola_GetDeviceInfo(login, -1, &info), 1);
    EXPECT_STREQ(info.Serial, "DM2-00042");
    EXPECT_EQ(info.DeviceKind, PARTOLA_KIND_CAMERA);
    std::tm tm{};
    tm.tm_year = 126;
    tm.tm_mon = 0;
    tm.tm_mday = 2;
    tm.tm_hour = 10;  // 05:00 five hours west of UTC
    // 05:00 at five hours west is 10:00 UTC. The zone has summer time, but DaylightSavings is
    // false, so the standard offset applies.
    EXPECT_LE(std::labs(info.ClockOffset - long(timegm(&tm) - before)), 5L);

    // The stream address as the camera gave it.
    std::atomic<int> frames{0};
    PARTOLA_PLAYREQUEST request{};
    const int32_t stream = Partola_StartRealPlay(
        login, &request,
        [](int32_t, const PARTOLA_FRAMEINFO*, const uint8_t*, int32_t, void* user) {
            // The lambda captures nothing, so it converts to a plain function pointer, and the
            // counter travels through `user`. It is atomic because the test thread reads it while
            // frames arrive, and it has to outlive the stream, which is stopped below.
            ++*static_cast<std::atomic<int>*>(user);
        },
        &frames);
    ASSERT_GT(stream, 0);
    // Waits up to 2000 times 10 ms, twenty seconds, and leaves as soon as ten frames are in.
    for (int i = 0; i < 2000 && frames < 10; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_GE(frames, 10);
    EXPECT_EQ(Partola_StopRealPlay(stream), 1);

    // Presets by the camera's tokens.
    for (const auto& go : std::vector<std::pair<int, std::string>>{{20, "20"}, {1, "P001"}, {7, "Home"}}) {
        // Number 20 is the token "20" itself, although that preset stands second in the list.
        // Number 7 comes from the name "Preset 7", whose token is Home and whose place is third.
        // Number 1 leads to P001.
        EXPECT_EQ(Preset(login, PARTOLA_PTZ_GOTO_PRESET, go.first), 1) << go.first;
        EXPECT_EQ(PresetTokenIn(peer.bodiesOf("GotoPreset").back()), go.second) << go.first;
    }
    // A new preset: the camera chooses its token.
    EXPECT_EQ(Preset(login, PARTOLA_PTZ_SET_PRESET, 5), 1);
    // A token in the request would name an existing preset to overwrite, so a new one must go out
    // without it.
    EXPECT_EQ(PresetTokenIn(peer.bodiesOf("SetPreset").back()), "<none>");
    // The number is written into the name, the same form as the "Preset 7" that was recognised
    // above, so a later login can find it again in the camera's list.
    EXPECT_NE(peer.bodiesOf("SetPreset").back().find("Preset 5"), std::string::npos);
    EXPECT_EQ(Preset(login, PARTOLA_PTZ_GOTO_PRESET, 5), 1);
    EXPECT_EQ(PresetTokenIn(peer.bodiesOf("GotoPreset").back()), "Q-17");
    // A number the camera has no preset for: its list is read again, nothing is sent.
    const size_t gotos = peer.bodiesOf("GotoPreset").size();
    EXPECT_EQ(Preset(login, PARTOLA_PTZ_GOTO_PRESET, 9), PARTOLA_ERR_ARGUMENT);
    EXPECT_EQ(peer.bodiesOf("GotoPreset").size(), gotos);
    // One read served the moves and the set above; the second comes from the search for number 9.
    EXPECT_EQ(peer.bodiesOf("GetPresets").size(), 2u);

    // Every service was asked where the camera was reached, at its own path.
    for (const ScriptedPeer::Request& r : peer.requests()) {
        // The media address gave no port and the PTZ address gave 8899, both on a host that is not
        // this peer. That the requests arrived here shows that host and port were replaced, and
        // the paths show that the rest of each address was kept.
        if (r.op == "GetProfiles" || r.op == "GetStreamUri" || r.op == "GetVideoSources") {
            EXPECT_EQ(r.path, "/onvif/Media") << r.op;
        }
        if (r.op == "GetPresets" || r.op == "GotoPreset" || r.op == "SetPreset") {
            EXPECT_EQ(r.path, "/onvif/PTZ") << r.op;
        }
    }
    EXPECT_EQ(Partola_Logout(login), 1);
}

TEST_F(PartolaCameras, PresetsKeepTheirNumbersFromOneLoginToTheNext)
{
    StartCamera();
    const int32_t first = LoginToCamera();
    ASSERT_GT(first, 0);
    // Preset 12 is made first and 3 second, so the camera's own order differs from the order of
    // the numbers; the checks on `a` below rely on that.
    EXPECT_EQ(Preset(first, PARTOLA_PTZ_SET_PRESET, 12), 1);
    EXPECT_EQ(Preset(first, PARTOLA_PTZ_SET_PRESET, 3), 1);
    EXPECT_EQ(Preset(first, PARTOLA_PTZ_SET_PRESET, 3), 1) << "moved, not made twice";
    // Three sets, two presets: the repeated number 3 reused the one it had.
    EXPECT_EQ(sim.Observe(0).ptzChannels.at(0).presets.size(), 2u);
    EXPECT_EQ(Partola_Logout(first), 1);

    // A new login reads the numbers back from the camera's list.
    const int32_t second = LoginToCamera();
    ASSERT_GT(second, 0);
    EXPECT_EQ(Preset(second, PARTOLA_PTZ_GOTO_PRESET, 3), 1);
    // The simulator records the camera's own position in `a`, counted from one: 12 was made first
    // and gives 1, 3 gives 2. A library that passed the caller's number on would show 3 here.
    devsim::PtzCommand last = sim.Observe(0).ptz.back();
    EXPECT_EQ(last.command, 18);
    EXPECT_EQ(last.a, 2) << "preset 3 is the camera's second";
    EXPECT_EQ(Preset(second, PARTOLA_PTZ_GOTO_PRESET, 12), 1);
    EXPECT_EQ(sim.Observe(0).ptz.back().a, 1);

    // Another client changes the presets meanwhile.
    const int32_t other = LoginToCamera();
    ASSERT_GT(other, 0);
    // From here the second login holds an outdated list: it knows 12 and 3, while the camera has 3
    // and 40.
    EXPECT_EQ(Preset(other, PARTOLA_PTZ_SET_PRESET, 40), 1);
    EXPECT_EQ(Preset(other, PARTOLA_PTZ_REMOVE_PRESET, 12), 1);
    // The number is unknown to this login, so success depends on reading the list again.
    EXPECT_EQ(Preset(second, PARTOLA_PTZ_GOTO_PRESET, 40), 1) << "found in the camera's list";
    // Any error code will do here, since the number is still in this login's old list and the
    // refusal may come from the camera.
    EXPECT_LT(Preset(second, PARTOLA_PTZ_GOTO_PRESET, 12), 0) << "removed elsewhere";
    EXPECT_EQ(Preset(second, PARTOLA_PTZ_SET_PRESET, 12), 1) << "made anew";
    EXPECT_EQ(Preset(second, PARTOLA_PTZ_GOTO_PRESET, 12), 1);
    // Removing through the same login must also forget the number there, or the next move would go
    // out with a token the camera no longer has.
    EXPECT_EQ(Preset(second, PARTOLA_PTZ_REMOVE_PRESET, 3), 1);
    EXPECT_EQ(Preset(second, PARTOLA_PTZ_GOTO_PRESET, 3), PARTOLA_ERR_ARGUMENT);
    // Zero is refused as an argument, like a number without a preset.
    EXPECT_EQ(Preset(second, PARTOLA_PTZ_GOTO_PRESET, 0), PARTOLA_ERR_ARGUMENT);
    // From 12 and 3 the set went to 3 and 40, then to 3, 40 and 12, and the last removal took 3
    // away. The refused moves left it unchanged.
    EXPECT_EQ(sim.Observe(0).ptzChannels.at(0).presets.size(), 2u);  // 40 and the new 12
}

}  // namespace
