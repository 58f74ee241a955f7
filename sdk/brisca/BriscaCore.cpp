/*
 * Runs the client side of a device connection: it logs in over TCP, matches numbered requests with
 * their answers, and passes pushed video, alarms, talk audio and upgrade progress to the caller's
 * callbacks. One Library object maps integer handles to links, streams, talks and upgrades under a
 * single mutex, while a Link keeps its own pending requests and live gates. Pushed messages enter
 * at OnMessage on the socket loop; live frames go through a StreamGate on that same thread, other
 * data is copied and posted to a callback queue. Init has to come before Login. Closing works from
 * the outside in: first the map entry goes, then the gate is closed and queued callbacks are
 * cancelled, and only then are files closed.
 */
#include "BriscaCore.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "NetUtil.h"

namespace brisca {

using devproto::PayloadReader;
using devproto::PayloadWriter;
using std::chrono::milliseconds;

namespace {

// Kept per thread, so a failing call on one thread cannot overwrite the code another thread is
// about to read. It must be read on the thread that made the call.
thread_local int32_t t_lastError = 0;
// Set on the socket loop while it runs a data callback: a request made there
// could never read its answer, so it is sent without waiting.
thread_local bool t_inDataCallback = false;
// The block that holds the bytes of the data callback running on this thread.
thread_local devproto::SharedBlock* t_deliveryBlock = nullptr;

// Plain number form of the clock, so that a link can store its last receive time and KeepAlive can
// subtract it.
int64_t NowMs()
{
    return std::chrono::duration_cast<milliseconds>(devproto::Clock::now().time_since_epoch()).count();
}

// Silence is tested only on this tick, so a link is closed at the first tick that finds the limit
// exceeded, which can be about 12 s after its last message.
constexpr int kKeepAliveMs = 2000;
constexpr int kSilenceLimitMs = 10000;  // a link silent this long is dead
constexpr int kControlWaitMs = 3000;
// Bounds the memory of a stream whose callback is never set. Once full, the newest frames are
// dropped and the oldest kept, since decoding has to begin at the start.
constexpr size_t kEarlyFramesMax = 100;
constexpr int kUpgradeChunk = 64 * 1024;
// 256 MiB is 268435456, which fits an int32_t; Upgrade relies on that when it keeps the total and
// the offsets in that type.
constexpr long kUpgradeMaxBytes = 256L << 20;

}  // namespace

void SetLastError(int32_t error) { t_lastError = error; }
int32_t LastError() { return t_lastError; }

// Cuts the text to size - 1 bytes and zeroes the rest, so the field is terminated and holds no
// leftover bytes. With size 8 and a text of 10 bytes, 7 are copied and one zero follows. The cut
// counts bytes, so it can split a multi-byte character.
void CopyText(char* field, size_t size, const std::string& text)
{
    // Without this, size - 1 would wrap round to a huge number and the copy would run past the
    // field.
    if (size == 0)
        return;
    const size_t n = text.size() < size - 1 ? text.size() : size - 1;
    std::memcpy(field, text.data(), n);
    std::memset(field + n, 0, size - n);
}

// ---------------------------------------------------------------------------
// Live stream data

void StreamGate::SetCallback(Brisca_RealDataCallback callback, void* user)
{
    // Deliver reads the callback only when it enters a round, so one replaced in the middle of a
    // round takes effect with the next.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_callback = callback;
    m_user = user;
}

// Runs on the socket loop. The first frame of a round takes the lock, copies the callback and
// replays the kept frames; later frames of the round skip the lock because m_entered is set. That
// flag needs no lock itself, as only this method and Leave use it, both on the loop.
void StreamGate::Deliver(int32_t handle, int32_t dataType, const uint8_t* data, uint32_t size,
                         devproto::SharedBlock* block)
{
    // Also stops the remaining frames of a round when the callback has closed its own stream.
    if (m_closed.load(std::memory_order_acquire))
        return;
    if (!m_entered) {
        decltype(m_early) early;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // Tested again under the lock: Close may have come in since the first test, found no
            // round running and returned. Entering now would run the callback after the close.
            if (m_closed)
                return;
            if (!m_callback) {
                // The caller sets the callback right after the stream starts;
                // keep the first frames (the key frame) for it.
                if (m_early.size() < kEarlyFramesMax)
                    m_early.emplace_back(dataType, std::vector<uint8_t>(data, data + size));
                // The round is not entered here, so the next frame looks for a callback again.
                return;
            }
            m_roundCallback = m_callback;
            m_roundUser = m_user;
            // Taken out under the lock and replayed without it, so the callback can itself reach
            // SetCallback or Close without deadlock.
            early.swap(m_early);
            // From here until Leave, a Close on another thread waits. The mark covers the whole
            // round, not just one callback call.
            m_running = std::this_thread::get_id();
            m_entered = true;
        }
        // t_deliveryBlock stays null during the replay: the kept frames are copies in vectors, so
        // HoldDeliveredData returns null for them.
        t_inDataCallback = true;
        for (const auto& e : early)
            m_roundCallback(handle, e.first, e.second.data(), int32_t(e.second.size()), m_roundUser);
        t_inDataCallback = false;
        // The callback may have closed the stream during the replay, and then the current frame
        // must not follow.
        if (m_closed.load(std::memory_order_acquire))
            return;
    }
    t_inDataCallback = true;
    // Set only for the length of the call, so a hold can be taken only while the callback runs and
    // only on this thread.
    t_deliveryBlock = block;
    m_roundCallback(handle, dataType, data, int32_t(size), m_roundUser);
    t_deliveryBlock = nullptr;
    t_inDataCallback = false;
}

// Ends the round for this gate and wakes a waiting Close. EndRound calls it for each gate of the
// round, including those that never entered because no callback was set or they were closed; these
// have nothing to undo.
void StreamGate::Leave()
{
    if (!m_entered)
        return;
    m_entered = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_running = std::thread::id();
    }
    m_idle.notify_all();
}

