// The started program as an operator meets it, on the real library with
// simulated devices (offscreen): a close from anywhere asks for credentials
// with an empty password; swapped tiles keep device, row and status together;
// an alarm of a recorder's channel reaches its device's window, and only its
// start plays the sound and maximises; the default language is a code of the
// program's own; a window whose stream brings no picture says so.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QAbstractButton>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTimer>

#include "AppDirs.h"
#include "CDeviceManagerDlg.h"
#include "CLocalSettingsDlg.h"
#include "CNoPictureWatch.h"
#include "CRecordStateReader.h"
#include "CSysInfoReader.h"
#include "CVideoWidget.h"
#include "CVideoWnd.h"
#include "ProgramLog.h"
#include "QSubWidget.h"
#include "SoundPlayer.h"
#include "StartupTestSupport.h"
#include "tovarin.h"


#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr int kDeviceMotionAlarm = 4;   // the device protocol's motion alarm

int LibraryDeviceCount()
{
    int count = 0;
    Tessel_Client_GetDeviceList(1, nullptr, &count);
    return count;
}

class RecordingPlayer : public ISoundPlayer {
public:
    void play(const QString& file) override { files.append(file); }
    QStringList files;
};

class MainWindowOperator : public StartupSite {
protected:
    void SetUp() override
    {
        StartupSite::SetUp();
        setSoundPlayer(&player);
        RememberLogin(kStartupAdminPassword, true, true);
    }
    void TearDown() override
    {
        setSoundPlayer(nullptr);
        StartupSite::TearDown();
    }
    // Three devices; the second a recorder of four channels.
    devsim::SiteSpec TestSite() const override
    {
        devsim::SiteSpec site = devsim::MakeSite(3, std::string());
        site.devices[1].kind = 1;
        site.devices[1].channels = 4;
        site.devices[1].deviceType = 3;
        return site;
    }

    static bool LoggedIn(int wnd)
    {
        Tessel_DeviceInfo info{};
        return Tessel_Client_GetDeviceInfo(Tessel_Client_GetDeviceIDByWnd(wnd), &info) == 1 && info.LoginHandle > 0;
    }
    static QString Cell(int row, int column, int role = Qt::DisplayRole)
    {
        return CClient::instance()->addedDevicesModel()->index(row, column).data(role).toString();
    }
    static QString StatusOf(CMainFrame* frame, int wnd)
    {
        return frame->videoWnd()->tileAt(wnd)->surface()->statusText();
    }

    RecordingPlayer player;
};

TEST_F(MainWindowOperator, EveryCloseAsksForCredentialsWithAnEmptyPassword)
{
    bool visibleAfterCancel = false, runningAfterCancel = false, closedAfterLogin = false;
    QStringList passwords;
    bool enter = false;   // false: cancel the dialog; true: log in
    QTimer answer;
    answer.setInterval(20);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        CLoginDlg* dialog = ShownLoginDialog();
        if (!dialog)
            return;
        passwords << dialog->form().Password->text();
        if (!enter) {
            dialog->onCancel();
            return;
        }
        dialog->form().Password->setText(QString::fromLatin1(kStartupAdminPassword));
        dialog->onAccept();
    });
    Run(0, [&](CMainFrame* frame) {
        answer.start();
        // A close as the window manager sends it (close button, Alt+F4).
        frame->close();
        ASSERT_TRUE(WaitUntil([&] { return passwords.size() == 1; }, 10000));
        WaitUntil([] { return false; }, 100);
        visibleAfterCancel = frame->isVisible();
        runningAfterCancel = frame->sysInfoReader()->isRunning() && frame->recordStateReader()->isRunning();

        enter = true;
        frame->close();
        closedAfterLogin = WaitUntil([&] { return !frame->isVisible(); }, 10000);
        answer.stop();
    }, [](CLoginDlg*) {});
    EXPECT_EQ(passwords, (QStringList{QString(), QString()})) << "the remembered password serves the start only";
    EXPECT_TRUE(visibleAfterCancel);
    EXPECT_TRUE(runningAfterCancel);
    EXPECT_TRUE(closedAfterLogin);
    // The start-up login still has it.
    CLoginDlg login;
    EXPECT_EQ(login.form().Password->text(), QString::fromLatin1(kStartupAdminPassword));
}

