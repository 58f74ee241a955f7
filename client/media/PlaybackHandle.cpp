#include "PlaybackHandle.h"

#include "MessageHub.h"
#include "PlayWndState.h"

namespace {

constexpr int32_t kPlaying = 2;
constexpr int32_t kPaused = 3;
constexpr int32_t kSlowestSpeed = 128;
constexpr int32_t kFastestSpeed = 8192;

}  // namespace

CPlaybackHandle* CPlaybackHandle::Instance()
{
    static CPlaybackHandle* const handle = new CPlaybackHandle;
    return handle;
}

bool CPlaybackHandle::PlaybackByTime(PlaybackRequest, qint64)
{
    return false;
}

bool CPlaybackHandle::PausePlayback(int wndNo, int pause)
{
    PlayWndState* state = CMessageHub::Instance()->GetPlaybackWnd(wndNo);
    if (state && state->playState != 0) {
        state->playState = pause ? kPaused : kPlaying;
        if (!pause)
            state->ResetSpeed();
    }
    return true;
}

bool CPlaybackHandle::StepSpeed(int wndNo, bool faster)
{
    PlayWndState* state = CMessageHub::Instance()->GetPlaybackWnd(wndNo);
    if (!state || state->playState == kPaused)
        return false;
    const int32_t speed = state->speed;
    if (faster ? speed >= kFastestSpeed : speed <= kSlowestSpeed)
        return false;
    state->speed = faster ? speed * 2 : speed / 2;
    return true;
}

bool CPlaybackHandle::FastPlayback(int wndNo)
{
    return StepSpeed(wndNo, true);
}

bool CPlaybackHandle::SlowPlayback(int wndNo)
{
    return StepSpeed(wndNo, false);
}

void CPlaybackHandle::StopPlayback(int wndNo, bool resetSpeed)
{
    PlayWndState* state = CMessageHub::Instance()->GetPlaybackWnd(wndNo);
    if (!state)
        return;
    state->playState = 0;
    state->use = 0;
    if (resetSpeed)
        state->ResetSpeed();
}

void CPlaybackHandle::ConvertH264ToAvi(int, const QString&, const QString&, int) {}

int CPlaybackHandle::CancelConvert(const QString&)
{
    return -1;
}

int CPlaybackHandle::HandleEvent(const ClientMessage&) { return 0; }
