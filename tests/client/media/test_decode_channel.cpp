// Decode channels and their pool, on the real player.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <ctime>
#include <mutex>
#include <vector>

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include "DecodeChannelManager.h"
#include "MessageCodes.h"
#include "MessageHub.h"
#include "MyThread.h"
#include "TovarinTestSupport.h"
#include "tovarin.h"

using namespace fixture;

namespace {

// The clip is encoded on the first call and then shared by reference. Its 320 by 240 pixels and 30
// frames are the figures that the resolution, sink and file checks are measured against.
const Clip& TestClip()
{
    static const Clip clip = EncodeClip(320, 240, 30);
    return clip;
}

// The pool is one object for the whole process. Calling Init again is harmless because existing
// entries are kept, so each test can ask for the full pool without knowing which test ran before.
CDecodeChannelManager* Pool()
{
    CDecodeChannelManager* pool = CDecodeChannelManager::Instance();
    pool->Init(CDecodeChannelManager::kMaxChannels);
    return pool;
}

// Fixture for tests on pool channels, which outlive a single test. Channel notes each channel it
// hands out, and TearDown stops and closes them, so that no stream, recording or window carries
// over.
class DecodeChannelTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // Results are ignored because some of these calls return false when there is nothing to
        // stop. Recordings end before the stream that feeds them is closed.
        for (CDecodeChannel* c : m_used) {
            c->StopRecord(0);
            c->StopManualRecord(0);
            c->StopPreview(0, 0);
            c->CloseStream(0);
            c->CloseFile(0);
        }
        // The decode range belongs to the pool, so a range set by one test would otherwise still
        // hold in the next.
        Pool()->ChangedDecodePort(0, 0, 3);
    }
    // The index has to lie within 0 to 127. Outside it GetChannel returns null, which would be
    // stored here and dereferenced in TearDown. Asking twice for one index only means that it is
    // stopped twice.
    CDecodeChannel* Channel(int index)
    {
        CDecodeChannel* c = Pool()->GetChannel(index);
        m_used.push_back(c);
        return c;
    }
    // These are plain numbers and not real windows. The sink counts frames per handle, so a fresh
    // number starts from zero even when a channel is used again.
    uintptr_t Handle()
    {
        static std::atomic<uintptr_t> next{0x6B000001};
        return next++;
    }
    std::string Path(const QString& name) const { return m_dir.filePath(name).toStdString(); }

    // Starts a live stream of the family on the channel into a sink.
    uintptr_t StartLive(CDecodeChannel* c, int family)
    {
        const uintptr_t handle = Handle();
        // EXPECT is used because the function returns a value; the ASSERT macros only work in
        // functions that return void. The returned handle is the key for Tovarin_SinkFrameCount.
        EXPECT_TRUE(c->SetWindowHandle(handle));
        EXPECT_TRUE(c->OpenStream(0, family, 1));
        EXPECT_TRUE(c->StartPreview(0));
        return handle;
    }
    // Cuts bytes into consecutive pieces of the given sizes, whose sum must not exceed the buffer.
    // A failed ASSERT leaves only this helper and not the calling test.
    void FeedFramed(CDecodeChannel* c, const std::vector<uint8_t>& bytes, const std::vector<size_t>& blocks)
    {
        size_t at = 0;
        for (size_t size : blocks) {
            ASSERT_TRUE(c->InputData(0, bytes.data() + at, int32_t(size), 0));
            at += size;
        }
    }

    // Removed with the fixture object, which is after TearDown has closed the files in it.
    QTemporaryDir m_dir;
    std::vector<CDecodeChannel*> m_used;
};

