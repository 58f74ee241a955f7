#include "ConfigStore.h"

#include <cstring>

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include "AccountBlock.h"
#include "DeviceProtocol.h"
#include "RecordDefaults.h"

namespace devsim {

namespace {

void PutText(std::vector<uint8_t>& block, size_t offset, size_t field, const std::string& text)
{
    const size_t n = text.size() < field - 1 ? text.size() : field - 1;
    std::memcpy(block.data() + offset, text.data(), n);
}

void PutInt(std::vector<uint8_t>& block, size_t offset, int32_t value)
{
    std::memcpy(block.data() + offset, &value, sizeof value);
}

}  // namespace

ConfigStore::ConfigStore(const DeviceSpec& deviceSpec, std::string folder)
    : m_spec(deviceSpec), m_folder(std::move(folder))
{
}

std::string ConfigStore::FileName(uint32_t command, int32_t channel) const
{
    char name[48];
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
    }
    return true;
}

int32_t ConfigStore::Read(uint32_t command, int32_t channel, uint32_t capacity,
                          std::vector<uint8_t>* block) const
{
    auto it = m_blocks.find({command, channel});
    *block = it != m_blocks.end() ? it->second : DefaultBlock(m_spec, command, channel, capacity);
    if (command == SETWERK_CMD_USER_MANAGER)
        *block = WithoutPasswords(std::move(*block));  // a device never gives passwords out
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
        const int32_t result = ApplyAccountEdit(command, data, size, &accounts);
        return result == devproto::kOk ? Keep(SETWERK_CMD_USER_MANAGER, -1, std::move(accounts)) : result;
    }
    if (command == SETWERK_CMD_RESUME_DEFAULT)
        return Restore(data, size);
    return Keep(command, channel, std::vector<uint8_t>(data, data + size));
}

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
        if (!RestoredBy(flags, it->first.first)) {
            ++it;
            continue;
        }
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
    if (RecordDefault(deviceSpec, command, channel, &block))
        return block;
    switch (command) {
    case kCmdLoginInfo:
        block.assign(1092, 0);
        PutText(block, 0, 64, deviceSpec.name);
        PutText(block, 64, 64, deviceSpec.serial);
        PutText(block, 128, 64, deviceSpec.version);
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
    default:
        // An opaque block of the size asked for, all zero.
        block.assign(capacity < kMaxBlock ? capacity : kMaxBlock, 0);
        break;
    }
    return block;
}

}  // namespace devsim
