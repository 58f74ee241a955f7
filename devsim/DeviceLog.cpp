/*
 * Keeps a device's history as a growing vector of entries and answers queries by time span, kind
 * and page. Add does the work once per entry: it turns the time into local calendar fields, packs
 * those into one sortable integer and looks the type text up in the kind tables. Query packs its
 * bounds the same way, so its scan from front to back only compares numbers. The constructor
 * builds the starting history through Add, going round a fixed list. Nothing here takes a lock, so
 * callers on several threads must serialize their calls.
 */
#include "DeviceLog.h"

#include <cstring>

#include "setwerk_records.h"

namespace devsim {

namespace {

// yyyymmddhhmmss. A query's bounds come from the client as they stand: each
// field is held to what its digits can show first, so any bounds order like
// the dates they name and the sum cannot overflow.
int64_t Key(const devproto::WireTime& t)
{
    // Two decimal digits per field keep the fields apart: month 5 and day 6 become the digits
    // 0506. Without the hold a month of 200 would add 2 to the year; held to 99 it sorts after
    // month 12 of its own year.
    auto held = [](int32_t v, int32_t high) { return int64_t(v < 0 ? 0 : v > high ? high : v); };
    return ((((held(t.year, 9999) * 100 + held(t.month, 99)) * 100 + held(t.day, 99)) * 100 + held(t.hour, 99)) *
                100 +
            held(t.minute, 99)) *
               100 +
           held(t.second, 99);
}

// `texts` must end with a null pointer, the only thing that stops the inner loop of KindOf.
struct KindTexts {
    int kind;
    const char* const* texts;
};
// Kinds as the client's device log page names them.
const char* const kSystem[] = {"ShutDown", "TimeChanged", "ModifyTime", "RecoverTime", "Upgrade", "Update",
                               "NTP", "ClearLog", "SetTime", "NatServer", "SaveSystemState", "Reboot",
                               "ServerError", "UpdateFailed", "Reboot for update host ip", "Update host ip",
                               "Register Status switch", nullptr};
const char* const kConfig[] = {"SaveConfig", "AccountManual", nullptr};
const char* const kStorage[] = {"SetDriverType", "ClearDriver", "DiskOver", "DiskChanged",
                                "StorageDeviceError", nullptr};
const char* const kAlarmEvent[] = {"EventStart", "EventStop", "EventLatch", "LocalAlarm", "AlarmNet",
                                   "AlarmManual", "MotionDetect", "LossDetect", "BlindDetect", "VideoSplit",
                                   "StorageFailure", "StorageLowSpace", "NetAbort", "StorageNotExist",
                                   "NetIPConflict", "Abnormal", nullptr};
const char* const kRecord[] = {"Record", nullptr};
const char* const kAccount[] = {"LogIn", "LogOut", "AccountRestore", "AddUser", "DeleteUser", "ModifyUser",
                                "ModifyPassword", "AddGroup", "DeleteGroup", "ModifyGroup", nullptr};
const char* const kFile[] = {"FileAccessError", "FileSearch", "FileAccess", "SearchDetect", "SearchHand",
                             "SearchAlarm", "SearchAll", "Backup", "PlayBack", "Download", nullptr};
// 0 must stay out of this table: KindOf returns it for an unknown text, and Query takes it as "no
// filter".
const KindTexts kKinds[] = {{1, kSystem}, {2, kConfig}, {3, kStorage}, {4, kAlarmEvent},
                            {5, kRecord}, {6, kAccount}, {7, kFile}};

// History of a device: what a device that ran for a few days has seen, one
// entry of every kind the client names (every system, storage, record,
// account and file entry, every alarm event of every source, configuration
// saves of several records).
struct SeedEntry {
    const char* type;
    const char* data;
};
// The rows are logged in this order, and the constructor begins again at the first one when it
// runs out.
const SeedEntry kSeed[] = {
    {"Reboot", ""}, {"LogIn", "admin"},
    {"ShutDown", ""}, {"TimeChanged", "TimeChanged"}, {"ModifyTime", "admin"}, {"RecoverTime", ""},
    {"NTP", "ServerError"}, {"ClearLog", "admin"}, {"Upgrade", "V1.0.0"},
    {"Update", "V1.0.0"}, {"SetTime", ""}, {"NatServer", "Connected"}, {"SaveSystemState", ""},
    {"SaveConfig", "General"}, {"SaveConfig", "Encode"}, {"SaveConfig", "NetCommon"},
    {"SaveConfig", "MotionDetect"}, {"SaveConfig", "GUISet"}, {"SaveConfig", "NetNTP"},
    {"SaveConfig", "StorageNotExist"}, {"SaveConfig", "Record"}, {"AccountManual", ""},
    {"SetDriverType", "sda"}, {"ClearDriver", "sda"}, {"DiskOver", ""}, {"DiskChanged", "sdb"},
    {"StorageDeviceError", "sda"},
    {"EventStart", "LocalAlarm,1"}, {"EventStart", "AlarmNet,1"}, {"EventStart", "AlarmManual,1"},
    {"EventStart", "MotionDetect,1"}, {"EventStart", "LossDetect,1"}, {"EventStart", "BlindDetect,1"},
    {"EventStart", "VideoSplit,"}, {"EventStart", "StorageFailure,sda"}, {"EventStart", "StorageLowSpace,sda"},
    {"EventStart", "NetAbort,"}, {"EventStart", "StorageNotExist,"}, {"EventStart", "NetIPConflict,"},
    {"EventStop", "LocalAlarm,1"}, {"EventStop", "AlarmNet,1"}, {"EventStop", "AlarmManual,1"},
    {"EventStop", "MotionDetect,1"}, {"EventStop", "LossDetect,1"}, {"EventStop", "BlindDetect,1"},
    {"EventStop", "VideoSplit,"}, {"EventStop", "StorageFailure,sda"}, {"EventStop", "StorageLowSpace,sda"},
    {"EventStop", "NetAbort,"}, {"EventStop", "StorageNotExist,"}, {"EventStop", "NetIPConflict,"},
    {"EventLatch", "LocalAlarm,1"}, {"EventLatch", "AlarmNet,1"}, {"EventLatch", "AlarmManual,1"},
    {"EventLatch", "MotionDetect,1"}, {"EventLatch", "LossDetect,1"}, {"EventLatch", "BlindDetect,1"},
    {"EventLatch", "VideoSplit,"}, {"EventLatch", "StorageFailure,sda"}, {"EventLatch", "StorageLowSpace,sda"},
    {"EventLatch", "NetAbort,"}, {"EventLatch", "StorageNotExist,"}, {"EventLatch", "NetIPConflict,"},
    {"Record", "Manual"}, {"Record", "Timing"}, {"Record", "Close"}, {"Record", "Snapshot"},
    {"LogOut", "admin"}, {"AccountRestore", "admin"}, {"AddUser", "guest"},
    {"ModifyUser", "guest"}, {"DeleteUser", "guest"}, {"ModifyPassword", "admin"}, {"AddGroup", "user"},
    {"DeleteGroup", "user"}, {"ModifyGroup", "user"},
    {"FileAccessError", ""}, {"FileSearch", ""}, {"FileAccess", ""},
};

// The configuration names the device logs a saved record under.
struct SavedName {
    uint32_t command;
    const char* name;
};
// Several commands may share a name, as the account ones do. A command belongs here once, since
// SavedConfigName stops at its first match.
const SavedName kSavedNames[] = {
    {SETWERK_CMD_NET_COMMON, "NetCommon"},   {SETWERK_CMD_RECORD, "Record"},
    {SETWERK_CMD_SNAPSHOT, "Snapshot"},      {SETWERK_CMD_GENERAL, "General"},
    {SETWERK_CMD_ENCODE, "Encode"},          {SETWERK_CMD_DISPLAY, "GUISet"},
    {SETWERK_CMD_PTZ, "RS485"},              {SETWERK_CMD_CAMERA_PARAM, "Param"},
    {SETWERK_CMD_MOTION_ALARM, "MotionDetect"}, {SETWERK_CMD_SHELTER_ALARM, "BlindDetect"},
    {SETWERK_CMD_VIDEO_LOSS_ALARM, "LossDetect"}, {SETWERK_CMD_ALARM_IN_LOCAL, "LocalAlarm"},
    {SETWERK_CMD_ALARM_IN_NET, "NetAlarm"},  {SETWERK_CMD_ALARM_OUT, "AlarmOut"},
    {SETWERK_CMD_USER_MANAGER, "AccountManual"}, {SETWERK_CMD_ADD_USER, "AccountManual"},
    {SETWERK_CMD_ADD_GROUP, "AccountManual"}, {SETWERK_CMD_MODIFY_USER, "AccountManual"},
    {SETWERK_CMD_MODIFY_GROUP, "AccountManual"}, {SETWERK_CMD_MODIFY_PASSWORD, "AccountManual"},
    {SETWERK_CMD_DELETE_USER, "AccountManual"}, {SETWERK_CMD_DELETE_GROUP, "AccountManual"},
};

}  // namespace

devproto::WireTime DeviceLog::LocalTime(time_t when)
{
    struct tm tm {};
    // The struct tm fields need shifting: years count from 1900 and months from 0, so tm_year 100
    // with tm_mon 0 gives year 2000, month 1. localtime_r fills the caller's struct, where
    // localtime would share a static one between threads.
    localtime_r(&when, &tm);
    return devproto::WireTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

std::string DeviceLog::SavedConfigName(uint32_t command)
{
    for (const SavedName& n : kSavedNames)
        if (n.command == command)
            return n.name;
    // A command without a row still gets a usable text, its decimal number.
    return std::to_string(command);
}

// Compares the whole text, case included, with each list in turn. An entry whose text is in none
// gets 0 and is then found only by a query for all kinds.
int DeviceLog::KindOf(const std::string& type)
{
    for (const KindTexts& k : kKinds)
        for (const char* const* t = k.texts; *t; ++t)
            if (type == *t)
                return k.kind;
    return 0;
}

// Counts back from `now`, oldest entry first. With the defaults entry 0 lies 300 * 600 = 180000
// seconds (50 hours) back and entry 299 lies 600 seconds back, so whatever is logged from `now` on
// follows the history. Zero or fewer entries leave the log empty.
DeviceLog::DeviceLog(time_t now, int seedEntries, int spacingSeconds)
{
    const size_t seeds = sizeof kSeed / sizeof kSeed[0];
    for (int i = 0; i < seedEntries; ++i) {
        const SeedEntry& s = kSeed[size_t(i) % seeds];
        Add(s.type, s.data, now - time_t(seedEntries - i) * spacingSeconds);
    }
}

// Appends without sorting: the "oldest first" of Query and the "newest" of Last hold as long as
// callers add entries in time order.
void DeviceLog::Add(const std::string& type, const std::string& data, time_t when)
{
    Entry e;
    e.entry.type = type;
    e.entry.data = data;
    e.entry.time = LocalTime(when);
    e.kind = KindOf(type);
    e.key = Key(e.entry.time);
    m_entries.push_back(std::move(e));
}

std::vector<devproto::WireLogEntry> DeviceLog::Query(int kind, const devproto::WireTime& start,
                                                     const devproto::WireTime& end, uint32_t skip,
                                                     uint32_t max) const
{
    std::vector<devproto::WireLogEntry> out;
    const int64_t from = Key(start), to = Key(end);
    // The whole vector is scanned, with no early end at the upper bound, because keys are local
    // time and may step back when the clock is set back.
    for (const Entry& e : m_entries) {
        // Tested before an entry is taken, so a `max` of 0 gives an empty result.
        if (out.size() >= max)
            break;
        if (e.key < from || e.key > to || (kind != 0 && e.kind != kind))
            continue;
        // Only entries that passed the filter use up `skip`. With 10 matches, a skip of 4 and a
        // max of 3 give matches 5, 6 and 7; a skip of 10 or more gives none.
        if (skip > 0) {
            --skip;
            continue;
        }
        out.push_back(e.entry);
    }
    return out;
}

}  // namespace devsim