TEST(DecodeChannelPool, HoldsAtMost128ChannelsWithTheirIndexAsPort)
{
    // Takes the instance directly, since Pool() would already fill it and hide the count before
    // Init.
    CDecodeChannelManager* pool = CDecodeChannelManager::Instance();
    const int before = pool->ChannelCount();
    // One channel too many is refused as a whole: the count stays as it was and is not raised to
    // the limit.
    EXPECT_FALSE(pool->Init(129));
    EXPECT_EQ(before, pool->ChannelCount());
    ASSERT_TRUE(pool->Init(128));
    ASSERT_EQ(128, pool->ChannelCount());
    CDecodeChannel* first = pool->GetChannel(0);
    for (int i = 0; i < 128; ++i) {
        ASSERT_NE(nullptr, pool->GetChannel(i));
        EXPECT_EQ(i, pool->GetChannel(i)->GetPort());
    }
    EXPECT_EQ(nullptr, pool->GetChannel(128));
    EXPECT_EQ(nullptr, pool->GetChannel(-1));
    ASSERT_TRUE(pool->Init(128));
    EXPECT_EQ(first, pool->GetChannel(0));  // entries are created once
    EXPECT_EQ(1, pool->ChangedDecodePort(1, 5, 9));
}

TEST_F(DecodeChannelTest, LiveChannelDecodesTheStreamIntoItsWindow)
{
    const Clip& clip = TestClip();
    CDecodeChannel* c = Channel(0);
    int32_t w = -1, h = -1;
    // Both output pointers are required; a missing one makes the call fail.
    EXPECT_FALSE(c->GetResolution(0, nullptr, &h));
    const uintptr_t handle = StartLive(c, DEV_FAC_SDK);
    EXPECT_TRUE(c->GetResolution(0, &w, &h));
    // Before the first picture the call succeeds with width 0, so success alone does not mean that
    // the size is known. The starting value of -1 shows that 0 was really written.
    EXPECT_EQ(0, w);
    std::vector<size_t> blocks;
    const std::vector<uint8_t> bytes = FramedClip(clip, std::time(nullptr), &blocks);
    FeedFramed(c, bytes, blocks);
    // Decoding continues after InputData has returned, so the frames have to be waited for.
    ASSERT_TRUE(WaitFor([&] { return Tovarin_SinkFrameCount(handle) == int(clip.frames.size()); }));
    EXPECT_TRUE(c->GetResolution(0, &w, &h));
    EXPECT_EQ(320, w);
    EXPECT_EQ(240, h);

    const std::string shot = Path("Pictures/1.bmp");
    QDir().mkpath(m_dir.filePath("Pictures"));
    ASSERT_TRUE(c->CapturePicture(0, shot.c_str()));
    const QImage image(QString::fromStdString(shot));
    EXPECT_EQ(QSize(320, 240), image.size());
    // Two points at the same height, one in the left half and one in the right, have to differ. A
    // picture filled with a single colour would pass the size check but not this one.
    EXPECT_NE(image.pixel(80, 52), image.pixel(240, 52));
    EXPECT_TRUE(c->StopPreview(0, 0));
    EXPECT_TRUE(c->CloseStream(0));
    EXPECT_FALSE(c->IsOpen());
}

TEST_F(DecodeChannelTest, APortOutsideTheDecodeRangeReceivesWithoutDecoding)
{
    const Clip& clip = TestClip();
    CDecodeChannel* c = Channel(10);
    const uintptr_t handle = StartLive(c, DEV_FAC_ONVIF);
    const std::string path = Path("rec.h264");
    ASSERT_TRUE(c->StartRecord(0, path.c_str()));
    std::vector<size_t> blocks;
    const std::vector<uint8_t> bytes = FramedClip(clip, std::time(nullptr), &blocks);
    FeedFramed(c, bytes, blocks);
    // The recording is stopped before the file is read, so that all of its blocks are in it.
    ASSERT_TRUE(c->StopRecord(0));
    EXPECT_EQ(bytes, ReadFile(path));  // the scheduled recording got it all
    // There is no event to wait for when nothing should happen, so a fixed pause gives a wrongly
    // started decode time to show.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(0, Tovarin_GetDisplayedFrames(10));
    EXPECT_EQ(0, Tovarin_SinkFrameCount(handle));

    // Shown windows are decoded.
    EXPECT_EQ(1, Pool()->ChangedDecodePort(0, 8, 11));
    // The range 8 to 11 now covers port 10. The sink must end at exactly one clip, so the blocks
    // fed earlier were not kept for later decoding.
    FeedFramed(c, bytes, blocks);
    ASSERT_TRUE(WaitFor([&] { return Tovarin_SinkFrameCount(handle) == int(clip.frames.size()); }));
}

