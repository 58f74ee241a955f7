/*
 * Keeps a pool of player channels that is filled on demand, and passes on their decode notices to
 * the message hub. Each channel reports through a static callback that carries the manager as its
 * user pointer; the manager drops quick repeats and hands the rest to a replaceable poster. One
 * mutex guards the pool, the repeat records, the poster and the clock. The talk and conversion
 * calls go straight to the player and use none of that state.
 */
#include "DecodeChannelManager.h"

#include <cstring>

#include <QDateTime>
#include <QMutexLocker>

#include "MessageCodes.h"
#include "MessageHub.h"
#include "tovarin.h"

namespace {

constexpr uint32_t kTalkBuffer = 1024000;
constexpr int32_t kTalkOption = 6;

bool ValidTalkKind(int32_t kind) { return kind == 0 || kind == 1; }

qint64 WallClockMs() { return QDateTime::currentMSecsSinceEpoch(); }

// Event 14 into the hub's event map (the pump ignores it).
void PostDecodeNotice(int32_t port, int32_t value)
{
    ClientMessage event;
    event.words[kWordCode] = MC_DECODE_NOTICE;
    event.words[kWordKind] = MSG_EVENT;
    event.words[kWordPayload] = port;
    event.words[10] = value;
    CMessageHub::Instance()->PostEvent(event);
}

}  // namespace

CDecodeChannelManager* CDecodeChannelManager::Instance()
{
    static CDecodeChannelManager* instance = new CDecodeChannelManager;
    return instance;
}

CDecodeChannelManager::CDecodeChannelManager() : m_poster(PostDecodeNotice), m_clock(WallClockMs)
{
    std::memset(m_flags, 1, sizeof(m_flags));
}

bool CDecodeChannelManager::Init(int channelCount)
{
    if (channelCount < 0 || channelCount > kMaxChannels)
        return false;
    QMutexLocker lock(&m_mutex);
    m_count = channelCount;
    // Existing entries are kept, so pointers already handed out stay valid when Init runs again.
    // After Init(8) and then Init(4), entries 4 to 7 still exist but GetChannel returns null for
    // them until the count grows again.
    for (int i = 0; i < channelCount; ++i) {
        if (m_channels[i])
            continue;
        auto* channel = new CDecodeSoftChannel;
        channel->SetPort(i);
        channel->SetDecodeCallback(0, &CDecodeChannelManager::OnDecodeNotifyCallback, this);
        m_channels[i] = channel;
    }
    return true;
}

int CDecodeChannelManager::ChannelCount() const
{
    QMutexLocker lock(&m_mutex);
    return m_count;
}

CDecodeChannel* CDecodeChannelManager::GetChannel(int index) const
{
    QMutexLocker lock(&m_mutex);
    return index >= 0 && index < m_count ? m_channels[index] : nullptr;
}

int CDecodeChannelManager::ChangedDecodePort(int flag, int first, int last)
{
    if (flag == 0) {
        QMutexLocker lock(&m_mutex);
        // The loop ignores the count, so channels hidden by a smaller Init also get the range.
        // Entries not yet created miss it and start with their own default.
        for (int i = 0; i < kFirstPlaybackPort; ++i)
            if (m_channels[i])
                m_channels[i]->SetDecodeRange(first, last);
    }
    return 1;
}

void CDecodeChannelManager::OnDecodeNotifyCallback(int32_t port, int32_t value, void* user)
{
    static_cast<CDecodeChannelManager*>(user)->OnDecodeNotify(port, value);
}

void CDecodeChannelManager::OnDecodeNotify(int32_t port, int32_t value)
{
    if (port < 0 || port >= kMaxChannels)
        return;
    DecodeEventPoster poster;
    {
        QMutexLocker lock(&m_mutex);
        const qint64 now = m_clock();
        // A dropped repeat doesn't renew the stored time. With value 5 posted at 1000 ms, another
        // 5 at 11000 is dropped and one at 11001 is posted; a changed value passes at once.
        if (m_notified[port] && m_lastNotifyValue[port] == value && now - m_lastNotifyTime[port] <= kNotifyRepeatMs)
            return;
        m_notified[port] = true;
        m_lastNotifyValue[port] = value;
        m_lastNotifyTime[port] = now;
        poster = m_poster;
    }
    // Called on a copy after the lock is released, so a poster may call back into the manager
    // without deadlock.
    if (poster)
        poster(port, value);
}

void CDecodeChannelManager::SetDecodeEventPoster(DecodeEventPoster poster)
{
    QMutexLocker lock(&m_mutex);
    m_poster = poster ? std::move(poster) : DecodeEventPoster(PostDecodeNotice);
}

void CDecodeChannelManager::SetClock(Clock clock)
{
    QMutexLocker lock(&m_mutex);
    m_clock = clock ? std::move(clock) : Clock(WallClockMs);
}

bool CDecodeChannelManager::OpenTalkAudio(int32_t port, int32_t kind)
{
    if (!ValidTalkKind(kind))
        return false;
    if (!Tovarin_OpenStream(port, nullptr, 0, kTalkBuffer))
        return false;
    if (Tovarin_SetStreamOpenMode(port, TOVARIN_STREAM_REALTIME) && Tovarin_SetOption(port, kTalkOption) &&
        Tovarin_Play(port, 0) && Tovarin_PlayTalkSound(port))
        return true;
    // Any step that fails after the open lands here, so the port isn't left open.
    Tovarin_Stop(port);
    Tovarin_CloseStream(port);
    return false;
}

bool CDecodeChannelManager::CloseTalkAudio(int32_t port, int32_t kind)
{
    if (!ValidTalkKind(kind))
        return false;
    // Each result is stored first, so a failed step doesn't skip the ones after it.
    const bool sound = Tovarin_StopTalkSound() != 0;
    const bool stopped = Tovarin_Stop(port) != 0;
    const bool closed = Tovarin_CloseStream(port) != 0;
    return sound && stopped && closed;
}

bool CDecodeChannelManager::InputTalkAudio(int32_t port, int32_t kind, const uint8_t* data, int32_t length)
{
    if (!ValidTalkKind(kind) || !data || length <= 0)
        return false;
    return Tovarin_InputData(port, data, uint32_t(length)) != 0;
}

bool CDecodeChannelManager::ConvertToAvi(const char* source, const char* target, int32_t,
                                         ConvertProgressCallback progress, void* user)
{
    return Tovarin_ConvertFile(source, target, TOVARIN_CONVERT_AVI, progress, user) > 0;
}
