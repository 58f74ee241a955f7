#pragma once
// What the operator's voice becomes on its way to a device: one frame per
// captured block, an 8-byte header (00 00 01 F0, codec byte, 2, payload
// length little-endian) and the payload, as 8-bit PCM or as G.711 A-law or
// mu-law of 16-bit little-endian samples.

#include <cstdint>

#include "G711.h"

// The codec word of a talk request.
enum TalkCodec : int32_t {
    TALK_CODEC_PCM = 0,
    TALK_CODEC_PCM_1 = 1,
    TALK_CODEC_ALAW = 2,
    TALK_CODEC_NONE = 3,
    TALK_CODEC_MULAW = 4,
};

constexpr int kTalkFrameHeaderBytes = 8;
// The outgoing frame buffer of a session.
constexpr int kTalkFrameBytes = 4096;

// Bytes of captured audio per block: 1024 for PCM, 960 for A-law, 320 otherwise.
int TalkCaptureBlockBytes(int32_t codec);
// The header's codec byte: 7 PCM of 8-bit samples (or any width but 16),
// 12 PCM of 16-bit samples, 14 A-law, 10 mu-law; 0 for codec 3.
uint8_t TalkFrameCodecByte(int32_t codec, int32_t sampleBits);
// Payload bytes a block of `blockBytes` gives: the block for PCM, one byte
// per 16-bit sample for G.711, 0 for codec 3 and unknown codecs.
int TalkPayloadBytes(int32_t codec, int blockBytes);

// Writes header and payload of one frame for the captured block into
// `frame` and returns the frame's length (header included), or 0 when
// nothing is sent for the codec or the frame would not fit `capacity`.
int BuildTalkFrame(int32_t codec, int32_t sampleBits, const uint8_t* block, int blockBytes,
                   uint8_t* frame, int capacity);
