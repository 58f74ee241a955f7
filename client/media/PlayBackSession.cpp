/*
 * Moves recordings from a device into a decode channel or a file and turns the transfer's progress
 * into reports for m_listener. StartByTime and StartRow look up the device, start the transfer and
 * then the poll thread. From there the connection's callbacks feed OnProgress and OnData, while
 * the poll thread looks once a second for stalls and for the end of a playback. m_progressMutex
 * guards the counts they share, m_fileMutex the file. Stop ends the transfer, joins the poll
 * thread and resets the fields; Seek is a Stop followed by a new start.
 */
#include "PlayBackSession.h"

#include <QDateTime>
#include <QThread>

#include <ctime>

#include "DataCenter.h"
#include "DecodeChannelManager.h"
#include "MyThread.h"
#include "SocketFactory.h"

namespace {

constexpr uint32_t kEndMarker = 0xFFFFFFFFu;  // "done" of the device library's last report
constexpr int kPositionRestFloor = 900;
constexpr uint64_t kStalledDownloadDone = 950;  // per mille above which a stalled download counts as done
constexpr unsigned long kPollSleepMs = 10;
constexpr int32_t kPlayedDateTimeKind = 1;  // the played picture's date and time

std::mutex g_clockMutex;
CPlayBackSession::Clock g_clock;

CDecodeChannel* PlaybackChannel(int wndNo)
{
    // Window 0 uses the entry at kFirstPlaybackPort and window 3 the one three further on; -1, the
    // value of an unset window, gives null.
    if (wndNo < 0 || wndNo >= kFirstPlaybackPort)
        return nullptr;
    return CDecodeChannelManager::Instance()->GetChannel(kFirstPlaybackPort + wndNo);
}

uint32_t PerMille(uint64_t done, uint64_t total)
{
    // The 64-bit product cannot wrap for 32-bit counts: 3,000,000,000 of 4,000,000,000 gives 750.
    // A zero total gives 0 instead of a division by zero.
    return total ? uint32_t(done * 1000u / total) : 0;
}

}  // namespace

CPlayBackSession::CPlayBackSession(IPlaybackListener* listener) : m_listener(listener) {}

CPlayBackSession::~CPlayBackSession()
{
    StopPolling();
    Stop();
    std::unique_lock<std::mutex> lock(m_fileMutex);
    m_file.close();
}

void CPlayBackSession::SetClock(Clock clock)
{
    std::unique_lock<std::mutex> lock(g_clockMutex);
    g_clock = std::move(clock);
}

qint64 CPlayBackSession::Now()
{
    Clock clock;
    {
        // The clock is copied under the lock and called after it, so a slow clock holds up no
        // other session.
        std::unique_lock<std::mutex> lock(g_clockMutex);
        clock = g_clock;
    }
    return clock ? clock() : qint64(std::time(nullptr));
}

void CPlayBackSession::SetJob(int key, int mode)
{
    // ResetFields leaves these two alone, so a job keeps its key and mode through a Seek.
    m_jobKey = key;
    m_jobMode = mode;
}

// --- starting -------------------------------------------------------------------

ISocketInterFace* CPlayBackSession::TargetOf(int32_t deviceId, int32_t channel, Tessel_DeviceInfo* device,
                                             int32_t* failure)
{
    if (!CDataCenter::Instance()->CopyDeviceByID(deviceId, device)) {
        *failure = -1;
        return nullptr;
    }
    m_deviceId = deviceId;
    m_channel = channel;
    ISocketInterFace* connection = GetSocketInterFace(device->DevType, device->DevFac);
    *failure = 0;
    return connection;
}

CDecodeChannel* CPlayBackSession::OpenChannel(int wndNo, quintptr wndHandle, int32_t devFac)
{
    CDecodeChannel* channel = PlaybackChannel(wndNo);
    if (!channel)
        return nullptr;
    m_wndNo = wndNo;  // before the transfer: its data may come before the start call returns
    m_wndHandle = wndHandle;
    // The channel is made ready before the transfer starts, because OnData drops the stream while
    // the channel is not open.
    channel->SetWindowHandle(wndHandle);
    channel->OpenStream(0, devFac, 1);
    channel->StartPreview(0);
    return channel;
}

