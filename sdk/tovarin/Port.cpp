/*
 * Plays video from blocks handed in by a caller or from an indexed recording, on one thread per
 * port. Callers mostly leave requests in fields under m_mutex and signal m_wake; the port's thread
 * picks them up in TakeControl and keeps its decoder, reader, target and pacing in Worker, so
 * those need no lock. Stream bytes go through Enqueue, the reader and the decoder to Present; file
 * frames are read by index and paced in ShowFilePictures. m_pictureMutex guards the last picture
 * and its timing, m_recordMutex the recording file, and m_control keeps Play and Stop apart.
 */
#include "Port.h"

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <new>

#include "PrivateFrame.h"
#include "Sound.h"

namespace tovarin {

using Clock = std::chrono::steady_clock;

namespace {

// Stands in as the picture time when a stream has given no key-frame time. Pacing uses the steady
// Clock instead, which does not jump when the system time is set.
int64_t WallClockMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Frames that arrive later than this behind their pace restart the pace
// instead of being rushed out.
constexpr auto kMaxLag = std::chrono::milliseconds(500);

}  // namespace

// State that only the port's thread touches.
struct Port::Worker {
    // Reset on a seek or on request; after that, a stream must also wait for a key unit, see
    // needKey.
    H264Decoder decoder;
    SoundDecoder sound;
    std::vector<int16_t> samples;
    ColorAdjuster colour;
    std::unique_ptr<RenderTarget> target;
    // Holds bytes of blocks already taken from the queue. They still count against the port's
    // capacity through m_readerPending.
    FrameReader reader;
    // While true, stream units are dropped until one is marked as key, since the decoder cannot
    // start in the middle of a group.
    bool needKey = true;
    // stream timing
    int64_t keyTime = 0;  // seconds, from the last key-frame header
    // Video units since the last header, dropped ones included, so that the computed time stays
    // right when decoding starts late. Sound units do not count.
    uint32_t sinceKey = 0;
    int frameRate = 25;
    // When the next picture of a buffered stream is due. The clock's zero lies far in the past, so
    // the first picture restarts the pace at the present time.
    Clock::time_point nextShow{};
    // file pacing
    int64_t next = 0;
    // The file's end has been reached and its last pictures are out. Only a seek clears it.
    bool drained = false;
    // The picture anchorIndex was due at anchorTime; later due times are counted from this pair,
    // so rounding and small delays do not add up from picture to picture.
    Clock::time_point anchorTime{};
    int64_t anchorIndex = 0;
    // The m_paceEpoch the anchor belongs to. The all-ones value matches no real epoch, which
    // forces a new anchor at the next picture.
    uint64_t epoch = ~uint64_t(0);
};

// The port must be owned by a shared_ptr, because Enqueue lists it through weak_from_this.
std::shared_ptr<Port> Port::NewStream(uint32_t capacity)
{
    std::shared_ptr<Port> port(new Port(Kind::Stream));
    port->m_capacity = capacity;
    return port;
}

// Returns null with *error set on failure; on success *error is left alone. m_index and m_keys are
// filled before the port has a thread and are not changed afterwards in this file, so both sides
// read them without a lock.
std::shared_ptr<Port> Port::NewFile(const std::string& path, int* error)
{
    std::shared_ptr<Port> port(new Port(Kind::File));
    std::string why;
    if (!IndexRecording(path, port->m_index, &why)) {
        *error = why == "no video frames" ? TOVARIN_ERR_FORMAT : TOVARIN_ERR_OPEN_FILE;
        return nullptr;
    }
    port->m_fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (port->m_fd < 0) {
        *error = TOVARIN_ERR_OPEN_FILE;
        return nullptr;
    }
    port->m_path = path;
    // Frame numbers are added in rising order, which the binary searches in SetPosition and
    // RunFile rely on.
    for (size_t i = 0; i < port->m_index.frames.size(); ++i)
        if (port->m_index.frames[i].key)
            port->m_keys.push_back(int64_t(i));
    // With 0 as the first entry, upper_bound can never return begin() for a frame number of 0 or
    // more, so stepping back one entry is valid even if the recording does not open with a key
    // frame.
    if (port->m_keys.empty() || port->m_keys.front() != 0)
        port->m_keys.insert(port->m_keys.begin(), 0);
    return port;
}

Port::~Port()
{
    // The thread must be joined before the descriptor is closed, since RunFile reads from it, and
    // before the members go, since the target's callback holds this port's address.
    Stop();
    StopRecord();
    if (m_fd >= 0)
        ::close(m_fd);
}

// --- caller side ---------------------------------------------------------------

namespace {

static_assert(TOVARIN_INPUT_PADDING >= AV_INPUT_BUFFER_PADDING_SIZE, "a held block pads what the decoder reads");

// Travels with a caller's block as the opaque pointer of its AVBuffer, and lives until the last
// reference to that buffer is dropped.
struct Held {
    Tovarin_ReleaseCallback release;
    void* hold;
    bool taken = false;  // set under the port's lock once queued
};

// Runs on whichever thread drops the last reference. In ResetSource that happens with m_mutex
// held, so the release callback must not call back into the port.
void ReleaseHeld(void* opaque, uint8_t*)
{
    Held* held = static_cast<Held*>(opaque);
    if (held->taken)
        held->release(held->hold);  // refused bytes stay the caller's
    delete held;
}

// The ports whose wake-up this thread deferred.
thread_local std::vector<std::weak_ptr<Port>> t_deferred;

}  // namespace

// Copies the bytes, so the caller may reuse its memory on return. A failed allocation is reported
// like a full queue.
int Port::Input(const uint8_t* data, uint32_t length)
{
    if (m_kind != Kind::Stream)
        return TOVARIN_ERR_NOT_OPEN;
    if (!data || length == 0)
        return TOVARIN_ERR_ARGUMENT;
    BufferPtr buffer = CopyToBuffer(data, length);
    if (!buffer)
        return TOVARIN_ERR_BUFFER_FULL;
    // Taken before the call, because the buffer may be moved from before the other arguments are
    // evaluated.
    const uint8_t* at = buffer->data;
    return Enqueue(std::move(buffer), at, length, false, nullptr);
}

// Queues the caller's own memory without copying. On TOVARIN_OK the block and
// TOVARIN_INPUT_PADDING readable bytes after it must stay in place until release is called; on an
// error release is not called. With deferWake the port's thread is not signalled until
// WakeDeferred runs on this same thread.
int Port::InputHeld(const uint8_t* data, uint32_t length, Tovarin_ReleaseCallback release, void* hold,
                    bool deferWake)
{
    if (m_kind != Kind::Stream)
        return TOVARIN_ERR_NOT_OPEN;
    if (!data || length == 0 || !release)
        return TOVARIN_ERR_ARGUMENT;
    Held* held = new (std::nothrow) Held{release, hold};
    if (!held)
        return TOVARIN_ERR_BUFFER_FULL;
    BufferPtr buffer(av_buffer_create(const_cast<uint8_t*>(data), size_t(length) + TOVARIN_INPUT_PADDING,
                                      &ReleaseHeld, held, AV_BUFFER_FLAG_READONLY));
    if (!buffer) {
        // When av_buffer_create fails it does not call the free callback, so the record is deleted
        // here.
        delete held;
        return TOVARIN_ERR_BUFFER_FULL;
    }
    return Enqueue(std::move(buffer), data, length, deferWake, &held->taken);
}

// Common end of Input and InputHeld. `data` must point into `buffer`, whose reference keeps the
// bytes alive in the queue and beyond.
int Port::Enqueue(BufferPtr buffer, const uint8_t* data, uint32_t length, bool deferWake, bool* taken)
{
    {
        // The recording gets the bytes as they came.
        std::lock_guard<std::mutex> lock(m_recordMutex);
        // Under its own mutex, so that a slow disk write does not hold up the port's thread, which
        // needs m_mutex.
        if (m_record)
            std::fwrite(data, 1, length, m_record);
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Bytes the reader still holds count as well. With a capacity of 1000, 600 queued and 300
        // in the reader, a block of 100 just fits and one of 200 is refused.
        if (m_queuedBytes + m_readerPending.load() + length > m_capacity)
            return TOVARIN_ERR_BUFFER_FULL;  // the buffer goes (released) on return
        // Set before the block is queued and under the lock: once the lock is free, the port's
        // thread may use up the block and run ReleaseHeld.
        if (taken)
            *taken = true;
        m_queue.push_back({std::move(buffer), data, length});
        m_queuedBytes += length;
        if (!deferWake) {
            m_wake.notify_all();
            return TOVARIN_OK;
        }
    }
    // Once per port and round; by owner, which stays unique while listed.
    std::weak_ptr<Port> self = weak_from_this();
    // Two weak pointers share an owner when neither orders before the other; this works without
    // locking them.
    const auto same = [&](const std::weak_ptr<Port>& p) { return !p.owner_before(self) && !self.owner_before(p); };
    if (std::none_of(t_deferred.begin(), t_deferred.end(), same))
        t_deferred.push_back(std::move(self));
    return TOVARIN_OK;
}

// Ends a round of deferred InputHeld calls and returns how many ports were signalled. The list is
// per thread, so the call must come from the thread that queued the blocks.
int Port::WakeDeferred()
{
    std::vector<std::weak_ptr<Port>> ports;
    // Takes the list over and leaves an empty one, so the next round starts afresh.
    ports.swap(t_deferred);
    int woken = 0;
    for (const std::weak_ptr<Port>& weak : ports) {
        const std::shared_ptr<Port> port = weak.lock();
        if (!port)
            continue;  // closed meanwhile
        // The frames went in under the lock; a wake-up without it cannot be
        // missed by a thread that checked the queue under it.
        port->m_wake.notify_all();
        ++woken;
    }
    return woken;
}

int Port::SetStreamMode(int mode)
{
    if (m_kind != Kind::Stream)
        return TOVARIN_ERR_NOT_OPEN;
    if (mode != TOVARIN_STREAM_REALTIME && mode != TOVARIN_STREAM_BUFFERED)
        return TOVARIN_ERR_ARGUMENT;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_streamMode = mode;
    return TOVARIN_OK;
}

// Starts the thread, or resumes a running port and hands it the new target. Window 0 gives no
// target: a running port then keeps the one it has, and a new thread decodes without display.
int Port::Play(uintptr_t window)
{
    std::lock_guard<std::mutex> control(m_control);
    std::unique_ptr<RenderTarget> target;
    if (window != 0) {
        int error = TOVARIN_OK;
        // Made before m_mutex is taken, so a playing port is not held up meanwhile. A failure
        // returns here with the port's state unchanged.
        target = CreateRenderTarget(
            window, [this](int64_t shownNs, int64_t stamp) { PictureShown(shownNs, stamp); }, &error);
        if (!target)
            return error;
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_paused = false;
        // A new epoch makes the pacing start from the next picture; otherwise the time spent
        // paused would count as delay.
        ++m_paceEpoch;
        if (m_running) {
            if (target) {
                m_newTarget = std::move(target);
                m_targetChanged = true;
            }
            m_wake.notify_all();
            return TOVARIN_OK;
        }
        m_running = true;
        m_stop = false;
    }
    m_thread = std::thread(&Port::Run, this, std::move(target));
    pthread_setname_np(m_thread.native_handle(), "tovarin-port");
    return TOVARIN_OK;
}

// Ends the thread after its current step. Queued stream blocks stay for the next Play. It must not
// be called from the port's own thread, for instance out of m_endNotifier, since a thread cannot
// join itself.
void Port::Stop()
{
    std::lock_guard<std::mutex> control(m_control);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_running)
            return;
        m_stop = true;
        m_wake.notify_all();
    }
    // Joined without m_mutex, which the thread needs to take in order to see m_stop and finish.
    m_thread.join();
    std::lock_guard<std::mutex> lock(m_mutex);
    m_running = false;
    m_stop = false;
    // A target handed over by Play but not yet picked up by the thread would otherwise outlive the
    // stop.
    m_newTarget.reset();
    m_targetChanged = false;
}

