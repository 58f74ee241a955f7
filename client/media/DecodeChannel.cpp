/*
 * Feeds a device's stream to one port of the Tovarin player and writes the same bytes to a manual
 * and a scheduled recording file. The mode kept by OpenStream or OpenFile decides which later
 * calls reach the player and whether InputData passes blocks on as they are or wraps them in a
 * private frame first. Input comes before recording, and a new file takes over only at a key
 * frame. Both recordings share m_recordMutex, so they can be started, stopped or moved to another
 * channel while data arrives.
 */
#include "DecodeChannel.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QtDebug>

#include "PrivateFrame.h"
#include "tovarin.h"

namespace {

constexpr int64_t kNsPerMs = 1000000;

// Steady time, so setting the system clock neither ends nor prolongs the silence measured in
// IsTakingData.
int64_t SteadyNowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Bytes of the player's live stream buffer; OpenStream takes the first when its smallBuffer
// argument is not zero, else the second.
constexpr uint32_t kSmallStreamBuffer = 1024000;
constexpr uint32_t kStreamBuffer = 7680000;
const uint8_t kDummyHeader[1] = {0};

// Closes a recording file; a failed close is logged with its names.
void CloseRecordFile(FILE*& file, const char* who, const char* what)
{
    if (file && std::fclose(file) != 0)
        qDebug() << who << what << "fclose" << std::strerror(errno);
    // Cleared even after a failed fclose, because the FILE may not be used again in either case.
    file = nullptr;
}

}  // namespace

// --- recording files -------------------------------------------------------------

RecordFileSeries::~RecordFileSeries()
{
    End("~RecordFileSeries");
}

// Puts a file in waiting; Write makes it the current one at the next key frame. The class has no
// lock of its own, so the channel calls it with m_recordMutex held. When the open fails, the files
// already held stay as they were.
bool RecordFileSeries::Begin(const char* path, const char* who)
{
    // Append mode: an existing file keeps its content and grows at the end.
    FILE* file = std::fopen(path, "ab+");
    if (!file) {
        qDebug() << who << path << " fopen error: " << std::strerror(errno);
        return false;
    }
    // A fresh recording gets the full silence time before it counts as stalled. With a file
    // already open the old time stays, so restarting a stalled recording does not make it look
    // alive. This has to be asked before m_next is set.
    if (!IsOpen())
        m_lastWrittenNs = SteadyNowNs();
    // A second start before any key frame replaces the waiting file, while the current one goes on
    // being written.
    CloseRecordFile(m_next, who, "the file that was to take over");
    m_next = file;
    return true;
}

bool RecordFileSeries::End(const char* who)
{
    // Read before the closes, so the answer tells whether there was something to end.
    const bool open = IsOpen();
    CloseRecordFile(m_current, who, "recording file");
    CloseRecordFile(m_next, who, "recording file");
    return open;
}

// Writes one block to the current file. Blocks that arrive before the first key frame are dropped,
// so what is written to a file begins with a picture that decodes without earlier ones.
void RecordFileSeries::Write(const uint8_t* data, size_t length, bool keyFrame)
{
    if (m_next && keyFrame) {
        CloseRecordFile(m_current, "RecordFileSeries", "recording file");
        m_current = m_next;
        m_next = nullptr;
    }
    if (!m_current)
        return;
    // Only a complete write renews the time. On a full disk, for example, the writes fail and
    // IsTakingData turns false once kSilenceMs has passed, though the file is still open.
    if (std::fwrite(data, 1, length, m_current) == length)
        m_lastWrittenNs = SteadyNowNs();
    else
        qDebug() << "CDecodeSoftChannel::InputData fwrite" << std::strerror(errno);
}

bool RecordFileSeries::IsTakingData() const
{
    return IsOpen() && SteadyNowNs() - m_lastWrittenNs <= kSilenceMs * kNsPerMs;
}

// Hands the open files over without closing them, so no data is lost at the change. The target's
// own files are closed first. Source and target must differ, or the files would be closed instead
// of moved; MoveRecordingsTo sees to that.
void RecordFileSeries::MoveTo(RecordFileSeries* target)
{
    target->End("RecordFileSeries::MoveTo");
    target->m_current = m_current;
    target->m_next = m_next;
    target->m_lastWrittenNs = m_lastWrittenNs;
    m_current = nullptr;
    m_next = nullptr;
}

// --- base ----------------------------------------------------------------------

CDecodeChannel::CDecodeChannel() = default;
CDecodeChannel::~CDecodeChannel() = default;