// When this returns on another thread, the callback is not running and will not be started again.
// On the thread that runs the round it returns at once, since waiting there would mean waiting for
// itself; the flag then keeps further frames out.
void StreamGate::Close()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_closed = true;
    m_early.clear();
    if (m_running == std::this_thread::get_id())
        return;  // from the socket loop (inside its own callback, say)
    // The wait lasts to the end of the round, which includes the round end callback, not just to
    // the end of the current frame.
    m_idle.wait(lock, [this] { return m_running == std::thread::id(); });
}

// Lets a data callback keep its frame without copying it. The result is the block with one more
// reference, which the caller must give back through ReleaseDeliveredData. It is null outside a
// data callback or when the range does not lie in the current block; the caller then has to copy.
void* HoldDeliveredData(const uint8_t* data, size_t size)
{
    devproto::SharedBlock* block = t_deliveryBlock;
    if (!block || !data || !block->Holds(data, size))
        return nullptr;
    block->Retain();
    return block;
}

// Gives back one reference taken by HoldDeliveredData, so each hold must be released exactly once.
// Null is accepted, so the result of a failed hold can be passed on.
void ReleaseDeliveredData(void* hold)
{
    if (hold)
        static_cast<devproto::SharedBlock*>(hold)->Release();
}

// ---------------------------------------------------------------------------
// Link

void Link::AddLive(int32_t stream, std::shared_ptr<StreamGate> gate)
{
    // The live map has a mutex of its own, so looking up a gate for a frame does not wait for the
    // request bookkeeping under m_mutex.
    std::lock_guard<std::mutex> lock(m_liveMutex);
    m_live[stream] = std::move(gate);
}

// Removes the gate and hands it over in one step, so of two threads stopping the same stream only
// one gets it and the other gets null.
std::shared_ptr<StreamGate> Link::TakeLive(int32_t stream)
{
    std::lock_guard<std::mutex> lock(m_liveMutex);
    auto it = m_live.find(stream);
    if (it == m_live.end())
        return nullptr;
    std::shared_ptr<StreamGate> gate = std::move(it->second);
    m_live.erase(it);
    return gate;
}

// Returns a shared pointer, so the gate stays valid for the current round even if TakeLive removes
// it meanwhile.
std::shared_ptr<StreamGate> Link::FindLive(int32_t stream)
{
    std::lock_guard<std::mutex> lock(m_liveMutex);
    auto it = m_live.find(stream);
    return it == m_live.end() ? nullptr : it->second;
}

// Registers a Pending under a new sequence number, sends, then sleeps until OnAnswer fills it,
// FailAll reports the link dead, or the time runs out. Without an answer the returned Answer keeps
// its initial result, or takes deadResult when the link is dead.
Answer Link::Request(MessageType type, const std::vector<uint8_t>& payload, int waitMs)
{
    Answer failed;
    if (dead || !connection) {
        failed.result = deadResult;
        return failed;
    }
    auto pending = std::make_shared<Pending>();
    uint32_t seq;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Number 0 is used by messages that wait for no answer, such as keep-alives and talk data,
        // so the counter steps over it: after 4294967295 comes 1.
        seq = m_nextSeq++;
        if (m_nextSeq == 0)
            m_nextSeq = 1;
        // Must be registered before the send, because the socket loop may receive the answer
        // before Send has returned.
        m_pending[seq] = pending;
    }
    // Send comes first in the condition, so a request made in a data callback still goes out. Its
    // entry is removed, and the answer is later ignored as unknown.
    if (!connection->Send(type, 0, seq, payload) || t_inDataCallback) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_pending.erase(seq);
        return failed;
    }
    std::unique_lock<std::mutex> lock(m_mutex);
    // A negative wait counts as 0; Login passes one when its deadline has already gone by.
    m_answered.wait_for(lock, milliseconds(waitMs < 0 ? 0 : waitMs),
                        [&] { return pending->done || dead.load(); });
    m_pending.erase(seq);
    // Tested before the dead flag, so an answer that arrived just before the link dropped is still
    // returned.
    if (!pending->done) {
        if (dead)
            failed.result = deadResult;
        return failed;
    }
    return std::move(pending->answer);
}

// Runs on the socket loop and completes the request with the same sequence number. The result is
// read before the message is moved away.
void Link::OnAnswer(Message& message)
{
    PayloadReader r(message.payload);
    const int32_t result = r.i32();
    if (!r.ok()) {
        connection->Refuse(devproto::kErrProtocol, "malformed answer without a result");
        return;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_pending.find(message.seq);
    if (it == m_pending.end())
        return;  // late, or a keep-alive
    it->second->answer.result = result;
    // The whole message moves into the answer, so the waiting thread can read the body after the
    // loop has gone on. The caller's message must not be read after this.
    it->second->answer.message = std::move(message);
    it->second->done = true;
    // The requests of a link share one condition variable, so all are woken and each tests its own
    // Pending.
    m_answered.notify_all();
}

void Link::FailAll()
{
    dead = true;
    // Taking the lock after setting the flag closes a gap: a waiter has either seen the flag or is
    // already asleep and gets the wake-up. Without the lock it could test, miss the notice and
    // sleep for its full time.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_answered.notify_all();
}

// ---------------------------------------------------------------------------
// Library

Library& Library::Instance()
{
    static Library* library = new Library;  // lives until the process ends
    return *library;
}

// Can be called again to replace the disconnect callback; the threads are started only the first
// time, or after a Cleanup.
int Library::Init(Brisca_DisconnectCallback callback, void* user)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_disconnect = callback;
    m_disconnectUser = user;
    if (m_initialised)
        return 1;
    m_threads.Start(milliseconds(kKeepAliveMs), [this] { KeepAlive(); }, [this] { EndRound(); });
    m_initialised = true;
    return 1;
}

// Logs out while the threads still run, because Logout needs the socket loop to receive its
// answer. Only then are the tables emptied and the threads stopped.
void Library::Cleanup()
{
    std::vector<int32_t> logins;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_initialised)
            return;
        // Handles are copied because Logout takes m_mutex itself and removes entries from this
        // map.
        for (const auto& l : m_links)
            logins.push_back(l.first);
    }
    for (int32_t login : logins)
        Logout(login);
    devproto::ClientThreads threads;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_initialised = false;
        // Moved out and stopped without the mutex: callbacks on these threads take m_mutex, so
        // stopping them while holding it could deadlock.
        threads = std::move(m_threads);
        m_streams.clear();
        m_talks.clear();
        m_upgrades.clear();
        m_message = nullptr;
        m_status = nullptr;
        m_disconnect = nullptr;
    }
    threads.Stop();
}

