#pragma once
// One voice talk with one device: the microphone capture, the playback of
// the device's audio through the decode pool's talk port, and the device
// side through the connection of the device's family. Created, started,
// stopped and destroyed on the talk module's thread only; the capture and
// the device's audio arrive on their own threads.

#include <atomic>
#include <cstdint>
#include <memory>

#include "TalkCapture.h"
#include "TesselTypes.h"

class ISocketInterFace;

class CDevTalkSession {
public:
    CDevTalkSession(int32_t codec, int32_t deviceId);
    ~CDevTalkSession();  // stops a started talk
    CDevTalkSession(const CDevTalkSession&) = delete;
    CDevTalkSession& operator=(const CDevTalkSession&) = delete;

    // Opens capture, playback and the device's talk, in this order; false
    // (and nothing left open) when any of them fails.
    bool Start();
    // Closes all three; always true.
    bool Stop();

    int32_t Codec() const { return m_codec; }
    int32_t Device() const { return m_device; }
    int32_t TalkHandle() const { return m_talkHandle.load(); }
    // 'd' for codec 0, 'c' otherwise: the pool's talk port.
    char PlayerCodec() const { return m_playerCodec; }

    static void TESSEL_CALL OnCapture(const uint8_t* samples, int32_t length, void* session);
    static void TESSEL_CALL OnTalkData(int32_t talkHandle, const char* frame, int32_t length,
                                       int32_t word, void* session);

private:
    void SendBlock(const uint8_t* samples, int32_t length);

    const int32_t m_codec;
    const int32_t m_device;
    const char m_playerCodec;
    std::atomic<int32_t> m_talkHandle{0};
    Tessel_DeviceInfo m_deviceCopy{};
    ISocketInterFace* m_connection = nullptr;
    int32_t m_family = 0;              // set before any callback can run
    int32_t m_sampleRate = 8000;
    int32_t m_sampleBits = 16;
    bool m_playing = false;
    std::unique_ptr<ITalkCapture> m_capture;
    std::unique_ptr<uint8_t[]> m_frame;  // one outgoing frame, made at the first send
};
