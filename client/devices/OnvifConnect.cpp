/*
 * Drives family-1 cameras through the function table m_api and answers fixed refusals for what the
 * family lacks. Frames arrive from the library in OnStream, which looks up the target that
 * ConnectChanel registered and counts the frame in m_keepAlive. A worker thread compares those
 * counts about once a second and reports silent streams through NotifyDisconnection, the same path
 * that library events take. The constructor starts the worker, and the destructor ends it before
 * it cleans up the library.
 */
#include "OnvifConnect.h"

#include <QDebug>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

#include "HostAddress.h"
#include "PasswordCodec.h"

namespace {

constexpr int32_t kNoService = -25;  // the family does not carry the operation

int64_t SystemSeconds()
{
    return int64_t(std::time(nullptr));
}

template <size_t N>
void CopyText(char (&dst)[N], const uint8_t* src, size_t length)
{
    // The result is terminated even when the source fills its field: 16 bytes into a 16-byte array
    // copy 15 and put the zero at index 15.
    const size_t n = length < N ? length : N - 1;
    std::memcpy(dst, src, n);
    dst[n] = '\0';
    dst[strnlen(dst, n)] = '\0';
}

int32_t Word(const uint8_t* entry, size_t offset)
{
    int32_t value = 0;
    // The entry is a plain byte buffer, so memcpy reads the word without any demand on its
    // alignment.
    std::memcpy(&value, entry + offset, sizeof value);
    return value;
}

int32_t SumCounts(const PARTOLA_CHANNEL_ENTRY& e)
{
    int32_t sum = 0;
    for (int32_t count : e.Counts)
        sum += count;
    return sum;
}

}  // namespace

// An empty resolver or clock falls back to ResolveIPv4 or SystemSeconds. m_clockIsSystem keeps
// which clock it is, because KeepAliveWork chooses its sleep by it.
COnvifConnect::COnvifConnect(const PartolaApi& api, NameResolver resolver, Clock clock)
    : m_api(api),
      m_resolve(resolver ? std::move(resolver) : NameResolver(&ResolveIPv4)),
      m_clockIsSystem(!clock),
      m_clock(clock ? std::move(clock) : Clock(&SystemSeconds))
{
    m_api.Init();
    if (m_api.SetEventCallback(&COnvifConnect::OnEvent, this)) {
        // m_stop begins as true and must be cleared before the thread starts, or KeepAliveWork
        // would leave its loop at the first test. When the library refuses the event callback no
        // worker runs, and silent streams are not reported.
        m_stop = false;
        m_worker.SetRoutine(&COnvifConnect::KeepAliveWork, this);
        m_worker.start(QThread::TimeCriticalPriority);  // priority 7
    }
}

COnvifConnect::~COnvifConnect()
{
    {
        // Setting the flag under the worker's mutex keeps it from falling between the worker's
        // test of m_stop and its sleep, where the wake-up would be lost.
        std::lock_guard<std::mutex> lock(m_workerMutex);
        m_stop = true;
        m_workerWake.notify_all();
    }
    if (m_worker.wait())
        m_workerExit.Joined();
    // The library was given this object as the callback's user value, so the registration is taken
    // back before the object goes.
    m_api.SetEventCallback(nullptr, nullptr);
    m_api.Cleanup();
}

// --- Notifications ----------------------------------------------------------------

void COnvifConnect::NotifyDisconnection(int32_t loginHandle)
{
    // Callback and user are copied as a pair under the lock and called outside it, so a handler
    // may call SetStatusCallback without locking m_callbackMutex twice.
    DisconnectionCallback callback = nullptr;
    void* user = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_callbackMutex);
        callback = m_disconnection;
        user = m_disconnectionUser;
    }
    if (callback)
        callback(0, loginHandle, user);
}

// The two middle values are ignored: whatever the event, its login is reported as disconnected.
int COnvifConnect::OnEvent(int32_t loginHandle, int32_t, int32_t, void* self)
{
    static_cast<COnvifConnect*>(self)->NotifyDisconnection(loginHandle);
    return 1;
}

