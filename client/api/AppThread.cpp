#include "AppThread.h"

#include "SqlLogManager.h"

#include "AlarmHandle.h"
#include "ConfigureHandle.h"
#include "DataCenter.h"
#include "DecodeChannelManager.h"
#include "LogicMdl.h"
#include "MessageCodes.h"
#include "MessageHub.h"
#include "MonitorHandle.h"
#include "MonitorProcess.h"
#include "PlaybackHandle.h"
#include "ProcessBase.h"
#include "SocketFactory.h"
#include "SqlLogManager.h"
#include "TesselTypes.h"
#include "UserInfoManager.h"

namespace {

constexpr int kDecodeChannels = 128;

CAppThread* g_pump = nullptr;
CPumpTargets g_defaultTargets;
std::atomic<CPumpTargets*> g_targets{&g_defaultTargets};

// Messages that the router addresses to the API side become hub events.
int UpwardToHub(const ModuleMessage& message, void* user)
{
    if (!user)
        return 0;
    CMessageHub::Instance()->PostEvent(message.ToClient());
    return 0;
}

void DispatchResponse(CPumpTargets* targets, CMessageHub* hub, const ClientMessage& response)
{
    ClientMessage request;
    if (hub->TakePendingRequest(response.Sequence(), &request) != 0)
        return;
    switch (response.Code()) {
    case MC_CLOSE_BY_WINDOW:
    case MC_CLOSE_BY_CAMERA:
    case MC_CLOSE_BY_DEVICE:
    case MC_MANUAL_RECORD_START:
    case MC_MANUAL_RECORD_STOP:
    case MC_PLAN_RECORD_START:
    case MC_PLAN_RECORD_STOP:
    case MC_PLAN_RECORD_STOP_ALL:
    case MC_LIVE_RESERVED_164:
    case MC_SNAPSHOT:
    case MC_LOGIN_DEVICE:
    case MC_REOPEN_PARKED:
    case MC_TALK_START:
    case MC_TALK_STOP:
        targets->MonitorResponse(request, response);
        break;
    default:
        if (response.Code() >= MC_DEVICE_FUNCTIONS && response.Code() <= MC_CONFIG_RESERVED_281)
            targets->ConfigureResponse(request, response);
        // Any other answer: the request is consumed all the same.
        break;
    }
}

void DispatchEvent(CPumpTargets* targets, CMessageHub* hub, const ClientMessage& event)
{
    const int32_t* w = event.words;
    switch (event.Code()) {
    case MC_DEVICE_STATUS:
    case MC_OPEN_RESULT:
    case MC_RELEASE_KEYED_ENTRY:
    case MC_WINDOW_NOTICE:
    case MC_RECORD_FILE_OPENED:
    case MC_RECORD_FILE_CLOSED:
    case MC_MONITOR_NOTICE_11:
    case MC_MONITOR_NOTICE_12:
    case MC_ROBIN_OPEN_RESULT:
    case MC_DEVICE_LOGGED_IN:
        targets->MonitorEvent(event);
        break;
    case MC_DEVICE_ALARM:
        targets->AlarmEvent(event);
        break;
    case MC_ALARM_READY:
        // (7, alarm type, live window or 0, channel word, alarm time, alarm state)
        hub->NotifyCaller(EVENT_CAT_ALARM, w[5], w[10], w[4], w[11], w[12], 0, 0);
        break;
    case MC_PLAYBACK_PROGRESS:
        targets->PlaybackEvent(event);
        break;
    case MC_DEVICE_RECORD_CHANGED:
        targets->SaveDeviceToXml(w[10]);
        break;
    case MC_CONFIG_READ_DONE:
    case MC_CONFIG_SAVE_DONE:
    case MC_BIT_RATE_DONE:
    case MC_STREAM_BIT_RATE:
        targets->ConfigureEvent(event);
        break;
    case MC_DEVICE_LOG: {
        // The record points into this copy: valid only during the callback.
        const intptr_t record = w[4] >= 1 ? reinterpret_cast<intptr_t>(&w[14]) : 0;
        hub->NotifyCaller(EVENT_CAT_CONFIG, EVENT_DEVICE_LOG, w[10], 0, w[4], record, 0, 0);
        break;
    }
    case MC_DEVICE_LOG_BUTTON:
        hub->NotifyCaller(EVENT_CAT_CONFIG, EVENT_DEVICE_LOG_BUTTON, w[10], w[4], w[5],
                          reinterpret_cast<intptr_t>(&w[14]), 0, 0);
        break;
    default:
        break;  // 9, 13, 14, 15 and unknown codes
    }
}

}  // namespace

