// The C calls of Brisca over brisca::Library.

#include "brisca.h"

#include <cstddef>
#include <cstring>
#include <thread>

#include "BriscaCore.h"

using brisca::Answer;
using brisca::Library;
using brisca::StreamKind;
using devproto::MessageType;
using devproto::PayloadReader;
using devproto::PayloadWriter;

// Forms the C surface over the one Library instance. A typical device call checks its pointers,
// packs its arguments into a payload, passes it to Library::Call with a wait, and turns the answer
// into a return value plus the calling thread's last error. Streams, talk, alarms and upgrades go
// to Library by handle. LAN searches need no login: the buffer form runs in the caller's thread,
// the callback form on threads kept in g_searches, which Brisca_Cleanup joins before it cleans up
// the library.
static_assert(sizeof(BRISCA_DEVICEINFO) == 232, "");
static_assert(sizeof(BRISCA_TIME) == 32, "");
static_assert(sizeof(BRISCA_CLIENTINFO) == 32, "");
static_assert(sizeof(BRISCA_ALARM_MESSAGE) == 176, "");
static_assert(sizeof(BRISCA_LOG_QUERY) == 72, "");
static_assert(sizeof(BRISCA_LOG_ENTRY) == 160, "");
// The count word and 128 entries of 160 bytes: 4 + 128 * 160 = 20484.
static_assert(sizeof(BRISCA_LOG_PAGE) == 20484, "");
static_assert(sizeof(BRISCA_SEARCH_ENTRY) == 240, "");
// Callers receive these records as raw bytes, so a field that moves would be misread by programs
// built against the old layout. The offsets are pinned as well as the sizes, because a swap of
// fields can leave the size unchanged.
static_assert(offsetof(BRISCA_SEARCH_ENTRY, Address) == 64, "");
static_assert(offsetof(BRISCA_SEARCH_ENTRY, DeviceKind) == 76, "");
static_assert(offsetof(BRISCA_SEARCH_ENTRY, TcpPort) == 80, "");
static_assert(offsetof(BRISCA_SEARCH_ENTRY, Dhcp) == 108, "");
// Mac starts at an odd offset right behind the single Dhcp byte, with no padding: 109 + 32 gives
// 141 for SerialNumber.
static_assert(offsetof(BRISCA_SEARCH_ENTRY, Mac) == 109, "");
static_assert(offsetof(BRISCA_SEARCH_ENTRY, SerialNumber) == 141, "");
static_assert(sizeof(BRISCA_NETCONFIG) == 308, "");
static_assert(offsetof(BRISCA_NETCONFIG, Address) == 260, "");
static_assert(offsetof(BRISCA_NETCONFIG, Dhcp) == 304, "");

// The wire's result numbers are the library's error numbers.
static_assert(BRISCA_ERR_TIMEOUT == devproto::kErrTimeout, "");
// Result words from the device reach the caller without a mapping table, so a number changed on
// one side only must stop the build.
static_assert(BRISCA_ERR_PASSWORD == devproto::kErrPassword, "");
static_assert(BRISCA_ERR_NO_USER == devproto::kErrNoUser, "");
static_assert(BRISCA_ERR_NOT_FOUND == devproto::kErrNotFound, "");
static_assert(BRISCA_ERR_NEEDS_RESTART == devproto::kErrNeedsRestart, "");
static_assert(BRISCA_CLOUD_UNAVAILABLE == devproto::kCloudUnavailable, "");

namespace {

// Wait for the control calls whose C signature has no waitMs: clock, key frame and PTZ.
constexpr int kControlWaitMs = 3000;

// Guards g_searches, which any thread may extend through Brisca_StartSearchDevice.
std::mutex g_searchMutex;
std::vector<std::thread> g_searches;

// Result of a call that answers with a result word: the word, and the
// thread's last error when it is a failure.
int32_t Result(const Answer& answer)
{
    // Success writes 0, so an earlier failure of this thread is not read as the reason for this
    // call.
    brisca::SetLastError(answer.result < 0 ? answer.result : 0);
    return answer.result;
}

// Zero counts as success: results 0 and 1 both give 1, while -10005 gives 0 and leaves -10005 as
// the last error.
int Bool(const Answer& answer) { return Result(answer) >= 0 ? 1 : 0; }

void WriteLogTime(PayloadWriter& w, const BRISCA_LOG_TIME& t)
{
    devproto::WriteTime(w, devproto::WireTime{t.Year, t.Month, t.Day, t.Hour, t.Minute, t.Second});
}

// Leaves out WeekDay and Dst, which the wire time does not have; Brisca_SetDeviceTime appends them
// itself.
void WriteBriscaTime(PayloadWriter& w, const BRISCA_TIME& t)
{
    devproto::WriteTime(w, devproto::WireTime{t.Year, t.Month, t.Day, t.Hour, t.Minute, t.Second});
}

void JoinSearches()
{
    // The list is swapped out under the lock and joined without it. Joining with the lock held
    // would deadlock with a search callback that starts another search and waits for the same
    // mutex.
    std::vector<std::thread> searches;
    {
        std::lock_guard<std::mutex> lock(g_searchMutex);
        searches.swap(g_searches);
    }
    for (std::thread& t : searches)
        if (t.joinable())
            t.join();
}

}  // namespace

