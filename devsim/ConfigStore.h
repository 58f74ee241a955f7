#pragma once
// The configuration blocks of one simulated device, by command and channel.
// Account edits change the user block; a restore of defaults drops the
// written blocks of the groups it names. The device's clock runs at the
// host's pace from what it was last set to (a written general record or the
// time command; the host's local time from the factory); every read of the
// general record carries it, and a restore leaves it running.
// What was written is kept in a folder (one file per block, replaced
// atomically) and read back after a restart; a block never written gets its
// default.

#include <cstdint>
#include <ctime>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "DeviceProtocol.h"
#include "SiteFile.h"

namespace devsim {

class ConfigStore {
public:
    // `folder` empty: the blocks live in memory only.
    ConfigStore(const DeviceSpec& deviceSpec, std::string folder);

    // Reads the kept blocks; false (with the reason) when the folder cannot
    // be made or a block file not read.
    bool Load(std::string* error);

    // Result of the protocol: kOk with the block, or an error number.
    int32_t Read(uint32_t command, int32_t channel, uint32_t capacity, std::vector<uint8_t>* block) const;
    int32_t Write(uint32_t command, int32_t channel, const uint8_t* data, size_t size);

    // The block a device answers for a command nobody wrote.
    static std::vector<uint8_t> DefaultBlock(const DeviceSpec& deviceSpec, uint32_t command, int32_t channel,
                                             uint32_t capacity);

    size_t writtenBlocks() const { return m_blocks.size(); }
    // The block written for a command and channel; null while none was.
    const std::vector<uint8_t>* Written(uint32_t command, int32_t channel) const
    {
        auto it = m_blocks.find({command, channel});
        return it == m_blocks.end() ? nullptr : &it->second;
    }

    // The password of the account `user` (the users-and-groups block as it
    // stands); false when no account has that name.
    bool AccountPassword(const std::string& user, std::string* password) const;

    // The device's clock at `now` (seconds since 1970 on the host).
    devproto::WireTime ClockAt(std::time_t now) const;
    // Sets the clock to `t` at `now`; false (clock unchanged) for no valid date and time.
    bool SetClock(const devproto::WireTime& t, std::time_t now);
    // Sets the clock to `wall` (seconds since 1970 of the device's wall time) at `now`.
    void SetClockSeconds(int64_t wall, std::time_t now) { m_clockOffset = wall - int64_t(now); }

private:
    std::string FileName(uint32_t command, int32_t channel) const;
    // The block as it stands: the written one, else the factory one.
    std::vector<uint8_t> Kept(uint32_t command, int32_t channel) const;
    // Stores a block (file first, then memory).
    int32_t Keep(uint32_t command, int32_t channel, std::vector<uint8_t> block);
    // A restore of defaults: the groups it names lose what was written.
    int32_t Restore(const uint8_t* data, size_t size);

    const DeviceSpec& m_spec;
    std::string m_folder;
    // The device's wall time minus the host's time since 1970, in seconds.
    int64_t m_clockOffset = 0;
    std::map<std::pair<uint32_t, int32_t>, std::vector<uint8_t>> m_blocks;
};

// Commands whose block the simulated device knows.
constexpr uint32_t kCmdLoginInfo = 9;          // 1092 bytes, channel -1
constexpr uint32_t kCmdDeviceFunctions = 31;   // 2304 bytes, channel -1
constexpr uint32_t kCmdChannelBlock = 97;      // 214660 bytes per channel
constexpr uint32_t kCmdCounts = 98;            // 2624 bytes, channel -1
constexpr uint32_t kMaxBlock = 4u << 20;

}  // namespace devsim
