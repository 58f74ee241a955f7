#pragma once
// The API side of live view: posts the live-view work to the modules and
// takes back, on the event pump, the answers and events that concern it.
//
// Members run on whatever thread calls them (the exports, the data center,
// the record-plan check). Each posts one client message through
// PostClientMessage; the words of each code are listed in MessageCodes.h.

#include <QAtomicInt>
#include <QByteArray>
#include <QMap>

#include <cstdint>
#include <functional>
#include <mutex>
#include <utility>

#include "LockedMap.h"
#include "ModuleMessage.h"

class CMonitorProcess;
class QFileInfo;
struct RecordFileRow;
class PlayWndState;

class CMonitorHandle {
public:
    // Live windows 0-35 form the grid that closes of every video cover.
    static constexpr int kGridWindows = 36;

    // The one instance, created on first use.
    static CMonitorHandle* Instance();
    // Frees the instance (end of Tessel_Client_UnInit, once the module
    // threads have stopped): the tour worker is stopped and deleted, parked
    // messages and waiting opens are dropped. A later Instance makes a new one.
    static void Destroy();

    // The first and last round-robin window.
    static constexpr int kFirstRobinWindow = 36;
    static constexpr int kLastRobinWindow = 39;

    // Opens a live video in a window: gives up while the hub is open-locked;
    // a window that shows a video is closed first. Posts event 166 (4
    // channel, 5 stream type, 6 flag, 10 device, 12 window; the window handle
    // in its slot) and marks the window opening. An open for a window that is
    // not registered yet waits for it (OpenWaitingVideo), the latest open of a
    // window replacing an earlier one. `flag` is the reopen-on-reconnect
    // flag; the sixth argument is not read. True when the open was posted or
    // waits for its window.
    bool OpenVideo(int deviceId, int channel, int wndNo, int streamType, int flag, int unused = 0);
    // As OpenVideo for a round-robin window: an active window is closed with
    // request 153, and the open goes out as event 167.
    bool OpenVideoForRobin(int deviceId, int channel, int wndNo, int streamType, int flag, int unused = 0);

    // Runs the open that waits for a window, once the window is registered.
    void OpenWaitingVideo(int wndNo);

    // Closes the video of an active live window: request 152 (4 channel, 5
    // window, 6 manual-recording flag, 10 device, 12 the state's word 14, 13
    // `lastCloseMark`; the window handle in its slot), then frees the window
    // state. A close with the mark set is answered by releasing the data
    // center's close semaphore. False when the window is unknown or idle; an
    // open waiting for the window is dropped.
    bool CloseVideobyWnd(int wndNo, uint8_t lastCloseMark);

    // Closes every active window 0-35 (request 152 each, word 6 = 0) and drops
    // the opens that wait for a window. Unless
    // `keep`, the highest active window carries the last-close mark. Returns
    // the number of closes posted.
    int CloseAllVideo(bool keep);

    // Event 207: log out the login behind a handle (10 handle, 4 device type, 5 family). 0.
    int PostLogoutByLoginID(int loginHandle, int devType, int devFac);
    // Event 179 (6 mode). Mode clear moves a device's video: 10 a (device),
    // 4 b (new window), 5 c (keep flag), 11 d. Mode set: 4 a, 5 b, 10 d. 1.
    int PostChangedWnd(int a, int b, uint8_t c, int d, uint8_t mode);
    // Event 180: the live module forgets the device (10 device, 4 word, 5
    // flag); an open of the device that waits for its window is dropped. 1.
    int PostRemoveDevice(int deviceId, int word, uint8_t flag);
    // Event 181: the live module finishes a remove-all. 1.
    int PostRemoveAllDevice();

    // Plan recording of the device at window position `wndNo` (the n-th device
    // in ID order). Start: request 161 (4 channel 0, 5 window, 10 device, 14..
    // folder), nothing without a device or with an empty folder. Stop: request
    // 162 (4 channel 0, 10 device), nothing without a device.
    void StartPlanRecord(int wndNo, const QByteArray& recordFolder);
    void StopPlanRecord(int wndNo);

    // Request 202 (10 device): log the device in. The post's result.
    int LoginDevice(int deviceId);

    // As CloseVideobyWnd for a round-robin window, with request 153.
    bool CloseVideobyWndForRobin(int wndNo, uint8_t lastCloseMark);
    // Closes the active windows 36-39; unless `keep`, window 39 carries the
    // last-close mark. The number of closes posted.
    int CloseAllRobinVideo(bool keep);

    // Request 159 (4 channel, 10 device, 142 window, 14.. folder); a null or
    // empty folder means the data center's record path.
    void StartManualRecord(PlayWndState* state, const char* recordFolder);
    // Request 160 (4 channel, 10 device, 142 window). The post's result.
    int StopManualRecord(PlayWndState* state);

