/*
 * Carries out the client's device interface by calls into the device library, which it reaches
 * through the function table m_sdk. Requests go down from the interface methods; events and stream
 * blocks come back on the library's threads through static relays, which get the object as their
 * `self` pointer. A relay takes a copy of its target, from the callback set or the stream handle
 * map, and calls it with no callback lock held. A login handle from ConnectDevice is needed first
 * by streams, configuration, PTZ, playback and upgrades, while the LAN calls work without one.
 * Records of fixed layout are converted by the helpers at the top.
 */
#include "SDKConnect.h"
#include "HostAddress.h"

#include <QDebug>

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <vector>

#include "InstallSettings.h"

namespace {

// Reachability word of a device record: the address did not answer the echo,
// so the device is reached by its cloud serial.
constexpr int32_t kReachabilityNoEcho = 2;
// The second login attempt is made only for this reachability word.
constexpr int32_t kReachabilityRetry = 1;
// Only the first eight bytes of the user name enter the derived name.
constexpr int kDerivedUserBytes = 8;

// Byte offsets of a recording-index row as the device playback reads it.
constexpr size_t kRowChannelByte = 7;
constexpr size_t kRowStartWord = 12;
constexpr size_t kRowEndWord = 16;
constexpr size_t kRowPathText = 20;
// The row's fields lie back to back here: the path starts at byte 20 and takes 256 bytes, so it
// ends where the file type word begins, at 276.
constexpr size_t kRowPathBytes = 256;
constexpr size_t kRowFileTypeWord = 276;

// Reads a fixed-size text field. The length search stops at N, so a field filled to its last byte,
// with no terminator, is still read correctly.
template <size_t N>
std::string FieldText(const char (&field)[N])
{
    return std::string(field, strnlen(field, N));
}

// Copies a text of at most `srcSize` bytes into a zero-filled field, cut to
// leave room for the terminator.
void CopyField(char* dst, size_t dstSize, const char* src, size_t srcSize)
{
    // Clearing the whole field first supplies the terminator and leaves no old bytes behind a
    // shorter text.
    std::memset(dst, 0, dstSize);
    // A ten-character text for an 8-byte field is cut to seven characters, and byte 8 stays zero.
    // dstSize must be at least 1, because dstSize - 1 is unsigned and would wrap.
    std::memcpy(dst, src, std::min(strnlen(src, srcSize), dstSize - 1));
}

// The array form takes both sizes from the types, so a field whose size changes needs no edit at
// its callers.
template <size_t D, size_t S>
void CopyField(char (&dst)[D], const char (&src)[S])
{
    CopyField(dst, D, src, S);
}

// Converts to the time zone of the client machine. localtime_r fills the caller's own struct, so
// threads do not share a result.
std::tm LocalTm(time_t when)
{
    std::tm local{};
    localtime_r(&when, &local);
    return local;
}

// Turns seconds since the epoch into the library's calendar time. The C library counts years from
// 1900 and months from 0, so March 2024 arrives as 124 and 2 and leaves as 2024 and 3. Without the
// flag, WeekDay and Dst stay 0.
BRISCA_TIME DateTime(time_t when, bool withWeekdayAndDst)
{
    const std::tm t = LocalTm(when);
    BRISCA_TIME d{};
    d.Year = t.tm_year + 1900;
    d.Month = t.tm_mon + 1;
    d.Day = t.tm_mday;
    d.Hour = t.tm_hour;
    d.Minute = t.tm_min;
    d.Second = t.tm_sec;
    if (withWeekdayAndDst) {
        d.WeekDay = t.tm_wday;
        // tm_isdst is negative when the C library does not know; that counts as no daylight
        // saving.
        d.Dst = t.tm_isdst > 0 ? 1 : 0;
    }
    return d;
}

BRISCA_LOG_TIME LogTime(time_t when)
{
    const std::tm t = LocalTm(when);
    // The values are given by position, so their order must follow the fields of BRISCA_LOG_TIME.
    return BRISCA_LOG_TIME{t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec};
}

// "a.b.c.d" of four address bytes.
template <size_t N>
void FormatAddress(char (&dst)[N], const uint8_t (&bytes)[4])
{
    std::snprintf(dst, N, "%d.%d.%d.%d", bytes[0], bytes[1], bytes[2], bytes[3]);
}

// An address text of a record as a number in network byte order; an empty
// text is 0 when `emptyAllowed`.
template <size_t N>
bool ParseAddress(const char (&text)[N], bool emptyAllowed, uint32_t* address)
{
    // On failure *address is left as it was, so callers must look at the return value before using
    // it.
    const std::string s = FieldText(text);
    if (s.empty() && emptyAllowed) {
        *address = 0;
        return true;
    }
    // inet_pton returns 1 only for a complete dotted IPv4 address, so host names and partial
    // addresses are turned down here.
    in_addr parsed{};
    if (inet_pton(AF_INET, s.c_str(), &parsed) != 1)
        return false;
    *address = parsed.s_addr;
    return true;
}

// One entry of the library's LAN search as a search record.
void FillLanRecord(const BRISCA_SEARCH_ENTRY& e, Tessel_LanDeviceInfo* record)
{
    *record = Tessel_LanDeviceInfo();
    // The address also serves as the device name in the search record.
    FormatAddress(record->DevName, e.Address);
    FormatAddress(record->Adress, e.Address);
    FormatAddress(record->SubMask, e.Mask);
    FormatAddress(record->GateWay, e.Gateway);
    CopyField(record->Clound, e.SerialNumber);
    CopyField(record->MAC, e.Mac);
    record->Port = e.TcpPort;
    record->SearchWords[0] = e.DeviceType;
    record->SearchWords[1] = e.DeviceKind;
    record->SearchWords[2] = e.Channels;
    record->SearchWords[3] = e.AlarmInPorts;
    // Word 4 is not written here and keeps the value it has in a fresh record.
    record->SearchWords[5] = e.HttpPort;
    record->SearchWords[6] = e.Family;
    record->SearchByte = e.Dhcp;
}

// The library's description of a recorded file, from a recording-index row.
BRISCA_FILEINFO FileInfoOf(const RecordFileRow* row)
{
    // The row is read by byte offset rather than by member, so the offsets above must stay in step
    // with the layout of RecordFileRow.
    const auto* bytes = reinterpret_cast<const uint8_t*>(row);
    auto word = [bytes](size_t offset) {
        uint32_t value = 0;
        // Copying the bytes avoids any demand on alignment; the value is taken in the byte order
        // of this machine.
        std::memcpy(&value, bytes + offset, sizeof value);
        return value;
    };
    BRISCA_FILEINFO file{};
    file.Channel = bytes[kRowChannelByte];
    file.FileType = int32_t(word(kRowFileTypeWord));
    CopyField(file.FileName, sizeof file.FileName, reinterpret_cast<const char*>(bytes + kRowPathText),
              kRowPathBytes);
    // Both times are unsigned 32-bit seconds since the epoch and become local calendar time, with
    // weekday and daylight saving filled in.
    file.Start = DateTime(time_t(word(kRowStartWord)), true);
    file.End = DateTime(time_t(word(kRowEndWord)), true);
    return file;
}

// The addend of the derived user name that "install.ini" sets; 0: none.
int DerivedUserAddend()
{
    const int addend =
        InstallSettings::value(QStringLiteral("DeviceLogin/DerivedUserAddend"), 0).toInt();
    // Only 1 to 255 counts as a setting. The addend is applied to single bytes, where 256 would
    // change nothing, so anything outside the range turns the derived name off.
    return addend > 0 && addend < 256 ? addend : 0;
}

}  // namespace