// Queued alarms look the callback up when they run, so a change also applies to alarms already
// waiting. With null they are dropped.
void Library::SetMessageCallback(Brisca_MessageCallback callback, void* user)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_message = callback;
    m_messageUser = user;
}

void Library::SetStatusCallback(Brisca_StatusCallback callback, void* user)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_status = callback;
    m_statusUser = user;
}

// Values of 0 or less select the defaults: (0, 3) gives 5000 ms and three tries.
void Library::SetConnectTime(int waitMs, int tries)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_connectWaitMs = waitMs > 0 ? waitMs : 5000;
    m_connectTries = tries > 0 ? tries : 1;
}

// The shared pointer keeps the link usable for the caller even when another thread logs it out at
// the same time.
std::shared_ptr<Link> Library::FindLink(int32_t login)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_links.find(login);
    return it == m_links.end() ? nullptr : it->second;
}

// Each try gets the full wait, so three tries of 5000 ms can take 15 s. The link is not entered in
// m_links here; Login does that once the device has accepted the user.
std::shared_ptr<Link> Library::Connect(const std::string& address, int port, int32_t* error)
{
    int waitMs, tries;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        waitMs = m_connectWaitMs;
        tries = m_connectTries;
    }
    int fd = -1;
    for (int attempt = 0; attempt < tries && fd < 0; ++attempt)
        fd = devproto::ConnectTcp(address, port, waitMs, error);
    if (fd < 0)
        return nullptr;
    auto link = std::make_shared<Link>(NewHandle(), address, port);
    link->connection = devproto::FramedConnection::Create(*m_threads.loop, fd);
    // Stream data is handed over inside its shared block, which is what allows HoldDeliveredData
    // to keep a frame without a copy.
    link->connection->HandByReference(MessageType::StreamData);
    // Counts the connect as a sign of life; from a zero start the first keep-alive tick could take
    // the new link for a silent one.
    link->lastReceiveMs = NowMs();
    // The link owns the connection and the connection keeps these handlers. A shared pointer in
    // them would form a cycle and neither would be freed.
    std::weak_ptr<Link> weak = link;
    m_threads.loop->RunSync([this, link, weak] {
        link->connection->Start(
            [this, weak](Message& m) {
                if (auto l = weak.lock())
                    OnMessage(l, m);
            },
            [this, weak](const std::string& reason) {
                if (auto l = weak.lock())
                    OnLinkClosed(l, reason);
            });
    });
    return link;
}

// Returns a handle, or 0 with the reason in *error. After connecting it runs two requests:
// LoginBegin sends the user name and a fresh nonce, and LoginProof sends what LoginProofRequest
// computes from the answer and the password. The second answer carries the device's description.
int32_t Library::Login(const char* addressOrSerial, int port, const char* user, const char* password,
                       BRISCA_DEVICEINFO* info, int32_t* error, int kind)
{
    int32_t ignored = 0;
    if (!error)
        error = &ignored;
    if (!initialised()) {
        *error = BRISCA_ERR_NOT_INIT;
        return 0;
    }
    if (!addressOrSerial || !user) {
        *error = BRISCA_ERR_BAD_ARGUMENT;
        return 0;
    }
    std::string address = addressOrSerial;
    const std::string userName = user;
    const std::string secret = password ? password : "";
    const int waitMs = connectWaitMs();

    if (kind == BRISCA_LOGIN_CLOUD) {
        // The serial is looked up on the LAN: the device that answers the
        // search with that serial is logged in at its address.
        const std::string serial = address;
        // Cleared so that an empty address after the search means no device had that serial. On a
        // match the port is replaced too, so the caller's port plays no part in this kind of
        // login.
        address.clear();
        SearchLan(waitMs, [&](const devproto::WireSearchAnswer& a) {
            if (a.info.serial != serial)
                return false;
            address = devproto::FormatIPv4(a.address);
            port = a.tcpPort;
            return true;
        });
        if (address.empty()) {
            *error = BRISCA_CLOUD_UNAVAILABLE;
            return 0;
        }
    }

    std::shared_ptr<Link> link = Connect(address, port, error);
    if (!link)
        return 0;
    // Marks the link as closing before it closes it, so that OnLinkClosed does not report this
    // closing as a lost login.
    auto fail = [&](int32_t code) {
        link->closing = true;
        link->connection->Close("login failed");
        link->callbacks.Stop();
        *error = code;
        return 0;
    };

    // One deadline covers both requests: with 5000 ms allowed and 2000 ms spent on the challenge,
    // the proof has 3000 ms left. Searching and connecting come before it and are not counted.
    const auto deadline = devproto::Clock::now() + milliseconds(waitMs);
    auto remaining = [&] {
        return int(std::chrono::duration_cast<milliseconds>(deadline - devproto::Clock::now()).count());
    };
    const devproto::Nonce clientNonce = devproto::RandomArray<devproto::kNonceSize>();
    Answer challenge =
        link->Request(MessageType::LoginBegin, devproto::LoginBeginRequest(userName, clientNonce), remaining());
    if (challenge.result < 0)
        return fail(challenge.result);
    PayloadReader r = challenge.body();
    std::vector<uint8_t> proofRequest;
    if (!devproto::LoginProofRequest(r, userName, secret, clientNonce, &proofRequest))
        return fail(BRISCA_ERR_PROTOCOL);
    Answer accepted = link->Request(MessageType::LoginProof, proofRequest, remaining());
    if (accepted.result < 0)
        return fail(accepted.result);
    PayloadReader ri = accepted.body();
    const devproto::WireDeviceInfo device = devproto::ReadDeviceInfo(ri);
    if (!ri.done())
        return fail(BRISCA_ERR_PROTOCOL);

    // Filled only after a complete, well-formed answer, so a failed login leaves the caller's
    // structure as it was.
    if (info) {
        std::memset(info, 0, sizeof *info);
        CopyText(info->SerialNumber, sizeof info->SerialNumber, device.serial);
        CopyText(info->Mac, sizeof info->Mac, device.mac);
        CopyText(info->DeviceName, sizeof info->DeviceName, device.name);
        CopyText(info->Version, sizeof info->Version, device.version);
        info->AnalogChannels = device.analogChannels;
        info->DigitalChannels = device.digitalChannels;
        info->AlarmInPorts = device.alarmIn;
        info->AlarmOutPorts = device.alarmOut;
        info->DeviceKind = device.kind;
        info->DeviceType = device.deviceType;
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_links[link->handle] = link;
    }
    // Set before dead is tested, while OnLinkClosed sets dead before it tests loggedIn. Whichever
    // thread comes first, at least one of them notices a link that drops at this moment.
    link->loggedIn = true;
    if (link->dead) {  // dropped between the answer and now
        std::lock_guard<std::mutex> lock(m_mutex);
        m_links.erase(link->handle);
        return fail(BRISCA_ERR_TIMEOUT);
    }
    *error = 0;
    return link->handle;
}

