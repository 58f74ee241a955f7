// The simulated family-1 camera as any client of the camera web services
// sees it: complete profiles, the PTZ service over the head's position and
// presets, the operations a client asks before it logs in, JPEG snapshots,
// faults classed as SOAP 1.2 binds them, and its streams opened by ffprobe
// over RTP/UDP and over the RTSP connection.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <curl/curl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <tinyxml.h>
#include <unistd.h>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <QProcess>
#include <QStandardPaths>

#include <chrono>
#include <cmath>
#include <ctime>
#include <thread>
#include <string>
#include <vector>

#include "DeviceSimulator.h"
#include "OnvifFace.h"
#include "OnvifWire.h"
#include "SimTestSite.h"

namespace {

// Drives the simulated camera over real sockets with libcurl, raw RTSP and ffprobe. A test hands a
// request body to Call, which adds the security header and envelope; Exchange sends it and fills
// an Answer with the HTTP status, the body, the parsed message and a fault if there is one. The
// fixture starts a fresh pair of devices for each test, so head positions and presets begin anew,
// while within a test they carry over from call to call and the order of the steps matters.
// Elements are looked up inside the Answer's parsed message, so the tests keep it while they use
// them.
struct Answer {
    long status = 0;
    std::string type;
    std::string body;
    onvif::Message message;
    onvif::Fault fault;
    bool faulted = false;
    const TiXmlElement* op() const { return message.operation; }
};

// libcurl takes a return value other than the number of bytes offered as an error and aborts the
// transfer.
size_t Append(char* data, size_t size, size_t count, void* out)
{
    static_cast<std::string*>(out)->append(data, size * count);
    return size * count;
}

// One HTTP exchange: a POST of `post` when given, else a GET.
Answer Exchange(const std::string& url, const std::string* post)
{
    // The status stays 0 when the transfer itself fails, so a check for an HTTP status fails too.
    Answer a;
    CURL* curl = curl_easy_init();
    struct curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/soap+xml; charset=utf-8");
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    // The asterisk switches off proxies for every host, including one set in the environment,
    // which could not reach these loopback addresses.
    curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, 15000L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Append);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &a.body);
    if (post) {
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
        // libcurl keeps only the pointer here, so the string behind post has to live until the
        // transfer is over. The explicit size spares it from measuring the text.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, post->c_str());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, long(post->size()));
    }
    if (curl_easy_perform(curl) == CURLE_OK) {
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &a.status);
        // The type string belongs to the curl handle and is null when the answer has no such
        // header, so it is copied before the cleanup.
        char* type = nullptr;
        curl_easy_getinfo(curl, CURLINFO_CONTENT_TYPE, &type);
        a.type = type ? type : "";
    }
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    // A GET fetches a picture here, not SOAP, so its body is left unparsed.
    if (post) {
        a.message = onvif::Parse(a.body);
        a.faulted = onvif::ReadFault(a.message, &a.fault);
    }
    return a;
}

// A missing element or attribute gives NaN. NaN equals nothing and is near nothing, so EXPECT_EQ
// and EXPECT_NEAR fail on it without a null check at each call.
double Attr(const TiXmlElement* e, const char* name)
{
    double v = NAN;
    if (e)
        e->QueryDoubleAttribute(name, &v);
    return v;
}

class OnvifCamera : public ::testing::Test {
protected:
    // Device 0: a camera; 1: a recorder of two channels.
    void SetUp() override
    {
        site = devsim::MakeSite(2, "");
        // These settings are made before the start, which hands the site to the simulator. Each
        // device gets a password of its own, and the name is what the host name check later
        // expects in another form.
        for (devsim::DeviceSpec& d : site.devices) {
            d.family = 1;
            d.password = "secret" + std::to_string(d.index);
            d.name = "Hall camera " + std::to_string(d.index);
        }
        site.devices[1].kind = 1;
        site.devices[1].channels = 2;
        std::string error;
        // A failure here skips the test body, but TearDown still runs and stops the simulator.
        ASSERT_TRUE(StartOnOwnLoopback(sim, site, &error)) << error;
    }
    void TearDown() override { sim.Stop(); }

    // Address and port come from the running simulator, so they are the ones in use after
    // StartOnOwnLoopback.
    std::string Base(int device) const
    {
        const devsim::DeviceSpec d = sim.device(device);
        return "http://" + d.address + ":" + std::to_string(d.port);
    }

