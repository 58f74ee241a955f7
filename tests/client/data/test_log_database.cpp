// The local log database over a real logs.db: routing by log type, local
// time, filters, text widths, failed inserts, concurrent writers and readers.

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <QDateTime>
#include <QElapsedTimer>
#include <QThread>

#include "DataTestSupport.h"
#include "FixedText.h"
#include "SqlLogManager.h"
#include "TestSupport.h"

namespace {

// Central European time with daylight saving, as a rule: needs no zone files.
const char kTestZone[] = "CET-1CEST,M3.5.0,M10.5.0/3";

// Hour, Minute and Second stay zero from the value initialisation, so an entry stands for midnight
// local time on 1 January 2024 unless a test changes it. ChannelID is 3 throughout, and the Info
// text is derived from the name, so a row read back can be matched to the entry it came from.
Tessel_LogInfo Entry(int logType, int device, int subType, int descr, const QByteArray& name)
{
    Tessel_LogInfo log{};
    log.LogType = logType;
    log.SubLogType = subType;
    log.DescrType = descr;
    log.DeviceID = device;
    log.ChannelID = 3;
    log.Year = 2024;
    log.Month = 1;
    log.Day = 1;
    SetFieldText(log.DeviceName, name);
    SetFieldText(log.Info, "info of " + name);
    return log;
}

class LogDatabase : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The zone must be in place before a test body creates its manager, because local times
        // are turned into seconds by the process-wide zone. Changing the variable alone is not
        // enough: tzset() makes the C library take over the new value.
        m_previousZone = qgetenv("TZ");
        qputenv("TZ", kTestZone);
        tzset();
    }
    void TearDown() override
    {
        // The test body has returned by now, so a manager local to it is gone and no longer
        // converts times while the zone changes back.
        qputenv("TZ", m_previousZone);
        tzset();
    }

    QString Database() const { return home.file("logs.db"); }
    // The query runs through the Sqlite3 helper on the file itself, not through the manager, so it
    // sees what was really stored. trimmed() drops the line end, which lets the text be compared
    // with a plain number.
    QByteArray Count(const char* table) const
    {
        return Sqlite3(Database(), QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).trimmed();
    }
    // Waits until the writer has put `expected` rows into the table.
    bool WaitForRows(const char* table, int expected) const
    {
        // Polls every 50 ms for up to ten seconds. The comparison is for equality, so surplus rows
        // also end in false: a test that waits for 2 rows does not pass with 3.
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 10000) {
            if (Count(table) == QByteArray::number(expected))
                return true;
            QThread::msleep(50);
        }
        return false;
    }

    // As a fixture member the folder outlives every object created inside a test body. A manager
    // local to a test is therefore destroyed while its database folder still exists.
    TempHome home;
    QByteArray m_previousZone;
};

}  // namespace

TEST_F(LogDatabase, EntriesLandInTheTableOfTheirLogType)
{
    CSqlLogManager logs(home.path());
    EXPECT_EQ(1, logs.WriteLog(Entry(0, 1, 5, 0, "operation")));
    // The result 1 means that the entry was accepted, not that it was stored: log type 2 has no
    // table, yet the caller sees no difference.
    EXPECT_EQ(1, logs.WriteLog(Entry(2, 1, 5, 0, "no table")));
    EXPECT_EQ(1, logs.WriteLog(Entry(1, 1, 2, 1, "alarm")));
    // The alarm entry is queued last. Waiting for it covers the two before it, as long as the
    // writer keeps the queue order.
    ASSERT_TRUE(WaitForRows("alarmLogInfo", 1));
    EXPECT_EQ(QByteArray("0|operation"),
              Sqlite3(Database(), "SELECT LogType,DeviceName FROM operateLogInfo").trimmed());
    EXPECT_EQ(QByteArray("1|alarm"),
              Sqlite3(Database(), "SELECT LogType,DeviceName FROM alarmLogInfo").trimmed());
    // The schema is compared as text, so column order and even a space count. A change to the
    // statement that creates the table fails here although the columns may be equivalent.
    EXPECT_EQ(QByteArray("CREATE TABLE operateLogInfo(id INTEGER primary key AUTOINCREMENT,"
                         "time INTEGER NOT NULL,DeviceID INTEGER NOT NULL,ChannelID INTEGER NOT "
                         "NULL,LogType INTEGER NOT NULL,SubLogType INTEGER NOT NULL,DeviceName "
                         "varchar(64),Info varchar(256),DescrType INTEGER NOT NULL);"),
              Sqlite3(Database(), ".schema operateLogInfo").trimmed());
}

