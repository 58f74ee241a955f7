#pragma once
// Weekly backup periods, read from the operator's "backupPeriod.xml":
//
//   <BackupManager>
//     <Weeks>
//       <Week WeekNo=>
//         <Period Status= StartTime= EndTime= />
//       </Week>
//     </Weeks>
//   </BackupManager>
//
// Missing attributes read as 0. The store is read at login and kept.

#include <cstdint>

#include <QByteArray>
#include <QList>

struct CXmlBackupPeriod {
    int32_t Index = 0;  // 0, 1, 2 ... within its week, in file order
    int32_t Status = 0;
    int32_t StartTime = 0;
    int32_t EndTime = 0;
};

struct CXmlBackupWeek {
    int32_t WeekNo = 0;
    QList<CXmlBackupPeriod> Periods;
};

class CXmlBackupPeriodTimeManager {
public:
    // Empties the store, then reads the file: 0; -101 for a null name; -102
    // when it cannot be read or parsed; -201 without "BackupManager".
    int Load(const char* fileName);

    const QByteArray& FileName() const { return m_fileName; }
    const QList<CXmlBackupWeek>& Weeks() const { return m_weeks; }

private:
    QByteArray m_fileName;
    QList<CXmlBackupWeek> m_weeks;
};
