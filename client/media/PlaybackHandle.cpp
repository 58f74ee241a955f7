/*
 * Plays the recording files of a window's request in turn and converts recordings to AVI one at a
 * time. PlaybackByTime stores the request, opens its current file on the window's decode channel
 * and enters the window in m_playMap; at the file's end OnFileEnd advances the stored row index
 * and calls it again while files remain. One worker thread walks that map to report played times,
 * then starts the next queued conversion. m_mutex guards the map and the conversion state and is
 * released before events are raised. Remote windows are driven by posted messages and progress
 * events instead.
 */
#include "PlaybackHandle.h"

#include <QTextCodec>
#include <QThread>

#include <atomic>
#include <cmath>
#include <vector>

#include "AppThread.h"
#include "DecodeChannelManager.h"
#include "MessageCodes.h"
#include "MessageHub.h"
#include "MyThread.h"
#include "PlayWndState.h"
#include "PlaybackStore.h"

namespace {

constexpr int32_t kPlaying = 2;
constexpr int32_t kPaused = 3;
// StepSpeed moves between these bounds by factors of two: 128, 256, 512 and so on up to 8192, six
// doublings in all.
constexpr int32_t kSlowestSpeed = 128;
constexpr int32_t kFastestSpeed = 8192;
constexpr unsigned long kWorkerPassMs = 1000;

// Handle words of a playback window's state.
constexpr int kWordRequestKey = 11;  // the job key of the request being played
constexpr int kWordOpened = 12;      // 1 while a file of the request is open
constexpr int kWordFileSize = 16;    // the remote file being played: size (KB), start, end
constexpr int kWordFileStart = 17;
constexpr int kWordFileEnd = 18;

// Listener type and progress values of the remote road's event 7.
constexpr int32_t kRemotePosition = 3;
// The two kinds of job end at different values: a request at 10000, a download at 1000. Comparing
// against the wrong one would miss the end or stop too early.
constexpr int32_t kRemoteRequestEnd = 10000;
constexpr int32_t kRemoteDownloadEnd = 1000;
// Sent in word 5 of each posted request and read back from word 5 of the progress events, where it
// selects the branch of OnRemoteProgress.
enum RemoteMode : int32_t { kRemoteNextFile = 0, kRemoteDownload = 1, kRemoteStopAtEnd = 2 };

// The event carries the speed alone, not the window it belongs to.
void RaiseSpeed(int32_t speed)
{
    CMessageHub::Instance()->NotifyCaller(EVENT_CAT_VIDEO, EVENT_PLAYBACK_CONTROL, 0, 0, speed, 0, 0, 0);
}

CDecodeChannel* PlaybackChannel(int wndNo)
{
    return CDecodeChannelManager::Instance()->GetChannel(kFirstPlaybackPort + wndNo);
}

// ConvertH264ToAvi and CancelConvert must both convert paths this way, because a queued task is
// found by comparing the resulting bytes.
std::string Local8Bit(const QString& text)
{
    return QTextCodec::codecForLocale()->fromUnicode(text).toStdString();
}

// The playback window's state when it remembers the job key; else null.
PlayWndState* WindowOfJob(int wndNo, int key)
{
    // A window may have moved on to another job since a message was sent. Comparing the remembered
    // key keeps a late event of the old job from touching the new one.
    PlayWndState* state = CMessageHub::Instance()->GetPlaybackWnd(wndNo);
    return state && state->HandleWord(kWordRequestKey) == key ? state : nullptr;
}

// A request 403 or 404 of the remote road.
void PostRemote(int32_t code, int32_t key, int32_t mode, const std::vector<std::pair<int, int32_t>>& words)
{
    ClientMessage m;
    m.words[kWordCode] = code;
    m.words[kWordKind] = MSG_REQUEST;
    m.words[4] = key;
    m.words[5] = mode;
    // Applied after the fixed words, so an entry with the same index would overwrite one of them.
    // Words must stay unique by index for that reason.
    for (const auto& w : words)
        m.words[w.first] = w.second;
    PostClientMessage(m);
}

}  // namespace

namespace {
// A second pointer to the instance, which StopAll can test without calling Instance() and so
// creating the handle and its worker just to shut down.
std::atomic<CPlaybackHandle*> g_handle{nullptr};
}  // namespace