void COnvifConnect::OnStream(int32_t streamHandle, const PARTOLA_FRAMEINFO* info, const uint8_t* buffer,
                             int32_t length, void* self)
{
    auto* connection = static_cast<COnvifConnect*>(self);
    int32_t value = 0;
    // Frames of Kind 1 carry a ratio, passed on times 10000: 30000 over 1001 becomes 299700. The
    // product is taken in 64 bits because a Dividend of 300000 would already exceed int32. Other
    // frames, and those with a zero Divisor, pass 0.
    if (info && info->Kind == 1 && info->Divisor != 0)
        value = int32_t(int64_t(info->Dividend) * 10000 / info->Divisor);
    StreamTarget target;
    if (connection->FindHandle(streamHandle, &target) != 0)
        return;
    {
        // The stream runs before ConnectChanel has registered it, so its first
        // frames may have gone nowhere: the caller's stream starts at a key frame.
        std::lock_guard<std::mutex> lock(connection->m_keepAliveMutex);
        const auto it = connection->m_keepAlive.find(streamHandle);
        if (it == connection->m_keepAlive.end())
            return;
        // Frames before the first key frame are dropped without being counted, so a stream that
        // never sends one looks silent to KeepAlivePass and is reported.
        if (!it->second.keyed && !(info && info->KeyFrame))
            return;
        it->second.keyed = true;
        ++it->second.data;
    }
    // The target runs with m_keepAliveMutex released, so a slow one does not hold up the
    // keep-alive pass. A stream registered with a null user gets no frames.
    if (target.callback && target.user)
        target.callback(streamHandle, value, buffer, length, target.user);
}

void COnvifConnect::KeepAlivePass()
{
    const int64_t now = m_clock();
    std::vector<int32_t> gone;
    {
        std::lock_guard<std::mutex> lock(m_keepAliveMutex);
        for (auto& item : m_keepAlive) {
            KeepAliveEntry& e = item.second;
            // The first pass over an entry only starts its timer. Later, a count last seen to
            // change at second 100 is still accepted at 120, since 20 is not above
            // kSilenceSeconds, and is reported at 121.
            if (e.activity == 0 || e.seen != e.data) {
                e.seen = e.data;
                e.activity = now;
            } else if (now - e.activity > kSilenceSeconds) {
                gone.push_back(e.loginHandle);
                // Restarting the timer spaces the reports; without it the same login would be
                // notified on every following pass.
                e.activity = now;
            }
        }
    }
    // Handlers are called after m_keepAliveMutex is released, because one may close the stream
    // through DisconnectChannel, which takes that mutex. A login with two silent streams is
    // notified twice.
    for (int32_t login : gone) {
        qDebug("ONVIF keep-alive: login %d has a silent stream", login);
        NotifyDisconnection(login);
    }
}

void COnvifConnect::KeepAliveWork(void* self)
{
    // One pass per second of the clock. With the system's clock the worker
    // sleeps until its next second; a clock of the caller's (tests) is looked
    // at every 10 ms. The stop ends either wait at once.
    auto* connection = static_cast<COnvifConnect*>(self);
    const bool systemClock = connection->m_clockIsSystem;
    // Starting one second back makes the first pass run at once.
    int64_t last = connection->m_clock() - 1;
    while (!connection->m_stop) {
        const int64_t now = connection->m_clock();
        if (now - last >= 1) {
            last = now;
            connection->KeepAlivePass();
            ++connection->m_passes;
        }
        int waitMs = 10;
        if (systemClock) {
            const int64_t ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::system_clock::now().time_since_epoch())
                                   .count();
            // The sleep ends 1 ms past the next full second, so that the clock has surely moved
            // on: at 250 ms into a second it is 751 ms. The range is 2 to 1001.
            waitMs = int(1000 - ms % 1000) + 1;
        }
        std::unique_lock<std::mutex> lock(connection->m_workerMutex);
        connection->m_workerWake.wait_for(lock, std::chrono::milliseconds(waitMs),
                                          [connection] { return connection->m_stop.load(); });
    }
    connection->m_workerExit.Leave();
}

