/*
 * Turns SOAP text into element trees and builds SOAP text by joining strings. On the way in, Parse
 * yields a Message whose element pointers lead into the document it owns, and ReadFault and
 * ReadUsernameToken pick values out of it; ReadProbeMatches calls Parse itself. On the way out,
 * Envelope and the discovery builders wrap XML fragments, with caller values passed through Escape
 * before they enter the markup. Look-ups accept null and hand back null or empty text, so they
 * chain without checks between steps. The one state kept between calls is the nonce generator in
 * SecurityHeader.
 */
#include "OnvifWire.h"

#include <tinyxml.h>

#include <QByteArray>
#include <QCryptographicHash>
#include <QUuid>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <random>

namespace onvif {

// Null gives an empty name, which lets callers compare the name of an element that may be missing,
// such as the operation of an empty body.
std::string LocalName(const TiXmlElement* element)
{
    if (!element)
        return std::string();
    const std::string name = element->ValueStr();
    const size_t colon = name.rfind(':');
    return colon == std::string::npos ? name : name.substr(colon + 1);
}

// Looks at direct children only; Find goes deeper. A null parent gives null, so a path like
// Child(Child(x, "Code"), "Value") needs no check in between.
const TiXmlElement* Child(const TiXmlElement* parent, const std::string& local)
{
    if (!parent)
        return nullptr;
    for (const TiXmlElement* e = parent->FirstChildElement(); e; e = e->NextSiblingElement())
        if (LocalName(e) == local)
            return e;
    return nullptr;
}

namespace {
// Walks depth first in document order. The root itself is not compared, and a matching element is
// still searched for matches inside it. The recursion is as deep as the document nests.
void Collect(const TiXmlElement* root, const std::string& local, std::vector<const TiXmlElement*>* out,
             bool firstOnly)
{
    for (const TiXmlElement* e = root ? root->FirstChildElement() : nullptr; e; e = e->NextSiblingElement()) {
        // After the first match each level of the recursion stops here, so `out` must be empty
        // when a firstOnly search starts.
        if (firstOnly && !out->empty())
            return;
        if (LocalName(e) == local)
            out->push_back(e);
        Collect(e, local, out, firstOnly);
    }
}
}  // namespace

// First means document order, not nearest: in <a><b><x/></b><x/></a> a search for "x" from a
// returns the one inside b.
const TiXmlElement* Find(const TiXmlElement* root, const std::string& local)
{
    std::vector<const TiXmlElement*> found;
    Collect(root, local, &found, true);
    return found.empty() ? nullptr : found.front();
}

std::vector<const TiXmlElement*> FindAll(const TiXmlElement* root, const std::string& local)
{
    std::vector<const TiXmlElement*> found;
    Collect(root, local, &found, false);
    return found;
}

std::string TextOf(const TiXmlElement* root, const std::string& local)
{
    const TiXmlElement* e = Find(root, local);
    // GetText is null when the element does not start with text, so a missing element, an empty
    // one and one that opens with a child element all read as "".
    return e && e->GetText() ? std::string(e->GetText()) : std::string();
}

// Works in one pass over the input, so the ampersands it writes are not escaped again: "a<b&c"
// becomes "a&lt;b&amp;c". Text that is already escaped would be escaped twice.
std::string Escape(const std::string& text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        default: out += c;
        }
    }
    return out;
}

namespace {
// Longest UTF-8 step the reader takes (4), with room to spare.
constexpr size_t kParsePadding = 8;
}  // namespace

