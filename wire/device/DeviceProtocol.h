#pragma once
// The device protocol of family 0: framed binary messages over TCP (control,
// streams, pushed notices) and single-frame datagrams over UDP (LAN search,
// network change). Spoken by the Brisca library and by the simulated devices;
// docs/device-protocol.md is its description.
//
// Frame: 16-byte header, then the payload. Little-endian.
//   0  u32 magic   'H' 'D' 'P' '1'
//   4  u16 type    MessageType
//   6  u16 flags   bit 0: this is the answer to a request
//   8  u32 seq     request number chosen by the requester; answers echo it
//  12  u32 length  payload bytes, at most kMaxPayload
// A frame with another magic, unknown flags, an unknown type, a payload above
// the limit or fields that do not parse is refused: the receiver sends an
// Error frame where it can and closes the link.

#include <array>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "SharedBlock.h"

namespace devproto {

constexpr uint32_t kMagic = 0x31504448;  // "HDP1" on the wire
constexpr size_t kHeaderSize = 16;
constexpr uint32_t kMaxPayload = 4u << 20;      // TCP
constexpr uint32_t kMaxDatagram = 60000;        // UDP, header included
constexpr uint16_t kFlagAnswer = 0x0001;
constexpr uint16_t kKnownFlags = kFlagAnswer;

constexpr int kDefaultTcpPort = 34567;
constexpr int kSearchPort = 34569;              // UDP, on every device address

constexpr size_t kNonceSize = 16;
constexpr size_t kSaltSize = 16;
constexpr size_t kProofSize = 32;               // HMAC-SHA-256

// Result numbers on the wire. The library passes them to its callers as its
// own error numbers; 1 or more is success.
enum Result : int32_t {
    kOk = 1,
    kCloudUnavailable = 2,
    kErrNotSupported = -10000,
    kErrNotInitialised = -10001,
    kErrBadArgument = -10002,
    kErrTimeout = -10005,
    kErrProtocol = -10006,
    kErrNoSuchHandle = -10007,
    kErrUnknownCommand = -11000,
    kErrChannel = -11200,
    kErrNoRight = -11300,
    kErrPassword = -11301,
    kErrNoUser = -11302,
    kErrLocked = -11303,
    kErrBlackList = -11304,
    kErrNotFound = -11307,
    kErrNeedsRestart = -11401,
    kErrBusy = -11700,
    // Answers of the account edits (the users-and-groups block).
    kErrAccountUnknown = -1,
    kErrUserExists = -1006,
    kErrGroupExists = -1007,
    kErrNoSuchUser = -1008,
    kErrOldPassword = -1009,
    kErrNoSuchGroup = -1010,
    kErrUserReserved = -1011,
    kErrGroupHasUsers = -1013,
    kErrAccountName = -10009,
};

enum class MessageType : uint16_t {
    // Control requests (client -> device); every one is answered.
    LoginBegin = 0x0001,
    LoginProof = 0x0002,
    Logout = 0x0003,
    KeepAlive = 0x0004,
    SetTime = 0x0010,
    Reboot = 0x0011,
    StreamStart = 0x0020,
    StreamStop = 0x0021,
    StreamKeyFrame = 0x0022,
    ConfigGet = 0x0030,
    ConfigSet = 0x0031,
    LogQuery = 0x0032,
    Ptz = 0x0040,
    TalkStart = 0x0050,
    TalkData = 0x0051,        // not answered
    TalkStop = 0x0052,
    AlarmOn = 0x0060,
    AlarmOff = 0x0061,
    UpgradeBegin = 0x0070,
    UpgradeData = 0x0071,
    UpgradeEnd = 0x0072,
    PlaybackStart = 0x0080,
    PlaybackControl = 0x0081,
    PlaybackStop = 0x0082,
    // Pushed by the device, never answered.
    StreamData = 0x0100,
    Alarm = 0x0101,
    Status = 0x0102,
    TalkAudio = 0x0103,
    PlaybackProgress = 0x0104,
    UpgradeProgress = 0x0105,
    Error = 0x01FF,
    // Datagrams.
    Search = 0x0200,
    NetChallenge = 0x0210,
    NetSet = 0x0211,
};

bool IsKnownType(uint16_t type);
const char* TypeName(MessageType type);

struct Message {
    MessageType type = MessageType::Error;
    uint16_t flags = 0;
    uint32_t seq = 0;
    std::vector<uint8_t> payload;
    // Of a type its parser hands on by reference: the payload is a view of
    // the block the link read (payload itself stays empty).
    BlockRef block;
    const uint8_t* view = nullptr;
    size_t viewSize = 0;

