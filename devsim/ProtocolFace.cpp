/*
 * Plays the device's side of the framed TCP protocol and of its UDP search and address-change
 * datagrams, driven by the host's poll loop. OnAccept gives a link its Session, OnMessage checks
 * the login state and passes the message to one of the Handle methods. These return false for a
 * payload that does not parse, and OnMessage then refuses the link; a well-formed request that
 * cannot be done gets an error code and returns true. Tick works out which frames of the
 * registered streams are due and sends them through SendFrame, which calls the virtual payload
 * methods.
 */
#include "ProtocolFace.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "NetUtil.h"
#include "PrivateFrame.h"
#include "SimDevice.h"
#include "StreamSound.h"
#include "setwerk_records.h"

namespace devsim {

using devproto::Clock;
using devproto::Message;
using devproto::MessageType;
using devproto::PayloadReader;
using devproto::PayloadWriter;
using std::chrono::milliseconds;

namespace {

// A stream's frames leave at its clip's frame rate (25 fps for the factory clips).
template <typename S>
std::chrono::microseconds FrameTime(const S& sub)
{
    // Without a clip, or with a rate of 0, kFps keeps the division defined. 25 fps gives 40000 us,
    // 30 fps gives 33333. Being a template lets it use Sub's members although Sub is defined
    // further down.
    const int fps = sub.clip && sub.clip->fps > 0 ? sub.clip->fps : kFps;
    return std::chrono::microseconds(1000000 / fps);
}
constexpr size_t kMaxQueuedBytes = 2u << 20;  // a slower reader loses frames up to the next key frame
// Half of kMaxQueuedBytes: Tick stops feeding a download at this backlog, which leaves 1 MiB for
// the batch it has just added before SendFrame starts to drop frames.
constexpr size_t kDownloadQueue = 1u << 20;
constexpr int kMaxCatchUp = 10;               // frames; more behind skips ahead
constexpr uint32_t kMaxUpgradeBytes = 256u << 20;
constexpr milliseconds kWriteStep(100);       // writing a firmware takes five steps
constexpr int kWritePercentStep = 20;
constexpr int32_t kMailTestService = 1006;  // the e-mail record, sent as a test mail
// A full day at 25 frames a second is 2,160,000 frames, or 86,400,000 ms at 40 ms each, which
// still fits the int32 words of the progress message.
constexpr int kMaxSpanSeconds = 24 * 3600;

// Counts up the number after the last dot: "2.1.9" becomes "2.1.10". Without a dot ".1" is
// appended, and a last part that is no number counts as 0, so "2.x" becomes "2.1".
std::string NextVersion(const std::string& version)
{
    const size_t dot = version.find_last_of('.');
    if (dot == std::string::npos)
        return version + ".1";
    return version.substr(0, dot + 1) + std::to_string(std::atoi(version.c_str() + dot + 1) + 1);
}

// Reads the wire time as local time. mktime returns -1 for a time it cannot represent, and
// PlaybackStart checks for that.
time_t ToTime(const devproto::WireTime& t)
{
    std::tm tm = devproto::BrokenDown(t);
    return std::mktime(&tm);
}

// Serves both as the type of the log entry and as the start of the pushed alarm's text. PushAlarm
// adds the channel counted from 1, so type 4 on channel 0 is sent as "MotionDetect 1".
const char* AlarmLogText(int type)
{
    switch (type) {
    case 1: case 2: case 3: return "LocalAlarm";
    case 4: return "MotionDetect";
    case 5: return "LossDetect";
    case 6: return "BlindDetect";
    case 11: return "StorageFailure";
    case 12: return "StorageLowSpace";
    default: return "Abnormal";
    }
}

}  // namespace

// One stream of a link, live or playback. Frame n is due at start + n frame times, so pausing,
// seeking and changing the clip all work by moving start.
struct ProtocolFace::Sub {
    uint32_t handle = 0;
    int channel = 0;
    int streamType = 0;
    std::shared_ptr<const Clip> clip;
    // Index into the clip, which repeats. It is separate from sent, which goes on counting, so the
    // picture can be rewound without changing the pace.
    size_t next = 0;
    Clock::time_point start;
    // Frames dealt with so far. Dropped ones count too, otherwise Tick would try to send them
    // again.
    int64_t sent = 0;
    // Set after a gap: the frames up to the next key frame refer to pictures the client never got,
    // so they are held back.
    bool waitKey = false;
    // Playback of recorded time and download.
    bool playback = false;
    // Set together with playback. A download is paced by the output queue and not by the clock.
    bool download = false;
    bool paused = false;
    Clock::time_point pausedAt;
    // Recorded time of frame 0; the later frames of a playback take their time stamps from it.
    time_t base = 0;
    int64_t spanFrames = 0;
};

// What the device knows of one TCP link. m_sessions owns it; handlers that run later hold a weak
// pointer, because the link may be gone by then.
struct ProtocolFace::Session {
    std::shared_ptr<devproto::FramedConnection> conn;
    // LoginBegin leads from Fresh to Challenged and an accepted LoginProof from there to LoggedIn.
    // There is no way back: a refused proof ends the link, so a client that wants another try has
    // to connect again.
    enum class State { Fresh, Challenged, LoggedIn } state = State::Fresh;
    std::string user;
    uint32_t peer = 0;  // the client's IPv4 address, network byte order
    // Found out at LoginBegin but told to the client only in the answer to the proof.
    bool userKnown = false;
    devproto::Nonce clientNonce{};
    devproto::Nonce deviceNonce{};
    bool alarmsOn = false;
    // Keyed by the handle the client chose. Live streams and playbacks share the map, so a handle
    // in use by one kind is refused for the other.
    std::map<uint32_t, Sub> streams;
    std::set<uint32_t> talks;
    // 0 means that no upgrade is being received on this link, which is why UpgradeBegin does not
    // accept 0 as an id.
    uint32_t upgradeId = 0;
    uint32_t upgradeTotal = 0;
    uint32_t upgradeReceived = 0;
};

ProtocolFace::ProtocolFace(SimDevice& device) : m_device(device) {}

// The loop's callbacks hold this object, so its sockets and its timer have to be taken off the
// loop before it goes.
ProtocolFace::~ProtocolFace() { Close(); }

// Opens both sockets before either is watched, so a failure leaves nothing on the loop: if the UDP
// socket cannot be had, the listening socket is closed again and *error tells why.
bool ProtocolFace::Open(std::string* error)
{
    const DeviceSpec& deviceSpec = m_device.deviceSpec();
    m_listen = devproto::ListenTcp(deviceSpec.address, deviceSpec.port, error);
    if (m_listen < 0)
        return false;
    m_udp = devproto::OpenUdp(deviceSpec.address, devproto::kSearchPort, false, error);
    if (m_udp < 0) {
        ::close(m_listen);
        m_listen = -1;
        return false;
    }
    devproto::PollLoop& loop = m_device.host().loop();
    loop.Watch(m_listen, EPOLLIN, [this](uint32_t) { OnAccept(); });
    loop.Watch(m_udp, EPOLLIN, [this](uint32_t) { OnDatagram(); });
    return true;
}

void ProtocolFace::Close()
{
    devproto::PollLoop& loop = m_device.host().loop();
    // Unwatch comes before close, since the system may give the closed number to the next socket
    // while the loop still watches it. Setting -1 makes a second Close harmless.
    for (int* fd : {&m_listen, &m_udp}) {
        if (*fd >= 0) {
            loop.Unwatch(*fd);
            ::close(*fd);
            *fd = -1;
        }
    }
    DropLinks();
    if (m_writing.timer)
        loop.CancelTimer(m_writing.timer);
    // Also forgets the link and the id of a firmware being written; without its timer that write
    // would never end, so m_upgrading is cleared with it.
    m_writing = Writing{};
    m_upgrading = false;
}

void ProtocolFace::DropLinks()
{
    // Walks a copy, because the close handler set in OnAccept erases from m_sessions, which would
    // break an iteration over the map itself. The copy also keeps each session alive during its
    // Close.
    const auto sessions = m_sessions;
    for (const auto& s : sessions)
        s.second->conn->Close("the device dropped the link");
    m_sessions.clear();
}

std::string ProtocolFace::Describe() const
{
    const DeviceSpec& deviceSpec = m_device.deviceSpec();
    return "tcp " + deviceSpec.address + ":" + std::to_string(deviceSpec.port) + ", search udp " + deviceSpec.address + ":" +
           std::to_string(devproto::kSearchPort);
}

// Counts subscriptions and not frames sent: a stream silenced by a fault still counts, playbacks
// and downloads do not.
int ProtocolFace::liveStreams() const
{
    int n = 0;
    for (const auto& s : m_sessions)
        for (const auto& sub : s.second->streams)
            n += sub.second.playback ? 0 : 1;
    return n;
}

int ProtocolFace::alarmListeners() const
{
    int n = 0;
    for (const auto& s : m_sessions)
        n += s.second->alarmsOn ? 1 : 0;
    return n;
}

void ProtocolFace::OnAccept()
{
    // One readiness event can stand for several waiting connections, so it accepts until none is
    // left.
    for (;;) {
        const int fd = devproto::AcceptTcp(m_listen);
        if (fd < 0)
            return;
        auto session = std::make_shared<Session>();
        sockaddr_in peer{};
        socklen_t peerSize = sizeof peer;
        if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerSize) == 0 && peer.sin_family == AF_INET)
            session->peer = peer.sin_addr.s_addr;
        session->conn = devproto::FramedConnection::Create(m_device.host().loop(), fd);
        // The session owns the connection and the connection holds the handlers. A shared pointer
        // in a handler would close that circle, and neither would ever be freed.
        std::weak_ptr<Session> weak = session;
        Session* key = session.get();
        // Entered before Start, so that the handlers find the session in the map from the first
        // call on.
        m_sessions[key] = session;
        session->conn->Start(
            [this, weak](Message& m) {
                // The locked pointer keeps the session alive to the end of OnMessage, even if
                // handling the message closes the link and erases the map entry.
                if (auto s = weak.lock())
                    OnMessage(s, m);
            },
            [this, key](const std::string& reason) {
                // The raw pointer serves only as a key and is not followed: the session is reached
                // through the map. Once UpgradeEnd has cleared upgradeId, a lost link no longer
                // stops the upgrade, and the writing goes on without it.
                auto it = m_sessions.find(key);
                if (it != m_sessions.end() && it->second->upgradeId != 0)
                    m_upgrading = false;  // an upgrade that lost its link
                m_sessions.erase(key);
            });
    }
}

