// The recording index over a real "storage.db": its tables, the rows of
// closed recordings, the day and window queries and the queued plan writes.

#include "StorageTestSupport.h"

#include <QFileInfo>

#include "MessageCodes.h"
#include "MonitorHandle.h"
#include "StoreEvents.h"
#include "TesselClient.h"

namespace {

// Reads the date and time in the machine's local zone and returns whole seconds. The index files
// recordings under local days, so building times this way makes 23:50 on 9 March fall on 20240309
// whatever zone the test runs in.
qint64 LocalTime(int y, int m, int d, int h, int min, int s)
{
    return QDateTime(QDate(y, m, d), QTime(h, min, s)).toSecsSinceEpoch();
}

class StorageIndex : public StorageFixture {};

TEST_F(StorageIndex, TablesAreMadeByTheStatementsAsWritten)
{
    // Called only for its effect: the first Instance() opens the database and creates the tables
    // that the next query reads.
    CStorageManager::Instance();
    // SQLite adds sqlite_sequence by itself for AUTOINCREMENT columns, so it is left out of the
    // count. Ordering by name fixes ManualRecord at index 0 and Plan at index 1.
    const QList<QVariantList> tables =
        Index("SELECT name, sql FROM sqlite_master WHERE type='table' AND name<>'sqlite_sequence' "
              "ORDER BY name");
    ASSERT_EQ(2, tables.size());
    EXPECT_EQ("ManualRecord", tables[0][0].toString());
    // The comparison is on the exact text, so even a changed blank or comma in the create
    // statement fails here.
    EXPECT_EQ("CREATE TABLE ManualRecord (ID INTEGER PRIMARY KEY AUTOINCREMENT,Wnd INTEGER NOT "
              "NULL,DevID INTEGER NOT NULL, Channel INTEGER NOT NULL, Date INTEGER NOT "
              "NULL,StartTime INTEGER NOT NULL, EndTime INTEGER NOT NULL, Type INTEGER NOT NULL, "
              "FileSize INTEGER NOT NULL, FileDriver VARCHAR(256) NOT NULL,FilePath VARCHAR(256) "
              "NOT NULL)",
              tables[0][1].toString().toStdString());
    EXPECT_EQ("Plan", tables[1][0].toString());
    // SQLite keeps the statement up to its last token; the trailing blank is not stored.
    EXPECT_EQ("CREATE TABLE Plan (Wnd INTEGER PRIMARY KEY AUTOINCREMENT,Enable INTEGER NOT "
              "NULL,DaysOfWeek INTEGER NOT NULL, Begin INTEGER NOT NULL, End INTEGER NOT NULL)",
              tables[1][1].toString().toStdString());

    // A second opening of the same file keeps what it holds.
    const QString disk = MakeDisk("disk1");
    SetDisks({disk});
    IndexRecording(disk, 0, 1700000000, "a.h264");
    // Dropping the instance makes the next Instance() open the existing file and go through table
    // creation again; the row must still be there afterwards.
    CStorageManager::Destroy();
    // 1700000000 is 22:13:20 UTC on 14 November 2023, which is already the 15th in zones further
    // east, so the day is computed instead of written out.
    EXPECT_EQ(1, CStorageManager::Instance()->CountRecordByDate(CStorageManager::LocalDateOf(1700000000)));
}

TEST_F(StorageIndex, RecordingAcrossMidnightIsListedForBothDaysAndCountedForItsStart)
{
    // The recording runs from 23:50 to 00:10, so it overlaps two days but has only one start day.
    // Listing goes by overlap and counting by the start, and this one row tells the two rules
    // apart.
    const QString disk = MakeDisk("disk1");
    SetDisks({disk});
    const qint64 start = LocalTime(2024, 3, 9, 23, 50, 0);
    const qint64 end = LocalTime(2024, 3, 10, 0, 10, 0);
    const QByteArray path = WriteFile(disk + "/Records/3", "night.h264", 5000);
    RecordFileRow row = Row(2, 41, start, end, path, 4);
    // Set apart from the window (2) and the device (41), so that a mix-up of columns would show in
    // the checks below.
    row.Channel = 6;
    CStorageManager* index = CStorageManager::Instance();
    ASSERT_TRUE(index->InsertRecord(row));
    // Another day's recording is neither listed nor counted.
    IndexRecording(disk, 2, LocalTime(2024, 3, 12, 8, 0, 0), "later.h264");

    EXPECT_EQ(1, index->CountRecordByDate(20240309));
    // Zero although the listing for the same day returns the row: the count looks only at the day
    // of the start.
    EXPECT_EQ(0, index->CountRecordByDate(20240310));
    for (int day : {20240309, 20240310}) {
        QList<RecordFileRow> rows;
        rows.append(RecordFileRow());  // cleared first
        ASSERT_EQ(1, index->QueryRecordsByTime(day, &rows)) << day;
        ASSERT_EQ(1, rows.size());
        EXPECT_EQ(41, rows[0].DevID);
        EXPECT_EQ(5, rows[0].Type);
        EXPECT_EQ(6, rows[0].Channel);
        EXPECT_EQ(2, rows[0].Wnd);
        EXPECT_EQ(uint32_t(start), rows[0].StartTime);
        EXPECT_EQ(uint32_t(end), rows[0].EndTime);
        EXPECT_EQ(4u, rows[0].FileSize);
        EXPECT_EQ(path, QByteArray(rows[0].FilePath));
    }
    QList<RecordFileRow> none;
    EXPECT_EQ(0, index->QueryRecordsByTime(20240311, &none));
    // Month 13, day 40 must give an empty result and not roll over into a real date of the next
    // year.
    EXPECT_EQ(0, index->QueryRecordsByTime(20241340, &none));  // no such day

    // The stored columns: the start's day, and the disk the file lies under as its drive.
    const QList<QVariantList> stored = Index("SELECT Date, FileDriver, Type FROM ManualRecord ORDER BY ID");
    ASSERT_EQ(2, stored.size());
    EXPECT_EQ(20240309, stored[0][0].toInt());
    // The row handed to InsertRecord names no drive here; the index finds it by matching the path
    // against the disks given to SetDisks.
    EXPECT_EQ(disk, stored[0][1].toString());
    EXPECT_EQ(5, stored[0][2].toInt());

    // The export hands out the same row as a record array.
    Tessel_RecordInfo* records = nullptr;
    // Asks for the second day on purpose, so the export is shown to list by overlap as well and
    // not by the stored start day.
    ASSERT_EQ(1, Tessel_Client_QureyRecordByDate(20240310, &records));
    EXPECT_EQ(41, records[0].DeviceID);
    EXPECT_EQ(6, records[0].Channel);
    EXPECT_EQ(2, records[0].WndNo);
    EXPECT_EQ(5, records[0].RecordType);
    EXPECT_EQ(4, records[0].FileSize);
    EXPECT_EQ(start, records[0].StartTime);
    EXPECT_EQ(end, records[0].EndTime);
    EXPECT_EQ(path, QByteArray(records[0].FilePath));
    // The export allocates the array and the caller owns it, so it has to be released with
    // delete[].
    delete[] records;
    EXPECT_EQ(1, Tessel_Client_CountRecordByDate(20240309));
}

// A file still being recorded has a row from its opening (end = start,
// size 0): the queries list it up to the last change of its file, also on
// the next day when it runs past midnight, its size staying 0 until it closes.
TEST_F(StorageIndex, AnOpenRecordingIsListedUpToItsLastWrite)
{
    const QString disk = MakeDisk("disk1");
    SetDisks({disk});
    const qint64 start = LocalTime(2024, 3, 9, 23, 58, 0);
    const qint64 lastWrite = LocalTime(2024, 3, 10, 0, 5, 0);
    const QByteArray path = WriteFile(disk + "/Records/3", "open.h264", 5000);
    // The modification time is set by hand because the query takes the end of an open recording
    // from it; the time of the test run would put the end years later. Qt can set it only on an
    // open file.
    QFile file(QFile::decodeName(path));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(QDateTime::fromSecsSinceEpoch(lastWrite), QFileDevice::FileModificationTime));
    file.close();
    CStorageManager* index = CStorageManager::Instance();
    // End equal to start together with size 0 is what marks the row as still being recorded.
    ASSERT_TRUE(index->InsertRecord(Row(2, 41, start, start, path, 0)));

