// The PTZ panel under a real X server, filled from a simulated camera: the
// presets and tour points the operator set through it are listed, and a
// grab of the shown panel is a picture, not a blank.

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QWindow>

#include <cstdlib>

#include "CPtzPresetWidget.h"
#include "CutTexts.h"
#include "GuiSettings.h"
#include "CPtzTourWidget.h"
#include "LiveVideoTestSupport.h"
#include "PtzTestSupport.h"

namespace {

// Fills the preset page and then the tour page by working their selectors and add buttons, and
// waits until the simulated camera's head holds three entries before grabbing the window from the
// screen. The presets come first because the tour is built from them. Each grab is checked for
// content and the panel for cut texts.
class PtzPanelScreen : public PtzSite {
protected:
    void SetUp() override
    {
        // The skip returns before PtzSite::SetUp runs, but googletest still calls TearDown
        // afterwards.
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "no X display";
        PtzSite::SetUp();
    }
};

TEST_F(PtzPanelScreen, ShowsTheCamerasPresetsAndTour)
{
    CPtzCtrlPanel panel;
    panel.showForWnd(0, ids[0]);
    CPtzPresetWidget* presets = panel.presetPage();
    // In the program's look; a preset name longer than its column's designed width.
    QFile style(skinPath() + QStringLiteral("/style.ss"));
    ASSERT_TRUE(style.open(QIODevice::ReadOnly));
    qApp->setStyleSheet(QString::fromUtf8(style.readAll()));
    const char* names[] = {"Gate of the north yard", "Yard", "Door"};
    for (int i = 0; i < 3; ++i) {
        presets->presetSelector()->setCurrentIndex(i);
        presets->nameField()->setText(QString::fromLatin1(names[i]));
        presets->addButton()->click();
    }
    // The clicks only send requests, so the test waits for the camera itself to hold the presets
    // before it counts the listed rows.
    ASSERT_TRUE(WaitUntil([&] { return Head().presets.size() == 3; }, 10000)) << "the camera's presets";
    ASSERT_EQ(3, presets->model()->rowCount());
    // The window handle is null until the native window exists, and a window that is not yet
    // exposed has nothing on screen to grab.
    ASSERT_TRUE(WaitUntil([&] { return panel.isVisible() && panel.windowHandle() && panel.windowHandle()->isExposed(); }));
    QTest::qWait(200);
    const QImage presetShot = QGuiApplication::primaryScreen()->grabWindow(panel.winId()).toImage();
    EXPECT_FALSE(IsBlank(presetShot));
    EXPECT_GE(presetShot.width(), 550);
    EXPECT_GE(presetShot.height(), 200);
    const QStringList cutPresets = CutTexts(&panel);
    EXPECT_TRUE(cutPresets.isEmpty()) << qPrintable(cutPresets.join(QLatin1Char('\n')));

    panel.tabs()->setCurrentIndex(1);
    CPtzTourWidget* tour = panel.tourPage();
    for (int i = 0; i < 3; ++i) {
        tour->tourSelector()->setCurrentIndex(i);
        tour->button(CPtzTourWidget::kAdd)->click();
    }
    ASSERT_TRUE(WaitUntil([&] { return Head().tour.size() == 3; }, 10000)) << "the camera's tour";
    QTest::qWait(200);
    const QImage tourShot = QGuiApplication::primaryScreen()->grabWindow(panel.winId()).toImage();
    EXPECT_FALSE(IsBlank(tourShot));
    // Differing grabs show that the tab change reached the screen; a stale preset picture would
    // also pass the blank check.
    EXPECT_NE(presetShot, tourShot);
    const QStringList cutTour = CutTexts(&panel);
    EXPECT_TRUE(cutTour.isEmpty()) << qPrintable(cutTour.join(QLatin1Char('\n')));
    // The style sheet belongs to the whole application, so it would otherwise carry over into
    // later tests.
    qApp->setStyleSheet(QString());
    if (const char* dir = std::getenv("HALVEX_SCREENSHOT_DIR")) {
        presetShot.save(QString::fromLocal8Bit(dir) + QStringLiteral("/ptz_panel_presets.png"));
        tourShot.save(QString::fromLocal8Bit(dir) + QStringLiteral("/ptz_panel_tour.png"));
    }
}

}  // namespace
