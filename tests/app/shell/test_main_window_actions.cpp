// The main window's actions and tile reactions in the started program, on the
// real library with simulated devices (offscreen): the right checks, record
// all and none with their disks, the layout menu with its decode ranges and
// stream types, the round-robin tour, the CPU warning, the single sound
// window, the snapshot dialog, the right-button menu and the guarded close.

#include <QAbstractAnimation>
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>

#include <vector>

#include "CCaptureDialog.h"
#include "CDeviceConfigPanel.h"
#include "CDeviceConfigWidget.h"
#include "CDeviceManagerDlg.h"
#include "CRecordStateReader.h"
#include "CSysInfoReader.h"
#include "CVideoWidget.h"
#include "CVideoWnd.h"
#include "CWaitingWidget.h"
#include "DiskSpace.h"
#include "FancyMessageBox.h"
#include "StartupTestSupport.h"
#include "Volumes.h"
#include "tovarin.h"

namespace {

// Drives the main window of the started program from inside a lambda given to Run, then judges the
// outcome. A test first stores a login, calls the frame's slots directly in the lambda, copies
// what it sees into locals, and asserts most of it after Run returns. Decode range changes go
// through a wrapper that logs them in g_ranges and still calls the library. Menus go to a
// replaceable runner and modal dialogs to a polling timer, so both must be set up before the call
// that opens them.
struct DecodeRange {
    int first, last;
    bool operator==(const DecodeRange& o) const { return first == o.first && last == o.last; }
};
// Holds the ranges in call order and is shared by the tests of this program. Tests that compare it
// clear it again inside Run, so that a range set while the program starts doesn't count.
std::vector<DecodeRange> g_ranges;

CMainFrame::LibraryCalls RecordingDecodeRanges()
{
    // Only changedDecodePort is replaced; the other calls stay as LibraryCalls constructs them.
    CMainFrame::LibraryCalls calls;
    calls.changedDecodePort = [](int flag, int first, int last) {
        // Logged before the library is asked, so a range shows up here whatever the library
        // returns. The flag is passed on but not kept.
        g_ranges.push_back({first, last});
        return Tessel_Client_ChangedDecodePort(flag, first, last);
    };
    return calls;
}

QString Toast()
{
    return FancyMessageBox::instance()->text();
}
void ClearToast()
{
    // The dash is a marker: a test that still reads "-" after an action knows that no new message
    // replaced it. Without it, a tip left by an earlier step would look like a fresh one.
    showFancyMessage(QStringLiteral("-"));
}

// The item of a menu (or of its submenus) that carries `data`.
QAction* ItemWithData(QMenu* menu, int data)
{
    for (QAction* action : menu->actions()) {
        if (action->menu()) {
            // The search goes depth first. An action that only opens a submenu is never compared
            // itself, just the items below it.
            if (QAction* inner = ItemWithData(action->menu(), data))
                return inner;
        } else if (!action->isSeparator() && action->data().toInt() == data && action->data().isValid()) {
            // An action without data converts to 0, so the isValid test keeps a search for 0 from
            // matching such an item.
            return action;
        }
    }
    return nullptr;
}

QVector<int> StreamTypes(CVideoWnd* grid, int first, int last)
{
    QVector<int> types;
    // Both ends are included: 0 to 8 yields nine entries, where entry i belongs to window first +
    // i.
    for (int wnd = first; wnd <= last; ++wnd)
        types.append(grid->getStreamType(grid->getWndHandle(wnd)));
    return types;
}

// Closes the next modal dialog of type T that shows up, accepting or rejecting it.
template <typename T>
void AnswerNextDialog(bool accept, bool* seen = nullptr)
{
    // Call this before the action that opens the dialog, because a modal dialog holds the caller
    // until it is answered. The timer has no parent and frees itself only after an answer, so it
    // goes on polling if no visible T turns up. Whatever seen points to must still exist when the
    // answer comes.
    auto* poll = new QTimer;
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, [poll, accept, seen] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<T*>(w);
            if (dialog && dialog->isVisible()) {
                if (seen)
                    *seen = true;
                accept ? dialog->accept() : dialog->reject();
                // The timer is inside its own timeout here, so it is deleted later from the event
                // loop and not on the spot. The return keeps one poll from answering a second
                // dialog.
                poll->deleteLater();
                return;
            }
        }
    });
    poll->start();
}

class MainWindowActions : public StartupSite {
protected:
    void SetUp() override
    {
        // The base fixture is set up first. The recording calls must be in place before a test
        // calls Run, or the frame would set its ranges unlogged.
        StartupSite::SetUp();
        g_ranges.clear();
        CMainFrame::SetLibraryCalls(RecordingDecodeRanges());
        // The flag is global and outlives a test, so a tour left on by an earlier one would
        // otherwise carry over into the next start.
        g_roundRobinActive = false;
    }
    void TearDown() override
    {
        // The runner and the two disk hooks are static, and some menu runners capture a test's
        // locals by reference. Those locals are gone by now, so the hooks are emptied before
        // anything else can call them.
        CMainFrame::SetMenuRunner({});
        platform::SetVolumeLister({});
        platform::SetDiskSpaceQuery({});
        StartupSite::TearDown();
    }
    // Six one-channel cameras: windows 0-5 have devices.
    devsim::SiteSpec TestSite() const override { return devsim::MakeSite(6, std::string()); }

