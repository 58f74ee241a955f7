// The PTZ panel of the started program (offscreen, real library, simulated
// cameras): a tile's PTZ button opens it bound to the tile's window, centred
// on the screen; an offline camera gets the toast instead; another active
// window rebinds the open panel; and the pad steers the camera of the window.

#include <QScreen>
#include <QTest>

#include "CPTZButtons.h"
#include "CPtzCtrlPanel.h"
#include "CVideoWnd.h"
#include "FancyMessageBox.h"
#include "StartupTestSupport.h"

namespace {

class MainWindowPtz : public StartupSite {
protected:
    devsim::SiteSpec TestSite() const override { return devsim::MakeSite(3, std::string()); }
    static bool LoggedIn(int wnd)
    {
        Tessel_DeviceInfo info{};
        return Tessel_Client_GetDeviceInfo(Tessel_Client_GetDeviceIDByWnd(wnd), &info) == 1 && info.LoginHandle > 0;
    }
    devsim::PtzChannelView Head(int camera) const
    {
        const devsim::DeviceObservations o = sim.Observe(camera);
        const auto c = o.ptzChannels.find(0);
        return c == o.ptzChannels.end() ? devsim::PtzChannelView() : c->second;
    }
};

TEST_F(MainWindowPtz, TheTilesButtonOpensThePanelForItsWindowAndThePadSteersTheCamera)
{
    RememberLogin(kStartupAdminPassword, true, true);
    bool opened = false, moved = false, stopped = false, rebound = false, offlineToast = false;
    QString title, reboundTitle;
    QPoint centre, screenCentre;
    Run(0, [&](CMainFrame* frame) {
        CVideoWnd* grid = frame->videoWnd();
        CPtzCtrlPanel* panel = frame->ptzPanel();
        ASSERT_FALSE(panel->isVisible()) << "built hidden";
        ASSERT_TRUE(WaitUntil([] { return LoggedIn(0) && LoggedIn(1) && LoggedIn(2); }, 20000));
        frame->onClickedPtzSettings(grid->getWndHandle(0));
        opened = panel->isVisible() && panel->boundWnd() == 0 &&
                 panel->boundDevice() == Tessel_Client_GetDeviceIDByWnd(0);
        title = panel->windowTitle();
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        centre = panel->pos();
        screenCentre = QPoint((screen.width() - panel->width()) / 2, (screen.height() - panel->height()) / 2);

        // The pad reaches the camera of window 0 once its video plays.
        CCommandButton* right = panel->pad()->button(3);
        moved = WaitUntil(
            [&] {
                QTest::mousePress(right, Qt::LeftButton, Qt::NoModifier, right->rect().center());
                QTest::mouseRelease(right, Qt::LeftButton, Qt::NoModifier, right->rect().center());
                return Head(0).position.pan > 0;
            },
            20000);
        stopped = WaitUntil([&] { return Head(0).moving == -1; }, 10000);

        // Another active window rebinds the open panel.
        frame->onActiveWnd(grid->getWndHandle(1));
        rebound = panel->boundWnd() == 1 && panel->boundDevice() == Tessel_Client_GetDeviceIDByWnd(1);
        reboundTitle = panel->windowTitle();

        // An offline camera: the toast, and the panel stays where it was.
        sim.PowerOff(2);
        ASSERT_TRUE(WaitUntil([] { return !LoggedIn(2); }, 20000));
        showFancyMessage(QStringLiteral("-"));
        frame->onClickedPtzSettings(grid->getWndHandle(2));
        offlineToast = FancyMessageBox::instance()->text() == QStringLiteral("The device is not online!") &&
                       panel->boundWnd() == 1;
    });
    EXPECT_TRUE(opened);
    EXPECT_EQ(QStringLiteral("PTZ Control - Channel1"), title);
    EXPECT_EQ(screenCentre, centre) << "centred on the screen";
    EXPECT_TRUE(moved) << "the held pad button turned the camera";
    EXPECT_TRUE(stopped) << "letting go stopped it";
    EXPECT_TRUE(rebound);
    EXPECT_EQ(QStringLiteral("PTZ Control - Channel2"), reboundTitle);
    EXPECT_TRUE(offlineToast);
}

}  // namespace