// --- Logins ------------------------------------------------------------------------

int32_t COnvifConnect::ConnectDevice(Tessel_DeviceInfo device, Tessel_DeviceInfo* result)
{
    m_api.SetConnectTime(kConnectWaitMs, 1);
    // The text fields of the record have a fixed size and are read no further than that, so one
    // filled to its last byte without a terminator is not overrun.
    std::string address(device.Adress, strnlen(device.Adress, sizeof device.Adress));
    // Names are resolved only for Reachability 0 and -1; with other values the text goes to Login
    // as it stands. A name that does not resolve returns 0 and leaves result untouched.
    if ((device.Reachability == 0 || device.Reachability == -1) && !IsDottedIPv4(address)) {
        std::string dotted;
        if (!m_resolve(address, &dotted))
            return 0;
        address = dotted;
    }
    const std::string user(device.UserName, strnlen(device.UserName, sizeof device.UserName));
    const std::string password(device.PassWord, strnlen(device.PassWord, sizeof device.PassWord));
    int32_t error = 0;
    const int32_t handle =
        m_api.Login(address.c_str(), device.Port, user.c_str(), password.c_str(), 0, 2, 0, &error);
    // A failed login returns the library's own zero or negative code, and LoginState sets a wrong
    // password and a device not found apart from the rest.
    if (handle <= 0) {
        if (result)
            result->LoginState = handle == PARTOLA_ERR_PASSWORD   ? LOGIN_STATE_WRONG_PASSWORD
                                 : handle == PARTOLA_ERR_NOT_FOUND ? LOGIN_STATE_NOT_FOUND
                                                                   : 0;
        return handle;
    }
    // The struct is zeroed first, so an answer that fills in nothing counts as kind 0, a device
    // with one channel.
    PARTOLA_DEVICEINFO info{};
    m_api.GetDeviceInfo(handle, -1, &info);
    int32_t alarmInputs = 0;
    m_api.GetConfig(handle, PARTOLA_CONFIG_ALARM_INPUTS, -1, &alarmInputs, sizeof alarmInputs);
    if (result) {
        result->AlarmChannel = alarmInputs;
        if (info.DeviceKind == 0 || info.DeviceKind == 2) {
            result->Channel = 1;
            result->DigitChannel = 0;
        } else if (info.DeviceKind == PARTOLA_KIND_RECORDER) {
            int32_t selected = 0;
            m_api.GetConfig(handle, PARTOLA_CONFIG_SELECTED_ENTRY, -1, &selected, sizeof selected);
            auto table = std::make_unique<PARTOLA_CHANNEL_TABLE>();
            std::memset(table.get(), 0, sizeof *table);
            // Two neighbouring entries are summed, the selected one for Channel and the next for
            // DigitChannel, so selected may be 62 at most. On a failed read or an index out of
            // range both fields keep what result held before.
            if (m_api.GetConfig(handle, PARTOLA_CONFIG_CHANNEL_TABLE, -1, table.get(), sizeof *table) > 0 &&
                selected >= 0 && selected + 1 < 64) {
                result->Channel = SumCounts(table->Entries[selected]);
                result->DigitChannel = SumCounts(table->Entries[selected + 1]);
            }
        }
        result->LoginState = LOGIN_STATE_LOGGED_IN;
        // Without a serial, Clound keeps the text it already had in result.
        if (info.Serial[0])
            CopyText(result->Clound, reinterpret_cast<const uint8_t*>(info.Serial), sizeof info.Serial);
    }
    return handle;
}

