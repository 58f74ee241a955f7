/*
 * Turns messages into bytes and back, on a stream or in single datagrams, and computes the proofs
 * used for login and signed requests. A frame is a header (magic, type, flags, sequence number,
 * payload length, little-endian) followed by the payload. Stream bytes enter FrameParser through
 * Feed, or through WriteSpace and Commit, and Next hands out messages until it needs more.
 * PayloadWriter and PayloadReader handle the fields inside a payload. A failure in the parser or
 * the reader sticks, so a caller can read a run of fields and check once at the end.
 */
#include "DeviceProtocol.h"

#include <sys/random.h>

#include <algorithm>
#include <cstring>

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>

namespace devproto {

namespace {

// Lowest byte first whatever the host's order: 0x01020304 is stored as 04 03 02 01.
void PutU32(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

uint32_t GetU32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint16_t GetU16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

// Checks a header; fills type, flags, seq and the payload length.
bool ParseHeader(const uint8_t* h, uint32_t maxPayload, Message* out, uint32_t* length,
                 std::string* error)
{
    if (GetU32(h) != kMagic) {
        *error = "bad magic";
        return false;
    }
    const uint16_t type = GetU16(h + 4);
    const uint16_t flags = GetU16(h + 6);
    *length = GetU32(h + 12);
    if (!IsKnownType(type)) {
        *error = "unknown message type " + std::to_string(type);
        return false;
    }
    if ((flags & ~kKnownFlags) != 0) {
        *error = "unknown flags";
        return false;
    }
    // Checked before any buffer is sized by the length, so a damaged header can't ask for a huge
    // block.
    if (*length > maxPayload) {
        *error = "payload of " + std::to_string(*length) + " bytes is above the limit";
        return false;
    }
    // The message is touched only after every check has passed; *length is set earlier, even for a
    // header that is refused.
    out->type = static_cast<MessageType>(type);
    out->flags = flags;
    out->seq = GetU32(h + 8);
    return true;
}

// Makes a copy, so the result does not depend on `data` staying alive.
QByteArray Bytes(const void* data, size_t size)
{
    return QByteArray(static_cast<const char*>(data), int(size));
}

}  // namespace

bool IsKnownType(uint16_t type)
{
    // The number may match no enumerator; it then falls through to the false below. A new message
    // type has to be listed here too, or ParseHeader refuses its frames.
    switch (static_cast<MessageType>(type)) {
    case MessageType::LoginBegin: case MessageType::LoginProof: case MessageType::Logout:
    case MessageType::KeepAlive: case MessageType::SetTime: case MessageType::Reboot:
    case MessageType::StreamStart: case MessageType::StreamStop: case MessageType::StreamKeyFrame:
    case MessageType::ConfigGet: case MessageType::ConfigSet: case MessageType::LogQuery:
    case MessageType::Ptz: case MessageType::TalkStart: case MessageType::TalkData:
    case MessageType::TalkStop: case MessageType::AlarmOn: case MessageType::AlarmOff:
    case MessageType::UpgradeBegin: case MessageType::UpgradeData: case MessageType::UpgradeEnd:
    case MessageType::PlaybackStart: case MessageType::PlaybackControl:
    case MessageType::PlaybackStop: case MessageType::StreamData: case MessageType::Alarm:
    case MessageType::Status: case MessageType::TalkAudio: case MessageType::PlaybackProgress:
    case MessageType::UpgradeProgress:
    case MessageType::Error: case MessageType::Search: case MessageType::NetChallenge:
    case MessageType::NetSet:
        return true;
    }
    return false;
}

const char* TypeName(MessageType type)
{
    // Without a default label a compiler can warn when an enumerator has no case. A value outside
    // the enumeration gives "?", so the result is never null.
    switch (type) {
    case MessageType::LoginBegin: return "LoginBegin";
    case MessageType::LoginProof: return "LoginProof";
    case MessageType::Logout: return "Logout";
    case MessageType::KeepAlive: return "KeepAlive";
    case MessageType::SetTime: return "SetTime";
    case MessageType::Reboot: return "Reboot";
    case MessageType::StreamStart: return "StreamStart";
    case MessageType::StreamStop: return "StreamStop";
    case MessageType::StreamKeyFrame: return "StreamKeyFrame";
    case MessageType::ConfigGet: return "ConfigGet";
    case MessageType::ConfigSet: return "ConfigSet";
    case MessageType::LogQuery: return "LogQuery";
    case MessageType::Ptz: return "Ptz";
    case MessageType::TalkStart: return "TalkStart";
    case MessageType::TalkData: return "TalkData";
    case MessageType::TalkStop: return "TalkStop";
    case MessageType::AlarmOn: return "AlarmOn";
    case MessageType::AlarmOff: return "AlarmOff";
    case MessageType::UpgradeBegin: return "UpgradeBegin";
    case MessageType::UpgradeData: return "UpgradeData";
    case MessageType::UpgradeEnd: return "UpgradeEnd";
    case MessageType::PlaybackStart: return "PlaybackStart";
    case MessageType::PlaybackControl: return "PlaybackControl";
    case MessageType::PlaybackStop: return "PlaybackStop";
    case MessageType::StreamData: return "StreamData";
    case MessageType::Alarm: return "Alarm";
    case MessageType::Status: return "Status";
    case MessageType::TalkAudio: return "TalkAudio";
    case MessageType::PlaybackProgress: return "PlaybackProgress";
    case MessageType::UpgradeProgress: return "UpgradeProgress";
    case MessageType::Error: return "Error";
    case MessageType::Search: return "Search";
    case MessageType::NetChallenge: return "NetChallenge";
    case MessageType::NetSet: return "NetSet";
    }
    return "?";
}

std::vector<uint8_t> EncodeFrame(MessageType type, uint16_t flags, uint32_t seq,
                                 const std::vector<uint8_t>& payload)
{
    std::vector<uint8_t> out(kHeaderSize + payload.size());
    PutU32(out.data(), kMagic);
    out[4] = uint8_t(uint16_t(type));
    out[5] = uint8_t(uint16_t(type) >> 8);
    out[6] = uint8_t(flags);
    out[7] = uint8_t(flags >> 8);
    PutU32(out.data() + 8, seq);
    PutU32(out.data() + 12, uint32_t(payload.size()));
    // An empty vector's data() may be null, which memcpy does not allow even for 0 bytes.
    if (!payload.empty())
        std::memcpy(out.data() + kHeaderSize, payload.data(), payload.size());
    return out;
}

// Makes at least `room` bytes free behind the unparsed ones, which lie in [m_begin, m_end), and
// moves those to the start of a block. The present block is packed in place only if nobody else
// holds it and it is large enough; a message's view may otherwise still point into it, and a new
// block is taken. When that can't be had, the result is false and block and positions stay as they
// were.
bool FrameParser::MakeRoom(size_t room)
{
    const size_t pending = m_end - m_begin;
    if (m_block && m_block->Unshared() && m_block->capacity() >= pending + room) {
        // The old and new places may overlap, which memmove allows and memcpy does not.
        if (m_begin > 0)
            std::memmove(m_block->data(), m_block->data() + m_begin, pending);
    } else {
        // The unparsed bytes begin a frame that goes on in the next block.
        SharedBlock* block = SharedBlock::New(std::max(kBlockSize, pending + room));
        if (!block)
            return false;
        if (pending > 0)
            std::memcpy(block->data(), m_block->data() + m_begin, pending);
        // The parser lets go of the old block here; messages whose view lies in it hold references
        // of their own.
        m_block = BlockRef::Adopt(block);
    }
    m_begin = 0;
    m_end = pending;
    return true;
}

// Returns where the next bytes of the stream go and sets *room to how many fit there, which may be
// more than `want`. The caller writes them and reports the count through Commit. Null means that
// the parser has failed or that no block could be had.
uint8_t* FrameParser::WriteSpace(size_t want, size_t* room)
{
    *room = 0;
    if (m_failed)
        return nullptr;
    // A frame whose header has come is read into one block to its end.
    size_t need = want;
    const size_t pending = m_end - m_begin;
    if (m_block && pending >= kHeaderSize) {
        const uint32_t length = GetU32(m_block->data() + m_begin + 12);
        // Asks for the rest of the frame: with a payload of 1000 bytes, of which 200 are here
        // behind the header, at least 800 are needed. The min keeps the subtraction from going
        // below zero when the frame is already complete. A length above the limit is left for Next
        // to refuse.
        if (length <= m_maxPayload)
            need = std::max(need, kHeaderSize + length - std::min<size_t>(pending, kHeaderSize + length));
    }
    const size_t free = m_block ? m_block->capacity() - m_end : 0;
    if (free < need && !MakeRoom(need))
        return nullptr;
    *room = m_block->capacity() - m_end;
    return m_block->data() + m_end;
}

void FrameParser::Feed(const uint8_t* data, size_t size)
{
    // Copies into the parser's block; a caller that reads straight into WriteSpace saves this
    // copy. Once the parser has failed, further bytes are dropped and Next reports the failure.
    while (size > 0 && !m_failed) {
        size_t room = 0;
        uint8_t* at = WriteSpace(size, &room);
        if (!at) {
            Fail("out of memory");
            return;
        }
        const size_t n = std::min(room, size);
        std::memcpy(at, data, n);
        Commit(n);
        data += n;
        size -= n;
    }
}

// Final for this parser: WriteSpace and Next look at m_failed before anything else. Dropping the
// block does not disturb views handed out earlier, as their messages hold it too.
bool FrameParser::Fail(std::string text)
{
    m_failed = true;
    m_error = std::move(text);
    m_block.reset();
    m_begin = m_end = 0;
    return false;
}

// Called when Next has just handed out a view ending at m_begin. The kBlockPadding bytes behind a
// view may be read along with it, so they must not be written while it is in use. Either they are
// filled already, or the start of the next frame moves beyond them, or the parser goes on in
// another block.
void FrameParser::KeepClearOfView()
{
    const size_t viewEnd = m_begin;
    const size_t clear = viewEnd + kBlockPadding;
    if (m_end >= clear)
        return;  // what follows was read already and is never written again
    // Smaller than kBlockPadding because of the return above, so source and target of the copy
    // below can't overlap. With a view ending at 1000, a padding of 64 and 10 bytes read, those 10
    // are copied to 1064 and m_end becomes 1074.
    const size_t partial = m_end - viewEnd;
    if (clear + partial <= m_block->capacity()) {
        // Only forward: the bytes up to `clear` may be read with this view,
        // and those after an earlier view with that one.
        std::memcpy(m_block->data() + clear, m_block->data() + viewEnd, partial);
        m_begin = clear;
        m_end = clear + partial;
    } else if (partial > 0) {
        // No space is left behind the padding, so the partial frame is carried to a new block and
        // the view keeps the old one.
        SharedBlock* block = SharedBlock::New(kBlockSize);
        if (!block) {
            Fail("out of memory");
            return;
        }
        std::memcpy(block->data(), m_block->data() + viewEnd, partial);
        m_block = BlockRef::Adopt(block);
        m_begin = 0;
        m_end = partial;
    } else {
        m_block.reset();  // the next read starts a new block
        m_begin = m_end = 0;
    }
}

// Takes at most one message, so call it again until it returns NeedMore. A message of type
// m_viewType stays in the block and is handed out as a pointer with a reference to that block;
// other types are copied into `payload`.
FrameParser::Status FrameParser::Next(Message* out)
{
    if (m_failed)
        return Status::Failed;
    const size_t available = m_end - m_begin;
    if (available < kHeaderSize)
        return Status::NeedMore;
    const uint8_t* h = m_block->data() + m_begin;
    uint32_t length = 0;
    std::string error;
    if (!ParseHeader(h, m_maxPayload, out, &length, &error)) {
        Fail(error);
        return Status::Failed;
    }
    // Nothing is consumed until the whole frame is here, so the header is parsed anew on the next
    // call. Type, flags and seq of `out` are already overwritten by then, even though no message
    // is returned.
    if (available < kHeaderSize + length)
        return Status::NeedMore;
    // Has to move before KeepClearOfView runs, which takes m_begin as the end of the view.
    m_begin += kHeaderSize + length;
    if (int(uint16_t(out->type)) == m_viewType) {
        out->payload.clear();
        out->block = m_block;
        out->view = h + kHeaderSize;
        out->viewSize = length;
        KeepClearOfView();
        // KeepClearOfView may run out of memory; that fails the parser, and this call with it.
        return m_failed ? Status::Failed : Status::Message;
    }
    // A Message used again may still hold the block of an earlier view; this lets go of it.
    out->block.reset();
    out->view = nullptr;
    out->viewSize = 0;
    out->payload.assign(h + kHeaderSize, h + kHeaderSize + length);
    // With no bytes left and no view in the block, writing starts again at its front and MakeRoom
    // has nothing to move.
    if (m_begin == m_end && m_block->Unshared())
        m_begin = m_end = 0;
    return Status::Message;
}

// A datagram carries exactly one message: missing bytes and extra bytes behind the payload are
// both refused. The payload limit is what kMaxDatagram leaves after the header.
bool DecodeDatagram(const uint8_t* data, size_t size, Message* out, std::string* error)
{
    if (size < kHeaderSize) {
        *error = "datagram shorter than a header";
        return false;
    }
    uint32_t length = 0;
    if (!ParseHeader(data, kMaxDatagram - kHeaderSize, out, &length, error))
        return false;
    if (size != kHeaderSize + length) {
        *error = "datagram length does not match its header";
        return false;
    }
    out->payload.assign(data + kHeaderSize, data + size);
    return true;
}

// ---------------------------------------------------------------------------

PayloadWriter& PayloadWriter::u8(uint8_t v)
{
    m_bytes.push_back(v);
    return *this;
}

PayloadWriter& PayloadWriter::u16(uint16_t v)
{
    m_bytes.push_back(uint8_t(v));
    m_bytes.push_back(uint8_t(v >> 8));
    return *this;
}

PayloadWriter& PayloadWriter::u32(uint32_t v)
{
    uint8_t b[4];
    PutU32(b, v);
    m_bytes.insert(m_bytes.end(), b, b + 4);
    return *this;
}

PayloadWriter& PayloadWriter::text(const std::string& v)
{
    // The length prefix has 16 bits, so longer text is cut: of 70000 bytes the first 65535 are
    // written. The cut counts bytes and may split a multi-byte character.
    const size_t n = v.size() > 0xFFFF ? 0xFFFF : v.size();
    u16(uint16_t(n));
    m_bytes.insert(m_bytes.end(), v.begin(), v.begin() + long(n));
    return *this;
}

PayloadWriter& PayloadWriter::blob(const void* data, size_t size)
{
    // A 32-bit length goes ahead of the bytes, unlike fixed(), where the reader has to know the
    // size beforehand.
    u32(uint32_t(size));
    return fixed(data, size);
}

PayloadWriter& PayloadWriter::fixed(const void* data, size_t size)
{
    const uint8_t* p = static_cast<const uint8_t*>(data);
    // With size 0 the pointer is not used, so it may be null.
    if (size > 0)
        m_bytes.insert(m_bytes.end(), p, p + size);
    return *this;
}

// Checks that n bytes are left without moving on; the callers advance m_pos. Comparing with the
// remainder avoids the overflow that m_pos + n could have. One failure makes the later reads fail
// as well: with 3 bytes left, u32() gives 0, and so does a u8() after it.
bool PayloadReader::Take(size_t n)
{
    if (m_failed || m_size - m_pos < n) {
        m_failed = true;
        return false;
    }
    return true;
}

uint8_t PayloadReader::u8()
{
    if (!Take(1))
        return 0;
    return m_data[m_pos++];
}

uint16_t PayloadReader::u16()
{
    if (!Take(2))
        return 0;
    const uint16_t v = GetU16(m_data + m_pos);
    m_pos += 2;
    return v;
}

uint32_t PayloadReader::u32()
{
    if (!Take(4))
        return 0;
    const uint32_t v = GetU32(m_data + m_pos);
    m_pos += 4;
    return v;
}

std::string PayloadReader::text(size_t maxLength)
{
    const uint16_t n = u16();
    // A failed length read gives n = 0, and Take(0) still returns false because the failure flag
    // is set.
    if (n > maxLength || !Take(n)) {
        m_failed = true;
        return std::string();
    }
    std::string v(reinterpret_cast<const char*>(m_data + m_pos), n);
    m_pos += n;
    return v;
}

// Returns a pointer into the reader's own data, valid no longer than that data. Null comes with
// the failure flag set; a blob of length 0 is no failure and gives *size 0.
const uint8_t* PayloadReader::blobView(uint32_t* size, size_t maxLength)
{
    *size = 0;
    const uint32_t n = u32();
    if (n > maxLength || !Take(n)) {
        m_failed = true;
        return nullptr;
    }
    const uint8_t* p = m_data + m_pos;
    m_pos += n;
    *size = n;
    return p;
}

std::vector<uint8_t> PayloadReader::blob(size_t maxLength)
{
    uint32_t n = 0;
    const uint8_t* p = blobView(&n, maxLength);
    // An empty result stands for an empty blob as well as for a failed read; the reader's failure
    // state tells them apart.
    return p ? std::vector<uint8_t>(p, p + n) : std::vector<uint8_t>();
}

void PayloadReader::fixed(void* out, size_t size)
{
    if (!Take(size)) {
        // Zeroed so that the caller does not go on with whatever the buffer held before.
        std::memset(out, 0, size);
        return;
    }
    std::memcpy(out, m_data + m_pos, size);
    m_pos += size;
}

// ---------------------------------------------------------------------------

Verifier MakeVerifier(const Salt& salt, const std::string& password)
{
    // The salt goes in ahead of the password, and both ends must keep that order to reach the same
    // verifier.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(Bytes(salt.data(), salt.size()));
    hash.addData(Bytes(password.data(), password.size()));
    const QByteArray digest = hash.result();
    Verifier v{};
    std::memcpy(v.data(), digest.constData(), v.size());
    return v;
}

namespace {
Proof Hmac(const Verifier& key, const QByteArray& message)
{
    // Qt takes the message first and the key second; swapping them would compile and give a
    // different proof.
    const QByteArray mac = QMessageAuthenticationCode::hash(
        message, Bytes(key.data(), key.size()), QCryptographicHash::Sha256);
    Proof p{};
    std::memcpy(p.data(), mac.constData(), p.size());
    return p;
}
}  // namespace

// The key is the verifier, so an end that stores it can compute the proof without the password.
// The user name goes last because it alone has no fixed length: the two nonces ahead of it keep
// their places.
Proof LoginProof(const Verifier& verifier, const Nonce& deviceNonce, const Nonce& clientNonce,
                 const std::string& user)
{
    QByteArray message = Bytes(deviceNonce.data(), deviceNonce.size());
    message += Bytes(clientNonce.data(), clientNonce.size());
    message += Bytes(user.data(), user.size());
    return Hmac(verifier, message);
}

std::vector<uint8_t> LoginBeginRequest(const std::string& user, const Nonce& clientNonce)
{
    PayloadWriter w;
    w.text(user).fixed(clientNonce.data(), clientNonce.size());
    return w.take();
}

// Reads the device's salt and nonce and answers with the proof alone. `clientNonce` and `user`
// must be those sent with LoginBeginRequest, or the device computes a different proof. When the
// challenge does not check out, *request is left as it was.
bool LoginProofRequest(PayloadReader& challenge, const std::string& user, const std::string& password,
                       const Nonce& clientNonce, std::vector<uint8_t>* request)
{
    Salt salt{};
    Nonce deviceNonce{};
    challenge.fixed(salt.data(), salt.size());
    challenge.fixed(deviceNonce.data(), deviceNonce.size());
    if (!challenge.done())
        return false;
    const Proof proof = LoginProof(MakeVerifier(salt, password), deviceNonce, clientNonce, user);
    PayloadWriter w;
    w.fixed(proof.data(), proof.size());
    *request = w.take();
    return true;
}

// Covers the exact bytes of `fields` behind the nonce, so the signed fields must be encoded
// identically at both ends.
Proof SignedProof(const Verifier& verifier, const Nonce& nonce, const std::vector<uint8_t>& fields)
{
    QByteArray message = Bytes(nonce.data(), nonce.size());
    message += Bytes(fields.data(), fields.size());
    return Hmac(verifier, message);
}

bool EqualProofs(const Proof& a, const Proof& b)
{
    // Differences are gathered over the full length with no early exit, so the time taken does not
    // tell where the first one lies.
    uint8_t diff = 0;
    for (size_t i = 0; i < a.size(); ++i)
        diff |= uint8_t(a[i] ^ b[i]);
    return diff == 0;
}

void RandomFill(uint8_t* out, size_t size)
{
    size_t done = 0;
    while (done < size) {
        // The call may deliver fewer bytes than asked for, so the loop goes on from where it
        // stopped.
        const ssize_t n = getrandom(out + done, size - done, 0);
        if (n <= 0)
            continue;  // interrupted; the kernel's pool never runs dry
        done += size_t(n);
    }
}

// ---------------------------------------------------------------------------

void WriteTime(PayloadWriter& w, const WireTime& t)
{
    // Six 32-bit values in the order ReadTime takes them; no range is checked on either side.
    w.i32(t.year).i32(t.month).i32(t.day).i32(t.hour).i32(t.minute).i32(t.second);
}

// std::tm counts years from 1900 and months from 0, so 5 March 2024 becomes 124, 2, 5. Weekday and
// day of the year stay 0; mktime fills them in.
std::tm BrokenDown(const WireTime& t)
{
    std::tm tm{};
    tm.tm_year = t.year - 1900;
    tm.tm_mon = t.month - 1;
    tm.tm_mday = t.day;
    tm.tm_hour = t.hour;
    tm.tm_min = t.minute;
    tm.tm_sec = t.second;
    // A negative value has mktime work out whether summer time applies at that moment.
    tm.tm_isdst = -1;
    return tm;
}

// A payload that ends early leaves the remaining fields 0, which is no valid date; the caller has
// to check the reader.
WireTime ReadTime(PayloadReader& r)
{
    WireTime t;
    t.year = r.i32();
    t.month = r.i32();
    t.day = r.i32();
    t.hour = r.i32();
    t.minute = r.i32();
    t.second = r.i32();
    return t;
}

// The fields carry no names or tags, so their order is the format: a change here needs the same
// change in ReadDeviceInfo, and it shifts what follows in a search answer.
void WriteDeviceInfo(PayloadWriter& w, const WireDeviceInfo& d)
{
    w.text(d.name).text(d.serial).text(d.mac).text(d.version);
    w.i32(d.analogChannels).i32(d.digitalChannels).i32(d.alarmIn).i32(d.alarmOut);
    w.i32(d.kind).i32(d.deviceType);
}

WireDeviceInfo ReadDeviceInfo(PayloadReader& r)
{
    WireDeviceInfo d;
    // A string above 255 bytes fails the reader, and the fields after it then come out empty or 0.
    d.name = r.text(255);
    d.serial = r.text(255);
    d.mac = r.text(255);
    d.version = r.text(255);
    d.analogChannels = r.i32();
    d.digitalChannels = r.i32();
    d.alarmIn = r.i32();
    d.alarmOut = r.i32();
    d.kind = r.i32();
    d.deviceType = r.i32();
    return d;
}

void WriteSearchAnswer(PayloadWriter& w, const WireSearchAnswer& a)
{
    // The device information leads, so ReadSearchAnswer can hand the same reader to ReadDeviceInfo
    // and go on where that stops.
    WriteDeviceInfo(w, a.info);
    w.u32(a.address).u32(a.mask).u32(a.gateway);
    w.i32(a.tcpPort).i32(a.httpPort).i32(a.family).u8(a.dhcp);
}

WireSearchAnswer ReadSearchAnswer(PayloadReader& r)
{
    WireSearchAnswer a;
    a.info = ReadDeviceInfo(r);
    a.address = r.u32();
    a.mask = r.u32();
    a.gateway = r.u32();
    a.tcpPort = r.i32();
    a.httpPort = r.i32();
    a.family = r.i32();
    // A single byte on the wire, unlike the 32-bit numbers before it.
    a.dhcp = r.u8();
    return a;
}

}  // namespace devproto
