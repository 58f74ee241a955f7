#pragma once
// The remote-playback module thread (module 3, codes 402-499): one playback
// session per device channel ("device:channel"), started and stopped by
// requests 402-407 on the jobs of the playback store. Sessions report through
// the module, which turns every report into event 7 for the caller side.
//
// Nothing in the system posts the requests that start a remote playback
// yet; the module runs idle until they come.

#include <QMap>
#include <mutex>
#include <QString>

#include "PlayBackSession.h"
#include "ProcessBase.h"

struct RecordFileRow;

class CPlayBackMdl : public CProcessBase, public IPlaybackListener {
public:
    explicit CPlayBackMdl(CProcessBase* parent);
    ~CPlayBackMdl() override;

    int HandleRequest(const ModuleMessage& request) override;
    int HandleEvent(const ModuleMessage& event) override;
    int HandleResponse(const ModuleMessage& response, const ModuleMessage& request) override;

    // Builds and sends event 7 (word 4 type, 5 the session's job mode, 10 its
    // job key, 11 the value). 0.
    int OnListenerEvent(int type, CPlayBackSession* session, uint32_t value) override;

    // The device's list of recording files for a query of request 402.
    void OnRecordFiles(const RecordFileRow* rows, int count, int parkKey);

    // "device:channel".
    static QString SessionKey(int deviceId, int channel);
    bool HasSession(const QString& key) const;

private:
    int QueryRecordFiles(const ModuleMessage& request);
    int StartJob(const ModuleMessage& request);
    int StopJob(const ModuleMessage& request);
    int PauseJob(const ModuleMessage& request);
    int SeekJob(const ModuleMessage& request);
    // The device and channel of the job of the request's key and mode.
    bool JobTarget(const ModuleMessage& request, int* deviceId, int* channel) const;
    CPlayBackSession* SessionFor(int deviceId, int channel, bool create);
    void RemoveSession(int deviceId, int channel);

    mutable std::mutex m_sessionMutex;
    QMap<QString, CPlayBackSession*> m_sessions;
};
