/*
 * Turns module messages into operations on live stream sessions and sends the results back as
 * answers or client events. Requests, events and responses enter through three handlers, which
 * find a session in a shared map by a text key built from device and channel. An open or snapshot
 * that needs a login is parked and run again when the login response arrives. A worker thread,
 * started with the first recording, periodically stops or cuts recordings in the same map, so one
 * recursive mutex guards map and recording state. A recording must be stopped before its closing
 * event is built, and that event must be built before the session records again, moves or is
 * freed.
 */
#include "RealPlayMdl.h"

#include <QFileInfo>
#include <QtDebug>

#include <cstring>

#include "DataCenter.h"
#include "DiskUtils.h"
#include "FixedText.h"
#include "MessageCodes.h"
#include "MessageHub.h"
#include "PlayWndState.h"
#include "RecordSettingsStore.h"

namespace {

// Guards g_environment, which all module objects share: SetRecordEnvironment may replace it while
// a worker is copying it.
std::mutex g_environmentMutex;
LiveRecordEnvironment g_environment;

// A zero-terminated 8-bit text from word 14 on (at most 256 bytes).
QByteArray TextAt(const ModuleMessage& m, int word, int maxBytes = 256)
{
    // Word offsets become byte offsets here: word 14 starts at byte 56, because each word has four
    // bytes.
    const char* text = reinterpret_cast<const char*>(&m.words[word]);
    // The bytes left from this word to the end of the array. The smaller of this and maxBytes
    // bounds the scan, so a text without a terminator is cut there instead of being read past the
    // message.
    const int room = int(sizeof(m.words) - size_t(word) * sizeof(int32_t));
    const int limit = qMin(maxBytes, room);
    return QByteArray(text, int(qstrnlen(text, uint(limit))));
}

// Writes a text into words [first, first + words), cut to leave its terminator.
void SetTextAt(ModuleMessage* m, int first, int words, const QByteArray& text)
{
    char* out = reinterpret_cast<char*>(&m->words[first]);
    const int room = words * int(sizeof(int32_t));
    // Clearing the whole field first supplies the terminator and removes old bytes behind a
    // shorter text. A field of 64 words has 256 bytes, so at most 255 bytes of text are copied
    // below.
    std::memset(out, 0, size_t(room));
    std::memcpy(out, text.constData(), size_t(qMin(text.size(), room - 1)));
}

constexpr int kLoginStateLoggedOut = 0;
// Any value other than this and kLoginStateLoggedOut is an in-between state: an open is then
// dropped, while a snapshot still asks for a login.
constexpr int kLoginStateLoggedIn = 2;
// The play state a window must still have for a parked open to be run after its login.
constexpr int kWndOpening = 1;

}  // namespace

CRealPlayMdl::CRealPlayMdl(CProcessBase* parent) : CProcessBase(parent, false)
{
    // Only registers the routine; StartRecordWorker starts the thread once a recording has begun.
    m_worker.SetRoutine(&CRealPlayMdl::RecordWorker, this);
}

CRealPlayMdl::~CRealPlayMdl()
{
    {
        // The flag is set under the mutex the worker holds while it tests its wait condition.
        // Without it the wake-up could fall between that test and the sleep, and the destructor
        // would wait out a full period.
        std::lock_guard<std::mutex> lock(m_workerMutex);
        m_stopWorker = true;
        m_workerWake.notify_all();
    }
    if (m_worker.wait())
        m_workerExit.Joined();
    // The message loop must be stopped before the sessions go.
    CProcessBase::Stop();
    // By now the worker has been waited for and the message loop stopped, so no handler should
    // still hold a session pointer when the sessions are deleted.
    CloseAllSessions();
}

// A running worker picks up the new values at its next copy, without a restart. The pause already
// in progress keeps its old length.
void CRealPlayMdl::SetRecordEnvironment(const LiveRecordEnvironment& environment)
{
    {
        std::lock_guard<std::mutex> lock(g_environmentMutex);
        g_environment = environment;
    }
    // The sessions get the same clock because the worker subtracts their start times from
    // CRealPlaySession::Now(); two different clocks would make the computed ages meaningless.
    CRealPlaySession::SetClock(environment.clock);
}

// Returns a copy so that the callbacks in it run after the mutex is released; a slow disk query
// then does not block SetRecordEnvironment.
LiveRecordEnvironment CRealPlayMdl::Environment()
{
    std::lock_guard<std::mutex> lock(g_environmentMutex);
    return g_environment;
}

// Device 7, channel 2 gives "7:2".
QString CRealPlayMdl::LiveKey(int32_t deviceId, int32_t channel)
{
    return QString("%1:%2").arg(deviceId).arg(channel);
}

// The third part keeps these keys apart from live keys: device 7, channel 2 gives "7:2:1", so one
// camera can have a live and a robin session at once. Lookups by LiveKey do not find robin
// sessions, but loops over the whole map do visit them.
QString CRealPlayMdl::RobinKey(int32_t deviceId, int32_t channel)
{
    return QString("%1:%2:%3").arg(deviceId).arg(channel).arg(1);
}