    // A second operator with the rights of `mask` (bit n = right n), remembered for automatic login.
    void RememberOperatorWithRights(const char* name, int mask)
    {
        CClient* client = CClient::instance();
        ASSERT_EQ(1, client->userLogin(QStringLiteral("admin"), QString::fromLatin1(kStartupAdminPassword), 0));
        // The mask is a sum of bits: (1 << 0) | (1 << 3) is 9 and grants rights 0 and 3. A result
        // below 1 counts as a failure to add the user.
        ASSERT_GE(Tessel_Client_AddUser(name, "limited-pw", mask), 1);
        // Ends the administrator's session, so that Run doesn't start on a client that is still
        // logged in with full rights.
        CClient::destroyInstance();
        // Stores the administrator's login first; the two keys written below then replace its user
        // and password with the new operator's. In the reverse order the administrator would be
        // remembered again.
        RememberLogin(kStartupAdminPassword, true, true);
        QSettings ini(home.file(QStringLiteral("Config.ini")), QSettings::IniFormat);
        ini.setValue(QStringLiteral("Login/User"), QString::fromLatin1(name));
        ini.setValue(QStringLiteral("Login/Password"), QString::fromLatin1(EncodePassword(QByteArray("limited-pw"))));
    }

    // Needs both a successful query and a positive login handle. Devices log in some time after
    // the window is up, so tests poll this through WaitUntil instead of asking once.
    static bool LoggedIn(int wnd)
    {
        Tessel_DeviceInfo info{};
        return Tessel_Client_GetDeviceInfo(Tessel_Client_GetDeviceIDByWnd(wnd), &info) == 1 && info.LoginHandle > 0;
    }
};

TEST_F(MainWindowActions, GuardedActionsShowTheRightTipAndDoNothingElse)
{
    // Right 0 alone, which is none of the rights the cases below ask for.
    RememberOperatorWithRights("viewer", 1 << 0);
    struct Case {
        std::function<void(CMainFrame*)> act;
        const char* tip;
    };
    QStringList tips;
    // Starts out false, so the test fails if the lambda never gets as far as setting it.
    bool nothingOpened = false;
    DecodeRange rangeAfter{-1, -1};
    Run(0, [&](CMainFrame* frame) {
        g_ranges.clear();
        const std::vector<Case> cases = {
            {[](CMainFrame* f) { f->onAction(0); }, "No Power -- DeviceManger"},
            {[](CMainFrame* f) { f->onAction(1); }, "No Power -- Record"},
            {[](CMainFrame* f) { f->onAction(2); }, "No Power -- CatchPicture"},
            {[](CMainFrame* f) { f->onAction(3); }, "No Power -- Playback"},
            {[](CMainFrame* f) { f->onAction(6); }, "No Power -- Record"},
            {[](CMainFrame* f) { f->onAction(7); }, "No Power -- Record"},
            {[](CMainFrame* f) { f->onAction(8); }, "No Power -- AutoBulidNet"},
            {[](CMainFrame* f) { f->onRoundRobin1(); }, "No Power -- RoundRobin"},
            {[](CMainFrame* f) { f->onRoundRobin4(); }, "No Power -- RoundRobin"},
        };
        for (const Case& c : cases) {
            // Several cases in a row expect the same Record tip. Resetting the text each time
            // proves that the action at hand showed it.
            ClearToast();
            c.act(frame);
            tips.append(Toast());
            EXPECT_EQ(QString::fromLatin1(c.tip), Toast());
        }
        // Covers the side effects the refused actions could have had: the dialogs, the countdown,
        // record plans, a changed decode range and a running tour.
        nothingOpened = !frame->deviceManagerDlg() && !frame->playbackDlg() && !g_autoBuildWaiting &&
                        frame->recordPlans().isEmpty() && g_ranges.empty() && !g_roundRobinActive;
        rangeAfter = {frame->shownFirstWnd(), frame->shownLastWnd()};
    });
    // The comparisons in the loop would pass unnoticed if it never ran; nine collected tips show
    // that each case was reached.
    EXPECT_EQ(9, tips.size());
    EXPECT_TRUE(nothingOpened);
    EXPECT_EQ((DecodeRange{0, 3}), rangeAfter);
}

TEST_F(MainWindowActions, DeviceManagerOpensOnceAndComesBackUp)
{
    RememberLogin(kStartupAdminPassword, true, true);
    CDeviceManagerDlg* first = nullptr;
    CDeviceManagerDlg* second = nullptr;
    bool visible = false;
    bool overTheBridge = false;
    Run(0, [&](CMainFrame* frame) {
        frame->onAction(0);
        first = frame->deviceManagerDlg();
        // The second call must find the existing manager. It is compared by address with the first
        // after Run.
        frame->onAction(0);
        second = frame->deviceManagerDlg();
        // The dialog sits inside a separate frame window, so both have to be visible for the
        // operator to see it.
        visible = second && second->isVisible() && second->fancyWindow()->isVisible();
        // The manager over the bridge's two models, a child of the main window.
        overTheBridge = second && second->parent() == frame &&
                        second->fancyWindow()->windowTitle() == QStringLiteral("Device Manage") &&
                        second->UsableDevices->model() == CClient::instance()->lanSearchModel() &&
                        second->ExistingDevices->model() == CClient::instance()->addedDevicesModel();
    });
    // Two null pointers would compare equal, so the first one is ruled out before the comparison.
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(first, second);
    EXPECT_TRUE(visible);
    EXPECT_TRUE(overTheBridge);
}

