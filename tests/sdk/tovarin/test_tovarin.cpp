// The player driven through its C calls: real decoding, real threads, real
// files.
#include <gtest/gtest.h>

#include <dirent.h>
#include <malloc.h>

#include <atomic>
#include <cstring>
#include <ctime>
#include <mutex>
#include <set>
#include <tuple>
#include <thread>

#include <QFileInfo>
#include <QImage>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QThread>

extern "C" {
#include <libavformat/avformat.h>
}

#include "FrameReader.h"
#include "G711.h"
#include "PrivateFrame.h"
#include "SoundCounter.h"
#include "TestSupport.h"
#include "TovarinTestSupport.h"
#include "tovarin.h"

using namespace fixture;

namespace {

// Capacity in bytes of a live port. The tests feed whole clips without waiting for the decoder, so
// a clip has to fit; a block beyond the capacity is refused.
constexpr uint32_t kLiveBuffer = 7680000;
const uint8_t kDummyHeader[1] = {0};

// Encoded on first use and then shared by the tests, so a test that wants to change frames must
// copy it first. 50 frames at 25 a second last 2 s, with key frames at 0 and 25.
const Clip& SmallClip()
{
    static const Clip clip = EncodeClip(320, 240, 50);
    return clip;
}

// 150 frames last 6 s and hold key frames at 0, 25, 50, 75, 100 and 125, enough for pace and seek
// tests.
const Clip& LongClip()
{
    static const Clip clip = EncodeClip(320, 240, 150);
    return clip;
}

std::time_t LocalTime(int year, int month, int day, int hour, int minute, int second)
{
    // Uses the player's own conversion, so expected times and the player's times rest on the same
    // time zone rules.
    return std::time_t(tovarin::LocalSeconds(year, month, day, hour, minute, second));
}

// Threads of the player (they carry names beginning "tovarin").
int PlayerThreads()
{
    int n = 0;
    // Linux lists the threads of this process here, one directory each, and its comm file holds
    // the thread's name.
    if (DIR* d = opendir("/proc/self/task")) {
        while (dirent* e = readdir(d)) {
            if (e->d_name[0] == '.')
                continue;
            char name[64] = {};
            const std::string path = std::string("/proc/self/task/") + e->d_name + "/comm";
            // A thread can end between readdir and this open. The open then fails and the thread
            // is not counted, which is the right answer.
            if (FILE* f = std::fopen(path.c_str(), "r")) {
                n += std::fgets(name, sizeof(name), f) && std::strncmp(name, "tovarin", 7) == 0;
                std::fclose(f);
            }
        }
        closedir(d);
    }
    return n;
}

std::vector<uint8_t> SinkPicture(uintptr_t handle, int& width, int& height)
{
    // The first call below passes no buffer and asks for the size only. Starting from 0 x 0 gives
    // an empty vector when there is no picture yet.
    width = height = 0;
    Tovarin_SinkLastPicture(handle, nullptr, 0, &width, &height);
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4);
    // The size may have changed since the first call if a new picture arrived. When the copy is
    // refused the caller gets no pixels, not a buffer of zeros that looks like a black picture.
    if (!Tovarin_SinkLastPicture(handle, pixels.data(), uint32_t(pixels.size()), &width, &height))
        pixels.clear();
    return pixels;
}

// The four quadrants of a scaled test picture whose source was
// `sourceHeight` rows high.
void ExpectQuadrantColours(const std::vector<uint8_t>& pixels, int width, int height, int sourceHeight)
{
    // The strip shrinks with the picture: a source of 250 rows shown at 125 leaves 218 * 125 / 250
    // = 109 rows of quadrants. The points below then lie at rows 27 and 81, the middle of each
    // quadrant.
    const int picture = (sourceHeight - 32) * height / sourceHeight;  // rows above the strip
    for (const auto& [fx, fy, colour] : std::vector<std::tuple<int, int, uint32_t>>{
             {1, 1, 0xD02020}, {3, 1, 0x20C020}, {1, 3, 0x2030D0}, {3, 3, 0x808080}})
        EXPECT_LE(ColorDistance(colour, Bgr0At(pixels, width, fx * width / 4, fy * picture / 4)), 48);
}

// The sizes in blocks are counted from the start of bytes, and the list may end before the bytes
// do. A failed ASSERT leaves just this function; the calling test goes on and then fails in its
// wait for the frames.
void FeedBlocks(int port, const std::vector<uint8_t>& bytes, const std::vector<size_t>& blocks)
{
    size_t at = 0;
    for (size_t size : blocks) {
        ASSERT_EQ(1, Tovarin_InputData(port, bytes.data() + at, uint32_t(size))) << Tovarin_GetLastError(port);
        at += size;
    }
}

// One audio frame of `count` samples of one level, coded by `codec`.
std::vector<uint8_t> AudioFrame(uint8_t codec, int16_t level, int count)
{
    std::vector<uint8_t> payload;
    for (int i = 0; i < count; ++i) {
        switch (codec) {
        case PRIVATE_AUDIO_ALAW: payload.push_back(G711ALawEncode(level)); break;
        case PRIVATE_AUDIO_MULAW: payload.push_back(G711MuLawEncode(level)); break;
        // PCM8 is unsigned around 128, so a level loses its low 8 bits: 4096 becomes 144 and
        // stands for 4096 again, while a level such as 1234 would not come back exactly.
        case PRIVATE_AUDIO_PCM8: payload.push_back(uint8_t(128 + level / 256)); break;
        default:
            // PCM16 takes two bytes a sample, low byte first, so 160 samples make 320 bytes where
            // the other codecs make 160.
            payload.push_back(uint8_t(uint16_t(level) & 0xFF));
            payload.push_back(uint8_t(uint16_t(level) >> 8));
        }
    }
    std::vector<uint8_t> frame(kPrivateFrameHeaderSize + payload.size());
    WritePrivateAudioHeader(codec, int(payload.size()), frame.data());
    std::memcpy(frame.data() + kPrivateFrameHeaderSize, payload.data(), payload.size());
    return frame;
}

class TovarinTest : public ::testing::Test {
protected:
    // Closes all ports both ways, since a failed test may have left a stream or a file open; on a
    // closed port the calls just return 0. The sinks go last, when no port can still show a
    // picture to them.
    void TearDown() override
    {
        for (int port = 0; port < TOVARIN_MAX_PORTS; ++port) {
            Tovarin_CloseStream(port);
            Tovarin_CloseFile(port);
        }
        for (uintptr_t h : m_handles)
            Tovarin_SinkRemove(h);
    }
    uintptr_t Handle()
    {
        // The counter is static and never goes back, so no two tests share a handle and a sink's
        // frame count starts at zero.
        static std::atomic<uintptr_t> next{0x7A000001};
        m_handles.push_back(next++);
        return m_handles.back();
    }
    std::string Path(const char* name) const { return m_dir.filePath(name).toStdString(); }

    // Opens a live stream port the way the decode channels do and plays it.
    void OpenLive(int port, uintptr_t handle)
    {
        ASSERT_EQ(1, Tovarin_OpenStream(port, kDummyHeader, 1, kLiveBuffer));
        ASSERT_EQ(1, Tovarin_SetStreamOpenMode(port, TOVARIN_STREAM_REALTIME));
        ASSERT_EQ(1, Tovarin_Play(port, handle));
    }

    // Plays a port's sound with no sink installed, to its end.
    void PlaySoundWithoutASink(int port)
    {
        OpenLive(port, Handle());
        // Must come before the input: while a port's sound is off, its audio frames are read and
        // dropped.
        ASSERT_EQ(1, Tovarin_PlaySound(port));
        const std::vector<uint8_t> frame = AudioFrame(PRIVATE_AUDIO_MULAW, 2000, 160);
        for (int i = 0; i < 20; ++i)
            ASSERT_EQ(1, Tovarin_InputData(port, frame.data(), uint32_t(frame.size())));
        // An empty source buffer shows that the port has read the frames, not that they were
        // played.
        ASSERT_TRUE(WaitFor([&] { return Tovarin_GetSourceBufferRemain(port) == 0; }));
        QThread::msleep(300);  // the output thread's first rounds
        EXPECT_EQ(1, Tovarin_Stop(port));
        EXPECT_EQ(1, Tovarin_CloseStream(port));
    }

    // Compares the last picture the sink got with frame n of the clip. The sink must have the
    // clip's own size, because the expected colours are looked up at the same coordinates.
    void ExpectPictureOf(uintptr_t handle, const Clip& clip, int n)
    {
        int w, h;
        const std::vector<uint8_t> pixels = SinkPicture(handle, w, h);
        ASSERT_EQ(clip.width, w);
        ASSERT_EQ(clip.height, h);
        for (const Sample& s : SamplePoints(w, h, n)) {
            const uint32_t want = TestPixel(w, h, n, s.x, s.y);
            const uint32_t got = Bgr0At(pixels, w, s.x, s.y);
            // The clip went through lossy coding and two colour conversions, so a channel may be
            // off by up to 40. The quadrant colours lie much further apart than that, so a wrong
            // picture or swapped channels still fail.
            EXPECT_LE(ColorDistance(want, got), 40) << "at " << s.x << "," << s.y << std::hex << " want " << want
                                                    << " got " << got;
        }
    }

