/*
 * Runs the device simulator as a process of its own for the end-to-end tests and collects the
 * events the client library reports. Start picks a random loopback block and control port, writes
 * the site file from them and launches the program; Restart reuses all three, so it needs an
 * earlier Start. Tests then steer the simulator with text commands over the control port and point
 * the client's search at the simulated addresses. Events arrive through a static callback and are
 * stored under a mutex, so a test can note the log's size, act, and wait for matches from that
 * position on.
 */
#include "E2eSite.h"

#include <signal.h>
#include <unistd.h>

#include <cstring>
#include <random>

#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QSettings>
#include <QStringList>
#include <QTcpSocket>
#include <QThread>

#include "TestSupport.h"

namespace e2e {

// Only the folder is made here. There are no addresses and there is no site file until Start has
// run.
DevsimProcess::DevsimProcess(const QString& folder, std::vector<SiteDevice> devices)
    : m_folder(folder), m_devices(std::move(devices))
{
    QDir().mkpath(m_folder);
}

DevsimProcess::~DevsimProcess()
{
    Stop();
}

// Devices count from 0 and their addresses from .2, so device 0 is at .2 and device 3 at .5. An
// entry in m_moved takes precedence over that.
std::string DevsimProcess::Address(int device) const
{
    const auto moved = m_moved.find(device);
    return moved != m_moved.end() ? moved->second : m_block + std::to_string(device + 2);
}

// Lies above the devices' own addresses as long as there are fewer than 198 of them; n can go up
// to 55 before the last part leaves its range.
std::string DevsimProcess::SpareAddress(int n) const
{
    return m_block + std::to_string(200 + n);
}

QString DevsimProcess::Targets() const
{
    QStringList targets;
    for (int i = 0; i < DeviceCount(); ++i)
        targets << QString::fromStdString(Address(i));
    return targets.join(QLatin1Char(' '));
}

// Writes the addresses as first assigned from m_block, not those in m_moved. The state folder lies
// beside the site file, so a restarted simulator finds its earlier state again.
void DevsimProcess::WriteSite() const
{
    QByteArray text = "[site]\nstate = " + QFile::encodeName(m_folder + "/state") + "\nclip_seconds = 2\n";
    for (int i = 0; i < DeviceCount(); ++i) {
        const SiteDevice& d = m_devices[size_t(i)];
        // Numbers in names, serials and MACs start at 1. The serial is padded to 16 characters, so
        // the first is HXE2E00000000001; the last part of the MAC is in hex, so the tenth device
        // ends in 0a.
        text += "[device]\nname = Device " + QByteArray::number(i + 1) + "\nfamily = " +
                QByteArray::number(d.family) + "\naddress = " + QByteArray::fromStdString(m_block + std::to_string(i + 2)) +
                "\nport = " + QByteArray::number(d.port) + "\nchannels = " + QByteArray::number(d.channels) +
                "\nalarm_in = " + QByteArray::number(d.alarmIn) + "\nuser = " +
                QByteArray::fromStdString(d.user) + "\npassword = " + QByteArray::fromStdString(d.password) +
                "\nserial = HXE2E" + QByteArray::number(i + 1).rightJustified(11, '0') +
                "\nmac = 02:48:56:e2:00:" + QByteArray::number(i + 1, 16).rightJustified(2, '0') +
                "\ndevice_type = " + QByteArray::number(d.deviceType) + "\n";
    }
    ReplaceFileContent(m_folder + "/e2e.site", text);
}

// Addresses or ports that turn out to be taken cost just one attempt, because each of the five
// draws new ones and rewrites the site file. On failure, why holds the reason of the last attempt.
bool DevsimProcess::Start(QString* why)
{
    // The process id is mixed into the seed so that test programs running at the same time draw
    // different numbers.
    std::mt19937 random(std::random_device{}() ^ unsigned(::getpid()));
    // Earlier moves refer to a block that is about to be replaced.
    m_moved.clear();
    for (int attempt = 0; attempt < 5; ++attempt) {
        m_block = "127." + std::to_string(20 + random() % 200) + "." + std::to_string(random() % 256) + ".";
        m_controlPort = 20000 + int(random() % 20000);
        WriteSite();
        if (Launch(why))
            return true;
    }
    return false;
}

// Keeps the block, the control port and the site file, so a client under test finds the devices
// where they were.
bool DevsimProcess::Restart(QString* why)
{
    Stop();
    // The device ports were just freed; give a slow kernel a few tries.
    for (int attempt = 0; attempt < 10; ++attempt) {
        if (Launch(why))
            return true;
        QThread::msleep(500);
    }
    return false;
}

bool DevsimProcess::Launch(QString* why)
{
    // Output of an earlier run already contains the line waited for below and would make the new
    // process look ready at once.
    m_output.clear();
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.start(QStringLiteral(HALVEX_DEVSIM_PROGRAM),
                    {"--site", m_folder + "/e2e.site", "--control-port", QString::number(m_controlPort)});
    if (!m_process.waitForStarted(30000)) {
        *why = "halvex-devsim did not start: " + m_process.errorString();
        // A child stuck between fork and exec (seen under the thread
        // checker in a busy process) is killed, so the next try starts anew.
        m_process.kill();
        // The process has to be collected before the same QProcess object can be started again.
        m_process.waitForFinished(30000);
        return false;
    }
    QElapsedTimer timer;
    timer.start();
    // The simulator counts as up when it reports its control port. Error output is merged into the
    // same text, so if it ends early or takes over a minute, the reason given includes what it
    // printed.
    while (!m_output.contains("control: 127.0.0.1:")) {
        if (m_process.state() == QProcess::NotRunning || timer.elapsed() > 60000) {
            m_output += m_process.readAll();
            *why = "halvex-devsim did not come up:\n" + QString::fromLocal8Bit(m_output);
            Stop();
            return false;
        }
        // Returns after 100 ms even without output, so that an ended process or the time limit is
        // noticed.
        m_process.waitForReadyRead(100);
        m_output += m_process.readAll();
    }
    return true;
}

// Ends the simulator with no chance to tidy up, as a power cut would. Does nothing if it is not
// running.
void DevsimProcess::Kill()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    ::kill(pid_t(m_process.processId()), SIGKILL);
    m_process.waitForFinished(30000);
}

