#pragma once
// The API side of local playback: plays the recording files of a window's
// request one after the other on the window's decode channel (pool entry
// 64 + window), steps its speed, reports the played time about once a
// second, and converts recordings to AVI one at a time with further requests
// queued. It also holds the caller-side branch of the remote playback road
// (windows of kind 2), which posts to the remote playback module.

#include <QByteArray>
#include <QList>
#include <QMap>
#include <mutex>
#include <QString>

#include <cstdint>
#include <map>
#include <string>

#include "ModuleMessage.h"
#include "StorageManager.h"
#include "TesselTypes.h"

class CDecodeChannel;
class CMyThread;

// One local playback job.
struct PlaybackRequest {
    int32_t key = 0;              // the playback window; the request is kept under it
    int32_t reserved[2] = {};
    int32_t wndNo = 0;
    quintptr wndHandle = 0;       // native handle of the playback window
    int32_t rowIndex = 0;         // the file being played, 0 first
    int32_t decodeMode = 0;
    QList<RecordFileRow> rows;    // the files to play, in index order
    uint8_t flags[2] = {};        // the remote road reads the first
    Tessel_PlayPosCallback positionCallback = nullptr;
    void* user = nullptr;
};

// One AVI conversion job. Paths are local 8-bit text (plain strings: they
// are copied between threads, never shared).
struct ConvertTask {
    int32_t value = 0;
    std::string source;
    std::string target;
    int32_t value2 = 0;  // handed to the converter, which does not read it
};

// Kinds of a playback window (PlayWndState::use).
enum PlaybackKind : int32_t {
    PLAYBACK_KIND_NONE = 0,
    PLAYBACK_KIND_REMOTE = 2,
    PLAYBACK_KIND_LOCAL = 3,
};

// Values of (2, 12) besides the progress 0-1000.
constexpr int32_t kConvertNotStarted = -1;
constexpr int32_t kConvertWaiting = -2;
constexpr int32_t kConvertDone = 1000;
// Longest path of a conversion, in bytes of local 8-bit text.
constexpr int kMaxConvertPathBytes = 255;

class CPlaybackHandle {
public:
    // The one instance, created (with its worker) on first use and never deleted.
    static CPlaybackHandle* Instance();

    // Starts playing the request's file at its row index from `start`
    // (seconds since 1970; 0 = from the file's beginning). True when started.
    bool PlaybackByTime(PlaybackRequest request, qint64 start);
    // Pauses (1) or resumes (0, at normal speed). True.
    bool PausePlayback(int wndNo, int pause);
    // Doubles / halves the window's speed within 128-8192; refused while paused.
    bool FastPlayback(int wndNo);
    bool SlowPlayback(int wndNo);
    // Stops the window; `resetSpeed` brings the speed back to normal.
    void StopPlayback(int wndNo, bool resetSpeed);
    // Stops every local playback (the library closes); nothing when the
    // handle was never made.
    static void StopAll();
    // Starts the conversion of a recording to AVI, or queues it behind the
    // running one. Outcomes -1 and -2 are raised inside the call.
    void ConvertH264ToAvi(int value, const QString& source, const QString& target, int value2);
    // 1 when a queued conversion of `source` was removed, -1 when there was none.
    int CancelConvert(const QString& source);
    // Conversions queued, the running one included.
    int QueuedConversions() const;

    // Event 7 (remote playback progress).
    int HandleEvent(const ClientMessage& event);

    // The remote branch, for windows of kind 2. Each posts to the remote
    // playback module; false when the job and the window state disagree.
    bool NextRemoteFile(int key, bool stop, int index, int value, int flag);
    bool StopRemoteDownload(int key, int value, int flag);
    void StopRemoteSession(int key);
    void OnRemoteProgress(const ClientMessage& event);

    // Called by the decode channel and the converter on the player's threads.
    void OnFileEnd(int32_t port);
    void OnConvertProgress(int32_t position, int32_t total);

private:
    CPlaybackHandle();

    struct PlayingWindow {
        int32_t wndNo;
        int32_t key;
    };

    static void TESSEL_CALL WorkerRoutine(void* handle);
    static void TESSEL_CALL FileEndTrampoline(int32_t port, void* handle);
    static void TESSEL_CALL ConvertProgressTrampoline(int32_t position, int32_t total, void* handle);

    void WorkerLoop();
    void ReportPositions();
    void StartNextConversion();
    // Raises (2, 12) with the paths of a task.
    static void RaiseConvert(int32_t value, const std::string& source, const std::string& target);
    // Doubles or halves the window's speed (tracked steps of the caller).
    bool StepSpeed(int wndNo, bool faster);
    // Steps the window's channel by log2(factor) steps faster (factor > 1) or
    // slower (factor < 1) without touching the stored speed.
    static void StepChannel(int wndNo, double factor);
    // Stops and closes a playback channel's file and forgets its port.
    void StopChannel(CDecodeChannel* channel);

    mutable std::mutex m_mutex;  // the play map, the conversion queue and state
    std::map<int, ConvertTask> m_queue;  // by order of arrival
    int m_remoteCount = 0;  // downloads running on the remote road
    CMyThread* m_worker = nullptr;
    std::string m_currentSource;
    std::string m_currentTarget;
    int m_currentKey = -1;
    int m_nextKey = 0;  // order of arrival
    bool m_converting = false;
    QMap<int32_t, PlayingWindow> m_playMap;  // decode port -> window
    // Held by the worker while it calls position callbacks (recursive: a
    // callback may stop its own window).
    std::recursive_mutex m_reportMutex;
};