int Brisca_Init(Brisca_DisconnectCallback callback, void* user)
{
    return Library::Instance().Init(callback, user);
}

void Brisca_Cleanup(void)
{
    // Searches go first, so none of the joined threads still runs a callback while the library is
    // taken down. This can last as long as the longest wait still running.
    JoinSearches();
    Library::Instance().Cleanup();
}

void Brisca_SetMessageCallback(Brisca_MessageCallback callback, void* user)
{
    Library::Instance().SetMessageCallback(callback, user);
}

void Brisca_SetStatusCallback(Brisca_StatusCallback callback, void* user)
{
    Library::Instance().SetStatusCallback(callback, user);
}

int Brisca_SetConnectTime(int32_t waitMs, int32_t tries)
{
    Library::Instance().SetConnectTime(waitMs, tries);
    return 1;
}

int32_t Brisca_GetLastError(void) { return brisca::LastError(); }

int32_t Brisca_Login(const char* addressOrSerial, int32_t port, const char* user, const char* password,
                     BRISCA_DEVICEINFO* info, int32_t* error, int32_t loginKind)
{
    // The reason is kept in a local, so it reaches the thread's last error even when the caller
    // passes a null error pointer.
    int32_t code = 0;
    const int32_t handle =
        Library::Instance().Login(addressOrSerial, port, user, password, info, &code, loginKind);
    if (error)
        *error = code;
    brisca::SetLastError(code);
    return handle;
}

int Brisca_Logout(int32_t loginHandle) { return Library::Instance().Logout(loginHandle); }

int Brisca_SetDeviceTime(int32_t loginHandle, const BRISCA_TIME* time)
{
    if (!time) {
        brisca::SetLastError(BRISCA_ERR_BAD_ARGUMENT);
        return 0;
    }
    PayloadWriter w;
    WriteBriscaTime(w, *time);
    // The weekday and the daylight flag follow the six date and time words, unlike in BRISCA_TIME,
    // where WeekDay stands between Day and Hour.
    w.i32(time->WeekDay).i32(time->Dst);
    return Bool(Library::Instance().Call(loginHandle, MessageType::SetTime, w.take(), kControlWaitMs));
}

int32_t Brisca_RealPlay(int32_t loginHandle, const BRISCA_CLIENTINFO* client)
{
    if (!client) {
        brisca::SetLastError(BRISCA_ERR_BAD_ARGUMENT);
        // This call returns a handle, so failure is 0 and the reason is only in the last error.
        return 0;
    }
    PayloadWriter w;
    w.i32(client->Channel).i32(client->StreamType);
    // The stream opens with no callbacks; the data callback is attached afterwards with
    // Brisca_SetRealDataCallback and the returned handle.
    return Library::Instance().OpenStream(loginHandle, StreamKind::Live, w.take(),
                                          MessageType::StreamStart, brisca::Stream{});
}

int Brisca_SetRealDataCallback(int32_t streamHandle, Brisca_RealDataCallback callback, void* user)
{
    return Library::Instance().SetStreamCallback(streamHandle, callback, user) ? 1 : 0;
}

static_assert(BRISCA_REAL_DATA_PADDING <= devproto::kBlockPadding, "the blocks keep the padding clear");

void* Brisca_HoldRealData(const uint8_t* buf, int32_t len)
{
    // The sign is tested before the cast, because a negative length would become a huge size_t.
    return len > 0 ? brisca::HoldDeliveredData(buf, size_t(len)) : nullptr;
}

void Brisca_ReleaseRealData(void* hold) { brisca::ReleaseDeliveredData(hold); }

