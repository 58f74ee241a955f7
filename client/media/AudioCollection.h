#pragma once
// Capture of the default audio input device through QtMultimedia: 8000 Hz,
// one channel, 16-bit signed little-endian samples. The object must live on
// a thread with an event loop (QAudioInput needs one) and be opened and
// closed there: through its slots on that thread (the talk capture does so),
// or from another thread through the two signals connected blocking to the
// slots. The open result comes back through the bool pointer. Captured bytes
// are cut into blocks of the asked size and handed to the callback on the
// collection's thread.

#include <QAudioFormat>
#include <QByteArray>
#include <QIODevice>

#include "TalkCapture.h"

class QAudioInput;

class CAudioCollection : public QIODevice {
    Q_OBJECT
public:
    CAudioCollection();
    ~CAudioCollection() override;

    // The one format the capture takes.
    static QAudioFormat CaptureFormat();

signals:
    // (callback, sample bits, sample rate, block bytes, reserved, user, opened)
    void sig_OpenAudioRecord(void* callback, long sampleBits, long sampleRate, long blockBytes,
                             long reserved, long user, bool* opened);
    void sig_CloseAudioRecord(bool* closed);

public slots:
    void slot_ReadBuffer();
    void slot_OpenAudioRecord(void* callback, long sampleBits, long sampleRate, long blockBytes,
                              long reserved, long user, bool* opened);
    void slot_CloseAudioRecord(bool* closed);

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 size) override;

private:
    void CloseInput();

    QAudioInput* m_input = nullptr;
    TalkCaptureCallback m_callback = nullptr;
    void* m_user = nullptr;
    int m_blockBytes = 0;
    QByteArray m_pending;
};