void CPlayBackSession::CloseChannel(CDecodeChannel* channel)
{
    channel->StopPreview(0, 0);
    channel->CloseStream(0);
}

int32_t CPlayBackSession::StartByTime(bool download, const RemotePlayQuery& query, int position)
{
    Tessel_DeviceInfo device{};
    int32_t failure = 0;
    ISocketInterFace* connection = TargetOf(query.deviceId, query.channel, &device, &failure);
    if (!connection)
        return failure;
    m_query = query;
    m_startedByRow = false;
    m_download = download;
    uint32_t start = query.start;
    // For a span from 1000 to 4600, position 250 gives 1000 + 3600 * 250 / 1000 = 1900. Doubles
    // keep the product of a long span from wrapping at 32 bits. With an end at or before the
    // start, the position is ignored.
    if (query.end > query.start)
        start = query.start + uint32_t(double(query.end - query.start) * double(position) / 1000.0);

    if (download) {
        m_mode = 3;
        m_stopWithStopDownload = false;  // a download by time is a playback transfer
        const int32_t handle = connection->PlayBackByTime(device.LoginHandle, query.channel, start, query.end,
                                                          &ProgressCallback, &DataCallback, this, 0);
        if (handle == 0)
            return 0;
        m_handle = handle;
        m_start = query.start;
        m_end = query.end;
        StartPolling();
        return handle;
    }

    m_mode = 1;
    CDecodeChannel* channel = OpenChannel(query.wndNo, query.wndHandle, device.DevFac);
    if (!channel) {
        ResetFields();
        return 0;
    }
    const int32_t handle = connection->PlayBackByTime(device.LoginHandle, query.channel, start, query.end,
                                                      &ProgressCallback, &DataCallback, this, 0);
    // A refused transfer must not leave the channel open, and Stop would not close it later, since
    // it does so only for a nonzero handle.
    if (handle == 0) {
        CloseChannel(channel);
        ResetFields();
        return 0;
    }
    // The full span is kept even when the start was moved, so a position after a Seek is still
    // told over the whole recording.
    m_start = query.start;
    m_end = query.end;
    m_handle = handle;
    StartPolling();
    qDebug("start playbackby time %d--%d-%d---%d==wnd info %d==%d===%d", device.LoginHandle, query.channel,
           int(start), int(query.end), query.wndNo, int(query.wndHandle), query.word);
    return handle;
}

int32_t CPlayBackSession::StartRow(const PlaybackRequest& request, int position, bool download)
{
    if (request.rowIndex < 0 || request.rowIndex >= request.rows.size())
        return 0;
    const RecordFileRow row = request.rows.at(request.rowIndex);
    Tessel_DeviceInfo device{};
    int32_t failure = 0;
    ISocketInterFace* connection = TargetOf(row.DevID, row.Channel, &device, &failure);
    if (!connection)
        return failure;
    m_startedByRow = true;
    m_row = request;
    m_download = download;
    int32_t handle = 0;
    CDecodeChannel* channel = nullptr;
    if (download) {
        m_mode = 3;
        // Stop has to end this transfer with StopDownload, unlike a download by time.
        m_stopWithStopDownload = true;
        QByteArray path;
        {
            std::unique_lock<std::mutex> lock(m_fileMutex);
            m_file.close();  // the device library writes the file itself
            path = m_file.fileName().toLocal8Bit();
        }
        // The name given to SetFile survives the close; without one the handle stays 0 and the
        // start fails.
        if (!path.isEmpty())
            handle = connection->DownloadByFile(device.LoginHandle, row.Channel, &row, path.constData(),
                                                &ProgressCallback, this);
    } else {
        m_mode = 1;
        channel = OpenChannel(request.wndNo, request.wndHandle, device.DevFac);
        if (channel)
            handle = connection->PlayBackByFile(device.LoginHandle, row.Channel, &row, &ProgressCallback,
                                                &DataCallback, this);
    }
    if (handle == 0) {
        if (channel)
            CloseChannel(channel);
        ResetFields();
        return 0;
    }
    // The offset is in the units of FileSize: a size of 2,000,000 at position 250 gives 500,000.
    // The 64-bit product keeps a large size from wrapping before the division.
    if (position > 0)
        connection->PlayBackControl(handle, int32_t(uint64_t(row.FileSize) * uint64_t(position) / 1000u), 0, 0, 0);
    m_start = row.StartTime;
    m_end = row.EndTime;
    m_handle = handle;
    StartPolling();
    return handle;
}

