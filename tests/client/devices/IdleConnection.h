/*
 * Gives the calls of the device interface fixed answers, so that a test double has to write only
 * the few it is about. It keeps no state: no call depends on an earlier one, and the order of
 * calls does not matter. Arguments are unnamed because none is read; output records, counters and
 * callbacks are left alone.
 */
#pragma once
// A device connection that does nothing and answers every call with its
// failure value; tests derive from it and override the calls they serve.

#include "SocketInterFace.h"

// Calls that return a number answer 0 and those that return a bool answer false, with
// GetUpgradeState as the one exception.
class IdleConnection : public ISocketInterFace {
public:
    // The result record is not written, so its login state stays whatever the caller put there.
    int32_t ConnectDevice(Tessel_DeviceInfo, Tessel_DeviceInfo*) override { return 0; }
    bool DisconnectDevice(int32_t) override { return false; }
    // The callback is dropped, so no stream data ever arrives unless a derived class overrides
    // this.
    int32_t ConnectChanel(int32_t, int32_t, int32_t, quintptr, StreamDataCallback, void*) override { return 0; }
    bool DisconnectChannel(int32_t, int32_t, int32_t) override { return false; }
    // The returned size is not written either; a caller has to set it beforehand or look at the
    // answer first.
    int32_t GetConfig(int32_t, int32_t, int32_t, int32_t, void*, int32_t, int32_t*) override { return 0; }
    int32_t SetConfig(int32_t, int32_t, int32_t, int32_t, const void*, int32_t) override { return 0; }
    bool ReservedCommand(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) override { return false; }
    int32_t ForwardCommand(int32_t, int32_t, int32_t) override { return 0; }
    int32_t PTZControl(int32_t, int32_t, int32_t, const PtzParams*, const uint8_t*, int32_t, int32_t) override
    {
        return 0;
    }
    int32_t StartTalk(int32_t, int32_t, TalkDataCallback, void*) override { return 0; }
    int32_t StopTalk(int32_t, int32_t) override { return 0; }
    bool SendTalkData(int32_t, const char*, int32_t) override { return false; }
    int32_t GetRecordFileList(RecordFileQuery, RecordListCallback, void*) override { return 0; }
    int32_t PlayBackByFile(int32_t, int32_t, const RecordFileRow*, TransferProgressCallback, StreamDataCallback,
                           void*) override
    {
        return 0;
    }
    int32_t DownloadByFile(int32_t, int32_t, const RecordFileRow*, const char*, TransferProgressCallback,
                           void*) override
    {
        return 0;
    }
    int32_t PlayBackByTime(int32_t, int32_t, uint32_t, uint32_t, TransferProgressCallback, StreamDataCallback,
                           void*, int32_t) override
    {
        return 0;
    }
    int32_t PausePlayback(int32_t, int32_t, int32_t, bool) override { return 0; }
    bool StopPlayBack(int32_t, int32_t, int32_t) override { return false; }
    bool StopDownload(int32_t, int32_t, int32_t) override { return false; }
    int32_t PlayBackControl(int32_t, int32_t, int32_t, int32_t, int32_t) override { return 0; }
    // The count keeps the capacity that the caller passed in, so only the false answer tells that
    // nothing was found.
    bool SearchLanDevice(Tessel_LanDeviceInfo*, int32_t, int32_t*, int32_t) override { return false; }
    int32_t SyncDeviceTime(int32_t) override { return 0; }
    int32_t StartUpgrade(int32_t, UpgradeProgressCallback, const char*, void*) override { return 0; }
    // Failure is -1 here and not 0, as with the family-1 connection.
    int32_t GetUpgradeState(int32_t) override { return -1; }
    bool CloseUpgradeHandle(int32_t) override { return false; }
    bool SetLanDeviceNetwork(const ModifyIpRequest*) override { return false; }
    bool SetOnOff(int32_t, bool) override { return false; }
    int32_t GetConfigEx(int32_t, const void*, void*, int32_t, int32_t) override { return 0; }
    bool RebootDevice(int32_t) override { return false; }
    // Registrations are forgotten. A test that wants to report a disconnection has to override
    // this and keep both the callback and its user pointer.
    void SetStatusCallback(int32_t, StatusCallback, void*) override {}
};
