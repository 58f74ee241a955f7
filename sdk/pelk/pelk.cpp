// PelkSDK over the device protocol: one socket loop thread for all links,
// one callback thread for link events, stream blocks and search records, and
// one search thread at a time. Family-5 devices speak the device protocol's
// login and stream messages; their stream blocks are bare, with a kind.

#include "pelk.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include <QString>
#include <QStringList>
#include <QVariant>

#include "ClientThreads.h"
#include "DeviceProtocol.h"
#include "FramedConnection.h"
#include "InstallSettings.h"
#include "NetUtil.h"
#include "PollLoop.h"
#include "SearchRoad.h"

namespace {

using devproto::CallbackQueue;
using devproto::Message;
using devproto::MessageType;
using devproto::PayloadReader;
using devproto::PayloadWriter;
using std::chrono::milliseconds;

// One connect's time budget, shared by the TCP connect, the login and the stream start. The search
// for a serial uses the same figure separately, so connecting by serial can take up to two such
// waits.
constexpr int kConnectWaitMs = 5000;
// The silence check runs on this same tick. A link last heard at 0 ms still passes at 10000
// because the comparison is strict, so it is closed at about 12000.
constexpr int kKeepAliveMs = 2000;
constexpr int kSilenceLimitMs = 10000;  // a link silent this long is closed (event 8)
constexpr int kSearchWaitMs = 1500;
constexpr int kFamily = 5;
constexpr uint32_t kStreamNumber = 1;   // a media link carries one stream
constexpr uint64_t kSearchTag = 1ull << 40;

// Uses the clock of the request deadlines. Only differences between two results mean anything.
int64_t NowMs()
{
    return std::chrono::duration_cast<milliseconds>(devproto::Clock::now().time_since_epoch()).count();
}

// Cuts text that is too long and fills the rest with zeros, so the field is terminated and holds
// no stale bytes. With a size of 32, a text of 40 bytes leaves 31 bytes and one zero. The size
// must be at least 1, as size - 1 would wrap at 0.
void CopyText(char* field, size_t size, const std::string& text)
{
    const size_t n = text.size() < size - 1 ? text.size() : size - 1;
    std::memcpy(field, text.data(), n);
    std::memset(field + n, 0, size - n);
}

// Searches the LAN for family-5 devices and hands each to `onDevice` until
// `waitMs` has passed or `onDevice` returns true. Without broadcast the
// search is over once every listed target answered.
void SearchFamily(int waitMs, const std::function<bool(const devproto::WireSearchAnswer&)>& onDevice)
{
    const std::vector<devproto::SearchTarget> targets = devproto::SearchTargets();
    // With broadcast the number of devices is unknown, so SIZE_MAX keeps the count from ending the
    // search and the full wait is used.
    const size_t expected = devproto::HasBroadcast(targets) ? SIZE_MAX : targets.size();
    if (expected == 0)
        return;
    size_t answers = 0;
    devproto::SearchLan(waitMs, [&](const devproto::WireSearchAnswer& a) {
        // Answers of other families are still counted below, because their target has answered.
        // With three listed targets, the third answer that onDevice does not stop at ends the
        // search.
        if (a.family == kFamily && onDevice(a))
            return true;
        return ++answers >= expected;
    });
}

// State of one connection, shared between the thread that connects, the loop thread and the queued
// callbacks. The map in Library owns it once the connect has succeeded; connection handlers and
// queued blocks hold weak pointers, so they do not keep it alive.
struct Link {
    int32_t number = 0;
    void* user = nullptr;
    bool media = false;
    std::shared_ptr<devproto::FramedConnection> connection;
    std::atomic<int64_t> lastReceiveMs{0};
    // While this is false a close produces no event, since the failing connect reports it through
    // its return value.
    std::atomic<bool> up{false};        // logged in (and streaming, for a media link)
    std::atomic<bool> closing{false};   // our own disconnect: no event
    // Set before the connection is closed for silence, so that OnClosed can tell a timeout from a
    // lost link.
    std::atomic<bool> timedOut{false};
    bool sawData = false;               // loop thread

    // One request at a time is awaited (the connect steps).
    std::mutex mutex;
    // Signalled for an answer and for a close, so a waiting request ends early when the link
    // drops. The mutex above guards the fields from here to the answer.
    std::condition_variable answered;
    // 0 means that no request is waiting.
    uint32_t awaitedSeq = 0;
    bool haveAnswer = false;
    bool closed = false;
    Message answer;
};

class Library {
public:
    static Library& Instance()
    {
        static Library* library = new Library;  // lives until the process ends
        return *library;
    }

