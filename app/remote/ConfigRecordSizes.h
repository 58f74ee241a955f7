#pragma once
// The record size of every configuration type whose answers the
// remote-configuration window checks: an answer is passed on only when it
// carries exactly this size, and a page of the type registers it as its
// record size. Types without a row (6, 12, 13, 23, 48, 49, 51-57 and every
// type above 60) pass whatever their size.
//
// The sizes come from the configuration library's records (setwerk_records.h);
// the network-service records, which the header knows only by service number,
// are checked against Setwerk_NetServiceSize by the tests. Type 1 is the one
// record the window takes shorter than the library's: a version answer holds
// its first 440 bytes.

#include "setwerk_records.h"

struct ConfigRecordSize {
    int type;
    int bytes;
};

constexpr int kVersionAnswerBytes = 440;

constexpr ConfigRecordSize kConfigRecordSizes[] = {
    {0, int(sizeof(SDK_SystemFunction))},
    {1, kVersionAnswerBytes},
    {2, int(sizeof(NET_CONFIG_INFO))},
    {3, 264},  // 3-19, 21-31: network-service records
    {4, 84},
    {5, 716},
    {7, 472},
    {8, 324 + 1680},  // the DDNS kinds, then the DDNS servers
    {9, 212},
    {10, 412},
    {11, 516},
    {14, 216},
    {15, 1720},
    {16, 268},
    {17, 208},
    {18, 16},
    {19, 420},
    {20, int(sizeof(SDK_NetWifiDeviceAll))},
    {21, 1380},
    {22, 232},
    {24, 56},
    {25, 140},
    {26, 228},
    {27, 140},
    {28, 2104},
    {29, 144},
    {30, 4712},
    {31, 212},
    {32, int(sizeof(SDK_StorageDeviceInformationAll))},
    {33, int(sizeof(RECORDSETTING_CONFIG))},
    {34, int(sizeof(SDK_SnapshotConfig))},
    {35, int(sizeof(GENERAL_CONFIG_INFO))},
    {36, int(sizeof(RESUME_DEFAULT_INFO))},
    {37, int(sizeof(ENCODE_CONFIG_INFO))},
    // The display record, then the general record, then 4 zero bytes.
    {38, int(sizeof(OUTPUT_MODE_CONFIG_INFO) + sizeof(GENERAL_CONFIG_INFO) + 4)},
    {39, int(sizeof(ENCODE_CONFIG_INFO))},
    {40, int(sizeof(PTZ_CONFIG_INFO))},
    {41, int(sizeof(CAMERA_PARAM_INFO))},
    {42, int(sizeof(ABNORMAL_ALARM_CONFIG_INFO))},
    {43, int(sizeof(MOTION_ALARM_CONFIG_INFO))},
    {44, int(sizeof(SHELTER_ALARM_CONFIG_INFO))},
    {45, int(sizeof(VIDEO_LOSS_ALARM_CONFIG_INFO))},
    {46, int(sizeof(ALARM_IN_CONFIG_INFO))},
    {47, int(sizeof(ALARM_OUT_CONFIG_INFO))},
    {50, int(sizeof(_USER_MANAGE_INFO))},
    {58, int(sizeof(_USER_MANAGE_INFO))},
    {59, int(sizeof(DIGIT_CHANNEL_CONFIG_INFO))},
    {60, int(sizeof(DIGITAL_CHANNAEL_REMOTE_CHANNEL_INFO))},
};

// The size an answer of `type` must carry; -1 when the type has no row.
constexpr int configRecordSize(int type)
{
    for (const ConfigRecordSize& row : kConfigRecordSizes)
        if (row.type == type)
            return row.bytes;
    return -1;
}

// The sizes the window's table has always had, held against the records.
static_assert(configRecordSize(0) == 131 && configRecordSize(2) == 516 && configRecordSize(20) == 4484 &&
                  configRecordSize(32) == 4932 && configRecordSize(33) == 1372 && configRecordSize(34) == 1356,
              "network and storage record sizes");
static_assert(configRecordSize(35) == 8812 && configRecordSize(36) == 13 && configRecordSize(37) == 1294196 &&
                  configRecordSize(38) == 85112 && configRecordSize(39) == 1294196,
              "general, default, encode and display record sizes");
static_assert(configRecordSize(40) == 11796 && configRecordSize(41) == 11188 && configRecordSize(42) == 7816 &&
                  configRecordSize(43) == 1720 && configRecordSize(44) == 1580 && configRecordSize(45) == 1576 &&
                  configRecordSize(46) == 51508 && configRecordSize(47) == 272,
              "camera, PTZ and alarm record sizes");
static_assert(configRecordSize(50) == 466228 && configRecordSize(58) == 466228 && configRecordSize(59) == 619560 &&
                  configRecordSize(60) == 216,
              "account and digital-channel record sizes");
static_assert(sizeof(SYSTEM_VIRSION_INFO) >= kVersionAnswerBytes, "a version answer is a prefix of the record");
static_assert(configRecordSize(6) == -1 && configRecordSize(23) == -1 && configRecordSize(48) == -1 &&
                  configRecordSize(61) == -1,
              "types that pass whatever their size");
