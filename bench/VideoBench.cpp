/*
 * Provides what the video benchmarks need: child processes, native X windows, a simulated site
 * driven through the library, and figures made from samples. A program started without arguments
 * runs itself once per load, so that each load gets a fresh process, and the child measures the
 * load named by its arguments. VideoSite::Start comes before the site's other steps, as it creates
 * the simulator and initialises the library. Fail leaves a measurement by an exception that
 * RunMeasurement turns into a message and exit code 1.
 */
#include "VideoBench.h"

#include <X11/Xlib.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <QEventLoop>
#include <QTimer>

#include "TestSupport.h"
#include "TesselClient.h"
#include "tovarin.h"

namespace videobench {

// The leading number is what the library is given as the window's stream type, and LoadProgramMain
// tells main from sub by it.
const StreamKind kMain{0, 704, 576, "main 704x576"};
const StreamKind kSub{1, 352, 288, "sub 352x288"};

namespace {

// Both limits apply to a single device or window, waited for in turn, so a whole site may take
// longer.
constexpr int kLoginTimeoutMs = 180000;
constexpr int kPictureTimeoutMs = 60000;

}  // namespace

// Monotonic time does not jump when the wall clock is set, but it has no calendar meaning: use
// differences between two readings. The seconds are widened before the multiplication so that it
// cannot overflow 32 bits.
int64_t NowNs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// Nearest-rank percentile: the result is one of the samples, with no averaging. Of 10 sorted
// values, p = 0.5 gives rank 5, the fifth smallest, and p = 0.95 gives ceil(9.5) = 10, the
// largest. The vector is taken by value because sorting reorders it.
double Percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return NAN;
    std::sort(values.begin(), values.end());
    const size_t rank = size_t(std::ceil(p * double(values.size())));
    // Rank 0, which p = 0 gives, falls back to the smallest sample, and a rank past the end to the
    // largest.
    return values[std::min(values.size() - 1, rank > 0 ? rank - 1 : 0)];
}

int StartProgram(const std::vector<std::string>& args)
{
    // Holds pointers into args, which outlives the spawn call; the list must end with a null
    // pointer.
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child reads from /dev/null, so it cannot take input meant for the terminal.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    pid_t pid = -1;
    const int failed = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawnp returns the error number itself, so any nonzero value means no child was
    // started.
    return failed ? -1 : int(pid);
}

