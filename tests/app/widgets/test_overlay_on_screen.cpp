// Under a real X server with a compositor: the overlay of a CFancyDialog is
// see-through over its parent, and its panel is drawn opaque in the middle.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include "CFancyDialog.h"
#include "WidgetTestSupport.h"

TEST(OverlayOnScreen, ParentShowsThroughAroundThePanel)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X server (run through scripts/with-xvfb.sh)";

    QWidget parent;
    parent.setWindowFlags(Qt::FramelessWindowHint);
    parent.setAutoFillBackground(true);
    QPalette palette = parent.palette();
    palette.setColor(QPalette::Window, Qt::red);
    parent.setPalette(palette);
    parent.setGeometry(50, 50, 700, 500);
    parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));

    CFancyDialog dialog(&parent);
    dialog.fancyWindow()->setWindowTitle(QStringLiteral("Overlay"));
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.fancyWindow()));

    // The compositor needs a moment to draw the translucent overlay.
    QScreen* screen = QGuiApplication::primaryScreen();
    QImage shot;
    const bool seeThrough = WaitUntil([&] {
        shot = screen->grabWindow(0, 50, 50, 700, 500).toImage();
        return QColor(shot.pixel(20, 20)) == QColor(Qt::red);
    }, 3000);
    EXPECT_TRUE(seeThrough) << "overlay corner is " << qPrintable(QColor(shot.pixel(20, 20)).name());

    const QString dir = qEnvironmentVariable("HALVEX_SCREENSHOT_DIR", QStringLiteral("."));
    shot.save(dir + "/overlay.png");

    // The panel (400 x 300, centred) is light grey with a dark title bar.
    const QColor body = shot.pixel(350, 300);
    EXPECT_EQ(body, QColor(244, 244, 244)) << qPrintable(body.name());
    const QColor title = shot.pixel(350, 100 + 18);
    EXPECT_LT(title.value(), 80) << qPrintable(title.name());
}
