// The main window's reader threads on real threads: the CPU load from canned
// /proc/stat files, the record-state questions through the real library, the
// record-partition probe over test volumes, and the restart token.
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <vector>

#include "BridgeTestSupport.h"
#include "CRecordStateReader.h"
#include "CSysInfoReader.h"
#include "RecordPartitions.h"
#include "RestartToken.h"
#include "Volumes.h"

// ---- CPU load -----------------------------------------------------------------

TEST(CpuLoad, ComputedExactlyFromTwoSnapshots)
{
    QTemporaryDir dir;
    const QString stat = dir.filePath("stat");
    ASSERT_TRUE(ReplaceFileContent(stat, "cpu  1000 0 500 8000 500 0 0 0 0 0\n"));
    // The callable given to sample() runs between the two readings, so the test swaps the file
    // there and needs no real waiting.
    CpuLoadSampler sampler(stat.toStdString());
    // Between the readings: 300 user, 100 system, 550 idle, 50 iowait.
    const int load = sampler.sample([&] { ReplaceFileContent(stat, "cpu  1300 0 600 8550 550 0 0 0 0 0\n"); });
    // The times grow by 1000 in total, 600 of them idle or iowait, which leaves 400 busy: 40
    // percent. In the sample after this one 875 of 1000 are busy, and 87.5 is expected as 87, so
    // the fraction is cut off and not rounded.
    EXPECT_EQ(load, 40);

    // The second reading is the next sample's first: 1000 more, 125 idle.
    EXPECT_EQ(sampler.sample([&] { ReplaceFileContent(stat, "cpu  2175 0 600 8675 550 0 0 0 0 0\n"); }), 87);

    EXPECT_EQ(sampler.sample([&] { QFile::remove(stat); }), -1) << "second reading fails";
    // The file is still gone and the callable does nothing, so the figures of an earlier good
    // reading must not stand in for the missing one.
    EXPECT_EQ(sampler.sample([] {}), -1) << "first reading fails";
}

TEST(CpuLoad, ReaderReportsAboutEveryTwoSecondsAndStopsAtOnce)
{
    QTemporaryDir dir;
    const QString stat = dir.filePath("stat");
    // The file stays as it is, so the total between two readings grows by 0; that has to give a
    // load of 0 and neither a division by zero nor the error value -1.
    ASSERT_TRUE(ReplaceFileContent(stat, "cpu  10 0 10 80\n"));
    CSysInfoReader reader(nullptr, stat.toStdString());
    // The values arrive queued on this thread, as they reach the main window.
    QObject receiver;
    std::vector<int> values;
    QObject::connect(&reader, &CSysInfoReader::cpuPercent, &receiver, [&](int v) { values.push_back(v); });
    QElapsedTimer clock;
    clock.start();
    reader.startReading();
    ASSERT_TRUE(WaitUntil([&] { return values.size() >= 2; }, 6000));
    // The second value is due after sampling, pause and sampling again, about 3000 ms; 100 ms are
    // left for timer tolerance.
    EXPECT_GE(clock.elapsed(), 2900) << "one second sampling, one second pause";
    EXPECT_EQ(values[0], 0) << "unchanged times: no load";

    QFile::remove(stat);
    ASSERT_TRUE(WaitUntil([&] { return values.back() == -1; }, 6000));

    QElapsedTimer stopping;
    stopping.start();
    reader.stopReading();
    // Less than the one second of a sampling or a pause, so the stop has to interrupt the reader's
    // wait and not sit it out.
    EXPECT_LT(stopping.elapsed(), 500);
    EXPECT_TRUE(reader.isFinished());

    // Made without a path, this reader is checked only for a plausible percentage, as the real
    // load is not known beforehand.
    CSysInfoReader machine;
    std::vector<int> real;
    QObject::connect(&machine, &CSysInfoReader::cpuPercent, &receiver, [&](int v) { real.push_back(v); });
    machine.startReading();
    ASSERT_TRUE(WaitUntil([&] { return !real.empty(); }, 4000));
    machine.stopReading();
    EXPECT_GE(real[0], 0);
    EXPECT_LE(real[0], 100);
}

// ---- Record state ---------------------------------------------------------------

