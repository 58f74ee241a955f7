/*
 * Plays the web service of a camera: a test scripts raw HTTP answers by operation name, lets
 * Partola log in and make calls, then reads back what was asked. The loopback thread hands a
 * connection to Answer, which reads one request, then records it and picks the response under one
 * mutex, so scripts may change and records be read while the peer runs. The digest and token
 * switches come before the script and are set without the mutex, so turn them on before the first
 * request. Helpers at the end script a whole one-channel camera and log in to it.
 */
#pragma once
// A scripted camera web-service peer on 127.0.0.1 for the tests of Partola.

#include <sys/socket.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "LoopbackServer.h"
#include "OnvifWire.h"
#include "partola.h"

// A one-thread HTTP peer on 127.0.0.1: answers each POST with the raw
// response scripted for its operation ("" for an unscripted one: close).
class ScriptedPeer {
public:
    int port() const { return m_server.port(); }
    // Replaces an earlier answer for the same operation, so a test can call ScriptCamera first and
    // then change single answers.
    void Script(const std::string& op, const std::string& response)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_script[op] = response;
    }
    // A negative `contentLength` stands for the real size of the body; another value lets a test
    // announce more or less than it sends. The connection closes after the answer, since Answer
    // reads one request per connection.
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
    // From now on, a clock read without a UsernameToken is refused.
    void RequireTokenForClock() { m_clockToken = true; }
    // What the peer was asked: the path, the operation and the whole body.
    struct Request {
        std::string path, op, body;
        bool token = false;  // with a UsernameToken
    };
    std::vector<Request> requests()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_requests;
    }
    // The bodies of the requests for `op`.
    std::vector<std::string> bodiesOf(const std::string& op)
    {
        // Works on the copy that requests() returns, so the mutex is not held during the loop. The
        // bodies keep the order of arrival, and back() is the latest.
        std::vector<std::string> out;
        for (const Request& r : requests())
            if (r.op == op)
                out.push_back(r.body);
        return out;
    }

private:
    // Reads one request from `fd` and answers it as scripted.
    void Answer(int fd)
    {
        std::string in;
        char buffer[8192];
        for (;;) {
            const size_t end = in.find("\r\n\r\n");
            if (end != std::string::npos) {
                const size_t at = in.find("Content-Length: ");
                // The 16 skips "Content-Length: " itself. Without that header the length is zero
                // and the blank line ends the request. With the blank line at 200 and a length of
                // 50, reading goes on until 254 bytes are in.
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
        // When the client closed before the blank line, an empty text is parsed and the request is
        // still recorded, with an empty body.
        const onvif::Message m = onvif::Parse(end == std::string::npos ? std::string() : in.substr(end + 4));
        std::string response;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // The leading line break makes the name match at the start of a line, and a hit beyond
            // `end` lies in the body and is ignored. The 17 skips the break and the name; the
            // search for the closing break starts at `at + 2`, past the opening one.
            const size_t at = in.find("\r\nAuthorization: ");
            const std::string authorization =
                at == std::string::npos || at > end ? std::string()
                                                    : in.substr(at + 17, in.find("\r\n", at + 2) - at - 17);
            if (!authorization.empty())
                m_authorizations.push_back(authorization);
            const std::string op = onvif::LocalName(m.operation);
            char path[512] = {};
            std::sscanf(in.c_str(), "%*s %511s", path);
            onvif::UsernameToken token;
            const bool withToken = onvif::ReadUsernameToken(m, &token);
            m_requests.push_back({path, op, end == std::string::npos ? std::string() : in.substr(end + 4), withToken});
            // The order decides: a missing clock token is refused first, then missing digest
            // credentials are challenged, and the script is looked at last. An unscripted
            // operation leaves the response empty, so nothing is sent before the close.
            auto it = m_script.find(op);
            if (m_clockToken && op == "GetSystemDateAndTime" && !withToken)
                response = Http(400, onvif::FaultEnvelope("ter:NotAuthorized", "a token is wanted"));
            else if (m_digest && authorization.rfind("Digest ", 0) != 0 &&
                onvif::LocalName(m.operation) != "GetSystemDateAndTime")
                response = "HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Digest realm=\"cam\", "
                           "nonce=\"abc123\", qop=\"auth\"\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
            else if (it != m_script.end())
                response = it->second;
        }
        if (!response.empty())
            ::send(fd, response.data(), response.size(), MSG_NOSIGNAL);
    }

    std::mutex m_mutex;
    std::map<std::string, std::string> m_script;
    bool m_digest = false;
    bool m_clockToken = false;
    std::vector<Request> m_requests;
    std::vector<std::string> m_authorizations;
    // Last, so that it starts after the state it serves and stops before it goes.
    LoopbackServer m_server{"127.0.0.1", [this](int fd, const std::atomic<bool>&) { Answer(fd); }};
};

