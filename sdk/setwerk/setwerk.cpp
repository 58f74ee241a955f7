/*
 * Turns calls of the library's C interface into single device commands. A call picks a command, a
 * channel and a block length, then goes through ReadBlock or WriteBlock to the transport
 * registered for its device ID, and the transport's answer becomes the call's result. Setwerk_init
 * must therefore have registered a device before its records can be moved. The two bit-rate calls
 * at the end send nothing: they work on an encode record the caller has already read. The only
 * state kept between calls is the table of registered transports, held behind setwerk::Register,
 * Read and Write.
 */
#include "setwerk.h"

#include <cstring>
#include <string.h>

#include "BitRates.h"
#include "SetwerkRoad.h"

namespace {

constexpr int kDevice = -1;  // channel of the records that belong to the whole device

// A transport answers the device's result (1 or more done), 0 when it had no
// link to the device, or a negative error.
int ReadOutcome(int transport)
{
    if (transport > 0)
        return SETWERK_OK;
    // Zero gets its own error so that a missing link can be told from a refusal; negative errors
    // pass through as they are.
    return transport == 0 ? SETWERK_ERR_OFFLINE : transport;
}

// Unlike a read, a write keeps a positive answer: if the device answers 2, the caller gets 2 and
// not SETWERK_OK.
int WriteOutcome(int transport)
{
    return transport == 0 ? SETWERK_ERR_OFFLINE : transport;
}

// Common end of the record reads. The caller's buffer must have room for `size` bytes, as its real
// length is not known here.
int ReadBlock(int deviceId, uint32_t command, int channel, void* record, size_t size)
{
    if (!record)
        return SETWERK_ERR_BAD_ARGUMENT;
    // Both casts keep their values: the longest block is the encode record with 1294196 bytes, and
    // the highest commands, those of the network services, start with 0x531 and stay below the int
    // limit.
    return ReadOutcome(setwerk::Read(deviceId, int(command), channel, record, int(size)));
}

// Counterpart of ReadBlock for saves and account edits; a null record is refused before the
// transport is looked up.
int WriteBlock(int deviceId, uint32_t command, int channel, const void* record, size_t size)
{
    if (!record)
        return SETWERK_ERR_BAD_ARGUMENT;
    return WriteOutcome(setwerk::Write(deviceId, int(command), channel, record, int(size)));
}

// Takes the block length from the record type, so command and type must belong together: a wrong
// pairing still compiles but moves the wrong number of bytes.
template <typename Record>
int ReadRecord(int deviceId, uint32_t command, int channel, Record* record)
{
    return ReadBlock(deviceId, command, channel, record, sizeof(Record));
}

template <typename Record>
int WriteRecord(int deviceId, uint32_t command, int channel, const Record* record)
{
    return WriteBlock(deviceId, command, channel, record, sizeof(Record));
}

// Chooses the command by alarm input kind: 0 gives 0x5312, 1 gives 0x5313. For another kind it
// returns false and leaves `*command` untouched.
bool AlarmInCommand(int16_t kind, uint32_t* command)
{
    if (kind != 0 && kind != 1)
        return false;
    *command = kind == 0 ? SETWERK_CMD_ALARM_IN_LOCAL : SETWERK_CMD_ALARM_IN_NET;
    return true;
}

// A name of an account edit, as the text field the device expects.
int WriteName(int deviceId, uint32_t command, const char* name)
{
    if (!name)
        return SETWERK_ERR_BAD_ARGUMENT;
    // Zero-filled because the whole 32-byte field is sent: the bytes after the name would
    // otherwise be stack contents.
    char field[SETWERK_TEXT] = {};
    // Copies at most 31 bytes, so the last one stays zero and ends the text. A name of 40
    // characters is cut to its first 31, without an error.
    std::memcpy(field, name, strnlen(name, SETWERK_TEXT - 1));
    return WriteBlock(deviceId, command, kDevice, field, sizeof field);
}

}  // namespace

// C linkage keeps the exported names unmangled, so C callers can link to them.
#define SETWERK_EXPORT extern "C" SETWERK_API

// The plain record calls: one device command each, on the device (channel -1) or a channel.
#define SETWERK_DEVICE_READER(name, Record, command) \
    SETWERK_EXPORT int name(Record* r, int dev) { return ReadRecord(dev, command, kDevice, r); }
#define SETWERK_CHANNEL_READER(name, Record, command) \
    SETWERK_EXPORT int name(Record* r, int channel, int dev) { return ReadRecord(dev, command, channel, r); }
#define SETWERK_DEVICE_WRITER(name, Record, command) \
    SETWERK_EXPORT int name(const Record* r, int dev) { return WriteRecord(dev, command, kDevice, r); }
