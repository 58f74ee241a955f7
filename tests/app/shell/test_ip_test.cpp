// The latency tester pings its hosts in address order through the library
// and ends when none is left.
#include <QSignalSpy>

#include "BridgeTestSupport.h"
#include "IPTest.h"

namespace {

// The tester's reports as they reach the GUI thread (queued).
struct DelayLog : QObject {
    explicit DelayLog(CIPTest* tester)
    {
        connect(tester, &CIPTest::IPDelay, this, [this](int delay, QString id, QString host) {
            reports.append({delay, id, host});
        });
    }
    struct Report {
        int delay;
        QString id;
        QString host;
    };
    QList<Report> reports;
};

}  // namespace

TEST_F(BridgeTest, LatencyTesterReportsTwoHostsInAddressOrderThenEnds)
{
    CIPTest* tester = CIPTest::instance();
    DelayLog log(tester);
    QList<DelayLog::Report>& delays = log.reports;
    tester->addHost(QStringLiteral("127.0.0.2"), QStringLiteral("SER2_000000000002"));
    tester->addHost(QStringLiteral("127.0.0.1"), QStringLiteral("SER1_000000000001"));
    client->startIPTest();
    ASSERT_TRUE(WaitUntil([&] { return tester->isFinished() && delays.size() == 2; }, 5000));
    EXPECT_FALSE(tester->isTesting());
    EXPECT_EQ(tester->pendingHosts(), 0);
    EXPECT_EQ(delays.at(0).host, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(delays.at(0).id, QStringLiteral("SER1_000000000001"));
    EXPECT_EQ(delays.at(1).host, QStringLiteral("127.0.0.2"));
    EXPECT_EQ(delays.at(1).id, QStringLiteral("SER2_000000000002"));
    for (const DelayLog::Report& report : delays) {
        const int delay = report.delay;
        EXPECT_TRUE(delay == 0 || delay == -1) << delay;
    }
    // A later start tests only the hosts added since.
    delays.clear();
    tester->addHost(QStringLiteral("127.0.0.3"), QStringLiteral("SER3_000000000003"));
    client->startIPTest();
    ASSERT_TRUE(WaitUntil([&] { return tester->isFinished() && delays.size() == 1; }, 5000));
    EXPECT_EQ(delays.first().host, QStringLiteral("127.0.0.3"));
}

// Entries are rows (identifiers): two at one address are both tested; a row
// handed over again at another address is tested there only.
TEST_F(BridgeTest, LatencyTesterTestsEachRowOnce)
{
    CIPTest* tester = CIPTest::instance();
    DelayLog log(tester);
    QList<DelayLog::Report>& delays = log.reports;
    tester->addHost(QStringLiteral("127.0.0.5"), QStringLiteral("PORT1_000000000001"));
    tester->addHost(QStringLiteral("127.0.0.5"), QStringLiteral("PORT2_000000000002"));
    tester->addHost(QStringLiteral("127.0.0.9"), QStringLiteral("MOVED_000000000003"));
    tester->addHost(QStringLiteral("127.0.0.4"), QStringLiteral("MOVED_000000000003"));
    EXPECT_EQ(tester->pendingHosts(), 3);
    client->startIPTest();
    ASSERT_TRUE(WaitUntil([&] { return tester->isFinished() && delays.size() == 3; }, 5000));
    QStringList reported;
    for (const DelayLog::Report& report : delays)
        reported << report.host + QLatin1Char(' ') + report.id;
    EXPECT_EQ(reported, (QStringList{"127.0.0.4 MOVED_000000000003", "127.0.0.5 PORT1_000000000001",
                                     "127.0.0.5 PORT2_000000000002"}));
}

TEST_F(BridgeTest, LatencyTesterWithoutHostsEndsAtOnce)
{
    CIPTest* tester = CIPTest::instance();
    DelayLog log(tester);
    QList<DelayLog::Report>& delays = log.reports;
    client->startIPTest();
    ASSERT_TRUE(WaitUntil([&] { return tester->isFinished(); }, 2000));
    EXPECT_EQ(delays.size(), 0);
}

// Hosts arrive from the LAN search while the tester runs; the search
// itself stops the tester and forgets what was left.
TEST_F(BridgeTest, HostsAddedWhileTestingAndClearedBySearch)
{
    CIPTest* tester = CIPTest::instance();
    DelayLog log(tester);
    QList<DelayLog::Report>& delays = log.reports;
    for (int i = 1; i <= 4; ++i)
        tester->addHost(QStringLiteral("127.0.1.%1").arg(i), QString::number(i));
    client->startIPTest();
    for (int i = 5; i <= 40; ++i)
        tester->addHost(QStringLiteral("127.0.1.%1").arg(i), QString::number(i));
    client->searchDevice(100);
    EXPECT_FALSE(tester->isRunning());
    EXPECT_EQ(tester->pendingHosts(), 0);
    EXPECT_LT(delays.size(), 40);
    EXPECT_EQ(client->lanSearchModel()->rowCount(), 0);
    EXPECT_EQ(client->lanSearchModel()->columnCount(), 5);
}

// Each next host arrives just as the tester has run out of hosts and is
// leaving: every one is still tested.
TEST_F(BridgeTest, AHostAddedWhileTheTesterLeavesIsTested)
{
    CIPTest* tester = CIPTest::instance();
    DelayLog log(tester);
    QList<DelayLog::Report>& delays = log.reports;
    constexpr int kRounds = 60;
    int added = 1;
    QObject::connect(tester, &CIPTest::IPDelay, tester, [&] {
        if (added >= kRounds)
            return;
        ++added;
        tester->addHost(QStringLiteral("127.0.2.%1").arg(added), QString::number(added));
        tester->startTest();
    });
    tester->addHost(QStringLiteral("127.0.2.1"), QStringLiteral("1"));
    tester->startTest();
    EXPECT_TRUE(WaitUntil([&] { return delays.size() == kRounds; }, 60000)) << delays.size() << " of " << kRounds;
    EXPECT_TRUE(WaitUntil([&] { return tester->pendingHosts() == 0; }, 5000));
}
