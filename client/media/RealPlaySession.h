#pragma once
// One live stream of one device channel shown in one live window: opened
// through the device family's connection, played through the window's
// decode channel, and written to recording files (one series for manual and
// one for scheduled recording).
//
// Every operation but the data callback runs on the live module's thread or
// its recording worker. The data callback runs on a connection's thread and
// touches only the decode channel and the last-resolution pair.

#include <QByteArray>
#include <QtGlobal>

#include <atomic>
#include <cstdint>
#include <functional>

#include "TesselTypes.h"

class CDecodeChannel;
class ISocketInterFace;

// Seconds since 1970: the start and end times of recording files.
using LiveClock = std::function<int64_t()>;

class CRealPlaySession {
public:
    CRealPlaySession(int32_t deviceId, int32_t channel, int32_t wndNo);
    ~CRealPlaySession();
    CRealPlaySession(const CRealPlaySession&) = delete;
    CRealPlaySession& operator=(const CRealPlaySession&) = delete;

    // The clock of every session (empty: the system clock).
    static void SetClock(LiveClock clock);
    static int64_t Now();

    // Starts the window's decode channel on the handle and opens the stream.
    // A failed stream marks the device's video state 1 and queues a retried login.
    bool OpenVideo(quintptr wndHandle, int32_t wndNo);
    // As OpenVideo over the device's second (round-robin) login, made here when missing.
    bool OpenVideoForRobin(quintptr wndHandle, int32_t wndNo);
    // Stops the stream and the decode channel. With `check` set nothing
    // happens without a decode channel. The second word is not read.
    void CloseVideo(int32_t check, int32_t unused);
    void CloseVideoForRobin(int32_t check, int32_t unused);

    // Manual recording into root/(window+1)/yyyyMMddhhmmsszzz.h264. A start
    // while recording cuts the series: the new file takes over from the
    // current one at the next key frame (CDecodeChannel).
    bool StartManualRecord(int32_t recordType, const QByteArray& root);
    void StopManualRecord();
    // Scheduled recording into the same folder (doubled separators folded);
    // sets the device clock first; cuts as the manual start does. The first
    // word is not read.
    bool StartPlanRecord(int32_t unused, const QByteArray& root);
    bool StopPlanRecord();
    bool IsPlanRecording() const;

    bool CapturePicture(const QByteArray& path);
    bool OpenSound();
    bool CloseSound();
    bool SetColor(int32_t brightness, int32_t contrast, int32_t saturation, int32_t hue);
    // Level 0..10 (volume = level × 65535 / 10).
    bool SetVolume(int32_t level);
    // Level 1..10.
    bool GetVolume(int32_t* level);
    void SetDisplayRegion(quintptr wndHandle, int32_t left, int32_t top, int32_t right, int32_t bottom,
                          bool enable);
    void ReservedCall(int32_t, int32_t, int32_t, int32_t, int32_t);
    void UpdateWindowHandle(quintptr wndHandle);
    // Moves the video to another live window; `keep` keeps the old window's state.
    int ChangeWindow(int32_t newWnd, bool keep);
    // Before a move: the open recording files go on in the decode channel of
    // the new window until files begun there take over (CDecodeChannel::
    // MoveRecordingsTo). The recording flags are left alone.
    void CarryRecordingsTo(int32_t newWnd);

    static void TESSEL_CALL StreamDataCallback(int32_t streamHandle, int32_t frameType, const uint8_t* data,
                                               int32_t length, void* user);

    int32_t DeviceId() const { return m_deviceId; }
    int32_t Channel() const { return m_channel; }
    int32_t WndNo() const { return m_wndNo; }
    void SetWndNo(int32_t wndNo) { m_wndNo = wndNo; }
    int32_t PlayHandle() const { return m_lPlayHandle; }
    int32_t StreamType() const { return m_streamType; }
    void SetStreamType(int32_t streamType) { m_streamType = streamType; }

    bool IsManualRecording() const { return m_manualRecording; }
    int64_t ManualStart() const { return m_manualStart; }
    int64_t ManualEnd() const { return m_manualEnd; }
    QByteArray ManualFileName() const { return m_manualFileName; }
    QByteArray ManualRoot() const { return m_manualRoot; }
    // The index session current when the manual file opened (CStorageManager).
    int ManualIndexSession() const { return m_manualIndexSession; }
    bool IsPlanFlagSet() const { return m_planRecording; }
    int64_t PlanStart() const { return m_planStart; }
    int64_t PlanEnd() const { return m_planEnd; }
    QByteArray PlanFileName() const { return m_planFileName; }
    QByteArray PlanRoot() const { return m_planRoot; }
    int PlanIndexSession() const { return m_planIndexSession; }

private:
    CDecodeChannel* DecodeChannel() const;
    // A copy of the device record and its family's connection; null when
    // either is missing.
    ISocketInterFace* DeviceConnection(Tessel_DeviceInfo* device) const;
    // Sets the decode channel on the handle and starts its stream of the family.
    bool StartDecoding(CDecodeChannel* decode, quintptr wndHandle, int32_t devFac);
    void StopDecoding(CDecodeChannel* decode);
    void Disconnect(int32_t loginHandle, const char* logText);
    void OnStreamData(const uint8_t* data, int32_t length, int32_t frameType);
    // root/(window+1), created when missing.
    QByteArray RecordFolder(const QByteArray& root) const;
    // "yyyyMMddhhmmsszzz.h264" of now, a millisecond later while `folder` has that file.
    static QByteArray NewFileName(const QByteArray& folder);

    const int32_t m_deviceId;
    const int32_t m_channel;
    std::atomic<int32_t> m_wndNo;  // read by the data callback
    int32_t m_lPlayHandle = 0;
    int32_t m_streamType = 0;
    std::atomic<int32_t> m_decodeIndex{-1};

    bool m_manualRecording = false;
    int64_t m_manualStart = 0;
    int64_t m_manualEnd = 0;
    QByteArray m_manualFileName;
    QByteArray m_manualRoot;
    int m_manualIndexSession = 0;

    bool m_planRecording = false;
    int64_t m_planStart = 0;
    int64_t m_planEnd = 0;
    QByteArray m_planFileName;
    QByteArray m_planRoot;
    int m_planIndexSession = 0;

    int32_t m_lastWidth = 0;
    int32_t m_lastHeight = 0;
};