// The lock covers the lookup only. A caller that goes on to test or change recording state must
// already hold m_mapMutex, or the worker may stop or cut the recording in between; the mutex is
// recursive so that this nested lock works.
CRealPlaySession* CRealPlayMdl::FindSession(const QString& key)
{
    std::lock_guard<std::recursive_mutex> lock(m_mapMutex);
    return m_sessionMap.value(key, nullptr);
}

int CRealPlayMdl::SessionCount()
{
    std::lock_guard<std::recursive_mutex> lock(m_mapMutex);
    return m_sessionMap.size();
}

bool CRealPlayMdl::IsSessionRecording(const QString& key)
{
    std::lock_guard<std::recursive_mutex> lock(m_mapMutex);
    CRealPlaySession* session = m_sessionMap.value(key, nullptr);
    // Looks at the plan recording alone; a session with just a manual recording gives false.
    return session && session->IsPlanRecording();
}

// Builds up to two rows per session, one for a manual and one for a plan recording, since both can
// run at once. The lock keeps the worker from closing or cutting a file while its row is being
// filled.
QList<RecordFileRow> CRealPlayMdl::RecordingsInProgress()
{
    QList<RecordFileRow> rows;
    // Read once, so that all rows of one call share the same end time.
    const int64_t now = CRealPlaySession::Now();
    std::lock_guard<std::recursive_mutex> lock(m_mapMutex);
    for (CRealPlaySession* session : m_sessionMap) {
        const struct {
            bool on;
            uint8_t type;
            int64_t start;
            QByteArray root, name;
        } files[] = {
            {session->IsManualRecording(), CStorageManager::kManualRecordType, session->ManualStart(),
             session->ManualRoot(), session->ManualFileName()},
            {session->IsPlanFlagSet(), CStorageManager::kPlanRecordType, session->PlanStart(), session->PlanRoot(),
             session->PlanFileName()},
        };
        for (const auto& f : files) {
            // A recording that is flagged on but has no file name yet has no path to show.
            if (!f.on || f.name.isEmpty())
                continue;
            // Where the file goes, as the index names it when it closes.
            QByteArray path = f.root + "/" + QByteArray::number(session->WndNo() + 1) + "/" + f.name;
            // A root that ends in a slash would give a double one. Root "rec/", window number 0
            // and name "a.dat" become "rec/1/a.dat", as folders count windows from 1.
            path.replace("//", "/");
            RecordFileRow row;
            row.DevID = session->DeviceId();
            row.Type = f.type;
            row.Channel = uint8_t(session->Channel());
            row.Wnd = uint8_t(session->WndNo());
            row.StartTime = uint32_t(f.start);
            // If the clock was set back after the start, the row ends at its start time rather
            // than before it.
            row.EndTime = uint32_t(qMax(f.start, now));
            // Copies at most one byte less than the field holds, so a long path is cut and the
            // last byte is left alone.
            std::memcpy(row.FilePath, path.constData(), size_t(qMin(path.size(), int(sizeof(row.FilePath)) - 1)));
            // Whole units of 1024 bytes, rounded down: 1500 bytes give 1. A file that does not
            // exist yet gives 0.
            row.FileSize = uint32_t(QFileInfo(QString::fromLocal8Bit(path)).size() / 1024);
            rows.append(row);
        }
    }
    return rows;
}

void CRealPlayMdl::RemoveSession(const QString& key)
{
    std::lock_guard<std::recursive_mutex> lock(m_mapMutex);
    // take() returns null for an unknown key and deleting null does nothing, so callers need not
    // check that the session exists. Pointers to the session held elsewhere are invalid after
    // this.
    delete m_sessionMap.take(key);
}

void CRealPlayMdl::CloseAllSessions()
{
    std::lock_guard<std::recursive_mutex> lock(m_mapMutex);
    for (CRealPlaySession* session : m_sessionMap) {
        session->CloseVideo(0, 0);
        delete session;
    }
    // The loop above leaves deleted pointers in the map, so it is emptied under the same lock.
    m_sessionMap.clear();
}

// ---- Events for the API side ----------------------------------------------

void CRealPlayMdl::SendClientEvent(ModuleMessage& event)
{
    // Routing words are stamped last, here, so whatever a caller put into them is overwritten.
    event.words[kWordKind] = MSG_EVENT;
    event.words[kWordSource] = MODULE_REALPLAY;
    event.words[kWordTarget] = MODULE_CLIENT;
    SendMessage(event);
}

void CRealPlayMdl::SendClientEvent(int32_t code, std::initializer_list<std::pair<int, int32_t>> words)
{
    ModuleMessage e;
    e.words[kWordCode] = code;
    for (const auto& w : words)
        e.words[w.first] = w.second;
    SendClientEvent(e);
}

void CRealPlayMdl::PostDeviceStatus(int32_t deviceId)
{
    SendClientEvent(MC_DEVICE_STATUS, {{10, deviceId}});
}

// The device id travels in word 13 here, not in word 10 as in most messages of this module. Result
// is 0 for success and -1 for failure.
void CRealPlayMdl::PostOpenResult(int32_t result, int32_t wndNo, int32_t channel, int32_t deviceId)
{
    SendClientEvent(MC_OPEN_RESULT, {{4, result}, {6, wndNo}, {7, channel}, {13, deviceId}});
}

