/*
 * Runs playback and download jobs on request, with at most one session in m_sessions for a device
 * and channel. A job request carries a key in word 4 and a mode in word 5; JobTarget turns them
 * into a device and channel, and the handler then creates, steers or deletes that session. A
 * record query is parked instead: the list comes back through RecordListArrived, and OnRecordFiles
 * stores the rows and answers. Session reports leave separately through OnListenerEvent.
 * m_sessionMutex guards the map, g_liveMutex the set of living modules.
 */
#include "PlayBackMdl.h"

#include <QSet>

#include "DataCenter.h"
#include "LoginDeviceMdl.h"
#include "MessageCodes.h"
#include "PlaybackStore.h"
#include "SocketFactory.h"

namespace {

// Both play modes are handled alike here; the difference only travels on in word 5 of the events.
enum JobMode : int32_t { kJobPlayNext = 0, kJobDownload = 1, kJobPlayStopAtEnd = 2 };

bool IsPlaybackJob(int32_t mode)
{
    return mode == kJobPlayNext || mode == kJobPlayStopAtEnd;
}

// The modules alive, so that a record list that arrives after its module is
// gone finds nobody; the lock is held while a list is handed over.
std::mutex g_liveMutex;
QSet<CPlayBackMdl*> g_live;

struct RecordListContext {
    CPlayBackMdl* module;
    int parkKey;
};

void TESSEL_CALL RecordListArrived(const RecordFileRow* rows, int32_t count, void* context)
{
    auto* c = static_cast<RecordListContext*>(context);
    {
        // The destructor takes the same lock to leave g_live, so it waits for a handover in
        // progress and the module cannot go away during OnRecordFiles.
        std::unique_lock<std::mutex> lock(g_liveMutex);
        if (g_live.contains(c->module))
            c->module->OnRecordFiles(rows, count, c->parkKey);
    }
    delete c;
}

}  // namespace

CPlayBackMdl::CPlayBackMdl(CProcessBase* parent) : CProcessBase(parent, false)
{
    std::unique_lock<std::mutex> lock(g_liveMutex);
    g_live.insert(this);
}

CPlayBackMdl::~CPlayBackMdl()
{
    {
        // Leaving g_live comes first, so a list that arrives from here on is dropped before the
        // members go.
        std::unique_lock<std::mutex> lock(g_liveMutex);
        g_live.remove(this);
    }
    Stop();
    std::unique_lock<std::mutex> lock(m_sessionMutex);
    qDeleteAll(m_sessions);
    m_sessions.clear();
}

QString CPlayBackMdl::SessionKey(int deviceId, int channel)
{
    return QString("%1:%2").arg(deviceId).arg(channel);
}

bool CPlayBackMdl::HasSession(const QString& key) const
{
    std::unique_lock<std::mutex> lock(m_sessionMutex);
    return m_sessions.contains(key);
}

// Returns null when there is no session and create is false, so stop and pause never make one. The
// map keeps ownership.
CPlayBackSession* CPlayBackMdl::SessionFor(int deviceId, int channel, bool create)
{
    std::unique_lock<std::mutex> lock(m_sessionMutex);
    const QString key = SessionKey(deviceId, channel);
    CPlayBackSession* session = m_sessions.value(key, nullptr);
    if (!session && create) {
        session = new CPlayBackSession(this);
        m_sessions.insert(key, session);
    }
    return session;
}

void CPlayBackMdl::RemoveSession(int deviceId, int channel)
{
    CPlayBackSession* session;
    {
        std::unique_lock<std::mutex> lock(m_sessionMutex);
        // A missing key yields null, and deleting null does nothing. The deletion waits for the
        // poll thread, so it is kept outside the lock to leave other lookups free.
        session = m_sessions.take(SessionKey(deviceId, channel));
    }
    delete session;  // stops it (its threads report without the module's lock)
}

int CPlayBackMdl::HandleRequest(const ModuleMessage& request)
{
    // Every request but the record query is answered here, whatever its result.
    int result;
    switch (request.Code()) {
    case MC_PLAYBACK_QUERY:
        return QueryRecordFiles(request);
    case MC_PLAYBACK_START: result = StartJob(request); break;
    case MC_PLAYBACK_STOP: result = StopJob(request); break;
    case MC_PLAYBACK_PAUSE: result = PauseJob(request); break;
    case MC_PLAYBACK_SEEK: result = SeekJob(request); break;
    case MC_PLAYBACK_NOOP: result = 0; break;
    default: return -1;
    }
    Answer(request, result);
    return 0;
}

int CPlayBackMdl::HandleEvent(const ModuleMessage&)
{
    return -1;
}

int CPlayBackMdl::HandleResponse(const ModuleMessage&, const ModuleMessage&)
{
    return -1;
}

// --- the jobs -------------------------------------------------------------------

bool CPlayBackMdl::JobTarget(const ModuleMessage& request, int* deviceId, int* channel) const
{
    // The mode picks the table the key belongs to: play modes use the playback requests, other
    // modes the downloads. The outputs are written only on success.
    const int key = request.words[4];
    if (IsPlaybackJob(request.words[5])) {
        PlaybackRequest job;
        if (!CPlaybackStore::Instance()->FindRequest(key, &job) || job.rowIndex < 0 ||
            job.rowIndex >= job.rows.size())
            return false;
        *deviceId = job.rows.at(job.rowIndex).DevID;
        *channel = job.rows.at(job.rowIndex).Channel;
        return true;
    }
    DownloadEntry download;
    if (!CPlaybackStore::Instance()->FindDownload(key, &download))
        return false;
    *deviceId = download.deviceId;
    *channel = download.channel;
    return true;
}

