#pragma once
// The threads of a device client library: the socket loop, with a keep-alive
// tick repeated on it, and the queue its callbacks run on.

#include <chrono>
#include <functional>
#include <memory>

#include "CallbackQueue.h"
#include "PollLoop.h"

namespace devproto {

struct ClientThreads {
    std::unique_ptr<PollLoop> loop;
    std::unique_ptr<CallbackQueue> callbacks;

    bool Running() const { return loop != nullptr; }
    // Starts the loop, the callback queue and the tick every `period`;
    // `roundEnd` runs at the end of each round of the loop.
    void Start(std::chrono::milliseconds period, std::function<void()> tick,
               std::function<void()> roundEnd = nullptr);
    // Runs what is queued and ends the callback thread, then the loop. Call
    // it without holding a lock that callbacks take (move the threads out of
    // the owner under its lock first).
    void Stop();
};

}  // namespace devproto