// Repeats the type and sequence number of the request, by which the client can match the two. The
// body follows the result word as raw bytes without a length of its own.
void ProtocolFace::Answer(Session& s, const Message& request, int32_t result, const std::vector<uint8_t>& body)
{
    PayloadWriter w;
    w.i32(result).fixed(body.data(), body.size());
    s.conn->Send(request.type, devproto::kFlagAnswer, request.seq, w.take());
}

void ProtocolFace::OnMessage(const std::shared_ptr<Session>& session, Message& m)
{
    if (!m_device.faults().answering)
        return;  // a hung device: the link stays, nothing comes back
    Session& s = *session;
    // Answers and pushed messages run from the device to the client, and the search and address
    // messages belong to UDP. None of them is a request on a link, whatever the login state.
    if (m.isAnswer() || m.type == MessageType::StreamData || m.type == MessageType::Alarm ||
        m.type == MessageType::Status || m.type == MessageType::TalkAudio ||
        m.type == MessageType::PlaybackProgress || m.type == MessageType::Search ||
        m.type == MessageType::NetChallenge || m.type == MessageType::NetSet) {
        s.conn->Refuse(devproto::kErrProtocol,
                       std::string("a device does not take ") + devproto::TypeName(m.type));
        return;
    }
    if (m.type == MessageType::Error) {
        PayloadReader r(m.payload);
        // Read into a variable first: the order in which function arguments are evaluated is not
        // fixed, and both reads advance the same reader.
        const int32_t code = r.i32();
        std::fprintf(stderr, "devsim: %s: the client refused our message (%d): %s\n",
                     m_device.deviceSpec().name.c_str(), code, r.text().c_str());
        return;
    }
    bool wellFormed;
    switch (m.type) {
    case MessageType::LoginBegin:
    case MessageType::LoginProof:
        wellFormed = HandleLogin(s, m);
        break;
    case MessageType::KeepAlive:
        // Works before the login as well, and must carry no payload.
        wellFormed = m.payload.empty();
        if (wellFormed)
            Answer(s, m, devproto::kOk);
        break;
    default:
        // The gate for everything but login and keep-alive. The handlers below rely on it and do
        // not check the state themselves.
        if (s.state != Session::State::LoggedIn) {
            Answer(s, m, devproto::kErrNoRight);
            s.conn->Finish("request before login");
            return;
        }
        switch (m.type) {
        case MessageType::StreamStart: case MessageType::StreamStop: case MessageType::StreamKeyFrame:
        case MessageType::PlaybackStart: case MessageType::PlaybackControl: case MessageType::PlaybackStop:
            wellFormed = HandleStream(s, m);
            break;
        case MessageType::ConfigGet: case MessageType::ConfigSet: case MessageType::LogQuery:
            wellFormed = HandleConfig(s, m);
            break;
        case MessageType::UpgradeBegin: case MessageType::UpgradeData: case MessageType::UpgradeEnd:
            wellFormed = HandleUpgrade(s, m);
            break;
        default:
            wellFormed = HandleControl(s, m);
            break;
        }
    }
    if (!wellFormed)
        s.conn->Refuse(devproto::kErrProtocol, std::string("malformed ") + devproto::TypeName(m.type));
}

