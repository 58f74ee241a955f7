#pragma once
// C interface of the Setwerk library: device-configuration records turned
// into device commands. Setwerk sends nothing itself: every device command
// travels through the two transport functions that Setwerk_init registers
// for a device, and every call names its device by the ID passed last.

#include <stdbool.h>
#include <stdint.h>

#include "setwerk_records.h"

#ifdef __cplusplus
extern "C" {
#endif

#define SETWERK_API __attribute__((visibility("default")))

// Results. A reader answers 0 when its record was filled; readers and
// writers answer the device's error numbers unchanged, and these of their own.
#define SETWERK_OK 0
#define SETWERK_ERR_BAD_ARGUMENT (-10002)  // null record, unknown service, kind, stream or channel
#define SETWERK_ERR_NO_TRANSPORT (-10007)  // the device has no transports registered
#define SETWERK_ERR_OFFLINE (-11307)       // the transport had no link to the device

// A device command: (command, channel, buffer, size, context, unused).
// Reads answer the device's answer length or result, writes the device's result.
typedef int (*Setwerk_Transport)(int command, int channel, void* buffer, int size, void* context,
                                 int unused);

// Registers the read and write transports of `deviceId` with their context;
// a second call for the device replaces the first. False when a transport is null.
SETWERK_API bool Setwerk_init(Setwerk_Transport read, Setwerk_Transport write, void* context,
                              int deviceId);

// ---- Readers: fill the record from the device; 0, or a negative error. ----
SETWERK_API int Setwerk_GetSystemFunction(SDK_SystemFunction* record, int deviceId);
SETWERK_API int Setwerk_GetSystemVirsionInfo(SYSTEM_VIRSION_INFO* record, int deviceId);
SETWERK_API int Setwerk_GetNetCommonConfigInfo(NET_CONFIG_INFO* record, int deviceId);
SETWERK_API int Setwerk_GetGeneralConfigInfo(GENERAL_CONFIG_INFO* record, int deviceId);
SETWERK_API int Setwerk_GetDiskInfo(SDK_StorageDeviceInformationAll* record, int deviceId);
SETWERK_API int Setwerk_GetEncodeConfigInfo(ENCODE_CONFIG_INFO* record, int channel, int deviceId);
SETWERK_API int Setwerk_GetDisplayConfigInfo(OUTPUT_MODE_CONFIG_INFO* record, int deviceId);
SETWERK_API int Setwerk_GetPTZConfigInfo(PTZ_CONFIG_INFO* record, int deviceId);
SETWERK_API int Setwerk_GetCameraParamInfo(CAMERA_PARAM_INFO* record, int channel, int deviceId);
SETWERK_API int Setwerk_GetAbnormalAlarmConfigInfo(ABNORMAL_ALARM_CONFIG_INFO* record, int deviceId);
SETWERK_API int Setwerk_GetMotionAlarmConfigInfo(MOTION_ALARM_CONFIG_INFO* record, int channel,
                                                 int deviceId);
SETWERK_API int Setwerk_GetShelterAlarmConfigInfo(SHELTER_ALARM_CONFIG_INFO* record, int channel,
                                                  int deviceId);
SETWERK_API int Setwerk_GetVideoLossAlarmConfigInfo(VIDEO_LOSS_ALARM_CONFIG_INFO* record, int channel,
                                                    int deviceId);
// kind 0 the device's own inputs, 1 those of its network cameras.
SETWERK_API int Setwerk_GetAlarmInConfigInfo(ALARM_IN_CONFIG_INFO* record, int16_t kind, int channel,
                                             int deviceId);
SETWERK_API int Setwerk_GetAlarmOutConfigInfo(ALARM_OUT_CONFIG_INFO* record, int deviceId);
SETWERK_API int Setwerk_GetRecordConfigInfo(RECORDSETTING_CONFIG* record, int channel, int deviceId);
SETWERK_API int Setwerk_GetSnapshotConfigInfo(SDK_SnapshotConfig* record, int channel, int deviceId);
// Fills SETWERK_RESUME_DEFAULT_READ bytes.
SETWERK_API int Setwerk_GetDefaultSetInfo(uint8_t* record, int deviceId);
SETWERK_API int Setwerk_GetUserManagerConfigInfo(_USER_MANAGE_INFO* record, int deviceId);
SETWERK_API int Setwerk_GetDigChannelInfo(DIGIT_CHANNEL_CONFIG_INFO* record, int deviceId);
SETWERK_API int Setwerk_GetDigRemoteChannelInfo(DIGITAL_CHANNAEL_REMOTE_CHANNEL_INFO* record,
                                                int deviceId);
// The devices a recorder finds on its network for one protocol (0-255).
SETWERK_API int Setwerk_SearchDeviceList(SDK_NetDevList* record, int protocol, int deviceId);
// The devices of the recorder's own network (protocol -1).
SETWERK_API int Setwerk_SearchLocalDeviceList(SDK_CONFIG_NET_COMMON_LIST* record, int protocol,
                                              int deviceId);
// The access points the device sees; the record is zeroed by the caller.
SETWERK_API int Setwerk_SearchWifiDevices(SDK_NetWifiDeviceAll* record, int deviceId);
// A network service's block of Setwerk_NetServiceSize(service) bytes.
SETWERK_API int Setwerk_GetNetServiceConfigInfo(char* buffer, int service, int deviceId);

// ---- Writers: the device's result unchanged (1 done; -11401 after a restart), or an error. ----
SETWERK_API int Setwerk_SaveNetCommonConfigInfo(const NET_CONFIG_INFO* record, int deviceId);
SETWERK_API int Setwerk_SaveGeneralConfigInfo(const GENERAL_CONFIG_INFO* record, int deviceId);
SETWERK_API int Setwerk_SaveEncodeConfigInfo(const ENCODE_CONFIG_INFO* record, int channel, int deviceId);
SETWERK_API int Setwerk_SaveDisplayConfigInfo(const OUTPUT_MODE_CONFIG_INFO* record, int deviceId);
SETWERK_API int Setwerk_SavePTZConfigInfo(const PTZ_CONFIG_INFO* record, int deviceId);
SETWERK_API int Setwerk_SaveCameraParamInfo(const CAMERA_PARAM_INFO* record, int channel, int deviceId);
SETWERK_API int Setwerk_SaveAbnormalAlarmConfigInfo(const ABNORMAL_ALARM_CONFIG_INFO* record,
                                                    int deviceId);
SETWERK_API int Setwerk_SaveMotionAlarmConfigInfo(const MOTION_ALARM_CONFIG_INFO* record, int channel,
                                                  int deviceId);
SETWERK_API int Setwerk_SaveShelterAlarmConfigInfo(const SHELTER_ALARM_CONFIG_INFO* record, int channel,
                                                   int deviceId);
SETWERK_API int Setwerk_SaveVideoLossAlarmConfigInfo(const VIDEO_LOSS_ALARM_CONFIG_INFO* record,
                                                     int channel, int deviceId);
SETWERK_API int Setwerk_SaveAlarmInConfigInfo(const ALARM_IN_CONFIG_INFO* record, int16_t kind,
                                              int channel, int deviceId);
SETWERK_API int Setwerk_SaveAlarmOutConfigInfo(const ALARM_OUT_CONFIG_INFO* record, int deviceId);
SETWERK_API int Setwerk_SaveRecordConfigInfo(const RECORDSETTING_CONFIG* record, int channel, int deviceId);
SETWERK_API int Setwerk_SaveSnapshotConfigInfo(const SDK_SnapshotConfig* record, int channel,
                                               int deviceId);
// Restores the groups the record names (bytes 3-11); the device's long write.
SETWERK_API int Setwerk_ResumeDefault(const RESUME_DEFAULT_INFO* record, int deviceId);
SETWERK_API int Setwerk_SaveDigChannelInfo(const DIGIT_CHANNEL_CONFIG_INFO* record, int deviceId);
SETWERK_API int Setwerk_SaveNetServiceConfigInfo(const char* buffer, int service, int deviceId);

// ---- Accounts of the device (the device's result unchanged). ----
SETWERK_API int Setwerk_AddUserInfo(_USER_INFO user, int deviceId);
SETWERK_API int Setwerk_AddGroupInfo(_USER_GROUP_INFO group, int deviceId);
SETWERK_API int Setwerk_ModifyUserInfo(_CONF_MODIFYUSER change, int deviceId);
SETWERK_API int Setwerk_ModifyGroupInfo(_CONF_MODIFYGROUP change, int deviceId);
SETWERK_API int Setwerk_ModifyPassword(_CONF_MODIFY_PSW change, int deviceId);
// name: a text field of SETWERK_TEXT bytes (read up to its first zero byte).
SETWERK_API int Setwerk_DeleteUserInfo(const char* name, int deviceId);
SETWERK_API int Setwerk_DeleteGroupInfo(const char* name, int deviceId);

// ---- Bit rates, computed from the record without asking the device. ----
// Fills `rates` (SETWERK_BIT_RATES ints): elements 0-5 the bit rates in
// kbit/s that fit the stream (0 main, 1 extra) of the channel, ended by the
// first 0; element 6 the rate to preselect, which is also the result. A
// negative result for a null record, a channel outside the record's count or
// another stream.
SETWERK_API int Setwerk_GetCodeStreamValue(const ENCODE_CONFIG_INFO* record, int channel, int stream,
                                           int32_t* rates, int deviceId);
// As Setwerk_GetCodeStreamValue for the stream with `format` in place of its own.
SETWERK_API int Setwerk_FrameChange(const ENCODE_CONFIG_INFO* record, int channel,
                                    SDK_VIDEO_FORMAT format, int stream, int32_t* rates, int deviceId);

#ifdef __cplusplus
}
#endif