TEST_F(MainWindowActions, RecordAllSetsTheUsableDisksAndOnePlanPerDeviceAndRecordNoneDisablesThem)
{
    QTemporaryDir disks;
    const QString a = disks.filePath(QStringLiteral("a")) + '/', b = disks.filePath(QStringLiteral("b")) + '/';
    ASSERT_TRUE(QDir().mkpath(a) && QDir().mkpath(b));
    // Three volumes are offered, the root flagged true and the other two false. Only a and b are
    // expected in the stored disks, so the flagged one must be left out.
    platform::SetVolumeLister([a, b] {
        return QList<platform::MountedVolume>{{QStringLiteral("/"), true}, {a, false}, {b, false}};
    });
    // Plenty of room on every disk.
    platform::SetDiskSpaceQuery([](const std::string&, platform::DiskSpace* out) {
        // 1 << 40 bytes is 1 TiB in all, with 1 << 39 bytes or 512 GiB free.
        out->totalBytes = 1ull << 40;
        out->freeBytes = 1ull << 39;
        return true;
    });
    RememberLogin(kStartupAdminPassword, true, true);
    RecordSettings stored;
    QString allToast, noneToast;
    std::vector<RecordPlanSection> plansAll, plansNone;
    bool coverKeptWithRoom = true, coverOnWhenShort = false;
    Run(0, [&](CMainFrame* frame) {
        frame->onAction(6);
        allToast = Toast();
        Tessel_Client_GetRecordSettings(&stored);
        // Asks one window more than there are devices. A failed read adds a placeholder with
        // window -1 and Enabled 0, so that the index in plansAll stays equal to the window number.
        for (int wnd = 0; wnd < 7; ++wnd) {
            RecordPlanSection plan{};
            plansAll.push_back(Tessel_Client_GetRecordPlan(wnd, &plan) == 1 ? plan : RecordPlanSection{-1, 0, 0, 0, 0});
        }
        frame->onAction(7);
        noneToast = Toast();
        for (int wnd = 0; wnd < 6; ++wnd) {
            RecordPlanSection plan{};
            Tessel_Client_GetRecordPlan(wnd, &plan);
            plansNone.push_back(plan);
        }

        // Disks configured, overwrite off: room on the disk keeps it off...
        RecordSettings configured = stored;
        // Starts from the settings that record-all has just stored and changes two of them: a
        // single disk, and overwrite off.
        configured.Disks = QStringList{a};
        configured.IsCover = false;
        Tessel_Client_SetRecordSettings(&configured);
        frame->onAction(6);
        RecordSettings after;
        Tessel_Client_GetRecordSettings(&after);
        coverKeptWithRoom = after.IsCover;
        // ...less free space than the leave space turns it on.
        platform::SetDiskSpaceQuery([](const std::string&, platform::DiskSpace* out) {
            out->totalBytes = 1ull << 40;
            // 100 << 20 bytes is 100 MiB, against the 512 GiB of the steps before.
            out->freeBytes = 100ull << 20;
            return true;
        });
        // Written again so that IsCover is surely false before the call; if it is true afterwards,
        // this record-all turned it on.
        Tessel_Client_SetRecordSettings(&configured);
        frame->onAction(6);
        Tessel_Client_GetRecordSettings(&after);
        coverOnWhenShort = after.IsCover;
        // Disk b is mounted as well, but disks that are already configured are kept and not filled
        // up from the volume list.
        EXPECT_EQ(QStringList{a}, after.Disks);
        frame->onAction(7);
    });
    EXPECT_EQ(QStringLiteral("Open All Channels to Record!"), allToast);
    EXPECT_EQ(QStringLiteral("Close All Channels to Record!"), noneToast);
    EXPECT_EQ(QStringList({a, b}), stored.Disks);
    EXPECT_TRUE(stored.IsCover);
    EXPECT_EQ(5000, stored.LeaveSpace);
    // Stops the test before the loop indexes a list that is too short, for example when the lambda
    // ended early.
    ASSERT_EQ(7u, plansAll.size());
    for (int wnd = 0; wnd < 6; ++wnd) {
        EXPECT_EQ(wnd, plansAll[wnd].WndNo);
        EXPECT_EQ(1, plansAll[wnd].Enabled) << wnd;
        // 255 sets all eight bits of the mask.
        EXPECT_EQ(255, plansAll[wnd].DayMask);
        EXPECT_EQ(0, plansAll[wnd].StartTime);
        // The last second of a day, 24 * 3600 - 1, so with a start of 0 the plan spans the whole
        // day.
        EXPECT_EQ(86399, plansAll[wnd].EndTime);
        EXPECT_EQ(0, plansNone[wnd].Enabled) << wnd;
    }
    EXPECT_NE(1, plansAll[6].Enabled) << "no plan beyond the six devices";
    EXPECT_FALSE(coverKeptWithRoom);
    EXPECT_TRUE(coverOnWhenShort);
}