// A challenge and response in two messages, so that the password itself is not sent. LoginBegin
// brings the user name and the client's nonce and gets the salt and the device's nonce; LoginProof
// must then match the proof computed here from the stored verifier, both nonces and the name.
bool ProtocolFace::HandleLogin(Session& s, Message& m)
{
    PayloadReader r(m.payload);
    if (m.type == MessageType::LoginBegin) {
        const std::string user = r.text(63);
        r.fixed(s.clientNonce.data(), s.clientNonce.size());
        if (!r.done())
            return false;
        // Counts every well-formed attempt, including those refused below, while loginsAccepted
        // counts only those whose proof was right.
        ++m_device.observed().loginAttempts;
        if (s.state != Session::State::Fresh) {
            Answer(s, m, devproto::kErrBadArgument);
            return true;
        }
        if (m_device.faults().loginError != 0) {
            Answer(s, m, m_device.faults().loginError);
            s.conn->Finish("login refused");
            return true;
        }
        // Comes before the account lookup, so a filtered address gets no challenge and learns
        // nothing about the user name.
        if (!m_device.AdmitsAddress(s.peer)) {
            Answer(s, m, devproto::kErrBlackList);
            s.conn->Finish("login refused: the address is filtered");
            return true;
        }
        s.user = user;
        devproto::Verifier unused{};
        // Only asks whether the account exists. The verifier is fetched again when the proof
        // arrives.
        s.userKnown = m_device.AccountVerifier(user, &unused);
        s.deviceNonce = devproto::RandomArray<devproto::kNonceSize>();
        // An unknown user gets a salt too, and learns only at the proof.
        const devproto::Salt salt =
            s.userKnown ? m_device.salt() : devproto::RandomArray<devproto::kSaltSize>();
        PayloadWriter w;
        w.fixed(salt.data(), salt.size()).fixed(s.deviceNonce.data(), s.deviceNonce.size());
        Answer(s, m, devproto::kOk, w.take());
        s.state = Session::State::Challenged;
        return true;
    }
    devproto::Proof proof{};
    r.fixed(proof.data(), proof.size());
    if (!r.done())
        return false;
    if (s.state != Session::State::Challenged) {
        Answer(s, m, devproto::kErrBadArgument);
        return true;
    }
    int32_t result = devproto::kOk;
    devproto::Verifier verifier{};
    // The account as it stands now: one deleted since the challenge is gone.
    if (!s.userKnown || !m_device.AccountVerifier(s.user, &verifier))
        result = devproto::kErrNoUser;
    else if (!devproto::EqualProofs(proof, devproto::LoginProof(verifier, s.deviceNonce, s.clientNonce, s.user)))
        result = devproto::kErrPassword;
    if (result != devproto::kOk) {
        Answer(s, m, result);
        s.conn->Finish("login refused");
        return true;
    }
    PayloadWriter w;
    devproto::WriteDeviceInfo(w, m_device.Info());
    Answer(s, m, devproto::kOk, w.take());
    // Set only after the proof has matched; from here on OnMessage lets the link's other requests
    // through.
    s.state = Session::State::LoggedIn;
    ++m_device.observed().loginsAccepted;
    m_device.log().Add("LogIn", s.user, std::time(nullptr));
    return true;
}

// Handles the requests that are neither stream, record nor upgrade. Each case reads its whole
// payload and checks r.done() before it acts, so a malformed message changes nothing.
bool ProtocolFace::HandleControl(Session& s, Message& m)
{
    PayloadReader r(m.payload);
    switch (m.type) {
    case MessageType::Logout:
        if (!r.done())
            return false;
        m_device.log().Add("LogOut", s.user, std::time(nullptr));
        Answer(s, m, devproto::kOk);
        s.conn->Finish("logged out");
        return true;
    case MessageType::SetTime: {
        TimeSet t;
        t.time = devproto::ReadTime(r);
        t.weekday = r.i32();
        t.dst = r.i32();
        if (!r.done())
            return false;
        // Second 60 is let through as a leap second. A time out of range is answered with an error
        // and leaves clock, observations and log untouched.
        const bool valid = t.time.month >= 1 && t.time.month <= 12 && t.time.day >= 1 && t.time.day <= 31 &&
                           t.time.hour >= 0 && t.time.hour < 24 && t.time.minute >= 0 && t.time.minute < 60 &&
                           t.time.second >= 0 && t.time.second < 61;
        if (valid) {
            m_device.config().SetClock(t.time, std::time(nullptr));
            m_device.observed().timeSets.push_back(t);
            m_device.log().Add("SetTime", "", std::time(nullptr));
        }
        Answer(s, m, valid ? devproto::kOk : devproto::kErrBadArgument);
        return true;
    }
    case MessageType::Reboot:
        if (!r.done())
            return false;
        // The answer is queued before the reboot starts, while the link is still there to carry
        // it.
        Answer(s, m, devproto::kOk);
        m_device.Reboot();
        return true;
    case MessageType::Ptz: {
        PtzCommand c;
        c.op = r.i32();
        c.channel = r.i32();
        c.command = r.i32();
        c.a = r.i32();
        c.b = r.i32();
        c.c = r.i32();
        c.d = r.i32();
        if (!r.done())
            return false;
        Answer(s, m, m_device.Ptz(c));
        return true;
    }
    case MessageType::TalkStart: {
        const uint32_t id = r.u32();
        if (!r.done())
            return false;
        // insert reports false for an id that is already open on this link, so starting the same
        // talk twice is refused and the first one goes on.
        Answer(s, m, s.talks.insert(id).second ? devproto::kOk : devproto::kErrBadArgument);
        return true;
    }
    case MessageType::TalkData: {
        const uint32_t id = r.u32();
        std::vector<uint8_t> frame = r.blob(64 * 1024);
        if (!r.done())
            return false;
        // Expects at least 8 bytes that begin with 00 00 01 F0. Other data, and data for a talk
        // that was not started, is dropped in silence, since TalkData is not answered in either
        // case.
        const bool talkFrame = frame.size() >= 8 && frame[0] == 0 && frame[1] == 0 && frame[2] == 1 &&
                               frame[3] == 0xF0;
        if (s.talks.count(id) && talkFrame) {
            ++m_device.observed().talkFrames;
            m_device.observed().lastTalkFrame = frame;
            // The device's microphone: it returns what it hears.
            PayloadWriter w;
            w.u32(id).blob(frame);
            s.conn->Send(MessageType::TalkAudio, 0, 0, w.take());
        }
        return true;
    }
    case MessageType::TalkStop: {
        const uint32_t id = r.u32();
        if (!r.done())
            return false;
        Answer(s, m, s.talks.erase(id) ? devproto::kOk : devproto::kErrNoSuchHandle);
        return true;
    }
    case MessageType::AlarmOn:
    case MessageType::AlarmOff:
        if (!r.done())
            return false;
        s.alarmsOn = m.type == MessageType::AlarmOn;
        Answer(s, m, devproto::kOk);
        // A fault that fires once: the first subscription after it was set gets an alarm right
        // behind its answer. The channel is copied and set back to -1 before the push, so the next
        // subscriber does not trigger it again.
        if (s.alarmsOn && m_device.faults().alarmOnSubscribeChannel >= 0) {
            DeviceFaults& f = m_device.faults();
            const int channel = f.alarmOnSubscribeChannel;
            f.alarmOnSubscribeChannel = -1;
            PushAlarm(channel, f.alarmOnSubscribeType, 0);
        }
        return true;
    default:
        Answer(s, m, devproto::kErrBadArgument);  // a login message after the login
        return true;
    }
}

