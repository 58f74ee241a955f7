#pragma once
// emitAcrossThreads: emits a signal of `sender` on a thread other than its
// receivers' (a library callback thread, a worker); Qt queues it for them.
// Nothing else runs in it, and it stays out of line: the thread sanitizer's
// suppression of Qt's posted-event hand-over names this one frame
// (scripts/tsan.supp), so every other access of the caller stays checked.

#include <utility>

template <typename Sender, typename... Params, typename... Args>
__attribute__((noinline)) void emitAcrossThreads(Sender* sender, void (Sender::*signal)(Params...), Args&&... args)
{
    (sender->*signal)(std::forward<Args>(args)...);
}