TEST_F(MainWindowActions, LayoutMenuIsBuiltOnceAndSetsDecodeRangesAndStreams)
{
    RememberLogin(kStartupAdminPassword, true, true);
    QVector<int> topData, moreData;
    QStringList topTexts;
    QMenu* firstMenu = nullptr;
    QMenu* secondMenu = nullptr;
    QVector<int> afterNine, afterSix;
    std::vector<DecodeRange> ranges;
    // While this is 0 the runner triggers nothing, and the first opening only builds the menu for
    // inspection. The later openings choose 9 and then 6.
    int chosen = 0;
    CMainFrame::SetMenuRunner([&](QMenu* menu) {
        if (QAction* item = chosen ? ItemWithData(menu, chosen) : nullptr)
            item->trigger();
    });
    Run(0, [&](CMainFrame* frame) {
        CVideoWnd* grid = frame->videoWnd();
        frame->onAction(4);
        firstMenu = frame->layoutMenu();
        for (QAction* a : firstMenu->actions()) {
            if (a->menu()) {
                for (QAction* inner : a->menu()->actions())
                    moreData.append(inner->data().toInt());
                topTexts.append(a->text());
            } else if (!a->isSeparator()) {
                topTexts.append(a->text());
                // The two entries that turn the display have a text but no data, so they are
                // listed in topTexts and not in topData.
                if (a->data().isValid())
                    topData.append(a->data().toInt());
            }
        }
        // From here the log holds just the two choices below: {0, 8} for nine windows and {0, 5}
        // for six, both ends included.
        g_ranges.clear();
        chosen = 9;
        frame->onAction(4);
        secondMenu = frame->layoutMenu();
        afterNine = StreamTypes(grid, 0, 8);
        EXPECT_EQ(9, grid->shownNumber());
        // Going from nine to six shows the change back: tile 0 goes from stream type 1 to 0, while
        // tiles 1 to 5 stay on 1.
        chosen = 6;
        frame->onAction(4);
        afterSix = StreamTypes(grid, 0, 5);
        ranges = g_ranges;
        EXPECT_EQ(0, frame->shownFirstWnd());
        EXPECT_EQ(5, frame->shownLastWnd());
        EXPECT_EQ(6, frame->layoutCount());
    });
    EXPECT_EQ(firstMenu, secondMenu) << "built once";
    EXPECT_EQ(QVector<int>({4, 6, 8, 9, 13, 16}), topData);
    EXPECT_EQ(QVector<int>({22, 25, 27, 33, 36}), moreData);
    EXPECT_EQ(QStringList({"4 Frame", "6 Frame", "8 Frame", "9 Frame", "13 Frame", "16 Frame", "More",
                           "Turns the display by one", "Turns the display by four"}),
              topTexts);
    EXPECT_EQ(QVector<int>(9, 1), afterNine) << "every tile of nine on the sub stream";
    EXPECT_EQ(QVector<int>({0, 1, 1, 1, 1, 1}), afterSix) << "tile 0 back on the main stream";
    EXPECT_EQ((std::vector<DecodeRange>{{0, 8}, {0, 5}}), ranges);
}

TEST_F(MainWindowActions, RoundRobinShowsTheTourWindowAndALayoutChoiceStopsItFirst)
{
    RememberLogin(kStartupAdminPassword, true, true);
    std::vector<DecodeRange> ranges;
    bool tourOn = false, tourOffAfterLayout = true, lockedStream = false;
    int shown = 0, robinType = -1, robinFirst = -1;
    QVector<int> afterLayout;
    bool menuDuringTour = false;
    CMainFrame::SetMenuRunner([&](QMenu*) { menuDuringTour = true; });
    Run(0, [&](CMainFrame* frame) {
        CVideoWnd* grid = frame->videoWnd();
        // The device of window 0 has to be online, because the right-button menu doesn't open for
        // an offline one. Only then does its absence further down tell something about the tour.
        ASSERT_TRUE(WaitUntil([] { return LoggedIn(0); }, 15000));
        g_ranges.clear();
        frame->onRoundRobin1();
        tourOn = g_roundRobinActive;
        shown = grid->shownNumber();
        // The tour by one uses window 36 alone. The grid then counts 37 windows, 0 to 36, though
        // the decode range is just {36, 36}.
        robinFirst = frame->shownFirstWnd();
        void* tile = grid->getWndHandle(36);
        robinType = grid->getStreamType(tile);
        // The selector is found by its tooltip. If none matches, lockedStream stays false and the
        // test fails.
        for (auto* selector : grid->tileOf(tile)->findChildren<QComboBox*>())
            if (selector->toolTip() == QStringLiteral("Stream Type"))
                lockedStream = !selector->isEnabled();
        frame->slot_OnRightMouseBtnMenuSelect(grid->getWndHandle(0));

        // Stands in for a chosen menu item: onLayout gets the window count from the action's data,
        // so no menu has to open.
        QAction layout;
        layout.setData(4);
        frame->onLayout(&layout);
        tourOffAfterLayout = !g_roundRobinActive;
        afterLayout = StreamTypes(grid, 0, 3);
        ranges = g_ranges;
    });
    EXPECT_TRUE(tourOn);
    EXPECT_EQ(37, shown);
    EXPECT_EQ(36, robinFirst);
    EXPECT_EQ(0, robinType) << "the tour window on the main stream";
    EXPECT_TRUE(lockedStream) << "round-robin mode locks the tile's stream selector";
    EXPECT_FALSE(menuDuringTour) << "no right-button menu during the tour";
    EXPECT_TRUE(tourOffAfterLayout);
    EXPECT_EQ(QVector<int>({0, 0, 0, 0}), afterLayout);
    EXPECT_EQ((std::vector<DecodeRange>{{36, 36}, {0, 3}}), ranges);
}

