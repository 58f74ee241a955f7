/*
 * Does the device work behind configuration, PTZ, clock and upgrade messages. HandleRequest and
 * HandleEvent sort messages by code; configuration records go through a bridge kept per device,
 * while PTZ commands and raw blocks go straight to the device's connection. Outcomes travel back
 * as events to the client, callbacks or responses. A request handler returns 0 when the request is
 * answered or parked, and a non-zero value leaves the answer to its caller. Some requests wait for
 * a login first and are run again by HandleResponse. The bridge maps and the list of running
 * upgrades each have their own mutex.
 */
#include "ConfigureMdl.h"

#include <QMutexLocker>

#include <cstring>

#include <arpa/inet.h>

#include "ConfigRecords.h"
#include "ConfigureHandle.h"
#include "DataCenter.h"
#include "DeviceLogQuery.h"
#include "LanSearch.h"
#include "FixedText.h"
#include "MessageCodes.h"
#include "MessageHub.h"
#include "SetwerkBridge.h"
#include "SocketFactory.h"
#include "SocketInterFace.h"

namespace {

// Operations of the connection's PTZ call: the interface's PTZ commands.
constexpr int kTourOne = 1;

// Raw configuration commands of requests 275-282 and their block sizes.
constexpr int32_t kFunctionsCommand = 31;
constexpr int32_t kDigitalTourCommand = 97;
// Reads and writes of the digital tour pass this size whatever the request says, so the caller's
// buffer must hold that many bytes.
constexpr int32_t kDigitalTourBytes = 214660;
constexpr int32_t kDecodeScreenCommand = 98;
constexpr int32_t kDecodeScreenBytes = 2624;
constexpr int32_t kParkedReopenCommand = int32_t(0x8000019Bu);
constexpr int32_t kParkedReopenBytes = 52;

static_assert(SETWERK_BIT_RATES * sizeof(int32_t) == kAnswerAreaBytes, "a bit-rate answer fills the answer area");

// Answers of a network save after which the device has its new address (or
// takes it at its restart); the device record follows the saved record.
constexpr int32_t kNetSaveTimedOut = -10005;
constexpr int32_t kNetSaveNeedsRestart = -11401;
// Channel field of the device status that a network save raises.
constexpr int32_t kNetSaveStatusChannel = 2;

// The login module's answers that let a parked request run again.
bool LoggedIn(int32_t loginResult)
{
    return loginResult == 0 || loginResult == 1;
}

void Raise(int32_t category, int32_t type, int32_t device, int32_t channel, int32_t value,
           int32_t extra)
{
    CMessageHub::Instance()->NotifyCaller(category, type, device, channel, value, 0, 0, extra);
}

// The message's text from word 14 on, at most `capacity` bytes with its terminator.
QByteArray MessageText(const ModuleMessage& m, size_t capacity)
{
    // The scan stops one byte short of the capacity, so text that fills its area without a
    // terminator is cut, and the words behind it are not read.
    const char* text = reinterpret_cast<const char*>(&m.words[14]);
    return QByteArray(text, int(qstrnlen(text, capacity - 1)));
}

}  // namespace

CConfigureMdl::CConfigureMdl(CProcessBase* parent) : CProcessBase(parent, false) {}

CConfigureMdl::~CConfigureMdl()
{
    CLanSearch::Forget(this);
    CDeviceLogQuery::Forget(this);
    std::vector<std::pair<ISocketInterFace*, int32_t>> upgrades;
    {
        std::lock_guard<std::mutex> lock(m_upgradesMutex);
        // A final progress report takes this same mutex in ForgetUpgrade, so holding it during the
        // closes would leave both sides waiting for each other.
        upgrades.swap(m_upgrades);
    }
    // Outside the lock: a close waits for a progress report that runs now.
    for (const auto& u : upgrades)
        u.first->CloseUpgradeHandle(u.second);
}

// Answers true to one caller per entry, and that caller has to close the handle. This keeps the
// progress report and the destructor from both closing the same upgrade.
bool CConfigureMdl::ForgetUpgrade(ISocketInterFace* connection, int32_t upgradeHandle)
{
    std::lock_guard<std::mutex> lock(m_upgradesMutex);
    for (auto it = m_upgrades.begin(); it != m_upgrades.end(); ++it) {
        if (it->first == connection && it->second == upgradeHandle) {
            m_upgrades.erase(it);
            return true;
        }
    }
    return false;
}