TEST_F(DecodeChannelTest, ScheduledRecordingMakesItsFolderFirstAndOnlyForGridWindows)
{
    CDecodeChannel* c = Channel(1);
    StartLive(c, DEV_FAC_SDK);
    const std::string path = Path("2/20240506070809000.h264");
    // The folder is missing: this call creates it, returns false and writes no file. A caller has
    // to call again, as done below, for the recording to start.
    EXPECT_FALSE(c->StartRecord(0, path.c_str()));
    EXPECT_TRUE(QFileInfo(m_dir.filePath("2")).isDir());
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(path)));
    ASSERT_TRUE(c->StartRecord(0, path.c_str()));
    // True as soon as the start is accepted, even though no block has arrived yet.
    EXPECT_TRUE(c->IsRecording());
    const uint8_t block[] = {0, 0, 1, 0xFC, 5};  // a file begins with a key frame
    // Ports are outside the decode range; the file still gets the blocks.
    Pool()->ChangedDecodePort(0, 50, 60);
    EXPECT_TRUE(c->InputData(0, block, 5, 0));
    EXPECT_TRUE(c->StopRecord(0));
    // A second stop finds nothing to end and says so with false.
    EXPECT_FALSE(c->StopRecord(0));
    EXPECT_FALSE(c->IsRecording());
    EXPECT_EQ(std::vector<uint8_t>(block, block + 5), ReadFile(path));

    CDecodeChannel* tour = Channel(36);  // a round-robin window
    StartLive(tour, DEV_FAC_SDK);
    // The target folder exists here, so the refusal comes from the window and not from the missing
    // folder that stopped the first call above.
    EXPECT_FALSE(tour->StartRecord(0, Path("37.h264").c_str()));
    EXPECT_FALSE(tour->IsRecording());
}