// Takes everything of one login out of the tables first, then closes and cancels it without
// m_mutex. Logout calls it while the link is still in m_links, since the link is looked up again
// here.
void Library::CancelStreamsOf(int32_t login)
{
    std::vector<int32_t> streams, talks;
    std::vector<FILE*> files;
    std::vector<std::shared_ptr<StreamGate>> gates;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto it = m_streams.begin(); it != m_streams.end();) {
            if (it->second.login == login) {
                streams.push_back(it->first);
                if (it->second.file)
                    files.push_back(it->second.file);
                if (it->second.gate)
                    gates.push_back(it->second.gate);
                it = m_streams.erase(it);
            } else {
                ++it;
            }
        }
        for (auto it = m_talks.begin(); it != m_talks.end();) {
            if (it->second.login == login) {
                talks.push_back(it->first);
                it = m_talks.erase(it);
            } else {
                ++it;
            }
        }
    }
    // Close can wait for a running callback, and that callback may need m_mutex, so the lock must
    // be free by now.
    for (const auto& gate : gates)
        gate->Close();
    auto link = FindLink(login);
    if (!link)
        return;
    for (int32_t s : streams) {
        link->TakeLive(s);
        link->callbacks.Cancel(StreamTag(s));
    }
    for (int32_t t : talks)
        link->callbacks.Cancel(TalkTag(t));
    link->callbacks.Cancel(LoginTag(login));
    // Posted writes hold the bare FILE pointer, so the files may be closed only after their tags
    // have been cancelled above.
    for (FILE* f : files)
        std::fclose(f);
}

int Library::Logout(int32_t login)
{
    std::shared_ptr<Link> link = FindLink(login);
    if (!link) {
        SetLastError(BRISCA_ERR_NO_HANDLE);
        return 0;
    }
    // Set first, so that the closing that follows is not reported through the disconnect callback.
    link->closing = true;
    CancelStreamsOf(login);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // From here other calls with this handle fail with no handle; the link itself lives on
        // through the local pointer.
        m_links.erase(login);
    }
    // The answer is not checked: the device gets up to one second to confirm, then the connection
    // is closed in either case.
    if (!link->dead)
        link->Request(MessageType::Logout, {}, 1000);
    link->connection->Close("logged out");
    // A queue cannot wait for its own thread to end. The shared notice queue stops it instead, and
    // the captured pointer keeps the link alive until then.
    if (link->callbacks.InQueueThread()) {
        // Called from one of this login's callbacks: its thread ends later.
        if (m_threads.callbacks)
            m_threads.callbacks->Post(kNoticeTag, [link] { link->callbacks.Stop(); });
    } else {
        link->callbacks.Stop();
    }
    return 1;
}

// Looks the link up and releases m_mutex before waiting, so callers must not hold that mutex
// themselves.
Answer Library::Call(int32_t login, MessageType type, const std::vector<uint8_t>& payload, int waitMs)
{
    Answer answer;
    std::shared_ptr<Link> link = FindLink(login);
    if (!link) {
        answer.result = initialised() ? BRISCA_ERR_NO_HANDLE : BRISCA_ERR_NOT_INIT;
        return answer;
    }
    return link->Request(type, payload, waitMs);
}

// Returns false for a stream without a gate, and OnMessage then takes the queued path for playback
// and downloads. The gates found are kept in m_round until EndRound, which needs them to call
// Leave. m_round is used on the socket loop only and so has no lock.
bool Library::DeliverLive(const std::shared_ptr<Link>& link, int32_t handle, int32_t dataType, const uint8_t* data,
                          uint32_t size, devproto::SharedBlock* block)
{
    // One look-up per stream and round; the streams of a round are few.
    auto it = std::find_if(m_round.begin(), m_round.end(), [&](const RoundStream& r) {
        return r.stream == handle && r.login == link->handle;
    });
    if (it == m_round.end()) {
        m_round.push_back({link->handle, handle, link->FindLive(handle)});
        it = m_round.end() - 1;
    }
    if (!it->gate)
        return false;
    it->gate->Deliver(handle, dataType, data, size, block);
    // Set even when the gate only kept or dropped the frame, so the round end callback can run
    // without a data callback before it.
    m_roundDelivered = true;
    return true;
}

// Runs the round end callback once for a round that brought live frames, however many there were,
// and then lets go of the gates. It counts as a data callback, so a request made in it is sent
// without waiting.
void Library::EndRound()
{
    if (m_round.empty())
        return;
    if (m_roundDelivered) {
        m_roundDelivered = false;
        Brisca_RoundEndCallback callback;
        void* user;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            callback = m_roundEnd;
            user = m_roundEndUser;
        }
        // Before the gates are left: a stream's stop waits for this as well.
        if (callback) {
            t_inDataCallback = true;
            callback(user);
            t_inDataCallback = false;
        }
    }
    for (RoundStream& r : m_round)
        if (r.gate)
            r.gate->Leave();
    m_round.clear();
}

void Library::SetRoundEndCallback(Brisca_RoundEndCallback callback, void* user)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_roundEnd = callback;
    m_roundEndUser = user;
}