int CConfigureMdl::RouteMessage(const ModuleMessage&)
{
    return 0;
}

CSetwerkBridge* CConfigureMdl::Bridge(int32_t deviceId)
{
    // Held through lookup and creation, so two threads that ask for a new device share one bridge.
    // m_bridges owns it and m_bridgesById keeps a plain pointer, so an entry must leave both
    // together.
    QMutexLocker lock(&m_bridgeMutex);
    auto found = m_bridgesById.find(deviceId);
    if (found != m_bridgesById.end())
        return found->second;
    const std::string name = std::to_string(deviceId);
    auto bridge = std::make_unique<CSetwerkBridge>(name, deviceId, -1, -1);
    CSetwerkBridge* raw = bridge.get();
    m_bridges[name] = std::move(bridge);
    m_bridgesById[deviceId] = raw;
    return raw;
}

bool CConfigureMdl::Connection(int32_t deviceId, Tessel_DeviceInfo* device,
                               ISocketInterFace** connection)
{
    // The device is a copy, so the caller holds no device lock while the connection works. A login
    // handle below 1 means there is no session to use.
    if (!CDataCenter::Instance()->CopyDeviceByID(deviceId, device) || device->LoginHandle < 1)
        return false;
    *connection = GetSocketInterFace(device->DevType, device->DevFac);
    return *connection != nullptr;
}

void CConfigureMdl::SendClientEvent(ModuleMessage& event)
{
    event.words[kWordKind] = MSG_EVENT;
    event.words[kWordSource] = MODULE_CONFIGURE;
    event.words[kWordTarget] = MODULE_CLIENT;
    SendMessage(event);
}

// ---- Requests --------------------------------------------------------------------------------

int CConfigureMdl::HandleRequest(const ModuleMessage& request)
{
    const int32_t code = request.Code();
    // The PTZ codes form one range; the reserved code inside it is kept out and ends in the
    // default branch.
    if (code >= MC_PTZ_PRESET_SET && code <= MC_PTZ_TOUR_RUN && code != MC_PTZ_RESERVED_256)
        return HandlePtz(request);
    switch (code) {
    case MC_CONFIG_READ:
    case MC_BIT_RATE_QUERY:
    case MC_BIT_RATE_QUERY_BY_FORMAT:
        return ReadConfig(request);
    case MC_CONFIG_SAVE:
        return WriteConfig(request);
    case MC_DEVICE_LOG:
        return CDeviceLogQuery::Of(this).Handle(*this, request);
    case MC_SET_DEVICE_TIME:
        SetDeviceClock(request);
        // The answer 0 means the message was handled. Whether the clock was set is told by the
        // event that SetDeviceClock raises when word 5 asks for it.
        Answer(request, 0);
        return 0;
    case MC_DEVICE_FUNCTIONS:
    case MC_DIGITAL_TOUR_READ:
    case MC_DIGITAL_TOUR_SAVE:
    case MC_DECODE_SCREEN_280:
        return code == MC_DIGITAL_TOUR_SAVE ? WriteRaw(request) : ReadRaw(request);
    case MC_REOPEN_PARKED: {
        if (NeedsLoginFirst(request))
            return 0;
        Tessel_DeviceInfo device{};
        ISocketInterFace* connection = nullptr;
        if (Connection(request.words[10], &device, &connection)) {
            char block[kParkedReopenBytes] = {};
            int32_t returned = 0;
            connection->GetConfig(device.LoginHandle, device.ID, kParkedReopenCommand,
                                  request.words[4], block, kParkedReopenBytes, &returned);
        }
        return -1;
    }
    default:
        // 252, 256, 268, 269, 271-274, 276, 279, 281 and unknown codes.
        return -1;
    }
}

// True means the request is parked and the caller must return 0 without answering it. The copy
// sent to the login module keeps the device word and carries the key of the parked request, which
// HandleResponse uses to find it again.
bool CConfigureMdl::NeedsLoginFirst(const ModuleMessage& request)
{
    if (CDataCenter::Instance()->GetLoginState(request.words[10]) != 0)
        return false;
    ModuleMessage login = request;
    login.words[kWordCode] = MC_LOGIN_DEVICE;
    login.words[kWordKind] = MSG_REQUEST;
    login.words[kWordSource] = MODULE_CONFIGURE;
    login.words[kWordTarget] = MODULE_LOGIN;
    // Parked before the login is sent, so a quick answer already finds the entry.
    login.words[kWordParkKey] = AddOwnRequest(request);
    SendMessage(login);
    return true;
}