void Brisca_SetRoundEndCallback(Brisca_RoundEndCallback callback, void* user)
{
    Library::Instance().SetRoundEndCallback(callback, user);
}

int32_t Brisca_MakeKeyFrame(int32_t loginHandle, int32_t channel, int32_t streamType)
{
    PayloadWriter w;
    w.i32(channel).i32(streamType);
    // Goes through Bool, so despite the int32_t type the caller sees 1 or 0, not the error number.
    return Bool(Library::Instance().Call(loginHandle, MessageType::StreamKeyFrame, w.take(),
                                         kControlWaitMs));
}

int Brisca_StopRealPlay(int32_t streamHandle, int32_t)
{
    return Library::Instance().CloseStream(streamHandle, StreamKind::Live);
}

int32_t Brisca_GetDevConfig(int32_t loginHandle, int32_t command, int32_t channel, void* buf,
                            int32_t size, int32_t* returned, int32_t waitMs)
{
    // Cleared before any check, so every failure path leaves a length of 0.
    if (returned)
        *returned = 0;
    if (!buf || size <= 0) {
        brisca::SetLastError(BRISCA_ERR_BAD_ARGUMENT);
        return BRISCA_ERR_BAD_ARGUMENT;
    }
    PayloadWriter w;
    // The buffer size travels with the request, and the answer is still checked against it below.
    w.u32(uint32_t(command)).i32(channel).u32(uint32_t(size));
    const Answer answer = Library::Instance().Call(loginHandle, MessageType::ConfigGet, w.take(), waitMs);
    if (answer.result < 0)
        return Result(answer);
    PayloadReader r = answer.body();
    uint32_t length = 0;
    const uint8_t* block = r.blobView(&length);
    // length comes from the peer. Both tests must come before the copy, or a longer block would
    // run past the caller's buffer.
    if (!r.done() || length > uint32_t(size)) {
        brisca::SetLastError(BRISCA_ERR_PROTOCOL);
        return BRISCA_ERR_PROTOCOL;
    }
    std::memcpy(buf, block, length);
    if (returned)
        *returned = int32_t(length);
    return Result(answer);
}

int32_t Brisca_SetDevConfig(int32_t loginHandle, int32_t command, int32_t channel, const void* buf,
                            int32_t size, int32_t waitMs)
{
    // The sign is checked first, so the cast to unsigned is sound, and the block must stay below
    // the largest payload with some room for the words in front of it.
    if (!buf || size <= 0 || uint32_t(size) > devproto::kMaxPayload - 64) {
        brisca::SetLastError(BRISCA_ERR_BAD_ARGUMENT);
        return BRISCA_ERR_BAD_ARGUMENT;
    }
    PayloadWriter w;
    w.u32(uint32_t(command)).i32(channel).blob(buf, size_t(size));
    // A negative result is not always a refusal: BRISCA_ERR_NEEDS_RESTART comes back this way
    // although the device took the write.
    return Result(Library::Instance().Call(loginHandle, MessageType::ConfigSet, w.take(), waitMs));
}

// Reads one page of the device log. The answer is decoded into a temporary list first, so out
// stays untouched unless the whole answer is good.
int Brisca_GetDevConfigEx(int32_t loginHandle, const void* query, void* out, int32_t size,
                          int32_t waitMs)
{
    if (!query || !out || size < int32_t(sizeof(int32_t))) {
        brisca::SetLastError(BRISCA_ERR_BAD_ARGUMENT);
        return 0;
    }
    BRISCA_LOG_QUERY q;
    std::memcpy(&q, query, sizeof q);
    // Whole entries that fit behind the count word: size 1000 gives 996 / 160 = 6, the full 20484
    // gives 128, and the minimum of 4 gives 0.
    const int32_t room = (size - int32_t(sizeof(int32_t))) / int32_t(sizeof(BRISCA_LOG_ENTRY));
    const int32_t wanted = room < BRISCA_LOG_PAGE_ENTRIES ? room : BRISCA_LOG_PAGE_ENTRIES;
    PayloadWriter w;
    w.i32(q.Kind);
    WriteLogTime(w, q.Start);
    WriteLogTime(w, q.End);
    // Skip drives the paging: a caller that has read 128 entries asks next with Skip 128.
    w.i32(q.Skip).u32(uint32_t(wanted));
    const Answer answer = Library::Instance().Call(loginHandle, MessageType::LogQuery, w.take(), waitMs);
    if (answer.result < 0)
        return Bool(answer);
    PayloadReader r = answer.body();
    const uint32_t count = r.u32();
    // Checked before the list is allocated and copied, since more entries than asked for would not
    // fit in out.
    if (count > uint32_t(wanted)) {
        brisca::SetLastError(BRISCA_ERR_PROTOCOL);
        return 0;
    }
    std::vector<BRISCA_LOG_ENTRY> entries(count);
    for (BRISCA_LOG_ENTRY& e : entries) {
        std::memset(&e, 0, sizeof e);
        // The wire text may be up to 255 characters long; CopyText cuts it to the 32 and 64 bytes
        // of the record.
        brisca::CopyText(e.Type, sizeof e.Type, r.text(255));
        brisca::CopyText(e.Data, sizeof e.Data, r.text(255));
        const devproto::WireTime t = devproto::ReadTime(r);
        e.Time = BRISCA_LOG_TIME{t.year, t.month, t.day, t.hour, t.minute, t.second};
    }
    if (!r.done()) {
        brisca::SetLastError(BRISCA_ERR_PROTOCOL);
        return 0;
    }
    uint8_t* page = static_cast<uint8_t*>(out);
    const int32_t n = int32_t(count);
    // The page is written as bytes: the count at 0, then entry i at 4 + 160 * i, so entry 2 starts
    // at 324. Bytes behind the last entry are not touched.
    std::memcpy(page, &n, sizeof n);
    if (count > 0)
        std::memcpy(page + sizeof n, entries.data(), count * sizeof(BRISCA_LOG_ENTRY));
    brisca::SetLastError(0);
    return 1;
}

