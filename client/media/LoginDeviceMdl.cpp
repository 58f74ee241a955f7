#include "LoginDeviceMdl.h"

#include <QHostAddress>
#include <QNetworkInterface>

#include <cstring>
#include <ctime>
#include <map>

#include "DataCenter.h"
#include "FixedText.h"
#include "MessageCodes.h"
#include "MessageHub.h"
#include "Ping.h"
#include "SocketFactory.h"
#include "SocketInterFace.h"

namespace {

std::mutex g_environmentMutex;
LoginEnvironment g_environment;

// The modules that may receive connection callbacks, each with the number
// of callbacks running in it. A module that goes is marked leaving (no
// callback enters it any more) and waits until none runs; the callbacks run
// without the lock, so one that calls out (the caller's callback) holds up
// neither the other modules' callbacks nor anything else.
struct LiveModule {
    int running = 0;
    bool leaving = false;
};
std::mutex g_liveModulesMutex;
std::condition_variable g_liveModuleIdle;
std::map<CLoginDeviceMdl*, LiveModule> g_liveModules;

// One connection callback inside a module: `Module()` is null when the
// module is gone or going.
class CallbackInModule {
public:
    explicit CallbackInModule(void* self)
    {
        std::lock_guard<std::mutex> lock(g_liveModulesMutex);
        auto it = g_liveModules.find(static_cast<CLoginDeviceMdl*>(self));
        if (it != g_liveModules.end() && !it->second.leaving) {
            ++it->second.running;
            m_module = it->first;
        }
    }
    ~CallbackInModule()
    {
        if (!m_module)
            return;
        std::lock_guard<std::mutex> lock(g_liveModulesMutex);
        --g_liveModules[m_module].running;
        g_liveModuleIdle.notify_all();
    }
    CallbackInModule(const CallbackInModule&) = delete;
    CallbackInModule& operator=(const CallbackInModule&) = delete;
    CLoginDeviceMdl* Module() const { return m_module; }

private:
    CLoginDeviceMdl* m_module = nullptr;
};

QList<LocalInterface> SystemInterfaces()
{
    QList<LocalInterface> out;
    for (const QNetworkInterface& nic : QNetworkInterface::allInterfaces()) {
        for (const QNetworkAddressEntry& entry : nic.addressEntries()) {
            if (entry.ip().protocol() != QAbstractSocket::IPv4Protocol)
                continue;
            LocalInterface local;
            local.address = entry.ip().toString();
            local.netmask = entry.netmask().toString();
            local.up = nic.flags().testFlag(QNetworkInterface::IsUp);
            local.loopback = nic.flags().testFlag(QNetworkInterface::IsLoopBack);
            out.append(local);
            break;  // the interface's first IPv4 entry
        }
    }
    return out;
}

bool ParseIPv4(const QString& text, int octets[4])
{
    const QStringList parts = text.split('.');
    if (parts.size() != 4)
        return false;
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        octets[i] = parts[i].toInt(&ok);
        if (!ok || octets[i] < 0 || octets[i] > 255)
            return false;
    }
    return true;
}

QString SubnetAddress(const int octets[4], int host)
{
    return QString::asprintf("%d.%d.%d.%d", octets[0], octets[1], octets[2], host);
}

}  // namespace

// ---- Construction -----------------------------------------------------------------

CLoginDeviceMdl::CLoginDeviceMdl(CProcessBase* parent) : CProcessBase(parent, false)
{
    {
        std::lock_guard<std::mutex> lock(g_liveModulesMutex);
        g_liveModules[this] = LiveModule();
    }
    m_loginWorker.SetRoutine(&CLoginDeviceMdl::LoginLoop, this);
    m_alarmWorker.SetRoutine(&CLoginDeviceMdl::AlarmPump, this);
    m_idleWorker.SetRoutine(&CLoginDeviceMdl::IdleWork, this);
    m_loginWorker.start(QThread::InheritPriority);
    m_alarmWorker.start(QThread::InheritPriority);
    m_idleWorker.start(QThread::InheritPriority);
}

CLoginDeviceMdl::~CLoginDeviceMdl()
{
    {
        std::unique_lock<std::mutex> lock(g_liveModulesMutex);
        LiveModule& live = g_liveModules[this];
        live.leaving = true;
        g_liveModuleIdle.wait(lock, [&live] { return live.running == 0; });
        g_liveModules.erase(this);
    }
    // A connection may still hold this module as its callbacks' user; they
    // find it gone from the set above and do nothing.
    StopWorkers();
    CProcessBase::Stop();
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        m_firstQueue.clear();
        m_retryQueue.clear();
    }
    {
        std::lock_guard<std::mutex> lock(m_alarmMutex);
        m_alarms.clear();
    }
    std::lock_guard<std::mutex> lock(m_capabilityMutex);
    m_capabilities.clear();
}