// Asks politely first and kills only after 30 seconds. Calling it again, or after the process has
// ended by itself, does no harm, so the destructor can rely on it.
void DevsimProcess::Stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    ::kill(pid_t(m_process.processId()), SIGTERM);
    if (!m_process.waitForFinished(30000))
        Kill();
    m_output += m_process.readAll();
}

// Straight to the control port, as `halvex-devsim --command` does: no
// process to start for each of the many status polls.
QByteArray DevsimProcess::Command(const QString& line) const
{
    QTcpSocket control;
    control.connectToHost(QHostAddress::LocalHost, quint16(m_controlPort));
    if (!control.waitForConnected(10000))
        return "error: no simulator answers on the control port";
    control.write(line.toUtf8() + "\n");
    QByteArray answer;
    QElapsedTimer timer;
    timer.start();
    // An answer is complete when it ends in an ok line, or contains an error and ends a line.
    // Anything else is returned as it stands when the connection closes or 30 seconds are over.
    while (timer.elapsed() < 30000) {
        if (answer.endsWith("ok\n") || (answer.contains("error: ") && answer.endsWith('\n')))
            return answer;
        // A wait that merely timed out is repeated while the connection is up; only a closed
        // connection ends the loop.
        if (!control.waitForReadyRead(1000) && control.state() != QAbstractSocket::ConnectedState)
            break;
        answer += control.readAll();
    }
    answer += control.readAll();
    return answer.isEmpty() ? QByteArray("error: no answer") : answer;
}

// Needs HALVEX_HOME to be set. Turns off broadcast and multicast search and lists the simulator's
// addresses, with any extra ones, as the only search targets written here. Uses the addresses
// valid at the time of the call, so call it again after a device has moved.
void WriteLoopbackSearchTargets(const DevsimProcess& sim, const std::vector<std::string>& extra)
{
    const QString home = QString::fromLocal8Bit(qgetenv("HALVEX_HOME"));
    WriteLoopbackOnlyInstallSettings(home);
    QSettings ini(home + "/install.ini", QSettings::IniFormat);
    ini.setValue("LanSearch/Broadcast", false);
    ini.setValue("LanSearch/Multicast", false);
    QString targets = sim.Targets();
    for (const std::string& address : extra)
        targets += QLatin1Char(' ') + QString::fromStdString(address);
    ini.setValue("LanSearch/Targets", targets);
    // Writes the settings to disk now, so a client that opens the file next sees them.
    ini.sync();
}

