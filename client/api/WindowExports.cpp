// Exported functions of the play windows and live view.
#include <QDebug>

#include "DataCenter.h"
#include "ExportSupport.h"
#include "MessageHub.h"
#include "MonitorHandle.h"
#include "PlayWndState.h"
#include "SocketFactory.h"
#include "TesselClient.h"

namespace {

constexpr int kLiveKind = 0;
constexpr int kPlaybackKind = 1;
constexpr int kVideoOpen = 1;
constexpr int32_t kPlaying = 2;
// The close wait of an exchange of two windows.
constexpr int kExchangeCloseWaitMs = 6000;
// The value of (2, 11) once an exchange has closed both videos.
constexpr int32_t kExchangeClosed = -2;

// A device without a stored state counts as closed; the first test keeps GetVideoState from being
// asked about an unknown ID.
bool IsVideoOpen(CDataCenter* dc, int32_t id)
{
    return dc->HasVideoState(id) && dc->GetVideoState(id) == kVideoOpen;
}

// Opens the live video of a device in a window, clearing its manual stop.
void OpenDeviceVideo(int32_t id, int wndNo, int streamType)
{
    CDataCenter::Instance()->MarkDeviceSessions(id, 0);
    CMonitorHandle::Instance()->OpenVideo(id, 0, wndNo, streamType, 1, 1);
}

// Opens the video of the device at a window's position. A result of 1 means that the video was
// already open or that opening was requested, not that a picture is showing. The exchange below
// also uses it to reopen both windows.
int StartPreview(int wndNo, int streamType)
{
    CDataCenter* dc = CDataCenter::Instance();
    Tessel_DeviceInfo device{};
    if (!dc->CopyDeviceByIndex(wndNo, &device))
        return 0;
    // Cleared before the open test, so a manual stop is lifted even when the video is already open
    // and nothing else is done.
    dc->MarkDeviceSessions(device.ID, 0);
    if (IsVideoOpen(dc, device.ID))
        return 1;
    CMonitorHandle::Instance()->OpenVideo(device.ID, 0, wndNo, streamType, 1, 1);
    return 1;
}

// The live window and the device at its position, when the device is logged
// in and the window plays.
bool PlayingWindow(int wndNo, PlayWndState** state, Tessel_DeviceInfo* device)
{
    *state = CMessageHub::Instance()->GetLiveWnd(wndNo);
    // Evaluated left to right: playState is read only once the window is known to exist, and
    // LoginHandle only after the device was copied. On false the outputs may be partly filled, so
    // callers must not use them.
    return *state && CDataCenter::Instance()->CopyDeviceByIndex(wndNo, device) &&
           device->LoginHandle >= 1 && (*state)->playState == kPlaying;
}

// Calls `apply` for one window, or for every live window that records
// manually when `wndNo` is negative.
template <typename Apply>
void ForWindowOrRecording(int wndNo, Apply apply)
{
    // Window 0 is a real window, so only negative numbers select the recording windows.
    if (wndNo >= 0) {
        apply(wndNo);
        return;
    }
    CMessageHub* hub = CMessageHub::Instance();
    // NextLiveWnd takes no position, so the place in the walk is kept by the hub; `apply` must not
    // start another walk over the live windows.
    for (PlayWndState* s = hub->FirstLiveWnd(); s; s = hub->NextLiveWnd())
        if (s->manualRecording)
            apply(s->WndNo());
}

// The connection of the device at a window for a raw configuration call:
// 1 with the connection and the device, otherwise the export's result.
int RawConfigTarget(int wndNo, ISocketInterFace** connection, Tessel_DeviceInfo* device)
{
    // The order of the checks decides which result is seen: a missing device first, then a family
    // without a connection, and being offline last. A device that is both unsupported and offline
    // therefore gives 0, not API_OFFLINE.
    if (!CDataCenter::Instance()->CopyDeviceByIndex(wndNo, device))
        return API_NO_DEVICE;
    *connection = GetSocketInterFace(device->DevType, device->DevFac);
    if (!*connection)
        return 0;
    if (device->LoginHandle < 1)
        return API_OFFLINE;
    return 1;
}

}  // namespace

