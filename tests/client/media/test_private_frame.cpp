/*
 * Loads the client's shared library at run time and checks, byte for byte, the headers its two
 * exported functions put before a frame. Exports resolves both functions by name, and Frame builds
 * a fixed frame description whose values the expected bytes are worked out from. The kind argument
 * selects the header: 0 gives sixteen bytes, 1 and 2 give eight, and the other kinds tried, 3 and
 * 7, give none. The memory tests compare buffers, while the file tests go by stream position and a
 * read back. The last test calls IsKeyFrameBlock directly, without going through Exports.
 */
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdio>
#include <vector>

#include <QCoreApplication>

#include "TesselClient.h"

namespace {

// The exports as a caller of the shared library sees them.
struct Exports {
    using HeadToFile = int (*)(PrivateFrameInfo*, int, int, FILE*);
    using HeadToMemory = int (*)(PrivateFrameInfo*, unsigned char*, int, int);
    // Stays null when loading fails, and so do both function pointers, so each test asserts the
    // pointer it needs before calling through it.
    void* library = nullptr;
    HeadToFile toFile = nullptr;
    HeadToMemory toMemory = nullptr;

    // The library is looked up next to the test executable, not through the system search path.
    // dlsym takes the plain names, so the lookups succeed only while the functions are exported
    // unmangled.
    Exports()
    {
        const QByteArray path = (QCoreApplication::applicationDirPath() + "/libTesselClient.so").toLocal8Bit();
        library = dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL);
        if (library) {
            toFile = reinterpret_cast<HeadToFile>(dlsym(library, "AddPrivateHead"));
            toMemory = reinterpret_cast<HeadToMemory>(dlsym(library, "AddPrivateHead1"));
        }
    }
    // The function pointers are invalid once the library is unloaded, so they must not outlive
    // this object.
    ~Exports()
    {
        if (library)
            dlclose(library);
    }
};

// The result only borrows the bytes of data: the vector must outlive it and must not be resized
// meanwhile.
PrivateFrameInfo Frame(const std::vector<uint8_t>& data)
{
    PrivateFrameInfo info{};
    info.Data = data.data();
    info.Length = int32_t(data.size());
    info.Year = 2024;
    info.Month = 5;
    info.Day = 6;
    info.Hour = 7;
    info.Minute = 8;
    info.Second = 9;
    info.FrameRate = 25;
    info.Width = 1920;
    info.Height = 1080;
    return info;
}

// Least significant byte first, the order in which the headers store their words.
std::vector<uint8_t> Word(uint32_t v)
{
    return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
}

}  // namespace

TEST(PrivateFrame, ExportedAsCFunctions)
{
    Exports api;
    ASSERT_NE(nullptr, api.library) << dlerror();
    EXPECT_NE(nullptr, api.toFile);
    EXPECT_NE(nullptr, api.toMemory);
}