ISocketInterFace* CLoginDeviceMdl::LoginConnection(const Tessel_DeviceInfo& device)
{
    ISocketInterFace* connection = GetSocketInterFace(device.DevType, device.DevFac);
    // Families 0 and 1 tell this module about lost links and device messages.
    // The callbacks are given before every login through them, so a
    // connection made anew always has them, and none is made only for this.
    if (connection && device.DevFac == DEV_FAC_SDK) {
        connection->SetStatusCallback(STATUS_CALLBACK_DISCONNECTION,
                                      AsStatusCallback(&CLoginDeviceMdl::OnDisconnection<DEV_FAC_SDK>), this);
        connection->SetStatusCallback(STATUS_CALLBACK_DEVICE_MESSAGE,
                                      AsStatusCallback(&CLoginDeviceMdl::OnDeviceMessage<DEV_FAC_SDK>), this);
    } else if (connection && device.DevFac == DEV_FAC_ONVIF) {
        connection->SetStatusCallback(STATUS_CALLBACK_DISCONNECTION,
                                      AsStatusCallback(&CLoginDeviceMdl::OnDisconnection<DEV_FAC_ONVIF>), this);
        connection->SetStatusCallback(STATUS_CALLBACK_DEVICE_MESSAGE,
                                      AsStatusCallback(&CLoginDeviceMdl::OnDeviceMessage<DEV_FAC_ONVIF>), this);
    }
    return connection;
}

void CLoginDeviceMdl::SetEnvironment(const LoginEnvironment& environment)
{
    std::lock_guard<std::mutex> lock(g_environmentMutex);
    g_environment = environment;
}

LoginEnvironment CLoginDeviceMdl::Environment()
{
    LoginEnvironment e;
    {
        std::lock_guard<std::mutex> lock(g_environmentMutex);
        e = g_environment;
    }
    if (!e.ping)
        e.ping = &PingHost;
    if (!e.interfaces)
        e.interfaces = &SystemInterfaces;
    if (!e.clock)
        e.clock = [] { return int64_t(std::time(nullptr)); };
    return e;
}

bool CLoginDeviceMdl::Ping(const char* host, int timeoutMs) const
{
    return Environment().ping(host, timeoutMs);
}

bool CLoginDeviceMdl::Stop(unsigned long timeoutMs)
{
    StopWorkers();
    return CProcessBase::Stop(timeoutMs);
}

void CLoginDeviceMdl::StopWorkers()
{
    m_loginStop = true;
    m_alarmStop = true;
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        m_queueWake.notify_all();
    }
    {
        std::lock_guard<std::mutex> lock(m_alarmMutex);
        m_alarmWake.notify_all();
    }
    {
        std::lock_guard<std::mutex> lock(m_idleMutex);
        m_idleWake.notify_all();
    }
    if (m_loginWorker.wait())
        m_loginExit.Joined();
    if (m_alarmWorker.wait())
        m_alarmExit.Joined();
    if (m_idleWorker.wait())
        m_idleExit.Joined();
}

bool CLoginDeviceMdl::Sleep(std::condition_variable& wake, std::mutex& mutex, int ms)
{
    std::unique_lock<std::mutex> lock(mutex);
    return wake.wait_for(lock, std::chrono::milliseconds(ms),
                         [this] { return m_loginStop.load() && m_alarmStop.load(); });
}

// ---- Queues -------------------------------------------------------------------------

void CLoginDeviceMdl::Enqueue(int deviceId, bool retry)
{
    std::lock_guard<std::mutex> lock(m_queueMutex);
    m_firstQueue.removeAll(deviceId);
    m_retryQueue.removeAll(deviceId);
    (retry ? m_retryQueue : m_firstQueue).append(deviceId);
    if (deviceId == m_serving)
        m_servingQueuedAgain = true;
    m_queueWake.notify_all();
}

void CLoginDeviceMdl::QueueLogin(int deviceId)
{
    Enqueue(deviceId, false);
    CDataCenter::Instance()->SetVideoState(deviceId, 1);
}