    QTemporaryDir m_dir;
    std::vector<uintptr_t> m_handles;
};

// --- reading side ----------------------------------------------------------------

TEST(FrameReader, SplitsFramedRawAndAudioAlikeWhateverTheBlockSizes)
{
    // The stream is the framed clip, one audio frame, a damaged header and the bare clip, so the
    // same 50 frames must come out twice. Cutting it into blocks of different sizes must not
    // change the result.
    const Clip& clip = SmallClip();
    std::vector<uint8_t> stream = FramedClip(clip, LocalTime(2024, 5, 6, 7, 8, 9));
    // The length field (4, 0) matches the four payload bytes 1 2 3 4 at the end.
    const uint8_t audio[] = {0, 0, 1, 0xFA, 0x0E, 0x02, 4, 0, 1, 2, 3, 4};
    stream.insert(stream.end(), audio, audio + sizeof(audio));
    // A damaged key-frame header (length beyond any frame) is skipped.
    const uint8_t damaged[] = {0, 0, 1, 0xFC, 2, 25, 40, 30, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
    // Its last four bytes claim a length of 0xFFFFFFFF. A reader that believed it would wait for
    // that many bytes and swallow the bare clip that follows.
    stream.insert(stream.end(), damaged, damaged + sizeof(damaged));
    const std::vector<uint8_t> raw = RawClip(clip);
    stream.insert(stream.end(), raw.begin(), raw.end());

    // With one byte a push, headers and start codes are cut at all possible places; the last size
    // pushes the whole stream at once.
    for (size_t block : {size_t(1), size_t(7), size_t(4096), stream.size()}) {
        tovarin::FrameReader reader;
        std::vector<std::vector<uint8_t>> video;
        std::vector<bool> keys;
        int audioUnits = 0, headerTimes = 0;
        tovarin::Unit unit;
        for (size_t at = 0; at < stream.size(); at += block) {
            reader.Push(stream.data() + at, std::min(block, stream.size() - at));
            // One push can complete several units, so Next is asked until it has no more.
            while (reader.Next(unit)) {
                if (unit.kind == tovarin::Unit::Audio) {
                    ++audioUnits;
                    continue;
                }
                // Only key frames carry a date. The one at frame 0 has the start time, the one at
                // frame 25 is a second later, and the bare copy has no headers, so exactly one
                // unit counts.
                headerTimes += unit.hasHeaderInfo && unit.time == LocalTime(2024, 5, 6, 7, 8, 9) + 0;
                video.emplace_back(unit.data, unit.data + unit.size);
                keys.push_back(unit.key);
            }
        }
        // A bare access unit has no length and ends where the next one starts. The last has no
        // successor, so it comes out only after Finish.
        reader.Finish();
        while (reader.Next(unit)) {
            video.emplace_back(unit.data, unit.data + unit.size);
            keys.push_back(unit.key);
        }
        SCOPED_TRACE(block);
        ASSERT_EQ(2 * clip.frames.size(), video.size());
        for (size_t i = 0; i < video.size(); ++i) {
            // The modulo lets the second 50 units, from the bare copy, be compared with the same
            // frames as the first 50.
            EXPECT_EQ(clip.frames[i % clip.frames.size()], video[i]) << i;
            EXPECT_EQ(bool(clip.keys[i % clip.frames.size()]), keys[i]) << i;
        }
        EXPECT_EQ(1, audioUnits);
        EXPECT_EQ(1, headerTimes);  // the first key frame of the first second
    }
}

// Pushed blocks are not copied: a unit inside one block is a view of it, and
// only a frame that spans blocks gets one buffer of its own.
TEST(FrameReader, UnitsInsideABlockAreViewsOfItAndOnlySpanningFramesAreCopied)
{
    const Clip& clip = SmallClip();
    std::vector<size_t> frames;
    const std::vector<uint8_t> stream = FramedClip(clip, LocalTime(2024, 5, 6, 7, 8, 9), &frames);
    struct Cut {
        const char* what;
        std::vector<size_t> blocks;
    };
    std::vector<size_t> pairs, halves, odd;
    // Two framed blocks go into one push; the check of i + 1 covers a clip with an odd number of
    // frames.
    for (size_t i = 0; i < frames.size(); i += 2)
        pairs.push_back(frames[i] + (i + 1 < frames.size() ? frames[i + 1] : 0));
    for (size_t f : frames) {
        halves.push_back(f / 2);
        // Takes the rest rather than f / 2 again, so an odd size is kept whole: 101 gives 50 and
        // 51.
        halves.push_back(f - f / 2);
    }
    for (size_t at = 0; at < stream.size(); at += 9)  // headers cut too
        odd.push_back(std::min<size_t>(9, stream.size() - at));
    for (const Cut& cut : {Cut{"a frame a block", frames}, Cut{"two frames a block", pairs},
                           Cut{"half a frame a block", halves}, Cut{"nine bytes a block", odd}}) {
        SCOPED_TRACE(cut.what);
        tovarin::FrameReader reader;
        // A pushed block as its half-open range in the whole stream and the address its bytes were
        // stored at.
        struct Block {
            uint64_t from, to;
            const uint8_t* data;
        };
        std::vector<Block> pushed;
        size_t at = 0, taken = 0, views = 0;
        tovarin::Unit unit;
        for (size_t size : cut.blocks) {
            tovarin::BufferPtr buffer = tovarin::CopyToBuffer(stream.data() + at, size);
            ASSERT_TRUE(buffer);
            // Noted before the push, because the buffer pointer is moved into the reader and can't
            // be read afterwards.
            pushed.push_back({at, at + size, buffer->data});
            reader.Push(std::move(buffer), pushed.back().data, size);
            at += size;
            while (reader.Next(unit)) {
                // Guards the index below: a reader that returned too many units would otherwise
                // run past the clip's frames.
                ASSERT_LT(taken, clip.frames.size());
                EXPECT_EQ(clip.frames[taken], std::vector<uint8_t>(unit.data, unit.data + unit.size)) << taken;
                ASSERT_NE(unit.buffer, nullptr);
                // The padding the decoder may read is there.
                EXPECT_LE(unit.data + unit.size + AV_INPUT_BUFFER_PADDING_SIZE,
                          unit.buffer->data + unit.buffer->size);
                // unit.offset points at the picture data in the stream. The private header lies in
                // front of it, 16 bytes for a key frame with its date and 8 for the others.
                const uint64_t header = unit.hasHeaderInfo ? 16 : 8;
                // Looks for one block that holds both the header and the data of this unit. If
                // there is none, the frame spans blocks and a copy is allowed.
                const auto inside = std::find_if(pushed.begin(), pushed.end(), [&](const Block& b) {
                    return b.from <= unit.offset - header && unit.offset + unit.size <= b.to;
                });
                if (inside != pushed.end()) {
                    // A view has the very address the data had in the pushed block; a copy with
                    // equal bytes would fail here.
                    EXPECT_EQ(inside->data + (unit.offset - inside->from), unit.data) << taken;
                    ++views;
                }
                ++taken;
            }
        }
        EXPECT_EQ(clip.frames.size(), taken);
        EXPECT_EQ(0u, reader.Pending());
        // Where each frame lies in a block of its own, each is a view.
        if (cut.blocks == frames || cut.blocks == pairs)
            EXPECT_EQ(taken, views);
    }
}

TEST(FrameReader, UnpacksTheHeaderDateAsLocalTime)
{
    // The fields from the top are year, month, day, hour, minute and second, with the second in
    // the lowest 6 bits. The year counts from 2000, so 24 means 2024.
    const uint32_t word = (24u << 26) | (5u << 22) | (6u << 17) | (7u << 12) | (8u << 6) | 9u;
    EXPECT_EQ(LocalTime(2024, 5, 6, 7, 8, 9), tovarin::UnpackPrivateDateTime(word));
    EXPECT_EQ(0, tovarin::UnpackPrivateDateTime(0));  // month 0: no date
}

// --- live streams ----------------------------------------------------------------

TEST_F(TovarinTest, FramedStreamDecodesEveryFrameIntoTheSink)
{
    const Clip& clip = SmallClip();
    const uintptr_t handle = Handle();
    std::vector<size_t> blocks;
    const std::vector<uint8_t> bytes = FramedClip(clip, std::time(nullptr), &blocks);
    OpenLive(0, handle);
    // Starting at -1 shows that the call really writes: before any picture it succeeds and reports
    // 0 x 0.
    int32_t w = -1, h = -1;
    EXPECT_EQ(1, Tovarin_GetPictureSize(0, &w, &h));
    EXPECT_EQ(0, w);
    EXPECT_EQ(0, h);

    FeedBlocks(0, bytes, blocks);
    ASSERT_TRUE(WaitFor([&] { return Tovarin_SinkFrameCount(handle) == int(clip.frames.size()); }))
        << Tovarin_SinkFrameCount(handle);
    EXPECT_EQ(1, Tovarin_GetPictureSize(0, &w, &h));
    EXPECT_EQ(320, w);
    EXPECT_EQ(240, h);
    EXPECT_EQ(int(clip.frames.size()), Tovarin_GetDisplayedFrames(0));
    ExpectPictureOf(handle, clip, int(clip.frames.size()) - 1);
    // The time comes from the dates in the key frames' headers, which FramedClip filled from the
    // current time.
    EXPECT_NE(0u, Tovarin_GetPlayedTime(0));
}

// An SEI message of user data with `uuid` and `digits` in front of a frame.
std::vector<uint8_t> Stamped(const std::vector<uint8_t>& frame, const char* uuid, const std::string& digits)
{
    std::vector<uint8_t> out(uuid, uuid + 16);
    // An Annex B start code, NAL type 6 (SEI), payload type 5 (unregistered user data) and the
    // payload size. With 16 digits the size is 32; one byte can state at most 254, so digits must
    // stay below 239 characters.
    const uint8_t head[] = {0, 0, 0, 1, 0x06, 0x05, uint8_t(16 + digits.size())};
    out.insert(out.begin(), head, head + sizeof head);
    out.insert(out.end(), digits.begin(), digits.end());
    // The stop bit and its padding that end an SEI message. The digits are text without zero
    // bytes, so they cannot imitate a start code.
    out.push_back(0x80);
    out.insert(out.end(), frame.begin(), frame.end());
    return out;
}

TEST_F(TovarinTest, ShownTimesCarryEachPicturesStampAndWhenItWasShown)
{
    const Clip& clip = SmallClip();
    const uintptr_t handle = Handle();
    OpenLive(5, handle);
    Tovarin_ShownTimes times{};
    ASSERT_EQ(1, Tovarin_GetShownTimes(5, &times));
    EXPECT_EQ(0, times.pictures);
    EXPECT_EQ(0, times.firstShownNs);

    // The first half stamped, then a foreign message and a damaged stamp,
    // then nothing: a picture without a stamp never shows an earlier one's.
    const int half = int(clip.frames.size()) / 2;
    // Both parts are copies because SmallClip is shared. The first keeps frames 0 to 24; the
    // second holds 25 to 49 and so begins with a key frame.
    Clip first = clip, second = clip;
    first.frames.resize(size_t(half));
    first.keys.resize(size_t(half));
    second.frames.erase(second.frames.begin(), second.frames.begin() + half);
    second.keys.erase(second.keys.begin(), second.keys.begin() + half);
    char digits[17];
    for (int i = 0; i < half; ++i) {
        // Sixteen hex digits plus the terminating zero fill the 17 characters. The stamp differs
        // from picture to picture, so the last one shown can be told from those before.
        std::snprintf(digits, sizeof digits, "%016llx", 0xabcdef0000000000ull + unsigned(i));
        first.frames[size_t(i)] = Stamped(first.frames[size_t(i)], TOVARIN_STAMP_UUID, digits);
    }
    second.frames[0] = Stamped(second.frames[0], "SomebodyElseUUID", "0000000000000001");
    second.frames[1] = Stamped(second.frames[1], TOVARIN_STAMP_UUID, "00000000000000g1");
    std::vector<size_t> blocks;
    // The port's times must lie between this reading and the one after the wait, which works only
    // if both sides use the steady clock.
    const auto before = std::chrono::steady_clock::now().time_since_epoch();
    const std::vector<uint8_t> stamped = FramedClip(first, std::time(nullptr), &blocks);
    FeedBlocks(5, stamped, blocks);
    ASSERT_TRUE(WaitFor([&] { return Tovarin_GetDisplayedFrames(5) == half; })) << Tovarin_GetDisplayedFrames(5);
    const auto after = std::chrono::steady_clock::now().time_since_epoch();
    ASSERT_EQ(1, Tovarin_GetShownTimes(5, &times));
    EXPECT_EQ(half, times.pictures);
    // The stamp has its top bit set and so reads as a negative int64_t. Equality shows that all 64
    // bits survive the way through the stream.
    EXPECT_EQ(int64_t(0xabcdef0000000000ull + unsigned(half - 1)), times.lastStamp);
    EXPECT_GE(times.firstShownNs, std::chrono::nanoseconds(before).count());
    EXPECT_LT(times.firstShownNs, times.lastShownNs);
    EXPECT_LE(times.lastShownNs, std::chrono::nanoseconds(after).count());
    EXPECT_EQ(half, Tovarin_SinkFrameCount(handle)) << "a stamp must not cost a picture";

    blocks.clear();
    const std::vector<uint8_t> plain = FramedClip(second, std::time(nullptr), &blocks);
    // The increment adds the size of block n and only then moves on to the next, so at always
    // points at block n.
    for (size_t n = 0, at = 0; n < blocks.size(); at += blocks[n++]) {
        ASSERT_EQ(1, Tovarin_InputData(5, plain.data() + at, uint32_t(blocks[n])));
        // The foreign message and the damaged stamp, with a g among its digits, are fed singly and
        // waited for. Otherwise later pictures could be shown first and hide a wrong stamp.
        if (n < 2) {
            ASSERT_TRUE(WaitFor([&] { return Tovarin_GetDisplayedFrames(5) == half + int(n) + 1; }));
            ASSERT_EQ(1, Tovarin_GetShownTimes(5, &times));
            EXPECT_EQ(0, times.lastStamp) << "picture " << half + int(n);
        }
    }
    ASSERT_TRUE(WaitFor([&] { return Tovarin_GetDisplayedFrames(5) == int(clip.frames.size()); }));
    ASSERT_EQ(1, Tovarin_GetShownTimes(5, &times));
    EXPECT_EQ(int64_t(clip.frames.size()), times.pictures);
    EXPECT_EQ(0, times.lastStamp);
    ExpectPictureOf(handle, clip, int(clip.frames.size()) - 1);

    // Three refusals: no place for the answer, a port number past the end, and a valid port that
    // was not opened.
    EXPECT_EQ(0, Tovarin_GetShownTimes(5, nullptr));
    EXPECT_EQ(0, Tovarin_GetShownTimes(TOVARIN_MAX_PORTS, &times));
    EXPECT_EQ(0, Tovarin_GetShownTimes(6, &times)) << "nothing is open on port 6";
}

TEST_F(TovarinTest, BareAnnexBInOddBlocksAndDamagedInputDecode)
{
    const Clip& clip = SmallClip();
    const uintptr_t handle = Handle();
    OpenLive(3, handle);
    // The noise holds no zero byte, so it cannot contain a start code and the reader has to skip
    // all of it.
    std::vector<uint8_t> bytes(1000, 0xAB);  // noise before the first start code
    const std::vector<uint8_t> raw = RawClip(clip);
    bytes.insert(bytes.end(), raw.begin(), raw.end());
    // Blocks of 997 bytes do not line up with the 1000 bytes of noise or with the frames, so
    // access units are cut at uneven places. The last block is shortened to what is left.
    for (size_t at = 0; at < bytes.size(); at += 997)
        ASSERT_EQ(1, Tovarin_InputData(3, bytes.data() + at, uint32_t(std::min<size_t>(997, bytes.size() - at))));
    // A bare access unit ends where the next begins: all but the last show.
    ASSERT_TRUE(WaitFor([&] { return Tovarin_SinkFrameCount(handle) == int(clip.frames.size()) - 1; }))
        << Tovarin_SinkFrameCount(handle);
    ExpectPictureOf(handle, clip, int(clip.frames.size()) - 2);
}

TEST_F(TovarinTest, SnapshotIsABmpOfThePictureShown)
{
    const Clip& clip = SmallClip();
    const uintptr_t handle = Handle();
    const std::string path = Path("shot.bmp");
    OpenLive(1, handle);
    // The port plays but has shown nothing yet, so there is no picture to save.
    EXPECT_EQ(0, Tovarin_Snapshot(1, path.c_str(), TOVARIN_SNAPSHOT_BMP));
    EXPECT_EQ(TOVARIN_ERR_NO_PICTURE, Tovarin_GetLastError(1));

    std::vector<size_t> blocks;
    const std::vector<uint8_t> bytes = FramedClip(clip, std::time(nullptr), &blocks);
    FeedBlocks(1, bytes, blocks);
    ASSERT_TRUE(WaitFor([&] { return Tovarin_GetDisplayedFrames(1) == int(clip.frames.size()); }));
    ASSERT_EQ(1, Tovarin_Snapshot(1, path.c_str(), TOVARIN_SNAPSHOT_BMP));
    // Naming the format makes Qt read the file as BMP, whatever its suffix says; another format
    // would give a null image.
    QImage image(QString::fromStdString(path), "BMP");
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(QSize(320, 240), image.size());
    const int n = int(clip.frames.size()) - 1;
    // The mask drops the alpha byte, which QImage puts on top and TestPixel's colours do not have.
    for (const Sample& s : SamplePoints(320, 240, n))
        EXPECT_LE(ColorDistance(TestPixel(320, 240, n, s.x, s.y), image.pixel(s.x, s.y) & 0xFFFFFF), 40);
}

TEST_F(TovarinTest, StreamRecordingHoldsExactlyTheBytesFed)
{
    const Clip& clip = SmallClip();
    const std::string path = Path("record.h264");
    OpenLive(2, Handle());
    std::vector<size_t> blocks;
    const std::vector<uint8_t> bytes = FramedClip(clip, std::time(nullptr), &blocks);
    // Recording starts while blocks of the first half may still wait for the decoder. They must
    // stay out of the file, so the recording has to take bytes as they are fed and not as they are
    // decoded.
    const size_t half = blocks.size() / 2;
    // Blocks before the start are not in the file.
    FeedBlocks(2, bytes, std::vector<size_t>(blocks.begin(), blocks.begin() + long(half)));
    size_t skipped = 0;
    for (size_t i = 0; i < half; ++i)
        skipped += blocks[i];
    ASSERT_EQ(1, Tovarin_StartStreamRecord(2, path.c_str(), 0));
    size_t at = skipped;
    for (size_t i = half; i < blocks.size(); ++i) {
        ASSERT_EQ(1, Tovarin_InputData(2, bytes.data() + at, uint32_t(blocks[i])));
        at += blocks[i];
    }
    ASSERT_EQ(1, Tovarin_StopStreamRecord(2));
    // Nothing is being recorded any more, so a second stop reports failure.
    EXPECT_EQ(0, Tovarin_StopStreamRecord(2));
    // Read with no wait after the stop: the file must be complete when Tovarin_StopStreamRecord
    // returns.
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + long(skipped), bytes.end()), ReadFile(path));
}