// An empty resolver is replaced by ResolveIPv4. The library receives `this` as the relays' user
// pointer, so the object must stay at its address until the destructor has run Cleanup.
CSDKConnect::CSDKConnect(const BriscaApi& sdk, NameResolver resolver)
    : m_sdk(sdk), m_resolve(resolver ? std::move(resolver) : NameResolver(&ResolveIPv4))
{
    // The routine is set before anything can start the worker; GetRecordFileList starts it later,
    // on demand.
    m_worker.SetRoutine(&CSDKConnect::RecordListWork, this);
    if (!m_sdk.Init(&CSDKConnect::OnDisconnect, this))
        qDebug("CSDKConnect: the device library did not initialise (%d)", m_sdk.GetLastError());
    m_sdk.SetMessageCallback(&CSDKConnect::OnMessage, this);
    m_sdk.SetStatusCallback(&CSDKConnect::OnStatus, this);
    m_sdk.SetRoundEndCallback(&CSDKConnect::OnRoundEnd, this);
}

// The order matters: first the round-end relay is taken out, then the library is shut down, and
// last the worker is awaited, because its job still uses members of this object.
CSDKConnect::~CSDKConnect()
{
    m_sdk.SetRoundEndCallback(nullptr, nullptr);
    // After the clean-up no relay runs any more.
    m_sdk.Cleanup();
    if (m_worker.wait())
        m_workerExit.Joined();
}

// --- Relays (on the library's threads) -------------------------------------

