/*
 * Runs P2P devices through the function table m_sdk and turns the library's link numbers into
 * login and stream handles. ConnectDevice and ConnectChanel open links and note them in m_links;
 * the library then calls back into static relays. OnData passes frames to the stream's registered
 * target, OnEvent turns a lost link into a posted message, and OnSearch feeds the search that
 * SearchLanDevice is waiting for. Relays may run while a slot is working, so links, stream starts
 * and search results each have their own mutex.
 */
#include "PelkConnect.h"

#include <QDebug>

#include <arpa/inet.h>
#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>

#include "AppThread.h"
#include "DataCenter.h"
#include "MessageCodes.h"
#include "ModuleMessage.h"

namespace {

// Reachability word of a device record (see Tessel_DeviceInfo).
constexpr int32_t kReachabilityEcho = 0;
constexpr int32_t kReachabilityNoEcho = 2;

const char kRecordListFunction[] = "PelkSDK_GetRemoteRecFileList";
const char kNoMac[] = "00:00:00:00:00:00";

// The one connection whose search relay gets the library's records (the
// search callback carries no user value).
std::atomic<PelkConnect*> g_searchOwner{nullptr};

template <size_t N>
std::string FieldText(const char (&field)[N])
{
    // The length is bounded by the array, so a field filled to its last byte without a terminator
    // is read correctly.
    return std::string(field, strnlen(field, N));
}

template <size_t D>
void CopyText(char (&dst)[D], const char* src, size_t srcSize)
{
    // Clearing the whole array first supplies the terminator. The copy is bounded on both sides:
    // the source need not be terminated within srcSize, and a text longer than D - 1 is cut.
    std::memset(dst, 0, D);
    std::memcpy(dst, src, std::min(strnlen(src, srcSize), D - 1));
}

void FormatAddress(char (&dst)[16], uint32_t networkOrder)
{
    in_addr a{};
    a.s_addr = networkOrder;
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &a, text, sizeof text);
    CopyText(dst, text, sizeof text);
}

void FillLanRecord(const PELK_SEARCH_RECORD& r, Tessel_LanDeviceInfo* record)
{
    *record = Tessel_LanDeviceInfo();
    CopyText(record->DevName, r.Name, sizeof r.Name);
    CopyText(record->Adress, r.Address, sizeof r.Address);
    FormatAddress(record->SubMask, r.Mask);
    FormatAddress(record->GateWay, r.Gateway);
    CopyText(record->Clound, r.Serial, sizeof r.Serial);
    // A device that reports no MAC gets the all-zero text, so the field is not left empty.
    if (strnlen(r.Mac, sizeof r.Mac) == 0)
        CopyText(record->MAC, kNoMac, sizeof kNoMac);
    else
        CopyText(record->MAC, r.Mac, sizeof r.Mac);
    record->Port = r.Port;
    record->SearchWords[0] = r.DeviceType;
    record->SearchWords[2] = r.Channels;
    record->SearchWords[5] = r.HttpPort;
    record->SearchWords[6] = DEV_FAC_P2P;
}

// The loaded library itself, found through one of its functions.
void* OpenLoadedLibrary()
{
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&PelkSDK_Init), &info) || !info.dli_fname)
        return nullptr;
    // RTLD_NOLOAD gives a handle only to a library that is already in the process and never loads
    // a second copy. It still adds a reference, which the destructor gives back with dlclose.
    return dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD);
}

}  // namespace

PelkConnect::PelkConnect(const PelkApi& sdk, MessagePoster poster)
    : m_sdk(sdk), m_post(poster ? std::move(poster) : MessagePoster([](ClientMessage& m) { PostClientMessage(m); }))
{
    qDebug("PelkConnect Create");
    // A failed Init does not stop construction. The connecting, disconnecting and search slots
    // test m_initialised and refuse instead.
    m_initialised = m_sdk.Init(PELK_DEFAULT_FLAGS) != 0;
    if (!m_initialised)
        qDebug("PelkConnect: the P2P library did not initialise");
    // The newest object takes over the search records. It does so before the search callback is
    // registered, so that the relay finds an owner.
    g_searchOwner = this;
    m_sdk.SetEventCallback(&PelkConnect::OnEvent);
    m_sdk.SetDataCallback(&PelkConnect::OnData);
    m_sdk.SetTalkCallback(&PelkConnect::OnTalk);
    m_sdk.SetSearchCallback(&PelkConnect::OnSearch);
}

PelkConnect::~PelkConnect()
{
    if (m_initialised) {
        m_sdk.Cleanup();  // no relay runs after this
        m_initialised = false;
    }
    // The owner is cleared only if it is still this object, so a newer connection that has taken
    // over keeps its records. A failed exchange overwrites its first argument, hence the local
    // copy of the pointer.
    PelkConnect* self = this;
    g_searchOwner.compare_exchange_strong(self, nullptr);
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_library)
        dlclose(m_library);
}

