/*
 * Fetches a device's log page by page and turns each raw entry into a Tessel_LogInfo for the API
 * side. Handle checks the page word and the device, then runs a new search or a step forward or
 * back; ReadPage asks the device, ParseEntry classifies the entries through kRules, and ShowPage
 * sends them. Pages already read stay in m_pages, and m_currentPage, m_lastPage and m_entriesRead
 * record what is shown, where the log ends and how far the device has been read. A new search has
 * to succeed before the other two page requests can show anything.
 */
#include "DeviceLogQuery.h"

#include <QByteArray>
#include <QList>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <mutex>

#include "DataCenter.h"
#include "DeviceText.h"
#include "FixedText.h"
#include "MessageCodes.h"
#include "ProcessBase.h"
#include "SocketFactory.h"
#include "SocketInterFace.h"

namespace {

// Log types as the device log page names them.
enum DeviceLogType : int32_t {
    kSystemLog = 1,
    kConfigLog = 2,
    kStorageLog = 3,
    kAlarmEventLog = 4,
    kRecordLog = 5,
    kAccountLog = 6,
    kFileLog = 7,
};

// Alarm-event sub-types: 12 x kind + source.
constexpr int32_t kAlarmSources = 12;
// Lies outside the 0 to 35 that 12 x kind + source gives for kinds 0 to 2 and sources 0 to 11.
constexpr int32_t kUnknownSource = -1;
// The record sub-type of a record entry whose data names no known kind.
constexpr int32_t kUnknownRecord = 3;

// How an entry's type text reads. `subType` of an alarm-event rule is its
// kind (start 0, stop 1, latch 2): the source comes from the data text.
enum class Data { Plain, EventSource, RecordKind, AlarmSource, AbnormalSource };
// The type goes to SubLogType and subType to DescrType. Plain keeps that DescrType; the other data
// modes replace it with a value taken from the entry's texts.
struct Rule {
    const char* text;
    int32_t type;
    int32_t subType;
    Data data;
};

// In the order the device's type texts are compared.
const Rule kRules[] = {
    {"ShutDown", kSystemLog, 0, Data::Plain},
    {"TimeChanged", kSystemLog, 1, Data::Plain},
    {"ModifyTime", kSystemLog, 2, Data::Plain},
    {"RecoverTime", kSystemLog, 3, Data::Plain},
    {"Upgrade", kSystemLog, 7, Data::Plain},
    {"Update", kSystemLog, 8, Data::Plain},
    {"NTP", kSystemLog, 4, Data::Plain},
    {"ClearLog", kSystemLog, 5, Data::Plain},
    {"SetTime", kSystemLog, 9, Data::Plain},
    {"NatServer", kSystemLog, 10, Data::Plain},
    {"SaveSystemState", kSystemLog, 11, Data::Plain},
    {"Reboot", kSystemLog, 6, Data::Plain},
    {"SaveConfig", kConfigLog, 0, Data::Plain},
    {"SetDriverType", kStorageLog, 0, Data::Plain},
    {"ClearDriver", kStorageLog, 1, Data::Plain},
    {"DiskOver", kStorageLog, 2, Data::Plain},
    {"DiskChanged", kStorageLog, 3, Data::Plain},
    {"StorageDeviceError", kStorageLog, 4, Data::Plain},
    {"EventStart", kAlarmEventLog, 0, Data::EventSource},
    {"EventStop", kAlarmEventLog, 1, Data::EventSource},
    {"EventLatch", kAlarmEventLog, 2, Data::EventSource},
    {"Record", kRecordLog, 0, Data::RecordKind},
    {"LogIn", kAccountLog, 0, Data::Plain},
    {"LogOut", kAccountLog, 1, Data::Plain},
    {"AccountRestore", kAccountLog, 2, Data::Plain},
    {"AddUser", kAccountLog, 3, Data::Plain},
    {"DeleteUser", kAccountLog, 5, Data::Plain},
    {"ModifyUser", kAccountLog, 4, Data::Plain},
    {"ModifyPassword", kAccountLog, 6, Data::Plain},
    {"AddGroup", kAccountLog, 7, Data::Plain},
    {"DeleteGroup", kAccountLog, 8, Data::Plain},
    {"ModifyGroup", kAccountLog, 9, Data::Plain},
    {"FileAccessError", kFileLog, 0, Data::Plain},
    {"FileSearch", kFileLog, 1, Data::Plain},
    {"FileAccess", kFileLog, 2, Data::Plain},
    {"SearchDetect", kFileLog, 1, Data::Plain},
    {"SearchHand", kFileLog, 1, Data::Plain},
    {"SearchAlarm", kFileLog, 1, Data::Plain},
    {"SearchAll", kFileLog, 1, Data::Plain},
    {"Backup", kFileLog, 2, Data::Plain},
    {"PlayBack", kFileLog, 2, Data::Plain},
    {"Download", kFileLog, 2, Data::Plain},
    {"AccountManual", kConfigLog, 0, Data::Plain},
    {"LocalAlarm", kAlarmEventLog, 0, Data::AlarmSource},
    {"AlarmNet", kAlarmEventLog, 0, Data::AlarmSource},
    {"AlarmManual", kAlarmEventLog, 0, Data::AlarmSource},
    {"MotionDetect", kAlarmEventLog, 0, Data::AlarmSource},
    {"LossDetect", kAlarmEventLog, 0, Data::AlarmSource},
    {"BlindDetect", kAlarmEventLog, 0, Data::AlarmSource},
    {"VideoSplit", kAlarmEventLog, 0, Data::AlarmSource},
    {"StorageFailure", kAlarmEventLog, 0, Data::AlarmSource},
    {"StorageLowSpace", kAlarmEventLog, 0, Data::AlarmSource},
    {"NetAbort", kAlarmEventLog, 0, Data::AlarmSource},
    {"StorageNotExist", kAlarmEventLog, 0, Data::AlarmSource},
    {"NetIPConflict", kAlarmEventLog, 0, Data::AlarmSource},
    {"Abnormal", kAlarmEventLog, 0, Data::AbnormalSource},
    {"ServerError", kSystemLog, 4, Data::Plain},
    {"UpdateFailed", kSystemLog, 8, Data::Plain},
    {"Reboot for update host ip", kSystemLog, 6, Data::Plain},
    {"Update host ip", kSystemLog, 8, Data::Plain},
    {"Register Status switch", kSystemLog, 10, Data::Plain},
};

// Alarm sources in the order of their numbers.
const char* const kSources[kAlarmSources] = {
    "LocalAlarm", "AlarmNet",       "AlarmManual",     "MotionDetect", "LossDetect",      "BlindDetect",
    "VideoSplit", "StorageFailure", "StorageLowSpace", "NetAbort",     "StorageNotExist", "NetIPConflict"};

// The position in kSources is the number, so "MotionDetect" gives 3. The comparison is exact,
// including case, and reordering the table would change the numbers that are sent.
int32_t SourceNumber(const QByteArray& name)
{
    for (int32_t i = 0; i < kAlarmSources; ++i)
        if (name == kSources[i])
            return i;
    return kUnknownSource;
}

// The data text split at "," and ":" into its first field and the rest.
void SplitData(const QByteArray& data, QByteArray* first, QByteArray* rest)
{
    // Only the first separator counts, since the loop ends once cut is set: "MotionDetect: 2, 5"
    // gives "MotionDetect" and "2, 5". Without a separator the whole text is the first field and
    // the rest is empty.
    int cut = -1;
    for (int i = 0; i < data.size() && cut < 0; ++i)
        if (data[i] == ',' || data[i] == ':')
            cut = i;
    *first = (cut < 0 ? data : data.left(cut)).trimmed();
    *rest = cut < 0 ? QByteArray() : data.mid(cut + 1).trimmed();
}

// The info text: a dated data text in its one form, any other as it came.
QByteArray InfoText(const QByteArray& data)
{
    int year, month, day, hour, minute, second, number;
    char mark;
    char text[160];
    // A result of 8 means every field was read. Printing the numbers again drops leading zeros, so
    // a time of 08:05:09 becomes 8:5:9, and anything after the mark character is lost. Other texts
    // are cut to the 159 bytes that fit the buffer.
    if (std::sscanf(data.constData(), "%d-%d-%d %d:%d:%d, %d, %c", &year, &month, &day, &hour, &minute,
                    &second, &number, &mark) == 8) {
        std::snprintf(text, sizeof text, "%d-%d-%d %d:%d:%d, %d, %c", year, month, day, hour, minute,
                      second, number, mark);
    } else {
        std::snprintf(text, sizeof text, "%s", data.constData());
    }
    return QByteArray(text);
}

// An event of `code` for the API side, about `device`.
ModuleMessage ClientEvent(int32_t code, int32_t device)
{
    // The senders add what differs: word 4 and, for the buttons, word 5, and the record from word
    // 14 on.
    ModuleMessage event;
    event.words[kWordCode] = code;
    event.words[kWordKind] = MSG_EVENT;
    event.words[kWordSource] = MODULE_CONFIGURE;
    event.words[kWordTarget] = MODULE_CLIENT;
    event.words[10] = device;
    return event;
}

// Guards the map only, not the queries in it. The queries live on the heap, so a reference from Of
// stays valid when other modules are added.
std::mutex g_registryMutex;
std::map<const void*, std::unique_ptr<CDeviceLogQuery>> g_logs;

}  // namespace