CSDKConnect::Callbacks CSDKConnect::callbacks() const
{
    // Returns a copy, so the lock is free again before a handler runs and a handler may itself
    // call SetStatusCallback without blocking on it.
    std::lock_guard<std::mutex> lock(m_callbackMutex);
    return m_callbacks;
}

void CSDKConnect::NotifyDisconnection(int32_t loginHandle) const
{
    const Callbacks c = callbacks();
    if (c.disconnection)
        c.disconnection(0, loginHandle, c.disconnectionUser);
}

void CSDKConnect::OnDisconnect(int32_t loginHandle, int32_t, int32_t, void* self)
{
    static_cast<CSDKConnect*>(self)->NotifyDisconnection(loginHandle);
}

// A device that announces it is going down is reported like a lost connection, except during an
// upgrade. The upgrade count is not kept per login, so one running upgrade holds this report back
// for every login; OnDisconnect is not held back.
void CSDKConnect::OnStatus(int32_t loginHandle, int32_t state, int32_t, void* self)
{
    auto* connection = static_cast<CSDKConnect*>(self);
    if (state == BRISCA_STATUS_GOING_DOWN && !connection->IsUpgrading())
        connection->NotifyDisconnection(loginHandle);
}

int CSDKConnect::OnMessage(int32_t loginHandle, const char* buffer, int32_t length, void* self)
{
    // The message is copied into a zeroed struct of fixed size: a shorter one reads as zeros past
    // its end, a longer one is cut. A null buffer or a length of 0 or less gives an empty message.
    BRISCA_ALARM_MESSAGE message{};
    const int32_t copied =
        buffer && length > 0 ? std::min<int32_t>(length, int32_t(sizeof message)) : 0;
    if (copied > 0)
        std::memcpy(&message, buffer, size_t(copied));
    // The type is used only when the first two words, eight bytes, have arrived in full; a message
    // of six bytes is passed on with type 0 as input to AlarmTypeOf.
    const int32_t messageType = copied >= int32_t(2 * sizeof(int32_t)) ? message.Type : 0;
    const Callbacks c = static_cast<CSDKConnect*>(self)->callbacks();
    // The handler gets a pointer to the local copy, which is valid only until it returns.
    if (c.message)
        c.message(loginHandle, AlarmTypeOf(messageType), reinterpret_cast<const char*>(&message),
                  copied, c.messageUser);
    return 1;
}

void CSDKConnect::OnStreamData(int32_t streamHandle, int32_t dataType, const uint8_t* buffer,
                               int32_t length, void* self)
{
    // A stream that is not in the handle map has its block dropped. That is how DisconnectChannel
    // cuts off delivery before the library has stopped the stream.
    StreamTarget target;
    if (static_cast<CSDKConnect*>(self)->FindHandle(streamHandle, &target) != 0)
        return;
    // Delivery needs a user pointer as well as a callback; a stream started with a null user gets
    // no blocks.
    if (target.callback && target.user) {
        // The guard spans the callback, and OnRoundEnd does the waking afterwards, so several
        // blocks in one round need not each wake their reader.
        const ScopedHeldInput held(&static_cast<CSDKConnect*>(self)->m_heldInput);
        target.callback(streamHandle, dataType, buffer, length, target.user);
    }
}

void CSDKConnect::OnRoundEnd(void*)
{
    // The socket loop's round is over: each port it fed wakes once.
    WakeHeldInputs();
}

// Several library types may share one client type, as the three input alarms do, so the original
// type can only be read from the message itself.
int32_t CSDKConnect::AlarmTypeOf(int32_t messageType)
{
    switch (messageType) {
    case BRISCA_ALARM_LOCAL_IO:
    case BRISCA_ALARM_NET_IO:
    case BRISCA_ALARM_MANUAL_IO:
        return ALARM_IO;
    case BRISCA_ALARM_MOTION:
        return ALARM_MOTION;
    case BRISCA_ALARM_BLIND:
        return ALARM_BLIND;
    case BRISCA_ALARM_DISK_ERROR:
        return ALARM_DISK_ERROR;
    case BRISCA_ALARM_DISK_FULL:
        return ALARM_DISK_FULL;
    case BRISCA_ALARM_ANALYSIS:
        return ALARM_VIDEO_ANALYSIS;
    default:  // video loss, and every type not listed
        return ALARM_VIDEO_LOSS;
    }
}