// Runs on the socket loop for each message of a link. Any message, even the answer to a
// keep-alive, counts as a sign of life. In the switch, return means the message was dealt with,
// while break means its fields did not parse and leads to the refusal at the end.
void Library::OnMessage(const std::shared_ptr<Link>& link, Message& message)
{
    link->lastReceiveMs = NowMs();
    if (message.isAnswer()) {
        link->OnAnswer(message);
        return;
    }
    PayloadReader r(message.body(), message.bodySize());
    switch (message.type) {
    case MessageType::StreamData: {
        const int32_t handle = int32_t(r.u32());
        const int32_t dataType = r.i32();
        uint32_t size = 0;
        // Points into the message and is valid only during this call; the queued path below
        // therefore copies the bytes.
        const uint8_t* data = r.blobView(&size);
        if (!r.done())
            break;
        if (DeliverLive(link, handle, dataType, data, size, message.block.get()))
            return;
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_streams.find(handle);
        // The number comes from the device, so it must also belong to this login; data for another
        // login's stream is dropped.
        if (it == m_streams.end() || it->second.login != link->handle)
            return;  // stopped already
        Stream& stream = it->second;
        auto frame = std::make_shared<std::vector<uint8_t>>(data, data + size);
        if (stream.kind == StreamKind::Download) {
            // The write runs on the queue, so a slow disk does not hold up the socket loop.
            // CloseStream cancels the tag before it closes the file, which keeps this pointer
            // valid.
            FILE* file = stream.file;
            link->callbacks.Post(StreamTag(handle), [file, frame] {
                std::fwrite(frame->data(), 1, frame->size(), file);
            });
            return;
        }
        // The stream is looked up again when this runs, because it may have been closed or given a
        // callback since the frame was posted.
        link->callbacks.Post(StreamTag(handle), [this, handle, dataType, frame] {
            Brisca_RealDataCallback callback = nullptr;
            void* user = nullptr;
            decltype(Stream::early) early;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                auto s = m_streams.find(handle);
                if (s == m_streams.end())
                    return;
                callback = s->second.data;
                user = s->second.dataUser;
                if (!callback) {
                    // The caller sets the callback right after the stream
                    // starts; keep the first frames (the key frame) for it.
                    if (s->second.early.size() < kEarlyFramesMax)
                        s->second.early.emplace_back(dataType, frame);
                    return;
                }
                // Kept frames are taken out under the lock and played before the current one,
                // which preserves their order. The callback runs without the lock, so it may call
                // back into the library.
                early.swap(s->second.early);
            }
            for (const auto& e : early)
                callback(handle, e.first, e.second->data(), int32_t(e.second->size()), user);
            callback(handle, dataType, frame->data(), int32_t(frame->size()), user);
        });
        return;
    }
    case MessageType::Alarm: {
        BRISCA_ALARM_MESSAGE alarm{};
        alarm.Channel = r.i32();
        alarm.Type = r.i32();
        alarm.State = r.i32();
        const devproto::WireTime t = devproto::ReadTime(r);
        const std::string text = r.text(255);
        if (!r.done())
            break;
        alarm.Year = t.year;
        alarm.Month = t.month;
        alarm.Day = t.day;
        alarm.Hour = t.hour;
        alarm.Minute = t.minute;
        alarm.Second = t.second;
        CopyText(alarm.Description, sizeof alarm.Description, text);
        // Tested after parsing, so a malformed alarm is refused even while alarms are switched
        // off.
        if (!link->alarmsOn)
            return;
        const int32_t login = link->handle;
        // The alarm is captured by value because the local one is gone when this runs. The
        // callback gets a pointer to that copy, valid only until it returns.
        link->callbacks.Post(LoginTag(login), [this, login, alarm] {
            Brisca_MessageCallback callback;
            void* user;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                callback = m_message;
                user = m_messageUser;
            }
            if (callback)
                callback(login, reinterpret_cast<const char*>(&alarm), int32_t(sizeof alarm), user);
        });
        return;
    }
    case MessageType::Status: {
        const int32_t state = r.i32();
        const int32_t word = r.i32();
        if (!r.done())
            break;
        const int32_t login = link->handle;
        // Uses the shared queue and the same tag as the disconnect notice, not the link's own
        // queue.
        m_threads.callbacks->Post(kNoticeTag, [this, login, state, word] {
            Brisca_StatusCallback callback;
            void* user;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                callback = m_status;
                user = m_statusUser;
            }
            if (callback)
                callback(login, state, word, user);
        });
        return;
    }
    case MessageType::TalkAudio: {
        const int32_t handle = int32_t(r.u32());
        std::vector<uint8_t> audio = r.blob();
        if (!r.done())
            break;
        auto frame = std::make_shared<std::vector<uint8_t>>(std::move(audio));
        link->callbacks.Post(TalkTag(handle), [this, handle, frame] {
            Brisca_TalkCallback callback = nullptr;
            void* user = nullptr;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                auto t = m_talks.find(handle);
                if (t == m_talks.end())
                    return;
                callback = t->second.callback;
                user = t->second.user;
            }
            // The codec is read from the fifth byte; a frame of four bytes or fewer is reported
            // with 0.
            const int32_t codec = frame->size() > 4 ? (*frame)[4] : 0;
            if (callback)
                callback(handle, reinterpret_cast<const char*>(frame->data()), int32_t(frame->size()),
                         codec, user);
        });
        return;
    }
    case MessageType::PlaybackProgress: {
        const int32_t handle = int32_t(r.u32());
        const int32_t total = r.i32();
        const int32_t done = r.i32();
        if (!r.done())
            break;
        // Posted under the stream's own tag, like its data, so closing the stream cancels both
        // together.
        link->callbacks.Post(StreamTag(handle), [this, handle, total, done] {
            Brisca_ProgressCallback callback = nullptr;
            void* user = nullptr;
            FILE* file = nullptr;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                auto s = m_streams.find(handle);
                if (s == m_streams.end())
                    return;
                callback = s->second.progress;
                user = s->second.progressUser;
                file = s->second.file;
            }
            // Buffered bytes are written out before the callback hears of it, so the caller can
            // read the file from inside the callback.
            if (file && done == -1)
                std::fflush(file);
            if (callback)
                callback(handle, total, done, user);
        });
        return;
    }
    case MessageType::UpgradeProgress: {
        const int32_t upgrade = int32_t(r.u32());
        const int32_t value = r.i32();
        if (!r.done())
            break;
        OnUpgradeWritten(link->handle, upgrade, value);
        return;
    }
    case MessageType::Error: {
        const int32_t code = r.i32();
        const std::string text = r.text();
        std::fprintf(stderr, "brisca: device %s:%d refused our message (%d): %s\n",
                     link->address.c_str(), link->port, code, text.c_str());
        return;  // the device closes the link
    }
    default:
        link->connection->Refuse(devproto::kErrProtocol,
                                 std::string("malformed: unexpected message ") +
                                     devproto::TypeName(message.type));
        return;
    }
    link->connection->Refuse(devproto::kErrProtocol,
                             std::string("malformed ") + devproto::TypeName(message.type));
}