TEST_F(MainWindowActions, RoundRobinByFourShowsTheFourTourWindowsAndAMaximisedTileTakesTheMainStream)
{
    RememberLogin(kStartupAdminPassword, true, true);
    std::vector<DecodeRange> ranges;
    int shown = 0;
    QVector<int> tourTypes;
    int maximisedType = -1, restoredType = -1, alarmMaximisedType = -1;
    Run(0, [&](CMainFrame* frame) {
        CVideoWnd* grid = frame->videoWnd();
        // With nine windows tile 2 is on the sub stream, which makes the switch to the main stream
        // visible. In the layout of four it would be on the main stream already.
        QAction nine;
        nine.setData(9);
        frame->onLayout(&nine);
        // Tile 2 of nine shows the sub stream; maximised it takes the main
        // stream, back in the grid the sub stream again.
        void* tile = grid->getWndHandle(2);
        frame->onChangeShowMode(tile, 9, 1);
        maximisedType = grid->getStreamType(tile);
        frame->onChangeShowMode(tile, 9, 0);
        restoredType = grid->getStreamType(tile);
        // An alarm that maximises the tile gives it the main stream as well.
        frame->onMaximazeWindow(2);
        alarmMaximisedType = grid->getStreamType(tile);
        grid->slot_dbWndClick(tile);   // back into the grid

        // Drops the ranges logged by the layout of nine and by maximising, so that only the tour's
        // own range is compared.
        g_ranges.clear();
        frame->onRoundRobin4();
        shown = grid->shownNumber();
        tourTypes = StreamTypes(grid, 36, 39);
        // Copied before the layout of four adds its range. The tour by four covers windows 36 to
        // 39, which makes 40 windows counted from 0.
        ranges = g_ranges;
        QAction four;
        four.setData(4);
        // Choosing a layout ends the tour, so the program doesn't close with it still active.
        frame->onLayout(&four);
    });
    EXPECT_EQ(0, maximisedType);
    EXPECT_EQ(1, restoredType);
    EXPECT_EQ(0, alarmMaximisedType);
    EXPECT_EQ(40, shown);
    EXPECT_EQ(QVector<int>(4, 0), tourTypes);
    EXPECT_EQ((std::vector<DecodeRange>{{36, 39}}), ranges);
}

// The tour by four needs more than four devices.
class MainWindowFourDevices : public MainWindowActions {
protected:
    // Everything but the number of devices comes from the base fixture, whose six devices let the
    // same tour start.
    devsim::SiteSpec TestSite() const override { return FourDeviceSite(std::string()); }
};

TEST_F(MainWindowFourDevices, RoundRobinRefusedChangesNothing)
{
    RememberLogin(kStartupAdminPassword, true, true);
    QString toast;
    bool changed = true;
    Run(0, [&](CMainFrame* frame) {
        g_ranges.clear();
        frame->onRoundRobin4();
        toast = Toast();
        // Compared with the state after start: no tour, no logged range, and four windows shown, 0
        // to 3.
        changed = g_roundRobinActive || !g_ranges.empty() || frame->videoWnd()->shownNumber() != 4 ||
                  frame->shownFirstWnd() != 0 || frame->shownLastWnd() != 3;
    });
    EXPECT_EQ(QStringLiteral("The channel number is less than the number of windows"), toast);
    EXPECT_FALSE(changed);
}

TEST_F(MainWindowActions, AutoBuildNetTwiceDeletesTheFirstCountdown)
{
    // Stored before Run so that the program starts with it; the countdown's total must then be 30.
    SetOperatorValue(OperatorConfig::WizardWaitTime.key(), 30);
    RememberLogin(kStartupAdminPassword, true, true);
    // A QPointer turns null when its widget is deleted, so the deletion can be checked without
    // touching freed memory.
    QPointer<CWaitingWidget> first;
    CWaitingWidget* second = nullptr;
    int seconds = 0;
    bool firstSeen = false, secondSeen = false;
    Run(0, [&](CMainFrame* frame) {
        AnswerNextDialog<CWaitingWidget>(false, &firstSeen);
        frame->onAction(8);
        first = g_autoBuildWaiting;
        AnswerNextDialog<CWaitingWidget>(false, &secondSeen);
        frame->onAction(8);
        second = g_autoBuildWaiting;
        // Read while the program is still running. After Run the second pointer is only compared
        // with null and not followed.
        seconds = second ? second->totalSeconds() : 0;
    });
    EXPECT_TRUE(firstSeen && secondSeen);
    EXPECT_TRUE(first.isNull()) << "the first countdown was deleted";
    EXPECT_NE(nullptr, second);
    EXPECT_EQ(30, seconds);
}