TEST_F(DecodeChannelTest, FamilyFiveFramesGrowBy16Or8OrNothingAndDecode)
{
    CDecodeChannel* c = Channel(5);
    const uintptr_t handle = StartLive(c, DEV_FAC_P2P);
    const std::string plan = Path("plan.h264");
    const std::string manual = Path("manual.h264");
    ASSERT_TRUE(c->StartRecord(0, plan.c_str()));
    ASSERT_TRUE(c->StartManualRecord(0, manual.c_str(), 0));
    const std::vector<uint8_t> frame(100, 0x55);
    size_t expected = 0;
    // Each pair is a frame type and the header bytes added for it. With 100 bytes of payload the
    // file grows by 116, 108, 108 and 100, which makes 432 in all.
    for (const auto& [type, grows] : std::vector<std::pair<int, size_t>>{{0, 16}, {1, 8}, {2, 8}, {3, 0}}) {
        c->InputData(0, frame.data(), 100, type);
        expected += 100 + grows;
    }
    ASSERT_TRUE(c->StopRecord(0));
    ASSERT_TRUE(c->StopManualRecord(0));
    const std::vector<uint8_t> written = ReadFile(plan);
    ASSERT_EQ(expected, written.size());
    EXPECT_EQ(written, ReadFile(manual));
    // Width and height are stored in units of 8 so that each fits in one byte: 1280 becomes 160
    // and 720 becomes 90.
    EXPECT_EQ((std::vector<uint8_t>{0, 0, 1, 0xFC, 0x02, 25, 1280 / 8, 720 / 8}),
              std::vector<uint8_t>(written.begin(), written.begin() + 8));
    // The second frame starts at 116, after a 16-byte header and 100 bytes of payload. Its length
    // takes the last four header bytes, lowest byte first.
    EXPECT_EQ((std::vector<uint8_t>{0, 0, 1, 0xFD, 100, 0, 0, 0}),
              std::vector<uint8_t>(written.begin() + 116, written.begin() + 124));
    // The third frame starts at 116 + 108 = 224. This header has only two bytes for the length,
    // again the low one first.
    EXPECT_EQ((std::vector<uint8_t>{0, 0, 1, 0xFA, 0x0E, 0x02, 100, 0}),
              std::vector<uint8_t>(written.begin() + 224, written.begin() + 232));

    // Bare frames of the device are framed and decoded.
    const Clip& clip = TestClip();
    for (size_t i = 0; i < clip.frames.size(); ++i)
        c->InputData(0, clip.frames[i].data(), int32_t(clip.frames[i].size()), clip.keys[i] ? 0 : 1);
    // The filler frames of 0x55 fed above hold no picture, so the sink count is the clip's frames
    // alone.
    ASSERT_TRUE(WaitFor([&] { return Tovarin_SinkFrameCount(handle) == int(clip.frames.size()); }));

    // A tour window writes no scheduled file but keeps its manual one.
    CDecodeChannel* tour = Channel(38);
    StartLive(tour, DEV_FAC_P2P);
    EXPECT_FALSE(tour->StartRecord(0, Path("t.h264").c_str()));
    ASSERT_TRUE(tour->StartManualRecord(0, Path("t-manual.h264").c_str(), 0));
    tour->InputData(0, frame.data(), 100, 1);  // no file begins before a key frame
    tour->InputData(0, frame.data(), 100, 0);
    tour->InputData(0, frame.data(), 100, 1);
    ASSERT_TRUE(tour->StopManualRecord(0));
    // The first 108-byte frame is missing, because it came before the key frame.
    EXPECT_EQ(116u + 108u, ReadFile(Path("t-manual.h264")).size());
}