int CConfigureMdl::HandleResponse(const ModuleMessage& response, const ModuleMessage& request)
{
    if (request.Code() != MC_LOGIN_DEVICE)
        return 0;
    ModuleMessage kept;
    if (TakeOwnRequest(request.words[kWordParkKey], &kept) != 0)
        return 0;
    if (!LoggedIn(response.Result())) {
        Answer(kept, -1);
        return 0;
    }
    // The device has been through a login now, so the kept request runs on.
    const int result = HandleRequest(kept);
    // On 0 the handler has answered or parked the request again; answering here as well would give
    // the sender two answers.
    if (result != 0)
        Answer(kept, result);
    return 0;
}

// ---- PTZ ---------------------------------------------------------------------------------------

int CConfigureMdl::RunPtz(const ModuleMessage& request, int32_t operation, const PtzParams* params,
                          const uint8_t* record, int32_t recordBytes, bool raise,
                          const std::function<void()>& onDone)
{
    Tessel_DeviceInfo device{};
    ISocketInterFace* connection = nullptr;
    if (!Connection(request.words[10], &device, &connection))
        return -1;
    // The device library answers 1 for a command it carried out.
    const bool done = connection->PTZControl(device.LoginHandle, operation, request.words[4], params,
                                             record, recordBytes, 1) > 0;
    // The stored presets and tours change after the device has agreed and before the event, so a
    // callback that reads them sees the new state.
    if (done && onDone)
        onDone();
    // The outcome sits in the channel argument as 1 or 0, and a refusal is raised too.
    if (raise)
        Raise(EVENT_CAT_VIDEO, EVENT_PTZ_ANSWER, device.ID, done ? 1 : 0, request.words[5], 0);
    if (!done)
        return -1;
    Answer(request, 0);
    return 0;
}