// Registers, changes and removes entries of s.streams. It sends no frames itself; Tick picks up a
// new entry at its next run.
bool ProtocolFace::HandleStream(Session& s, Message& m)
{
    PayloadReader r(m.payload);
    const DeviceSpec& deviceSpec = m_device.deviceSpec();
    switch (m.type) {
    case MessageType::StreamStart: {
        Sub sub;
        sub.handle = r.u32();
        sub.channel = r.i32();
        sub.streamType = r.i32();
        if (!r.done())
            return false;
        // Channels count from 0, so a device with 4 channels takes 0 to 3. The stream type is 0 or
        // 1.
        if (sub.channel < 0 || sub.channel >= deviceSpec.totalChannels() || sub.streamType < 0 ||
            sub.streamType > 1) {
            Answer(s, m, devproto::kErrChannel);
            return true;
        }
        if (s.streams.count(sub.handle)) {
            Answer(s, m, devproto::kErrBadArgument);
            return true;
        }
        sub.clip = m_device.host().clip(deviceSpec.index, sub.channel, sub.streamType);
        if (!sub.clip) {
            Answer(s, m, devproto::kErrNotSupported);
            return true;
        }
        // Makes frame 0 due at once, so the first Tick after this one sends it.
        sub.start = Clock::now();
        s.streams[sub.handle] = sub;
        Answer(s, m, devproto::kOk);
        return true;
    }
    case MessageType::StreamStop:
    case MessageType::PlaybackStop: {
        // Both stop messages end either kind of stream, since the shared map is searched by handle
        // alone.
        const uint32_t handle = r.u32();
        if (!r.done())
            return false;
        Answer(s, m, s.streams.erase(handle) ? devproto::kOk : devproto::kErrNoSuchHandle);
        return true;
    }
    case MessageType::StreamKeyFrame: {
        const int channel = r.i32();
        const int type = r.i32();
        if (!r.done())
            return false;
        bool found = false;
        // Rewinds every live stream of this link that shows the channel and type, as the request
        // names no handle. sent stays as it is, so the pace does not change.
        for (auto& sub : s.streams)
            if (!sub.second.playback && sub.second.channel == channel && sub.second.streamType == type) {
                sub.second.next = 0;  // the clip starts with a key frame
                sub.second.waitKey = false;
                found = true;
            }
        Answer(s, m, found ? devproto::kOk : devproto::kErrChannel);
        return true;
    }
    case MessageType::PlaybackStart: {
        Sub sub;
        sub.handle = r.u32();
        sub.channel = r.i32();
        r.i32();  // file type: every recording of the simulated device is the same
        // Read and ignored, but it has to be read so that the times behind it are found in their
        // place.
        r.text(127);
        const devproto::WireTime start = devproto::ReadTime(r);
        const devproto::WireTime end = devproto::ReadTime(r);
        sub.download = r.u8() != 0;
        if (!r.done())
            return false;
        const time_t from = ToTime(start), to = ToTime(end);
        if (sub.channel < 0 || sub.channel >= deviceSpec.totalChannels()) {
            Answer(s, m, devproto::kErrChannel);
            return true;
        }
        // An empty or reversed span, one longer than a day, a time mktime could not convert and a
        // handle in use all get the same error.
        if (from == time_t(-1) || to == time_t(-1) || to <= from || to - from > kMaxSpanSeconds ||
            s.streams.count(sub.handle)) {
            Answer(s, m, devproto::kErrBadArgument);
            return true;
        }
        sub.playback = true;
        sub.base = from;
        // Ten minutes at 25 frames a second make 600 * 25 = 15000 frames. The clip is repeated
        // until that many are sent.
        sub.spanFrames = int64_t(to - from) * kFps;
        // Recordings show the clip of stream type 0, whatever live streams the client has open.
        sub.clip = m_device.host().clip(deviceSpec.index, sub.channel, 0);
        sub.start = Clock::now();
        if (!sub.clip) {
            Answer(s, m, devproto::kErrNotSupported);
            return true;
        }
        s.streams[sub.handle] = sub;
        Answer(s, m, devproto::kOk);
        return true;
    }
    case MessageType::PlaybackControl: {
        const uint32_t handle = r.u32();
        const int action = r.i32();
        const int value = r.i32();
        if (!r.done())
            return false;
        // A live stream cannot be paused or moved, so its handle is answered like an unknown one.
        auto it = s.streams.find(handle);
        if (it == s.streams.end() || !it->second.playback) {
            Answer(s, m, devproto::kErrNoSuchHandle);
            return true;
        }
        Sub& sub = it->second;
        const Clock::time_point now = Clock::now();
        if (action == 0 && !sub.paused) {
            sub.paused = true;
            sub.pausedAt = now;
        } else if (action == 1 && sub.paused) {
            sub.paused = false;
            // Moves start by the length of the pause. After 10 s of pause the next frame is due
            // now; without this Tick would see 250 missed frames at 25 fps and skip ahead.
            sub.start += now - sub.pausedAt;
        } else if (action == 2 && value >= 0 && value <= 1000) {
            // The value is the position in thousandths of the span. With 15000 frames and 500 the
            // stream goes on at frame 7500, and start is set 300 s back at 25 fps so that this
            // frame is due now.
            sub.sent = sub.spanFrames * value / 1000;
            sub.start = now - FrameTime(sub) * sub.sent;
            // Begins with the clip's key frame, so the client can decode from the new position at
            // once.
            sub.next = 0;
            // start was just computed from now, so the pause has to count from now too; otherwise
            // the resume would add time that lies before the seek.
            if (sub.paused)
                sub.pausedAt = now;
        } else if (action < 0 || action > 2) {
            Answer(s, m, devproto::kErrBadArgument);
            return true;
        }
        Answer(s, m, devproto::kOk);
        return true;
    }
    default:
        return false;
    }
}

