// Under a real X server: the record page and the alarm page, filled from the
// simulated site's devices, are put on screen, read back, written as PNGs
// and checked to show their channel rows and texts.

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QListWidget>
#include <QScreen>
#include <QSet>
#include <QTest>

#include "CAlarmSettings.h"
#include "CRecordSettings.h"
#include "SettingsPageSite.h"

namespace {

// Shows `page` on a light background, grabs the screen where it stands and
// saves the picture as `name`; the number of dark pixels inside `region`
// (page coordinates) and the number of colours of the whole picture.
void ShowAndGrab(QWidget* page, const QString& name, const QRect& region, int* dark, int* colours)
{
    page->setWindowFlags(Qt::FramelessWindowHint);
    page->setAutoFillBackground(true);
    QPalette palette = page->palette();
    palette.setColor(QPalette::Window, QColor(244, 244, 244));
    page->setPalette(palette);
    page->move(30, 30);
    page->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page));
    QImage shot;
    WaitUntil(
        [&] {
            shot = QGuiApplication::primaryScreen()
                       ->grabWindow(0, page->x(), page->y(), page->width(), page->height())
                       .toImage();
            *dark = 0;
            for (int y = region.top(); y <= region.bottom() && y < shot.height(); ++y)
                for (int x = region.left(); x <= region.right() && x < shot.width(); ++x)
                    *dark += qGray(shot.pixel(x, y)) < 110;
            return *dark > 150;
        },
        10000);
    const QString dir = qEnvironmentVariableIsSet("HALVEX_SCREENSHOT_DIR")
                            ? qEnvironmentVariable("HALVEX_SCREENSHOT_DIR") : QDir::currentPath();
    QDir().mkpath(dir);
    EXPECT_TRUE(shot.save(dir + QLatin1Char('/') + name));
    QSet<QRgb> seen;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            seen.insert(shot.pixel(x, y));
    *colours = seen.size();
}

TEST_F(SettingsPageSite, BothPagesShowTheSitesChannelsOnScreen)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X server (run through scripts/with-xvfb.sh)";
    AddDevices(4);

    CRecordSettings record;
    int dark = 0, colours = 0;
    const auto listRect = [](QWidget* page, QWidget* list) {
        return QRect(list->mapTo(page, QPoint(0, 0)), list->size());
    };
    record.show();
    ShowAndGrab(&record, QStringLiteral("record_page.png"), listRect(&record, record.form().listWidget), &dark,
                &colours);
    EXPECT_EQ(4, record.form().listWidget->count());
    EXPECT_GT(dark, 150) << "the channel rows are drawn";
    EXPECT_GT(colours, 8) << "anti-aliased text, not a flat fill";

    CAlarmSettings alarms;
    alarms.show();
    ShowAndGrab(&alarms, QStringLiteral("alarm_page.png"), listRect(&alarms, alarms.form().listWidget), &dark,
                &colours);
    EXPECT_EQ(4, alarms.form().listWidget->count());
    EXPECT_EQ(QStringLiteral("Channel4"), alarms.form().listWidget->item(3)->text());
    EXPECT_GT(dark, 150);
    EXPECT_GT(colours, 8);
}

}  // namespace