int Port::Pause(bool pause)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_paused = pause;
    ++m_paceEpoch;
    m_wake.notify_all();
    return TOVARIN_OK;
}

// Moves the speed by powers of two, within -3 (an eighth) to 3 (eight times). A step beyond that
// is refused and the speed stays. Only file pacing uses the value.
int Port::ChangeSpeed(int step)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const int speed = m_speedStep + step;
    if (speed < -3 || speed > 3)
        return TOVARIN_ERR_LIMIT;
    m_speedStep = speed;
    ++m_paceEpoch;
    m_wake.notify_all();
    return TOVARIN_OK;
}

// Seeks to a key frame, so playback may resume earlier than asked. With 100 frames and key frames
// at 0 and 50, position 0.75 means frame 75 and lands on 50.
int Port::SetPosition(float position)
{
    if (m_kind != Kind::File)
        return TOVARIN_ERR_NOT_OPEN;
    // Written as a negated range so that NaN, which fails every comparison, is refused too.
    if (!(position >= 0.0f && position <= 1.0f))
        return TOVARIN_ERR_ARGUMENT;
    const int64_t total = int64_t(m_index.frames.size());
    // Position 1.0 gives `total`, one past the last frame, hence the limit of total - 1.
    const int64_t target = std::min(total - 1, int64_t(std::floor(double(position) * double(total))));
    // The key frame at or before the target.
    const auto after = std::upper_bound(m_keys.begin(), m_keys.end(), target);
    const int64_t key = *(after - 1);
    std::lock_guard<std::mutex> lock(m_mutex);
    m_seekTo = key;
    m_nextIndex = key;
    // Until a picture from the new place is shown, Position falls back to m_nextIndex.
    m_shownIndex = -1;
    m_atEnd = false;
    m_endPending = false;
    m_wake.notify_all();
    return TOVARIN_OK;
}

