#pragma once
// The configuration records by type id: for each id the record's size and
// the configuration library's reader and writer (either may be missing).
// The bridge runs them; the table is the one place that ties ids to calls.

#include <cstdint>

struct ConfigRecordRow {
    int32_t type;
    int32_t bytes;  // the record's size: what a read copies at most, what a write needs
    // Fill `record` (zeroed, `bytes` long) from the device; the library result.
    int (*read)(uint8_t* record, int32_t channel, int32_t flag, int32_t deviceId);
    // Save from `record` (at least `bytes` long); the library result.
    int (*write)(const uint8_t* record, int32_t channel, int32_t deviceId);
};

// The row of a type id, null for an id without one (12, 13, 62, 63, 67 and
// up; the bit-rate ids 48, 49, 65, 66 are answers, not records). The read
// flag picks id 61's search: -1 the recorder's own network, else a protocol.
const ConfigRecordRow* FindConfigRecord(int32_t type, int32_t flag = -1);

// Configuration ids with a meaning of their own.
enum ConfigTypeId : int32_t {
    CONFIG_NET_COMMON = 2,
    CONFIG_DDNS = 8,
    CONFIG_WIFI_SEARCH = 20,
    CONFIG_ENCODE = 37,
    CONFIG_DISPLAY = 38,
    CONFIG_ALARM_IN = 46,
    CONFIG_BIT_RATE = 48,
    CONFIG_BIT_RATE_BY_FORMAT = 49,
    CONFIG_DEVICE_SEARCH = 61,
    CONFIG_ENCODE_BY_STREAM = 64,
    CONFIG_BIT_RATE_BY_STREAM = 65,
    CONFIG_BIT_RATE_BY_FORMAT_BY_STREAM = 66,
};

// Where the read of id 8 puts its second block and where its write starts.
constexpr int32_t kDdnsServersOffset = 324;
// The display record's own part of id 38; the general record follows it.
constexpr int32_t kDisplayPartBytes = 76296;
