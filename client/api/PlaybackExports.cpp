// Exported functions of local playback and AVI conversion. The (2, 10)
// events of pause, speed steps and stop are raised by the playback handle
// inside these calls.
#include "MessageHub.h"
#include "PlayWndState.h"
#include "PlaybackHandle.h"
#include "StorageManager.h"
#include "TesselClient.h"

TESSEL_API int TESSEL_CALL Tessel_Client_PlaybackByTime(int32_t, int wndNo, int64_t start, int64_t end,
                                                        Tessel_PlayPosCallback callback, void* user,
                                                        int channel)
{
    // The state supplies the native window handle for the request, so an unknown window ends the
    // call before any record is queried.
    PlayWndState* state = CMessageHub::Instance()->GetPlaybackWnd(wndNo);
    if (!state)
        return 0;
    PlaybackRequest request;
    // The window number doubles as the key of the playback. The calls below are given nothing but
    // that number to say which playback they mean.
    request.key = wndNo;
    request.wndNo = wndNo;
    request.wndHandle = state->wndHandle;
    // The rows are fetched on the calling thread before the handle sees the request. channel is
    // used for this query alone, and an empty result is not stopped here.
    CStorageManager::Instance()->QueryWndRecordsByTime(channel, start, end, &request.rows);
    request.positionCallback = callback;
    request.user = user;
    CPlaybackHandle::Instance()->PlaybackByTime(request, start);
    // The same 0 as for an unknown window, so the return value does not tell whether playback
    // began.
    return 0;
}

TESSEL_API int TESSEL_CALL Tessel_Client_PausePlayback(int wndNo, int pause)
{
    return CPlaybackHandle::Instance()->PausePlayback(wndNo, pause) ? 1 : 0;
}

TESSEL_API int TESSEL_CALL Tessel_Client_FastPlayback(int wndNo)
{
    return CPlaybackHandle::Instance()->FastPlayback(wndNo) ? 1 : 0;
}

TESSEL_API int TESSEL_CALL Tessel_Client_SlowPlayback(int wndNo)
{
    return CPlaybackHandle::Instance()->SlowPlayback(wndNo) ? 1 : 0;
}

TESSEL_API int TESSEL_CALL Tessel_Client_StopPlayback(int wndNo, int flag)
{
    // Any non-zero flag counts as true.
    CPlaybackHandle::Instance()->StopPlayback(wndNo, flag != 0);
    return 0;
}

TESSEL_API int TESSEL_CALL Tessel_Client_GetWndPlayState(int wndNo)
{
    // Numbers outside 0 to kPlaybackWindows - 1 are answered here and do not reach the hub.
    if (wndNo < 0 || wndNo >= kPlaybackWindows)
        return 0;
    PlayWndState* state = CMessageHub::Instance()->GetPlaybackWnd(wndNo);
    // A single atomic read, so the state may have moved on by the time the caller looks at it. 0
    // also stands for a window without a state.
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
    // The source path is all that identifies the conversion, so it has to be the one given when
    // the conversion was started.
    CPlaybackHandle::Instance()->CancelConvert(source);
    return 1;
}