bool ProtocolFace::HandleConfig(Session& s, Message& m)
{
    PayloadReader r(m.payload);
    const DeviceSpec& deviceSpec = m_device.deviceSpec();
    // -1 passes as well as the device's real channels, 0 to totalChannels() - 1.
    auto channelOk = [&](int32_t channel) { return channel >= -1 && channel < deviceSpec.totalChannels(); };
    switch (m.type) {
    case MessageType::ConfigGet: {
        const uint32_t command = r.u32();
        const int32_t channel = r.i32();
        const uint32_t capacity = r.u32();
        if (!r.done())
            return false;
        if (!channelOk(channel)) {
            Answer(s, m, devproto::kErrChannel);
            return true;
        }
        // The answer carries the result word and the block's length too; a
        // block that fills the caller's buffer must still fit in one frame.
        constexpr uint32_t kRoom = std::min<uint32_t>(kMaxBlock, devproto::kMaxPayload - 8);
        std::vector<uint8_t> block;
        const int32_t result = m_device.config().Read(command, channel, capacity < kRoom ? capacity : kRoom, &block);
        if (result >= 0 && command == SETWERK_CMD_ALARM_OUT)
            m_device.detection().FillAlarmOutputStates(&block);  // the outputs' present state
        PayloadWriter w;
        w.blob(block);
        // A failed read carries the result word alone, without an empty block behind it.
        Answer(s, m, result, result >= 0 ? w.take() : std::vector<uint8_t>());
        return true;
    }
    case MessageType::ConfigSet: {
        const uint32_t command = r.u32();
        const int32_t channel = r.i32();
        uint32_t size = 0;
        const uint8_t* block = r.blobView(&size, kMaxBlock);
        if (!r.done())
            return false;
        if (!channelOk(channel) || size == 0) {
            Answer(s, m, channelOk(channel) ? devproto::kErrBadArgument : devproto::kErrChannel);
            return true;
        }
        DeviceFaults& faults = m_device.faults();
        int32_t result = devproto::kOk;
        // Fails one write and is cleared before use. kErrTimeout leaves the request without an
        // answer, another error goes back to the client, and kErrNeedsRestart still stores the
        // record below.
        if (faults.failNextWrite) {
            faults.failNextWrite = false;
            result = faults.nextWriteResult;
            if (result == devproto::kErrTimeout)
                return true;  // this write is never answered
        }
        // A test mail: the device tries the mail server the record names and
        // answers by that (1: the server took it); it keeps nothing of it.
        if (result >= 0 && command == Setwerk_NetServiceCommand(kMailTestService)) {
            // The mail's outcome comes through a callback that may run after this handler has
            // returned and the link has closed. So it keeps a weak pointer and its own copy of the
            // type and sequence number, the two things Answer needs from a request.
            std::weak_ptr<Session> link;
            // The handler has only a reference; the map is where the shared pointer to the same
            // session is found.
            auto it = m_sessions.find(&s);
            if (it != m_sessions.end())
                link = it->second;
            Message request;
            request.type = m.type;
            request.seq = m.seq;
            m_device.TestMail(block, size, [this, link, request](bool sent) {
                if (auto live = link.lock())
                    Answer(*live, request, sent ? devproto::kOk : devproto::kErrNotFound);
            });
            return true;
        }
        // A network record with another address or port: the device moves
        // there and, as a real one does, never answers on the old link.
        bool moves = false;
        // The size is checked first so that the copy stays within the block, and memcpy is used
        // because bytes inside a message need not be aligned for the structure.
        if (result >= 0 && command == SETWERK_CMD_NET_COMMON && size >= sizeof(NET_CONFIG_INFO)) {
            NET_CONFIG_INFO net;
            std::memcpy(&net, block, sizeof net);
            uint32_t now = 0;
            devproto::ParseIPv4(deviceSpec.address, &now);
            if (net.address != now || net.tcpPort != deviceSpec.port) {
                // Asked before the record is stored, so that a refused move reaches result in time
                // for the check below.
                result = m_device.ChangeAddress(devproto::FormatIPv4(net.address), net.tcpPort);
                moves = result >= 0;
            }
        }
        // A failed write keeps nothing; "takes effect after restart" keeps it.
        if (result >= 0 || result == devproto::kErrNeedsRestart) {
            // An error in storing replaces the result. On success result is left alone, so
            // kErrNeedsRestart still reaches the client although the record was kept.
            const int32_t stored = m_device.WriteConfig(command, channel, block, size);
            if (stored < 0)
                result = stored;
            else
                ++m_device.observed().configWrites;
            m_device.log().Add("SaveConfig", DeviceLog::SavedConfigName(command), std::time(nullptr));
        }
        if (moves && result >= 0)
            return true;
        Answer(s, m, result);
        return true;
    }
    case MessageType::LogQuery: {
        const int32_t kind = r.i32();
        const devproto::WireTime start = devproto::ReadTime(r);
        const devproto::WireTime end = devproto::ReadTime(r);
        const int32_t skip = r.i32();
        const uint32_t max = r.u32();
        if (!r.done())
            return false;
        // The limit of 128 entries keeps the answer small; a client reads a longer log in pages by
        // raising skip.
        if (skip < 0 || max > 128) {
            Answer(s, m, devproto::kErrBadArgument);
            return true;
        }
        const auto entries = m_device.log().Query(kind, start, end, uint32_t(skip), max);
        PayloadWriter w;
        // The count comes first because the entries vary in length, and the client could not tell
        // otherwise how many follow.
        w.u32(uint32_t(entries.size()));
        for (const auto& e : entries) {
            w.text(e.type).text(e.data);
            devproto::WriteTime(w, e.time);
        }
        Answer(s, m, devproto::kOk, w.take());
        return true;
    }
    default:
        return false;
    }
}

