#pragma once
// Private frame headers: the framing in front of frames of recording files
// and of framed streams. Little-endian words.
//
//   kind 0, video key frame: 00 00 01 FC, size word, packed date-time, length  (16 bytes)
//   kind 1, other video:     00 00 01 FD, length                               (8 bytes)
//   kind 2, audio:           00 00 01 FA, codec, 02, length (16 bits)          (8 bytes)
//   any other kind:          no header
//
// Size word: ((height >> 3) << 24) | ((width >> 3) << 16) | (rate << 8) | 2.
// Date-time word, from the top bit: year - 2000 (6 bits), month (4), day (5),
// hour (5), minute (6), second (6).

#include <cstddef>
#include <cstdint>
#include <cstdio>

// The description of one frame. Both the library and its callers fill it.
struct PrivateFrameInfo {
    int32_t Reserved0;
    const uint8_t* Data;   // frame data
    int32_t Length;        // frame length, as filled by the caller's side
    int32_t Year;          // full year, e.g. 2024
    int32_t Month;         // 1-12
    int32_t Day;           // 1-31
    int32_t Hour;          // 0-23
    int32_t Minute;        // 0-59
    int32_t Second;        // 0-59
    int32_t Reserved1;
    int32_t Reserved2;
    int32_t FrameRate;
    uint16_t Width;
    uint16_t Height;
};

enum PrivateFrameKind : int {
    PRIVATE_FRAME_KEY = 0,
    PRIVATE_FRAME_VIDEO = 1,
    PRIVATE_FRAME_AUDIO = 2,
};

// The codec byte of an audio header (also the talk frames' codec byte).
enum PrivateAudioCodec : uint8_t {
    PRIVATE_AUDIO_PCM8 = 7,    // unsigned 8-bit PCM
    PRIVATE_AUDIO_MULAW = 10,  // G.711 mu-law
    PRIVATE_AUDIO_PCM16 = 12,  // signed 16-bit little-endian PCM
    PRIVATE_AUDIO_ALAW = 14,   // G.711 A-law, the codec of kind 2 unless told
};
// Sound of framed streams: 8000 samples a second, one channel.
constexpr int kPrivateAudioRate = 8000;

constexpr size_t kPrivateKeyHeaderSize = 16;
constexpr size_t kPrivateFrameHeaderSize = 8;  // kinds 1 and 2

// Header size of a kind: 16, 8, 8, or 0 for any other kind.
size_t PrivateHeaderSize(int kind);

// Writes the header of `kind` for `info` into `out` (room for 16 bytes) and
// returns its size.
size_t WritePrivateHeader(const PrivateFrameInfo& info, int kind, int length, uint8_t* out);

// The header of an audio frame of `codec` into `out` (8 bytes); returns 8.
size_t WritePrivateAudioHeader(uint8_t codec, int length, uint8_t* out);

uint32_t PackPrivateDateTime(int year, int month, int day, int hour, int minute, int second);
uint32_t PrivateSizeWord(int width, int height, int frameRate);

// Whether a stream block can begin a recording file: a key frame behind its
// private header (00 00 01 FC), or bare H.264 that holds a parameter set or
// an IDR picture. Other framed blocks (FD, FA, F0) cannot.
bool IsKeyFrameBlock(const uint8_t* data, size_t length);

// Header then `length` bytes of the frame into `out` (which holds
// PrivateHeaderSize(kind) + length bytes). -2 for a null output, -1 for a
// null description, a negative length or no data for a length above 0, else 1.
int WritePrivateFrame(const PrivateFrameInfo* info, uint8_t* out, int kind, int length);
// The same to a file, in two writes. -2 for a null file, -1 for bad
// arguments or a write that did not complete, else 1.
int WritePrivateFrame(const PrivateFrameInfo* info, int kind, int length, FILE* file);
