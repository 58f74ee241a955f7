/*
 * Turns coded audio frames into 16-bit samples and passes them to a listener or to the sound
 * device. Decode produces the samples, ScaleSamples applies a volume in place, and DeliverSound
 * picks the way out: the installed sink runs inside the call, otherwise the samples join a queue
 * of their port in the default output. That output lives on its own thread, where a timer adds the
 * queues together and writes the sum to the device. Ports and that thread share only the queues
 * and the dead flag, both under m_mutex. Once the application object goes, the output ends for
 * good and drops what it is still given.
 */
#include "Sound.h"

#include <QAudioDeviceInfo>
#include <QAudioFormat>
#include <QAudioOutput>
#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <deque>
#include <map>
#include <memory>
#include <mutex>

#include "PrivateFrame.h"
#include "SoundServer.h"

namespace tovarin {

// --- decoding ----------------------------------------------------------------------

namespace {

// An unknown codec byte maps to AV_CODEC_ID_NONE, for which no decoder is found, so Open fails
// before it allocates anything.
AVCodecID CodecIdOf(uint8_t codec)
{
    switch (codec) {
    case PRIVATE_AUDIO_ALAW: return AV_CODEC_ID_PCM_ALAW;
    case PRIVATE_AUDIO_MULAW: return AV_CODEC_ID_PCM_MULAW;
    case PRIVATE_AUDIO_PCM8: return AV_CODEC_ID_PCM_U8;
    case PRIVATE_AUDIO_PCM16: return AV_CODEC_ID_PCM_S16LE;
    default: return AV_CODEC_ID_NONE;
    }
}

}  // namespace

SoundDecoder::~SoundDecoder()
{
    Close();
}

// FFmpeg's free functions accept null and reset the pointer they are given, so this also works
// after a half-finished Open and when called twice.
void SoundDecoder::Close()
{
    avcodec_free_context(&m_context);
    av_packet_free(&m_packet);
    av_frame_free(&m_frame);
    m_codec = 0;
}

bool SoundDecoder::Open(uint8_t codec)
{
    Close();
    const AVCodec* decoder = avcodec_find_decoder(CodecIdOf(codec));
    if (!decoder)
        return false;
    m_context = avcodec_alloc_context3(decoder);
    m_packet = av_packet_alloc();
    m_frame = av_frame_alloc();
    if (!m_context || !m_packet || !m_frame) {
        Close();
        return false;
    }
    // These raw formats carry no header, so the rate and the single channel must be set before
    // avcodec_open2; the PCM decoders refuse a context without channels.
    m_context->sample_rate = kPrivateAudioRate;
    av_channel_layout_default(&m_context->ch_layout, 1);
    if (avcodec_open2(m_context, decoder, nullptr) < 0) {
        Close();
        return false;
    }
    // Set only after a full success, so a codec that failed to open is tried again with its next
    // frame.
    m_codec = codec;
    return true;
}

bool SoundDecoder::Decode(uint8_t codec, const uint8_t* data, size_t size, std::vector<int16_t>& out)
{
    out.clear();
    // The limit of 1 MiB also keeps the size within the int that av_new_packet takes.
    if (!data || size == 0 || size > (1u << 20))
        return false;
    if (codec != m_codec && !Open(codec))
        return false;
    // The data is copied because FFmpeg decoders may read past the end of their input;
    // av_new_packet adds the padding for that, which the caller's buffer need not have.
    if (av_new_packet(m_packet, int(size)) < 0)
        return false;
    std::copy(data, data + size, m_packet->data);
    const int sent = avcodec_send_packet(m_context, m_packet);
    av_packet_unref(m_packet);
    if (sent < 0)
        return false;
    // Takes every frame that the packet gave, so that the decoder has room for the next packet.
    while (avcodec_receive_frame(m_context, m_frame) == 0) {
        const int n = m_frame->nb_samples;
        if (m_frame->format == AV_SAMPLE_FMT_S16) {
            const auto* s = reinterpret_cast<const int16_t*>(m_frame->data[0]);
            out.insert(out.end(), s, s + n);
        } else if (m_frame->format == AV_SAMPLE_FMT_U8) {
            const uint8_t* s = m_frame->data[0];
            // Unsigned 8-bit sound is centred on 128: 0 becomes -32768, 128 becomes 0 and 255
            // becomes 32512.
            for (int i = 0; i < n; ++i)
                out.push_back(int16_t((int(s[i]) - 128) * 256));
        }
        av_frame_unref(m_frame);
    }
    return true;
}

void ScaleSamples(std::vector<int16_t>& samples, uint16_t volume)
{
    if (volume == 0xFFFF)
        return;
    // The product fits 32 bits: the largest volume left here is 65534, and -32768 * 65534 is
    // -2147418112. The division cuts towards zero, so 1000 at volume 32768 becomes 500.
    for (int16_t& s : samples)
        s = int16_t(int32_t(s) * int32_t(volume) / 0xFFFF);
}

// --- the default output -------------------------------------------------------------

namespace {

// The default output device through QtMultimedia, on a thread of its own
// with an event loop: ports queue their samples, a timer mixes what the
// device has room for. Without an application object, an output device or
// one that takes 8000 Hz mono 16-bit, sound goes nowhere (the null sink).
class DefaultOutput : public QThread {
public:
    // Starts the output on the first call that finds an application object. Null before that, or
    // when the output was closed without ever being started; after a normal close it still returns
    // the ended instance.
    static DefaultOutput* Get()
    {
        std::lock_guard<std::mutex> lock(s_mutex);
        if (!s_instance && !s_closed && QCoreApplication::instance()) {
            s_instance = new DefaultOutput;
            s_instance->start();
            qAddPostRoutine(&DefaultOutput::Close);
        }
        return s_instance;
    }