TEST_F(TovarinTest, APortCostsNothingUntilOpenedAndItsBufferIsACapacity)
{
    const int threadsBefore = PlayerThreads();
    const size_t heapBefore = mallinfo2().uordblks;
    ASSERT_EQ(1, Tovarin_OpenStream(5, kDummyHeader, 1, kLiveBuffer));
    EXPECT_LT(mallinfo2().uordblks - heapBefore, size_t(256 * 1024));
    EXPECT_EQ(threadsBefore, PlayerThreads());

    // Without playing, the buffer fills up to its capacity and then refuses.
    ASSERT_EQ(1, Tovarin_OpenStream(6, kDummyHeader, 1, 1000));
    // Two blocks of 600 exceed the capacity of 1000. The second is refused as a whole and the
    // remaining count stays at 600, not 1000.
    const std::vector<uint8_t> block(600, 0x11);
    EXPECT_EQ(1, Tovarin_InputData(6, block.data(), 600));
    EXPECT_EQ(0, Tovarin_InputData(6, block.data(), 600));
    EXPECT_EQ(TOVARIN_ERR_BUFFER_FULL, Tovarin_GetLastError(6));
    EXPECT_EQ(600, Tovarin_GetSourceBufferRemain(6));
    EXPECT_EQ(1, Tovarin_ResetSourceBuffer(6));
    EXPECT_EQ(0, Tovarin_GetSourceBufferRemain(6));

    ASSERT_EQ(1, Tovarin_Play(5, Handle()));
    // Playing starts exactly one thread for the port. Port 6 is open as well but not playing, and
    // adds none.
    EXPECT_EQ(threadsBefore + 1, PlayerThreads());
    ASSERT_EQ(1, Tovarin_CloseStream(5));
    // The thread is joined; the kernel drops its entry a moment later.
    EXPECT_TRUE(WaitFor([&] { return PlayerThreads() == threadsBefore; }, std::chrono::seconds(2)));
}