TEST_F(BridgeTest, RecordReaderAsksTheShownWindowsEveryThreeSeconds)
{
    ASSERT_EQ(client->userLogin(QStringLiteral("admin"), QString::fromLatin1(kTestAdminPassword), 0), 1);
    // Forty windows cover both ranges the reader chooses between: 0 to 35 for the grid and 36 to
    // 39 for the round robin. The handles are made-up numbers, as no picture is shown here.
    for (int wnd = 0; wnd < 40; ++wnd)
        Tessel_Client_CreatePlayWindow(wnd, uintptr_t(0x1000 + wnd), 0);

    std::vector<std::pair<int, qint64>> asked;   // window, ms since start
    QElapsedTimer clock;
    QObject::connect(client, &CClient::updateRecordState, client,
            [&](long, int, int wnd, int) { asked.emplace_back(wnd, clock.elapsed()); });
    // Counts the questions per window from `from` up to but not including `to`; callers add 1 to
    // the time of the last question so that it is still counted.
    auto windowsAsked = [&](qint64 from, qint64 to) {
        std::map<int, int> counts;
        for (const auto& a : asked)
            if (a.second >= from && a.second < to)
                ++counts[a.first];
        return counts;
    };

    // The flag decides which windows a pass asks, so it is set before the reader starts its first
    // pass.
    g_roundRobinActive = false;
    CRecordStateReader reader;
    clock.start();
    reader.startReading();
    ASSERT_TRUE(WaitUntil([&] { return asked.size() >= 36; }, 3000));
    const qint64 firstPass = asked.back().second;
    std::map<int, int> grid = windowsAsked(0, firstPass + 1);
    // Thirty-six different windows with 0 as the lowest and 35 as the highest can only be the
    // whole range without a gap.
    ASSERT_EQ(grid.size(), 36u);
    EXPECT_EQ(grid.begin()->first, 0);
    EXPECT_EQ(grid.rbegin()->first, 35);
    for (const auto& w : grid)
        EXPECT_EQ(w.second, 1) << "window " << w.first;

    g_roundRobinActive = true;
    // The flag changes while the reader waits for its next pass, so the limit has to cover the
    // rest of the three seconds.
    ASSERT_TRUE(WaitUntil([&] { return asked.size() >= 40; }, 4500));
    WaitUntil([] { return false; }, 300);   // the rest of the pass
    g_roundRobinActive = false;
    // Exactly four more questions: the round-robin pass asks its own windows in place of the
    // grid's, not in addition to them.
    ASSERT_EQ(asked.size(), 40u);
    // Entry 36 is the first question of the second pass, so this measures from the start of one
    // pass to the start of the next.
    EXPECT_GE(asked[36].second - asked[0].second, 2900) << "every 3 s";
    std::map<int, int> tour = windowsAsked(asked[36].second, asked.back().second + 1);
    ASSERT_EQ(tour.size(), 4u);
    EXPECT_EQ(tour.begin()->first, 36);
    EXPECT_EQ(tour.rbegin()->first, 39);

    QElapsedTimer stopping;
    stopping.start();
    reader.stopReading();
    // The limit allows one whole period of three seconds, so this reader may finish its wait
    // before it ends.
    EXPECT_LT(stopping.elapsed(), 3100);
    EXPECT_TRUE(reader.isFinished());
}

// ---- Record partitions -----------------------------------------------------------

class PartitionProbe : public ::testing::Test {
protected:
    void TearDown() override { platform::SetVolumeLister({}); }
    void Volumes(const QList<platform::MountedVolume>& volumes)
    {
        // The lister keeps its own copy of the list, because callers pass temporaries that are
        // gone by the time the probe asks for the volumes.
        platform::SetVolumeLister([volumes] { return volumes; });
    }
    // Makes a folder that plays a mounted volume and returns its path with a closing slash, the
    // form in which the probe is expected to report partitions.
    QString Root(const char* name)
    {
        const QString path = disks.filePath(name);
        QDir().mkpath(path);
        return path + '/';
    }
    TempHome home;
    QTemporaryDir disks;
};

TEST_F(PartitionProbe, LeavesOutTheSystemVolumeAndVolumesThatHoldTheProbeFolder)
{
    const QString system = Root("system"), taken = Root("taken"), first = Root("first"), second = Root("second");
    ASSERT_TRUE(QDir().mkdir(taken + "halvextest"));
    QFile marker(taken + "halvextest/keep");
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    marker.close();
    // The last volume is given without its closing slash, yet is expected with one in the result.
    Volumes({{system, true}, {first, false}, {taken, false}, {second.chopped(1), false}});

    // An entry is there beforehand to show that the probe appends to the list and does not replace
    // it.
    QStringList partitions{"kept"};
    FindRecordPartitions(&partitions);
    EXPECT_EQ(partitions, QStringList({"kept", first, second}));
    EXPECT_TRUE(QFile::exists(taken + "halvextest/keep")) << "an existing folder stays";
    EXPECT_FALSE(QFileInfo::exists(first + "halvextest"));
    EXPECT_FALSE(QFileInfo::exists(system + "halvextest")) << "the system volume is never probed";
}