CDeviceLogQuery& CDeviceLogQuery::Of(const void* module)
{
    std::lock_guard<std::mutex> lock(g_registryMutex);
    std::unique_ptr<CDeviceLogQuery>& log = g_logs[module];
    if (!log)
        log = std::make_unique<CDeviceLogQuery>();
    return *log;
}

void CDeviceLogQuery::Forget(const void* module)
{
    // Erasing destroys the query, so no reference obtained from Of may be used after this.
    std::lock_guard<std::mutex> lock(g_registryMutex);
    g_logs.erase(module);
}

void CDeviceLogQuery::ParseEntry(const BRISCA_LOG_ENTRY& entry, int32_t deviceId, Tessel_LogInfo* out)
{
    *out = Tessel_LogInfo{};
    const QByteArray type = FieldText(entry.Type);
    const QByteArray data = FieldText(entry.Data);
    QByteArray info = data;
    // Type texts must match in full, so "Update" does not catch "UpdateFailed", and the first
    // match ends the loop. A type that no rule names leaves SubLogType and DescrType at 0 and
    // keeps its data text as the info.
    for (const Rule& rule : kRules) {
        if (type != rule.text)
            continue;
        out->SubLogType = rule.type;
        out->DescrType = rule.subType;
        QByteArray first, rest;
        SplitData(data, &first, &rest);
        switch (rule.data) {
        case Data::Plain:
            // An entry that says nothing more is named by its own type text.
            if (data.isEmpty() && rule.type == kFileLog)
                info = type;
            // The first data field of an account entry is the user name; Info still gets the whole
            // data text.
            if (rule.type == kAccountLog)
                SetTerminatedText(out->ReservedText, first);
            if (rule.type == kConfigLog && data.isEmpty())
                info = type;
            break;
        case Data::EventSource: {
            // An "EventStop" entry with the data "MotionDetect: 2" has kind 1 and source 3, so
            // DescrType is 12 x 1 + 3 = 15 and the info is "2". With an unknown source DescrType
            // is -1 and the info keeps the full data, so the unrecognised name can still be read.
            const int32_t source = SourceNumber(first);
            out->DescrType = source < 0 ? kUnknownSource : kAlarmSources * rule.subType + source;
            if (source >= 0)
                info = rest;
            break;
        }
        case Data::RecordKind:
            // The first data field alone decides: "Timing, 4" gives 1, and an empty or unknown
            // field gives 3.
            out->DescrType = first == "Manual" ? 0 : first == "Timing" ? 1 : first == "Close" ? 2
                                                                                              : kUnknownRecord;
            break;
        case Data::AlarmSource:
            // Here the entry's type text is itself the source name, and the kind is 0, so the
            // source number is the whole sub-type: "NetAbort" gives 9.
            out->DescrType = SourceNumber(type);
            break;
        case Data::AbnormalSource: {
            // The source is named in the data as for the event types, but there is no kind to add,
            // so the number stands alone.
            const int32_t source = SourceNumber(first);
            out->DescrType = source;
            if (source >= 0)
                info = rest;
            break;
        }
        }
        break;
    }
    // The conversion runs after the switch, so a dated text that followed a source name is brought
    // to the same form as one that stood alone.
    SetTerminatedText(out->Info, InfoText(info));
    out->Year = entry.Time.Year;
    out->Month = entry.Time.Month;
    out->Day = entry.Time.Day;
    out->Hour = entry.Time.Hour;
    out->Minute = entry.Time.Minute;
    out->Second = entry.Time.Second;
    out->DeviceID = deviceId;
}