TEST(PrivateFrame, HeadersOfEveryKind)
{
    Exports api;
    ASSERT_NE(nullptr, api.toMemory);
    std::vector<uint8_t> data(1000);
    // The factor is odd, so the byte pattern repeats only every 256 bytes and a frame copied from
    // or to a shifted offset would not compare equal.
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = uint8_t(i * 31);
    PrivateFrameInfo info = Frame(data);

    std::vector<uint8_t> out(1016, 0xAA);
    ASSERT_EQ(1, api.toMemory(&info, out.data(), 0, 1000));
    // Bytes 5 to 7 are the rate 25 = 0x19, the width 1920 / 8 = 0xF0 and the height 1080 / 8 =
    // 0x87.
    std::vector<uint8_t> expected = {0x00, 0x00, 0x01, 0xFC, 0x02, 0x19, 0xF0, 0x87};
    // The date is packed into one word with the year counted from 2000, so 2024 is stored as 24
    // above month, day, hour, minute and second.
    for (uint8_t b : Word((24u << 26) | (5u << 22) | (6u << 17) | (7u << 12) | (8u << 6) | 9u))
        expected.push_back(b);
    // The frame length 1000 is 0x3E8, low byte first.
    for (uint8_t b : {0xE8, 0x03, 0x00, 0x00})
        expected.push_back(b);
    EXPECT_EQ(expected, std::vector<uint8_t>(out.begin(), out.begin() + 16));
    EXPECT_EQ(data, std::vector<uint8_t>(out.begin() + 16, out.end()));

    ASSERT_EQ(1, api.toMemory(&info, out.data(), 1, 1000));
    EXPECT_EQ((std::vector<uint8_t>{0, 0, 1, 0xFD, 0xE8, 0x03, 0, 0}),
              std::vector<uint8_t>(out.begin(), out.begin() + 8));
    // With the eight-byte header the frame ends at 1008; the rest of the buffer still holds bytes
    // from the previous call.
    EXPECT_EQ(data, std::vector<uint8_t>(out.begin() + 8, out.begin() + 1008));

    ASSERT_EQ(1, api.toMemory(&info, out.data(), 2, 320));
    EXPECT_EQ((std::vector<uint8_t>{0, 0, 1, 0xFA, 0x0E, 0x02, 0x40, 0x01}),
              std::vector<uint8_t>(out.begin(), out.begin() + 8));

    // Any other kind: the bare frame.
    std::vector<uint8_t> bare(1000, 0);
    ASSERT_EQ(1, api.toMemory(&info, bare.data(), 3, 1000));
    EXPECT_EQ(data, bare);

    // A missing destination gives -2, distinct from the -1 for missing frame data.
    EXPECT_EQ(-2, api.toMemory(&info, nullptr, 0, 1000));
}

TEST(PrivateFrame, LargeSizesAreOrIntoTheSizeWord)
{
    // 2048 x 1080 at 256 frames per second: width / 8 = 0x100 sets bit 24,
    // which the height byte 1080 / 8 = 0x87 already holds; the rate 0x100
    // sets bit 16. The words are ORed: 0x87010002, bytes 02 00 01 87.
    Exports api;
    ASSERT_NE(nullptr, api.toMemory);
    std::vector<uint8_t> data(16, 0x11);
    PrivateFrameInfo info = Frame(data);
    info.Width = 2048;
    info.Height = 1080;
    info.FrameRate = 256;
    std::vector<uint8_t> out(32, 0xAA);
    ASSERT_EQ(1, api.toMemory(&info, out.data(), 0, 16));
    EXPECT_EQ((std::vector<uint8_t>{0x00, 0x00, 0x01, 0xFC, 0x02, 0x00, 0x01, 0x87}),
              std::vector<uint8_t>(out.begin(), out.begin() + 8));

    // A height of 2048 loses its high bits: 2048 / 8 = 0x100 leaves 0 in the
    // top byte; 704 / 8 = 0x58, rate 25 = 0x19.
    info.Width = 704;
    info.Height = 2048;
    info.FrameRate = 25;
    ASSERT_EQ(1, api.toMemory(&info, out.data(), 0, 16));
    EXPECT_EQ((std::vector<uint8_t>{0x02, 0x19, 0x58, 0x00}),
              std::vector<uint8_t>(out.begin() + 4, out.begin() + 8));
}

