#pragma once
// The event pump: brings the library up, takes the events that the modules
// address to the API side out of the hub one by one and hands each to the
// handle that waits for it or to the caller's callback. Also the one way in
// which the API side hands work to the module threads (PostClientMessage).

#include <QThread>

#include <atomic>

#include "ModuleMessage.h"
#include "ThreadExitFence.h"

class CMessageHub;

// Where the pump sends what it does not hand to the caller's callback. The
// default forwards to the handles and the data center; tests install a
// subclass to record the traffic.
class CPumpTargets {
public:
    virtual ~CPumpTargets() = default;
    virtual void MonitorResponse(const ClientMessage& request, const ClientMessage& response);
    virtual void ConfigureResponse(const ClientMessage& request, const ClientMessage& response);
    virtual void MonitorEvent(const ClientMessage& event);
    virtual void AlarmEvent(const ClientMessage& event);
    virtual void PlaybackEvent(const ClientMessage& event);
    virtual void ConfigureEvent(const ClientMessage& event);
    virtual void SaveDeviceToXml(int deviceId);
};

class CAppThread : public QThread {
public:
    // The running pump, or null before Tessel_Client_Init and after Tessel_Client_UnInit.
    static CAppThread* Instance();
    // Creates and starts the pump unless one runs.
    static void StartPump();
    // Stops the pump, waits for it and tears the library down; nothing without a pump.
    static void StopPump();

    // Replaces the pump's targets (null: the default). The object stays the caller's.
    static void SetDispatchTargets(CPumpTargets* targets);

    // Handles one message taken out of the hub's event map.
    static void Dispatch(CMessageHub* hub, const ClientMessage& message);

protected:
    void run() override;

private:
    CAppThread();
    ~CAppThread() override;

    std::atomic<bool> m_stop{false};
    ThreadExitFence m_exitFence;
};

// Hands a message of the API side to the router. A request first gets the
// hub's next sequence id (written into `message`) and is remembered until
// its response comes up. Returns 0.
int PostClientMessage(ClientMessage& message);