void CLoginDeviceMdl::QueueRetryLogin(int deviceId)
{
    Enqueue(deviceId, true);
}

void CLoginDeviceMdl::RemoveFromQueues(int deviceId)
{
    std::lock_guard<std::mutex> lock(m_queueMutex);
    m_firstQueue.removeAll(deviceId);
    m_retryQueue.removeAll(deviceId);
}

bool CLoginDeviceMdl::NextQueued(int* deviceId)
{
    std::unique_lock<std::mutex> lock(m_queueMutex);
    if (m_firstQueue.isEmpty() && m_retryQueue.isEmpty()) {
        m_queueWake.wait_for(lock, std::chrono::milliseconds(kRoundPauseMs));
        return false;
    }
    *deviceId = !m_firstQueue.isEmpty() ? m_firstQueue.first() : m_retryQueue.first();
    m_serving = *deviceId;
    m_servingQueuedAgain = false;
    return true;
}

void CLoginDeviceMdl::EndRound(int deviceId)
{
    // Queued again during its round, a device that is logged in at the end
    // of it leaves the queues all the same: another round would only set
    // its state again and reopen its video. One lost meanwhile stays queued.
    const bool loggedIn = CDataCenter::Instance()->GetLoginState(deviceId) == kStateLoggedIn;
    std::lock_guard<std::mutex> lock(m_queueMutex);
    if (!m_servingQueuedAgain || loggedIn) {
        m_firstQueue.removeAll(deviceId);
        m_retryQueue.removeAll(deviceId);
    }
    m_serving = 0;
    m_servingQueuedAgain = false;
}

// Copies of their own: a shared list would be changed in place by the loop
// once the caller's copy is gone, without an order between the two.
QList<int> CLoginDeviceMdl::FirstQueue() const
{
    std::lock_guard<std::mutex> lock(m_queueMutex);
    QList<int> copy = m_firstQueue;
    copy.detach();
    return copy;
}

QList<int> CLoginDeviceMdl::RetryQueue() const
{
    std::lock_guard<std::mutex> lock(m_queueMutex);
    QList<int> copy = m_retryQueue;
    copy.detach();
    return copy;
}

// ---- Login ---------------------------------------------------------------------------

