// The program's start and end on the real library and simulated devices:
// the automatic login opens the main window without a dialog, with its forty
// play windows set up in the library's order; a failed automatic login falls
// back to the dialog; the exit codes restart or power off through the
// program runner only after the library has ended and written its files.

#include <QFile>
#include <QSet>
#include <QToolButton>

#include <algorithm>

#include "CCheckThread.h"
#include "CLocalSettingsDlg.h"
#include "CVideoWnd.h"
#include "CWaitingWidget.h"
#include "FancyMessageBox.h"
#include "RestartToken.h"
#include "FancyActionBar.h"
#include "StartupTestSupport.h"

namespace {

// The play-window calls of the main window, in order, forwarded to the library.
struct LibraryCall {
    enum Kind { StreamType, CreateWindow, DecodePort } kind;
    int a, b;
    uintptr_t handle;
    int result;
};
std::vector<LibraryCall> g_calls;

CMainFrame::LibraryCalls RecordingCalls()
{
    CMainFrame::LibraryCalls calls;
    calls.setWndStreamType = [](int wnd, int type) {
        const int r = Tessel_Client_SetWndStreamType(wnd, type);
        g_calls.push_back({LibraryCall::StreamType, wnd, type, 0, r});
        return r;
    };
    calls.createPlayWindow = [](int wnd, uintptr_t handle, int kind) {
        const int r = Tessel_Client_CreatePlayWindow(wnd, handle, kind);
        g_calls.push_back({LibraryCall::CreateWindow, wnd, kind, handle, r});
        return r;
    };
    calls.changedDecodePort = [](int flag, int first, int last) {
        const int r = Tessel_Client_ChangedDecodePort(flag, first, last);
        g_calls.push_back({LibraryCall::DecodePort, first, last, uintptr_t(flag), r});
        return r;
    };
    return calls;
}

using StartupTest = StartupSite;

TEST_F(StartupTest, AutomaticLoginOpensTheMainWindowWithItsPlayWindowsInOrder)
{
    RememberLogin(kStartupAdminPassword, true, true);
    g_calls.clear();
    CMainFrame::SetLibraryCalls(RecordingCalls());
    std::vector<uintptr_t> gridHandles;
    bool fullScreen = false, hasDevices = false, waiting = true;
    QSize bar, barHint, power;
    QPoint barAt;
    QString userText;
    int decodeFirst = -1, decodeLast = -1;
    const int code = Run(0, [&](CMainFrame* frame) {
        for (int w = 0; w < CMainFrame::kPlayWindows; ++w)
            gridHandles.push_back(reinterpret_cast<uintptr_t>(frame->videoWnd()->getWndHandle(w)));
        fullScreen = frame->isFullScreen();
        hasDevices = CClient::instance()->hasDevices();
        waiting = frame->startupWaiting() != nullptr;
        bar = frame->actionBar()->size();
        barHint = frame->actionBar()->sizeHint();
        barAt = frame->actionBar()->pos();
        power = frame->powerButton()->size();
        userText = frame->currentUserLabel()->text();
        decodeFirst = frame->shownFirstWnd();
        decodeLast = frame->shownLastWnd();
    });
    EXPECT_EQ(0, code);
    EXPECT_FALSE(loginDialogShown);
    EXPECT_TRUE(fullScreen);
    EXPECT_TRUE(hasDevices) << "the operator's devices came from the library";
    EXPECT_FALSE(waiting) << "no start-up waiting dialog with devices";
    EXPECT_EQ(QStringLiteral("Current:admin"), userText);
    // Offscreen the screen is 800 x 600: the small mode.
    // 580 x 90 at (267, 15), wider where the subtitles need it in this
    // platform's fonts, and then further left when it would reach the buttons.
    EXPECT_EQ(QSize(std::max(580, barHint.width()), 90), bar);
    EXPECT_EQ(15, barAt.y());
    EXPECT_LE(barAt.x(), 267);
    EXPECT_EQ(QSize(40, 40), power);
    EXPECT_EQ(0, decodeFirst);
    EXPECT_EQ(3, decodeLast);

    // Stream types of all forty windows before the first registration, then
    // the registrations in index order with the grid's distinct handles.
    size_t firstCreate = g_calls.size();
    for (size_t i = 0; i < g_calls.size(); ++i)
        if (g_calls[i].kind == LibraryCall::CreateWindow) {
            firstCreate = i;
            break;
        }
    QMap<int, int> streamTypes;
    bool decodeRange = false;
    for (size_t i = 0; i < firstCreate; ++i) {
        if (g_calls[i].kind == LibraryCall::StreamType)
            streamTypes[g_calls[i].a] = g_calls[i].b;
        if (g_calls[i].kind == LibraryCall::DecodePort && g_calls[i].a == 0 && g_calls[i].b == 3 &&
            g_calls[i].handle == 0 && g_calls[i].result == 1)
            decodeRange = true;
    }
    EXPECT_TRUE(decodeRange);
    ASSERT_EQ(CMainFrame::kPlayWindows, streamTypes.size());
    for (int w = 0; w < CMainFrame::kPlayWindows; ++w)
        EXPECT_EQ(w < 4 ? 0 : 1, streamTypes[w]) << "window " << w;
    std::vector<LibraryCall> creates;
    for (size_t i = firstCreate; i < g_calls.size(); ++i)
        if (g_calls[i].kind == LibraryCall::CreateWindow)
            creates.push_back(g_calls[i]);
    ASSERT_EQ(size_t(CMainFrame::kPlayWindows), creates.size());
    QSet<uintptr_t> distinct;
    for (int w = 0; w < CMainFrame::kPlayWindows; ++w) {
        EXPECT_EQ(w, creates[w].a);
        EXPECT_EQ(0, creates[w].b) << "live windows";
        EXPECT_NE(0u, creates[w].handle);
        EXPECT_EQ(gridHandles[w], creates[w].handle) << "window " << w;
        EXPECT_EQ(0, creates[w].result) << "the library took window " << w;
        distinct.insert(creates[w].handle);
    }
    EXPECT_EQ(CMainFrame::kPlayWindows, distinct.size());
    EXPECT_TRUE(Started().empty()) << "exit 0 without Local/shutdown starts nothing";
    EXPECT_EQ(nullptr, g_mainFrame);
    EXPECT_EQ(nullptr, CCheckThread::instance()) << "the check thread ended with the program";
}

TEST_F(StartupTest, FailedAutomaticLoginFallsBackToTheLoginDialog)
{
    RememberLogin("not-the-password", true, true);
    bool framed = false;
    const int code = Run(
        0, [&](CMainFrame*) { framed = true; },
        [](CLoginDlg* dialog) {
            // The operator types the right password into the dialog.
            const_cast<Ui_CLoginDlg&>(dialog->form()).Password->setText(QString::fromLatin1(kStartupAdminPassword));
            dialog->onAccept();
        });
    EXPECT_TRUE(loginDialogShown);
    EXPECT_TRUE(framed) << "the main window opened after the dialog's login";
    EXPECT_EQ(0, code);
}

TEST_F(StartupTest, WithoutAutomaticLoginTheDialogAsksAndCancelEndsWithZero)
{
    // Automatic login without a saved password does not log in by itself.
    RememberLogin(kStartupAdminPassword, false, true);
    bool framed = false;
    const int code = Run(775, [&](CMainFrame*) { framed = true; });
    EXPECT_TRUE(loginDialogShown);
    EXPECT_FALSE(framed);
    EXPECT_EQ(0, code);
    EXPECT_TRUE(Started().empty()) << "a cancelled login neither restarts nor powers off";
}

TEST_F(StartupTest, ExitCodesRestartOrPowerOffOnceAfterTheLibraryEnded)
{
    const struct {
        int code;
        bool shutdownSet;
        bool restart;
        bool powerOff;
    } cases[] = {
        {775, true, true, false},   // language change: restart, never power off
        {774, true, true, false},   // scheduled restart
        {0, true, false, true},     // closed with "Local/shutdown": power off once
        {0, false, false, false},   // closed: nothing
        {3, true, false, true},
    };
    RememberLogin(kStartupAdminPassword, true, true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        SetOperatorValue(OperatorConfig::Shutdown.key(), c.shutdownSet);
        // Written by the library only when it ends.
        SetOperatorValue(QStringLiteral("Path/RecordPath"), QVariant());
        ClearStarted();
        bool libraryEndedFirst = true;
        onStart = [&] {
            const QSettings ini(OperatorIni(), QSettings::IniFormat);
            libraryEndedFirst = libraryEndedFirst && ini.contains(QStringLiteral("Path/RecordPath")) &&
                                g_mainFrame == nullptr;
        };
        bool pidWhileRunning = false;
        EXPECT_EQ(c.code, Run(c.code, [&](CMainFrame*) {
            QFile pid(InstancePidFilePath());
            pidWhileRunning = pid.open(QIODevice::ReadOnly) &&
                              pid.readAll().trimmed().toLongLong() == QCoreApplication::applicationPid();
        }));
        onStart = nullptr;
        EXPECT_TRUE(pidWhileRunning) << "the running instance names itself in its pid file";
        // A restart leaves the file to the new instance; any other end removes it.
        EXPECT_EQ(QFile::exists(InstancePidFilePath()), c.restart);
        QFile::remove(InstancePidFilePath());
        const std::vector<StartedProgram> runs = Started();
        std::vector<StartedProgram> restarts, powerOffs;
        for (const StartedProgram& run : runs) {
            if (run.program == QCoreApplication::applicationFilePath())
                restarts.push_back(run);
            else if (run.program == QLatin1String(kShutdownProgram))
                powerOffs.push_back(run);
            else
                ADD_FAILURE() << "started " << run.program.toStdString();
        }
        EXPECT_EQ(c.restart ? 1u : 0u, restarts.size());
        for (const StartedProgram& run : restarts)
            EXPECT_TRUE(run.arguments.isEmpty()) << "the new instance gets no arguments";
        EXPECT_EQ(c.powerOff ? 1u : 0u, powerOffs.size());
        for (const StartedProgram& run : powerOffs)
            EXPECT_EQ(QStringList{QStringLiteral("poweroff")}, run.arguments);
        EXPECT_TRUE(libraryEndedFirst) << "the runner ran while the library still owned its files";
    }
}

}  // namespace

