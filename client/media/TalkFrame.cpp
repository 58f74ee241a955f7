/*
 * Turns one captured block of voice samples into one frame for the device. BuildTalkFrame sizes
 * the payload through TalkPayloadBytes, writes the header with the byte from TalkFrameCodecByte,
 * then converts the samples behind it. Nothing is kept between calls, and the caller supplies both
 * buffers.
 */
#include "TalkFrame.h"

#include "PrivateFrame.h"

#include <cstring>

namespace {

int16_t SampleAt(const uint8_t* block, int index)
{
    // Little-endian 16-bit, whatever the host order.
    return int16_t(uint16_t(block[2 * index]) | uint16_t(block[2 * index + 1]) << 8);
}

}  // namespace

int TalkCaptureBlockBytes(int32_t codec)
{
    switch (codec) {
    case TALK_CODEC_PCM:
    case TALK_CODEC_PCM_1:
        return 1024;
    case TALK_CODEC_ALAW:
        return 960;
    default:
        return 320;
    }
}

uint8_t TalkFrameCodecByte(int32_t codec, int32_t sampleBits)
{
    switch (codec) {
    case TALK_CODEC_PCM:
    case TALK_CODEC_PCM_1:
        return sampleBits == 16 ? PRIVATE_AUDIO_PCM16 : PRIVATE_AUDIO_PCM8;
    case TALK_CODEC_ALAW:
        return PRIVATE_AUDIO_ALAW;
    case TALK_CODEC_MULAW:
        return PRIVATE_AUDIO_MULAW;
    default:
        return 0;
    }
}

int TalkPayloadBytes(int32_t codec, int blockBytes)
{
    if (blockBytes <= 0)
        return 0;
    switch (codec) {
    case TALK_CODEC_PCM:
    case TALK_CODEC_PCM_1:
        return blockBytes;
    case TALK_CODEC_ALAW:
    case TALK_CODEC_MULAW:
        // Two bytes of a 16-bit sample become one G.711 byte, so a 960-byte A-law block gives 480;
        // an odd last byte is dropped.
        return blockBytes / 2;
    default:
        return 0;
    }
}

int BuildTalkFrame(int32_t codec, int32_t sampleBits, const uint8_t* block, int blockBytes,
                   uint8_t* frame, int capacity)
{
    const int payload = TalkPayloadBytes(codec, blockBytes);
    // The length field has two bytes, hence the 0xFFFF limit. A 1024-byte PCM block needs a
    // capacity of 1032. Codecs without a payload return here, so the default case of the later
    // switch is reached by the two PCM codecs alone.
    if (!block || !frame || payload <= 0 || payload > 0xFFFF ||
        payload > capacity - kTalkFrameHeaderBytes)
        return 0;
    frame[0] = 0x00;
    frame[1] = 0x00;
    frame[2] = 0x01;
    frame[3] = 0xF0;
    frame[4] = TalkFrameCodecByte(codec, sampleBits);
    frame[5] = 2;
    // Low byte first: a payload of 1024 (0x0400) is stored as 00 04.
    frame[6] = uint8_t(payload & 0xFF);
    frame[7] = uint8_t(payload >> 8);
    uint8_t* out = frame + kTalkFrameHeaderBytes;
    switch (codec) {
    case TALK_CODEC_ALAW:
        for (int i = 0; i < payload; ++i)
            out[i] = G711ALawEncode(SampleAt(block, i));
        break;
    case TALK_CODEC_MULAW:
        for (int i = 0; i < payload; ++i)
            out[i] = G711MuLawEncode(SampleAt(block, i));
        break;
    default:
        // Signed 8-bit samples become unsigned ones.
        for (int i = 0; i < payload; ++i)
            out[i] = uint8_t(block[i] + 128);
        break;
    }
    return kTalkFrameHeaderBytes + payload;
}
