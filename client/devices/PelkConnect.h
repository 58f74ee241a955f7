#pragma once
// The connection of device family 5, over the P2P library PelkSDK: logins
// (by address or by cloud serial), live streams and the LAN search; every
// other slot answers as not supported. A link is the library's connection to
// a device; the link table keeps them, and a link the library reports lost
// becomes client message 701 for the login module (ReconnectChannel).
//
// Handles: login handle = link + 1; stream handle = link + 1 + 100000, so the
// two never meet. The library's relays run on its own thread.
//
// PelkSDK is one library per process: only one PelkConnect may exist at a
// time (the factory's singleton; tests make their own).

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <vector>

#include "ModuleMessage.h"
#include "SocketInterFace.h"
#include "pelk.h"

// The calls PelkConnect makes into PelkSDK, as one table. A default table
// calls the library itself; tests wrap entries to see what reaches it.
struct PelkApi {
    decltype(&PelkSDK_Init) Init = &PelkSDK_Init;
    decltype(&PelkSDK_Cleanup) Cleanup = &PelkSDK_Cleanup;
    decltype(&PelkSDK_SetEventCallback) SetEventCallback = &PelkSDK_SetEventCallback;
    decltype(&PelkSDK_SetDataCallback) SetDataCallback = &PelkSDK_SetDataCallback;
    decltype(&PelkSDK_SetTalkCallback) SetTalkCallback = &PelkSDK_SetTalkCallback;
    decltype(&PelkSDK_SetSearchCallback) SetSearchCallback = &PelkSDK_SetSearchCallback;
    decltype(&PelkSDK_Connect) Connect = &PelkSDK_Connect;
    decltype(&PelkSDK_ConnectStream) ConnectStream = &PelkSDK_ConnectStream;
    decltype(&PelkSDK_Disconnect) Disconnect = &PelkSDK_Disconnect;
    decltype(&PelkSDK_StartSearch) StartSearch = &PelkSDK_StartSearch;
};

class PelkConnect : public ISocketInterFace {
public:
    // Where ReconnectChannel's client message goes; empty: PostClientMessage.
    using MessagePoster = std::function<void(ClientMessage&)>;

    explicit PelkConnect(const PelkApi& sdk = PelkApi(), MessagePoster poster = MessagePoster());
    ~PelkConnect() override;

    // By the record's Reachability word: 0 by address and port, 2 by cloud
    // serial; any other word is not connected (0). Writes LoginState 1 into
    // `result` on success.
    int32_t ConnectDevice(Tessel_DeviceInfo device, Tessel_DeviceInfo* result) override;
    bool DisconnectDevice(int32_t loginHandle) override;
    int32_t ConnectChanel(int32_t loginHandle, int32_t channel, int32_t streamType,
                          quintptr windowHandle, StreamDataCallback callback, void* user) override;
    bool DisconnectChannel(int32_t streamHandle, int32_t, int32_t) override;
    int32_t GetConfig(int32_t, int32_t, int32_t, int32_t, void*, int32_t, int32_t*) override;
    int32_t SetConfig(int32_t, int32_t, int32_t, int32_t, const void*, int32_t) override;
    bool ReservedCommand(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) override;
    int32_t ForwardCommand(int32_t, int32_t, int32_t) override;
    int32_t PTZControl(int32_t, int32_t, int32_t, const PtzParams*, const uint8_t*, int32_t,
                       int32_t) override;
    int32_t StartTalk(int32_t, int32_t, TalkDataCallback, void*) override;
    int32_t StopTalk(int32_t, int32_t) override;
    bool SendTalkData(int32_t, const char*, int32_t) override;
    // Looks the library's record-list function up by name; asks the device
    // nothing and returns 0.
    int32_t GetRecordFileList(RecordFileQuery, RecordListCallback, void*) override;
    int32_t PlayBackByFile(int32_t, int32_t, const RecordFileRow*, TransferProgressCallback,
                           StreamDataCallback, void*) override;
    int32_t DownloadByFile(int32_t, int32_t, const RecordFileRow*, const char*,
                           TransferProgressCallback, void*) override;
    int32_t PlayBackByTime(int32_t, int32_t, uint32_t, uint32_t, TransferProgressCallback,
                           StreamDataCallback, void*, int32_t) override;
    int32_t PausePlayback(int32_t, int32_t, int32_t, bool) override;
    bool StopPlayBack(int32_t, int32_t, int32_t) override;
    bool StopDownload(int32_t, int32_t, int32_t) override;
    int32_t PlayBackControl(int32_t, int32_t, int32_t, int32_t, int32_t) override;
    // Each search waits for its own end mark: the end of a search that
    // timed out cannot cut the next one short, nor its records join it.
    bool SearchLanDevice(Tessel_LanDeviceInfo* records, int32_t, int32_t* count,
                         int32_t waitMs) override;
    int32_t SyncDeviceTime(int32_t) override;
    int32_t StartUpgrade(int32_t, UpgradeProgressCallback, const char*, void*) override;
    int32_t GetUpgradeState(int32_t) override;
    bool CloseUpgradeHandle(int32_t) override;
    bool SetLanDeviceNetwork(const ModifyIpRequest*) override;
    bool SetOnOff(int32_t, bool) override;
    int32_t GetConfigEx(int32_t, const void*, void*, int32_t, int32_t) override;
    bool RebootDevice(int32_t) override;
    void SetStatusCallback(int32_t, StatusCallback, void*) override;

