#pragma once
// Screen shots of the remote-configuration windows under a real X server:
// read back from the screen, written as PNG files (HALVEX_SCREENSHOT_DIR,
// else the working folder) and measured so that a blank grab fails.

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QSet>
#include <QWidget>

#include <gtest/gtest.h>

#include "GuiSettings.h"

namespace {

// What the screen shows of `w`.
QImage Grab(QWidget* w)
{
    const QPoint at = w->mapToGlobal(QPoint(0, 0));
    return QGuiApplication::primaryScreen()->grabWindow(0, at.x(), at.y(), w->width(), w->height()).toImage();
}

// Writes `shot` as `name` into the screen-shot folder.
void SaveShot(const QImage& shot, const QString& name)
{
    const QString dir = qEnvironmentVariableIsSet("HALVEX_SCREENSHOT_DIR") ? qEnvironmentVariable("HALVEX_SCREENSHOT_DIR")
                                                                           : QDir::currentPath();
    QDir().mkpath(dir);
    EXPECT_TRUE(shot.save(dir + QLatin1Char('/') + name)) << qPrintable(name);
}

// The number of distinct colours of `shot`; `matching` counts the pixels of `want`.
int Colours(const QImage& shot, QRgb want, int* matching)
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

// No text of `page` is cut in this platform's fonts: every shown label and
// button as wide as its text needs, every shown combo box as its current item.
[[maybe_unused]] void ExpectTextsWhole(QWidget* page)
{
    for (QWidget* w : page->findChildren<QWidget*>())
        if (w->isVisible() && (w->inherits("QLabel") || w->inherits("QAbstractButton")))
            EXPECT_GE(w->width(), w->minimumSizeHint().width()) << qPrintable(w->objectName());
    for (QComboBox* c : page->findChildren<QComboBox*>())
        if (c->isVisible())
            EXPECT_GE(c->width(), c->fontMetrics().horizontalAdvance(c->currentText()) + 30)
                << qPrintable(c->objectName());
}

// The program's look: the skin's style sheet.
bool UseSkin()
{
    QFile style(skinPath() + QStringLiteral("/style.ss"));
    if (!style.open(QIODevice::ReadOnly))
        return false;
    qApp->setStyleSheet(QString::fromUtf8(style.readAll()));
    return true;
}

}  // namespace