    for (int day : {20240309, 20240310}) {
        QList<RecordFileRow> rows;
        ASSERT_EQ(1, index->QueryRecordsByTime(day, &rows)) << day;
        EXPECT_EQ(uint32_t(start), rows[0].StartTime);
        EXPECT_EQ(uint32_t(lastWrite), rows[0].EndTime);
        EXPECT_EQ(0u, rows[0].FileSize);
    }
    QList<RecordFileRow> rows;
    // The stored end is still 23:58, so this range, 00:04 to 00:05, matches only because the end
    // is extended to the last write. One second past that write, the next query finds nothing.
    EXPECT_EQ(1, index->QueryWndRecordsByTime(2, lastWrite - 60, lastWrite, &rows));
    EXPECT_EQ(0, index->QueryWndRecordsByTime(2, lastWrite + 1, lastWrite + 60, &rows));
    EXPECT_EQ(0, index->QueryRecordsByTime(20240311, &rows));

    // Closed: the stored end and size.
    ASSERT_TRUE(index->CompleteRecord(path, uint32_t(start + 60), 4));
    // CompleteRecord finds the row by its path. From here the stored end, 23:59, counts, although
    // the file's modification time is still 00:05; that is why 10 March no longer lists it below.
    ASSERT_EQ(1, index->QueryRecordsByTime(20240309, &rows));
    EXPECT_EQ(uint32_t(start + 60), rows[0].EndTime);
    EXPECT_EQ(4u, rows[0].FileSize);
    EXPECT_EQ(0, index->QueryRecordsByTime(20240310, &rows));
}

