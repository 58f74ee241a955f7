#pragma once
// The camera web-service wire shared by the client library and the
// simulated devices: SOAP 1.2 envelopes with a WS-Security UsernameToken,
// element look-ups that ignore namespace prefixes, and WS-Discovery probes.

#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

class TiXmlDocument;
class TiXmlElement;

namespace onvif {

constexpr int kDiscoveryPort = 3702;
constexpr const char* kDiscoveryGroup = "239.255.255.250";

// The local part of an element name ("tds:GetDeviceInformation" ->
// "GetDeviceInformation").
std::string LocalName(const TiXmlElement* element);
// The first child (or, with `deep`, descendant) with that local name.
const TiXmlElement* Child(const TiXmlElement* parent, const std::string& local);
const TiXmlElement* Find(const TiXmlElement* root, const std::string& local);
std::vector<const TiXmlElement*> FindAll(const TiXmlElement* root, const std::string& local);
// The text of the first descendant with that local name, or "".
std::string TextOf(const TiXmlElement* root, const std::string& local);
std::string Escape(const std::string& text);

// A parsed SOAP message. `ok` false: the text is no well-formed envelope
// with a body (the reason in `error`).
struct Message {
    std::shared_ptr<TiXmlDocument> doc;
    const TiXmlElement* header = nullptr;
    const TiXmlElement* body = nullptr;
    const TiXmlElement* operation = nullptr;  // first element of the body
    bool ok = false;
    std::string error;
};
Message Parse(const std::string& text);
// A SOAP 1.2 fault: its class ("s:Sender", "s:Receiver"), the chain of
// subcodes from the outermost ("ter:InvalidArgVal", "ter:NoToken") and the
// reason text. Prefixes are whatever the peer bound.
struct Fault {
    std::string code;
    std::vector<std::string> subcodes;
    std::string reason;
    // Whether the class or a subcode has that local part ("NotAuthorized").
    bool Names(const std::string& local) const;
    // "Sender/InvalidArgVal/NoToken", for the log.
    std::string Chain() const;
};
// The fault in the body; false when the body holds none.
bool ReadFault(const Message& m, Fault* fault);

// WS-UsernameToken password digest: Base64(SHA-1(nonce + created + password)).
std::string PasswordDigest(const std::string& nonce, const std::string& created, const std::string& password);
std::string Base64(const std::string& bytes);
std::string FromBase64(const std::string& text);
// "2026-12-21T12:00:00Z" <-> seconds since 1970 (UTC); -1 when unreadable.
std::string UtcText(std::time_t t);
std::time_t ParseUtcText(const std::string& text);

// The security header of a request from `user` at `created` (device time).
std::string SecurityHeader(const std::string& user, const std::string& password, std::time_t created);
// What a UsernameToken in a header says; false when there is none.
struct UsernameToken {
    std::string user, digest, nonce, created;
};
bool ReadUsernameToken(const Message& m, UsernameToken* token);

// A whole envelope around `body` (with an optional header).
std::string Envelope(const std::string& body, const std::string& header = std::string());
std::string FaultEnvelope(const Fault& fault);
// A Sender fault with one subcode.
std::string FaultEnvelope(const std::string& subcode, const std::string& reason);

// The offset west of UTC of a POSIX time-zone text ("CET-1CEST,M3.5.0,M10.5.0/3"
// is -3600, or -7200 with `daylight` on), in seconds; false when unreadable.
bool PosixZoneWest(const std::string& zone, bool daylight, long* westSeconds);

// Discovery: a probe for network video transmitters, and a match answer.
std::string ProbeMessage(const std::string& messageId);
struct ProbeMatch {
    std::string endpoint;              // urn:uuid:...
    std::vector<std::string> xaddrs;   // device service addresses
    std::vector<std::string> scopes;
};
std::string ProbeMatchesMessage(const std::string& relatesTo, const ProbeMatch& match);
bool ReadProbeMatches(const std::string& text, std::vector<ProbeMatch>* matches);
std::string RandomUuid();

}  // namespace onvif
