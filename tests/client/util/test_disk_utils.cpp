/*
 * Checks folder creation, free space figures and the mapping of a recording path to its drive.
 * Most checks run on real temporary folders and compare with what statvfs or QStorageInfo report.
 * The margin test instead installs its own disk space query to get exact numbers. That query is
 * shared by the whole process, so a test that sets it has to clear it before it ends.
 */
#include <gtest/gtest.h>

#include <sys/statvfs.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <QTemporaryDir>

#include "DiskSpace.h"
#include "DiskUtils.h"

TEST(MakeDirPath, CreatesEveryMissingLevel)
{
    QTemporaryDir root;
    const QString deep = root.filePath("a/b/c");
    ASSERT_FALSE(QFileInfo::exists(root.filePath("a")));
    EXPECT_TRUE(MakeDirPath(deep.toLocal8Bit().constData()));
    EXPECT_TRUE(QFileInfo(root.filePath("a")).isDir());
    EXPECT_TRUE(QFileInfo(root.filePath("a/b")).isDir());
    EXPECT_TRUE(QFileInfo(deep).isDir());

    // An existing path: nothing to create, still true. Backslashes separate too.
    EXPECT_TRUE(MakeDirPath((deep + "/").toLocal8Bit().constData()));
    EXPECT_TRUE(MakeDirPath((root.path() + "\\x\\y").toLocal8Bit().constData()));
    EXPECT_TRUE(QFileInfo(root.filePath("x/y")).isDir());
}

TEST(MakeDirPath, FailsWhenALevelCannotBeCreated)
{
    QTemporaryDir root;
    QFile blocker(root.filePath("file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // A regular file stands where a folder is needed, so the level below it cannot be made, even
    // by root.
    EXPECT_FALSE(MakeDirPath(root.filePath("file/below").toLocal8Bit().constData()));
    EXPECT_FALSE(MakeDirPath(""));
}

TEST(DiskSpace, AgreesWithStatvfs)
{
    QTemporaryDir root;
    const QByteArray path = root.path().toLocal8Bit();
    struct statvfs fs {};
    ASSERT_EQ(0, statvfs(path.constData(), &fs));

    // Starting at 1 makes the zero expected for the unknown unit 7 a value that was really
    // written.
    uint32_t gib = 1, mib = 1, other = 1;
    ASSERT_TRUE(GetDiskSpace(&gib, path.constData(), 0));
    ASSERT_TRUE(GetDiskSpace(&mib, path.constData(), 1));
    ASSERT_TRUE(GetDiskSpace(&other, path.constData(), 7));
    // Unit 0 gives the total size in GiB, while unit 1 below gives the free space in MiB; they
    // differ in more than scale.
    EXPECT_EQ(uint32_t((uint64_t(fs.f_blocks) * fs.f_frsize) >> 30), gib);
    // Free space can move a little between the two reads.
    const uint64_t expectedMib = (uint64_t(fs.f_bfree) * fs.f_frsize) >> 20;
    EXPECT_NEAR(double(expectedMib), double(mib), 64.0);
    EXPECT_EQ(0u, other);

    // A folder that does not exist yet is measured on its nearest ancestor.
    uint32_t missing = 0;
    EXPECT_TRUE(GetDiskSpace(&missing, root.filePath("not/yet").toLocal8Bit().constData(), 1));
    EXPECT_NEAR(double(expectedMib), double(missing), 64.0);

    EXPECT_NEAR(double(expectedMib) - 100.0, double(GetDiskFreeMargin(root.path(), 100)), 64.0);
}

TEST(DiskSpace, MarginIsNegativeWhenReserveExceedsFreeSpace)
{
    // The stub reports 300 MiB free: 300 - 5000 = -4700 and 300 - 100 = 200. The margin must be
    // signed, since callers see a missed reserve as a negative number.
    platform::SetDiskSpaceQuery([](const std::string&, platform::DiskSpace* out) {
        out->totalBytes = uint64_t(8) << 30;
        out->freeBytes = uint64_t(300) << 20;
        return true;
    });
    EXPECT_EQ(-4700, GetDiskFreeMargin("/records", 5000));
    EXPECT_EQ(200, GetDiskFreeMargin("/records", 100));

    platform::SetDiskSpaceQuery([](const std::string&, platform::DiskSpace*) { return false; });
    // A failed query must overwrite the 5 with 0, so no stale figure passes for free space.
    uint32_t out = 5;
    EXPECT_FALSE(GetDiskSpace(&out, "/records", 1));
    EXPECT_EQ(0u, out);
    EXPECT_EQ(-10, GetDiskFreeMargin("/records", 10));  // unreadable counts as 0 free
    // The stub would otherwise outlive this test and make later space queries fail.
    platform::SetDiskSpaceQuery(nullptr);
}

TEST(TextBeforeColon, DriveIsTheLongestRecordDiskHoldingThePath)
{
    // "/mnt/disk1" is a text prefix of "/mnt/disk10" and also the parent of "inner", so a match
    // has to end at a path separator and the longest one wins. The trailing slash of the second
    // entry is not part of the result.
    const QStringList disks = {"/mnt/disk1", "/mnt/disk10/", "/mnt/disk1/inner"};
    EXPECT_EQ("/mnt/disk1", TextBeforeColon("/mnt/disk1/Records/3/20260101120000000.h264", disks));
    EXPECT_EQ("/mnt/disk10", TextBeforeColon("/mnt/disk10/Records/1/x.h264", disks));
    EXPECT_EQ("/mnt/disk1/inner", TextBeforeColon("/mnt/disk1/inner/Records/x.h264", disks));
    EXPECT_EQ("/mnt/disk1", TextBeforeColon("/mnt/disk1", disks));
}

TEST(TextBeforeColon, OtherwiseTheMountPoint)
{
    QTemporaryDir root;
    const QString expected = QStorageInfo(root.path()).rootPath();
    EXPECT_EQ(expected, TextBeforeColon(root.filePath("Records/1/a.h264"), {"/elsewhere"}));
    EXPECT_EQ(QStringLiteral("/"), TextBeforeColon("/", {}));
}