TEST_F(MainWindowOperator, SwappedTilesKeepDeviceRowAndStatusTogether)
{
    QString name0, name1, id0, id1;
    QStringList after;
    QString lostIn1, quietIn0, row1Status;
    const QString lost = CClient::loginStateText(LOGIN_STATE_NOT_FOUND, true);
    Run(0, [&](CMainFrame* frame) {
        // Both windows play (a swap exchanges playing windows).
        CVideoWnd* grid = frame->videoWnd();
        auto pictures = [grid](int wnd) { return Tovarin_SinkFrameCount(uintptr_t(grid->getWndHandle(wnd))); };
        ASSERT_TRUE(WaitUntil([&] { return pictures(0) > 0 && pictures(2) > 0; }, 20000));
        name0 = Cell(0, 1);
        id0 = Cell(0, 2, CClient::kValueRole);
        name1 = Cell(2, 1);
        id1 = Cell(2, 2, CClient::kValueRole);
        // Tile 0 dropped onto tile 2; the rows follow once the library is done.
        frame->onSwitchWindow(0, 2);
        WaitUntil([&] { return Cell(0, 2, CClient::kValueRole) == id1; }, 20000);
        after << Cell(0, 1) << Cell(0, 2, CClient::kValueRole) << Cell(2, 1) << Cell(2, 2, CClient::kValueRole);
        ASSERT_TRUE(WaitUntil([] { return LoggedIn(0) && LoggedIn(2); }, 20000));

        // The camera first shown in window 0 goes off: window 2 shows it.
        sim.PowerOff(0);
        WaitUntil([&] { return StatusOf(frame, 2) == lost; }, 20000);
        lostIn1 = StatusOf(frame, 2);
        row1Status = Cell(2, 4);
        quietIn0 = StatusOf(frame, 0);
    });
    EXPECT_EQ(after, (QStringList{name1, id1, name0, id0}));
    EXPECT_EQ(lostIn1, lost) << "the lost device's status shows in the window that shows it";
    EXPECT_EQ(row1Status, CClient::loginStateText(LOGIN_STATE_NOT_FOUND, true));
    EXPECT_NE(quietIn0, lost);
}

TEST_F(MainWindowOperator, AnAlarmOfARecorderChannelReachesItsWindowAndOnlyItsStartCallsForAttention)
{
    QList<QList<QVariant>> tips;
    int maximised = -1;
    bool alarmShown = false, alarmHiddenAfterEnd = false;
    QStringList soundsAfterStart;
    Run(0, [&](CMainFrame* frame) {
        ASSERT_TRUE(WaitUntil([] { return LoggedIn(0) && LoggedIn(1); }, 20000));
        ASSERT_TRUE(WaitUntil([&] { return sim.Observe(1).alarmListenersNow >= 1; }, 10000));
        CClient* client = CClient::instance();
        for (int wnd : {0, 1}) {
            AlarmSettings settings;
            settings.DeviceID = wnd;
            settings.Items[ALARM_MOTION].Enable = true;
            settings.Items[ALARM_MOTION].MaxWindow = true;
            client->onSetAlarmSetting(wnd, settings);
        }
        QSignalSpy tip(client, &CClient::alarmTip);
        QSignalSpy max(client, &CClient::maximazeWindow);
        sim.RaiseAlarm(1, 2, kDeviceMotionAlarm, 0);
        ASSERT_TRUE(WaitUntil([&] { return tip.count() == 1 && max.count() == 1 && !player.files.isEmpty(); }, 10000));
        maximised = max.first().at(0).toInt();
        alarmShown = !frame->videoWnd()->tileAt(1)->alarmLabel()->isHidden();
        soundsAfterStart = player.files;

        sim.RaiseAlarm(1, 2, kDeviceMotionAlarm, 1);
        ASSERT_TRUE(WaitUntil([&] { return tip.count() == 2; }, 10000));
        WaitUntil([] { return false; }, 200);
        alarmHiddenAfterEnd = frame->videoWnd()->tileAt(1)->alarmLabel()->isHidden();
        for (const QList<QVariant>& t : tip)
            tips.append(t.mid(0, 3));
        EXPECT_EQ(max.count(), 1) << "an ending alarm maximises nothing";
    });
    ASSERT_EQ(tips.size(), 2);
    EXPECT_EQ(tips[0], (QList<QVariant>{1, int(ALARM_MOTION), true}));
    EXPECT_EQ(tips[1], (QList<QVariant>{1, int(ALARM_MOTION), false}));
    EXPECT_EQ(maximised, 1);
    EXPECT_TRUE(alarmShown);
    EXPECT_TRUE(alarmHiddenAfterEnd);
    ASSERT_EQ(soundsAfterStart.size(), 1);
    EXPECT_TRUE(QFile::exists(soundsAfterStart.first())) << soundsAfterStart.first().toStdString();
    EXPECT_EQ(player.files, soundsAfterStart) << "an ending alarm plays nothing";
}