// A zero handle is refused and the earlier window stays set.
bool CDecodeChannel::SetWindowHandle(DecodeWindowHandle handle)
{
    if (handle == 0)
        return false;
    m_hWnd = handle;
    return true;
}

bool CDecodeChannel::Reserved1(int32_t, int32_t, int32_t, int32_t, int32_t)
{
    return false;
}

bool CDecodeChannel::SetDisplayRegion(int32_t, int32_t left, int32_t top, int32_t right, int32_t bottom,
                                      bool enable)
{
    // Checked before anything is stored: a right edge of 8192 passes, 8193 is refused and leaves
    // the old region in place.
    if (left < 0 || top < 0 || right > 8192 || bottom > 8192)
        return false;
    m_regionLeft = left;
    const Tovarin_Rect rect{left, top, right, bottom};
    return Tovarin_SetDisplayRegion(m_port, 0, &rect, 0, enable ? 1 : 0) != 0;
}

void CDecodeChannel::SetPort(int32_t port)
{
    m_port = port;
}

int32_t CDecodeChannel::GetPort()
{
    return m_port;
}

void CDecodeChannel::MoveRecordingsTo(CDecodeChannel* target)
{
    // Moving to itself would lock the same mutex twice.
    if (target == this)
        return;
    // Without a target both recordings end here.
    if (!target) {
        std::lock_guard<std::mutex> lock(m_recordMutex);
        m_manualRecord.End("MoveRecordingsTo");
        m_planRecord.End("MoveRecordingsTo");
        return;
    }
    // Takes both mutexes together without deadlock, even when two channels move their recordings
    // to each other at the same time.
    std::scoped_lock lock(m_recordMutex, target->m_recordMutex);
    m_manualRecord.MoveTo(&target->m_manualRecord);
    // A scheduled recording goes only to a port that may have one. On a port from kRecordablePorts
    // up InputData would not write it and StopRecord would refuse to end it, so it is closed
    // instead.
    if (target->m_port >= 0 && target->m_port < kRecordablePorts)
        m_planRecord.MoveTo(&target->m_planRecord);
    else
        m_planRecord.End("MoveRecordingsTo");
}

void CDecodeChannel::SetDecodeRange(int32_t first, int32_t last)
{
    m_decodeFirst = first;
    m_decodeLast = last;
}

// --- the player channel --------------------------------------------------------

CDecodeSoftChannel::CDecodeSoftChannel() = default;

CDecodeSoftChannel::~CDecodeSoftChannel()
{
    std::lock_guard<std::mutex> lock(m_recordMutex);
    m_planRecord.End("~CDecodeSoftChannel");
    m_manualRecord.End("~CDecodeSoftChannel");
}

// Opens the live stream once; a repeated call on an open channel only changes the mode.
bool CDecodeSoftChannel::OpenStream(int32_t smallBuffer, int32_t mode, int32_t realTime)
{
    m_mode = mode;
    if (m_open)
        return true;
    if (!IsStreamMode(mode))
        return false;
    if (m_port >= kFirstPlaybackPort) {
        m_open = true;  // playback entries never hold a live stream buffer
        return true;
    }
    const uint32_t bytes = smallBuffer ? kSmallStreamBuffer : kStreamBuffer;
    // The open mode is set on a stream that exists, so the second call runs only when the first
    // succeeded.
    m_open = Tovarin_OpenStream(m_port, kDummyHeader, sizeof(kDummyHeader), bytes) &&
             Tovarin_SetStreamOpenMode(m_port, realTime ? TOVARIN_STREAM_REALTIME : TOVARIN_STREAM_BUFFERED);
    return m_open;
}

bool CDecodeSoftChannel::CloseStream(int32_t)
{
    if (!m_open)
        return true;
    // A stream mode closes the player's stream. The modes below make no player call: they only
    // drop the open flag, which mode 3 keeps while m_keepOpen is set, and answer false in both
    // cases.
    if (IsStreamMode(m_mode)) {
        Tovarin_CloseStream(m_port);
        m_open = false;
        return true;
    }
    if (m_mode == 3 && m_keepOpen)
        return false;
    m_open = false;
    return false;
}

bool CDecodeSoftChannel::OpenFile(int32_t, int32_t mode, const char* path)
{
    // Stored before the check, so a refused mode stays in force and the later calls are judged by
    // it.
    m_mode = mode;
    if (!IsStreamMode(mode))
        return false;
    Tovarin_SetPortCallback(m_port, nullptr, this);
    m_open = Tovarin_OpenFile(m_port, path) != 0;
    return m_open;
}

bool CDecodeSoftChannel::CloseFile(int32_t)
{
    if (!IsStreamMode(m_mode))
        return false;
    const bool closed = Tovarin_CloseFile(m_port) != 0;
    // The channel counts as closed even when the player reports a failure.
    m_open = false;
    return closed;
}