// The shown frame's number over the frame count: frame 50 of 200 gives 0.25. The last frame stays
// just below 1, which is reported only once the end is reached.
float Port::Position() const
{
    if (m_kind != Kind::File)
        return 0.0f;
    if (m_atEnd)
        return 1.0f;
    const int64_t shown = m_shownIndex.load();
    const int64_t at = shown >= 0 ? shown : m_nextIndex.load();
    return float(double(at) / double(m_index.frames.size()));
}

void Port::PictureSize(int32_t* width, int32_t* height) const
{
    *width = m_width.load();
    *height = m_height.load();
}

void Port::SetColor(const ColorSettings& color)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_color = color;
}

ColorSettings Port::Color() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_color;
}

// Needs at least 2 units in each direction when enabling; when disabling, `rect` is ignored and
// may be null. The refresh redraws the last picture, so the change shows even while paused.
int Port::SetRegion(const Tovarin_Rect* rect, bool enable)
{
    if (enable && (!rect || rect->right - rect->left < 2 || rect->bottom - rect->top < 2))
        return TOVARIN_ERR_ARGUMENT;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_regionOn = enable;
    if (enable)
        m_region = *rect;
    m_refresh = true;
    m_wake.notify_all();
    return TOVARIN_OK;
}

// Saves the last shown picture whole, without the region but with the colour settings it was shown
// with.
int Port::Snapshot(const std::string& path)
{
    FramePtr picture;
    {
        std::lock_guard<std::mutex> lock(m_pictureMutex);
        // Only a reference is taken under the lock; converting and writing then run without
        // holding up the port's thread.
        if (m_lastPicture)
            picture = RefFrame(m_lastPicture.get());
    }
    if (!picture)
        return TOVARIN_ERR_NO_PICTURE;
    const int width = picture->width, height = picture->height;
    // Rows are rounded up to a multiple of 32 bytes: a width of 100 needs 300 bytes and gets 320.
    const int stride = (width * 3 + 31) & ~31;
    std::vector<uint8_t> bgr(size_t(stride) * size_t(height));
    Scaler scaler;
    if (!scaler.Convert(picture.get(), nullptr, width, height, AV_PIX_FMT_BGR24, bgr.data(), stride, SWS_POINT))
        return TOVARIN_ERR_FORMAT;
    return WriteBmp(path, bgr.data(), stride, width, height) ? TOVARIN_OK : TOVARIN_ERR_WRITE;
}