// Takes a firmware in three phases: begin, data in order, end. The bytes are counted and not kept,
// and WriteFirmwareStep then plays the writing on a timer.
bool ProtocolFace::HandleUpgrade(Session& s, Message& m)
{
    PayloadReader r(m.payload);
    switch (m.type) {
    case MessageType::UpgradeBegin: {
        const uint32_t id = r.u32();
        const uint32_t total = r.u32();
        r.text(255);
        if (!r.done())
            return false;
        // One upgrade at a time for the whole device, on whichever link it runs. The flag stays
        // set until the writing ends, the sending link is lost or the face closes.
        if (m_upgrading) {
            Answer(s, m, devproto::kErrBusy);
            return true;
        }
        if (id == 0 || total == 0 || total > kMaxUpgradeBytes) {
            Answer(s, m, devproto::kErrBadArgument);
            return true;
        }
        m_upgrading = true;
        s.upgradeId = id;
        s.upgradeTotal = total;
        s.upgradeReceived = 0;
        Answer(s, m, devproto::kOk);
        NotifyGoingDown();  // streams and links go when the new firmware starts
        return true;
    }
    case MessageType::UpgradeData: {
        const uint32_t id = r.u32();
        const uint32_t offset = r.u32();
        uint32_t size = 0;
        r.blobView(&size);
        if (!r.done())
            return false;
        // Data must continue exactly where the last piece ended. The size is compared with what is
        // left, which cannot wrap because upgradeReceived never exceeds upgradeTotal: with 900 of
        // 1000 bytes received, 101 more are refused.
        if (id != s.upgradeId || id == 0 || offset != s.upgradeReceived ||
            size > s.upgradeTotal - s.upgradeReceived) {
            Answer(s, m, devproto::kErrBadArgument);
            return true;
        }
        s.upgradeReceived += size;
        // Tells the client how much has arrived, which is also the offset its next piece must
        // have.
        PayloadWriter w;
        w.u32(s.upgradeReceived);
        Answer(s, m, devproto::kOk, w.take());
        return true;
    }
    case MessageType::UpgradeEnd: {
        const uint32_t id = r.u32();
        if (!r.done())
            return false;
        if (id != s.upgradeId || id == 0 || s.upgradeReceived != s.upgradeTotal) {
            Answer(s, m, devproto::kErrBadArgument);
            return true;
        }
        // From here the upgrade no longer depends on the link: more data for this id is refused,
        // and the close handler leaves m_upgrading alone.
        s.upgradeId = 0;
        Answer(s, m, devproto::kOk);
        // The device writes what it took, telling the link how far it is.
        m_writing.link = m_sessions[&s];
        m_writing.upgrade = id;
        m_writing.percent = 0;
        // Taken over and cleared at once, so the refusal meets this upgrade and not the next.
        m_writing.refusal = m_device.faults().upgradeRefusal;
        m_device.faults().upgradeRefusal = 0;
        // Repeats until WriteFirmwareStep cancels it.
        m_writing.timer = m_device.host().loop().AddTimer(kWriteStep, [this] { WriteFirmwareStep(); }, kWriteStep);
        return true;
    }
    default:
        return false;
    }
}

void ProtocolFace::WriteFirmwareStep()
{
    // The steps report 20, 40, 60, 80 and 100. A refused firmware reports 20 and then, in place of
    // 40, the refusal code.
    m_writing.percent += kWritePercentStep;
    // A refused firmware stops part of the way, with the device's reason.
    const bool refused = m_writing.refusal != 0 && m_writing.percent >= 2 * kWritePercentStep;
    const bool written = !refused && m_writing.percent >= 100;
    // With the link gone the step is not reported, but the writing goes on.
    if (auto s = m_writing.link.lock()) {
        PayloadWriter w;
        w.u32(m_writing.upgrade).i32(refused ? m_writing.refusal : std::min(m_writing.percent, 100));
        s->conn->Send(MessageType::UpgradeProgress, 0, 0, w.take());
    }
    if (!refused && !written)
        return;
    // The timer's id lives in m_writing, so it is cancelled before the structure is reset.
    m_device.host().loop().CancelTimer(m_writing.timer);
    m_writing = Writing{};
    m_upgrading = false;
    if (refused)
        return;
    const std::string version = NextVersion(m_device.deviceSpec().version);
    SimDevice* device = &m_device;
    // The delay gives the loop time to send the last progress message. The timer holds the device
    // and not this face, so it does not depend on the face still existing when it fires.
    m_device.host().loop().AddTimer(milliseconds(300), [device, version] { device->FinishUpgrade(version); });
}

// Tells the logged-in clients that the device is going down and leaves closing the links to the
// caller. The payload is built once, since it is the same for each of them.
void ProtocolFace::NotifyGoingDown()
{
    PayloadWriter w;
    w.i32(1).i32(0);
    const std::vector<uint8_t> payload = w.take();
    for (const auto& s : m_sessions)
        if (s.second->state == Session::State::LoggedIn)
            s.second->conn->Send(MessageType::Status, 0, 0, payload);
}

void ProtocolFace::PushAlarm(int channel, int type, int state)
{
    const time_t now = std::time(nullptr);
    // Only state 0 is logged, and that happens before the check for a hung device: the alarm
    // enters the device's log even when no client hears of it.
    if (state == 0)
        m_device.log().Add(AlarmLogText(type), std::to_string(channel + 1), now);
    if (!m_device.faults().answering)
        return;
    PayloadWriter w;
    w.i32(channel).i32(type).i32(state);
    devproto::WriteTime(w, DeviceLog::LocalTime(now));
    w.text(std::string(AlarmLogText(type)) + " " + std::to_string(channel + 1));
    const std::vector<uint8_t> payload = w.take();
    for (const auto& s : m_sessions)
        if (s.second->alarmsOn)
            s.second->conn->Send(MessageType::Alarm, 0, 0, payload);
}