TEST_F(PartitionProbe, OnlyTheSystemVolumeOffersTheApplicationDirectory)
{
    const QString appDir = QDir::cleanPath(home.path()) + '/';
    // A system volume alone and no volumes at all must both fall back to the application
    // directory, which is the test's home here.
    for (const QList<platform::MountedVolume>& volumes :
         {QList<platform::MountedVolume>{{Root("system"), true}}, QList<platform::MountedVolume>{}}) {
        Volumes(volumes);
        QStringList partitions;
        FindRecordPartitions(&partitions);
        EXPECT_EQ(partitions, QStringList{appDir});
        EXPECT_FALSE(QFileInfo::exists(appDir + "halvextest"));
    }

    // No volume can be written to and the application directory holds the
    // probe folder already: nothing is offered.
    const QString missing = disks.filePath("not-mounted") + '/';
    Volumes({{Root("system"), true}, {missing, false}});
    ASSERT_TRUE(QDir().mkdir(appDir + "halvextest"));
    QStringList partitions;
    FindRecordPartitions(&partitions);
    EXPECT_TRUE(partitions.isEmpty());
    EXPECT_TRUE(QFileInfo(appDir + "halvextest").isDir());
}

// ---- Restart token -----------------------------------------------------------------

TEST(RestartTokenFile, WrittenPrivateAndConsumedOnce)
{
    TempHome home;
    const QDateTime written(QDate(2026, 3, 4), QTime(3, 0, 0));
    // The name holds a non-ASCII letter and a line break followed by "user=x". The token is made
    // of key=value lines, so a name written raw would add a second user line; it must come back
    // unchanged.
    const QString name = QString::fromUtf8("op\xc3\xa9rateur\nuser=x");
    ASSERT_TRUE(RestartToken::write(name, written));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(RestartToken::filePath()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    QString user;
    // The time of consumption is passed in, so age can be tested without waiting.
    EXPECT_TRUE(RestartToken::consume(&user, written.addSecs(20)));
    EXPECT_EQ(user, name);
    EXPECT_FALSE(QFile::exists(RestartToken::filePath()));
    EXPECT_FALSE(RestartToken::consume(&user, written.addSecs(21))) << "one shot";
}

TEST(RestartTokenFile, RefusedWhenStaleForeignOrDamagedAndRemovedAnyway)
{
    TempHome home;
    const QDateTime written(QDate(2026, 3, 4), QTime(3, 0, 0));
    // `spoil` runs between writing and consuming. Rows that damage the file are consumed after 5
    // seconds, so age is not what refuses them; the two rows about age leave the file alone.
    struct Case {
        const char* what;
        QDateTime consumedAt;
        std::function<void()> spoil;
    } cases[] = {
        {"older than its lifetime", written.addSecs(RestartToken::kLifetimeSecs + 1), [] {}},
        {"from the future", written.addSecs(-3600), [] {}},
        {"readable by others", written.addSecs(5),
         [] { ::chmod(QFile::encodeName(RestartToken::filePath()).constData(), 0644); }},
        {"no user", written.addSecs(5), [&] { ReplaceFileContent(RestartToken::filePath(), "written=1772593200\n"); }},
        {"no time", written.addSecs(5), [&] { ReplaceFileContent(RestartToken::filePath(), "user=admin\n"); }},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(RestartToken::write(QStringLiteral("admin"), written));
        c.spoil();
        // A refused token must leave the caller's string as it was, which an empty starting value
        // could not show.
        QString user = QStringLiteral("untouched");
        EXPECT_FALSE(RestartToken::consume(&user, c.consumedAt)) << c.what;
        EXPECT_EQ(user, QStringLiteral("untouched")) << c.what;
        EXPECT_FALSE(QFile::exists(RestartToken::filePath())) << c.what;
    }

    // A symbolic link in place of the token is no token, and its target stays.
    const QString target = home.file("elsewhere");
    ASSERT_TRUE(ReplaceFileContent(target, "user=admin\nwritten=1772593200\n"));
    // The link can be made only because the refusals above removed the token; QFile::link fails
    // where a file already exists.
    ASSERT_TRUE(QFile::link(target, RestartToken::filePath()));
    QString user;
    EXPECT_FALSE(RestartToken::consume(&user, written.addSecs(5)));
    EXPECT_TRUE(QFile::exists(target));
    // Asks about the link itself; exists() would follow it to its target.
    EXPECT_FALSE(QFileInfo(RestartToken::filePath()).isSymLink());
}

TEST(RestartTokenFile, UnwritableHomeLeavesNothingBehind)
{
    QTemporaryDir dir;
    ASSERT_TRUE(ReplaceFileContent(dir.filePath("file"), "x"));
    const QByteArray previous = qgetenv("HALVEX_HOME");
    // The home lies below a regular file, so it cannot be created, whatever the rights of the user
    // running the test.
    qputenv("HALVEX_HOME", dir.filePath("file/home").toUtf8());
    EXPECT_FALSE(RestartToken::write(QStringLiteral("admin")));
    QString user;
    EXPECT_FALSE(RestartToken::consume(&user));
    qputenv("HALVEX_HOME", previous);
}