// Appends to an existing file. If a recording is already running, the new file replaces it, but
// only after it has been opened, so a failed open leaves the old one going.
int Port::StartRecord(const std::string& path)
{
    if (m_kind != Kind::Stream)
        return TOVARIN_ERR_NOT_OPEN;
    FILE* file = std::fopen(path.c_str(), "ab");
    if (!file)
        return TOVARIN_ERR_WRITE;
    std::lock_guard<std::mutex> lock(m_recordMutex);
    if (m_record)
        std::fclose(m_record);
    m_record = file;
    return TOVARIN_OK;
}

int Port::StopRecord()
{
    std::lock_guard<std::mutex> lock(m_recordMutex);
    if (!m_record)
        return TOVARIN_ERR_NOT_OPEN;
    // fclose writes out what stdio still buffers, so a full disk may show up only here.
    const bool ok = std::fclose(m_record) == 0;
    m_record = nullptr;
    return ok ? TOVARIN_OK : TOVARIN_ERR_WRITE;
}

void Port::Refresh()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_refresh = true;
    m_wake.notify_all();
}

void Port::ClearDisplay()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_clear = true;
    m_wake.notify_all();
}

// Empties the queue at once, but the reader belongs to the port's thread and is reset in
// TakeControl. Until then SourceRemain still counts the reader's bytes.
void Port::ResetSource()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_queue.clear();
    m_queuedBytes = 0;
    m_resetSource = true;
    m_wake.notify_all();
}

