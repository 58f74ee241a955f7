// The started program under a real X server of 1920 x 1080: the automatic
// login opens the main window full screen in its large mode, and the four
// windows of the first layout show the simulated devices' moving pictures.

#include <QGuiApplication>
#include <QScreen>
#include <QSet>
#include <QToolButton>

#include <algorithm>
#include <cstdlib>

#include "CVideoWnd.h"
#include "FancyActionBar.h"
#include "LiveVideoTestSupport.h"
#include "StartupTestSupport.h"

namespace {

using MainWindowVideo = StartupSite;

TEST_F(MainWindowVideo, LargeModeFullScreenWithMovingPicturesInTheFirstFourWindows)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no X display";
    RememberLogin(kStartupAdminPassword, true, true);
    QRect screen, geometry;
    QSize bar, barHint, power;
    QPoint barAt;
    QSet<int> moving;
    const int code = Run(0, [&](CMainFrame* frame) {
        screen = QGuiApplication::primaryScreen()->geometry();
        ASSERT_TRUE(WaitUntil([&] { return frame->geometry() == screen; }, 5000));
        geometry = frame->geometry();
        bar = frame->actionBar()->size();
        barHint = frame->actionBar()->sizeHint();
        barAt = frame->actionBar()->pos();
        power = frame->powerButton()->size();
        CVideoWnd* grid = frame->videoWnd();
        WaitUntil(
            [&] {
                QImage before[4];
                for (int w = 0; w < 4; ++w)
                    before[w] = ScreenshotOf(grid->getWndHandle(w));
                WaitUntil([] { return false; }, 700);
                moving.clear();
                for (int w = 0; w < 4; ++w) {
                    const QImage after = ScreenshotOf(grid->getWndHandle(w));
                    if (!IsBlank(after) && !IsBlank(before[w]) && after != before[w])
                        moving.insert(w);
                }
                return moving.size() == 4;
            },
            40000);
        if (const char* dir = std::getenv("HALVEX_SCREENSHOT_DIR"))
            QGuiApplication::primaryScreen()->grabWindow(0).save(QString::fromLocal8Bit(dir) +
                                                                 QStringLiteral("/main_window_1920x1080.png"));
    });
    EXPECT_EQ(0, code);
    EXPECT_FALSE(loginDialogShown);
    EXPECT_EQ(QSize(1920, 1080), screen.size());
    EXPECT_EQ(screen, geometry) << "full screen";
    // 700 x 90, wider where the subtitles need it in this platform's fonts.
    EXPECT_EQ(QSize(std::max(700, barHint.width()), 90), bar);
    EXPECT_EQ(QPoint(350, 20), barAt);
    EXPECT_EQ(QSize(50, 50), power);
    EXPECT_EQ(4, moving.size()) << "windows 0-3 show moving pictures";
}

}  // namespace