int CPlayBackMdl::StartJob(const ModuleMessage& request)
{
    const int key = request.words[4];
    const int32_t mode = request.words[5];
    int deviceId = 0, channel = 0;
    if (!JobTarget(request, &deviceId, &channel))
        return -1;
    Tessel_DeviceInfo device{};
    if (!CDataCenter::Instance()->CopyDeviceByID(deviceId, &device))
        return -1;
    CPlayBackSession* session = SessionFor(deviceId, channel, true);
    // Set before the start, because a report may come before the start call returns, and
    // OnListenerEvent reads both values from the session.
    session->SetJob(key, mode);
    if (IsPlaybackJob(mode)) {
        PlaybackRequest job;
        CPlaybackStore::Instance()->FindRequest(key, &job);
        return session->StartRow(job);
    }
    DownloadEntry download;
    CPlaybackStore::Instance()->FindDownload(key, &download);
    // The file must be open before the transfer begins, since OnData drops download bytes while it
    // is closed.
    if (!session->SetFile(QString::fromLocal8Bit(download.localPath), false))
        return -1;
    RemotePlayQuery query;
    query.deviceId = deviceId;
    query.channel = channel;
    query.wndNo = download.wndNo;
    query.start = download.start;
    query.end = download.end;
    return session->StartByTime(true, query, 0);
}

int CPlayBackMdl::StopJob(const ModuleMessage& request)
{
    int deviceId = 0, channel = 0;
    if (!JobTarget(request, &deviceId, &channel))
        return -1;
    if (!SessionFor(deviceId, channel, false))
        return -1;
    // Deleting the session is what ends its transfer and its poll thread.
    RemoveSession(deviceId, channel);
    return 1;
}

int CPlayBackMdl::PauseJob(const ModuleMessage& request)
{
    int deviceId = 0, channel = 0;
    CPlayBackSession* session = JobTarget(request, &deviceId, &channel) ? SessionFor(deviceId, channel, false)
                                                                        : nullptr;
    return session && session->PausePlayback() ? 1 : -1;
}

int CPlayBackMdl::SeekJob(const ModuleMessage& request)
{
    int deviceId = 0, channel = 0;
    CPlayBackSession* session = JobTarget(request, &deviceId, &channel) ? SessionFor(deviceId, channel, false)
                                                                        : nullptr;
    return session && session->Seek(request.words[11]) ? 1 : -1;
}

// --- the record list ------------------------------------------------------------

int CPlayBackMdl::QueryRecordFiles(const ModuleMessage& request)
{
    RecordFileQuery query;
    if (!CPlaybackStore::Instance()->FindQuery(request.words[4], &query))
        return -1;
    Tessel_DeviceInfo device{};
    const int32_t deviceId = query.Word[kQueryWordDevice];
    if (!CDataCenter::Instance()->CopyDeviceByID(deviceId, &device) ||
        CDataCenter::Instance()->GetLoginState(deviceId) != CLoginDeviceMdl::kStateLoggedIn ||
        device.LoginHandle < 1)
        return -1;
    ISocketInterFace* connection = GetSocketInterFace(device.DevType, device.DevFac);
    if (!connection)
        return -1;
    query.Word[kQueryWordLoginHandle] = device.LoginHandle;
    // The request is parked before the call, because the list may arrive before the call returns
    // and needs parkKey.
    auto* context = new RecordListContext{this, AddOwnRequest(request)};
    // On 0 the request is unparked and the context freed here; otherwise both are left to
    // RecordListArrived.
    if (connection->GetRecordFileList(query, &RecordListArrived, context) == 0) {
        ModuleMessage parked;
        TakeOwnRequest(context->parkKey, &parked);
        delete context;
        return -1;
    }
    return 0;  // answered when the list arrives
}

void CPlayBackMdl::OnRecordFiles(const RecordFileRow* rows, int count, int parkKey)
{
    ModuleMessage request;
    // Taking the parked request out lets one list answer it once; a key with nothing parked is
    // ignored.
    if (TakeOwnRequest(parkKey, &request) != 0)
        return;
    // An empty list is a valid result, even with null rows; a negative count, or a positive one
    // without rows, is a failure.
    if (count < 0 || (count > 0 && !rows)) {
        Answer(request, -1);
        return;
    }
    CPlaybackStore::Instance()->AppendRemoteRows(request.words[4], rows, count);
    Answer(request, 0);
}

// --- the listener -----------------------------------------------------------------

int CPlayBackMdl::OnListenerEvent(int type, CPlayBackSession* session, uint32_t value)
{
    // Runs on the session's reporting threads, so it leaves m_sessions alone and passes the report
    // on as a message.
    ModuleMessage event;
    event.words[kWordCode] = MC_PLAYBACK_PROGRESS;
    event.words[kWordKind] = MSG_EVENT;
    event.words[kWordSource] = MODULE_PLAYBACK;
    event.words[kWordTarget] = MODULE_CLIENT;
    event.words[4] = type;
    event.words[5] = session->JobMode();
    event.words[10] = session->JobKey();
    event.words[11] = int32_t(value);
    SendMessage(event);
    return 0;
}
