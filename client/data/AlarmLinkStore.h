#pragma once
// Alarm linkage per device channel, read from the operator's "alarmlink.xml":
//
//   <AlarmLink>
//     <AlarmDevice DevID= Channel= ChannelType=>
//       <MotionDetecet AlarmRecord= TimeBefore= TimeAfter= Emap= Capture= Sound=>
//         <Policy DevID= Channel= window= stayTime= Prepoint= Decoder= DecoderChanner= />
//       </MotionDetecet>
//       <VideoLost ...> <AlarmSensor ...> <VideoShelter ...>
//     </AlarmDevice>
//   </AlarmLink>
//
// Every attribute shown is required. The store is read at login and kept.

#include <cstdint>

#include <QByteArray>
#include <QList>
#include <QMap>

// Alarm kinds of the linkage sets.
enum AlarmLinkKind : int16_t {
    ALARM_LINK_SENSOR = 0,       // "AlarmSensor"
    ALARM_LINK_MOTION = 1,       // "MotionDetecet"
    ALARM_LINK_SHELTER = 2,      // "VideoShelter"
    ALARM_LINK_VIDEO_LOST = 3,   // "VideoLost"
};

struct AlarmLinkPolicy {
    int32_t DeviceID = 0;
    int16_t Channel = 0;
    int16_t PresetPoint = 0;
    int16_t Window = 0;
    int32_t StayTime = 0;
    int32_t Decoder = 0;
    int16_t DecoderChannel = 0;
};

struct AlarmLinkSet {
    int16_t Kind = 0;
    int16_t Emap = 0;
    int16_t Capture = 0;
    int16_t Sound = 0;
    int16_t AlarmRecord = 0;
    int16_t TimeBefore = 10;
    int16_t TimeAfter = 60;
    QList<AlarmLinkPolicy> Policies;  // in file order
};

struct AlarmLinkEntry {
    int32_t DeviceID = 0;
    int16_t Channel = 0;
    int16_t ChannelType = 0;
    QMap<int16_t, AlarmLinkSet> Sets;  // by AlarmLinkKind
};

class CAlarmLinkStore {
public:
    // "device:channel:channel type" in decimal.
    static QByteArray Key(int32_t deviceId, int16_t channel, int16_t channelType);

    // 0; -101 for a null name; -102 when the file cannot be read or parsed
    // (the store keeps its earlier content); -201 without "AlarmLink"; -401
    // when a required attribute is missing (what was read before stays).
    int Load(const char* fileName);

    const QMap<QByteArray, AlarmLinkEntry>& Entries() const { return m_entries; }

private:
    QMap<QByteArray, AlarmLinkEntry> m_entries;
};