bool CPlayBackSession::SetFile(const QString& name, bool keepClosed)
{
    std::unique_lock<std::mutex> lock(m_fileMutex);
    m_file.close();
    m_file.setFileName(name);
    if (keepClosed)
        return true;
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        qWarning("playback session: cannot write %s: %s", qPrintable(name), qPrintable(m_file.errorString()));
        return false;
    }
    return true;
}

// --- control ----------------------------------------------------------------------

bool CPlayBackSession::PausePlayback()
{
    qDebug("=======PausePlayback,wndNo %d,%d", m_wndNo, int(m_paused.load()));
    Tessel_DeviceInfo device{};
    if (!CDataCenter::Instance()->CopyDeviceByID(m_deviceId, &device) || m_handle == 0)
        return false;
    ISocketInterFace* connection = GetSocketInterFace(device.DevType, device.DevFac);
    if (!connection)
        return false;
    // The new state is stored only after the device has accepted it, so a failed call leaves
    // m_paused as it was.
    const bool pause = !m_paused;
    qDebug("=======pChannel->Pause  %d", int(pause));
    const int32_t result = connection->PausePlayback(m_handle, 0, 0, pause);
    if (result == 0) {
        qDebug("=======PausePlayback errorpInterFace->PausePlayback  %d", m_wndNo);
        return false;
    }
    m_paused = pause;
    if (m_mode == 1)
        if (CDecodeChannel* channel = PlaybackChannel(m_wndNo))
            channel->Pause(pause);
    return true;
}

bool CPlayBackSession::Seek(int position)
{
    if (m_handle == 0)
        return false;
    // Stop clears m_download through ResetFields, so the flag has to be read first; the query and
    // row are copied for the new start.
    const bool download = m_download;
    const bool byRow = m_startedByRow;
    const RemotePlayQuery query = m_query;
    const PlaybackRequest row = m_row;
    Stop();
    const int32_t handle = byRow ? StartRow(row, position, download) : StartByTime(download, query, position);
    return handle > 0;
}

bool CPlayBackSession::Stop()
{
    qDebug("---in----stop playback--\n");
    const int32_t handle = m_handle;
    Tessel_DeviceInfo device{};
    // Without a known device no stop call is sent, but the local cleanup below still runs.
    if (handle != 0 && CDataCenter::Instance()->CopyDeviceByID(m_deviceId, &device)) {
        qDebug("stop playback--\n");
        if (ISocketInterFace* connection = GetSocketInterFace(device.DevType, device.DevFac)) {
            if (m_download && m_stopWithStopDownload)
                connection->StopDownload(handle, 0, 0);
            else
                connection->StopPlayBack(handle, 0, 0);
        }
    }
    // The poll thread ends before the file or the decode channel goes.
    StopPolling();
    if (m_download) {
        std::unique_lock<std::mutex> lock(m_fileMutex);
        m_file.close();
    } else if (handle != 0) {
        // With no handle there is no channel to close: a failed start has closed its own.
        if (CDecodeChannel* channel = PlaybackChannel(m_wndNo))
            CloseChannel(channel);
    }
    ResetFields();
    return true;
}