// Gives the login state shown for a failed login. An error that is not listed yields 0, so the
// caller learns that the login failed but not why.
int32_t CSDKConnect::LoginStateOf(int32_t loginError)
{
    switch (loginError) {
    case BRISCA_ERR_BLACKLIST:
        return LOGIN_STATE_USER_BLACKLISTED;
    case BRISCA_ERR_TIMEOUT:
        return LOGIN_STATE_TIMEOUT;
    case BRISCA_ERR_LOCKED:
        return LOGIN_STATE_USER_LOCKED;
    case BRISCA_ERR_NO_USER:
        return LOGIN_STATE_USER_ERROR;
    case BRISCA_ERR_PASSWORD:
    case -11314:
    case -11315:
        return LOGIN_STATE_WRONG_PASSWORD;
    case BRISCA_ERR_NO_RIGHT:
        return LOGIN_STATE_PERMISSION_DENIED;
    case BRISCA_ERR_NOT_FOUND:
    case -11613:
        return LOGIN_STATE_NOT_FOUND;
    default:
        return 0;
    }
}

// --- Login ------------------------------------------------------------------

int32_t CSDKConnect::Login(const std::string& target, const Tessel_DeviceInfo& device,
                           const char* user, BRISCA_DEVICEINFO* info, int32_t* error, int32_t kind)
{
    // Each attempt starts with cleared device information and error, so nothing of an earlier
    // failed attempt reaches the result.
    const std::string password = FieldText(device.PassWord);
    *info = BRISCA_DEVICEINFO{};
    *error = 0;
    return m_sdk.Login(target.c_str(), device.Port, user, password.c_str(), info, error, kind);
}

// Tries one or more logins, chosen by the Reachability word, and returns the first handle above 0.
// The record is taken by value, so `result` may point to the caller's original. The outcome is
// written to `result`, if given, and a successful login also sets the device's clock.
int32_t CSDKConnect::ConnectDevice(Tessel_DeviceInfo device, Tessel_DeviceInfo* result)
{
    m_sdk.SetConnectTime(kConnectWaitMs, 1);
    qDebug("ConnectDevice1, ID=%d", device.ID);
    const std::string user = FieldText(device.UserName);
    // The login kind of the address form is the record's second reserved word.
    const int32_t kind = device.Reserved2;
    std::string address = FieldText(device.Adress);
    BRISCA_DEVICEINFO info{};
    int32_t error = 0;
    int32_t handle = 0;

    if (device.Reachability == kReachabilityNoEcho) {
        handle = Login(FieldText(device.Clound), device, user.c_str(), &info, &error, BRISCA_LOGIN_CLOUD);
        // Only an unavailable cloud service leads to a try by address; any other cloud error ends
        // this branch. The address is used as it stands, without the name lookup of the other
        // branch.
        if (handle <= 0 && error == BRISCA_CLOUD_UNAVAILABLE)
            handle = Login(address, device, user.c_str(), &info, &error, kind);
        if (handle <= 0)
            error = BRISCA_ERR_NOT_FOUND;
    } else {
        if (!IsDottedIPv4(address)) {
            std::string dotted;
            // A name that cannot be resolved ends the call before any login, and `result` stays
            // untouched.
            if (!m_resolve(address, &dotted))
                return 0;
            address = dotted;
        }
        handle = Login(address, device, user.c_str(), &info, &error, kind);
        // The refusal codes form one numeric range, both ends included. A device that answered
        // with one of them has been reached, so the second attempt is kept for other failures.
        const bool refusedByDevice = error >= BRISCA_ERR_BLACKLIST && error <= BRISCA_ERR_NO_RIGHT;
        if (handle <= 0 && device.Reachability == kReachabilityRetry && !refusedByDevice)
            handle = Login(address, device, user.c_str(), &info, &error, kind);
    }

    if (handle <= 0 && error == BRISCA_CLOUD_UNAVAILABLE) {
        // Devices of this family also know the account under a derived name;
        // the installation decides whether to try it. The name is never logged.
        if (const int addend = DerivedUserAddend()) {
            // The extra byte stays zero and ends the name even when all eight bytes are used.
            char derived[kDerivedUserBytes + 1] = {};
            // Each byte is shifted by the addend and wraps at 256: with addend 3, 'a' (97) becomes
            // 'd' (100). The zero bytes after a short name are shifted too, so they become 3 and
            // the name still has eight characters.
            for (int i = 0; i < kDerivedUserBytes; ++i)
                derived[i] = char(uint8_t(device.UserName[i]) + uint8_t(addend));
            handle = Login(address, device, derived, &info, &error, kind);
            std::memset(derived, 0, sizeof derived);
        }
    }

    if (result) {
        // LOGIN_STATE_LOGGED_IN is written only for a handle above 0; otherwise the error of the
        // last attempt decides the state.
        result->LoginState = handle > 0 ? LOGIN_STATE_LOGGED_IN : LoginStateOf(error);
        result->Channel = info.AnalogChannels;
        result->DigitChannel = info.DigitalChannels;
        result->AlarmChannel = info.AlarmInPorts;
        result->Reserved1 = info.AlarmOutPorts;
        result->DevType = info.DeviceType;
        // What the device says it is; the record learns what it did not know.
        if (handle > 0 && info.SerialNumber[0])
            CopyField(result->Clound, info.SerialNumber);
        // A device that reports no MAC leaves the record's own text in place.
        if (handle > 0 && info.Mac[0])
            CopyField(result->MAC, info.Mac);
    }
    if (handle > 0) {
        // The device gets the local time of this machine. The outcome is not looked at: a login
        // stands even if the clock could not be set.
        const BRISCA_TIME now = DateTime(std::time(nullptr), true);
        m_sdk.SetDeviceTime(handle, &now);
        qDebug("ConnectDevice2, ID=%d,LoginID=%d,analogChanNum=%d,digtalChanNum=%d", device.ID, handle,
               info.AnalogChannels, info.DigitalChannels);
    }
    return handle;
}