    int32_t Init();
    void Cleanup();
    // Only a snapshot: Cleanup may run right after it, which is why Connect checks the flag again
    // under the lock. Don't call it with m_mutex held, as the mutex is not recursive.
    bool initialised()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_initialised;
    }

    // Guards the callback pointers below. It is held just long enough to copy or set one and is
    // released before m_mutex is taken, so a running callback may itself change the callbacks.
    std::mutex callbackMutex;
    PelkEventCallback eventCallback = nullptr;
    PelkDataCallback dataCallback = nullptr;
    PelkTalkCallback talkCallback = nullptr;
    PelkSearchCallback searchCallback = nullptr;

    int32_t Connect(std::string address, int port, const std::string& user, const std::string& password,
                    bool media, int channel, int streamType, void* linkUser);
    int32_t Disconnect(int32_t number);
    int32_t StartSearch();
    static bool ResolveSerial(const std::string& serial, std::string* address, int* port);

private:
    Library() = default;
    void OnMessage(const std::shared_ptr<Link>& link, Message& message);
    void OnClosed(const std::shared_ptr<Link>& link);
    void PostEvent(const std::shared_ptr<Link>& link, int32_t type, int32_t word1);
    void KeepAlive();
    // Sends one request on a link and waits for its answer; false when none
    // came before the deadline or the link closed.
    bool Request(Link& link, MessageType type, const std::vector<uint8_t>& payload,
                 devproto::Clock::time_point deadline, Message* answer, int32_t* result);
    bool LogIn(Link& link, const std::string& user, const std::string& password,
               devproto::Clock::time_point deadline);
    // Tags of the callback queue are never 0 (0 means "nothing runs").
    static uint64_t Tag(int32_t number) { return (2ull << 40) | uint32_t(number); }

    // Where both locks are needed, a link's own mutex is taken first and this one second, as at
    // the end of Connect. Taking them the other way round could deadlock.
    std::mutex m_mutex;  // guards the fields below
    bool m_initialised = false;
    devproto::ClientThreads m_threads;  // socket loop and callback thread
    std::map<int32_t, std::shared_ptr<Link>> m_links;
    // A number is used up even when the login then fails, so the numbers handed out can have gaps.
    int32_t m_nextLink = 0;
    std::mutex m_searchMutex;  // one search thread at a time
    std::thread m_search;
};

// Repeated calls succeed without starting anything. They are not counted, so one Cleanup ends the
// library however often it was initialised.
int32_t Library::Init()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_initialised)
        return 1;
    m_threads.Start(milliseconds(kKeepAliveMs), [this] { KeepAlive(); });
    m_initialised = true;
    return 1;
}

void Library::Cleanup()
{
    // The numbers are collected first because Disconnect takes m_mutex itself. Going through
    // Disconnect also sends each device its stream stop and logout.
    std::vector<int32_t> links;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_initialised)
            return;
        for (const auto& l : m_links)
            links.push_back(l.first);
    }
    for (int32_t link : links)
        Disconnect(link);
    {
        // The search thread posts to the callback queue, so it is joined before the threads are
        // taken away.
        std::lock_guard<std::mutex> lock(m_searchMutex);
        if (m_search.joinable())
            m_search.join();
    }
    // The threads are moved out and stopped without m_mutex. KeepAlive and the code that posts
    // events take that lock, so waiting for them while holding it would deadlock.
    devproto::ClientThreads threads;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_initialised = false;
        threads = std::move(m_threads);
        m_links.clear();
    }
    threads.Stop();
}

// The payload of an answer begins with a result code, which is handed out here; true means only
// that an answer with a readable code came. Callers must still treat a negative result as a
// refusal.
bool Library::Request(Link& link, MessageType type, const std::vector<uint8_t>& payload,
                      devproto::Clock::time_point deadline, Message* answer, int32_t* result)
{
    static std::atomic<uint32_t> nextSeq{1};
    uint32_t seq = nextSeq.fetch_add(1);
    // The counter wraps from 4294967295 to 0, and 0 is reserved for messages that await no answer,
    // so it is skipped.
    if (seq == 0)
        seq = nextSeq.fetch_add(1);
    {
        std::lock_guard<std::mutex> lock(link.mutex);
        // Set before sending: the loop thread could otherwise receive a quick answer while nothing
        // is awaited and drop it.
        link.awaitedSeq = seq;
        link.haveAnswer = false;
    }
    if (!link.connection->Send(type, 0, seq, payload))
        return false;
    std::unique_lock<std::mutex> lock(link.mutex);
    // The predicate also covers an answer or a close that came before the wait began. If both
    // happened, the answer counts.
    link.answered.wait_until(lock, deadline, [&] { return link.haveAnswer || link.closed; });
    // From here on a late answer to this request no longer matches and is dropped by OnMessage.
    link.awaitedSeq = 0;
    if (!link.haveAnswer)
        return false;
    *answer = std::move(link.answer);
    PayloadReader r(answer->payload);
    *result = r.i32();
    return r.ok();
}

