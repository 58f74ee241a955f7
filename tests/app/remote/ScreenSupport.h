#pragma once
// Under a real X server: the configuration window under the program's skin
// on a stand-in main window, and what a test reads back from the screen
// (grab, PNG file, colour count).

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QSet>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include "GuiSettings.h"
#include "RemoteSiteTest.h"

// The widget as the screen shows it.
inline QImage Grab(QWidget* w)
{
    const QPoint at = w->mapToGlobal(QPoint(0, 0));
    return QGuiApplication::primaryScreen()->grabWindow(0, at.x(), at.y(), w->width(), w->height()).toImage();
}

// Writes `shot` as `name` into HALVEX_SCREENSHOT_DIR (the working folder without it).
inline void SaveShot(const QImage& shot, const QString& name)
{
    const QString dir = qEnvironmentVariableIsSet("HALVEX_SCREENSHOT_DIR") ? qEnvironmentVariable("HALVEX_SCREENSHOT_DIR")
                                                                           : QDir::currentPath();
    QDir().mkpath(dir);
    EXPECT_TRUE(shot.save(dir + QLatin1Char('/') + name)) << qPrintable(name);
}

// The number of colours in `shot`; `matching` counts the pixels of `want`.
inline int Colours(const QImage& shot, QRgb want, int* matching)
{
    QSet<QRgb> colours;
    *matching = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            const QRgb c = shot.pixel(x, y) & 0xFFFFFF;
            colours.insert(c);
            *matching += c == (want & 0xFFFFFF);
        }
    return colours.size();
}

// The window on a stand-in main window under the program's skin.
class RemoteScreenTest : public RemoteSiteTest {
protected:
    void TearDown() override
    {
        qApp->setStyleSheet(QString());
        RemoteSiteTest::TearDown();
    }
    // The skin's style sheet, the host frameless at the screen's corner, the
    // window bound to simulated device `index` at (40, 40), exposed and with
    // the device's capabilities read.
    ::testing::AssertionResult ShowBoundWindow(int index)
    {
        QFile style(skinPath() + QStringLiteral("/style.ss"));
        if (!style.open(QIODevice::ReadOnly))
            return ::testing::AssertionFailure() << "no skin style sheet";
        qApp->setStyleSheet(QString::fromUtf8(style.readAll()));
        host->setWindowFlags(Qt::FramelessWindowHint);
        host->setGeometry(0, 0, 900, 600);
        host->show();
        BindTo(index);
        window->move(40, 40);
        window->show();
        window->raise();
        if (!QTest::qWaitForWindowExposed(host.get()))
            return ::testing::AssertionFailure() << "the host is not exposed";
        if (!WaitForCapabilities())
            return ::testing::AssertionFailure() << "no capability record";
        return ::testing::AssertionSuccess();
    }
};
