/*
 * Turns window-level calls (open, close, record, snapshot, colour, PTZ, tour) into numbered
 * messages for the media modules, and applies the answers and events that come back. The link
 * between the two directions is the window state held by the message hub: a request fills or
 * resets it before its message is posted, and a later result confirms or frees it. An open for a
 * window that is not registered yet is kept under m_waitingMutex until OpenWaitingVideo sends it.
 * HandleResponse receives an answer together with its request, so it reads back what the sender
 * put there, while HandleEvent serves messages without a request. The recording events also keep
 * the file index in step with the files on disk.
 */
#include "MonitorHandle.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QDebug>

#include <atomic>
#include <cstring>
#include <functional>
#include <mutex>

#include "AppThread.h"
#include "DataCenter.h"
#include "DecodeChannelManager.h"
#include "FixedText.h"
#include "LoginDeviceMdl.h"
#include "MessageCodes.h"
#include "MessageHub.h"
#include "MessageText.h"
#include "MonitorProcess.h"
#include "PlayWndState.h"
#include "StorageManager.h"

namespace {

// The first use may come from any library thread (an export, the login
// module's auto-open, the tour worker), so creation is guarded.
std::atomic<CMonitorHandle*> g_monitorHandle{nullptr};
std::mutex g_monitorHandleMutex;

// Sets only the code and the kind. The caller fills the other words by number, and their meaning
// depends on the code: word 10 is usually the device, but MC_LOGOUT_BY_HANDLE puts a login handle
// there.
ClientMessage NewMessage(int32_t code, int32_t kind)
{
    ClientMessage m;
    m.words[kWordCode] = code;
    m.words[kWordKind] = kind;
    return m;
}

// Copies everything the close needs out of the window state, so it must run before the caller's
// Reset(). For MC_CLOSE_BY_WINDOW the mark in word 13 comes back with the answer, where
// OnCloseVideoResult releases the close semaphore when it is not 0.
ClientMessage CloseRequest(PlayWndState* state, uint8_t lastCloseMark, bool withManualFlag,
                           int32_t code = MC_CLOSE_BY_WINDOW)
{
    ClientMessage m = NewMessage(code, MSG_REQUEST);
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
    // The position is an index into the data center's device list. What the window is showing
    // plays no part.
    Tessel_DeviceInfo device{};
    if (!CDataCenter::Instance()->CopyDeviceByIndex(wndNo, &device))
        return 0;
    return device.ID;
}

// Values of playState. A window is at kOpening from the moment its open is posted and reaches
// kPlaying when the result is 0; calls here treat 0 as not open.
constexpr int32_t kOpening = 1;
constexpr int32_t kPlaying = 2;
constexpr int kDefaultColour = 64;
// Live windows that a device's lost link marks for reopening.
constexpr int kMarkedLiveWindows = 64;
// The tour layouts.
constexpr int kRobinAllInOne = 1;
// The layout value is also its number of windows, which is why StartRoundRobin compares it
// directly with the number of devices.
constexpr int kRobinFourWindows = 4;

// PTZ commands: direction 0-7, lens 8-13, presets 17-19, tour points 26-27,
// tour run 28-29, tour clear 30.
struct PtzRoute {
    int32_t code;
    // These flags say which argument of SendPTZCommand fills a word: Arg3 is its `word3`, Arg4 its
    // `word4`. Without word6FromArg3, word 6 takes `value`.
    bool word6FromArg3;
    bool word11FromArg3;
    bool word11FromArg4;
};

// Leaves `route` untouched and returns false for a command outside the groups: negative, 14-16,
// 20-25 and above 30. Command 26, for example, gives MC_PTZ_TOUR_ADD_POINT with word 6 from the
// third argument and word 11 from the fourth.
bool RoutePtzCommand(int command, PtzRoute* route)
{
    if (command >= 0 && command <= 7)
        *route = {MC_PTZ_DIRECTION, false, false, false};
    else if (command >= 8 && command <= 13)
        *route = {MC_PTZ_LENS, false, false, false};
    else if (command == 17)
        *route = {MC_PTZ_PRESET_SET, false, true, false};
    else if (command == 18)
        *route = {MC_PTZ_PRESET_REMOVE, false, true, false};
    else if (command == 19)
        *route = {MC_PTZ_PRESET_GOTO, false, true, false};
    else if (command == 26)
        *route = {MC_PTZ_TOUR_ADD_POINT, true, false, true};
    else if (command == 27)
        *route = {MC_PTZ_TOUR_REMOVE_POINT, true, false, false};
    else if (command == 28 || command == 29)
        *route = {MC_PTZ_TOUR_RUN, false, false, false};
    else if (command == 30)
        *route = {MC_PTZ_TOUR_CLEAR, false, false, false};
    else
        return false;
    return true;
}

// Posts a live-module message of a playing window: 4 channel, 10 device.
bool PostForPlayingWindow(int wndNo, int32_t code)
{
    // A window that is still opening is refused too, since only kPlaying passes.
    PlayWndState* state = CMessageHub::Instance()->GetLiveWnd(wndNo);
    if (!state || state->playState != kPlaying)
        return false;
    ClientMessage m = NewMessage(code, MSG_EVENT);
    m.words[4] = state->channel;
    m.words[10] = state->deviceId;
    PostClientMessage(m);
    return true;
}

// A live open's result on its window state: playing, or freed unless the
// window waits for its device to come back.
void ApplyOpenResult(PlayWndState* state, int32_t result, int32_t deviceId, int32_t channel)
{
    // Result 0 means the video plays. The wait for the device ends with it, so a later failure can
    // free the window again.
    if (result == 0) {
        state->waitingForDevice = false;
        state->playState = kPlaying;
        state->use = 1;
        state->deviceId = deviceId;
        state->channel = channel;
    } else if (!state->waitingForDevice && state->deviceId == deviceId && state->channel == channel) {
        // Reached only when the failure belongs to the camera the state names. If the window was
        // opened for device 5 and then for device 8, a late failure for 5 does not match and the
        // newer open stays.
        state->Reset();
    }
}

}  // namespace

