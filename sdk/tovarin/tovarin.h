#pragma once
// Tovarin: the stream player and decoder. It works on numbered ports
// 0..TOVARIN_MAX_PORTS-1; each port plays either a stream that its caller
// feeds block by block or a recording file, and renders the decoded H.264
// pictures into a native X11 window, or into a headless sink when the handle
// is not an X11 window.
//
// Input is H.264 (Annex B) behind the private frame headers of the recording
// files (00 00 01 FC / FD / FA, little-endian), or bare Annex B; audio frames
// (FA) are played while the port's sound is on.
//
// Unless stated otherwise a call returns non-zero for success and 0 for
// failure; Tovarin_GetLastError tells why the last call on a port failed.
// Callbacks run on the library's own threads, never inside the caller's call.
// A stop or close returns only once the callbacks that it ends can no longer
// run; a port may be closed and reopened from inside its own end-of-file
// callback.

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define TOVARIN_CALL
#define TOVARIN_API __attribute__((visibility("default")))

#define TOVARIN_MAX_PORTS 128

// Reasons for the last failure of a port (Tovarin_GetLastError).
enum Tovarin_Error {
    TOVARIN_OK = 0,
    TOVARIN_ERR_PORT = 1,         // port outside 0..TOVARIN_MAX_PORTS-1
    TOVARIN_ERR_NOT_OPEN = 2,     // nothing open on the port, or the wrong kind
    TOVARIN_ERR_ARGUMENT = 3,     // an argument is out of range or missing
    TOVARIN_ERR_OPEN_FILE = 4,    // a file could not be opened or read
    TOVARIN_ERR_BUSY = 5,         // the port is already open
    TOVARIN_ERR_BUFFER_FULL = 6,  // the stream buffer holds its capacity
    TOVARIN_ERR_NO_PICTURE = 7,   // no picture has been shown yet
    TOVARIN_ERR_WRITE = 8,        // a file could not be written
    TOVARIN_ERR_FORMAT = 9,       // the input holds no playable video
    TOVARIN_ERR_DISPLAY = 10,     // the window's display cannot be used
    TOVARIN_ERR_LIMIT = 11,       // the speed is already at its limit
};

// Stream open modes.
#define TOVARIN_STREAM_REALTIME 0  // show each picture as soon as it is decoded
#define TOVARIN_STREAM_BUFFERED 1  // pace pictures by their frame rate

// Snapshot formats and conversion targets.
#define TOVARIN_SNAPSHOT_BMP 0
#define TOVARIN_CONVERT_AVI 2

// Colour values: 0..128 each, 64 leaves the picture unchanged.
#define TOVARIN_COLOR_NEUTRAL 64
#define TOVARIN_COLOR_MAX 128

typedef struct Tovarin_Rect {
    int32_t left, top, right, bottom;  // right and bottom exclusive
} Tovarin_Rect;

// Display regions are given in picture coordinates 0..TOVARIN_REGION_SIZE on
// both axes, whatever the picture's size: (0, 0, 8192, 8192) is the whole picture.
#define TOVARIN_REGION_SIZE 8192

// Called when a port has read its file to the end; once per end reached.
typedef void(TOVARIN_CALL* Tovarin_FileEndCallback)(int32_t port, void* user);
// Reserved port notification; the library registers none.
typedef void(TOVARIN_CALL* Tovarin_PortCallback)(int32_t port, int32_t kind, void* user);
// Conversion progress: position grows to total (total is never 0). A
// conversion that fails after it started reports position -1 and removes the
// partial target.
typedef void(TOVARIN_CALL* Tovarin_ConvertProgress)(int32_t position, int32_t total, void* user);

// --- streams ---------------------------------------------------------------
// bufferBytes is the capacity of the input buffer, not an allocation.
TOVARIN_API int Tovarin_OpenStream(int32_t port, const uint8_t* header, uint32_t headerLength,
                                   uint32_t bufferBytes);