CPlaybackHandle* CPlaybackHandle::Instance()
{
    static CPlaybackHandle* const handle = [] {
        CPlaybackHandle* made = new CPlaybackHandle;
        g_handle = made;
        return made;
    }();
    return handle;
}

void CPlaybackHandle::StopAll()
{
    CPlaybackHandle* handle = g_handle.load();
    if (!handle)
        return;
    // The window numbers are copied out first because StopPlayback reaches StopChannel, which
    // locks m_mutex itself and changes the map. Calling it inside the loop below would deadlock on
    // the non-recursive mutex.
    QList<int32_t> windows;
    {
        std::unique_lock<std::mutex> lock(handle->m_mutex);
        for (const PlayingWindow& window : handle->m_playMap)
            windows.append(window.wndNo);
    }
    for (int32_t wndNo : windows)
        handle->StopPlayback(wndNo, false);
}

CPlaybackHandle::CPlaybackHandle() : m_worker(new CMyThread)
{
    // The routine is set before the thread starts. The members already have their initial values
    // here, so the worker can use them at once.
    m_worker->SetRoutine(&CPlaybackHandle::WorkerRoutine, this);
    m_worker->start(QThread::InheritPriority);
}

// --- playing ------------------------------------------------------------------

bool CPlaybackHandle::PlaybackByTime(PlaybackRequest request, qint64 start)
{
    if (request.rows.isEmpty())
        return false;
    PlayWndState* state = CMessageHub::Instance()->GetPlaybackWnd(request.wndNo);
    if (!state)
        return false;
    // Stored before playing starts, because OnFileEnd and ReportPositions look the request up by
    // its key. It stays stored even when the file cannot be opened.
    CPlaybackStore::Instance()->PutRequest(request.key, request);
    // The speed is kept, so that a window playing fast goes on at that pace with the next file.
    StopPlayback(request.wndNo, false);

    const int wndNo = state->WndNo();
    CDecodeChannel* channel = PlaybackChannel(wndNo);
    bool started = false;
    if (channel && channel->IsOpen())
        StopChannel(channel);  // left open by a playback whose window state is gone
    if (channel && request.rowIndex >= 0 && request.rowIndex < request.rows.size()) {
        const RecordFileRow& row = request.rows.at(request.rowIndex);
        // The path field need not be terminated: read it within its bounds.
        const QByteArray path(row.FilePath, int(qstrnlen(row.FilePath, sizeof row.FilePath)));
        if (channel->OpenFile(0, request.decodeMode, path.constData())) {
            channel->SetWindowHandle(request.wndHandle);
            started = channel->StartPreview(0);
            if (!started)
                channel->CloseFile(0);  // an open file would keep the port busy for the next request
        }
        if (started) {
            // The position is set as a share of the file's length. With a file from 1000 to 3000,
            // a start of 1500 gives 0.25, and 3500 gives 1.25, which is capped at 1. A start
            // before the file is negative and leaves it at its beginning. The check on EndTime
            // avoids a division by zero.
            if (start != 0 && row.EndTime > row.StartTime) {
                const float fraction = float(double(start - qint64(row.StartTime)) /
                                             double(row.EndTime - row.StartTime));
                if (fraction >= 0.0f)
                    channel->SetPlayPos(0, qMin(fraction, 1.0f));
            }
            channel->SetFileEndCallback(0, &CPlaybackHandle::FileEndTrampoline, this);
            // StopPlayback, StepSpeed and OnFileEnd all decide by `use`, and WindowOfJob by the
            // request key, so both must be set for a started file.
            state->HandleWord(kWordOpened) = 1;
            state->use = PLAYBACK_KIND_LOCAL;
            state->HandleWord(kWordRequestKey) = request.key;
            state->playState = kPlaying;
            std::unique_lock<std::mutex> lock(m_mutex);
            // From here on the worker reports this window's position. StopChannel removes the
            // entry by the same port.
            m_playMap.insert(channel->GetPort(), PlayingWindow{wndNo, request.key});
        }
    }
    // The window's speed carries over to the new file, with no events.
    StepChannel(wndNo, double(state->speed.load()) / kNormalPlaySpeed);
    return started;
}