// Both series of a channel, for a stream of families 0 and 1 and for bare
// frames of family 5: a file begins at a key frame; a start while a file is
// written hands over at the next key frame, so the files of a series hold
// the stream from their first key frame on without a gap; a window outside
// the decode range records all the same.
TEST_F(DecodeChannelTest, EachFileBeginsWithAKeyFrameAndACutLosesNothing)
{
    const Clip& clip = TestClip();  // 30 frames, key frames at 0 and 25
    // The block ranges expected below rest on these two key frames, so a differently encoded clip
    // stops the test here.
    ASSERT_TRUE(clip.keys[0] && clip.keys[25]);
    std::vector<size_t> sizes;
    const std::vector<uint8_t> framed = FramedClip(clip, std::time(nullptr), &sizes);
    // Running sum of the sizes: block i lies from offsets[i] to offsets[i + 1]. The extra last
    // entry gives the final block an end too.
    std::vector<size_t> offsets{0};
    for (size_t size : sizes)
        offsets.push_back(offsets.back() + size);
    Pool()->ChangedDecodePort(0, 50, 60);  // nothing here is decoded
    struct Case {
        int family;
        int port;
        int movedTo;  // >= 0: the cut is a move of the video to this window
    };
    // Each case has ports of its own, so no state from an earlier case can affect it.
    for (const Case& c : {Case{DEV_FAC_SDK, 3, -1}, Case{DEV_FAC_ONVIF, 4, -1}, Case{DEV_FAC_P2P, 6, -1},
                          Case{DEV_FAC_SDK, 7, 8}, Case{DEV_FAC_P2P, 9, 11}}) {
        SCOPED_TRACE(c.family);
        SCOPED_TRACE(c.movedTo);
        const bool bare = c.family == DEV_FAC_P2P;
        CDecodeChannel* channel = Channel(c.port);
        StartLive(channel, c.family);
        // Block n of the stream is frame n % 30 of the clip, twice over
        // (key frames at blocks 0, 25, 30 and 55).
        auto feed = [&](size_t from, size_t to) {
            for (size_t n = from; n < to; ++n) {
                // Block 55 is frame 25 of the second pass, for instance.
                const size_t i = n % clip.frames.size();
                if (bare)
                    channel->InputData(0, clip.frames[i].data(), int32_t(clip.frames[i].size()), clip.keys[i] ? 0 : 1);
                else
                    channel->InputData(0, framed.data() + offsets[i], int32_t(sizes[i]), 0);
            }
        };
        // What blocks [from, to) put into a file.
        auto expected = [&](size_t from, size_t to) {
            std::vector<uint8_t> out;
            for (size_t n = from; n < to; ++n) {
                const size_t i = n % clip.frames.size();
                // For bare frames only the length is built, 16 or 8 bytes of header plus the
                // frame, and the content stays zero. That is why the comparison at the end uses
                // sizes for this family.
                if (bare)
                    out.resize(out.size() + clip.frames[i].size() + (clip.keys[i] ? 16 : 8));
                else
                    out.insert(out.end(), framed.begin() + long(offsets[i]), framed.begin() + long(offsets[i + 1]));
            }
            return out;
        };
        const QString tag = QString::number(c.family) + "-" + QString::number(c.port);
        const std::string plan1 = Path("p1-" + tag), plan2 = Path("p2-" + tag);
        const std::string manual1 = Path("m1-" + tag), manual2 = Path("m2-" + tag);
        // The key frame at block 0 passes before recording starts, so the first files have to wait
        // for the one at block 25.
        feed(0, 2);
        ASSERT_TRUE(channel->StartRecord(0, plan1.c_str()));
        ASSERT_TRUE(channel->StartManualRecord(0, manual1.c_str(), 0));
        EXPECT_TRUE(channel->IsRecording());
        // Blocks 2 to 24 are in no file; blocks 25 to 39 go into the first ones.
        feed(2, 40);
        // Cut in the middle of a picture group: the first files go on up to its end.
        if (c.movedTo >= 0) {
            CDecodeChannel* target = Channel(c.movedTo);
            StartLive(target, c.family);
            // The open files go over to the target and the source stops recording. The rest of the
            // case continues on the target, as if the same channel had been cut.
            channel->MoveRecordingsTo(target);
            EXPECT_FALSE(channel->IsRecording());
            EXPECT_TRUE(target->IsRecording());
            channel = target;
        }
        // The first files are still being written, so this start only names their successors.
        // Blocks 40 to 54 complete the first files, and the key frame at block 55 opens the
        // second.
        ASSERT_TRUE(channel->StartRecord(0, plan2.c_str()));
        ASSERT_TRUE(channel->StartManualRecord(0, manual2.c_str(), 0));
        feed(40, 60);
        EXPECT_TRUE(channel->StopRecord(0));
        EXPECT_TRUE(channel->StopManualRecord(0));
        EXPECT_FALSE(channel->IsRecording());
        for (const std::string& path : {plan1, plan2, manual1, manual2}) {
            const std::vector<uint8_t> bytes = ReadFile(path);
            ASSERT_GE(bytes.size(), 4u) << path;
            EXPECT_EQ((std::vector<uint8_t>{0, 0, 1, 0xFC}), std::vector<uint8_t>(bytes.begin(), bytes.begin() + 4))
                << path << " begins with a key frame";
        }
        for (const auto& [first, second] : {std::make_pair(plan1, plan2), std::make_pair(manual1, manual2)}) {
            const std::vector<uint8_t> one = ReadFile(first), two = ReadFile(second);
            if (bare) {
                // Blocks 25 to 54 and 55 to 59 adjoin, so the two files together miss nothing and
                // repeat nothing.
                EXPECT_EQ(expected(25, 55).size(), one.size()) << first;
                EXPECT_EQ(expected(55, 60).size(), two.size()) << second;
            } else {
                EXPECT_EQ(expected(25, 55), one) << first;
                EXPECT_EQ(expected(55, 60), two) << second;
            }
        }
    }
}

