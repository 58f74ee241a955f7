#pragma once
// The configuration module thread (module 4, codes 252-349): everything on a
// device that is neither video nor talk. PTZ presets, tours and moves go to
// the device's connection; configuration reads and writes go through the
// device's configuration-library bridge; the device clock and the firmware
// upgrade go to the connection. Tour runs (262) and request 282 log a device
// in first when it never was.

#include <QMutex>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "ProcessBase.h"
#include "TesselTypes.h"
#include "setwerk_records.h"

class CSetwerkBridge;
class ISocketInterFace;
struct PtzParams;

class CConfigureMdl : public CProcessBase {
public:
    // Bytes of the PTZ records handed to the connection.
    static constexpr int kPresetRecordBytes = 68;
    static constexpr int kTourPointBytes = 69;
    static constexpr int kPresetNameBytes = 64;
    // Ints of a bit-rate answer area.
    static constexpr int kBitRateInts = SETWERK_BIT_RATES;
    // Upgrade state reported when an upgrade cannot start.
    static constexpr int32_t kUpgradeFailedState = -1;

    explicit CConfigureMdl(CProcessBase* parent);
    ~CConfigureMdl() override;

    int RouteMessage(const ModuleMessage& message) override;
    int HandleRequest(const ModuleMessage& request) override;
    int HandleEvent(const ModuleMessage& event) override;
    int HandleResponse(const ModuleMessage& response, const ModuleMessage& request) override;

    // The device's bridge, made on first use and kept while the module lives.
    CSetwerkBridge* Bridge(int32_t deviceId);

private:
    // The device and its connection; false when the device is unknown, not
    // logged in or its family has no connection.
    static bool Connection(int32_t deviceId, Tessel_DeviceInfo* device, ISocketInterFace** connection);

    int HandlePtz(const ModuleMessage& request);
    // `onDone` runs when the device carried the command out, before the
    // answer is raised, so a listener of the answer finds the stored state.
    int RunPtz(const ModuleMessage& request, int32_t operation, const PtzParams* params,
               const uint8_t* record, int32_t recordBytes, bool raise,
               const std::function<void()>& onDone = {});
    int SetDeviceClock(const ModuleMessage& message);
    void StartUpgrade(const ModuleMessage& event);
    int ReadConfig(const ModuleMessage& request);
    int WriteConfig(const ModuleMessage& request);
    // Ids 48, 49, 65, 66: bit rates of the caller's encode record, event 18.
    static bool IsBitRateType(int32_t type);
    void SendBitRates(const ModuleMessage& request, CSetwerkBridge* bridge);
    // After an encode read (37, 64): the rates of stream 0 and 1 of the record
    // read, sent as event 269 for stream 0, then stream 1.
    using StreamAnswers = int32_t[2][kBitRateInts];
    static void StreamBitRates(const ModuleMessage& request, CSetwerkBridge* bridge, const void* record,
                               StreamAnswers* answers);
    void SendStreamBitRates(const ModuleMessage& request, const StreamAnswers& answers);
    // A network save the device took: the device record follows it
    // (address, name, port), the device list file is written, (1, 4) raised.
    static void FollowNetworkSave(int32_t deviceId, const NET_CONFIG_INFO& saved);
    int ReadRaw(const ModuleMessage& request);
    int WriteRaw(const ModuleMessage& request);
    // 0 when the device has logged in before or a login request went out
    // (the request then runs again when the login answers); else -1.
    bool NeedsLoginFirst(const ModuleMessage& request);
    void SendClientEvent(ModuleMessage& event);

    // Progress of an upgrade of a device of `Family`: every family numbers
    // its login handles from 1, so the handle alone does not name the device.
    template <int32_t Family>
    static void TESSEL_CALL OnUpgradeProgress(int32_t loginHandle, int32_t upgradeHandle, int32_t a,
                                              int32_t b, void* user);

    // Upgrades whose end the device library has not reported yet: closed
    // with the module, so no progress of theirs runs after it.
    std::mutex m_upgradesMutex;
    std::vector<std::pair<ISocketInterFace*, int32_t>> m_upgrades;
    bool ForgetUpgrade(ISocketInterFace* connection, int32_t upgradeHandle);

    QMutex m_bridgeMutex;
    std::map<std::string, std::unique_ptr<CSetwerkBridge>> m_bridges;
    std::map<int32_t, CSetwerkBridge*> m_bridgesById;
};
