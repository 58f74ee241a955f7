#pragma once
// One playback or download of recordings kept on a device, for one device
// channel. The transfer runs through the connection of the device's family;
// the stream goes into the decode channel of pool entry 64 + window, or into
// the session's file. The session turns the transfer's progress into a
// position of 0-1000, decides when the recording has ended, and reports to
// its listener from the device library's threads and its own poll thread.

#include <QByteArray>
#include <QFile>
#include <mutex>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>

#include "PlaybackHandle.h"
#include "SocketInterFace.h"
#include "StorageManager.h"
#include "TesselTypes.h"
#include "ThreadExitFence.h"

class CDecodeChannel;
class CMyThread;
class CPlayBackSession;

// Types of the listener call.
enum PlaybackListenerType : int {
    PLAYBACK_LISTEN_POSITION = 3,  // value: per mille; 1000 or 10000 = the end
    PLAYBACK_LISTEN_NOTICE = 4,
    PLAYBACK_LISTEN_STALLED = 7,   // a download stopped before its end
};

// The end values of a position report.
constexpr uint32_t kPlaybackPositionEnd = 1000;
constexpr uint32_t kTransferEnd = 10000;

class IPlaybackListener {
public:
    virtual ~IPlaybackListener() = default;
    // Called from the session's threads.
    virtual int OnListenerEvent(int type, CPlayBackSession* session, uint32_t value) = 0;
};

// What a start by time plays or downloads.
struct RemotePlayQuery {
    int32_t deviceId = 0;
    int32_t channel = 0;
    int32_t wndNo = -1;
    quintptr wndHandle = 0;
    uint32_t start = 0;  // seconds since 1970
    uint32_t end = 0;
    int32_t word = 0;
};

class CPlayBackSession {
public:
    using Clock = std::function<qint64()>;  // seconds since 1970

    // A transfer silent this long has ended.
    static constexpr qint64 kStallSeconds = 30;
    // A playback that rests above 900 longer than this has ended.
    static constexpr qint64 kRestSeconds = 30;

    explicit CPlayBackSession(IPlaybackListener* listener);
    ~CPlayBackSession();
    CPlayBackSession(const CPlayBackSession&) = delete;
    CPlayBackSession& operator=(const CPlayBackSession&) = delete;

    // Starts the device's playback (or download) of the span, `position`
    // per mille into it. The transfer handle, 0 on failure, -1 for an
    // unknown device.
    int32_t StartByTime(bool download, const RemotePlayQuery& query, int position);
    // Plays (or downloads into the session file) the request's row at its
    // row index, `position` per mille into the file.
    int32_t StartRow(const PlaybackRequest& request, int position = 0, bool download = false);
    // Closes the file, names it anew and opens it for writing unless asked not to.
    bool SetFile(const QString& name, bool keepClosed);
    // Toggles the pause of the transfer (and of the decode channel).
    bool PausePlayback();
    // With a running transfer: stop, and start again `position` per mille in.
    bool Seek(int position);
    bool Stop();
    // The played position in per mille; false while it cannot be told.
    bool GetPosition(int* out);

    // The job of the playback store it serves: its key and the request's mode.
    void SetJob(int key, int mode);
    int JobKey() const { return m_jobKey; }
    int JobMode() const { return m_jobMode; }
    int32_t TransferHandle() const { return m_handle; }
    bool IsDownload() const { return m_download; }

    // The clock of the stall and end rules (the system's unless set; null
    // restores it). Shared by every session.
    static void SetClock(Clock clock);

    // The connection's callbacks (user = the session).
    static void TESSEL_CALL ProgressCallback(int32_t handle, int32_t total, int32_t done, void* user);
    static void TESSEL_CALL DataCallback(int32_t handle, int32_t value, const uint8_t* data, int32_t length,
                                         void* user);
    void OnProgress(uint32_t total, uint32_t done);
    void OnData(int32_t value, const uint8_t* data, int32_t length);

private:
    // The device (unknown: *failure -1) and its family's connection (none:
    // *failure 0); device and channel are remembered.
    ISocketInterFace* TargetOf(int32_t deviceId, int32_t channel, Tessel_DeviceInfo* device, int32_t* failure);
    // The decode channel of the window, set up for the device's stream; null
    // for a window outside 0-63.
    CDecodeChannel* OpenChannel(int wndNo, quintptr wndHandle, int32_t devFac);
    static void CloseChannel(CDecodeChannel* channel);
    static void TESSEL_CALL PollRoutine(void* session);
    static qint64 Now();
    void PollLoop();
    void PollOnce(qint64 now);
    void StartPolling();
    void StopPolling();
    // The end rule of a playback's position: the position to report, or -1
    // for none (the end was reported and the position still rests).
    int CheckEnd(int position, qint64 now);
    void ResetFields();
    void Report(int type, uint32_t value);

    int m_mode = 0;  // 1 playback, 3 download
    IPlaybackListener* const m_listener;
    int m_jobKey = 0;
    int m_jobMode = 0;
    std::atomic<int32_t> m_handle{0};
    bool m_download = false;
    bool m_stopWithStopDownload = true;  // false: the download runs as a playback transfer
    int32_t m_deviceId = 0;
    int32_t m_channel = 0;
    int32_t m_wndNo = -1;
    quintptr m_wndHandle = 0;
    std::atomic<bool> m_paused{false};

    std::mutex m_fileMutex;
    QFile m_file;

    std::mutex m_progressMutex;  // the counts and the report times
    uint64_t m_total = 0;
    uint64_t m_done = 0;
    qint64 m_lastProgressAt = 0;  // 0: no report since the start (or the end marker)
    bool m_ended = false;

    CMyThread* m_poll = nullptr;
    std::atomic<bool> m_pollStop{false};
    ThreadExitFence m_pollExit;
    qint64 m_lastPollSecond = 0;

    uint32_t m_start = 0;  // the span the position is told over
    uint32_t m_end = 0;
    RemotePlayQuery m_query;  // the last start by time (for Seek)
    bool m_startedByRow = false;
    PlaybackRequest m_row;  // the request of a start by row (for Seek)

    int m_lastPosition = -1;
    qint64 m_positionSince = 0;
    bool m_endReported = false;
};