bool CSDKConnect::DisconnectDevice(int32_t loginHandle)
{
    // Logout, RealPlay and StopRealPlay share this lock, so no two of them run in the library at
    // once.
    std::lock_guard<std::mutex> lock(m_sdkMutex);
    return m_sdk.Logout(loginHandle) != 0;
}

// --- Live streams -------------------------------------------------------------

int32_t CSDKConnect::ConnectChanel(int32_t loginHandle, int32_t channel, int32_t streamType,
                                   quintptr, StreamDataCallback callback, void* user)
{
    // Held for the whole start, so streams are started one after another. It is taken before
    // m_sdkMutex; code that needs both must keep that order or risk a deadlock.
    std::lock_guard<std::mutex> connection(m_connectionMutex);
    BRISCA_CLIENTINFO client{};
    client.Channel = channel;
    client.StreamType = streamType;
    int32_t stream = 0;
    {
        // The inner lock covers RealPlay alone and is free again before the relay is set and the
        // key frame requested.
        std::lock_guard<std::mutex> lock(m_sdkMutex);
        stream = m_sdk.RealPlay(loginHandle, &client);
    }
    if (stream <= 0) {
        qDebug("DARVEL_RealPlay error=%d", m_sdk.GetLastError());
        return 0;
    }
    // The target is in the map before the relay is, so the first block finds it.
    SetHandle(stream, StreamTarget{callback, user});
    if (!m_sdk.SetRealDataCallback(stream, &CSDKConnect::OnStreamData, this)) {
        // A stream without its relay would play to nobody and never be stopped.
        qDebug("ConnectChanel, ID=%d: the stream %d gets no data relay (%d); stopped", loginHandle,
               stream, m_sdk.GetLastError());
        // The map entry goes first, so no block can find a target for a stream that is about to be
        // stopped.
        EraseHandle(stream);
        std::lock_guard<std::mutex> lock(m_sdkMutex);
        m_sdk.StopRealPlay(stream, 0);
        return 0;
    }
    // Decoding can only begin at a key frame; asking for one spares the viewer the wait for the
    // next regular one. The stream is kept even if the request fails.
    m_sdk.MakeKeyFrame(loginHandle, channel, streamType);
    qDebug("ConnectChanel, ID=%d, playHandle=%d", loginHandle, stream);
    return stream;
}

bool CSDKConnect::DisconnectChannel(int32_t streamHandle, int32_t, int32_t)
{
    qDebug("DisconnectChannel, lPlayHandle=%d", streamHandle);
    // Erased before the stop call, so blocks that arrive while the library is stopping find no
    // target.
    EraseHandle(streamHandle);
    int stopped = 0;
    {
        std::lock_guard<std::mutex> lock(m_sdkMutex);
        stopped = m_sdk.StopRealPlay(streamHandle, 0);
    }
    qDebug("DisconnectChannel, bResult=%d", stopped);
    return stopped != 0;
}

int32_t CSDKConnect::ForwardCommand(int32_t loginHandle, int32_t channel, int32_t streamType)
{
    return m_sdk.MakeKeyFrame(loginHandle, channel, streamType);
}

// --- Configuration --------------------------------------------------------------

int32_t CSDKConnect::GetConfig(int32_t loginHandle, int32_t, int32_t command, int32_t channel,
                               void* buffer, int32_t size, int32_t* returned)
{
    // The library always gets a valid place for its count, so callers may pass null for
    // `returned`.
    int32_t got = 0;
    const int32_t result =
        m_sdk.GetDevConfig(loginHandle, command, channel, buffer, size, &got, kConfigWaitMs);
    if (returned)
        *returned = got;
    return result;
}

