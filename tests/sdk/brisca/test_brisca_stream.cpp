// Live streams through Brisca: H.264 behind the private frame headers that
// libavcodec decodes at 25 frames a second; stop means stopped.

#include <atomic>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include "BriscaFixture.h"
#include "ClipEncoder.h"
#include "tovarin.h"

namespace {

// Collects what a stream delivers, one callback per frame.
struct Collector {
    // Guards the three vectors, which the callback fills while a test may read them. The counters
    // below are atomic, so tests poll them without the lock.
    std::mutex mutex;
    std::vector<std::vector<uint8_t>> frames;  // video
    std::vector<std::vector<uint8_t>> sounds;  // behind 00 00 01 FA
    std::vector<int32_t> dataTypes;
    std::atomic<int> calls{0};
    std::atomic<bool> inside{false};
    int sleepMs = 0;

    // Counts video alone, while `calls` also counts sound frames; a test that needs a number of
    // video frames waits on this one.
    int VideoFrames()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return int(frames.size());
    }

    static void OnData(int32_t, int32_t type, const uint8_t* buf, int32_t len, void* user)
    {
        auto* self = static_cast<Collector*>(user);
        // Raised before the data is copied and lowered last, so it covers the sleep as well.
        self->inside = true;
        {
            std::lock_guard<std::mutex> lock(self->mutex);
            // Live streams carry sound frames beside the video.
            const bool sound = len >= 8 && buf[0] == 0 && buf[1] == 0 && buf[2] == 1 && buf[3] == 0xFA;
            (sound ? self->sounds : self->frames).emplace_back(buf, buf + len);
            self->dataTypes.push_back(type);
        }
        // Sleeps without the lock, so readers of the vectors are not held up. The call is counted
        // after the sleep, so a callback that outlives a stop shows as a later rise of `calls`.
        if (self->sleepMs)
            std::this_thread::sleep_for(std::chrono::milliseconds(self->sleepMs));
        ++self->calls;
        self->inside = false;
    }
};

struct Decoded {
    int frames = 0;
    int width = 0;
    int height = 0;
    int keyHeaders = 0;
    bool headersValid = true;
};

// Takes the private header off each frame and decodes the H.264 inside.
Decoded Decode(const std::vector<std::vector<uint8_t>>& frames)
{
    Decoded out;
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
    AVCodecContext* context = avcodec_alloc_context3(codec);
    avcodec_open2(context, codec, nullptr);
    AVPacket* packet = av_packet_alloc();
    AVFrame* picture = av_frame_alloc();
    for (const auto& f : frames) {
        // A zero header length means that neither start code matched. Key frames (FC) have 16
        // bytes of header with the payload length at byte 12, the others (FD) 8 bytes with it at
        // byte 4. An FC frame of 1016 bytes must thus declare 1000.
        size_t header = 0;
        uint32_t length = 0;
        if (f.size() >= 16 && f[0] == 0 && f[1] == 0 && f[2] == 1 && f[3] == 0xFC) {
            header = 16;
            std::memcpy(&length, f.data() + 12, 4);
            ++out.keyHeaders;
        } else if (f.size() >= 8 && f[0] == 0 && f[1] == 0 && f[2] == 1 && f[3] == 0xFD) {
            header = 8;
            std::memcpy(&length, f.data() + 4, 4);
        }
        if (header == 0 || length != f.size() - header) {
            out.headersValid = false;
            continue;
        }
        packet->data = const_cast<uint8_t*>(f.data() + header);
        packet->size = int(length);
        if (avcodec_send_packet(context, packet) < 0)
            continue;
        // One packet may give no picture or several, so the decoder is emptied after each. It is
        // not flushed after the last packet, so pictures it still holds back are not counted.
        while (avcodec_receive_frame(context, picture) == 0) {
            ++out.frames;
            out.width = picture->width;
            out.height = picture->height;
        }
    }
    av_frame_free(&picture);
    av_packet_free(&packet);
    avcodec_free_context(&context);
    return out;
}

// Hands back what Brisca_RealPlay returned and attaches the collector just to a valid stream. The
// collector is passed by pointer and has to live until the stream is stopped.
int32_t OpenStream(int32_t login, int channel, int type, Collector* collector)
{
    BRISCA_CLIENTINFO client{};
    client.Channel = channel;
    client.StreamType = type;
    const int32_t stream = Brisca_RealPlay(login, &client);
    if (stream > 0)
        Brisca_SetRealDataCallback(stream, &Collector::OnData, collector);
    return stream;
}

}  // namespace

