// Exported functions of the local logs, the record and alarm settings, the
// record plans, manual recording and the recording index.
#include <cstring>

#include <QDateTime>

#include "AlarmSettingsStore.h"
#include "DataCenter.h"
#include "ExportSupport.h"
#include "LogicMdl.h"
#include "MessageHub.h"
#include "RealPlayMdl.h"
#include "MonitorHandle.h"
#include "PlayWndState.h"
#include "RecordSettingsStore.h"
#include "SqlLogManager.h"
#include "StorageManager.h"
#include "TesselClient.h"

namespace {

// Picks the windows that a "record all" call may start. The pointer is not tested, so it must come
// from a walk or lookup that has already ruled out null.
bool IsOpeningOrPlaying(const PlayWndState* state)
{
    return state->playState == 1 || state->playState == 2;
}

void FillRecordInfo(const RecordFileRow& row, Tessel_RecordInfo* out)
{
    // Clears the whole record first. The path copy below writes no terminator and relies on these
    // zeros for it.
    memset(out, 0, sizeof(*out));
    out->DeviceID = row.DevID;
    out->Channel = row.Channel;
    out->WndNo = row.Wnd;
    out->RecordType = row.Type;
    out->FileSize = int32_t(row.FileSize);
    // Copies the text up to its zero, but at most one byte less than the source array holds, so a
    // source without a terminator is not read past its end.
    memcpy(out->FilePath, row.FilePath, qstrnlen(row.FilePath, sizeof(row.FilePath) - 1));
    out->StartTime = int32_t(row.StartTime);
    out->EndTime = int32_t(row.EndTime);
}

}  // namespace

// ---- Local logs ----------------------------------------------------------------

TESSEL_API int TESSEL_CALL Tessel_Client_WriteLocalLogInfo(Tessel_LogInfo log)
{
    // The log manager may be absent: it is destroyed with the pump and created again by a login.
    // Each log call therefore tests the pointer.
    CSqlLogManager* logs = CSqlLogManager::Instance();
    // Only a result of exactly 1 from WriteLog counts as written; anything else becomes 0.
    return logs && logs->WriteLog(log) == 1 ? 1 : 0;
}

TESSEL_API int TESSEL_CALL Tessel_Client_QueryLocalLogInfoByKey(int device, int kind, int type,
                                                                int64_t start, int64_t end,
                                                                QList<Tessel_LogInfo>* out)
{
    CSqlLogManager* logs = CSqlLogManager::Instance();
    // Without a log manager or a list the answer is 0 and the list is left as it was, so old
    // entries in it are not cleared.
    if (!logs || !out)
        return 0;
    return logs->QueryLogs(device, kind, type, start, end, out);
}

TESSEL_API int TESSEL_CALL Tessel_Client_DeleteLogInfo(int device, int64_t start, int64_t end)
{
    // 1 is returned even when there is no log manager and nothing was deleted.
    if (CSqlLogManager* logs = CSqlLogManager::Instance())
        logs->DeleteAlarmLogs(device, start, end);
    return 1;
}

// ---- Record settings, plans and alarm settings ----------------------------------

TESSEL_API int TESSEL_CALL Tessel_Client_GetRecordSettings(RecordSettings* out)
{
    if (!out)
        return 0;
    *out = CRecordSettingsStore::Instance()->Settings();
    return 1;
}

TESSEL_API int TESSEL_CALL Tessel_Client_SetRecordSettings(const RecordSettings* settings)
{
    if (!settings)
        return 0;
    // Saving goes through the data center, although the getter above reads the settings store
    // directly. Keep that path, since writing to the store alone would bypass whatever the data
    // center does on saving.
    CDataCenter::Instance()->SaveRecordSettings(*settings);
    return 1;
}

TESSEL_API int TESSEL_CALL Tessel_Client_SetRecordPlan(const RecordPlanSection* section)
{
    if (!section)
        return 0;
    CRecordSettingsStore::Instance()->SetRecordPlan(*section);
    return 1;
}

TESSEL_API int TESSEL_CALL Tessel_Client_GetRecordPlan(int wndNo, RecordPlanSection* out)
{
    // Unlike the other getters here, out is not tested before it is handed on, and the store's own
    // result is the answer.
    return CRecordSettingsStore::Instance()->GetRecordPlan(wndNo, out);
}

TESSEL_API int TESSEL_CALL Tessel_Client_SetAlarmSettings(int32_t id, const AlarmSettings* settings)
{
    if (!settings)
        return 0;
    CAlarmSettingsStore::Instance()->SetAlarmSettings(id, *settings);
    return 1;
}

TESSEL_API int TESSEL_CALL Tessel_Client_GetAlarmSettings(int32_t id, AlarmSettings* out)
{
    return CAlarmSettingsStore::Instance()->GetAlarmSettings(id, out);
}

// ---- Manual recording ---------------------------------------------------------------

