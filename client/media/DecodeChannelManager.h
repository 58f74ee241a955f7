#pragma once
// The pool of decode channels: live window n uses entry n, playback window n
// entry 64 + n.

class CDecodeChannelManager {
public:
    // The one pool, created on first use; it lives until the process ends.
    static CDecodeChannelManager* Instance();

    // Prepares the pool for `channelCount` channels. Cheap: channels come
    // into being when a window first uses them.
    bool Init(int channelCount);

    int ChannelCount() const { return m_channelCount; }

private:
    CDecodeChannelManager() = default;

    int m_channelCount = 0;
};
