/*
 * Keeps one device's configuration as byte blocks in a map keyed by command and channel. A read
 * copies the written block, or builds a default when there is none, and adjusts only that copy.
 * Writes are sorted by command, and whatever is stored goes through Keep, which replaces the file
 * before the map entry. The clock is just an offset from host time, so nothing has to tick. Load
 * has to run before the first read for blocks from an earlier run to count.
 */
#include "ConfigStore.h"

#include <cstring>
#include <string.h>

#include <QDir>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "AccountBlock.h"
#include "DeviceProtocol.h"
#include "RecordDefaults.h"

namespace devsim {

namespace {

// Copies at most field - 1 bytes, so in a zero-filled block the text stays terminated: a 70-byte
// name in a 64-byte field is cut to 63. The block must already reach offset + field, and field
// must be at least 1, or field - 1 wraps round.
void PutText(std::vector<uint8_t>& block, size_t offset, size_t field, const std::string& text)
{
    const size_t n = text.size() < field - 1 ? text.size() : field - 1;
    std::memcpy(block.data() + offset, text.data(), n);
}

void PutInt(std::vector<uint8_t>& block, size_t offset, int32_t value)
{
    // memcpy works at any alignment. There is no bounds check, so the block must be sized before
    // this call.
    std::memcpy(block.data() + offset, &value, sizeof value);
}

int32_t GetInt(const uint8_t* block, size_t offset)
{
    int32_t value = 0;
    std::memcpy(&value, block + offset, sizeof value);
    return value;
}

// The host's local time minus UTC, in seconds.
int64_t LocalOffset(std::time_t now)
{
    std::tm local{};
    localtime_r(&now, &local);
    return local.tm_gmtoff;
}

// A wall time as seconds since 1970 (read as UTC); false when it is no valid date and time.
bool WallSeconds(const devproto::WireTime& t, int64_t* seconds)
{
    if (t.year < 1970 || t.year > 9999 || t.month < 1 || t.month > 12 || t.day < 1 || t.hour < 0 ||
        t.hour > 23 || t.minute < 0 || t.minute > 59 || t.second < 0 || t.second > 59)
        return false;
    // The upper limit of the day is not tested above, because it depends on the month. timegm
    // normalises the fields in place: 29 February 2023 becomes 1 March, and the comparison then
    // sees day 1 instead of 29.
    std::tm tm = devproto::BrokenDown(t);
    const std::time_t at = timegm(&tm);
    if (tm.tm_mday != t.day || tm.tm_mon != t.month - 1)
        return false;  // 31 April, 29 February of a common year
    *seconds = int64_t(at);
    return true;
}

// Needs at least GEN_CLOCK_END bytes, which callers check first. The values come out unchecked;
// WallSeconds decides whether they form a date.
devproto::WireTime ClockOf(const uint8_t* general)
{
    devproto::WireTime t;
    t.year = GetInt(general, GEN_CLOCK_DATE);
    t.month = GetInt(general, GEN_CLOCK_DATE + 4);
    t.day = GetInt(general, GEN_CLOCK_DATE + 8);
    t.hour = GetInt(general, GEN_CLOCK_TIME);
    t.minute = GetInt(general, GEN_CLOCK_TIME + 4);
    t.second = GetInt(general, GEN_CLOCK_TIME + 8);
    return t;
}

}  // namespace

// The spec is held by reference and must outlive the store. The offset is taken once, so a later
// daylight-saving change on the host does not move the device's clock.
ConfigStore::ConfigStore(const DeviceSpec& deviceSpec, std::string folder)
    : m_spec(deviceSpec), m_folder(std::move(folder)), m_clockOffset(LocalOffset(std::time(nullptr)))
{
}

devproto::WireTime ConfigStore::ClockAt(std::time_t now) const
{
    // The zone is already inside the offset, hence gmtime_r; localtime_r would add it twice. Host
    // time 1000 with offset 7200 gives 8200, which is 02:16:40.
    const std::time_t wall = std::time_t(int64_t(now) + m_clockOffset);
    std::tm tm{};
    gmtime_r(&wall, &tm);
    devproto::WireTime t;
    t.year = tm.tm_year + 1900;
    t.month = tm.tm_mon + 1;
    t.day = tm.tm_mday;
    t.hour = tm.tm_hour;
    t.minute = tm.tm_min;
    t.second = tm.tm_sec;
    return t;
}

bool ConfigStore::SetClock(const devproto::WireTime& t, std::time_t now)
{
    int64_t wall = 0;
    if (!WallSeconds(t, &wall))
        return false;
    // Load passes a file's modification time as `now`: a record saying 12:00 in a file written an
    // hour ago makes the clock read 13:00.
    SetClockSeconds(wall, now);
    return true;
}

std::string ConfigStore::FileName(uint32_t command, int32_t channel) const
{
    char name[48];
    // Command 97 on channel 2 becomes 00000061_2.bin. Load parses this same form, so the two must
    // change together.
    std::snprintf(name, sizeof name, "%08x_%d.bin", command, channel);
    return m_folder + "/" + name;
}

bool ConfigStore::Load(std::string* error)
{
    m_blocks.clear();
    if (m_folder.empty())
        return true;
    QDir dir(QString::fromStdString(m_folder));
    if (!dir.mkpath(QStringLiteral("."))) {
        *error = "cannot make the state folder " + m_folder;
        return false;
    }
    for (const QString& name : dir.entryList({QStringLiteral("*.bin")}, QDir::Files)) {
        unsigned command = 0;
        int channel = 0;
        char tail = 0;
        // `tail` shows that the match got past the number to the suffix: 00000009_1x.bin stops at
        // the x with two fields read and is skipped.
        if (std::sscanf(name.toLatin1().constData(), "%8x_%d.bi%c", &command, &channel, &tail) != 3 ||
            tail != 'n')
            continue;  // not a block of ours
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::ReadOnly) || file.size() > qint64(kMaxBlock)) {
            *error = "cannot read the kept block " + file.fileName().toStdString();
            return false;
        }
        const QByteArray bytes = file.readAll();
        m_blocks[{command, channel}] = std::vector<uint8_t>(bytes.begin(), bytes.end());
        // The clock was set when the general record was written, and ran on since.
        if (command == SETWERK_CMD_GENERAL && bytes.size() >= GEN_CLOCK_END)
            SetClock(ClockOf(reinterpret_cast<const uint8_t*>(bytes.constData())),
                     std::time_t(QFileInfo(file).lastModified().toSecsSinceEpoch()));
    }
    return true;
}