// ---- Request 267 ---------------------------------------------------------------------------

int CDeviceLogQuery::Handle(CProcessBase& module, const ModuleMessage& request)
{
    const int32_t page = request.words[6];
    // An unknown page number is refused before the device is looked up, and no event is sent for
    // it.
    if (page != kNewSearch && page != kPreviousPage && page != kNextPage)
        return -1;
    Tessel_DeviceInfo device{};
    // The device has to be known, logged in and served by a connection. This is checked for every
    // page, so even a page already kept is not shown once the device has logged out.
    if (!CDataCenter::Instance()->CopyDeviceByID(request.words[10], &device) || device.LoginHandle < 1 ||
        !GetSocketInterFace(device.DevType, device.DevFac)) {
        SendSearchFailed(module, request.words[10]);
        return -1;
    }
    int result = 0;
    switch (page) {
    case kNewSearch:
        result = NewSearch(module, request);
        break;
    case kNextPage:
        result = NextPage(module, request);
        break;
    default:
        PreviousPage(module, request.words[10]);
        break;
    }
    // Only a result of 0 is answered here. Any other is returned for the caller to answer with, so
    // answering it here too would give one request two answers.
    if (result == 0)
        module.Answer(request, 0);
    return result;
}

int CDeviceLogQuery::NewSearch(CProcessBase& module, const ModuleMessage& request)
{
    // Everything from the previous search goes first. With m_currentPage at -1 the next and
    // previous requests find no page to move from, which also holds if this search fails.
    m_pages.clear();
    m_currentPage = -1;
    m_lastPage = -1;
    m_entriesRead = 0;
    m_device = request.words[10];
    m_query = BRISCA_LOG_QUERY{};
    m_query.Kind = request.words[5];
    // The words are read as unsigned, so a time above 2147483647 does not turn negative.
    const time_t times[2] = {time_t(uint32_t(request.words[11])), time_t(uint32_t(request.words[12]))};
    BRISCA_LOG_TIME* fields[2] = {&m_query.Start, &m_query.End};
    for (int i = 0; i < 2; ++i) {
        // The times are broken down in the local time zone of this machine. tm_year counts from
        // 1900 and tm_mon from 0, hence the two additions.
        struct tm local {};
        localtime_r(&times[i], &local);
        *fields[i] = BRISCA_LOG_TIME{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                                     local.tm_hour,        local.tm_min,     local.tm_sec};
    }
    std::vector<Tessel_LogInfo> page;
    const int result = ReadPage(&page);
    if (result != 1) {
        SendSearchFailed(module, m_device);
        return result == 0 ? 0 : result;  // a device answer of 0 is answered
    }
    m_pages.push_back(std::move(page));
    m_currentPage = 0;
    // A page that is not full ends the log: with 128 entries to a page, 40 entries make page 0 the
    // last one, while a full page leaves m_lastPage at -1 because more may follow. An empty first
    // page is kept and shown in the same way.
    if (m_pages[0].size() < size_t(kPageEntries))
        m_lastPage = 0;
    ShowPage(module, 0);
    SendButtons(module, m_device, false, !IsLastPage(0));
    return 0;
}