    // `body` to a service of `device`, with a token of the device's account
    // unless `anonymous`.
    Answer Call(int device, const std::string& service, const std::string& body, bool anonymous = false)
    {
        const devsim::DeviceSpec d = sim.device(device);
        // The header is built anew for each call with the current time, so a long test does not
        // send an old timestamp.
        const std::string header = anonymous ? std::string() : onvif::SecurityHeader(d.user, d.password, std::time(nullptr));
        const std::string request = onvif::Envelope(body, header);
        return Exchange(Base(device) + "/onvif/" + service, &request);
    }

    Answer Ptz(const std::string& body, int device = 0) { return Call(device, "ptz_service", body); }

    // Tokens have the form ch<channel>_<stream>; the default is the main stream of the first
    // channel.
    static std::string Profile(const std::string& token = "ch0_main")
    {
        return "<tptz:ProfileToken>" + token + "</tptz:ProfileToken>";
    }

    // The ASSERT leaves only this helper, so the calling test goes on after a missing fault.
    // Subcodes are compared as a whole list, outermost first: a lone "ter:InvalidArgVal" does not
    // match a pair that begins with it.
    void ExpectFault(const Answer& a, long status, const char* code, const std::vector<std::string>& subcodes,
                     const std::string& what)
    {
        EXPECT_EQ(a.status, status) << what;
        ASSERT_TRUE(a.faulted) << what << ": " << a.body;
        EXPECT_EQ(a.fault.code, code) << what;
        EXPECT_EQ(a.fault.subcodes, subcodes) << what;
    }

    devsim::DeviceSimulator sim;
    devsim::SiteSpec site;
};

TEST_F(OnvifCamera, ProfilesCarryEveryRequiredElement)
{
    for (int device = 0; device < 2; ++device) {
        const Answer a = Call(device, "media_service", "<trt:GetProfiles/>");
        ASSERT_EQ(a.status, 200) << a.body;
        const std::vector<const TiXmlElement*> profiles = onvif::FindAll(a.op(), "Profiles");
        // Each channel has a main and a sub profile, so the two-channel recorder must list four.
        ASSERT_EQ(profiles.size(), size_t(2 * sim.device(device).channels));
        for (const TiXmlElement* p : profiles) {
            // TinyXML returns null for a missing attribute, and a std::string must not be built
            // from null.
            const std::string token = p->Attribute("token") ? p->Attribute("token") : "";
            EXPECT_FALSE(onvif::TextOf(p, "Name").empty()) << token;
            const TiXmlElement* source = onvif::Child(p, "VideoSourceConfiguration");
            ASSERT_NE(source, nullptr) << token;
            for (const char* e : {"Name", "UseCount", "SourceToken"})
                EXPECT_FALSE(onvif::TextOf(source, e).empty()) << token << " source " << e;
            const TiXmlElement* bounds = onvif::Child(source, "Bounds");
            // The bounds describe the picture source, so they keep the main size in the sub
            // profile too; only the encoder's width below differs.
            EXPECT_EQ(Attr(bounds, "width"), devsim::kMainWidth) << token;
            EXPECT_EQ(Attr(bounds, "height"), devsim::kMainHeight) << token;
            const TiXmlElement* encoder = onvif::Child(p, "VideoEncoderConfiguration");
            ASSERT_NE(encoder, nullptr) << token;
            // In the ONVIF schema FrameRateLimit, EncodingInterval and BitrateLimit lie inside
            // RateControl, so this lookup relies on TextOf reaching below direct children.
            for (const char* e : {"Name", "UseCount", "Encoding", "Quality", "SessionTimeout", "FrameRateLimit",
                                  "EncodingInterval", "BitrateLimit", "GovLength"})
                EXPECT_FALSE(onvif::TextOf(encoder, e).empty()) << token << " encoder " << e;
            // These elements hold other elements rather than text, so only their presence is
            // checked.
            for (const char* e : {"Resolution", "RateControl", "Multicast"})
                EXPECT_NE(onvif::Child(encoder, e), nullptr) << token << " encoder " << e;
            const TiXmlElement* multicast = onvif::Child(encoder, "Multicast");
            for (const char* e : {"IPv4Address", "Port", "TTL", "AutoStart"})
                EXPECT_FALSE(onvif::TextOf(multicast, e).empty()) << token << " multicast " << e;
            EXPECT_EQ(onvif::TextOf(multicast, "AutoStart"), "false") << "nothing is ever multicast";
            const bool main = token.find("_main") != std::string::npos;
            EXPECT_EQ(onvif::TextOf(encoder, "Width"), std::to_string(main ? devsim::kMainWidth : devsim::kSubWidth));
            const TiXmlElement* ptz = onvif::Child(p, "PTZConfiguration");
            ASSERT_NE(ptz, nullptr) << token;
            EXPECT_FALSE(onvif::TextOf(ptz, "NodeToken").empty());
            EXPECT_FALSE(onvif::TextOf(ptz, "UseCount").empty());
        }
    }
}