int CLoginDeviceMdl::LoginDevice(int deviceId, bool* changed)
{
    if (changed)
        *changed = false;
    CDataCenter* dc = CDataCenter::Instance();
    Tessel_DeviceInfo device{};
    if (!dc->CopyDeviceByID(deviceId, &device))
        return -1;
    ISocketInterFace* connection = LoginConnection(device);
    if (!connection)
        return -1;
    // The message thread (request 202) and the login loop never log the
    // same device in twice at once.
    std::lock_guard<std::mutex> serial(m_loginMutex);
    // A logged-in device is left as it is: setting its state again would
    // open its video once more.
    if (dc->GetLoginState(deviceId) == kStateLoggedIn)
        return 1;
    Tessel_DeviceInfo* record = dc->RetainDeviceByID(deviceId);
    if (!record)
        return -1;
    {
        auto lock = dc->LockDevices();
        if (CDataCenter::HasLeftRegistry(*record)) {
            lock.unlock();
            dc->ReleaseDeviceRecord(record);
            return -1;
        }
    }

    const QByteArray address = FieldText(device.Adress);
    device.Reachability = !address.isEmpty() && Ping(address.constData(), kPingTimeoutMs) ? 0 : 2;
    {
        auto lock = dc->LockDevices();
        record->Reachability = device.Reachability;
    }

    Tessel_DeviceInfo result = device;
    const int32_t handle = connection->ConnectDevice(device, &result);
    qDebug("CLoginDeviceMdl::LoginDevice   lDeviceID:%d , lLoginID:%d", deviceId, handle);

    int outcome = -2;
    if (handle >= 1) {
        // From here on device messages and a lost link of this handle are
        // the device's, although the record gets the handle only below:
        // the device sends alarms as soon as it confirms the event channel.
        // The entry stays until the caller has heard of the login.
        {
            std::lock_guard<std::mutex> pending(m_pendingMutex);
            m_pendingLogins.insert(handle, PendingLogin{deviceId, device.DevFac, false});
        }
        // A device removed while it was connecting keeps no link: its removal
        // logged out only the links its record held then.
        const auto abandon = [&] {
            {
                std::lock_guard<std::mutex> pending(m_pendingMutex);
                m_pendingLogins.remove(handle);
            }
            qDebug("CLoginDeviceMdl::LoginDevice   lDeviceID:%d removed meanwhile: lLoginID:%d closed",
                   deviceId, handle);
            connection->DisconnectDevice(handle);
            dc->ReleaseDeviceRecord(record);
            return -1;
        };
        connection->SetOnOff(handle, true);
        {
            auto lock = dc->LockDevices();
            if (CDataCenter::HasLeftRegistry(*record)) {
                lock.unlock();
                return abandon();
            }
            const bool differs = record->Channel != result.Channel ||
                                 record->DigitChannel != result.DigitChannel ||
                                 FieldText(record->Adress) != FieldText(result.Adress);
            if (differs && changed)
                *changed = true;
            record->Channel = result.Channel;
            record->DigitChannel = result.DigitChannel;
            record->AlarmChannel = result.AlarmChannel;
            // The alarm-output count (byte 324), as the login answered it.
            record->Reserved1 = result.Reserved1;
            record->DevType = result.DevType;  // the kind the device reports (as stored when it reports none)
            std::memcpy(record->Adress, result.Adress, sizeof record->Adress);
        }
        // A device added by its address learns its serial and MAC here, so
        // that the search and every add know it under them.
        dc->LearnDeviceIdentity(deviceId, FieldText(result.Clound), FieldText(result.MAC));
        QByteArray loginInfo(CDataCenter::kLoginRecordBytes, '\0');
        int32_t returned = 0;
        if (connection->GetConfig(handle, 0, kLoginInfoCommand, -1, loginInfo.data(), loginInfo.size(),
                                  &returned) > 0)
            dc->SetLoginInfo(deviceId, loginInfo.constData(), loginInfo.size());
        {
            // The record shows the device logged in together with its login
            // handle, never before: a caller that sees the state may use the
            // device at once (its configuration goes through the handle).
            auto lock = dc->LockDevices();
            if (CDataCenter::HasLeftRegistry(*record)) {
                lock.unlock();
                return abandon();
            }
            record->LoginHandle = handle;
            record->LoginState = result.LoginState;
        }
        dc->SetLoginState(deviceId, kStateLoggedIn);
        {
            std::lock_guard<std::mutex> lock(m_capabilityMutex);
            m_capabilities.insert(deviceId, Capability{deviceId, handle});
        }
        connection->SyncDeviceTime(handle);
        SendClientEvent(MC_DEVICE_LOGGED_IN, deviceId);
        outcome = 0;
    } else {
        auto lock = dc->LockDevices();
        record->LoginState = result.LoginState;
    }

    int32_t loginState = 0;
    QByteArray addressText;
    {
        auto lock = dc->LockDevices();
        loginState = record->LoginState;
        addressText = FieldText(record->Adress);
    }
    CMessageHub::Instance()->NotifyCaller(EVENT_CAT_DEVICE, EVENT_DEVICE_STATUS, deviceId, 0, loginState,
                                          reinterpret_cast<intptr_t>(addressText.constData()), 0, 0);
    if (handle >= 1) {
        bool lostMeanwhile = false;
        {
            std::lock_guard<std::mutex> pending(m_pendingMutex);
            lostMeanwhile = m_pendingLogins.take(handle).lost;
        }
        if (lostMeanwhile)
            MarkDisconnected(handle, device.DevFac);
    }
    dc->ReleaseDeviceRecord(record);
    return outcome;
}

int CLoginDeviceMdl::LogoutDevice(int deviceId, int32_t loginHandle)
{
    CDataCenter* dc = CDataCenter::Instance();
    Tessel_DeviceInfo device{};
    if (dc->CopyDeviceByID(deviceId, &device)) {
        if (ISocketInterFace* connection = GetSocketInterFace(device.DevType, device.DevFac)) {
            if (loginHandle) {
                connection->DisconnectDevice(loginHandle);
                // A device logged in anew meanwhile keeps its new link.
                if (device.LoginHandle >= 1 && device.LoginHandle != loginHandle)
                    return -1;
                ForgetLoginHandle(deviceId, loginHandle);
                dc->SetLoginState(deviceId, kStateDisconnected);
                dc->SetDeviceSessions(deviceId, 0, 0);
                // Logged in again as soon as it answers (also when its
                // login round is still under way: that round keeps it).
                QueueLogin(deviceId);
            } else {
                if (device.LoginHandle >= 1) {
                    connection->DisconnectDevice(device.LoginHandle);
                    ForgetLoginHandle(deviceId, device.LoginHandle);
                }
                dc->SetLoginState(deviceId, kStateUnknown);
                SendClientEvent(MC_DEVICE_STATUS, deviceId, 0);
            }
        }
    }
    std::lock_guard<std::mutex> lock(m_capabilityMutex);
    m_capabilities.remove(deviceId);
    return -1;
}

