#pragma once
// One open port: a stream fed by its caller or a recording file, decoded and
// shown by a thread of its own while it plays.

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "FrameReader.h"
#include "Picture.h"
#include "Render.h"

namespace tovarin {

class Port : public std::enable_shared_from_this<Port> {
public:
    enum class Kind { Stream, File };

    static std::shared_ptr<Port> NewStream(uint32_t capacity);
    // Null with `error` set when the file cannot be read or holds no video.
    static std::shared_ptr<Port> NewFile(const std::string& path, int* error);
    ~Port();
    Port(const Port&) = delete;
    Port& operator=(const Port&) = delete;

    Kind kind() const { return m_kind; }

    // Called on the port's thread each time the file has played to its end.
    void SetEndNotifier(std::function<void()> notifier) { m_endNotifier = std::move(notifier); }
    // True once per end reached, until taken.
    bool TakeFileEnd() { return m_endPending.exchange(false); }
    bool FileEndPending() const { return m_endPending.load(); }

    // The calls below return a Tovarin_Error.
    // Copies the bytes once into a buffer of the queue.
    int Input(const uint8_t* data, uint32_t length);
    // Queues the caller's bytes, held until release(hold) (Tovarin_InputDataHeld).
    // With `deferWake` the thread is woken by WakeDeferred on this thread.
    int InputHeld(const uint8_t* data, uint32_t length, Tovarin_ReleaseCallback release, void* hold,
                  bool deferWake);
    // Wakes the ports whose wake-up this thread deferred; returns how many.
    static int WakeDeferred();
    int SetStreamMode(int mode);
    int Play(uintptr_t window);
    // Returns once the port's thread has ended.
    void Stop();
    int Pause(bool pause);
    int ChangeSpeed(int step);
    int SetPosition(float position);
    float Position() const;
    uint32_t PlayedTime() const { return uint32_t(m_shownTimeMs.load() / 1000); }
    void PictureSize(int32_t* width, int32_t* height) const;
    int DisplayedFrames() const { return m_shownFrames.load(); }
    Tovarin_ShownTimes ShownTimes() const;
    void SetColor(const ColorSettings& color);
    ColorSettings Color() const;
    int SetRegion(const Tovarin_Rect* rect, bool enable);
    int Snapshot(const std::string& path);
    int StartRecord(const std::string& path);
    int StopRecord();
    void Refresh();
    void ClearDisplay();
    void ResetSource();
    int SourceRemain() const;
    void ResetDecoder();

    int32_t number = -1;  // the port's number, set before it is published
    std::atomic<bool> sound{false};
    std::atomic<bool> talkSound{false};
    std::atomic<uint16_t> volume{0xFFFF};
    std::atomic<int> options{0};

private:
    struct Worker;
    enum class Wait { Due, Stop, Seek, Repace };

    explicit Port(Kind kind) : m_kind(kind) {}
    void Run(std::unique_ptr<RenderTarget> target);
    // Takes the control requests; false when the thread must end.
    bool TakeControl(Worker& w, std::unique_lock<std::mutex>& lock);
    // `taken` (when given) is set under the lock once the buffer is queued.
    int Enqueue(BufferPtr buffer, const uint8_t* data, uint32_t length, bool deferWake, bool* taken);
    void RunStream(Worker& w);
    void RunFile(Worker& w);
    void DecodeStreamUnit(Worker& w, const Unit& unit);
    void PlaySoundUnit(Worker& w, const Unit& unit);
    void ShowFilePictures(Worker& w);
    Wait WaitUntil(std::chrono::steady_clock::time_point due, uint64_t epoch);
    void Present(Worker& w, const AVFrame* picture, int64_t timeMs, int64_t index);
    // The target's word that a picture went to the window (any thread).
    void PictureShown(int64_t shownNs, int64_t stamp);

    const Kind m_kind;
    std::function<void()> m_endNotifier;

    std::mutex m_control;  // serialises Play and Stop
    std::thread m_thread;

    mutable std::mutex m_mutex;  // everything below up to the atomics
    std::condition_variable m_wake;
    bool m_running = false;
    bool m_stop = false;
    bool m_paused = false;
    bool m_targetChanged = false;
    std::unique_ptr<RenderTarget> m_newTarget;
    bool m_refresh = false, m_clear = false, m_resetDecoder = false, m_resetSource = false;
    uint64_t m_paceEpoch = 0;  // changes when the pace must restart from now
    int m_speedStep = 0;       // -3..3: 1/8 .. 8 times
    int64_t m_seekTo = -1;
    ColorSettings m_color;
    Tovarin_Rect m_region{};
    bool m_regionOn = false;
    // stream
    uint32_t m_capacity = 0;
    int m_streamMode = TOVARIN_STREAM_REALTIME;
    struct Queued {
        BufferPtr buffer;
        const uint8_t* data;
        uint32_t size;
    };
    std::vector<Queued> m_queue;
    uint64_t m_queuedBytes = 0;
    // file
    std::string m_path;
    int m_fd = -1;
    RecordingIndex m_index;
    std::vector<int64_t> m_keys;  // indices of key frames

    std::atomic<int32_t> m_width{0}, m_height{0};
    std::atomic<int64_t> m_shownTimeMs{0};
    std::atomic<int64_t> m_shownIndex{-1};
    std::atomic<int64_t> m_nextIndex{0};
    std::atomic<bool> m_atEnd{false};
    std::atomic<bool> m_endPending{false};
    std::atomic<int> m_shownFrames{0};
    std::atomic<size_t> m_readerPending{0};

    mutable std::mutex m_pictureMutex;  // the last picture and the times of the pictures shown
    FramePtr m_lastPicture;
    Tovarin_ShownTimes m_shownTimes{};

    std::mutex m_recordMutex;
    FILE* m_record = nullptr;
};

}  // namespace tovarin
