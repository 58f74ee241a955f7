#pragma once
// The latency tester: pings the hosts of the rows found by the LAN search
// one after another, smallest address text first, and reports each answer
// with the row's identifier. A row is its device identifier: two rows at one
// address (two devices behind it on other ports) are two entries, each
// tested and answered.

#include <QString>
#include <QThread>

#include <atomic>
#include <mutex>
#include <set>
#include <utility>

class CIPTest : public QThread {
    Q_OBJECT
public:
    // The one tester, created (without parent) on first use.
    static CIPTest* instance();
    // Stops and deletes the tester; a later instance() makes a new one.
    static void destroyInstance();

    ~CIPTest() override;

    // Inserts or replaces the entry of a row: its device identifier text and
    // the address text to ping.
    void addHost(const QString& host, const QString& identifier);
    // Forgets every host still to test.
    void clearHosts();
    int pendingHosts() const;

    // Sets the run flag and starts the thread (a running tester keeps running).
    void startTest();
    // Clears the run flag and waits for the thread.
    void stopTest();
    bool isTesting() const { return m_run.load(); }

signals:
    void IPDelay(int nDelay, QString id, QString host);

protected:
    void run() override;

private:
    CIPTest() = default;
    // Waits for the thread; reading the loop's end flag afterwards also
    // orders its last writes before what the caller does next.
    void join();

    std::atomic<bool> m_run{false};
    std::atomic<bool> m_loopEnded{true};
    // (host address text, identifier text), one per identifier, in address order.
    using Entry = std::pair<QString, QString>;
    std::set<Entry> m_hosts;
    mutable std::mutex m_lock;  // guards m_hosts (a lock the thread sanitizer sees)
};