TEST_F(LogDatabase, LocalTimeIsStoredAsSecondsAndReadBack)
{
    CSqlLogManager logs(home.path());
    // SubLogType 2 is what the query with type 2 further down selects. Both writes use the same
    // struct, so fields not changed between them, such as ChannelID and Info, are equal in the two
    // rows.
    Tessel_LogInfo log = Entry(1, 4, 2, 0, "clock");
    logs.WriteLog(log);  // 1 January 2024 00:00:00 local
    log.Month = 7;
    log.Day = 15;
    log.Hour = 13;
    log.Minute = 45;
    log.Second = 59;
    logs.WriteLog(log);  // summer time
    ASSERT_TRUE(WaitForRows("alarmLogInfo", 2));
    // Midnight on 1 January is 23:00 UTC of the day before, 1704067200 - 3600 = 1704063600. In
    // July the offset is two hours: 13:45:59 local is 11:45:59 UTC, which gives 1721043959. A
    // fixed offset would get one of the two wrong.
    EXPECT_EQ(QByteArray("1704063600\n1721043959\n"),
              Sqlite3(Database(), "SELECT time FROM alarmLogInfo ORDER BY id"));

    QList<Tessel_LogInfo> rows;
    // The start 0 and the end 2000000000 enclose both times, so only device, kind and type select
    // here. The rows must come back in the order of their ids for the indexes below to hold.
    ASSERT_EQ(2, logs.QueryLogs(4, 1, 2, 0, 2000000000, &rows));
    EXPECT_EQ(2024, rows[0].Year);
    EXPECT_EQ(1, rows[0].Month);
    EXPECT_EQ(1, rows[0].Day);
    EXPECT_EQ(0, rows[0].Hour);
    EXPECT_EQ(0, rows[0].Second);
    EXPECT_EQ(7, rows[1].Month);
    EXPECT_EQ(13, rows[1].Hour);
    EXPECT_EQ(45, rows[1].Minute);
    EXPECT_EQ(59, rows[1].Second);
    EXPECT_EQ(3, rows[1].ChannelID);
    EXPECT_EQ(2, rows[1].RowId);
    EXPECT_STREQ("info of clock", rows[1].Info);
}

TEST_F(LogDatabase, KindTypeAndTimeFiltersSelectTheirRows)
{
    CSqlLogManager logs(home.path());
    QList<Tessel_LogInfo> rows;
    logs.QueryLogs(0, 0, 0, 0, 0, &rows);  // opens the database and makes the tables
    // Alarm rows: (device, time, SubLogType, DescrType), ids 1..7.
    Sqlite3(Database(),
            "INSERT INTO alarmLogInfo(time,DeviceID,ChannelID,LogType,SubLogType,DeviceName,Info,"
            "DescrType) VALUES (100,7,0,1,1,'a','',1),(200,7,0,1,1,'b','',0),(300,7,0,1,1,'c','',1),"
            "(301,7,0,1,1,'d','',1),(200,8,0,1,1,'e','',1),(200,7,0,1,2,'f','',0),"
            "(250,7,0,1,2,'g','',1);"
            "INSERT INTO operateLogInfo(time,DeviceID,ChannelID,LogType,SubLogType,DeviceName,"
            "Info,DescrType) VALUES (5,1,0,0,0,'op1','',0),(6,2,0,0,0,'op2','',0);");

    // Joins the names in the order returned, so a case checks the selection and the order in one
    // comparison. Each call starts with an empty list, which is why the returned count must equal
    // the list's size.
    const auto names = [&logs](int device, int kind, int type, qint64 start, qint64 end) {
        QList<Tessel_LogInfo> found;
        const int count = logs.QueryLogs(device, kind, type, start, end, &found);
        QByteArray joined;
        for (const Tessel_LogInfo& log : found)
            joined += FieldText(log.DeviceName);
        EXPECT_EQ(count, found.size());
        return joined;
    };
    struct Case {
        int device, kind, type;
        qint64 start, end;
        QByteArray expected;
    };
    // In the first case, device 7 from 100 to 300, a and c remain: b has DescrType 0, d lies at
    // 301, e belongs to device 8, and f and g have SubLogType 2. Narrowing the range to 101-299
    // loses both, since a and c sit exactly on the ends.
    const Case cases[] = {
        {7, 1, 1, 100, 300, "ac"},      // DescrType 1 only, both ends included
        {7, 1, 1, 101, 299, ""},
        {7, 1, 2, 0, 1000, "fg"},       // type 2: SubLogType 2, any DescrType
        {7, 1, 3, 0, 1000, ""},         // other types select nothing
        {8, 1, 1, 0, 1000, "e"},
        {0, 0, 0, 0, 0, "op1op2"},      // kind 0: every operation row, no filter
        {7, 2, 1, 0, 1000, ""},         // other kinds select nothing
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, names(c.device, c.kind, c.type, c.start, c.end))
            << c.device << " " << c.kind << " " << c.type << " " << c.start << "-" << c.end;

    // Appends to what the caller's list holds.
    QList<Tessel_LogInfo> list;
    // One element is there beforehand and two operation rows are added, so the list ends at 3
    // while the return value counts just the 2 new ones.
    list.append(Tessel_LogInfo{});
    EXPECT_EQ(2, logs.QueryLogs(0, 0, 0, 0, 0, &list));
    EXPECT_EQ(3, list.size());

    // Deletion goes by device and time, both ends included, and ignores SubLogType and DescrType:
    // b and f at 200, g at 250 and c at 300 go. Outside it are a at 100, d at 301 and e of device
    // 8.
    logs.DeleteAlarmLogs(7, 200, 300);
    EXPECT_EQ(QByteArray("a,d,e"),
              Sqlite3(Database(), "SELECT group_concat(DeviceName) FROM alarmLogInfo").trimmed());
}