TEST_F(BriscaSite, MainAndSubStreamsDecodeAtTwentyFiveFramesASecond)
{
    const int32_t login = Login(0);
    ASSERT_GT(login, 0);
    Collector main, sub;
    const int32_t mainStream = OpenStream(login, 1, 0, &main);
    const int32_t subStream = OpenStream(login, 1, 1, &sub);
    ASSERT_GT(mainStream, 0);
    ASSERT_GT(subStream, 0);
    EXPECT_EQ(Brisca_MakeKeyFrame(login, 1, 0), 1);
    EXPECT_EQ(sim.Observe(0).liveStreamsNow, 2);

    std::this_thread::sleep_for(std::chrono::milliseconds(2000));
    EXPECT_EQ(Brisca_StopRealPlay(mainStream, 0), 1);
    EXPECT_EQ(Brisca_StopRealPlay(subStream, 0), 1);

    for (Collector* c : {&main, &sub}) {
        std::lock_guard<std::mutex> lock(c->mutex);
        // Two seconds at 25 frames a second, paced in real time.
        EXPECT_GE(c->frames.size(), 44u);
        // Fifty frames are due, and the bounds leave six either way for starting and stopping.
        EXPECT_LE(c->frames.size(), 56u);
        for (int32_t type : c->dataTypes)
            EXPECT_EQ(type, BRISCA_DATA_FRAMED);
        const Decoded d = Decode(c->frames);
        EXPECT_TRUE(d.headersValid);
        EXPECT_GE(d.keyHeaders, 2);  // one key frame a second, the first one first
        // Two short is allowed because Decode does not flush the decoder.
        EXPECT_GE(d.frames, int(c->frames.size()) - 2);
        // 40 ms of A-law sound (8000 Hz) with every video frame.
        EXPECT_GE(c->sounds.size() + 1, c->frames.size());
        for (const std::vector<uint8_t>& f : c->sounds) {
            // 40 ms at 8000 samples a second are 320 samples, one byte each in A-law, behind an
            // 8-byte header. ASSERT is used since the bytes read next need that size.
            ASSERT_EQ(f.size(), 8u + 320u);
            EXPECT_EQ(f[4], 14);
            EXPECT_EQ(f[6] | f[7] << 8, 320);
        }
        if (c == &main) {
            EXPECT_EQ(d.width, 704);
            EXPECT_EQ(d.height, 576);
        } else {
            EXPECT_EQ(d.width, 352);
            EXPECT_EQ(d.height, 288);
        }
        ASSERT_FALSE(c->frames.empty());
        // A decoder cannot begin in the middle of a group of pictures, so the first frame
        // delivered has to be a key frame.
        EXPECT_EQ(c->frames.front()[3], 0xFC);
    }
}

TEST_F(BriscaSite, StopRealPlayReturnsWhenNoCallbackCanRunAnyMore)
{
    const int32_t login = Login(1);
    ASSERT_GT(login, 0);
    for (int round = 0; round < 5; ++round) {
        // Goes out of scope at the end of the round, so a callback after the stop would write into
        // a dead object.
        Collector c;
        c.sleepMs = 15;  // a slow consumer, so a stop often meets a running callback
        const int32_t stream = OpenStream(login, 0, round % 2, &c);
        ASSERT_GT(stream, 0);
        ASSERT_TRUE(WaitUntil([&] { return c.calls > 2; }, 3000));
        EXPECT_EQ(Brisca_StopRealPlay(stream, 0), 1);
        // False here means the stop has waited for the callback that was running.
        EXPECT_FALSE(c.inside);
        const int after = c.calls;
        // Five video frames would fall due in this time at 25 a second, enough to show a stream
        // that still runs.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        EXPECT_EQ(c.calls, after) << "a callback came after the stop";
        EXPECT_EQ(Brisca_StopRealPlay(stream, 0), 0);
    }
    EXPECT_TRUE(WaitUntil([&] { return sim.Observe(1).liveStreamsNow == 0; }, 2000));
}