// Runs after a failed playback start and at the end of Stop. The query, the row and m_startedByRow
// are left as they are, since Seek may read them again.
void CPlayBackSession::ResetFields()
{
    m_mode = 0;
    m_handle = 0;
    m_download = false;
    m_stopWithStopDownload = true;
    m_deviceId = 0;
    m_channel = 0;
    m_wndNo = -1;
    m_wndHandle = 0;
    m_paused = false;
    {
        std::unique_lock<std::mutex> lock(m_progressMutex);
        m_total = 0;
        m_done = 0;
        m_lastProgressAt = 0;
        m_ended = false;
    }
    m_start = 0;
    m_end = 0;
    // No real position is -1, so the first one after a start counts as a change and starts the
    // rest timer.
    m_lastPosition = -1;
    m_positionSince = 0;
    m_endReported = false;
}

// --- progress, data and position ------------------------------------------------

void TESSEL_CALL CPlayBackSession::ProgressCallback(int32_t, int32_t total, int32_t done, void* user)
{
    // The cast turns a reported done of -1 into 0xFFFFFFFF, which is kEndMarker.
    static_cast<CPlayBackSession*>(user)->OnProgress(uint32_t(total), uint32_t(done));
}

void TESSEL_CALL CPlayBackSession::DataCallback(int32_t, int32_t value, const uint8_t* data, int32_t length,
                                                void* user)
{
    static_cast<CPlayBackSession*>(user)->OnData(value, data, length);
}

void CPlayBackSession::OnProgress(uint32_t total, uint32_t done)
{
    if (!m_listener || total == 0)
        return;
    uint32_t value;
    {
        std::unique_lock<std::mutex> lock(m_progressMutex);
        m_total = total;
        if (done == kEndMarker) {
            m_done = total;
            // Zero switches off the stall rule of PollOnce, so a finished transfer is not taken
            // for a stalled one later.
            m_lastProgressAt = 0;
            m_ended = true;
            value = kTransferEnd;
        } else {
            m_done = done;
            m_lastProgressAt = Now();
            value = PerMille(done, total);
        }
    }
    // Reported with the lock released, so a slow listener does not block PollOnce. A playback
    // reports from there instead, by the time of the played picture.
    if (m_download)
        Report(PLAYBACK_LISTEN_POSITION, value);
}

void CPlayBackSession::OnData(int32_t value, const uint8_t* data, int32_t length)
{
    if (!data || length <= 0)
        return;
    if (m_download) {
        // The lock keeps Stop and SetFile from closing the file during a write; bytes that come
        // after the close are dropped.
        std::unique_lock<std::mutex> lock(m_fileMutex);
        if (m_file.isOpen() && m_file.write(reinterpret_cast<const char*>(data), length) != length)
            qWarning("playback session: write to %s failed: %s", qPrintable(m_file.fileName()),
                     qPrintable(m_file.errorString()));
        return;
    }
    CDecodeChannel* channel = PlaybackChannel(m_wndNo);
    if (channel && channel->IsOpen())
        channel->InputData(0, data, length, value);
}

bool CPlayBackSession::GetPosition(int* out)
{
    CDecodeChannel* channel = PlaybackChannel(m_wndNo);
    if (!out || !channel || !channel->IsOpen() || m_start == 0 || m_end <= m_start)
        return false;
    PlayedDateTime played{};
    int32_t size = 0;
    channel->GetPlayedDateTime(0, kPlayedDateTimeKind, &played, int32_t(sizeof played), &size);
    // The struct starts zeroed, so a call that fills nothing in is caught here and no position is
    // told.
    if (played.Year < 1971 || played.Month == 0 || played.Day == 0)
        return false;
    const QDateTime at(QDate(played.Year, played.Month, played.Day),
                       QTime(played.Hour, played.Minute, played.Second), Qt::LocalTime);
    if (!at.isValid())
        return false;
    const qint64 seconds = at.toSecsSinceEpoch();
    // Clamped at both ends. For a span from 1000 to 3000, second 1500 gives 500 * 1000 / 2000 =
    // 250.
    if (seconds <= qint64(m_start))
        *out = 0;
    else if (seconds >= qint64(m_end))
        *out = int(kPlaybackPositionEnd);
    else
        *out = int(PerMille(uint64_t(seconds - m_start), uint64_t(m_end - m_start)));
    return true;
}

