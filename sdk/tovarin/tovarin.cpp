// The C calls of the player: a table of ports, each empty until opened, and
// the thread that delivers end-of-file callbacks.
#include "tovarin.h"

#include <pthread.h>

#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

#include "Converter.h"
#include "Port.h"
#include "Render.h"
#include "Sound.h"

using tovarin::ColorSettings;
using tovarin::Port;

namespace {

// One entry of the port table; it outlives the ports opened in it. The mutex guards every field
// but lastError, which is atomic so that results can be recorded with or without the lock.
struct Slot {
    std::mutex mutex;
    std::condition_variable idle;  // a callback of the slot has returned
    std::shared_ptr<Port> port;
    Tovarin_FileEndCallback endCallback = nullptr;
    void* endUser = nullptr;
    Tovarin_PortCallback portCallback = nullptr;
    void* portUser = nullptr;
    bool inCallback = false;
    std::atomic<int> lastError{TOVARIN_OK};
};

Slot g_slots[TOVARIN_MAX_PORTS];
// The port that plays talk sound, or -1 for none. It is changed by exchange, so each taker learns
// exactly whom it replaced.
std::atomic<int> g_talkPort{-1};

bool ValidPort(int32_t port) { return port >= 0 && port < TOVARIN_MAX_PORTS; }

// Records the outcome of a call on a port and turns it into the C result.
int Result(int32_t port, int error)
{
    // A number outside the table has no slot to record in; the caller still gets 0.
    if (ValidPort(port))
        g_slots[port].lastError = error;
    return error == TOVARIN_OK ? 1 : 0;
}

// Delivers end-of-file callbacks on a thread of its own, so that a callback
// may stop, close and reopen its port. Started with the first file end.
class Notifier {
public:
    static Notifier& Instance()
    {
        static Notifier notifier;
        return notifier;
    }

    // The flag is set under the mutex so that Run cannot miss it between its test and its wait.
    // Jobs still queued are dropped, but a callback already running is waited for.
    ~Notifier()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
            m_wake.notify_all();
        }
        if (m_thread.joinable())
            m_thread.join();
    }

    // Holds the port weakly, so a queued job does not keep a closed port alive. The first call
    // starts the thread, under the lock, so two posts cannot start two.
    void Post(int32_t port, std::weak_ptr<Port> which)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_stop)
            return;
        if (!m_thread.joinable()) {
            m_thread = std::thread(&Notifier::Run, this);
            pthread_setname_np(m_thread.native_handle(), "tovarin-notify");
        }
        m_queue.push_back({port, std::move(which)});
        m_wake.notify_all();
    }

    // Before the thread starts, m_threadId holds the id of no thread, so this is false for every
    // caller.
    bool OnThread() const { return std::this_thread::get_id() == m_threadId.load(); }

private:
    struct Job {
        int32_t port;
        std::weak_ptr<Port> which;
    };

    // Delivers the jobs one at a time in the order posted, so a slow callback delays those of the
    // other ports.
    void Run()
    {
        m_threadId = std::this_thread::get_id();
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [&] { return m_stop || !m_queue.empty(); });
            if (m_stop)
                return;
            Job job = std::move(m_queue.front());
            m_queue.pop_front();
            // The queue must be unlocked during the delivery. Tovarin_SetFileEndCallback posts
            // while it holds a slot's mutex, and Deliver takes a slot's mutex, so holding both
            // here could deadlock. It also lets the callback cause new posts.
            lock.unlock();
            Deliver(job);
            lock.lock();
        }
    }

    static void Deliver(const Job& job)
    {
        Slot& slot = g_slots[job.port];
        std::unique_lock<std::mutex> lock(slot.mutex);
        // The local reference keeps the port alive during the callback, even if the callback
        // closes it. In the test below TakeFileEnd comes last, so the end is not taken when an
        // earlier condition fails.
        const std::shared_ptr<Port> port = job.which.lock();
        // A port closed (or reopened) since, or no callback yet: the end
        // stays pending for a callback registered later.
        if (!port || slot.port != port || !slot.endCallback || !port->TakeFileEnd())
            return;
        // Copied under the lock, because the callback may replace these fields or close the port
        // while it runs unlocked.
        const Tovarin_FileEndCallback callback = slot.endCallback;
        void* user = slot.endUser;
        // Set in the same locked stretch as the copy, so whoever takes the mutex next either sees
        // the flag or has changed the callback before it was copied.
        slot.inCallback = true;
        lock.unlock();
        callback(job.port, user);
        lock.lock();
        slot.inCallback = false;
        slot.idle.notify_all();
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Job> m_queue;
    std::thread m_thread;
    // Atomic because OnThread reads it without the mutex.
    std::atomic<std::thread::id> m_threadId{};
    bool m_stop = false;
};