bool CDecodeSoftChannel::StartPreview(int32_t)
{
    if (!IsStreamMode(m_mode))
        return false;
    qDebug("CDecodeSoftChannel::StartPreview  Port:%d  m_hWnd:%d  ", m_port.load(), int(m_hWnd));
    if (!Tovarin_Play(m_port, m_hWnd)) {
        qDebug("MOSKET_Play:%d", Tovarin_GetLastError(m_port));
        return false;
    }
    return true;
}

bool CDecodeSoftChannel::StopPreview(int32_t, int32_t)
{
    return IsStreamMode(m_mode) && Tovarin_Stop(m_port) != 0;
}

namespace {
// One source per thread, so a thread that feeds held blocks does not change how other threads feed
// theirs.
thread_local const HeldInputSource* t_heldSource = nullptr;
}

// Sets the held source for this thread until the scope ends, then restores the earlier one, so
// scopes can nest. Only the pointer is kept: the source must outlive the scope, and the scope must
// end on the thread that began it.
ScopedHeldInput::ScopedHeldInput(const HeldInputSource* source) : m_previous(t_heldSource)
{
    t_heldSource = source;
}

ScopedHeldInput::~ScopedHeldInput() { t_heldSource = m_previous; }

// Belongs to the TOVARIN_INPUT_DEFER_WAKE flag that FeedPlayer passes with held blocks.
void WakeHeldInputs() { Tovarin_WakeInputs(); }

// Offers the block as held memory when this thread has a source, else by the plain input call. A
// null from hold also leads to the plain call. Once the player accepts a hold, releasing it is the
// player's task; after a refusal it is released here, and the block is not offered a second time.
bool CDecodeSoftChannel::FeedPlayer(const uint8_t* data, int32_t length)
{
    if (const HeldInputSource* source = t_heldSource) {
        if (void* hold = source->hold(data, length)) {
            if (Tovarin_InputDataHeld(m_port, data, uint32_t(length), source->release, hold,
                                      TOVARIN_INPUT_DEFER_WAKE))
                return true;
            source->release(hold);  // refused: still ours
            return false;
        }
    }
    return Tovarin_InputData(m_port, data, uint32_t(length)) != 0;
}

// The answer tells only how the player took the block: a failed file write does not change it, and
// a port outside the decode range gives true. A block the player refused is still recorded.
bool CDecodeSoftChannel::InputData(int32_t, const uint8_t* data, int32_t length, int32_t frameType)
{
    if (m_inputBlocked || !data || length <= 0)
        return false;
    if (m_mode == 5)
        return InputFramed(data, length, frameType);
    if (!IsPlayerMode(m_mode))
        return false;
    // The device stream is used as delivered. Ports outside the decode range
    // (windows not shown) are not decoded at all; both recordings are
    // written from the stream, whatever is decoded.
    bool result = true;
    if (InDecodeRange())
        result = FeedPlayer(data, length);
    // Locked only after the player has the block, so a slow player call does not hold up starting
    // or stopping a recording.
    std::lock_guard<std::mutex> lock(m_recordMutex);
    // The port is checked again here because SetPort can change it after the recording began.
    const bool plan = m_planRecord.IsOpen() && m_port < kRecordablePorts;
    if (plan || m_manualRecord.IsOpen()) {
        // The block is searched for a key frame only while something records, and once for both
        // files.
        const bool key = IsKeyFrameBlock(data, size_t(length));
        m_manualRecord.Write(data, size_t(length), key);
        if (plan)
            m_planRecord.Write(data, size_t(length), key);
    }
    return result;
}

// Mode 5: puts a private header with the local time and fixed picture values before the frame,
// then feeds and records the result. The decode range is not asked here.
bool CDecodeSoftChannel::InputFramed(const uint8_t* data, int32_t length, int32_t frameType)
{
    const QDateTime now = QDateTime::currentDateTime();
    PrivateFrameInfo info{};
    info.Data = data;
    info.Length = length;
    info.Year = now.date().year();
    info.Month = now.date().month();
    info.Day = now.date().day();
    info.Hour = now.time().hour();
    info.Minute = now.time().minute();
    info.Second = now.time().second();
    info.FrameRate = 25;
    info.Width = 1280;
    info.Height = 720;
    // The buffer is reused for every frame, so two calls on one channel must not overlap. Its
    // content changes with the next frame, which rules out passing it as held input.
    m_framed.resize(PrivateHeaderSize(frameType) + size_t(length));
    WritePrivateFrame(&info, m_framed.data(), frameType, length);
    const bool result = Tovarin_InputData(m_port, m_framed.data(), uint32_t(m_framed.size())) != 0;
    if (m_port >= 0 && m_port <= kLastFramedRecordPort) {
        // The caller's frame type decides here; the data is not searched. Write does nothing for a
        // series without a file.
        const bool key = frameType == PRIVATE_FRAME_KEY;
        std::lock_guard<std::mutex> lock(m_recordMutex);
        m_manualRecord.Write(m_framed.data(), m_framed.size(), key);
        m_planRecord.Write(m_framed.data(), m_framed.size(), key);
    }
    return result;
}