TEST_F(OnvifCamera, OperationsBeforeLoginAnswerWithoutCredentials)
{
    for (const char* body : {"<tds:GetSystemDateAndTime/>", "<tds:GetWsdlUrl/>", "<tds:GetHostname/>",
                             "<tds:GetServices><tds:IncludeCapability>false</tds:IncludeCapability></tds:GetServices>",
                             "<tds:GetServiceCapabilities/>",
                             "<tds:GetCapabilities><tds:Category>All</tds:Category></tds:GetCapabilities>"}) {
        const Answer a = Call(0, "device_service", body, true);
        EXPECT_EQ(a.status, 200) << body << ": " << a.body;
        EXPECT_FALSE(a.faulted) << body;
    }
    // The counterpart to the loop above: the same anonymous call is refused for an operation
    // outside the open group.
    ExpectFault(Call(0, "device_service", "<tds:GetDeviceInformation/>", true), 400, "s:Sender",
                {"ter:NotAuthorized"}, "device information without credentials");

    Answer a = Call(0, "device_service", "<tds:GetHostname/>", true);
    // Derived from the device name "Hall camera 0": lower case, with hyphens for the spaces, which
    // a host name can't hold.
    EXPECT_EQ(onvif::TextOf(a.op(), "Name"), "hall-camera-0");
    EXPECT_EQ(onvif::TextOf(a.op(), "FromDHCP"), "false");
    a = Call(0, "device_service", "<tds:GetWsdlUrl/>", true);
    EXPECT_FALSE(onvif::TextOf(a.op(), "WsdlUrl").empty());

    // Services: every address is the device's own; capabilities only when asked.
    for (bool withCapabilities : {false, true}) {
        a = Call(0, "device_service", std::string("<tds:GetServices><tds:IncludeCapability>") +
                                          (withCapabilities ? "true" : "false") +
                                          "</tds:IncludeCapability></tds:GetServices>",
                 true);
        const std::vector<const TiXmlElement*> services = onvif::FindAll(a.op(), "Service");
        ASSERT_EQ(services.size(), 3u);
        std::vector<std::string> namespaces;
        for (const TiXmlElement* s : services) {
            namespaces.push_back(onvif::TextOf(s, "Namespace"));
            // rfind with start position 0 can match only at the beginning, so a result of 0 means
            // that the text starts with the prefix. Later checks of addresses and RTSP status
            // lines use the same form.
            EXPECT_EQ(onvif::TextOf(s, "XAddr").rfind(Base(0) + "/onvif/", 0), 0u) << onvif::TextOf(s, "XAddr");
            EXPECT_FALSE(onvif::TextOf(onvif::Child(s, "Version"), "Major").empty());
            // Compared with the flag itself, so capabilities that come unasked fail as well as
            // missing ones.
            EXPECT_EQ(onvif::Child(s, "Capabilities") != nullptr, withCapabilities) << namespaces.back();
        }
        // The order is part of the check, and the block below relies on it when it takes
        // services[1] as the media service.
        EXPECT_EQ(namespaces, (std::vector<std::string>{"http://www.onvif.org/ver10/device/wsdl",
                                                        "http://www.onvif.org/ver10/media/wsdl",
                                                        "http://www.onvif.org/ver20/ptz/wsdl"}));
        if (withCapabilities) {
            // The media service's own Capabilities element is wrapped in the Capabilities of the
            // Service entry, hence two steps down.
            const TiXmlElement* media = onvif::Child(services[1], "Capabilities");
            EXPECT_STREQ(onvif::Child(media, "Capabilities")->Attribute("SnapshotUri"), "true");
        }
    }

    // Each service tells its own capabilities.
    a = Call(0, "device_service", "<tds:GetServiceCapabilities/>", true);
    // The same operation name goes to three services, each with its own namespace prefix; the path
    // and prefix decide whose capabilities come back.
    EXPECT_EQ(onvif::LocalName(a.op()), "GetServiceCapabilitiesResponse");
    for (const char* e : {"Network", "Security", "System"})
        EXPECT_NE(onvif::Find(a.op(), e), nullptr) << e;
    EXPECT_STREQ(onvif::Find(a.op(), "Security")->Attribute("UsernameToken"), "true");
    a = Call(0, "media_service", "<trt:GetServiceCapabilities/>", true);
    const TiXmlElement* streaming = onvif::Find(a.op(), "StreamingCapabilities");
    ASSERT_NE(streaming, nullptr) << a.body;
    EXPECT_STREQ(streaming->Attribute("RTP_RTSP_TCP"), "true");
    EXPECT_STREQ(streaming->Attribute("RTPMulticast"), "false");
    a = Call(0, "ptz_service", "<tptz:GetServiceCapabilities/>", true);
    EXPECT_STREQ(onvif::Child(a.op(), "Capabilities")->Attribute("StatusPosition"), "true");
}

