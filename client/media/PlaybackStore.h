#pragma once
// The bookkeeping of playback jobs, shared by the local playback handle and
// the remote playback module: four maps keyed by a job key, under three
// mutexes. Every lookup hands out a copy, and every change is made under the
// map's mutex, so no caller ever holds a reference into a map that another
// thread may change.

#include <QMap>
#include <mutex>
#include <QVector>

#include <cstdint>
#include <functional>

#include "PlaybackHandle.h"
#include "SocketInterFace.h"
#include "StorageManager.h"

// Words of a remote record query (RecordFileQuery) that the remote playback
// module reads or fills.
enum RecordQueryWord : int {
    kQueryWordDevice = 0,       // the device identifier
    kQueryWordChannel = 1,
    kQueryWordLoginHandle = 2,  // filled from the device record before the query goes out
};

// The recording files a device listed for a query.
struct RemoteRecordList {
    int32_t reserved[2] = {};
    QVector<RecordFileRow> rows;
    int32_t word = 0;
};

// A download of a device's recordings.
struct DownloadEntry {
    int32_t deviceId = 0;
    int32_t channel = 0;
    int32_t wndNo = 0;
    uint32_t start = 0;  // seconds since 1970
    uint32_t end = 0;
    QByteArray localPath;  // where the download goes (local 8-bit text)
};

class CPlaybackStore {
public:
    // The one store, created on first use and never deleted.
    static CPlaybackStore* Instance();

    void PutQuery(int key, const RecordFileQuery& query);
    bool FindQuery(int key, RecordFileQuery* out) const;

    // Appends the rows after those already kept under the key (a new entry
    // when there is none). The entry's row count afterwards.
    int AppendRemoteRows(int key, const RecordFileRow* rows, int count);
    bool FindRemoteRows(int key, RemoteRecordList* out) const;

    // Stores a copy, replacing an older request of the key.
    void PutRequest(int key, const PlaybackRequest& request);
    bool FindRequest(int key, PlaybackRequest* out) const;
    // Runs `change` on the stored request under the lock, then copies it to
    // `out` (may be null). False when the key has no request.
    bool UpdateRequest(int key, const std::function<void(PlaybackRequest&)>& change, PlaybackRequest* out);
    void RemoveRequest(int key);

    void PutDownload(int key, const DownloadEntry& entry);
    bool FindDownload(int key, DownloadEntry* out) const;
    void RemoveDownload(int key);

private:
    CPlaybackStore() = default;

    mutable std::mutex m_remoteMutex;  // queries and remote results
    QMap<int, RecordFileQuery> m_queries;
    QMap<int, RemoteRecordList> m_remoteRows;

    mutable std::mutex m_requestMutex;
    QMap<int, PlaybackRequest> m_requests;

    mutable std::mutex m_downloadMutex;
    QMap<int, DownloadEntry> m_downloads;
};