// The first load avoids the lock once the object exists. The second one, under the lock, is needed
// because another thread may have created it while this one waited.
CMonitorHandle* CMonitorHandle::Instance()
{
    if (CMonitorHandle* handle = g_monitorHandle.load())
        return handle;
    std::lock_guard<std::mutex> lock(g_monitorHandleMutex);
    if (!g_monitorHandle.load())
        g_monitorHandle = new CMonitorHandle;
    return g_monitorHandle.load();
}

// No caller may still use the pointer it got from Instance(). A later Instance() would create a
// new object.
void CMonitorHandle::Destroy()
{
    std::lock_guard<std::mutex> lock(g_monitorHandleMutex);
    delete g_monitorHandle.load();
    g_monitorHandle = nullptr;
}

CMonitorHandle::CMonitorHandle() : m_process(new CMonitorProcess) {}

// The tour is stopped before its object is deleted, because its worker opens and closes windows
// through this class.
CMonitorHandle::~CMonitorHandle()
{
    m_process->Stop();
    delete m_process;
}

bool CMonitorHandle::OpenVideo(int deviceId, int channel, int wndNo, int streamType, int flag, int)
{
    qDebug("CMonitorHandle::OpenVideo, nWndNo=%d", wndNo);
    return OpenLiveVideo(deviceId, channel, wndNo, streamType, flag, false);
}

bool CMonitorHandle::OpenVideoForRobin(int deviceId, int channel, int wndNo, int streamType, int flag, int)
{
    qDebug("CMonitorHandle::OpenVideoForRobin, nWndNo=%d", wndNo);
    return OpenLiveVideo(deviceId, channel, wndNo, streamType, flag, true);
}

// True means that the open was posted or is waiting for its window, not that the video plays; the
// outcome arrives later as an event. False is returned only while the hub has opens locked.
bool CMonitorHandle::OpenLiveVideo(int deviceId, int channel, int wndNo, int streamType, int flag, bool robin)
{
    CMessageHub* hub = CMessageHub::Instance();
    std::lock_guard<std::mutex> lock(m_waitingMutex);
    // The newest request for a window wins, so an older waiting open goes first, even if this call
    // is then refused by the lock.
    m_waitingOpens.remove(wndNo);
    if (hub->IsOpenLocked()) {
        qDebug("!!!!!!!!!!!!!!OpenVideo, but be locked, wndNo=%d", wndNo);
        return false;
    }
    // A device may log in before the program has registered the window it
    // shows in: its open waits for the window.
    PlayWndState* state = hub->GetLiveWnd(wndNo);
    if (!state) {
        qDebug("CMonitorHandle::OpenVideo, waits for its window, wndNo=%d", wndNo);
        m_waitingOpens.insert(wndNo, WaitingOpen{deviceId, channel, streamType, flag, robin});
        return true;
    }
    // The window still shows or opens something, so its close is posted before the new open. The
    // mark is 0, as no one waits for this close as the last of a series.
    if (state->use != 0) {
        qDebug("CMonitorHandle::OpenVideo, CloseVideobyWnd first, wndNo=%d", wndNo);
        if (robin)
            CloseVideobyWndForRobin(wndNo, 0);
        else
            CloseVideobyWnd(wndNo, 0);
    }
    // Word 5 is the stream type and word 12 the window here, while the close messages carry the
    // window in word 5.
    ClientMessage m = NewMessage(robin ? MC_OPEN_ROBIN_VIDEO : MC_OPEN_VIDEO, MSG_EVENT);
    m.words[4] = channel;
    m.words[5] = streamType;
    m.words[6] = flag;
    m.words[10] = deviceId;
    m.words[12] = wndNo;
    m.ptr[kSlotWindowHandle] = intptr_t(state->wndHandle.load());
    // The state is filled before the message is posted, so that a quick failure finds the same
    // device and channel in ApplyOpenResult and can free the window.
    state->playState = kOpening;
    state->use = 1;
    // With the value 1, a lost link makes the window wait for its device (see OnNotifyDevStatus)
    // instead of being freed by a failed open.
    state->reconnect = flag;
    state->streamType = streamType;
    state->deviceId = deviceId;
    state->channel = channel;
    PostClientMessage(m);
    return true;
}

void CMonitorHandle::OpenWaitingVideo(int wndNo)
{
    WaitingOpen open;
    {
        // The lock covers only the lookup and the copy, because OpenLiveVideo takes the same
        // non-recursive mutex.
        std::lock_guard<std::mutex> lock(m_waitingMutex);
        auto it = m_waitingOpens.find(wndNo);
        if (it == m_waitingOpens.end())
            return;
        // The entry is copied, not removed: OpenLiveVideo removes it, and puts it back if the
        // window is still not registered.
        open = it.value();
    }
    // A newer open of the window, between the two locks, replaces this one.
    OpenLiveVideo(open.deviceId, open.channel, wndNo, open.streamType, open.flag, open.robin);
}