bool WaitProgram(int pid)
{
    // StartProgram returns -1 on failure, and waitpid would take -1 as a wait for any child.
    if (pid <= 0)
        return false;
    int status = 0;
    // A signal may interrupt the wait before the child has ended; then it is simply resumed.
    while (waitpid(pid_t(pid), &status, 0) < 0)
        if (errno != EINTR)
            return false;
    // A child killed by a signal counts as failed, just like one with a nonzero exit code.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string ThisProgram()
{
    char path[4096];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    // readlink writes no terminating zero, so the length has to come from its result.
    return n > 0 ? std::string(path, size_t(n)) : std::string();
}

int XServerPid()
{
    // scripts/with-xvfb.sh names the server it started.
    if (const char* named = std::getenv("HALVEX_XSERVER_PID")) {
        const int pid = std::atoi(named);
        // A number that belongs to no readable process is ignored, and the search goes on with the
        // display.
        if (pid > 0 && ProcessCpuSeconds(pid) >= 0)
            return pid;
    }
    const char* display = std::getenv("DISPLAY");
    if (!display || display[0] != ':')
        return -1;  // a remote or unset display: its server is no process here
    // atoi stops at the dot, so ":99.0" gives 99 and the lock file /tmp/.X99-lock, which holds the
    // server's process id after some blanks.
    const int number = std::atoi(display + 1);
    char path[64];
    std::snprintf(path, sizeof path, "/tmp/.X%d-lock", number);
    const int pid = int(LeadingNumberOf(path));
    return pid > 0 && ProcessCpuSeconds(pid) >= 0 ? pid : -1;
}

namespace {
struct Failure {
    QString why;
};
}  // namespace

// Unwinding the stack runs the destructors of windows and sites on the way out. Call it on the
// thread that runs RunMeasurement and from within it, as that is where the exception is caught.
void Fail(const QString& why)
{
    throw Failure{why};
}

int RunMeasurement(const std::function<int()>& measure)
{
    try {
        return measure();
    } catch (const Failure& failure) {
        std::fprintf(stderr, "%s\n", failure.why.toLocal8Bit().constData());
        return 1;
    }
}

// A port without shown times reads as 0 pictures, so a caller can poll it before the first
// picture.
int64_t PicturesShown(int port)
{
    Tovarin_ShownTimes times{};
    return Tovarin_GetShownTimes(port, &times) ? times.pictures : 0;
}

int LoadProgramMain(int argc, char** argv, const std::vector<Load>& loads, int (*run)(const Load&))
{
    if (argc == 1) {
        // A failed load does not stop the following ones; it is remembered for the exit code.
        bool ok = true;
        for (const Load& load : loads) {
            // The child receives two arguments, so its argc is 3 and it measures instead of
            // starting children of its own.
            const bool ran = WaitProgram(
                StartProgram({ThisProgram(), std::to_string(load.streams), load.kind->type == 0 ? "main" : "sub"}));
            if (!ran)
                std::fprintf(stderr, "%s: the load of %d streams %s failed\n", argv[0], load.streams, load.kind->name);
            ok = ok && ran;
        }
        return ok ? 0 : 1;
    }
    // A wrong number of arguments leaves 0 streams, and so does text that is no number; the range
    // check below then prints the usage.
    const int streams = argc == 3 ? std::atoi(argv[1]) : 0;
    const std::string kind = argc == 3 ? argv[2] : "";
    if (streams < 1 || streams > 36 || (kind != "main" && kind != "sub")) {
        std::fprintf(stderr, "usage: %s [STREAMS(1-36) main|sub]\n", argv[0]);
        return 2;
    }
    return RunMeasurement([&] { return run(Load{streams, kind == "main" ? &kMain : &kSub}); });
}

BenchFigure Figure(const char* benchmark, const std::string& figure, double value, const char* unit)
{
    // Value-initialised: the reference, the ratio and the verdict stay unset and the remaining
    // texts empty.
    BenchFigure f{};
    f.benchmark = benchmark;
    f.figure = figure;
    f.value = value;
    f.unit = unit;
    return f;
}

// The callback builds a figure's name from a label such as "median". Without samples the
// percentiles are NaN; the comparison with the target is then false, so the median counts as not
// met.
void ReportMedianAndTail(const char* benchmark, const std::function<std::string(const char*)>& figure,
                         const std::vector<double>& samples, double targetMs, double tail)
{
    BenchFigure median = Figure(benchmark, figure("median"), Percentile(samples, 0.5), "ms");
    median.target = "median < " + QString::number(targetMs).toStdString() + " ms";
    median.met = median.value < targetMs;
    ReportFigure(median);
    // Adding 0.5 before the cut rounds to the nearest whole number, so a product a hair below 95
    // still gives 95.
    const std::string tailName = QString::number(int(tail * 100 + 0.5)).toStdString() + "th percentile";
    ReportFigure(Figure(benchmark, figure(tailName.c_str()), Percentile(samples, tail), "ms"));
}

// --- windows -------------------------------------------------------------------

NativeWindows::~NativeWindows()
{
    // Null when Open was not called or found no display.
    if (!m_display)
        return;
    for (Window w : m_windows)
        XDestroyWindow(m_display, w);
    XCloseDisplay(m_display);
}

bool NativeWindows::Open(int count, int width, int height, QString* why)
{
    m_display = XOpenDisplay(nullptr);
    if (!m_display) {
        *why = "no X display (DISPLAY=" + QString::fromLocal8Bit(qgetenv("DISPLAY")) +
               "); run under scripts/with-xvfb.sh";
        return false;
    }
    const int screen = DefaultScreen(m_display);
    const int screenWidth = DisplayWidth(m_display, screen), screenHeight = DisplayHeight(m_display, screen);
    // As many columns as fit side by side, but at least one. For 16 windows of 704x576 on a
    // 1920x1080 screen that is 2 columns and 8 rows; 8 * 576 = 4608 exceeds 1080, so not all are
    // visible, and with one row fitting, all rows lie at y = 0.
    const int columns = std::max(1, std::min(count, screenWidth / width));
    const int rows = (count + columns - 1) / columns;
    m_allVisible = rows * height <= screenHeight;
    // Rows that do not fit start again at the top, over the first ones.
    const int rowsOnScreen = std::max(1, screenHeight / height);
    for (int i = 0; i < count; ++i) {
        const int x = (i % columns) * width, y = ((i / columns) % rowsOnScreen) * height;
        const Window w = XCreateSimpleWindow(m_display, RootWindow(m_display, screen), x, y, unsigned(width),
                                             unsigned(height), 0, 0, 0);
        XMapWindow(m_display, w);
        m_windows.push_back(w);
    }
    // Waits until the server has handled the requests, so that the window ids are valid for users
    // on other connections too.
    XSync(m_display, False);
    return true;
}

// --- site ----------------------------------------------------------------------

VideoSite::VideoSite(int devices) : m_devices(devices) {}

// The library is closed while the simulator still runs and m_events, whose address it was given,
// still exists.
VideoSite::~VideoSite()
{
    if (m_initialised)
        Tessel_Client_UnInit();
    if (m_sim)
        m_sim->Stop();
}

bool VideoSite::Start(QString* why)
{
    if (!m_home.isValid()) {
        *why = "no temporary folder for the application directory";
        return false;
    }
    qputenv("HALVEX_HOME", m_home.path().toLocal8Bit());
    std::vector<e2e::SiteDevice> devices(static_cast<size_t>(m_devices));
    // AddDevices builds the same passwords again; change both together or the logins will fail.
    for (int i = 0; i < m_devices; ++i)
        devices[size_t(i)].password = "pw" + std::to_string(i + 1);
    m_sim = std::make_unique<e2e::DevsimProcess>(m_home.filePath("devsim"), devices);
    if (!m_sim->Start(why))
        return false;
    e2e::WriteLoopbackSearchTargets(*m_sim);
    if (Tessel_Client_Init(0, &e2e::EventLog::Callback, &m_events) != 0) {
        *why = "Tessel_Client_Init failed";
        return false;
    }
    // Set before the operator login, so that the destructor closes the library even if that login
    // fails.
    m_initialised = true;
    if (Tessel_Client_UserLogin("admin", "", 0) != 1) {
        *why = "the operator login failed";
        return false;
    }
    return true;
}

bool VideoSite::RegisterWindows(const NativeWindows& windows, const StreamKind& stream, QString* why)
{
    for (int w = 0; w < windows.Count(); ++w) {
        if (Tessel_Client_CreatePlayWindow(w, windows.Handle(w), 0) != 0) {
            *why = QString("window %1 was not registered").arg(w);
            return false;
        }
        Tessel_Client_SetWndStreamType(w, stream.type);
    }
    // The range includes its last port, hence the count less one. Success is 1 here, but 0 for
    // Tessel_Client_CreatePlayWindow above.
    if (Tessel_Client_ChangedDecodePort(0, 0, windows.Count() - 1) != 1) {
        *why = "the decode range was refused";
        return false;
    }
    return true;
}

// Adds all devices before waiting for the first login, so that the logins can overlap instead of
// following one another.
bool VideoSite::AddDevices(QString* why)
{
    for (int i = 0; i < m_devices; ++i) {
        const std::string password = "pw" + std::to_string(i + 1);
        const int id = Tessel_Client_AddDeviceByIP(0, 34567, "admin", password.c_str(), 0,
                                                   m_sim->Address(i).c_str(), 0);
        if (id < 1) {
            *why = QString("device %1 was not added (%2)").arg(i + 1).arg(id);
            return false;
        }
        m_ids.push_back(id);
    }
    for (int i = 0; i < m_devices; ++i) {
        const int32_t id = m_ids[size_t(i)];
        // Matches the id as well, so that the login of another device does not end this wait.
        if (!m_events.WaitFor(
                [&](const e2e::Event& e) {
                    return e.category == EVENT_CAT_DEVICE && e.type == EVENT_DEVICE_STATUS && e.device == id &&
                           e.value == LOGIN_STATE_LOGGED_IN;
                },
                1, 0, kLoginTimeoutMs)) {
            *why = QString("device %1 did not log in").arg(i + 1);
            return false;
        }
    }
    return true;
}

bool VideoSite::WaitForPictures(int count, int pictures, QString* why)
{
    // Windows are checked one after the other, and the window number serves as the port number.
    // Pictures that arrive while an earlier window is awaited count too.
    for (int w = 0; w < count; ++w)
        if (!WaitUntil([&] { return PicturesShown(w) >= pictures; }, kPictureTimeoutMs)) {
            *why = QString("window %1 showed %2 pictures, not %3").arg(w).arg(PicturesShown(w)).arg(pictures);
            return false;
        }
    return true;
}

// The pattern's %1 is replaced by the device number, counted from 1. The first answer that does
// not end in "ok" stops the round, and the devices before it have then already received the
// command.
bool VideoSite::CommandEachDevice(const QString& pattern, QString* why)
{
    for (int i = 0; i < m_devices; ++i) {
        const QByteArray answer = m_sim->Command(pattern.arg(i + 1));
        if (!answer.endsWith("ok\n")) {
            *why = "the simulator answered " + QString::fromLocal8Bit(answer);
            return false;
        }
    }
    return true;
}

}  // namespace videobench
