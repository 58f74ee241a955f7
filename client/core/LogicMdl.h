#pragma once
// The router of the module threads. Messages of the API side enter through
// RouteFromClient and go to the module that serves their code; every message
// that a module sends passes through here and goes on by its target word;
// messages for the API side leave through the upward callback.

#include <mutex>

#include "ProcessBase.h"

class CRealPlayMdl;
class CLoginDeviceMdl;
class CConfigureMdl;
class CDevTalkMdl;
class CPlayBackMdl;
class CRecordMdl;

// Makes the router's six modules, each with the router as parent. The
// default makes the real ones; tests pass their own to watch the traffic.
class CModuleFactory {
public:
    virtual ~CModuleFactory() = default;
    virtual CRealPlayMdl* CreateRealPlay(CProcessBase* router);
    virtual CLoginDeviceMdl* CreateLoginDevice(CProcessBase* router);
    virtual CConfigureMdl* CreateConfigure(CProcessBase* router);
    virtual CDevTalkMdl* CreateDevTalk(CProcessBase* router);
    virtual CPlayBackMdl* CreatePlayBack(CProcessBase* router);
    virtual CRecordMdl* CreateRecord(CProcessBase* router);
};

// Receives every module message addressed to the API side, on the router thread.
typedef int (*UpwardCallback)(const ModuleMessage& message, void* user);

class CLogicMdl : public CProcessBase {
public:
    // Creates the modules and starts the five message modules and itself.
    explicit CLogicMdl(CModuleFactory* factory = nullptr);
    // Stops every module before any is deleted.
    ~CLogicMdl() override;

    // The module that serves a code of the API side.
    static ModuleId TargetForCode(int32_t code);

    void SetUpwardCallback(UpwardCallback callback, void* user);
    // Widens the message (source: the API side, target: by code) and queues it here.
    int RouteFromClient(const ClientMessage& message);

    // Forwarders to the login module.
    void QueueLogin(int deviceId);
    void LoginDevice(int deviceId);
    void ReloginDevice(int deviceId);

    CRealPlayMdl* RealPlayMdl() const { return m_realPlay; }
    CLoginDeviceMdl* LoginDeviceMdl() const { return m_loginDevice; }
    CConfigureMdl* ConfigureMdl() const { return m_configure; }
    CDevTalkMdl* DevTalkMdl() const { return m_devTalk; }
    CPlayBackMdl* PlayBackMdl() const { return m_playBack; }
    CRecordMdl* RecordMdl() const { return m_record; }

    int RouteMessage(const ModuleMessage& message) override;
    int HandleEvent(const ModuleMessage& event) override;

private:
    CProcessBase* ModuleFor(int32_t target) const;

    CRealPlayMdl* m_realPlay;
    CLoginDeviceMdl* m_loginDevice;
    CConfigureMdl* m_configure;
    CDevTalkMdl* m_devTalk;
    CPlayBackMdl* m_playBack;
    CRecordMdl* m_record;

    std::mutex m_upwardMutex;
    UpwardCallback m_upward = nullptr;
    void* m_upwardUser = nullptr;
};
