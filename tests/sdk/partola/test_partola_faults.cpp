// Partola against a scripted web-service peer on loopback: every bad answer
// (SOAP fault, HTTP error, malformed, truncated or foreign XML, an RTSP
// server that hangs up) gives a clear failure code and no crash; the
// camera's credentials go to no other host.

#include <gtest/gtest.h>

#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "LoopbackServer.h"
#include "OnvifWire.h"
#include "ScriptedPeer.h"
#include "partola.h"

namespace {

// Runs the Partola client library against scripted peers on loopback and checks which code each
// failed login or stream start returns. The fixture initialises the library before each test and
// cleans it up afterwards, so logins do not carry over. The fault tests script a peer's answers by
// operation name, log in through LoginTo and compare the returned code with Partola_GetLastError.
// FaultText builds the fault documents for them. Later tests keep a good login and start streams
// on it, with ChallengingRtsp recording what the library sends to the address the camera names.
class PartolaFaults : public ::testing::Test {
protected:
    void SetUp() override
    {
        Partola_Init();
        Partola_SetConnectTime(1000, 1);
    }
    void TearDown() override { Partola_Cleanup(); }
};

TEST_F(PartolaFaults, BadAnswersToTheLoginGiveClearFailures)
{
    // Leaves the Envelope element open, so each row decides how the document goes on. Adding only
    // the closing tag gives well-formed XML with no Body, while the row with an unclosed x element
    // is not well-formed at all.
    const std::string envelopeStart = "<?xml version=\"1.0\"?><s:Envelope xmlns:s=\"http://www.w3.org/2003/05/soap-envelope\">";
    struct Case {
        const char* what;
        std::string clock;     // answer to the clock read
        // Rows that test this step pair it with a good ClockAnswer(), so that the login gets past
        // the clock read first.
        std::string info;      // answer to the device information
        int32_t expected;
    } cases[] = {
        {"SOAP fault", ScriptedPeer::Http(500, onvif::FaultEnvelope("ter:ActionNotSupported", "no")), "",
         PARTOLA_ERR_PROTOCOL},
        {"refused credentials", ClockAnswer(), ScriptedPeer::Http(400, onvif::FaultEnvelope("ter:NotAuthorized", "no")),
         PARTOLA_ERR_PASSWORD},
        {"HTTP 401 without a challenge", ClockAnswer(), ScriptedPeer::Http(401, ""), PARTOLA_ERR_PASSWORD},
        {"HTTP error with text", ScriptedPeer::Http(500, "internal error"), "", PARTOLA_ERR_PROTOCOL},
        {"HTTP 404", ScriptedPeer::Http(404, ""), "", PARTOLA_ERR_PROTOCOL},
        {"malformed XML", ScriptedPeer::Http(200, envelopeStart + "<s:Body><x></s:Body></s:Envelope>"), "",
         PARTOLA_ERR_PROTOCOL},
        {"not an envelope", ScriptedPeer::Http(200, "<html><body>hello</body></html>"), "", PARTOLA_ERR_PROTOCOL},
        {"envelope without body", ScriptedPeer::Http(200, envelopeStart + "</s:Envelope>"), "", PARTOLA_ERR_PROTOCOL},
        {"clock answer without a clock", ScriptedPeer::Soap("<tds:GetSystemDateAndTimeResponse/>"), "",
         PARTOLA_ERR_PROTOCOL},
        {"truncated answer", ScriptedPeer::Http(200, ClockAnswer().substr(0, 200), 4000), "", PARTOLA_ERR_PROTOCOL},
        {"truncated device information", ClockAnswer(),
         ScriptedPeer::Http(200, onvif::Envelope("<tds:GetDeviceInformationResponse>").substr(0, 150)),
         PARTOLA_ERR_PROTOCOL},
        {"hang-up without an answer", ClockAnswer(), "", PARTOLA_ERR_PROTOCOL},
    };
    // A new peer for each row keeps the answers scripted for one case from reaching the next.
    for (const Case& c : cases) {
        ScriptedPeer peer;
        peer.Script("GetSystemDateAndTime", c.clock);
        peer.Script("GetDeviceInformation", c.info);
        EXPECT_EQ(LoginTo(peer), c.expected) << c.what;
        // The code must be the same whether a caller looks at the return value or asks for the
        // last error.
        EXPECT_EQ(Partola_GetLastError(), c.expected) << c.what;
    }
}

// A SOAP 1.2 fault as devices write it: any prefix (or none), nested subcodes.
std::string FaultText(const std::string& prefix, const std::string& code, const std::vector<std::string>& subcodes)
{
    // With prefix "env" this is "env:", giving tags such as env:Value. Without a prefix it stays
    // empty and the tags rely on the default namespace.
    const std::string p = prefix.empty() ? "" : prefix + ":";
    // Each subcode sits inside the one before it, so the opening parts and the end tags are
    // gathered apart. For subcodes A and B, nested holds Subcode, Value A, Subcode, Value B, and
    // closing holds two Subcode end tags. The end tags are identical, so their order does not
    // matter.
    std::string nested, closing;
    for (const std::string& s : subcodes) {
        nested += "<" + p + "Subcode><" + p + "Value>" + s + "</" + p + "Value>";
        closing += "</" + p + "Subcode>";
    }
    const std::string xmlns = prefix.empty() ? "xmlns" : "xmlns:" + prefix;
    // The main code takes the envelope's prefix, as in env:Sender, while subcodes are written just
    // as the caller gave them. A prefix inside a Value is only text to an XML parser, so wsse:
    // needs no declaration here for the document to parse.
    return "<?xml version=\"1.0\"?><" + p + "Envelope " + xmlns + "=\"http://www.w3.org/2003/05/soap-envelope\" "
           "xmlns:ter=\"http://www.onvif.org/ver10/error\"><" + p + "Body><" + p + "Fault><" + p + "Code><" + p +
           "Value>" + (prefix.empty() ? "" : p) + code + "</" + p + "Value>" + nested + closing + "</" + p + "Code><" +
           p + "Reason><" + p + "Text xml:lang=\"en\">refused</" + p + "Text></" + p + "Reason></" + p + "Fault></" +
           p + "Body></" + p + "Envelope>";
}

TEST_F(PartolaFaults, FaultsAreReadWhateverStatusTheyComeWith)
{
    struct Case {
        const char* what;
        std::string prefix, code;
        // Outermost first. A refusal counts at any depth: ter:NotAuthorized below
        // ter:OperationProhibited must still give the password error.
        std::vector<std::string> subcodes;
        int32_t expected;
    } cases[] = {
        {"refused login", "env", "Sender", {"ter:NotAuthorized"}, PARTOLA_ERR_PASSWORD},
        {"refused login, no prefixes", "", "Sender", {"ter:NotAuthorized"}, PARTOLA_ERR_PASSWORD},
        {"refused security token", "SOAP-ENV", "Sender", {"wsse:FailedAuthentication"}, PARTOLA_ERR_PASSWORD},
        {"refusal under a general subcode", "s", "Sender", {"ter:OperationProhibited", "ter:NotAuthorized"},
         PARTOLA_ERR_PASSWORD},
        {"unsupported action", "env", "Receiver", {"ter:ActionNotSupported"}, PARTOLA_ERR_PROTOCOL},
        {"bad argument", "s", "Sender", {"ter:InvalidArgVal", "ter:NoProfile"}, PARTOLA_ERR_PROTOCOL},
        {"bare fault", "env", "Receiver", {}, PARTOLA_ERR_PROTOCOL},
    };
    // Seven faults under three statuses make 21 logins. Status 200 matters most: a fault must not
    // pass for a successful answer just because HTTP reports success.
    for (const Case& c : cases)
        for (int status : {400, 500, 200}) {
            ScriptedPeer peer;
            peer.Script("GetSystemDateAndTime", ClockAnswer());
            peer.Script("GetDeviceInformation", ScriptedPeer::Http(status, FaultText(c.prefix, c.code, c.subcodes)));
            EXPECT_EQ(LoginTo(peer), c.expected) << c.what << ", HTTP " << status;
            EXPECT_EQ(Partola_GetLastError(), c.expected) << c.what << ", HTTP " << status;
        }

    // The reading itself: class, every subcode in order, the reason.
    onvif::Fault fault;
    // An assertion, because the checks below read the fields this call fills in.
    ASSERT_TRUE(onvif::ReadFault(onvif::Parse(FaultText("env", "Sender", {"ter:InvalidArgVal", "ter:NoToken"})),
                                 &fault));
    EXPECT_EQ(fault.code, "env:Sender");
    EXPECT_EQ(fault.subcodes, (std::vector<std::string>{"ter:InvalidArgVal", "ter:NoToken"}));
    EXPECT_EQ(fault.reason, "refused");
    // Names takes the name without its prefix and looks beyond the first subcode: NoToken is the
    // second one here.
    EXPECT_TRUE(fault.Names("NoToken"));
    EXPECT_FALSE(fault.Names("NotAuthorized"));
    // The chain drops the prefixes that code and subcodes keep, and runs from the main code
    // inwards.
    EXPECT_EQ(fault.Chain(), "Sender/InvalidArgVal/NoToken");
    EXPECT_FALSE(onvif::ReadFault(onvif::Parse(onvif::Envelope("<tds:GetHostnameResponse/>")), &fault));
}

TEST_F(PartolaFaults, HttpDigestIsAnsweredWhenTheDeviceAsks)
{
    ScriptedPeer peer;
    ScriptCamera(peer, "rtsp://127.0.0.1:1/live");
    peer.Script("GetSystemDateAndTime", ClockAnswer());
    peer.RequireDigest();
    EXPECT_GT(LoginTo(peer), 0);
    const std::vector<std::string> seen = peer.authorizations();
    // Without this, the loop below would pass even if no Authorization header had been sent.
    ASSERT_FALSE(seen.empty());
    for (const std::string& a : seen) {
        // Searching backwards from position 0 can match only at the very start, so this is a test
        // for the scheme at the head of the value.
        EXPECT_EQ(a.rfind("Digest ", 0), 0u) << "the password never goes out in the clear: " << a;
        EXPECT_NE(a.find("username=\"admin\""), std::string::npos) << a;
    }
}

// A program that ends without Partola_Cleanup (its last call exit()) ends
// normally: the session watch is stopped by the process's own end.
TEST_F(PartolaFaults, AProcessEndingWithoutCleanupEndsNormally)
{
    ::testing::GTEST_FLAG(death_test_style) = "threadsafe";
    // The threadsafe style runs the statement in a freshly started copy of the test program. Exit
    // code 3 sets a failed login apart from a bad ending, and _Exit skips the exit handlers.
    // std::exit does run them but does not destroy the local peer, so the process ends with the
    // login still open.
    EXPECT_EXIT(
        {
            ScriptedPeer peer;
            ScriptCamera(peer, "rtsp://127.0.0.1:1/live");
            if (LoginTo(peer) <= 0)
                std::_Exit(3);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(PartolaFaults, NobodyListeningIsNotFound)
{
    int port = 0;
    {
        // Borrows a port that was really bound, then releases it at the end of the scope, so the
        // login below aims at a port with no listener.
        ScriptedPeer gone;
        port = gone.port();
    }
    int32_t error = 0;
    EXPECT_EQ(Partola_Login("127.0.0.1", port, "admin", "pw", 0, 2, 0, &error), PARTOLA_ERR_NOT_FOUND);
    EXPECT_EQ(error, PARTOLA_ERR_NOT_FOUND);
    // A null address is refused as a bad argument, not reported as a device that was not found.
    EXPECT_EQ(Partola_Login(nullptr, port, "admin", "pw", 0, 2, 0, &error), PARTOLA_ERR_ARGUMENT);
}

TEST_F(PartolaFaults, StreamsThatCannotStartFailClearly)
{
    // An RTSP server that hangs up at once.
    LoopbackServer hangUp("127.0.0.1", [](int, const std::atomic<bool>&) {});
    ASSERT_TRUE(hangUp.bound());

    ScriptedPeer peer;
    ScriptCamera(peer, "rtsp://127.0.0.1:" + std::to_string(hangUp.port()) + "/live");
    const int32_t login = LoginTo(peer);
    ASSERT_GT(login, 0);
    PARTOLA_DEVICEINFO info{};
    ASSERT_EQ(Partola_GetDeviceInfo(login, -1, &info), 1);
    EXPECT_EQ(info.DeviceKind, PARTOLA_KIND_CAMERA);
    EXPECT_STREQ(info.Serial, "S1");

    PARTOLA_PLAYREQUEST request{};
    // Does nothing, since these starts are judged by their return value alone. Having no captures,
    // the lambda converts to the plain function pointer the library takes.
    auto noData = [](int32_t, const PARTOLA_FRAMEINFO*, const uint8_t*, int32_t, void*) {};
    EXPECT_EQ(Partola_StartRealPlay(login, &request, noData, nullptr), PARTOLA_ERR_STREAM);
    request.Channel = 1;
    EXPECT_EQ(Partola_StartRealPlay(login, &request, noData, nullptr), PARTOLA_ERR_ARGUMENT) << "no such channel";

    // Scripting an operation again changes its answer for the login already open. The differing
    // results below depend on the stream address being asked for at each start, not kept from the
    // login.
    peer.Script("GetStreamUri", ScriptedPeer::Soap("<trt:GetStreamUriResponse><trt:MediaUri><tt:Uri>file:///etc/passwd"
                                                   "</tt:Uri></trt:MediaUri></trt:GetStreamUriResponse>"));
    // Back to a channel that exists, otherwise the argument error would hide the result under
    // test.
    request.Channel = 0;
    EXPECT_EQ(Partola_StartRealPlay(login, &request, noData, nullptr), PARTOLA_ERR_STREAM) << "only RTSP addresses";
    // Here the web service itself refuses, before there is any address to open, so the protocol
    // error is expected and not the stream error.
    peer.Script("GetStreamUri", ScriptedPeer::Http(500, onvif::FaultEnvelope("ter:InvalidArgVal", "no")));
    EXPECT_EQ(Partola_StartRealPlay(login, &request, noData, nullptr), PARTOLA_ERR_PROTOCOL);

    PARTOLA_PTZ ptz{};
    EXPECT_EQ(Partola_PTZ(login, 0, ptz, 0), PARTOLA_ERR_UNSUPPORTED) << "the camera has no PTZ service";
    EXPECT_EQ(Partola_StopRealPlay(12345), 0);
    EXPECT_EQ(Partola_Logout(login), 1);
    // The first logout used up the handle, so a second one finds nothing and returns 0.
    EXPECT_EQ(Partola_Logout(login), 0);
}

// An RTSP server on a loopback address that asks for Basic credentials on
// every request and notes what it was sent.
class ChallengingRtsp {
public:
    explicit ChallengingRtsp(const char* address)
        : m_address(address), m_server(address, [this](int fd, const std::atomic<bool>& stopping) { Serve(fd, stopping); })
    {
    }
    bool bound() const { return m_server.bound(); }
    std::string url() const { return "rtsp://" + m_address + ":" + std::to_string(m_server.port()) + "/live"; }
    std::string Received()
    {
        // Serve appends to the same string while a connection is being handled, so the copy is
        // made under the lock.
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_received;
    }

private:
    void Serve(int fd, const std::atomic<bool>& stopping)
    {
        std::string pending;
        // Only polls without data count, and the count is not reset when data arrives: 200 polls
        // of 10 ms allow about two seconds of silence in total. The short poll also lets the
        // stopping flag be noticed quickly.
        for (int idle = 0; idle < 200 && !stopping;) {
            pollfd c{fd, POLLIN, 0};
            if (::poll(&c, 1, 10) <= 0) {
                ++idle;
                continue;
            }
            char buffer[2048];
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n <= 0)
                break;
            // One read may bring part of a request or several at once, so bytes wait here until a
            // blank line completes a request head.
            pending.append(buffer, size_t(n));
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_received.append(buffer, size_t(n));
            }
            size_t end;
            while ((end = pending.find("\r\n\r\n")) != std::string::npos) {
                const std::string request = pending.substr(0, end);
                pending.erase(0, end + 4);
                std::string cseq = "1";
                const size_t at = request.find("CSeq:");
                // Skips the five characters of "CSeq:", and atoi passes over the space: "CSeq: 3"
                // gives "3". The answer must repeat the number so that the client can match it to
                // its request.
                if (at != std::string::npos)
                    cseq = std::to_string(std::atoi(request.c_str() + at + 5));
                // The answer is 401 even when credentials were sent, so a stream start against
                // this server can never succeed.
                const std::string answer = "RTSP/1.0 401 Unauthorized\r\nCSeq: " + cseq +
                                           "\r\nWWW-Authenticate: Basic realm=\"cam\"\r\n\r\n";
                (void)!::write(fd, answer.data(), answer.size());
            }
        }
    }

    const std::string m_address;
    std::mutex m_mutex;
    std::string m_received;
    // Last, so that it starts after the state it serves and stops before it goes.
    LoopbackServer m_server;
};

// The camera's user and password go to the host the camera was reached at,
// never to another host its stream address may name.
TEST_F(PartolaFaults, CredentialsGoOnlyToTheHostTheCameraWasReachedAt)
{
    struct Case {
        const char* name;
        const char* address;
        bool credentials;
    };
    const Case cases[] = {{"the camera's own host", "127.0.0.1", true},
                          {"another host", "127.0.0.3", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChallengingRtsp rtsp(c.address);
        ASSERT_TRUE(rtsp.bound());
        ScriptedPeer peer;
        ScriptCamera(peer, rtsp.url());
        const int32_t login = LoginTo(peer);
        ASSERT_GT(login, 0);
        PARTOLA_PLAYREQUEST request{};
        auto noData = [](int32_t, const PARTOLA_FRAMEINFO*, const uint8_t*, int32_t, void*) {};
        EXPECT_EQ(Partola_StartRealPlay(login, &request, noData, nullptr), PARTOLA_ERR_STREAM) << "never admitted";
        const std::string received = rtsp.Received();
        // Shows that the library did reach this server. Otherwise missing credentials could simply
        // mean that no request came.
        EXPECT_NE(received.find("/live"), std::string::npos) << "the stream was asked for";
        // "admin:pw" in Base64.
        EXPECT_EQ(c.credentials, received.find("Authorization: Basic YWRtaW46cHc=") != std::string::npos);
        // Looks for the header under any scheme, so the other host must receive no Authorization
        // at all, not merely no Basic one.
        EXPECT_EQ(c.credentials, received.find("Authorization:") != std::string::npos) << received;
        EXPECT_EQ(Partola_Logout(login), 1);
    }
}

}  // namespace