int32_t PelkConnect::SessionKindOf(int32_t kind)
{
    // PELK_FRAME_LAST is treated as ordinary video, and a kind without a case keeps the library's
    // number.
    switch (kind) {
    case PELK_FRAME_KEY:
        return 0;
    case PELK_FRAME_VIDEO:
    case PELK_FRAME_LAST:
        return 1;
    case PELK_FRAME_AUDIO:
        return 2;
    default:
        return kind;
    }
}

// --- Relays -----------------------------------------------------------------------

void PelkConnect::OnEvent(int32_t link, int32_t type, int32_t, int32_t, void* self)
{
    qDebug("PelkEventCallback type = %d, linkID = %d", type, link);
    if ((type == PELK_EVENT_LINK_LOST || type == PELK_EVENT_LINK_TIMEOUT) && self)
        static_cast<PelkConnect*>(self)->ReconnectChannel(link);
}

void PelkConnect::OnData(int32_t link, const PELK_FRAME* frame, void* self)
{
    if (!frame || !self)
        return;
    auto* connection = static_cast<PelkConnect*>(self);
    const int32_t stream = StreamHandleOf(link);
    StreamTarget target;
    // The first lookup takes no start mutex, so running streams are not held up while another one
    // starts. On a miss the relay waits until ConnectChanel has registered its target and looks
    // again, which saves the first frames of a new stream. This needs ConnectStream not to wait
    // for the relay in turn.
    if (connection->FindHandle(stream, &target) != 0) {
        // A stream that is starting gets its entry under this mutex.
        std::lock_guard<std::mutex> starting(connection->m_streamStartMutex);
        if (connection->FindHandle(stream, &target) != 0)
            return;
    }
    if (target.callback && target.user)
        target.callback(stream, SessionKindOf(frame->kind), reinterpret_cast<const uint8_t*>(frame->buf),
                        frame->len, target.user);
}

// StartTalk answers 0 without asking the library, so talk data has no receiver here and is
// dropped.
void PelkConnect::OnTalk(int32_t, const char*, int32_t, void*) {}

void PelkConnect::OnSearch(const PELK_SEARCH_RECORD* record)
{
    if (PelkConnect* owner = g_searchOwner.load())
        owner->OnSearchRecord(record);
}

// A null record is the library's end mark for one search. Suppose search 1 timed out and search 2
// is waiting: m_searchesFinished is 0 and m_collecting is 2, so late records of search 1 are
// dropped. Its end mark raises the count to 1, and from then on records match search 2 and are
// kept.
void PelkConnect::OnSearchRecord(const PELK_SEARCH_RECORD* record)
{
    std::lock_guard<std::mutex> lock(m_searchMutex);
    if (!record) {
        ++m_searchesFinished;
        m_searchEnded.notify_all();
        return;
    }
    // Records belong to the oldest search that has not ended; only those of
    // the search being waited for are kept.
    if (m_searchesFinished + 1 == m_collecting)
        m_searchResults.push_back(*record);
}

// --- Slots ------------------------------------------------------------------------

int32_t PelkConnect::ConnectDevice(Tessel_DeviceInfo device, Tessel_DeviceInfo* result)
{
    if (!m_initialised)
        return 0;
    const std::string user = FieldText(device.UserName);
    const std::string password = FieldText(device.PassWord);
    int32_t link = PELK_NO_LINK;
    // A device that answers on the network is reached by its address, one that does not by the
    // text in Clound through the cloud. Any other Reachability value returns 0 without a try.
    if (device.Reachability == kReachabilityEcho)
        link = m_sdk.Connect(FieldText(device.Adress).c_str(), device.Port, PELK_MODE_CONTROL, user.c_str(),
                             password.c_str(), PELK_TARGET_ADDRESS, this);
    else if (device.Reachability == kReachabilityNoEcho)
        link = m_sdk.Connect(FieldText(device.Clound).c_str(), device.Port, PELK_MODE_CONTROL, user.c_str(),
                             password.c_str(), PELK_TARGET_CLOUD, this);
    else
        return 0;
    if (link == PELK_NO_LINK || link < 0)
        return 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The stored value is the login handle, one more than the link number. ReconnectChannel
        // uses it to get from a link back to its key.
        m_links.emplace(device.ID * kDeviceKeyFactor, LoginHandleOf(link));
    }
    if (result)
        result->LoginState = LOGIN_STATE_LOGGED_IN;
    qDebug("PelkConnect::ConnectDevice, ID=%d, LoginID=%d", device.ID, LoginHandleOf(link));
    return LoginHandleOf(link);
}