int32_t Brisca_SetConfigByBroadcast(int32_t command, int32_t channel, const void* buf, int32_t size,
                                    int32_t waitMs)
{
    // Only the network change may go by broadcast, and channel -1 addresses the device as a whole.
    if (command != BRISCA_CMD_NETCONFIG || channel != -1 || !buf ||
        size < int32_t(sizeof(BRISCA_NETCONFIG))) {
        brisca::SetLastError(BRISCA_ERR_BAD_ARGUMENT);
        return BRISCA_ERR_BAD_ARGUMENT;
    }
    BRISCA_NETCONFIG config;
    std::memcpy(&config, buf, sizeof config);
    const int32_t result = brisca::SetNetworkByBroadcast(config, waitMs);
    std::memset(config.Password, 0, sizeof config.Password);
    brisca::SetLastError(result < 0 ? result : 0);
    return result;
}

int32_t Brisca_PTZControl(int32_t loginHandle, int32_t channel, int32_t command, int32_t stop,
                          int32_t speed)
{
    PayloadWriter w;
    // The three PTZ calls share one message of seven words, and the first tells the form: 0 here,
    // 1 extended, 2 position. The two zeros at the end fill the parameters this form does not use,
    // and any nonzero stop becomes 1.
    w.i32(0).i32(channel).i32(command).i32(stop ? 1 : 0).i32(speed).i32(0).i32(0);
    return Result(Library::Instance().Call(loginHandle, MessageType::Ptz, w.take(), kControlWaitMs));
}

int32_t Brisca_PTZControlEx(int32_t loginHandle, int32_t channel, int32_t command, int32_t p1,
                            int32_t p2, int32_t p3, int32_t p4)
{
    PayloadWriter w;
    // The four parameters go out unchanged, in the slots where the simple form puts stop, speed
    // and two zeros.
    w.i32(1).i32(channel).i32(command).i32(p1).i32(p2).i32(p3).i32(p4);
    return Result(Library::Instance().Call(loginHandle, MessageType::Ptz, w.take(), kControlWaitMs));
}

int32_t Brisca_PTZPosition(int32_t loginHandle, int32_t channel, const BRISCA_PTZ_POSITION* position)
{
    if (!position) {
        brisca::SetLastError(BRISCA_ERR_BAD_ARGUMENT);
        return BRISCA_ERR_BAD_ARGUMENT;
    }
    PayloadWriter w;
    w.i32(2).i32(channel).i32(31).i32(position->X).i32(position->Y).i32(position->Zoom).i32(position->Stop);
    return Result(Library::Instance().Call(loginHandle, MessageType::Ptz, w.take(), kControlWaitMs));
}

int32_t Brisca_StartVoiceTalk(int32_t loginHandle, Brisca_TalkCallback callback, void* user)
{
    return Library::Instance().StartTalk(loginHandle, callback, user);
}

int Brisca_VoiceTalkSend(int32_t talkHandle, const char* buf, int32_t len)
{
    return Library::Instance().SendTalk(talkHandle, buf, len);
}

