#pragma once
// The API side of local playback.

#include "ModuleMessage.h"

class CPlaybackHandle {
public:
    // The one instance, created on first use and never deleted.
    static CPlaybackHandle* Instance();

    // Event 7 (remote playback progress).
    int HandleEvent(const ClientMessage& event);

private:
    CPlaybackHandle() = default;
};