int CDeviceLogQuery::NextPage(CProcessBase& module, const ModuleMessage& request)
{
    const int32_t device = request.words[10];
    // With no page shown, or for a device other than the one searched, the kept pages stay
    // untouched and only the button states are sent.
    if (m_currentPage < 0 || device != m_device) {
        SendButtons(module, device, false, true);
        return 0;
    }
    if (IsLastPage(m_currentPage)) {
        // Nothing after the last page: the next button stays off.
        SendButtons(module, device, m_currentPage > 0, false);
        return 0;
    }
    // The device is asked only when the next page is not kept yet. After a step back from page 2
    // to page 1, three pages are held and page 2 is shown again without a read.
    if (m_currentPage + 1 >= int(m_pages.size())) {
        std::vector<Tessel_LogInfo> page;
        const int result = ReadPage(&page);
        if (result != 1) {
            SendSearchFailed(module, device);
            return result == 0 ? 0 : result;
        }
        // This happens when the log fills its pages exactly: 256 entries give two full pages, and
        // only the third read, which brings nothing, shows that page 1 was the last.
        if (page.empty()) {
            // The page shown was the last one after all.
            m_lastPage = m_currentPage;
            SendButtons(module, device, m_currentPage > 0, false);
            return 0;
        }
        const bool shortPage = page.size() < size_t(kPageEntries);
        m_pages.push_back(std::move(page));
        if (shortPage)
            m_lastPage = int(m_pages.size()) - 1;
    }
    // The position moves only after the read has succeeded, so a failed read leaves the current
    // page in place and the request can be repeated.
    ++m_currentPage;
    ShowPage(module, m_currentPage);
    SendButtons(module, device, true, !IsLastPage(m_currentPage));
    return 0;
}

