#include "PlaybackHandle.h"

CPlaybackHandle* CPlaybackHandle::Instance()
{
    static CPlaybackHandle* const handle = new CPlaybackHandle;
    return handle;
}

int CPlaybackHandle::HandleEvent(const ClientMessage&) { return 0; }