TEST_F(StorageIndex, WindowQueriesTakeOverlappingRowsInIndexOrder)
{
    const QString disk = MakeDisk("disk1");
    SetDisks({disk});
    CStorageManager* index = CStorageManager::Instance();
    // Window 4: [100,200], [300,400], [150,250] in that order; window 5: [100,400].
    ASSERT_TRUE(index->InsertRecord(Row(4, 1, 100, 200, "/r/a.h264")));
    ASSERT_TRUE(index->InsertRecord(Row(4, 1, 300, 400, "/r/b.h264")));
    ASSERT_TRUE(index->InsertRecord(Row(4, 1, 150, 250, "/r/c.h264")));
    ASSERT_TRUE(index->InsertRecord(Row(5, 1, 100, 400, "/r/d.h264")));

    struct Case {
        qint64 start, end;
        QList<QByteArray> paths;
    };
    // Both ends of a range are inclusive: 200..200 takes the row ending at 200 as well as
    // [150,250], and 400..500 takes the row ending at 400. In 0..1000 the [150,250] row comes last
    // because order follows insertion, not start time. Window 5's row must never appear.
    const Case cases[] = {
        {0, 99, {}},
        {200, 200, {"/r/a.h264", "/r/c.h264"}},
        {251, 299, {}},
        {0, 1000, {"/r/a.h264", "/r/b.h264", "/r/c.h264"}},
        {400, 500, {"/r/b.h264"}},
    };
    for (const Case& c : cases) {
        QList<RecordFileRow> rows;
        EXPECT_EQ(c.paths.size(), index->QueryWndRecordsByTime(4, c.start, c.end, &rows));
        QList<QByteArray> paths;
        for (const RecordFileRow& row : rows)
            paths << QByteArray(row.FilePath);
        EXPECT_EQ(c.paths, paths) << c.start << ".." << c.end;
    }

    // The last end time is that of the latest inserted overlapping row.
    int last = -1;
    // All three rows overlap 0..1000. The answer is 250, from the row inserted last, and not 400,
    // the greatest end.
    ASSERT_TRUE(index->GetLastEndTime(4, 0, 1000, &last));
    EXPECT_EQ(250, last);
    last = -1;
    // No row overlaps 251..299. The call fails and leaves the output untouched, which the preset
    // -1 makes visible.
    EXPECT_FALSE(index->GetLastEndTime(4, 251, 299, &last));
    EXPECT_EQ(-1, last);
    EXPECT_EQ(1, Tessel_Client_PlaybackRecordLastTime(5, 0, 1000, &last));
    EXPECT_EQ(400, last);
}