// Wakes the waiting requests of the link, fails upgrades the device was still writing, and posts
// the disconnect notice. The last two are skipped for a link that never finished its login or is
// being closed on purpose.
void Library::OnLinkClosed(const std::shared_ptr<Link>& link, const std::string& reason)
{
    // A link we refused for a malformed message fails its calls with that.
    if (reason.compare(0, 9, "malformed") == 0) {
        // Set before FailAll, because the requests woken there read it as their result. The nine
        // letters compared are the start of the texts this code gives to Refuse.
        link->deadResult = BRISCA_ERR_PROTOCOL;
        std::fprintf(stderr, "brisca: link to %s:%d closed: %s\n", link->address.c_str(), link->port,
                     reason.c_str());
    }
    link->FailAll();
    if (!link->loggedIn || link->closing)
        return;
    const int32_t login = link->handle;
    // A firmware whose writing the device never finished on this link.
    std::vector<int32_t> unfinished;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Only collected here, since OnUpgradeWritten takes m_mutex itself. Upgrades still sending
        // are left out: their current request fails and Upgrade returns that error.
        for (const auto& u : m_upgrades)
            if (u.second.login == login && u.second.state == BRISCA_UPGRADE_WRITING)
                unfinished.push_back(u.first);
    }
    for (int32_t upgrade : unfinished)
        OnUpgradeWritten(login, upgrade, BRISCA_UPGRADE_SENT_FAILED);
    const int32_t port = link->port;
    m_threads.callbacks->Post(kNoticeTag, [this, login, port] {
        Brisca_DisconnectCallback callback;
        void* user;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            callback = m_disconnect;
            user = m_disconnectUser;
        }
        if (callback)
            callback(login, 0, port, user);
    });
}

// Copies the links first so that nothing is sent or closed while m_mutex is held.
void Library::KeepAlive()
{
    std::vector<std::shared_ptr<Link>> links;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const auto& l : m_links)
            links.push_back(l.second);
    }
    const int64_t now = NowMs();
    for (const auto& link : links) {
        if (link->dead)
            continue;
        // With the last message at 3000, a tick at 13000 finds exactly 10000 and still sends; the
        // tick at 15000 finds 12000 and closes. Keep-alives go out as number 0, so their answers
        // match no request and only refresh the receive time.
        if (now - link->lastReceiveMs > kSilenceLimitMs)
            link->connection->Close("the device stopped answering");
        else
            link->connection->Send(MessageType::KeepAlive, 0, 0, {});
    }
}

// ---------------------------------------------------------------------------
// Streams

int32_t Library::OpenStream(int32_t login, StreamKind kind, const std::vector<uint8_t>& request,
                            MessageType requestType, const Stream& callbacks)
{
    std::shared_ptr<Link> link = FindLink(login);
    if (!link) {
        SetLastError(initialised() ? BRISCA_ERR_NO_HANDLE : BRISCA_ERR_NOT_INIT);
        return 0;
    }
    const int32_t handle = NewHandle();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The caller's Stream serves as a template that brings the callbacks and, for a download,
        // the open file; the handle, login and kind are filled in here.
        Stream stream = callbacks;
        stream.handle = handle;
        stream.login = login;
        stream.kind = kind;
        if (kind == StreamKind::Live) {
            stream.gate = std::make_shared<StreamGate>();
            // The link and the stream entry share one gate: frames find it through the link, while
            // SetStreamCallback and CloseStream reach it through the entry.
            link->AddLive(handle, stream.gate);
        }
        m_streams[handle] = stream;
    }
    // The stream number on the wire is our handle, so data that arrives
    // before the answer already finds its stream.
    PayloadWriter w;
    w.u32(uint32_t(handle)).fixed(request.data(), request.size());
    const Answer answer = Call(login, requestType, w.take(), kControlWaitMs);
    if (answer.result < 0) {
        // A refusal or a timeout undoes the registration. The gate is closed first, and without
        // m_mutex, because its callback may be running and may need that mutex.
        if (std::shared_ptr<StreamGate> gate = link->TakeLive(handle))
            gate->Close();
        std::lock_guard<std::mutex> lock(m_mutex);
        // A logout on another thread may already have removed the entry and closed its file;
        // looking it up again avoids closing the file twice.
        auto it = m_streams.find(handle);
        if (it != m_streams.end()) {
            if (it->second.file)
                std::fclose(it->second.file);
            m_streams.erase(it);
        }
        SetLastError(answer.result);
        return 0;
    }
    return handle;
}

// Stores the callback in two places: the queued path reads the stream entry, live frames read the
// gate. Setting null makes arriving frames be kept again, up to the limit.
bool Library::SetStreamCallback(int32_t stream, Brisca_RealDataCallback callback, void* user)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_streams.find(stream);
    if (it == m_streams.end()) {
        SetLastError(BRISCA_ERR_NO_HANDLE);
        return false;
    }
    it->second.data = callback;
    it->second.dataUser = user;
    if (it->second.gate)
        it->second.gate->SetCallback(callback, user);
    return true;
}