void CLoginDeviceMdl::ForgetLoginHandle(int deviceId, int32_t loginHandle)
{
    CDataCenter* dc = CDataCenter::Instance();
    auto lock = dc->LockDevices();
    if (Tessel_DeviceInfo* record = dc->GetDeviceByID(deviceId))
        if (record->LoginHandle == loginHandle)
            record->LoginHandle = 0;
}

void CLoginDeviceMdl::ReloginDevice(int deviceId)
{
    LogoutDevice(deviceId, 0);
    QueueLogin(deviceId);
}

// ---- The login loop ---------------------------------------------------------------------

void CLoginDeviceMdl::LoginLoop(void* self)
{
    auto* module = static_cast<CLoginDeviceMdl*>(self);
    module->RunLoginLoop();
    module->m_loginExit.Leave();
}

void CLoginDeviceMdl::RunLoginLoop()
{
    while (!m_loginStop) {
        int deviceId = 0;
        if (!NextQueued(&deviceId))
            continue;
        CDataCenter* dc = CDataCenter::Instance();  // only once there is work
        Tessel_DeviceInfo device{};
        if (!dc->CopyDeviceByID(deviceId, &device)) {
            // Unknown now (removed): it leaves both queues, and the loop
            // pauses as after every round instead of spinning on it.
            RemoveFromQueues(deviceId);
        } else if (TryReaddress(device)) {
            bool changed = false;
            switch (LoginDevice(deviceId, &changed)) {
            case 0:
                SendClientEvent(MC_DEVICE_STATUS, deviceId, 0);
                EndRound(deviceId);
                break;
            case -2:
                QueueRetryLogin(deviceId);
                EndRound(deviceId);
                break;
            default:
                EndRound(deviceId);
                break;
            }
        }
        Sleep(m_idleWake, m_idleMutex, kRoundPauseMs);
    }
}

bool CLoginDeviceMdl::TryReaddress(const Tessel_DeviceInfo& device)
{
    CDataCenter* dc = CDataCenter::Instance();
    const QByteArray address = FieldText(device.Adress);
    // The right is read at every use: another operator may have logged in.
    if (address.isEmpty() || !dc->HasUserRight(kAutoNetworkRight))
        return true;
    const QByteArray serial = FieldText(device.Clound);
    const bool addressTaken = dc->CountLanDevicesWithIP(address.constData()) > 1;
    if (!addressTaken &&
        !(dc->CountLanDevicesWithSerial(serial.constData()) > 0 && !Ping(address.constData(), kPingTimeoutMs)))
        return true;
    ISocketInterFace* connection = GetSocketInterFace(device.DevType, device.DevFac);
    if (!connection)
        return true;  // the login then finds no connection either and drops the device

    const QByteArray identifier = serial + '_' + FieldText(device.MAC);
    Tessel_LanDeviceInfo lan;
    dc->GetLanDeviceInfo(&lan, identifier.constData());
    if (FieldText(lan.MAC).isEmpty()) {
        QueueRetryLogin(device.ID);
        return false;
    }
    // Only the device whose own MAC (and serial) the search reported is moved.
    if (!CDataCenter::IsOwnMac(FieldText(device.MAC), FieldText(lan.MAC)) ||
        (!serial.isEmpty() && FieldText(lan.Clound) != serial)) {
        qDebug("CLoginDeviceMdl: device %d is not re-addressed: the search result is not its own",
               device.ID);
        return true;
    }

    LocalInterface local;
    bool haveLocal = false;
    for (const LocalInterface& candidate : Environment().interfaces()) {
        if (candidate.up && !candidate.loopback && !candidate.address.isEmpty()) {
            local = candidate;
            haveLocal = true;
            break;
        }
    }
    if (!haveLocal)
        return true;
    const QString freeAddress = FindFreeAddress(local);
    int octets[4];
    if (freeAddress.isEmpty() || !ParseIPv4(local.address, octets))
        return true;

    ModifyIpRequest request{};
    request.Lan = lan;
    SetFieldText(request.Lan.Adress, freeAddress.toLatin1());
    SetFieldText(request.Lan.SubMask, local.netmask.toLatin1());
    SetFieldText(request.Lan.GateWay, SubnetAddress(octets, 1).toLatin1());
    request.Lan.Port = device.Port;
    // The device's own account, never a built-in one.
    std::memcpy(request.Text1, device.UserName, sizeof request.Text1);
    std::memcpy(request.Text2, device.PassWord, sizeof request.Text2);
    const bool moved = connection->SetLanDeviceNetwork(&request);
    std::memset(request.Text2, 0, sizeof request.Text2);
    if (moved) {
        Tessel_LanDeviceInfo stored = lan;
        SetFieldText(stored.Adress, freeAddress.toLatin1());
        dc->SetLanDeviceInfo(identifier.constData(), stored);
    }
    return true;
}