TEST_F(OnvifCamera, SnapshotIsAJpegPictureOfTheStream)
{
    // FFmpeg's MJPEG decoder takes a single JPEG picture as one packet, so decoding proves more
    // than the content type does.
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_MJPEG);
    ASSERT_NE(codec, nullptr);
    std::string uri;
    for (const char* profile : {"ch1_main", "ch1_sub"}) {
        // Both profiles belong to the recorder's second channel, so an answer tied to channel 0
        // would not do.
        const Answer a = Call(1, "media_service", std::string("<trt:GetSnapshotUri><trt:ProfileToken>") + profile +
                                                      "</trt:ProfileToken></trt:GetSnapshotUri>");
        ASSERT_EQ(a.status, 200) << a.body;
        uri = onvif::TextOf(a.op(), "Uri");
        ASSERT_EQ(uri.rfind(Base(1) + "/", 0), 0u) << uri;
        // This GET carries no credentials: the address handed out by the authenticated call is
        // enough to fetch the picture.
        const Answer picture = Exchange(uri, nullptr);
        ASSERT_EQ(picture.status, 200);
        EXPECT_EQ(picture.type, "image/jpeg");
        AVCodecContext* decoder = avcodec_alloc_context3(codec);
        ASSERT_EQ(avcodec_open2(decoder, codec, nullptr), 0);
        AVPacket* packet = av_packet_alloc();
        AVFrame* frame = av_frame_alloc();
        // The packet only borrows the bytes. It has no buffer reference, so av_packet_free leaves
        // them to picture, which outlives the decoding.
        packet->data = reinterpret_cast<uint8_t*>(const_cast<char*>(picture.body.data()));
        packet->size = int(picture.body.size());
        ASSERT_EQ(avcodec_send_packet(decoder, packet), 0);
        // A JPEG depends on no other picture, so one packet yields its frame at once, without
        // flushing the decoder.
        ASSERT_EQ(avcodec_receive_frame(decoder, frame), 0);
        const bool main = std::string(profile) == "ch1_main";
        EXPECT_EQ(frame->width, main ? devsim::kMainWidth : devsim::kSubWidth);
        EXPECT_EQ(frame->height, main ? devsim::kMainHeight : devsim::kSubHeight);
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&decoder);
    }
    // Only the address the device gave works; a guessed one finds nothing.
    const size_t key = uri.find("/onvif/snapshot/") + 16;
    // "/onvif/snapshot/" has 16 characters, so key is the index of the first one after it. The
    // swap changes that character whatever it was and keeps the length, so only the value is
    // wrong. uri is still the sub stream's address from the last pass.
    std::string guessed = uri;
    guessed[key] = guessed[key] == '0' ? '1' : '0';
    EXPECT_EQ(Exchange(guessed, nullptr).status, 404);
    EXPECT_EQ(Exchange(Base(1) + "/onvif/snapshot/ch1_main.jpg", nullptr).status, 404);
    ExpectFault(Call(1, "media_service", "<trt:GetSnapshotUri><trt:ProfileToken>ch9_main</trt:ProfileToken>"
                                         "</trt:GetSnapshotUri>"),
                400, "s:Sender", {"ter:InvalidArgVal", "ter:NoProfile"}, "no such profile");
}

