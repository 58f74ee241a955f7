#pragma once
// Decode channels: one port of the stream player each. A channel plays a live
// stream or a recording file into a window handle, controls sound, colour,
// speed and position, takes snapshots and writes the stream it receives to
// recording files.
//
// Stream modes are the device families 0, 1 and 5; player modes are 0 and 1.
// Outside its modes an operation does nothing and returns false (0). The
// first argument of many operations is a word that is not read.

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <vector>

#include <QtGlobal>

#include "TesselTypes.h"

// Native window handle (an X11 window id here).
using DecodeWindowHandle = quintptr;

typedef void(TESSEL_CALL* DecodeFileEndCallback)(int32_t port, void* user);
typedef void(TESSEL_CALL* DecodeNotifyCallback)(int32_t port, int32_t value, void* user);

// Played date and time of GetPlayedDateTime: 32-bit fields.
struct PlayedDateTime {
    int32_t Year;
    int32_t Month;
    int32_t Day;
    int32_t Reserved;
    int32_t Hour;
    int32_t Minute;
    int32_t Second;
};

// Ports of live windows below this number hold a stream of the player;
// playback entries (64 and up) open their "stream" without it.
constexpr int32_t kFirstPlaybackPort = 64;
// Ports whose scheduled recording may open a file (the grid windows).
constexpr int32_t kRecordablePorts = 36;
// Ports whose framed family-5 frames go to the recording files.
constexpr int32_t kLastFramedRecordPort = 40;

// One series of recording files of a channel. A file that is begun takes
// over at the next key frame; until it comes the file before it goes on, so
// every file starts with a key frame and no block is lost between two files
// of a series. The owner guards it.
class RecordFileSeries {
public:
    // The streams' keep-alive time: a series that took nothing for longer is
    // not recording, though its files stay open for the stream's return.
    static constexpr int64_t kSilenceMs = 20000;

    RecordFileSeries() = default;
    ~RecordFileSeries();
    RecordFileSeries(const RecordFileSeries&) = delete;
    RecordFileSeries& operator=(const RecordFileSeries&) = delete;

    // Opens the file that takes over ("ab+"); a file begun before that has
    // not taken over yet is closed. False, and the series as it was, when
    // the file cannot be opened.
    bool Begin(const char* path, const char* who);
    // Closes the file being written and the one waiting; false when neither was open.
    bool End(const char* who);
    bool IsOpen() const { return m_current || m_next; }
    // Open, and a block written within kSilenceMs (or begun within it).
    bool IsTakingData() const;
    // Appends a block to the file being written, after handing over to the
    // waiting file when the block is a key frame.
    void Write(const uint8_t* data, size_t length, bool keyFrame);
    // Gives both files to `target`, whose own are closed first.
    void MoveTo(RecordFileSeries* target);

private:
    FILE* m_current = nullptr;
    FILE* m_next = nullptr;
    int64_t m_lastWrittenNs = 0;  // steady clock: the last block written, or the begin of the series
};

class CDecodeChannel {
public:
    CDecodeChannel();
    virtual ~CDecodeChannel();