QString CLoginDeviceMdl::FindFreeAddress(const LocalInterface& local) const
{
    int octets[4];
    if (!ParseIPv4(local.address, octets))
        return QString();
    CDataCenter* dc = CDataCenter::Instance();
    for (int host = kFirstFreeHost; host <= 254 && !m_loginStop; ++host) {
        if (host == octets[3])
            continue;  // the PC's own address
        const QString candidate = SubnetAddress(octets, host);
        const QByteArray text = candidate.toLatin1();
        if (!Ping(text.constData(), kPingTimeoutMs) && dc->CountLanDevicesWithIP(text.constData()) == 0)
            return candidate;
    }
    return QString();
}

// ---- Messages ------------------------------------------------------------------------------

void CLoginDeviceMdl::SendClientEvent(int32_t code, int32_t word10, int32_t word11)
{
    ModuleMessage event;
    event.words[kWordCode] = code;
    event.words[kWordKind] = MSG_EVENT;
    event.words[10] = word10;
    event.words[11] = word11;
    event.words[kWordSource] = MODULE_LOGIN;
    event.words[kWordTarget] = MODULE_CLIENT;
    SendMessage(event);
}

int CLoginDeviceMdl::HandleRequest(const ModuleMessage& request)
{
    CDataCenter* dc = CDataCenter::Instance();
    const int32_t deviceId = request.words[10];
    switch (request.Code()) {
    case MC_LOGIN_DEVICE: {
        bool changed = false;
        const int result = LoginDevice(deviceId, &changed);
        // Every outcome is answered, failures too: the requester's parked
        // open or configuration request then gets its failure.
        Answer(request, result);
        // A login that ran has told the caller its state; the answer tells
        // the requester the rest (no second report here).
        if (result == 0)
            RemoveFromQueues(deviceId);
        if (changed)
            SendClientEvent(MC_DEVICE_RECORD_CHANGED, deviceId);
        return 0;
    }
    case MC_FORGET_DEVICE_STATE: {
        const int state = dc->GetLoginState(deviceId);
        if (state == kStateUnknown || state == kStateDisconnected) {
            dc->RemoveDeviceState(deviceId);
            return 0;
        }
        return -1;
    }
    case MC_ROBIN_LOGIN: {
        // Answered whatever happens (nobody waits: the answer only ends the
        // request): 0 with a round-robin login, -1 without one.
        Tessel_DeviceInfo device{};
        if (!dc->CopyDeviceByID(deviceId, &device))
            return -1;
        if (device.RobinLoginHandle >= 1) {
            Answer(request, 0);
            return 0;
        }
        ISocketInterFace* connection = LoginConnection(device);
        if (!connection)
            return -1;
        Tessel_DeviceInfo result = device;
        const int32_t handle = connection->ConnectDevice(device, &result);
        qDebug("CLoginDeviceMdl::LoginDevice   lDeviceID:%d , loginHandleForRobin:%d", deviceId, handle);
        bool kept = false;
        {
            auto lock = dc->LockDevices();
            Tessel_DeviceInfo* record = dc->GetDeviceByID(deviceId);
            if (record && !CDataCenter::HasLeftRegistry(*record)) {
                record->RobinLoginHandle = handle;
                kept = true;
            }
        }
        // Removed while it connected: nobody would log this link out.
        if (!kept && handle >= 1)
            connection->DisconnectDevice(handle);
        Answer(request, kept && handle >= 1 ? 0 : -1);
        return 0;
    }
    default:
        return 0;
    }
}