TEST_F(TovarinTest, ColourAndDisplayRegionChangeThePictureShown)
{
    const Clip& clip = SmallClip();
    const uintptr_t handle = Handle();
    OpenLive(7, handle);
    int32_t b = 0, c = 0, s = 0, hu = 0;
    ASSERT_EQ(1, Tovarin_GetColor(7, 0, &b, &c, &s, &hu));
    EXPECT_EQ(TOVARIN_COLOR_NEUTRAL, b);
    ASSERT_EQ(1, Tovarin_SetColor(7, 0, 100, 64, 0, 64));  // brighter, grey
    // A value of 200 is refused and must not change anything: the read below still finds the 100
    // and 0 set before.
    EXPECT_EQ(0, Tovarin_SetColor(7, 0, 200, 64, 64, 64));
    ASSERT_EQ(1, Tovarin_GetColor(7, 0, &b, &c, &s, &hu));
    EXPECT_EQ(100, b);
    EXPECT_EQ(0, s);
    std::vector<size_t> blocks;
    const std::vector<uint8_t> bytes = FramedClip(clip, std::time(nullptr), &blocks);
    // Ten frames are enough for a picture with the colour settings; the others are kept for the
    // display region.
    FeedBlocks(7, bytes, std::vector<size_t>(blocks.begin(), blocks.begin() + 10));
    ASSERT_TRUE(WaitFor([&] { return Tovarin_SinkFrameCount(handle) == 10; }));
    int w, h;
    std::vector<uint8_t> pixels = SinkPicture(handle, w, h);
    // Without saturation the three channels must be nearly equal. The source colour has a green of
    // 0x20, so a green above 0x60 shows that the pixel became grey and not just darker.
    const uint32_t red = Bgr0At(pixels, w, 80, 52);  // the red quadrant, now a light grey
    const int r = int(red >> 16), g = int((red >> 8) & 255), bl = int(red & 255);
    EXPECT_LE(std::abs(r - g), 8);
    EXPECT_LE(std::abs(g - bl), 8);
    EXPECT_GT(g, 0x60);

    // Zoom into the green quadrant: pixels 160-320 x 0-104 of the 320 x 240
    // picture, in region coordinates 0..8192.
    ASSERT_EQ(1, Tovarin_SetColor(7, 0, 64, 64, 64, 64));
    // Left 4096 of 8192 is column 160 of 320, and bottom 3550 of 8192 is row 104 of 240, where the
    // upper quadrants end. The sink then gets 160 x 104.
    const Tovarin_Rect region{4096, 0, TOVARIN_REGION_SIZE, 3550};
    ASSERT_EQ(1, Tovarin_SetDisplayRegion(7, 0, &region, 0, 1));
    const Tovarin_Rect tooBig{0, 0, 9000, 100};
    EXPECT_EQ(0, Tovarin_SetDisplayRegion(7, 0, &tooBig, 0, 1));
    size_t at = 0;
    for (int i = 0; i < 10; ++i)
        at += blocks[size_t(i)];
    // FeedBlocks counts from the start of its buffer, so it gets a copy that begins at the
    // eleventh block.
    FeedBlocks(7, std::vector<uint8_t>(bytes.begin() + long(at), bytes.end()),
               std::vector<size_t>(blocks.begin() + 10, blocks.end()));
    // The region applies at once: the last picture is shown again.
    ASSERT_TRUE(WaitFor([&] { return Tovarin_SinkFrameCount(handle) == int(clip.frames.size()) + 1; }));
    pixels = SinkPicture(handle, w, h);
    ASSERT_EQ(160, w);
    ASSERT_EQ(104, h);
    for (const Sample& p : std::vector<Sample>{{10, 10}, {80, 52}, {150, 94}})
        EXPECT_LE(ColorDistance(0x20C020, Bgr0At(pixels, w, p.x, p.y)), 40);
}

TEST_F(TovarinTest, ScaledDownPicturesKeepTheirColoursAtAnySize)
{
    // 330x250 halves to odd sizes; the small sinks take every k-th row.
    const Clip clip = EncodeClip(330, 250, 5);
    std::vector<size_t> blocks;
    const std::vector<uint8_t> bytes = FramedClip(clip, std::time(nullptr), &blocks);
    // The first three sizes are smaller than the source, and 41 x 30 is odd in width. The last is
    // larger than the source.
    for (const auto& [width, height] : std::vector<std::pair<int, int>>{{165, 125}, {100, 60}, {41, 30}, {500, 400}}) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        const uintptr_t handle = Handle();
        // Set before playing, so that no picture arrives at the sink in another size.
        ASSERT_EQ(1, Tovarin_SinkSetSize(handle, width, height));
        OpenLive(10, handle);
        FeedBlocks(10, bytes, blocks);
        ASSERT_TRUE(WaitFor([&] { return Tovarin_SinkFrameCount(handle) == int(clip.frames.size()); }));
        int w, h;
        const std::vector<uint8_t> pixels = SinkPicture(handle, w, h);
        ASSERT_EQ(width, w);
        ASSERT_EQ(height, h);
        ExpectQuadrantColours(pixels, w, h, 250);
        ASSERT_EQ(1, Tovarin_CloseStream(10));
    }
}