    void Queue(int32_t port, const int16_t* samples, size_t count)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_dead)
            return;
        std::deque<int16_t>& q = m_pending[port];
        q.insert(q.end(), samples, samples + count);
        // At most half a second waits; older sound is dropped.
        const size_t limit = kPrivateAudioRate / 2;
        // At 8000 Hz the limit is 4000 samples: with 3900 waiting and 160 new ones, the oldest 60
        // go.
        if (q.size() > limit)
            q.erase(q.begin(), q.begin() + std::ptrdiff_t(q.size() - limit));
    }

private:
    // Ends the output before the application object goes.
    static void Close()
    {
        DefaultOutput* output;
        {
            std::lock_guard<std::mutex> lock(s_mutex);
            // A second call gets null and returns at once. The lock is released before the wait
            // below, so ports calling Get are not held up while the thread ends.
            output = s_closed ? nullptr : s_instance;
            s_closed = true;
        }
        if (!output)
            return;
        output->m_quit = true;
        output->wait();
        // The ended output stays the instance until the process ends (ports
        // may still use it): it drops everything it is given.
    }

    // The device and the timer are created here, not in a constructor, so that they belong to this
    // thread and its event loop serves them.
    void run() override
    {
        QAudioFormat format;
        format.setSampleRate(kPrivateAudioRate);
        format.setChannelCount(1);
        format.setSampleSize(16);
        format.setSampleType(QAudioFormat::SignedInt);
        format.setByteOrder(QAudioFormat::LittleEndian);
        format.setCodec("audio/pcm");
        // Without a sound server the output device is not even asked: it
        // would warn on the terminal.
        const QAudioDeviceInfo device =
            platform::SoundServerListens() ? QAudioDeviceInfo::defaultOutputDevice() : QAudioDeviceInfo();
        std::unique_ptr<QAudioOutput> output;
        QIODevice* io = nullptr;
        if (!device.isNull() && device.isFormatSupported(format)) {
            output.reset(new QAudioOutput(device, format));
            io = output->start();
            if (output->error() != QAudio::NoError)
                io = nullptr;
        }
        // From here on Queue drops its samples, since nobody would take them out.
        if (!io) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_dead = true;
            m_pending.clear();
        }
        // The thread ends its own loop when told: it stays until the
        // application goes, with or without a device.
        QTimer timer;
        timer.setInterval(20);
        // Runs on this thread, within exec(), so the captured locals outlive it. A quit flag set
        // before the loop starts is still seen on the first tick.
        QObject::connect(&timer, &QTimer::timeout, [&] {
            if (m_quit.load())
                exit(0);
            else if (io)
                Pump(*output, *io);
        });
        timer.start();
        exec();
        timer.stop();
        if (output)
            output->stop();
        // Ports may go on calling Queue after the thread has ended; the flag keeps the queues from
        // filling again.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_dead = true;
        m_pending.clear();
    }

    // Mixes as many samples as the device has room for, but no more than the longest queue holds.
    // With room for 400 and queues of 160 and 100, it writes 160, the last 60 from the first queue
    // alone.
    void Pump(QAudioOutput& output, QIODevice& io)
    {
        std::vector<int32_t> mix;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            size_t room = size_t(std::max(0, output.bytesFree())) / 2;
            size_t longest = 0;
            for (const auto& q : m_pending)
                longest = std::max(longest, q.second.size());
            room = std::min(room, longest);
            if (room == 0)
                return;
            // Sums are kept in 32 bits and clamped at the end: 30000 + 10000 gives 40000, written
            // as 32767 instead of wrapping to a negative value.
            mix.assign(room, 0);
            for (auto it = m_pending.begin(); it != m_pending.end();) {
                std::deque<int16_t>& q = it->second;
                const size_t n = std::min(room, q.size());
                for (size_t i = 0; i < n; ++i)
                    mix[i] += q[i];
                q.erase(q.begin(), q.begin() + std::ptrdiff_t(n));
                // A drained queue is removed, so ports that fell silent or closed leave no entry
                // behind.
                it = q.empty() ? m_pending.erase(it) : std::next(it);
            }
        }
        // The lock is already released here, so ports can queue while the device is written to.
        std::vector<int16_t> pcm(mix.size());
        for (size_t i = 0; i < mix.size(); ++i)
            pcm[i] = int16_t(std::clamp(mix[i], -32768, 32767));
        io.write(reinterpret_cast<const char*>(pcm.data()), qint64(pcm.size() * 2));
    }

    static std::mutex s_mutex;
    static DefaultOutput* s_instance;
    static bool s_closed;

    std::atomic<bool> m_quit{false};
    std::mutex m_mutex;
    std::map<int32_t, std::deque<int16_t>> m_pending;
    // Guarded by m_mutex; once true it stays true.
    bool m_dead = false;
};

std::mutex DefaultOutput::s_mutex;
DefaultOutput* DefaultOutput::s_instance = nullptr;
bool DefaultOutput::s_closed = false;

// The installed sink; held while it runs, so that a replacement waits for it.
std::mutex g_sinkMutex;
Tovarin_SoundSink g_sink = nullptr;
void* g_sinkUser = nullptr;

}  // namespace

void DeliverSound(int32_t port, const int16_t* samples, size_t count, int rate)
{
    if (count == 0)
        return;
    {
        // Sinks of different ports never run at the same time. A sink must not call SetSoundSink,
        // which would wait for this same mutex.
        std::lock_guard<std::mutex> lock(g_sinkMutex);
        if (g_sink) {
            g_sink(port, samples, uint32_t(count), rate, g_sinkUser);
            return;
        }
    }
    if (DefaultOutput* output = DefaultOutput::Get())
        output->Queue(port, samples, count);
}

void SetSoundSink(Tovarin_SoundSink sink, void* user)
{
    std::lock_guard<std::mutex> lock(g_sinkMutex);
    g_sink = sink;
    g_sinkUser = user;
}

}  // namespace tovarin
