#pragma once
// An ordered map with its own mutex, held only while a value is copied in or
// out: values are copies, so no reference into the map crosses threads.

#include <QMap>

#include <mutex>
#include <utility>

template <typename Key, typename Value>
class LockedMap {
public:
    // Stores a copy under `key`, replacing an earlier value.
    void Insert(const Key& key, const Value& value)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_map.insert(key, value);
    }

    // Copies the value of `key` into `out` and erases it: 0, or -1 when absent.
    int Take(const Key& key, Value* out)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_map.find(key);
        if (it == m_map.end())
            return -1;
        *out = it.value();
        m_map.erase(it);
        return 0;
    }

    // Copies the value of `key` into `out` (when not null): false when absent.
    bool Get(const Key& key, Value* out) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_map.constFind(key);
        if (it == m_map.constEnd())
            return false;
        if (out)
            *out = it.value();
        return true;
    }

    // Erases `key`: true when it was there.
    bool Remove(const Key& key)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_map.remove(key) > 0;
    }

    // Runs `work` on the map under the mutex, for changes and walks that
    // touch several entries. `work` must not reach this map again.
    template <typename Work>
    auto WithMap(Work work) -> decltype(work(std::declval<QMap<Key, Value>&>()))
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return work(m_map);
    }
    template <typename Work>
    auto WithMap(Work work) const -> decltype(work(std::declval<const QMap<Key, Value>&>()))
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return work(m_map);
    }

    bool Contains(const Key& key) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_map.contains(key);
    }

    int Size() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_map.size();
    }

    void Clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_map.clear();
    }

private:
    mutable std::mutex m_mutex;
    QMap<Key, Value> m_map;
};