TEST(ProgramLanguage, TheLocaleMapsToTheProgramsCodes)
{
    const struct {
        const char* locale;
        const char* code;
    } cases[] = {{"C", "en_us"},     {"en_US", "en_us"}, {"de_DE", "en_us"}, {"", "en_us"},
                 {"zh_CN", "zh_CN"}, {"zh_TW", "zh_CN"}, {"zh", "zh_CN"}};
    for (const auto& c : cases)
        EXPECT_EQ(languageOfLocale(QLatin1String(c.locale)), QLatin1String(c.code)) << c.locale;
}

TEST_F(MainWindowOperator, TheDefaultLanguageNamesItsSoundsAndOkChangesNothing)
{
    QString language, sound;
    bool wroteLanguage = true;
    Run(0, [&](CMainFrame* frame) {
        language = g_language;
        sound = CClient::alarmSoundFile(ALARM_MOTION, QString());
        QAbstractButton* ok = frame->localSettingsDlg()->findChild<QAbstractButton*>(QStringLiteral("OKBtn"));
        ASSERT_NE(ok, nullptr);
        ok->click();
        wroteLanguage = QSettings(home.file(QStringLiteral("Config.ini")), QSettings::IniFormat)
                            .contains(QStringLiteral("GUI/language"));
    });
    EXPECT_EQ(language, QStringLiteral("en_us"));
    EXPECT_TRUE(QFile::exists(sound)) << sound.toStdString();
    EXPECT_FALSE(wroteLanguage) << "OK without a change restarts nothing";
}

}  // namespace

namespace {

TEST_F(MainWindowOperator, AutoBuildNetAddsNoDeviceThatIsAlreadyInTheList)
{
    int before = -1, after = -1, lanRows = -1, lanLeft = -1, rows = -1;
    Run(0, [&](CMainFrame* frame) {
        CClient* client = CClient::instance();
        before = LibraryDeviceCount();
        // The site's devices, added by address, answer the search under their
        // serials; a device that has logged in told them and is not offered,
        // one that has not yet is found and refused by Auto Build Net.
        client->searchDevice(3000);
        WaitUntil([&] { return client->lanSearchModel()->rowCount() == sim.deviceCount(); }, 6000);
        lanRows = client->lanSearchModel()->rowCount();
        frame->onAddAllNearbyDevice();
        after = LibraryDeviceCount();
        lanLeft = client->lanSearchModel()->rowCount();
        rows = client->addedDevicesModel()->rowCount();
    });
    EXPECT_EQ(before, 3);
    EXPECT_LE(lanRows, 3);
    EXPECT_EQ(after, 3) << "a found device already in the list is not added again";
    EXPECT_EQ(rows, 3);
    EXPECT_EQ(lanLeft, 0);
}

}  // namespace

