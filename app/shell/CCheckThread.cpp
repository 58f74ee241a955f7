#include "CCheckThread.h"

#include <QCoreApplication>
#include <QTime>

#include "CClient.h"
#include "OperatorSettings.h"
#include "RestartToken.h"
#include "TesselClient.h"

CheckSchedule g_checkSchedule;

namespace {

CCheckThread* g_checkThread = nullptr;

int MinuteSecondOfDay(const QTime& time)
{
    return time.hour() * 3600 + time.minute() * 60;
}

}  // namespace

void CheckSchedule::load(const QString& operatorIni)
{
    restartDay = OperatorConfig::RebootDay.read(operatorIni);
    restartSecond = OperatorConfig::RebootSecond.read(operatorIni);
    syncOn = OperatorConfig::ClockSync.read(operatorIni);
    syncSecond = OperatorConfig::ClockSyncSecond.read(operatorIni);
}

CCheckThread::Actions CCheckThread::LibraryActions()
{
    Actions a;
    a.clock = platform::SystemLocalTime;
    // The search clears the bridge's search model, which belongs to the GUI
    // thread: the bridge runs it there (the library's search returns at once).
    a.search = [] {
        CClient* client = CClient::instance();
        QMetaObject::invokeMethod(client, [client] { client->searchDevice(kSearchTimeoutMs); },
                                  Qt::QueuedConnection);
    };
    a.deviceCount = [] {
        int count = 0;
        Tessel_Client_GetDeviceList(1, nullptr, &count);
        return count;
    };
    a.syncDeviceTime = [](int position) { CClient::instance()->syncDeviceTime(position, 0); };
    a.writeRestartToken = [] { return RestartToken::write(CClient::instance()->loggedInUserName()); };
    // The application leaves its loop on its own thread.
    a.requestExit = [](int code) {
        QMetaObject::invokeMethod(qApp, [code] { QCoreApplication::exit(code); }, Qt::QueuedConnection);
    };
    return a;
}

CCheckThread::CCheckThread(Actions actions, const CheckSchedule* schedule)
    : m_actions(std::move(actions)), m_schedule(schedule), m_started(m_actions.clock())
{
}

void CCheckThread::startCheckThread()
{
    if (!g_checkThread)
        g_checkThread = new CCheckThread();
    g_checkThread->startRunning();
}

void CCheckThread::stopCheckThread()
{
    if (!g_checkThread)
        return;
    g_checkThread->stopRunning();
    delete g_checkThread;
    g_checkThread = nullptr;
}

CCheckThread* CCheckThread::instance()
{
    return g_checkThread;
}

void CCheckThread::run()
{
    m_actions.search();
    while (isRunFlagSet()) {
        checkRestart();
        checkClockSync();
        pause(kPassMs);
    }
}

// The restart happens once per scheduled moment, and only in a program that
// was already running before that moment: an instance started during the
// restart minute (00:00 included) never restarts again, and a program that
// runs for days restarts at the moment of every scheduled day.
void CCheckThread::checkRestart()
{
    const int day = m_schedule->restartDay;
    if (day == 0)
        return;
    const QDateTime now = m_actions.clock();
    if (day != CheckSchedule::kEveryDay && now.date().dayOfWeek() != day)
        return;
    const int second = m_schedule->restartSecond;
    if (MinuteSecondOfDay(now.time()) != second)
        return;
    const QDateTime moment(now.date(), QTime(0, 0).addSecs(second));
    if (!(m_started < moment) || moment == m_lastRestartMoment)
        return;
    m_lastRestartMoment = moment;
    if (!m_actions.writeRestartToken())
        qWarning("CCheckThread: the restart token cannot be written; the new instance asks for a login");
    m_actions.requestExit(kScheduledRestartExitCode);
}

void CCheckThread::checkClockSync()
{
    if (!m_schedule->syncOn)
        return;
    const QDateTime now = m_actions.clock();
    if (MinuteSecondOfDay(now.time()) != m_schedule->syncSecond || now.date() == m_lastSyncDay)
        return;
    m_lastSyncDay = now.date();
    const int count = m_actions.deviceCount();
    for (int i = 0; i < count; ++i)
        m_actions.syncDeviceTime(i);
}
