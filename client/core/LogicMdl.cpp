/*
 * Owns the module objects and passes messages between them and the API side. A client message gets
 * its source and target words, waits in the router's queue and is then posted to the target
 * module, given to the upward callback or handled by the router itself. HandleEvent turns a lost
 * device or link into work for the modules concerned. All modules exist before any is started, and
 * all are stopped before any is deleted.
 */
#include "LogicMdl.h"

#include "ConfigureMdl.h"
#include "DevTalkMdl.h"
#include "LoginDeviceMdl.h"
#include "MessageCodes.h"
#include "PlayBackMdl.h"
#include "RealPlayMdl.h"
#include "RecordMdl.h"

// The router deletes what these methods return, so an overriding factory must also hand over
// objects made with new.
CRealPlayMdl* CModuleFactory::CreateRealPlay(CProcessBase* r) { return new CRealPlayMdl(r); }
CLoginDeviceMdl* CModuleFactory::CreateLoginDevice(CProcessBase* r) { return new CLoginDeviceMdl(r); }
CConfigureMdl* CModuleFactory::CreateConfigure(CProcessBase* r) { return new CConfigureMdl(r); }
CDevTalkMdl* CModuleFactory::CreateDevTalk(CProcessBase* r) { return new CDevTalkMdl(r); }
CPlayBackMdl* CModuleFactory::CreatePlayBack(CProcessBase* r) { return new CPlayBackMdl(r); }
CRecordMdl* CModuleFactory::CreateRecord(CProcessBase* r) { return new CRecordMdl(r); }

CLogicMdl::CLogicMdl(CModuleFactory* factory) : CProcessBase(this, true)
{
    CModuleFactory defaults;
    CModuleFactory& make = factory ? *factory : defaults;
    // The modules receive a router still under construction: their constructors may keep the
    // pointer but must not route through it, as later module pointers are not yet set.
    m_realPlay = make.CreateRealPlay(this);
    m_loginDevice = make.CreateLoginDevice(this);
    m_configure = make.CreateConfigure(this);
    m_devTalk = make.CreateDevTalk(this);
    m_playBack = make.CreatePlayBack(this);
    m_record = make.CreateRecord(this);

    // The record module runs workers of its own, not a message loop.
    for (CProcessBase* module : {static_cast<CProcessBase*>(m_realPlay),
                                 static_cast<CProcessBase*>(m_loginDevice),
                                 static_cast<CProcessBase*>(m_configure),
                                 static_cast<CProcessBase*>(m_devTalk),
                                 static_cast<CProcessBase*>(m_playBack)})
        module->Start(QThread::InheritPriority);
    // Started last, when all six module pointers are set.
    Start(QThread::InheritPriority);
}

CLogicMdl::~CLogicMdl()
{
    // The router stops first so that it passes nothing on to modules already going down. The
    // deletes below rely on every thread having ended.
    Stop();
    m_record->StopWorkers();
    m_realPlay->Stop();
    m_loginDevice->Stop();
    m_configure->Stop();
    m_devTalk->Stop();
    m_playBack->Stop();
    delete m_realPlay;
    delete m_loginDevice;
    delete m_configure;
    delete m_devTalk;
    delete m_playBack;
    delete m_record;
}

// Codes between the ranges fall to the router: 263 gives MODULE_CONFIGURE, but 250, 251 and 701
// give MODULE_LOGIC.
ModuleId CLogicMdl::TargetForCode(int32_t code)
{
    if (code >= 152 && code <= 199)
        return MODULE_REALPLAY;
    if (code >= 202 && code <= 249)
        return MODULE_LOGIN;
    if (code >= 252 && code <= 349)
        return MODULE_CONFIGURE;
    if (code >= 352 && code <= 399)
        return MODULE_DEVTALK;
    if (code >= 402 && code <= 499)
        return MODULE_PLAYBACK;
    return MODULE_LOGIC;
}

void CLogicMdl::SetUpwardCallback(UpwardCallback callback, void* user)
{
    // Callback and user pointer change together, so a message never meets a mixed pair. Waiting
    // for the lock also means the earlier callback is no longer running on return.
    std::lock_guard<std::mutex> lock(m_upwardMutex);
    m_upward = callback;
    m_upwardUser = user;
}

int CLogicMdl::RouteFromClient(const ClientMessage& message)
{
    ModuleMessage m = ModuleMessage::FromClient(message);
    m.words[kWordSource] = MODULE_CLIENT;
    m.words[kWordTarget] = TargetForCode(message.Code());
    return PostMessage(m);
}

// These three call the login module on the caller's thread, past the router's queue. LoginDevice
// queues a retry login, not the plain one of QueueLogin.
void CLogicMdl::QueueLogin(int deviceId) { m_loginDevice->QueueLogin(deviceId); }
void CLogicMdl::LoginDevice(int deviceId) { m_loginDevice->QueueRetryLogin(deviceId); }
void CLogicMdl::ReloginDevice(int deviceId) { m_loginDevice->ReloginDevice(deviceId); }

CProcessBase* CLogicMdl::ModuleFor(int32_t target) const
{
    switch (target) {
    case MODULE_REALPLAY: return m_realPlay;
    case MODULE_DEVTALK: return m_devTalk;
    case MODULE_PLAYBACK: return m_playBack;
    case MODULE_CONFIGURE: return m_configure;
    case MODULE_LOGIN: return m_loginDevice;
    // Null tells RouteMessage that no module queue serves the target. The record module has no
    // case, so messages cannot be addressed to it.
    default: return nullptr;
    }
}

int CLogicMdl::RouteMessage(const ModuleMessage& message)
{
    const int32_t target = message.Target();
    if (CProcessBase* module = ModuleFor(target))
        return module->PostMessage(message);
    if (target == MODULE_CLIENT) {
        // The lock is held during the callback, so the callback must not call SetUpwardCallback.
        // Without a callback the message is dropped and the answer is still 0.
        std::lock_guard<std::mutex> lock(m_upwardMutex);
        if (m_upward)
            m_upward(message, m_upwardUser);
        return 0;
    }
    // Any other target is the router's own message.
    DispatchByKind(message);
    return 0;
}

int CLogicMdl::HandleEvent(const ModuleMessage& event)
{
    switch (event.Code()) {
    // Event 101 for device 7 becomes 177 for live preview and 354 for talk, both with 7 in word
    // 10.
    case MC_DEVICE_GONE: {
        ModuleMessage gone;
        gone.words[kWordCode] = MC_LIVE_DEVICE_GONE;
        gone.words[kWordKind] = MSG_EVENT;
        gone.words[10] = event.words[10];
        gone.words[kWordSource] = MODULE_LOGIC;
        gone.words[kWordTarget] = MODULE_REALPLAY;
        m_realPlay->PostMessage(gone);
        // Only code and target change for the second message; kind, device and source carry over.
        gone.words[kWordCode] = MC_TALK_DEVICE_GONE;
        gone.words[kWordTarget] = MODULE_DEVTALK;
        m_devTalk->PostMessage(gone);
        break;
    }
    case MC_P2P_LINK_LOST:
        // Word 11 is the link plus one, so login link 4 arrives as login handle 5; it is not a
        // device id.
        m_loginDevice->OnDeviceOffline(event.words[11]);
        break;
    default:
        break;
    }
    return 0;
}