int32_t ConfigStore::Read(uint32_t command, int32_t channel, uint32_t capacity,
                          std::vector<uint8_t>* block) const
{
    // `capacity` sizes only an opaque default; a written block keeps its own length and is
    // measured against the capacity at the end.
    auto it = m_blocks.find({command, channel});
    *block = it != m_blocks.end() ? it->second : DefaultBlock(m_spec, command, channel, capacity);
    if (command == SETWERK_CMD_USER_MANAGER)
        *block = WithoutPasswords(std::move(*block));  // a device never gives passwords out
    if (command == SETWERK_CMD_GENERAL && block->size() >= GEN_CLOCK_END) {
        const devproto::WireTime t = ClockAt(std::time(nullptr));
        const int32_t clock[] = {t.year, t.month, t.day, t.hour, t.minute, t.second};
        // Fills date and time in step: i = 1 writes the month at GEN_CLOCK_DATE + 4 and the
        // minute, clock[4], at GEN_CLOCK_TIME + 4.
        for (size_t i = 0; i < 3; ++i) {
            PutInt(*block, GEN_CLOCK_DATE + 4 * i, clock[i]);
            PutInt(*block, GEN_CLOCK_TIME + 4 * i, clock[3 + i]);
        }
    }
    // A block that does not fit is refused whole, so the caller gets no truncated record: 1092
    // bytes against a capacity of 1000 gives an error and an empty vector.
    if (block->size() > capacity) {
        block->clear();
        return devproto::kErrBadArgument;  // the caller's buffer is too small
    }
    return devproto::kOk;
}

int32_t ConfigStore::Write(uint32_t command, int32_t channel, const uint8_t* data, size_t size)
{
    if (IsAccountEdit(command)) {
        std::vector<uint8_t> accounts = Kept(SETWERK_CMD_USER_MANAGER, -1);
        // The edit works on a copy, which is stored only on kOk, so a refused edit leaves the
        // accounts as they were.
        const int32_t result = ApplyAccountEdit(command, data, size, &accounts);
        return result == devproto::kOk ? Keep(SETWERK_CMD_USER_MANAGER, -1, std::move(accounts)) : result;
    }
    if (command == SETWERK_CMD_RESUME_DEFAULT)
        return Restore(data, size);
    if (command == Setwerk_NetServiceCommand(1005)) {
        // Clearing the push-message subscribers: the count of the service's record drops to 0.
        std::vector<uint8_t> push = Kept(Setwerk_NetServiceCommand(29), -1);
        // The count is the four bytes at 228, so the record must have at least 232.
        if (push.size() < 232)
            return devproto::kErrBadArgument;
        PutInt(push, 228, 0);
        return Keep(Setwerk_NetServiceCommand(29), -1, std::move(push));
    }
    if (command == SETWERK_CMD_GENERAL) {
        // The record sets the clock: a record without a valid one is refused whole.
        const std::time_t now = std::time(nullptr);
        int64_t wall = 0;
        // The size test must come first, because ClockOf reads without knowing the length.
        if (size < GEN_CLOCK_END || !WallSeconds(ClockOf(data), &wall))
            return devproto::kErrBadArgument;
        // The clock follows only a successful Keep; after a failure both the old record and the
        // old clock stand.
        const int32_t kept = Keep(command, channel, std::vector<uint8_t>(data, data + size));
        if (kept == devproto::kOk)
            SetClock(ClockOf(data), now);
        return kept;
    }
    // An empty write is stored too, and from then on reads give an empty block instead of the
    // default.
    return Keep(command, channel, std::vector<uint8_t>(data, data + size));
}