TEST_F(DecodeChannelTest, AMoveToATourWindowKeepsTheManualFileAndClosesTheScheduledOne)
{
    CDecodeChannel* grid = Channel(12);
    CDecodeChannel* tour = Channel(37);
    StartLive(grid, DEV_FAC_P2P);
    StartLive(tour, DEV_FAC_P2P);
    ASSERT_TRUE(grid->StartRecord(0, Path("plan.h264").c_str()));
    ASSERT_TRUE(grid->StartManualRecord(0, Path("manual.h264").c_str(), 0));
    const std::vector<uint8_t> frame(100, 0x55);
    grid->InputData(0, frame.data(), 100, 0);
    grid->MoveRecordingsTo(tour);
    // The manual file is still open at this point, so IsRecording speaks of the scheduled
    // recording only.
    EXPECT_FALSE(tour->IsRecording());
    tour->InputData(0, frame.data(), 100, 1);
    // Nobody called StopRecord, so the full 116 bytes show that the move itself finished this
    // file; the frame fed after it is not included.
    EXPECT_EQ(116u, ReadFile(Path("plan.h264")).size()) << "closed at the move";
    ASSERT_TRUE(tour->StopManualRecord(0));
    EXPECT_EQ(116u + 108u, ReadFile(Path("manual.h264")).size());
}

TEST_F(DecodeChannelTest, ModesOutsideTheStreamFamiliesOpenNothing)
{
    CDecodeChannel* c = Channel(2);
    for (int mode : {2, 3, 4, -1}) {
        EXPECT_FALSE(c->OpenStream(0, mode, 1)) << mode;
        EXPECT_FALSE(c->IsOpen());
        // Closing a channel that never opened counts as success, so callers may close without
        // asking first.
        EXPECT_TRUE(c->CloseStream(0));  // not open: true
        EXPECT_FALSE(c->StartPreview(0));
        EXPECT_FALSE(c->Fast(0));
    }
    // Colour, sound and speed belong to families 0 and 1 only.
    StartLive(c, DEV_FAC_P2P);
    // The stream is open at this point, so these calls fail because of the family and not for lack
    // of a stream.
    EXPECT_FALSE(c->SetColor(0, 64, 64, 64, 64));
    EXPECT_FALSE(c->OpenSound(0));
    EXPECT_EQ(0, c->GetVolume(0));
}

TEST_F(DecodeChannelTest, PlaybackEntriesOpenTheirStreamWithoutThePlayer)
{
    CDecodeChannel* c = Channel(64);
    ASSERT_TRUE(c->OpenStream(0, DEV_FAC_SDK, 1));
    EXPECT_TRUE(c->IsOpen());
    const uint8_t byte = 1;
    // The channel reports itself open, yet the player has no stream on port 64 and takes no data
    // there.
    EXPECT_EQ(0, Tovarin_InputData(64, &byte, 1));  // no stream on the port
    EXPECT_TRUE(c->CloseStream(0));
}