// A position resting at 950 since second 100 is returned unchanged up to second 130; at 131 the
// end is reported as 1000, and later calls give -1. A position resting at exactly 900 does not
// trigger the end.
int CPlayBackSession::CheckEnd(int position, qint64 now)
{
    // A moved position restarts the timer and is reported even after the end was told.
    if (position != m_lastPosition) {
        m_lastPosition = position;
        m_positionSince = now;
        return position;
    }
    if (m_endReported)
        return -1;  // the end was told once; the resting position is not told again
    if (position > kPositionRestFloor && now - m_positionSince > kRestSeconds) {
        m_endReported = true;
        qDebug("the file is play over the startpose is %d\n", position);
        return int(kPlaybackPositionEnd);
    }
    return position;
}

// --- the poll thread ----------------------------------------------------------------

void CPlayBackSession::StartPolling()
{
    if (m_poll)
        return;
    m_pollStop = false;
    m_lastPollSecond = 0;
    m_poll = new CMyThread;
    m_poll->SetRoutine(&CPlayBackSession::PollRoutine, this);
    m_poll->start(QThread::InheritPriority);
}

void CPlayBackSession::StopPolling()
{
    if (!m_poll)
        return;
    m_pollStop = true;
    // Must not run on the poll thread, which cannot wait for itself, so a listener may not stop
    // the session from inside a poll report.
    m_poll->wait();
    m_pollExit.Joined();
    delete m_poll;
    m_poll = nullptr;
}

void TESSEL_CALL CPlayBackSession::PollRoutine(void* session)
{
    static_cast<CPlayBackSession*>(session)->PollLoop();
}

void CPlayBackSession::PollLoop()
{
    while (!m_pollStop) {
        if (m_handle != 0 && m_listener) {
            const qint64 now = Now();
            // The loop wakes up to a hundred times a second so that a stop is noticed quickly, but
            // PollOnce runs only when the clock shows a new second.
            if (now != m_lastPollSecond) {
                m_lastPollSecond = now;
                PollOnce(now);
            }
        }
        QThread::msleep(kPollSleepMs);
    }
    m_pollExit.Leave();
}

void CPlayBackSession::PollOnce(qint64 now)
{
    bool stalled = false;
    uint32_t value = 0;
    {
        std::unique_lock<std::mutex> lock(m_progressMutex);
        if (m_lastProgressAt != 0 && !m_ended && now - m_lastProgressAt >= kStallSeconds) {
            stalled = true;
            // Marks the transfer as ended, so the same stall is not reported again a second later.
            m_ended = true;
            value = PerMille(m_done, m_total);
        }
    }
    if (stalled && m_download) {
        // A stalled download at 951 or more is taken as complete, at 950 or less as broken off.
        if (value > kStalledDownloadDone)
            Report(PLAYBACK_LISTEN_POSITION, kTransferEnd);
        else
            Report(PLAYBACK_LISTEN_STALLED, 0);
    }
    if (m_mode != 1)
        return;
    int position = 0;
    if (m_paused) {
        m_positionSince = now;  // a pause never counts toward the end rule
    } else if (GetPosition(&position)) {
        position = CheckEnd(position, now);
        if (position >= 0)
            Report(PLAYBACK_LISTEN_POSITION, uint32_t(position));
    }
}

void CPlayBackSession::Report(int type, uint32_t value)
{
    if (m_listener)
        m_listener->OnListenerEvent(type, this, value);
}