TEST_F(BriscaSite, AStreamCanBeStoppedFromItsOwnCallback)
{
    const int32_t login = Login(1);
    ASSERT_GT(login, 0);
    // A stop that waited for the running callback would wait for itself here. The result starts at
    // -1 to tell a stop not yet made from one refused with 0, and the exact match with 3 makes the
    // stop happen once.
    struct SelfStop {
        std::atomic<int> calls{0};
        std::atomic<int> stopResult{-1};
        static void OnData(int32_t stream, int32_t, const uint8_t*, int32_t, void* user)
        {
            auto* self = static_cast<SelfStop*>(user);
            if (++self->calls == 3)
                self->stopResult = Brisca_StopRealPlay(stream, 0);
        }
    } s;
    BRISCA_CLIENTINFO client{};
    const int32_t stream = Brisca_RealPlay(login, &client);
    ASSERT_GT(stream, 0);
    Brisca_SetRealDataCallback(stream, &SelfStop::OnData, &s);
    ASSERT_TRUE(WaitUntil([&] { return s.stopResult == 1; }, 3000));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(s.calls, 3);
}

TEST_F(BriscaSite, ASilencedStreamSendsNothingUntilItResumesAtAKeyFrame)
{
    const int32_t login = Login(2);
    ASSERT_GT(login, 0);
    Collector c;
    const int32_t stream = OpenStream(login, 0, 1, &c);
    ASSERT_TRUE(WaitUntil([&] { return c.calls > 3; }, 3000));
    sim.SilenceStream(2, 0, 1, true);
    // Leaves time for frames already on their way, so that the count taken next is steady.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const int silent = c.calls;
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_EQ(c.calls, silent);
    size_t resumedAt;
    {
        std::lock_guard<std::mutex> lock(c.mutex);
        // The present size is the index of the next video frame: with 12 collected it will be
        // frames[12].
        resumedAt = c.frames.size();
    }
    sim.SilenceStream(2, 0, 1, false);
    ASSERT_TRUE(WaitUntil([&] { return c.calls > silent; }, 3000));
    {
        std::lock_guard<std::mutex> lock(c.mutex);
        EXPECT_EQ(c.frames[resumedAt][3], 0xFC);
    }
    Brisca_StopRealPlay(stream, 0);
}

// The H.264 of a framed frame, or empty when its header is not one of ours.
std::vector<uint8_t> Payload(const std::vector<uint8_t>& f)
{
    // Looks at the fourth byte and the size, and unlike Decode does not compare the length the
    // header declares.
    const size_t header = f.size() >= 16 && f[3] == 0xFC ? 16 : f.size() >= 8 && f[3] == 0xFD ? 8 : 0;
    return header ? std::vector<uint8_t>(f.begin() + long(header), f.end()) : std::vector<uint8_t>();
}

