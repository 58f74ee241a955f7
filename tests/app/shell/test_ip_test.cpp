// The latency tester pings its hosts in address order through the library
// and ends when none is left.
#include <QSignalSpy>

#include "BridgeTestSupport.h"
#include "IPTest.h"

TEST_F(BridgeTest, LatencyTesterReportsTwoHostsInAddressOrderThenEnds)
{
    CIPTest* tester = CIPTest::instance();
    QSignalSpy delays(tester, &CIPTest::IPDelay);
    tester->addHost(QStringLiteral("127.0.0.2"), QStringLiteral("SER2_000000000002"));
    tester->addHost(QStringLiteral("127.0.0.1"), QStringLiteral("SER1_000000000001"));
    client->startIPTest();
    ASSERT_TRUE(WaitUntil([&] { return tester->isFinished() && delays.count() == 2; }, 5000));
    EXPECT_FALSE(tester->isTesting());
    EXPECT_EQ(tester->pendingHosts(), 0);
    EXPECT_EQ(delays.at(0).at(2).toString(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(delays.at(0).at(1).toString(), QStringLiteral("SER1_000000000001"));
    EXPECT_EQ(delays.at(1).at(2).toString(), QStringLiteral("127.0.0.2"));
    EXPECT_EQ(delays.at(1).at(1).toString(), QStringLiteral("SER2_000000000002"));
    for (const QList<QVariant>& args : delays) {
        const int delay = args.at(0).toInt();
        EXPECT_TRUE(delay == 0 || delay == -1) << delay;
    }
    // The results reach the bridge on the GUI thread.
    WaitUntil([] { return false; }, 20);
    EXPECT_EQ(recorder->offGuiThread, 0);

    // A later start tests only the hosts added since.
    delays.clear();
    tester->addHost(QStringLiteral("127.0.0.3"), QStringLiteral("SER3_000000000003"));
    client->startIPTest();
    ASSERT_TRUE(WaitUntil([&] { return tester->isFinished() && delays.count() == 1; }, 5000));
    EXPECT_EQ(delays.first().at(2).toString(), QStringLiteral("127.0.0.3"));
}

TEST_F(BridgeTest, LatencyTesterWithoutHostsEndsAtOnce)
{
    CIPTest* tester = CIPTest::instance();
    QSignalSpy delays(tester, &CIPTest::IPDelay);
    client->startIPTest();
    ASSERT_TRUE(WaitUntil([&] { return tester->isFinished(); }, 2000));
    EXPECT_EQ(delays.count(), 0);
}

// Hosts arrive from the LAN search while the tester runs; the search
// itself stops the tester and forgets what was left.
TEST_F(BridgeTest, HostsAddedWhileTestingAndClearedBySearch)
{
    CIPTest* tester = CIPTest::instance();
    QSignalSpy delays(tester, &CIPTest::IPDelay);
    for (int i = 1; i <= 4; ++i)
        tester->addHost(QStringLiteral("127.0.1.%1").arg(i), QString::number(i));
    client->startIPTest();
    for (int i = 5; i <= 40; ++i)
        tester->addHost(QStringLiteral("127.0.1.%1").arg(i), QString::number(i));
    client->searchDevice(100);
    EXPECT_FALSE(tester->isRunning());
    EXPECT_EQ(tester->pendingHosts(), 0);
    EXPECT_LT(delays.count(), 40);
    EXPECT_EQ(client->lanSearchModel()->rowCount(), 0);
    EXPECT_EQ(client->lanSearchModel()->columnCount(), 5);
}