bool COnvifConnect::DisconnectDevice(int32_t loginHandle)
{
    // Only the login ends here. The m_keepAlive entries of its streams are removed by
    // DisconnectChannel alone.
    return m_api.Logout(loginHandle) > 0;
}

// --- Streams -----------------------------------------------------------------------

int32_t COnvifConnect::ConnectChanel(int32_t loginHandle, int32_t channel, int32_t streamType, quintptr,
                                     StreamDataCallback callback, void* user)
{
    // Openings run one after another, from the library's start call to the registration of the
    // target.
    std::lock_guard<std::mutex> connection(m_connectionMutex);
    PARTOLA_PLAYREQUEST request{};
    request.Channel = channel;
    request.StreamType = streamType;
    const int32_t handle = m_api.StartRealPlay(loginHandle, &request, &COnvifConnect::OnStream, this);
    if (handle <= 0)
        return handle;
    {
        std::lock_guard<std::mutex> lock(m_keepAliveMutex);
        // A fresh entry replaces any older one under the same handle, so a reused handle starts
        // with zero counts and waits for a key frame again. It goes in before SetHandle because
        // OnStream drops a frame that finds a target but no entry.
        KeepAliveEntry entry;
        entry.streamHandle = handle;
        entry.loginHandle = loginHandle;
        m_keepAlive[handle] = entry;
    }
    SetHandle(handle, StreamTarget{callback, user});
    return handle;
}

bool COnvifConnect::DisconnectChannel(int32_t streamHandle, int32_t, int32_t)
{
    // Target and entry go before the library is told to stop, so frames that still arrive are
    // dropped in OnStream. No lock is held during StopRealPlay, so a relay that is running can
    // finish.
    EraseHandle(streamHandle);
    {
        std::lock_guard<std::mutex> lock(m_keepAliveMutex);
        m_keepAlive.erase(streamHandle);
    }
    return m_api.StopRealPlay(streamHandle) != 0;
}

int32_t COnvifConnect::ForwardCommand(int32_t loginHandle, int32_t channel, int32_t streamType)
{
    return m_api.Forward(loginHandle, channel, streamType) != 0 ? 1 : 0;
}

// --- Configuration (not carried by this family) ---------------------------------------

int32_t COnvifConnect::GetConfig(int32_t, int32_t, int32_t, int32_t, void*, int32_t, int32_t*)
{
    return kNoService;
}

int32_t COnvifConnect::SetConfig(int32_t, int32_t, int32_t, int32_t channel, const void* buffer, int32_t)
{
    // Bad arguments answer -1, which keeps them apart from the refusal that a proper call gets.
    return !buffer || channel < 0 ? -1 : kNoService;
}

bool COnvifConnect::ReservedCommand(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t)
{
    return false;
}

// --- PTZ ---------------------------------------------------------------------------

int32_t COnvifConnect::TranslatePtzCommand(int32_t command)
{
    // 8 and 9 change places and 15 to 19 move down by one, while other commands pass unchanged.
    // Since 14 stays 14, both 14 and 15 reach the library as 14.
    switch (command) {
    case 8: return 9;
    case 9: return 8;
    case 15: return 14;
    case 16: return 15;
    case 17: return 16;
    case 18: return 17;
    case 19: return 18;
    default: return command;
    }
}

int32_t COnvifConnect::PTZControl(int32_t loginHandle, int32_t command, int32_t channel, const PtzParams* params,
                                  const uint8_t* record, int32_t, int32_t)
{
    const PtzParams none;
    const PtzParams& p = params ? *params : none;
    // The range is tested in our numbering, before the translation. Preset commands take their
    // number from the record instead of p1, so 18 goes out as 17 with the record's preset byte,
    // and without a record nothing is sent.
    const bool preset = command >= 17 && command <= 19;
    if (preset && !record)
        return 0;
    PARTOLA_PTZ ptz{};
    ptz.Command = TranslatePtzCommand(command);
    ptz.Param1 = preset ? record[kPresetRecordPreset] : p.p1;
    ptz.Param2 = p.p2;
    return m_api.PTZ(loginHandle, channel, ptz, p.stop) > 0 ? 1 : 0;
}