TEST_F(DecodeChannelTest, PlaybackChannelPlaysAFileAndReportsItsEndOnce)
{
    const Clip& clip = TestClip();
    // The recording is stamped one hour in the past, so a played time taken from the current clock
    // would be noticed.
    const std::time_t start = std::time(nullptr) - 3600;
    const std::string path = Path("20240101000000000.h264");
    ASSERT_TRUE(WriteFile(path, FramedClip(clip, start)));
    CDecodeChannel* c = Channel(65);
    const uintptr_t handle = Handle();
    ASSERT_TRUE(c->OpenFile(0, 0, path.c_str()));
    ASSERT_TRUE(c->SetWindowHandle(handle));
    ASSERT_TRUE(c->StartPreview(0));
    ASSERT_TRUE(c->SetPlayPos(0, 0.0f));
    std::atomic<int> ends{0};
    // The callback is a plain function without captures, so the counter travels through the user
    // pointer. A wrong port adds 100 and not 1, so a final count of 1 proves both a single call
    // and the right port.
    ASSERT_TRUE(c->SetFileEndCallback(
        0, [](int32_t port, void* user) { static_cast<std::atomic<int>*>(user)->fetch_add(port == 65 ? 1 : 100); },
        &ends));
    // Waits until playback is under way, because the played time is read next.
    ASSERT_TRUE(WaitFor([&] { return Tovarin_SinkFrameCount(handle) > 2; }));
    EXPECT_GE(c->GetPlayedTime(), uint32_t(start));
    // The 30 frames cover less than two seconds, which bounds the time from above.
    EXPECT_LE(c->GetPlayedTime(), uint32_t(start + 2));

    PlayedDateTime when;
    // The fill pattern makes fields that the call leaves alone recognisable, as Reserved shows
    // below.
    std::memset(&when, 0x7F, sizeof(when));
    int32_t size = 0;
    // The call returns false although it fills in the date and the size, so its result says
    // nothing about whether the record can be used.
    EXPECT_FALSE(c->GetPlayedDateTime(0, 1, &when, sizeof(when), &size));
    EXPECT_EQ(24, size);
    std::tm tm{};
    const time_t played = time_t(c->GetPlayedTime());
    localtime_r(&played, &tm);
    EXPECT_EQ(tm.tm_year + 1900, when.Year);
    EXPECT_EQ(tm.tm_mon + 1, when.Month);
    EXPECT_EQ(0x7F7F7F7F, when.Reserved);
    EXPECT_EQ(tm.tm_hour, when.Hour);
    // A 24-byte record gets no second: nothing is written past its size.
    std::memset(&when, 0x7F, sizeof(when));
    c->GetPlayedDateTime(0, 1, &when, 24, &size);
    EXPECT_EQ(0x7F7F7F7F, when.Second);

    ASSERT_TRUE(c->Pause(true));
    ASSERT_TRUE(c->Pause(false));
    // Speeding up twice shortens the wait for the end of the file.
    ASSERT_TRUE(c->Fast(0));
    ASSERT_TRUE(c->Fast(0));
    ASSERT_TRUE(WaitFor([&] { return ends.load() != 0; }));
    // Leaves time for a second end notice, which would raise the count above 1.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(1, ends);
    // The pause and the higher speed must not have cost a frame.
    EXPECT_EQ(int(clip.frames.size()), Tovarin_SinkFrameCount(handle));
    EXPECT_TRUE(c->StopPreview(0, 0));
    EXPECT_TRUE(c->CloseFile(0));
}

TEST_F(DecodeChannelTest, RepeatedDecodeNoticesArePostedOncePerTenSeconds)
{
    CDecodeChannelManager* pool = Pool();
    std::vector<std::pair<int, int>> posted;
    qint64 now = 1000000;
    // The clock counts milliseconds and reads now by reference, so adding to now moves the pool's
    // time. This function and the next one refer to locals of the test, so both have to be taken
    // out of the pool again before it ends.
    pool->SetClock([&] { return now; });
    pool->SetDecodeEventPoster([&](int32_t port, int32_t value) { posted.emplace_back(port, value); });
    // Posted at 1000000. The repeats at 1000000 and 1010000 are dropped, and the one at 1010001 is
    // posted because more than 10000 ms have passed.
    pool->OnDecodeNotify(7, 3);
    pool->OnDecodeNotify(7, 3);
    now += 10000;
    pool->OnDecodeNotify(7, 3);  // exactly 10 s: still the same notice
    now += 1;
    pool->OnDecodeNotify(7, 3);
    // Port and value are compared together: a new value on port 7 is posted at once, and so is the
    // same value on port 8.
    pool->OnDecodeNotify(7, 4);
    pool->OnDecodeNotify(8, 4);
    // Port 200 is beyond the 128 channels, so its notice is dropped and missing from the list
    // below.
    pool->OnDecodeNotify(200, 4);
    EXPECT_EQ((std::vector<std::pair<int, int>>{{7, 3}, {7, 3}, {7, 4}, {8, 4}}), posted);

    // By default the notice goes to the hub as event 14.
    pool->SetDecodeEventPoster(nullptr);
    pool->SetClock(nullptr);
    CMessageHub* hub = CMessageHub::Instance();
    ClientMessage drained;
    // PopEvent returns 0 as long as it delivers something. Older events are drained so that the
    // next one popped is the notice under test.
    while (hub->PopEvent(&drained) == 0) {
    }
    pool->OnDecodeNotify(9, 5);
    ClientMessage event;
    ASSERT_EQ(0, hub->PopEvent(&event));
    EXPECT_EQ(MC_DECODE_NOTICE, event.Code());
    EXPECT_EQ(MSG_EVENT, event.Kind());
    // The port travels in the first payload word and the value in word 10.
    EXPECT_EQ(9, event.words[kWordPayload]);
    EXPECT_EQ(5, event.words[10]);
}