TEST_F(MainWindowActions, CpuWarningOnlyForTheFirstSampleAfterAStreamChange)
{
    RememberLogin(kStartupAdminPassword, true, true);
    const QString warning = QStringLiteral("The CPU performance is too high, please use the Sub stream!");
    QStringList toasts;
    QString label;
    Run(0, [&](CMainFrame* frame) {
        CVideoWnd* grid = frame->videoWnd();
        ClearToast();
        // No stream has been changed yet, so even 95 percent must leave the marker in place.
        frame->onCpuPercent(95);
        toasts.append(Toast());
        // The operator puts window 1 on the sub stream.
        grid->setStreamType(grid->getWndHandle(1), 1, false);
        // The stream change arms the warning. The next sample, 91, shows it and uses it up, so the
        // 99 after that stays silent although it is higher.
        EXPECT_TRUE(frame->cpuWarnArmed());
        frame->onCpuPercent(91);
        toasts.append(Toast());
        // Taken before the next sample overwrites the label.
        label = frame->form().m_lbCPU->text();
        ClearToast();
        frame->onCpuPercent(99);
        toasts.append(Toast());
        // A negative sample is shown as 0%.
        frame->onCpuPercent(-3);
        EXPECT_EQ(QStringLiteral("0%"), frame->form().m_lbCPU->text());
    });
    EXPECT_EQ(QStringList({"-", warning, "-"}), toasts);
    EXPECT_EQ(QStringLiteral("91%"), label);
}

TEST_F(MainWindowActions, SoundOfOneWindowAtATime)
{
    RememberLogin(kStartupAdminPassword, true, true);
    bool threeOn = false, threeOffAfterFive = false, fiveOn = false;
    int audioWnd = -1;
    Run(0, [&](CMainFrame* frame) {
        CVideoWnd* grid = frame->videoWnd();
        QAction nine;
        // Windows 3 and 5 must both be in the shown layout, and the starting one ends at window 3.
        nine.setData(9);
        frame->onLayout(&nine);
        ASSERT_TRUE(WaitUntil([] { return LoggedIn(3) && LoggedIn(5); }, 15000));
        // The sound opens once the window plays.
        ASSERT_TRUE(WaitUntil(
            [&] {
                // A press before the window plays has no effect, so it is repeated with each poll.
                // The state is read right after the press, which ends the polling as soon as the
                // sound is on and avoids one more press.
                frame->onSingleWindowAction(grid->getWndHandle(3), BTN_AUDIO);
                return CClient::instance()->isWndSoundOn(3);
            },
            20000));
        threeOn = true;
        ASSERT_TRUE(WaitUntil(
            [&] {
                frame->onSingleWindowAction(grid->getWndHandle(5), BTN_AUDIO);
                return CClient::instance()->isWndSoundOn(5);
            },
            20000));
        fiveOn = true;
        // Window 3 is read only once window 5 is on, so this shows the state after the change of
        // window.
        threeOffAfterFive = !CClient::instance()->isWndSoundOn(3);
        audioWnd = frame->audioWnd();
    });
    EXPECT_TRUE(threeOn);
    EXPECT_TRUE(fiveOn);
    EXPECT_TRUE(threeOffAfterFive) << "window 3's sound closed before window 5 opened";
    EXPECT_EQ(5, audioWnd);
}

TEST_F(MainWindowActions, ASnapshotTheOperatorDropsLeavesNoFile)
{
    RememberLogin(kStartupAdminPassword, true, true);
    QTemporaryDir elsewhere;
    const QString outside = elsewhere.filePath(QStringLiteral("outside.bmp"));
    QString dropped, kept;
    bool seenDropped = false, seenKept = false, seenOutside = false;
    Run(0, [&](CMainFrame* frame) {
        // The library's capture folder exists once the operator is logged in.
        const QString pictures = CCaptureDialog::captureFolder();
        ASSERT_FALSE(pictures.isEmpty());
        // Does nothing if the folder is already there; the files below need it.
        QDir().mkpath(pictures);
        dropped = pictures + QStringLiteral("/dropped.bmp");
        kept = pictures + QStringLiteral("/kept.bmp");
        for (const QString& path : {dropped, kept, outside}) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("BM");
        }
        // Rejecting the dialog stands for dropping the picture and accepting it for keeping it.
        // Each answer is armed just before its own event, so that it meets the right picture.
        AnswerNextDialog<CCaptureDialog>(false, &seenDropped);
        frame->onPictureCaptured(1, 0, 0, dropped);
        AnswerNextDialog<CCaptureDialog>(true, &seenKept);
        frame->onPictureCaptured(1, 0, 0, kept);
        // A file the event names outside the capture folder is never deleted.
        AnswerNextDialog<CCaptureDialog>(false, &seenOutside);
        frame->onPictureCaptured(1, 0, 0, outside);
        // An empty file name is nothing to delete.
        AnswerNextDialog<CCaptureDialog>(false);
        // No flag is passed for this answer, so the test only asks that the call returns and that
        // the files above are as expected.
        frame->onPictureCaptured(1, 0, 0, QString());
    });
    EXPECT_TRUE(seenDropped && seenKept && seenOutside);
    EXPECT_FALSE(QFile::exists(dropped));
    EXPECT_TRUE(QFile::exists(kept));
    EXPECT_TRUE(QFile::exists(outside));
}