// --- LAN discovery ---------------------------------------------------------------------

std::string COnvifConnect::IdentifierFromMac(const char* mac)
{
    std::string digits;
    for (size_t i = 0; i < 32 && mac[i]; ++i)
        if (mac[i] != ':')
            digits += mac[i];
    // The MAC 00:00:00:00:00:ff gives 255 plus 5, printed as 000000000104 before the digest. An
    // empty MAC counts as 0 and gives 000000000005.
    const unsigned long long number = std::strtoull(digits.c_str(), nullptr, 16) + 5;
    char text[32];
    std::snprintf(text, sizeof text, "%012llx", number);
    char digest[33] = {};
    MD5String(digest, text, 0);
    return digest;
}

void COnvifConnect::FillLanRecord(const uint8_t* e, Tessel_LanDeviceInfo* r)
{
    *r = Tessel_LanDeviceInfo();
    r->SearchWords2[0] = 1;                                         // found by this family's discovery
    r->SearchWords2[1] = Word(e, offsetof(PARTOLA_DISCOVERED, DeviceKind));
    CopyText(r->GateWay, e + offsetof(PARTOLA_DISCOVERED, Gateway), 16);
    CopyText(r->Adress, e + offsetof(PARTOLA_DISCOVERED, Address), 16);
    CopyText(r->MAC, e + offsetof(PARTOLA_DISCOVERED, Mac), 32);
    CopyText(r->SubMask, e + offsetof(PARTOLA_DISCOVERED, Mask), 16);
    r->Port = Word(e, offsetof(PARTOLA_DISCOVERED, Port));
    r->SearchWords[0] = Word(e, offsetof(PARTOLA_DISCOVERED, Reserved1));
    r->SearchWords[1] = Word(e, offsetof(PARTOLA_DISCOVERED, Reserved2));
    // The address also serves as the name. The whole Adress array is copied with its terminator,
    // so DevName must be at least as large.
    std::memcpy(r->DevName, r->Adress, sizeof r->Adress);
    // A serial stands at the very start of the entry, and a zero first byte means there is none.
    // The fallback reads r->MAC, so the MAC must have been copied before this point.
    if (e[0] != 0)
        CopyText(r->Clound, e, 32);
    else
        std::snprintf(r->Clound, sizeof r->Clound, "%s", IdentifierFromMac(r->MAC).c_str());
}

bool COnvifConnect::SearchLanDevice(Tessel_LanDeviceInfo* records, int32_t, int32_t* count, int32_t waitMs)
{
    if (!records || !count || *count <= 0)
        return false;
    const int32_t capacity = *count;
    // The capacity is widened before the product, since 3000000 entries of 720 bytes would already
    // overflow an int.
    std::vector<uint8_t> entries(size_t(capacity) * kEntryBytes);
    int32_t found = 0;
    // When discovery fails, count keeps the capacity that the caller put in.
    if (!m_api.Discover(entries.data(), capacity, &found, waitMs))
        return false;
    if (found < 0 || found > capacity)
        found = found < 0 ? 0 : capacity;  // never more than the records hold
    for (int32_t i = 0; i < found; ++i)
        FillLanRecord(entries.data() + size_t(i) * kEntryBytes, &records[i]);
    *count = found;
    return true;
}

// --- Clock, switches, reboot ---------------------------------------------------------------

