#pragma once
// Inside of Brisca: one socket loop thread for all links, which also hands
// live stream data to its callback; one callback thread per login for
// playback and download data, alarms and talk audio; and one notice thread
// for disconnections, status notices, upgrade progress and search results.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ClientThreads.h"
#include "DeviceProtocol.h"
#include "FramedConnection.h"
#include "PollLoop.h"
#include "SearchRoad.h"
#include "brisca.h"

namespace brisca {

using devproto::CallbackQueue;

using devproto::Message;
using devproto::MessageType;

void SetLastError(int32_t error);
int32_t LastError();

// The answer to one request: its result word and the rest of its payload.
struct Answer {
    int32_t result = BRISCA_ERR_TIMEOUT;
    Message message;
    size_t bodyOffset = 4;  // payload bytes after the result word
    devproto::PayloadReader body() const
    {
        return devproto::PayloadReader(message.payload.data() + bodyOffset,
                                       message.payload.size() - bodyOffset);
    }
};

struct Pending {
    bool done = false;
    Answer answer;
};

enum class StreamKind { Live, Playback, Download };

// The data road of one live stream: the socket loop calls the data callback
// with the bytes it read, under no lock of the library. The first frame of a
// socket-loop round enters the gate (its one lock of the round), the round's
// end leaves it; Close marks the stream closed and waits while the gate is
// entered (not from the socket loop), so no callback runs after it returns.
class StreamGate {
public:
    void SetCallback(Brisca_RealDataCallback callback, void* user);
    // Socket loop thread; `block` holds the bytes (Brisca_HoldRealData), or
    // null. Frames before the callback is set are kept (the key frame) and
    // delivered first. The callback of the round's first frame serves the
    // round.
    void Deliver(int32_t handle, int32_t dataType, const uint8_t* data, uint32_t size,
                 devproto::SharedBlock* block);
    // Socket loop thread, at the end of a round.
    void Leave();
    void Close();

private:
    std::mutex m_mutex;
    std::condition_variable m_idle;
    Brisca_RealDataCallback m_callback = nullptr;
    void* m_user = nullptr;
    std::atomic<bool> m_closed{false};
    std::thread::id m_running;  // the socket loop while it has entered the gate
    std::vector<std::pair<int32_t, std::vector<uint8_t>>> m_early;
    // Socket loop thread only: the round's callback once entered.
    bool m_entered = false;
    Brisca_RealDataCallback m_roundCallback = nullptr;
    void* m_roundUser = nullptr;
};

// The C calls Brisca_HoldRealData and Brisca_ReleaseRealData.
void* HoldDeliveredData(const uint8_t* data, size_t size);
void ReleaseDeliveredData(void* hold);

struct Stream {
    int32_t handle = 0;
    int32_t login = 0;
    uint32_t deviceId = 0;  // the device's number for the stream
    StreamKind kind = StreamKind::Live;
    Brisca_RealDataCallback data = nullptr;
    void* dataUser = nullptr;
    Brisca_ProgressCallback progress = nullptr;
    void* progressUser = nullptr;
    FILE* file = nullptr;   // download target
    // Frames that came before the data callback was set, delivered first.
    std::vector<std::pair<int32_t, std::shared_ptr<std::vector<uint8_t>>>> early;
    std::shared_ptr<StreamGate> gate;  // live streams
};

struct Talk {
    int32_t handle = 0;
    int32_t login = 0;
    uint32_t deviceId = 0;
    Brisca_TalkCallback callback = nullptr;
    void* user = nullptr;
};

// One login: one TCP link to the device.
class Link {
public:
    Link(int32_t handle, std::string address, int port)
        : handle(handle), address(std::move(address)), port(port) {}

    const int32_t handle;
    const std::string address;
    const int port;
    std::shared_ptr<devproto::FramedConnection> connection;
    CallbackQueue callbacks;

    std::atomic<bool> loggedIn{false};
    std::atomic<bool> closing{false};  // our own logout: no disconnection notice
    std::atomic<bool> dead{false};
    // What waiting requests fail with once the link is gone.
    std::atomic<int32_t> deadResult{BRISCA_ERR_TIMEOUT};
    std::atomic<bool> alarmsOn{false};
    std::atomic<int64_t> lastReceiveMs{0};

    // Sends a request and waits for its answer; result BRISCA_ERR_TIMEOUT when
    // none comes within waitMs or the link drops.
    Answer Request(MessageType type, const std::vector<uint8_t>& payload, int waitMs);
    void OnAnswer(Message& message);
    void FailAll();

    // The live streams of the link, for the socket loop (the link's own lock,
    // never the library's).
    void AddLive(int32_t stream, std::shared_ptr<StreamGate> gate);
    std::shared_ptr<StreamGate> TakeLive(int32_t stream);
    std::shared_ptr<StreamGate> FindLive(int32_t stream);

private:
    std::mutex m_mutex;
    std::condition_variable m_answered;
    std::map<uint32_t, std::shared_ptr<Pending>> m_pending;
    uint32_t m_nextSeq = 1;
    std::mutex m_liveMutex;
    std::map<int32_t, std::shared_ptr<StreamGate>> m_live;
};

class Library {
public:
    static Library& Instance();

    int Init(Brisca_DisconnectCallback callback, void* user);
    void Cleanup();
    bool initialised() const { return m_initialised; }