// Word 10 carries the stream type and word 13 the device; the channel is not part of this event.
void CRealPlayMdl::PostRobinOpenResult(int32_t result, int32_t wndNo, int32_t deviceId, int32_t streamType)
{
    SendClientEvent(MC_ROBIN_OPEN_RESULT, {{4, result}, {6, wndNo}, {10, streamType}, {13, deviceId}});
}

void CRealPlayMdl::PostVolume(int32_t channel, int32_t level, int32_t deviceId)
{
    SendClientEvent(MC_VOLUME, {{4, channel}, {5, level}, {10, deviceId}});
}

void CRealPlayMdl::PostRecordFinished(const CRealPlaySession& session, bool manual, bool continues)
{
    ModuleMessage e = RecordFinishedEvent(session, manual, continues);
    SendClientEvent(e);
}

// Reads start, end, name, root and window from the session as they are now. Call it after the
// stop, which settles the end time, and before a restart or a window change replaces the values.
ModuleMessage CRealPlayMdl::RecordFinishedEvent(const CRealPlaySession& session, bool manual, bool continues)
{
    ModuleMessage e;
    e.words[kWordCode] = MC_RECORD_FILE_CLOSED;
    e.words[4] = session.Channel();
    // 1 tells the receiver that this file is a cut in a recording meant to go on, 0 that the
    // recording ended.
    e.words[5] = continues ? 1 : 0;
    e.words[6] = session.WndNo();
    e.words[7] = manual ? 1 : 0;
    e.words[10] = session.DeviceId();
    e.words[11] = int32_t(manual ? session.ManualStart() : session.PlanStart());
    e.words[12] = int32_t(manual ? session.ManualEnd() : session.PlanEnd());
    // The two texts lie back to back: the name fills words 14 to 77, the root words 78 to 141.
    SetTextAt(&e, 14, 64, manual ? session.ManualFileName() : session.PlanFileName());
    SetTextAt(&e, 78, 64, manual ? session.ManualRoot() : session.PlanRoot());
    return e;
}

void CRealPlayMdl::StopManual(CRealPlaySession* session, bool continues)
{
    session->StopManualRecord();
    PostRecordFinished(*session, true, continues);
}

// Unlike StopManual, this reports a file only when the session confirms the stop, and passes that
// result on.
bool CRealPlayMdl::StopPlan(CRealPlaySession* session, bool continues)
{
    const bool stopped = session->StopPlanRecord();
    if (stopped)
        PostRecordFinished(*session, false, continues);
    return stopped;
}

// ---- Dispatch --------------------------------------------------------------

int CRealPlayMdl::HandleRequest(const ModuleMessage& request)
{
    const int32_t channel = request.words[4];
    const int32_t deviceId = request.words[10];
    switch (request.Code()) {
    case MC_CLOSE_BY_WINDOW:
        return HandleCloseVideoByWndNo(request, false);
    case MC_CLOSE_ROBIN_WINDOW:
        return HandleCloseVideoByWndNo(request, true);
    case MC_CLOSE_BY_CAMERA:
        return HandleCloseVideoByCamera(request);
    case MC_CLOSE_BY_DEVICE:
        return HandleCloseVideoByDevice(request);
    case MC_CLOSE_ROBIN_SESSION: {
        const QString key = RobinKey(deviceId, 0);
        // An absent session is not an error: the request is still answered with 0.
        if (CRealPlaySession* session = FindSession(key))
            session->CloseVideoForRobin(0, 0);
        RemoveSession(key);
        Answer(request, 0);
        return 0;
    }
    case MC_MANUAL_RECORD_START:
        return StartManualRecord(request);
    case MC_PLAN_RECORD_START:
        return StartPlanRecord(request);
    case MC_MANUAL_RECORD_STOP:
    case MC_PLAN_RECORD_STOP: {
        // Held from the check to the event. Otherwise the worker could cut or stop the same
        // recording after the check, and the event would describe another file.
        std::lock_guard<std::recursive_mutex> lock(m_mapMutex);
        CRealPlaySession* session = FindSession(LiveKey(deviceId, channel));
        const bool manual = request.Code() == MC_MANUAL_RECORD_STOP;
        // The request code decides which recording is tested, so stopping a manual recording is
        // refused when only a plan recording runs, and the other way round.
        if (!session || !(manual ? session->IsManualRecording() : session->IsPlanFlagSet()))
            return -1;
        if (manual)
            session->StopManualRecord();
        else
            session->StopPlanRecord();
        Answer(request, 0);
        PostRecordFinished(*session, manual, false);
        return 0;
    }
    case MC_PLAN_RECORD_STOP_ALL:
        StopAllPlanRecordings();
        return 1;
    case MC_SNAPSHOT:
        return HandleSnapshot(request);
    default:
        return -1;  // 164 among them: the session has no such operation
    }
}

