/*
 * Runs a voice talk with one device in both directions. Captured microphone blocks pass from
 * OnCapture to SendBlock, which frames them and sends them over the device's connection, while
 * OnTalkData hands the device's frames to the decode pool. The two directions share m_talkHandle:
 * SendBlock sends nothing while it is 0, and OnTalkData drops frames that carry a different
 * handle. Start sets it last, once everything is open, and closes what it had opened if a later
 * step fails.
 */
#include "DevTalkSession.h"

#include <cstring>

#include "DataCenter.h"
#include "DecodeChannelManager.h"
#include "SocketFactory.h"
#include "SocketInterFace.h"
#include "TalkFrame.h"

namespace {

constexpr int kLoggedIn = 2;  // the data center's login state of a device that is logged in

// The capability's sample bits and rate when they are plausible, else the
// capture's own format.
int32_t SampleBits(const TalkCapability& c)
{
    return c[2] == 8 || c[2] == 16 ? c[2] : 16;
}
int32_t SampleRate(const TalkCapability& c)
{
    // Both limits are inclusive: 44100 is kept, while 4000 or 96000 becomes 8000.
    return c[3] >= 8000 && c[3] <= 48000 ? c[3] : 8000;
}

}  // namespace

CDevTalkSession::CDevTalkSession(int32_t codec, int32_t deviceId)
    : m_codec(codec), m_device(deviceId), m_playerCodec(codec == TALK_CODEC_PCM ? 'd' : 'c')
{
}

CDevTalkSession::~CDevTalkSession()
{
    if (m_capture || m_playing || m_talkHandle.load() != 0)
        Stop();
}

bool CDevTalkSession::Start()
{
    CDataCenter* dc = CDataCenter::Instance();
    if (!dc->CopyDeviceByID(m_device, &m_deviceCopy) || m_deviceCopy.LoginHandle < 1 ||
        dc->GetLoginState(m_device) != kLoggedIn)
        return false;
    m_connection = GetSocketInterFace(m_deviceCopy.DevType, m_deviceCopy.DevFac);
    if (!m_connection)
        return false;
    TalkCapability capability{};
    if (dc->GetTalkCapability(m_device, &capability) != 0)
        return false;
    // Family, bits and rate must be set before the capture and the talk open, because the
    // callbacks read them on other threads.
    m_family = m_deviceCopy.DevFac;
    m_sampleBits = SampleBits(capability);
    m_sampleRate = SampleRate(capability);

    TalkCaptureRequest request;
    request.callback = &CDevTalkSession::OnCapture;
    request.sampleBits = m_sampleBits;
    request.sampleRate = m_sampleRate;
    request.blockBytes = TalkCaptureBlockBytes(m_codec);
    request.user = this;
    request.family = m_family;
    // OnCapture may run from here on, but its blocks are dropped until m_talkHandle is set at the
    // end.
    m_capture = OpenTalkCapture(request);
    if (!m_capture)
        return false;

    CDecodeChannelManager* pool = CDecodeChannelManager::Instance();
    if (!pool->OpenTalkAudio(m_playerCodec, m_family)) {
        m_capture.reset();
        return false;
    }
    m_playing = true;

    const int32_t handle =
        m_connection->StartTalk(m_deviceCopy.LoginHandle, 0, &CDevTalkSession::OnTalkData, this);
    if (handle == 0) {
        pool->CloseTalkAudio(m_playerCodec, m_family);
        m_playing = false;
        m_capture.reset();
        return false;
    }
    m_talkHandle = handle;
    return true;
}

bool CDevTalkSession::Stop()
{
    // The capture first: once it is gone no frame is sent any more.
    m_capture.reset();
    if (m_playing) {
        CDecodeChannelManager::Instance()->CloseTalkAudio(m_playerCodec, m_family);
        m_playing = false;
    }
    // Taking the handle and clearing it in one step means a second Stop finds 0 and does not stop
    // the same talk twice.
    const int32_t handle = m_talkHandle.exchange(0);
    if (handle != 0 && m_connection)
        m_connection->StopTalk(handle, 0);
    m_deviceCopy = Tessel_DeviceInfo{};
    return true;
}

void CDevTalkSession::OnCapture(const uint8_t* samples, int32_t length, void* session)
{
    if (session && samples && length > 0)
        static_cast<CDevTalkSession*>(session)->SendBlock(samples, length);
}

void CDevTalkSession::SendBlock(const uint8_t* samples, int32_t length)
{
    const int32_t handle = m_talkHandle.load();
    if (handle == 0 || !m_connection)
        return;  // the device side is not open (yet)
    // With this codec no audio is framed; each captured block only triggers an empty send.
    if (m_codec == TALK_CODEC_NONE) {
        m_connection->SendTalkData(handle, nullptr, 0);
        return;
    }
    if (!m_frame)
        m_frame.reset(new uint8_t[kTalkFrameBytes]);
    // A block larger than one frame holds goes out as several frames.
    const int perFrame = m_codec == TALK_CODEC_ALAW || m_codec == TALK_CODEC_MULAW
                             ? (kTalkFrameBytes - kTalkFrameHeaderBytes) * 2
                             : kTalkFrameBytes - kTalkFrameHeaderBytes;
    // A-law and mu-law turn a 16-bit sample into one byte, so a frame takes twice its payload room
    // in input. If that room were 1000 bytes, a block of 5000 would go out as 2000, 2000 and 1000.
    for (int32_t offset = 0; offset < length; offset += perFrame) {
        const int piece = length - offset < perFrame ? int(length - offset) : perFrame;
        const int bytes = BuildTalkFrame(m_codec, m_sampleBits, samples + offset, piece, m_frame.get(),
                                         kTalkFrameBytes);
        // A piece that yields no frame is skipped, and the pieces after it are still sent.
        if (bytes > 0)
            m_connection->SendTalkData(handle, reinterpret_cast<const char*>(m_frame.get()), bytes);
    }
}

void CDevTalkSession::OnTalkData(int32_t talkHandle, const char* frame, int32_t length, int32_t,
                                 void* session)
{
    auto* self = static_cast<CDevTalkSession*>(session);
    if (!self || !frame || length <= 0 || talkHandle != self->m_talkHandle.load())
        return;
    CDecodeChannelManager::Instance()->InputTalkAudio(self->m_playerCodec, self->m_family,
                                                      reinterpret_cast<const uint8_t*>(frame), length);
}
