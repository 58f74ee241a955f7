// Voice talk: the G.711 coding and the talk frame, the talk module against
// the device simulator with the real capture (no microphone here) and with
// a capture that the test drives (the device's voice comes back into the
// sound output), and the QtMultimedia capture itself.
#include <QAudioDeviceInfo>

#include <atomic>
#include <chrono>
#include <thread>

#include "AudioCollection.h"
#include "DevTalkMdl.h"
#include "LoginTestSite.h"
#include "SoundCounter.h"
#include "TalkCapture.h"
#include "TalkFrame.h"

namespace {

// ---- Coding -------------------------------------------------------------------------------

TEST(TalkCoding, G711CodesOfTheEdgeSamples)
{
    struct Case {
        int16_t sample;
        uint8_t alaw, mulaw;
    };
    const Case cases[] = {
        {0, 0xD5, 0xFF},       {1, 0xD5, 0xFF},       {32767, 0xAA, 0x80},   {-32767, 0x2A, 0x00},
        {-32768, 0x2A, 0x00},  {1000, 0xFA, 0xCE},    {-1000, 0x7A, 0x4E},   {-1, 0x55, 0x7F},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(G711ALawEncode(c.sample), c.alaw) << c.sample;
        EXPECT_EQ(G711MuLawEncode(c.sample), c.mulaw) << c.sample;
    }
    // -32768 has no positive twin: it is coded as -32767.
    EXPECT_EQ(G711ALawEncode(INT16_MIN), G711ALawEncode(-32767));
    EXPECT_EQ(G711MuLawEncode(INT16_MIN), G711MuLawEncode(-32767));
    // A negative sample is its magnitude's code without the sign bit, and
    // larger magnitudes never give a smaller code step.
    int lastA = -1, lastMu = 0x100;
    for (int s = 1; s <= 32767; ++s) {
        ASSERT_EQ(G711ALawEncode(int16_t(-s)), G711ALawEncode(int16_t(s)) & 0x7F) << s;
        ASSERT_EQ(G711MuLawEncode(int16_t(-s)), G711MuLawEncode(int16_t(s)) & 0x7F) << s;
        const int a = (G711ALawEncode(int16_t(s)) ^ 0xD5) & 0x7F;  // segment and step
        const int mu = G711MuLawEncode(int16_t(s));
        ASSERT_GE(a, lastA) << s;
        ASSERT_LE(mu, lastMu) << s;
        lastA = a;
        lastMu = mu;
    }
}

TEST(TalkCoding, FramesCarryTheirHeaderAndCodedPayload)
{
    uint8_t block[1024];
    for (int i = 0; i < 512; ++i) {  // 16-bit little-endian samples: 0, 1000, -1000, ...
        const int16_t s = i % 3 == 0 ? 0 : i % 3 == 1 ? 1000 : -1000;
        block[2 * i] = uint8_t(uint16_t(s) & 0xFF);
        block[2 * i + 1] = uint8_t(uint16_t(s) >> 8);
    }
    struct Case {
        int32_t codec, bits;
        int blockBytes;
        uint8_t codecByte;
        int payload;
    };
    const Case cases[] = {
        {TALK_CODEC_PCM, 8, 1024, 7, 1024},    {TALK_CODEC_PCM_1, 16, 1024, 12, 1024},
        {TALK_CODEC_PCM, 12, 1024, 7, 1024},   {TALK_CODEC_ALAW, 16, 960, 14, 480},
        {TALK_CODEC_MULAW, 16, 320, 10, 160},
    };
    std::vector<uint8_t> frame(kTalkFrameBytes);
    for (const Case& c : cases) {
        EXPECT_EQ(TalkCaptureBlockBytes(c.codec), c.blockBytes);
        const int n = BuildTalkFrame(c.codec, c.bits, block, c.blockBytes, frame.data(), int(frame.size()));
        ASSERT_EQ(n, kTalkFrameHeaderBytes + c.payload) << c.codec;
        EXPECT_EQ(std::vector<uint8_t>(frame.begin(), frame.begin() + 8),
                  (std::vector<uint8_t>{0, 0, 1, 0xF0, c.codecByte, 2, uint8_t(c.payload & 0xFF),
                                        uint8_t(c.payload >> 8)}))
            << c.codec;
        if (c.codec == TALK_CODEC_ALAW) {
            EXPECT_EQ(frame[8], 0xD5);
            EXPECT_EQ(frame[9], 0xFA);
            EXPECT_EQ(frame[10], 0x7A);
        } else if (c.codec == TALK_CODEC_MULAW) {
            EXPECT_EQ(frame[8], 0xFF);
            EXPECT_EQ(frame[9], 0xCE);
        } else {
            for (int i = 0; i < 4; ++i)
                EXPECT_EQ(frame[size_t(8 + i)], uint8_t(block[i] + 128));
        }
    }
    // Codec 3 builds nothing, and a frame never outgrows its buffer.
    EXPECT_EQ(TalkCaptureBlockBytes(TALK_CODEC_NONE), 320);
    EXPECT_EQ(BuildTalkFrame(TALK_CODEC_NONE, 16, block, 320, frame.data(), int(frame.size())), 0);
    EXPECT_EQ(BuildTalkFrame(TALK_CODEC_PCM, 8, block, 1024, frame.data(), 1000), 0);
}

// ---- The QtMultimedia capture ---------------------------------------------------------------

bool MachineHasMicrophone()
{
    const QAudioDeviceInfo device = QAudioDeviceInfo::defaultInputDevice();
    return !device.isNull() && device.isFormatSupported(CAudioCollection::CaptureFormat());
}

void TESSEL_CALL IgnoreBlock(const uint8_t*, int32_t, void*) {}

TEST(AudioCollection, OpensOnlyWhereADefaultInputDeviceTakesTheFormat)
{
    const QAudioFormat format = CAudioCollection::CaptureFormat();
    EXPECT_EQ(format.sampleRate(), 8000);
    EXPECT_EQ(format.channelCount(), 1);
    EXPECT_EQ(format.sampleSize(), 16);
    EXPECT_EQ(format.sampleType(), QAudioFormat::SignedInt);
    EXPECT_EQ(format.byteOrder(), QAudioFormat::LittleEndian);
    EXPECT_EQ(format.codec(), QStringLiteral("audio/pcm"));

    TalkCaptureRequest request;
    request.callback = &IgnoreBlock;
    request.blockBytes = 960;
    std::unique_ptr<ITalkCapture> capture = OpenTalkCapture(request);
    EXPECT_EQ(capture != nullptr, MachineHasMicrophone());
    capture.reset();
    // Nothing to call back, or no block size: nothing opens.
    request.callback = nullptr;
    EXPECT_EQ(OpenTalkCapture(request), nullptr);
}

// ---- The talk module ------------------------------------------------------------------------

// A microphone the test drives: blocks of one sample value, every 10 ms, on
// a thread of its own, until it is closed.
class TestMicrophone : public ITalkCapture {
public:
    TestMicrophone(const TalkCaptureRequest& r, int16_t sample) : m_request(r)
    {
        m_block.resize(size_t(r.blockBytes));
        for (size_t i = 0; i + 1 < m_block.size(); i += 2) {
            m_block[i] = uint8_t(uint16_t(sample) & 0xFF);
            m_block[i + 1] = uint8_t(uint16_t(sample) >> 8);
        }
        m_thread = std::thread([this] {
            while (!m_stop) {
                m_request.callback(m_block.data(), int32_t(m_block.size()), m_request.user);
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        });
    }
    ~TestMicrophone() override
    {
        m_stop = true;
        m_thread.join();
        --open;
    }
    static std::atomic<int> open;

private:
    TalkCaptureRequest m_request;
    std::vector<uint8_t> m_block;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};
std::atomic<int> TestMicrophone::open{0};

class TalkSite : public LoginTestSite {
protected:
    void TearDown() override
    {
        LoginTestSite::TearDown();
        SetTalkCaptureOpenerForTest(nullptr);
        EXPECT_EQ(TestMicrophone::open.load(), 0);  // every capture was closed
    }

