#pragma once
// Backup settings, disks and channels, read from the operator's "backup.xml":
//
//   <BackupManager>
//     <Maininfo PacketTime= Cover= Reservetime= Linkpackettime= Name=>
//       <Disk Diskid= />
//     </Maininfo>
//     <ChannelS>
//       <Channel DevID= ChannelNo= channeltype= Name= />
//     </ChannelS>
//   </BackupManager>
//
// The store is read at login and kept.

#include <cstdint>

#include <QByteArray>
#include <QList>

struct CXmlBackupDisk {
    int32_t DiskID = 0;
};

struct CXmlBackupChannel {
    int32_t ChannelType = 0;
    int32_t DeviceID = 0;
    int32_t ChannelNo = 0;
    QByteArray Name;  // at most kMaxChannelNameBytes
};

class CXmlBackUpManager {
public:
    static constexpr int kMaxNameBytes = 255;
    static constexpr int kMaxChannelNameBytes = 35;

    // Empties the store, then reads the file: 0; -101 for a null name; -102
    // when it cannot be read or parsed; -201 without "BackupManager"; -202 for
    // a channel without "Name" (the channels before it stay).
    int Load(const char* fileName);

    const QByteArray& FileName() const { return m_fileName; }
    int32_t PacketTime() const { return m_packetTime; }
    bool Cover() const { return m_cover; }
    int32_t LinkPacketTime() const { return m_linkPacketTime; }
    int32_t ReserveTime() const { return m_reserveTime; }
    const QByteArray& Name() const { return m_name; }
    const QList<CXmlBackupDisk>& Disks() const { return m_disks; }
    const QList<CXmlBackupChannel>& Channels() const { return m_channels; }

private:
    void Clear();

    QByteArray m_fileName;
    int32_t m_packetTime = 15;
    bool m_cover = false;
    int32_t m_linkPacketTime = 1;
    int32_t m_reserveTime = 5;
    QByteArray m_name;
    QList<CXmlBackupDisk> m_disks;
    QList<CXmlBackupChannel> m_channels;
};