void CPlaybackHandle::StepChannel(int wndNo, double factor)
{
    CDecodeChannel* channel = PlaybackChannel(wndNo);
    if (!channel)
        return;
    // For a window at four times normal speed the factor is 4: the first loop runs for steps 1 and
    // 2, two calls of Fast, and the second not at all. A factor of 0.25 gives two calls of Slow,
    // and 1 gives none. The factor must be above 0, since the second loop divides by it.
    for (int step = 1; step < factor; step *= 2)
        channel->Fast(0);
    for (int step = 1; step < 1.0 / factor; step *= 2)
        channel->Slow(0);
}

void CPlaybackHandle::OnFileEnd(int32_t port)
{
    const int wndNo = port - kFirstPlaybackPort;
    PlayWndState* state = CMessageHub::Instance()->GetPlaybackWnd(wndNo);
    if (!state || state->use == PLAYBACK_KIND_NONE)
        return;
    // The index is advanced in the store and read back in one locked step. With three files, the
    // end of the last one turns index 2 into 3, which is outside the list, so the window is
    // stopped and nothing more is opened.
    PlaybackRequest next;
    if (!CPlaybackStore::Instance()->UpdateRequest(
            state->HandleWord(kWordRequestKey), [](PlaybackRequest& r) { ++r.rowIndex; }, &next))
        return;
    StopPlayback(wndNo, false);
    if (next.rowIndex < next.rows.size())
        PlaybackByTime(next, 0);
}

bool CPlaybackHandle::PausePlayback(int wndNo, int pause)
{
    PlayWndState* state = CMessageHub::Instance()->GetPlaybackWnd(wndNo);
    CDecodeChannel* channel = PlaybackChannel(wndNo);
    // A window with no local playback is left alone and still counts as success.
    if (!state || state->use != PLAYBACK_KIND_LOCAL || !channel)
        return true;
    channel->Pause(pause != 0);
    if (pause) {
        // While this state is set StepSpeed refuses, so the stored speed and the player's pace
        // cannot drift apart during a pause.
        state->playState = kPaused;
    } else {
        // The player keeps its pace across a pause: bring it back to the
        // normal speed that the window now reports.
        StepChannel(wndNo, double(kNormalPlaySpeed) / state->speed.load());
        state->ResetSpeed();
        state->playState = kPlaying;
    }
    RaiseSpeed(state->speed);
    return true;
}

bool CPlaybackHandle::StepSpeed(int wndNo, bool faster)
{
    PlayWndState* state = CMessageHub::Instance()->GetPlaybackWnd(wndNo);
    if (!state || (state->use != PLAYBACK_KIND_LOCAL && state->use != PLAYBACK_KIND_REMOTE))
        return false;
    const int32_t speed = state->speed;
    // The bounds are tested before the step, so 4096 may still double to 8192, and the next faster
    // call returns false with no event raised.
    if ((faster ? speed >= kFastestSpeed : speed <= kSlowestSpeed) || state->playState == kPaused)
        return false;
    CDecodeChannel* channel = PlaybackChannel(wndNo);
    if (!channel)
        return false;
    if (faster)
        channel->Fast(0);
    else
        channel->Slow(0);
    // The stored speed changes by the same factor of two as the single step given to the channel.
    // StepChannel later relies on the two matching.
    state->speed = faster ? speed * 2 : speed / 2;
    RaiseSpeed(state->speed);
    return true;
}

bool CPlaybackHandle::FastPlayback(int wndNo)
{
    return StepSpeed(wndNo, true);
}

bool CPlaybackHandle::SlowPlayback(int wndNo)
{
    return StepSpeed(wndNo, false);
}