TEST_F(OnvifCamera, PtzMovesTheHeadAndTellsItsPosition)
{
    // This answer has a variable of its own because nodes points into it and is used again after
    // further calls.
    const Answer nodesAnswer = Ptz("<tptz:GetNodes/>", 1);
    const std::vector<const TiXmlElement*> nodes = onvif::FindAll(nodesAnswer.op(), "PTZNode");
    ASSERT_EQ(nodes.size(), 2u);
    for (const char* space : {"AbsolutePanTiltPositionSpace", "RelativePanTiltTranslationSpace",
                              "ContinuousPanTiltVelocitySpace", "AbsoluteZoomPositionSpace"})
        EXPECT_NE(onvif::Find(nodes[0], space), nullptr) << space;
    EXPECT_FALSE(onvif::TextOf(nodes[0], "MaximumNumberOfPresets").empty());
    EXPECT_EQ(onvif::TextOf(nodes[0], "HomeSupported"), "false");
    const Answer configurationsAnswer = Ptz("<tptz:GetConfigurations/>", 1);
    const std::vector<const TiXmlElement*> configurations =
        onvif::FindAll(configurationsAnswer.op(), "PTZConfiguration");
    ASSERT_EQ(configurations.size(), 2u);
    const std::string token = configurations[1]->Attribute("token");
    Answer a = Ptz("<tptz:GetConfiguration><tptz:PTZConfigurationToken>" + token +
            "</tptz:PTZConfigurationToken></tptz:GetConfiguration>", 1);
    // The second configuration has to name the second node, which ties both lists to the same
    // channel order.
    EXPECT_EQ(onvif::TextOf(a.op(), "NodeToken"), nodes[1]->Attribute("token"));
    ExpectFault(Ptz("<tptz:GetConfiguration><tptz:PTZConfigurationToken>nothing</tptz:PTZConfigurationToken>"
                    "</tptz:GetConfiguration>"),
                400, "s:Sender", {"ter:InvalidArgVal", "ter:NoConfig"}, "no such configuration");

    // Reads pan, tilt and zoom in that order from a fresh status call. An attribute that is absent
    // becomes NaN.
    auto position = [&] {
        const Answer s = Ptz("<tptz:GetStatus>" + Profile() + "</tptz:GetStatus>");
        const TiXmlElement* at = onvif::Find(s.op(), "Position");
        EXPECT_FALSE(onvif::TextOf(s.op(), "UtcTime").empty());
        return std::vector<double>{Attr(onvif::Child(at, "PanTilt"), "x"), Attr(onvif::Child(at, "PanTilt"), "y"),
                                   Attr(onvif::Child(at, "Zoom"), "x")};
    };
    // Written as "not less than" so that a NaN counts as far away; a plain "greater than" would
    // let it pass. The tolerance of 0.002 leaves room for the rounding of positions.
    auto near = [](const std::vector<double>& got, const std::vector<double>& want) {
        for (size_t i = 0; i < want.size(); ++i)
            if (!(std::fabs(got[i] - want[i]) < 0.002))
                return false;
        return true;
    };
    // Starts from a known position, since the relative move below is checked against it.
    a = Ptz("<tptz:AbsoluteMove>" + Profile() + "<tptz:Position><tt:PanTilt x=\"0.5\" y=\"-0.25\"/>"
            "<tt:Zoom x=\"0.4\"/></tptz:Position></tptz:AbsoluteMove>");
    EXPECT_EQ(a.status, 200) << a.body;
    EXPECT_TRUE(near(position(), {0.5, -0.25, 0.4}));
    // Pan goes from 0.5 by -0.75 to -0.25, and tilt from -0.25 by 0.5 to 0.25. There is no Zoom
    // element, so the zoom has to stay at 0.4.
    a = Ptz("<tptz:RelativeMove>" + Profile() + "<tptz:Translation><tt:PanTilt x=\"-0.75\" y=\"0.5\"/>"
            "</tptz:Translation></tptz:RelativeMove>");
    EXPECT_EQ(a.status, 200) << a.body;
    EXPECT_TRUE(near(position(), {-0.25, 0.25, 0.4})) << "pan and tilt moved, the zoom stayed";
    // The zoom position space ends at 1, so 1.5 is refused as a whole instead of being cut to the
    // limit.
    ExpectFault(Ptz("<tptz:AbsoluteMove>" + Profile() + "<tptz:Position><tt:Zoom x=\"1.5\"/></tptz:Position>"
                    "</tptz:AbsoluteMove>"),
                400, "s:Sender", {"ter:InvalidArgVal", "ter:InvalidPosition"}, "outside the zoom space");
    EXPECT_TRUE(near(position(), {-0.25, 0.25, 0.4})) << "a refused move moves nothing";

    a = Ptz("<tptz:ContinuousMove>" + Profile() + "<tptz:Velocity><tt:PanTilt x=\"1\" y=\"0\"/></tptz:Velocity>"
            "</tptz:ContinuousMove>");
    EXPECT_EQ(a.status, 200) << a.body;
    // The move status has to change at once, while the position needs time to drift beyond the
    // tolerance.
    a = Ptz("<tptz:GetStatus>" + Profile() + "</tptz:GetStatus>");
    EXPECT_EQ(onvif::TextOf(onvif::Find(a.op(), "MoveStatus"), "PanTilt"), "MOVING");
    // Waits up to 1000 times 10 ms and leaves as soon as the head has moved, so a slow machine
    // gets time without delaying a fast one.
    for (int i = 0; i < 1000 && near(position(), {-0.25, 0.25, 0.4}); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(near(position(), {-0.25, 0.25, 0.4})) << "the pan moves while it is held";
    // Stopping the zoom leaves the pan going; stopping all ends it.
    Ptz("<tptz:Stop>" + Profile() + "<tptz:PanTilt>false</tptz:PanTilt><tptz:Zoom>true</tptz:Zoom></tptz:Stop>");
    // PanTilt was explicitly false in that Stop, so the pan is still under way.
    a = Ptz("<tptz:GetStatus>" + Profile() + "</tptz:GetStatus>");
    EXPECT_EQ(onvif::TextOf(onvif::Find(a.op(), "MoveStatus"), "PanTilt"), "MOVING");
    // A Stop that names neither axis ends the movement of both.
    Ptz("<tptz:Stop>" + Profile() + "</tptz:Stop>");
    a = Ptz("<tptz:GetStatus>" + Profile() + "</tptz:GetStatus>");
    EXPECT_EQ(onvif::TextOf(onvif::Find(a.op(), "MoveStatus"), "PanTilt"), "IDLE");
    // Compared exactly rather than with near, so even a slow drift during the 50 ms would show.
    const std::vector<double> stopped = position();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(position(), stopped) << "a stopped head stays";
}

TEST_F(OnvifCamera, PresetsAreNamedByTheTokensTheDeviceChooses)
{
    auto setPreset = [&](const std::string& extra) {
        return Ptz("<tptz:SetPreset>" + Profile() + extra + "</tptz:SetPreset>");
    };
    // The answer is not checked here; a move that failed shows up in the pan values stored with
    // the presets.
    auto moveTo = [&](const char* x) {
        Ptz("<tptz:AbsoluteMove>" + Profile() + "<tptz:Position><tt:PanTilt x=\"" + x +
            "\" y=\"0\"/></tptz:Position></tptz:AbsoluteMove>");
    };
    // Each preset is stored at a pan of its own, so the list below can tell which position went
    // with which token.
    moveTo("0.1");
    Answer a = setPreset("<tptz:PresetName>Gate</tptz:PresetName>");
    ASSERT_EQ(a.status, 200) << a.body;
    const std::string gate = onvif::TextOf(a.op(), "PresetToken");
    moveTo("0.2");
    // Without a name or a token the device still has to create a preset and choose its token.
    a = setPreset("");
    const std::string door = onvif::TextOf(a.op(), "PresetToken");
    EXPECT_FALSE(gate.empty());
    EXPECT_NE(gate, door);
    // A token in SetPreset means "overwrite this one", so one that names no stored preset is
    // refused rather than used to create it.
    ExpectFault(setPreset("<tptz:PresetToken>P099</tptz:PresetToken>"), 400, "s:Sender",
                {"ter:InvalidArgVal", "ter:NoToken"}, "set of an unknown preset");
    ExpectFault(setPreset("<tptz:PresetToken>1</tptz:PresetToken>"), 400, "s:Sender",
                {"ter:InvalidArgVal", "ter:NoToken"}, "a token the device never gave");

    a = Ptz("<tptz:GetPresets>" + Profile() + "</tptz:GetPresets>");
    const std::vector<const TiXmlElement*> presets = onvif::FindAll(a.op(), "Preset");
    // Still two: the refused calls stored nothing.
    ASSERT_EQ(presets.size(), 2u);
    // The list is expected in the order in which the presets were made.
    EXPECT_EQ(presets[0]->Attribute("token"), gate);
    EXPECT_EQ(onvif::TextOf(presets[0], "Name"), "Gate");
    EXPECT_NEAR(Attr(onvif::Find(presets[0], "PanTilt"), "x"), 0.1, 0.002);
    EXPECT_NEAR(Attr(onvif::Find(presets[1], "PanTilt"), "x"), 0.2, 0.002);

    // A set with the token moves that preset; go-to and remove take it too.
    moveTo("0.3");
    // The temporary Answer lives until the end of the whole expression, so its element is still
    // valid when TextOf reads it.
    EXPECT_EQ(onvif::TextOf(setPreset("<tptz:PresetToken>" + gate + "</tptz:PresetToken>").op(), "PresetToken"), gate);
    // Moves away first, so that the go-to has something to do. Arriving at 0.3 proves the
    // overwrite; 0.1 would mean the old position was kept, and -0.5 that the head never moved.
    moveTo("-0.5");
    a = Ptz("<tptz:GotoPreset>" + Profile() + "<tptz:PresetToken>" + gate + "</tptz:PresetToken></tptz:GotoPreset>");
    EXPECT_EQ(a.status, 200) << a.body;
    a = Ptz("<tptz:GetStatus>" + Profile() + "</tptz:GetStatus>");
    EXPECT_NEAR(Attr(onvif::Find(a.op(), "PanTilt"), "x"), 0.3, 0.002);
    a = Ptz("<tptz:RemovePreset>" + Profile() + "<tptz:PresetToken>" + gate + "</tptz:PresetToken></tptz:RemovePreset>");
    EXPECT_EQ(a.status, 200) << a.body;
    // The same request worked before the removal, so the token alone is what is refused now.
    ExpectFault(Ptz("<tptz:GotoPreset>" + Profile() + "<tptz:PresetToken>" + gate +
                    "</tptz:PresetToken></tptz:GotoPreset>"),
                400, "s:Sender", {"ter:InvalidArgVal", "ter:NoToken"}, "a removed preset");
    // The other channel of a recorder has presets of its own.
    a = Ptz("<tptz:GetPresets>" + Profile("ch1_sub") + "</tptz:GetPresets>", 1);
    // Asked through the sub profile of the recorder's second channel. The presets above were set
    // on the camera, and none on this device.
    EXPECT_TRUE(onvif::FindAll(a.op(), "Preset").empty());
}

TEST_F(OnvifCamera, FaultsAreClassedAsSoapBindsThem)
{
    // The request is valid but the device has no such operation, so the fault is classed as the
    // receiver's with status 500. The two cases below are the sender's mistakes and get 400.
    ExpectFault(Call(0, "device_service", "<tds:GetSomethingElse/>"), 500, "s:Receiver", {"ter:ActionNotSupported"},
                "an operation the device does not carry");
    // The elements are never closed. It goes through Exchange because Call would wrap it in a
    // complete envelope, and as it carries no credentials, the malformed XML has to be reported
    // before a login is asked for.
    const std::string broken = "<s:Envelope xmlns:s=\"http://www.w3.org/2003/05/soap-envelope\"><s:Body><x>";
    ExpectFault(Exchange(Base(0) + "/onvif/device_service", &broken), 400, "s:Sender", {"ter:WellFormed"},
                "malformed XML");
    // This camera has no presets yet either, so NoProfile also shows that the profile is judged
    // before the preset.
    ExpectFault(Ptz("<tptz:GotoPreset>" + Profile("nothing") + "<tptz:PresetToken>P001</tptz:PresetToken>"
                    "</tptz:GotoPreset>"),
                400, "s:Sender", {"ter:InvalidArgVal", "ter:NoProfile"}, "no such profile");
}

// Writes an RTSP request on `fd` and reads the answer's head.
std::string Rtsp(int fd, const std::string& request)
{
    ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    std::string in;
    char buffer[4096];
    // TCP may deliver the head in pieces, so reading goes on until the blank line that ends it. A
    // body would not be waited for; the SETUP answers need none.
    while (in.find("\r\n\r\n") == std::string::npos) {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        // Zero means the peer closed, negative an error or the receive timeout. The part read so
        // far is returned, and the caller's check of the status line fails on an empty one.
        if (n <= 0)
            break;
        in.append(buffer, size_t(n));
    }
    return in;
}

TEST_F(OnvifCamera, UdpStreamsGoOnlyToTheAddressThatAsked)
{
    const devsim::DeviceSpec d = sim.device(0);
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Ten seconds at most for each receive, so a silent server fails the test instead of hanging
    // it.
    timeval wait{10, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    // The RTSP listener is found at a fixed distance from the device's web service port.
    a.sin_port = htons(uint16_t(d.port + devsim::OnvifFace::kRtspPortOffset));
    ::inet_pton(AF_INET, d.address.c_str(), &a.sin_addr);
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    const std::string url = "rtsp://" + d.address + ":" + std::to_string(ntohs(a.sin_port)) + "/ch0/main/track1";
    // 461 is RTSP's "Unsupported Transport". The connection must survive it, as the next SETUP
    // goes over the same socket.
    std::string answer = Rtsp(fd, "SETUP " + url + " RTSP/1.0\r\nCSeq: 1\r\nTransport: RTP/AVP;multicast;port=5000-5001\r\n\r\n");
    EXPECT_EQ(answer.rfind("RTSP/1.0 461", 0), 0u) << "never multicast: " << answer;
    // This time the transport is acceptable but names another host as the destination. The answer
    // must be 200 with server ports and must not repeat the destination.
    answer = Rtsp(fd, "SETUP " + url + " RTSP/1.0\r\nCSeq: 2\r\nTransport: RTP/AVP;unicast;destination=10.1.2.3;"
                      "client_port=40000-40001\r\n\r\n");
    EXPECT_EQ(answer.rfind("RTSP/1.0 200", 0), 0u) << answer;
    EXPECT_NE(answer.find("server_port="), std::string::npos) << answer;
    EXPECT_EQ(answer.find("destination"), std::string::npos) << "the stream goes to the asking address: " << answer;
    ::close(fd);
}

TEST_F(OnvifCamera, FfprobeOpensEveryStreamOverUdpAndTcp)
{
    // A missing ffprobe fails the test rather than skipping it.
    const QString ffprobe = QStandardPaths::findExecutable("ffprobe");
    ASSERT_FALSE(ffprobe.isEmpty()) << "ffprobe is installed by scripts/install-deps.sh";
    for (int device = 0; device < 2; ++device) {
        const devsim::DeviceSpec d = sim.device(device);
        // Every channel, stream and transport is tried on its own, which makes eight runs for the
        // two-channel recorder.
        for (int channel = 0; channel < d.channels; ++channel)
            for (const char* stream : {"main", "sub"})
                for (const char* transport : {"udp", "tcp"}) {
                    // The request is the same for both transports: the device gives an RTSP
                    // address, and ffprobe's own option decides between UDP and the RTSP
                    // connection.
                    const Answer a = Call(device, "media_service",
                                          "<trt:GetStreamUri><trt:StreamSetup><tt:Stream>RTP-Unicast</tt:Stream>"
                                          "<tt:Transport><tt:Protocol>RTSP</tt:Protocol></tt:Transport>"
                                          "</trt:StreamSetup><trt:ProfileToken>ch" + std::to_string(channel) + "_" +
                                              stream + "</trt:ProfileToken></trt:GetStreamUri>");
                    const std::string uri = onvif::TextOf(a.op(), "Uri");
                    ASSERT_EQ(uri.rfind("rtsp://" + d.address + ":", 0), 0u) << uri;
                    QProcess probe;
                    // ffprobe counts -timeout in microseconds, so this is 15 seconds, well inside
                    // the 60 allowed below; a stalled stream then ends with ffprobe's own message.
                    // "p=0" drops the section name, so a stream prints as plain codec, width and
                    // height.
                    probe.start(ffprobe, {"-v", "error", "-rtsp_transport", transport, "-timeout", "15000000",
                                          "-show_entries", "stream=codec_name,width,height", "-of", "csv=p=0",
                                          QString::fromStdString(uri)});
                    ASSERT_TRUE(probe.waitForFinished(60000)) << uri;
                    const std::string out = probe.readAllStandardOutput().trimmed().toStdString();
                    const bool main = std::string(stream) == "main";
                    const std::string expected =
                        "h264," + std::to_string(main ? devsim::kMainWidth : devsim::kSubWidth) + "," +
                        std::to_string(main ? devsim::kMainHeight : devsim::kSubHeight);
                    EXPECT_EQ(probe.exitCode(), 0) << uri << " over " << transport << ": "
                                                   << probe.readAllStandardError().toStdString();
                    // The whole output is compared, so an additional stream, which would print a
                    // second line, fails too.
                    EXPECT_EQ(out, expected) << uri << " over " << transport;
                }
    }
}

}  // namespace