bool ConfigStore::AccountPassword(const std::string& user, std::string* password) const
{
    std::vector<uint8_t> accounts = Kept(SETWERK_CMD_USER_MANAGER, -1);
    const bool found = FindAccountPassword(accounts, user, password);
    // Wipes the local copy of the accounts before it is freed; unlike a plain memset, this call is
    // not optimised away. The password handed out is the caller's to clear.
    explicit_bzero(accounts.data(), accounts.size());
    return found;
}

// Returns a copy with no capacity check and no password filter, unlike Read. Changes to it take
// effect only when it is passed to Keep.
std::vector<uint8_t> ConfigStore::Kept(uint32_t command, int32_t channel) const
{
    auto it = m_blocks.find({command, channel});
    return it != m_blocks.end() ? it->second : DefaultBlock(m_spec, command, channel, kMaxBlock);
}

int32_t ConfigStore::Restore(const uint8_t* data, size_t size)
{
    RESUME_DEFAULT_INFO flags{};
    if (size < sizeof flags)
        return devproto::kErrBadArgument;
    std::memcpy(&flags, data, sizeof flags);
    for (auto it = m_blocks.begin(); it != m_blocks.end();) {
        // Only the command decides, so a restored group loses its blocks on every channel.
        if (!RestoredBy(flags, it->first.first)) {
            ++it;
            continue;
        }
        // remove also fails when the file is already gone, so exists tells that harmless case from
        // a real failure. Blocks dropped before a failure stay dropped.
        if (!m_folder.empty() && !QFile::remove(QString::fromStdString(FileName(it->first.first, it->first.second))) &&
            QFile::exists(QString::fromStdString(FileName(it->first.first, it->first.second))))
            return devproto::kErrBusy;  // what is left keeps its file and its block
        it = m_blocks.erase(it);
    }
    return devproto::kOk;
}

int32_t ConfigStore::Keep(uint32_t command, int32_t channel, std::vector<uint8_t> block)
{
    if (!m_folder.empty()) {
        // QSaveFile writes to a temporary file and replaces the old one at commit. Any failure
        // returns before the map changes, so file and memory both keep the previous block.
        QSaveFile file(QString::fromStdString(FileName(command, channel)));
        if (!file.open(QIODevice::WriteOnly) ||
            file.write(reinterpret_cast<const char*>(block.data()), qint64(block.size())) !=
                qint64(block.size()) ||
            !file.commit()) {
            std::fprintf(stderr, "devsim: cannot keep block %u/%d in %s\n", command, channel,
                         m_folder.c_str());
            return devproto::kErrBusy;
        }
    }
    m_blocks[{command, channel}] = std::move(block);
    return devproto::kOk;
}

std::vector<uint8_t> ConfigStore::DefaultBlock(const DeviceSpec& deviceSpec, uint32_t command, int32_t channel,
                                               uint32_t capacity)
{
    std::vector<uint8_t> block;
    // RecordDefault goes first; the cases below serve only commands it declines. Their fixed sizes
    // ignore `capacity`, which Read checks afterwards.
    if (RecordDefault(deviceSpec, command, channel, &block))
        return block;
    switch (command) {
    case kCmdLoginInfo:
        block.assign(1092, 0);
        PutText(block, 0, 64, deviceSpec.name);
        PutText(block, 64, 64, deviceSpec.serial);
        PutText(block, 128, 64, deviceSpec.version);
        // The numbers start at 192, right after three text fields of 64 bytes.
        PutInt(block, 192, deviceSpec.channels);
        PutInt(block, 196, deviceSpec.digitalChannels);
        PutInt(block, 200, deviceSpec.alarmIn);
        PutInt(block, 204, deviceSpec.alarmOut);
        PutInt(block, 208, deviceSpec.kind);
        PutInt(block, 212, deviceSpec.deviceType);
        break;
    case kCmdDeviceFunctions:
        block.assign(2304, 0);
        std::memset(block.data(), 1, 64);  // every listed function is there
        break;
    case kCmdChannelBlock:
        block.assign(214660, 0);
        PutInt(block, 0, channel);
        break;
    case kCmdCounts:
        block.assign(2624, 0);
        PutInt(block, 0, 1);
        PutInt(block, 4, deviceSpec.totalChannels());
        break;
    // The size comes from the caller, so it is capped: asking for 8 MiB gives 4 MiB.
    default:
        // An opaque block of the size asked for, all zero.
        block.assign(capacity < kMaxBlock ? capacity : kMaxBlock, 0);
        break;
    }
    return block;
}

}  // namespace devsim