namespace {

// Where no sound server listens, the program's own player (QtMultimedia's)
// drops its sounds without a word on the terminal, however often it is asked;
// its log file says so once.
TEST(ProgramSounds, WithoutASoundServerTheSoundsGoNowhereQuietly)
{
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    if (!EnterSessionWithoutSoundServer(runtime))
        GTEST_SKIP() << "a system-wide sound server listens here";
    setSoundPlayer(nullptr);
    const QString sound = QCoreApplication::applicationDirPath() + QStringLiteral("/sound/en_us/diskerror.wav");
    ASSERT_TRUE(QFileInfo::exists(sound)) << sound.toStdString();
    const QString log = runtime.filePath(QLatin1String(kProgramLogName));
    ASSERT_TRUE(InstallProgramLog(log));
    const QByteArray terminal = CaptureTerminal([&] {
        for (int i = 0; i < 3; ++i)
            soundPlayer()->play(sound);
        soundPlayer()->loop(1, sound);
        WaitUntil([] { return false; }, 300);
        soundPlayer()->stopAll();
    });
    RemoveProgramLog();
    EXPECT_TRUE(terminal.isEmpty()) << terminal.toStdString();
    QFile file(log);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(1, file.readAll().count("debug: No sound server listens")) << "said once, in the log";
}

TEST_F(MainWindowOperator, TracingGoesToTheLogFileAndTheTerminalGetsWarnings)
{
    const QString log = home.file(QLatin1String(kProgramLogName));
    ASSERT_TRUE(InstallProgramLog(log));
    const QByteArray terminal = CaptureTerminal([&] {
        Run(0, [&](CMainFrame*) {
            WaitUntil([] { return LoggedIn(0); }, 20000);
            qWarning("a warning for the operator");
        });
    });
    RemoveProgramLog();
    QFile file(log);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray logged = file.readAll();
    // The library traces each login.
    EXPECT_TRUE(logged.contains("debug: ConnectDevice1")) << logged.left(2000).toStdString();
    EXPECT_TRUE(logged.contains("warning: a warning for the operator"));
    // The ping before each login is tracing too.
    EXPECT_TRUE(logged.contains("debug: Pinging ")) << logged.left(2000).toStdString();
    for (const char* tracing : {"ConnectDevice1", "Pinging", "Replay from", "Ping statistics", "~CStorageManager"})
        EXPECT_FALSE(terminal.contains(tracing)) << tracing << " on the terminal: " << terminal.left(2000).toStdString();
    EXPECT_TRUE(terminal.contains("a warning for the operator"));
    EXPECT_EQ(QFileInfo(log).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
}

}  // namespace

namespace {

class MainWindowDeviceRows : public MainWindowOperator {
protected:
    devsim::SiteSpec TestSite() const override { return devsim::MakeSite(3, std::string()); }
};

TEST_F(MainWindowDeviceRows, ARemovedDeviceGoesBackToTheLanRowsAndARowWithoutSerialIsNotAdded)
{
    QString removedHost, backHost, backNumber;
    int serialLessResult = -9, devicesAfter = -1;
    QStringList numbers, expectedNumbers;
    QString expectedBackNumber;
    bool lanStillHolds = false;
    Run(0, [&](CMainFrame*) {
        CClient* client = CClient::instance();
        QStandardItemModel* lan = client->lanSearchModel();
        ASSERT_TRUE(WaitUntil([] { return LoggedIn(0) && LoggedIn(1) && LoggedIn(2); }, 20000));
        removedHost = QString::fromStdString(sim.device(0).address);
        auto rowOf = [lan](const QString& host) {
            for (int row = 0; row < lan->rowCount(); ++row)
                if (lan->item(row, 3)->data(CClient::kValueRole).toString() == host)
                    return row;
            return -1;
        };
        // The devices are added and known by serial and MAC: the start-up
        // search's answer, whenever it comes, adds none of them as a LAN row.
        const int lanBefore = lan->rowCount();
        const bool listedBefore = rowOf(removedHost) >= 0;
        ASSERT_EQ(client->removeDevice(0), 1);
        WaitUntil([&] { return rowOf(removedHost) >= 0 && devicesAfter < 0 && LibraryDeviceCount() == 2; }, 20000);
        const int back = rowOf(removedHost);
        ASSERT_GE(back, 0);
        if (!listedBefore)
            EXPECT_EQ(lan->rowCount(), lanBefore + 1);
        backHost = lan->item(back, 3)->data(CClient::kValueRole).toString();
        backNumber = lan->item(back, 0)->text();
        expectedBackNumber = QString::number(back + 1);

        // A found device that answers without its cloud serial.
        Tessel_LanDeviceInfo unnamed;
        std::strcpy(unnamed.Adress, sim.device(2).address.c_str());
        std::strcpy(unnamed.MAC, "0a0b0c0d0e0f");
        unnamed.Port = sim.device(2).port;
        client->onSearchDeviceInfo(unnamed, QString());
        int serialLess = -1;
        for (int row = 0; row < lan->rowCount(); ++row) {
            if (lan->item(row, 2)->data(CClient::kValueRole).toString().startsWith(QLatin1Char('_')))
                serialLess = row;
            numbers << lan->item(row, 0)->text();
            expectedNumbers << QString::number(row + 1);
        }
        ASSERT_GE(serialLess, 0);
        serialLessResult = client->addSearchedDevices(serialLess);
        devicesAfter = LibraryDeviceCount();
        lanStillHolds = serialLess < lan->rowCount() &&
                        lan->item(serialLess, 2)->data(CClient::kValueRole).toString().startsWith(QLatin1Char('_'));
    });
    EXPECT_EQ(backHost, removedHost) << "the removed device is a LAN row again";
    EXPECT_EQ(backNumber, expectedBackNumber);
    EXPECT_EQ(numbers, expectedNumbers);
    EXPECT_EQ(serialLessResult, 0) << "a row without a cloud serial is not added";
    EXPECT_EQ(devicesAfter, 2);
    EXPECT_TRUE(lanStillHolds);
}

}  // namespace

namespace {

// A device that stops answering (switched off without closing its links):
// its window shows it lost within the link's keep-alive limit.
TEST_F(MainWindowOperator, ADeviceThatStopsAnsweringShowsLostWithinTheKeepAlive)
{
    const QString lost = CClient::loginStateText(LOGIN_STATE_NOT_FOUND, true);
    QString status;
    qint64 tookMs = -1;
    Run(0, [&](CMainFrame* frame) {
        ASSERT_TRUE(WaitUntil([] { return LoggedIn(0); }, 20000));
        QElapsedTimer clock;
        clock.start();
        sim.SetAnswering(0, false);
        WaitUntil([&] { return StatusOf(frame, 0) == lost; }, 30000);
        tookMs = clock.elapsed();
        status = StatusOf(frame, 0);
    });
    EXPECT_EQ(status, lost);
    EXPECT_LT(tookMs, 30000);
}

}  // namespace

namespace {

// The passes come once a second: a window silent for the keep-alive time
// says so at the last pass within it, never a pass later.
TEST(NoPictureWatch, AWindowSaysItHasNoPictureWithinTheKeepAliveTime)
{
    constexpr int64_t kMs = 1000000;
    const int64_t limit = CNoPictureWatch::kNoPictureLimitMs * kMs;
    const int64_t pass = CNoPictureWatch::kCheckMs * kMs;
    const struct {
        int64_t silentNs;
        bool says;
    } cases[] = {
        {0, false},
        {limit - pass, false},       // the next pass is still within the time
        {limit - pass + 1, true},    // the next pass would be late
        {limit, true},
        {limit + 5 * pass, true},
    };
    const int64_t last = 123 * limit;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.silentNs);
        EXPECT_EQ(c.says, CNoPictureWatch::showsNoPicture(last + c.silentNs, last));
    }
}

