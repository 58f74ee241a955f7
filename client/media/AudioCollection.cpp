#include "AudioCollection.h"

#include <QAudioDeviceInfo>
#include <QAudioInput>
#include <QMetaObject>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>

#include <utility>

// The user word of the open signal carries a pointer.
static_assert(sizeof(long) == sizeof(void*), "long holds a pointer on this platform");

CAudioCollection::CAudioCollection()
{
    connect(this, &CAudioCollection::readyRead, this, &CAudioCollection::slot_ReadBuffer);
}

CAudioCollection::~CAudioCollection()
{
    CloseInput();
}

QAudioFormat CAudioCollection::CaptureFormat()
{
    QAudioFormat format;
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
    if (!m_input && callback && blockBytes > 0) {
        const QAudioFormat format = CaptureFormat();
        const QAudioDeviceInfo device = QAudioDeviceInfo::defaultInputDevice();
        if (!device.isNull() && device.isFormatSupported(format)) {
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
    while (m_callback && m_blockBytes > 0 && m_pending.size() >= m_blockBytes) {
        m_callback(reinterpret_cast<const uint8_t*>(m_pending.constData()), m_blockBytes, m_user);
        m_pending.remove(0, m_blockBytes);
    }
}

// ---- The capture the talk sessions use ----------------------------------------------------

namespace {

// The collection on a worker thread of its own, opened and closed through
// its signals.
class MicrophoneCapture : public ITalkCapture {
public:
    MicrophoneCapture()
    {
        m_collection = new CAudioCollection;
        m_collection->moveToThread(&m_thread);
        QObject::connect(m_collection, &CAudioCollection::sig_OpenAudioRecord, m_collection,
                         &CAudioCollection::slot_OpenAudioRecord, Qt::BlockingQueuedConnection);
        QObject::connect(m_collection, &CAudioCollection::sig_CloseAudioRecord, m_collection,
                         &CAudioCollection::slot_CloseAudioRecord, Qt::BlockingQueuedConnection);
        m_thread.start(QThread::InheritPriority);
    }

    ~MicrophoneCapture() override
    {
        bool closed = false;
        emit m_collection->sig_CloseAudioRecord(&closed);
        m_thread.quit();
        m_thread.wait();
        delete m_collection;
    }

    bool Open(const TalkCaptureRequest& r)
    {
        bool opened = false;
        emit m_collection->sig_OpenAudioRecord(reinterpret_cast<void*>(r.callback), r.sampleBits,
                                               r.sampleRate, r.blockBytes, 0,
                                               reinterpret_cast<long>(r.user), &opened);
        return opened;
    }

private:
    QThread m_thread;
    CAudioCollection* m_collection = nullptr;
};

QMutex g_openerMutex;
TalkCaptureOpener g_opener;

std::unique_ptr<ITalkCapture> OpenMicrophone(const TalkCaptureRequest& request)
{
    auto capture = std::make_unique<MicrophoneCapture>();
    if (!capture->Open(request))
        return nullptr;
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
        opener = g_opener;
    }
    return opener ? opener(request) : OpenMicrophone(request);
}

void SetTalkCaptureOpenerForTest(TalkCaptureOpener opener)
{
    QMutexLocker lock(&g_openerMutex);
    g_opener = std::move(opener);
}