// The kind must match the one the stream was opened with, otherwise the handle counts as unknown.
// The stream is closed on this side even when the device does not confirm, and a stop made from a
// data callback does not wait for the answer.
int Library::CloseStream(int32_t stream, StreamKind kind)
{
    Stream closed;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_streams.find(stream);
        if (it == m_streams.end() || it->second.kind != kind) {
            SetLastError(BRISCA_ERR_NO_HANDLE);
            return 0;
        }
        // The copy keeps the gate and the file reachable after the entry is gone. Erasing under
        // the lock also means that a second close finds nothing.
        closed = it->second;
        m_streams.erase(it);
    }
    if (closed.gate)
        closed.gate->Close();
    std::shared_ptr<Link> link = FindLink(closed.login);
    if (link) {
        link->TakeLive(stream);
        link->callbacks.Cancel(StreamTag(stream));
        PayloadWriter w;
        w.u32(uint32_t(stream));
        link->Request(kind == StreamKind::Live ? MessageType::StreamStop : MessageType::PlaybackStop,
                      w.take(), kControlWaitMs);
    }
    // Comes after the cancel, so no queued write can still use the file.
    if (closed.file)
        std::fclose(closed.file);
    return 1;
}

// Works for playback and downloads; a live stream gets the same error as an unknown handle.
// Otherwise the device's own result is returned, without touching the last error.
int32_t Library::PlaybackControl(int32_t stream, int32_t action, int32_t value)
{
    int32_t login = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_streams.find(stream);
        if (it == m_streams.end() || it->second.kind == StreamKind::Live)
            return BRISCA_ERR_NO_HANDLE;
        login = it->second.login;
    }
    PayloadWriter w;
    w.u32(uint32_t(stream)).i32(action).i32(value);
    return Call(login, MessageType::PlaybackControl, w.take(), kControlWaitMs).result;
}

// ---------------------------------------------------------------------------
// Talk

int32_t Library::StartTalk(int32_t login, Brisca_TalkCallback callback, void* user)
{
    if (!FindLink(login)) {
        SetLastError(BRISCA_ERR_NO_HANDLE);
        return 0;
    }
    const int32_t handle = NewHandle();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Entered before the request, so audio that arrives ahead of the answer already finds its
        // callback.
        m_talks[handle] = Talk{handle, login, uint32_t(handle), callback, user};
    }
    PayloadWriter w;
    w.u32(uint32_t(handle));
    const Answer answer = Call(login, MessageType::TalkStart, w.take(), kControlWaitMs);
    if (answer.result < 0) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_talks.erase(handle);
        SetLastError(answer.result);
        return 0;
    }
    return handle;
}

// Queues nothing and waits for no answer: 1 means the connection took the data, not that the
// device played it.
int Library::SendTalk(int32_t talk, const char* buf, int32_t len)
{
    int32_t login = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_talks.find(talk);
        if (it == m_talks.end()) {
            SetLastError(BRISCA_ERR_NO_HANDLE);
            return 0;
        }
        login = it->second.login;
    }
    if (!buf || len <= 0) {
        SetLastError(BRISCA_ERR_BAD_ARGUMENT);
        return 0;
    }
    std::shared_ptr<Link> link = FindLink(login);
    if (!link || link->dead) {
        SetLastError(BRISCA_ERR_TIMEOUT);
        return 0;
    }
    PayloadWriter w;
    w.u32(uint32_t(talk)).blob(buf, size_t(len));
    return link->connection->Send(MessageType::TalkData, 0, 0, w.take()) ? 1 : 0;
}

// Gives 1 once the talk was known, even if its link is gone or the device does not confirm. Only
// an unknown handle returns an error code.
int32_t Library::StopTalk(int32_t talk)
{
    int32_t login = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_talks.find(talk);
        if (it == m_talks.end())
            return BRISCA_ERR_NO_HANDLE;
        login = it->second.login;
        m_talks.erase(it);
    }
    std::shared_ptr<Link> link = FindLink(login);
    if (!link)
        return 1;
    // Drops audio still waiting in the queue. Audio that arrives later finds no entry in m_talks
    // and is ignored.
    link->callbacks.Cancel(TalkTag(talk));
    PayloadWriter w;
    w.u32(uint32_t(talk));
    link->Request(MessageType::TalkStop, w.take(), kControlWaitMs);
    return 1;
}

// ---------------------------------------------------------------------------
// Alarms, upgrade

int Library::SetAlarms(int32_t login, bool on)
{
    std::shared_ptr<Link> link = FindLink(login);
    if (!link) {
        SetLastError(BRISCA_ERR_NO_HANDLE);
        return on ? 0 : BRISCA_ERR_NO_HANDLE;
    }
    // Switched before the request: the device sends alarms as soon as it
    // has confirmed, and the socket loop may read one before this thread
    // sees the confirmation. A refusal restores the old state.
    const bool before = link->alarmsOn.exchange(on);
    const Answer answer =
        link->Request(on ? MessageType::AlarmOn : MessageType::AlarmOff, {}, kControlWaitMs);
    if (answer.result < 0)
        link->alarmsOn = before;
    SetLastError(answer.result < 0 ? answer.result : 0);
    // The two directions return different things: a refusal with a negative result gives 0 when
    // switching on, but the result itself when switching off.
    if (on)
        return answer.result >= 0 ? 1 : 0;
    return answer.result;
}