    /* 0*/ virtual bool SetWindowHandle(DecodeWindowHandle handle);
    /* 1*/ virtual bool Reserved1(int32_t, int32_t, int32_t, int32_t, int32_t);
    /* 2*/ virtual bool SetDisplayRegion(int32_t, int32_t left, int32_t top, int32_t right, int32_t bottom,
                                         bool enable);
    /* 3*/ virtual bool OpenStream(int32_t smallBuffer, int32_t mode, int32_t realTime) = 0;
    /* 4*/ virtual bool CloseStream(int32_t) = 0;
    /* 5*/ virtual bool OpenFile(int32_t, int32_t mode, const char* path) = 0;
    /* 6*/ virtual bool CloseFile(int32_t) = 0;
    /* 7*/ virtual bool StartPreview(int32_t) = 0;
    /* 8*/ virtual bool StopPreview(int32_t, int32_t) = 0;
    /* 9*/ virtual bool InputData(int32_t, const uint8_t* data, int32_t length, int32_t frameType) = 0;
    /*10*/ virtual bool OpenSound(int32_t) = 0;
    /*11*/ virtual bool CloseSound(int32_t) = 0;
    /*12*/ virtual bool CapturePicture(int32_t, const char* path) = 0;
    /*13*/ virtual bool SetColor(int32_t, int32_t brightness, int32_t contrast, int32_t saturation, int32_t hue) = 0;
    /*14*/ virtual bool GetColor(int32_t, int32_t* brightness, int32_t* contrast, int32_t* saturation,
                                 int32_t* hue) = 0;
    /*15*/ virtual bool Fast(int32_t) = 0;
    /*16*/ virtual bool Slow(int32_t) = 0;
    /*17*/ virtual bool Pause(bool pause) = 0;
    /*18*/ virtual bool SetPlayPos(int32_t, float position) = 0;
    /*19*/ virtual float GetPlayPos() = 0;
    /*20*/ virtual uint32_t GetPlayedTime() = 0;
    /*21*/ virtual bool PlayerCall21(int32_t) = 0;
    /*22*/ virtual bool PlayerCall22(int32_t) = 0;
    /*23*/ virtual int32_t PlayerCall23(int32_t, int32_t value) = 0;
    /*24*/ virtual int32_t PlayerCall24() = 0;
    /*25*/ virtual bool PlayerCall25(int32_t) = 0;
    /*26*/ virtual bool SetPlayMode(int32_t) = 0;
    /*27*/ virtual bool PlayerCall27(int32_t) = 0;
    /*28*/ virtual bool GetPlayedDateTime(int32_t, int32_t kind, void* out, int32_t size, int32_t* outSize) = 0;
    // Recording files (RecordFileSeries): a start while a file is being
    // written cuts the series, the new file taking over at the next key
    // frame; a stop closes both at once.
    /*29*/ virtual bool StartManualRecord(int32_t, const char* path, int32_t recordType) = 0;
    /*30*/ virtual bool StopManualRecord(int32_t) = 0;
    /*31*/ virtual bool StartRecord(int32_t, const char* path) = 0;
    /*32*/ virtual bool StopRecord(int32_t) = 0;
    /*33*/ virtual bool IsRecording() = 0;
    /*34*/ virtual bool SetVolume(int32_t, int32_t volume) = 0;
    /*35*/ virtual uint16_t GetVolume(int32_t) = 0;
    /*36*/ virtual bool GetResolution(int32_t, int32_t* width, int32_t* height) = 0;
    /*37*/ virtual bool Reserved37(int32_t, int32_t, int32_t) = 0;
    /*38*/ virtual bool SetFileEndCallback(int32_t, DecodeFileEndCallback callback, void* user) = 0;
    /*39*/ virtual bool SetDecodeCallback(int32_t, DecodeNotifyCallback callback, void* user) = 0;
    /*40*/ virtual void SetPort(int32_t port);
    /*41*/ virtual int32_t GetPort();

    // A move of the video to another window: the recording files go on in
    // `target` until the files begun there take over at its next key frame.
    // A scheduled file that `target` may not record is closed.
    void MoveRecordingsTo(CDecodeChannel* target);

    // Only ports inside [first, last] hand live data to the player.
    void SetDecodeRange(int32_t first, int32_t last);
    bool IsOpen() const { return m_open; }
    int32_t Mode() const { return m_mode; }
    DecodeWindowHandle WindowHandle() const { return m_hWnd; }

protected:
    static bool IsStreamMode(int32_t mode) { return mode == 0 || mode == 1 || mode == 5; }
    static bool IsPlayerMode(int32_t mode) { return mode == 0 || mode == 1; }
    bool InDecodeRange() const { return m_port >= m_decodeFirst && m_port <= m_decodeLast; }

    bool m_keepOpen = false;  // with mode 3, CloseStream leaves the channel open
    // The module threads set these while the stream thread reads them.
    std::atomic<bool> m_open{false};
    std::atomic<int32_t> m_mode{-1};
    std::atomic<int32_t> m_port{0};
    std::atomic<DecodeWindowHandle> m_hWnd{0};
    std::mutex m_recordMutex;         // guards both recording series
    RecordFileSeries m_manualRecord;  // manual recording
    RecordFileSeries m_planRecord;    // scheduled recording
    std::atomic<int32_t> m_decodeFirst{0};
    std::atomic<int32_t> m_decodeLast{3};
    int32_t m_regionLeft = 0;
};

