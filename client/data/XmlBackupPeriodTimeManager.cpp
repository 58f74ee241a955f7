/*
 * Reads weeks and their periods from one XML file into a list, in file order. Load empties the
 * list first, and each week is built completely before it is appended.
 */
#include "XmlBackupPeriodTimeManager.h"

#include <tinyxml.h>

#include "XmlFiles.h"

int CXmlBackupPeriodTimeManager::Load(const char* fileName)
{
    m_weeks.clear();
    m_fileName = fileName ? QByteArray(fileName) : QByteArray();
    TiXmlDocument document;
    const TiXmlElement* root = nullptr;
    const int loaded = LoadXmlRoot(fileName, "BackupManager", &document, &root);
    if (loaded != XML_OK)
        return loaded;
    const TiXmlElement* weeks = root->FirstChildElement("Weeks");
    if (!weeks)
        return XML_OK;

    for (const TiXmlElement* week = weeks->FirstChildElement("Week"); week;
         week = week->NextSiblingElement("Week")) {
        CXmlBackupWeek readWeek;
        // The result is ignored on purpose of the default: a missing attribute leaves the 0 the
        // record started with.
        ReadIntAttribute(*week, "WeekNo", &readWeek.WeekNo);
        for (const TiXmlElement* period = week->FirstChildElement("Period"); period;
             period = period->NextSiblingElement("Period")) {
            CXmlBackupPeriod readPeriod;
            // The size before the append is the position: 0 for the first period, 1 for the
            // second, starting over in each week.
            readPeriod.Index = readWeek.Periods.size();
            ReadIntAttribute(*period, "Status", &readPeriod.Status);
            ReadIntAttribute(*period, "StartTime", &readPeriod.StartTime);
            ReadIntAttribute(*period, "EndTime", &readPeriod.EndTime);
            readWeek.Periods.append(readPeriod);
        }
        m_weeks.append(readWeek);
    }
    return XML_OK;
}