TEST_F(StorageIndex, PathLongerThanTheFieldIsCutAtACharacterBoundary)
{
    CStorageManager* index = CStorageManager::Instance();
    // An index row whose path is longer than the row's field (an older or edited file).
    QByteArray longPath = "/recs/";
    // The prefix is 6 bytes and each step adds 2, so the loop stops at 300 bytes; with the
    // extension the path has 305, well over the field.
    while (longPath.size() < 300)
        longPath += "\xc3\xa9";  // two bytes each
    longPath += ".h264";
    const qint64 start = LocalTime(2024, 5, 1, 12, 0, 0);
    {
        // Written by plain SQL over a second connection, because a RecordFileRow could not carry a
        // path this long. The inner scope destroys the query and the database object before
        // removeDatabase, which Qt requires to drop a connection no longer in use.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "long-path-writer");
        db.setDatabaseName(index->FilePath());
        ASSERT_TRUE(db.open());
        QSqlQuery query(db);
        query.prepare("INSERT INTO ManualRecord (Wnd,DevID,Channel,Date,StartTime,EndTime,Type,"
                      "FileSize,FileDriver,FilePath) VALUES (1,2,3,20240501,?,?,5,9,'/rec',?)");
        query.addBindValue(start);
        query.addBindValue(start + 60);
        query.addBindValue(QString::fromUtf8(longPath));
        ASSERT_TRUE(query.exec());
    }
    QSqlDatabase::removeDatabase("long-path-writer");

    QList<RecordFileRow> rows;
    ASSERT_EQ(1, index->QueryRecordsByTime(20240501, &rows));
    const QByteArray cut(rows[0].FilePath);
    // The field leaves 255 bytes before its terminating zero. The prefix and 124 two-byte
    // characters make 6 + 248 = 254; one byte more would be half a character.
    EXPECT_EQ(254, cut.size());  // 255 would split the last character
    EXPECT_TRUE(longPath.startsWith(cut));
    // A split character would decode to the replacement character, which takes three bytes in
    // UTF-8, so the size would no longer match after the round trip.
    EXPECT_EQ(cut.size(), QString::fromUtf8(cut).toUtf8().size());  // whole characters only
    EXPECT_EQ('\0', rows[0].FilePath[255]);

    Tessel_RecordInfo* records = nullptr;
    ASSERT_EQ(1, Tessel_Client_QureyRecordByDate(20240501, &records));
    EXPECT_EQ(cut, QByteArray(records[0].FilePath));
    delete[] records;
}