TEST_F(BriscaSite, StampedFramesCarryTheirSendTimeToTheDecoder)
{
    const int32_t login = Login(2);
    ASSERT_GT(login, 0);
    Collector c;
    // Read before the switch goes on, and `after` once it is off, so the stamps have to lie
    // between the two. The stream is opened with stamping already on, so its first frame has a
    // stamp.
    const uint64_t before = devsim::MonotonicNs();
    EXPECT_EQ(sim.Control("stamp 3 on"), "ok\n");
    const int32_t stream = OpenStream(login, 0, 1, &c);
    ASSERT_TRUE(WaitUntil([&] { return c.VideoFrames() >= 30; }, 5000));
    EXPECT_EQ(sim.Control("stamp 3 off"), "ok\n");
    const uint64_t after = devsim::MonotonicNs();
    const int stamped = c.VideoFrames();
    ASSERT_TRUE(WaitUntil([&] { return c.VideoFrames() >= stamped + 30; }, 5000));
    Brisca_StopRealPlay(stream, 0);
    std::vector<std::vector<uint8_t>> frames;
    {
        std::lock_guard<std::mutex> lock(c.mutex);
        frames = c.frames;
    }

    // What the decoder hands over as user data: the stamps, rising, inside
    // the time of the switch, on every frame until it went off, on none after.
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
    AVCodecContext* context = avcodec_alloc_context3(codec);
    ASSERT_EQ(avcodec_open2(context, codec, nullptr), 0);
    AVPacket* packet = av_packet_alloc();
    AVFrame* picture = av_frame_alloc();
    std::vector<uint64_t> stamps;
    int pictures = 0;
    for (const auto& f : frames) {
        std::vector<uint8_t> data = Payload(f);
        ASSERT_FALSE(data.empty());
        // libavcodec may read past the end of the input, so zero bytes are added; the packet size
        // leaves them out.
        data.resize(data.size() + AV_INPUT_BUFFER_PADDING_SIZE);
        packet->data = data.data();
        packet->size = int(data.size() - AV_INPUT_BUFFER_PADDING_SIZE);
        ASSERT_EQ(avcodec_send_packet(context, packet), 0);
        while (avcodec_receive_frame(context, picture) == 0) {
            ++pictures;
            // Stays zero for a picture without a stamp. A stamp is 32 bytes of user data: the
            // 16-byte UUID, then 16 hexadecimal digits, so that 00000000000003e8 reads as 1000.
            uint64_t stamp = 0;
            for (int i = 0; i < picture->nb_side_data; ++i) {
                const AVFrameSideData* sd = picture->side_data[i];
                if (sd->type == AV_FRAME_DATA_SEI_UNREGISTERED && sd->size == 32 &&
                    std::memcmp(sd->data, TOVARIN_STAMP_UUID, 16) == 0)
                    stamp = std::stoull(std::string(reinterpret_cast<const char*>(sd->data) + 16, 16), nullptr, 16);
            }
            stamps.push_back(stamp);
        }
    }
    av_frame_free(&picture);
    av_packet_free(&packet);
    avcodec_free_context(&context);
    // One picture per frame also lets the loop below use a frame's index as the index of its
    // stamp.
    EXPECT_EQ(pictures, int(frames.size())) << "a stamp must not cost a picture";
    ASSERT_GE(stamps.size(), size_t(stamped + 30));
    for (int i = 0; i < int(stamps.size()); ++i) {
        // With 30 frames counted at the switch, 0 to 28 need a stamp, 29 to 39 are left open, and
        // from 40 on none may have one.
        if (i < stamped - 1) {  // the last ones may have left before the switch went off
            EXPECT_GE(stamps[size_t(i)], before) << i;
            EXPECT_LE(stamps[size_t(i)], after) << i;
            if (i > 0) {
                EXPECT_GT(stamps[size_t(i)], stamps[size_t(i - 1)]) << i;
            }
        } else if (i >= stamped + 10) {
            EXPECT_EQ(stamps[size_t(i)], 0u) << i;
        }
    }
}

TEST_F(BriscaSite, AStreamOfAChannelTheDeviceLacksIsRefused)
{
    const int32_t login = Login(1);
    ASSERT_GT(login, 0);
    Collector c;
    EXPECT_EQ(OpenStream(login, 1, 0, &c), 0);
    EXPECT_EQ(Brisca_GetLastError(), BRISCA_ERR_CHANNEL);
    EXPECT_EQ(OpenStream(login, 0, 2, &c), 0);
    EXPECT_EQ(OpenStream(12345, 0, 0, &c), 0);
    EXPECT_EQ(Brisca_GetLastError(), BRISCA_ERR_NO_HANDLE);
}

TEST_F(BriscaSite, KillingTheDeviceRaisesTheDisconnectionWithTheLoginHandle)
{
    const int32_t login = Login(3);
    const int32_t other = Login(2);
    ASSERT_GT(login, 0);
    Collector c;
    const int32_t stream = OpenStream(login, 0, 0, &c);
    ASSERT_TRUE(WaitUntil([&] { return c.calls > 0; }, 3000));
    sim.PowerOff(3);
    ASSERT_TRUE(WaitUntil([&] { return !Disconnects().empty(); }, 3000));
    // One entry, so the second login, on another device, has not been reported.
    EXPECT_EQ(Disconnects(), std::vector<int32_t>{login});
    // Calls on the dropped login fail at once; the stream is gone quietly.
    char block[16];
    int32_t returned = 0;
    EXPECT_EQ(Brisca_GetDevConfig(login, 200, -1, block, sizeof block, &returned, 3000), BRISCA_ERR_TIMEOUT);
    // Both handles outlive the link: the stream and the login still have to be given back, and
    // that succeeds.
    EXPECT_EQ(Brisca_StopRealPlay(stream, 0), 1);
    EXPECT_EQ(Brisca_Logout(login), 1);
    sim.DropLinks(2);
    ASSERT_TRUE(WaitUntil([&] { return Disconnects().size() == 2; }, 3000));
    EXPECT_EQ(Disconnects()[1], other);
}