TEST_F(TovarinTest, ASinkResizedWhilePlayingGetsPicturesOfItsNewSizeAndColours)
{
    // One port and one scaler through sizes that each need another set-up:
    // larger, smaller, the picture's own, larger again.
    const Clip clip = EncodeClip(330, 250, 8);
    std::vector<size_t> blocks;
    const std::vector<uint8_t> bytes = FramedClip(clip, std::time(nullptr), &blocks);
    const uintptr_t handle = Handle();
    OpenLive(11, handle);
    size_t at = 0, next = 0;
    for (const auto& [width, height] : std::vector<std::pair<int, int>>{{500, 400}, {300, 240}, {330, 250}, {400, 300}}) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        ASSERT_EQ(1, Tovarin_SinkSetSize(handle, width, height));
        // Two frames for each of the four sizes use up the 8 frames. The increment adds the size
        // of the block just fed before next moves on.
        for (int n = 0; n < 2; ++n, at += blocks[next++])
            ASSERT_EQ(1, Tovarin_InputData(11, bytes.data() + at, uint32_t(blocks[next])));
        // Both frames must have been shown before the sink is resized again, or a late one would
        // arrive in the next size. The counts waited for are 2, 4, 6 and 8.
        ASSERT_TRUE(WaitFor([&] { return Tovarin_SinkFrameCount(handle) == int(next); }));
        int w, h;
        const std::vector<uint8_t> pixels = SinkPicture(handle, w, h);
        ASSERT_EQ(width, w);
        ASSERT_EQ(height, h);
        ExpectQuadrantColours(pixels, w, h, 250);
    }
}

TEST_F(TovarinTest, FeedingWhileThePortClosesAndReopensIsSafe)
{
    const Clip& clip = SmallClip();
    std::vector<size_t> blocks;
    const std::vector<uint8_t> bytes = FramedClip(clip, std::time(nullptr), &blocks);
    std::atomic<bool> done{false};
    std::thread feeder([&] {
        size_t at = 0, i = 0;
        while (!done) {
            // The result is ignored on purpose: between a close and the next open the port refuses
            // input, and the feeder just carries on.
            Tovarin_InputData(8, bytes.data() + at, uint32_t(blocks[i]));
            at += blocks[i];
            if (++i == blocks.size())
                at = i = 0;
        }
    });
    const uintptr_t handle = Handle();
    // The feeder never pauses, so over 20 rounds its calls meet the port while it is opening,
    // playing, stopping and closed.
    for (int round = 0; round < 20; ++round) {
        ASSERT_EQ(1, Tovarin_OpenStream(8, kDummyHeader, 1, kLiveBuffer));
        ASSERT_EQ(1, Tovarin_Play(8, handle));
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_EQ(1, Tovarin_Stop(8));
        ASSERT_EQ(1, Tovarin_CloseStream(8));
    }
    done = true;
    feeder.join();
    // At least some frames must have been shown, so the rounds did not pass merely because all
    // input was refused.
    EXPECT_GT(Tovarin_SinkFrameCount(handle), 0);
}

// Held input: the port keeps the caller's bytes and gives each hold back
// exactly once, whatever becomes of it.
struct Holds {
    std::mutex mutex;
    // A multiset keeps repeated values, so a hold given back twice counts as 2 and fails the check
    // for exactly one.
    std::multiset<intptr_t> released;
    // A plain function that is handed nothing but the hold, so it finds the collecting object
    // through g_holds. The hold is a small number cast to a pointer and is never dereferenced.
    static void Release(void* hold)
    {
        auto* self = g_holds;
        // Releases can come from a port's thread while the test is reading the counts.
        std::lock_guard<std::mutex> lock(self->mutex);
        self->released.insert(reinterpret_cast<intptr_t>(hold));
    }
    size_t Count(intptr_t hold)
    {
        std::lock_guard<std::mutex> lock(mutex);
        return released.count(hold);
    }
    size_t Total()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return released.size();
    }
    static Holds* g_holds;
};
Holds* Holds::g_holds = nullptr;

// The small clip framed, and the releases of what the ports held.
class HeldInputTest : public TovarinTest {
protected:
    void SetUp() override
    {
        // Set before any port is opened, because Release uses the pointer without checking it.
        Holds::g_holds = &holds;
        bytes = FramedClip(clip, std::time(nullptr), &blocks);
    }
    void TearDown() override
    {
        // Closing the ports gives back what they still hold, and that calls Release. The pointer
        // may be cleared only after this.
        TovarinTest::TearDown();
        Holds::g_holds = nullptr;
    }
    Holds holds;
    const Clip& clip = SmallClip();
    std::vector<size_t> blocks;
    std::vector<uint8_t> bytes;
};

TEST_F(HeldInputTest, DecodesRecordsAndGivesWhatItTookBackOnce)
{
    // The caller's blocks, each padded as the call asks.
    std::vector<std::vector<uint8_t>> held;
    size_t at = 0;
    for (size_t size : blocks) {
        held.emplace_back(bytes.begin() + long(at), bytes.begin() + long(at + size));
        // The padding lies behind the frame and is not part of the length passed later, so it must
        // not turn up in the recording.
        held.back().resize(size + TOVARIN_INPUT_PADDING, 0);
        at += size;
    }
    const uintptr_t handle = Handle();
    OpenLive(11, handle);
    const std::string path = Path("held.h264");
    ASSERT_EQ(1, Tovarin_StartStreamRecord(11, path.c_str(), 0));
    // The blocks are all built by now, so their addresses no longer change. The port reads them in
    // place, so held must stay alive and unchanged until the holds are back. Holds are numbered
    // from 1.
    for (size_t i = 0; i < held.size(); ++i)
        ASSERT_EQ(1, Tovarin_InputDataHeld(11, held[i].data(), uint32_t(blocks[i]), &Holds::Release,
                                           reinterpret_cast<void*>(intptr_t(i + 1)), 0));
    ASSERT_TRUE(WaitFor([&] { return Tovarin_SinkFrameCount(handle) == int(clip.frames.size()); }))
        << Tovarin_SinkFrameCount(handle);
    ASSERT_EQ(1, Tovarin_StopStreamRecord(11));
    EXPECT_EQ(bytes, ReadFile(path));
    // Given back once decoded (the decoder may keep the last one a while).
    EXPECT_TRUE(WaitFor([&] { return holds.Total() + 1 >= held.size(); }));
    ASSERT_EQ(1, Tovarin_CloseStream(11));
    // Closing gives back the block the decoder may have kept. From here each hold must have been
    // returned once, neither missing nor doubled.
    for (size_t i = 0; i < held.size(); ++i)
        EXPECT_EQ(1u, holds.Count(intptr_t(i + 1))) << i;

    // Refused: a full buffer, a closed port, a bad port, no bytes - not
    // taken, so never given back.
    ASSERT_EQ(1, Tovarin_OpenStream(12, kDummyHeader, 1, 1000));
    std::vector<uint8_t> block(600 + TOVARIN_INPUT_PADDING, 0x11);
    // Port 12 is open but not playing, so nothing takes the 600 bytes out of its buffer and hold
    // 101 stays with the port.
    EXPECT_EQ(1, Tovarin_InputDataHeld(12, block.data(), 600, &Holds::Release, reinterpret_cast<void*>(101), 0));
    EXPECT_EQ(0u, holds.Count(101));
    EXPECT_EQ(0, Tovarin_InputDataHeld(12, block.data(), 600, &Holds::Release, reinterpret_cast<void*>(102), 0));
    EXPECT_EQ(TOVARIN_ERR_BUFFER_FULL, Tovarin_GetLastError(12));
    EXPECT_EQ(0u, holds.Count(102));
    EXPECT_EQ(600, Tovarin_GetSourceBufferRemain(12));
    EXPECT_EQ(0, Tovarin_InputDataHeld(13, block.data(), 600, &Holds::Release, reinterpret_cast<void*>(103), 0));
    EXPECT_EQ(0u, holds.Count(103));
    EXPECT_EQ(0, Tovarin_InputDataHeld(TOVARIN_MAX_PORTS, block.data(), 600, &Holds::Release,
                                       reinterpret_cast<void*>(104), 0));
    EXPECT_EQ(0u, holds.Count(104));
    EXPECT_EQ(0, Tovarin_InputDataHeld(12, block.data(), 0, &Holds::Release, reinterpret_cast<void*>(105), 0));
    EXPECT_EQ(0u, holds.Count(105));
    // Emptying the buffer gives back what it held.
    EXPECT_EQ(1, Tovarin_ResetSourceBuffer(12));
    // Checked without a wait: the hold must be back by the time Tovarin_ResetSourceBuffer returns.
    EXPECT_EQ(1u, holds.Count(101));
    EXPECT_EQ(held.size() + 1, holds.Total());  // nothing refused came back
}