void CPumpTargets::MonitorResponse(const ClientMessage& request, const ClientMessage& response)
{
    CMonitorHandle::Instance()->HandleResponse(request, response);
}

void CPumpTargets::ConfigureResponse(const ClientMessage& request, const ClientMessage& response)
{
    CConfigureHandle::Instance()->HandleResponse(request, response);
}

void CPumpTargets::MonitorEvent(const ClientMessage& event)
{
    CMonitorHandle::Instance()->HandleEvent(event);
}

void CPumpTargets::AlarmEvent(const ClientMessage& event)
{
    CAlarmHandle::Instance()->PushEvent(event);
}

void CPumpTargets::PlaybackEvent(const ClientMessage& event)
{
    CPlaybackHandle::Instance()->HandleEvent(event);
}

void CPumpTargets::ConfigureEvent(const ClientMessage& event)
{
    CConfigureHandle::Instance()->HandleEvent(event);
}

void CPumpTargets::SaveDeviceToXml(int deviceId)
{
    CDataCenter::Instance()->SaveDeviceToXml(deviceId);
}

CAppThread* CAppThread::Instance()
{
    return g_pump;
}

void CAppThread::StartPump()
{
    if (!g_pump)
        g_pump = new CAppThread;
}

void CAppThread::StopPump()
{
    if (!g_pump)
        return;
    g_pump->m_stop = true;
    CMessageHub::Instance()->WakeEventWaiters();
    g_pump->wait();
    g_pump->m_exitFence.Joined();
    delete g_pump;
    g_pump = nullptr;
}

void CAppThread::SetDispatchTargets(CPumpTargets* targets)
{
    g_targets = targets ? targets : &g_defaultTargets;
}

CAppThread::CAppThread()
{
    // Families 0 and 1 exist before any module runs; family 5 comes with its first use.
    GetSocketInterFace(0, DEV_FAC_SDK);
    GetSocketInterFace(0, DEV_FAC_ONVIF);
    CDecodeChannelManager::Instance()->Init(kDecodeChannels);
    CMessageHub::Instance()->GetLogicMdl()->SetUpwardCallback(UpwardToHub, this);
    start(QThread::InheritPriority);
}

CAppThread::~CAppThread()
{
    // The decode pool, the configure and playback handles and the alarm queue
    // live on until the process ends; local playbacks stop with the library,
    // before the window states go with the hub.
    CPlaybackHandle::StopAll();
    // The tour opens windows: it ends before the window states go. The
    // monitor handle itself outlives the module threads, which may still be
    // inside it (the login module opens the window of a device it logged in).
    CMonitorHandle::Instance()->Process()->Stop();
    // No alarm is turned against the window states while they go.
    CAlarmHandle::Instance()->DropQueued();
    CMessageHub::Destroy();
    CMonitorHandle::Destroy();
    CDataCenter::Destroy();
    // The log writer is stopped here too: left running it could still be
    // writing a queued row while the process exits. It writes what is queued
    // first; the next login creates it again.
    CSqlLogManager::Destroy();
    // The accounts belong to the application directory of this lifetime: a
    // library brought up again (in another directory, say) reads its own.
    CUserInfoManager::Destroy();
    ReleaseSocketInterFace(0, DEV_FAC_SDK);
    ReleaseSocketInterFace(0, DEV_FAC_ONVIF);
    ReleaseSocketInterFace(0, DEV_FAC_P2P);
}

void CAppThread::Dispatch(CMessageHub* hub, const ClientMessage& message)
{
    CPumpTargets* targets = g_targets.load();
    switch (message.Kind()) {
    case MSG_RESPONSE:
        DispatchResponse(targets, hub, message);
        break;
    case MSG_EVENT:
        DispatchEvent(targets, hub, message);
        break;
    default:
        break;  // requests addressed to the API side are discarded
    }
}

void CAppThread::run()
{
    CMessageHub* hub = CMessageHub::Instance();
    ClientMessage message;
    while (!m_stop) {
        message.Clear();
        if (hub->PopEvent(&message) != 0) {
            hub->WaitForEvent(m_stop);
            continue;
        }
        Dispatch(hub, message);
    }
    m_exitFence.Leave();
}

int PostClientMessage(ClientMessage& message)
{
    CMessageHub* hub = CMessageHub::Instance();
    if (message.Kind() == MSG_REQUEST)
        hub->AddPendingRequest(message);
    if (CLogicMdl* logic = hub->PeekLogicMdl())
        logic->RouteFromClient(message);
    return 0;
}