void CDeviceLogQuery::PreviousPage(CProcessBase& module, int32_t device)
{
    if (m_currentPage <= 0 || device != m_device) {
        SendButtons(module, device, false, true);
        return;
    }
    --m_currentPage;
    ShowPage(module, m_currentPage);
    // The page just left comes after this one, so the next button is on without looking at
    // m_lastPage.
    SendButtons(module, device, m_currentPage > 0, true);
}

int CDeviceLogQuery::ReadPage(std::vector<Tessel_LogInfo>* page)
{
    // The device is looked up again for every read, because its login handle may have changed
    // since the search began.
    Tessel_DeviceInfo device{};
    if (!CDataCenter::Instance()->CopyDeviceByID(m_device, &device) || device.LoginHandle < 1)
        return -1;
    ISocketInterFace* connection = GetSocketInterFace(device.DevType, device.DevFac);
    if (!connection)
        return -1;
    // Skip counts entries, not pages: after two full pages of 128 it is 256.
    m_query.Skip = int32_t(m_entriesRead);
    auto block = std::make_unique<BRISCA_LOG_PAGE>();
    std::memset(block.get(), 0, sizeof *block);
    // Any result other than 1 goes back to the caller with m_entriesRead unchanged, so the next
    // attempt asks for the same entries.
    const int32_t result = connection->GetConfigEx(device.LoginHandle, &m_query, block.get(), 0, 0);
    if (result != 1)
        return result;
    // The device's count is never trusted beyond the block.
    const int count = block->Count < 0 ? 0 : block->Count > kPageEntries ? kPageEntries : block->Count;
    page->resize(size_t(count));
    for (int i = 0; i < count; ++i)
        ParseEntry(block->Entries[i], m_device, &(*page)[size_t(i)]);
    // Advances by the limited count, so the next Skip matches the entries actually kept.
    m_entriesRead += uint32_t(count);
    return 1;
}

void CDeviceLogQuery::ShowPage(CProcessBase& module, int index)
{
    const std::vector<Tessel_LogInfo>& page = m_pages[size_t(index)];
    ModuleMessage event = ClientEvent(MC_DEVICE_LOG, m_device);
    // Each entry's event carries the size of the whole page, so the receiver knows from the first
    // one how many belong together.
    event.words[4] = int32_t(page.size());
    static_assert(sizeof(Tessel_LogInfo) <= sizeof(int32_t) * (kModuleMessageWords - 14),
                  "a log record fits the words from 14 on");
    if (page.empty()) {
        module.SendMessage(event);  // the end of a search that found nothing
        return;
    }
    for (const Tessel_LogInfo& entry : page) {
        ModuleMessage copy = event;
        // The record travels as raw bytes inside the message, so Tessel_LogInfo must stay free of
        // pointers to memory it owns.
        std::memcpy(&copy.words[14], &entry, sizeof entry);
        module.SendMessage(copy);
    }
}

void CDeviceLogQuery::SendSearchFailed(CProcessBase& module, int32_t device)
{
    ModuleMessage event = ClientEvent(MC_DEVICE_LOG, device);
    event.words[4] = 0;
    module.SendMessage(event);
}

void CDeviceLogQuery::SendButtons(CProcessBase& module, int32_t device, bool previous, bool next)
{
    ModuleMessage event = ClientEvent(MC_DEVICE_LOG_BUTTON, device);
    event.words[4] = previous ? 1 : 0;
    event.words[5] = next ? 1 : 0;
    module.SendMessage(event);
}