int CRealPlayMdl::HandleEvent(const ModuleMessage& event)
{
    switch (event.Code()) {
    case MC_OPEN_VIDEO:
        HandleOpenVideo(event);
        break;
    case MC_OPEN_ROBIN_VIDEO:
        HandleOpenVideoForRobin(event);
        break;
    case MC_LIVE_DEVICE_GONE:
        HandleDeviceGone(event.words[10]);
        break;
    case MC_CHANGED_WINDOW:
        HandleChangedWndNo(event);
        break;
    case MC_REMOVE_DEVICE:
        HandleRemoveDevice(event);
        break;
    case MC_REMOVE_ALL_DONE:
        CDataCenter::Instance()->RemoveAllDeviceResult();
        break;
    case MC_RECORD_STATE: {
        const bool recording = IsSessionRecording(LiveKey(event.words[10], event.words[4]));
        CMessageHub::Instance()->NotifyCaller(EVENT_CAT_VIDEO, EVENT_RECORD_STATE, event.words[10], event.words[4],
                                              event.words[5], 0, 0, recording ? 1 : 0);
        break;
    }
    default:
        // Codes not handled above are about one live session; those unknown there too are ignored.
        HandleSessionEvent(event);
        break;
    }
    return 0;
}

// Works on live sessions only, since the key is a LiveKey. Without a session, commands are dropped
// silently.
void CRealPlayMdl::HandleSessionEvent(const ModuleMessage& event)
{
    const int32_t channel = event.words[4];
    const int32_t deviceId = event.words[10];
    CRealPlaySession* session = FindSession(LiveKey(deviceId, channel));
    switch (event.Code()) {
    case MC_SOUND_ON:
        if (session)
            session->OpenSound();
        break;
    case MC_SOUND_OFF:
        if (session)
            session->CloseSound();
        break;
    case MC_PICTURE_COLOUR:
        if (session)
            session->SetColor(event.words[5], event.words[6], event.words[142], event.words[2]);
        break;
    case MC_VOLUME_SET:
        if (session)
            session->SetVolume(event.words[5]);
        break;
    case MC_VOLUME_QUERY: {
        int32_t level = 0;
        if (session)
            session->GetVolume(&level);
        // Sent even without a session, with level 0, so that a query always gets its event.
        PostVolume(channel, level, deviceId);
        break;
    }
    case MC_LIVE_RESERVED_175:
        if (session)
            session->ReservedCall(event.words[14], event.words[15], event.words[78], event.words[79], 0);
        break;
    case MC_DISPLAY_REGION:
        if (session)
            session->SetDisplayRegion(quintptr(event.ptr[kSlotWindowHandle]), event.words[14], event.words[15],
                                      event.words[78], event.words[79], event.words[6] != 0);
        break;
    default:
        break;
    }
}

int CRealPlayMdl::HandleResponse(const ModuleMessage& response, const ModuleMessage&)
{
    if (response.Code() != MC_LOGIN_DEVICE)
        return 0;
    ModuleMessage parked;
    // The park key was put into the login request by LoginFirst; a response for which no parked
    // message can be fetched is ignored.
    if (TakeOwnRequest(response.words[kWordParkKey], &parked) != 0)
        return 0;
    OnLoginDeviceResponse(response, parked);
    return 0;
}

// ---- Open ------------------------------------------------------------------

void CRealPlayMdl::LoginFirst(const ModuleMessage& message)
{
    // The copy keeps the device id and the remaining words; only code, routing and park key
    // change. The original is parked unchanged, because its code later tells OnLoginDeviceResponse
    // what to run again.
    ModuleMessage login = message;
    login.words[kWordCode] = MC_LOGIN_DEVICE;
    login.words[kWordKind] = MSG_REQUEST;
    login.words[kWordSource] = MODULE_REALPLAY;
    login.words[kWordTarget] = MODULE_LOGIN;
    login.words[kWordParkKey] = AddOwnRequest(message);
    SendMessage(login);
}