int32_t Brisca_StopVoiceTalk(int32_t talkHandle) { return Library::Instance().StopTalk(talkHandle); }

namespace {

// Builds the one request layout shared by playback and download; only the last byte tells them
// apart.
std::vector<uint8_t> PlaybackRequest(int32_t channel, int32_t fileType, const std::string& name,
                                     const devproto::WireTime& start, const devproto::WireTime& end,
                                     bool download)
{
    PayloadWriter w;
    w.i32(channel).i32(fileType).text(name);
    devproto::WriteTime(w, start);
    devproto::WriteTime(w, end);
    w.u8(download ? 1 : 0);
    return w.take();
}

// The two overloads let both record types feed PlaybackRequest; WeekDay and Dst are dropped here.
devproto::WireTime Wire(const BRISCA_TIME& t)
{
    return devproto::WireTime{t.Year, t.Month, t.Day, t.Hour, t.Minute, t.Second};
}

devproto::WireTime Wire(const BRISCA_LOG_TIME& t)
{
    return devproto::WireTime{t.Year, t.Month, t.Day, t.Hour, t.Minute, t.Second};
}

std::string FileName(const BRISCA_FILEINFO& file)
{
    // The length is bounded by the field, so a name that fills all 128 bytes without a terminator
    // is not read past its end.
    return std::string(file.FileName, strnlen(file.FileName, sizeof file.FileName));
}

}  // namespace

namespace {

// Playback or download of recorded time on the device.
int32_t StartRecorded(int32_t login, StreamKind kind, std::vector<uint8_t> request,
                      Brisca_RealDataCallback data, void* dataUser, Brisca_ProgressCallback progress,
                      void* progressUser, FILE* file)
{
    // Playback comes with a data callback and no file, download with a file and no data callback.
    // Both use the same start message.
    brisca::Stream callbacks;
    callbacks.data = data;
    callbacks.dataUser = dataUser;
    callbacks.progress = progress;
    callbacks.progressUser = progressUser;
    callbacks.file = file;  // closed with the stream (or by a failed start)
    return Library::Instance().OpenStream(login, kind, request, MessageType::PlaybackStart, callbacks);
}

std::vector<uint8_t> FileRequest(const BRISCA_FILEINFO& file, bool download)
{
    return PlaybackRequest(file.Channel, file.FileType, FileName(file), Wire(file.Start), Wire(file.End),
                           download);
}

}  // namespace

int32_t Brisca_PlayBackByName(int32_t loginHandle, const BRISCA_FILEINFO* file,
                              Brisca_ProgressCallback progress, Brisca_RealDataCallback data,
                              void* user)
{
    if (!file) {
        brisca::SetLastError(BRISCA_ERR_BAD_ARGUMENT);
        return 0;
    }
    // The one user pointer serves both callbacks; Brisca_PlayBackByTime takes one for each.
    return StartRecorded(loginHandle, StreamKind::Playback, FileRequest(*file, false), data, user, progress,
                         user, nullptr);
}

int32_t Brisca_GetFileByName(int32_t loginHandle, const BRISCA_FILEINFO* file, const char* localPath,
                             Brisca_ProgressCallback progress, void* user, int32_t)
{
    // The local file is opened before the device is asked, so a bad path fails without a request.
    // An existing file is emptied at this point, even if the download then fails to start.
    FILE* out = file && localPath ? std::fopen(localPath, "wb") : nullptr;
    // Covers a null record, a null path and a file that cannot be opened, all reported as a bad
    // argument.
    if (!out) {
        brisca::SetLastError(BRISCA_ERR_BAD_ARGUMENT);
        return 0;
    }
    return StartRecorded(loginHandle, StreamKind::Download, FileRequest(*file, true), nullptr, nullptr,
                         progress, user, out);
}

int32_t Brisca_PlayBackByTime(int32_t loginHandle, const BRISCA_PLAYCOND* cond,
                              Brisca_RealDataCallback data, void* dataUser,
                              Brisca_ProgressCallback progress, void* progressUser)
{
    if (!cond) {
        brisca::SetLastError(BRISCA_ERR_BAD_ARGUMENT);
        return 0;
    }
    // Uses the by-name layout without a file record: the caller gives only the channel and the
    // span.
    return StartRecorded(loginHandle, StreamKind::Playback,
                         PlaybackRequest(cond->Channel, 0, std::string(), Wire(cond->Start), Wire(cond->End),
                                         false),
                         data, dataUser, progress, progressUser, nullptr);
}