    void UseTestMicrophone(int16_t sample)
    {
        SetTalkCaptureOpenerForTest([sample](const TalkCaptureRequest& r) -> std::unique_ptr<ITalkCapture> {
            ++TestMicrophone::open;
            return std::make_unique<TestMicrophone>(r, sample);
        });
    }

    // Two devices, both logged in.
    void TwoLoggedInDevices()
    {
        StartSite(2);
        a = Add(Record(0));
        b = Add(Record(1));
        ASSERT_TRUE(WaitUntil([&] {
            return Statuses(a, LOGIN_STATE_LOGGED_IN) == 1 && Statuses(b, LOGIN_STATE_LOGGED_IN) == 1;
        }));
    }

    CDevTalkMdl* Talk() { return CMessageHub::Instance()->GetLogicMdl()->DevTalkMdl(); }

    // Posts a talk message and, for a request, returns its answer.
    int32_t Request(int32_t code, int32_t device, int32_t codec = TALK_CODEC_ALAW)
    {
        const size_t before = targets.Responses().size();
        Post(code, MSG_REQUEST, device, codec);
        int32_t result = INT32_MIN;
        EXPECT_TRUE(WaitUntil([&] {
            const std::vector<ClientMessage> r = targets.Responses();
            for (size_t i = before; i < r.size(); ++i)
                if (r[i].Code() == code) {
                    result = r[i].Result();
                    return true;
                }
            return false;
        }));
        return result;
    }

