// The PTZ store on a real "ptzs.db" in the logged-in operator's folder: its
// schema, saving and replacing presets, appending tour points, the deletes
// by device, preset and row, names cut to their field, and the list that
// holds at most 255 rows.

#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

#include <cstring>

#include "FixedText.h"
#include "PtzTestSupport.h"

namespace {

// Drives the CSqlPtzManager singleton through saves, deletes and queries, and reads most results
// back through its queryPtzInfoResult signal. Row builds the record to save, Emitted gathers what
// a query signals, and FreshList provides a cleared list for the list query. Throughout, type 0 is
// a preset and type 1 a tour point, and a record's time stays -1 unless a test gives one.
Tessel_PTZPresetInfo Row(int device, int type, int presetNo, const QByteArray& name, int time = -1)
{
    Tessel_PTZPresetInfo r;
    std::memset(&r, 0, sizeof r);
    r.DeviceID = device;
    r.PtzType = type;
    r.PtzPresetNo = presetNo;
    r.Time = time;
    // Passing one byte less than the field holds keeps the last byte at the zero memset wrote, so
    // the name stays terminated.
    SetFieldText(r.PtzPresetName, sizeof r.PtzPresetName - 1, name);
    return r;
}

// The rows queryPtzInfo emits for a device.
QVector<Tessel_PTZPresetInfo> Emitted(long device, int type)
{
    QVector<Tessel_PTZPresetInfo> rows;
    CSqlPtzManager* store = CSqlPtzManager::instance();
    // The lambda fills a local by reference, so this relies on queryPtzInfo emitting its rows
    // before it returns. Disconnecting afterwards keeps later queries from writing to a vector
    // that is gone.
    const auto c = QObject::connect(store, &CSqlPtzManager::queryPtzInfoResult,
                                    [&](Tessel_PTZPresetInfo r) { rows.append(r); });
    store->queryPtzInfo(device, type);
    QObject::disconnect(c);
    return rows;
}

// Every call returns the same static object, so a new call wipes the result an earlier caller may
// still point to.
PtzInfoList* FreshList()
{
    static PtzInfoList list;
    std::memset(&list, 0, sizeof list);
    return &list;
}

using PtzStore = PtzHome;

TEST_F(PtzStore, OpensInTheOperatorsFolderWithTheTwoTables)
{
    CSqlPtzManager* store = CSqlPtzManager::instance();
    ASSERT_TRUE(store->isOpen());
    EXPECT_EQ(StoreFile(), store->filePath());
    {
        // A second connection under its own name reads the file independently of the store. The
        // inner block ends the lives of db and q before removeDatabase, which Qt requires because
        // a connection must not be removed while still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("schema-check"));
        db.setDatabaseName(StoreFile());
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        // AUTOINCREMENT makes SQLite add a table of its own, sqlite_sequence; looking the tables
        // up by name keeps it from mattering.
        ASSERT_TRUE(q.exec(QStringLiteral("select name, sql from sqlite_master where type = 'table' order by name")));
        QMap<QString, QString> tables;
        while (q.next())
            tables[q.value(0).toString()] = q.value(1).toString();
        // SQLite keeps the statement as given, with its first words in capitals.
        EXPECT_EQ(QStringLiteral("CREATE TABLE ptzPresetInfo(id INTEGER primary key AUTOINCREMENT,DeviceID int,"
                                 "ChannelID int,PtzType int,PtzPresetNo int,PtzPresetName varchar(64),Time int)"),
                  tables.value(QStringLiteral("ptzPresetInfo")));
        // The comparison is on exact text: this statement has a blank after "AUTOINCREMENT," that
        // the preset table's does not.
        EXPECT_EQ(QStringLiteral("CREATE TABLE ptzTourInfo(id INTEGER primary key AUTOINCREMENT, DeviceID int,"
                                 "ChannelID int,PtzType int,PtzPresetNo int,PtzPresetName varchar(64),Time int)"),
                  tables.value(QStringLiteral("ptzTourInfo")));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("schema-check"));
    // A second opening finds the tables there and keeps the rows.
    store->savePtzInfo(Row(3, 0, 0, "gate"));
    // The store pointer is invalid from here on. Emitted calls instance() itself and so gets a
    // newly opened store on the same file.
    CSqlPtzManager::destroyInstance();
    ASSERT_EQ(1, Emitted(3, 0).size());
}

TEST_F(PtzStore, APresetSavedTwiceKeepsOneRowWithTheSecondNameAndATourPointTwiceGivesTwo)
{
    CSqlPtzManager* store = CSqlPtzManager::instance();
    store->savePtzInfo(Row(3, 0, 4, "first"));
    store->savePtzInfo(Row(3, 0, 4, "second"));
    store->savePtzInfo(Row(3, 1, 4, "second", 10));
    store->savePtzInfo(Row(3, 1, 4, "second", 10));
    store->savePtzInfo(Row(3, 2, 4, "neither"));  // no such type

    const QVector<Tessel_PTZPresetInfo> presets = Emitted(3, 0);
    ASSERT_EQ(1, presets.size());
    EXPECT_STREQ("second", presets[0].PtzPresetName);
    EXPECT_EQ(4, presets[0].PtzPresetNo);
    EXPECT_EQ(-1, presets[0].Time);
    const QVector<Tessel_PTZPresetInfo> tour = Emitted(3, 1);
    ASSERT_EQ(2, tour.size());
    EXPECT_LT(tour[0].id, tour[1].id) << "in the order they were added";
    EXPECT_EQ(10, tour[1].Time);

    Tessel_PTZPresetInfo found;
    std::memset(&found, 0, sizeof found);
    EXPECT_TRUE(store->findPreset(3, 0, 4, &found));
    EXPECT_STREQ("second", found.PtzPresetName);
    // A tour point with device 3 and preset 4 does exist, so it is the type that makes this lookup
    // fail.
    EXPECT_FALSE(store->findPreset(3, 1, 4, &found)) << "only presets are found";
    EXPECT_FALSE(store->findPreset(3, 0, 5, &found));
    EXPECT_FALSE(store->queryPtzInfoList(3, 2, FreshList()));
}

TEST_F(PtzStore, DeletesTouchOnlyTheRowsTheyName)
{
    CSqlPtzManager* store = CSqlPtzManager::instance();
    for (int device : {3, 4}) {
        store->savePtzInfo(Row(device, 0, 0, "a"));
        store->savePtzInfo(Row(device, 0, 1, "b"));
        // Repeating the presets as 0, 1, 0, 1 makes deleting one row differ from deleting all
        // points of a preset.
        for (int preset : {0, 1, 0, 1})
            store->savePtzInfo(Row(device, 1, preset, "p", 5));
    }
    // One point of device 3: its id and preset.
    const QVector<Tessel_PTZPresetInfo> tour = Emitted(3, 1);
    ASSERT_EQ(4, tour.size());
    // The arguments are device, row id, type and preset. Removing the second of the points 0, 1,
    // 0, 1 leaves 0, 0, 1; the next call, with id -1 and preset 0, removes both zeros, so only
    // tour[3] remains.
    store->deletePtzInfo(3, tour[1].id, 1, 1);
    EXPECT_EQ(3, Emitted(3, 1).size());
    // Every point of a preset.
    store->deletePtzInfo(3, -1, 1, 0);
    const QVector<Tessel_PTZPresetInfo> left = Emitted(3, 1);
    ASSERT_EQ(1, left.size());
    EXPECT_EQ(tour[3].id, left[0].id);
    // A preset.
    store->deletePtzInfo(3, -1, 0, 0);
    ASSERT_EQ(1, Emitted(3, 0).size());
    // The whole tour.
    store->deletePtzInfo(3, 0, 1, -1);
    EXPECT_TRUE(Emitted(3, 1).isEmpty());
    // Device 4 kept all its rows; presets of other devices are never emitted.
    EXPECT_EQ(2, Emitted(4, 0).size());
    EXPECT_EQ(4, Emitted(4, 1).size());
    EXPECT_TRUE(Emitted(5, 0).isEmpty());
    // A device of -1 is no wildcard, unlike the -1 that deletePtzInfo takes for a row id or
    // preset.
    EXPECT_TRUE(Emitted(-1, 0).isEmpty());
}

TEST_F(PtzStore, NamesKeepSixtyThreeBytesAndAreCutAtACharacter)
{
    CSqlPtzManager* store = CSqlPtzManager::instance();
    const QByteArray exact(63, 'x');
    store->savePtzInfo(Row(3, 0, 0, exact));
    // 31 two-byte characters and a third byte that does not fit in 63.
    const QByteArray wide = QString(40, QChar(0x00e9)).toUtf8();
    Tessel_PTZPresetInfo longer = Row(3, 0, 1, QByteArray());
    // Copying straight into the field bypasses SetFieldText, so savePtzInfo itself receives the
    // broken name. The 40 characters take 80 bytes; the first 63 are 31 whole characters (62
    // bytes) and the first byte of the next, which the store has to drop.
    std::memcpy(longer.PtzPresetName, wide.constData(), 63);  // ends inside a character
    store->savePtzInfo(longer);

    const QVector<Tessel_PTZPresetInfo> rows = Emitted(3, 0);
    ASSERT_EQ(2, rows.size());
    EXPECT_EQ(exact, QByteArray(rows[0].PtzPresetName));
    EXPECT_EQ('\0', rows[0].PtzPresetName[63]);
    const QByteArray cut(rows[1].PtzPresetName);
    EXPECT_EQ(QString(31, QChar(0x00e9)), QString::fromUtf8(cut));
    EXPECT_EQ('\0', rows[1].PtzPresetName[63]);
}

TEST_F(PtzStore, AListHoldsAtMostItsCapacity)
{
    CSqlPtzManager* store = CSqlPtzManager::instance();
    // Tour points are appended even when presets repeat, so this gives kCapacity + 3 rows; as
    // presets, i % 7 would leave only seven.
    for (int i = 0; i < PtzInfoList::kCapacity + 3; ++i)
        store->savePtzInfo(Row(3, 1, i % 7, "p", 3));
    PtzInfoList* list = FreshList();
    // A list cut at its capacity still counts as success, and the signal query below has no such
    // limit.
    EXPECT_TRUE(store->queryPtzInfoList(3, 1, list));
    EXPECT_EQ(PtzInfoList::kCapacity, list->count);
    EXPECT_EQ(PtzInfoList::kCapacity + 3, Emitted(3, 1).size());
}

TEST(PtzStoreWithoutLogin, StoresNothingAndAsksNothing)
{
    TempHome home;
    CSqlPtzManager* store = CSqlPtzManager::instance();
    EXPECT_FALSE(store->isOpen());
    EXPECT_EQ(-2, store->openDatabase());
    store->savePtzInfo(Row(3, 0, 0, "a"));
    EXPECT_TRUE(Emitted(3, 0).isEmpty());
    // Drops the instance made without a login, so that a later test's instance() creates a new
    // one.
    CSqlPtzManager::destroyInstance();
}

}  // namespace