#define SETWERK_CHANNEL_WRITER(name, Record, command)                \
    SETWERK_EXPORT int name(const Record* r, int channel, int dev) \
    {                                                              \
        return WriteRecord(dev, command, channel, r);              \
    }

// Registering a device ID again replaces its transports and context. A null `read` or `write`
// gives false and leaves an earlier registration in place.
SETWERK_EXPORT bool Setwerk_init(Setwerk_Transport read, Setwerk_Transport write, void* context,
                                 int deviceId)
{
    return setwerk::Register(read, write, context, deviceId);
}

// In this table the record type sets how many bytes the transport is asked to fill, so the caller
// must supply a complete record even if only a few fields matter.
SETWERK_DEVICE_READER(Setwerk_GetSystemFunction, SDK_SystemFunction, SETWERK_CMD_SYSTEM_FUNCTION)
SETWERK_DEVICE_READER(Setwerk_GetSystemVirsionInfo, SYSTEM_VIRSION_INFO, SETWERK_CMD_VERSION_INFO)
SETWERK_DEVICE_READER(Setwerk_GetNetCommonConfigInfo, NET_CONFIG_INFO, SETWERK_CMD_NET_COMMON)
SETWERK_DEVICE_READER(Setwerk_GetGeneralConfigInfo, GENERAL_CONFIG_INFO, SETWERK_CMD_GENERAL)
SETWERK_DEVICE_READER(Setwerk_GetDiskInfo, SDK_StorageDeviceInformationAll, SETWERK_CMD_DISK_INFO)
SETWERK_CHANNEL_READER(Setwerk_GetEncodeConfigInfo, ENCODE_CONFIG_INFO, SETWERK_CMD_ENCODE)
SETWERK_DEVICE_READER(Setwerk_GetDisplayConfigInfo, OUTPUT_MODE_CONFIG_INFO, SETWERK_CMD_DISPLAY)
SETWERK_DEVICE_READER(Setwerk_GetPTZConfigInfo, PTZ_CONFIG_INFO, SETWERK_CMD_PTZ)
SETWERK_CHANNEL_READER(Setwerk_GetCameraParamInfo, CAMERA_PARAM_INFO, SETWERK_CMD_CAMERA_PARAM)
SETWERK_DEVICE_READER(Setwerk_GetAbnormalAlarmConfigInfo, ABNORMAL_ALARM_CONFIG_INFO, SETWERK_CMD_ABNORMAL_ALARM)
SETWERK_CHANNEL_READER(Setwerk_GetMotionAlarmConfigInfo, MOTION_ALARM_CONFIG_INFO, SETWERK_CMD_MOTION_ALARM)
SETWERK_CHANNEL_READER(Setwerk_GetShelterAlarmConfigInfo, SHELTER_ALARM_CONFIG_INFO, SETWERK_CMD_SHELTER_ALARM)
SETWERK_CHANNEL_READER(Setwerk_GetVideoLossAlarmConfigInfo, VIDEO_LOSS_ALARM_CONFIG_INFO, SETWERK_CMD_VIDEO_LOSS_ALARM)
SETWERK_EXPORT int Setwerk_GetAlarmInConfigInfo(ALARM_IN_CONFIG_INFO* r, int16_t kind, int channel,
                                                int dev)
{
    uint32_t command = 0;
    if (!AlarmInCommand(kind, &command))
        return SETWERK_ERR_BAD_ARGUMENT;
    return ReadRecord(dev, command, channel, r);
}
SETWERK_DEVICE_READER(Setwerk_GetAlarmOutConfigInfo, ALARM_OUT_CONFIG_INFO, SETWERK_CMD_ALARM_OUT)
SETWERK_CHANNEL_READER(Setwerk_GetRecordConfigInfo, RECORDSETTING_CONFIG, SETWERK_CMD_RECORD)
SETWERK_CHANNEL_READER(Setwerk_GetSnapshotConfigInfo, SDK_SnapshotConfig, SETWERK_CMD_SNAPSHOT)
SETWERK_EXPORT int Setwerk_GetDefaultSetInfo(uint8_t* r, int dev)
{
    // Reads 16 bytes, more than the 13 of RESUME_DEFAULT_INFO, so `r` must point to at least
    // SETWERK_RESUME_DEFAULT_READ bytes.
    return ReadBlock(dev, SETWERK_CMD_DEFAULT_SET, kDevice, r, SETWERK_RESUME_DEFAULT_READ);
}
SETWERK_DEVICE_READER(Setwerk_GetUserManagerConfigInfo, _USER_MANAGE_INFO, SETWERK_CMD_USER_MANAGER)
SETWERK_DEVICE_READER(Setwerk_GetDigChannelInfo, DIGIT_CHANNEL_CONFIG_INFO, SETWERK_CMD_DIG_CHANNEL)
SETWERK_DEVICE_READER(Setwerk_GetDigRemoteChannelInfo, DIGITAL_CHANNAEL_REMOTE_CHANNEL_INFO, SETWERK_CMD_DIG_REMOTE_CHANNEL)
SETWERK_EXPORT int Setwerk_SearchDeviceList(SDK_NetDevList* r, int protocol, int dev)
{
    // Checked here because Setwerk_SearchCommand keeps only the low 8 bits: 256 would otherwise
    // search as protocol 0. Protocol 2 gives command 0x00025318.
    if (protocol < 0 || protocol > 255)
        return SETWERK_ERR_BAD_ARGUMENT;
    return ReadRecord(dev, Setwerk_SearchCommand(protocol), kDevice, r);
}
// The unnamed middle argument is ignored; the search is the same for every value.
SETWERK_EXPORT int Setwerk_SearchLocalDeviceList(SDK_CONFIG_NET_COMMON_LIST* r, int, int dev)
{
    return ReadRecord(dev, SETWERK_CMD_SEARCH_LOCAL_DEVICES, kDevice, r);
}
SETWERK_DEVICE_READER(Setwerk_SearchWifiDevices, SDK_NetWifiDeviceAll, SETWERK_CMD_WIFI_SEARCH)
SETWERK_EXPORT int Setwerk_GetNetServiceConfigInfo(char* buffer, int service, int dev)
{
    // The size table also decides which services exist: an unlisted number gives 0 and is refused
    // before a command is formed. Service 5 needs a buffer of 216 bytes and uses command
    // 0x53108005.
    const int32_t size = Setwerk_NetServiceSize(service);
    if (size <= 0)
        return SETWERK_ERR_BAD_ARGUMENT;
    return ReadBlock(dev, Setwerk_NetServiceCommand(service), kDevice, buffer, size_t(size));
}

