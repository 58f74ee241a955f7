/*
 * Clears and copies window states field by field through one shared routine, leaving the window's
 * own handle and number alone.
 */
#include "PlayWndState.h"

PlayWndState::PlayWndState(int32_t wndNo) : m_wndNo(wndNo) {}

void PlayWndState::Reset()
{
    // A freshly built state supplies the default values; its number 0 is never copied.
    static const PlayWndState cleared(0);
    CopyFields(cleared, false);
}

void PlayWndState::CopyFrom(const PlayWndState& other)
{
    CopyFields(other, true);
}

// Each field is loaded and stored separately, so other threads can see a half-copied state. A new
// field must be added here, or Reset and CopyFrom will miss it.
void PlayWndState::CopyFields(const PlayWndState& from, bool withSpeed)
{
    playState = from.playState.load();
    use = from.use.load();
    reconnect = from.reconnect.load();
    streamType = from.streamType.load();
    waitingForDevice = from.waitingForDevice.load();
    word7 = from.word7.load();
    deviceId = from.deviceId.load();
    channel = from.channel.load();
    if (withSpeed)
        speed = from.speed.load();
    for (int i = 0; i < 8; ++i)
        handleWords[i] = from.handleWords[i].load();
    playbackFlag = from.playbackFlag.load();
    secondFlag = from.secondFlag.load();
    manualRecording = from.manualRecording.load();
    event13Flag = from.event13Flag.load();
    word20 = from.word20.load();
    robinOpenTime = from.robinOpenTime.load();
    word22 = from.word22.load();
    lastFlag = from.lastFlag.load();
}