int CConfigureMdl::HandlePtz(const ModuleMessage& request)
{
    const int32_t* w = request.words;
    const int32_t code = request.Code();
    const QString key = CDataCenter::ChannelKey(w[10], w[4]);
    CDataCenter* dc = CDataCenter::Instance();
    PtzParams params;
    // The records start zeroed, so bytes that a command does not set go out as 0.
    uint8_t preset[kPresetRecordBytes] = {};
    uint8_t tour[kTourPointBytes] = {};
    preset[0] = uint8_t(w[4]);

    switch (code) {
    case MC_PTZ_PRESET_SET: {
        preset[kPresetRecordPreset] = uint8_t(w[11]);
        preset[2] = uint8_t(w[5]);
        preset[3] = uint8_t(w[6]);
        const QByteArray name = MessageText(request, kPresetNameBytes);
        // MessageText gives at most kPresetNameBytes - 1 bytes, so the last byte of a name area of
        // that size stays zero and ends the name.
        std::memcpy(preset + 4, name.constData(), size_t(name.size()));
        return RunPtz(request, PTZ_SET_PRESET, &params, preset, kPresetRecordBytes, true);
    }
    case MC_PTZ_PRESET_REMOVE:
    case MC_PTZ_PRESET_GOTO: {
        preset[kPresetRecordPreset] = uint8_t(w[11]);
        const int32_t op = code == MC_PTZ_PRESET_REMOVE ? PTZ_CLEAR_PRESET : PTZ_GOTO_PRESET;
        return RunPtz(request, op, &params, preset, kPresetRecordBytes, true, [&] {
            dc->RemovePtzPreset(key, w[11]);
            dc->RemovePresetFromTours(key, w[11]);
        });
    }
    case MC_PTZ_TOUR_ADD_POINT:
    case MC_PTZ_TOUR_REMOVE_POINT: {
        PtzPresetItem stored;
        tour[kTourRecordFirst] = 0;
        // A preset known to the store goes out with its channel, number and name; an unknown one
        // goes out with its number alone and does not fail the command.
        if (dc->FindPtzPreset(key, w[6], &stored)) {
            tour[1] = uint8_t(w[4]);
            tour[kTourRecordPreset] = stored.Number;
            const int n = qMin(stored.Name.size(), kPresetNameBytes);
            std::memcpy(tour + 5, stored.Name.constData(), size_t(n));
        } else {
            tour[kTourRecordPreset] = uint8_t(w[6]);
        }
        if (code == MC_PTZ_TOUR_ADD_POINT) {
            tour[kTourRecordSpeed] = uint8_t(w[11]);
            return RunPtz(request, PTZ_ADD_TOUR_POINT, &params, tour, kTourPointBytes, true);
        }
        return RunPtz(request, PTZ_DELETE_TOUR_POINT, &params, tour, kTourPointBytes, true,
                      [&] { dc->UpdatePtzTour(key, PtzTourPoint{uint8_t(w[6]), 0}, -1); });
    }
    case MC_PTZ_TOUR_CLEAR: {
        params.p1 = kTourOne;
        return RunPtz(request, PTZ_CLEAR_TOUR, &params, nullptr, 0, true,
                      [&] { dc->ClearPtzTour(key, kTourOne); });
    }
    case MC_PTZ_DIRECTION:
        // Word 6 goes into both p1 and p2 here, while the lens command below uses p2 alone; a
        // non-zero word 12 turns either into a stop.
        params.p1 = w[6];
        params.p2 = w[6];
        params.stop = w[12] != 0;
        return RunPtz(request, w[5], &params, nullptr, 0, true);
    case MC_PTZ_LENS:
        params.p2 = w[6];
        params.stop = w[12] != 0;
        // Lens commands raise no event; the sender sees the answer alone.
        return RunPtz(request, w[5], &params, nullptr, 0, false);
    case MC_PTZ_TOUR_RUN:
        // Running a tour is the PTZ command that waits for a login; the others fail with -1 when
        // the device has no session.
        if (NeedsLoginFirst(request))
            return 0;
        if (w[5] == PTZ_START_TOUR || w[5] == PTZ_STOP_TOUR) {
            params.p1 = kTourOne;
            params.p2 = w[6];
        }
        return RunPtz(request, w[5], &params, nullptr, 0, true);
    default:
        return -1;
    }
}

// ---- Clock and upgrade ---------------------------------------------------------------------

int CConfigureMdl::SetDeviceClock(const ModuleMessage& message)
{
    Tessel_DeviceInfo device{};
    ISocketInterFace* connection = nullptr;
    // 1 when the device took the PC's clock; a device error never reads as "set".
    int32_t result = 0;
    if (Connection(message.words[10], &device, &connection))
        result = connection->SyncDeviceTime(device.LoginHandle) > 0 ? 1 : 0;
    // Word 5 chooses whether the caller is called back, on failure as well.
    if (message.words[5] != 0)
        Raise(EVENT_CAT_CONFIG, EVENT_CLOCK_SET, message.words[10], 0, 0, result);
    return result;
}

void CConfigureMdl::StartUpgrade(const ModuleMessage& event)
{
    const int32_t deviceId = event.words[10];
    const QByteArray path = MessageText(event, CConfigureHandle::kFirmwarePathBytes);
    Tessel_DeviceInfo device{};
    ISocketInterFace* connection = nullptr;
    int32_t handle = 0;
    UpgradeProgressCallback progress = nullptr;
    // progress stays null without a session, with an empty path or for an unknown family; handle
    // then stays 0, which leads to the failure report below.
    if (Connection(deviceId, &device, &connection) && !path.isEmpty()) {
        // The progress callback receives a login handle but no family, and the device lookup needs
        // both. Each family therefore has its own instance of the template.
        switch (device.DevFac) {
        case DEV_FAC_SDK: progress = &OnUpgradeProgress<DEV_FAC_SDK>; break;
        case DEV_FAC_ONVIF: progress = &OnUpgradeProgress<DEV_FAC_ONVIF>; break;
        case DEV_FAC_P2P: progress = &OnUpgradeProgress<DEV_FAC_P2P>; break;
        default: break;
        }
    }
    if (progress)
        handle = connection->StartUpgrade(device.LoginHandle, progress, path.constData(), this);
    // A start that cannot happen or is refused is reported, so the upgrade
    // window does not wait for ever.
    if (handle == 0) {
        Raise(EVENT_CAT_CONFIG, EVENT_UPGRADE_PROGRESS, deviceId, 0, TESSEL_UPGRADE_SENT_FAILED,
              kUpgradeFailedState);
        return;
    }
    std::lock_guard<std::mutex> lock(m_upgradesMutex);
    m_upgrades.push_back({connection, handle});
}