TEST_F(HeldInputTest, DeferredInputWakesEachPortOnceAtTheEndOfTheRound)
{
    // The frames stay back to back in one buffer. The padding behind a frame is simply the start
    // of the next, as it only has to be readable, so extra bytes are needed at the end alone.
    std::vector<uint8_t> padded(bytes);
    padded.resize(bytes.size() + TOVARIN_INPUT_PADDING, 0);
    const uintptr_t first = Handle(), second = Handle();
    const uintptr_t third = Handle();
    OpenLive(14, first);
    OpenLive(15, second);
    ASSERT_EQ(1, Tovarin_OpenStream(16, kDummyHeader, 1, kLiveBuffer));
    OpenLive(17, third);
    // Port 17 has played and been stopped, unlike port 16, which is opened but never plays. Both
    // must still accept input.
    ASSERT_EQ(1, Tovarin_Stop(17));
    std::atomic<int> woken{-1};
    // One round of a socket loop: every frame of four streams (one of them
    // stopped), then a port closed while its wake-up is pending, then the
    // round's end.
    std::thread loop([&] {
        size_t at = 0;
        intptr_t hold = 1;
        for (size_t size : blocks) {
            // Each block goes to all four ports under four different holds, so the 50 blocks use
            // holds 1 to 200.
            for (int port : {14, 15, 16, 17})
                EXPECT_EQ(1, Tovarin_InputDataHeld(port, padded.data() + at, uint32_t(size), &Holds::Release,
                                                   reinterpret_cast<void*>(hold++), TOVARIN_INPUT_DEFER_WAKE));
            at += size;
        }
        // Closed with its wake-up still pending. The round's end must leave this port out and wake
        // the other three.
        EXPECT_EQ(1, Tovarin_CloseStream(16));
        woken = Tovarin_WakeInputs();
    });
    loop.join();
    EXPECT_EQ(3, woken.load());  // the closed port is gone
    EXPECT_EQ(0, Tovarin_WakeInputs());  // nothing left to wake
    ASSERT_TRUE(WaitFor([&] {
        return Tovarin_SinkFrameCount(first) == int(clip.frames.size()) &&
               Tovarin_SinkFrameCount(second) == int(clip.frames.size());
    })) << Tovarin_SinkFrameCount(first) << " " << Tovarin_SinkFrameCount(second);
    // The stopped port kept its frames and plays them when it plays again.
    EXPECT_EQ(0, Tovarin_SinkFrameCount(third));
    ASSERT_EQ(1, Tovarin_Play(17, third));
    ASSERT_TRUE(WaitFor([&] { return Tovarin_SinkFrameCount(third) == int(clip.frames.size()); }))
        << Tovarin_SinkFrameCount(third);
    for (int port : {14, 15, 17})
        ASSERT_EQ(1, Tovarin_CloseStream(port));
    // Four ports with 50 blocks each make 200 releases, with none missing for the port that closed
    // before it was woken.
    EXPECT_EQ(4 * blocks.size(), holds.Total());  // the closed port's as well
}

TEST_F(TovarinTest, CallsOnBadPortsAndClosedPortsFail)
{
    EXPECT_EQ(0, Tovarin_OpenStream(-1, kDummyHeader, 1, kLiveBuffer));
    EXPECT_EQ(0, Tovarin_OpenStream(TOVARIN_MAX_PORTS, kDummyHeader, 1, kLiveBuffer));
    // A number outside the range has no port to keep an error, so asking for its last error gives
    // TOVARIN_ERR_PORT.
    EXPECT_EQ(TOVARIN_ERR_PORT, Tovarin_GetLastError(TOVARIN_MAX_PORTS));
    const uint8_t byte = 0;
    EXPECT_EQ(0, Tovarin_InputData(9, &byte, 1));
    EXPECT_EQ(TOVARIN_ERR_NOT_OPEN, Tovarin_GetLastError(9));
    EXPECT_EQ(0, Tovarin_Play(9, 0));
    EXPECT_EQ(0, Tovarin_CloseStream(9));
    ASSERT_EQ(1, Tovarin_OpenStream(9, kDummyHeader, 1, kLiveBuffer));
    // A second open is refused and leaves the first stream as it was: closing it below still
    // succeeds.
    EXPECT_EQ(0, Tovarin_OpenStream(9, kDummyHeader, 1, kLiveBuffer));
    EXPECT_EQ(TOVARIN_ERR_BUSY, Tovarin_GetLastError(9));
    EXPECT_EQ(0, Tovarin_CloseFile(9));  // a stream is not closed as a file
    EXPECT_EQ(0, Tovarin_SetPlayPos(9, 0.5f));
    EXPECT_EQ(1, Tovarin_CloseStream(9));
    // A file that is missing and a file without a picture stream give different errors, so a
    // caller can tell them apart.
    EXPECT_EQ(0, Tovarin_OpenFile(9, Path("missing.h264").c_str()));
    EXPECT_EQ(TOVARIN_ERR_OPEN_FILE, Tovarin_GetLastError(9));
    const std::string text = Path("notes.h264");
    WriteFile(text, std::vector<uint8_t>(5000, 'x'));
    EXPECT_EQ(0, Tovarin_OpenFile(9, text.c_str()));
    EXPECT_EQ(TOVARIN_ERR_FORMAT, Tovarin_GetLastError(9));
}

// --- files -----------------------------------------------------------------------

TEST_F(TovarinTest, RecordedFilePlaysAtItsPaceWithPlayedTimesInsideItsSpan)
{
    const Clip& clip = LongClip();  // 6 s
    const std::time_t start = LocalTime(2024, 5, 6, 7, 8, 9);
    const std::string path = Path("20240506070809000.h264");
    ASSERT_TRUE(WriteFile(path, FramedClip(clip, start)));
    const uintptr_t handle = Handle();
    std::atomic<int> ends{0};
    ASSERT_EQ(1, Tovarin_OpenFile(64, path.c_str()));
    ASSERT_EQ(1, Tovarin_SetFileEndCallback(
                     64, [](int32_t, void* user) { ++*static_cast<std::atomic<int>*>(user); }, &ends));
    ASSERT_EQ(1, Tovarin_Play(64, handle));

    ASSERT_TRUE(WaitFor([&] { return Tovarin_SinkFrameCount(handle) > 0; }));
    // Counting starts with the first picture, so the time needed to open and decode does not lower
    // the measured pace.
    const int first = Tovarin_SinkFrameCount(handle);
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    const int normal = Tovarin_SinkFrameCount(handle) - first;
    const uint32_t played = Tovarin_GetPlayedTime(64);
    EXPECT_GE(played, uint32_t(start));
    EXPECT_LE(played, uint32_t(start + 6));

    ASSERT_EQ(1, Tovarin_Fast(64));
    const int before = Tovarin_SinkFrameCount(handle);
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    const int fast = Tovarin_SinkFrameCount(handle) - before;
    // One second at 25 frames, give or take 6. With 25 counted, the doubled speed must lie above
    // 40 and below 62 frames.
    EXPECT_NEAR(25, normal, 6);
    EXPECT_GT(fast, normal * 16 / 10);
    EXPECT_LT(fast, normal * 25 / 10);

    // The first step gave double speed; these two give 4 and 8 times, and the next is refused.
    ASSERT_EQ(1, Tovarin_Fast(64));
    ASSERT_EQ(1, Tovarin_Fast(64));
    EXPECT_EQ(0, Tovarin_Fast(64));  // 8 times is the limit
    EXPECT_EQ(TOVARIN_ERR_LIMIT, Tovarin_GetLastError(64));
    ASSERT_TRUE(WaitFor([&] { return ends == 1; }));
    // Leaves time for a second report, which would be an error: the end is reported once.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(1, ends);
    // No frame is dropped for speed: all 150 are shown although the end ran at 8 times the pace.
    EXPECT_EQ(int(clip.frames.size()), Tovarin_SinkFrameCount(handle));
    EXPECT_FLOAT_EQ(1.0f, Tovarin_GetPlayPos(64));
    const uint32_t last = Tovarin_GetPlayedTime(64);
    // The last key frame, number 125, is dated start + 5, so the time may not lie before that.
    EXPECT_GE(last, uint32_t(start + 5));
    EXPECT_LE(last, uint32_t(start + 6));
    ExpectPictureOf(handle, clip, int(clip.frames.size()) - 1);
}

TEST_F(TovarinTest, SlowStepsStopAtAnEighth)
{
    const std::string path = Path("slow.h264");
    ASSERT_TRUE(WriteFile(path, FramedClip(SmallClip(), std::time(nullptr))));
    ASSERT_EQ(1, Tovarin_OpenFile(65, path.c_str()));
    // Three steps halve the speed down to an eighth. From there six doublings reach 8 times, and
    // both limits refuse one more. The file is open but not playing, so speed can be set
    // beforehand.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(1, Tovarin_Slow(65));
    EXPECT_EQ(0, Tovarin_Slow(65));
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(1, Tovarin_Fast(65));
    EXPECT_EQ(0, Tovarin_Fast(65));
}

