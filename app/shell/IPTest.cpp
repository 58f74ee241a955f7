#include "IPTest.h"

#include "EmitAcrossThreads.h"
#include "TesselClient.h"

#include <iterator>

namespace {
CIPTest* g_ipTest = nullptr;
}

CIPTest* CIPTest::instance()
{
    if (!g_ipTest)
        g_ipTest = new CIPTest();
    return g_ipTest;
}

void CIPTest::destroyInstance()
{
    delete g_ipTest;
    g_ipTest = nullptr;
}

CIPTest::~CIPTest()
{
    m_run = false;
    join();
}

void CIPTest::join()
{
    wait();
    while (!m_loopEnded.load(std::memory_order_acquire) && isRunning())
        wait(10);
}

void CIPTest::addHost(const QString& host, const QString& identifier)
{
    std::lock_guard<std::mutex> locker(m_lock);
    // A row found again at another address is tested there only.
    for (auto it = m_hosts.begin(); it != m_hosts.end();)
        it = it->second == identifier ? m_hosts.erase(it) : std::next(it);
    m_hosts.insert({host, identifier});
}

void CIPTest::clearHosts()
{
    std::lock_guard<std::mutex> locker(m_lock);
    m_hosts.clear();
}

int CIPTest::pendingHosts() const
{
    std::lock_guard<std::mutex> locker(m_lock);
    return int(m_hosts.size());
}

void CIPTest::startTest()
{
    if (isRunning() && m_run)
        return;
    join();  // a thread that just left its loop is joined before the restart
    m_run = true;
    m_loopEnded = false;
    start();
}

void CIPTest::stopTest()
{
    m_run = false;
    join();
}

void CIPTest::run()
{
    while (m_run) {
        QString host;
        QString identifier;
        {
            // The GUI thread adds hosts while this thread runs: the first
            // entry is copied under the lock, the ping runs without it.
            std::lock_guard<std::mutex> locker(m_lock);
            // Leaving is decided under the lock: a host added after this
            // finds the thread no longer testing, so startTest starts it anew.
            if (m_hosts.empty()) {
                m_run = false;
                break;
            }
            host = m_hosts.begin()->first;
            identifier = m_hosts.begin()->second;
        }
        const int delay = Tessel_Client_TestIP(host.toLatin1().constData());
        emitAcrossThreads(this, &CIPTest::IPDelay, delay, identifier, host);
        std::lock_guard<std::mutex> locker(m_lock);
        m_hosts.erase({host, identifier});
    }
    m_run = false;
    m_loopEnded.store(true, std::memory_order_release);
}
