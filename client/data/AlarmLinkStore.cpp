/*
 * Reads the alarm linkage XML into a map with one entry per device channel. Load walks the
 * AlarmDevice elements and, for each, looks for the kind elements named in a table, reading the
 * attributes of a set first and its Policy children after them. An entry goes into the map before
 * its sets are read and is then filled in place, so a missing attribute further down ends the load
 * with that entry partly filled. No lock is taken here.
 */
#include "AlarmLinkStore.h"

#include <tinyxml.h>

#include "XmlFiles.h"

namespace {

// Kind elements, in the order they are read.
struct KindElement {
    const char* name;
    AlarmLinkKind kind;
};
const KindElement kKindElements[] = {
    {"MotionDetecet", ALARM_LINK_MOTION},
    {"VideoLost", ALARM_LINK_VIDEO_LOST},
    {"AlarmSensor", ALARM_LINK_SENSOR},
    {"VideoShelter", ALARM_LINK_SHELTER},
};

bool ReadPolicy(const TiXmlElement& element, AlarmLinkPolicy* policy)
{
    // The chain stops at the first attribute that cannot be read, so the ones after it are not
    // looked at.
    return ReadIntAttribute(element, "DevID", &policy->DeviceID) &&
           ReadInt16Attribute(element, "Channel", &policy->Channel) &&
           ReadInt16Attribute(element, "window", &policy->Window) &&
           ReadIntAttribute(element, "stayTime", &policy->StayTime) &&
           ReadInt16Attribute(element, "Prepoint", &policy->PresetPoint) &&
           ReadIntAttribute(element, "Decoder", &policy->Decoder) &&
           ReadInt16Attribute(element, "DecoderChanner", &policy->DecoderChannel);
}

bool ReadSetValues(const TiXmlElement& element, AlarmLinkSet* set)
{
    return ReadInt16Attribute(element, "AlarmRecord", &set->AlarmRecord) &&
           ReadInt16Attribute(element, "TimeBefore", &set->TimeBefore) &&
           ReadInt16Attribute(element, "TimeAfter", &set->TimeAfter) &&
           ReadInt16Attribute(element, "Emap", &set->Emap) &&
           ReadInt16Attribute(element, "Capture", &set->Capture) &&
           ReadInt16Attribute(element, "Sound", &set->Sound);
}

}  // namespace

QByteArray CAlarmLinkStore::Key(int32_t deviceId, int16_t channel, int16_t channelType)
{
    // Device 12, channel 0, type 1 gives "12:0:1"; without the colons, device 1 with channel 12
    // and device 11 with channel 2 would share a key. Entries sort as text, so "10:0:1" comes
    // before "2:0:1".
    return QByteArray::number(deviceId) + ':' + QByteArray::number(channel) + ':' +
           QByteArray::number(channelType);
}

int CAlarmLinkStore::Load(const char* fileName)
{
    TiXmlDocument document;
    const TiXmlElement* root = nullptr;
    const int loaded = LoadXmlRoot(fileName, "AlarmLink", &document, &root);
    if (loaded == XML_NULL_NAME || loaded == XML_LOAD_FAILED)
        return loaded;  // a file that does not load leaves the earlier content
    // Cleared before the root is judged: a file that parses but has no "AlarmLink" root leaves the
    // store empty.
    m_entries.clear();
    if (loaded != XML_OK)
        return loaded;

    for (const TiXmlElement* device = root->FirstChildElement("AlarmDevice"); device;
         device = device->NextSiblingElement("AlarmDevice")) {
        AlarmLinkEntry read;
        if (!ReadIntAttribute(*device, "DevID", &read.DeviceID) ||
            !ReadInt16Attribute(*device, "Channel", &read.Channel) ||
            !ReadInt16Attribute(*device, "ChannelType", &read.ChannelType))
            return XML_MISSING_ATTRIBUTE;
        // A later entry of the same channel replaces the earlier one.
        AlarmLinkEntry& entry = m_entries[Key(read.DeviceID, read.Channel, read.ChannelType)];
        entry = read;

        for (const KindElement& kind : kKindElements) {
            // Only the first element of a kind counts, and a kind that is absent gets no key in
            // Sets.
            const TiXmlElement* element = device->FirstChildElement(kind.name);
            if (!element)
                continue;
            AlarmLinkSet& set = entry.Sets[kind.kind];
            set = AlarmLinkSet();
            set.Kind = kind.kind;
            if (!ReadSetValues(*element, &set))
                return XML_MISSING_ATTRIBUTE;
            for (const TiXmlElement* policyElement = element->FirstChildElement("Policy");
                 policyElement; policyElement = policyElement->NextSiblingElement("Policy")) {
                AlarmLinkPolicy policy;
                if (!ReadPolicy(*policyElement, &policy))
                    return XML_MISSING_ATTRIBUTE;
                set.Policies.append(policy);
            }
        }
    }
    return XML_OK;
}