bool PelkConnect::DisconnectDevice(int32_t loginHandle)
{
    if (!m_initialised)
        return false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Every login entry with this handle goes. The test of the key's sign leaves entries with
        // negative keys alone, even if their value is the same.
        for (auto it = m_links.begin(); it != m_links.end();)
            it = it->first >= 0 && it->second == loginHandle ? m_links.erase(it) : std::next(it);
    }
    // The entry is gone before the library disconnects, so a loss event caused by our own call
    // finds no key and posts nothing. m_mutex is free by now because that event's relay takes it.
    return m_sdk.Disconnect(loginHandle - 1) != 0;
}

int32_t PelkConnect::ConnectChanel(int32_t loginHandle, int32_t channel, int32_t streamType, quintptr,
                                   StreamDataCallback callback, void* user)
{
    if (!m_initialised)
        return 0;
    Tessel_DeviceInfo device{};
    bool found = false;
    // A stream opens a link of its own with the device's address and password, so the login handle
    // serves only to find the device record. The first match wins.
    for (const Tessel_DeviceInfo& d : CDataCenter::Instance()->CopyAllDevices())
        if (d.DevFac == DEV_FAC_P2P && d.LoginHandle == loginHandle) {
            device = d;
            found = true;
            break;
        }
    if (!found) {
        qDebug("PelkConnect::ConnectChanel, no device has the login %d", loginHandle);
        return 0;
    }
    // Held from before the library starts the stream until SetHandle has run; OnData waits on it
    // when a frame comes before its target.
    std::lock_guard<std::mutex> starting(m_streamStartMutex);
    const int32_t link =
        m_sdk.ConnectStream(FieldText(device.Adress).c_str(), device.Port, FieldText(device.UserName).c_str(),
                            FieldText(device.PassWord).c_str(), channel, streamType, this);
    if (link == PELK_NO_LINK || link < 0)
        return 0;
    const int32_t stream = StreamHandleOf(link);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The link is noted under the stream's channel key, where DisconnectChannel looks for it.
        m_links.emplace(ChannelKeyOf(stream), LoginHandleOf(link));
    }
    SetHandle(stream, StreamTarget{callback, user});
    qDebug("PelkConnect::ConnectChanel, ID=%d, playHandle=%d", loginHandle, stream);
    return stream;
}

bool PelkConnect::DisconnectChannel(int32_t streamHandle, int32_t, int32_t)
{
    if (!m_initialised)
        return false;
    // A stream without an entry keeps PELK_NO_LINK, so the call returns false without reaching the
    // library, though its target is still erased. As with logins, the entry goes first and the
    // library is called with m_mutex free.
    int32_t link = PELK_NO_LINK;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_links.find(ChannelKeyOf(streamHandle));
        if (it != m_links.end()) {
            link = it->second - 1;
            m_links.erase(it);
        }
    }
    qDebug("DisconnectChannel %d", streamHandle);
    EraseHandle(streamHandle);
    return link != PELK_NO_LINK && m_sdk.Disconnect(link) != 0;
}

// No link is reopened here. The stream's target is dropped and the loss is posted as a message, so
// that the receiver can decide what to do. The m_links entry stays until one of the disconnect
// slots removes it.
void PelkConnect::ReconnectChannel(int32_t link)
{
    qDebug("ReconnectChannel %d", link);
    int32_t key = 0;
    bool found = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const auto& entry : m_links)
            if (entry.second == LoginHandleOf(link)) {
                key = entry.first;
                found = true;
                break;
            }
    }
    EraseHandle(StreamHandleOf(link));
    if (!found)
        return;  // disconnected by us meanwhile: nobody to tell
    ClientMessage message;
    message.words[kWordCode] = MC_P2P_LINK_LOST;
    message.words[kWordKind] = MSG_EVENT;
    // The key shows what was lost: a login has its device ID times kDeviceKeyFactor, a stream its
    // channel key.
    message.words[10] = key;
    message.words[11] = LoginHandleOf(link);
    m_post(message);
}