    // 31. A link the library reports lost: its stream leaves the handle map
    // and client message 701 goes to the login module (word 10 the link
    // table key, word 11 link + 1).
    virtual void ReconnectChannel(int32_t link);

    static constexpr int32_t kStreamHandleOffset = 100000;
    static constexpr int32_t kDeviceKeyFactor = 100;
    static int32_t LoginHandleOf(int32_t link) { return link + 1; }
    static int32_t StreamHandleOf(int32_t link) { return link + 1 + kStreamHandleOffset; }
    // Link-table key of a media link: minus its stream handle, so it never
    // meets a device key (device identifier x 100).
    static int32_t ChannelKeyOf(int32_t streamHandle) { return -streamHandle; }
    // Stream block kinds of the library -> the session's: 0 -> 0, 1 and 2 -> 1,
    // 3 -> 2, others unchanged.
    static int32_t SessionKindOf(int32_t kind);

    bool initialised() const { return m_initialised; }
    // What GetRecordFileList found by name (null before the first call).
    void* recordListEntry() const;

private:
    static void PELK_CALL OnEvent(int32_t link, int32_t type, int32_t word1, int32_t word2, void* self);
    static void PELK_CALL OnData(int32_t link, const PELK_FRAME* frame, void* self);
    static void PELK_CALL OnTalk(int32_t, const char*, int32_t, void*);
    static void PELK_CALL OnSearch(const PELK_SEARCH_RECORD* record);
    void OnSearchRecord(const PELK_SEARCH_RECORD* record);

    const PelkApi m_sdk;
    const MessagePoster m_post;
    bool m_initialised = false;
    mutable std::mutex m_mutex;          // the link table and the library handle
    // key -> link + 1; a device has one entry per login link (its live
    // login and its round-robin login share the key)
    std::multimap<int32_t, int32_t> m_links;
    void* m_library = nullptr;
    void* m_recordListEntry = nullptr;
    // Held across a stream's start and its handle-map entry; the data relay
    // waits on it only for a stream it does not find, so the first blocks of
    // a starting stream are not lost.
    std::mutex m_streamStartMutex;

    // LAN search: searches are numbered; the relay counts end marks, which
    // come in the order the searches started.
    std::mutex m_searchCallMutex;        // one SearchLanDevice at a time
    std::mutex m_searchMutex;
    std::condition_variable m_searchEnded;
    uint64_t m_searchesStarted = 0;
    uint64_t m_searchesFinished = 0;
    uint64_t m_collecting = 0;           // the search whose records are kept
    std::vector<PELK_SEARCH_RECORD> m_searchResults;
};
