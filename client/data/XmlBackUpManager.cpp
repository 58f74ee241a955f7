/*
 * Fills the backup settings, disk list and channel list from one XML file. Load first puts the
 * object back to its defaults, then reads the optional "Maininfo" and "ChannelS" sections in that
 * order, so a channel that ends the load early leaves settings and disks in place.
 */
#include "XmlBackUpManager.h"

#include <tinyxml.h>

#include "XmlFiles.h"

namespace {

// The attribute's number, 0 when it is missing.
int32_t NumberOrZero(const TiXmlElement& element, const char* name)
{
    // Starts at 0 because ReadIntAttribute leaves the value alone when the attribute is missing.
    int32_t value = 0;
    ReadIntAttribute(element, name, &value);
    return value;
}

}  // namespace

void CXmlBackUpManager::Clear()
{
    *this = CXmlBackUpManager();
}

int CXmlBackUpManager::Load(const char* fileName)
{
    Clear();
    if (fileName)
        m_fileName = fileName;
    TiXmlDocument document;
    const TiXmlElement* root = nullptr;
    const int loaded = LoadXmlRoot(fileName, "BackupManager", &document, &root);
    if (loaded != XML_OK)
        return loaded;

    if (const TiXmlElement* main = root->FirstChildElement("Maininfo")) {
        // The defaults survive only when "Maininfo" itself is absent: PacketTime is then 15, while
        // a "Maininfo" without that attribute sets it to 0.
        m_packetTime = NumberOrZero(*main, "PacketTime");
        // Any number but 0 turns it on; a word such as "yes" reads as 0 and leaves it off.
        m_cover = NumberOrZero(*main, "Cover") != 0;
        m_reserveTime = NumberOrZero(*main, "Reservetime");
        m_linkPacketTime = NumberOrZero(*main, "Linkpackettime");
        ReadTextAttribute(*main, "Name", kMaxNameBytes, &m_name);
        for (const TiXmlElement* disk = main->FirstChildElement("Disk"); disk;
             disk = disk->NextSiblingElement("Disk")) {
            CXmlBackupDisk read;
            read.DiskID = NumberOrZero(*disk, "Diskid");
            m_disks.append(read);
        }
    }

    const TiXmlElement* channels = root->FirstChildElement("ChannelS");
    if (!channels)
        return XML_OK;
    for (const TiXmlElement* channel = channels->FirstChildElement("Channel"); channel;
         channel = channel->NextSiblingElement("Channel")) {
        CXmlBackupChannel read;
        read.DeviceID = NumberOrZero(*channel, "DevID");
        read.ChannelNo = NumberOrZero(*channel, "ChannelNo");
        read.ChannelType = NumberOrZero(*channel, "channeltype");
        if (!ReadTextAttribute(*channel, "Name", kMaxChannelNameBytes, &read.Name))
            return XML_MISSING_FIELD;
        m_channels.append(read);
    }
    return XML_OK;
}
