/*
 * Times operator logins against a site of simulated devices, driving the library through its
 * exported calls. Prepare has to succeed before Login: it starts the simulator, lets two operators
 * build their device lists and closes the library again. Login then initialises the library afresh
 * and waits for the devices. The callback and the waiting thread share the set of logged-in
 * devices and the time of the last login, both guarded by one mutex.
 */
#include "BenchSite.h"

#include <sys/resource.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <vector>

namespace bench {

namespace {

// A login with no play window waits for each device's window in turn.
constexpr int kLoginWaitMs = 300000;
constexpr int kAllRights = 65535;
constexpr int kFirstLayoutWindows = 4;

// The simulator and the library calls both take their passwords from here, because a device login
// needs the two to agree. The index counts from 0, the number in the text from 1.
std::string PasswordOf(int device)
{
    return "bench" + std::to_string(device + 1);
}

}  // namespace

int TESSEL_CALL SiteEvents::Callback(int32_t category, int32_t type, int32_t device, int32_t, int32_t value,
                                     intptr_t, intptr_t, int32_t, void* user)
{
    auto* self = static_cast<SiteEvents*>(user);
    // Taken before the lock, so that waiting for the mutex does not count as login time.
    const Clock::time_point now = Clock::now();
    std::lock_guard<std::mutex> lock(self->m_mutex);
    if (category == EVENT_CAT_DEVICE && type == EVENT_DEVICE_STATUS && value == LOGIN_STATE_LOGGED_IN) {
        // A device that reports its login again is already in the set: it neither raises the count
        // nor moves the time of the last login.
        if (self->m_loggedIn.insert(device).second)
            self->m_lastLogin = now;
    } else if (category == EVENT_CAT_VIDEO && type == EVENT_VIDEO_OPENED && value == 0) {
        ++self->m_videosOpened;
    }
    return 0;
}

void SiteEvents::Reset()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_loggedIn.clear();
    m_videosOpened = 0;
    m_lastLogin = Clock::time_point();
}

int SiteEvents::LoggedIn() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return int(m_loggedIn.size());
}

int SiteEvents::VideosOpened() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_videosOpened;
}

// A default time point until the first login after Reset.
Clock::time_point SiteEvents::LastLogin() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_lastLogin;
}

// Polls the count about every 5 ms. The mutex is held just for the reading, not while the event
// loop runs, so the callback can get in between. A request for 0 devices succeeds at once.
bool SiteEvents::WaitForLogins(int devices, int timeoutMs) const
{
    QElapsedTimer timer;
    timer.start();
    while (LoggedIn() < devices) {
        if (timer.elapsed() > timeoutMs)
            return false;
        RunEventLoopFor(5);
    }
    return true;
}

BenchSite::BenchSite(int devices) : m_devices(devices) {}

BenchSite::~BenchSite()
{
    // The library goes first: it was given a pointer to m_events and is connected to the simulated
    // devices, so both must outlast it.
    End();
    if (m_sim)
        m_sim->Stop();
}