SETWERK_DEVICE_WRITER(Setwerk_SaveNetCommonConfigInfo, NET_CONFIG_INFO, SETWERK_CMD_NET_COMMON)
SETWERK_DEVICE_WRITER(Setwerk_SaveGeneralConfigInfo, GENERAL_CONFIG_INFO, SETWERK_CMD_GENERAL)
SETWERK_CHANNEL_WRITER(Setwerk_SaveEncodeConfigInfo, ENCODE_CONFIG_INFO, SETWERK_CMD_ENCODE)
SETWERK_DEVICE_WRITER(Setwerk_SaveDisplayConfigInfo, OUTPUT_MODE_CONFIG_INFO, SETWERK_CMD_DISPLAY)
SETWERK_DEVICE_WRITER(Setwerk_SavePTZConfigInfo, PTZ_CONFIG_INFO, SETWERK_CMD_PTZ)
SETWERK_CHANNEL_WRITER(Setwerk_SaveCameraParamInfo, CAMERA_PARAM_INFO, SETWERK_CMD_CAMERA_PARAM)
SETWERK_DEVICE_WRITER(Setwerk_SaveAbnormalAlarmConfigInfo, ABNORMAL_ALARM_CONFIG_INFO, SETWERK_CMD_ABNORMAL_ALARM)
SETWERK_CHANNEL_WRITER(Setwerk_SaveMotionAlarmConfigInfo, MOTION_ALARM_CONFIG_INFO, SETWERK_CMD_MOTION_ALARM)
SETWERK_CHANNEL_WRITER(Setwerk_SaveShelterAlarmConfigInfo, SHELTER_ALARM_CONFIG_INFO, SETWERK_CMD_SHELTER_ALARM)
SETWERK_EXPORT int Setwerk_SaveVideoLossAlarmConfigInfo(const VIDEO_LOSS_ALARM_CONFIG_INFO* r,
                                                        int channel, int dev)
{
    return WriteRecord(dev, SETWERK_CMD_VIDEO_LOSS_ALARM, channel, r);
}
SETWERK_EXPORT int Setwerk_SaveAlarmInConfigInfo(const ALARM_IN_CONFIG_INFO* r, int16_t kind,
                                                 int channel, int dev)
{
    uint32_t command = 0;
    if (!AlarmInCommand(kind, &command))
        return SETWERK_ERR_BAD_ARGUMENT;
    return WriteRecord(dev, command, channel, r);
}
SETWERK_DEVICE_WRITER(Setwerk_SaveAlarmOutConfigInfo, ALARM_OUT_CONFIG_INFO, SETWERK_CMD_ALARM_OUT)
SETWERK_CHANNEL_WRITER(Setwerk_SaveRecordConfigInfo, RECORDSETTING_CONFIG, SETWERK_CMD_RECORD)
SETWERK_CHANNEL_WRITER(Setwerk_SaveSnapshotConfigInfo, SDK_SnapshotConfig, SETWERK_CMD_SNAPSHOT)
SETWERK_DEVICE_WRITER(Setwerk_ResumeDefault, RESUME_DEFAULT_INFO, SETWERK_CMD_RESUME_DEFAULT)
SETWERK_DEVICE_WRITER(Setwerk_SaveDigChannelInfo, DIGIT_CHANNEL_CONFIG_INFO, SETWERK_CMD_DIG_CHANNEL)
SETWERK_EXPORT int Setwerk_SaveNetServiceConfigInfo(const char* buffer, int service, int dev)
{
    // Uses the same size table as the read, so a block that was read can be written back with the
    // same length.
    const int32_t size = Setwerk_NetServiceSize(service);
    if (size <= 0)
        return SETWERK_ERR_BAD_ARGUMENT;
    return WriteBlock(dev, Setwerk_NetServiceCommand(service), kDevice, buffer, size_t(size));
}