// An unknown kind registers nothing and still returns 0, so the result does not tell whether a
// window was created.
TESSEL_API int TESSEL_CALL Tessel_Client_CreatePlayWindow(int wndNo, uintptr_t wndHandle, int kind)
{
    if (kind == kLiveKind) {
        CMessageHub::Instance()->CreateLiveWnd(wndHandle, wndNo);
        // Comes after the registration, since a video waiting for this number needs the window to
        // exist.
        CMonitorHandle::Instance()->OpenWaitingVideo(wndNo);
    } else if (kind == kPlaybackKind) {
        CMessageHub::Instance()->CreatePlaybackWnd(wndHandle, wndNo);
    }
    return 0;
}

TESSEL_API int TESSEL_CALL Tessel_Client_StartPreview(int wndNo, int streamType)
{
    qDebug("Tessel_Client_StartPreview, nWndNo=%d", wndNo);
    return StartPreview(wndNo, streamType);
}

TESSEL_API int TESSEL_CALL Tessel_Client_StartPreviewAll(int firstWnd, int streamType)
{
    CDataCenter* dc = CDataCenter::Instance();
    CMessageHub* hub = CMessageHub::Instance();
    const QList<Tessel_DeviceInfo> devices = dc->CopyAllDevices();
    QList<int> windows;
    // The window numbers are collected first, so the walk over the hub is finished before any
    // video is opened.
    for (PlayWndState* s = hub->FirstLiveWnd(); s; s = hub->NextLiveWnd())
        windows.append(s->WndNo());
    // Windows and devices are paired by their place in the two lists, and the shorter list ends
    // the loop; `firstWnd` filters by window number without shifting the pairs. With windows 0 to
    // 3, three devices and `firstWnd` 1, the second device opens in window 1 and the third in
    // window 2, while window 3 gets nothing.
    for (int i = 0; i < windows.size() && i < devices.size(); ++i) {
        if (windows[i] >= firstWnd && !IsVideoOpen(dc, devices[i].ID))
            OpenDeviceVideo(devices[i].ID, windows[i], streamType);
    }
    return 1;
}

TESSEL_API int TESSEL_CALL Tessel_Client_StopPreview(int wndNo)
{
    qDebug("Tessel_Client_StopPreview, nWndNo=%d", wndNo);
    CDataCenter* dc = CDataCenter::Instance();
    Tessel_DeviceInfo device{};
    // Without a device the ID is -1, and the window is still closed below.
    const int32_t id = dc->CopyDeviceByIndex(wndNo, &device) ? device.ID : -1;
    // Marks the stop as manual until a later preview request clears it with 0. It is set before
    // the close is requested, so the mark is already in place while the close runs.
    dc->MarkDeviceSessions(id, 1);
    if (dc->HasVideoState(id))
        dc->SetVideoState(id, 0);
    CMonitorHandle::Instance()->CloseVideobyWnd(wndNo, 0);
    return 1;
}

TESSEL_API int TESSEL_CALL Tessel_Client_StopAllPreviewForRobin()
{
    CMonitorHandle::Instance()->CloseAllRobinVideo(true);
    return 1;
}

TESSEL_API int TESSEL_CALL Tessel_Client_RoundRobin(int mode)
{
    CMonitorHandle* monitor = CMonitorHandle::Instance();
    // Both starting modes are passed on as they are; any other number, 0 included, is a request to
    // stop.
    if (mode == 1 || mode == 4)
        return monitor->StartRoundRobin(mode) ? 1 : 0;
    return monitor->StopRoundRobin() ? 1 : 0;
}

TESSEL_API int TESSEL_CALL Tessel_Client_GetRoundRobinTime()
{
    return CDataCenter::Instance()->RoundRobinTime();
}

