// The started program under a real X server with sixteen simulated cameras:
// choosing sixteen windows from the layout menu shows sixteen moving
// pictures, and the power button asks for the operator's credentials, whose
// cancel keeps the program running.

#include <QAction>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QSet>
#include <QTimer>
#include <QToolButton>

#include <cstdlib>

#include "CSysInfoReader.h"
#include "CVideoWnd.h"
#include "LiveVideoTestSupport.h"
#include "StartupTestSupport.h"

namespace {

// The same number sets the devices of the simulated site, the item data looked for in the layout
// menu and the windows compared, so another value needs a menu item that carries it.
constexpr int kWindows = 16;

class MainWindowSixteen : public StartupSite {
protected:
    devsim::SiteSpec TestSite() const override { return devsim::MakeSite(kWindows, std::string()); }
    void TearDown() override
    {
        // The runner belongs to the class and not to one frame, so it would outlast this test; an
        // empty one replaces it.
        CMainFrame::SetMenuRunner({});
        StartupSite::TearDown();
    }
};

TEST_F(MainWindowSixteen, SixteenMovingPicturesAndACancelledCloseKeepsRunning)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no X display";
    RememberLogin(kStartupAdminPassword, true, true);
    // The layout menu's "16 Frame" item is chosen.
    CMainFrame::SetMenuRunner([](QMenu* menu) {
        for (QAction* action : menu->actions())
            if (action->data().toInt() == kWindows)
                action->trigger();
    });
    // Never cleared between passes: a window counts once it has moved in one pass, so the sixteen
    // need not all move within the same 700 ms.
    QSet<int> moving;
    int shown = 0;
    bool asked = false, runningAfterCancel = false;
    const int code = Run(0, [&](CMainFrame* frame) {
        // The menu runner has to be set by now, and the shown number is read right after this
        // call, so the new layout must be in place when it returns.
        frame->onAction(4);
        CVideoWnd* grid = frame->videoWnd();
        shown = grid->shownNumber();
        WaitUntil(
            [&] {
                QImage before[kWindows];
                for (int w = 0; w < kWindows; ++w)
                    before[w] = ScreenshotOf(grid->getWndHandle(w));
                // A condition that is never true makes this a plain pause between the two
                // pictures.
                WaitUntil([] { return false; }, 700);
                for (int w = 0; w < kWindows; ++w) {
                    const QImage after = ScreenshotOf(grid->getWndHandle(w));
                    // Both pictures must show something; otherwise a window going from blank to
                    // its first picture would already count as moving.
                    if (!IsBlank(after) && !IsBlank(before[w]) && after != before[w])
                        moving.insert(w);
                }
                return moving.size() == kWindows;
            },
            60000);
        if (const char* dir = std::getenv("HALVEX_SCREENSHOT_DIR"))
            QGuiApplication::primaryScreen()->grabWindow(0).save(QString::fromLocal8Bit(dir) +
                                                                 QStringLiteral("/main_window_16.png"));

        // The power button: the credentials dialog, cancelled.
        QTimer poll;
        poll.setInterval(20);
        // The click below does not come back while the dialog is open, so the cancel has to come
        // from a timer that fires in the dialog's own event loop. It is started before the click
        // for that reason.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (CLoginDlg* dialog = ShownLoginDialog()) {
                asked = true;
                dialog->onCancel();
            }
        });
        poll.start();
        frame->powerButton()->click();
        poll.stop();
        runningAfterCancel = frame->isVisible() && frame->sysInfoReader()->isRunning();
    });
    EXPECT_EQ(0, code);
    EXPECT_EQ(kWindows, shown);
    EXPECT_EQ(kWindows, moving.size()) << "every window of the sixteen shows a moving picture";
    EXPECT_TRUE(asked);
    EXPECT_TRUE(runningAfterCancel);
}

}  // namespace