// Waits until no callback of the slot runs, unless the caller is that
// callback's own thread.
void WaitForCallbacks(Slot& slot, std::unique_lock<std::mutex>& lock)
{
    // On the notifier's own thread the flag would only clear after the callback returns, so
    // waiting there would never end. The wait releases the slot's mutex, so the slot can change
    // meanwhile.
    if (!Notifier::Instance().OnThread())
        slot.idle.wait(lock, [&] { return !slot.inCallback; });
}

// The open port, or null with the last error set.
std::shared_ptr<Port> Find(int32_t port)
{
    // Returns a shared reference, so the port stays alive through the caller's work even if
    // another thread closes it. An invalid number gives null without recording anything.
    if (!ValidPort(port))
        return nullptr;
    Slot& slot = g_slots[port];
    std::lock_guard<std::mutex> lock(slot.mutex);
    if (!slot.port)
        slot.lastError = TOVARIN_ERR_NOT_OPEN;
    return slot.port;
}

// Puts a finished port into its slot; the number must have been checked already. The caller's
// reference is the only other one, so a port refused as busy goes away when the caller drops it.
int Open(int32_t port, const std::shared_ptr<Port>& opened)
{
    Slot& slot = g_slots[port];
    std::lock_guard<std::mutex> lock(slot.mutex);
    if (slot.port)
        return Result(port, TOVARIN_ERR_BUSY);
    if (opened->kind() == Port::Kind::File) {
        // The port stores this function, so a shared reference in it would make the port own
        // itself and never be freed.
        std::weak_ptr<Port> which = opened;
        opened->SetEndNotifier([port, which] { Notifier::Instance().Post(port, which); });
    }
    // Set before the port enters the slot, so no other call can find it without its number.
    opened->number = port;
    slot.port = opened;
    // Only the end callback is reset: a port callback may be registered before the port opens, and
    // stays.
    slot.endCallback = nullptr;
    slot.endUser = nullptr;
    return Result(port, TOVARIN_OK);
}

// Takes the port out of its slot, waits for a running callback, then stops playing and recording.
// The kind must match, so closing a stream as a file reports that it is not open.
int Close(int32_t port, Port::Kind kind)
{
    if (!ValidPort(port))
        return 0;
    Slot& slot = g_slots[port];
    std::shared_ptr<Port> closing;
    {
        std::unique_lock<std::mutex> lock(slot.mutex);
        if (!slot.port || slot.port->kind() != kind)
            return Result(port, TOVARIN_ERR_NOT_OPEN);
        // Emptying the slot first makes new calls fail with not open, and makes queued jobs for
        // this port do nothing, since Deliver compares the slot's port with its own.
        closing = std::move(slot.port);
        slot.endCallback = nullptr;
        slot.endUser = nullptr;
        slot.portCallback = nullptr;
        slot.portUser = nullptr;
        WaitForCallbacks(slot, lock);
    }
    if (g_talkPort == port)
        g_talkPort = -1;
    // Done without the slot's mutex, so other calls on the slot are not held up by the stopping.
    // The port itself is freed when the last call still using it returns.
    closing->Stop();
    closing->StopRecord();
    return Result(port, TOVARIN_OK);
}

// Runs a call on the open port and records the error code it returns. The call runs without the
// slot's mutex, so calls on one port from several threads can overlap. If the port is not open,
// Find has recorded that already.
template <typename Call>
int WithPort(int32_t port, Call call)
{
    const std::shared_ptr<Port> p = Find(port);
    if (!p)
        return ValidPort(port) ? 0 : Result(port, TOVARIN_ERR_PORT);
    return Result(port, call(*p));
}

bool ValidColor(int32_t v) { return v >= 0 && v <= TOVARIN_COLOR_MAX; }

}  // namespace