// The header, body and operation pointers belong to `doc` and last only while some copy of the
// Message holds it. On success the header may still be null, as may the operation when the body
// has no element.
Message Parse(const std::string& text)
{
    Message m;
    m.doc = std::make_shared<TiXmlDocument>();
    // The XML reader steps over a UTF-8 character by the length its first
    // byte announces, also when the text ends inside it, and so reads past
    // the terminator. Zeros behind the text stop it there.
    std::string padded;
    padded.reserve(text.size() + kParsePadding);
    // Seven appended zeros and the string's own terminator make eight. A four-byte lead as the
    // last byte of the text makes the reader step three bytes past the end, which still lands on a
    // zero.
    padded.assign(text).append(kParsePadding - 1, '\0');
    m.doc->Parse(padded.c_str());
    if (m.doc->Error()) {
        m.error = std::string("malformed XML: ") + m.doc->ErrorDesc();
        return m;
    }
    const TiXmlElement* root = m.doc->RootElement();
    // Only the local name counts, so any prefix will do. A document without a root element gives
    // an empty name and ends here too.
    if (LocalName(root) != "Envelope") {
        m.error = "no SOAP envelope";
        return m;
    }
    m.header = Child(root, "Header");
    m.body = Child(root, "Body");
    if (!m.body) {
        m.error = "SOAP envelope without a body";
        return m;
    }
    m.operation = m.body->FirstChildElement();
    m.ok = true;
    return m;
}

namespace {
std::string LocalPart(const std::string& qname)
{
    const size_t colon = qname.rfind(':');
    return colon == std::string::npos ? qname : qname.substr(colon + 1);
}

// Strips the white space that indented XML leaves around a value; text of nothing but white space
// becomes empty.
std::string TrimmedText(const TiXmlElement* e)
{
    std::string text = e && e->GetText() ? e->GetText() : "";
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return std::string();
    // The length is last - first + 1: for " ab " first is 1 and last is 2, so two characters are
    // kept.
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}
}  // namespace

// Compares without prefixes, since the peer chooses them. A fault with code "s:Sender" and subcode
// "ter:NotAuthorized" answers true to both "Sender" and "NotAuthorized".
bool Fault::Names(const std::string& local) const
{
    if (LocalPart(code) == local)
        return true;
    for (const std::string& s : subcodes)
        if (LocalPart(s) == local)
            return true;
    return false;
}

std::string Fault::Chain() const
{
    std::string out = LocalPart(code);
    for (const std::string& s : subcodes)
        out += "/" + LocalPart(s);
    return out;
}

// On false `fault` is left untouched. Otherwise it is reset first, because subcodes are appended
// and a reused object would keep its old ones. A fault without a Code still returns true, with an
// empty code and no subcodes.
bool ReadFault(const Message& m, Fault* fault)
{
    if (!m.ok || LocalName(m.operation) != "Fault")
        return false;
    *fault = Fault();
    const TiXmlElement* code = Child(m.operation, "Code");
    fault->code = TrimmedText(Child(code, "Value"));
    // Subcodes nest: each level holds its value and, maybe, the next level.
    constexpr int kMaxLevels = 16;
    // The level limit bounds how much of a peer's chain is stored; deeper subcodes are dropped and
    // the fault still counts as read.
    for (const TiXmlElement* sub = Child(code, "Subcode"); sub && fault->subcodes.size() < kMaxLevels;
         sub = Child(sub, "Subcode"))
        fault->subcodes.push_back(TrimmedText(Child(sub, "Value")));
    // A reason may come in several languages; the first Text in document order is taken.
    fault->reason = TrimmedText(Find(Child(m.operation, "Reason"), "Text"));
    if (fault->reason.empty())
        fault->reason = "SOAP fault";
    return true;
}

std::string Base64(const std::string& bytes)
{
    // The length is passed explicitly, so zero bytes in binary input such as a nonce are kept.
    return QByteArray(bytes.data(), int(bytes.size())).toBase64().toStdString();
}

// Qt skips characters outside the Base64 alphabet, so line breaks do no harm and bad input gives
// other or fewer bytes, not an error.
std::string FromBase64(const std::string& text)
{
    return QByteArray::fromBase64(QByteArray::fromStdString(text)).toStdString();
}

// Expects the nonce as raw bytes, not its Base64 form, and `created` exactly as written in the
// message. The fields from ReadUsernameToken already have these forms.
std::string PasswordDigest(const std::string& nonce, const std::string& created, const std::string& password)
{
    const QByteArray joined = QByteArray::fromStdString(nonce + created + password);
    return QCryptographicHash::hash(joined, QCryptographicHash::Sha1).toBase64().toStdString();
}

