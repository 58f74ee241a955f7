#pragma once
// The API side of local playback: plays the recording files of a window's
// request, steps its speed and converts recordings to AVI.
//
// For now the operations only keep the window's play state and speed; the
// playing itself comes with the playback handle's worker.

#include <QList>
#include <QString>

#include <cstdint>

#include "ModuleMessage.h"
#include "StorageManager.h"
#include "TesselTypes.h"

// One local playback job.
struct PlaybackRequest {
    int32_t key = 0;              // the playback window; the request is kept under it
    int32_t reserved[2] = {};
    int32_t wndNo = 0;
    quintptr wndHandle = 0;       // native handle of the playback window
    int32_t rowIndex = 0;         // the file being played, 0 first
    int32_t decodeMode = 0;
    QList<RecordFileRow> rows;    // the files to play, in index order
    uint8_t flags[2] = {};
    Tessel_PlayPosCallback positionCallback = nullptr;
    void* user = nullptr;
};

class CPlaybackHandle {
public:
    // The one instance, created on first use and never deleted.
    static CPlaybackHandle* Instance();

    // Starts playing the request's files from `start`. True when started.
    bool PlaybackByTime(PlaybackRequest request, qint64 start);
    // Pauses (1) or resumes (0, at normal speed). True.
    bool PausePlayback(int wndNo, int pause);
    // Doubles / halves the window's speed within 128-8192; refused while paused.
    bool FastPlayback(int wndNo);
    bool SlowPlayback(int wndNo);
    // Stops the window; `resetSpeed` brings the speed back to normal.
    void StopPlayback(int wndNo, bool resetSpeed);
    // Queues the conversion of a recording to AVI.
    void ConvertH264ToAvi(int value, const QString& source, const QString& target, int value2);
    // 1 when the conversion of `source` was removed, -1 when there was none.
    int CancelConvert(const QString& source);

    // Event 7 (remote playback progress).
    int HandleEvent(const ClientMessage& event);

private:
    CPlaybackHandle() = default;
    bool StepSpeed(int wndNo, bool faster);
};
