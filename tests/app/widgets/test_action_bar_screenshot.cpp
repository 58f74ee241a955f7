// Under a real X server: the action bar with three buttons is put on screen,
// the screen is read back, written as a PNG and checked not to be blank.
#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QSet>
#include <QTest>
#include <QVBoxLayout>

#include "FancyActionBar.h"
#include "WidgetTestSupport.h"

// Puts a FancyActionBar with three titled actions in a dark frameless window, disables one, lights
// another through its fader and reads that patch of the screen back. The picture is saved and then
// judged twice, by colour counts over the whole shot and by the number of colours inside each
// button's rectangle. Both passes treat window coordinates as shot coordinates, so the grab must
// start at the window's origin and match its size.
TEST(ActionBarOnScreen, ScreenshotShowsThreeButtons)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X server (run through scripts/with-xvfb.sh)";

    QWidget window;
    // Without a frame, x() and y() are also the origin of the client area, which the grab below
    // relies on.
    window.setWindowFlags(Qt::FramelessWindowHint);
    window.setAutoFillBackground(true);
    QPalette palette = window.palette();
    // This background satisfies none of the three colour counters below: its blue is 52, far under
    // 150.
    palette.setColor(QPalette::Window, QColor(40, 44, 52));
    window.setPalette(palette);
    auto* layout = new QVBoxLayout(&window);
    auto* bar = new FancyActionBar(&window);
    layout->addWidget(bar);

    const QString skin = DefaultSkinDir();
    const std::pair<const char*, const char*> actions[] = {
        {"DeviceManage", "/menu/menu_config.png"},
        {"Capture", "/menu/menu_capture.png"},
        {"RecordNone", "/menu/menu_stopRecord.png"},
    };
    QList<FancyToolButton*> buttons;
    for (const auto& [subtitle, icon] : actions) {
        auto* action = new QAction(QIcon(skin + icon), QString(), &window);
        action->setProperty("titledAction", true);
        action->setProperty("subtitle", QString::fromLatin1(subtitle));
        buttons << bar->appendAction(action);
    }
    buttons.at(2)->defaultAction()->setEnabled(false);
    window.setGeometry(100, 100, 420, 140);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    buttons.at(1)->setFader(1.0f);  // one button glows as under the mouse
    Spin(300);

    QScreen* screen = QGuiApplication::primaryScreen();
    const QImage shot = screen->grabWindow(0, window.x(), window.y(), window.width(), window.height()).toImage();
    // A window partly off the screen or a scaled display would give another size, and the pixel
    // loops would then look in the wrong places.
    ASSERT_EQ(shot.size(), window.size());

    const QString dir = qEnvironmentVariableIsSet("HALVEX_SCREENSHOT_DIR")
                            ? qEnvironmentVariable("HALVEX_SCREENSHOT_DIR") : QDir::currentPath();
    QDir().mkpath(dir);
    const QString file = dir + "/actionbar.png";
    ASSERT_TRUE(shot.save(file)) << qPrintable(file);
    EXPECT_FALSE(QImage(file).isNull());

    // Not blank: many colours, the blue icons, the red one drawn grey, the
    // white subtitles.
    QSet<QRgb> colours;
    int blue = 0, red = 0, white = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            colours.insert(c.rgb());
            // Each comparison adds 0 or 1. White is not counted as blue, because its red part is
            // 255.
            blue += c.blue() > 150 && c.red() < 100;
            red += c.red() > 150 && c.green() < 100;
            white += c.red() > 240 && c.green() > 240 && c.blue() > 240;
        }
    EXPECT_GT(colours.size(), 50);
    EXPECT_GT(blue, 500);
    EXPECT_EQ(red, 0);  // the disabled stop icon is grey
    EXPECT_GT(white, 30);
    for (FancyToolButton* b : buttons) {
        // QRect's bottom() and right() are the last pixels inside, hence the <= in the loops.
        const QRect r(b->mapTo(&window, QPoint(0, 0)), b->size());
        QSet<QRgb> inButton;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                inButton.insert(shot.pixel(x, y));
        EXPECT_GT(inButton.size(), 10) << qPrintable(b->defaultAction()->property("subtitle").toString());
    }
}