std::string UtcText(std::time_t t)
{
    std::tm tm{};
    // The reentrant call fills the local struct, so threads do not share a result buffer.
    gmtime_r(&t, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return text;
}

std::time_t ParseUtcText(const std::string& text)
{
    std::tm tm{};
    // Six numbers must be read; whatever follows the seconds, such as a fraction or "Z", is not
    // looked at.
    if (std::sscanf(text.c_str(), "%d-%d-%dT%d:%d:%d", &tm.tm_year, &tm.tm_mon, &tm.tm_mday, &tm.tm_hour,
                    &tm.tm_min, &tm.tm_sec) != 6)
        return -1;
    // struct tm counts years from 1900 and months from 0, so 2026-12 becomes 126 and 11. timegm
    // then takes the fields as UTC, whatever the local time zone.
    tm.tm_year -= 1900;
    tm.tm_mon -= 1;
    return timegm(&tm);
}

std::string SecurityHeader(const std::string& user, const std::string& password, std::time_t created)
{
    // Each thread has its own generator, seeded on its first call, so no lock is needed.
    static thread_local std::mt19937_64 random(std::random_device{}());
    std::string nonce(16, '\0');
    for (char& c : nonce)
        c = char(random() & 0xFF);
    // Formatted once and used for both the digest and the Created element: the receiver hashes the
    // text it reads, so the two must match to the character.
    const std::string createdText = UtcText(created);
    // The "s" prefix is not bound here, so the result has to go into an envelope that binds it, as
    // Envelope does.
    return "<wsse:Security s:mustUnderstand=\"1\" "
           "xmlns:wsse=\"http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-secext-1.0.xsd\" "
           "xmlns:wsu=\"http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-utility-1.0.xsd\">"
           "<wsse:UsernameToken><wsse:Username>" + Escape(user) + "</wsse:Username>"
           "<wsse:Password Type=\"http://docs.oasis-open.org/wss/2004/01/"
           "oasis-200401-wss-username-token-profile-1.0#PasswordDigest\">" +
           PasswordDigest(nonce, createdText, password) + "</wsse:Password>"
           "<wsse:Nonce EncodingType=\"http://docs.oasis-open.org/wss/2004/01/"
           "oasis-200401-wss-soap-message-security-1.0#Base64Binary\">" + Base64(nonce) + "</wsse:Nonce>"
           "<wsu:Created>" + createdText + "</wsu:Created></wsse:UsernameToken></wsse:Security>";
}

// Only reads the token; comparing the digest is left to the caller. Parts missing from the token
// come out as empty strings and still give true.
bool ReadUsernameToken(const Message& m, UsernameToken* token)
{
    const TiXmlElement* t = Find(m.header, "UsernameToken");
    if (!t)
        return false;
    token->user = TextOf(t, "Username");
    token->digest = TextOf(t, "Password");
    token->nonce = FromBase64(TextOf(t, "Nonce"));
    token->created = TextOf(t, "Created");
    return true;
}

// Both arguments are inserted as they are, so they must be finished XML with their values already
// escaped. With an empty header the Header element is left out, and Parse then reports a null
// header.
std::string Envelope(const std::string& body, const std::string& header)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
           "<s:Envelope xmlns:s=\"http://www.w3.org/2003/05/soap-envelope\" "
           "xmlns:tds=\"http://www.onvif.org/ver10/device/wsdl\" "
           "xmlns:trt=\"http://www.onvif.org/ver10/media/wsdl\" "
           "xmlns:tptz=\"http://www.onvif.org/ver20/ptz/wsdl\" "
           "xmlns:tt=\"http://www.onvif.org/ver10/schema\" "
           "xmlns:ter=\"http://www.onvif.org/ver10/error\">" +
           (header.empty() ? std::string() : "<s:Header>" + header + "</s:Header>") + "<s:Body>" + body +
           "</s:Body></s:Envelope>";
}