// Logs in with two exchanges under one deadline: the first sends the user and a fresh nonce, the
// second a proof built from the device's reply, the password and that nonce.
bool Library::LogIn(Link& link, const std::string& user, const std::string& password,
                    devproto::Clock::time_point deadline)
{
    const devproto::Nonce clientNonce = devproto::RandomArray<devproto::kNonceSize>();
    Message answer;
    int32_t result = 0;
    if (!Request(link, MessageType::LoginBegin, devproto::LoginBeginRequest(user, clientNonce), deadline,
                 &answer, &result) ||
        result < 0)
        return false;
    PayloadReader r(answer.payload);
    // Skips the result code that Request has already read, leaving the reader at the login data.
    r.i32();
    std::vector<uint8_t> proofRequest;
    // The order matters: the proof request must be built from the first answer before the second
    // Request writes over it.
    return devproto::LoginProofRequest(r, user, password, clientNonce, &proofRequest) &&
           Request(link, MessageType::LoginProof, proofRequest, deadline, &answer, &result) && result >= 0;
}

// Tries the installation's list first, then a LAN search. On failure the address and port keep the
// caller's values; on success both are set.
bool Library::ResolveSerial(const std::string& serial, std::string* address, int* port)
{
    if (serial.empty())
        return false;
    // The installation may list where a serial lives.
    const QString listed =
        InstallSettings::value(QStringLiteral("P2PSerials/") + QString::fromStdString(serial)).toString();
    if (!listed.isEmpty()) {
        const QStringList parts = listed.trimmed().split(QLatin1Char(':'));
        uint32_t ignored = 0;
        bool portOk = parts.size() == 1;
        // An entry without a port keeps the port passed in, so "a.b.c.d" with 9000 passed in gives
        // 9000. A port of 0, one that is no number, or a second colon makes the entry invalid, and
        // the LAN search follows.
        const int listedPort = parts.size() == 2 ? parts[1].toInt(&portOk) : *port;
        if (parts.size() <= 2 && portOk && listedPort > 0 && listedPort <= 65535 &&
            devproto::ParseIPv4(parts[0].toStdString(), &ignored)) {
            *address = parts[0].toStdString();
            *port = listedPort;
            return true;
        }
        std::fprintf(stderr, "pelk: the install.ini entry of a serial is no \"a.b.c.d[:port]\"\n");
    }
    bool found = false;
    SearchFamily(kConnectWaitMs, [&](const devproto::WireSearchAnswer& a) {
        if (a.info.serial != serial)
            return false;
        *address = devproto::FormatIPv4(a.address);
        *port = a.tcpPort;
        found = true;
        // Ends the search at once instead of using up the whole wait.
        return true;
    });
    return found;
}