bool PelkConnect::SearchLanDevice(Tessel_LanDeviceInfo* records, int32_t, int32_t* count, int32_t waitMs)
{
    // The count is zeroed on refusal too, so a caller that reads only the count sees no records.
    if (!m_initialised || !records || !count) {
        if (count)
            *count = 0;
        return false;
    }
    // A second caller waits here until the first search has returned, because m_searchResults and
    // m_collecting serve one search at a time.
    std::lock_guard<std::mutex> oneAtATime(m_searchCallMutex);
    uint64_t mine;
    {
        std::lock_guard<std::mutex> lock(m_searchMutex);
        m_searchResults.clear();
        // The search gets its number before StartSearch is called, so records that arrive during
        // that call are already kept.
        mine = ++m_searchesStarted;
        m_collecting = mine;
    }
    const bool started = m_sdk.StartSearch(0) != 0;
    std::vector<PELK_SEARCH_RECORD> results;
    {
        std::unique_lock<std::mutex> lock(m_searchMutex);
        // A negative wait counts as 0. Running out of time is no failure: the records collected so
        // far are returned with true. A search that did not start gives its number back, or
        // m_searchesFinished would lag behind all later numbers and each search would wait its
        // full time.
        if (started)
            m_searchEnded.wait_for(lock, std::chrono::milliseconds(std::max(waitMs, 0)),
                                   [&] { return m_searchesFinished >= mine; });
        else
            --m_searchesStarted;  // no end mark will come for it
        // Search numbers start at 1, so with 0 here no record matches and late ones are dropped
        // until the next search.
        m_collecting = 0;
        results.swap(m_searchResults);
    }
    // Records beyond the caller's capacity are dropped, and a negative capacity counts as 0.
    const int32_t found = std::min(int32_t(results.size()), std::max(*count, 0));
    for (int32_t i = 0; i < found; ++i)
        FillLanRecord(results[size_t(i)], &records[i]);
    *count = found;
    return started;
}

int32_t PelkConnect::GetRecordFileList(RecordFileQuery, RecordListCallback, void*)
{
    // This only looks up the library's list function and keeps its address for recordListEntry.
    // The query is not sent, the callback is not called and the answer is 0. The library handle is
    // opened once and reused, and a missing function leaves the entry null.
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_library)
        m_library = OpenLoadedLibrary();
    m_recordListEntry = m_library ? dlsym(m_library, kRecordListFunction) : nullptr;
    return 0;
}

void* PelkConnect::recordListEntry() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_recordListEntry;
}

// --- Slots the P2P devices do not have ----------------------------------------------

int32_t PelkConnect::GetConfig(int32_t, int32_t, int32_t, int32_t, void*, int32_t, int32_t* returned)
{
    // The returned size is set to 0, so the caller does not take its buffer for filled.
    if (returned)
        *returned = 0;
    return 0;
}
int32_t PelkConnect::SetConfig(int32_t, int32_t, int32_t, int32_t, const void*, int32_t) { return 0; }
bool PelkConnect::ReservedCommand(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) { return false; }
int32_t PelkConnect::ForwardCommand(int32_t, int32_t, int32_t) { return 0; }
int32_t PelkConnect::PTZControl(int32_t, int32_t, int32_t, const PtzParams*, const uint8_t*, int32_t, int32_t)
{
    return 0;
}
int32_t PelkConnect::StartTalk(int32_t, int32_t, TalkDataCallback, void*) { return 0; }
int32_t PelkConnect::StopTalk(int32_t, int32_t) { return 0; }
bool PelkConnect::SendTalkData(int32_t, const char*, int32_t) { return false; }
// As in the other refused slots, the callbacks are neither kept nor called.
int32_t PelkConnect::PlayBackByFile(int32_t, int32_t, const RecordFileRow*, TransferProgressCallback,
                                    StreamDataCallback, void*)
{
    return 0;
}
int32_t PelkConnect::DownloadByFile(int32_t, int32_t, const RecordFileRow*, const char*,
                                    TransferProgressCallback, void*)
{
    return 0;
}
int32_t PelkConnect::PlayBackByTime(int32_t, int32_t, uint32_t, uint32_t, TransferProgressCallback,
                                    StreamDataCallback, void*, int32_t)
{
    return 0;
}
int32_t PelkConnect::PausePlayback(int32_t, int32_t, int32_t, bool) { return 0; }
bool PelkConnect::StopPlayBack(int32_t, int32_t, int32_t) { return false; }
bool PelkConnect::StopDownload(int32_t, int32_t, int32_t) { return false; }
int32_t PelkConnect::PlayBackControl(int32_t, int32_t, int32_t, int32_t, int32_t) { return 0; }
int32_t PelkConnect::SyncDeviceTime(int32_t) { return 0; }
int32_t PelkConnect::StartUpgrade(int32_t, UpgradeProgressCallback, const char*, void*) { return 0; }
int32_t PelkConnect::GetUpgradeState(int32_t) { return -1; }
bool PelkConnect::CloseUpgradeHandle(int32_t) { return false; }
bool PelkConnect::SetLanDeviceNetwork(const ModifyIpRequest*) { return false; }
bool PelkConnect::SetOnOff(int32_t, bool) { return false; }
int32_t PelkConnect::GetConfigEx(int32_t, const void*, void*, int32_t, int32_t) { return 0; }
bool PelkConnect::RebootDevice(int32_t) { return false; }
// Registered callbacks are ignored: a lost link is announced only by the message that
// ReconnectChannel posts.
void PelkConnect::SetStatusCallback(int32_t, StatusCallback, void*) {}
