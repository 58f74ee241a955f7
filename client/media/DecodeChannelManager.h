#pragma once
// The pool of decode channels: live window n plays on entry n, playback
// window n on entry 64 + n, and the player port of an entry is its index.
// The pool also offers the player's talk-audio and AVI conversion calls.
// Channels live until the process ends.

#include <cstdint>
#include <functional>

#include <QMutex>

#include "DecodeChannel.h"

// Progress of an AVI conversion: position grows to total; total is never 0;
// a position of -1 means the conversion failed and left no file.
typedef void(TESSEL_CALL* ConvertProgressCallback)(int32_t position, int32_t total, void* user);

class CDecodeChannelManager {
public:
    static constexpr int kMaxChannels = 128;
    // A repeated decode notice within this time is not posted again.
    static constexpr qint64 kNotifyRepeatMs = 10000;

    // Posts event 14 to the hub with word 4 = port and word 10 = value.
    using DecodeEventPoster = std::function<void(int32_t port, int32_t value)>;
    using Clock = std::function<qint64()>;  // milliseconds

    static CDecodeChannelManager* Instance();

    // False when count exceeds 128; else every empty entry 0..count-1 gets a
    // new CDecodeSoftChannel with its index as port.
    bool Init(int channelCount);
    int ChannelCount() const;
    // The entry, or null outside 0..count-1.
    CDecodeChannel* GetChannel(int index) const;

    // Flag 0: channels 0..63 get the decode range [first, last]. Returns 1.
    int ChangedDecodePort(int flag, int first, int last);

    static void TESSEL_CALL OnDecodeNotifyCallback(int32_t port, int32_t value, void* user);
    void OnDecodeNotify(int32_t port, int32_t value);

    // Kind 0 or 1.
    bool OpenTalkAudio(int32_t port, int32_t kind);
    bool CloseTalkAudio(int32_t port, int32_t kind);
    bool InputTalkAudio(int32_t port, int32_t kind, const uint8_t* data, int32_t length);

    // True when the conversion (kind 2, AVI) has started.
    bool ConvertToAvi(const char* source, const char* target, int32_t word, ConvertProgressCallback progress,
                      void* user);

    // Where decode notices go: the hub's event map unless replaced (tests);
    // null restores the hub. The clock of the repeat rule, likewise.
    void SetDecodeEventPoster(DecodeEventPoster poster);
    void SetClock(Clock clock);

private:
    CDecodeChannelManager();
    ~CDecodeChannelManager() = delete;  // lives until the process ends

    mutable QMutex m_mutex;
    CDecodeChannel* m_channels[kMaxChannels] = {};
    int m_count = 0;
    uint8_t m_flags[64];  // all 1, not read
    int32_t m_lastNotifyValue[kMaxChannels] = {};
    qint64 m_lastNotifyTime[kMaxChannels] = {};
    bool m_notified[kMaxChannels] = {};
    DecodeEventPoster m_poster;
    Clock m_clock;
};