int Port::SourceRemain() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return int(std::min<uint64_t>(INT32_MAX, m_queuedBytes + m_readerPending.load()));
}

void Port::ResetDecoder()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_resetDecoder = true;
    m_wake.notify_all();
}

// --- the port's thread ---------------------------------------------------------

void Port::Run(std::unique_ptr<RenderTarget> target)
{
    Worker w;
    w.target = std::move(target);
    if (m_kind == Kind::Stream)
        RunStream(w);
    else
        RunFile(w);
    // The target (and its display connection) ends on the thread that used it.
}

// Carries out the callers' requests on the port's thread. Called with `lock` held and returns with
// it held, but releases it around target work, so the caller must check the queue and the pause
// state again afterwards. Returns false when the thread must end.
bool Port::TakeControl(Worker& w, std::unique_lock<std::mutex>& lock)
{
    if (m_stop)
        return false;
    if (m_targetChanged) {
        m_targetChanged = false;
        std::unique_ptr<RenderTarget> old = std::move(w.target);
        w.target = std::move(m_newTarget);
        // Tearing down the old target may take a while and needs no port state, so callers are not
        // blocked meanwhile.
        lock.unlock();
        old.reset();
        lock.lock();
        // Puts the last picture on the new target without waiting for the next one.
        m_refresh = true;
    }
    if (m_resetDecoder) {
        m_resetDecoder = false;
        w.decoder.Reset();
        w.needKey = true;
    }
    if (m_resetSource) {
        m_resetSource = false;
        w.reader.Reset();
        m_readerPending = 0;
    }
    if (m_seekTo >= 0) {
        w.next = m_seekTo;
        m_seekTo = -1;
        // Drops pictures and references from the old position; otherwise they could come out after
        // the seek.
        w.decoder.Reset();
        w.drained = false;
        w.epoch = ~uint64_t(0);  // pace afresh
    }
    const bool clear = m_clear, refresh = m_refresh;
    // Cleared before the lock is released, so a request that arrives during the drawing is kept
    // for the next round.
    m_clear = m_refresh = false;
    if ((clear || refresh) && w.target) {
        lock.unlock();
        if (clear)
            w.target->Clear();
        if (refresh) {
            FramePtr last;
            {
                std::lock_guard<std::mutex> picture(m_pictureMutex);
                if (m_lastPicture)
                    last = RefFrame(m_lastPicture.get());
            }
            std::unique_lock<std::mutex> again(m_mutex);
            const Tovarin_Rect region = m_region;
            const bool regionOn = m_regionOn;
            again.unlock();
            if (last)
                w.target->Show(last.get(), regionOn ? &region : nullptr, std::nullopt);
        }
        lock.lock();
    }
    // Checked again because Stop may have been called while the lock was free.
    return !m_stop;
}

// Takes the whole queue in one swap and decodes it outside the lock, so callers can go on
// queueing. Requests handled by TakeControl wait until the batch is through; only a stop is looked
// for between units.
void Port::RunStream(Worker& w)
{
    std::vector<Queued> blocks;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_wake.wait(lock, [&] {
                return m_stop || m_targetChanged || m_refresh || m_clear || m_resetDecoder || m_resetSource ||
                       (!m_paused && !m_queue.empty());
            });
            if (!TakeControl(w, lock))
                return;
            // The wake-up may have been for a request alone, or ResetSource may have emptied the
            // queue while TakeControl had released the lock.
            if (m_paused || m_queue.empty())
                continue;
            blocks.swap(m_queue);
            // Counted as waiting until the reader has taken it.
            m_readerPending = w.reader.Pending() + m_queuedBytes;
            m_queuedBytes = 0;
        }
        for (Queued& block : blocks)
            w.reader.Push(std::move(block.buffer), block.data, block.size);
        blocks.clear();
        Unit unit;
        while (w.reader.Next(unit)) {
            DecodeStreamUnit(w, unit);
            // Lowered after each unit, which makes room for new input while the batch is still
            // being decoded.
            m_readerPending = w.reader.Pending();
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_stop)
                return;
        }
        m_readerPending = w.reader.Pending();
    }
}

