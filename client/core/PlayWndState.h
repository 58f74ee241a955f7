#pragma once
// The play state of one live, playback or round-robin window. The hub owns
// every state and never deletes one while the library runs, so pointers to
// it stay valid. The API thread, the pump and the module threads read and
// write single fields without a lock; each field is atomic for that reason.
//
// Word numbers (as the handles count them): 0 handle, 1 number, 2 play state,
// 3 use, 4 reconnect, 5 stream type, 6 waiting for device, 7 word, 8 device,
// 9 channel, 10 speed, 11-18 handle words, 19 four flags, 20-22 three words,
// 23 flag.

#include <QtGlobal>

#include <atomic>
#include <cstdint>

// Playback speed factor: 1024 is normal; fast steps double up to 8192, slow
// steps halve down to 128.
constexpr int32_t kNormalPlaySpeed = 1024;

class PlayWndState {
public:
    explicit PlayWndState(int32_t wndNo);

    // Clears every field except handle, number and speed.
    void Reset();
    void ResetSpeed() { speed = kNormalPlaySpeed; }
    // Copies every field except handle and number (two live windows exchange videos).
    void CopyFrom(const PlayWndState& other);
    void SetWndHandle(quintptr handle) { wndHandle = handle; }

    int32_t WndNo() const { return m_wndNo; }

    // Word n of 11-18.
    std::atomic<int32_t>& HandleWord(int n) { return handleWords[n - 11]; }

    std::atomic<quintptr> wndHandle{0};     // native window the decoder renders into
    std::atomic<int32_t> playState{0};      // live: 0 free, 1 opening, 2 playing; playback: 2 playing, 3 paused
    std::atomic<int32_t> use{0};            // 0 free, 1 live video bound, 3 playback running
    std::atomic<int32_t> reconnect{0};      // reopen the live video when its device comes back
    std::atomic<int32_t> streamType{0};     // 0 main, 1 sub stream
    std::atomic<bool> waitingForDevice{false};  // device went offline; a failed reopen keeps the binding
    std::atomic<int32_t> word7{0};
    std::atomic<int32_t> deviceId{0};
    std::atomic<int32_t> channel{0};
    std::atomic<int32_t> speed{kNormalPlaySpeed};
    // Words 11-18: the value passed on with the close request (14), the
    // playback session identifier and the playback progress words.
    std::atomic<int32_t> handleWords[8] = {};
    std::atomic<bool> playbackFlag{false};  // tested when a playback stops
    std::atomic<bool> secondFlag{false};
    std::atomic<bool> manualRecording{false};  // manual recording runs in the window
    std::atomic<bool> event13Flag{false};
    std::atomic<int32_t> word20{0};
    std::atomic<int32_t> robinOpenTime{0};  // seconds since 1970 at which a round-robin video opened
    std::atomic<int32_t> word22{0};
    std::atomic<bool> lastFlag{false};

private:
    void CopyFields(const PlayWndState& from, bool withSpeed);

    const int32_t m_wndNo;
};
