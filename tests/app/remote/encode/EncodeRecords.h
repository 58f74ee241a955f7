#pragma once
// Encode records for the encode pages' tests: a pseudo-random record with a
// four-channel device's encode fields set to meaningful values.

#include <QByteArray>
#include <QComboBox>
#include <QStringList>

#include <cstring>

#include "PageHarness.h"
#include "setwerk_records.h"

namespace encode_test {

constexpr int kSize = 1294196;
constexpr int kD1 = 0, kHd1 = 1, kCif = 3, kQcif = 4, k720p = 11, k1080p = 14;

inline void PutInt(QByteArray& r, int offset, int32_t value)
{
    std::memcpy(r.data() + offset, &value, 4);
}

inline void PutFormat(QByteArray& r, int channel, int stream, int resolution, int fps, int quality = 4,
                      int bitRate = 512, int bitControl = 0, int gop = 8, bool video = true, bool audio = false)
{
    const int at = ENC_STREAM_BLOCK(channel, stream);
    const SDK_VIDEO_FORMAT f{ENC_CODEC_H264, resolution, bitControl, quality, fps, bitRate, gop};
    std::memcpy(r.data() + at, &f, sizeof f);
    r[at + ENC_STREAM_VIDEO_ON] = video ? 1 : 0;
    r[at + ENC_STREAM_AUDIO_ON] = audio ? 1 : 0;
}

// Four channels, frame rates up to 25 (PAL), H.264 and H.265, main D1, CIF,
// 720P and 1080P, sub D1, HD1, CIF and QCIF; every channel main D1 at 25 and
// sub CIF at 25; per-channel profiles, channel 0 on "high profile".
inline QByteArray FourChannelRecord(uint32_t seed = 7)
{
    QByteArray r = PatternRecord(kSize, seed);
    r[ENC_PROFILE_PER_CHANNEL] = 1;
    r[ENC_ALL_EXTRAS_FLAG] = 0;
    PutInt(r, ENC_CHANNEL_COUNT, 4);
    PutInt(r, ENC_MAX_MAIN_FPS, 25);
    PutInt(r, ENC_MAX_EXTRA_FPS, 25);
    PutInt(r, ENC_TOTAL_CAPACITY, 400000000);
    PutInt(r, ENC_SHARE_FLAG, 0);
    for (int ch = 0; ch < 32; ++ch)
        PutInt(r, ENC_CHANNEL_CAP + 4 * ch, 0);
    PutInt(r, ENC_FRAME_STANDARD, 0);
    for (int c = 0; c < ENC_CODECS; ++c) {
        PutInt(r, ENC_MAIN_CODEC_FLAGS + 4 * c, c == ENC_CODEC_H264 || c == ENC_CODEC_H265);
        PutInt(r, ENC_EXTRA_CODEC_FLAGS + 4 * c, c == ENC_CODEC_H264 || c == ENC_CODEC_H265);
    }
    for (int k = 0; k < 32; ++k) {
        PutInt(r, ENC_MAIN_RES_FLAGS + 4 * k, k == kD1 || k == kCif || k == k720p || k == k1080p);
        PutInt(r, ENC_EXTRA_RES_FLAGS + 4 * k, k == kD1 || k == kHd1 || k == kCif || k == kQcif);
    }
    for (int ch = 0; ch < 32; ++ch)
        for (int main = 0; main < 32; ++main)
            PutInt(r, ENC_EXTRA_RES_MASK + 4 * (32 * ch + main),
                   main == kCif ? (1 << kCif | 1 << kQcif) : (1 << kD1 | 1 << kHd1 | 1 << kCif | 1 << kQcif));
    for (int ch = 0; ch < 4; ++ch) {
        PutFormat(r, ch, 0, kD1, 25, 4, 1024);
        PutFormat(r, ch, 1, kCif, 25, 3, 384);
        PutInt(r, ENC_PROFILE_ENTRY + ENC_PROFILE_ENTRY_BYTES * ch, 3);
        PutInt(r, ENC_PROFILE_ENTRY + ENC_PROFILE_ENTRY_BYTES * ch + 4, 40);
    }
    PutInt(r, ENC_DEVICE_PROFILE_MASK, 7);
    PutInt(r, ENC_DEVICE_PROFILE_INDEX, 2);
    return r;
}

// A bit-rate answer of 32 ints: `rates` first, element 6 `qualified`.
inline QByteArray RateAnswer(const QVector<int>& rates, int qualified = 0)
{
    QByteArray a(128, 0);
    for (int i = 0; i < rates.size() && i < 32; ++i)
        std::memcpy(a.data() + 4 * i, &rates[i], 4);
    if (rates.size() <= 6)
        std::memcpy(a.data() + 24, &qualified, 4);
    return a;
}

inline QStringList Items(const QComboBox* box)
{
    QStringList items;
    for (int i = 0; box && i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

}  // namespace encode_test
