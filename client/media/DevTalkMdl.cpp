#include "DevTalkMdl.h"

#include "DataCenter.h"
#include "DevTalkSession.h"
#include "MessageCodes.h"

CDevTalkMdl::CDevTalkMdl(CProcessBase* parent) : CProcessBase(parent, false) {}

// The router stops the thread before it deletes the module, so the session
// ends here on no other thread.
CDevTalkMdl::~CDevTalkMdl()
{
    EndTalk();
}

int CDevTalkMdl::RouteMessage(const ModuleMessage&)
{
    return 0;
}

int CDevTalkMdl::HandleRequest(const ModuleMessage& request)
{
    switch (request.Code()) {
    case MC_TALK_START:
        return StartTalk(request);
    case MC_TALK_STOP: {
        const int result = StopTalk(request.words[10]);
        if (result == 0)
            Answer(request, 0);
        return result;
    }
    default:
        return -1;
    }
}

int CDevTalkMdl::HandleEvent(const ModuleMessage& event)
{
    switch (event.Code()) {
    case MC_TALK_STOP:
        StopTalk(event.words[10]);
        return 0;
    case MC_TALK_DEVICE_GONE:
        // Only the gone device's talk ends; another device's talk keeps its
        // device side and audio ports.
        if (m_session && m_session->Device() == event.words[10])
            EndTalk();
        return 0;
    default:
        return -1;
    }
}

int CDevTalkMdl::StartTalk(const ModuleMessage& request)
{
    if (m_session)
        return kTalkExists;
    const int32_t deviceId = request.words[10];
    Tessel_DeviceInfo device{};
    if (!CDataCenter::Instance()->CopyDeviceByID(deviceId, &device))
        return kUnknownDevice;
    auto session = std::make_unique<CDevTalkSession>(request.words[4], deviceId);
    if (!session->Start())
        return kTalkNotStarted;  // the session goes with `session`
    m_session = std::move(session);
    m_talkDevice = deviceId;
    Answer(request, 0);
    return 0;
}

int CDevTalkMdl::StopTalk(int32_t deviceId)
{
    if (m_session && m_session->Device() != deviceId)
        return -1;
    EndTalk();
    return 0;
}

void CDevTalkMdl::EndTalk()
{
    if (!m_session)
        return;
    m_session->Stop();
    m_session.reset();
    m_talkDevice = 0;
}
