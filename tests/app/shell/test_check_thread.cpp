// The check thread on its own thread with an injected clock: the scheduled
// restart once per scheduled moment, the daily clock synchronisation, the
// stop during the first search, and the program's own actions on the real
// library and event loop.
#include <QEventLoop>
#include <QSettings>
#include <QTimer>

#include <mutex>
#include <vector>

#include "BridgeTestSupport.h"
#include "AppDirs.h"
#include "CCheckThread.h"
#include "RestartToken.h"

namespace {

// A clock the test sets; it counts how often the thread read it.
class TestClock {
public:
    void set(const QDateTime& t)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_now = t;
    }
    // Time and count change under one lock. Once a test has called set, each read counted after
    // that has returned the new time.
    QDateTime read()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_reads;
        return m_now;
    }
    int reads()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_reads;
    }

private:
    std::mutex m_mutex;
    QDateTime m_now;
    int m_reads = 0;
};

// What the thread did, on its thread.
struct Deeds {
    // Guards the fields below: the actions write them on the check thread while the test looks at
    // them.
    std::mutex mutex;
    int searches = 0, tokens = 0;
    std::vector<int> exits, synced;
    int devices = 0;

    template <typename T>
    T read(const T& field)
    {
        // The copy is made before the lock is released, so the caller can compare it while the
        // thread goes on writing.
        std::lock_guard<std::mutex> lock(mutex);
        return field;
    }
};

class CheckThreadTest : public ::testing::Test {
protected:
    // Actions that only record what they are asked to do, so a requested exit leaves the thread
    // running and it can be watched further. They capture the fixture, which must outlive the
    // thread; the tests keep the thread as a local variable for that.
    CCheckThread::Actions Actions()
    {
        CCheckThread::Actions a;
        a.clock = [this] { return clock.read(); };
        a.search = [this] { std::lock_guard<std::mutex> l(deeds.mutex); ++deeds.searches; };
        a.deviceCount = [this] { std::lock_guard<std::mutex> l(deeds.mutex); return deeds.devices; };
        a.syncDeviceTime = [this](int i) { std::lock_guard<std::mutex> l(deeds.mutex); deeds.synced.push_back(i); };
        a.writeRestartToken = [this] { std::lock_guard<std::mutex> l(deeds.mutex); ++deeds.tokens; return true; };
        a.requestExit = [this](int code) { std::lock_guard<std::mutex> l(deeds.mutex); deeds.exits.push_back(code); };
        return a;
    }
    // Lets the running thread make `passes` more passes (each reads the clock
    // once per active schedule).
    void Passes(int passes, int readsPerPass = 1)
    {
        // With a count of 1, three passes at one read each wait for 4, for at most 5 seconds. The
        // last pass counted may still be at work, but those before it are done. Without an active
        // schedule the count never rises and the wait fails.
        const int target = clock.reads() + passes * readsPerPass;
        ASSERT_TRUE(WaitUntil([&] { return clock.reads() >= target; }, passes * 1000 + 2000));
    }

    TestClock clock;
    Deeds deeds;
    CheckSchedule schedule;
};

QDateTime At(int year, int month, int day, int hour, int minute, int second = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second));
}

}  // namespace