void CPlaybackHandle::StopPlayback(int wndNo, bool resetSpeed)
{
    PlayWndState* state = CMessageHub::Instance()->GetPlaybackWnd(wndNo);
    if (!state)
        return;
    // An idle window falls through to the default, so stopping twice or stopping a window that
    // never played does nothing.
    switch (state->use) {
    case PLAYBACK_KIND_LOCAL: {
        // The channel is stopped before the state is cleared, and StopChannel waits for a running
        // position report.
        if (CDecodeChannel* channel = PlaybackChannel(wndNo))
            StopChannel(channel);
        state->Reset();
        if (resetSpeed)
            state->ResetSpeed();
        RaiseSpeed(state->speed);
        break;
    }
    case PLAYBACK_KIND_REMOTE: {
        // For a remote window `resetSpeed` is not used. The playback flag tells a download from a
        // played request, and each call clears the window state itself once the key is confirmed.
        const int key = state->HandleWord(kWordRequestKey);
        if (state->playbackFlag)
            StopRemoteDownload(key, 0, 0);
        else
            NextRemoteFile(key, true, 0, 0, 0);
        break;
    }
    default:
        break;
    }
}

void CPlaybackHandle::StopChannel(CDecodeChannel* channel)
{
    channel->StopPreview(0, 0);
    channel->CloseFile(0);
    {
        // This lock is released before m_reportMutex is taken. ReportPositions takes the two in
        // the opposite order, so holding both here could deadlock. The entry goes first, so that a
        // pass starting later no longer sees the window. Callers must not hold a lock that a
        // position callback needs, since the stop waits for it.
        std::unique_lock<std::mutex> lock(m_mutex);
        m_playMap.remove(channel->GetPort());
    }
    // A position report that is running ends before the stop returns.
    std::lock_guard<std::recursive_mutex> reporting(m_reportMutex);
}

// --- position reports and the worker ----------------------------------------

void TESSEL_CALL CPlaybackHandle::WorkerRoutine(void* handle)
{
    static_cast<CPlaybackHandle*>(handle)->WorkerLoop();
}

void TESSEL_CALL CPlaybackHandle::FileEndTrampoline(int32_t port, void* handle)
{
    static_cast<CPlaybackHandle*>(handle)->OnFileEnd(port);
}

void TESSEL_CALL CPlaybackHandle::ConvertProgressTrampoline(int32_t position, int32_t total, void* handle)
{
    static_cast<CPlaybackHandle*>(handle)->OnConvertProgress(position, total);
}

void CPlaybackHandle::WorkerLoop()
{
    // The handle lives until the process ends, and so does its worker.
    for (;;) {
        // The pause comes first, so a new playback or a waiting conversion may take up to about a
        // second, plus the time of the pass, to be noticed.
        QThread::msleep(kWorkerPassMs);
        ReportPositions();
        StartNextConversion();
    }
}

void CPlaybackHandle::ReportPositions()
{
    std::lock_guard<std::recursive_mutex> reporting(m_reportMutex);
    // The callbacks run over a copy, without m_mutex, so a callback can stop or start a playback,
    // which changes the map.
    QMap<int32_t, PlayingWindow> playing;
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        playing = m_playMap;
    }
    for (const PlayingWindow& window : playing) {
        CDecodeChannel* channel = PlaybackChannel(window.wndNo);
        PlaybackRequest request;
        if (!channel || !CPlaybackStore::Instance()->FindRequest(window.key, &request) ||
            !request.positionCallback)
            continue;
        // 0 while the file's first picture is not shown yet (a file just
        // opened, the step to the next one): no position to report.
        const uint32_t played = channel->GetPlayedTime();
        if (played == 0)
            continue;
        request.positionCallback(window.wndNo, played, request.user);
    }
}

// --- AVI conversion -----------------------------------------------------------

void CPlaybackHandle::RaiseConvert(int32_t value, const std::string& source, const std::string& target)
{
    // The paths are passed as raw pointers into the two strings, so these must outlive the call.
    CMessageHub::Instance()->NotifyCaller(EVENT_CAT_VIDEO, EVENT_AVI_PROGRESS, 0, 0, value,
                                          reinterpret_cast<intptr_t>(source.c_str()),
                                          reinterpret_cast<intptr_t>(target.c_str()), 0);
}

