#pragma once
// What the end-to-end tests share: the simulator as a separate process on a
// loopback block of its own, a record of every event the library raises
// through its callback, and the thread count of this process.

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <QByteArray>
#include <QProcess>
#include <QString>

#include "TesselClient.h"

namespace e2e {

// One device of a generated site file.
struct SiteDevice {
    int family = 0;     // 0 device protocol, 1 camera web services, 5 P2P
    int port = 34567;
    int channels = 1;
    int alarmIn = 1;
    std::string user = "admin";
    std::string password;
    int deviceType = 0;  // the type the device reports (2: a camera with its own encoder pages)
};

// halvex-devsim run as its own process with a site written for the test:
// device n (from 0) listens on <block>.(n + 2), the block drawn at random
// inside 127.0.0.0/8.
class DevsimProcess {
public:
    DevsimProcess(const QString& folder, std::vector<SiteDevice> devices);
    ~DevsimProcess();

    // Starts the program and waits until it lists its devices and its
    // control port. A busy block or port is retried with another.
    bool Start(QString* why);
    // Starts again on the same block, port and state folder.
    bool Restart(QString* why);
    // Ends the program at once (SIGKILL), as a crash would.
    void Kill();
    // Ends it with SIGTERM and waits.
    void Stop();

    // One control line; the answer ("...ok" or "error: ...").
    QByteArray Command(const QString& line) const;

    std::string Address(int device) const;
    // An address of the test's block that no device of the site takes (n from 0).
    std::string SpareAddress(int n = 0) const;
    // After a device moved (a network change): Address() names where it is now.
    void SetAddress(int device, const std::string& address) { m_moved[device] = address; }
    const SiteDevice& Device(int device) const { return m_devices[size_t(device)]; }
    int DeviceCount() const { return int(m_devices.size()); }
    // The space-separated addresses, for LanSearch/Targets.
    QString Targets() const;
    QByteArray Output() const { return m_output; }

private:
    bool Launch(QString* why);
    void WriteSite() const;

    QString m_folder;
    std::vector<SiteDevice> m_devices;
    std::string m_block;  // "127.a.b."
    std::map<int, std::string> m_moved;  // devices moved away from their site address
    int m_controlPort = 0;
    QProcess m_process;
    QByteArray m_output;
};

// Sets LAN search to the simulator's addresses only (broadcast and
// multicast off) in the install.ini of HALVEX_HOME, and to `extra` (where a
// device will move: what a broadcast on a real LAN would reach).
void WriteLoopbackSearchTargets(const DevsimProcess& sim, const std::vector<std::string>& extra = {});

// One callback of the library, with copies of what its pointers showed.
struct Event {
    int32_t category = 0, type = 0, device = 0, channel = 0, value = 0, extra = 0;
    QByteArray record;  // (0, 0): Tessel_LanDeviceInfo; (3, 6) value >= 1: Tessel_LogInfo
    QByteArray text;    // (2, 3), (2, 12): the texts of data1 / data2
    intptr_t data1 = 0, data2 = 0;  // as passed (pointers may be gone)
};

// Every event the library raised, in order. Pass Callback and the object to
// Tessel_Client_Init.
class EventLog {
public:
    static int TESSEL_CALL Callback(int32_t category, int32_t type, int32_t device, int32_t channel,
                                    int32_t value, intptr_t data1, intptr_t data2, int32_t extra,
                                    void* user);

    size_t Size() const;
    std::vector<Event> Since(size_t first) const;
    size_t Count(const std::function<bool(const Event&)>& match, size_t first = 0) const;
    // Waits until `count` events from `first` on match.
    bool WaitFor(const std::function<bool(const Event&)>& match, size_t count = 1, size_t first = 0,
                 int timeoutMs = 60000) const;

private:
    mutable std::mutex m_mutex;
    std::vector<Event> m_events;
};

inline std::function<bool(const Event&)> Is(int32_t category, int32_t type)
{
    return [=](const Event& e) { return e.category == category && e.type == type; };
}

// The number of threads of this process (/proc/self/task) and their names.
int ThreadCount();
QString ThreadNames();

// Today as yyyymmdd (local time, as the recording index counts days).
int Today();

// A number of the simulator's status line of a device (0-based), e.g. the
// label "links" or "config writes"; -1 when the line lacks it.
int StatusNumber(const DevsimProcess& sim, int device, const QByteArray& label);

}  // namespace e2e