int32_t Library::Upgrade(int32_t login, const char* path, Brisca_UpgradeCallback callback, void* user)
{
    if (!FindLink(login)) {
        SetLastError(BRISCA_ERR_NO_HANDLE);
        return 0;
    }
    FILE* file = path ? std::fopen(path, "rb") : nullptr;
    if (!file) {
        SetLastError(BRISCA_ERR_BAD_ARGUMENT);
        return 0;
    }
    std::vector<uint8_t> image;
    {
        std::fseek(file, 0, SEEK_END);
        const long size = std::ftell(file);
        std::fseek(file, 0, SEEK_SET);
        // An empty file, a failed ftell (-1) and a file over the limit all leave the image empty
        // and end in a bad argument error below. A short read does the same.
        if (size > 0 && size <= kUpgradeMaxBytes) {
            image.resize(size_t(size));
            if (std::fread(image.data(), 1, image.size(), file) != image.size())
                image.clear();
        }
        std::fclose(file);
    }
    if (image.empty()) {
        SetLastError(BRISCA_ERR_BAD_ARGUMENT);
        return 0;
    }
    const int32_t handle = NewHandle();
    const int32_t total = int32_t(image.size());
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Registered before the first request, so progress the device reports early finds its run.
        m_upgrades[handle] = UpgradeRun{BRISCA_UPGRADE_SENDING, login, total, callback, user};
    }
    // A failed upgrade is not handed out: nothing of it is reported afterwards.
    auto fail = [&](int32_t error) {
        CloseUpgrade(handle);
        SetLastError(error);
    };
    // Only the file name is sent. For "/tmp/fw.bin" the last slash is at 4, so the name starts at
    // 5. Without a slash, npos + 1 wraps to 0 and the whole path is used.
    const std::string name = std::string(path).substr(std::string(path).find_last_of('/') + 1);
    PayloadWriter begin;
    begin.u32(uint32_t(handle)).u32(uint32_t(total)).text(name);
    Answer answer = Call(login, MessageType::UpgradeBegin, begin.take(), kControlWaitMs);
    if (answer.result < 0) {
        fail(answer.result);
        return 0;
    }
    for (int32_t offset = 0; offset < total;) {
        // An image of 150000 bytes goes out as 65536, 65536 and 18928 bytes, each sent only after
        // the one before was confirmed.
        const int32_t chunk = total - offset < kUpgradeChunk ? total - offset : kUpgradeChunk;
        PayloadWriter w;
        w.u32(uint32_t(handle)).u32(uint32_t(offset)).blob(image.data() + offset, size_t(chunk));
        answer = Call(login, MessageType::UpgradeData, w.take(), 10000);
        PayloadReader r = answer.body();
        const int32_t accepted = answer.result >= 0 ? int32_t(r.u32()) : 0;
        // The device must confirm exactly the end of this chunk, 131072 after the second full one.
        // Any other number ends the upgrade, since the next offset would no longer match what the
        // device holds.
        if (answer.result < 0 || !r.done() || accepted != offset + chunk) {
            fail(answer.result < 0 ? answer.result : BRISCA_ERR_PROTOCOL);
            return 0;
        }
        offset = accepted;
        if (callback) {
            // Everything is captured by value, so the notice does not depend on the run's entry.
            // The tag lets CloseUpgrade cancel it.
            m_threads.callbacks->Post(UpgradeTag(handle), [callback, login, handle, total, accepted, user] {
                callback(login, handle, total, accepted, user);
            });
        }
    }
    PayloadWriter end;
    end.u32(uint32_t(handle));
    answer = Call(login, MessageType::UpgradeEnd, end.take(), 10000);
    if (answer.result < 0) {
        fail(answer.result);
        return 0;
    }
    {
        // The device may already have told how its writing went.
        std::lock_guard<std::mutex> lock(m_mutex);
        UpgradeRun& u = m_upgrades[handle];
        // Moves on only from sending, so a done or failed state that OnUpgradeWritten has already
        // set is kept.
        if (u.state == BRISCA_UPGRADE_SENDING)
            u.state = BRISCA_UPGRADE_WRITING;
        SetLastError(0);
    }
    return handle;
}

// Takes the device's progress from OnMessage, and BRISCA_UPGRADE_SENT_FAILED from OnLinkClosed
// when the link drops during the writing. Below 0 the run has failed, from 100 on it is done, and
// values between are progress that leaves the state alone.
void Library::OnUpgradeWritten(int32_t login, int32_t upgrade, int32_t value)
{
    UpgradeRun u;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_upgrades.find(upgrade);
        // A run that is already done or failed takes no more values, so its closing callback is
        // posted only once.
        if (it == m_upgrades.end() || it->second.login != login ||
            (it->second.state != BRISCA_UPGRADE_SENDING && it->second.state != BRISCA_UPGRADE_WRITING))
            return;
        if (value < 0)
            it->second.state = BRISCA_UPGRADE_FAILED;
        else if (value >= 100)
            it->second.state = BRISCA_UPGRADE_DONE;
        u = it->second;
    }
    if (!u.callback)
        return;
    const int32_t total = u.total;
    Brisca_UpgradeCallback callback = u.callback;
    void* user = u.user;
    m_threads.callbacks->Post(UpgradeTag(upgrade), [callback, login, upgrade, total, value, user] {
        if (value < 0) {
            // A failure code from the device is reported first, with a total of 0, and then the
            // general failure. When the value already is the general failure, only the second call
            // is made.
            if (value != BRISCA_UPGRADE_SENT_FAILED)
                callback(login, upgrade, 0, value, user);
            callback(login, upgrade, total, BRISCA_UPGRADE_SENT_FAILED, user);
            return;
        }
        // A value of 40 gives this one call. A value of 120 is reported as 100 and followed by the
        // call that ends the upgrade.
        callback(login, upgrade, BRISCA_UPGRADE_WRITING_TOTAL, value < 100 ? value : 100, user);
        if (value >= 100)
            callback(login, upgrade, total, BRISCA_UPGRADE_SENT_DONE, user);
    });
}

// Finished runs stay in the table until CloseUpgrade or Cleanup, so the final state can still be
// read after the last callback.
int32_t Library::UpgradeState(int32_t upgrade)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_upgrades.find(upgrade);
    return it == m_upgrades.end() ? BRISCA_ERR_NO_HANDLE : it->second.state;
}

// Gives 1 for a known upgrade and 0 for one already closed. Upgrade also uses it to withdraw a run
// that failed before its handle was returned.
int Library::CloseUpgrade(int32_t upgrade)
{
    bool known;
    devproto::CallbackQueue* queue;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        known = m_upgrades.erase(upgrade) != 0;
        // Only the pointer is fetched under the lock. Cancel waits for a running callback, which
        // may need m_mutex, so it has to be called after the lock is released.
        queue = m_threads.callbacks.get();
    }
    // After the close no progress of the upgrade runs (a running one is waited for).
    if (known && queue)
        queue->Cancel(UpgradeTag(upgrade));
    return known ? 1 : 0;
}

}  // namespace brisca