void CPlaybackHandle::ConvertH264ToAvi(int value, const QString& source, const QString& target, int value2)
{
    // Length is checked after conversion because the limit counts bytes, not characters: 200
    // characters of two bytes each make 400 bytes and are refused, while exactly 255 bytes pass.
    ConvertTask task{value, Local8Bit(source), Local8Bit(target), value2};
    if (task.source.size() > size_t(kMaxConvertPathBytes) || task.target.size() > size_t(kMaxConvertPathBytes) ||
        task.source.empty() || task.target.empty()) {
        // A cut path would name another file: refused, never shortened.
        RaiseConvert(kConvertNotStarted, task.source, task.target);
        return;
    }
    bool started = false;
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        const int key = m_nextKey++;  // never reused: the running task is removed by its key
        // A task also waits when the converter is idle but older tasks are queued, which keeps the
        // order of arrival. The worker then picks them up.
        const bool startNow = m_queue.empty() && !m_converting;
        // Queued before the converter starts: a conversion that finishes at
        // once finds its task and removes it, so it never runs twice.
        m_queue.emplace(key, task);
        if (!startNow) {
            // Unlocked before the event, so that a listener may call back into the conversion
            // methods.
            lock.unlock();
            RaiseConvert(kConvertWaiting, task.source, task.target);
            return;
        }
        m_currentSource = task.source;
        m_currentTarget = task.target;
        m_currentKey = key;
        m_converting = true;
        // m_mutex stays locked during the call. A progress report from another thread waits in
        // OnConvertProgress until the outcome is settled here.
        started = CDecodeChannelManager::Instance()->ConvertToAvi(
            task.source.c_str(), task.target.c_str(), value2, &CPlaybackHandle::ConvertProgressTrampoline,
            this);
        if (!started) {
            // A refused task is taken back out, otherwise the worker would try it again on its
            // next pass.
            m_queue.erase(key);
            m_converting = false;
            m_currentKey = -1;
        }
    }
    if (!started)
        RaiseConvert(kConvertNotStarted, task.source, task.target);
}

void CPlaybackHandle::StartNextConversion()
{
    ConvertTask task;
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (m_converting || m_queue.empty())
            return;
        // Keys only grow, so the first entry is the oldest. It stays in the queue while it runs,
        // and OnConvertProgress removes it at the end.
        const auto first = m_queue.begin();
        // Copied, because the entry is erased on failure while the event below still needs its
        // paths.
        task = first->second;
        m_currentSource = task.source;
        m_currentTarget = task.target;
        m_currentKey = first->first;
        m_converting = true;
        if (CDecodeChannelManager::Instance()->ConvertToAvi(task.source.c_str(), task.target.c_str(), 1,
                                                            &CPlaybackHandle::ConvertProgressTrampoline, this))
            return;
        // Only this task is dropped. The next one gets its turn on the worker's next pass.
        m_queue.erase(first);
        m_converting = false;
        m_currentKey = -1;
    }
    RaiseConvert(kConvertNotStarted, task.source, task.target);
}

void CPlaybackHandle::OnConvertProgress(int32_t position, int32_t total)
{
    if (total == 0)
        return;  // no progress can be told from it
    int32_t progress;
    if (position < 0) {
        progress = kConvertNotStarted;  // the converter failed and left no file
    } else {
        // 64-bit arithmetic: position × 1000 does not fit 32 bits for long files.
        progress = int32_t(qMin<quint64>(quint64(uint32_t(position)) * 1000u / uint32_t(total), INT32_MAX));
    }
    std::string source, target;
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // Both success and failure end the task and free the converter for the next one. The flag
        // keeps a repeated final report from clearing anything twice.
        if ((progress >= kConvertDone || progress < 0) && m_converting) {
            m_queue.erase(m_currentKey);
            m_currentKey = -1;
            m_converting = false;
        }
        // The paths are kept after the task is removed, so the final event can still name both
        // files.
        source = m_currentSource;
        target = m_currentTarget;
    }
    RaiseConvert(progress, source, target);
}

int CPlaybackHandle::CancelConvert(const QString& source)
{
    const std::string text = Local8Bit(source);
    std::unique_lock<std::mutex> lock(m_mutex);
    // The oldest match is removed, and only one when the same source was queued twice. If it is
    // the running task, m_converting stays set, so the next task waits until the converter reports
    // its end.
    for (auto it = m_queue.begin(); it != m_queue.end(); ++it) {
        if (it->second.source == text) {
            m_queue.erase(it);
            return 1;
        }
    }
    return -1;
}