// Two snapshots in quick succession (tile 1's capture while the dialog shows
// tile 0's): the dialog shows each in turn, and what the operator keeps or
// drops is the picture the dialog showed.
TEST_F(MainWindowActions, QuickSnapshotsAreShownOneAfterTheOther)
{
    RememberLogin(kStartupAdminPassword, true, true);
    QStringList reported, answered;
    const bool keep[] = {true, false};
    Run(0, [&](CMainFrame* frame) {
        CVideoWnd* grid = frame->videoWnd();
        // Counts the frames that have reached a window's tile. Both windows need at least one
        // before a snapshot is taken of them.
        auto pictures = [grid](int wnd) { return Tovarin_SinkFrameCount(uintptr_t(grid->getWndHandle(wnd))); };
        ASSERT_TRUE(WaitUntil([&] { return pictures(0) > 0 && pictures(1) > 0; }, 20000));
        // The queued connection runs the handler from the event loop, and with the frame as
        // context it ends along with the frame.
        QObject::connect(
            CClient::instance(), &CClient::capturePicture, frame,
            [&](long, int, int, const QString& file) { reported << file; }, Qt::QueuedConnection);
        CCaptureDialog* dialog = frame->captureDlg();
        bool secondTaken = false;
        // Plays the operator while the dialog is open. It is a local of the lambda, so its timer
        // and connection are gone before the lists it fills.
        QTimer operatorHand;
        operatorHand.setInterval(20);
        QObject::connect(&operatorHand, &QTimer::timeout, [&] {
            if (!dialog->isVisible())
                return;
            // The first tick that finds the dialog open takes the snapshot of window 1 and leaves
            // the dialog unanswered, which brings about the overlap under test.
            if (!secondTaken) {
                secondTaken = true;
                grid->SetActiveWnd(1);
                frame->onAction(2);
                return;
            }
            // The operator answers once both reports are in.
            if (reported.size() < 2 || answered.size() >= 2)
                return;
            // The file is noted before the answer, because afterwards the dialog may already show
            // the next picture.
            answered << dialog->file();
            // The list has just grown, so size - 1 is this answer's index: the first uses keep[0]
            // and saves, the second keep[1] and cancels. The limit of two answers above keeps the
            // index inside the array.
            keep[answered.size() - 1] ? dialog->onSavePicure() : dialog->onCancel();
        });
        operatorHand.start();
        grid->SetActiveWnd(0);
        frame->onAction(2);
        // Ends early once both pictures are answered. If time runs out, the comparisons after Run
        // report what is absent.
        WaitUntil([&] { return answered.size() == 2 && !dialog->isVisible(); }, 15000);
    });
    // Checked first because the lines below index both entries.
    ASSERT_EQ(reported.size(), 2);
    EXPECT_EQ(answered.join(QLatin1Char(' ')).toStdString(), reported.join(QLatin1Char(' ')).toStdString())
        << "each snapshot shown, in the order taken";
    EXPECT_TRUE(QFile::exists(reported[0])) << "kept";
    EXPECT_FALSE(QFile::exists(reported[1])) << "dropped";
}

TEST_F(MainWindowActions, RightButtonMenuOnlyForAnOnlineDeviceOfTheGrid)
{
    RememberLogin(kStartupAdminPassword, true, true);
    std::vector<QVector<int>> menus;
    // Records the data of each menu's items and triggers none of them, so one entry in menus means
    // one opened menu.
    CMainFrame::SetMenuRunner([&](QMenu* menu) {
        QVector<int> data;
        for (QAction* a : menu->actions())
            data.append(a->data().toInt());
        menus.push_back(data);
    });
    Run(0, [&](CMainFrame* frame) {
        CVideoWnd* grid = frame->videoWnd();
        QAction nine;
        // Nine windows give window 7 a tile, while only windows 0 to 5 have a device. That tests a
        // real tile without one.
        nine.setData(9);
        frame->onLayout(&nine);
        ASSERT_TRUE(WaitUntil([] { return LoggedIn(0); }, 15000));
        frame->slot_OnRightMouseBtnMenuSelect(grid->getWndHandle(0));   // online: the menu
        frame->slot_OnRightMouseBtnMenuSelect(grid->getWndHandle(7));   // no device at 7
        frame->slot_OnRightMouseBtnMenuSelect(nullptr);                 // no tile
    });
    // Three requests, one menu: only the online window 0 may have opened it.
    ASSERT_EQ(1u, menus.size());
    EXPECT_EQ(QVector<int>({1, 2, 5, 4}), menus[0]) << "time, upgrade, IP, remote configuration";
}

