/*
 * Maps open stream handles to the callback and user pointer their data goes to, with each access
 * under m_mapMutex. FindHandle copies the target out, so the copy stays usable after the lock is
 * released or the handle erased.
 */
#include "SocketInterFace.h"

ISocketInterFace::ISocketInterFace() = default;

ISocketInterFace::~ISocketInterFace()
{
    std::lock_guard<std::mutex> lock(m_mapMutex);
    m_handles.clear();
}

int ISocketInterFace::FindHandle(int32_t streamHandle, StreamTarget* target) const
{
    std::lock_guard<std::mutex> lock(m_mapMutex);
    const auto it = m_handles.find(streamHandle);
    if (it == m_handles.end())
        return -1;
    // A null target makes this a plain presence test.
    if (target)
        *target = it->second;
    return 0;
}

int ISocketInterFace::EraseHandle(int32_t streamHandle)
{
    std::lock_guard<std::mutex> lock(m_mapMutex);
    return m_handles.erase(streamHandle) ? 0 : -1;
}

int ISocketInterFace::SetHandle(int32_t streamHandle, const StreamTarget& target)
{
    std::lock_guard<std::mutex> lock(m_mapMutex);
    m_handles[streamHandle] = target;
    return 0;
}