// Blocks the caller through TCP connect, login and, for a media link, the stream start. The link
// enters the map only after all of them succeeded, so KeepAlive does not watch it before; the
// deadline bounds these steps instead.
int32_t Library::Connect(std::string address, int port, const std::string& user, const std::string& password,
                         bool media, int channel, int streamType, void* linkUser)
{
    if (!initialised())
        return PELK_NO_LINK;
    // Taken before the TCP connect so that all steps share it. If connecting takes 1200 ms, 3800
    // ms remain for the login and the stream start.
    const auto deadline = devproto::Clock::now() + milliseconds(kConnectWaitMs);
    int32_t error = 0;
    const int fd = devproto::ConnectTcp(address, port, kConnectWaitMs, &error);
    if (fd < 0)
        return PELK_NO_LINK;

    auto link = std::make_shared<Link>();
    link->user = linkUser;
    link->media = media;
    link->lastReceiveMs = NowMs();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Cleanup may have run while the TCP connect was blocking. No connection object has taken
        // over the descriptor yet, so it is closed directly.
        if (!m_initialised) {
            ::close(fd);
            return PELK_NO_LINK;
        }
        link->number = m_nextLink++;
        link->connection = devproto::FramedConnection::Create(*m_threads.loop, fd);
    }
    // A strong pointer in the handlers would form a cycle, because the link owns the connection
    // that stores them, and the link would not be freed.
    std::weak_ptr<Link> weak = link;
    m_threads.loop->RunSync([this, link, weak] {
        link->connection->Start(
            [this, weak](Message& m) {
                if (auto l = weak.lock())
                    OnMessage(l, m);
            },
            [this, weak](const std::string&) {
                if (auto l = weak.lock())
                    OnClosed(l);
            });
    });
    // The closing flag is set before the close, so stream blocks already queued are dropped and no
    // link event is sent.
    auto fail = [&] {
        link->closing = true;
        link->connection->Close("the connect failed");
        return PELK_NO_LINK;
    };
    if (!LogIn(*link, user, password, deadline))
        return fail();
    if (media) {
        PayloadWriter start;
        start.u32(kStreamNumber).i32(channel).i32(streamType);
        Message answer;
        int32_t result = 0;
        if (!Request(*link, MessageType::StreamStart, start.take(), deadline, &answer, &result) || result < 0)
            return fail();
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_links[link->number] = link;
    }
    // A close that came earlier found this flag unset and sent no event, so the check below turns
    // it into a failed connect. A close after that check is reported as an event.
    link->up = true;
    {
        std::lock_guard<std::mutex> lock(link->mutex);
        if (link->closed) {  // dropped between the answer and now
            link->up = false;
            link->closing = true;
            std::lock_guard<std::mutex> maps(m_mutex);
            m_links.erase(link->number);
            return PELK_NO_LINK;
        }
    }
    PostEvent(link, PELK_EVENT_CONNECTED, media ? 1 : 0);
    return link->number;
}

// The entry is removed under the lock, so of two calls for the same number only one goes on and
// the other gets 0. A link that was lost stays in the map until this is called.
int32_t Library::Disconnect(int32_t number)
{
    std::shared_ptr<Link> link;
    CallbackQueue* callbacks = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_links.find(number);
        if (it == m_links.end())
            return 0;
        link = it->second;
        m_links.erase(it);
        callbacks = m_threads.callbacks.get();
    }
    // Comes before the cancel: the loop thread may still post a stream block afterwards, and the
    // queued function drops it when it sees this flag.
    link->closing = true;
    // Nothing of this link runs after this (from one of its own callbacks:
    // nothing after the running one).
    callbacks->Cancel(Tag(number));
    // Sequence 0 marks these messages as awaiting no answer.
    if (link->media)
        link->connection->Send(MessageType::StreamStop, 0, 0, PayloadWriter().u32(kStreamNumber).take());
    link->connection->Send(MessageType::Logout, 0, 0, {});
    link->connection->Finish("disconnected");
    return 1;
}

// Queues the event for the callback thread. It takes m_mutex, so callers must not hold it. The
// callback pointer is copied here, so an event already queued still goes to the old function after
// a change.
void Library::PostEvent(const std::shared_ptr<Link>& link, int32_t type, int32_t word1)
{
    PelkEventCallback callback;
    {
        std::lock_guard<std::mutex> lock(callbackMutex);
        callback = eventCallback;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!callback || !m_threads.callbacks)
        return;
    const int32_t number = link->number;
    void* user = link->user;
    m_threads.callbacks->Post(Tag(number), [callback, number, type, word1, user] {
        callback(number, type, word1, 0, user);
    });
}

