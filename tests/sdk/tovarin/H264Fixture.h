#pragma once
// H.264 clips made on the fly for the player's tests and benchmarks: a test
// picture encoded with libx264 (no B frames), then framed behind private
// frame headers or kept as bare Annex B.

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

namespace fixture {

struct Clip {
    int width = 0, height = 0, rate = 25;
    std::vector<std::vector<uint8_t>> frames;  // access units, Annex B
    std::vector<bool> keys;
};

// `count` frames of TestPixel's picture, a key frame every `gop` frames.
Clip EncodeClip(int width, int height, int count, int rate = 25, int gop = 25);

// Colour (0xRRGGBB) of frame `n` at (x, y): four coloured quadrants above a
// black strip of 32 rows, in which a white bar 16 pixels wide moves 8 pixels
// per frame.
uint32_t TestPixel(int width, int height, int n, int x, int y);
// Left edge of the moving bar in frame `n`.
int BarLeft(int width, int n);

// The frames behind private headers: key frames as kind 0 stamped with
// `start` plus their time in the clip, the others as kind 1. `blocks`
// receives the size of each framed block.
std::vector<uint8_t> FramedClip(const Clip& clip, std::time_t start, std::vector<size_t>* blocks = nullptr);
// The frames back to back, without headers.
std::vector<uint8_t> RawClip(const Clip& clip);

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> ReadFile(const std::string& path);

// Video packets of a media file as libavformat reads it, and the codec of
// its only stream (AV_CODEC_ID_NONE unless it has exactly one); -1 when the
// file does not open.
int CountVideoPackets(const std::string& path, int* codecId);
// Distance between two 0xRRGGBB colours: the largest channel difference.
int ColorDistance(uint32_t a, uint32_t b);

}  // namespace fixture