TOVARIN_API int Tovarin_SetStreamOpenMode(int32_t port, int32_t mode);
TOVARIN_API int Tovarin_CloseStream(int32_t port);
// Blocks of a device stream; refused when the buffer is full. Thread-safe
// against every other call on the port.
TOVARIN_API int Tovarin_InputData(int32_t port, const uint8_t* data, uint32_t length);
// Like Tovarin_InputData, but the port keeps the caller's bytes instead of a
// copy: once the call succeeds, `data` stays valid, followed by at least
// TOVARIN_INPUT_PADDING readable bytes that do not change, until the port
// gives it back with release(hold) - exactly once, when it is done with the
// bytes: on its own thread, or inside the call that drops them (closing the
// stream, resetting its buffer). A refused call (0) does not take the bytes.
// With TOVARIN_INPUT_DEFER_WAKE the port's thread is not woken now but by the
// next Tovarin_WakeInputs on the calling thread, so a caller that brings
// several frames at once wakes it once.
#define TOVARIN_INPUT_PADDING 64
#define TOVARIN_INPUT_DEFER_WAKE 1
typedef void(TOVARIN_CALL* Tovarin_ReleaseCallback)(void* hold);
TOVARIN_API int Tovarin_InputDataHeld(int32_t port, const uint8_t* data, uint32_t length,
                                      Tovarin_ReleaseCallback release, void* hold, int32_t flags);
// Wakes, once each, the ports that took data with TOVARIN_INPUT_DEFER_WAKE on
// the calling thread since its last call; returns how many.
TOVARIN_API int Tovarin_WakeInputs(void);

// --- files -----------------------------------------------------------------
TOVARIN_API int Tovarin_OpenFile(int32_t port, const char* path);
TOVARIN_API int Tovarin_CloseFile(int32_t port);
TOVARIN_API int Tovarin_SetPortCallback(int32_t port, Tovarin_PortCallback callback, void* user);
TOVARIN_API int Tovarin_SetFileEndCallback(int32_t port, Tovarin_FileEndCallback callback,
                                           void* user);

// --- playing ---------------------------------------------------------------
// Starts showing the port in the window (0: no window). While the port
// plays, a call with window 0 only resumes it.
TOVARIN_API int Tovarin_Play(int32_t port, uintptr_t window);
TOVARIN_API int Tovarin_Stop(int32_t port);
TOVARIN_API int Tovarin_GetLastError(int32_t port);
TOVARIN_API int Tovarin_Pause(int32_t port, int32_t pause);
// One speed step each, between 1/8 and 8 times the normal pace.
TOVARIN_API int Tovarin_Fast(int32_t port);
TOVARIN_API int Tovarin_Slow(int32_t port);
// Position as a fraction 0..1 of the file; playing resumes at the key frame
// at or before it.
TOVARIN_API int Tovarin_SetPlayPos(int32_t port, float position);
TOVARIN_API float Tovarin_GetPlayPos(int32_t port);
// Seconds since 1970 of the picture shown, 0 before the first.
TOVARIN_API uint32_t Tovarin_GetPlayedTime(int32_t port);

// --- sound -----------------------------------------------------------------
// Stream ports decode the audio frames of their input (00 00 01 FA, and the
// talk frames 00 00 01 F0 on a talk port: G.711 A-law, mu-law, 8-bit or
// 16-bit PCM by the frame's codec byte, 8000 Hz mono) while their sound or
// talk sound is on, scale them by the port's volume and play them through
// the default output device (nothing when there is none).
TOVARIN_API int Tovarin_PlaySound(int32_t port);
TOVARIN_API int Tovarin_StopSound(int32_t port);
TOVARIN_API int Tovarin_PlayTalkSound(int32_t port);
TOVARIN_API int Tovarin_StopTalkSound(void);
TOVARIN_API int Tovarin_SetVolume(int32_t port, uint16_t volume);
TOVARIN_API uint16_t Tovarin_GetVolume(int32_t port);
// Receives the sound that would go to the output: signed 16-bit samples of
// one channel at `rate` samples a second, volume applied, on the port's
// thread.
typedef void(TOVARIN_CALL* Tovarin_SoundSink)(int32_t port, const int16_t* samples, uint32_t count,
                                              int32_t rate, void* user);
// Sends all sound to the sink in place of the output device (null: the
// output device again). Once it returns, the sink it replaced is not called
// any more.
TOVARIN_API int Tovarin_SetSoundSink(Tovarin_SoundSink sink, void* user);
// Port option switches (talk path 6; play options 1 and 3). Values 0..15.
TOVARIN_API int Tovarin_SetOption(int32_t port, int32_t option);

