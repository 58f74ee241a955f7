/*
 * Maps a configuration type number to a row that holds the record's byte size, a read function and
 * a write function. The library's calls differ in record type and arguments, so small adapters
 * give them one shape over a raw byte buffer, and a caller can handle any row alike. The path is a
 * lookup through FindConfigRecord, a buffer of the row's size, then a call through the row's
 * pointer. A null pointer in a row means that direction is not offered. The tables are constant,
 * so lookups share no changing state.
 */
#include "ConfigRecords.h"

#include <cstring>

#include "setwerk.h"

namespace {

using Row = ConfigRecordRow;

// Casts of the row's byte record to the library's record types.
template <typename R>
R* As(uint8_t* b)
{
    // Nothing is copied or checked here: the library works directly in the caller's buffer, which
    // must be aligned for R and hold at least the row's size.
    return reinterpret_cast<R*>(b);
}
template <typename R>
const R* As(const uint8_t* b)
{
    // Overload for the write adapters; it keeps the record const on its way to the library.
    return reinterpret_cast<const R*>(b);
}

// The library function is a template argument, so each instantiation is an ordinary function whose
// address fits in a table row. Channel and flag are dropped because these records belong to the
// whole device.
template <typename R, int (*Fn)(R*, int)>
int DeviceRead(uint8_t* b, int32_t, int32_t, int32_t dev)
{
    return Fn(As<R>(b), dev);
}
// As DeviceRead, for records kept per channel. The library takes the channel before the device.
template <typename R, int (*Fn)(R*, int, int)>
int ChannelRead(uint8_t* b, int32_t channel, int32_t, int32_t dev)
{
    return Fn(As<R>(b), channel, dev);
}
// Write functions receive no flag, so their signature is one argument shorter than that of the
// reads.
template <typename R, int (*Fn)(const R*, int)>
int DeviceWrite(const uint8_t* b, int32_t, int32_t dev)
{
    return Fn(As<R>(b), dev);
}
template <typename R, int (*Fn)(const R*, int, int)>
int ChannelWrite(const uint8_t* b, int32_t channel, int32_t dev)
{
    return Fn(As<R>(b), channel, dev);
}
// For library calls that take the record itself instead of a pointer. The bytes are copied into a
// local R, so the buffer needs no alignment, but R must be trivially copyable.
template <typename R, int (*Fn)(R, int)>
int ByValueWrite(const uint8_t* b, int32_t, int32_t dev)
{
    R r;
    std::memcpy(&r, b, sizeof r);
    return Fn(r, dev);
}

// The service number is fixed per row. The library is not told the buffer's size, so the size in
// the row must cover everything it writes for that service.
template <int Service>
int ReadService(uint8_t* b, int32_t, int32_t, int32_t dev)
{
    return Setwerk_GetNetServiceConfigInfo(reinterpret_cast<char*>(b), Service, dev);
}
template <int Service>
int WriteService(const uint8_t* b, int32_t, int32_t dev)
{
    return Setwerk_SaveNetServiceConfigInfo(reinterpret_cast<const char*>(b), Service, dev);
}

int ReadEncode(uint8_t* b, int32_t ch, int32_t, int32_t dev)
{
    GENERAL_CONFIG_INFO general;  // asked first, as the device expects; its answer is not used
    std::memset(&general, 0, sizeof general);
    Setwerk_GetGeneralConfigInfo(&general, dev);
    return Setwerk_GetEncodeConfigInfo(As<ENCODE_CONFIG_INFO>(b), ch, dev);
}
// Saving needs no general query first, unlike ReadEncode.
int WriteEncode(const uint8_t* b, int32_t ch, int32_t dev)
{
    return Setwerk_SaveEncodeConfigInfo(As<ENCODE_CONFIG_INFO>(b), ch, dev);
}

// Columns: type, record bytes, read, write. Types and service numbers are unrelated: type 7 is 472
// bytes and uses service 12 both ways. Row order does not matter as long as types stay unique,
// since the first match wins.
const Row kRows[] = {
    {0, sizeof(SDK_SystemFunction), DeviceRead<SDK_SystemFunction, Setwerk_GetSystemFunction>, nullptr},
    {1, sizeof(SYSTEM_VIRSION_INFO), DeviceRead<SYSTEM_VIRSION_INFO, Setwerk_GetSystemVirsionInfo>, nullptr},
    {CONFIG_NET_COMMON, sizeof(NET_CONFIG_INFO),
     DeviceRead<NET_CONFIG_INFO, Setwerk_GetNetCommonConfigInfo>,
     DeviceWrite<NET_CONFIG_INFO, Setwerk_SaveNetCommonConfigInfo>},
    {3, 264, ReadService<22>, WriteService<22>},
    {4, 84, ReadService<25>, WriteService<25>},
    {5, 716, ReadService<3>, WriteService<3>},
    {6, 716, nullptr, WriteService<1006>},
    {7, 472, ReadService<12>, WriteService<12>},
    {CONFIG_DDNS, kDdnsServersOffset + 1680,
     [](uint8_t* b, int32_t, int32_t, int32_t d) {
         // Two answers share one buffer: the first at its start, the second from
         // kDdnsServersOffset. Both are requested even if the first fails.
         const int kinds = Setwerk_GetNetServiceConfigInfo(reinterpret_cast<char*>(b), 1001, d);
         const int servers =
             Setwerk_GetNetServiceConfigInfo(reinterpret_cast<char*>(b) + kDdnsServersOffset, 2, d);
         // A failure of the first read wins, otherwise the second result counts: -11 and 1 give
         // -11, while 1 and -3 give -3.
         return kinds < 0 ? kinds : servers;
     },
     [](const uint8_t* b, int32_t, int32_t d) {
         // Only the second part is sent; the bytes before kDdnsServersOffset are for reading only.
         return Setwerk_SaveNetServiceConfigInfo(reinterpret_cast<const char*>(b) + kDdnsServersOffset, 2, d);
     }},
    {9, 212, ReadService<6>, WriteService<6>},
    {10, 412, ReadService<19>, WriteService<19>},
    {11, 516, ReadService<0>, WriteService<0>},
    {14, 216, ReadService<5>, WriteService<5>},
    {15, 1720, ReadService<8>, WriteService<8>},
    {16, 268, ReadService<9>, WriteService<9>},
    {17, 208, ReadService<10>, WriteService<10>},
    {18, 16, ReadService<11>, WriteService<11>},
    {19, 420, ReadService<13>, WriteService<13>},
    {CONFIG_WIFI_SEARCH, sizeof(SDK_NetWifiDeviceAll),
     DeviceRead<SDK_NetWifiDeviceAll, Setwerk_SearchWifiDevices>, nullptr},
    {21, 1380, ReadService<14>, WriteService<14>},
    {22, 232, ReadService<29>, WriteService<29>},
    {23, 4, nullptr, WriteService<1005>},
    {24, 56, ReadService<20>, WriteService<20>},
    {25, 140, ReadService<21>, WriteService<21>},
    {26, 228, ReadService<32>, WriteService<32>},
    {27, 140, ReadService<24>, WriteService<24>},
    {28, 2104, ReadService<-1004>, WriteService<-1004>},
    {29, 144, ReadService<23>, WriteService<23>},
    {30, 4712, ReadService<28>, WriteService<28>},
    {31, 212, ReadService<26>, WriteService<26>},
    {32, sizeof(SDK_StorageDeviceInformationAll),
     DeviceRead<SDK_StorageDeviceInformationAll, Setwerk_GetDiskInfo>, nullptr},
    {33, sizeof(RECORDSETTING_CONFIG),
     ChannelRead<RECORDSETTING_CONFIG, Setwerk_GetRecordConfigInfo>,
     ChannelWrite<RECORDSETTING_CONFIG, Setwerk_SaveRecordConfigInfo>},
    {34, sizeof(SDK_SnapshotConfig),
     ChannelRead<SDK_SnapshotConfig, Setwerk_GetSnapshotConfigInfo>,
     ChannelWrite<SDK_SnapshotConfig, Setwerk_SaveSnapshotConfigInfo>},
    {35, sizeof(GENERAL_CONFIG_INFO),
     DeviceRead<GENERAL_CONFIG_INFO, Setwerk_GetGeneralConfigInfo>,
     DeviceWrite<GENERAL_CONFIG_INFO, Setwerk_SaveGeneralConfigInfo>},
    {36, sizeof(RESUME_DEFAULT_INFO),
     [](uint8_t* b, int32_t, int32_t, int32_t d) {
         // The read gets a buffer of its own length, and only the part that fits the row's record
         // is copied out. The copy also happens when the read fails, so the caller's buffer is
         // overwritten either way.
         uint8_t offered[SETWERK_RESUME_DEFAULT_READ] = {};
         const int result = Setwerk_GetDefaultSetInfo(offered, d);
         std::memcpy(b, offered, sizeof(RESUME_DEFAULT_INFO));
         return result;
     },
     DeviceWrite<RESUME_DEFAULT_INFO, Setwerk_ResumeDefault>},
    {CONFIG_ENCODE, sizeof(ENCODE_CONFIG_INFO), ReadEncode, WriteEncode},
    {CONFIG_DISPLAY, kDisplayPartBytes + sizeof(GENERAL_CONFIG_INFO) + 4,
     [](uint8_t* b, int32_t, int32_t, int32_t d) {
         const int display = Setwerk_GetDisplayConfigInfo(As<OUTPUT_MODE_CONFIG_INFO>(b), d);
         const int mapped = display == 0 ? 1 : display;
         // A display result of 0 counts as good enough to go on, so 0 and 1 both fetch the general
         // part, while -4 skips it. The general read's own result is dropped, and the caller gets
         // the display result unmapped.
         if (mapped > 0)
             Setwerk_GetGeneralConfigInfo(As<GENERAL_CONFIG_INFO>(b + kDisplayPartBytes), d);
         return display;
     },
     DeviceWrite<OUTPUT_MODE_CONFIG_INFO, Setwerk_SaveDisplayConfigInfo>},
    {39, sizeof(ENCODE_CONFIG_INFO), ReadEncode, WriteEncode},
    {40, sizeof(PTZ_CONFIG_INFO),
     DeviceRead<PTZ_CONFIG_INFO, Setwerk_GetPTZConfigInfo>,
     DeviceWrite<PTZ_CONFIG_INFO, Setwerk_SavePTZConfigInfo>},
    {41, sizeof(CAMERA_PARAM_INFO),
     ChannelRead<CAMERA_PARAM_INFO, Setwerk_GetCameraParamInfo>,
     ChannelWrite<CAMERA_PARAM_INFO, Setwerk_SaveCameraParamInfo>},
    {42, sizeof(ABNORMAL_ALARM_CONFIG_INFO),
     DeviceRead<ABNORMAL_ALARM_CONFIG_INFO, Setwerk_GetAbnormalAlarmConfigInfo>,
     DeviceWrite<ABNORMAL_ALARM_CONFIG_INFO, Setwerk_SaveAbnormalAlarmConfigInfo>},
    {43, sizeof(MOTION_ALARM_CONFIG_INFO),
     ChannelRead<MOTION_ALARM_CONFIG_INFO, Setwerk_GetMotionAlarmConfigInfo>,
     ChannelWrite<MOTION_ALARM_CONFIG_INFO, Setwerk_SaveMotionAlarmConfigInfo>},
    {44, sizeof(SHELTER_ALARM_CONFIG_INFO),
     ChannelRead<SHELTER_ALARM_CONFIG_INFO, Setwerk_GetShelterAlarmConfigInfo>,
     ChannelWrite<SHELTER_ALARM_CONFIG_INFO, Setwerk_SaveShelterAlarmConfigInfo>},
    {45, sizeof(VIDEO_LOSS_ALARM_CONFIG_INFO),
     ChannelRead<VIDEO_LOSS_ALARM_CONFIG_INFO, Setwerk_GetVideoLossAlarmConfigInfo>,
     ChannelWrite<VIDEO_LOSS_ALARM_CONFIG_INFO, Setwerk_SaveVideoLossAlarmConfigInfo>},
    {CONFIG_ALARM_IN, sizeof(ALARM_IN_CONFIG_INFO),
     [](uint8_t* b, int32_t c, int32_t flag, int32_t d) {
         if (flag == -1)
             return 0;  // no kind asked: nothing is read
         // The flag is narrowed to 16 bits, so it has to lie within -32768 to 32767.
         return Setwerk_GetAlarmInConfigInfo(As<ALARM_IN_CONFIG_INFO>(b), int16_t(flag), c, d);
     },
     [](const uint8_t* b, int32_t c, int32_t d) {
         // With no flag on writes, the kind argument is always 0.
         return Setwerk_SaveAlarmInConfigInfo(As<ALARM_IN_CONFIG_INFO>(b), 0, c, d);
     }},
    {47, sizeof(ALARM_OUT_CONFIG_INFO),
     DeviceRead<ALARM_OUT_CONFIG_INFO, Setwerk_GetAlarmOutConfigInfo>,
     DeviceWrite<ALARM_OUT_CONFIG_INFO, Setwerk_SaveAlarmOutConfigInfo>},
    {50, sizeof(_USER_MANAGE_INFO), DeviceRead<_USER_MANAGE_INFO, Setwerk_GetUserManagerConfigInfo>, nullptr},
    {51, sizeof(_USER_INFO), nullptr,
     ByValueWrite<_USER_INFO, Setwerk_AddUserInfo>},
    {52, sizeof(_USER_GROUP_INFO), nullptr,
     ByValueWrite<_USER_GROUP_INFO, Setwerk_AddGroupInfo>},
    {53, sizeof(_CONF_MODIFYUSER), nullptr,
     ByValueWrite<_CONF_MODIFYUSER, Setwerk_ModifyUserInfo>},
    {54, sizeof(_CONF_MODIFYGROUP), nullptr,
     ByValueWrite<_CONF_MODIFYGROUP, Setwerk_ModifyGroupInfo>},
    {55, sizeof(_CONF_MODIFY_PSW), nullptr,
     ByValueWrite<_CONF_MODIFY_PSW, Setwerk_ModifyPassword>},
    // The name of the user or group to delete, where the pages write it.
    {56, sizeof(_USER_INFO), nullptr,
     [](const uint8_t* b, int32_t, int32_t d) {
         // Only the name is passed on; the other fields of the record are ignored.
         return Setwerk_DeleteUserInfo(As<_USER_INFO>(b)->name, d);
     }},
    {57, sizeof(_USER_GROUP_INFO), nullptr,
     [](const uint8_t* b, int32_t, int32_t d) {
         return Setwerk_DeleteGroupInfo(As<_USER_GROUP_INFO>(b)->name, d);
     }},
    {58, sizeof(_USER_MANAGE_INFO), DeviceRead<_USER_MANAGE_INFO, Setwerk_GetUserManagerConfigInfo>, nullptr},
    {59, sizeof(DIGIT_CHANNEL_CONFIG_INFO),
     DeviceRead<DIGIT_CHANNEL_CONFIG_INFO, Setwerk_GetDigChannelInfo>,
     DeviceWrite<DIGIT_CHANNEL_CONFIG_INFO, Setwerk_SaveDigChannelInfo>},
    {60, sizeof(DIGITAL_CHANNAEL_REMOTE_CHANNEL_INFO),
     DeviceRead<DIGITAL_CHANNAEL_REMOTE_CHANNEL_INFO, Setwerk_GetDigRemoteChannelInfo>, nullptr},
    {CONFIG_ENCODE_BY_STREAM, sizeof(ENCODE_CONFIG_INFO), ReadEncode, WriteEncode},
};

// Id 61's record depends on the flag: the device list of one protocol, or the
// recorder's own network (flag -1).
const Row kSearchRow = {CONFIG_DEVICE_SEARCH, sizeof(SDK_NetDevList),
                        [](uint8_t* b, int32_t, int32_t flag, int32_t d) {
                            return Setwerk_SearchDeviceList(As<SDK_NetDevList>(b), flag, d);
                        },
                        nullptr};
// This record has another size than kSearchRow's, so the flag used for the lookup must also be the
// one passed to the read.
const Row kLocalSearchRow = {CONFIG_DEVICE_SEARCH, sizeof(SDK_CONFIG_NET_COMMON_LIST),
                             [](uint8_t* b, int32_t, int32_t, int32_t d) {
                                 return Setwerk_SearchLocalDeviceList(As<SDK_CONFIG_NET_COMMON_LIST>(b), -1, d);
                             },
                             nullptr};

}  // namespace

// Returns a pointer into constant tables that stay valid for the whole run, so the caller must not
// free it. The flag matters for CONFIG_DEVICE_SEARCH only.
const ConfigRecordRow* FindConfigRecord(int32_t type, int32_t flag)
{
    // Handled before the table scan because a row in kRows can carry only one size per type.
    if (type == CONFIG_DEVICE_SEARCH)
        return flag == -1 ? &kLocalSearchRow : &kSearchRow;
    for (const Row& row : kRows)
        if (row.type == type)
            return &row;
    // An unknown type gives null, which callers have to check before using the row.
    return nullptr;
}