    void SetMessageCallback(Brisca_MessageCallback callback, void* user);
    void SetStatusCallback(Brisca_StatusCallback callback, void* user);
    void SetConnectTime(int waitMs, int tries);
    int connectWaitMs() const { return m_connectWaitMs; }

    int32_t Login(const char* addressOrSerial, int port, const char* user, const char* password,
                  BRISCA_DEVICEINFO* info, int32_t* error, int kind);
    int Logout(int32_t login);

    // A request on a login's link; fails with BRISCA_ERR_NO_HANDLE for an
    // unknown login and BRISCA_ERR_TIMEOUT for a dropped one.
    Answer Call(int32_t login, MessageType type, const std::vector<uint8_t>& payload, int waitMs);

    int32_t OpenStream(int32_t login, StreamKind kind, const std::vector<uint8_t>& request,
                       MessageType requestType, const Stream& callbacks);
    bool SetStreamCallback(int32_t stream, Brisca_RealDataCallback callback, void* user);
    // Stops the stream at the device and waits out its callbacks.
    int CloseStream(int32_t stream, StreamKind kind);
    int32_t PlaybackControl(int32_t stream, int32_t action, int32_t value);

    int32_t StartTalk(int32_t login, Brisca_TalkCallback callback, void* user);
    int SendTalk(int32_t talk, const char* buf, int32_t len);
    int32_t StopTalk(int32_t talk);

    int32_t Upgrade(int32_t login, const char* path, Brisca_UpgradeCallback callback, void* user);
    int32_t UpgradeState(int32_t upgrade);
    int CloseUpgrade(int32_t upgrade);

    int SetAlarms(int32_t login, bool on);

    void SetRoundEndCallback(Brisca_RoundEndCallback callback, void* user);

    // The notice thread, for search results.
    CallbackQueue* notices() { return m_threads.callbacks.get(); }

private:
    Library() = default;
    std::shared_ptr<Link> FindLink(int32_t login);
    int32_t NewHandle() { return m_nextHandle.fetch_add(1); }
    std::shared_ptr<Link> Connect(const std::string& address, int port, int32_t* error);
    void OnMessage(const std::shared_ptr<Link>& link, Message& message);
    void OnLinkClosed(const std::shared_ptr<Link>& link, const std::string& reason);
    void KeepAlive();
    void CancelStreamsOf(int32_t login);
    // Socket loop: the live data of a message, and the end of a round.
    // False when the stream is no live stream of the link.
    bool DeliverLive(const std::shared_ptr<Link>& link, int32_t handle, int32_t dataType, const uint8_t* data,
                     uint32_t size, devproto::SharedBlock* block);
    void EndRound();

    std::mutex m_mutex;  // guards the maps and the callbacks
    bool m_initialised = false;
    devproto::ClientThreads m_threads;  // socket loop and notice thread
    Brisca_DisconnectCallback m_disconnect = nullptr;
    void* m_disconnectUser = nullptr;
    Brisca_MessageCallback m_message = nullptr;
    void* m_messageUser = nullptr;
    Brisca_StatusCallback m_status = nullptr;
    void* m_statusUser = nullptr;
    Brisca_RoundEndCallback m_roundEnd = nullptr;
    void* m_roundEndUser = nullptr;
    // Socket loop thread only: the live streams that got data this round.
    struct RoundStream {
        int32_t login;
        int32_t stream;
        std::shared_ptr<StreamGate> gate;  // null: not a live stream of that login
    };
    std::vector<RoundStream> m_round;
    bool m_roundDelivered = false;
    int m_connectWaitMs = 5000;
    int m_connectTries = 1;
    std::atomic<int32_t> m_nextHandle{1};
    std::map<int32_t, std::shared_ptr<Link>> m_links;
    std::map<int32_t, Stream> m_streams;
    std::map<int32_t, Talk> m_talks;
    struct UpgradeRun {
        int32_t state = BRISCA_UPGRADE_SENDING;
        int32_t login = 0;
        int32_t total = 0;
        Brisca_UpgradeCallback callback = nullptr;
        void* user = nullptr;
    };
    std::map<int32_t, UpgradeRun> m_upgrades;  // by upgrade handle
    // The device's word on the firmware it writes (socket loop thread).
    void OnUpgradeWritten(int32_t login, int32_t upgrade, int32_t value);
};

// Tags of the callback queues: the kind in the top bits, the handle below.
inline uint64_t StreamTag(int32_t handle) { return (1ull << 40) | uint32_t(handle); }
inline uint64_t LoginTag(int32_t handle) { return (2ull << 40) | uint32_t(handle); }
inline uint64_t TalkTag(int32_t handle) { return (3ull << 40) | uint32_t(handle); }
inline uint64_t UpgradeTag(int32_t handle) { return (4ull << 40) | uint32_t(handle); }
constexpr uint64_t kNoticeTag = 4ull << 40;

// LAN search and network change (BriscaSearch.cpp).
using devproto::SearchLan;  // SearchRoad.h
void FillSearchEntry(const devproto::WireSearchAnswer& answer, BRISCA_SEARCH_ENTRY* entry);
int32_t SetNetworkByBroadcast(const BRISCA_NETCONFIG& config, int waitMs);

// Copies a text into a fixed field, cut at the field and zero-terminated.
void CopyText(char* field, size_t size, const std::string& text);

}  // namespace brisca
