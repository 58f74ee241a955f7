#pragma once

#include <mutex>

// Takes a process-wide instance out of its pointer under the pointer's lock;
// the caller deletes it outside the lock, so a destructor that waits for its
// threads never holds the lock they may need to reach Instance().
template <class T>
T* TakeSingleton(std::mutex& lock, T*& instance)
{
    std::lock_guard<std::mutex> guard(lock);
    T* taken = instance;
    instance = nullptr;
    return taken;
}