std::string FaultEnvelope(const Fault& fault)
{
    // Subcodes nest rather than follow each other, so the closing tags are gathered apart and
    // written after the innermost value. Two subcodes give two opening tags with their values,
    // then two closing tags, the shape ReadFault walks down.
    std::string subcodes, closing;
    for (const std::string& s : fault.subcodes) {
        subcodes += "<s:Subcode><s:Value>" + Escape(s) + "</s:Value>";
        closing += "</s:Subcode>";
    }
    return Envelope("<s:Fault><s:Code><s:Value>" + Escape(fault.code) + "</s:Value>" + subcodes + closing +
                    "</s:Code><s:Reason><s:Text xml:lang=\"en\">" + Escape(fault.reason) +
                    "</s:Text></s:Reason></s:Fault>");
}

// The subcode needs its prefix, and one that Envelope binds, such as "ter:NotAuthorized".
std::string FaultEnvelope(const std::string& subcode, const std::string& reason)
{
    Fault fault;
    fault.code = "s:Sender";
    fault.subcodes = {subcode};
    fault.reason = reason;
    return FaultEnvelope(fault);
}

namespace {
// "CET" or "<+03>": a zone name; false when there is none at `at`.
bool SkipZoneName(const std::string& zone, size_t* at)
{
    // The bracketed form may hold digits and signs, so its end is found by the '>' and not by the
    // kind of character. Without one, `at` stays where it was.
    if (*at < zone.size() && zone[*at] == '<') {
        const size_t end = zone.find('>', *at);
        if (end == std::string::npos)
            return false;
        *at = end + 1;
        return true;
    }
    const size_t start = *at;
    // The cast matters: isalpha is undefined for negative values, which a plain char above 127 can
    // have.
    while (*at < zone.size() && std::isalpha(static_cast<unsigned char>(zone[*at])))
        ++*at;
    return *at > start;
}

// "[+-]hh[:mm[:ss]]" in seconds; false when there is no number at `at`.
bool ReadZoneOffset(const std::string& zone, size_t* at, long* seconds)
{
    long sign = 1;
    if (*at < zone.size() && (zone[*at] == '+' || zone[*at] == '-'))
        sign = zone[(*at)++] == '-' ? -1 : 1;
    // Seconds per hour, minute and second, indexed by the field being read: "5:30" gives 5 * 3600
    // + 30 * 60 = 19800.
    static const long kUnit[3] = {3600, 60, 1};
    long total = 0;
    for (int i = 0; i < 3; ++i) {
        const size_t start = *at;
        long value = 0;
        // Takes at most two digits per field, so a longer run of digits is left for the caller
        // from the third on.
        while (*at < zone.size() && *at - start < 2 && std::isdigit(static_cast<unsigned char>(zone[*at])))
            value = value * 10 + (zone[(*at)++] - '0');
        if (*at == start) {
            if (i == 0)
                return false;
            break;  // "hh:" without minutes: what came before stands
        }
        if (i == 0 && value > 24)
            return false;
        total += value * kUnit[i];
        // Stops without consuming the character, so a following zone name or ',' is still there
        // for PosixZoneWest.
        if (i == 2 || *at >= zone.size() || zone[*at] != ':')
            break;
        ++*at;
    }
    *seconds = sign * total;
    return true;
}
}  // namespace

// Positive is west, as POSIX writes it: "EST5EDT" gives 18000, or 14400 with `daylight` on. The
// change-over rules after the comma are not evaluated; the caller says whether daylight time
// applies. On false `westSeconds` is not written.
bool PosixZoneWest(const std::string& zone, bool daylight, long* westSeconds)
{
    size_t at = 0;
    long standard = 0;
    if (!SkipZoneName(zone, &at) || !ReadZoneOffset(zone, &at, &standard))
        return false;
    *westSeconds = standard;
    // A zone without a second name has no daylight time, so the standard offset stands even when
    // `daylight` is asked for.
    if (!daylight || !SkipZoneName(zone, &at))
        return true;
    // Daylight saving time: its own offset, or one hour ahead of standard time.
    long summer = standard - 3600;
    // The result can be ignored because ReadZoneOffset writes only on success; otherwise the
    // one-hour default stays. In "CET-1CEST,M3.5.0" the ',' follows the name, so the offset is
    // -3600 - 3600 = -7200.
    if (at < zone.size() && zone[at] != ',')
        ReadZoneOffset(zone, &at, &summer);
    *westSeconds = summer;
    return true;
}

