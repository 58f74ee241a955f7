// Under a real X server: the about page with the shipped "AboutSysterm.txt"
// is put on screen, the screen is read back, written as a PNG and checked to
// show the page's texts.
#include <gtest/gtest.h>

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QSet>
#include <QTest>

#include "AboutSystem.h"
#include "GuiSettings.h"
#include "TestSupport.h"

TEST(AboutPageOnScreen, ScreenshotShowsTheShippedTexts)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X server (run through scripts/with-xvfb.sh)";
    TempHome home;   // no installation's own file: the shipped one is read
    g_language = QStringLiteral("en_us");

    AboutSystem page;
    page.setWindowFlags(Qt::FramelessWindowHint);
    page.setAutoFillBackground(true);
    QPalette palette = page.palette();
    palette.setColor(QPalette::Window, QColor(244, 244, 244));
    palette.setColor(QPalette::WindowText, QColor(20, 20, 20));
    page.setPalette(palette);
    page.move(40, 40);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    ASSERT_EQ(QStringLiteral("Halvex network video monitor"), page.form().labelSystemNameInfo->text());

    const QRect labels(page.form().layoutWidget->mapTo(&page, QPoint(0, 0)), page.form().layoutWidget->size());
    QImage shot;
    int dark = 0;
    // The window manager-less server may paint a moment later: look again
    // until the texts are there (or 10 s passed).
    WaitUntil(
        [&] {
            shot = QGuiApplication::primaryScreen()
                       ->grabWindow(0, page.x(), page.y(), page.width(), page.height())
                       .toImage();
            dark = 0;
            for (int y = labels.top(); y <= labels.bottom() && y < shot.height(); ++y)
                for (int x = labels.left(); x <= labels.right() && x < shot.width(); ++x)
                    dark += qGray(shot.pixel(x, y)) < 100;
            return dark > 300;
        },
        10000);
    ASSERT_EQ(page.size(), shot.size());

    const QString dir = qEnvironmentVariableIsSet("HALVEX_SCREENSHOT_DIR")
                            ? qEnvironmentVariable("HALVEX_SCREENSHOT_DIR") : QDir::currentPath();
    QDir().mkpath(dir);
    const QString file = dir + "/about_page.png";
    ASSERT_TRUE(shot.save(file)) << qPrintable(file);

    EXPECT_GT(dark, 300) << "the labels' texts are drawn";
    QSet<QRgb> colours;
    int darkOutside = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            colours.insert(shot.pixel(x, y));
            darkOutside += !labels.contains(x, y) && qGray(shot.pixel(x, y)) < 100;
        }
    EXPECT_GT(colours.size(), 8) << "anti-aliased text, not a flat fill";
    EXPECT_EQ(0, darkOutside) << "nothing drawn outside the form's label block";
}