// A camera whose streams stop while it stays connected: after the streams'
// keep-alive time its window says it has no picture, the other windows do
// not; with the stream back the picture and the former status return.
TEST_F(MainWindowOperator, AWindowWhoseStreamBringsNoPictureSaysSoUntilPicturesComeAgain)
{
    const QString noVideo = CNoPictureWatch::noPictureText();
    QString before, during, otherDuring, after;
    qint64 tookMs = -1;
    bool loggedInDuring = false, picturesBack = false;
    Run(0, [&](CMainFrame* frame) {
        CVideoWnd* grid = frame->videoWnd();
        auto pictures = [grid](int wnd) { return Tovarin_SinkFrameCount(uintptr_t(grid->getWndHandle(wnd))); };
        ASSERT_TRUE(WaitUntil([&] { return LoggedIn(0) && pictures(0) > 0 && pictures(2) > 0; }, 20000));
        before = StatusOf(frame, 0);
        QElapsedTimer clock;
        clock.start();
        for (int stream : {0, 1})
            sim.SilenceStream(0, 0, stream, true);
        WaitUntil([&] { return StatusOf(frame, 0) == noVideo; }, 40000);
        tookMs = clock.elapsed();
        during = StatusOf(frame, 0);
        otherDuring = StatusOf(frame, 2);
        loggedInDuring = LoggedIn(0);

        const int shown = pictures(0);
        for (int stream : {0, 1})
            sim.SilenceStream(0, 0, stream, false);
        picturesBack = WaitUntil([&] { return StatusOf(frame, 0) != noVideo && pictures(0) > shown; }, 20000);
        after = StatusOf(frame, 0);
    });
    EXPECT_EQ(during, noVideo);
    EXPECT_GE(tookMs, CNoPictureWatch::kNoPictureLimitMs - 2000) << "not before the keep-alive time";
    EXPECT_LT(tookMs, 40000);
    EXPECT_TRUE(loggedInDuring) << "the device stays connected";
    EXPECT_NE(otherDuring, noVideo);
    EXPECT_TRUE(picturesBack);
    EXPECT_EQ(after, before);
}

}  // namespace