TEST_F(StorageIndex, QueuedPlanInsertGoesBeforeItsUpdateAndPlansComeBackAtLogin)
{
    CStorageManager* index = CStorageManager::Instance();
    // Packs a plan's two settings into one word: the enabled flag in the low half and the day mask
    // from bit 16 up, so word(0, 0x14) is 0x140000.
    auto word = [](int enabled, int days) { return int32_t(enabled | (days << 16)); };
    // Queued the other way round: the insert is applied first all the same, so
    // the update finds its row.
    index->QueuePlanUpdate(4, word(0, 0x14), 3600, 7200);
    index->QueueNewPlan(4, word(1, 2), 10, 20);
    index->QueueNewPlan(6, word(1, 1), 0, 86399);
    // The queues are written in the background, so the table may be read only once both are empty.
    ASSERT_TRUE(WaitUntil([&] { return index->PendingPlanInserts() + index->PendingPlanUpdates() == 0; },
                          15000));
    const QList<QVariantList> plans = Index("SELECT Wnd,Enable,DaysOfWeek,Begin,End FROM Plan ORDER BY Wnd");
    ASSERT_EQ(2, plans.size());
    // These are the update's values. Had the update run first, it would have found no row, and the
    // later insert would have left 1, 2, 10, 20 here.
    EXPECT_EQ((QVariantList{4, 0, 0x14, 3600, 7200}), plans[0]);
    EXPECT_EQ((QVariantList{6, 1, 1, 0, 86399}), plans[1]);

    // Queued just before the operator leaves: written all the same.
    index->QueueNewPlan(9, word(1, 0x80), 5, 6);
    // Destroy must write out what is still queued. Resetting the settings store afterwards empties
    // the plans in memory, so those found below can only come from the database through LoadPlans.
    CStorageManager::Destroy();
    CRecordSettingsStore::Instance()->Reset();

    ASSERT_TRUE(CStorageManager::Instance()->LoadPlans());
    RecordPlanSection section{};
    ASSERT_EQ(1, CRecordSettingsStore::Instance()->GetRecordPlan(4, &section));
    EXPECT_EQ(0, section.Enabled);
    EXPECT_EQ(0x14, section.DayMask);
    EXPECT_EQ(3600, section.StartTime);
    EXPECT_EQ(7200, section.EndTime);
    ASSERT_EQ(1, CRecordSettingsStore::Instance()->GetRecordPlan(9, &section));
    EXPECT_EQ(0x80, section.DayMask);
    // Window 5 never had a plan; -1 tells that apart from a plan that is found but disabled, as
    // window 4's is.
    EXPECT_EQ(-1, CRecordSettingsStore::Instance()->GetRecordPlan(5, &section));
}

// Event 10 as the live module raises it when a recording file closes.
// A file of the window's plan, or of its record button when `manual`.
ClientMessage RecordClosed(int wnd, int device, qint64 start, qint64 end, const QByteArray& name,
                           const QByteArray& root, bool manual = false)
{
    ClientMessage m;
    m.words[kWordCode] = MC_RECORD_FILE_CLOSED;
    m.words[kWordKind] = MSG_EVENT;
    m.words[4] = 1;
    m.words[6] = wnd;
    m.words[7] = manual ? kRecordFileManual : kRecordFileScheduled;
    m.words[10] = device;
    m.words[11] = int32_t(start);
    m.words[12] = int32_t(end);
    // The name starts at word 14 and the root at word 78, so the name has 64 words to fit in.
    // Neither copy includes a terminating zero; the text ends where the following words are zero.
    std::memcpy(&m.words[14], name.constData(), size_t(name.size()));
    std::memcpy(&m.words[78], root.constData(), size_t(root.size()));
    return m;
}

