#include "MonitorHandle.h"

#include <QDebug>
#include <QThread>

#include "AppThread.h"
#include "DataCenter.h"
#include "MessageCodes.h"
#include "MessageHub.h"
#include "PlayWndState.h"

namespace {

CMonitorHandle* g_monitorHandle = nullptr;

// Longest text a message carries from word 14 on, its terminator included.
constexpr int kMessageTextBytes = 256;

ClientMessage NewMessage(int32_t code, int32_t kind)
{
    ClientMessage m;
    m.words[kWordCode] = code;
    m.words[kWordKind] = kind;
    return m;
}

// Puts a zero-terminated 8-bit text into the words from `firstWord` on.
void PutText(ClientMessage* m, int firstWord, const QByteArray& text)
{
    char* out = reinterpret_cast<char*>(&m->words[firstWord]);
    const int length = qMin(text.size(), kMessageTextBytes - 1);
    memcpy(out, text.constData(), size_t(length));
    out[length] = '\0';
}

ClientMessage CloseRequest(PlayWndState* state, uint8_t lastCloseMark, bool withManualFlag)
{
    ClientMessage m = NewMessage(MC_CLOSE_BY_WINDOW, MSG_REQUEST);
    m.words[4] = state->channel;
    m.words[5] = state->WndNo();
    m.words[6] = withManualFlag && state->manualRecording ? 1 : 0;
    m.words[10] = state->deviceId;
    m.words[12] = state->HandleWord(14);
    m.words[13] = lastCloseMark;
    m.ptr[kSlotWindowHandle] = intptr_t(state->wndHandle.load());
    return m;
}

// The identifier of the device at a window position, 0 when there is none.
int32_t DeviceAtPosition(int wndNo)
{
    Tessel_DeviceInfo device{};
    if (!CDataCenter::Instance()->CopyDeviceByIndex(wndNo, &device))
        return 0;
    return device.ID;
}

}  // namespace

CMonitorHandle* CMonitorHandle::Instance()
{
    if (!g_monitorHandle)
        g_monitorHandle = new CMonitorHandle;
    return g_monitorHandle;
}

void CMonitorHandle::Destroy()
{
    delete g_monitorHandle;
    g_monitorHandle = nullptr;
}

bool CMonitorHandle::OpenVideo(int deviceId, int channel, int wndNo, int streamType, int flag, int)
{
    qDebug("CMonitorHandle::OpenVideo, nWndNo=%d", wndNo);
    CMessageHub* hub = CMessageHub::Instance();
    if (hub->IsOpenLocked()) {
        qDebug("!!!!!!!!!!!!!!OpenVideo, but be locked, wndNo=%d", wndNo);
        return false;
    }
    PlayWndState* state = hub->GetLiveWnd(wndNo);
    for (int i = 0; !state && i < kWindowLookups; ++i) {
        state = hub->GetLiveWnd(wndNo);
        QThread::msleep(kWindowLookupPauseMs);
    }
    if (!state) {
        qDebug("!!!!!!!!!!!!!!OpenVideo, i==4, wndNo=%d", wndNo);
        return false;
    }
    if (state->use != 0) {
        qDebug("CMonitorHandle::OpenVideo, CloseVideobyWnd first, wndNo=%d", wndNo);
        CloseVideobyWnd(wndNo, 0);
    }
    ClientMessage m = NewMessage(MC_OPEN_VIDEO, MSG_EVENT);
    m.words[4] = channel;
    m.words[5] = streamType;
    m.words[6] = flag;
    m.words[10] = deviceId;
    m.words[12] = wndNo;
    m.ptr[kSlotWindowHandle] = intptr_t(state->wndHandle.load());
    state->playState = 1;
    state->use = 1;
    state->reconnect = flag;
    state->streamType = streamType;
    state->deviceId = deviceId;
    state->channel = channel;
    PostClientMessage(m);
    return true;
}

bool CMonitorHandle::CloseVideobyWnd(int wndNo, uint8_t lastCloseMark)
{
    qDebug("CloseVideobyWnd wndNo=%d", wndNo);
    PlayWndState* state = CMessageHub::Instance()->GetLiveWnd(wndNo);
    if (!state || state->use == 0)
        return false;
    ClientMessage m = CloseRequest(state, lastCloseMark, true);
    state->Reset();
    PostClientMessage(m);
    return true;
}

int CMonitorHandle::CloseAllVideo(bool keep)
{
    CMessageHub* hub = CMessageHub::Instance();
    PlayWndState* active[kGridWindows] = {};
    int highest = -1;
    for (int wnd = 0; wnd < kGridWindows; ++wnd) {
        PlayWndState* state = hub->GetLiveWnd(wnd);
        if (state && state->use != 0) {
            active[wnd] = state;
            highest = wnd;
        }
    }
    int posted = 0;
    for (int wnd = 0; wnd <= highest; ++wnd) {
        if (!active[wnd])
            continue;
        ClientMessage m = CloseRequest(active[wnd], !keep && wnd == highest ? 1 : 0, false);
        active[wnd]->Reset();
        PostClientMessage(m);
        ++posted;
    }
    return posted;
}

int CMonitorHandle::PostLogoutByLoginID(int loginHandle, int devType, int devFac)
{
    ClientMessage m = NewMessage(MC_LOGOUT_BY_HANDLE, MSG_EVENT);
    m.words[10] = loginHandle;
    m.words[4] = devType;
    m.words[5] = devFac;
    PostClientMessage(m);
    return 0;
}

int CMonitorHandle::PostChangedWnd(int a, int b, uint8_t c, int d, uint8_t mode)
{
    ClientMessage m = NewMessage(MC_CHANGED_WINDOW, MSG_EVENT);
    m.words[6] = mode;
    if (mode) {
        m.words[4] = a;
        m.words[5] = b;
        m.words[10] = d;
    } else {
        m.words[10] = a;
        m.words[11] = d;
        m.words[4] = b;
        m.words[5] = c;
    }
    PostClientMessage(m);
    return 1;
}

int CMonitorHandle::PostRemoveDevice(int deviceId, int word, uint8_t flag)
{
    ClientMessage m = NewMessage(MC_REMOVE_DEVICE, MSG_EVENT);
    m.words[10] = deviceId;
    m.words[4] = word;
    m.words[5] = flag;
    PostClientMessage(m);
    return 1;
}

int CMonitorHandle::PostRemoveAllDevice()
{
    ClientMessage m = NewMessage(MC_REMOVE_ALL_DONE, MSG_EVENT);
    PostClientMessage(m);
    return 1;
}

void CMonitorHandle::StartPlanRecord(int wndNo, const QByteArray& recordFolder)
{
    const int32_t deviceId = DeviceAtPosition(wndNo);
    if (!deviceId || recordFolder.isEmpty())
        return;
    ClientMessage m = NewMessage(MC_PLAN_RECORD_START, MSG_REQUEST);
    m.words[4] = 0;
    m.words[5] = wndNo;
    m.words[10] = deviceId;
    PutText(&m, 14, recordFolder);
    PostClientMessage(m);
}

void CMonitorHandle::StopPlanRecord(int wndNo)
{
    const int32_t deviceId = DeviceAtPosition(wndNo);
    if (!deviceId)
        return;
    ClientMessage m = NewMessage(MC_PLAN_RECORD_STOP, MSG_REQUEST);
    m.words[4] = 0;
    m.words[10] = deviceId;
    PostClientMessage(m);
}

int CMonitorHandle::HandleResponse(const ClientMessage&, const ClientMessage&) { return 0; }
int CMonitorHandle::HandleEvent(const ClientMessage&) { return 0; }
