/*
 * Keeps copies of queries, listed files, play requests and downloads under their job keys for use
 * from several threads. The find methods share CopyOut, while UpdateRequest changes a request in
 * place, so that reading, changing and copying back happen as one step.
 */
#include "PlaybackStore.h"


namespace {

// The caller must pass the mutex that guards this very map. A null `out` makes it a plain test for
// the key, and on a miss `out` is left untouched.
template <typename Map, typename Value>
bool CopyOut(std::mutex& mutex, const Map& map, int key, Value* out)
{
    std::unique_lock<std::mutex> lock(mutex);
    const auto it = map.constFind(key);
    if (it == map.constEnd())
        return false;
    if (out)
        *out = it.value();
    return true;
}

}  // namespace

CPlaybackStore* CPlaybackStore::Instance()
{
    static CPlaybackStore* const store = new CPlaybackStore;
    return store;
}

void CPlaybackStore::PutQuery(int key, const RecordFileQuery& query)
{
    std::unique_lock<std::mutex> lock(m_remoteMutex);
    m_queries.insert(key, query);
}

bool CPlaybackStore::FindQuery(int key, RecordFileQuery* out) const
{
    return CopyOut(m_remoteMutex, m_queries, key, out);
}

int CPlaybackStore::AppendRemoteRows(int key, const RecordFileRow* rows, int count)
{
    std::unique_lock<std::mutex> lock(m_remoteMutex);
    // The index operator creates the entry, so a key with no rows, or a null `rows`, is still
    // found afterwards with an empty list.
    RemoteRecordList& list = m_remoteRows[key];
    for (int i = 0; rows && i < count; ++i)
        list.rows.append(rows[i]);
    return list.rows.size();
}

bool CPlaybackStore::FindRemoteRows(int key, RemoteRecordList* out) const
{
    return CopyOut(m_remoteMutex, m_remoteRows, key, out);
}

void CPlaybackStore::PutRequest(int key, const PlaybackRequest& request)
{
    std::unique_lock<std::mutex> lock(m_requestMutex);
    m_requests.insert(key, request);
}

bool CPlaybackStore::FindRequest(int key, PlaybackRequest* out) const
{
    return CopyOut(m_requestMutex, m_requests, key, out);
}

bool CPlaybackStore::UpdateRequest(int key, const std::function<void(PlaybackRequest&)>& change,
                                   PlaybackRequest* out)
{
    std::unique_lock<std::mutex> lock(m_requestMutex);
    const auto it = m_requests.find(key);
    if (it == m_requests.end())
        return false;
    // Runs with the mutex held, so `change` must not call the request methods of the store: the
    // mutex is not recursive and the thread would block itself.
    change(it.value());
    if (out)
        *out = it.value();
    return true;
}

void CPlaybackStore::RemoveRequest(int key)
{
    std::unique_lock<std::mutex> lock(m_requestMutex);
    m_requests.remove(key);
}

void CPlaybackStore::PutDownload(int key, const DownloadEntry& entry)
{
    std::unique_lock<std::mutex> lock(m_downloadMutex);
    m_downloads.insert(key, entry);
}

bool CPlaybackStore::FindDownload(int key, DownloadEntry* out) const
{
    return CopyOut(m_downloadMutex, m_downloads, key, out);
}

void CPlaybackStore::RemoveDownload(int key)
{
    std::unique_lock<std::mutex> lock(m_downloadMutex);
    m_downloads.remove(key);
}
