// The operating-system services: CPU times from a /proc/stat file, the
// mounted volumes and detached program starts.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "CpuTimes.h"
#include "ProgramRunner.h"
#include "TestSupport.h"
#include "Volumes.h"

TEST(CpuTimes, ReadsTheMachineLineOfAStatFile)
{
    QTemporaryDir dir;
    const QString stat = dir.filePath("stat");
    // guest fields (9, 10) are part of user and nice and must not count twice.
    ASSERT_TRUE(ReplaceFileContent(stat, "cpu  100 20 30 400 50 6 7 8 90 10\ncpu0 1 2 3 4 5 6 7 8 0 0\nintr 5\n"));
    platform::CpuTimes t;
    // Idle is 400 + 50 = 450, and the total is the first eight fields, 100 + 20 + 30 + 400 + 50 +
    // 6 + 7 + 8 = 621. Counting the guest fields as well would give 721.
    ASSERT_TRUE(platform::ReadCpuTimes(&t, stat.toStdString()));
    EXPECT_EQ(t.idle, 450u);
    EXPECT_EQ(t.total, 621u);

    // An old kernel's four fields.
    ASSERT_TRUE(ReplaceFileContent(stat, "cpu 10 0 10 80\n"));
    ASSERT_TRUE(platform::ReadCpuTimes(&t, stat.toStdString()));
    EXPECT_EQ(t.idle, 80u);
    EXPECT_EQ(t.total, 100u);

    // An empty file, one with only a per-core line and one without numbers. t still holds the
    // total 100 of the reading before, so the check for 0 shows that a failed read clears it.
    for (const QByteArray& bad : {QByteArray(""), QByteArray("cpu0 1 2 3 4\n"), QByteArray("cpu  x y\n")}) {
        ASSERT_TRUE(ReplaceFileContent(stat, bad));
        EXPECT_FALSE(platform::ReadCpuTimes(&t, stat.toStdString())) << bad.constData();
        EXPECT_EQ(t.total, 0u);
    }
    EXPECT_FALSE(platform::ReadCpuTimes(&t, dir.filePath("missing").toStdString()));
    EXPECT_TRUE(platform::ReadCpuTimes(&t)) << "the machine's own /proc/stat";
    EXPECT_GT(t.total, 0u);
}

TEST(CpuTimes, LoadBetweenTwoReadings)
{
    // The pairs are {idle, total}. The load is the part of the elapsed total that was not idle, in
    // whole percent; it is 0 when the total stands still or a counter runs backwards.
    struct Case {
        platform::CpuTimes before, after;
        int load;
    } cases[] = {
        {{100, 200}, {175, 300}, 25},   // 75 of 100 idle
        {{0, 0}, {1, 3}, 66},           // 66.67 truncated
        {{0, 0}, {0, 50}, 100},
        {{10, 10}, {60, 60}, 0},
        {{5, 5}, {5, 5}, 0},            // no time passed
        {{9, 9}, {5, 20}, 0},           // counters that went back
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::CpuLoadPercent(c.before, c.after), c.load)
            << c.before.idle << "/" << c.before.total << " -> " << c.after.idle << "/" << c.after.total;
}

TEST(Volumes, RealListHoldsWritableFoldersAndALister)
{
    for (const platform::MountedVolume& v : platform::MountedVolumes()) {
        EXPECT_TRUE(v.root.endsWith('/')) << qPrintable(v.root);
        EXPECT_TRUE(QFileInfo(v.root).isDir()) << qPrintable(v.root);
        if (v.root == QStringLiteral("/")) {
            EXPECT_TRUE(v.system);
        }
    }
    platform::SetVolumeLister([] { return QList<platform::MountedVolume>{{"/x/", false}}; });
    const QList<platform::MountedVolume> listed = platform::MountedVolumes();
    // The real lister is put back before the first fatal check, since an early return would leave
    // the replacement in place for later tests.
    platform::SetVolumeLister({});
    ASSERT_EQ(listed.size(), 1);
    EXPECT_EQ(listed[0].root, QStringLiteral("/x/"));
}

TEST(ProgramRunner, StartsDetachedWithoutAShellAndRestartsThroughTheRunner)
{
    QTemporaryDir dir;
    // A shell would split this name at the semicolon and the spaces. The file appears under it
    // only if the name reaches touch as a single argument.
    const QString mark = dir.filePath("started; no shell");
    ASSERT_TRUE(platform::StartDetached("/bin/touch", {mark}));
    EXPECT_TRUE(WaitUntil([&] { return QFile::exists(mark); }));
    EXPECT_FALSE(platform::StartDetached(dir.filePath("no-such-program"), {}));

    QString program;
    // Starts non-empty, so the check for an empty list also shows that the runner was called.
    QStringList arguments{"unset"};
    platform::SetProgramRunner([&](const QString& p, const QStringList& a) {
        program = p;
        arguments = a;
        return true;
    });
    EXPECT_TRUE(platform::RestartProgram());
    // The runner captures local variables by reference, so it has to be removed before they go out
    // of scope.
    platform::SetProgramRunner({});
    EXPECT_EQ(program, QCoreApplication::applicationFilePath());
    EXPECT_TRUE(arguments.isEmpty());
}