    bool isAnswer() const { return (flags & kFlagAnswer) != 0; }
    const uint8_t* body() const { return block ? view : payload.data(); }
    size_t bodySize() const { return block ? viewSize : payload.size(); }
};

// Header then payload, ready to send.
std::vector<uint8_t> EncodeFrame(MessageType type, uint16_t flags, uint32_t seq,
                                 const std::vector<uint8_t>& payload);

// Parses a byte stream into messages. Read into WriteSpace() and Commit()
// what arrived (or Feed() a copy); Next() gives whole messages. The bytes
// live in reference-counted blocks (SharedBlock.h): messages of the type
// given to HandByReference() are views of them, others get a copy in their
// payload. Only a frame that a block cannot hold to its end is copied
// within the parser, once, into the next block. After an error the parser
// stays failed.
class FrameParser {
public:
    explicit FrameParser(uint32_t maxPayload = kMaxPayload) : m_maxPayload(maxPayload) {}
    void HandByReference(MessageType type) { m_viewType = int(uint16_t(type)); }
    // Room for at least `want` bytes (fewer only when that much memory is not
    // to be had: then *room is 0).
    uint8_t* WriteSpace(size_t want, size_t* room);
    void Commit(size_t n) { m_end += n; }
    void Feed(const uint8_t* data, size_t size);
    enum class Status { Message, NeedMore, Failed };
    Status Next(Message* out);
    const std::string& error() const { return m_error; }
    // Bytes of an incomplete frame still held (a truncation when the link ends).
    size_t buffered() const { return m_end - m_begin; }

    // Bytes of a new block unless a frame needs more.
    static constexpr size_t kBlockSize = 256u << 10;

private:
    bool Fail(std::string text);
    // Moves the unparsed bytes to the front of a block that has `room` free
    // bytes after them: this one when no view holds it, else a new one.
    bool MakeRoom(size_t room);
    // After a view ending at m_begin: later writes keep kBlockPadding bytes
    // away from it.
    void KeepClearOfView();