void Library::OnMessage(const std::shared_ptr<Link>& link, Message& message)
{
    // Any message counts as a sign of life, including stream blocks and the answers to
    // keep-alives.
    link->lastReceiveMs = NowMs();
    if (message.isAnswer()) {
        std::lock_guard<std::mutex> lock(link->mutex);
        // The test for 0 is needed because the awaited number is also 0 while nothing is pending;
        // a keep-alive's answer would otherwise pass for a reply.
        if (message.seq != 0 && message.seq == link->awaitedSeq) {
            link->answer = std::move(message);
            link->haveAnswer = true;
            link->answered.notify_all();
        }
        return;  // a keep-alive, or late
    }
    PayloadReader r(message.payload);
    if (message.type == MessageType::Status) {
        const int32_t state = r.i32();
        if (r.ok() && state == 1)
            PostEvent(link, PELK_EVENT_GOING_DOWN, 0);
        return;
    }
    // Blocks may come before PelkSDK_ConnectStream has returned: the owner
    // gets them then too (the stream starts with its description and a key
    // frame).
    if (message.type != MessageType::StreamData || !link->media || link->closing)
        return;
    const uint32_t stream = r.u32();
    const int32_t kind = r.i32();
    std::vector<uint8_t> block = r.blob();
    // done() also rejects bytes left over after the block, so the payload must match the format
    // exactly.
    if (!r.done() || stream != kStreamNumber) {
        link->connection->Refuse(devproto::kErrProtocol, "malformed stream block");
        return;
    }
    // Posted once per link and ahead of the first block under the same tag. It is sent even when
    // no data callback is set, and may be queued before the connected event.
    if (!link->sawData) {
        link->sawData = true;
        PostEvent(link, PELK_EVENT_STREAM_DATA, 0);
    }
    PelkDataCallback callback;
    {
        std::lock_guard<std::mutex> lock(callbackMutex);
        callback = dataCallback;
    }
    if (!callback)
        return;
    const int32_t number = link->number;
    void* user = link->user;
    // Shared so that copying the queued function does not copy the block.
    auto data = std::make_shared<std::vector<uint8_t>>(std::move(block));
    std::weak_ptr<Link> weak = link;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_threads.callbacks)
        m_threads.callbacks->Post(Tag(number), [callback, number, kind, data, user, weak] {
            const auto alive = weak.lock();
            if (!alive || alive->closing)
                return;  // a link that failed to start or is being closed
            // The frame points into the block that the queued function owns, so a receiver that
            // needs the bytes after its callback returns must copy them.
            const PELK_FRAME frame{kind, reinterpret_cast<const char*>(data->data()), int32_t(data->size())};
            callback(number, &frame, user);
        });
}

// Wakes a waiting request first, so a connect in progress fails now and not at its deadline. Only
// a link that was up and was not closed from this side gets an event.
void Library::OnClosed(const std::shared_ptr<Link>& link)
{
    {
        std::lock_guard<std::mutex> lock(link->mutex);
        link->closed = true;
        link->answered.notify_all();
    }
    if (link->up && !link->closing)
        PostEvent(link, link->timedOut ? PELK_EVENT_LINK_TIMEOUT : PELK_EVENT_LINK_LOST, 0);
}

void Library::KeepAlive()
{
    // Works on a copy because closing a link can lead to OnClosed and PostEvent, which takes
    // m_mutex.
    std::vector<std::shared_ptr<Link>> links;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const auto& l : m_links)
            links.push_back(l.second);
    }
    const int64_t now = NowMs();
    for (const auto& link : links) {
        // Closed links stay in the map until their owner disconnects them.
        if (link->connection->closed())
            continue;
        if (now - link->lastReceiveMs > kSilenceLimitMs) {
            link->timedOut = true;
            link->connection->Close("the device stopped answering");
        } else {
            link->connection->Send(MessageType::KeepAlive, 0, 0, {});
        }
    }
}

PELK_SEARCH_RECORD MakeSearchRecord(const devproto::WireSearchAnswer& a)
{
    PELK_SEARCH_RECORD record;
    // Clears the whole record, padding and fields not set below included, before it goes to the
    // caller.
    std::memset(&record, 0, sizeof record);
    CopyText(record.Serial, sizeof record.Serial, a.info.serial);
    CopyText(record.Name, sizeof record.Name, a.info.name);
    CopyText(record.Address, sizeof record.Address, devproto::FormatIPv4(a.address));
    CopyText(record.Mac, sizeof record.Mac, a.info.mac);
    record.Port = a.tcpPort;
    record.HttpPort = a.httpPort;
    // Both kinds are added up: 4 analog and 16 digital channels give 20.
    record.Channels = a.info.analogChannels + a.info.digitalChannels;
    record.DeviceType = a.info.deviceType;
    record.Mask = a.mask;
    record.Gateway = a.gateway;
    return record;
}

