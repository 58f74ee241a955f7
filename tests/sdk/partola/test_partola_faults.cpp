// Partola against a scripted web-service peer on loopback: every bad answer
// (SOAP fault, HTTP error, malformed, truncated or foreign XML, an RTSP
// server that hangs up) gives a clear failure code and no crash.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "OnvifWire.h"
#include "partola.h"

namespace {

// A one-thread HTTP peer on 127.0.0.1: answers each POST with the raw
// response scripted for its operation ("" for an unscripted one: close).
class ScriptedPeer {
public:
    ScriptedPeer()
    {
        m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listen, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(m_listen, 16);
        socklen_t length = sizeof a;
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &length);
        m_port = ntohs(a.sin_port);
        m_thread = std::thread([this] { Run(); });
    }
    ~ScriptedPeer()
    {
        m_stop = true;
        m_thread.join();
        ::close(m_listen);
    }
    int port() const { return m_port; }
    void Script(const std::string& op, const std::string& response)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_script[op] = response;
    }
    static std::string Http(int status, const std::string& body, long contentLength = -1)
    {
        return "HTTP/1.1 " + std::to_string(status) + " X\r\nContent-Type: application/soap+xml\r\n"
               "Content-Length: " + std::to_string(contentLength < 0 ? long(body.size()) : contentLength) +
               "\r\nConnection: close\r\n\r\n" + body;
    }
    static std::string Soap(const std::string& body) { return Http(200, onvif::Envelope(body)); }
    // From now on, requests without HTTP digest credentials get a challenge
    // (all but the clock read, as on devices).
    void RequireDigest() { m_digest = true; }
    std::vector<std::string> authorizations()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_authorizations;
    }

private:
    void Run()
    {
        while (!m_stop) {
            pollfd p{m_listen, POLLIN, 0};
            if (::poll(&p, 1, 10) <= 0)
                continue;
            const int fd = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0)
                continue;
            std::string in;
            char buffer[8192];
            for (;;) {
                const size_t end = in.find("\r\n\r\n");
                if (end != std::string::npos) {
                    const size_t at = in.find("Content-Length: ");
                    const size_t length = at == std::string::npos ? 0 : size_t(std::atol(in.c_str() + at + 16));
                    if (in.size() >= end + 4 + length)
                        break;
                }
                const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
                if (n <= 0)
                    break;
                in.append(buffer, size_t(n));
            }
            const size_t end = in.find("\r\n\r\n");
            const onvif::Message m = onvif::Parse(end == std::string::npos ? std::string() : in.substr(end + 4));
            std::string response;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                const size_t at = in.find("\r\nAuthorization: ");
                const std::string authorization =
                    at == std::string::npos || at > end ? std::string()
                                                        : in.substr(at + 17, in.find("\r\n", at + 2) - at - 17);
                if (!authorization.empty())
                    m_authorizations.push_back(authorization);
                auto it = m_script.find(onvif::LocalName(m.operation));
                if (m_digest && authorization.rfind("Digest ", 0) != 0 &&
                    onvif::LocalName(m.operation) != "GetSystemDateAndTime")
                    response = "HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Digest realm=\"cam\", "
                               "nonce=\"abc123\", qop=\"auth\"\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
                else if (it != m_script.end())
                    response = it->second;
            }
            if (!response.empty())
                ::send(fd, response.data(), response.size(), MSG_NOSIGNAL);
            ::close(fd);
        }
    }

    int m_listen = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    std::map<std::string, std::string> m_script;
    bool m_digest = false;
    std::vector<std::string> m_authorizations;
    std::thread m_thread;
};

std::string ClockAnswer()
{
    return ScriptedPeer::Soap(
        "<tds:GetSystemDateAndTimeResponse><tds:SystemDateAndTime><tt:UTCDateTime><tt:Time><tt:Hour>10</tt:Hour>"
        "<tt:Minute>0</tt:Minute><tt:Second>0</tt:Second></tt:Time><tt:Date><tt:Year>2026</tt:Year>"
        "<tt:Month>1</tt:Month><tt:Day>2</tt:Day></tt:Date></tt:UTCDateTime></tds:SystemDateAndTime>"
        "</tds:GetSystemDateAndTimeResponse>");
}

// Answers of a working one-channel camera whose stream lives at `rtsp`.
void ScriptCamera(ScriptedPeer& peer, const std::string& rtsp)
{
    const std::string base = "http://127.0.0.1:" + std::to_string(peer.port());
    peer.Script("GetSystemDateAndTime", ClockAnswer());
    peer.Script("GetDeviceInformation", ScriptedPeer::Soap("<tds:GetDeviceInformationResponse><tds:SerialNumber>S1"
                                                           "</tds:SerialNumber></tds:GetDeviceInformationResponse>"));
    peer.Script("GetCapabilities", ScriptedPeer::Soap("<tds:GetCapabilitiesResponse><tds:Capabilities><tt:Media><tt:XAddr>" +
                                                      base + "/media</tt:XAddr></tt:Media></tds:Capabilities>"
                                                             "</tds:GetCapabilitiesResponse>"));
    peer.Script("GetVideoSources", ScriptedPeer::Soap("<trt:GetVideoSourcesResponse><trt:VideoSources token=\"v\"/>"
                                                      "</trt:GetVideoSourcesResponse>"));
    peer.Script("GetProfiles", ScriptedPeer::Soap("<trt:GetProfilesResponse><trt:Profiles token=\"p\"><tt:VideoSourceConfiguration>"
                                                  "<tt:SourceToken>v</tt:SourceToken></tt:VideoSourceConfiguration>"
                                                  "</trt:Profiles></trt:GetProfilesResponse>"));
    peer.Script("GetStreamUri", ScriptedPeer::Soap("<trt:GetStreamUriResponse><trt:MediaUri><tt:Uri>" + rtsp +
                                                   "</tt:Uri></trt:MediaUri></trt:GetStreamUriResponse>"));
}

