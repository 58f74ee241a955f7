#pragma once
// The microphone side of a voice talk: a capture that hands blocks of
// 16-bit little-endian mono samples at 8000 Hz to a callback on its own
// thread. The default capture is the default input device of QtMultimedia
// (CAudioCollection); a machine without one opens nothing, and the talk
// then fails at its start. Tests replace the opener.

#include <cstdint>
#include <functional>
#include <memory>

#include "TesselTypes.h"

// One block of captured samples: (samples, length in bytes, user).
typedef void(TESSEL_CALL* TalkCaptureCallback)(const uint8_t* samples, int32_t length, void* user);

struct TalkCaptureRequest {
    TalkCaptureCallback callback = nullptr;
    int32_t sampleBits = 16;
    int32_t sampleRate = 8000;
    int32_t blockBytes = 0;    // bytes per callback
    void* user = nullptr;
    int32_t family = 0;        // device family of the talk
};

// A running capture. Destroying it stops it: no callback runs once the
// destructor has returned.
class ITalkCapture {
public:
    virtual ~ITalkCapture() = default;
};

using TalkCaptureOpener = std::function<std::unique_ptr<ITalkCapture>(const TalkCaptureRequest&)>;

// A running capture, or null when no capture device opens.
std::unique_ptr<ITalkCapture> OpenTalkCapture(const TalkCaptureRequest& request);

// Replaces the opener (process-wide); an empty one restores the microphone.
void SetTalkCaptureOpenerForTest(TalkCaptureOpener opener);