// Returns once the new search is running, but first waits for an earlier one to end, up to its
// 1500 ms. Holding the mutex throughout keeps two callers from replacing the thread object at
// once.
int32_t Library::StartSearch()
{
    std::lock_guard<std::mutex> searchLock(m_searchMutex);
    if (!initialised())
        return 0;
    // Searches run one after the other, so their records and end marks reach
    // the callback in the order the searches were started.
    if (m_search.joinable())
        m_search.join();
    m_search = std::thread([this] {
        // The callback is looked up for every record, so a change during a search applies from the
        // next record. The record lives only as long as its queued function, and the receiver must
        // copy what it keeps.
        auto deliver = [this](std::shared_ptr<PELK_SEARCH_RECORD> record) {
            PelkSearchCallback callback;
            {
                std::lock_guard<std::mutex> lock(callbackMutex);
                callback = searchCallback;
            }
            std::lock_guard<std::mutex> lock(m_mutex);
            if (callback && m_threads.callbacks)
                m_threads.callbacks->Post(kSearchTag, [callback, record] { callback(record.get()); });
        };
        SearchFamily(kSearchWaitMs, [&](const devproto::WireSearchAnswer& a) {
            deliver(std::make_shared<PELK_SEARCH_RECORD>(MakeSearchRecord(a)));
            // False keeps the search going, so every family-5 device that answers is delivered.
            return false;
        });
        // The null record is the end mark. It is sent even when nothing was found.
        deliver(nullptr);
    });
    return 1;
}

// Takes the member to set as a pointer to member, so one function serves all four setters under
// the same lock. Callbacks already queued keep the pointer they were posted with.
template <typename Callback>
void SetCallback(Callback Library::*slot, Callback callback)
{
    Library& l = Library::Instance();
    std::lock_guard<std::mutex> lock(l.callbackMutex);
    l.*slot = callback;
}

}  // namespace

// The record crosses the C interface, so its layout must not shift. The two checks leave 24 bytes
// from the port to the end.
static_assert(sizeof(PELK_SEARCH_RECORD) == 172, "search record size");
static_assert(offsetof(PELK_SEARCH_RECORD, Port) == 148, "search record port");

extern "C" {

int32_t PelkSDK_Init(int32_t) { return Library::Instance().Init(); }

void PelkSDK_Cleanup(void) { Library::Instance().Cleanup(); }

void PelkSDK_SetEventCallback(PelkEventCallback callback) { SetCallback(&Library::eventCallback, callback); }
void PelkSDK_SetDataCallback(PelkDataCallback callback) { SetCallback(&Library::dataCallback, callback); }
void PelkSDK_SetTalkCallback(PelkTalkCallback callback) { SetCallback(&Library::talkCallback, callback); }
void PelkSDK_SetSearchCallback(PelkSearchCallback callback) { SetCallback(&Library::searchCallback, callback); }

int32_t PelkSDK_Connect(const char* target, int32_t port, int32_t mode, const char* user, const char* password,
                        int32_t targetKind, void* linkUser)
{
    if (!target || !user || mode != PELK_MODE_CONTROL)
        return PELK_NO_LINK;
    Library& l = Library::Instance();
    // Checked before the serial is resolved, so a library that is not initialised fails at once
    // instead of searching the LAN first.
    if (!l.initialised())
        return PELK_NO_LINK;
    std::string address = target;
    // A port of 0 or less selects the default. For a serial this is only the fallback, as a listed
    // port or the one the device reports replaces it.
    int linkPort = port > 0 ? port : devproto::kDefaultTcpPort;
    if (targetKind == PELK_TARGET_CLOUD && !Library::ResolveSerial(target, &address, &linkPort))
        return PELK_NO_LINK;
    if (targetKind != PELK_TARGET_CLOUD && targetKind != PELK_TARGET_ADDRESS)
        return PELK_NO_LINK;
    return l.Connect(address, linkPort, user, password ? password : "", false, 0, 0, linkUser);
}

// Opens a link of its own, with a separate login, for one stream. The address must be an address
// and not a serial, and the number returned is released with PelkSDK_Disconnect like that of a
// control link.
int32_t PelkSDK_ConnectStream(const char* address, int32_t port, const char* user, const char* password,
                              int32_t channel, int32_t streamType, void* linkUser)
{
    if (!address || !user || channel < 0 || streamType < 0 || streamType > 1)
        return PELK_NO_LINK;
    return Library::Instance().Connect(address, port > 0 ? port : devproto::kDefaultTcpPort, user,
                                       password ? password : "", true, channel, streamType, linkUser);
}

int32_t PelkSDK_Disconnect(int32_t link) { return Library::Instance().Disconnect(link); }

int32_t PelkSDK_StartSearch(int32_t) { return Library::Instance().StartSearch(); }

int32_t PelkSDK_GetRemoteRecFileList(int32_t, int32_t, uint32_t, uint32_t, void*, int32_t) { return 0; }

}  // extern "C"