TESSEL_API int TESSEL_CALL Tessel_Client_SetRoundRobinTime(int seconds)
{
    CDataCenter::Instance()->SetRoundRobinTime(seconds < 0 ? 0 : seconds);
    return 1;
}

// Swaps what two windows show by swapping the stored contents of their devices, not the windows.
// Both videos are closed, the events raised, the device records exchanged and the videos opened
// again, in that order. If either window is not playing a logged-in device, it returns -1 before
// anything has changed.
TESSEL_API int TESSEL_CALL Tessel_Client_ChangedDeviceByWnd(int wndA, int wndB)
{
    PlayWndState* stateA = nullptr;
    PlayWndState* stateB = nullptr;
    Tessel_DeviceInfo deviceA{};
    Tessel_DeviceInfo deviceB{};
    if (!PlayingWindow(wndA, &stateA, &deviceA) || !PlayingWindow(wndB, &stateB, &deviceB))
        return -1;
    // Read before the closes and kept per window: window A reopens with its own earlier stream
    // type although it then shows the other device.
    const int streamA = stateA->streamType;
    const int streamB = stateB->streamType;

    CDataCenter* dc = CDataCenter::Instance();
    CMonitorHandle* monitor = CMonitorHandle::Instance();
    CloseSemaphore& closes = dc->CloseSemaphoreOfCloses();
    // Discards permits left by earlier closes; otherwise the wait below could end at once on a
    // close that has nothing to do with this exchange.
    closes.Drain();
    monitor->CloseVideobyWnd(wndA, 0);
    // Waits only when the second close returns true. The outcome of the wait is not used, so after
    // 6000 ms the exchange goes on even without a permit.
    if (monitor->CloseVideobyWnd(wndB, 1))
        closes.TryAcquire(kExchangeCloseWaitMs);

    // Each window gets two events, first with 0 and then with kExchangeClosed. All four carry the
    // ID that belongs to the window, which the swap below does not change.
    exports::Raise(EVENT_CAT_VIDEO, EVENT_WINDOWS_EXCHANGED, deviceA.ID, wndA, 0);
    exports::Raise(EVENT_CAT_VIDEO, EVENT_WINDOWS_EXCHANGED, deviceB.ID, wndB, 0);
    exports::Raise(EVENT_CAT_VIDEO, EVENT_WINDOWS_EXCHANGED, deviceA.ID, wndA, kExchangeClosed);
    exports::Raise(EVENT_CAT_VIDEO, EVENT_WINDOWS_EXCHANGED, deviceB.ID, wndB, kExchangeClosed);

    // Each ID keeps its place in the list and receives the other's contents.
    Tessel_DeviceInfo intoA = deviceB;
    Tessel_DeviceInfo intoB = deviceA;
    intoA.ID = deviceA.ID;
    intoB.ID = deviceB.ID;
    // Must precede the previews, which look the devices up again by window. With IDs 5 and 9,
    // record 5 now holds the contents of 9 and record 9 those of 5, so the list order and the
    // window positions stay as they were.
    if (dc->SaveDevice(deviceA.ID, &intoA) < 0 || dc->SaveDevice(deviceB.ID, &intoB) < 0)
        return -1;

    StartPreview(wndA, streamA);
    StartPreview(wndB, streamB);
    return 1;
}

TESSEL_API int TESSEL_CALL Tessel_Client_ChangedDecodePort(int flag, int firstWnd, int lastWnd)
{
    return CMonitorHandle::Instance()->ChangedDecodePort(flag, firstWnd, lastWnd);
}

TESSEL_API int TESSEL_CALL Tessel_Client_SetWndStreamType(int wndNo, int streamType)
{
    CDataCenter::Instance()->SetWndStreamType(wndNo, streamType);
    return 1;
}

TESSEL_API int TESSEL_CALL Tessel_Client_GetWndStreamType(int wndNo)
{
    return CDataCenter::Instance()->GetWndStreamType(wndNo);
}