bool BenchSite::Prepare(QString* why)
{
    if (!m_home.isValid()) {
        *why = "no temporary folder";
        return false;
    }
    // The variables are changed before the library is initialised, so that it finds the new values
    // whenever it reads them.
    qputenv("HALVEX_HOME", m_home.path().toLocal8Bit());
    qunsetenv("DISPLAY");  // play windows are headless sinks
    std::vector<e2e::SiteDevice> devices(static_cast<size_t>(m_devices));
    for (int i = 0; i < m_devices; ++i)
        devices[size_t(i)].password = PasswordOf(i);
    m_sim = std::make_unique<e2e::DevsimProcess>(m_home.path() + "/devsim", devices);
    if (!m_sim->Start(why))
        return false;
    e2e::WriteLoopbackSearchTargets(*m_sim);

    m_events.Reset();
    // One play window per device, which spares these logins the wait described at kLoginWaitMs.
    if (!Start(m_devices, why))
        return false;
    auto addDevices = [&](const char* oper, int count) {
        // Without this reset the second call would find the devices of the first operator still
        // counted, and its wait for one device would end before that device had logged in again.
        m_events.Reset();
        const int login = Tessel_Client_UserLogin(oper, "", 0);
        if (login != 1) {
            *why = QString("Tessel_Client_UserLogin(%1) answered %2").arg(oper).arg(login);
            return false;
        }
        for (int i = 0; i < count; ++i) {
            const int id = Tessel_Client_AddDeviceByIP(0, devices[size_t(i)].port, devices[size_t(i)].user.c_str(),
                                                       PasswordOf(i).c_str(), 0,
                                                       m_sim->Address(i).c_str(), 0);
            if (id < 1) {
                *why = QString("Tessel_Client_AddDeviceByIP of device %1 answered %2").arg(i + 1).arg(id);
                return false;
            }
        }
        if (!m_events.WaitForLogins(count, kLoginWaitMs)) {
            *why = QString("only %1 of %2 devices logged in while the lists were made")
                       .arg(m_events.LoggedIn())
                       .arg(count);
            return false;
        }
        return true;
    };
    // The order matters: the second operator is created while the first is logged in, and has to
    // exist before it can log in itself. Both lists are made within one initialisation of the
    // library.
    if (!addDevices(kAllDevices, m_devices))
        return false;
    const int added = Tessel_Client_AddUser(kOneDevice, "", kAllRights);
    if (added < 1) {
        *why = QString("Tessel_Client_AddUser answered %1").arg(added);
        return false;
    }
    if (!addDevices(kOneDevice, 1))
        return false;
    End();  // writes both lists
    return true;
}

bool BenchSite::Start(int windows, QString* why)
{
    // Closes an earlier session, so Login can be called repeatedly without initialising the
    // library twice.
    End();
    if (Tessel_Client_Init(0, &SiteEvents::Callback, &m_events) != 0) {
        *why = "Tessel_Client_Init failed";
        return false;
    }
    // Set before the windows are registered, so that End still closes the library when a later
    // step fails.
    m_initialised = true;
    // As the main window starts: the first layout's windows take the main
    // stream and are decoded, every other window takes the sub stream.
    for (int w = 0; w < windows; ++w)
        Tessel_Client_SetWndStreamType(w, w < kFirstLayoutWindows ? 0 : 1);
    // The last argument is the last port of the range: 2 windows give 0 to 1, 16 windows give 0 to
    // 3. With no windows it would be -1, so the call is left out.
    if (windows > 0)
        Tessel_Client_ChangedDecodePort(0, 0, std::min(windows, kFirstLayoutWindows) - 1);
    for (int w = 0; w < windows; ++w) {
        if (Tessel_Client_CreatePlayWindow(w, WindowHandle(w), 0) != 0) {
            *why = QString("Tessel_Client_CreatePlayWindow(%1) failed").arg(w);
            return false;
        }
    }
    return true;
}

double BenchSite::Login(const char* oper, int devices, int windows, QString* why)
{
    m_events.Reset();
    if (!Start(windows, why))
        return -1;
    // The clock starts after initialisation and window registration, which therefore do not count.
    const Clock::time_point start = Clock::now();
    const int login = Tessel_Client_UserLogin(oper, "", 0);
    if (login != 1) {
        *why = QString("Tessel_Client_UserLogin(%1) answered %2").arg(oper).arg(login);
        return -1;
    }
    if (!m_events.WaitForLogins(devices, kLoginWaitMs)) {
        *why = QString("only %1 of %2 devices logged in").arg(m_events.LoggedIn()).arg(devices);
        return -1;
    }
    // Uses the time noted in the callback rather than the end of the wait, which can come a
    // polling step later.
    return std::chrono::duration<double>(m_events.LastLogin() - start).count();
}

// May be called at any time and more than once: without an open session it does nothing.
void BenchSite::End()
{
    if (!m_initialised)
        return;
    Tessel_Client_UnInit();
    m_initialised = false;
}

}  // namespace bench