TEST_F(DecodeChannelTest, PoolConvertsARecordingToAvi)
{
    const Clip& clip = TestClip();
    const std::string source = Path("20240101000000000.h264");
    ASSERT_TRUE(WriteFile(source, FramedClip(clip, std::time(nullptr))));
    struct Done {
        std::atomic<int32_t> position{0}, total{0};
    } done;
    ASSERT_TRUE(Pool()->ConvertToAvi(
        source.c_str(), Path("out.avi").c_str(), 1,
        [](int32_t position, int32_t total, void* user) {
            auto* d = static_cast<Done*>(user);
            // The total is stored before the position, so a waiter that sees the final position
            // also finds the total it belongs to.
            d->total = total;
            d->position = position;
        },
        &done));
    ASSERT_TRUE(WaitFor([&] { return done.total > 0 && done.position == done.total; }));
    // Progress is counted in frames, so the total equals the length of the clip.
    EXPECT_EQ(int32_t(clip.frames.size()), done.total);
    EXPECT_GT(QFileInfo(m_dir.filePath("out.avi")).size(), 1000);
    // A missing source is refused by the call itself, so no progress has to be awaited.
    EXPECT_FALSE(Pool()->ConvertToAvi(Path("missing.h264").c_str(), Path("x.avi").c_str(), 1, nullptr, nullptr));
}

TEST_F(DecodeChannelTest, TalkAudioPortOpensPlaysAndCloses)
{
    CDecodeChannelManager* pool = Pool();
    // A refused second argument leaves the port free, so it can be opened with 0 right after.
    EXPECT_FALSE(pool->OpenTalkAudio(100, 2));
    ASSERT_TRUE(pool->OpenTalkAudio(100, 0));
    const std::vector<uint8_t> audio(320, 0xD5);
    EXPECT_TRUE(pool->InputTalkAudio(100, 0, audio.data(), 320));
    // The port is open, so this refusal is due to the second argument alone.
    EXPECT_FALSE(pool->InputTalkAudio(100, 3, audio.data(), 320));
    EXPECT_TRUE(pool->CloseTalkAudio(100, 0));
    // Closing takes effect at once: the same call that succeeded before now fails.
    EXPECT_FALSE(pool->InputTalkAudio(100, 0, audio.data(), 320));
}

TEST(MyThread, RunsItsRoutineWithItsArgument)
{
    std::atomic<int> value{0};
    {
        CMyThread thread;
        thread.SetRoutine([](void* argument) { static_cast<std::atomic<int>*>(argument)->store(42); }, &value);
        thread.start(QThread::InheritPriority);
        // The thread has to end before the block does, since destroying a QThread that is still
        // running aborts the program.
        ASSERT_TRUE(thread.wait(5000));
    }
    EXPECT_EQ(42, value);
    CMyThread idle;  // without routine the thread ends at once
    idle.start();
    EXPECT_TRUE(idle.wait(5000));
}

}  // namespace