void Port::DecodeStreamUnit(Worker& w, const Unit& unit)
{
    if (unit.kind == Unit::Audio) {
        PlaySoundUnit(w, unit);
        return;
    }
    if (unit.hasHeaderInfo) {
        w.keyTime = unit.time;
        w.sinceKey = 0;
        if (unit.frameRate > 0)
            w.frameRate = unit.frameRate;
    } else {
        ++w.sinceKey;
    }
    if (w.needKey && !unit.key)
        return;
    w.needKey = false;
    // Headers carry whole seconds, so units between them are spread by frame rate: key time 100
    // and the fifth unit after it at 25 per second give 100000 + 5 * 1000 / 25 = 100200 ms. The
    // decoder returns this as the picture's pts.
    const int64_t timeMs =
        w.keyTime > 0 ? w.keyTime * 1000 + int64_t(w.sinceKey) * 1000 / w.frameRate : WallClockMs();
    if (!w.decoder.Send(unit.data, unit.size, timeMs, unit.buffer))
        return;
    while (AVFrame* picture = w.decoder.Receive()) {
        bool buffered;
        uint64_t epoch;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            buffered = m_streamMode == TOVARIN_STREAM_BUFFERED;
            epoch = m_paceEpoch;
        }
        if (buffered) {
            const auto now = Clock::now();
            // A picture 300 ms late is shown at once and the schedule kept, so the following ones
            // catch up; at 600 ms late the schedule restarts from now.
            if (w.nextShow < now - kMaxLag)
                w.nextShow = now;
            // Only a stop abandons the picture. A pause or speed change ends the wait early and
            // the picture is shown right away.
            if (WaitUntil(w.nextShow, epoch) == Wait::Stop)
                return;
            w.nextShow += std::chrono::microseconds(1000000 / w.frameRate);
        }
        Present(w, picture, picture->pts, -1);
    }
}

// Switches and volume are read for each unit, so a change takes effect with the next one. Samples
// are scaled in place before they are delivered.
void Port::PlaySoundUnit(Worker& w, const Unit& unit)
{
    // Sound off: nothing is decoded, nothing reaches the output.
    if (!sound.load() && !talkSound.load())
        return;
    if (!w.sound.Decode(unit.audioCodec, unit.data, unit.size, w.samples))
        return;
    ScaleSamples(w.samples, volume.load());
    DeliverSound(number, w.samples.data(), w.samples.size(), kPrivateAudioRate);
}

// Sleeps until `due` unless a request cuts in; a stop outranks a seek, and a seek a change of
// pace. The condition is tested before sleeping, so requests are noticed even when `due` has
// passed.
Port::Wait Port::WaitUntil(Clock::time_point due, uint64_t epoch)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    Wait result = Wait::Due;
    m_wake.wait_until(lock, due, [&] {
        if (m_stop)
            result = Wait::Stop;
        else if (m_seekTo >= 0)
            result = Wait::Seek;
        else if (m_paused || m_paceEpoch != epoch)
            result = Wait::Repace;
        else
            return false;
        return true;
    });
    return result;
}

// Reads and decodes one frame per round, with its number as pts so that each picture tells which
// frame it is. Past the last frame it drains the decoder and then idles until a seek or a stop.
void Port::RunFile(Worker& w)
{
    w.next = m_nextIndex.load();
    // Playing always starts at a key frame.
    w.next = *(std::upper_bound(m_keys.begin(), m_keys.end(), w.next) - 1);
    std::vector<uint8_t> frame;
    const int64_t total = int64_t(m_index.frames.size());
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            if (!TakeControl(w, lock))
                return;
            const bool idle = m_paused || (w.drained && m_seekTo < 0);
            if (idle) {
                m_wake.wait(lock, [&] {
                    return m_stop || m_seekTo >= 0 || m_targetChanged || m_refresh || m_clear ||
                           (!m_paused && !w.drained);
                });
                continue;
            }
        }
        if (w.next < total) {
            const IndexedFrame& f = m_index.frames[size_t(w.next)];
            // A frame that cannot be read is skipped; the index still moves on, so one bad spot
            // does not stop playback.
            if (ReadFrame(m_fd, f, frame, AV_INPUT_BUFFER_PADDING_SIZE))
                w.decoder.Send(frame.data(), f.size, w.next);
            m_nextIndex = ++w.next;
            ShowFilePictures(w);
        } else {
            w.decoder.SendEnd();
            ShowFilePictures(w);
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                // ShowFilePictures also returns early on a stop or seek, and then the end has not
                // really been reached.
                if (m_stop || m_seekTo >= 0)
                    continue;
                w.drained = true;
                m_atEnd = true;
                m_endPending = true;
            }
            // Called without m_mutex, so the notifier may call functions such as SetPosition that
            // take it.
            if (m_endNotifier)
                m_endNotifier();
        }
    }
}