TEST_F(LogDatabase, TextsAreBoundedToSixtyFourBytes)
{
    CSqlLogManager logs(home.path());
    Tessel_LogInfo log = Entry(0, 1, 0, 0, "");
    // A full 64-byte name has no terminator: the bytes after it are not part of it.
    std::memset(log.DeviceName, 'N', sizeof(log.DeviceName));
    // These bytes are the tell-tale: a copy that looked for a terminator beyond the name's 64
    // bytes would bring R characters into the stored text or make it longer than 64.
    std::memset(log.ReservedText, 'R', sizeof(log.ReservedText));
    logs.WriteLog(log);
    // The name has two-byte characters and also an apostrophe, which would end a quoted SQL
    // literal early if the text were pasted into the statement.
    Tessel_LogInfo accented = Entry(0, 2, 0, 0, QString::fromUtf8("Caméra d'entrée").toUtf8());
    logs.WriteLog(accented);
    ASSERT_TRUE(WaitForRows("operateLogInfo", 2));
    EXPECT_EQ(QByteArray("64|") + QByteArray(64, 'N'),
              Sqlite3(Database(), "SELECT length(DeviceName),DeviceName FROM operateLogInfo "
                                  "WHERE DeviceID=1").trimmed());

    // A longer text written by another program is read back cut, at a character boundary.
    Sqlite3(Database(), QStringLiteral("INSERT INTO operateLogInfo(time,DeviceID,ChannelID,LogType,"
                                       "SubLogType,DeviceName,Info,DescrType) VALUES "
                                       "(0,3,0,0,0,'%1','%2',0)")
                            .arg(QString(100, 'I'), QString(40, QChar(0x00E9))));
    QList<Tessel_LogInfo> rows;
    // Kind 0 ignores the device, so the rows of devices 1, 2 and 3 all come back. SQLite does not
    // enforce varchar lengths, so the long texts are stored whole and the cut happens on reading.
    ASSERT_EQ(3, logs.QueryLogs(0, 0, 0, 0, 0, &rows));
    EXPECT_EQ(QByteArray(64, 'N'), FieldText(rows[0].DeviceName));
    EXPECT_EQ(QString::fromUtf8("Caméra d'entrée").toUtf8(), FieldText(rows[1].DeviceName));
    EXPECT_EQ(QByteArray(64, 'I'), FieldText(rows[2].DeviceName));
    // U+00E9 takes two bytes in UTF-8: 40 of them are 80 bytes, and the 64 that fit hold exactly
    // 32 characters.
    EXPECT_EQ(QString(32, QChar(0x00E9)).toUtf8(), FieldText(rows[2].Info));
}

TEST_F(LogDatabase, AFailedInsertDropsThatEntryOnly)
{
    // A table made beforehand that refuses device 13.
    Sqlite3(Database(),
            "create table operateLogInfo(id INTEGER primary key AUTOINCREMENT,time INTEGER NOT "
            "NULL,DeviceID INTEGER NOT NULL CHECK (DeviceID <> 13),ChannelID INTEGER NOT NULL,"
            "LogType INTEGER NOT NULL,SubLogType INTEGER NOT NULL,DeviceName varchar(64),Info "
            "varchar(256),DescrType INTEGER NOT NULL)");
    // The manager is created after the table, so opening the database has to accept an existing
    // table and leave its CHECK in force; otherwise device 13 would be stored too.
    CSqlLogManager logs(home.path());
    logs.WriteLog(Entry(0, 12, 0, 0, "before"));
    logs.WriteLog(Entry(0, 13, 0, 0, "refused"));
    logs.WriteLog(Entry(0, 14, 0, 0, "after"));
    // Two rows, not three, are expected. The entry behind the refused one must arrive, which shows
    // that the writer carries on with the queue after an error.
    ASSERT_TRUE(WaitForRows("operateLogInfo", 2));
    EXPECT_EQ(QByteArray("before,after"),
              Sqlite3(Database(), "SELECT group_concat(DeviceName) FROM operateLogInfo").trimmed());
}