bool CDecodeSoftChannel::OpenSound(int32_t)
{
    return IsPlayerMode(m_mode) && Tovarin_PlaySound(m_port) != 0;
}

bool CDecodeSoftChannel::CloseSound(int32_t)
{
    return IsPlayerMode(m_mode) && Tovarin_StopSound(m_port) != 0;
}

bool CDecodeSoftChannel::CapturePicture(int32_t, const char* path)
{
    return IsStreamMode(m_mode) && Tovarin_Snapshot(m_port, path, TOVARIN_SNAPSHOT_BMP) != 0;
}

bool CDecodeSoftChannel::SetColor(int32_t, int32_t brightness, int32_t contrast, int32_t saturation, int32_t hue)
{
    return IsPlayerMode(m_mode) && Tovarin_SetColor(m_port, 0, brightness, contrast, saturation, hue) != 0;
}

bool CDecodeSoftChannel::GetColor(int32_t, int32_t* brightness, int32_t* contrast, int32_t* saturation,
                                  int32_t* hue)
{
    return IsPlayerMode(m_mode) && Tovarin_GetColor(m_port, 0, brightness, contrast, saturation, hue) != 0;
}

bool CDecodeSoftChannel::Fast(int32_t)
{
    return IsPlayerMode(m_mode) && Tovarin_Fast(m_port) != 0;
}

bool CDecodeSoftChannel::Slow(int32_t)
{
    return IsPlayerMode(m_mode) && Tovarin_Slow(m_port) != 0;
}

// Resuming takes two player calls: the pause is lifted, and only if that worked is play called
// again.
bool CDecodeSoftChannel::Pause(bool pause)
{
    if (!IsPlayerMode(m_mode))
        return false;
    const bool paused = Tovarin_Pause(m_port, pause ? 1 : 0) != 0;
    if (!pause)
        return paused && Tovarin_Play(m_port, 0) != 0;
    return paused;
}

bool CDecodeSoftChannel::SetPlayPos(int32_t, float position)
{
    return IsPlayerMode(m_mode) && Tovarin_SetPlayPos(m_port, position) != 0;
}

float CDecodeSoftChannel::GetPlayPos()
{
    return IsPlayerMode(m_mode) ? Tovarin_GetPlayPos(m_port) : 0.0f;
}

uint32_t CDecodeSoftChannel::GetPlayedTime()
{
    return IsPlayerMode(m_mode) ? Tovarin_GetPlayedTime(m_port) : 0;
}

bool CDecodeSoftChannel::PlayerCall21(int32_t)
{
    return IsPlayerMode(m_mode) && Tovarin_RefreshPlay(m_port) != 0;
}

bool CDecodeSoftChannel::PlayerCall22(int32_t)
{
    return IsPlayerMode(m_mode) && Tovarin_ResetSourceBuffer(m_port) != 0;
}

int32_t CDecodeSoftChannel::PlayerCall23(int32_t, int32_t value)
{
    return IsPlayerMode(m_mode) ? Tovarin_SetOption(m_port, value) : 0;
}

int32_t CDecodeSoftChannel::PlayerCall24()
{
    return IsPlayerMode(m_mode) ? Tovarin_GetSourceBufferRemain(m_port) : 0;
}

bool CDecodeSoftChannel::PlayerCall25(int32_t)
{
    return IsPlayerMode(m_mode) && Tovarin_ClearDisplay(m_port) != 0;
}

bool CDecodeSoftChannel::SetPlayMode(int32_t)
{
    if (!IsPlayerMode(m_mode))
        return false;
    // Both options are sent even if the first is refused; the answer is true only when both were
    // taken.
    const bool first = Tovarin_SetOption(m_port, 3) != 0;
    const bool second = Tovarin_SetOption(m_port, 1) != 0;
    return first && second;
}

bool CDecodeSoftChannel::PlayerCall27(int32_t)
{
    return IsPlayerMode(m_mode) && Tovarin_ResetDecoder(m_port) != 0;
}