    void Event(int32_t code, int32_t device) { Post(code, MSG_EVENT, device, 0); }

    static void Post(int32_t code, int32_t kind, int32_t device, int32_t codec)
    {
        ClientMessage m;
        m.words[kWordCode] = code;
        m.words[kWordKind] = kind;
        m.words[4] = codec;
        m.words[10] = device;
        PostClientMessage(m);
    }

    int Frames(int index) { return sim.Observe(index).talkFrames; }

    int32_t a = 0, b = 0;
};

TEST_F(TalkSite, WithoutAMicrophoneTheStartAnswersMinus3AndLeavesNothing)
{
    if (MachineHasMicrophone())
        GTEST_SKIP() << "this machine has a microphone";
    TwoLoggedInDevices();
    EXPECT_EQ(Request(MC_TALK_START, a), CDevTalkMdl::kTalkNotStarted);
    EXPECT_EQ(Talk()->TalkDevice(), 0);
    // No session blocks the next start, and the device side never opened.
    EXPECT_EQ(Request(MC_TALK_START, a), CDevTalkMdl::kTalkNotStarted);
    EXPECT_EQ(Frames(0), 0);
    EXPECT_EQ(Request(MC_TALK_START, 999), CDevTalkMdl::kUnknownDevice);
}

TEST_F(TalkSite, ATalkSendsCodedFramesUntilItStops)
{
    UseTestMicrophone(0);
    TwoLoggedInDevices();
    ASSERT_EQ(Request(MC_TALK_START, a, TALK_CODEC_ALAW), 0);
    EXPECT_EQ(Talk()->TalkDevice(), a);
    ASSERT_TRUE(WaitUntil([&] { return Frames(0) >= 3; }));
    // 960 bytes of silence: 480 A-law bytes behind the header.
    std::vector<uint8_t> expected{0, 0, 1, 0xF0, 14, 2, 0xE0, 0x01};
    expected.resize(8 + 480, 0xD5);
    EXPECT_EQ(sim.Observe(0).lastTalkFrame, expected);

    // A second start, and a stop for another device, leave the talk alone.
    EXPECT_EQ(Request(MC_TALK_START, b), CDevTalkMdl::kTalkExists);
    EXPECT_EQ(Request(MC_TALK_STOP, b), -1);
    EXPECT_EQ(Talk()->TalkDevice(), a);
    EXPECT_EQ(Frames(1), 0);
    const int sent = Frames(0);
    ASSERT_TRUE(WaitUntil([&] { return Frames(0) > sent; }));

    EXPECT_EQ(Request(MC_TALK_STOP, a), 0);
    EXPECT_EQ(Talk()->TalkDevice(), 0);
    EXPECT_EQ(TestMicrophone::open.load(), 0);
    const int stopped = Frames(0);
    QThread::msleep(100);
    EXPECT_EQ(Frames(0), stopped);

    // Mu-law after the stop: a new talk starts.
    ASSERT_EQ(Request(MC_TALK_START, b, TALK_CODEC_MULAW), 0);
    ASSERT_TRUE(WaitUntil([&] { return Frames(1) >= 1; }));
    const std::vector<uint8_t> frame = sim.Observe(1).lastTalkFrame;
    ASSERT_EQ(frame.size(), 8u + 160u);
    EXPECT_EQ(frame[4], 10);
    EXPECT_EQ(frame[8], 0xFF);
}

TEST_F(TalkSite, TheDevicesVoicePlaysIntoTheSoundOutputUntilTheTalkStops)
{
    // The simulated device returns what it hears: the microphone's level
    // comes back through the talk port, decoded by the frames' codec.
    constexpr int16_t kLevel = 4000;
    constexpr int32_t kTalkPort = 'c';
    UseTestMicrophone(kLevel);
    TwoLoggedInDevices();
    SoundCounter output;
    for (const int32_t codec : {TALK_CODEC_ALAW, TALK_CODEC_MULAW}) {
        output.Reset();
        ASSERT_EQ(Request(MC_TALK_START, a, codec), 0) << codec;
        ASSERT_TRUE(WaitUntil([&] { return output.Of(kTalkPort).samples >= 2000; })) << codec;
        const SoundCounter::Tally heard = output.Of(kTalkPort);
        EXPECT_NEAR(heard.MeanMagnitude(), kLevel, kLevel * 0.05) << codec;
        EXPECT_NEAR(heard.Rms(), kLevel, kLevel * 0.05) << codec;
        EXPECT_EQ(output.LastRate(), 8000);

        // The stop closes the talk port before it answers: nothing of it
        // plays any more.
        EXPECT_EQ(Request(MC_TALK_STOP, a), 0);
        output.Reset();
        const int frames = Frames(0);
        QThread::msleep(100);
        EXPECT_EQ(output.Of(kTalkPort).samples, 0) << codec;
        EXPECT_EQ(Frames(0), frames);
    }
}

TEST_F(TalkSite, AGoneDeviceEndsOnlyItsOwnTalk)
{
    UseTestMicrophone(1000);
    TwoLoggedInDevices();
    ASSERT_EQ(Request(MC_TALK_START, a), 0);
    ASSERT_TRUE(WaitUntil([&] { return Frames(0) >= 1; }));

    // Device b is gone: a's talk goes on with its capture and device side.
    Event(MC_TALK_DEVICE_GONE, b);
    const int before = Frames(0);
    ASSERT_TRUE(WaitUntil([&] { return Frames(0) > before + 2; }));
    EXPECT_EQ(Talk()->TalkDevice(), a);
    EXPECT_EQ(TestMicrophone::open.load(), 1);

    Event(MC_TALK_DEVICE_GONE, a);
    ASSERT_TRUE(WaitUntil([&] { return Talk()->TalkDevice() == 0; }));
    EXPECT_EQ(TestMicrophone::open.load(), 0);
}

TEST_F(TalkSite, ACaptureThatOpensOnADeviceNotLoggedInIsNeverLeftOpen)
{
    UseTestMicrophone(0);
    StartSite(1);
    Tessel_DeviceInfo record = Record(0);
    SetFieldText(record.PassWord, QByteArray("wrong"));
    const int32_t id = Add(record);
    ASSERT_TRUE(WaitUntil([&] { return Statuses(id, LOGIN_STATE_WRONG_PASSWORD) >= 1; }));
    EXPECT_EQ(Request(MC_TALK_START, id), CDevTalkMdl::kTalkNotStarted);
    EXPECT_EQ(TestMicrophone::open.load(), 0);
    EXPECT_EQ(Talk()->TalkDevice(), 0);
}

}  // namespace