int32_t CSDKConnect::SetConfig(int32_t loginHandle, int32_t, int32_t command, int32_t channel,
                               const void* buffer, int32_t size)
{
    // One command is given its own, separate wait; the others share the wait of GetConfig.
    const int32_t wait = command == kLongConfigCommand ? kLongConfigWaitMs : kConfigWaitMs;
    return m_sdk.SetDevConfig(loginHandle, command, channel, buffer, size, wait);
}

// The read uses the fixed length kLogBlockBytes and not the caller's size, so `buffer` must have
// room for that many bytes. Returns 1 on success, otherwise the library's last error.
int32_t CSDKConnect::GetConfigEx(int32_t loginHandle, const void* query, void* buffer, int32_t,
                                 int32_t)
{
    if (m_sdk.GetDevConfigEx(loginHandle, query, buffer, kLogBlockBytes, kLogReadWaitMs))
        return 1;
    // A failed read is never reported as success, with or without a reason.
    return m_sdk.GetLastError();
}

bool CSDKConnect::ReservedCommand(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t)
{
    return false;
}

// --- PTZ ------------------------------------------------------------------------

int32_t CSDKConnect::PTZControl(int32_t loginHandle, int32_t command, int32_t channel,
                                const PtzParams* params, const uint8_t* record, int32_t, int32_t)
{
    // Commands 17 to 19, 26 and 27 take their values from the raw `record`, the others from
    // `params`. Only the pointer the command needs is checked, so the other one may be null.
    const bool presetCommand = command >= 17 && command <= 19;
    const bool tourCommand = command == 26 || command == 27;
    if ((presetCommand || tourCommand) ? !record : !params)
        return BRISCA_ERR_BAD_ARGUMENT;
    // The interface passes command before channel, the library takes channel before command; both
    // are plain integers, so the compiler would not notice a swap.
    if (presetCommand)
        return m_sdk.PTZControlEx(loginHandle, channel, command, record[kPresetRecordPreset], 0, 0, 0);
    if (tourCommand)
        return m_sdk.PTZControlEx(loginHandle, channel, command, record[kTourRecordFirst],
                                  record[kTourRecordPreset], record[kTourRecordSpeed], 0);
    const PtzParams& p = *params;
    // Commands 0 to 13 use only the stop flag and the first parameter.
    if (command >= 0 && command <= 13)
        return m_sdk.PTZControl(loginHandle, channel, command, p.stop, p.p1);
    if (command == 31) {
        BRISCA_PTZ_POSITION position{};
        position.X = p.p1;
        position.Y = p.p2;
        position.Zoom = p.p3;
        position.Stop = p.stop ? 1 : 0;
        return m_sdk.PTZPosition(loginHandle, channel, &position);
    }
    // Every command not handled above goes to the extended call unchanged, with all three
    // parameters and the stop flag.
    return m_sdk.PTZControlEx(loginHandle, channel, command, p.p1, p.p2, p.p3, p.stop);
}

// --- Talk -----------------------------------------------------------------------

int32_t CSDKConnect::StartTalk(int32_t loginHandle, int32_t, TalkDataCallback callback, void* user)
{
    // The caller's handler goes straight to the library, with no relay or handle map between them.
    return m_sdk.StartVoiceTalk(loginHandle, callback, user);
}

int32_t CSDKConnect::StopTalk(int32_t talkHandle, int32_t)
{
    return m_sdk.StopVoiceTalk(talkHandle);
}

bool CSDKConnect::SendTalkData(int32_t talkHandle, const char* buffer, int32_t length)
{
    return m_sdk.VoiceTalkSend(talkHandle, buffer, length) != 0;
}

// --- Remote files ---------------------------------------------------------------

int32_t CSDKConnect::GetRecordFileList(RecordFileQuery query, RecordListCallback callback,
                                       void* context)
{
    {
        // The query is stored before the worker is started, and under the lock, because a worker
        // that is still running may be releasing the previous one.
        std::lock_guard<std::mutex> lock(m_recordListMutex);
        m_recordListQuery = std::make_unique<RecordFileQuery>(query);
        m_recordListCallback = callback;
        m_recordListContext = context;
    }
    if (!m_worker.isRunning())
        m_worker.start(QThread::InheritPriority);
    return 0;
}

void CSDKConnect::RecordListWork(void* self)
{
    // The device is asked nothing: the job only lets go of its query.
    auto* connection = static_cast<CSDKConnect*>(self);
    {
        std::lock_guard<std::mutex> lock(connection->m_recordListMutex);
        connection->m_recordListQuery.reset();
    }
    // Called as the job's last step, after the lock is released; the destructor reports the
    // matching join once its wait succeeds.
    connection->m_workerExit.Leave();
}