// Lets the ordinary waiting open of a device follow the device to another window. Tour opens are
// passed over, as their windows are dealt out by the tour, and only the first match is moved.
void CMonitorHandle::MoveWaitingOpen(int deviceId, int wndNo)
{
    std::lock_guard<std::mutex> lock(m_waitingMutex);
    for (auto it = m_waitingOpens.begin(); it != m_waitingOpens.end(); ++it) {
        if (it.value().robin || it.value().deviceId != deviceId)
            continue;
        if (it.key() != wndNo) {
            // Copied first, because erase() invalidates the iterator. The insert replaces an open
            // already waiting for the target window.
            const WaitingOpen open = it.value();
            m_waitingOpens.erase(it);
            m_waitingOpens.insert(wndNo, open);
        }
        return;
    }
}

void CMonitorHandle::DropWaitingOpens(const std::function<bool(int, const WaitingOpen&)>& match)
{
    // Devices are collected under the lock and updated after it, so the data center is not called
    // while m_waitingMutex is held.
    QList<int> closedDevices;
    {
        std::lock_guard<std::mutex> lock(m_waitingMutex);
        for (auto it = m_waitingOpens.begin(); it != m_waitingOpens.end();) {
            if (!match(it.key(), it.value())) {
                ++it;
                continue;
            }
            // Dropping a tour open leaves the device's video-open state alone.
            if (!it.value().robin)
                closedDevices.append(it.value().deviceId);
            // erase() returns the next entry, so the loop header has no increment of its own.
            it = m_waitingOpens.erase(it);
        }
    }
    // The device's video-open state (set when its login was queued) goes
    // back to closed, or every later preview of the device would do nothing.
    for (int deviceId : closedDevices)
        CDataCenter::Instance()->UpdateVideoState(deviceId, 0);
}

// Returns true only when a close was posted. Dropping an open that merely waited for the window
// still gives false.
bool CMonitorHandle::CloseVideobyWnd(int wndNo, uint8_t lastCloseMark)
{
    qDebug("CloseVideobyWnd wndNo=%d", wndNo);
    PlayWndState* state = CMessageHub::Instance()->GetLiveWnd(wndNo);
    if (!state)
        DropWaitingOpens([wndNo](int waitingWnd, const WaitingOpen&) { return waitingWnd == wndNo; });
    if (!state || state->use == 0)
        return false;
    // The order matters: the message copies the state, Reset() clears it, and only then is the
    // message posted. From then on the window counts as free, without waiting for the answer.
    ClientMessage m = CloseRequest(state, lastCloseMark, true);
    state->Reset();
    PostClientMessage(m);
    return true;
}

// Closes the grid windows in use and returns how many closes were posted. Unless `keep` is set,
// the last message carries the mark that releases the close semaphore. With windows 0, 2 and 5 in
// use, 0 and 2 are sent with mark 0, 5 with mark 1, and the result is 3. A result of 0 means no
// marked message went out.
int CMonitorHandle::CloseAllVideo(bool keep)
{
    DropWaitingOpens([](int waitingWnd, const WaitingOpen&) { return waitingWnd < kGridWindows; });
    CMessageHub* hub = CMessageHub::Instance();
    PlayWndState* active[kGridWindows] = {};
    int highest = -1;
    // A pass of its own, because the highest window in use must be known before the first message
    // is built.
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
        // The manual-recording flag is left out here, so word 6 is 0 even for a window that is
        // recording by hand.
        ClientMessage m = CloseRequest(active[wnd], !keep && wnd == highest ? 1 : 0, false);
        active[wnd]->Reset();
        PostClientMessage(m);
        ++posted;
    }
    return posted;
}

// Word 10 holds a login handle, not a device identifier. The family goes with it because a handle
// only has meaning within its family.
int CMonitorHandle::PostLogoutByLoginID(int loginHandle, int devType, int devFac)
{
    ClientMessage m = NewMessage(MC_LOGOUT_BY_HANDLE, MSG_EVENT);
    m.words[10] = loginHandle;
    m.words[4] = devType;
    m.words[5] = devFac;
    PostClientMessage(m);
    return 0;
}