int CLoginDeviceMdl::HandleEvent(const ModuleMessage& event)
{
    CDataCenter* dc = CDataCenter::Instance();
    const int32_t deviceId = event.words[10];
    switch (event.Code()) {
    case MC_LOGOUT_DEVICE:
        LogoutDevice(deviceId, event.words[11]);
        break;
    case MC_ROBIN_LOGOUT: {
        qDebug("CLoginDeviceMdl::HandelLogoutDeviceForRobin lDeviceID:%d,loginHandleForRobin:%d", deviceId,
               event.words[11]);
        Tessel_DeviceInfo device{};
        if (!dc->CopyDeviceByID(deviceId, &device))
            break;
        if (ISocketInterFace* connection = GetSocketInterFace(device.DevType, device.DevFac))
            connection->DisconnectDevice(event.words[11]);
        auto lock = dc->LockDevices();
        if (Tessel_DeviceInfo* record = dc->GetDeviceByID(deviceId))
            record->RobinLoginHandle = 0;
        break;
    }
    case MC_LOGOUT_BY_HANDLE:
        qDebug("CLoginDeviceMdl::HandleLogoutByLoginID lLoginID:%d", event.words[10]);
        if (ISocketInterFace* connection = GetSocketInterFace(event.words[4], event.words[5]))
            connection->DisconnectDevice(event.words[10]);
        break;
    case MC_REBOOT_DEVICE: {
        Tessel_DeviceInfo device{};
        if (dc->CopyDeviceByID(deviceId, &device) && device.LoginHandle >= 1)
            if (ISocketInterFace* connection = GetSocketInterFace(device.DevType, device.DevFac))
                connection->RebootDevice(device.LoginHandle);
        break;
    }
    case MC_P2P_LINK_LOST:
        OnDeviceOffline(event.words[11]);
        break;
    default:
        break;
    }
    return 0;
}

int CLoginDeviceMdl::HandleResponse(const ModuleMessage&, const ModuleMessage& request)
{
    if (request.Code() == MC_CLOSE_BY_DEVICE) {
        LogoutDevice(request.words[10], 0);
        SendClientEvent(MC_DEVICE_STATUS, request.words[10], 0);
    }
    return 0;
}

// ---- Disconnections --------------------------------------------------------------------------

void CLoginDeviceMdl::OnDeviceOffline(int loginHandle)
{
    // Message 701: a lost link of the P2P connection, whose handle it is.
    MarkDisconnected(loginHandle, DEV_FAC_P2P);
}

void CLoginDeviceMdl::MarkDisconnected(int32_t loginHandle, int32_t family)
{
    if (loginHandle < 1)
        return;
    CDataCenter* dc = CDataCenter::Instance();
    int32_t deviceId = 0;
    QByteArray addressText;
    {
        std::lock_guard<std::mutex> pending(m_pendingMutex);
        // Lost while its login is still being set up or announced: the
        // login takes this road once the caller has heard of it.
        auto it = m_pendingLogins.find(loginHandle);
        if (it != m_pendingLogins.end() && (family < 0 || it->family == family)) {
            it->lost = true;
            return;
        }
        {
            auto lock = dc->LockDevices();
            // The record keeps the handle until the lost link is logged
            // out (event 205): the device's last reports (an upgrade's
            // progress) still find it meanwhile.
            if (Tessel_DeviceInfo* device = dc->GetDeviceByLoginHandle(loginHandle, family)) {
                deviceId = device->ID;
                addressText = FieldText(device->Adress);
            }
        }
        if (deviceId && dc->GetLoginState(deviceId) == kStateDisconnected)
            return;  // a second notice of the same lost link
        if (deviceId) {
            auto lock = dc->LockDevices();
            if (Tessel_DeviceInfo* device = dc->GetDeviceByLoginHandle(loginHandle, family))
                device->LoginState = LOGIN_STATE_NOT_FOUND;
        } else {
            return;  // a handle that no device has
        }
        dc->SetLoginState(deviceId, kStateDisconnected);
    }
    SendClientEvent(MC_DEVICE_STATUS, deviceId, loginHandle);
    // The caller sees the device offline now, not only after the next
    // login attempt has failed.
    CMessageHub::Instance()->NotifyCaller(EVENT_CAT_DEVICE, EVENT_DEVICE_STATUS, deviceId, 0,
                                          LOGIN_STATE_NOT_FOUND,
                                          reinterpret_cast<intptr_t>(addressText.constData()), 0, 0);
}