extern "C" {

int Tovarin_OpenStream(int32_t port, const uint8_t* header, uint32_t headerLength, uint32_t bufferBytes)
{
    if (!ValidPort(port))
        return 0;
    // A null header is accepted as long as its length is 0.
    if (bufferBytes == 0 || (headerLength > 0 && !header))
        return Result(port, TOVARIN_ERR_ARGUMENT);
    return Open(port, Port::NewStream(bufferBytes));
}

int Tovarin_SetStreamOpenMode(int32_t port, int32_t mode)
{
    return WithPort(port, [&](Port& p) { return p.SetStreamMode(mode); });
}

int Tovarin_CloseStream(int32_t port)
{
    return Close(port, Port::Kind::Stream);
}

int Tovarin_InputData(int32_t port, const uint8_t* data, uint32_t length)
{
    return WithPort(port, [&](Port& p) { return p.Input(data, length); });
}

int Tovarin_InputDataHeld(int32_t port, const uint8_t* data, uint32_t length, Tovarin_ReleaseCallback release,
                          void* hold, int32_t flags)
{
    return WithPort(port, [&](Port& p) {
        // Only this bit of the flags is looked at; others are ignored.
        return p.InputHeld(data, length, release, hold, (flags & TOVARIN_INPUT_DEFER_WAKE) != 0);
    });
}

int Tovarin_WakeInputs(void) { return Port::WakeDeferred(); }

int Tovarin_OpenFile(int32_t port, const char* path)
{
    if (!ValidPort(port))
        return 0;
    if (!path || !*path)
        return Result(port, TOVARIN_ERR_ARGUMENT);
    // Avoids opening the file for a busy port. Another thread may still take the slot after this
    // test, so Open tests again under the lock. On an empty slot Find records not open, which the
    // result of this call then replaces.
    if (Find(port))
        return Result(port, TOVARIN_ERR_BUSY);
    int error = TOVARIN_OK;
    auto opened = Port::NewFile(path, &error);
    if (!opened)
        return Result(port, error);
    return Open(port, opened);
}

int Tovarin_CloseFile(int32_t port)
{
    return Close(port, Port::Kind::File);
}

// Needs no open port. The registration lasts until it is replaced or the port closes.
int Tovarin_SetPortCallback(int32_t port, Tovarin_PortCallback callback, void* user)
{
    if (!ValidPort(port))
        return 0;
    Slot& slot = g_slots[port];
    std::lock_guard<std::mutex> lock(slot.mutex);
    slot.portCallback = callback;
    slot.portUser = user;
    return Result(port, TOVARIN_OK);
}

int Tovarin_SetFileEndCallback(int32_t port, Tovarin_FileEndCallback callback, void* user)
{
    if (!ValidPort(port))
        return 0;
    Slot& slot = g_slots[port];
    std::unique_lock<std::mutex> lock(slot.mutex);
    if (!slot.port || slot.port->kind() != Port::Kind::File)
        return Result(port, TOVARIN_ERR_NOT_OPEN);
    // After the return, the replaced callback no longer runs, so its user data can be released,
    // unless this was called from within a callback.
    WaitForCallbacks(slot, lock);
    slot.endCallback = callback;
    slot.endUser = user;
    // An end reached before the callback came is delivered now.
    if (callback && slot.port->FileEndPending())
        Notifier::Instance().Post(port, slot.port);
    return Result(port, TOVARIN_OK);
}

int Tovarin_Play(int32_t port, uintptr_t window)
{
    return WithPort(port, [&](Port& p) { return p.Play(window); });
}

// Ends playing but leaves the port open, with its callbacks still registered.
int Tovarin_Stop(int32_t port)
{
    const int result = WithPort(port, [](Port& p) {
        p.Stop();
        return TOVARIN_OK;
    });
    if (result) {
        // A file end that the stop overtook is not reported any more.
        Slot& slot = g_slots[port];
        // Deliver takes the end under this same mutex. Either it came first, and its callback is
        // waited for below, or it finds the end taken and reports nothing.
        std::unique_lock<std::mutex> lock(slot.mutex);
        if (slot.port)
            slot.port->TakeFileEnd();
        WaitForCallbacks(slot, lock);
    }
    return result;
}

// Holds the outcome of the last call that recorded one, so a later success replaces an error. An
// invalid number gets its error here directly, since no slot could store it.
int Tovarin_GetLastError(int32_t port)
{
    return ValidPort(port) ? g_slots[port].lastError.load() : TOVARIN_ERR_PORT;
}

int Tovarin_Pause(int32_t port, int32_t pause)
{
    return WithPort(port, [&](Port& p) { return p.Pause(pause != 0); });
}

int Tovarin_Fast(int32_t port)
{
    return WithPort(port, [](Port& p) { return p.ChangeSpeed(+1); });
}

int Tovarin_Slow(int32_t port)
{
    return WithPort(port, [](Port& p) { return p.ChangeSpeed(-1); });
}

int Tovarin_SetPlayPos(int32_t port, float position)
{
    return WithPort(port, [&](Port& p) { return p.SetPosition(position); });
}

float Tovarin_GetPlayPos(int32_t port)
{
    // A successful read leaves the last error as it was; only a port that is not open changes it.
    // The other calls that use Find directly do the same.
    const auto p = Find(port);
    return p ? p->Position() : 0.0f;
}

uint32_t Tovarin_GetPlayedTime(int32_t port)
{
    const auto p = Find(port);
    return p ? p->PlayedTime() : 0;
}

int Tovarin_PlaySound(int32_t port)
{
    return WithPort(port, [](Port& p) {
        p.sound = true;
        return TOVARIN_OK;
    });
}

int Tovarin_StopSound(int32_t port)
{
    return WithPort(port, [](Port& p) {
        p.sound = false;
        return TOVARIN_OK;
    });
}

// One port at a time plays talk sound.
void SetTalkSound(int32_t port, bool on)
{
    // Accepts the -1 that stands for no talk port, and a port closed in the meantime: both do
    // nothing.
    if (const std::shared_ptr<Port> p = ValidPort(port) ? Find(port) : nullptr)
        p->talkSound = on;
}

int Tovarin_PlayTalkSound(int32_t port)
{
    return WithPort(port, [&](Port& p) {
        // If port 3 has the talk sound and port 5 asks for it, the exchange returns 3, which is
        // switched off before 5 is switched on. A port asking again gets its own number back and
        // is left on.
        const int32_t before = g_talkPort.exchange(port);
        if (before != port)
            SetTalkSound(before, false);
        p.talkSound = true;
        return TOVARIN_OK;
    });
}

// Returns 1 only when a port had the talk sound, even if that port has closed since. No last error
// is recorded, as the call names no port.
int Tovarin_StopTalkSound(void)
{
    const int32_t port = g_talkPort.exchange(-1);
    SetTalkSound(port, false);
    return port >= 0 ? 1 : 0;
}

int Tovarin_SetSoundSink(Tovarin_SoundSink sink, void* user)
{
    tovarin::SetSoundSink(sink, user);
    return 1;
}

int Tovarin_SetVolume(int32_t port, uint16_t volume)
{
    return WithPort(port, [&](Port& p) {
        p.volume = volume;
        return TOVARIN_OK;
    });
}

uint16_t Tovarin_GetVolume(int32_t port)
{
    const auto p = Find(port);
    return p ? p->volume.load() : 0;
}

int Tovarin_SetOption(int32_t port, int32_t option)
{
    return WithPort(port, [&](Port& p) {
        if (option < 0 || option > 15)
            return int(TOVARIN_ERR_ARGUMENT);
        // The option is a bit number from 0 to 15: option 3 adds the value 8. Options set before
        // stay set.
        p.options |= 1 << option;
        return int(TOVARIN_OK);
    });
}

int Tovarin_SetColor(int32_t port, int32_t region, int32_t brightness, int32_t contrast, int32_t saturation,
                     int32_t hue)
{
    return WithPort(port, [&](Port& p) {
        // Everything is checked before anything is applied, so one value out of range leaves all
        // four settings as they were.
        if (region != 0 || !ValidColor(brightness) || !ValidColor(contrast) || !ValidColor(saturation) ||
            !ValidColor(hue))
            return int(TOVARIN_ERR_ARGUMENT);
        p.SetColor(ColorSettings{brightness, contrast, saturation, hue});
        return int(TOVARIN_OK);
    });
}

int Tovarin_GetColor(int32_t port, int32_t region, int32_t* brightness, int32_t* contrast, int32_t* saturation,
                     int32_t* hue)
{
    return WithPort(port, [&](Port& p) {
        if (region != 0 || !brightness || !contrast || !saturation || !hue)
            return int(TOVARIN_ERR_ARGUMENT);
        const ColorSettings c = p.Color();
        *brightness = c.brightness;
        *contrast = c.contrast;
        *saturation = c.saturation;
        *hue = c.hue;
        return int(TOVARIN_OK);
    });
}

// The sizes are zeroed before the port is looked up, so a caller that ignores the result reads 0
// by 0 for a port that is not open.
int Tovarin_GetPictureSize(int32_t port, int32_t* width, int32_t* height)
{
    if (!width || !height)
        return Result(port, TOVARIN_ERR_ARGUMENT);
    *width = *height = 0;
    return WithPort(port, [&](Port& p) {
        p.PictureSize(width, height);
        return TOVARIN_OK;
    });
}

int Tovarin_SetDisplayRegion(int32_t port, int32_t region, const Tovarin_Rect* rect, uintptr_t window,
                             int32_t enable)
{
    return WithPort(port, [&](Port& p) {
        if (region != 0 || window != 0)
            return int(TOVARIN_ERR_ARGUMENT);
        // Edges are measured in units of TOVARIN_REGION_SIZE, not in pixels, and may lie on the
        // limit itself. A null rectangle skips the test and is passed on as null.
        if (rect && (rect->left < 0 || rect->top < 0 || rect->right > TOVARIN_REGION_SIZE || rect->bottom > TOVARIN_REGION_SIZE))
            return int(TOVARIN_ERR_ARGUMENT);
        return p.SetRegion(rect, enable != 0);
    });
}

int Tovarin_Snapshot(int32_t port, const char* path, int32_t format)
{
    return WithPort(port, [&](Port& p) {
        // Arguments are checked after the port is found, so a closed port reports not open even
        // when the path is bad too.
        if (!path || !*path || format != TOVARIN_SNAPSHOT_BMP)
            return int(TOVARIN_ERR_ARGUMENT);
        return p.Snapshot(path);
    });
}

int Tovarin_RefreshPlay(int32_t port)
{
    return WithPort(port, [](Port& p) {
        p.Refresh();
        return TOVARIN_OK;
    });
}

int Tovarin_ClearDisplay(int32_t port)
{
    return WithPort(port, [](Port& p) {
        p.ClearDisplay();
        return TOVARIN_OK;
    });
}

int Tovarin_ResetSourceBuffer(int32_t port)
{
    return WithPort(port, [](Port& p) {
        p.ResetSource();
        return TOVARIN_OK;
    });
}

int Tovarin_GetSourceBufferRemain(int32_t port)
{
    const auto p = Find(port);
    return p ? p->SourceRemain() : 0;
}

int Tovarin_ResetDecoder(int32_t port)
{
    return WithPort(port, [](Port& p) {
        p.ResetDecoder();
        return TOVARIN_OK;
    });
}

int Tovarin_GetDisplayedFrames(int32_t port)
{
    const auto p = Find(port);
    return p ? p->DisplayedFrames() : 0;
}

int Tovarin_GetShownTimes(int32_t port, Tovarin_ShownTimes* times)
{
    const auto p = Find(port);
    if (!times || !p)
        return 0;
    *times = p->ShownTimes();
    return 1;
}

int Tovarin_StartStreamRecord(int32_t port, const char* path, int32_t type)
{
    return WithPort(port, [&](Port& p) {
        if (!path || !*path)
            return int(TOVARIN_ERR_ARGUMENT);
        return p.StartRecord(path);
    });
}

int Tovarin_StopStreamRecord(int32_t port)
{
    return WithPort(port, [](Port& p) { return p.StopRecord(); });
}

// Belongs to no port, so a failure shows only in the result and no last error is recorded.
int Tovarin_ConvertFile(const char* source, const char* target, int32_t kind, Tovarin_ConvertProgress progress,
                        void* user)
{
    if (!source || !target || kind != TOVARIN_CONVERT_AVI)
        return 0;
    return tovarin::StartConversion(source, target, progress, user) == TOVARIN_OK ? 1 : 0;
}

int Tovarin_SinkSetSize(uintptr_t window, int32_t width, int32_t height)
{
    // Both limits are inclusive: 0 and 8192 are accepted.
    if (width < 0 || height < 0 || width > 8192 || height > 8192)
        return 0;
    tovarin::SinkRegistry::SetSize(window, width, height);
    return 1;
}

int Tovarin_SinkFrameCount(uintptr_t window)
{
    return tovarin::SinkRegistry::FrameCount(window);
}

// Copies the sink's last picture out. Width and height are written even when the buffer is null or
// too small, so a first call without a buffer tells the size, though it returns 0. A new picture
// may arrive between the two calls, so the second can still find the buffer too small.
int Tovarin_SinkLastPicture(uintptr_t window, uint8_t* pixels, uint32_t bytes, int32_t* width, int32_t* height)
{
    tovarin::SinkPicture picture;
    if (!tovarin::SinkRegistry::LastPicture(window, picture))
        return 0;
    if (width)
        *width = picture.width;
    if (height)
        *height = picture.height;
    if (!pixels || bytes < picture.pixels.size())
        return 0;
    std::memcpy(pixels, picture.pixels.data(), picture.pixels.size());
    return 1;
}

int Tovarin_SinkRemove(uintptr_t window)
{
    return tovarin::SinkRegistry::Remove(window) ? 1 : 0;
}

}  // extern "C"