TESSEL_API int TESSEL_CALL Tessel_Client_StartManualRecord(int wndNo, int, const char* path)
{
    CMessageHub* hub = CMessageHub::Instance();
    CMonitorHandle* monitor = CMonitorHandle::Instance();
    // A number from 0 up means that one window; any negative number means all live windows that
    // are opening or playing.
    if (wndNo >= 0) {
        PlayWndState* state = hub->GetLiveWnd(wndNo);
        // An unknown window is not reported as an error: it gives the same 1 as a started
        // recording. Only a window already recording gives -1.
        if (!state)
            return 1;
        if (state->manualRecording)
            return -1;
        monitor->StartManualRecord(state, path);
        return 1;
    }
    // NextLiveWnd takes no argument, so the position of the walk is kept outside this loop. Do not
    // begin another walk inside the body.
    for (PlayWndState* s = hub->FirstLiveWnd(); s; s = hub->NextLiveWnd()) {
        if (!IsOpeningOrPlaying(s))
            continue;
        // Ends the walk at the first window that already records, and windows started before it
        // keep recording. With 0, 1 and 2 playing and 1 already recording, window 0 is started,
        // the call gives -1 and window 2 is not reached.
        if (s->manualRecording)
            return -1;
        monitor->StartManualRecord(s, path);
    }
    return 1;
}

TESSEL_API int TESSEL_CALL Tessel_Client_StopManualRecord(int wndNo)
{
    CMessageHub* hub = CMessageHub::Instance();
    CMonitorHandle* monitor = CMonitorHandle::Instance();
    if (wndNo >= 0) {
        // A single window is passed on without looking at manualRecording, while the walk below
        // picks only the windows that have it set. An unknown window still gives 1.
        if (PlayWndState* state = hub->GetLiveWnd(wndNo))
            monitor->StopManualRecord(state);
        return 1;
    }
    for (PlayWndState* s = hub->FirstLiveWnd(); s; s = hub->NextLiveWnd())
        if (s->manualRecording)
            monitor->StopManualRecord(s);
    return 1;
}

TESSEL_API bool TESSEL_CALL Tessel_Client_isRecording(int wndNo)
{
    // IsRecording returns a number; any non-zero value becomes true.
    return CMonitorHandle::Instance()->IsRecording(wndNo) != 0;
}

TESSEL_API int TESSEL_CALL Tessel_Client_RecordPath(char* path, int set)
{
    CDataCenter* dc = CDataCenter::Instance();
    // Only one of the two functions runs, chosen by set, and both finish before the call returns.
    // An empty path is refused in PathGetSet, so it cannot replace the stored one.
    return exports::PathGetSet(
        path, set, [dc] { return dc->RecordPath(); },
        [dc](const QString& p) { dc->SetRecordPath(p); });
}

// ---- Recording index -----------------------------------------------------------------

TESSEL_API int TESSEL_CALL Tessel_Client_CountRecordByDate(int date)
{
    return CStorageManager::Instance()->CountRecordByDate(date);
}

TESSEL_API int TESSEL_CALL Tessel_Client_QureyRecordByDate(int date, Tessel_RecordInfo** out)
{
    if (!out)
        return 0;
    QList<RecordFileRow> rows;
    // The date is a decimal yyyymmdd number. For 20240315 the division by 10000 gives 2024, 202403
    // % 100 gives month 3, and 20240315 % 100 gives day 15.
    CStorageManager::Instance()->QueryRecordsByTime(date, &rows);
    // The files being recorded, up to now, on the days they cover.
    const QDate day(date / 10000, date / 100 % 100, date % 100);
    // Without a logic module only the indexed files are listed. The days are compared in local
    // time and both ends count, so a recording running from 23:50 to 00:10 appears under both
    // dates.
    if (CLogicMdl* logic = CMessageHub::Instance()->PeekLogicMdl())
        for (const RecordFileRow& open : logic->RealPlayMdl()->RecordingsInProgress())
            if (QDateTime::fromSecsSinceEpoch(open.StartTime).date() <= day &&
                QDateTime::fromSecsSinceEpoch(open.EndTime).date() >= day)
                rows.append(open);
    // *out is not written in this case, so the caller must look at the count before using or
    // deleting the array.
    if (rows.isEmpty())
        return 0;
    // Released by the caller with delete[].
    Tessel_RecordInfo* records = new Tessel_RecordInfo[size_t(rows.size())];
    for (int i = 0; i < rows.size(); ++i)
        FillRecordInfo(rows[i], &records[i]);
    *out = records;
    // The count is the only way to know the length of the array handed over.
    return rows.size();
}

TESSEL_API int TESSEL_CALL Tessel_Client_PlaybackRecordLastTime(int wndNo, int64_t start, int64_t end,
                                                                int* out)
{
    // A null out is refused before the index is asked. Otherwise 1 means that GetLastEndTime
    // reported success, and only then should the caller read *out.
    return out && CStorageManager::Instance()->GetLastEndTime(wndNo, start, end, out) ? 1 : 0;
}