// `mode` decides what the arguments are. With 0, `a` is the device and `b` its new window, and
// they go to words 10 and 4. Otherwise `a` and `b` go to words 4 and 5, `d` to word 10, and `c` is
// not sent.
int CMonitorHandle::PostChangedWnd(int a, int b, uint8_t c, int d, uint8_t mode)
{
    if (!mode)
        MoveWaitingOpen(a, b);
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
    // Identifier 0 drops no waiting open, but the message is posted all the same.
    if (deviceId)
        DropWaitingOpens([deviceId](int, const WaitingOpen& open) { return open.deviceId == deviceId; });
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
    // Without a device at this position or without a folder, nothing is posted and the caller is
    // not told.
    if (!deviceId || recordFolder.isEmpty())
        return;
    ClientMessage m = NewMessage(MC_PLAN_RECORD_START, MSG_REQUEST);
    m.words[4] = 0;
    m.words[5] = wndNo;
    m.words[10] = deviceId;
    // The folder starts at word 14 and is cut to 255 bytes.
    PutMessageText(&m, 14, recordFolder);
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

// Returns what posting returned, not the login's outcome. That reaches the caller as a device
// status notice.
int CMonitorHandle::LoginDevice(int deviceId)
{
    ClientMessage m = NewMessage(MC_LOGIN_DEVICE, MSG_REQUEST);
    m.words[10] = deviceId;
    return PostClientMessage(m);
}

bool CMonitorHandle::CloseVideobyWndForRobin(int wndNo, uint8_t lastCloseMark)
{
    qDebug("CloseVideobyWnd wndNo ForRobin=%d", wndNo);
    PlayWndState* state = CMessageHub::Instance()->GetLiveWnd(wndNo);
    if (!state)
        DropWaitingOpens([wndNo](int waitingWnd, const WaitingOpen&) { return waitingWnd == wndNo; });
    if (!state || state->use == 0)
        return false;
    // Differs from CloseVideobyWnd only in the message code, which keeps tour windows apart from
    // ordinary ones.
    ClientMessage m = CloseRequest(state, lastCloseMark, true, MC_CLOSE_ROBIN_WINDOW);
    state->Reset();
    PostClientMessage(m);
    return true;
}

int CMonitorHandle::CloseAllRobinVideo(bool keep)
{
    int posted = 0;
    // The close returns false for a window that is not in use, so `posted` counts only messages
    // really sent.
    for (int wnd = kFirstRobinWindow; wnd <= kLastRobinWindow; ++wnd)
        posted += CloseVideobyWndForRobin(wnd, !keep && wnd == kLastRobinWindow ? 1 : 0) ? 1 : 0;
    return posted;
}

void CMonitorHandle::StartManualRecord(PlayWndState* state, const char* recordFolder)
{
    QByteArray folder = recordFolder ? QByteArray(recordFolder) : QByteArray();
    // A null or empty folder falls back to the data center's root for manual recordings, in the
    // local 8-bit encoding.
    if (folder.isEmpty())
        folder = CDataCenter::Instance()->ManualRecordRoot().toLocal8Bit();
    ClientMessage m = NewMessage(MC_MANUAL_RECORD_START, MSG_REQUEST);
    m.words[4] = state->channel;
    m.words[10] = state->deviceId;
    // The word holds the window number here, not a parking key. HandleResponse finds the window by
    // it when the answer comes; manualRecording is updated then and not at this point.
    m.words[kWordParkKey] = state->WndNo();
    PutMessageText(&m, 14, folder);
    PostClientMessage(m);
}

int CMonitorHandle::StopManualRecord(PlayWndState* state)
{
    ClientMessage m = NewMessage(MC_MANUAL_RECORD_STOP, MSG_REQUEST);
    m.words[4] = state->channel;
    m.words[10] = state->deviceId;
    m.words[kWordParkKey] = state->WndNo();
    return PostClientMessage(m);
}

bool CMonitorHandle::CapturePicture(int wndNo, const char* path, int callerWord)
{
    PlayWndState* state = CMessageHub::Instance()->GetLiveWnd(wndNo);
    if (!state || state->playState != kPlaying)
        return false;
    QByteArray file = path ? QByteArray(path) : QByteArray();
    // The default name is a timestamp of 17 digits down to the millisecond, so two pictures taken
    // within the same second get different names.
    if (file.isEmpty()) {
        file = QString("%1/%2.bmp")
                   .arg(CDataCenter::Instance()->CapturePath(),
                        QDateTime::currentDateTime().toString("yyyyMMddhhmmsszzz"))
                   .toLocal8Bit();
    }
    ClientMessage m = NewMessage(MC_SNAPSHOT, MSG_REQUEST);
    m.words[4] = state->channel;
    // This word, the window in word 7 and the path from word 14 are read back from the request
    // when the answer arrives, and handed to the caller with the result.
    m.words[5] = callerWord;
    m.words[6] = state->reconnect;
    m.words[7] = wndNo;
    m.words[10] = state->deviceId;
    PutMessageText(&m, 14, file);
    PostClientMessage(m);
    return true;
}

bool CMonitorHandle::OpenSound(int wndNo)
{
    return PostForPlayingWindow(wndNo, MC_SOUND_ON);
}

bool CMonitorHandle::CloseSound(int wndNo)
{
    return PostForPlayingWindow(wndNo, MC_SOUND_OFF);
}

bool CMonitorHandle::SetColorInfo(int wndNo, int brightness, int contrast, int saturation, int hue)
{
    PlayWndState* state = CMessageHub::Instance()->GetLiveWnd(wndNo);
    // Unlike the sound calls, this accepts a window that is still opening, since any playState but
    // 0 will do.
    if (!state || state->playState == 0)
        return false;
    ClientMessage m = NewMessage(MC_PICTURE_COLOUR, MSG_EVENT);
    m.words[2] = hue;
    m.words[4] = state->channel;
    m.words[5] = brightness;
    m.words[6] = contrast;
    m.words[10] = state->deviceId;
    m.words[142] = saturation;
    PostClientMessage(m);
    return true;
}

bool CMonitorHandle::GetColorInfo(int wndNo, int* brightness, int* contrast, int* saturation,
                                  int* hue)
{
    PlayWndState* state = CMessageHub::Instance()->GetLiveWnd(wndNo);
    // True without writing the outputs, so the caller's own values stand. A window that is not
    // open returns false and writes nothing either.
    if (!state)
        return true;
    if (state->playState == 0)
        return false;
    *brightness = *contrast = *saturation = *hue = kDefaultColour;
    // Asked only after the outputs have been set to the default 64, which is therefore what the
    // caller gets while the window has no decode channel.
    CDecodeChannel* channel = CDecodeChannelManager::Instance()->GetChannel(wndNo);
    if (!channel)
        return true;
    return channel->GetColor(0, brightness, contrast, saturation, hue);
}

void CMonitorHandle::SendPTZCommand(int wndNo, int command, int value, int word3, int word4)
{
    // A negative window number is not looked up at all. Such a call, a window not in use and an
    // unknown command all end without a message.
    PlayWndState* state = wndNo >= 0 ? CMessageHub::Instance()->GetLiveWnd(wndNo) : nullptr;
    PtzRoute route{};
    if (!state || state->use == 0 || !RoutePtzCommand(command, &route))
        return;
    ClientMessage m = NewMessage(route.code, MSG_REQUEST);
    m.words[4] = state->channel;
    m.words[5] = command;
    // Command 26 with value 0, word3 2 and word4 5 sends 2 in word 6 and 5 in word 11. Command 17
    // with value 0 and word3 3 sends 0 in word 6 and 3 in word 11. Word 12 repeats word3 in both
    // cases.
    m.words[6] = route.word6FromArg3 ? word3 : value;
    m.words[10] = state->deviceId;
    // Direction and lens moves: word 3 is the stop flag.
    m.words[12] = word3;
    if (route.word11FromArg3)
        m.words[11] = word3;
    if (route.word11FromArg4)
        m.words[11] = word4;
    PostClientMessage(m);
}

void CMonitorHandle::SetDisplayRegion(int wndNo, int left, int top, int right, int bottom,
                                      uint8_t enable)
{
    PlayWndState* state = CMessageHub::Instance()->GetLiveWnd(wndNo);
    if (!state)
        return;
    ClientMessage m = NewMessage(MC_DISPLAY_REGION, MSG_EVENT);
    m.words[4] = state->channel;
    m.words[6] = enable;
    m.words[10] = state->deviceId;
    // The region is split: left and top go to words 14 and 15, right and bottom to 78 and 79.
    m.words[14] = left;
    m.words[15] = top;
    m.words[78] = right;
    m.words[79] = bottom;
    m.ptr[kSlotWindowHandle] = intptr_t(state->wndHandle.load());
    PostClientMessage(m);
}

int CMonitorHandle::ChangedDecodePort(int flag, int first, int last)
{
    return CDecodeChannelManager::Instance()->ChangedDecodePort(flag, first, last);
}

// Returns 1 when the question was posted, not when the window is recording. 0 means that no such
// window is registered.
int CMonitorHandle::IsRecording(int wndNo)
{
    PlayWndState* state = CMessageHub::Instance()->GetLiveWnd(wndNo);
    if (!state)
        return 0;
    ClientMessage m = NewMessage(MC_RECORD_STATE, MSG_EVENT);
    m.words[4] = state->channel;
    m.words[5] = wndNo;
    m.words[10] = state->deviceId;
    PostClientMessage(m);
    return 1;
}

void CMonitorHandle::PostDeviceGone(int deviceId)
{
    ClientMessage m = NewMessage(MC_DEVICE_GONE, MSG_EVENT);
    m.words[10] = deviceId;
    PostClientMessage(m);
}

// ---- Round-robin tour --------------------------------------------------------

bool CMonitorHandle::StartRoundRobin(int mode)
{
    CDataCenter* dc = CDataCenter::Instance();
    if (mode != kRobinAllInOne && mode != kRobinFourWindows)
        return false;
    const QList<Tessel_DeviceInfo> devices = dc->CopyAllDevices();
    // A tour needs more devices than windows, or there would be nothing to rotate: at least 2 for
    // mode 1 and at least 5 for mode 4.
    if (devices.size() <= mode)
        return false;
    // A tour already running is ended first, so its worker is not using the device list while it
    // is cleared and refilled.
    if (m_process->IsRunning() || CMessageHub::Instance()->robinActive == 1)
        StopRoundRobin();
    m_process->Clear(-1);
    for (int k = 0; k < devices.size(); ++k) {
        // Devices are dealt out in turn. With 6 devices in mode 4, the first four get one window
        // each, and the fifth and sixth share the first and second window with them.
        const int wndNo = mode == kRobinFourWindows ? kFirstRobinWindow + k % 4 : kFirstRobinWindow;
        m_process->AddDevice(wndNo, devices.at(k).ID, 0);
    }
    m_process->Start();
    CMessageHub* hub = CMessageHub::Instance();
    hub->robinMode = mode;
    hub->robinActive = 1;
    return true;
}

bool CMonitorHandle::StopRoundRobin()
{
    // The worker stops before the windows are closed, as it could otherwise open one of them
    // again.
    m_process->Stop();
    CloseAllRobinVideo(false);
    CMessageHub::Instance()->robinActive = 0;
    return true;
}

bool CMonitorHandle::AddRobinDevice(int deviceId, int)
{
    CMessageHub* hub = CMessageHub::Instance();
    if (hub->robinActive != 1)
        return false;
    int wndNo = kFirstRobinWindow;
    // The window follows from the device count at the time of the call: a count of 6 gives 6 % 4 =
    // 2, the third tour window. With the single-window layout it is the first one.
    if (hub->robinMode == kRobinFourWindows)
        wndNo += CDataCenter::Instance()->GetDeviceCount() % 4;
    m_process->AddDevice(wndNo, deviceId, 0);
    return true;
}

// ---- Parked messages ---------------------------------------------------------

int CMonitorHandle::ParkMessage(const ClientMessage& message)
{
    // The atomic addition returns the old value, so the sum is this call's own key, and two
    // threads parking at once get different ones.
    const int key = m_parkCounter.fetchAndAddOrdered(1) + 1;
    m_parked.Insert(key, message);
    return key;
}

int CMonitorHandle::TakeParkedMessage(int key, ClientMessage* out)
{
    return m_parked.Take(key, out);
}

// ---- Answers and events from the pump ----------------------------------------

int CMonitorHandle::HandleResponse(const ClientMessage& request, const ClientMessage& response)
{
    CMessageHub* hub = CMessageHub::Instance();
    CDataCenter* dc = CDataCenter::Instance();
    // Device and channel are taken from the request. The response supplies only the code and the
    // result.
    const int32_t deviceId = request.words[10];
    const int32_t channel = request.words[4];
    const int32_t result = response.Result();
    switch (response.Code()) {
    case MC_LOGIN_DEVICE:
        // A login that ran (0, -2) has reported its real state already; a
        // device logged in before (1) or unknown (-1) is reported here, once.
        if (result == 1 || result == -1)
            hub->NotifyCaller(EVENT_CAT_DEVICE, EVENT_DEVICE_STATUS, deviceId, 0,
                              result == 1 ? int32_t(LOGIN_STATE_LOGGED_IN) : result, 0, 0, 0);
        break;
    case MC_CLOSE_BY_WINDOW:
        OnCloseVideoResult(request, response);
        break;
    case MC_CLOSE_BY_CAMERA: {
        Tessel_DeviceInfo device{};
        if (!dc->CopyDeviceByID(deviceId, &device))
            break;
        // While the channel still has a live session, the windows are left as they are.
        LiveSessionWords session;
        if (dc->GetLiveSession(CDataCenter::ChannelKey(deviceId, channel), &session) && session.a != 0)
            break;
        for (int wnd = 0; wnd < kMarkedLiveWindows; ++wnd) {
            PlayWndState* state = hub->GetLiveWnd(wnd);
            // Only windows not in use are reset, so a playing or opening window keeps its state.
            if (state && state->use == 0)
                state->Reset();
        }
        break;
    }
    case MC_CLOSE_BY_DEVICE:
        // A word 4 other than 0 in the request asks for a logout after the close. It is posted
        // only once the close has succeeded.
        if (result == 0 && request.words[4] != 0) {
            ClientMessage m = NewMessage(MC_LOGOUT_DEVICE, MSG_EVENT);
            m.words[10] = deviceId;
            PostClientMessage(m);
        }
        break;
    case MC_MANUAL_RECORD_START:
    case MC_MANUAL_RECORD_STOP:
        // The flag is taken from the data center's channel record and not from the result, so a
        // failed start or stop leaves the window with the channel's recorded state.
        if (PlayWndState* state = hub->GetLiveWnd(request.words[kWordParkKey]))
            state->manualRecording = dc->GetChannelFlag(CDataCenter::ChannelKey(deviceId, channel));
        break;
    case MC_PLAN_RECORD_START:
    case MC_PLAN_RECORD_STOP:
        NotePlanAnswer(request, response);
        break;
    case MC_SNAPSHOT:
        // The path is passed as an address inside `request` and lives only as long as that
        // message.
        hub->NotifyCaller(EVENT_CAT_VIDEO, EVENT_SNAPSHOT, deviceId, request.words[7], result,
                          reinterpret_cast<intptr_t>(&request.words[14]), 0, request.words[5]);
        break;
    case MC_REOPEN_PARKED:
        ReopenParkedVideo(request);
        break;
    default:
        break;  // 163, 164, 352, 353: nothing to do
    }
    return 0;
}

void CMonitorHandle::OnCloseVideoResult(const ClientMessage& request, const ClientMessage&)
{
    const int32_t deviceId = request.words[10];
    const int32_t channel = request.words[4];
    qDebug("OnCloseVideoResult %d:%d", deviceId, channel);
    CDataCenter* dc = CDataCenter::Instance();
    Tessel_DeviceInfo device{};
    // A device removed in the meantime causes no notice to the caller. The steps after this one
    // run for it all the same.
    if (dc->CopyDeviceByID(deviceId, &device))
        CMessageHub::Instance()->NotifyCaller(EVENT_CAT_VIDEO, EVENT_VIDEO_CLOSED, deviceId, channel,
                                              request.words[5], 0, 0, 0);
    // The plan recording ended with the video: a start refused from now on is news.
    m_planRefusals.Remove(deviceId);
    qDebug("is removeDevice %d", request.words[13]);
    // This stands outside the device check, because whoever waits for the last close must be
    // released even when the device is gone.
    if (request.words[13] != 0)
        dc->ReleaseCloseSemaphore(1);
}

// Logs a refused plan recording once, not at every repeat. A start answered 0 is noted, and the -1
// answers that follow stay silent. When the video closes, the note is removed; the next -1 is then
// logged and noted, and further ones equal to it are silent again.
void CMonitorHandle::NotePlanAnswer(const ClientMessage& request, const ClientMessage& response)
{
    const int32_t deviceId = request.words[10];
    const int32_t result = response.Result();
    const std::pair<int32_t, int32_t> answer(response.Code(), result);
    // A start that records stays noted as the device's last answer: the plan
    // check asks again every few seconds, and the live module answers those
    // repeats -1 while the window records (across its file cuts too). That
    // is no refusal.
    const std::pair<int32_t, int32_t> recording(MC_PLAN_RECORD_START, 0);
    std::pair<int32_t, int32_t> last;
    const bool noted = m_planRefusals.Get(deviceId, &last);
    if (result == 0) {
        // A successful stop removes the note, so a start refused later is logged.
        if (answer == recording)
            m_planRefusals.Insert(deviceId, recording);
        else
            m_planRefusals.Remove(deviceId);
        return;
    }
    if (noted && (last == answer || (last == recording && response.Code() == MC_PLAN_RECORD_START)))
        return;
    m_planRefusals.Insert(deviceId, answer);
    // Nobody waits for these; a refusal is at least on record.
    qWarning("CMonitorHandle: scheduled recording request %d for device %d, window %d answered %d",
             response.Code(), deviceId, request.words[5], result);
}

void CMonitorHandle::ReopenParkedVideo(const ClientMessage& request)
{
    ClientMessage parked;
    if (TakeParkedMessage(request.words[kWordParkKey], &parked) != 0)
        return;
    // The parked message has its own layout: the window is in word 5 and the stream type in word
    // 12, the reverse of what OpenLiveVideo posts.
    OpenVideo(parked.words[10], parked.words[4], parked.words[5], parked.words[12], parked.words[6]);
}

int CMonitorHandle::HandleEvent(const ClientMessage& event)
{
    switch (event.Code()) {
    case MC_DEVICE_STATUS:
        OnNotifyDevStatus(event);
        break;
    case MC_OPEN_RESULT:
        OnOpenVideoResult(event);
        break;
    case MC_RELEASE_KEYED_ENTRY: {
        // The entries are plain words: taking one out is all there is to free.
        std::array<int32_t, 5> entry{};
        CMessageHub::Instance()->TakeKeyedEntry(event.words[4], &entry);
        break;
    }
    case MC_RECORD_FILE_OPENED:
        OnRecordFileOpened(event);
        break;
    case MC_RECORD_FILE_CLOSED:
        OnRecordFileClosed(event);
        break;
    case MC_ROBIN_OPEN_RESULT:
        OnOpenVideoResultForRobin(event);
        break;
    case MC_DEVICE_LOGGED_IN: {
        // An ordinary login is followed by a request for the device's separate tour login, whose
        // handle is kept in RobinLoginHandle.
        ClientMessage m = NewMessage(MC_ROBIN_LOGIN, MSG_REQUEST);
        m.words[10] = event.words[10];
        PostClientMessage(m);
        break;
    }
    default:
        break;  // 6, 11, 12 change nothing
    }
    return 0;
}

void CMonitorHandle::OnNotifyDevStatus(const ClientMessage& event)
{
    qDebug("CMonitorHandle::OnNotifyDevStatus");
    const int32_t deviceId = event.words[10];
    const int32_t loginWord = event.words[11];
    CDataCenter* dc = CDataCenter::Instance();
    CMessageHub* hub = CMessageHub::Instance();
    Tessel_DeviceInfo device{};
    if (!dc->CopyDeviceByID(deviceId, &device))
        return;
    // The present state decides, not the event. If the device is logged in by the time the notice
    // is handled, the caller hears just that and nothing is torn down.
    if (dc->GetLoginState(deviceId) == CLoginDeviceMdl::kStateLoggedIn) {
        hub->NotifyCaller(EVENT_CAT_DEVICE, EVENT_DEVICE_STATUS, deviceId, 0, LOGIN_STATE_LOGGED_IN, 0, 0, 0);
        return;
    }
    // Word 11 holds the login handle of a lost link. With 0 there is no lost link to handle, so
    // the streams and windows are left alone.
    if (loginWord == 0)
        return;
    // The link is lost: both logins go, the login module queues the device
    // again, the live side ends its streams, and the windows that reopen on
    // reconnect wait for the device.
    if (device.RobinLoginHandle > 0) {
        qDebug("CMonitorHandle::OnNotifyDevStatus  LOT_LoginOut_Device_ForRobin lDeviceID:%d, loginHandleForRobin:%d",
               deviceId, device.RobinLoginHandle);
        ClientMessage robin = NewMessage(MC_ROBIN_LOGOUT, MSG_EVENT);
        robin.words[10] = deviceId;
        robin.words[11] = device.RobinLoginHandle;
        PostClientMessage(robin);
    }
    ClientMessage logout = NewMessage(MC_LOGOUT_DEVICE, MSG_EVENT);
    logout.words[10] = deviceId;
    // The handle tells the login module which login was lost, so it can leave a newer login of the
    // same device in place.
    logout.words[11] = loginWord;
    PostClientMessage(logout);
    PostDeviceGone(deviceId);
    for (int wnd = 0; wnd < kMarkedLiveWindows; ++wnd) {
        PlayWndState* state = hub->GetLiveWnd(wnd);
        // The mark keeps ApplyOpenResult from freeing the window when an open fails while the
        // device is away. The next successful open clears it.
        if (state && state->reconnect == 1 && state->deviceId == deviceId)
            state->waitingForDevice = true;
    }
}

void CMonitorHandle::OnOpenVideoResult(const ClientMessage& event)
{
    const int32_t result = event.words[4];
    const int32_t wndNo = event.words[6];
    const int32_t channel = event.words[7];
    const int32_t deviceId = event.words[13];
    CMessageHub* hub = CMessageHub::Instance();
    // A word 10 other than 0 selects the hub's separate set of tour states, where the opening time
    // is noted as well.
    const bool robin = event.words[10] != 0;
    PlayWndState* state = robin ? hub->GetRobinWnd(wndNo) : hub->GetLiveWnd(wndNo);
    qDebug("OnOpenVideoResult %d:%d", wndNo, result);
    if (!state)
        return;
    ApplyOpenResult(state, result, deviceId, channel);
    if (result == 0 && robin)
        state->robinOpenTime = int32_t(QDateTime::currentSecsSinceEpoch());
    // The device and channel of the result itself: a failed open has just
    // cleared them from the state.
    hub->NotifyCaller(EVENT_CAT_VIDEO, EVENT_VIDEO_OPENED, deviceId, channel, result, 0, 0, 0);
}

void CMonitorHandle::OnOpenVideoResultForRobin(const ClientMessage& event)
{
    const int32_t result = event.words[4];
    const int32_t wndNo = event.words[6];
    const int32_t channel = event.words[7];
    const int32_t deviceId = event.words[13];
    qDebug("CMonitorHandle::OnOpenVideoResultForRobin %d:%d", wndNo, result);
    CMessageHub* hub = CMessageHub::Instance();
    // The tour's windows are looked up among the live ones here. The caller is notified even if
    // the window has no state, unlike in OnOpenVideoResult.
    if (PlayWndState* state = hub->GetLiveWnd(wndNo))
        ApplyOpenResult(state, result, deviceId, channel);
    Tessel_DeviceInfo device{};
    const int32_t loginState = CDataCenter::Instance()->CopyDeviceByID(deviceId, &device) ? device.LoginState : 0;
    hub->NotifyCaller(EVENT_CAT_VIDEO, EVENT_ROBIN_VIDEO_OPENED, deviceId, channel, result, intptr_t(wndNo), 0,
                      loginState);
}

// Builds the index row of a recording from its event. False means that the name is unusable or the
// file does not exist, and the caller then writes nothing to the index.
bool CMonitorHandle::RecordFileOf(const ClientMessage& event, RecordFileRow* row, QFileInfo* file)
{
    // The length is limited to 255 bytes, so a text without a terminator cannot be read past its
    // area. The root folder from word 78 on is read the same way.
    const QByteArray name(reinterpret_cast<const char*>(&event.words[14]),
                          int(qstrnlen(reinterpret_cast<const char*>(&event.words[14]), 255)));
    const QByteArray root(reinterpret_cast<const char*>(&event.words[78]),
                          int(qstrnlen(reinterpret_cast<const char*>(&event.words[78]), 255)));
    if (name.isEmpty() || name.contains('/') || name.contains(".."))
        return false;  // not a file name of the live module
    const int32_t wndNo = event.words[6];
    // Folders are numbered from 1 and windows from 0, so a file of window 0 lies in the subfolder
    // "1" of the root.
    const QByteArray path = root + "/" + QByteArray::number(wndNo + 1) + "/" + name;
    *file = QFileInfo(QString::fromLocal8Bit(path));
    if (!file->isFile())
        return false;
    const int32_t deviceId = event.words[10];
    row->DevID = deviceId;
    row->Type = event.words[7] == kRecordFileManual ? CStorageManager::kManualRecordType
                                                    : CStorageManager::kPlanRecordType;
    row->Channel = uint8_t(event.words[4]);
    row->Wnd = uint8_t(wndNo);
    row->StartTime = uint32_t(event.words[11]);
    row->EndTime = uint32_t(event.words[12]);
    std::memcpy(row->FilePath, path.constData(), size_t(qMin(path.size(), int(sizeof(row->FilePath)) - 1)));
    // Whole kilobytes, rounded down: 1500 bytes give 1, and a file below 1024 bytes gives 0.
    row->FileSize = uint32_t(file->size() / 1024);
    // The device's address and what follows it in the record, as it was at
    // the event (empty for a device that is gone meanwhile).
    Tessel_DeviceInfo device{};
    CDataCenter::Instance()->CopyDeviceByID(deviceId, &device);
    // The copy starts at the address field and takes as many bytes as the row's field has. This
    // check stops the build if that would run past the end of the device record.
    static_assert(sizeof(row->Reserved3) <= sizeof(Tessel_DeviceInfo) - offsetof(Tessel_DeviceInfo, Adress), "");
    std::memcpy(row->Reserved3, reinterpret_cast<const char*>(&device) + offsetof(Tessel_DeviceInfo, Adress),
                sizeof(row->Reserved3));
    return true;
}

void CMonitorHandle::OnRecordFileOpened(const ClientMessage& event)
{
    // Indexed from its first moment, so that a crash cannot leave it out;
    // its end and size follow at the close (or at the index's next start).
    RecordFileRow row;
    QFileInfo file;
    if (!RecordFileOf(event, &row, &file))
        return;
    // RecordFileOf took the end and size from the event and the file. They are overwritten with an
    // empty recording until CompleteRecord fills in the final values.
    row.EndTime = row.StartTime;
    row.FileSize = 0;
    // Into the index of the session that records it, whoever is logged in later.
    CStorageManager::OfSession(event.words[13])->InsertRecord(row);
}

void CMonitorHandle::OnRecordFileClosed(const ClientMessage& event)
{
    const int32_t deviceId = event.words[10];
    const int32_t channel = event.words[4];
    CDataCenter* dc = CDataCenter::Instance();
    // Only the end of a manual file concerns the manual flags: a scheduled
    // file runs beside them.
    Tessel_DeviceInfo device{};
    if (event.words[7] == kRecordFileManual && dc->CopyDeviceByID(deviceId, &device)) {
        // A file can close while recording goes on, so the flags follow word 5 and are not simply
        // cleared.
        const bool recording = event.words[5] == 1;
        dc->SetChannelFlag(CDataCenter::ChannelKey(deviceId, channel), recording);
        if (PlayWndState* state = CMessageHub::Instance()->FindLiveWndByChannel(deviceId, channel))
            state->manualRecording = recording;
    }
    // The file of a device that is gone meanwhile is still indexed: left
    // out, it would stay on disk unlisted.
    RecordFileRow row;
    QFileInfo file;
    if (!RecordFileOf(event, &row, &file))
        return;
    // The index of the session that recorded it, whoever is logged in now.
    const std::shared_ptr<CStorageManager> index = CStorageManager::OfSession(event.words[13]);
    // Taken from the row and not from the file object, so it is the same text, cut the same way,
    // that was indexed when the file was opened.
    const QByteArray path = FieldText(row.FilePath);
    // A recording this small is not kept: the file and its row are both removed, so the index does
    // not list a missing file.
    if (file.size() <= kLargestDroppedRecording) {
        QFile::remove(file.filePath());
        index->DeleteRecordByPath(path);
        return;
    }
    // The row entered at the open gets its end and size; a file opened
    // before the index knew it gets its row now.
    if (!index->CompleteRecord(path, row.EndTime, row.FileSize))
        index->InsertRecord(row);
}