// Ends in one of four ways: dropped, parked behind a login, an existing stream pointed at the
// window, or a new open. The last two post an open result. Runs a second time with the same
// message after a successful login.
void CRealPlayMdl::HandleOpenVideo(const ModuleMessage& event)
{
    const int32_t channel = event.words[4];
    const int32_t streamType = event.words[5];
    const quintptr wndHandle = quintptr(event.ptr[kSlotWindowHandle]);
    const int32_t deviceId = event.words[10];
    const bool snapshotAfter = event.words[11] != 0;
    const int32_t wndNo = event.words[12];
    // While opens are locked the event is dropped and no open result is posted.
    if (CMessageHub::Instance()->IsOpenLocked()) {
        qDebug("!!!!!!!!!!!!!!OpenVideo, but be locked, wndNo=%d", wndNo);
        return;
    }
    CDataCenter* dc = CDataCenter::Instance();
    Tessel_DeviceInfo device{};
    if (!dc->CopyDeviceByID(deviceId, &device))
        return;
    const QByteArray snapshotPath = TextAt(event, 14);
    const int loginState = dc->GetLoginState(deviceId);
    qDebug("Open video -lDevId: %d---nChannlNo %d,nWndNo %d,hwnd %d", deviceId, channel, wndNo, int(wndHandle));
    if (loginState == kLoginStateLoggedOut) {
        LoginFirst(event);
        return;
    }
    if (loginState != kLoginStateLoggedIn)
        return;  // logging in or disconnected: the login module brings it back

    const QString key = LiveKey(deviceId, channel);
    CRealPlaySession* session = nullptr;
    {
        // Only the lookup and insert are locked, so the worker is not held up while the stream
        // opens. The pointer stays usable after the unlock because sessions are removed on this
        // same thread.
        std::lock_guard<std::recursive_mutex> lock(m_mapMutex);
        session = m_sessionMap.value(key, nullptr);
        if (!session) {
            session = new CRealPlaySession(deviceId, channel, wndNo);
            m_sessionMap.insert(key, session);
        }
    }
    // Captures by reference, so it must be called only after session has been set. It needs both
    // the flag in word 11 and a path.
    auto snapshot = [&] {
        if (snapshotAfter && !snapshotPath.isEmpty())
            session->CapturePicture(snapshotPath);
    };
    // Same camera and same stream type already playing: only the window handle changes and the
    // stream is not opened again. If type 0 plays and type 1 is asked for, control goes on to
    // OpenVideo.
    if (session->PlayHandle() != 0 && session->StreamType() == streamType) {
        session->UpdateWindowHandle(wndHandle);
        snapshot();
        PostOpenResult(0, wndNo, channel, deviceId);
        return;
    }
    // Must come before OpenVideo, which is not given the stream type as an argument.
    session->SetStreamType(streamType);
    const bool opened = session->OpenVideo(wndHandle, wndNo);
    // After a failed open the session stays in the map, and the next open with this key uses it
    // again.
    if (opened) {
        snapshot();
        dc->SetLiveSession(key, 1, streamType);
    }
    PostOpenResult(opened ? 0 : -1, wndNo, channel, deviceId);
}

void CRealPlayMdl::OnLoginDeviceResponse(const ModuleMessage& response, const ModuleMessage& parked)
{
    qDebug("OnLoginDeviceResponse");
    // Posted before the result is examined, so the client hears of the device's status after a
    // failed login as well.
    PostDeviceStatus(parked.words[10]);
    const int result = response.Result();
    // Both 0 and 1 count as success. On anything else the parked message is finished here: an open
    // gets a failed open result, a snapshot its failure answer.
    if (result != 0 && result != 1) {
        if (parked.Code() == MC_OPEN_VIDEO)
            PostOpenResult(-1, parked.words[12], parked.words[4], parked.words[10]);
        else if (parked.Code() == MC_SNAPSHOT)
            Answer(parked, kSnapshotFailed);
        return;
    }
    if (CDataCenter::Instance()->GetLoginState(parked.words[10]) != kLoginStateLoggedIn) {
        // Answered as logged in, yet not in state 2 (logged out again since):
        // running the message again would only ask for another login.
        qDebug("OnLoginDeviceResponse, device %d not logged in", parked.words[10]);
        if (parked.Code() == MC_SNAPSHOT)
            Answer(parked, kSnapshotFailed);
        return;
    }
    if (parked.Code() == MC_OPEN_VIDEO) {
        PlayWndState* state = CMessageHub::Instance()->GetLiveWnd(parked.words[12]);
        if (!state)
            return;
        // The window may have been closed or given another use while the login ran; the open goes
        // on only if the window still waits for it.
        if (state->playState == kWndOpening)
            HandleOpenVideo(parked);
        else
            qDebug("OnLoginDeviceResponse, WndNO=%d, playStatus=%d", parked.words[12], int(state->playState));
    } else if (parked.Code() == MC_SNAPSHOT) {
        HandleSnapshot(parked);
    }
}

// The robin counterpart of HandleOpenVideo. It neither checks the login state nor parks the event,
// and it makes no entry in the data center's live-session list.
void CRealPlayMdl::HandleOpenVideoForRobin(const ModuleMessage& event)
{
    const int32_t channel = event.words[4];
    const int32_t streamType = event.words[5];
    const quintptr wndHandle = quintptr(event.ptr[kSlotWindowHandle]);
    const int32_t deviceId = event.words[10];
    const int32_t wndNo = event.words[12];
    if (CMessageHub::Instance()->IsOpenLocked()) {
        qDebug("CRealPlayMdl::HandleOpenVideoForRobin, but be locked, wndNo=%d", wndNo);
        return;
    }
    Tessel_DeviceInfo device{};
    if (!CDataCenter::Instance()->CopyDeviceByID(deviceId, &device))
        return;
    qDebug("CRealPlayMdl::HandleOpenVideoForRobin -lDeviceID: %d---nChannlNo %d,nWndNo %d,hwnd %d", deviceId,
           channel, wndNo, int(wndHandle));
    const QString key = RobinKey(deviceId, channel);
    CRealPlaySession* session = nullptr;
    {
        std::lock_guard<std::recursive_mutex> lock(m_mapMutex);
        session = m_sessionMap.value(key, nullptr);
        if (!session) {
            session = new CRealPlaySession(deviceId, channel, wndNo);
            m_sessionMap.insert(key, session);
        }
    }
    if (session->PlayHandle() != 0 && session->StreamType() == streamType) {
        session->UpdateWindowHandle(wndHandle);
        return;
    }
    session->SetStreamType(streamType);
    const bool opened = session->OpenVideoForRobin(wndHandle, wndNo);
    PostRobinOpenResult(opened ? 0 : -1, wndNo, deviceId, streamType);
}