int32_t COnvifConnect::SyncDeviceTime(int32_t loginHandle)
{
    const std::time_t now = std::time(nullptr);
    std::tm utc{}, local{};
    gmtime_r(&now, &utc);
    localtime_r(&now, &local);
    PARTOLA_TIME t{};
    // The device gets UTC together with the local offset in minutes east of it: at 14:00 in a zone
    // two hours ahead, Hour is 12 and BiasMinutes is 120.
    t.Year = utc.tm_year + 1900;
    t.Month = utc.tm_mon + 1;
    t.Day = utc.tm_mday;
    t.Hour = utc.tm_hour;
    t.Minute = utc.tm_min;
    t.Second = utc.tm_sec;
    t.BiasMinutes = int32_t(local.tm_gmtoff / 60);
    // The camera's answer: 1 when it took the time, else its failure.
    const int32_t result = m_api.DeviceCommand(loginHandle, PARTOLA_COMMAND_SET_TIME, &t, sizeof t);
    // An answer of 0 becomes -1, so callers see either 1 or a negative failure.
    return result >= 1 ? 1 : result < 0 ? result : -1;
}

bool COnvifConnect::SetOnOff(int32_t loginHandle, bool on)
{
    return (on ? m_api.On(loginHandle) : m_api.Off(loginHandle)) != 0;
}

bool COnvifConnect::RebootDevice(int32_t loginHandle)
{
    // An answer of 0 counts as success here, unlike in SyncDeviceTime.
    return m_api.DeviceCommand(loginHandle, PARTOLA_COMMAND_REBOOT, nullptr, 0) >= 0;
}

void COnvifConnect::SetStatusCallback(int32_t kind, StatusCallback callback, void* user)
{
    if (kind != STATUS_CALLBACK_DISCONNECTION)
        return;
    std::lock_guard<std::mutex> lock(m_callbackMutex);
    // The cast only restores the type: a callback for this kind must really have the signature of
    // DisconnectionCallback, because NotifyDisconnection calls it as one. Both members change
    // under one lock, so a callback is never paired with another's user value.
    m_disconnection = reinterpret_cast<DisconnectionCallback>(callback);
    m_disconnectionUser = user;
}

// --- Operations the family does not carry ---------------------------------------------------

int32_t COnvifConnect::StartTalk(int32_t, int32_t, TalkDataCallback, void*) { return kNoService; }
int32_t COnvifConnect::StopTalk(int32_t, int32_t) { return 0; }
// Not "-25 as a bool" (true): nothing was sent.
bool COnvifConnect::SendTalkData(int32_t, const char*, int32_t) { return false; }
// Callbacks handed to the refused operations are neither kept nor called, so the return value is
// the caller's only answer.
int32_t COnvifConnect::GetRecordFileList(RecordFileQuery, RecordListCallback, void*) { return kNoService; }
int32_t COnvifConnect::PlayBackByFile(int32_t, int32_t, const RecordFileRow*, TransferProgressCallback,
                                      StreamDataCallback, void*)
{
    return kNoService;
}
int32_t COnvifConnect::DownloadByFile(int32_t, int32_t, const RecordFileRow*, const char*,
                                      TransferProgressCallback, void*)
{
    return kNoService;
}
int32_t COnvifConnect::PlayBackByTime(int32_t, int32_t, uint32_t, uint32_t, TransferProgressCallback,
                                      StreamDataCallback, void*, int32_t)
{
    return kNoService;
}
int32_t COnvifConnect::PausePlayback(int32_t, int32_t, int32_t, bool) { return 0; }
bool COnvifConnect::StopPlayBack(int32_t, int32_t, int32_t) { return false; }
bool COnvifConnect::StopDownload(int32_t, int32_t, int32_t) { return false; }
int32_t COnvifConnect::PlayBackControl(int32_t, int32_t, int32_t, int32_t, int32_t) { return 0; }
int32_t COnvifConnect::StartUpgrade(int32_t, UpgradeProgressCallback, const char*, void*) { return 0; }
int32_t COnvifConnect::GetUpgradeState(int32_t) { return -1; }
bool COnvifConnect::CloseUpgradeHandle(int32_t) { return false; }
bool COnvifConnect::SetLanDeviceNetwork(const ModifyIpRequest*) { return false; }
int32_t COnvifConnect::GetConfigEx(int32_t, const void*, void*, int32_t, int32_t) { return kNoService; }