// The account records come by value, so the address passed on is that of a local copy and is never
// null.
SETWERK_EXPORT int Setwerk_AddUserInfo(_USER_INFO user, int dev)
{
    return WriteRecord(dev, SETWERK_CMD_ADD_USER, kDevice, &user);
}
SETWERK_EXPORT int Setwerk_AddGroupInfo(_USER_GROUP_INFO group, int dev)
{
    return WriteRecord(dev, SETWERK_CMD_ADD_GROUP, kDevice, &group);
}
SETWERK_EXPORT int Setwerk_ModifyUserInfo(_CONF_MODIFYUSER change, int dev)
{
    return WriteRecord(dev, SETWERK_CMD_MODIFY_USER, kDevice, &change);
}
SETWERK_EXPORT int Setwerk_ModifyGroupInfo(_CONF_MODIFYGROUP change, int dev)
{
    return WriteRecord(dev, SETWERK_CMD_MODIFY_GROUP, kDevice, &change);
}
SETWERK_EXPORT int Setwerk_ModifyPassword(_CONF_MODIFY_PSW change, int dev)
{
    // The result is held in a variable because the wipe has to wait until the transport has used
    // the record.
    const int result = WriteRecord(dev, SETWERK_CMD_MODIFY_PASSWORD, kDevice, &change);
    // explicit_bzero is used since a compiler may drop a plain memset on an object that is not
    // read again. It clears this parameter only, not the caller's variable.
    explicit_bzero(&change, sizeof change);  // the passwords leave no copy behind
    return result;
}
SETWERK_EXPORT int Setwerk_DeleteUserInfo(const char* name, int dev)
{
    return WriteName(dev, SETWERK_CMD_DELETE_USER, name);
}
SETWERK_EXPORT int Setwerk_DeleteGroupInfo(const char* name, int dev)
{
    return WriteName(dev, SETWERK_CMD_DELETE_GROUP, name);
}

// Works out the rates from the format stored in the record; the last argument is unused. On
// success it returns the chosen rate in kbit/s, not SETWERK_OK. For example, resolution 14
// (2073600 pixels) at 25 fps in H.264 needs 3628 kbit/s; quality 4 takes the 100 percent
// candidate, rounded to 3584.
SETWERK_EXPORT int Setwerk_GetCodeStreamValue(const ENCODE_CONFIG_INFO* record, int channel, int stream,
                                              int32_t* rates, int)
{
    SDK_VIDEO_FORMAT format{};
    if (!setwerk::StreamFormat(record, channel, stream, &format))
        return SETWERK_ERR_BAD_ARGUMENT;
    return setwerk::FitBitRates(format, rates);
}

// Answers for a format the caller is considering, before it is saved to the record.
SETWERK_EXPORT int Setwerk_FrameChange(const ENCODE_CONFIG_INFO* record, int channel,
                                       SDK_VIDEO_FORMAT format, int stream, int32_t* rates, int)
{
    // `own` is read only to check that the record has this channel and stream; its values do not
    // enter the result, which comes from `format`.
    SDK_VIDEO_FORMAT own{};
    if (!setwerk::StreamFormat(record, channel, stream, &own))
        return SETWERK_ERR_BAD_ARGUMENT;
    return setwerk::FitBitRates(format, rates);
}