inline std::string ClockAnswer()
{
    return ScriptedPeer::Soap(
        "<tds:GetSystemDateAndTimeResponse><tds:SystemDateAndTime><tt:UTCDateTime><tt:Time><tt:Hour>10</tt:Hour>"
        "<tt:Minute>0</tt:Minute><tt:Second>0</tt:Second></tt:Time><tt:Date><tt:Year>2026</tt:Year>"
        "<tt:Month>1</tt:Month><tt:Day>2</tt:Day></tt:Date></tt:UTCDateTime></tds:SystemDateAndTime>"
        "</tds:GetSystemDateAndTimeResponse>");
}

// Answers of a working one-channel camera whose stream lives at `rtsp`.
inline void ScriptCamera(ScriptedPeer& peer, const std::string& rtsp)
{
    // The port was picked when the peer was built, so the media address can name it here.
    const std::string base = "http://127.0.0.1:" + std::to_string(peer.port());
    peer.Script("GetSystemDateAndTime", ClockAnswer());
    peer.Script("GetDeviceInformation", ScriptedPeer::Soap("<tds:GetDeviceInformationResponse><tds:SerialNumber>S1"
                                                           "</tds:SerialNumber></tds:GetDeviceInformationResponse>"));
    peer.Script("GetCapabilities", ScriptedPeer::Soap("<tds:GetCapabilitiesResponse><tds:Capabilities><tt:Media><tt:XAddr>" +
                                                      base + "/media</tt:XAddr></tt:Media></tds:Capabilities>"
                                                             "</tds:GetCapabilitiesResponse>"));
    peer.Script("GetVideoSources", ScriptedPeer::Soap("<trt:GetVideoSourcesResponse><trt:VideoSources token=\"v\"/>"
                                                      "</trt:GetVideoSourcesResponse>"));
    // The source token "v" repeats the one in GetVideoSources; it is what ties the profile to the
    // source.
    peer.Script("GetProfiles", ScriptedPeer::Soap("<trt:GetProfilesResponse><trt:Profiles token=\"p\"><tt:VideoSourceConfiguration>"
                                                  "<tt:SourceToken>v</tt:SourceToken></tt:VideoSourceConfiguration>"
                                                  "</trt:Profiles></trt:GetProfilesResponse>"));
    peer.Script("GetStreamUri", ScriptedPeer::Soap("<trt:GetStreamUriResponse><trt:MediaUri><tt:Uri>" + rtsp +
                                                   "</tt:Uri></trt:MediaUri></trt:GetStreamUriResponse>"));
}


inline int32_t LoginTo(const ScriptedPeer& peer)
{
    int32_t error = 0;
    const int32_t handle = Partola_Login("127.0.0.1", peer.port(), "admin", "pw", 0, 2, 0, &error);
    // A failed login returns its error code as the handle, so both must agree: -7 goes with -7,
    // and a positive handle with 0. The check does not stop the test, so callers assert on the
    // handle.
    EXPECT_EQ(handle > 0 ? 0 : handle, error);
    return handle;
}
