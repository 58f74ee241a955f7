/*
 * Captures microphone sound and hands it on in blocks of a fixed size. The collection is itself
 * the device that QAudioInput writes into: writeData gathers the bytes, and readyRead leads to the
 * slot that cuts them into blocks for the callback. MicrophoneCapture gives a collection its own
 * thread and event loop, and reports the outcome of the open to the waiting caller. That capture
 * runs until the object returned by OpenTalkCapture is destroyed.
 */
#include "AudioCollection.h"

#include <QAudioDeviceInfo>
#include <QAudioInput>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>

#include <condition_variable>
#include <mutex>
#include <utility>

#include "ThreadExitFence.h"

// The user word of the open signal carries a pointer.
static_assert(sizeof(long) == sizeof(void*), "long holds a pointer on this platform");

CAudioCollection::CAudioCollection()
{
    // Sender and receiver are the same object, so on its own thread the slot runs inside the emit
    // and full blocks are delivered before writeData returns.
    connect(this, &CAudioCollection::readyRead, this, &CAudioCollection::slot_ReadBuffer);
}

CAudioCollection::~CAudioCollection()
{
    CloseInput();
}

QAudioFormat CAudioCollection::CaptureFormat()
{
    QAudioFormat format;
    // This makes 16000 bytes a second: a block of 320 bytes holds 20 ms of sound.
    format.setSampleRate(8000);
    format.setChannelCount(1);
    format.setSampleSize(16);
    format.setSampleType(QAudioFormat::SignedInt);
    format.setByteOrder(QAudioFormat::LittleEndian);
    format.setCodec(QStringLiteral("audio/pcm"));
    return format;
}

void CAudioCollection::slot_OpenAudioRecord(void* callback, long, long, long blockBytes, long,
                                            long user, bool* opened)
{
    bool ok = false;
    // An open while a capture runs is refused and leaves that capture as it is. The asked sample
    // bits and rate are not looked at.
    if (!m_input && callback && blockBytes > 0) {
        const QAudioFormat format = CaptureFormat();
        const QAudioDeviceInfo device = QAudioDeviceInfo::defaultInputDevice();
        if (!device.isNull() && device.isFormatSupported(format)) {
            // Set before start, because the input may write as soon as it runs.
            m_callback = reinterpret_cast<TalkCaptureCallback>(callback);
            m_user = reinterpret_cast<void*>(user);
            m_blockBytes = int(blockBytes);
            m_pending.clear();
            open(QIODevice::WriteOnly | QIODevice::Unbuffered);
            m_input = new QAudioInput(device, format, this);
            m_input->start(this);
            ok = m_input->error() == QAudio::NoError && m_input->state() != QAudio::StoppedState;
            if (!ok)
                CloseInput();
        }
    }
    if (opened)
        *opened = ok;
}

void CAudioCollection::slot_CloseAudioRecord(bool* closed)
{
    const bool wasOpen = m_input != nullptr;
    CloseInput();
    if (closed)
        *closed = wasOpen;
}

void CAudioCollection::CloseInput()
{
    if (m_input) {
        // The input goes first, so nothing writes into the device once it is closed. A second call
        // finds nothing left to do.
        m_input->stop();
        delete m_input;
        m_input = nullptr;
    }
    if (isOpen())
        close();
    m_callback = nullptr;
    m_user = nullptr;
    m_pending.clear();
}

qint64 CAudioCollection::readData(char*, qint64)
{
    return 0;
}

qint64 CAudioCollection::writeData(const char* data, qint64 size)
{
    m_pending.append(data, int(size));
    emit readyRead();
    return size;
}

void CAudioCollection::slot_ReadBuffer()
{
    // With blocks of 320 bytes and 700 pending, two go out and 60 wait for the next write. The
    // callback's pointer is good during the call alone, since the bytes are removed right after.
    while (m_callback && m_blockBytes > 0 && m_pending.size() >= m_blockBytes) {
        m_callback(reinterpret_cast<const uint8_t*>(m_pending.constData()), m_blockBytes, m_user);
        m_pending.remove(0, m_blockBytes);
    }
}

// ---- The capture the talk sessions use ----------------------------------------------------

namespace {

// The collection lives and dies on a thread of its own that runs an event
// loop while the capture is open. Start and result are handed over with
// standard primitives (and the thread's end with a fence), which the thread
// sanitizer can follow, unlike Qt's queued calls.
class MicrophoneCapture : public ITalkCapture, private QThread {
public:
    explicit MicrophoneCapture(const TalkCaptureRequest& request) : m_request(request) {}

    ~MicrophoneCapture() override
    {
        // The thread uses this object's members, so it must be joined before they are destroyed.
        if (isRunning()) {
            quit();
            wait();
        }
        m_exitFence.Joined();
    }

    // Starts the thread and waits for the open's outcome.
    bool Open()
    {
        start(QThread::InheritPriority);
        std::unique_lock<std::mutex> lock(m_mutex);
        // m_done and not m_opened ends the wait, as a failed open must wake the caller too.
        m_answered.wait(lock, [this] { return m_done; });
        return m_opened;
    }

private:
    void run() override
    {
        bool opened = false;
        {
            // Made on this thread, so that its slots and the input use this thread's event loop;
            // it is closed and destroyed here too.
            CAudioCollection collection;
            collection.slot_OpenAudioRecord(reinterpret_cast<void*>(m_request.callback), m_request.sampleBits,
                                            m_request.sampleRate, m_request.blockBytes, 0,
                                            reinterpret_cast<long>(m_request.user), &opened);
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_opened = opened;
                m_done = true;
            }
            m_answered.notify_all();
            if (opened)
                exec();
            bool closed = false;
            collection.slot_CloseAudioRecord(&closed);
        }
        m_exitFence.Leave();
    }

    const TalkCaptureRequest m_request;
    std::mutex m_mutex;
    std::condition_variable m_answered;
    bool m_done = false;
    bool m_opened = false;
    ThreadExitFence m_exitFence;
};

QMutex g_openerMutex;
TalkCaptureOpener g_opener;

std::unique_ptr<ITalkCapture> OpenMicrophone(const TalkCaptureRequest& request)
{
    auto capture = std::make_unique<MicrophoneCapture>(request);
    if (!capture->Open())
        return nullptr;  // its thread has ended or is ending; the destructor joins it
    return capture;
}

}  // namespace

std::unique_ptr<ITalkCapture> OpenTalkCapture(const TalkCaptureRequest& request)
{
    if (!request.callback || request.blockBytes <= 0)
        return nullptr;
    TalkCaptureOpener opener;
    {
        QMutexLocker lock(&g_openerMutex);
        // Copied under the lock and called outside it, since an open can block until the device
        // answers.
        opener = g_opener;
    }
    return opener ? opener(request) : OpenMicrophone(request);
}

void SetTalkCaptureOpenerForTest(TalkCaptureOpener opener)
{
    QMutexLocker lock(&g_openerMutex);
    g_opener = std::move(opener);
}
