// Exported functions of local playback and AVI conversion.
#include "ExportSupport.h"
#include "MessageHub.h"
#include "PlayWndState.h"
#include "PlaybackHandle.h"
#include "StorageManager.h"
#include "TesselClient.h"

namespace {

// (2, 10) with the window's speed factor, raised inside the playback call.
void RaisePlaybackControl(int wndNo)
{
    PlayWndState* state = CMessageHub::Instance()->GetPlaybackWnd(wndNo);
    exports::Raise(EVENT_CAT_VIDEO, EVENT_PLAYBACK_CONTROL, 0, 0, state ? state->speed.load() : 0);
}

}  // namespace

TESSEL_API int TESSEL_CALL Tessel_Client_PlaybackByTime(int32_t, int wndNo, int64_t start, int64_t end,
                                                        Tessel_PlayPosCallback callback, void* user,
                                                        int channel)
{
    PlayWndState* state = CMessageHub::Instance()->GetPlaybackWnd(wndNo);
    if (!state)
        return 0;
    PlaybackRequest request;
    request.key = wndNo;
    request.wndNo = wndNo;
    request.wndHandle = state->wndHandle;
    CStorageManager::Instance()->QueryWndRecordsByTime(channel, start, end, &request.rows);
    request.positionCallback = callback;
    request.user = user;
    CPlaybackHandle::Instance()->PlaybackByTime(request, start);
    return 0;
}

TESSEL_API int TESSEL_CALL Tessel_Client_PausePlayback(int wndNo, int pause)
{
    const bool done = CPlaybackHandle::Instance()->PausePlayback(wndNo, pause);
    RaisePlaybackControl(wndNo);
    return done ? 1 : 0;
}

TESSEL_API int TESSEL_CALL Tessel_Client_FastPlayback(int wndNo)
{
    const bool done = CPlaybackHandle::Instance()->FastPlayback(wndNo);
    RaisePlaybackControl(wndNo);
    return done ? 1 : 0;
}

TESSEL_API int TESSEL_CALL Tessel_Client_SlowPlayback(int wndNo)
{
    const bool done = CPlaybackHandle::Instance()->SlowPlayback(wndNo);
    RaisePlaybackControl(wndNo);
    return done ? 1 : 0;
}

TESSEL_API int TESSEL_CALL Tessel_Client_StopPlayback(int wndNo, int flag)
{
    CPlaybackHandle::Instance()->StopPlayback(wndNo, flag != 0);
    RaisePlaybackControl(wndNo);
    return 0;
}

TESSEL_API int TESSEL_CALL Tessel_Client_GetWndPlayState(int wndNo)
{
    if (wndNo < 0 || wndNo >= kPlaybackWindows)
        return 0;
    PlayWndState* state = CMessageHub::Instance()->GetPlaybackWnd(wndNo);
    return state ? state->playState.load() : 0;
}

TESSEL_API int TESSEL_CALL Tessel_Client_ChangedRecordFormatFromH264ToAVI(int value, QString source,
                                                                         QString target, int value2)
{
    CPlaybackHandle::Instance()->ConvertH264ToAvi(value, source, target, value2);
    return 1;
}

TESSEL_API int TESSEL_CALL Tessel_Client_CancelChangdRecordFormat(int, QString source)
{
    CPlaybackHandle::Instance()->CancelConvert(source);
    return 1;
}