int32_t Brisca_PlayBackControl(int32_t playHandle, int32_t action, int32_t value)
{
    const int32_t result = Library::Instance().PlaybackControl(playHandle, action, value);
    brisca::SetLastError(result < 0 ? result : 0);
    return result;
}

int Brisca_StopPlayBack(int32_t playHandle)
{
    // The kind goes along with the handle, as playback, download and live streams all close
    // through CloseStream.
    return Library::Instance().CloseStream(playHandle, StreamKind::Playback);
}

int Brisca_StopGetFile(int32_t downloadHandle)
{
    return Library::Instance().CloseStream(downloadHandle, StreamKind::Download);
}

int Brisca_SearchDevice(char* buf, int32_t size, int32_t* bytes, int32_t waitMs)
{
    if (bytes)
        *bytes = 0;
    // Unlike the length pointer of Brisca_GetDevConfig, bytes is required here, as it alone tells
    // how many records were filled.
    if (!buf || size < int32_t(sizeof(BRISCA_SEARCH_ENTRY)) || !bytes) {
        brisca::SetLastError(BRISCA_ERR_BAD_ARGUMENT);
        return 0;
    }
    // Only whole records are filled: a buffer of 1000 bytes holds 4 entries, and bytes is then at
    // most 960.
    const int32_t capacity = size / int32_t(sizeof(BRISCA_SEARCH_ENTRY));
    int32_t count = 0;
    brisca::SearchLan(waitMs, [&](const devproto::WireSearchAnswer& a) {
        BRISCA_SEARCH_ENTRY entry;
        brisca::FillSearchEntry(a, &entry);
        std::memcpy(buf + size_t(count) * sizeof entry, &entry, sizeof entry);
        // Returning true at the last free record ends the search early; going on would write past
        // the buffer.
        return ++count == capacity;
    });
    *bytes = count * int32_t(sizeof(BRISCA_SEARCH_ENTRY));
    // A search that nobody answers is reported as a timeout, with bytes left at 0.
    brisca::SetLastError(count > 0 ? 0 : BRISCA_ERR_TIMEOUT);
    return count > 0 ? 1 : 0;
}

int Brisca_StartSearchDevice(Brisca_SearchCallback callback, void* context, int32_t waitMs)
{
    if (!callback) {
        brisca::SetLastError(BRISCA_ERR_BAD_ARGUMENT);
        return 0;
    }
    // Refused before Brisca_Init, so no search thread is started for a library that is not
    // running.
    if (!Library::Instance().initialised()) {
        brisca::SetLastError(BRISCA_ERR_NOT_INIT);
        return 0;
    }
    std::lock_guard<std::mutex> lock(g_searchMutex);
    // The arguments are captured by value because the thread outlives this call. The object behind
    // context must stay valid until the search has ended.
    g_searches.emplace_back([callback, context, waitMs] {
        brisca::SearchLan(waitMs, [&](const devproto::WireSearchAnswer& a) {
            BRISCA_SEARCH_ENTRY entry;
            brisca::FillSearchEntry(a, &entry);
            // The entry lives on the search thread's stack, so the callback must copy what it
            // wants to keep.
            callback(&entry, context);
            // Never asks to stop, so the search runs for its full wait however many devices
            // answer.
            return false;
        });
    });
    return 1;
}

int Brisca_StartAlarmListen(int32_t loginHandle) { return Library::Instance().SetAlarms(loginHandle, true); }

int32_t Brisca_StopAlarmListen(int32_t loginHandle)
{
    return Library::Instance().SetAlarms(loginHandle, false);
}

int32_t Brisca_Upgrade(int32_t loginHandle, const char* filePath, int32_t,
                       Brisca_UpgradeCallback callback, void* user)
{
    return Library::Instance().Upgrade(loginHandle, filePath, callback, user);
}

int32_t Brisca_GetUpgradeState(int32_t upgradeHandle)
{
    return Library::Instance().UpgradeState(upgradeHandle);
}

int Brisca_CloseUpgradeHandle(int32_t upgradeHandle)
{
    return Library::Instance().CloseUpgrade(upgradeHandle);
}

int Brisca_Reboot(int32_t loginHandle, int32_t, int32_t waitMs)
{
    // Sends an empty payload, and the middle argument is ignored. Success means only that the
    // device accepted the request.
    return Bool(Library::Instance().Call(loginHandle, MessageType::Reboot, {}, waitMs));
}