TESSEL_API int TESSEL_CALL Tessel_Client_CapturePicture(int wndNo, int, char* path, int callerWord)
{
    return CMonitorHandle::Instance()->CapturePicture(wndNo, path, callerWord) ? 1 : 0;
}

TESSEL_API int TESSEL_CALL Tessel_Client_SetCapturePath(char* path, int set)
{
    CDataCenter* dc = CDataCenter::Instance();
    // PathGetSet chooses between the two callbacks according to `set`; they supply only the access
    // to the stored capture path.
    return exports::PathGetSet(
        path, set, [dc] { return dc->CapturePath(); },
        [dc](const QString& p) { dc->SetCapturePath(p); });
}

TESSEL_API int TESSEL_CALL Tessel_Client_OpenSound(int wndNo)
{
    ForWindowOrRecording(wndNo, [](int w) { CMonitorHandle::Instance()->OpenSound(w); });
    return 1;
}

TESSEL_API int TESSEL_CALL Tessel_Client_CloseSound(int wndNo)
{
    ForWindowOrRecording(wndNo, [](int w) { CMonitorHandle::Instance()->CloseSound(w); });
    return 1;
}

TESSEL_API int TESSEL_CALL Tessel_Client_GetColorInfo(int wndNo, int* values)
{
    if (!values)
        return 0;
    // `values` must have room for four ints, in the same order that SetColorInfo reads them. The
    // function returns 0 on both paths, so the result says nothing about whether they were filled.
    CMonitorHandle::Instance()->GetColorInfo(wndNo, &values[0], &values[1], &values[2], &values[3]);
    return 0;
}

TESSEL_API int TESSEL_CALL Tessel_Client_SetColorInfo(int wndNo, const int* values)
{
    if (!values)
        return 0;
    return CMonitorHandle::Instance()->SetColorInfo(wndNo, values[0], values[1], values[2], values[3])
               ? 1
               : 0;
}

TESSEL_API int TESSEL_CALL Tessel_Client_SendPTZCommand(int wndNo, int command, int value, int word3,
                                                        int word4)
{
    CMonitorHandle::Instance()->SendPTZCommand(wndNo, command, value, word3, word4);
    return 1;
}

TESSEL_API int TESSEL_CALL Tessel_Client_SetDisplayRegion(int wndNo, int left, int top, int right,
                                                          int bottom, int enable)
{
    // Only the low byte of `enable` is passed on: 1 stays 1, but 256 becomes 0.
    CMonitorHandle::Instance()->SetDisplayRegion(wndNo, left, top, right, bottom, uint8_t(enable));
    return 1;
}

TESSEL_API int TESSEL_CALL Tessel_Client_DevGetConfig(int wndNo, int command, char* buffer, int size)
{
    // Tested before the target, so a null buffer gives API_INVALID_PARAM even for a window without
    // a device.
    if (!buffer)
        return API_INVALID_PARAM;
    ISocketInterFace* connection = nullptr;
    Tessel_DeviceInfo device{};
    const int target = RawConfigTarget(wndNo, &connection, &device);
    if (target != 1)
        return target;
    // Receives the length reported by the call and is then dropped; the caller gets only the
    // result code and the buffer.
    int returned = 0;
    return connection->GetConfig(device.LoginHandle, 0, command, 0, buffer, size, &returned);
}

TESSEL_API int TESSEL_CALL Tessel_Client_DevSetConfig(int wndNo, int command, char* buffer, int size)
{
    ISocketInterFace* connection = nullptr;
    Tessel_DeviceInfo device{};
    const int target = RawConfigTarget(wndNo, &connection, &device);
    if (target != 1)
        return target;
    // Reached only with a connection and a login handle of at least 1; the device's own result is
    // returned untranslated.
    return connection->SetConfig(device.LoginHandle, 0, command, 0, buffer, size);
}