bool CDecodeSoftChannel::GetPlayedDateTime(int32_t, int32_t kind, void* out, int32_t size, int32_t* outSize)
{
    if (!IsPlayerMode(m_mode) || kind != 1)
        return false;
    // Filled in before the buffer is checked, so a caller can pass a null buffer to learn the
    // size.
    if (outSize)
        *outSize = 24;
    if (!out || size < 24)
        return false;
    const time_t played = time_t(Tovarin_GetPlayedTime(m_port));
    std::tm tm{};
    localtime_r(&played, &tm);
    // Only the fields that fit into the caller's size are written.
    const int32_t fields[] = {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, 0, tm.tm_hour, tm.tm_min, tm.tm_sec};
    int32_t* words = static_cast<int32_t*>(out);
    // A size of 24 covers six words, up to the minute; the second is the seventh and needs 28.
    // Word 3 is skipped and keeps the caller's value.
    const size_t count = std::min(sizeof(fields) / sizeof(fields[0]), size_t(size) / sizeof(int32_t));
    for (size_t i = 0; i < count; ++i)
        if (i != 3)
            words[i] = fields[i];
    return false;
}

bool CDecodeSoftChannel::StartManualRecord(int32_t, const char* path, int32_t)
{
    // Every family's manual file is written from the stream, as the
    // scheduled one is: the player would record only what it decodes.
    if (!m_open || !path || !IsStreamMode(m_mode))
        return false;
    std::lock_guard<std::mutex> lock(m_recordMutex);
    return m_manualRecord.Begin(path, "StartManualRecord");
}

// True also when no manual recording was running, unlike StopRecord, which tells whether one was.
bool CDecodeSoftChannel::StopManualRecord(int32_t)
{
    if (!IsStreamMode(m_mode))
        return false;
    std::lock_guard<std::mutex> lock(m_recordMutex);
    m_manualRecord.End("StopManualRecord");
    return true;
}

bool CDecodeSoftChannel::StartRecord(int32_t, const char* path)
{
    if (!path)
        return false;
    std::lock_guard<std::mutex> lock(m_recordMutex);
    const QString file = QString::fromLocal8Bit(path);
    // For "/rec/cam1/a.dat" this is "/rec/cam1". If only "/rec" exists, this call makes "cam1" and
    // answers false.
    const QString folder = file.left(file.lastIndexOf('/'));
    if (!folder.isEmpty() && !QFileInfo(folder).isDir()) {
        // The first start makes the folder (one level) and fails; the next
        // one opens the file.
        QDir().mkdir(folder);
        return false;
    }
    if (m_port < 0 || m_port >= kRecordablePorts)
        return false;
    // A file already being written goes on until the new one takes over.
    return m_planRecord.Begin(path, "StartRecord");
}

bool CDecodeSoftChannel::StopRecord(int32_t)
{
    std::lock_guard<std::mutex> lock(m_recordMutex);
    if (m_port >= kRecordablePorts)
        return false;
    return m_planRecord.End("StopRecord");
}

// Reports the scheduled recording alone, and only while data reaches it: after more than
// kSilenceMs without a complete write it is false, even with the file open.
bool CDecodeSoftChannel::IsRecording()
{
    std::lock_guard<std::mutex> lock(m_recordMutex);
    return m_planRecord.IsTakingData();
}

bool CDecodeSoftChannel::SetVolume(int32_t, int32_t volume)
{
    // The range is checked before the cast, which would turn 65536 into 0.
    return IsPlayerMode(m_mode) && volume >= 0 && volume <= 0xFFFF &&
           Tovarin_SetVolume(m_port, uint16_t(volume)) != 0;
}

uint16_t CDecodeSoftChannel::GetVolume(int32_t)
{
    return IsPlayerMode(m_mode) ? Tovarin_GetVolume(m_port) : 0;
}

bool CDecodeSoftChannel::GetResolution(int32_t, int32_t* width, int32_t* height)
{
    if (!width || !height)
        return false;
    *width = *height = 0;
    return Tovarin_GetPictureSize(m_port, width, height) != 0;
}

bool CDecodeSoftChannel::Reserved37(int32_t, int32_t, int32_t)
{
    return false;
}

bool CDecodeSoftChannel::SetFileEndCallback(int32_t, DecodeFileEndCallback callback, void* user)
{
    return IsPlayerMode(m_mode) && Tovarin_SetFileEndCallback(m_port, callback, user) != 0;
}

bool CDecodeSoftChannel::SetDecodeCallback(int32_t, DecodeNotifyCallback, void*)
{
    return true;  // accepted and not used: the player reports no decode notices
}