TEST_F(CheckThreadTest, RestartsOncePerScheduledMoment)
{
    // 2026-01-06 is a Tuesday.
    struct Case {
        const char* what;
        // In this table day 0 is off, 2 is Tuesday, 3 is Wednesday and 8 is every day; second
        // counts from midnight, so 3 * 3600 is 03:00.
        int day, second;
        QDateTime started, now;
        int restarts;
    } cases[] = {
        {"every day 03:00, started 02:59", 8, 3 * 3600, At(2026, 1, 6, 2, 59), At(2026, 1, 6, 3, 0, 10), 1},
        {"the new instance, started during 03:00", 8, 3 * 3600, At(2026, 1, 6, 3, 0, 20), At(2026, 1, 6, 3, 0, 40), 0},
        {"Wednesday on a Tuesday", 3, 3 * 3600, At(2026, 1, 6, 2, 0), At(2026, 1, 6, 3, 0, 10), 0},
        {"Tuesday on a Tuesday", 2, 3 * 3600, At(2026, 1, 6, 2, 0), At(2026, 1, 6, 3, 0, 10), 1},
        {"another minute", 8, 3 * 3600, At(2026, 1, 6, 2, 0), At(2026, 1, 6, 3, 1, 0), 0},
        {"00:00, started the evening before", 8, 0, At(2026, 1, 5, 23, 0), At(2026, 1, 6, 0, 0, 15), 1},
        {"00:00, the new instance", 8, 0, At(2026, 1, 6, 0, 0, 5), At(2026, 1, 6, 0, 0, 30), 0},
        {"running since yesterday noon", 8, 3 * 3600, At(2026, 1, 5, 12, 0), At(2026, 1, 6, 3, 0, 1), 1},
        {"off", 0, 3 * 3600, At(2026, 1, 6, 2, 0), At(2026, 1, 6, 3, 0, 10), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        deeds.exits.clear();
        deeds.tokens = 0;
        schedule.restartDay = c.day;
        schedule.restartSecond = c.second;
        // The thread takes its start moment from the clock when it is constructed. The clock must
        // therefore show the start time first and move to now before the thread runs; that is how
        // an instance started within the scheduled minute is told from one started before it.
        clock.set(c.started);
        CCheckThread thread(Actions(), &schedule);
        clock.set(c.now);
        thread.startRunning();
        // With the schedule off the clock is not read, so there are no passes to count and a fixed
        // wait has to do.
        if (c.day == 0)
            WaitUntil([] { return false; }, 1200);
        else
            Passes(3);
        // The latest second in the table is 40, so 15 more gives 55 at most. The extra passes
        // would show a second restart within the same minute.
        clock.set(c.now.addSecs(15));   // still the same minute
        if (c.day != 0)
            Passes(2);
        thread.stopRunning();
        // Parentheses matter here: the vector holds the exit code c.restarts times and is empty
        // for 0.
        EXPECT_EQ(deeds.read(deeds.exits), std::vector<int>(c.restarts, kScheduledRestartExitCode));
        EXPECT_EQ(deeds.read(deeds.tokens), c.restarts);
        EXPECT_EQ(deeds.read(deeds.searches), 1);
        // The deeds are shared by all cases; the thread has stopped, so no lock is needed.
        deeds.searches = 0;
    }
}

TEST_F(CheckThreadTest, RestartsAgainOnTheNextScheduledDay)
{
    schedule.restartDay = CheckSchedule::kEveryDay;
    schedule.restartSecond = 3 * 3600;
    clock.set(At(2026, 1, 5, 12, 0));
    CCheckThread thread(Actions(), &schedule);
    clock.set(At(2026, 1, 6, 3, 0));
    thread.startRunning();
    Passes(2);
    // The same thread meets 03:00 again a day later, so remembering one restart must not block the
    // next day's.
    clock.set(At(2026, 1, 7, 3, 0));
    Passes(2);
    thread.stopRunning();
    EXPECT_EQ(deeds.read(deeds.exits).size(), 2u);
}

TEST_F(CheckThreadTest, SynchronisesEveryDeviceOnceADay)
{
    deeds.devices = 5;
    schedule.syncOn = true;
    schedule.syncSecond = 12 * 3600;
    // Ten seconds early: the passes before noon must leave the list empty.
    clock.set(At(2026, 1, 6, 11, 59, 50));
    CCheckThread thread(Actions(), &schedule);
    thread.startRunning();
    Passes(2);
    EXPECT_TRUE(deeds.read(deeds.synced).empty());

    clock.set(At(2026, 1, 6, 12, 0, 0));
    Passes(3);
    // Still the same minute as 12:00:00, so the five devices must not be synchronised again.
    clock.set(At(2026, 1, 6, 12, 0, 59));
    Passes(2);
    EXPECT_EQ(deeds.read(deeds.synced), (std::vector<int>{0, 1, 2, 3, 4}));

    // A new date alone is not enough; at 11:00 the count stays at five.
    clock.set(At(2026, 1, 7, 11, 0));
    Passes(2);
    EXPECT_EQ(deeds.read(deeds.synced).size(), 5u);
    // Half a minute past the hour still counts as the scheduled moment, and the second round makes
    // ten entries in device order.
    clock.set(At(2026, 1, 7, 12, 0, 30));
    Passes(2);
    thread.stopRunning();
    EXPECT_EQ(deeds.read(deeds.synced), (std::vector<int>{0, 1, 2, 3, 4, 0, 1, 2, 3, 4}));
    EXPECT_TRUE(deeds.read(deeds.exits).empty());
}

TEST_F(CheckThreadTest, StoppedDuringTheFirstSearchNeverEntersTheLoop)
{
    // With both schedules on, any pass of the loop would read the clock, so an unchanged count
    // proves that none took place.
    schedule.restartDay = CheckSchedule::kEveryDay;
    schedule.syncOn = true;
    clock.set(At(2026, 1, 6, 0, 0, 30));
    CCheckThread::Actions actions = Actions();
    // The search needs the thread and the thread needs its actions first, so the lambda holds a
    // reference to this pointer, which must be set before startRunning.
    CCheckThread* self = nullptr;
    std::atomic<bool> searching{false};
    // Stays in the search until the run flag is cleared, so the stop is certain to fall within it.
    actions.search = [&] {
        searching = true;
        while (self->isRunFlagSet())
            QThread::msleep(5);
    };
    CCheckThread thread(actions, &schedule);
    self = &thread;
    const int readsAtStart = clock.reads();
    thread.startRunning();
    // Without this wait the stop could come before the search had begun.
    ASSERT_TRUE(WaitUntil([&] { return searching.load(); }));
    thread.stopRunning();
    EXPECT_TRUE(thread.isFinished());
    EXPECT_EQ(clock.reads(), readsAtStart) << "no pass looked at the clock";
    EXPECT_TRUE(deeds.read(deeds.exits).empty());
    EXPECT_TRUE(deeds.read(deeds.synced).empty());
}

TEST(CheckScheduleValues, LoadedFromTheOperatorsConfig)
{
    TempHome home;
    const QString ini = home.file("Config.ini");
    CheckSchedule schedule;
    // Values other than the defaults, to show that load resets them to 0 and false when the file
    // has no such keys.
    schedule.restartDay = 5;
    schedule.syncOn = true;
    schedule.load(ini);
    EXPECT_EQ(schedule.restartDay, 0);
    EXPECT_EQ(schedule.restartSecond, 0);
    EXPECT_FALSE(schedule.syncOn);
    EXPECT_EQ(schedule.syncSecond, 0);
    {
        // The inner block ends the QSettings object, which writes the values to the file before
        // load reads them.
        QSettings s(ini, QSettings::IniFormat);
        s.setValue("Local/reboot", 8);
        s.setValue("Local/retime", 10800);
        s.setValue("Local/revise", true);
        s.setValue("Local/revisetime", 43200);
    }
    schedule.load(ini);
    EXPECT_EQ(schedule.restartDay, 8);
    EXPECT_EQ(schedule.restartSecond, 10800);
    EXPECT_TRUE(schedule.syncOn);
    EXPECT_EQ(schedule.syncSecond, 43200);
}

// The program's own actions: the search through the bridge, the token of the
// logged-in operator and the exit code that reaches the running event loop.
TEST_F(BridgeTest, ScheduledRestartLeavesTheEventLoopWithItsCodeAndAToken)
{
    // The token carries the name of the logged-in operator, so the login has to come first.
    ASSERT_EQ(client->userLogin(QStringLiteral("admin"), QString::fromLatin1(kTestAdminPassword), 0), 1);
    CheckSchedule schedule;
    schedule.restartDay = CheckSchedule::kEveryDay;
    schedule.restartSecond = 3 * 3600;
    CCheckThread::Actions actions = CCheckThread::LibraryActions();
    std::atomic<int> reads{0};
    // The first read, made while the thread is constructed, gives 02:59 as the start; each later
    // one gives 03:00:05, inside the scheduled minute. The counter is atomic because the reads
    // come from two threads.
    actions.clock = [&] { return ++reads == 1 ? At(2026, 1, 6, 2, 59) : At(2026, 1, 6, 3, 0, 5); };
    CCheckThread thread(actions, &schedule);

    QEventLoop loop;
    // Ends the loop with another code after 5 seconds, so a restart that never comes fails the
    // test instead of hanging it.
    QTimer::singleShot(5000, &loop, [&] { loop.exit(-1); });
    thread.startRunning();
    EXPECT_EQ(loop.exec(), kScheduledRestartExitCode);
    thread.stopRunning();

    QString user;
    EXPECT_TRUE(RestartToken::consume(&user));
    EXPECT_EQ(user, QStringLiteral("admin"));
    QSettings appIni(ApplicationHomeDir() + "/Config.ini", QSettings::IniFormat);
    EXPECT_FALSE(appIni.value("Login/AutoLogin", false).toBool()) << "automatic login stays as it was";
}

// The program's check thread searches first, through the bridge on the GUI
// thread, whose search model it clears.
TEST_F(BridgeTest, ProgramCheckThreadSearchesOnTheGuiThreadAndIsGoneAfterStop)
{
    // The program's schedule is a global that outlives a fixture, so both parts are switched off
    // here and the thread only searches and then keeps running.
    g_checkSchedule.restartDay = 0;
    g_checkSchedule.syncOn = false;
    QStandardItemModel* found = client->lanSearchModel();
    // An empty model would not show that it was cleared; the removal of this row does.
    found->appendRow(new QStandardItem(QStringLiteral("an old answer")));
    std::atomic<int> clearedOffGuiThread{0};
    // The direct connection runs the lambda on the thread that removes the rows. An automatic one
    // would queue it to the GUI thread and hide a removal made elsewhere.
    QObject::connect(found, &QStandardItemModel::rowsRemoved, found, [&] {
        if (QThread::currentThread() != qApp->thread())
            ++clearedOffGuiThread;
    }, Qt::DirectConnection);

    EXPECT_EQ(CCheckThread::instance(), nullptr);
    CCheckThread::startCheckThread();
    CCheckThread* thread = CCheckThread::instance();
    ASSERT_NE(thread, nullptr);
    // The wait also lets the GUI thread handle events, which the search started by the other
    // thread needs in order to run here.
    EXPECT_TRUE(WaitUntil([&] { return found->rowCount() == 0; }));
    EXPECT_EQ(clearedOffGuiThread, 0);
    EXPECT_TRUE(thread->isRunning());
    CCheckThread::stopCheckThread();
    // After the stop the instance is gone, so the pointer taken above must not be used any more.
    EXPECT_EQ(CCheckThread::instance(), nullptr);
    CCheckThread::stopCheckThread();   // a second stop finds nothing to do
}