// A live-stream source that can keep the bytes it delivers alive for the
// player (the device library's hold and release calls). While a
// ScopedHeldInput names one on a thread, CDecodeSoftChannel::InputData there
// hands the player the held bytes instead of a copy and leaves the port's
// wake-up to WakeHeldInputs, which the source calls at the end of its round:
// one wake-up per port and round, not per frame.
struct HeldInputSource {
    void* (TESSEL_CALL* hold)(const uint8_t* data, int32_t length);
    void(TESSEL_CALL* release)(void* hold);
};

class ScopedHeldInput {
public:
    explicit ScopedHeldInput(const HeldInputSource* source);
    ~ScopedHeldInput();
    ScopedHeldInput(const ScopedHeldInput&) = delete;
    ScopedHeldInput& operator=(const ScopedHeldInput&) = delete;

private:
    const HeldInputSource* m_previous;
};

// Wakes the ports that held input on this thread has fed since the last call.
void WakeHeldInputs();

// The channel on the stream player.
class CDecodeSoftChannel : public CDecodeChannel {
public:
    CDecodeSoftChannel();
    ~CDecodeSoftChannel() override;

    bool OpenStream(int32_t smallBuffer, int32_t mode, int32_t realTime) override;
    bool CloseStream(int32_t) override;
    bool OpenFile(int32_t, int32_t mode, const char* path) override;
    bool CloseFile(int32_t) override;
    bool StartPreview(int32_t) override;
    bool StopPreview(int32_t, int32_t) override;
    bool InputData(int32_t, const uint8_t* data, int32_t length, int32_t frameType) override;
    bool OpenSound(int32_t) override;
    bool CloseSound(int32_t) override;
    bool CapturePicture(int32_t, const char* path) override;
    bool SetColor(int32_t, int32_t brightness, int32_t contrast, int32_t saturation, int32_t hue) override;
    bool GetColor(int32_t, int32_t* brightness, int32_t* contrast, int32_t* saturation, int32_t* hue) override;
    bool Fast(int32_t) override;
    bool Slow(int32_t) override;
    bool Pause(bool pause) override;
    bool SetPlayPos(int32_t, float position) override;
    float GetPlayPos() override;
    uint32_t GetPlayedTime() override;
    bool PlayerCall21(int32_t) override;
    bool PlayerCall22(int32_t) override;
    int32_t PlayerCall23(int32_t, int32_t value) override;
    int32_t PlayerCall24() override;
    bool PlayerCall25(int32_t) override;
    bool SetPlayMode(int32_t) override;
    bool PlayerCall27(int32_t) override;
    bool GetPlayedDateTime(int32_t, int32_t kind, void* out, int32_t size, int32_t* outSize) override;
    bool StartManualRecord(int32_t, const char* path, int32_t recordType) override;
    bool StopManualRecord(int32_t) override;
    bool StartRecord(int32_t, const char* path) override;
    bool StopRecord(int32_t) override;
    bool IsRecording() override;
    bool SetVolume(int32_t, int32_t volume) override;
    uint16_t GetVolume(int32_t) override;
    bool GetResolution(int32_t, int32_t* width, int32_t* height) override;
    bool Reserved37(int32_t, int32_t, int32_t) override;
    bool SetFileEndCallback(int32_t, DecodeFileEndCallback callback, void* user) override;
    bool SetDecodeCallback(int32_t, DecodeNotifyCallback callback, void* user) override;

    // While set, InputData refuses data.
    void SetInputBlocked(bool blocked) { m_inputBlocked = blocked; }

private:
    bool InputFramed(const uint8_t* data, int32_t length, int32_t frameType);
    // The player's input: held bytes where the thread's source can hold them.
    bool FeedPlayer(const uint8_t* data, int32_t length);
    std::atomic<bool> m_inputBlocked{false};
    std::vector<uint8_t> m_framed;  // reused buffer of the family-5 framing
};