// ---- Close -----------------------------------------------------------------

int CRealPlayMdl::HandleCloseVideoByWndNo(const ModuleMessage& request, bool robin)
{
    const int32_t channel = request.words[4];
    const int32_t deviceId = request.words[10];
    CDataCenter* dc = CDataCenter::Instance();
    Tessel_DeviceInfo device{};
    if (!dc->CopyDeviceByID(deviceId, &device))
        return -1;
    const QString key = robin ? RobinKey(deviceId, channel) : LiveKey(deviceId, channel);
    // Held to the end, so the worker cannot start a new file between the stops and the close, or
    // use the session while it is freed.
    std::lock_guard<std::recursive_mutex> lock(m_mapMutex);
    CRealPlaySession* session = FindSession(key);
    if (!session)
        return -1;
    // 1 when the request names a window, through word 8 or through the handle, else 0. It goes to
    // the session together with word 9.
    const int32_t check = request.words[8] != 0 || request.ptr[kSlotWindowHandle] != 0 ? 1 : 0;
    if (robin) {
        qDebug("CRealPlayMdl::HandleCloseVideoByWndNoForRobin");
        qDebug("CRealPlayMdl::HandleCloseVideoByWndNoForRobin lDeviceID%d,Channel%d,HWND%d", deviceId, channel,
               int(request.ptr[kSlotWindowHandle]));
        session->CloseVideoForRobin(check, request.words[9]);
    } else {
        qDebug("HandleCloseVideoByWndNo %d:%d---%d", deviceId, channel, request.words[5]);
        // Every close ends a manual recording and reports its file, whatever
        // word 6 says: a close-all sends 0 there, and the file would neither
        // be indexed nor closed.
        if (session->IsManualRecording())
            StopManual(session, false);
        if (session->IsPlanFlagSet())
            StopPlan(session, false);
        session->CloseVideo(check, request.words[9]);
    }
    // The close can leave the stream playing. Only a session whose handle is now 0 is freed and
    // taken off the list; the request is answered with 0 either way.
    if (session->PlayHandle() == 0) {
        RemoveSession(key);
        if (!robin)
            dc->SetLiveSession(key, 0, 0);
    }
    Answer(request, 0);
    return 0;
}

int CRealPlayMdl::HandleCloseVideoByCamera(const ModuleMessage& request)
{
    const int32_t channel = request.words[4];
    const int32_t deviceId = request.words[10];
    CDataCenter* dc = CDataCenter::Instance();
    Tessel_DeviceInfo device{};
    if (!dc->CopyDeviceByID(deviceId, &device))
        return -1;
    const QString key = LiveKey(deviceId, channel);
    std::lock_guard<std::recursive_mutex> lock(m_mapMutex);
    CRealPlaySession* session = FindSession(key);
    if (!session)
        return -1;
    qDebug("HandleCloseVideoByCamera,%d:%d", deviceId, channel);
    if (session->IsManualRecording())
        StopManual(session, false);
    // The manual recording is stopped first so that its event is built from the finished file. The
    // session object itself stays in the map for a later open.
    session->CloseVideo(0, 0);
    dc->SetLiveSession(key, 0, 0);
    Answer(request, 0);
    return 0;
}

int CRealPlayMdl::HandleCloseVideoByDevice(const ModuleMessage& request)
{
    CloseSessionsOfDevice(request.words[10], /*stopPlan=*/false, /*clearLiveSession=*/true);
    Answer(request, 0);
    return 0;
}

// The plan recording is reported as continuing, and the live-session entries are kept, unlike a
// close that was asked for.
void CRealPlayMdl::HandleDeviceGone(int32_t deviceId)
{
    CloseSessionsOfDevice(deviceId, /*stopPlan=*/true, /*clearLiveSession=*/false);
}

void CRealPlayMdl::CloseSessionsOfDevice(int32_t deviceId, bool stopPlan, bool clearLiveSession)
{
    CDataCenter* dc = CDataCenter::Instance();
    std::lock_guard<std::recursive_mutex> lock(m_mapMutex);
    for (auto it = m_sessionMap.begin(); it != m_sessionMap.end();) {
        CRealPlaySession* session = it.value();
        // Sessions that are not playing are left in the map, even those of this device.
        if (session->DeviceId() != deviceId || session->PlayHandle() == 0) {
            ++it;
            continue;
        }
        if (session->IsManualRecording())
            StopManual(session, false);
        if (stopPlan && session->IsPlanFlagSet())
            StopPlan(session, true);
        session->CloseVideo(0, 0);
        // The key is read from the iterator, so this has to come before erase.
        if (clearLiveSession)
            dc->SetLiveSession(it.key(), 0, 0);
        delete session;
        // erase returns the next entry; advancing the old iterator after the removal would be
        // invalid.
        it = m_sessionMap.erase(it);
    }
}