TEST_F(StorageIndex, ClosedRecordingAbove1024BytesIsIndexedAndASmallerOneDeleted)
{
    const QString disk = MakeDisk("disk1");
    SetDisks({disk});
    const QByteArray root = QFile::encodeName(disk + "/Records");
    const qint64 start = LocalTime(2024, 6, 2, 10, 0, 0);
    // 1025 + 3 * 1024 is 4097 bytes, which the index stores as 4, in whole units of 1024. The
    // small file has exactly 1024 bytes, the largest size that is still thrown away.
    const QByteArray big = WriteFile(disk + "/Records/3", "big.h264", 1025 + 3 * 1024);
    const QByteArray small = WriteFile(disk + "/Records/3", "small.h264", 1024);
    const QByteArray manual = WriteFile(disk + "/Records/3", "manual.h264", 1025 + 3 * 1024);

    CMonitorHandle* monitor = CMonitorHandle::Instance();
    // The message carries only the bare name and the root, without the folder in between. The
    // handler has to arrive at folder 3 for window 2 by itself, as the full paths checked below
    // show.
    monitor->HandleEvent(RecordClosed(2, 17, start, start + 30, "big.h264", root));
    monitor->HandleEvent(RecordClosed(2, 17, start + 30, start + 31, "small.h264", root));
    monitor->HandleEvent(RecordClosed(2, 17, start + 40, start + 50, "manual.h264", root, true));

    EXPECT_FALSE(QFileInfo::exists(QFile::decodeName(small)));
    EXPECT_TRUE(QFileInfo::exists(QFile::decodeName(big)));
    const QList<QVariantList> rows =
        Index("SELECT Wnd,DevID,Channel,Date,StartTime,EndTime,Type,FileSize,FileDriver,FilePath "
              "FROM ManualRecord");
    // The small file leaves no row at all, so deleting it and leaving it out of the index go
    // together.
    ASSERT_EQ(2, rows.size());
    // The plan's file is "Regular" (3), the record button's "Manual" (5); both listed from one table.
    EXPECT_EQ((QVariantList{2, 17, 1, 20240602, start, start + 30, 3, 4, disk, QString::fromLocal8Bit(big)}),
              rows[0]);
    EXPECT_EQ((QVariantList{2, 17, 1, 20240602, start + 40, start + 50, 5, 4, disk, QString::fromLocal8Bit(manual)}),
              rows[1]);
    CMonitorHandle::Destroy();
}

TEST_F(StorageIndex, BeforeALoginTheIndexLivesInTheApplicationDirectory)
{
    // Has to come before the first Instance(), since the database's place is settled when it is
    // opened.
    CDataCenter::Instance()->SetOperatorFolder(QString());
    CStorageManager::Instance();
    EXPECT_TRUE(QFileInfo::exists(home.file("storage.db")));
}

TEST_F(StorageIndex, DatabaseThatDoesNotOpenIsReportedAndAnswersNothing)
{
    QStringList reported;
    std::mutex mutex;
    // The handler captures the list and the mutex of this test by reference, so it must be taken
    // off again before they go out of scope. The lock covers a report arriving from another
    // thread.
    SetDatabaseOpenFailureHandler([&](const QString& text) {
        std::lock_guard<std::mutex> lock(mutex);
        reported << text;
    });
    // SQLite creates a missing file but not missing folders, so opening the database here is
    // certain to fail.
    CDataCenter::Instance()->SetOperatorFolder(home.path() + "/no/such/folder");
    CStorageManager* index = CStorageManager::Instance();
    {
        std::lock_guard<std::mutex> lock(mutex);
        ASSERT_FALSE(reported.isEmpty());
        EXPECT_FALSE(reported[0].isEmpty());
    }
    // Without a database each call still returns normally: false from the writes and the plan
    // loading, zero from the counts and queries, and an empty list from RemoveFile.
    EXPECT_FALSE(index->InsertRecord(Row(0, 1, 100, 200, "/r/a.h264")));
    EXPECT_EQ(0, index->CountRecordByDate(19700101));
    QList<RecordFileRow> rows;
    EXPECT_EQ(0, index->QueryWndRecordsByTime(0, 0, 1000, &rows));
    EXPECT_FALSE(index->LoadPlans());
    QList<RecordFileRow> removed;
    index->RemoveFile(&removed);
    EXPECT_TRUE(removed.isEmpty());
    // The index goes first, while the handler is still in place, so a failure reported during its
    // shutdown still reaches living objects.
    CStorageManager::Destroy();
    SetDatabaseOpenFailureHandler(nullptr);
}

}  // namespace