namespace {

// A timer on the GUI thread that records the largest gap between its ticks:
// how long the GUI thread stood still while it lives.
class GuiWatchdog {
public:
    GuiWatchdog()
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { m_largest = std::max(m_largest, m_sinceTick.restart()); });
        m_sinceTick.start();
        m_timer.start();
    }
    qint64 largestGapMs() const { return m_largest; }

private:
    QTimer m_timer;
    QElapsedTimer m_sinceTick;
    qint64 m_largest = 0;
};

// The library takes seconds to close the video of a camera that stopped
// answering (the close waits for the camera's time-outs). Swapping its tile
// and removing it in the device manager go on off the GUI thread: the GUI
// thread never stands still, and both end as the library reports.
TEST_F(MainWindowOperator, ClosingTheVideoOfACameraThatStoppedAnsweringNeverStallsTheGui)
{
    qint64 largestGap = -1;
    bool swapped = false, removed = false;
    QString leftInRow0, silentId;
    Run(0, [&](CMainFrame* frame) {
        CVideoWnd* grid = frame->videoWnd();
        auto pictures = [grid](int wnd) { return Tovarin_SinkFrameCount(uintptr_t(grid->getWndHandle(wnd))); };
        ASSERT_TRUE(WaitUntil([&] { return pictures(0) > 0 && pictures(2) > 0; }, 20000));
        const QString id0 = Cell(0, 2, CClient::kValueRole);
        silentId = Cell(2, 2, CClient::kValueRole);
        GuiWatchdog watchdog;

        // The camera of window 2 goes silent; its tile is dropped on tile 0.
        sim.SetAnswering(2, false);
        frame->onSwitchWindow(2, 0);
        swapped = WaitUntil(
            [&] { return Cell(0, 2, CClient::kValueRole) == silentId && Cell(2, 2, CClient::kValueRole) == id0; },
            30000);

        // Row 0 now shows the silent camera: the operator removes it.
        frame->onAction(0);
        CDeviceManagerDlg* manager = frame->deviceManagerDlg();
        ASSERT_TRUE(manager);
        manager->ExistingDevices->setCurrentIndex(manager->ExistingDevices->model()->index(0, 0));
        manager->RemoveBtn->click();
        removed = WaitUntil(
            [&] { return CClient::instance()->isRemovalIdle() && LibraryDeviceCount() == 2 && manager->RemoveBtn->isEnabled(); },
            30000);
        leftInRow0 = Cell(0, 2, CClient::kValueRole);
        largestGap = watchdog.largestGapMs();
    });
    EXPECT_TRUE(swapped);
    EXPECT_TRUE(removed);
    EXPECT_NE(leftInRow0, silentId);
    EXPECT_LT(largestGap, 1500) << "the GUI thread stood still for " << largestGap << " ms";
}

}  // namespace
