// Recycling of the recording index over real record-disk folders: the
// oldest files of the configured disks go with their rows, nothing outside
// a disk's "Records" folder is ever deleted.

#include "StorageTestSupport.h"

#include <QFileInfo>

namespace {

// The index hands back paths as local 8-bit bytes while the tests compare QString lists, so the
// helpers decode before comparing or touching the disk.
class StorageRecycling : public StorageFixture {
protected:
    // Keeps the order of the rows, so comparing its result with an expected list also checks the
    // order in which recordings were taken.
    static QStringList PathsOf(const QList<RecordFileRow>& rows)
    {
        QStringList paths;
        for (const RecordFileRow& row : rows)
            paths << QString::fromLocal8Bit(row.FilePath);
        return paths;
    }
    static bool Exists(const QByteArray& path) { return QFileInfo::exists(QFile::decodeName(path)); }
};

// One pass takes ten rows across the configured disks together, not ten per disk, and leaves rows
// of other disks alone.
TEST_F(StorageRecycling, TakesTheTenOldestFilesOfTheRecordDisks)
{
    const QString diskA = MakeDisk("a");
    const QString diskB = MakeDisk("b");
    const QString other = MakeDisk("other");
    // The oldest row of all lies on a disk that is not configured.
    SetDisks({diskA, diskB, other});
    // Time 1000 is older than the 2000 and up used below, so a pass that ignored the disk list
    // would take this file first.
    const QByteArray foreign = IndexRecording(other, 0, 1000, "foreign.h264");
    SetDisks({diskA, diskB});
    QList<QByteArray> files;
    // Even i goes to disk a and odd i to disk b, with start times 2000 to 2011. Age order
    // therefore alternates between the disks, and the ten oldest can only come out right if both
    // disks are sorted as one list.
    for (int i = 0; i < 12; ++i)
        files << IndexRecording(i % 2 ? diskB : diskA, i % 3, 2000 + i, QString("r%1.h264").arg(i));

    CStorageManager* index = CStorageManager::Instance();
    QList<RecordFileRow> removed;
    index->RemoveFile(&removed);
    QStringList expected;
    for (int i = 0; i < 10; ++i)
        expected << QFile::decodeName(files[i]);
    EXPECT_EQ(expected, PathsOf(removed));
    // Files 0 to 9 must be gone; 10 and 11 are the two newest and must remain.
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(i >= 10, Exists(files[i])) << i;
    EXPECT_TRUE(Exists(foreign));
    EXPECT_EQ((QStringList{QFile::decodeName(foreign), QFile::decodeName(files[10]),
                           QFile::decodeName(files[11])}),
              IndexedPaths());

    // Fewer than ten left: those go and nothing more; then there is nothing to do.
    removed.clear();
    index->RemoveFile(&removed);
    // Twelve recordings less the ten of the first pass leave two. The list was cleared before the
    // call, so its size counts this pass alone.
    EXPECT_EQ(2, removed.size());
    removed.clear();
    index->RemoveFile(&removed);
    EXPECT_TRUE(removed.isEmpty());
    EXPECT_EQ(QStringList{QFile::decodeName(foreign)}, IndexedPaths());
}

// A row goes when its file is no longer there afterwards, whether this pass deleted it or it was
// missing already. A failed delete must keep the row, or the file would stay on the disk with
// nothing listing it.
TEST_F(StorageRecycling, GoneFilesLoseTheirRowsAndAFileThatCannotBeDeletedKeepsIts)
{
    const QString disk = MakeDisk("a");
    SetDisks({disk});
    const QByteArray gone = IndexRecording(disk, 0, 1000, "gone.h264");
    const QByteArray stuck = IndexRecording(disk, 1, 1001, "stuck.h264");
    const QByteArray plain = IndexRecording(disk, 0, 1002, "plain.h264");
    ASSERT_TRUE(QFile::remove(QFile::decodeName(gone)));
    // The guard covers the folder of the stuck file only, which is why that recording is indexed
    // under a different number than the other two: the plain one must stay deletable. As a local
    // it stays in force for both passes.
    UndeletableFolder guard(QFileInfo(QFile::decodeName(stuck)).path());
    ASSERT_TRUE(guard.ok);

    CStorageManager* index = CStorageManager::Instance();
    QList<RecordFileRow> removed;
    index->RemoveFile(&removed);
    EXPECT_EQ((QStringList{QFile::decodeName(gone), QFile::decodeName(plain)}), PathsOf(removed));
    EXPECT_TRUE(Exists(stuck));
    EXPECT_FALSE(Exists(plain));
    EXPECT_EQ(QStringList{QFile::decodeName(stuck)}, IndexedPaths());

    // Offered again by the next pass, and kept again.
    removed.clear();
    index->RemoveFile(&removed);
    EXPECT_TRUE(removed.isEmpty());
    EXPECT_EQ(QStringList{QFile::decodeName(stuck)}, IndexedPaths());
}

// Each row breaks a different condition for deletion: location, file extension, symbolic link, a
// path that climbs out with "..", and a folder named like a recording. With the good recording
// that makes six rows, fewer than a batch, so a single pass reaches all that qualify.
TEST_F(StorageRecycling, OnlyRecordingsInsideARecordsFolderAreDeleted)
{
    const QString disk = MakeDisk("a");
    const QString outside = MakeDisk("outside");
    SetDisks({disk});
    CStorageManager* index = CStorageManager::Instance();
    // Rows an edited index could hold; every file lies on or is reached through the disk.
    const QByteArray notes = WriteFile(disk, "notes.h264", 4096);
    const QByteArray text = WriteFile(disk + "/Records/1", "clip.txt", 4096);
    const QByteArray secret = WriteFile(outside, "secret.h264", 4096);
    QDir().mkpath(disk + "/Records/2");
    const QByteArray link = QFile::encodeName(disk + "/Records/2/link.h264");
    // The link sits in the right folder under a valid name, but its target is on another disk.
    // Judging by the path text alone would accept it.
    ASSERT_TRUE(QFile::link(QFile::decodeName(secret), QFile::decodeName(link)));
    // The text begins with the "Records" folder, yet it resolves to the notes file beside it. A
    // plain prefix check would delete that file.
    const QByteArray escape = QFile::encodeName(disk + "/Records/../notes.h264");
    QDir().mkpath(disk + "/Records/3/folder.h264");
    const QByteArray folder = QFile::encodeName(disk + "/Records/3/folder.h264");
    const QByteArray good = IndexRecording(disk, 0, 900, "good.h264");
    // Times 1000 to 1004 give the rows distinct ages, all newer than the good recording at 900.
    int t = 1000;
    for (const QByteArray& path : {notes, text, link, escape, folder}) {
        ASSERT_TRUE(index->InsertRecord(Row(0, 1, t, t + 1, path))) << path.constData();
        ++t;
    }

    QList<RecordFileRow> removed;
    index->RemoveFile(&removed);
    // The recording goes; a row outside the "Records" folder is not taken;
    // every other row is dropped with its file left alone.
    EXPECT_EQ(QStringList{QFile::decodeName(good)}, PathsOf(removed));
    EXPECT_FALSE(Exists(good));
    // QFileInfo::exists() follows links, so the check on the link passes only while both the link
    // and its target are there. The ".." path needs no check of its own because it names the notes
    // file.
    for (const QByteArray& path : {notes, text, secret, link, folder})
        EXPECT_TRUE(QFileInfo(QFile::decodeName(path)).exists()) << path.constData();
    EXPECT_EQ(QStringList{QFile::decodeName(notes)}, IndexedPaths());
}

// The location must be part of choosing the batch, not a filter applied to it afterwards.
// Otherwise these older rows would fill each batch, none could be deleted, and the real recording
// would never be reached.
TEST_F(StorageRecycling, RecordingsOutsideTheRecordsFolderStayListedAndTakeNoPlaceOfTheBatch)
{
    const QString disk = MakeDisk("a");
    SetDisks({disk});
    CStorageManager* index = CStorageManager::Instance();
    // Ten older recordings that lie on the disk beside its "Records" folder.
    QStringList beside;
    // Exactly one full batch, with times from 100 up, all older than the recording at 1000.
    for (int i = 0; i < CStorageManager::kRecycleBatch; ++i) {
        const QByteArray path = WriteFile(disk + "/export", QString("old%1.h264").arg(i), 2048);
        ASSERT_TRUE(index->InsertRecord(Row(0, 1, 100 + i, 101 + i, path)));
        beside << QFile::decodeName(path);
    }
    const QByteArray recording = IndexRecording(disk, 0, 1000, "r.h264");

    QList<RecordFileRow> removed;
    index->RemoveFile(&removed);
    EXPECT_EQ(QStringList{QFile::decodeName(recording)}, PathsOf(removed)) << "recycling makes progress";
    EXPECT_FALSE(Exists(recording));
    EXPECT_EQ(beside, IndexedPaths()) << "the recordings beside stay listed";
    for (const QString& path : beside)
        EXPECT_TRUE(QFileInfo::exists(path)) << path.toStdString();
}

// Pasted into a query, the quote in the folder name would end the text literal and the rest would
// make the condition true for any row. The older file on the other disk would then be taken as
// well.
TEST_F(StorageRecycling, DiskTextsAreBoundValuesNotSql)
{
    const QString tricky = MakeDisk("x' OR '1'='1");
    const QString other = MakeDisk("other");
    SetDisks({tricky, other});
    const QByteArray kept = IndexRecording(other, 0, 1000, "kept.h264");
    const QByteArray mine = IndexRecording(tricky, 0, 1001, "mine.h264");
    // Only the oddly named disk stays configured, so the row at 1000 must be passed over although
    // it is the oldest.
    SetDisks({tricky});

    QList<RecordFileRow> removed;
    CStorageManager::Instance()->RemoveFile(&removed);
    EXPECT_EQ(QStringList{QFile::decodeName(mine)}, PathsOf(removed));
    EXPECT_TRUE(Exists(kept));
    EXPECT_EQ(QStringList{QFile::decodeName(kept)}, IndexedPaths());
}

// With no disk configured, there is no folder in which deleting is allowed, so a pass only trims
// the index: ten rows go and the files still present stay.
TEST_F(StorageRecycling, WithoutDisksTheOldestRowsOfAllDrivesGoAndNoFileIsDeleted)
{
    const QString disk = MakeDisk("a");
    SetDisks({disk});
    QList<QByteArray> files;
    for (int i = 0; i < 11; ++i)
        files << IndexRecording(disk, 0, 1000 + i, QString("r%1.h264").arg(i));
    ASSERT_TRUE(QFile::remove(QFile::decodeName(files[0])));
    SetDisks({});

    QList<RecordFileRow> removed;
    CStorageManager::Instance()->RemoveFile(&removed);
    // Only the row of the file already gone counts as recycled.
    EXPECT_EQ(QStringList{QFile::decodeName(files[0])}, PathsOf(removed));
    // Files 1 to 9 lost their rows but not their data. File 10 is the eleventh row, beyond the
    // batch, and keeps both.
    for (int i = 1; i < 11; ++i)
        EXPECT_TRUE(Exists(files[i])) << i;
    EXPECT_EQ(QStringList{QFile::decodeName(files[10])}, IndexedPaths());
}

}  // namespace