template <int32_t Family>
void CConfigureMdl::OnUpgradeProgress(int32_t loginHandle, int32_t upgradeHandle, int32_t a,
                                      int32_t b, void* user)
{
    CDataCenter* dc = CDataCenter::Instance();
    Tessel_DeviceInfo device{};
    {
        auto lock = dc->LockDevices();
        const Tessel_DeviceInfo* found = dc->GetDeviceByLoginHandle(loginHandle, Family);
        if (found)
            device = *found;
    }
    // An ID of 0 means the handle belongs to no known device, and the report is dropped.
    ISocketInterFace* connection = device.ID ? GetSocketInterFace(device.DevType, device.DevFac) : nullptr;
    if (!connection)
        return;
    // Asked for before the close below, while the handle is still valid.
    const int32_t state = connection->GetUpgradeState(upgradeHandle);
    Raise(EVENT_CAT_CONFIG, EVENT_UPGRADE_PROGRESS, device.ID, a, b, state);
    // The end releases the upgrade in the device library (from its own report,
    // so the close does not wait for it).
    auto* module = static_cast<CConfigureMdl*>(user);
    // Just these two values of b end the upgrade. ForgetUpgrade answers true once per entry, so a
    // repeated final report closes nothing.
    if ((b == TESSEL_UPGRADE_SENT_DONE || b == TESSEL_UPGRADE_SENT_FAILED) && module &&
        module->ForgetUpgrade(connection, upgradeHandle))
        connection->CloseUpgradeHandle(upgradeHandle);
}

// ---- Events ----------------------------------------------------------------------------------

int CConfigureMdl::HandleEvent(const ModuleMessage& event)
{
    switch (event.Code()) {
    case MC_SET_DEVICE_TIME:
        SetDeviceClock(event);
        return 0;
    case MC_FIRMWARE_UPGRADE:
        StartUpgrade(event);
        return 0;
    case MC_LAN_SEARCH_PREPARE:
        CLanSearch::Of(this)->StartDeviceSearch(event);
        return 0;
    case MC_LAN_SEARCH_START:
        return CLanSearch::Of(this)->RunDiscovery(event);
    default:
        return -1;
    }
}

// ---- Configuration records ---------------------------------------------------------------

int CConfigureMdl::ReadConfig(const ModuleMessage& request)
{
    void* buffer = request.Pointer<void>(kSlotBuffer);
    if (!buffer)
        return -1;
    const int32_t* w = request.words;
    const int32_t type = w[5];
    CSetwerkBridge* bridge = Bridge(w[10]);
    // For these types word 6 is a stream and the buffer is an encode record to compute from, not a
    // place to fill, so they leave the normal read here.
    if (IsBitRateType(type)) {
        SendBitRates(request, bridge);
        Answer(request, 0);
        return 0;
    }
    // A failed read does not end here: the result travels in word 7 of the event, and the request
    // itself is answered with 0.
    const int result = bridge->ReadConfig(type, w[4], w[7], buffer, w[6]);
    // The rates of an encode read come from the record just copied, before the
    // read is answered: once it is, the caller may take its buffer back.
    const bool encode = type == CONFIG_ENCODE || type == CONFIG_ENCODE_BY_STREAM;
    StreamAnswers answers;
    if (encode)
        StreamBitRates(request, bridge, buffer, &answers);
    ModuleMessage done;
    done.words[kWordCode] = MC_CONFIG_READ_DONE;
    done.words[4] = w[4];
    done.words[5] = type;
    done.words[6] = type == CONFIG_DEVICE_SEARCH ? w[7] : w[6];  // the search answers its flag
    done.words[7] = result;
    done.words[10] = w[10];
    done.SetPointer(kSlotBuffer, buffer);
    SendClientEvent(done);
    // Sent after the read event, so the caller hears of the record before its rates; one event per
    // stream.
    if (encode)
        SendStreamBitRates(request, answers);
    Answer(request, 0);
    return 0;
}