namespace {

TEST_F(StartupTest, WithoutDevicesTheStartupCountdownOrTheRightTipIsPrepared)
{
    // The administrator (every right) without devices: a countdown of the
    // operator's waiting time, not yet run.
    ASSERT_TRUE(QFile::remove(home.file(QStringLiteral("User/admin/devices.xml"))));
    SetOperatorValue(OperatorConfig::WizardWaitTime.key(), 7);
    RememberLogin(kStartupAdminPassword, true, true);
    int seconds = -1;
    EXPECT_EQ(0, Run(0, [&](CMainFrame* frame) {
                  if (frame->startupWaiting())
                      seconds = frame->startupWaiting()->totalSeconds();
              }));
    EXPECT_EQ(7, seconds);

    // An operator without right 5: the right tip, no countdown.
    CClient::instance();
    ASSERT_EQ(1, CClient::instance()->userLogin(QStringLiteral("admin"), QString::fromLatin1(kStartupAdminPassword), 0));
    ASSERT_GE(Tessel_Client_AddUser("viewer", "viewer-pw", 1), 1);
    CClient::destroyInstance();
    {
        QSettings ini(home.file(QStringLiteral("Config.ini")), QSettings::IniFormat);
        ini.setValue(QStringLiteral("Login/User"), QStringLiteral("viewer"));
        ini.setValue(QStringLiteral("Login/Password"), QString::fromLatin1(EncodePassword(QByteArray("viewer-pw"))));
    }
    bool waiting = true;
    QString toast;
    EXPECT_EQ(0, Run(0, [&](CMainFrame* frame) {
                  waiting = frame->startupWaiting() != nullptr;
                  toast = FancyMessageBox::instance()->text();
              }));
    EXPECT_FALSE(loginDialogShown);
    EXPECT_FALSE(waiting);
    EXPECT_EQ(QStringLiteral("No Power -- AutoBulidNet"), toast);
}

}  // namespace

namespace {

TEST_F(StartupTest, ARestartTokenLogsItsOperatorInOnceWithoutLastingAutomaticLogin)
{
    RememberLogin(kStartupAdminPassword, true, false);
    const struct {
        const char* tokenUser;   // null: no token
        bool dialog;
    } cases[] = {
        {"admin", false},   // the restarted instance logs in by itself
        {nullptr, true},    // the next start asks again
        {"someone", true},  // a token for another operator is not used
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tokenUser ? c.tokenUser : "no token");
        if (c.tokenUser) {
            ASSERT_TRUE(RestartToken::write(QString::fromLatin1(c.tokenUser)));
        }
        loginDialogShown = false;
        Run(0);
        EXPECT_EQ(c.dialog, loginDialogShown);
        EXPECT_FALSE(QFile::exists(RestartToken::filePath())) << "used up";
        EXPECT_FALSE(QSettings(home.file(QStringLiteral("Config.ini")), QSettings::IniFormat)
                         .value(QStringLiteral("Login/AutoLogin"))
                         .toBool());
    }
}

}  // namespace