int32_t LoginTo(const ScriptedPeer& peer)
{
    int32_t error = 0;
    const int32_t handle = Partola_Login("127.0.0.1", peer.port(), "admin", "pw", 0, 2, 0, &error);
    EXPECT_EQ(handle > 0 ? 0 : handle, error);
    return handle;
}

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
    const std::string envelopeStart = "<?xml version=\"1.0\"?><s:Envelope xmlns:s=\"http://www.w3.org/2003/05/soap-envelope\">";
    struct Case {
        const char* what;
        std::string clock;     // answer to the clock read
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
    for (const Case& c : cases) {
        ScriptedPeer peer;
        peer.Script("GetSystemDateAndTime", c.clock);
        peer.Script("GetDeviceInformation", c.info);
        EXPECT_EQ(LoginTo(peer), c.expected) << c.what;
        EXPECT_EQ(Partola_GetLastError(), c.expected) << c.what;
    }
}

TEST_F(PartolaFaults, HttpDigestIsAnsweredWhenTheDeviceAsks)
{
    ScriptedPeer peer;
    ScriptCamera(peer, "rtsp://127.0.0.1:1/live");
    peer.Script("GetSystemDateAndTime", ClockAnswer());
    peer.RequireDigest();
    EXPECT_GT(LoginTo(peer), 0);
    const std::vector<std::string> seen = peer.authorizations();
    ASSERT_FALSE(seen.empty());
    for (const std::string& a : seen) {
        EXPECT_EQ(a.rfind("Digest ", 0), 0u) << "the password never goes out in the clear: " << a;
        EXPECT_NE(a.find("username=\"admin\""), std::string::npos) << a;
    }
}

TEST_F(PartolaFaults, NobodyListeningIsNotFound)
{
    int port = 0;
    {
        ScriptedPeer gone;
        port = gone.port();
    }
    int32_t error = 0;
    EXPECT_EQ(Partola_Login("127.0.0.1", port, "admin", "pw", 0, 2, 0, &error), PARTOLA_ERR_NOT_FOUND);
    EXPECT_EQ(error, PARTOLA_ERR_NOT_FOUND);
    EXPECT_EQ(Partola_Login(nullptr, port, "admin", "pw", 0, 2, 0, &error), PARTOLA_ERR_ARGUMENT);
}

TEST_F(PartolaFaults, StreamsThatCannotStartFailClearly)
{
    // An RTSP server that hangs up at once.
    const int rtsp = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(rtsp, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ::listen(rtsp, 4);
    socklen_t length = sizeof a;
    ::getsockname(rtsp, reinterpret_cast<sockaddr*>(&a), &length);
    std::atomic<bool> stop{false};
    std::thread hangUp([&] {
        while (!stop) {
            pollfd p{rtsp, POLLIN, 0};
            if (::poll(&p, 1, 10) > 0) {
                const int fd = ::accept4(rtsp, nullptr, nullptr, SOCK_CLOEXEC);
                if (fd >= 0)
                    ::close(fd);
            }
        }
    });

    ScriptedPeer peer;
    ScriptCamera(peer, "rtsp://127.0.0.1:" + std::to_string(ntohs(a.sin_port)) + "/live");
    const int32_t login = LoginTo(peer);
    ASSERT_GT(login, 0);
    PARTOLA_DEVICEINFO info{};
    ASSERT_EQ(Partola_GetDeviceInfo(login, -1, &info), 1);
    EXPECT_EQ(info.DeviceKind, PARTOLA_KIND_CAMERA);
    EXPECT_STREQ(info.Serial, "S1");

    PARTOLA_PLAYREQUEST request{};
    auto noData = [](int32_t, const PARTOLA_FRAMEINFO*, const uint8_t*, int32_t, void*) {};
    EXPECT_EQ(Partola_StartRealPlay(login, &request, noData, nullptr), PARTOLA_ERR_STREAM);
    request.Channel = 1;
    EXPECT_EQ(Partola_StartRealPlay(login, &request, noData, nullptr), PARTOLA_ERR_ARGUMENT) << "no such channel";

    peer.Script("GetStreamUri", ScriptedPeer::Soap("<trt:GetStreamUriResponse><trt:MediaUri><tt:Uri>file:///etc/passwd"
                                                   "</tt:Uri></trt:MediaUri></trt:GetStreamUriResponse>"));
    request.Channel = 0;
    EXPECT_EQ(Partola_StartRealPlay(login, &request, noData, nullptr), PARTOLA_ERR_STREAM) << "only RTSP addresses";
    peer.Script("GetStreamUri", ScriptedPeer::Http(500, onvif::FaultEnvelope("ter:InvalidArgVal", "no")));
    EXPECT_EQ(Partola_StartRealPlay(login, &request, noData, nullptr), PARTOLA_ERR_PROTOCOL);

    PARTOLA_PTZ ptz{};
    EXPECT_EQ(Partola_PTZ(login, 0, ptz, 0), PARTOLA_ERR_UNSUPPORTED) << "the camera has no PTZ service";
    EXPECT_EQ(Partola_StopRealPlay(12345), 0);
    EXPECT_EQ(Partola_Logout(login), 1);
    EXPECT_EQ(Partola_Logout(login), 0);
    stop = true;
    hangUp.join();
    ::close(rtsp);
}

}  // namespace