// Clears the data center's state for the device and notifies the caller; it closes no session
// itself.
void CRealPlayMdl::HandleRemoveDevice(const ModuleMessage& event)
{
    const int32_t deviceId = event.words[10];
    qDebug("CRealPlayMdl::HandleRemoveDevice  %d", deviceId);
    CDataCenter* dc = CDataCenter::Instance();
    // The device's two ids go on the ignore list only while a LAN search is running.
    if (dc->IsLanSearching()) {
        Tessel_DeviceInfo device{};
        if (dc->CopyDeviceByID(deviceId, &device))
            dc->AddIgnoredSearchID(FieldText(device.Clound), FieldText(device.Adress));
    }
    dc->RemoveVideoState(deviceId);
    dc->RemoveDeviceState(deviceId);
    CMessageHub::Instance()->NotifyCaller(EVENT_CAT_DEVICE, EVENT_DEVICE_REMOVED, deviceId, event.words[4],
                                          event.words[5] != 0 ? 1 : 0, 0, 0, 0);
}

void CRealPlayMdl::HandleChangedWndNo(const ModuleMessage& event)
{
    // Word 6 picks between two meanings: non-zero just passes the change on to the caller, zero
    // moves a session. In the second case word 4 holds the new window number, not a channel.
    if (event.words[6] != 0) {
        qDebug("CRealPlayMdl::HandleChangedWndNo ChannelControlEvent_ChangedWnd %d  %d", event.words[4],
               event.words[5]);
        CMessageHub::Instance()->NotifyCaller(EVENT_CAT_VIDEO, EVENT_WINDOW_CHANGED, event.words[4], event.words[5],
                                              event.words[10], 0, 0, 0);
        return;
    }
    const int32_t deviceId = event.words[10];
    const QString key = LiveKey(deviceId, 0);
    // Held over stop, move and restart, so the worker does not see the session halfway between two
    // windows.
    std::lock_guard<std::recursive_mutex> lock(m_mapMutex);
    CRealPlaySession* session = FindSession(key);
    if (!session)
        return;
    qDebug("CRealPlayMdl::HandleChangedWndNo devID=%d, wndNo=%d", deviceId, event.words[4]);
    // The files of the old window end as a stop ends them (reported for the
    // index from the old window's folder); the recordings go on in the new
    // window's folder.
    const bool manual = session->IsManualRecording();
    // Copied now because the restart below needs the folder the recording had before the stop.
    const QByteArray manualRoot = session->ManualRoot();
    ModuleMessage manualClosed;
    if (manual) {
        session->StopManualRecord();
        // Built while the session still has the old window, file name and times, but not sent yet:
        // whether the recording goes on is known only after the restart, which then fills in word
        // 5.
        manualClosed = RecordFinishedEvent(*session, true, false);
    }
    const bool plan = session->IsPlanFlagSet();
    const QByteArray planRoot = session->PlanRoot();
    if (plan)
        StopPlan(session, false);
    session->ChangeWindow(event.words[4], event.words[5] != 0);
    if (manual) {
        const bool goesOn = session->StartManualRecord(0, manualRoot);
        // Replaces the provisional 0 with the real outcome; the channel flag below follows the
        // same value.
        manualClosed.words[5] = goesOn ? 1 : 0;
        SendClientEvent(manualClosed);
        CDataCenter::Instance()->SetChannelFlag(key, goesOn);
    }
    if (plan)
        session->StartPlanRecord(0, planRoot);
}

// ---- Snapshot and recording -----------------------------------------------

int CRealPlayMdl::HandleSnapshot(const ModuleMessage& request)
{
    const int32_t channel = request.words[4];
    const int32_t deviceId = request.words[10];
    CDataCenter* dc = CDataCenter::Instance();
    // Any state but logged in leads to a login, even one that makes HandleOpenVideo give up,
    // because the sender is waiting for an answer. The 0 returned here comes without one; it
    // follows after the login response.
    if (dc->GetLoginState(deviceId) != kLoginStateLoggedIn) {
        LoginFirst(request);
        return 0;
    }
    // The robin flag is read when the snapshot is run, so one parked behind a login uses the mode
    // in force afterwards.
    const QString key = CMessageHub::Instance()->robinActive ? RobinKey(deviceId, channel) : LiveKey(deviceId, channel);
    CRealPlaySession* session = FindSession(key);
    // Every snapshot is answered: a failure reaches the caller as (2, 3) -1.
    Answer(request, session && session->CapturePicture(TextAt(request, 14)) ? 0 : kSnapshotFailed);
    return 0;
}

void CRealPlayMdl::StartRecordWorker()
{
    if (m_worker.isRunning())
        return;
    // Cleared before the start, or the new thread could see the flag set and leave at once. Once
    // running, the worker goes on until the destructor sets it, even when nothing is recording.
    m_stopWorker = false;
    m_worker.start(QThread::InheritPriority);
}