TEST_F(MainWindowActions, TileMenuOpensTheRemoteConfigurationOfItsDevice)
{
    RememberLogin(kStartupAdminPassword, true, true);
    CMainFrame::SetMenuRunner([](QMenu* menu) {
        if (QAction* item = ItemWithData(menu, CMainFrame::kMenuRemoteConfig))
            item->trigger();
    });
    int32_t device = 0, bound = 0, boundWnd = -1;
    bool shown = false, child = false, buttons = false, above = false;
    QByteArray capabilities;
    Run(0, [&](CMainFrame* frame) {
        CVideoWnd* grid = frame->videoWnd();
        ASSERT_TRUE(WaitUntil([] { return LoggedIn(2); }, 15000));
        device = Tessel_Client_GetDeviceIDByWnd(2);
        frame->onActiveWnd(grid->getWndHandle(2));
        frame->slot_OnRightMouseBtnMenuSelect(grid->getWndHandle(2));
        CDeviceConfigWidget* window = frame->deviceConfig();
        ASSERT_NE(nullptr, window);
        // The panel is filled some time after the window opens, so the buttons and the capability
        // record are read only once it has loaded.
        ASSERT_TRUE(WaitUntil([&] { return window->panel()->isRecordLoaded(); }, 15000));
        shown = window->isVisible();
        child = !window->isWindow() && window->parentWidget() == frame;
        bound = int32_t(window->boundDevice());
        boundWnd = window->boundWnd();
        buttons = window->panel()->buttonPanel()->isEnabled();
        // Qt draws sibling widgets in the order of the parent's child list, so a later index means
        // the window lies over the grid.
        above = frame->children().indexOf(window) > frame->children().indexOf(grid);
        // A deep copy taken while the program runs, since the source is a global record that the
        // comparison after Run shouldn't depend on.
        capabilities = QByteArray(reinterpret_cast<const char*>(g_currentDevice.capabilities), kCapabilityRecordBytes);
    });
    EXPECT_TRUE(shown);
    EXPECT_TRUE(child) << "a plain child of the main window";
    EXPECT_TRUE(above);
    EXPECT_EQ(device, bound);
    EXPECT_EQ(2, boundWnd);
    EXPECT_TRUE(buttons);
    // The function panel holds the capability record of that device.
    QByteArray expected(kCapabilityRecordBytes, 1);
    // The record is expected to be all ones except for the two alarm entries, which are 1 or 0
    // depending on whether the simulated device has any outputs or inputs.
    expected[kCapAlarmOutput] = sim.device(2).alarmOut > 0;
    expected[kCapAlarmInput] = sim.device(2).alarmIn > 0;
    EXPECT_EQ(expected, capabilities);
}

TEST_F(MainWindowActions, TileMenuUpgradeAndClockNeedTheDeviceConfigurationRight)
{
    // Rights 0 and 3, a mask of 9. Neither is enough for the four menu items tried below.
    RememberOperatorWithRights("operator", (1 << 0) | (1 << 3));
    QStringList toasts;
    bool upgradeMade = true;
    Run(0, [&](CMainFrame* frame) {
        for (int item : {CMainFrame::kMenuSyncTime, CMainFrame::kMenuUpgrade, CMainFrame::kMenuRemoteConfig,
                         CMainFrame::kMenuModifyIp}) {
            QAction action;
            action.setData(item);
            ClearToast();
            // Called directly with a made-up action, so the check of the right is reached without
            // a menu or an online device.
            frame->slotSubMenuAction(&action);
            toasts.append(Toast());
        }
        // Neither window may have been created by a refused item.
        upgradeMade = frame->deviceUpgrade() || frame->deviceConfig();
    });
    EXPECT_EQ(QStringList({"No Power -- DeviceConfig", "No Power -- DeviceConfig", "No Power -- DeviceConfig",
                           "No Power -- ModifyIP"}),
              toasts);
    EXPECT_FALSE(upgradeMade);
}

TEST_F(MainWindowActions, CloseCancelledKeepsTheProgramRunning)
{
    RememberLogin(kStartupAdminPassword, true, true);
    bool asked = false, readersRunning = false, visible = false;
    Run(0, [&](CMainFrame* frame) {
        AnswerNextDialog<CLoginDlg>(false, &asked);
        frame->onClose();
        // Both reader threads must still run after the cancelled close, so they may be stopped
        // only once the closing is confirmed.
        readersRunning = frame->sysInfoReader()->isRunning() && frame->recordStateReader()->isRunning();
        visible = frame->isVisible();
    });
    EXPECT_TRUE(asked);
    EXPECT_TRUE(readersRunning);
    EXPECT_TRUE(visible);
}

TEST_F(MainWindowActions, ARefusedTileRightShowsItsTipOnce)
{
    RememberOperatorWithRights("viewer", 1 << 0);
    int toasts = -1;
    QString tip;
    Run(0, [&](CMainFrame* frame) {
        // Messages are counted by their animation, because a second message with the same text
        // couldn't be told from the first by reading it.
        auto* animation = FancyMessageBox::instance()->findChild<QAbstractAnimation*>();
        ASSERT_TRUE(animation);
        int started = 0;
        QObject::connect(animation, &QAbstractAnimation::stateChanged, [&](QAbstractAnimation::State state) {
            // The comparison adds 1 for a change to Running and 0 for the other states.
            started += state == QAbstractAnimation::Running;
        });
        frame->onSingleWindowAction(frame->videoWnd()->getWndHandle(0), BTN_RECORD);
        // The condition never holds, so this simply lets 300 ms pass, time for a second message to
        // start and be counted.
        WaitUntil([] { return false; }, 300);
        toasts = started;
        tip = Toast();
    });
    EXPECT_EQ(toasts, 1);
    EXPECT_EQ(tip, QStringLiteral("No Power -- Record"));
}

}  // namespace