int32_t CSDKConnect::PlayBackByFile(int32_t loginHandle, int32_t, const RecordFileRow* file,
                                    TransferProgressCallback progress, StreamDataCallback data,
                                    void* user)
{
    if (!file)
        return 0;
    // The row is converted into a local description, so the caller's row is not handed to the
    // library. A null row returns 0 without a library call.
    const BRISCA_FILEINFO info = FileInfoOf(file);
    return m_sdk.PlayBackByName(loginHandle, &info, progress, data, user);
}

int32_t CSDKConnect::DownloadByFile(int32_t loginHandle, int32_t, const RecordFileRow* file,
                                    const char* localPath, TransferProgressCallback progress,
                                    void* user)
{
    if (!file)
        return 0;
    const BRISCA_FILEINFO info = FileInfoOf(file);
    return m_sdk.GetFileByName(loginHandle, &info, localPath, progress, user, 0);
}

int32_t CSDKConnect::PlayBackByTime(int32_t loginHandle, int32_t channel, uint32_t start,
                                    uint32_t end, TransferProgressCallback progress,
                                    StreamDataCallback data, void* user, int32_t)
{
    // Start and end are seconds since the epoch and are sent as local calendar time. The data and
    // progress handlers receive the same user pointer.
    BRISCA_PLAYCOND condition{};
    condition.Channel = channel;
    condition.Start = LogTime(time_t(start));
    condition.End = LogTime(time_t(end));
    return m_sdk.PlayBackByTime(loginHandle, &condition, data, user, progress, user);
}

int32_t CSDKConnect::PausePlayback(int32_t playHandle, int32_t, int32_t, bool pause)
{
    return m_sdk.PlayBackControl(playHandle, pause ? BRISCA_PLAY_PAUSE : BRISCA_PLAY_RESUME, 0);
}

bool CSDKConnect::StopPlayBack(int32_t playHandle, int32_t, int32_t)
{
    // Handle 0 means no playback; it is answered with false and never reaches the library.
    return playHandle != 0 && m_sdk.StopPlayBack(playHandle) != 0;
}

bool CSDKConnect::StopDownload(int32_t downloadHandle, int32_t, int32_t)
{
    return downloadHandle != 0 && m_sdk.StopGetFile(downloadHandle) != 0;
}

int32_t CSDKConnect::PlayBackControl(int32_t playHandle, int32_t value, int32_t, int32_t, int32_t)
{
    return m_sdk.PlayBackControl(playHandle, BRISCA_PLAY_SEEK, value);
}

// --- LAN ------------------------------------------------------------------------

bool CSDKConnect::SearchLanDevice(Tessel_LanDeviceInfo* records, int32_t, int32_t* count,
                                  int32_t waitMs)
{
    if (!records || !count)
        return false;
    std::vector<char> buffer(kSearchBufferBytes);
    int32_t bytes = 0;
    // A search that succeeds but finds nothing also returns false, and *count keeps the caller's
    // value.
    if (!m_sdk.SearchDevice(buffer.data(), kSearchBufferBytes, &bytes, waitMs) || bytes <= 0)
        return false;
    // Never more than the caller has room for, whatever the network sends.
    const int32_t found = std::min(bytes / int32_t(sizeof(BRISCA_SEARCH_ENTRY)), std::max(*count, 0));
    // *count is the caller's room on entry and the number of records on return. Data for 12
    // entries with room for 10 fills 10; a partial entry at the end is dropped by the division,
    // and a negative count is taken as 0.
    for (int32_t i = 0; i < found; ++i) {
        BRISCA_SEARCH_ENTRY entry;
        // The byte buffer promises no alignment for an entry, so each one is copied out before its
        // fields are read.
        std::memcpy(&entry, buffer.data() + size_t(i) * sizeof entry, sizeof entry);
        FillLanRecord(entry, &records[i]);
    }
    *count = found;
    return true;
}