int CRealPlayMdl::StartManualRecord(const ModuleMessage& request)
{
    const QString key = LiveKey(request.words[10], request.words[4]);
    std::lock_guard<std::recursive_mutex> lock(m_mapMutex);
    CRealPlaySession* session = FindSession(key);
    // There must be a session, and a second start is refused so that the running file is not
    // disturbed.
    if (!session || session->IsManualRecording())
        return -1;
    QByteArray root = TextAt(request, 14);
    // A request without a folder uses the configured one, in the local 8-bit encoding that the
    // session's paths are read back with.
    if (root.isEmpty())
        root = CDataCenter::Instance()->ManualRecordRoot().toLocal8Bit();
    const bool started = session->StartManualRecord(0, root);
    // Set on both outcomes, so a failed start also clears the flag.
    CDataCenter::Instance()->SetChannelFlag(key, started);
    if (!started)
        return -1;
    StartRecordWorker();
    Answer(request, 0);
    return 0;
}

int CRealPlayMdl::StartPlanRecord(const ModuleMessage& request)
{
    const int32_t wndNo = request.words[5];
    std::lock_guard<std::recursive_mutex> lock(m_mapMutex);
    CRealPlaySession* session = FindSession(LiveKey(request.words[10], request.words[4]));
    if (!session)
        return -1;
    // A plan already recording in the requested window is refused. With one running in window 0
    // and a request for window 2, the old file is closed and reported first, and only then is the
    // number changed, so the event still names window 0.
    if (session->IsPlanFlagSet()) {
        if (session->WndNo() == wndNo)
            return -1;
        StopPlan(session, false);
        session->SetWndNo(wndNo);
    }
    if (!session->StartPlanRecord(0, TextAt(request, 14)))
        return -1;
    StartRecordWorker();
    Answer(request, 0);
    return 0;
}

void CRealPlayMdl::StopAllPlanRecordings()
{
    std::lock_guard<std::recursive_mutex> lock(m_mapMutex);
    for (CRealPlaySession* session : m_sessionMap)
        if (session->IsPlanFlagSet())
            StopPlan(session, false);
}

// Called from the worker as well as available to other threads, hence the lock over the whole
// pass.
void CRealPlayMdl::StopAllManualRecordings()
{
    std::lock_guard<std::recursive_mutex> lock(m_mapMutex);
    for (CRealPlaySession* session : m_sessionMap)
        if (session->IsManualRecording())
            StopManual(session, false);
}

// ---- Recording worker -----------------------------------------------------

void TESSEL_CALL CRealPlayMdl::RecordWorker(void* self)
{
    // The thread routine must be a plain static function; self is the object the constructor
    // registered.
    static_cast<CRealPlayMdl*>(self)->RunRecordWorker();
}

void CRealPlayMdl::RunRecordWorker()
{
    while (!m_stopWorker) {
        // Space is checked before long files are cut, so recordings stopped for lack of space are
        // not restarted by the cut in the same pass.
        CheckRecordDiskSpace();
        CutLongRecordings();
        std::unique_lock<std::mutex> lock(m_workerMutex);
        // The period is read anew for each pause. The condition ends the wait early when the
        // destructor sets the flag and keeps a chance wake-up from starting a pass too soon; the
        // map mutex is not held meanwhile.
        m_workerWake.wait_for(lock, std::chrono::milliseconds(Environment().periodMs),
                              [this] { return m_stopWorker.load(); });
    }
    m_workerExit.Leave();
}

void CRealPlayMdl::CheckRecordDiskSpace()
{
    const LiveRecordEnvironment env = Environment();
    const QString folder = CDataCenter::Instance()->ManualRecordRoot();
    uint32_t freeMb = 0;
    // An injected query takes precedence over the real disk.
    const bool readable = env.freeSpaceMb ? env.freeSpaceMb(folder, &freeMb)
                                          : GetDiskSpace(&freeMb, folder.toLocal8Bit().constData(), 1);
    // 101 MB free is enough, 100 MB is not. A folder whose space cannot be read counts as full, so
    // manual recordings stop then too.
    if (readable && freeMb >= kMinRecordSpaceMb)
        return;
    if (readable)
        qDebug("minimun space");
    StopAllManualRecordings();
}

void CRealPlayMdl::CutLongRecordings()
{
    const LiveRecordEnvironment env = Environment();
    // The setting is in minutes: 10 gives 600 seconds.
    const int64_t planCut = env.planCutSeconds ? env.planCutSeconds()
                                               : int64_t(CRecordSettingsStore::Instance()->PackageTime()) * 60;
    const int64_t now = CRealPlaySession::Now();
    std::lock_guard<std::recursive_mutex> lock(m_mapMutex);
    for (CRealPlaySession* session : m_sessionMap) {
        // With a limit of 180, a file started at 1000 is cut at 1180 but not at 1179. If the clock
        // was set back, the negative age turns into a huge unsigned number (-5 becomes
        // 4294967291), and the file is cut at once instead of growing until the clock catches up.
        if (session->IsManualRecording() && uint32_t(now - session->ManualStart()) >= uint32_t(env.manualCutSeconds)) {
            StopManual(session, true);
            // Starts the next file in the folder the session still reports after the stop. The
            // lock held since the stop keeps a handler from starting one in between.
            session->StartManualRecord(0, session->ManualRoot());
        }
        if (session->IsPlanFlagSet() && uint32_t(now - session->PlanStart()) >= uint32_t(planCut))
            StopPlan(session, true);
    }
}