bool CConfigureMdl::IsBitRateType(int32_t type)
{
    return type == CONFIG_BIT_RATE || type == CONFIG_BIT_RATE_BY_STREAM || type == CONFIG_BIT_RATE_BY_FORMAT ||
           type == CONFIG_BIT_RATE_BY_FORMAT_BY_STREAM;
}

void CConfigureMdl::SendBitRates(const ModuleMessage& request, CSetwerkBridge* bridge)
{
    const int32_t* w = request.words;
    const int32_t type = w[5], stream = w[6];
    int32_t answer[kBitRateInts] = {};
    const void* record = request.Pointer<void>(kSlotBuffer);
    // The first two types need the record alone; the by-format pair also reads a video format from
    // the second slot.
    const int result = type == CONFIG_BIT_RATE || type == CONFIG_BIT_RATE_BY_STREAM
                           ? bridge->StreamBitRates(record, w[4], stream, answer)
                           : bridge->FrameChangeBitRates(record, w[4], request.Pointer<void>(kSlotBuffer2),
                                                         stream, answer);
    ModuleMessage done;
    done.words[kWordCode] = MC_BIT_RATE_DONE;
    done.words[4] = type;
    done.words[5] = stream;
    done.words[6] = result;
    done.words[10] = w[10];
    // The rates travel inside the message, because this array is gone when the function returns.
    std::memcpy(&done.words[kAnswerAreaWord], answer, sizeof answer);
    SendClientEvent(done);
}

void CConfigureMdl::StreamBitRates(const ModuleMessage& request, CSetwerkBridge* bridge, const void* record,
                                   StreamAnswers* answers)
{
    const int32_t* w = request.words;
    // A short buffer still leads to two rate events later, both filled with zeros.
    std::memset(answers, 0, sizeof *answers);
    // A buffer shorter than the record holds no whole record: its answers stay empty.
    if (w[6] < int32_t(sizeof(ENCODE_CONFIG_INFO)))
        return;
    for (int32_t stream = 0; stream < 2; ++stream)
        bridge->StreamBitRates(record, w[4], stream, (*answers)[stream]);
}

void CConfigureMdl::SendStreamBitRates(const ModuleMessage& request, const StreamAnswers& answers)
{
    const int32_t* w = request.words;
    for (int32_t stream = 0; stream < 2; ++stream) {
        ModuleMessage rates;
        rates.words[kWordCode] = MC_STREAM_BIT_RATE;
        rates.words[4] = w[4];
        rates.words[5] = w[5];
        rates.words[6] = stream;
        rates.words[10] = w[10];
        std::memcpy(&rates.words[kAnswerAreaWord], answers[stream], sizeof answers[stream]);
        SendClientEvent(rates);
    }
}

// Takes over the heap copy that the request carries and frees it once, on the one path that gets
// past the null check.
int CConfigureMdl::WriteConfig(const ModuleMessage& request)
{
    void* copy = request.Pointer<void>(kSlotBuffer);
    if (!copy)
        return -1;
    const int32_t* w = request.words;
    const int result = Bridge(w[10])->WriteConfig(w[5], w[4], copy, w[6]);
    // The size check guards the cast: a shorter copy holds no whole network record. The event
    // below still carries the original result, such as -11401.
    if (w[5] == CONFIG_NET_COMMON && (result == kNetSaveTimedOut || result == kNetSaveNeedsRestart) &&
        w[6] >= int32_t(sizeof(NET_CONFIG_INFO)))
        FollowNetworkSave(w[10], *static_cast<const NET_CONFIG_INFO*>(copy));
    CConfigureHandle::FreeRecordCopy(copy);
    ModuleMessage done;
    done.words[kWordCode] = MC_CONFIG_SAVE_DONE;
    done.words[4] = w[4];
    done.words[5] = w[5];
    done.words[6] = result;
    done.words[10] = w[10];
    SendClientEvent(done);
    // The request is const and still holds the freed address, so the answer is made from a copy
    // with the slot cleared.
    ModuleMessage answered = request;
    answered.SetPointer(kSlotBuffer, nullptr);  // freed above
    Answer(answered, 0);
    return 0;
}