TEST_F(LogDatabase, WritesFromThreeThreadsAllLandWhileOthersRead)
{
    // Each thread alternates between log types 0 and 1, so it gives 30 entries to each table, and
    // three threads give 3 * 60 / 2 = 90. The value has to stay even for that formula to hold.
    constexpr int kPerThread = 60;
    CSqlLogManager logs(home.path());
    std::vector<std::thread> writers;
    for (int t = 0; t < 3; ++t) {
        writers.emplace_back([&logs, t] {
            for (int i = 0; i < kPerThread; ++i)
                EXPECT_EQ(1, logs.WriteLog(Entry(i % 2, 100 + t, 1, 1, QByteArray::number(i))));
        });
    }
    // The results are not checked, because how many rows are there depends on timing. The loop
    // exists to make queries overlap with the writes.
    std::thread reader([&logs] {
        for (int i = 0; i < 20; ++i) {
            QList<Tessel_LogInfo> rows;
            logs.QueryLogs(100, 1, 1, 0, 2000000000, &rows);
            QThread::msleep(5);
        }
    });
    // Joining the threads proves only that every entry was handed over. The rows may still be
    // waiting in the queue, so the counts below are polled for.
    for (std::thread& writer : writers)
        writer.join();
    reader.join();
    ASSERT_TRUE(WaitForRows("alarmLogInfo", 3 * kPerThread / 2));
    ASSERT_TRUE(WaitForRows("operateLogInfo", 3 * kPerThread / 2));

    // Read on a thread that did not exist when the rows were written.
    int counted = 0;
    // Entries with an odd i have log type, SubLogType and DescrType 1, so kind 1 with type 1 finds
    // 30 for each device. The list keeps growing across the calls while the return values are
    // summed to 90; join() makes reading the sum afterwards sound.
    std::thread([&logs, &counted] {
        QList<Tessel_LogInfo> rows;
        for (int device = 100; device < 103; ++device)
            counted += logs.QueryLogs(device, 1, 1, 0, 2000000000, &rows);
    }).join();
    EXPECT_EQ(3 * kPerThread / 2, counted);
}

TEST_F(LogDatabase, QueuedEntriesAreWrittenBeforeTheManagerEnds)
{
    {
        // The inner scope ends the manager before the count. The count is taken once and without
        // waiting, so the destructor must not return until the queue is written.
        CSqlLogManager logs(home.path());
        for (int i = 0; i < 25; ++i)
            logs.WriteLog(Entry(1, 1, 1, 1, "late"));
    }
    EXPECT_EQ(QByteArray("25"), Count("alarmLogInfo"));
}

TEST_F(LogDatabase, ADatabaseThatDoesNotOpenRefusesLaterWrites)
{
    // A plain file stands where the folder should be, so no logs.db can be created beneath it.
    WriteWholeFile(home.file("operator"), "not a folder");
    CSqlLogManager logs(home.file("operator"));
    EXPECT_EQ(1, logs.WriteLog(Entry(0, 1, 0, 0, "first")));  // the first is always queued
    // A failed opening leaves no row to poll for, so the test gives the writer a fixed time to
    // try. Only after that attempt does WriteLog have a reason to refuse.
    QThread::msleep(100);
    EXPECT_FALSE(logs.IsOpen());
    EXPECT_EQ(-1, logs.WriteLog(Entry(0, 1, 0, 0, "second")));
    QList<Tessel_LogInfo> rows;
    // The element put in beforehand shows that a query without an open database returns 0 and
    // leaves the caller's list untouched, neither cleared nor extended.
    rows.append(Tessel_LogInfo{});
    EXPECT_EQ(0, logs.QueryLogs(0, 0, 0, 0, 0, &rows));
    EXPECT_EQ(1, rows.size());
}

TEST_F(LogDatabase, InstanceIsCreatedOnceOverTheFirstFolder)
{
    // Without a folder nothing is created, so this holds only while no earlier code in the same
    // process has made the instance.
    EXPECT_EQ(nullptr, CSqlLogManager::Instance());
    CSqlLogManager* logs = CSqlLogManager::Instance(home.path());
    // The folder given on a later call is ignored; the entry written below must turn up in the
    // first folder's database.
    EXPECT_EQ(logs, CSqlLogManager::Instance(home.file("other")));
    EXPECT_EQ(logs, CSqlLogManager::Instance());
    logs->WriteLog(Entry(0, 1, 0, 0, "single"));
    EXPECT_TRUE(WaitForRows("operateLogInfo", 1));
    delete logs;  // the library keeps it; the test ends it before its folder goes
}
