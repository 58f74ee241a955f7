#pragma once
// The device-login module thread (module 7, codes 202-249): logs devices in
// and keeps them logged in.

#include "ProcessBase.h"

class CLoginDeviceMdl : public CProcessBase {
public:
    explicit CLoginDeviceMdl(CProcessBase* parent);

    // Queues a device for login (first queue).
    virtual void QueueLogin(int deviceId);
    // Queues a device for a retried login.
    virtual void QueueRetryLogin(int deviceId);
    // Logs a device out and queues it for login again.
    virtual void ReloginDevice(int deviceId);
    // The link behind `loginHandle` is gone: its device is marked disconnected.
    virtual void OnDeviceOffline(int loginHandle);
};
