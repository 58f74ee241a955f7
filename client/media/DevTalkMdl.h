#pragma once
// The voice-talk module thread (module 2, codes 352-399). It holds at most
// one talk, a CDevTalkSession, made and ended only on this thread.
//   352 start (4 codec, 10 device): -2 while a talk exists, -1 for an unknown
//       device, -3 when the talk does not start (no session is kept); else
//       answered 0.
//   353 stop (10 device): -1 when the talk is another device's; else the talk
//       ends and a request is answered 0.
//   354 a device is gone (10 device): its talk ends; another device's talk
//       goes on.

#include <atomic>
#include <memory>

#include "ProcessBase.h"

class CDevTalkSession;

class CDevTalkMdl : public CProcessBase {
public:
    static constexpr int kTalkExists = -2;
    static constexpr int kUnknownDevice = -1;
    static constexpr int kTalkNotStarted = -3;

    explicit CDevTalkMdl(CProcessBase* parent);
    ~CDevTalkMdl() override;

    int RouteMessage(const ModuleMessage& message) override;
    int HandleRequest(const ModuleMessage& request) override;
    int HandleEvent(const ModuleMessage& event) override;

    // The device of the current talk, 0 when there is none. Any thread.
    int32_t TalkDevice() const { return m_talkDevice.load(); }

private:
    int StartTalk(const ModuleMessage& request);
    // -1 when a talk of another device exists; else ends the talk, if any; 0.
    int StopTalk(int32_t deviceId);
    void EndTalk();

    std::unique_ptr<CDevTalkSession> m_session;
    std::atomic<int32_t> m_talkDevice{0};
};