    // Snapshot of a playing window: request 169 (4 channel, 5 caller word,
    // 6 state word 4, 7 window, 10 device, 14.. path); a null or empty path
    // means "<capture path>/<yyyyMMddhhmmsszzz>.bmp". False when not playing.
    bool CapturePicture(int wndNo, const char* path, int callerWord);
    // Events 170 / 171 (4 channel, 10 device) for a playing window.
    bool OpenSound(int wndNo);
    bool CloseSound(int wndNo);
    // Event 172 for a window with a non-zero play state.
    bool SetColorInfo(int wndNo, int brightness, int contrast, int saturation, int hue);
    // No state: true, nothing written. Play state 0: false. Otherwise all four
    // become 64, then the decode channel of the window fills them.
    bool GetColorInfo(int wndNo, int* brightness, int* contrast, int* saturation, int* hue);
    // PTZ requests 253-262 for an active window; unknown commands post nothing.
    void SendPTZCommand(int wndNo, int command, int value, int word3, int word4);
    // Event 176: digital zoom region of a registered window.
    void SetDisplayRegion(int wndNo, int left, int top, int right, int bottom, uint8_t enable);
    // The decode range of the channels (CDecodeChannelManager::ChangedDecodePort).
    int ChangedDecodePort(int flag, int first, int last);
    // Event 165 (4 channel, 5 window, 10 device): the record state comes back
    // as (2, 14). 0 without a window state, else 1.
    int IsRecording(int wndNo);

    // Event 101 (10 device): the router ends the device's live and talk work.
    void PostDeviceGone(int deviceId);

    // The round-robin tour over windows 36-39. Start (mode 1: every device
    // in window 36; mode 4: device k of the list in window 36 + k mod 4)
    // needs more devices than the mode; it stops a running tour first. False
    // when it does not start. Stop ends the worker, closes windows 36-39 and
    // clears the hub's flag; true.
    bool StartRoundRobin(int mode);
    bool StopRoundRobin();
    // A device added while the tour runs joins window 36 (mode 1) or window
    // 36 + (number of devices mod 4) (mode 4). False when no tour runs.
    bool AddRobinDevice(int deviceId, int);
    // The tour worker (owned by the handle).
    CMonitorProcess* Process() const { return m_process; }

    // Keeps a message until an answer 282 with its key reopens its video; the key.
    int ParkMessage(const ClientMessage& message);
    // Takes the message parked under `key` out of the map; -1 when absent.
    int TakeParkedMessage(int key, ClientMessage* out);

    // Answers to requests 152, 154, 155, 159-164, 169, 202, 282, 352, 353.
    int HandleResponse(const ClientMessage& request, const ClientMessage& response);
    // Events 1, 3, 4, 6, 9, 10, 11, 12, 19, 20.
    int HandleEvent(const ClientMessage& event);

    // A closed recording file of this size or less is deleted, a larger one indexed.
    static constexpr qint64 kLargestDroppedRecording = 1024;

private:
    CMonitorHandle();
    ~CMonitorHandle();

    // An open whose window was not registered yet.
    struct WaitingOpen {
        int deviceId = 0;
        int channel = 0;
        int streamType = 0;
        int flag = 0;
        bool robin = false;
    };

    bool OpenLiveVideo(int deviceId, int channel, int wndNo, int streamType, int flag, bool robin);
    // A device's live open waiting for its window follows the device's video
    // to window `wndNo` (the later devices move down at a removal).
    void MoveWaitingOpen(int deviceId, int wndNo);
    // Drops the waiting opens that `match` (window, open) names.
    void DropWaitingOpens(const std::function<bool(int, const WaitingOpen&)>& match);

    // Event 1: a device's login changed; a lost link is logged out and in again.
    void OnNotifyDevStatus(const ClientMessage& event);
    // Event 3 / 19: the result of a live / round-robin open.
    void OnOpenVideoResult(const ClientMessage& event);
    void OnOpenVideoResultForRobin(const ClientMessage& event);
    // Event 10: the file "root/(window+1)/name" is deleted or entered in the recording index.
    // Events 9 and 10: a recording file opened (its row entered at once) or
    // closed (its row completed; a file of 1024 bytes or less deleted).
    void OnRecordFileOpened(const ClientMessage& event);
    void OnRecordFileClosed(const ClientMessage& event);
    // The index row of the file an event 9 or 10 names (its size as it is
    // now); false when the name is no file of the live module.
    static bool RecordFileOf(const ClientMessage& event, RecordFileRow* row, QFileInfo* file);
    // Answer 152: (2, 1); a marked close releases the data center's close semaphore.
    void OnCloseVideoResult(const ClientMessage& request, const ClientMessage& response);
    // Answer 282: reopens the video of the parked message named by word 142.
    void ReopenParkedVideo(const ClientMessage& request);
    // Answers 161/162: the plan check repeats its request every few seconds,
    // so a refusal is logged once per device until the answer changes.
    void NotePlanAnswer(const ClientMessage& request, const ClientMessage& response);

    CMonitorProcess* m_process = nullptr;
    // Per device: the code and result of the last refusal logged.
    LockedMap<int32_t, std::pair<int32_t, int32_t>> m_planRefusals;
    LockedMap<int, ClientMessage> m_parked;
    QAtomicInt m_parkCounter{0};
    // Opens waiting for their window, by window number. The mutex spans an
    // open's window lookup and its parking, so a window registered between
    // the two still finds its open.
    std::mutex m_waitingMutex;
    QMap<int, WaitingOpen> m_waitingOpens;
};