void CConfigureMdl::FollowNetworkSave(int32_t deviceId, const NET_CONFIG_INFO& saved)
{
    CDataCenter* dc = CDataCenter::Instance();
    in_addr address{};
    address.s_addr = saved.address;  // first octet in the lowest byte, as in memory
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &address, text, sizeof text);
    const QByteArray newAddress(text);
    int32_t loginState = 0;
    QByteArray addressText;
    {
        // The record pointer leads into the shared device data, so it is used under the lock; what
        // is needed later is copied out before the block ends.
        auto lock = dc->LockDevices();
        Tessel_DeviceInfo* record = dc->GetDeviceByID(deviceId);
        if (!record)
            return;
        const QByteArray oldAddress = FieldText(record->Adress);
        if (newAddress != oldAddress) {
            // A name that was just the old address follows the new one; a name of its own stays.
            if (FieldText(record->DevName) == oldAddress)
                SetFieldText(record->DevName, newAddress);
            SetFieldText(record->Adress, newAddress);
            // A save that changes just the port does not come here and keeps the login state.
            record->LoginState = LOGIN_STATE_NOT_FOUND;
        }
        record->Port = saved.tcpPort;
        loginState = record->LoginState;
        addressText = FieldText(record->Adress);
    }
    // Saving and the callback both run after the lock is released, so either may take it.
    dc->SaveDeviceToXml(deviceId);
    // The address pointer refers to a local array, so it is valid during the callback alone.
    CMessageHub::Instance()->NotifyCaller(EVENT_CAT_DEVICE, EVENT_DEVICE_STATUS, deviceId, kNetSaveStatusChannel,
                                          loginState, reinterpret_cast<intptr_t>(addressText.constData()), 0, 0);
}

int CConfigureMdl::ReadRaw(const ModuleMessage& request)
{
    Tessel_DeviceInfo device{};
    ISocketInterFace* connection = nullptr;
    if (!Connection(request.words[10], &device, &connection))
        return -1;
    int32_t returned = 0;
    switch (request.Code()) {
    case MC_DEVICE_FUNCTIONS: {
        QByteArray block(CDataCenter::kCapabilityRecordBytes, '\0');
        if (connection->GetConfig(device.LoginHandle, device.ID, kFunctionsCommand, -1, block.data(),
                                  block.size(), &returned) < 1)
            return -1;
        CDataCenter::Instance()->SetDeviceFunctions(device.ID, block.constData(), block.size());
        // The answer 0 is what makes the client refresh its channel names.
        Answer(request, 0);
        return 0;
    }
    case MC_DIGITAL_TOUR_READ: {
        void* buffer = request.Pointer<void>(kSlotBuffer);
        if (!buffer || connection->GetConfig(device.LoginHandle, device.ID, kDigitalTourCommand,
                                             request.words[11], buffer, kDigitalTourBytes,
                                             &returned) < 1)
            return -1;
        // Not answered here: the non-zero return leaves that to the caller, and 1 becomes the
        // result.
        return 1;
    }
    case MC_DECODE_SCREEN_280: {
        QByteArray block(kDecodeScreenBytes, '\0');
        if (connection->GetConfig(device.LoginHandle, device.ID, kDecodeScreenCommand, -1,
                                  block.data(), block.size(), &returned) < 1)
            return -1;
        ModuleMessage response;
        // Built by hand because the response also carries data: bytes 4 to 7 of the block go into
        // word 5. Answer is not called, and the return of 0 keeps the caller from sending a second
        // one.
        BuildResponse(request, &response, 1);
        int32_t second = 0;
        std::memcpy(&second, block.constData() + sizeof(int32_t), sizeof second);
        response.words[5] = second;
        if (Parent())
            Parent()->PostMessage(response);
        return 0;
    }
    default:
        return -1;
    }
}

int CConfigureMdl::WriteRaw(const ModuleMessage& request)
{
    Tessel_DeviceInfo device{};
    ISocketInterFace* connection = nullptr;
    // The buffer stays with the sender: this function neither copies nor frees it.
    const void* buffer = request.Pointer<void>(kSlotBuffer);
    if (!buffer || !Connection(request.words[10], &device, &connection))
        return -1;
    // Success returns 1 and not 0, so the caller still answers the request.
    return connection->SetConfig(device.LoginHandle, device.ID, kDigitalTourCommand,
                                 request.words[11], buffer, kDigitalTourBytes) != 0 ? 1 : -1;
}
