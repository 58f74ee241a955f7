/*
 * Builds the socket loop and the callback queue and takes them down in reverse: queued callbacks
 * finish while the loop still exists, and neither object is freed before both have been stopped.
 */
#include "ClientThreads.h"

namespace devproto {

void ClientThreads::Start(std::chrono::milliseconds period, std::function<void()> tick,
                          std::function<void()> roundEnd)
{
    loop = std::make_unique<PollLoop>();
    if (roundEnd)
        loop->SetRoundEnd(std::move(roundEnd));
    loop->Start();
    callbacks = std::make_unique<CallbackQueue>();
    PollLoop* l = loop.get();
    l->RunSync([l, period, tick] { l->AddTimer(period, tick, period); });
}

void ClientThreads::Stop()
{
    if (callbacks)
        callbacks->Stop();
    if (loop)
        loop->Stop();
    callbacks.reset();
    loop.reset();
}

}  // namespace devproto