bool CSDKConnect::SetLanDeviceNetwork(const ModifyIpRequest* request)
{
    if (!request)
        return false;
    BRISCA_NETCONFIG config{};
    // The new address is required, while an empty mask or gateway is sent as 0. All three are
    // checked before anything is sent, so a bad text changes nothing on the device.
    if (!ParseAddress(request->Lan.Adress, false, &config.Address) ||
        !ParseAddress(request->Lan.SubMask, true, &config.Mask) ||
        !ParseAddress(request->Lan.GateWay, true, &config.Gateway)) {
        qDebug("SetLanDeviceNetwork: the new address, mask or gateway is no IPv4 address");
        return false;
    }
    CopyField(config.DeviceName, request->Lan.DevName);
    CopyField(config.Mac, request->Lan.MAC);
    CopyField(config.UserName, request->Text1);
    CopyField(config.Password, request->Text2);
    std::memcpy(config.Extra, request->Extra, sizeof config.Extra);
    config.TcpPort = request->Lan.Port;
    // Takes words 0 to 5; word 6 of a search record is not sent back.
    std::copy(request->Lan.SearchWords, request->Lan.SearchWords + 6, config.Words);
    // The last bytes of the request's Extra block, as many as Word424 holds, are passed on
    // separately as that word.
    std::memcpy(&config.Word424, request->Extra + sizeof request->Extra - sizeof config.Word424,
                sizeof config.Word424);
    config.Dhcp = request->Lan.SearchByte;
    const int32_t result = m_sdk.SetConfigByBroadcast(BRISCA_CMD_NETCONFIG, -1, &config,
                                                      int32_t(sizeof config), kNetworkChangeWaitMs);
    std::memset(config.Password, 0, sizeof config.Password);
    // Here 0 already means success, unlike the calls in this class that compare with != 0.
    return result >= 0;
}

// --- Device -----------------------------------------------------------------------

int32_t CSDKConnect::SyncDeviceTime(int32_t loginHandle)
{
    // Weekday and daylight saving stay 0 here, while the clock setting after a login fills them
    // in.
    const BRISCA_TIME now = DateTime(std::time(nullptr), false);
    return m_sdk.SetDeviceTime(loginHandle, &now);
}

// The device library's progress words are the interface's (3, 1) words.
static_assert(BRISCA_UPGRADE_WRITING_TOTAL == TESSEL_UPGRADE_PERCENT_TOTAL, "");
// StartUpgrade passes the caller's progress handler to the library untranslated, so these words
// must agree; a difference stops the build instead of showing callers a wrong state.
static_assert(BRISCA_UPGRADE_SENT_DONE == TESSEL_UPGRADE_SENT_DONE, "");
static_assert(BRISCA_UPGRADE_SENT_FAILED == TESSEL_UPGRADE_SENT_FAILED, "");

int32_t CSDKConnect::StartUpgrade(int32_t loginHandle, UpgradeProgressCallback progress,
                                  const char* filePath, void* user)
{
    // Raised before the library call, so that a device going down while it runs is not reported by
    // OnStatus as disconnected. A count rather than a flag lets several upgrades overlap.
    ++m_upgrades;
    const int32_t handle = m_sdk.Upgrade(loginHandle, filePath, 0, progress, user);
    --m_upgrades;
    return handle;
}

int32_t CSDKConnect::GetUpgradeState(int32_t upgradeHandle)
{
    return m_sdk.GetUpgradeState(upgradeHandle);
}

bool CSDKConnect::CloseUpgradeHandle(int32_t upgradeHandle)
{
    return m_sdk.CloseUpgradeHandle(upgradeHandle) != 0;
}

bool CSDKConnect::IsUpgrading()
{
    return m_upgrades.load() > 0;
}

bool CSDKConnect::SetOnOff(int32_t loginHandle, bool on)
{
    if (on)
        return m_sdk.StartAlarmListen(loginHandle) != 0;
    // Stopping succeeds with any result from 0 up, whereas starting needs a non-zero one.
    return m_sdk.StopAlarmListen(loginHandle) >= 0;
}

bool CSDKConnect::RebootDevice(int32_t loginHandle)
{
    return m_sdk.Reboot(loginHandle, 0, kRebootWaitMs) != 0;
}

// `kind` decides which signature the callback is cast to, so the function passed in must really
// have that signature. Other kinds are ignored. A null callback switches the reports off, since
// the relays test for it.
void CSDKConnect::SetStatusCallback(int32_t kind, StatusCallback callback, void* user)
{
    if (kind == STATUS_CALLBACK_DEVICE_MESSAGE) {
        {
            // Handler and user pointer change under one lock, so a relay never sees a new handler
            // paired with an old user.
            std::lock_guard<std::mutex> lock(m_callbackMutex);
            m_callbacks.message = reinterpret_cast<DeviceMessageCallback>(callback);
            m_callbacks.messageUser = user;
        }
        // Done after the lock is released, so the library is not called while a relay may be
        // waiting for it.
        m_sdk.SetMessageCallback(&CSDKConnect::OnMessage, this);
    } else if (kind == STATUS_CALLBACK_DISCONNECTION) {
        // Nothing is registered with the library here: the disconnect and status relays have been
        // in place since the constructor.
        std::lock_guard<std::mutex> lock(m_callbackMutex);
        m_callbacks.disconnection = reinterpret_cast<DisconnectionCallback>(callback);
        m_callbacks.disconnectionUser = user;
    }
}