// Deals with exactly one frame, sent or dropped. Tick's loop relies on sent growing by one in each
// call.
void ProtocolFace::SendFrame(Session& s, Sub& sub)
{
    const size_t index = sub.next;
    const ClipFrame& frame = sub.clip->frames[index];
    // Both counters move before the checks below, so a dropped frame still uses up its place in
    // the schedule.
    sub.next = (sub.next + 1) % sub.clip->frames.size();
    const int64_t number = sub.sent++;
    // A silenced live stream stays registered and keeps its pace. waitKey makes it start again
    // with a key frame when the fault is lifted.
    if (!sub.playback && m_device.faults().silentStreams.count({sub.channel, sub.streamType})) {
        sub.waitKey = true;
        return;
    }
    if (sub.waitKey && !frame.key)
        return;
    if (s.conn->pendingOutput() > kMaxQueuedBytes) {
        sub.waitKey = true;  // the reader is behind: drop up to the next key frame
        return;
    }
    sub.waitKey = false;

    // Recorded time moves in whole seconds: with 25 frames a second, frame 60 is stamped base + 2
    // s.
    const time_t when = sub.playback ? sub.base + time_t(number / kFps) : std::time(nullptr);
    std::vector<std::vector<uint8_t>> payloads;
    StreamPayloads(sub.handle, *sub.clip, index, number, when, &payloads);
    // Live streams carry sound beside the video, one block per frame time.
    const int codec = m_device.deviceSpec().audioCodec;
    // Codec 0 means a device without sound. Since this comes after the checks above, a dropped
    // video frame takes its sound block with it.
    if (!sub.playback && codec != 0)
        payloads.push_back(SoundPayload(sub.handle, uint8_t(codec)));
    for (const std::vector<uint8_t>& payload : payloads)
        s.conn->Send(MessageType::StreamData, 0, 0, payload);
}

void ProtocolFace::StreamPayloads(uint32_t stream, const Clip& clip, size_t index, int64_t, time_t when,
                                  std::vector<std::vector<uint8_t>>* payloads)
{
    const ClipFrame& frame = clip.frames[index];
    std::vector<uint8_t> stamped;
    // The stamped copy has to live as long as data and info, which point into it. Without the
    // fault the clip's bytes are used directly; they are shared by the streams and stay unchanged.
    if (m_device.faults().stampFrames)
        stamped = StampedFrame(frame.data, MonotonicNs());
    const std::vector<uint8_t>& data = stamped.empty() ? frame.data : stamped;
    const devproto::WireTime t = DeviceLog::LocalTime(when);
    PrivateFrameInfo info{};
    info.Data = data.data();
    info.Length = int32_t(data.size());
    info.Year = t.year;
    info.Month = t.month;
    info.Day = t.day;
    info.Hour = t.hour;
    info.Minute = t.minute;
    info.Second = t.second;
    info.FrameRate = clip.fps;
    info.Width = uint16_t(clip.width);
    info.Height = uint16_t(clip.height);
    const int kind = frame.key ? PRIVATE_FRAME_KEY : PRIVATE_FRAME_VIDEO;
    // The header size depends on the kind of frame, so the kind is settled before the buffer is
    // made.
    const size_t framed = PrivateHeaderSize(kind) + data.size();

    // Payload: stream number, data type, then the framed frame as a blob.
    std::vector<uint8_t> payload(12 + framed);
    // Three words of 4 bytes make the 12. The third is the length a blob would begin with; writing
    // the frame straight behind it saves a second copy of the picture.
    PayloadWriter head;
    head.u32(stream).i32(0).u32(uint32_t(framed));
    std::memcpy(payload.data(), head.bytes().data(), 12);
    WritePrivateFrame(&info, payload.data() + 12, kind, info.Length);
    payloads->push_back(std::move(payload));
}

// Sound takes the same path as video: data type 0 and a framed block, whose header carries the
// codec.
std::vector<uint8_t> ProtocolFace::SoundPayload(uint32_t stream, uint8_t codec)
{
    const std::vector<uint8_t>& tone = ToneBlock(codec);
    std::vector<uint8_t> framed(kPrivateFrameHeaderSize + tone.size());
    WritePrivateAudioHeader(codec, int(tone.size()), framed.data());
    std::memcpy(framed.data() + kPrivateFrameHeaderSize, tone.data(), tone.size());
    PayloadWriter w;
    w.u32(stream).i32(0).blob(framed.data(), framed.size());
    return w.take();
}

// Sends what each stream owes since the last call. The amount comes from the clock and not from
// the number of calls, so uneven ticks do not change the frame rate.
void ProtocolFace::Tick(Clock::time_point now)
{
    if (!m_device.faults().answering)
        return;
    for (const auto& entry : m_sessions) {
        Session& s = *entry.second;
        for (auto it = s.streams.begin(); it != s.streams.end();) {
            Sub& sub = it->second;
            // A paused stream keeps its place; PlaybackControl moves start when it resumes.
            if (sub.paused) {
                ++it;
                continue;
            }
            if (!sub.playback) {
                // A saved encode record is what the device streams next: a
                // live stream moves to the clip of its new shape at once,
                // from that clip's key frame.
                std::shared_ptr<const Clip> current =
                    m_device.host().clip(m_device.deviceSpec().index, sub.channel, sub.streamType);
                if (current && current != sub.clip) {
                    sub.clip = std::move(current);
                    sub.next = 0;
                    sub.waitKey = false;
                    // Sets start as if all frames so far had been sent at the new rate. Without
                    // it, 100 frames sent at 25 fps and a change to 10 fps would give 4 s / 100 ms
                    // + 1 = 41 frames due, and the stream would stand still for 6 s.
                    sub.start = now - FrameTime(sub) * sub.sent;
                }
            }
            int64_t due;
            // A download gets kFps more frames per tick while its backlog is small, and none
            // otherwise. The others count from start: after 100 ms at 40 ms a frame, 2 + 1 = 3
            // frames are due, numbers 0 to 2.
            if (sub.download)
                due = s.conn->pendingOutput() < kDownloadQueue ? sub.sent + kFps : sub.sent;
            else
                due = std::chrono::duration_cast<std::chrono::microseconds>(now - sub.start) / FrameTime(sub) + 1;
            if (sub.playback && due > sub.spanFrames)
                due = sub.spanFrames;
            // Up to 10 frames are made up for in one go. With 400 sent and 500 due, sent becomes
            // 499, so a single frame is handled, and the picture resumes at a key frame.
            if (!sub.download && due - sub.sent > kMaxCatchUp) {
                // Far behind (a hang, a busy loop): skip ahead in real time.
                sub.sent = due - 1;
                sub.waitKey = true;
            }
            const int64_t before = sub.sent;
            while (sub.sent < due)
                SendFrame(s, sub);
            if (sub.playback) {
                const bool finished = sub.sent >= sub.spanFrames;
                // Reports once for each second of recording passed and once at the end: going from
                // 24 to 25 frames changes the quotient from 0 to 1.
                if (finished || sub.sent / kFps != before / kFps) {
                    PayloadWriter w;
                    // Length and position in milliseconds, at 40 ms a frame; -1 as the position
                    // marks the end.
                    w.u32(sub.handle).i32(int32_t(sub.spanFrames * 40)).i32(finished ? -1 : int32_t(sub.sent * 40));
                    s.conn->Send(MessageType::PlaybackProgress, 0, 0, w.take());
                }
                if (finished) {
                    // erase returns the next entry, so the loop must not step on again. sub is no
                    // longer valid from here.
                    it = s.streams.erase(it);
                    continue;
                }
            }
            ++it;
        }
    }
}