// --- picture ---------------------------------------------------------------
TOVARIN_API int Tovarin_SetColor(int32_t port, int32_t region, int32_t brightness,
                                 int32_t contrast, int32_t saturation, int32_t hue);
TOVARIN_API int Tovarin_GetColor(int32_t port, int32_t region, int32_t* brightness,
                                 int32_t* contrast, int32_t* saturation, int32_t* hue);
// 0 in both until a picture has been decoded.
TOVARIN_API int Tovarin_GetPictureSize(int32_t port, int32_t* width, int32_t* height);
// Shows only the rectangle of the picture (digital zoom) while enabled.
TOVARIN_API int Tovarin_SetDisplayRegion(int32_t port, int32_t region, const Tovarin_Rect* rect,
                                         uintptr_t window, int32_t enable);
// Writes the picture shown, at its own size.
TOVARIN_API int Tovarin_Snapshot(int32_t port, const char* path, int32_t format);
// Shows the last picture again.
TOVARIN_API int Tovarin_RefreshPlay(int32_t port);
// Clears the window.
TOVARIN_API int Tovarin_ClearDisplay(int32_t port);

// --- buffers and decoder ---------------------------------------------------
// Drops stream input that has not been decoded yet.
TOVARIN_API int Tovarin_ResetSourceBuffer(int32_t port);
// Bytes of stream input waiting to be decoded.
TOVARIN_API int Tovarin_GetSourceBufferRemain(int32_t port);
// Decoder restarts at the next key frame.
TOVARIN_API int Tovarin_ResetDecoder(int32_t port);
// Pictures decoded and shown since the port was opened.
TOVARIN_API int Tovarin_GetDisplayedFrames(int32_t port);

// --- recording and conversion ----------------------------------------------
// Appends every block given to Tovarin_InputData to the file, unchanged.
TOVARIN_API int Tovarin_StartStreamRecord(int32_t port, const char* path, int32_t type);
TOVARIN_API int Tovarin_StopStreamRecord(int32_t port);
// Converts a recording to AVI by stream copy, on a thread of its own.
TOVARIN_API int Tovarin_ConvertFile(const char* source, const char* target, int32_t kind,
                                    Tovarin_ConvertProgress progress, void* user);

// --- headless sink ---------------------------------------------------------
// A handle that is no X11 window renders into a sink of its own, which keeps
// the number of pictures shown and the last one (32-bit B, G, R, 0 pixels).
// Its size is the picture's unless set.
TOVARIN_API int Tovarin_SinkSetSize(uintptr_t window, int32_t width, int32_t height);
TOVARIN_API int Tovarin_SinkFrameCount(uintptr_t window);
// Copies the last picture when it fits into `bytes`; gives its size either way.
TOVARIN_API int Tovarin_SinkLastPicture(uintptr_t window, uint8_t* pixels, uint32_t bytes,
                                        int32_t* width, int32_t* height);
TOVARIN_API int Tovarin_SinkRemove(uintptr_t window);

// --- measurements ----------------------------------------------------------
// A picture may carry a stamp: an H.264 SEI message of payload type 5 (user
// data unregistered) whose 16-byte UUID is TOVARIN_STAMP_UUID, followed by 16
// hexadecimal digits of a 64-bit number. A sender that puts its
// CLOCK_MONOTONIC time there lets a receiver on the same machine measure how
// long the picture took to reach the window.
#define TOVARIN_STAMP_UUID "HalvexFrameStamp"
#define TOVARIN_STAMP_UUID_BYTES 16
#define TOVARIN_STAMP_DIGITS 16

typedef struct Tovarin_ShownTimes {
    int64_t pictures;      // shown since the port was opened
    int64_t firstShownNs;  // CLOCK_MONOTONIC when the first went to the window (0: none yet)
    int64_t lastShownNs;   // the same for the last one
    int64_t lastStamp;     // the last one's stamp, 0 when it carried none
} Tovarin_ShownTimes;
// A picture "went to the window" once the request that draws it was handed
// to the display server (or the headless sink took it).
TOVARIN_API int Tovarin_GetShownTimes(int32_t port, Tovarin_ShownTimes* times);

#ifdef __cplusplus
}
#endif