TEST_F(TovarinTest, SetPositionAndGetPositionAgreeWithinAKeyFrameInterval)
{
    const Clip& clip = LongClip();
    const std::string path = Path("seek.h264");
    ASSERT_TRUE(WriteFile(path, FramedClip(clip, std::time(nullptr))));
    const uintptr_t handle = Handle();
    ASSERT_EQ(1, Tovarin_OpenFile(66, path.c_str()));
    // Key frames lie 25 of 150 frames apart, about 0.167 of the file. A seek lands on the key
    // frame at or before the wanted place: 0.9 is frame 135 and lands on 125, about 0.833.
    const float interval = 25.0f / float(clip.frames.size());
    for (float want : {0.5f, 0.1f, 0.9f}) {
        ASSERT_EQ(1, Tovarin_SetPlayPos(66, want));
        const float got = Tovarin_GetPlayPos(66);
        EXPECT_LE(got, want);
        EXPECT_GE(got, want - interval);
    }
    EXPECT_EQ(0, Tovarin_SetPlayPos(66, 1.5f));
    // Playing goes on from there: the first picture shown is the key frame.
    ASSERT_EQ(1, Tovarin_SetPlayPos(66, 0.5f));
    ASSERT_EQ(1, Tovarin_Play(66, handle));
    ASSERT_TRUE(WaitFor([&] { return Tovarin_SinkFrameCount(handle) >= 3; }));
    const float now = Tovarin_GetPlayPos(66);
    EXPECT_GE(now, 0.5f - interval);
    EXPECT_LE(now, 0.5f + interval);
    ASSERT_EQ(1, Tovarin_Pause(66, 1));
    ASSERT_EQ(1, Tovarin_SetPlayPos(66, 0.2f));
    // Allows anything from 0.2 - interval to 0.2, the same range as above. Here the key frame is
    // number 25, at about 0.167. The position must change at once, although the port is paused.
    EXPECT_NEAR(0.2f - interval / 2, Tovarin_GetPlayPos(66), interval / 2);
    ASSERT_EQ(1, Tovarin_Pause(66, 0));
    // Played with handle 0, yet the count of the first handle has to go on rising, so the port
    // keeps the handle it had.
    ASSERT_EQ(1, Tovarin_Play(66, 0));
    const int shown = Tovarin_SinkFrameCount(handle);
    ASSERT_TRUE(WaitFor([&] { return Tovarin_SinkFrameCount(handle) > shown + 2; }));
    // Shows that playing went on from the new place and not from where it was paused, near 0.5.
    EXPECT_LT(Tovarin_GetPlayPos(66), 0.5f);
}

TEST_F(TovarinTest, BareAnnexBFileTakesItsTimeFromItsName)
{
    const Clip& clip = SmallClip();  // 2 s
    const std::string path = Path("20231231235958500.h264");
    ASSERT_TRUE(WriteFile(path, RawClip(clip)));
    const uintptr_t handle = Handle();
    std::atomic<int> ends{0};
    ASSERT_EQ(1, Tovarin_OpenFile(67, path.c_str()));
    ASSERT_EQ(1, Tovarin_Play(67, handle));
    ASSERT_EQ(1, Tovarin_Fast(67));
    ASSERT_EQ(1, Tovarin_Fast(67));
    // Registered after the start, as the playback does; an end reached
    // before would still be reported.
    ASSERT_EQ(1, Tovarin_SetFileEndCallback(
                     67, [](int32_t, void* user) { ++*static_cast<std::atomic<int>*>(user); }, &ends));
    ASSERT_TRUE(WaitFor([&] { return ends == 1; }));
    EXPECT_EQ(int(clip.frames.size()), Tovarin_SinkFrameCount(handle));
    // The name gives 23:59:58 on the last day of the year. After 2 s of clip the played time has
    // crossed into the next year, and a second either way is allowed.
    const std::time_t start = LocalTime(2023, 12, 31, 23, 59, 58);
    EXPECT_GE(Tovarin_GetPlayedTime(67), uint32_t(start + 1));
    EXPECT_LE(Tovarin_GetPlayedTime(67), uint32_t(start + 3));
}

struct Reopener {
    std::string path;
    uintptr_t handle;
    std::atomic<int> ends{0};
    std::atomic<int> failures{0};
    std::mutex mutex;
    std::set<std::thread::id> threads;

    static void OnEnd(int32_t port, void* user)
    {
        auto* self = static_cast<Reopener*>(user);
        {
            // The lock has its own block so that it is free again before the player is called
            // below.
            std::lock_guard<std::mutex> lock(self->mutex);
            self->threads.insert(std::this_thread::get_id());
        }
        // The third end leaves the port open and unplayed; the test closes it.
        if (++self->ends >= 3)
            return;
        // The playback moves on to its next file from inside the callback.
        self->failures += !Tovarin_Stop(port);
        self->failures += !Tovarin_CloseFile(port);
        self->failures += !Tovarin_OpenFile(port, self->path.c_str());
        self->failures += !Tovarin_Play(port, self->handle);
        self->failures += !Tovarin_Fast(port);
        // The file was closed and opened again, so the callback is registered anew, after playing
        // has started. An end reached earlier would still be reported.
        self->failures += !Tovarin_SetFileEndCallback(port, &Reopener::OnEnd, self);
    }
};

TEST_F(TovarinTest, EndOfFileCallbackClosesAndReopensItsOwnPort)
{
    Clip clip = SmallClip();
    clip.frames.resize(10);
    clip.keys.resize(10);
    Reopener r;
    r.path = Path("short.h264");
    r.handle = Handle();
    ASSERT_TRUE(WriteFile(r.path, FramedClip(clip, std::time(nullptr))));
    ASSERT_EQ(1, Tovarin_OpenFile(68, r.path.c_str()));
    ASSERT_EQ(1, Tovarin_Play(68, r.handle));
    ASSERT_EQ(1, Tovarin_SetFileEndCallback(68, &Reopener::OnEnd, &r));
    ASSERT_TRUE(WaitFor([&] { return r.ends == 3; }));
    EXPECT_EQ(0, r.failures);
    // The file of 10 frames is played three times: once from the test and twice from the callback.
    EXPECT_EQ(30, Tovarin_SinkFrameCount(r.handle));
    EXPECT_EQ(0u, r.threads.count(std::this_thread::get_id()));
    // The ends of all three files were reported by one and the same thread, and the check above
    // shows that it is not the test's.
    EXPECT_EQ(1u, r.threads.size());
    ASSERT_EQ(1, Tovarin_CloseFile(68));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(3, r.ends);
}

TEST_F(TovarinTest, CloseWaitsForTheEndOfFileCallbackItEnds)
{
    Clip clip = SmallClip();
    clip.frames.resize(5);
    clip.keys.resize(5);
    const std::string path = Path("wait.h264");
    ASSERT_TRUE(WriteFile(path, FramedClip(clip, std::time(nullptr))));
    // Lives on the test's stack. A callback still running after the test returned would write into
    // memory that is gone, which is why closing has to wait.
    struct State {
        std::atomic<bool> inside{false}, finished{false};
    } state;
    ASSERT_EQ(1, Tovarin_OpenFile(69, path.c_str()));
    ASSERT_EQ(1, Tovarin_SetFileEndCallback(
                     69,
                     [](int32_t, void* user) {
                         auto* s = static_cast<State*>(user);
                         s->inside = true;
                         std::this_thread::sleep_for(std::chrono::milliseconds(300));
                         s->finished = true;
                     },
                     &state));
    ASSERT_EQ(1, Tovarin_Play(69, 0));
    // Waits until the callback is in its 300 ms of sleep, so that the close below really meets it
    // halfway.
    ASSERT_TRUE(WaitFor([&] { return state.inside.load(); }));
    ASSERT_EQ(1, Tovarin_CloseFile(69));
    // True only if Tovarin_CloseFile returned after the callback had run to its end.
    EXPECT_TRUE(state.finished);
}

// --- conversion --------------------------------------------------------------------

struct Progress {
    std::mutex mutex;
    std::vector<std::pair<int32_t, int32_t>> reports;
    std::set<std::thread::id> threads;
    static void Report(int32_t position, int32_t total, void* user)
    {
        auto* self = static_cast<Progress*>(user);
        std::lock_guard<std::mutex> lock(self->mutex);
        self->reports.emplace_back(position, total);
        self->threads.insert(std::this_thread::get_id());
    }
    bool Finished()
    {
        std::lock_guard<std::mutex> lock(mutex);
        // The last report has position equal to total, such as 150 of 150, or a negative position
        // for a failure. Counting failure as finished ends the wait early and leaves the verdict
        // to the checks after it.
        return !reports.empty() && (reports.back().first == reports.back().second || reports.back().first < 0);
    }
};