namespace {
// The discovery messages bind their own set of prefixes and therefore do not go through Envelope.
// "dn" is used inside the text of Types, where the prefix must be bound just as for an element
// name.
const char* kDiscoveryNamespaces =
    "xmlns:s=\"http://www.w3.org/2003/05/soap-envelope\" "
    "xmlns:a=\"http://schemas.xmlsoap.org/ws/2004/08/addressing\" "
    "xmlns:d=\"http://schemas.xmlsoap.org/ws/2005/04/discovery\" "
    "xmlns:dn=\"http://www.onvif.org/ver10/network/wsdl\"";

// Makes the space-separated list that Split takes apart again, so an item must not contain white
// space itself.
std::string Join(const std::vector<std::string>& items)
{
    std::string out;
    for (const std::string& item : items)
        out += (out.empty() ? "" : " ") + Escape(item);
    return out;
}

// Runs of white space yield empty items, which are dropped: "a  b" gives "a" and "b".
std::vector<std::string> Split(const std::string& text)
{
    std::vector<std::string> out;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find_first_of(" \t\r\n", start);
        const std::string item = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!item.empty())
            out.push_back(item);
        // Without this break npos + 1 would wrap to 0 and the loop would start over from the
        // beginning.
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return out;
}
}  // namespace

std::string ProbeMessage(const std::string& messageId)
{
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><s:Envelope ") + kDiscoveryNamespaces +
           "><s:Header><a:MessageID>" + Escape(messageId) + "</a:MessageID>"
           "<a:To>urn:schemas-xmlsoap-org:ws:2005:04:discovery</a:To>"
           "<a:Action>http://schemas.xmlsoap.org/ws/2005/04/discovery/Probe</a:Action></s:Header>"
           "<s:Body><d:Probe><d:Types>dn:NetworkVideoTransmitter</d:Types></d:Probe></s:Body></s:Envelope>";
}

// `relatesTo` is the MessageID of the probe being answered, which lets the sender pair the two;
// the answer gets a fresh id of its own.
std::string ProbeMatchesMessage(const std::string& relatesTo, const ProbeMatch& match)
{
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><s:Envelope ") + kDiscoveryNamespaces +
           "><s:Header><a:MessageID>" + RandomUuid() + "</a:MessageID><a:RelatesTo>" + Escape(relatesTo) +
           "</a:RelatesTo><a:To>http://schemas.xmlsoap.org/ws/2004/08/addressing/role/anonymous</a:To>"
           "<a:Action>http://schemas.xmlsoap.org/ws/2005/04/discovery/ProbeMatches</a:Action></s:Header>"
           "<s:Body><d:ProbeMatches><d:ProbeMatch><a:EndpointReference><a:Address>" +
           Escape(match.endpoint) + "</a:Address></a:EndpointReference>"
           "<d:Types>dn:NetworkVideoTransmitter</d:Types><d:Scopes>" + Join(match.scopes) +
           "</d:Scopes><d:XAddrs>" + Join(match.xaddrs) +
           "</d:XAddrs><d:MetadataVersion>1</d:MetadataVersion></d:ProbeMatch></d:ProbeMatches></s:Body></s:Envelope>";
}

// Matches are appended, so the answers of several devices can be gathered in one vector. Nothing
// is added on false, and true may come with no match at all.
bool ReadProbeMatches(const std::string& text, std::vector<ProbeMatch>* matches)
{
    // Must stay alive through the loop below, since the elements found belong to its document.
    const Message m = Parse(text);
    if (!m.ok || LocalName(m.operation) != "ProbeMatches")
        return false;
    // Names are compared whole, so "ProbeMatch" does not pick up a "ProbeMatches" element.
    for (const TiXmlElement* e : FindAll(m.operation, "ProbeMatch")) {
        ProbeMatch match;
        match.endpoint = TextOf(e, "Address");
        match.xaddrs = Split(TextOf(e, "XAddrs"));
        match.scopes = Split(TextOf(e, "Scopes"));
        matches->push_back(match);
    }
    return true;
}

std::string RandomUuid()
{
    // Qt puts braces around the id by default; the URN form has none.
    return "urn:uuid:" + QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
}

}  // namespace onvif