template <int32_t Family>
void CLoginDeviceMdl::OnDisconnection(int32_t, int32_t loginHandle, void* self)
{
    const CallbackInModule inside(self);
    if (CLoginDeviceMdl* module = inside.Module())
        module->MarkDisconnected(loginHandle, Family);
}

// ---- Alarms ------------------------------------------------------------------------------------

template <int32_t Family>
void CLoginDeviceMdl::OnDeviceMessage(int32_t loginHandle, int32_t alarmType, const char* message,
                                      int32_t length, void* self)
{
    const CallbackInModule inside(self);
    CLoginDeviceMdl* module = inside.Module();
    if (!module || loginHandle < 1)
        return;
    AlarmQueueEntry entry;
    entry.deviceId = module->DeviceOfLoginHandle(loginHandle, Family);
    if (!entry.deviceId)
        return;  // no device has that login: dropped
    entry.loginHandle = loginHandle;
    entry.alarmType = alarmType;
    entry.length = message && length > 0 ? qMin<int32_t>(length, AlarmQueueEntry::kPayloadBytes) : 0;
    if (entry.length > 0)
        std::memcpy(entry.payload, message, size_t(entry.length));
    module->QueueAlarm(entry);
}

void CLoginDeviceMdl::QueueAlarm(const AlarmQueueEntry& entry)
{
    int64_t dropped = 0;
    {
        std::lock_guard<std::mutex> lock(m_alarmMutex);
        // A device that floods, or a pump held up, costs the oldest messages,
        // never all the memory.
        if (m_alarms.size() >= size_t(kMaxQueuedAlarms)) {
            m_alarms.pop_front();
            dropped = ++m_droppedAlarms;
        }
        m_alarms.push_back(entry);
        m_alarmWake.notify_all();
    }
    if (dropped == 1 || (dropped > 0 && dropped % kDropLogInterval == 0))
        qWarning("CLoginDeviceMdl: the alarm queue is full (%d device messages): the oldest dropped, "
                 "%lld so far",
                 kMaxQueuedAlarms, static_cast<long long>(dropped));
}

int CLoginDeviceMdl::QueuedAlarms() const
{
    std::lock_guard<std::mutex> lock(m_alarmMutex);
    return int(m_alarms.size());
}

int32_t CLoginDeviceMdl::DeviceOfLoginHandle(int32_t loginHandle, int32_t family)
{
    std::lock_guard<std::mutex> pending(m_pendingMutex);
    {
        CDataCenter* dc = CDataCenter::Instance();
        auto lock = dc->LockDevices();
        if (Tessel_DeviceInfo* device = dc->GetDeviceByLoginHandle(loginHandle, family))
            return device->ID;
    }
    auto it = m_pendingLogins.find(loginHandle);
    return it != m_pendingLogins.end() ? it->deviceId : 0;
}

void CLoginDeviceMdl::AlarmPump(void* self)
{
    auto* module = static_cast<CLoginDeviceMdl*>(self);
    module->RunAlarmPump();
    module->m_alarmExit.Leave();
}

void CLoginDeviceMdl::RunAlarmPump()
{
    while (!m_alarmStop) {
        AlarmQueueEntry entry;
        {
            std::unique_lock<std::mutex> lock(m_alarmMutex);
            if (m_alarms.empty()) {
                // Idle for up to a second; a new device message ends the wait.
                m_alarmWake.wait_for(lock, std::chrono::milliseconds(kAlarmIdleMs));
                continue;
            }
            entry = m_alarms.front();
            m_alarms.pop_front();
        }
        int32_t words[3] = {0, 0, 0};  // channel, type of the device, state
        std::memcpy(words, entry.payload, size_t(qMin<int32_t>(entry.length, int32_t(sizeof words))));
        ModuleMessage event;
        event.words[kWordCode] = MC_DEVICE_ALARM;
        event.words[kWordKind] = MSG_EVENT;
        event.words[4] = words[0];
        event.words[5] = entry.alarmType;
        event.words[6] = words[2];
        event.words[10] = entry.deviceId;
        event.words[11] = int32_t(Environment().clock());
        event.words[kWordSource] = MODULE_LOGIN;
        event.words[kWordTarget] = MODULE_CLIENT;
        SendMessage(event);
    }
}

void CLoginDeviceMdl::IdleWork(void* self)
{
    auto* module = static_cast<CLoginDeviceMdl*>(self);
    while (!module->m_alarmStop)
        module->Sleep(module->m_idleWake, module->m_idleMutex, kIdleWorkerMs);
    module->m_idleExit.Leave();
}