TEST_F(TovarinTest, ConversionToAviKeepsEveryFrameAndReportsProgressToItsTotal)
{
    const Clip& clip = LongClip();
    const std::string source = Path("20240506070809000.h264");
    const std::string target = Path("out.avi");
    ASSERT_TRUE(WriteFile(source, FramedClip(clip, std::time(nullptr))));
    Progress progress;
    // Returns before the conversion is done; progress and its end come through the callback from
    // another thread, so progress has to outlive it.
    ASSERT_EQ(1, Tovarin_ConvertFile(source.c_str(), target.c_str(), TOVARIN_CONVERT_AVI, &Progress::Report,
                                     &progress));
    ASSERT_TRUE(WaitFor([&] { return progress.Finished(); }));
    {
        std::lock_guard<std::mutex> lock(progress.mutex);
        for (const auto& r : progress.reports)
            EXPECT_EQ(int32_t(clip.frames.size()), r.second);
        // Tells success from failure: a failed conversion would end with a negative position,
        // which cannot equal the total.
        EXPECT_EQ(progress.reports.back().first, progress.reports.back().second);
        EXPECT_GT(progress.reports.size(), 2u);
        EXPECT_EQ(0u, progress.threads.count(std::this_thread::get_id()));
    }
    int codec = AV_CODEC_ID_NONE;
    EXPECT_EQ(int(clip.frames.size()), CountVideoPackets(target, &codec));
    EXPECT_EQ(int(AV_CODEC_ID_H264), codec);
}

TEST_F(TovarinTest, SoundOfEveryCodecPlaysAtTheVolumeOnlyWhileOn)
{
    SoundCounter output;
    constexpr int kPort = 21;
    OpenLive(kPort, Handle());
    // Ten frames of 160 samples make 1600, the number waited for in the cases below.
    auto feed = [&](uint8_t codec, int16_t level) {
        const std::vector<uint8_t> frame = AudioFrame(codec, level, 160);
        for (int i = 0; i < 10; ++i)
            ASSERT_EQ(1, Tovarin_InputData(kPort, frame.data(), uint32_t(frame.size())));
    };
    auto drained = [&] { return WaitFor([&] { return Tovarin_GetSourceBufferRemain(kPort) == 0; }); };

    // Sound off: the frames are read, nothing reaches the output.
    feed(PRIVATE_AUDIO_ALAW, 4000);
    ASSERT_TRUE(drained());
    // An empty source buffer alone would not show this; the counter proves that the frames were
    // dropped while the sound was off.
    EXPECT_EQ(0, output.Of(kPort).samples);

    ASSERT_EQ(1, Tovarin_PlaySound(kPort));
    // The expected value is a magnitude, so a level of -4000 is heard as 4000. Volume 0xFFFF is
    // full and 0x7FFF about half, which brings 1234 down to 617.
    const struct {
        uint8_t codec;
        int16_t level;
        uint16_t volume;
        double heard;
    } cases[] = {
        {PRIVATE_AUDIO_ALAW, 4000, 0xFFFF, 4000},   {PRIVATE_AUDIO_MULAW, -4000, 0xFFFF, 4000},
        {PRIVATE_AUDIO_PCM8, 4096, 0xFFFF, 4096},   {PRIVATE_AUDIO_PCM16, 1234, 0xFFFF, 1234},
        {PRIVATE_AUDIO_PCM16, 1234, 0x7FFF, 617},   {PRIVATE_AUDIO_ALAW, 4000, 0, 0},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(1, Tovarin_SetVolume(kPort, c.volume));
        // Cleared before feeding, so the samples and their mean belong to this case alone.
        output.Reset();
        feed(c.codec, c.level);
        ASSERT_TRUE(WaitFor([&] { return output.Of(kPort).samples == 1600; })) << int(c.codec);
        // G.711 rounds a level to its nearest step, so 3 percent are allowed. The added 0.5 keeps
        // a tolerance for volume 0, where 3 percent of nothing would be nothing.
        EXPECT_NEAR(c.heard, output.Of(kPort).MeanMagnitude(), c.heard * 0.03 + 0.5) << int(c.codec);
        EXPECT_EQ(8000, output.LastRate());
    }

    ASSERT_EQ(1, Tovarin_StopSound(kPort));
    // The last case left the volume at 0. With it back at full, the silence below can come only
    // from the sound being off.
    ASSERT_EQ(1, Tovarin_SetVolume(kPort, 0xFFFF));
    output.Reset();
    feed(PRIVATE_AUDIO_ALAW, 4000);
    ASSERT_TRUE(drained());
    EXPECT_EQ(0, output.Of(kPort).samples);
}

TEST_F(TovarinTest, WithoutASinkSoundGoesToTheOutputDeviceOrNowhere)
{
    // This machine may have no sound card: the port plays on either way.
    PlaySoundWithoutASink(22);
}

// Where no sound server listens, a port's sound goes nowhere without a word on
// the terminal: the output device is not even asked (it would warn there).
TEST_F(TovarinTest, WithoutASoundServerSoundGoesNowhereQuietly)
{
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    // Where the surroundings cannot be set up without a sound server, the test is skipped, because
    // output on the terminal would then prove nothing.
    if (!EnterSessionWithoutSoundServer(runtime))
        GTEST_SKIP() << "a system-wide sound server listens here";
    // Tracing goes to the program's log file there; the terminal gets warnings.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    // The whole run from opening to closing lies inside the capture, so a warning at any of its
    // steps would be caught.
    const QByteArray terminal = CaptureTerminal([&] { PlaySoundWithoutASink(23); });
    QLoggingCategory::setFilterRules(QString());
    EXPECT_TRUE(terminal.isEmpty()) << terminal.toStdString();
}

TEST_F(TovarinTest, ARecordingWithSoundFramesPlaysAndConvertsEveryVideoFrame)
{
    const Clip& clip = SmallClip();
    std::vector<size_t> blocks;
    const std::vector<uint8_t> video = FramedClip(clip, std::time(nullptr), &blocks);
    const std::vector<uint8_t> sound = AudioFrame(PRIVATE_AUDIO_ALAW, 4000, 320);
    std::vector<uint8_t> mixed;
    size_t at = 0;
    for (size_t b : blocks) {
        // A sound frame goes before each video frame, the first included, so the file does not
        // begin with a picture.
        mixed.insert(mixed.end(), sound.begin(), sound.end());
        mixed.insert(mixed.end(), video.begin() + std::ptrdiff_t(at), video.begin() + std::ptrdiff_t(at + b));
        at += b;
    }
    const std::string source = Path("20240506070809000.h264");
    ASSERT_TRUE(WriteFile(source, mixed));

    tovarin::RecordingIndex index;
    ASSERT_TRUE(tovarin::IndexRecording(source, index, nullptr));
    // The index counts pictures only: 50 entries, although the file holds 100 frames.
    EXPECT_EQ(clip.frames.size(), index.frames.size());

    const uintptr_t handle = Handle();
    ASSERT_EQ(1, Tovarin_OpenFile(30, source.c_str()));
    ASSERT_EQ(1, Tovarin_Play(30, handle));
    EXPECT_TRUE(WaitFor([&] { return Tovarin_SinkFrameCount(handle) >= int(clip.frames.size()); },
                        std::chrono::seconds(20)));

    const std::string target = Path("mixed.avi");
    Progress progress;
    ASSERT_EQ(1, Tovarin_ConvertFile(source.c_str(), target.c_str(), TOVARIN_CONVERT_AVI, &Progress::Report,
                                     &progress));
    ASSERT_TRUE(WaitFor([&] { return progress.Finished(); }));
    int codec = AV_CODEC_ID_NONE;
    EXPECT_EQ(int(clip.frames.size()), CountVideoPackets(target, &codec));
}

TEST_F(TovarinTest, ConversionRefusesWhatItCannotConvert)
{
    const std::string text = Path("text.h264");
    // A file that exists but holds no H.264, as opposed to the missing one tried first.
    WriteFile(text, std::vector<uint8_t>(3000, 'a'));
    const std::string source = Path("ok.h264");
    WriteFile(source, FramedClip(SmallClip(), std::time(nullptr)));
    Progress progress;
    const std::string target = Path("x.avi");
    EXPECT_EQ(0, Tovarin_ConvertFile(Path("none.h264").c_str(), target.c_str(), 2, &Progress::Report, &progress));
    EXPECT_EQ(0, Tovarin_ConvertFile(text.c_str(), target.c_str(), 2, &Progress::Report, &progress));
    EXPECT_EQ(0, Tovarin_ConvertFile(source.c_str(), target.c_str(), 1, &Progress::Report, &progress));
    // Source and target are the same file; accepting this would overwrite the recording while it
    // is being read.
    EXPECT_EQ(0, Tovarin_ConvertFile(source.c_str(), source.c_str(), 2, &Progress::Report, &progress));
    EXPECT_EQ(0, Tovarin_ConvertFile(source.c_str(), Path("no/such/dir/x.avi").c_str(), 2, &Progress::Report,
                                     &progress));
    // A refused call returns 0 and never reports, so a caller must not wait for progress after it.
    // Nor may it leave a target file behind.
    EXPECT_TRUE(progress.reports.empty());
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(target)));
}

}  // namespace