// The library calls this with the log itself as the user pointer, which must therefore outlive the
// registration. What data1 points to is copied during the call, so tests can look at it later
// without following the pointer.
int TESSEL_CALL EventLog::Callback(int32_t category, int32_t type, int32_t device, int32_t channel,
                                   int32_t value, intptr_t data1, intptr_t data2, int32_t extra, void* user)
{
    Event e;
    e.category = category;
    e.type = type;
    e.device = device;
    e.channel = channel;
    e.value = value;
    e.extra = extra;
    e.data1 = data1;
    e.data2 = data2;
    // Only for the kinds of event tested here is data1 followed as a pointer; for the others it is
    // kept as a bare number. A log entry also needs a value of at least 1.
    if (category == EVENT_CAT_LAN_SEARCH && type == EVENT_LAN_DEVICE_FOUND && data1)
        e.record = QByteArray(reinterpret_cast<const char*>(data1), sizeof(Tessel_LanDeviceInfo));
    if (category == EVENT_CAT_CONFIG && type == EVENT_DEVICE_LOG && value >= 1 && data1)
        e.record = QByteArray(reinterpret_cast<const char*>(data1), sizeof(Tessel_LogInfo));
    if (category == EVENT_CAT_VIDEO && (type == EVENT_SNAPSHOT || type == EVENT_AVI_PROGRESS) && data1)
        e.text = QByteArray(reinterpret_cast<const char*>(data1));
    auto* self = static_cast<EventLog*>(user);
    // Locked only for the append, after the copying is done, so a waiting reader holds up the
    // library's thread as little as possible.
    std::lock_guard<std::mutex> lock(self->m_mutex);
    self->m_events.push_back(std::move(e));
    return 0;
}

size_t EventLog::Size() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_events.size();
}

// Returns copies, so the caller can go through them while new events arrive. A position at or past
// the end gives an empty list.
std::vector<Event> EventLog::Since(size_t first) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (first >= m_events.size())
        return {};
    return std::vector<Event>(m_events.begin() + long(first), m_events.end());
}

// The match function runs while the mutex is held, so it must not call this log's own methods: it
// would wait for itself for ever.
size_t EventLog::Count(const std::function<bool(const Event&)>& match, size_t first) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    size_t n = 0;
    for (size_t i = first; i < m_events.size(); ++i)
        n += match(m_events[i]) ? 1 : 0;
    return n;
}

// Counts afresh from the given position on each look, so events that came before the call are
// found too and nothing is used up by waiting.
bool EventLog::WaitFor(const std::function<bool(const Event&)>& match, size_t count, size_t first,
                       int timeoutMs) const
{
    return WaitUntil([&] { return Count(match, first) >= count; }, timeoutMs);
}

// Linux lists one folder per thread here; without the filter the two dot entries would be counted
// as threads.
int ThreadCount()
{
    return int(QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

QString ThreadNames()
{
    QStringList names;
    for (const QString& task : QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm("/proc/self/task/" + task + "/comm");
        // A thread can end between the listing and the opening of its file; its number then stands
        // in for the name.
        names << (comm.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(comm.readAll().trimmed()) : task);
    }
    return names.join(", ");
}

// The date as one number: 5 March 2031 gives 20310305.
int Today()
{
    return QDate::currentDate().toString("yyyyMMdd").toInt();
}

// Takes the number after the first place where the label and a space occur, up to the next comma
// or slash: from "x 3/8, y 1" the label x gives 3. A missing label gives -1, text that is no
// number gives 0. Devices count from 0 here and from 1 in the command.
int StatusNumber(const DevsimProcess& sim, int device, const QByteArray& label)
{
    const QByteArray status = sim.Command(QString("status %1").arg(device + 1));
    const int at = status.indexOf(label + " ");
    return at < 0 ? -1 : status.mid(at + label.size() + 1).split(',').first().split('/').first().trimmed().toInt();
}

}  // namespace e2e