// Shows the pictures the decoder has ready, each at its due time. Returns early on a stop or seek
// and leaves the rest, which a seek discards by resetting the decoder.
void Port::ShowFilePictures(Worker& w)
{
    const int rate = m_index.frameRate > 0 ? m_index.frameRate : 25;
    while (AVFrame* picture = w.decoder.Receive()) {
        const int64_t index = picture->pts;
        if (index < 0 || index >= int64_t(m_index.frames.size()))
            continue;
        // Goes round again after a pause or a change of pace, with the same picture and freshly
        // read settings.
        for (;;) {
            uint64_t epoch;
            int speed;
            bool paused;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                epoch = m_paceEpoch;
                speed = m_speedStep;
                paused = m_paused;
                if (m_stop || m_seekTo >= 0)
                    return;
            }
            if (paused) {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_wake.wait(lock, [&] { return m_stop || m_seekTo >= 0 || !m_paused; });
                continue;
            }
            const auto now = Clock::now();
            // After a resume, speed change or seek the current picture becomes the anchor and is
            // due at once.
            if (epoch != w.epoch) {
                w.epoch = epoch;
                w.anchorTime = now;
                w.anchorIndex = index;
            }
            // At 25 per second and speed step 1 a frame lasts 20000 us, so the picture 10 frames
            // past the anchor is due 200 ms after it.
            const double frameUs = 1e6 / rate / std::pow(2.0, speed);
            auto due = w.anchorTime + std::chrono::microseconds(int64_t(double(index - w.anchorIndex) * frameUs));
            if (due < now - kMaxLag) {
                w.anchorTime = now;  // the decoder fell behind: no rush to catch up
                w.anchorIndex = index;
                due = now;
            }
            const Wait waited = WaitUntil(due, epoch);
            if (waited == Wait::Stop || waited == Wait::Seek)
                return;
            if (waited == Wait::Repace)
                continue;
            break;
        }
        Present(w, picture, m_index.frames[size_t(index)].timeMs, index);
    }
}

// Shows a picture and publishes its size, time and number. An index of -1 marks a stream picture
// and leaves m_shownIndex alone.
void Port::Present(Worker& w, const AVFrame* picture, int64_t timeMs, int64_t index)
{
    ColorSettings color;
    Tovarin_Rect region;
    bool regionOn;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        color = m_color;
        region = m_region;
        regionOn = m_regionOn;
    }
    FramePtr shown = w.colour.Apply(picture, color);
    if (!shown)
        return;
    // Read from the decoded picture rather than the colour-adjusted one.
    const int64_t stamp = PictureStamp(picture);
    if (w.target)
        w.target->Show(shown.get(), regionOn ? &region : nullptr, stamp);
    else
        PictureShown(MonotonicNs(), stamp);
    m_width = picture->width;
    m_height = picture->height;
    m_shownTimeMs = timeMs;
    if (index >= 0)
        m_shownIndex = index;
    {
        std::lock_guard<std::mutex> lock(m_pictureMutex);
        // Kept after colour adjustment, so a refresh or snapshot repeats what was on screen and
        // does not pick up later colour settings.
        m_lastPicture = std::move(shown);
    }
    m_shownFrames.fetch_add(1);
}

void Port::PictureShown(int64_t shownNs, int64_t stamp)
{
    std::lock_guard<std::mutex> lock(m_pictureMutex);
    ++m_shownTimes.pictures;
    // Zero means that nothing has been shown yet, so the first time is set once and then kept.
    if (m_shownTimes.firstShownNs == 0)
        m_shownTimes.firstShownNs = shownNs;
    m_shownTimes.lastShownNs = shownNs;
    m_shownTimes.lastStamp = stamp;
}

Tovarin_ShownTimes Port::ShownTimes() const
{
    std::lock_guard<std::mutex> lock(m_pictureMutex);
    return m_shownTimes;
}

}  // namespace tovarin
