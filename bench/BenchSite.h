#pragma once
// What the whole-site benchmarks share: a site of simulated devices served by
// halvex-devsim as a separate process on a loopback block, the library in this
// process driven only through its exported functions, an operator whose
// device list holds every device of the site (and one whose list holds the
// first device only), and the events the library raises, with their times.

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include <QString>
#include <QTemporaryDir>

#include "E2eSite.h"
#include "ProcessAccounting.h"

namespace bench {

using Clock = std::chrono::steady_clock;

// The logins and opened videos the library reports, as they arrive.
class SiteEvents {
public:
    static int TESSEL_CALL Callback(int32_t category, int32_t type, int32_t device, int32_t channel,
                                    int32_t value, intptr_t data1, intptr_t data2, int32_t extra,
                                    void* user);
    void Reset();
    int LoggedIn() const;
    int VideosOpened() const;
    // When the last device so far logged in.
    Clock::time_point LastLogin() const;
    // Waits (running this thread's event loop) until `devices` devices are
    // logged in; false after `timeoutMs`.
    bool WaitForLogins(int devices, int timeoutMs) const;

private:
    mutable std::mutex m_mutex;
    std::set<int32_t> m_loggedIn;
    int m_videosOpened = 0;
    Clock::time_point m_lastLogin;
};

class BenchSite {
public:
    static constexpr const char* kAllDevices = "admin";  // the operator with every device
    static constexpr const char* kOneDevice = "single";  // the operator with the first only

    explicit BenchSite(int devices);
    ~BenchSite();

    // Starts the simulator and, through the library, gives both operators
    // their device lists (every device logged in once). The library is
    // uninitialised again at the end.
    bool Prepare(QString* why);

    // One operator login: Init, the play windows 0 .. windows-1 registered
    // as the main window does at start (headless, no display; the first four
    // on the main stream and decoded, the others on the sub stream), then
    // Tessel_Client_UserLogin and the wait for every device of its list.
    // Seconds from the login call to the last device logged in; negative
    // when they did not all log in. The library stays initialised (End
    // uninitialises it).
    double Login(const char* oper, int devices, int windows, QString* why);
    void End();

    SiteEvents& Events() { return m_events; }
    int Devices() const { return m_devices; }

private:
    // Init with the play windows 0 .. windows-1 registered.
    bool Start(int windows, QString* why);

    int m_devices;
    QTemporaryDir m_home;
    std::unique_ptr<e2e::DevsimProcess> m_sim;
    SiteEvents m_events;
    bool m_initialised = false;
};

// The handle the benchmarks give play window `wnd` (a headless sink).
inline uintptr_t WindowHandle(int wnd) { return 0x8E4C0000u + uintptr_t(wnd); }


// "s" as a std::string, for BenchFigure fields.
inline std::string Text(const QString& s) { return s.toStdString(); }

}  // namespace bench
