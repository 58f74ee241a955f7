#pragma once
// The configuration records of the Setwerk library, byte for byte, and the
// device commands that carry them. One header for every party: the library,
// the client library that moves the records, the device simulator that keeps
// them and the program's configuration pages that read them.
//
// Every record is packed to single bytes; integers are 32-bit little-endian,
// flags one byte, texts fixed arrays ended by a zero byte. Records whose
// inside only the device and the pages know are byte arrays with the offsets
// of their known fields below.

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
#define SETWERK_STATIC_ASSERT(cond, what) static_assert(cond, what)
#else
#define SETWERK_STATIC_ASSERT(cond, what) _Static_assert(cond, what)
#endif

#define SETWERK_SIZE_CHECK(type, bytes) SETWERK_STATIC_ASSERT(sizeof(type) == (bytes), #type " size")
#define SETWERK_OFFSET_CHECK(type, field, at) \
    SETWERK_STATIC_ASSERT(offsetof(type, field) == (at), #type "." #field " offset")

#define SETWERK_TEXT 32        /* text field of the account records */
#define SETWERK_RIGHTS_MAX 128 /* rights in a rights list */
#define SETWERK_GROUPS_MAX 50
#define SETWERK_USERS_MAX 60
#define SETWERK_WIFI_MAX 32
#define SETWERK_DISKS_MAX 8
#define SETWERK_PARTITIONS_MAX 4
#define SETWERK_CHANNELS_MAX 32
#define SETWERK_NET_DEVICES_MAX 64
#define SETWERK_LOCAL_DEVICES_MAX 100
#define SETWERK_BIT_RATES 32 /* ints of a bit-rate answer */

#pragma pack(push, 1)

/* ---- Device identity ------------------------------------------------------------------ */

/* One byte per device function, non-zero when the device has it. */
typedef struct SDK_SystemFunction {
    uint8_t functions[131];
} SDK_SystemFunction;
SETWERK_SIZE_CHECK(SDK_SystemFunction, 131);

/* What the device reports about itself. Times are the device's local time. */
typedef struct SYSTEM_VIRSION_INFO {
    char softwareVersion[64];
    int32_t videoChannels;   /* local video channels */
    int32_t extraChannels;   /* further (digital) channels */
    int32_t alarmInChannels;
    int32_t alarmOutChannels;
    int32_t runningMinutes;  /* since the device started */
    int32_t buildYear;
    int32_t buildMonth;      /* 1-12 */
    int32_t buildDay;
    int32_t buildWeekday;
    int32_t buildHour;
    int32_t buildMinute;
    int32_t buildSecond;
    int32_t reserved1;
    int32_t natState;        /* 0 disabled, 1 detecting DNS, 2 connecting, 3 connected */
    char natText[64];        /* the NAT server the device reaches */
    char cloudId[128];       /* the device's cloud identifier */
    char cloudServer[128];   /* empty when the device has no cloud service */
    char deviceName[64];
    char serialNo[64];
    char hardwareVersion[64];
} SYSTEM_VIRSION_INFO;
SETWERK_SIZE_CHECK(SYSTEM_VIRSION_INFO, 632);
SETWERK_OFFSET_CHECK(SYSTEM_VIRSION_INFO, runningMinutes, 80);
SETWERK_OFFSET_CHECK(SYSTEM_VIRSION_INFO, buildHour, 100);
SETWERK_OFFSET_CHECK(SYSTEM_VIRSION_INFO, natState, 116);
SETWERK_OFFSET_CHECK(SYSTEM_VIRSION_INFO, natText, 120);
SETWERK_OFFSET_CHECK(SYSTEM_VIRSION_INFO, cloudId, 184);
SETWERK_OFFSET_CHECK(SYSTEM_VIRSION_INFO, cloudServer, 312);
SETWERK_OFFSET_CHECK(SYSTEM_VIRSION_INFO, deviceName, 440);

/* ---- Network ----------------------------------------------------------------------------- */

typedef struct NET_CONFIG_INFO {
    uint8_t dhcpOffered;  /* non-zero: the device can take its address by DHCP */
    char hostName[63];
    int32_t reserved0;
    uint32_t address; /* IPv4, first octet in the lowest byte */
    uint32_t mask;
    uint32_t gateway;
    int32_t httpPort;
    int32_t tcpPort;
    int32_t udpPort;
    int32_t maxLinks;
    uint8_t reserved1[12];
    int32_t transferPolicy; /* 0 adaptive, 1 quality, 2 fluency, 3 transmission */
    uint8_t highSpeedDownload;
    char mac[35];
    uint8_t dhcp;
    uint8_t reserved2[131];
    uint32_t dns;
    uint32_t dns2;
    uint8_t reserved3[228];
} NET_CONFIG_INFO;
SETWERK_SIZE_CHECK(NET_CONFIG_INFO, 516);
SETWERK_OFFSET_CHECK(NET_CONFIG_INFO, address, 68);
SETWERK_OFFSET_CHECK(NET_CONFIG_INFO, httpPort, 80);
SETWERK_OFFSET_CHECK(NET_CONFIG_INFO, transferPolicy, 108);
SETWERK_OFFSET_CHECK(NET_CONFIG_INFO, mac, 113);
SETWERK_OFFSET_CHECK(NET_CONFIG_INFO, dhcp, 148);
SETWERK_OFFSET_CHECK(NET_CONFIG_INFO, dns, 280);
SETWERK_OFFSET_CHECK(NET_CONFIG_INFO, tcpPort, 84);

typedef struct SDK_NetWifiDevice {
    char ssid[36];
    int32_t level;        /* signal level 0 (none) to 5 (excellent) */
    uint8_t reserved[4];
    char netType[32];     /* e.g. "Infra" */
    char encryption[32];  /* e.g. "WEP", "AES", "TKIP", "NONE" */
    char authMode[32];    /* e.g. "WPA2PSK", "OPEN" */
} SDK_NetWifiDevice;
SETWERK_SIZE_CHECK(SDK_NetWifiDevice, 140);
SETWERK_OFFSET_CHECK(SDK_NetWifiDevice, netType, 44);
SETWERK_OFFSET_CHECK(SDK_NetWifiDevice, encryption, 76);
SETWERK_OFFSET_CHECK(SDK_NetWifiDevice, authMode, 108);

typedef struct SDK_NetWifiDeviceAll {
    int32_t count;
    SDK_NetWifiDevice devices[SETWERK_WIFI_MAX];
} SDK_NetWifiDeviceAll;
SETWERK_SIZE_CHECK(SDK_NetWifiDeviceAll, 4484);

/* ---- Storage ----------------------------------------------------------------------------- */

/* A time of the device's clock: year, month 1-12, day, a device word, hour, minute, second and a
   device word. */
typedef struct SDK_DeviceDateTime {
    int32_t year, month, day, weekday;
    int32_t hour, minute, second, reserved;
} SDK_DeviceDateTime;
SETWERK_SIZE_CHECK(SDK_DeviceDateTime, 32);

typedef struct SDK_DriverPartition {
    int32_t type;       /* 0 read/write, 1 read only, 3 redundant, 4 snapshot */
    int32_t current;    /* non-zero: the partition records now */
    int32_t totalMb;
    int32_t freeMb;
    int32_t status;     /* 0 normal, any other value an error */
    int32_t logicNo;
    SDK_DeviceDateTime start;  /* the first recording on the partition */
    SDK_DeviceDateTime end;    /* the last recording on the partition */
    uint8_t reserved[64];
} SDK_DriverPartition;
SETWERK_SIZE_CHECK(SDK_DriverPartition, 152);
SETWERK_OFFSET_CHECK(SDK_DriverPartition, totalMb, 8);
SETWERK_OFFSET_CHECK(SDK_DriverPartition, status, 16);
SETWERK_OFFSET_CHECK(SDK_DriverPartition, start, 24);
SETWERK_OFFSET_CHECK(SDK_DriverPartition, end, 56);

typedef struct SDK_StorageDeviceInformation {
    int32_t diskNo;
    int32_t partitions;
    SDK_DriverPartition partition[SETWERK_PARTITIONS_MAX];
} SDK_StorageDeviceInformation;
SETWERK_SIZE_CHECK(SDK_StorageDeviceInformation, 616);

typedef struct SDK_StorageDeviceInformationAll {
    int32_t disks;
    SDK_StorageDeviceInformation disk[SETWERK_DISKS_MAX];
} SDK_StorageDeviceInformationAll;
SETWERK_SIZE_CHECK(SDK_StorageDeviceInformationAll, 4932);

/* ---- Records known by size (their inside is the device's and the pages') ------------------ */

typedef struct RECORDSETTING_CONFIG { uint8_t bytes[1372]; } RECORDSETTING_CONFIG;
typedef struct SDK_SnapshotConfig { uint8_t bytes[1356]; } SDK_SnapshotConfig;
typedef struct GENERAL_CONFIG_INFO { uint8_t bytes[8812]; } GENERAL_CONFIG_INFO;
typedef struct OUTPUT_MODE_CONFIG_INFO { uint8_t bytes[76296]; } OUTPUT_MODE_CONFIG_INFO;
typedef struct PTZ_CONFIG_INFO { uint8_t bytes[11796]; } PTZ_CONFIG_INFO;
typedef struct CAMERA_PARAM_INFO { uint8_t bytes[11188]; } CAMERA_PARAM_INFO;
typedef struct ABNORMAL_ALARM_CONFIG_INFO { uint8_t bytes[7816]; } ABNORMAL_ALARM_CONFIG_INFO;
typedef struct MOTION_ALARM_CONFIG_INFO { uint8_t bytes[1720]; } MOTION_ALARM_CONFIG_INFO;
typedef struct SHELTER_ALARM_CONFIG_INFO { uint8_t bytes[1580]; } SHELTER_ALARM_CONFIG_INFO;
typedef struct VIDEO_LOSS_ALARM_CONFIG_INFO { uint8_t bytes[1576]; } VIDEO_LOSS_ALARM_CONFIG_INFO;
typedef struct ALARM_IN_CONFIG_INFO { uint8_t bytes[51508]; } ALARM_IN_CONFIG_INFO;
typedef struct ALARM_OUT_CONFIG_INFO { uint8_t bytes[272]; } ALARM_OUT_CONFIG_INFO;
typedef struct ENCODE_CONFIG_INFO { uint8_t bytes[1294196]; } ENCODE_CONFIG_INFO;
typedef struct DIGIT_CHANNEL_CONFIG_INFO { uint8_t bytes[619560]; } DIGIT_CHANNEL_CONFIG_INFO;
typedef struct DIGITAL_CHANNAEL_REMOTE_CHANNEL_INFO { uint8_t bytes[216]; } DIGITAL_CHANNAEL_REMOTE_CHANNEL_INFO;
SETWERK_SIZE_CHECK(RECORDSETTING_CONFIG, 1372);
SETWERK_SIZE_CHECK(SDK_SnapshotConfig, 1356);
SETWERK_SIZE_CHECK(GENERAL_CONFIG_INFO, 8812);
SETWERK_SIZE_CHECK(OUTPUT_MODE_CONFIG_INFO, 76296);
SETWERK_SIZE_CHECK(PTZ_CONFIG_INFO, 11796);
SETWERK_SIZE_CHECK(CAMERA_PARAM_INFO, 11188);
SETWERK_SIZE_CHECK(ABNORMAL_ALARM_CONFIG_INFO, 7816);
SETWERK_SIZE_CHECK(MOTION_ALARM_CONFIG_INFO, 1720);
SETWERK_SIZE_CHECK(SHELTER_ALARM_CONFIG_INFO, 1580);
SETWERK_SIZE_CHECK(VIDEO_LOSS_ALARM_CONFIG_INFO, 1576);
SETWERK_SIZE_CHECK(ALARM_IN_CONFIG_INFO, 51508);
SETWERK_SIZE_CHECK(ALARM_OUT_CONFIG_INFO, 272);
SETWERK_SIZE_CHECK(ENCODE_CONFIG_INFO, 1294196);
SETWERK_SIZE_CHECK(DIGIT_CHANNEL_CONFIG_INFO, 619560);
SETWERK_SIZE_CHECK(DIGITAL_CHANNAEL_REMOTE_CHANNEL_INFO, 216);

/* Known offsets of GENERAL_CONFIG_INFO (ints): the device's clock, local time. */
#define GEN_CLOCK_DATE 8620 /* year, month 1-12, day */
#define GEN_CLOCK_TIME 8636 /* hour, minute, second */
#define GEN_CLOCK_END 8648  /* the first byte after the clock */

/* Known offsets of OUTPUT_MODE_CONFIG_INFO, the display record (ints unless marked). Places
   are in 1/DISP_UNITS of the picture's width (x) and height (y) from its top-left corner. */
#define DISP_UNITS 8192
#define DISP_MASKS 16             /* DISP_MASK_COUNT region masks: left, top, right, bottom */
#define DISP_MASK_BYTES 28        /* (right and bottom exclusive) */
#define DISP_MASK_COUNT 4
#define DISP_MASK_SHOWN 17        /* byte within a mask: 1 = the device covers it */
#define DISP_CHANNEL_TITLE 240    /* x, y; byte +17: shown */
#define DISP_TIME_TITLE 268       /* x, y; byte +17: shown */
#define DISP_TITLE_SHOWN 17
#define DISP_TITLE_TEXT 288       /* text */
#define DISP_CHANNEL_NAME 11528   /* text */
#define DISP_TITLE_BITMAP_WIDTH 39424
#define DISP_TITLE_BITMAP_HEIGHT 39428
#define DISP_TITLE_BITMAP_BITS 39432 /* rows of width bits, leftmost pixel in the highest bit */

/* Restore to factory defaults: bytes 0-2 what the device offers (read), 3-11 what to restore
   (write); byte 12 reserved. A read fills SETWERK_RESUME_DEFAULT_READ bytes. */
typedef struct RESUME_DEFAULT_INFO { uint8_t flags[13]; } RESUME_DEFAULT_INFO;
SETWERK_SIZE_CHECK(RESUME_DEFAULT_INFO, 13);
#define SETWERK_RESUME_DEFAULT_READ 16

/* ---- Encoding ----------------------------------------------------------------------------- */

/* One stream's format; the first 28 bytes of a 132-byte stream block. */
typedef struct SDK_VIDEO_FORMAT {
    int32_t compression; /* 0-8 */
    int32_t resolution;  /* row 0-31 of the resolution table */
    int32_t bitControl;  /* 0 constant, 1 variable */
    int32_t quality;     /* 1-6 */
    int32_t frameRate;
    int32_t bitRate;     /* kbit/s */
    int32_t gop;         /* I-frame interval */
} SDK_VIDEO_FORMAT;
SETWERK_SIZE_CHECK(SDK_VIDEO_FORMAT, 28);

/* Known offsets of ENCODE_CONFIG_INFO (ints unless marked). */
#define ENC_PROFILE_PER_CHANNEL 6      /* byte */
#define ENC_ALL_EXTRAS_FLAG 7          /* byte */
#define ENC_CHANNEL_COUNT 12           /* int */
#define ENC_MAX_MAIN_FPS 24            /* int */
#define ENC_MAX_EXTRA_FPS 28           /* int */
#define ENC_TOTAL_CAPACITY 626148      /* uint: pixels x fps over all streams */
#define ENC_SHARE_FLAG 626152          /* int */
#define ENC_CHANNEL_CAP 626156         /* uint[32] */
#define ENC_SNAPSHOT_MASK_A 626284
#define ENC_SNAPSHOT_MASK_B 626552
#define ENC_EXTRA_RES_MASK 626704      /* int[32][32]: + 4 x (32 x channel + main resolution) */
#define ENC_RESOLUTIONS 32
#define ENC_CODECS 9
#define ENC_CODEC_H264 7
#define ENC_CODEC_H265 8
#define ENC_CHANNEL_ENTRY 1275792      /* + 396 x channel: main block, extra block, 132 more */
#define ENC_CHANNEL_ENTRY_BYTES 396
#define ENC_STREAM_BLOCK_BYTES 132
#define ENC_STREAM_VIDEO_ON 40         /* byte within a stream block */
#define ENC_STREAM_AUDIO_ON 41         /* byte within a stream block */
#define ENC_FRAME_STANDARD 1288580     /* int: 0 up to 25 fps, else up to 30 */
#define ENC_MAIN_CODEC_FLAGS 1291656   /* int[9] */
#define ENC_EXTRA_CODEC_FLAGS 1291692  /* int[9] */
#define ENC_PROFILE_ENTRY 1293076      /* + 24 x channel: int profile (1-3), int profile code */
#define ENC_PROFILE_ENTRY_BYTES 24
#define ENC_DEVICE_PROFILE_MASK 1293844
#define ENC_DEVICE_PROFILE_INDEX 1293848
#define ENC_MAIN_RES_FLAGS 1293868     /* int[32] */
#define ENC_EXTRA_RES_FLAGS 1293996    /* int[32] */
#define ENC_COMPRESSION_FLAGS 1294124  /* int[9] */
SETWERK_STATIC_ASSERT(ENC_COMPRESSION_FLAGS + 9 * 4 <= 1294196, "encode flags inside the record");
SETWERK_STATIC_ASSERT(ENC_CHANNEL_ENTRY + SETWERK_CHANNELS_MAX * ENC_CHANNEL_ENTRY_BYTES <=
                          ENC_FRAME_STANDARD, "channel entries before the frame standard");

/* Offset of a channel's stream block (stream 0 main, 1 extra). */
#define ENC_STREAM_BLOCK(channel, stream) \
    (ENC_CHANNEL_ENTRY + ENC_CHANNEL_ENTRY_BYTES * (channel) + ENC_STREAM_BLOCK_BYTES * (stream))

/* ---- Accounts ------------------------------------------------------------------------------ */

typedef struct _USER_GROUP_INFO {
    int32_t rightCount;
    char memo[SETWERK_TEXT];
    char name[SETWERK_TEXT];
    char rights[SETWERK_RIGHTS_MAX][SETWERK_TEXT];
} _USER_GROUP_INFO;
SETWERK_SIZE_CHECK(_USER_GROUP_INFO, 4164);
SETWERK_OFFSET_CHECK(_USER_GROUP_INFO, name, 36);

typedef struct _USER_INFO {
    int32_t rightCount;
    char rights[SETWERK_RIGHTS_MAX][SETWERK_TEXT];
    char group[SETWERK_TEXT];
    char memo[SETWERK_TEXT];
    char name[SETWERK_TEXT];
    char password[SETWERK_TEXT];
    uint8_t reserved;
    uint8_t sharable;
    uint8_t padding[2];
} _USER_INFO;
SETWERK_SIZE_CHECK(_USER_INFO, 4232);
SETWERK_OFFSET_CHECK(_USER_INFO, group, 4100);
SETWERK_OFFSET_CHECK(_USER_INFO, name, 4164);
SETWERK_OFFSET_CHECK(_USER_INFO, password, 4196);

typedef struct _USER_MANAGE_INFO {
    int32_t rightCount;
    char rights[SETWERK_RIGHTS_MAX][SETWERK_TEXT];
    int32_t groupCount;
    _USER_GROUP_INFO groups[SETWERK_GROUPS_MAX];
    int32_t userCount;
    _USER_INFO users[SETWERK_USERS_MAX];
} _USER_MANAGE_INFO;
SETWERK_SIZE_CHECK(_USER_MANAGE_INFO, 466228);
SETWERK_OFFSET_CHECK(_USER_MANAGE_INFO, groupCount, 4100);
SETWERK_OFFSET_CHECK(_USER_MANAGE_INFO, groups, 4104);
SETWERK_OFFSET_CHECK(_USER_MANAGE_INFO, userCount, 212304);
SETWERK_OFFSET_CHECK(_USER_MANAGE_INFO, users, 212308);

typedef struct _CONF_MODIFYUSER {
    char currentName[SETWERK_TEXT];
    _USER_INFO user;
} _CONF_MODIFYUSER;
SETWERK_SIZE_CHECK(_CONF_MODIFYUSER, 4264);

typedef struct _CONF_MODIFYGROUP {
    char currentName[SETWERK_TEXT];
    _USER_GROUP_INFO group;
} _CONF_MODIFYGROUP;
SETWERK_SIZE_CHECK(_CONF_MODIFYGROUP, 4196);

typedef struct _CONF_MODIFY_PSW {
    char name[SETWERK_TEXT];
    char oldPassword[SETWERK_TEXT];
    char newPassword[SETWERK_TEXT];
} _CONF_MODIFY_PSW;
SETWERK_SIZE_CHECK(_CONF_MODIFY_PSW, 96);

/* ---- Device lists a recorder finds for its digital channels -------------------------------- */

typedef struct SDK_CONFIG_NET_COMMON {
    char name[64];
    char serial[64];
    char address[16];
    char mask[16];
    char gateway[16];
    char mac[32];
    int32_t tcpPort;
    int32_t httpPort;
    int32_t channels;
    int32_t deviceType;
    int32_t protocol;
    uint8_t reserved[492];
} SDK_CONFIG_NET_COMMON;
SETWERK_SIZE_CHECK(SDK_CONFIG_NET_COMMON, 720);

typedef struct SDK_CONFIG_NET_COMMON_LIST {
    SDK_CONFIG_NET_COMMON devices[SETWERK_LOCAL_DEVICES_MAX]; /* ended by an empty address */
} SDK_CONFIG_NET_COMMON_LIST;
SETWERK_SIZE_CHECK(SDK_CONFIG_NET_COMMON_LIST, 72000);

typedef struct SDK_NetDevInfo {
    SDK_CONFIG_NET_COMMON common;
    char user[64];
    char password[64];   /* never filled by a search */
    char model[64];
    int32_t channel;
    int32_t streamType;
    uint8_t reserved[40];
} SDK_NetDevInfo;
SETWERK_SIZE_CHECK(SDK_NetDevInfo, 960);

typedef struct SDK_NetDevList {
    int32_t count;
    SDK_NetDevInfo devices[SETWERK_NET_DEVICES_MAX];
} SDK_NetDevList;
SETWERK_SIZE_CHECK(SDK_NetDevList, 61444);

#pragma pack(pop)

/* ---- Device commands of the library ------------------------------------------------------- */
/* Records travel as configuration blocks of these commands; channel -1 for device-wide ones. */

#define SETWERK_CMD_SYSTEM_FUNCTION 0x5301
#define SETWERK_CMD_VERSION_INFO 0x5302
#define SETWERK_CMD_NET_COMMON 0x5303
#define SETWERK_CMD_WIFI_SEARCH 0x5304
#define SETWERK_CMD_DISK_INFO 0x5305
#define SETWERK_CMD_RECORD 0x5306
#define SETWERK_CMD_SNAPSHOT 0x5307
#define SETWERK_CMD_GENERAL 0x5308
#define SETWERK_CMD_DEFAULT_SET 0x5309
#define SETWERK_CMD_ENCODE 0x530A
#define SETWERK_CMD_DISPLAY 0x530B
#define SETWERK_CMD_PTZ 0x530C
#define SETWERK_CMD_CAMERA_PARAM 0x530D
#define SETWERK_CMD_ABNORMAL_ALARM 0x530E
#define SETWERK_CMD_MOTION_ALARM 0x530F
#define SETWERK_CMD_SHELTER_ALARM 0x5310
#define SETWERK_CMD_VIDEO_LOSS_ALARM 0x5311
#define SETWERK_CMD_ALARM_IN_LOCAL 0x5312 /* kind 0 */
#define SETWERK_CMD_ALARM_IN_NET 0x5313   /* kind 1 */
#define SETWERK_CMD_ALARM_OUT 0x5314
#define SETWERK_CMD_USER_MANAGER 0x5315
#define SETWERK_CMD_DIG_CHANNEL 0x5316
#define SETWERK_CMD_DIG_REMOTE_CHANNEL 0x5317
#define SETWERK_CMD_SEARCH_DEVICES 0x5318       /* channel: the protocol */
#define SETWERK_CMD_SEARCH_LOCAL_DEVICES 0x5319
/* Account edits: writes the device applies to its user block. */
#define SETWERK_CMD_ADD_USER 0x5320
#define SETWERK_CMD_ADD_GROUP 0x5321
#define SETWERK_CMD_MODIFY_USER 0x5322
#define SETWERK_CMD_MODIFY_GROUP 0x5323
#define SETWERK_CMD_MODIFY_PASSWORD 0x5324
#define SETWERK_CMD_DELETE_USER 0x5325  /* block: the name, a 32-byte text */
#define SETWERK_CMD_DELETE_GROUP 0x5326 /* block: the name, a 32-byte text */
/* Restoring defaults may take the device long: it is the connection's long write. */
#define SETWERK_CMD_RESUME_DEFAULT 29
/* Network services: one command per service number. */
#define SETWERK_CMD_NET_SERVICE_BASE 0x53100000u

static inline uint32_t Setwerk_NetServiceCommand(int32_t service)
{
    return SETWERK_CMD_NET_SERVICE_BASE + (uint32_t)(service + 0x8000);
}

/* Bytes of a network service's block; 0 for a service the library does not know. */
static inline int32_t Setwerk_NetServiceSize(int32_t service)
{
    switch (service) {
    case 0: return 516;      /* IP filter */
    case 2: return 1680;     /* DDNS servers */
    case 3: return 716;      /* e-mail */
    case 5: return 216;      /* NTP */
    case 6: return 212;      /* PPPoE */
    case 8: return 1720;     /* registration servers */
    case 9: return 268;      /* 3G */
    case 10: return 208;     /* mobile */
    case 11: return 16;      /* UPnP */
    case 12: return 472;     /* FTP */
    case 13: return 420;     /* Wi-Fi */
    case 14: return 1380;    /* alarm centres */
    case 19: return 412;     /* RTSP */
    case 20: return 56;      /* phone */
    case 21: return 140;     /* multimedia messages */
    case 22: return 264;     /* DAS */
    case 23: return 144;     /* platform access */
    case 24: return 140;
    case 25: return 84;      /* cloud */
    case 26: return 212;     /* VPN */
    case 28: return 4712;
    case 29: return 232;     /* push messages */
    case 32: return 228;     /* domain server */
    case -1004: return 2104; /* network keyboard */
    case 1001: return 324;   /* DDNS kinds */
    case 1005: return 4;     /* clear push messages */
    case 1006: return 716;   /* e-mail test */
    default: return 0;
    }
}

/* The device-list search of one protocol (0-255). */
static inline uint32_t Setwerk_SearchCommand(int32_t protocol)
{
    return SETWERK_CMD_SEARCH_DEVICES | ((uint32_t)(protocol & 0xFF) << 16);
}