int CPlaybackHandle::QueuedConversions() const
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return int(m_queue.size());
}

// --- the remote road ------------------------------------------------------------

int CPlaybackHandle::HandleEvent(const ClientMessage& event)
{
    if (event.Code() == MC_PLAYBACK_PROGRESS && event.words[4] == kRemotePosition)
        OnRemoteProgress(event);
    return 0;
}

void CPlaybackHandle::OnRemoteProgress(const ClientMessage& event)
{
    const int32_t mode = event.words[5];
    const int32_t key = event.words[10];
    const int32_t value = event.words[11];
    PlaybackRequest request;
    const bool hasRequest = CPlaybackStore::Instance()->FindRequest(key, &request);
    switch (mode) {
    case kRemoteNextFile:
        // With three files, index 1 goes on to the next file and index 2 stops the window. The -1
        // asks for a step of one row.
        if (value == kRemoteRequestEnd && hasRequest && WindowOfJob(request.wndNo, key))
            NextRemoteFile(key, request.rowIndex + 1 >= request.rows.size(), -1, 0, 0);
        break;
    case kRemoteStopAtEnd:
        // Here the window is not checked: the request must exist and have its first flag set.
        if (hasRequest && request.flags[0] && value == kRemoteRequestEnd)
            StopRemoteSession(key);
        break;
    case kRemoteDownload: {
        DownloadEntry download;
        if (value == kRemoteDownloadEnd && CPlaybackStore::Instance()->FindDownload(key, &download) &&
            WindowOfJob(download.wndNo, key))
            StopRemoteDownload(key, 0, 0);
        break;
    }
    default:
        break;
    }
}

bool CPlaybackHandle::NextRemoteFile(int key, bool stop, int index, int value, int flag)
{
    PlaybackRequest request;
    PlayWndState* state =
        CPlaybackStore::Instance()->FindRequest(key, &request) ? WindowOfJob(request.wndNo, key) : nullptr;
    if (!state)
        return false;
    // The stop is posted for the current file before the state or the row index changes, and ahead
    // of the start message below.
    PostRemote(MC_PLAYBACK_STOP, key, kRemoteNextFile,
               {{6, flag}, {10, stop ? 1 : 0}, {11, value}, {12, request.wndNo}});
    if (stop) {
        state->Reset();
        return true;
    }
    // The updated copy replaces `request`, so the row read below is that of the new index.
    CPlaybackStore::Instance()->UpdateRequest(
        key,
        [index](PlaybackRequest& r) {
            if (index == -1)
                ++r.rowIndex;
            else
                r.rowIndex = index;
        },
        &request);
    // Only a step to the following file resets the speed and fills in the file's size and times.
    // With an explicit index these stay as they are.
    if (index == -1) {
        state->ResetSpeed();
        if (request.rowIndex >= 0 && request.rowIndex < request.rows.size()) {
            const RecordFileRow& row = request.rows.at(request.rowIndex);
            state->HandleWord(kWordFileSize) = int32_t(row.FileSize);
            state->HandleWord(kWordFileStart) = int32_t(row.StartTime);
            state->HandleWord(kWordFileEnd) = int32_t(row.EndTime);
        }
        RaiseSpeed(kNormalPlaySpeed);
    }
    PostRemote(MC_PLAYBACK_START, key, kRemoteNextFile, {{10, 1}});
    return true;
}

bool CPlaybackHandle::StopRemoteDownload(int key, int value, int flag)
{
    DownloadEntry download;
    PlayWndState* state =
        CPlaybackStore::Instance()->FindDownload(key, &download) ? WindowOfJob(download.wndNo, key) : nullptr;
    if (!state)
        return false;
    PostRemote(MC_PLAYBACK_STOP, key, kRemoteDownload, {{6, flag}, {7, -1}, {11, value}, {12, download.wndNo}});
    state->Reset();
    std::unique_lock<std::mutex> lock(m_mutex);
    // Kept from falling below zero.
    m_remoteCount = qMax(0, m_remoteCount - 1);
    return true;
}

void CPlaybackHandle::StopRemoteSession(int key)
{
    PostRemote(MC_PLAYBACK_STOP, key, kRemoteStopAtEnd, {});
}