    BlockRef m_block;
    size_t m_begin = 0;  // first unparsed byte in the block
    size_t m_end = 0;    // end of what was read
    uint32_t m_maxPayload;
    int m_viewType = -1;
    std::string m_error;
    bool m_failed = false;
};

// One datagram: exactly one frame, nothing after it.
bool DecodeDatagram(const uint8_t* data, size_t size, Message* out, std::string* error);

// Payload fields: i32/u32/u16/u8, texts (u16 length + bytes), blobs (u32
// length + bytes) and fixed byte runs.
class PayloadWriter {
public:
    PayloadWriter& u8(uint8_t v);
    PayloadWriter& u16(uint16_t v);
    PayloadWriter& u32(uint32_t v);
    PayloadWriter& i32(int32_t v) { return u32(static_cast<uint32_t>(v)); }
    PayloadWriter& text(const std::string& v);
    PayloadWriter& blob(const void* data, size_t size);
    PayloadWriter& blob(const std::vector<uint8_t>& v) { return blob(v.data(), v.size()); }
    PayloadWriter& fixed(const void* data, size_t size);
    std::vector<uint8_t>& bytes() { return m_bytes; }
    std::vector<uint8_t> take() { return std::move(m_bytes); }

private:
    std::vector<uint8_t> m_bytes;
};

// Reads fields in order. A read past the end, or a text or blob longer than
// its limit, sets the reader failed; later reads give zeros.
class PayloadReader {
public:
    PayloadReader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    explicit PayloadReader(const std::vector<uint8_t>& v) : PayloadReader(v.data(), v.size()) {}
    uint8_t u8();
    uint16_t u16();
    uint32_t u32();
    int32_t i32() { return static_cast<int32_t>(u32()); }
    std::string text(size_t maxLength = 1024);
    std::vector<uint8_t> blob(size_t maxLength = kMaxPayload);
    // Points into the payload; valid while the payload lives.
    const uint8_t* blobView(uint32_t* size, size_t maxLength = kMaxPayload);
    void fixed(void* out, size_t size);
    bool ok() const { return !m_failed; }
    // All fields read and nothing left over.
    bool done() const { return !m_failed && m_pos == m_size; }

private:
    bool Take(size_t n);

    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
    bool m_failed = false;
};

// ---------------------------------------------------------------------------
// Login by challenge and response. The device keeps per user a salt and the
// verifier SHA-256(salt || password); the password itself never travels.
// proof = HMAC-SHA-256(key = verifier, deviceNonce || clientNonce || user).

using Nonce = std::array<uint8_t, kNonceSize>;
using Salt = std::array<uint8_t, kSaltSize>;
using Proof = std::array<uint8_t, kProofSize>;
using Verifier = std::array<uint8_t, 32>;

Verifier MakeVerifier(const Salt& salt, const std::string& password);
Proof LoginProof(const Verifier& verifier, const Nonce& deviceNonce, const Nonce& clientNonce,
                 const std::string& user);
// The client's two login steps: the LoginBegin payload, and from the body of
// its answer (after the result word) the LoginProof payload; false when the
// body does not parse.
std::vector<uint8_t> LoginBeginRequest(const std::string& user, const Nonce& clientNonce);
class PayloadReader;
bool LoginProofRequest(PayloadReader& challenge, const std::string& user, const std::string& password,
                       const Nonce& clientNonce, std::vector<uint8_t>* request);
// The proof of a network change: HMAC-SHA-256(verifier, nonce || the fields).
Proof SignedProof(const Verifier& verifier, const Nonce& nonce, const std::vector<uint8_t>& fields);
bool EqualProofs(const Proof& a, const Proof& b);  // constant time
void RandomFill(uint8_t* out, size_t size);
template <size_t N> std::array<uint8_t, N> RandomArray()
{
    std::array<uint8_t, N> a{};
    RandomFill(a.data(), N);
    return a;
}

// ---------------------------------------------------------------------------
// Records that both ends fill from payload fields.

struct WireTime {
    int32_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};
void WriteTime(PayloadWriter& w, const WireTime& t);
WireTime ReadTime(PayloadReader& r);
// The time's fields as a std::tm (not normalised; tm_isdst -1), for mktime and timegm.
std::tm BrokenDown(const WireTime& t);

// What a device tells about itself at login and in search answers.
struct WireDeviceInfo {
    std::string name;
    std::string serial;
    std::string mac;        // "00:11:22:33:44:55"
    std::string version;
    int32_t analogChannels = 0;
    int32_t digitalChannels = 0;
    int32_t alarmIn = 0;
    int32_t alarmOut = 0;
    int32_t kind = 0;       // 0 camera, 1 recorder
    int32_t deviceType = 0;
};
void WriteDeviceInfo(PayloadWriter& w, const WireDeviceInfo& d);
WireDeviceInfo ReadDeviceInfo(PayloadReader& r);

// One search answer (datagram Search, answer).
struct WireSearchAnswer {
    WireDeviceInfo info;
    uint32_t address = 0;   // network byte order, as in struct in_addr
    uint32_t mask = 0;
    uint32_t gateway = 0;
    int32_t tcpPort = kDefaultTcpPort;
    int32_t httpPort = 80;
    int32_t family = 0;
    uint8_t dhcp = 0;
};
void WriteSearchAnswer(PayloadWriter& w, const WireSearchAnswer& a);
WireSearchAnswer ReadSearchAnswer(PayloadReader& r);

// One device log entry.
struct WireLogEntry {
    std::string type;   // "LogIn", "Reboot", "MotionDetect", ...
    std::string data;
    WireTime time;
};

}  // namespace devproto