TEST(PrivateFrame, ToFileAppendsHeaderAndFrame)
{
    Exports api;
    ASSERT_NE(nullptr, api.toFile);
    std::vector<uint8_t> data(320, 0x11);
    PrivateFrameInfo info = Frame(data);
    FILE* file = std::tmpfile();
    ASSERT_NE(nullptr, file);
    EXPECT_EQ(1, api.toFile(&info, 2, 320, file));
    EXPECT_EQ(1, api.toFile(&info, 1, 320, file));
    EXPECT_EQ(1, api.toFile(&info, 7, 320, file));
    std::fflush(file);
    // Kinds 2 and 1 each add eight header bytes to their 320, kind 7 adds none: 976 in total.
    EXPECT_EQ(long(8 + 320 + 8 + 320 + 320), std::ftell(file));
    std::rewind(file);
    uint8_t head[8];
    ASSERT_EQ(8u, std::fread(head, 1, 8, file));
    EXPECT_EQ((std::vector<uint8_t>{0, 0, 1, 0xFA, 0x0E, 0x02, 0x40, 0x01}), std::vector<uint8_t>(head, head + 8));
    std::fclose(file);

    EXPECT_EQ(-2, api.toFile(&info, 0, 320, nullptr));
    // A write that cannot complete is not reported as success.
    FILE* readOnly = std::fopen("/dev/null", "r");
    ASSERT_NE(nullptr, readOnly);
    // The stream is open for reading only, so the write fails.
    EXPECT_EQ(-1, api.toFile(&info, 0, 320, readOnly));
    std::fclose(readOnly);
}

TEST(PrivateFrame, NoFrameDataForALengthIsRefusedAndNothingWritten)
{
    Exports api;
    ASSERT_NE(nullptr, api.toFile);
    ASSERT_NE(nullptr, api.toMemory);
    std::vector<uint8_t> none;
    PrivateFrameInfo info = Frame(none);
    // An empty vector's data() may be null or not, so the pointer is cleared explicitly.
    info.Data = nullptr;
    for (int kind : {0, 1, 2, 7}) {
        SCOPED_TRACE(kind);
        std::vector<uint8_t> out(16 + 320, 0xAB);
        EXPECT_EQ(-1, api.toMemory(&info, out.data(), kind, 320));
        EXPECT_EQ(std::vector<uint8_t>(16 + 320, 0xAB), out) << "nothing written";
        FILE* file = std::tmpfile();
        ASSERT_NE(nullptr, file);
        EXPECT_EQ(-1, api.toFile(&info, kind, 320, file));
        std::fflush(file);
        // Position 0 shows that the refusal comes before the header is written, not after it.
        EXPECT_EQ(0L, std::ftell(file));
        std::fclose(file);
        // A frame of no bytes needs no data.
        EXPECT_EQ(1, api.toMemory(&info, out.data(), kind, 0));
    }
    // Zero length does not excuse a missing description, unlike missing frame data.
    EXPECT_EQ(-1, api.toMemory(nullptr, std::vector<uint8_t>(16).data(), 0, 0));
}

namespace {

// Which stream blocks may begin a recording file.
TEST(PrivateFrame, OnlyKeyFramesBeginARecordingFile)
{
    struct Case {
        std::vector<uint8_t> block;
        bool key;
        const char* what;
    };
    // In the bare streams the low five bits of the byte after the start code give the H.264 unit
    // type: 0x67 is 7, 0x65 is 5 and 0x41 is 1. The SEI case needs the scan to go on past the
    // first unit to the next start code.
    const Case cases[] = {
        {{0, 0, 1, 0xFC, 2, 25, 40, 30}, true, "framed key frame"},
        {{0, 0, 1, 0xFD, 8, 0, 0, 0}, false, "framed other frame"},
        {{0, 0, 1, 0xFA, 0x0E, 2, 64, 1}, false, "framed audio"},
        {{0, 0, 1, 0xF0, 0x0E, 2, 64, 1}, false, "talk frame"},
        {{0, 0, 0, 1, 0x67, 0x42, 0, 0x1E}, true, "bare stream from a sequence parameter set"},
        {{0, 0, 0, 1, 0x06, 5, 0, 0, 1, 0x65, 0x88}, true, "bare IDR picture behind an SEI"},
        {{0, 0, 0, 1, 0x41, 0x9A, 0x12}, false, "bare non-IDR picture"},
        {{0, 0, 1}, false, "too short"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.key, IsKeyFrameBlock(c.block.data(), c.block.size())) << c.what;
    EXPECT_FALSE(IsKeyFrameBlock(nullptr, 8));
}

}  // namespace