// The counterpart of Answer for UDP: the same result word and body, but encoded as one whole frame
// and sent to the address the request came from.
void ProtocolFace::AnswerDatagram(const Message& request, int32_t result, const std::vector<uint8_t>& body,
                                  uint32_t address, int port)
{
    PayloadWriter w;
    w.i32(result).fixed(body.data(), body.size());
    const std::vector<uint8_t> frame =
        devproto::EncodeFrame(request.type, devproto::kFlagAnswer, request.seq, w.take());
    devproto::SendDatagram(m_udp, address, port, frame.data(), frame.size());
}

// Reads until the socket is empty. Requests that are malformed or meant for another device are
// dropped in silence, as many devices may hear the same datagram.
void ProtocolFace::OnDatagram()
{
    std::vector<uint8_t> buffer(devproto::kMaxDatagram);
    for (;;) {
        sockaddr_in from{};
        socklen_t length = sizeof from;
        const ssize_t n = ::recvfrom(m_udp, buffer.data(), buffer.size(), MSG_DONTWAIT,
                                     reinterpret_cast<sockaddr*>(&from), &length);
        if (n < 0)
            return;
        // A hung device still reads its datagrams and throws them away. Left in the socket, they
        // would be answered late, once the fault ends.
        if (!m_device.faults().answering)
            continue;
        Message m;
        std::string error;
        if (!devproto::DecodeDatagram(buffer.data(), size_t(n), &m, &error) || m.isAnswer())
            continue;  // datagrams are not links: a bad one is dropped
        const uint32_t address = from.sin_addr.s_addr;
        const int port = ntohs(from.sin_port);
        const DeviceSpec& deviceSpec = m_device.deviceSpec();
        PayloadReader r(m.payload);
        if (m.type == MessageType::Search) {
            if (!r.done())
                continue;
            devproto::WireSearchAnswer a;
            a.info = m_device.Info();
            // Some devices do not tell their serial number in a search.
            if (!deviceSpec.searchSerial)
                a.info.serial.clear();
            devproto::ParseIPv4(deviceSpec.address, &a.address);
            devproto::ParseIPv4("255.0.0.0", &a.mask);
            devproto::ParseIPv4("127.0.0.1", &a.gateway);
            a.tcpPort = deviceSpec.port;
            a.family = deviceSpec.family;
            PayloadWriter w;
            devproto::WriteSearchAnswer(w, a);
            AnswerDatagram(m, devproto::kOk, w.take(), address, port);
        } else if (m.type == MessageType::NetChallenge) {
            const std::string mac = r.text(63);
            // Both sides are normalised, so another spelling of the same hardware address still
            // matches.
            if (!r.done() || NormalisedMac(mac) != NormalisedMac(deviceSpec.mac))
                continue;  // only the named device answers
            const Clock::time_point now = Clock::now();
            // Clears out nonces past their 30 seconds whenever a new one is given, so challenges
            // that were never used do not pile up.
            for (auto it = m_netNonces.begin(); it != m_netNonces.end();)
                it = it->second < now ? m_netNonces.erase(it) : std::next(it);
            const devproto::Nonce nonce = devproto::RandomArray<devproto::kNonceSize>();
            m_netNonces[nonce] = now + std::chrono::seconds(30);
            PayloadWriter w;
            w.fixed(m_device.salt().data(), devproto::kSaltSize).fixed(nonce.data(), nonce.size());
            AnswerDatagram(m, devproto::kOk, w.take(), address, port);
        } else if (m.type == MessageType::NetSet) {
            devproto::Nonce nonce{};
            devproto::Proof proof{};
            r.fixed(nonce.data(), nonce.size());
            // Kept as the raw bytes, because the proof is computed over exactly these; the second
            // reader then takes them apart.
            const std::vector<uint8_t> fields = r.blob(4096);
            r.fixed(proof.data(), proof.size());
            PayloadReader f(fields);
            const std::string mac = f.text(63);
            const std::string user = f.text(63);
            f.text(63);  // name
            const uint32_t newAddress = f.u32();
            f.u32();  // mask: loopback keeps 255.0.0.0
            f.u32();  // gateway
            const int32_t newPort = f.i32();
            // The remaining fields have no effect here, but are read so that f.done() can tell a
            // complete block from a short or overlong one.
            for (int i = 0; i < 7; ++i)
                f.i32();
            f.u8();
            uint8_t extra[36];
            f.fixed(extra, sizeof extra);
            if (!r.done() || !f.done() || NormalisedMac(mac) != NormalisedMac(deviceSpec.mac))
                continue;
            int32_t result;
            auto known = m_netNonces.find(nonce);
            // The time is checked here too, since expired nonces are removed only when a new
            // challenge is given.
            if (known == m_netNonces.end() || known->second < Clock::now()) {
                result = devproto::kErrNoRight;
            } else {
                // Used up before the proof is looked at, so a wrong password costs the challenge
                // as well and the client has to ask for a new one.
                m_netNonces.erase(known);  // one change per challenge
                devproto::Verifier verifier{};
                // The account is looked up before the proof is compared, and the address changes
                // only when both hold. A new port of 0 or less keeps the present one.
                if (!m_device.AccountVerifier(user, &verifier))
                    result = devproto::kErrNoUser;
                else if (!devproto::EqualProofs(proof, devproto::SignedProof(verifier, nonce, fields)))
                    result = devproto::kErrPassword;
                else
                    result = m_device.ChangeAddress(devproto::FormatIPv4(newAddress),
                                                    newPort > 0 ? newPort : deviceSpec.port);
            }
            AnswerDatagram(m, result, {}, address, port);
        }
    }
}

}  // namespace devsim
